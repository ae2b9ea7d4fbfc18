#include "core/AlbumTable.h"

#include "core/Frontend.h"

#include <algorithm>

namespace cq {

AlbumTable::AlbumTable()
{
    SetupColumns(TableMode::Renamer);
}

// --- notifications ---

void AlbumTable::notify(TableChange::Kind kind, CellRect area)
{
    if (updateDepth_ > 0 || listeners_.empty())
        return;
    const TableChange change {kind, area};
    const auto listeners = listeners_; // a listener may remove itself
    for (const auto &entry : listeners)
        entry.second(change);
}

void AlbumTable::notifyCells(int left, int top, int right, int bottom)
{
    if (updateDepth_ == 0 && !listeners_.empty())
        notify(TableChange::Cells, CellRect {left, top, right, bottom});
}

void AlbumTable::beginStructure()
{
    notify(TableChange::AboutToReset);
}

void AlbumTable::endStructure()
{
    notify(TableChange::Reset);
}

void AlbumTable::BeginUpdate()
{
    if (updateDepth_ == 0)
        notify(TableChange::AboutToReset);
    ++updateDepth_;
}

void AlbumTable::EndUpdate()
{
    if (updateDepth_ == 0)
        return;
    if (--updateDepth_ == 0)
        notify(TableChange::Reset);
}

int AlbumTable::AddListener(Listener listener)
{
    const int id = nextListenerId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void AlbumTable::RemoveListener(int id)
{
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [id](const auto &entry) { return entry.first == id; }),
                     listeners_.end());
}

// --- layout and content ---

void AlbumTable::SetupColumns(TableMode mode)
{
    beginStructure();
    ++updateDepth_;
    mode_ = mode;
    columns_ = ColumnCount(mode);
    hidden_.assign(columns_, false);
    for (int c = 0; c < columns_; ++c)
        hidden_[c] = IsColumnHiddenByLayout(mode, c);
    resetContent();
    panels_[0] = QStringLiteral("0");
    panels_[1] = QStringLiteral("0");
    panels_[2].clear();
    ApplyColumnWidths();
    --updateDepth_;
    endStructure();
}

void AlbumTable::ClearTable()
{
    beginStructure();
    resetContent();
    panels_[0] = QStringLiteral("0");
    panels_[1] = QStringLiteral("0");
    panels_[2].clear();
    endStructure();
}

void AlbumTable::resetContent()
{
    rows_.assign(2, Row {});
    text_.reset(columns_, 2);
    colors_.reset(columns_, 2);
    const QStringList captions = ColumnCaptions(mode_);
    for (int c = 0; c < columns_ && c < captions.size(); ++c)
        text_.at(c, 0) = captions[c];
    selection_ = clamped(selection_);
}

void AlbumTable::SetRowCount(int count)
{
    count = std::max(count, 2);
    if (count == rowCount())
        return;
    beginStructure();
    if (count < rowCount())
        removeNodesFrom(count);
    rows_.resize(count);
    text_.resizeRows(count);
    colors_.resizeRows(count);
    selection_ = clamped(selection_);
    endStructure();
}

void AlbumTable::removeNodesFrom(int firstRow)
{
    // Only one node can straddle the cut; nodes wholly beyond it go with
    // their rows.
    if (firstRow >= rowCount())
        return;
    const int album = rows_[firstRow].albumRow;
    if (album < 0 || album >= firstRow)
        return;
    for (int r = album; r < firstRow; ++r)
        rows_[r].albumRow = -1;
    rows_[album].span = 0;
    rows_[album].collapsed = false;
}

int AlbumTable::AppendRow()
{
    SetRowCount(rowCount() + 1);
    return lastRow();
}

// --- cells ---

QString AlbumTable::cell(int column, int row) const
{
    return validCell(column, row) ? text_.at(column, row) : QString();
}

void AlbumTable::SetCell(int column, int row, const QString &text)
{
    if (!validCell(column, row))
        return;
    text_.at(column, row) = text;
    notifyCells(column, row, column, row);
}

CellColor AlbumTable::background(int column, int row) const
{
    return validCell(column, row) ? colors_.at(column, row) : CellColor();
}

