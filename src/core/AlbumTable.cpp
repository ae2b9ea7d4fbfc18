/*
 * Holds the table's rows, cells, notes, colours, check boxes and album nodes, and reports every
 * change to registered listeners as a TableChange. Structural changes (layout, clearing, row
 * count) are wrapped in AboutToReset/Reset, while cell, check and icon edits report only the
 * rectangle they touched. m_updateDepth is shared by all notifying methods: while it is above zero
 * nothing is sent, and the outermost EndUpdate sends a single Reset. Per-row data sits in m_rows,
 * and text and colours sit in two paged stores that are kept at the same row count. Notes sit in a
 * hash keyed by row and column.
 */
#include "core/AlbumTable.h"

#include "core/Frontend.h"

#include <algorithm>

namespace cq {

AlbumTable::AlbumTable()
{
    SetupColumns(TableMode::Renamer);
}

// --- notifications ---

void AlbumTable::Notify(TableChange::Kind kind, CellRect area)
{
    // Suspended updates and tables with no listeners drop the change entirely; the view relies on
    // the later Reset to catch up.
    if (m_updateDepth > 0 || m_listeners.empty())
        return;
    const TableChange change {kind, area};
    // Because the loop runs over a copy, a listener removed during dispatch still receives this
    // change, and one added during dispatch does not.
    const auto listeners = m_listeners; // a listener may remove itself
    for (const auto &entry : listeners)
        entry.second(change);
}

void AlbumTable::NotifyCells(int left, int top, int right, int bottom)
{
    if (m_updateDepth == 0 && !m_listeners.empty())
        Notify(TableChange::Cells, CellRect {left, top, right, bottom});
}

void AlbumTable::BeginStructure()
{
    Notify(TableChange::AboutToReset);
}

void AlbumTable::EndStructure()
{
    Notify(TableChange::Reset);
}

void AlbumTable::BeginUpdate()
{
    // Only the outermost BeginUpdate announces the reset; nested calls just deepen the count.
    if (m_updateDepth == 0)
        Notify(TableChange::AboutToReset);
    ++m_updateDepth;
}

void AlbumTable::EndUpdate()
{
    // An unmatched EndUpdate is ignored, so the depth never goes negative.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0)
        Notify(TableChange::Reset);
}

int AlbumTable::AddListener(Listener listener)
{
    // Ids start at 1 and only increase, so an id from a removed listener is never handed out
    // again.
    const int id = m_nextListenerId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void AlbumTable::RemoveListener(int id)
{
    // Removes every entry with this id; an unknown id does nothing.
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                                     [id](const auto &entry) { return entry.first == id; }),
                      m_listeners.end());
}

// --- layout and content ---

void AlbumTable::SetupColumns(TableMode mode)
{
    BeginStructure();
    // Raising the depth after AboutToReset silences the Columns and cell changes made below; the
    // single Reset at the end covers them.
    ++m_updateDepth;
    m_mode = mode;
    m_columns = cq::ColumnCount(mode);
    m_hidden.assign(m_columns, false);
    for (int c = 0; c < m_columns; ++c)
        m_hidden[c] = IsColumnHiddenByLayout(mode, c);
    // ResetContent reads m_mode and m_columns, so it must follow their update.
    ResetContent();
    m_panels[0] = QStringLiteral("0");
    m_panels[1] = QStringLiteral("0");
    m_panels[2].clear();
    // Widths are measured after the content reset, so only the header captions count at this
    // point.
    ApplyColumnWidths();
    --m_updateDepth;
    EndStructure();
}

void AlbumTable::ClearTable()
{
    BeginStructure();
    // Mode, columns, widths and hidden columns are kept; only content, selection and panels return
    // to their empty state.
    ResetContent();
    m_panels[0] = QStringLiteral("0");
    m_panels[1] = QStringLiteral("0");
    m_panels[2].clear();
    EndStructure();
}

