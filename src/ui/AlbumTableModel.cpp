/*
 * Adapts the album table to a Qt model through two maps kept in step: m_visible holds the shown
 * table rows in ascending order (row 0 and hidden rows left out), and m_viewOf maps each table row
 * back to its view row or -1. The constructor builds the maps and registers OnChange as the
 * table's listener; OnChange turns each table notification into the matching model signals. Resets
 * rebuild the maps between beginResetModel and endResetModel, cell changes become dataChanged
 * clipped to shown rows, and visibility changes go to ApplyVisibility. data() reads the table
 * directly through the view-to-table map.
 */
#include "ui/AlbumTableModel.h"

#include <algorithm>

namespace cq {

namespace {
// An expand or collapse touching more row runs than this is followed by a
// layout change instead of single insertions and removals.
constexpr int kMaxIncrementalRuns = 8;
} // namespace

AlbumTableModel::AlbumTableModel(AlbumTable &table, QObject *parent)
    : QAbstractTableModel(parent), m_table(table)
{
    // Built before the listener is added, so rowCount is right from the first call.
    RebuildMapping();
    m_listenerId = m_table.AddListener([this](const TableChange &change) { OnChange(change); });
}

AlbumTableModel::~AlbumTableModel()
{
    // The listener captures this, so it must be removed before the model goes away.
    m_table.RemoveListener(m_listenerId);
}

void AlbumTableModel::RebuildMapping()
{
    const int rows = m_table.RowCount();
    m_visible.clear();
    // Row 0 is never shown, so at most rows - 1 entries; the max keeps an empty table at 0.
    m_visible.reserve(std::size_t(std::max(rows - 1, 0)));
    m_viewOf.assign(std::size_t(rows), -1);
    for (int r = 1; r < rows; ++r) {
        if (m_table.IsRowHidden(r))
            continue;
        // The view row is the number of shown rows before r: with row 2 hidden, table row 3
        // becomes view row 1.
        m_viewOf[std::size_t(r)] = int(m_visible.size());
        m_visible.push_back(r);
    }
}

int AlbumTableModel::TableRow(int viewRow) const
{
    return viewRow >= 0 && viewRow < int(m_visible.size()) ? m_visible[std::size_t(viewRow)] : -1;
}

int AlbumTableModel::ViewRow(int tableRow) const
{
    return tableRow >= 0 && tableRow < int(m_viewOf.size()) ? m_viewOf[std::size_t(tableRow)] : -1;
}

int AlbumTableModel::ViewRowAtOrAfter(int tableRow) const
{
    // Relies on m_visible being ascending: with {1,3,4}, table row 2 gives 1 (the view row of row
    // 3) and row 5 gives 3.
    const auto it = std::lower_bound(m_visible.begin(), m_visible.end(), tableRow);
    return int(it - m_visible.begin());
}

int AlbumTableModel::ViewRowAtOrBefore(int tableRow) const
{
    // With {1,3,4}, table row 2 gives 0 and table row 0 gives -1.
    const auto it = std::upper_bound(m_visible.begin(), m_visible.end(), tableRow);
    return int(it - m_visible.begin()) - 1;
}

int AlbumTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

int AlbumTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.ColumnCount();
}