void AlbumTable::SetBackground(int column, int row, CellColor color)
{
    if (!validCell(column, row))
        return;
    colors_.at(column, row) = color;
    notifyCells(column, row, column, row);
}

void AlbumTable::SetRowBackground(int row, CellColor color)
{
    if (!valid(row))
        return;
    CellColor *cells = colors_.rowData(row);
    std::fill(cells + kFixedColumns, cells + columns_, color);
    notifyCells(kFixedColumns, row, columns_ - 1, row);
}

void AlbumTable::SetIcon(int column, int row, int icon)
{
    if (!validCell(column, row) || icon < -1 || icon > 127)
        return;
    rows_[row].icon = std::int8_t(icon);
    rows_[row].iconColumn = std::int8_t(icon < 0 ? -1 : column);
    notifyCells(0, row, columns_ - 1, row);
}

void AlbumTable::SetRowHeight(int row, int height)
{
    if (!valid(row))
        return;
    rows_[row].height = std::int16_t(std::clamp(height, 0, 32767));
    notify(TableChange::Visibility, CellRect {0, row, columns_ - 1, row});
}

void AlbumTable::MergeRow(int row)
{
    // A row inside an album node stays a track row; the header stays a header.
    if (row < 1 || !valid(row) || rows_[row].albumRow >= 0)
        return;
    rows_[row].merged = true;
    rows_[row].check = CheckBox::Absent;
    notifyCells(0, row, columns_ - 1, row);
}

void AlbumTable::MakeSeparator(int row)
{
    MergeRow(row);
    if (isMerged(row))
        SetRowHeight(row, kSeparatorRowHeight);
}

// --- check boxes ---

void AlbumTable::AddCheckBox(int row, bool on)
{
    if (row < 1 || !valid(row) || rows_[row].merged)
        return;
    rows_[row].check = on ? CheckBox::On : CheckBox::Off;
    notifyCells(kCheckColumn, row, kCheckColumn, row);
}

void AlbumTable::SetChecked(int row, bool on)
{
    if (!hasCheckBox(row))
        return;
    rows_[row].check = on ? CheckBox::On : CheckBox::Off;
    notifyCells(kCheckColumn, row, kCheckColumn, row);
}

// --- album nodes ---

bool AlbumTable::AddNode(int row, int span)
{
    if (row < 1 || span < 1 || row + span - 1 > lastRow())
        return false;
    for (int r = row; r < row + span; ++r) {
        if (rows_[r].albumRow >= 0 || rows_[r].merged)
            return false;
    }
    for (int r = row; r < row + span; ++r)
        rows_[r].albumRow = row;
    rows_[row].span = span;
    rows_[row].collapsed = false;
    notifyCells(0, row, columns_ - 1, row + span - 1);
    return true;
}

bool AlbumTable::isRowHidden(int row) const
{
    if (!valid(row))
        return false;
    const int album = rows_[row].albumRow;
    return album >= 0 && album != row && rows_[album].collapsed;
}

RowKind AlbumTable::rowKind(int row) const
{
    if (row == 0)
        return RowKind::Header;
    if (IsAlbumRow(row))
        return RowKind::Album;
    if (AlbumRowOf(row) >= 0)
        return RowKind::Track;
    if (isMerged(row))
        return RowKind::Separator;
    return RowKind::File;
}

// --- queries ---

bool AlbumTable::isEmpty() const
{
    return rowCount() < 2 || text_.at(PathColumn(mode_), 1).isEmpty();
}

int AlbumTable::albumCount() const
{
    return int(std::count_if(rows_.begin(), rows_.end(), [](const Row &r) { return r.span > 0; }));
}

// --- check operations ---

void AlbumTable::setAllAlbums(bool on)
{
    if (mode_ != TableMode::Renamer || isEmpty())
        return;
    const CheckBox state = on ? CheckBox::On : CheckBox::Off;
    for (int r = 1; r < rowCount(); ++r) {
        if (rows_[r].span > 0 && rows_[r].check != CheckBox::Absent)
            rows_[r].check = state;
    }
    notifyCells(kCheckColumn, 1, kCheckColumn, lastRow());
}