void AlbumTable::ResetContent()
{
    // Two default rows, the header and one empty data row, so every node, check box, icon and
    // height is dropped.
    m_rows.assign(2, Row {});
    m_notes.clear();
    m_text.Reset(m_columns, 2);
    m_colors.Reset(m_columns, 2);
    const QStringList captions = ColumnCaptions(m_mode);
    // Captions beyond the column count are ignored; missing captions leave the header cell empty.
    for (int c = 0; c < m_columns && c < captions.size(); ++c)
        m_text.At(c, 0) = captions[c];
    // The default selection {2,1,2,1} fits two rows unchanged; a larger one shrinks to row 1.
    m_selection = Clamped(m_selection);
}

void AlbumTable::SetRowCount(int count)
{
    // For example, SetRowCount(0) gives 2 rows, so the header and row 1 always exist.
    count = std::max(count, 2);
    if (count == RowCount())
        return;
    BeginStructure();
    // This must run before the resize because it reads the row at the cut.
    if (count < RowCount())
        RemoveNodesFrom(count);
    m_rows.resize(count);
    for (auto it = m_notes.begin(); it != m_notes.end();)
        it = int(it.key() >> 32) >= count ? m_notes.erase(it) : std::next(it);
    // Both stores follow m_rows; CellPages empties cut rows, so rows that grow back later are
    // blank.
    m_text.ResizeRows(count);
    m_colors.ResizeRows(count);
    m_selection = Clamped(m_selection);
    EndStructure();
}

void AlbumTable::RemoveNodesFrom(int firstRow)
{
    // Only one node can straddle the cut; nodes wholly beyond it go with
    // their rows.
    if (firstRow >= RowCount())
        return;
    // The album row of the node that covers the first removed row, if any.
    const int album = m_rows[firstRow].albumRow;
    // A node starting at or after the cut disappears wholly with its rows, so nothing needs
    // detaching.
    if (album < 0 || album >= firstRow)
        return;
    // Example: a node at row 5 with span 4, cut at 7. Rows 5 and 6 stay but lose their node, and
    // row 5 stops being an album row.
    for (int r = album; r < firstRow; ++r)
        m_rows[r].albumRow = -1;
    m_rows[album].span = 0;
    m_rows[album].collapsed = false;
}

int AlbumTable::AppendRow()
{
    // Each append is a full structural change, so bulk appends belong inside BeginUpdate.
    SetRowCount(RowCount() + 1);
    return LastRow();
}

// --- cells ---

QString AlbumTable::Cell(int column, int row) const
{
    return ValidCell(column, row) ? m_text.At(column, row) : QString();
}

void AlbumTable::SetCell(int column, int row, const QString &text)
{
    if (!ValidCell(column, row))
        return;
    m_text.At(column, row) = text;
    // The isEmpty test skips the hashing when there are no notes at all.
    if (!m_notes.isEmpty())
        m_notes.remove(quint64(row) << 32 | quint64(column));
    NotifyCells(column, row, column, row);
}

void AlbumTable::MarkScannedCells(int row)
{
    if (!Valid(row))
        return;
    std::uint16_t filled = 0;
    // Only the first 16 columns fit the mask. Example: text in columns 0 and 3 gives 0b1001 = 9.
    for (int c = 0; c < m_columns && c < 16; ++c)
        if (!m_text.At(c, row).isEmpty())
            filled |= std::uint16_t(1u << c);
    m_rows[row].filledAtScan = filled;
}

bool AlbumTable::WasFilledByScan(int column, int row) const
{
    // The column < 16 test keeps the shift inside the 16-bit mask.
    return ValidCell(column, row) && column < 16 && (m_rows[row].filledAtScan >> column & 1u);
}

QString AlbumTable::CellNote(int column, int row) const
{
    // There is no bounds check; a cell that never had a note yields an empty string.
    return m_notes.value(quint64(row) << 32 | quint64(column));
}

