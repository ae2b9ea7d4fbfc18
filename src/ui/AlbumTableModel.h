#pragma once
// The album table as a Qt item model. View row v shows table row
// tableRow(v): the header row 0 of the table becomes the view's horizontal
// header, and the track rows of collapsed albums are left out, so the view
// never has to hide thousands of rows one by one.
//
// The adapter follows the table's change notifications: a structure reset
// becomes a model reset, a cell change a dataChanged, an expand or collapse of
// one album a row insertion or removal (so the scroll position stays), and
// anything wider a layout change.

#include "core/AlbumTable.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QVector>

#include <vector>

namespace cq {

class AlbumTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Extra roles the grid's painter reads.
    enum Role {
        NodeRole = Qt::UserRole + 1, // 0 no node, 1 expanded album, 2 collapsed album
        CheckRole,                   // CheckBox as int
        SeparatorRole,               // bool
        TableRowRole,                // int, the table row
        IconIndexRole,               // int, the row's icon index on its icon cell, else -1
    };

    explicit AlbumTableModel(AlbumTable &table, QObject *parent = nullptr);
    ~AlbumTableModel() override;

    AlbumTable &Table() { return m_table; }
    const AlbumTable &Table() const { return m_table; }

    // The window's icon list, indexed as the table's icon numbers.
    void SetIcons(const QVector<QIcon> &icons) { m_icons = icons; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // View row <-> table row. viewRow gives -1 for the header and hidden rows.
    int TableRow(int viewRow) const;
    int ViewRow(int tableRow) const;
    // The first view row at or after tableRow that is shown (rowCount() when none).
    int ViewRowAtOrAfter(int tableRow) const;
    // The last view row at or before tableRow that is shown (-1 when none).
    int ViewRowAtOrBefore(int tableRow) const;

    // The tool-tip background the table's ToolTip colour stands for.
    void SetToolTipColor(const QColor &color) { m_toolTip = color; }

signals:
    // After a structure reset: widths, hidden columns, row heights and the
    // selection must be read again.
    void StructureReset();
    void ColumnsChanged();
    void SelectionChanged(const cq::CellRect &rect);
    // Rows were shown or hidden or changed height.
    void VisibilityChanged();

private:
    void OnChange(const TableChange &change);
    void RebuildMapping();
    void ApplyVisibility(const CellRect &area);

    AlbumTable &m_table;
    int m_listenerId = 0;
    std::vector<int> m_visible; // table rows shown, in order
    std::vector<int> m_viewOf;  // table row -> view row or -1
    QVector<QIcon> m_icons;
    QColor m_toolTip;
    bool m_resetting = false;
};

} // namespace cq