void AlbumTable::expandAllNodes()
{
    bool changed = false;
    for (Row &r : rows_) {
        if (r.span > 0 && r.collapsed) {
            r.collapsed = false;
            changed = true;
        }
    }
    if (changed)
        notify(TableChange::Visibility, CellRect {0, 1, columns_ - 1, lastRow()});
}

void AlbumTable::setAllTracks(bool on)
{
    if (mode_ == TableMode::Cleaner)
        return;
    expandAllNodes();
    const CheckBox state = on ? CheckBox::On : CheckBox::Off;
    for (int r = 1; r < rowCount(); ++r) {
        if (rows_[r].span == 0 && rows_[r].check != CheckBox::Absent)
            rows_[r].check = state;
    }
    notifyCells(kCheckColumn, 1, kCheckColumn, lastRow());
}

void AlbumTable::setSelectionChecks(bool on)
{
    const int top = std::max(selection_.top, 0);
    const int bottom = std::min(selection_.bottom, lastRow());
    const CheckBox state = on ? CheckBox::On : CheckBox::Off;
    for (int r = top; r <= bottom; ++r) {
        if (rows_[r].check != CheckBox::Absent)
            rows_[r].check = state;
    }
    notifyCells(kCheckColumn, top, kCheckColumn, bottom);
}

void AlbumTable::ClickCheckBox(int row)
{
    if (!hasCheckBox(row))
        return;
    SetChecked(row, !isChecked(row));
    if (mode_ == TableMode::Tagger)
        PropagateAlbumCheck(row);
}

void AlbumTable::PropagateAlbumCheck(int row)
{
    if (mode_ != TableMode::Tagger)
        return;
    const int album = AlbumRowOf(row);
    if (album < 0)
        return;
    if (rows_[album].collapsed) {
        rows_[album].collapsed = false;
        notify(TableChange::Visibility,
               CellRect {0, album, columns_ - 1, album + rows_[album].span - 1});
    }
    if (row != album || !hasCheckBox(album))
        return;
    const CheckBox state = rows_[album].check;
    const int end = album + rows_[album].span;
    for (int r = album + 1; r < end; ++r) {
        if (rows_[r].check != CheckBox::Absent)
            rows_[r].check = state;
    }
    notifyCells(kCheckColumn, album, kCheckColumn, end - 1);
}

void AlbumTable::setAllCollapsed(bool collapsed)
{
    if (mode_ == TableMode::Cleaner || isEmpty())
        return;
    for (Row &r : rows_) {
        if (r.span > 0)
            r.collapsed = collapsed;
    }
    notify(TableChange::Visibility, CellRect {0, 1, columns_ - 1, lastRow()});
}

void AlbumTable::ToggleAlbum(int row)
{
    const int album = AlbumRowOf(row);
    if (album < 0)
        return;
    rows_[album].collapsed = !rows_[album].collapsed;
    notify(TableChange::Visibility,
           CellRect {0, album, columns_ - 1, album + rows_[album].span - 1});
}

// --- selection and clipboard text ---