void AlbumTable::SetCellNote(int column, int row, const QString &note)
{
    if (!ValidCell(column, row))
        return;
    const quint64 key = quint64(row) << 32 | quint64(column);
    // An empty note removes the entry, so the hash holds only non-empty notes.
    if (note.isEmpty())
        m_notes.remove(key);
    else
        m_notes.insert(key, note);
    NotifyCells(column, row, column, row);
}

CellColor AlbumTable::Background(int column, int row) const
{
    return ValidCell(column, row) ? m_colors.At(column, row) : CellColor();
}

void AlbumTable::SetBackground(int column, int row, CellColor color)
{
    if (!ValidCell(column, row))
        return;
    m_colors.At(column, row) = color;
    NotifyCells(column, row, column, row);
}

void AlbumTable::SetRowBackground(int row, CellColor color)
{
    if (!Valid(row))
        return;
    CellColor *cells = m_colors.RowData(row);
    // The fixed columns at the left keep their own colours.
    std::fill(cells + kFixedColumns, cells + m_columns, color);
    NotifyCells(kFixedColumns, row, m_columns - 1, row);
}

void AlbumTable::SetIcon(int column, int row, int icon)
{
    // -1 to 127 is exactly what the int8 fields can hold; other values are ignored.
    if (!ValidCell(column, row) || icon < -1 || icon > 127)
        return;
    m_rows[row].icon = std::int8_t(icon);
    // Icon -1 clears the icon column too.
    m_rows[row].iconColumn = std::int8_t(icon < 0 ? -1 : column);
    // The whole row is reported because the previous icon may have sat in another column.
    NotifyCells(0, row, m_columns - 1, row);
}

void AlbumTable::SetRowHeight(int row, int height)
{
    if (!Valid(row))
        return;
    // Negative heights become 0, the default height, and large ones are capped to fit int16.
    m_rows[row].height = std::int16_t(std::clamp(height, 0, 32767));
    Notify(TableChange::Visibility, CellRect {0, row, m_columns - 1, row});
}

void AlbumTable::MergeRow(int row)
{
    // A row inside an album node stays a track row; the header stays a header.
    if (row < 1 || !Valid(row) || m_rows[row].albumRow >= 0)
        return;
    // Merging takes the check box away, and AddCheckBox refuses merged rows afterwards.
    m_rows[row].merged = true;
    m_rows[row].check = CheckBox::Absent;
    NotifyCells(0, row, m_columns - 1, row);
}

void AlbumTable::MakeSeparator(int row)
{
    MergeRow(row);
    // The height is set only when the row is merged, so a refused merge leaves the row unchanged.
    if (IsMerged(row))
        SetRowHeight(row, kSeparatorRowHeight);
}

// --- check boxes ---

void AlbumTable::AddCheckBox(int row, bool on)
{
    // An existing box is overwritten with the new state.
    if (row < 1 || !Valid(row) || m_rows[row].merged)
        return;
    m_rows[row].check = on ? CheckBox::On : CheckBox::Off;
    NotifyCells(kCheckColumn, row, kCheckColumn, row);
}

void AlbumTable::SetChecked(int row, bool on)
{
    if (!HasCheckBox(row))
        return;
    m_rows[row].check = on ? CheckBox::On : CheckBox::Off;
    NotifyCells(kCheckColumn, row, kCheckColumn, row);
}

// --- album nodes ---

bool AlbumTable::AddNode(int row, int span)
{
    // Example: row 3 with span 2 needs LastRow() to be at least 4.
    if (row < 1 || span < 1 || row + span - 1 > LastRow())
        return false;
    // Every row is checked before any is changed, so a refusal leaves the table untouched.
    for (int r = row; r < row + span; ++r) {
        if (m_rows[r].albumRow >= 0 || m_rows[r].merged)
            return false;
    }
    for (int r = row; r < row + span; ++r)
        m_rows[r].albumRow = row;
    m_rows[row].span = span;
    m_rows[row].collapsed = false;
    NotifyCells(0, row, m_columns - 1, row + span - 1);
    return true;
}

