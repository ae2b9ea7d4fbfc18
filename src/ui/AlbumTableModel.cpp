#include "ui/AlbumTableModel.h"

#include <algorithm>

namespace cq {

namespace {
// An expand or collapse touching more row runs than this is followed by a
// layout change instead of single insertions and removals.
constexpr int kMaxIncrementalRuns = 8;
} // namespace

AlbumTableModel::AlbumTableModel(AlbumTable &table, QObject *parent)
    : QAbstractTableModel(parent), table_(table)
{
    rebuildMapping();
    listenerId_ = table_.AddListener([this](const TableChange &change) { onChange(change); });
}

AlbumTableModel::~AlbumTableModel()
{
    table_.RemoveListener(listenerId_);
}

void AlbumTableModel::rebuildMapping()
{
    const int rows = table_.rowCount();
    visible_.clear();
    visible_.reserve(std::size_t(std::max(rows - 1, 0)));
    viewOf_.assign(std::size_t(rows), -1);
    for (int r = 1; r < rows; ++r) {
        if (table_.isRowHidden(r))
            continue;
        viewOf_[std::size_t(r)] = int(visible_.size());
        visible_.push_back(r);
    }
}

int AlbumTableModel::tableRow(int viewRow) const
{
    return viewRow >= 0 && viewRow < int(visible_.size()) ? visible_[std::size_t(viewRow)] : -1;
}

int AlbumTableModel::viewRow(int tableRow) const
{
    return tableRow >= 0 && tableRow < int(viewOf_.size()) ? viewOf_[std::size_t(tableRow)] : -1;
}

int AlbumTableModel::viewRowAtOrAfter(int tableRow) const
{
    const auto it = std::lower_bound(visible_.begin(), visible_.end(), tableRow);
    return int(it - visible_.begin());
}

int AlbumTableModel::viewRowAtOrBefore(int tableRow) const
{
    const auto it = std::upper_bound(visible_.begin(), visible_.end(), tableRow);
    return int(it - visible_.begin()) - 1;
}

int AlbumTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(visible_.size());
}

int AlbumTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : table_.columnCount();
}

QVariant AlbumTableModel::data(const QModelIndex &index, int role) const
{
    const int row = tableRow(index.row());
    const int column = index.column();
    // While the table is being refilled the view may still paint the old
    // mapping; rows that are gone read as empty.
    if (row < 1 || row >= table_.rowCount() || column < 0 || column >= table_.columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        if (column < kFixedColumns || table_.isMerged(row))
            return {};
        return table_.cell(column, row);
    case Qt::BackgroundRole: {
        const QColor color = table_.background(column, row).toQColor(toolTip_);
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case Qt::DecorationRole:
        if (table_.iconColumn(row) == column) {
            const int icon = table_.icon(row);
            if (icon >= 0 && icon < icons_.size())
                return icons_[icon];
        }
        return {};
    case NodeRole:
        if (!table_.IsAlbumRow(row))
            return 0;
        return table_.isCollapsed(row) ? 2 : 1;
    case CheckRole: return int(table_.checkBox(row));
    case SeparatorRole: return table_.isMerged(row);
    case TableRowRole: return row;
    case IconIndexRole: return table_.iconColumn(row) == column ? table_.icon(row) : -1;
    default: return {};
    }
}

QVariant AlbumTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= table_.columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return table_.cell(section, 0);
    if (role == Qt::ToolTipRole && section < kFixedColumns)
        return SelectAllCellsHint();
    return {};
}

Qt::ItemFlags AlbumTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void AlbumTableModel::onChange(const TableChange &change)
{
    switch (change.kind) {
    case TableChange::AboutToReset:
        if (!resetting_) {
            resetting_ = true;
            beginResetModel();
        }
        return;
    case TableChange::Reset:
        rebuildMapping();
        if (resetting_) {
            resetting_ = false;
            endResetModel();
        }
        emit structureReset();
        return;
    case TableChange::Cells: {
        if (resetting_ || visible_.empty())
            return;
        const int top = std::clamp(viewRowAtOrAfter(change.area.top), 0, int(visible_.size()) - 1);
        const int bottom = std::clamp(viewRowAtOrBefore(change.area.bottom), 0,
                                      int(visible_.size()) - 1);
        if (bottom < top)
            return;
        const int right = std::min(change.area.right, table_.columnCount() - 1);
        emit dataChanged(index(top, std::max(change.area.left, 0)), index(bottom, right));
        return;
    }
    case TableChange::Visibility:
        if (!resetting_)
            applyVisibility(change.area);
        return;
    case TableChange::Selection: emit selectionChanged(change.area); return;
    case TableChange::Columns: emit columnsChanged(); return;
    }
}

void AlbumTableModel::applyVisibility(const CellRect &area)
{
    const int first = std::max(area.top, 1);
    const int last = std::min(area.bottom, table_.rowCount() - 1);
    if (int(viewOf_.size()) != table_.rowCount()) {
        beginResetModel();
        rebuildMapping();
        endResetModel();
        emit visibilityChanged();
        return;
    }
    // Runs of rows whose visibility flips, as [begin, end) of table rows.
    struct Run
    {
        int begin;
        int end;
        bool show;
    };
    std::vector<Run> runs;
    for (int r = first; r <= last; ++r) {
        const bool shown = viewOf_[std::size_t(r)] >= 0;
        const bool show = !table_.isRowHidden(r);
        if (shown == show)
            continue;
        if (!runs.empty() && runs.back().end == r && runs.back().show == show)
            runs.back().end = r + 1;
        else
            runs.push_back(Run {r, r + 1, show});
    }
    if (runs.empty()) {
        emit visibilityChanged(); // a row height may have changed
        return;
    }
    if (int(runs.size()) > kMaxIncrementalRuns) {
        // The grid keeps its first visible row and the table's selection
        // across the reset.
        beginResetModel();
        rebuildMapping();
        endResetModel();
        emit visibilityChanged();
        return;
    }
    for (const Run &run : runs) {
        const int at = viewRowAtOrAfter(run.begin);
        const int count = run.end - run.begin;
        if (run.show) {
            beginInsertRows(QModelIndex(), at, at + count - 1);
            visible_.insert(visible_.begin() + at, count, 0);
            for (int i = 0; i < count; ++i)
                visible_[std::size_t(at + i)] = run.begin + i;
        } else {
            beginRemoveRows(QModelIndex(), at, at + count - 1);
            visible_.erase(visible_.begin() + at, visible_.begin() + at + count);
        }
        std::fill(viewOf_.begin(), viewOf_.end(), -1);
        for (std::size_t v = 0; v < visible_.size(); ++v)
            viewOf_[std::size_t(visible_[v])] = int(v);
        if (run.show)
            endInsertRows();
        else
            endRemoveRows();
    }
    emit visibilityChanged();
}

} // namespace cq