CellRect AlbumTable::clamped(const CellRect &rect) const
{
    CellRect r {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
    const int lastColumn = std::max(columns_ - 1, 0);
    r.left = std::clamp(r.left, 0, lastColumn);
    r.right = std::clamp(r.right, 0, lastColumn);
    r.top = std::clamp(r.top, 0, lastRow());
    r.bottom = std::clamp(r.bottom, 0, lastRow());
    return r;
}

void AlbumTable::SetSelection(const CellRect &rect)
{
    selection_ = clamped(rect);
    notify(TableChange::Selection, selection_);
}

void AlbumTable::SelectAllCells()
{
    SetSelection(CellRect {kFixedColumns, 1, columns_ - 1, lastRow()});
}

QString AlbumTable::CopySelection() const
{
    QString out;
    for (int r = selection_.top; r <= selection_.bottom; ++r) {
        for (int c = selection_.left; c <= selection_.right; ++c) {
            if (c > selection_.left)
                out += QLatin1Char('\t');
            const QString &text = text_.at(c, r);
            // A cell that holds a line break is quoted so that the row
            // structure survives a paste; its own quotes are doubled.
            if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
                QString quoted = text;
                quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
                out += QLatin1Char('"') + quoted + QLatin1Char('"');
            } else {
                out += text;
            }
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

// --- marks ---

void AlbumTable::ResetNameMarks(const YieldFn &yield)
{
    if (mode_ != TableMode::Renamer)
        return;
    int chunkTop = 1;
    for (int r = 1; r < rowCount(); ++r) {
        const CellColor path = colors_.at(RenamerCol::Path, r);
        colors_.at(RenamerCol::CurrentName, r) = path;
        colors_.at(RenamerCol::NewName, r) = path;
        if (r % kYieldEveryRows == 0 || r == lastRow()) {
            notifyCells(RenamerCol::CurrentName, chunkTop, RenamerCol::NewName, r);
            chunkTop = r + 1;
            if (yield)
                yield();
        }
    }
}

void AlbumTable::ResetNameMarks(Frontend &frontend)
{
    ResetNameMarks([&frontend] { frontend.processEvents(); });
}

// --- column widths and visibility ---

void AlbumTable::SetViewMetrics(TextWidthFn textWidth, int clientWidth)
{
    textWidth_ = std::move(textWidth);
    clientWidth_ = clientWidth;
}

void AlbumTable::ApplyColumnWidths()
{
    widths_ = ComputeColumnWidths(mode_, clientWidth_, [this](int column) {
        if (!textWidth_)
            return 0;
        int widest = 0;
        for (int r = 0; r < rowCount(); ++r) {
            const QString &text = text_.at(column, r);
            if (!text.isEmpty())
                widest = std::max(widest, textWidth_(text));
        }
        return widest;
    });
    notify(TableChange::Columns);
}

bool AlbumTable::isColumnHidden(int column) const
{
    return column >= 0 && column < int(hidden_.size()) && hidden_[column];
}

void AlbumTable::SetColumnHidden(int column, bool hidden)
{
    if (column < 0 || column >= int(hidden_.size()))
        return;
    hidden_[column] = hidden;
    notify(TableChange::Columns);
}

// --- status bar panels ---

QString AlbumTable::statusPanel(int index) const
{
    return index >= 0 && index < 3 ? panels_[index] : QString();
}

void AlbumTable::SetStatusPanel(int index, const QString &text)
{
    if (index >= 0 && index < 3)
        panels_[index] = text;
}

} // namespace cq

namespace cq {

// --- view events ---

void AlbumTable::ShowRowInStatus(int row)
{
    if (!valid(row) || row == 0)
        return;
    const int path = PathColumn(mode_);
    if (mode_ == TableMode::Cleaner) {
        panels_[1] = QString::number(row);
        const QString &folder = text_.at(path, row);
        if (!folder.isEmpty())
            panels_[2] = folder + text_.at(CleanerCol::File, row);
        return;
    }
    const int album = AlbumRowOf(row);
    if (album < 0)
        return;
    panels_[1] = QString::number(rows_[album].span - 1);
    panels_[2] = text_.at(path, row);
}

void AlbumTable::SelectColumnByCaption(int column)
{
    if (IsColumnSelectableByCaption(mode_, column) && column < columns_)
        SetSelection(CellRect {column, 1, column, lastRow()});
}

DoubleClickAction AlbumTable::doubleClickAction(int column, int row) const
{
    if (row < 1 || !validCell(column, row) || rows_[row].merged
        || text_.at(PathColumn(mode_), row).isEmpty())
        return DoubleClickAction::None;
    switch (mode_) {
    case TableMode::Renamer:
    case TableMode::Tagger:
        if (column == kNodeColumn)
            return DoubleClickAction::ToggleAlbum;
        if (column >= kFixedColumns)
            return mode_ == TableMode::Renamer ? DoubleClickAction::EditName
                                               : DoubleClickAction::EditTags;
        return DoubleClickAction::None;
    case TableMode::Cleaner:
        return column >= kFixedColumns ? DoubleClickAction::OpenFolder : DoubleClickAction::None;
    }
    return DoubleClickAction::None;
}

} // namespace cq