bool AlbumTable::IsRowHidden(int row) const
{
    if (!Valid(row))
        return false;
    const int album = m_rows[row].albumRow;
    // An album row points to itself, so it is never hidden.
    return album >= 0 && album != row && m_rows[album].collapsed;
}

RowKind AlbumTable::RowKindOf(int row) const
{
    if (row == 0)
        return RowKind::Header;
    // This must come before the track test, because an album row also has AlbumRowOf(row) >= 0.
    if (IsAlbumRow(row))
        return RowKind::Album;
    if (AlbumRowOf(row) >= 0)
        return RowKind::Track;
    if (IsMerged(row))
        return RowKind::Separator;
    return RowKind::File;
}

// --- queries ---

bool AlbumTable::IsEmpty() const
{
    // Only the Path cell of row 1 is examined.
    return RowCount() < 2 || m_text.At(PathColumn(m_mode), 1).isEmpty();
}

int AlbumTable::AlbumCount() const
{
    return int(
        std::count_if(m_rows.begin(), m_rows.end(), [](const Row &r) { return r.span > 0; }));
}

// --- check operations ---

void AlbumTable::SetAllAlbums(bool on)
{
    if (m_mode != TableMode::Renamer || IsEmpty())
        return;
    const CheckBox state = on ? CheckBox::On : CheckBox::Off;
    for (int r = 1; r < RowCount(); ++r) {
        // This is Renamer only, since the early return rejects other modes; album rows without a
        // box are skipped.
        if (m_rows[r].span > 0 && m_rows[r].check != CheckBox::Absent)
            m_rows[r].check = state;
    }
    NotifyCells(kCheckColumn, 1, kCheckColumn, LastRow());
}

void AlbumTable::ExpandAllNodes()
{
    bool changed = false;
    for (Row &r : m_rows) {
        if (r.span > 0 && r.collapsed) {
            r.collapsed = false;
            changed = true;
        }
    }
    if (changed)
        Notify(TableChange::Visibility, CellRect {0, 1, m_columns - 1, LastRow()});
}

void AlbumTable::SetAllTracks(bool on)
{
    if (m_mode == TableMode::Cleaner)
        return;
    // Nodes are expanded first so the changed track boxes are visible.
    ExpandAllNodes();
    const CheckBox state = on ? CheckBox::On : CheckBox::Off;
    for (int r = 1; r < RowCount(); ++r) {
        // span == 0 matches every non-album row with a box, including file rows outside any node.
        if (m_rows[r].span == 0 && m_rows[r].check != CheckBox::Absent)
            m_rows[r].check = state;
    }
    NotifyCells(kCheckColumn, 1, kCheckColumn, LastRow());
}

void AlbumTable::SetSelectionChecks(bool on)
{
    const int top = std::max(m_selection.top, 0);
    const int bottom = std::min(m_selection.bottom, LastRow());
    const CheckBox state = on ? CheckBox::On : CheckBox::Off;
    for (int r = top; r <= bottom; ++r) {
        // The header row can be selected, but it never holds a box, so it is skipped.
        if (m_rows[r].check != CheckBox::Absent)
            m_rows[r].check = state;
    }
    NotifyCells(kCheckColumn, top, kCheckColumn, bottom);
}

void AlbumTable::ClickCheckBox(int row)
{
    if (!HasCheckBox(row))
        return;
    // SetChecked has already reported the cell before propagation runs.
    SetChecked(row, !IsChecked(row));
    if (m_mode == TableMode::Tagger)
        PropagateAlbumCheck(row);
}

void AlbumTable::PropagateAlbumCheck(int row)
{
    if (m_mode != TableMode::Tagger)
        return;
    const int album = AlbumRowOf(row);
    if (album < 0)
        return;
    // A click on any row of a collapsed album expands it.
    if (m_rows[album].collapsed) {
        m_rows[album].collapsed = false;
        Notify(TableChange::Visibility,
               CellRect {0, album, m_columns - 1, album + m_rows[album].span - 1});
    }
    // Only a click on the album row itself spreads its state down.
    if (row != album || !HasCheckBox(album))
        return;
    const CheckBox state = m_rows[album].check;
    const int end = album + m_rows[album].span;
    for (int r = album + 1; r < end; ++r) {
        // Track rows without a box stay Absent.
        if (m_rows[r].check != CheckBox::Absent)
            m_rows[r].check = state;
    }
    NotifyCells(kCheckColumn, album, kCheckColumn, end - 1);
}