QVariant AlbumTableModel::data(const QModelIndex &index, int role) const
{
    const int row = TableRow(index.row());
    const int column = index.column();
    // While the table is being refilled the view may still paint the old
    // mapping; rows that are gone read as empty.
    if (row < 1 || row >= m_table.RowCount() || column < 0 || column >= m_table.ColumnCount())
        return {};
    switch (role) {
    case Qt::ToolTipRole: {
        // A note (why a change failed) says more than the cell's text.
        const QString note = m_table.CellNote(column, row);
        if (!note.isEmpty())
            return note;
        // Without a note the tool tip is the cell's text.
        [[fallthrough]];
    }
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Fixed columns and merged separator rows show no text; their content comes from the extra
        // roles.
        if (column < kFixedColumns || m_table.IsMerged(row))
            return {};
        return m_table.Cell(column, row);
    case Qt::BackgroundRole: {
        const QColor color = m_table.Background(column, row).ToQColor(m_toolTip);
        // An invalid colour returns an empty variant, so the view keeps its own background.
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case Qt::DecorationRole:
        if (m_table.IconColumn(row) == column) {
            const int icon = m_table.Icon(row);
            // Icon numbers outside the list given to SetIcons show nothing.
            if (icon >= 0 && icon < m_icons.size())
                return m_icons[icon];
        }
        return {};
    case NodeRole:
        if (!m_table.IsAlbumRow(row))
            return 0;
        return m_table.IsCollapsed(row) ? 2 : 1;
    case CheckRole: return int(m_table.CheckBoxOf(row));
    case SeparatorRole: return m_table.IsMerged(row);
    case TableRowRole: return row;
    case IconIndexRole: return m_table.IconColumn(row) == column ? m_table.Icon(row) : -1;
    default: return {};
    }
}

QVariant AlbumTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_table.ColumnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_table.Cell(section, 0);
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

void AlbumTableModel::OnChange(const TableChange &change)
{
    switch (change.kind) {
    case TableChange::AboutToReset:
        // A second AboutToReset before Reset must not begin another reset.
        if (!m_resetting) {
            m_resetting = true;
            beginResetModel();
        }
        return;
    case TableChange::Reset:
        // The maps are rebuilt even when no AboutToReset came; endResetModel is only called to
        // close a begun reset.
        RebuildMapping();
        if (m_resetting) {
            m_resetting = false;
            endResetModel();
        }
        emit StructureReset();
        return;
    case TableChange::Cells: {
        // During a reset the old indexes are void, and an empty view has nothing to repaint.
        if (m_resetting || m_visible.empty())
            return;
        // Clips the table rows to shown view rows: rows 2..5 over {1,3,4} give view rows 1..2,
        // while rows 2..2 give top 1 and bottom 0 and are dropped.
        const int top = std::clamp(ViewRowAtOrAfter(change.area.top), 0, int(m_visible.size()) - 1);
        const int bottom = std::clamp(ViewRowAtOrBefore(change.area.bottom), 0,
                                      int(m_visible.size()) - 1);
        if (bottom < top)
            return;
        const int right = std::min(change.area.right, m_table.ColumnCount() - 1);
        emit dataChanged(index(top, std::max(change.area.left, 0)), index(bottom, right));
        return;
    }
    case TableChange::Visibility:
        if (!m_resetting)
            ApplyVisibility(change.area);
        return;
    case TableChange::Selection: emit SelectionChanged(change.area); return;
    case TableChange::Columns: emit ColumnsChanged(); return;
    }
}

void AlbumTableModel::ApplyVisibility(const CellRect &area)
{
    const int first = std::max(area.top, 1);
    const int last = std::min(area.bottom, m_table.RowCount() - 1);
    // The table's row count changed outside a reset, so the old map cannot be compared row by row.
    if (int(m_viewOf.size()) != m_table.RowCount()) {
        beginResetModel();
        RebuildMapping();
        endResetModel();
        emit VisibilityChanged();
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
        const bool shown = m_viewOf[std::size_t(r)] >= 0;
        const bool show = !m_table.IsRowHidden(r);
        if (shown == show)
            continue;
        // Neighbouring rows flipping the same way extend one run: hiding rows 5, 6 and 7 gives [5,
        // 8).
        if (!runs.empty() && runs.back().end == r && runs.back().show == show)
            runs.back().end = r + 1;
        else
            runs.push_back(Run {r, r + 1, show});
    }
    if (runs.empty()) {
        emit VisibilityChanged(); // a row height may have changed
        return;
    }
    if (int(runs.size()) > kMaxIncrementalRuns) {
        // The grid keeps its first visible row and the table's selection
        // across the reset.
        beginResetModel();
        RebuildMapping();
        endResetModel();
        emit VisibilityChanged();
        return;
    }
    for (const Run &run : runs) {
        // Runs ascend and the maps are updated after each one, so this position already accounts
        // for earlier runs; for a hidden run it is the view row of run.begin.
        const int at = ViewRowAtOrAfter(run.begin);
        const int count = run.end - run.begin;
        if (run.show) {
            beginInsertRows(QModelIndex(), at, at + count - 1);
            m_visible.insert(m_visible.begin() + at, count, 0);
            for (int i = 0; i < count; ++i)
                m_visible[std::size_t(at + i)] = run.begin + i;
        } else {
            beginRemoveRows(QModelIndex(), at, at + count - 1);
            m_visible.erase(m_visible.begin() + at, m_visible.begin() + at + count);
        }
        // Rebuilt before endInsertRows or endRemoveRows, so views reacting to those signals read
        // the new map.
        std::fill(m_viewOf.begin(), m_viewOf.end(), -1);
        for (std::size_t v = 0; v < m_visible.size(); ++v)
            m_viewOf[std::size_t(m_visible[v])] = int(v);
        if (run.show)
            endInsertRows();
        else
            endRemoveRows();
    }
    emit VisibilityChanged();
}

} // namespace cq