void AlbumTable::SetAllCollapsed(bool collapsed)
{
    if (m_mode == TableMode::Cleaner || IsEmpty())
        return;
    for (Row &r : m_rows) {
        if (r.span > 0)
            r.collapsed = collapsed;
    }
    Notify(TableChange::Visibility, CellRect {0, 1, m_columns - 1, LastRow()});
}

void AlbumTable::ToggleAlbum(int row)
{
    // Any row of a node works here, because the node's album row is the one toggled.
    const int album = AlbumRowOf(row);
    if (album < 0)
        return;
    m_rows[album].collapsed = !m_rows[album].collapsed;
    Notify(TableChange::Visibility,
           CellRect {0, album, m_columns - 1, album + m_rows[album].span - 1});
}

// --- selection and clipboard text ---

CellRect AlbumTable::Clamped(const CellRect &rect) const
{
    // Swapped corners are normalised first: {5,9,2,3} becomes {2,3,5,9}.
    CellRect r {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
    // This keeps std::clamp's upper bound at least 0 when there are no columns. LastRow() is at
    // least 1, since the row count never drops below 2.
    const int lastColumn = std::max(m_columns - 1, 0);
    r.left = std::clamp(r.left, 0, lastColumn);
    r.right = std::clamp(r.right, 0, lastColumn);
    r.top = std::clamp(r.top, 0, LastRow());
    r.bottom = std::clamp(r.bottom, 0, LastRow());
    return r;
}

void AlbumTable::SetSelection(const CellRect &rect)
{
    m_selection = Clamped(rect);
    Notify(TableChange::Selection, m_selection);
}

void AlbumTable::SelectAllCells()
{
    SetSelection(CellRect {kFixedColumns, 1, m_columns - 1, LastRow()});
}

QString AlbumTable::CopySelection() const
{
    QString out;
    // m_selection is read without clamping; this relies on every row change re-clamping it.
    for (int r = m_selection.top; r <= m_selection.bottom; ++r) {
        for (int c = m_selection.left; c <= m_selection.right; ++c) {
            if (c > m_selection.left)
                out += QLatin1Char('\t');
            const QString &text = m_text.At(c, r);
            // A cell that holds a line break is quoted so that the row
            // structure survives a paste; its own quotes are doubled.
            if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
                QString quoted = text;
                // Example: a"b followed by a line break and c is copied as "a""b, line break, c";
                // text without a line break keeps its quotes as they are.
                quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
                out += QLatin1Char('"') + quoted + QLatin1Char('"');
            } else {
                out += text;
            }
        }
        // Every row, the last included, ends in CR LF.
        out += QLatin1String("\r\n");
    }
    return out;
}

// --- marks ---

void AlbumTable::ResetNameMarks(const YieldFn &yield)
{
    if (m_mode != TableMode::Renamer)
        return;
    // Example with 600 rows: the chunks are rows 1–256, 257–512 and 513–599, each reported before
    // the yield so the view can repaint it.
    int chunkTop = 1;
    for (int r = 1; r < RowCount(); ++r) {
        const CellColor path = m_colors.At(RenamerCol::Path, r);
        m_colors.At(RenamerCol::CurrentName, r) = path;
        m_colors.At(RenamerCol::NewName, r) = path;
        if (r % kYieldEveryRows == 0 || r == LastRow()) {
            NotifyCells(RenamerCol::CurrentName, chunkTop, RenamerCol::NewName, r);
            chunkTop = r + 1;
            if (yield)
                yield();
        }
    }
}

void AlbumTable::ResetNameMarks(Frontend &frontend)
{
    // Each yield runs the frontend's event loop.
    ResetNameMarks([&frontend] { frontend.ProcessEvents(); });
}

// --- column widths and visibility ---

void AlbumTable::SetViewMetrics(TextWidthFn textWidth, int clientWidth)
{
    m_textWidth = std::move(textWidth);
    // Widths are not recomputed here; ApplyColumnWidths must follow.
    m_clientWidth = clientWidth;
}

void AlbumTable::ApplyColumnWidths()
{
    // The callback returns the widest non-empty text of a column over every row, the header
    // included. Its cost grows with the row count.
    m_widths = ComputeColumnWidths(m_mode, m_clientWidth, [this](int column) {
        if (!m_textWidth)
            return 0;
        int widest = 0;
        for (int r = 0; r < RowCount(); ++r) {
            const QString &text = m_text.At(column, r);
            if (!text.isEmpty())
                widest = std::max(widest, m_textWidth(text));
        }
        return widest;
    });
    Notify(TableChange::Columns);
}

bool AlbumTable::IsColumnHidden(int column) const
{
    return column >= 0 && column < int(m_hidden.size()) && m_hidden[column];
}

void AlbumTable::SetColumnHidden(int column, bool hidden)
{
    if (column < 0 || column >= int(m_hidden.size()))
        return;
    m_hidden[column] = hidden;
    // This is reported even when the flag did not change.
    Notify(TableChange::Columns);
}

// --- status bar panels ---

QString AlbumTable::StatusPanel(int index) const
{
    return index >= 0 && index < 3 ? m_panels[index] : QString();
}

void AlbumTable::SetStatusPanel(int index, const QString &text)
{
    // No change notification is sent; the view must read the panels itself.
    if (index >= 0 && index < 3)
        m_panels[index] = text;
}

} // namespace cq

namespace cq {

// --- view events ---

void AlbumTable::ShowRowInStatus(int row)
{
    if (!Valid(row) || row == 0)
        return;
    const int path = PathColumn(m_mode);
    if (m_mode == TableMode::Cleaner) {
        // Cleaner: panel 1 shows the row number; panel 2 is left as it was when Path is empty.
        m_panels[1] = QString::number(row);
        const QString &folder = m_text.At(path, row);
        if (!folder.isEmpty())
            m_panels[2] = folder + m_text.At(CleanerCol::File, row);
        return;
    }
    const int album = AlbumRowOf(row);
    // Renamer and Tagger rows outside any node leave the panels unchanged.
    if (album < 0)
        return;
    // Example: span 5 covers the album row plus 4 tracks, so the panel shows 4.
    m_panels[1] = QString::number(m_rows[album].span - 1);
    m_panels[2] = m_text.At(path, row);
}

void AlbumTable::SelectColumnByCaption(int column)
{
    // The column must also exist in the current layout.
    if (IsColumnSelectableByCaption(m_mode, column) && column < m_columns)
        SetSelection(CellRect {column, 1, column, LastRow()});
}

DoubleClickAction AlbumTable::DoubleClickActionAt(int column, int row) const
{
    if (row < 1 || !ValidCell(column, row) || m_rows[row].merged
        || m_text.At(PathColumn(m_mode), row).isEmpty())
        return DoubleClickAction::None;
    switch (m_mode) {
    case TableMode::Renamer:
    case TableMode::Tagger:
        if (column == kNodeColumn)
            return DoubleClickAction::ToggleAlbum;
        // Fixed columns other than the node column give None.
        if (column >= kFixedColumns)
            return m_mode == TableMode::Renamer ? DoubleClickAction::EditName
                                                : DoubleClickAction::EditTags;
        return DoubleClickAction::None;
    case TableMode::Cleaner:
        return column >= kFixedColumns ? DoubleClickAction::OpenFolder : DoubleClickAction::None;
    }
    return DoubleClickAction::None;
}

} // namespace cq
