#pragma once
// The grid that shows the album table: a table view over AlbumTableModel with
// columns 0 and 1 fixed (a second view laid over the left edge, sharing model
// and selection, scrolls only vertically), album node markers, check boxes,
// row icons, cell backgrounds, 2-pixel separator rows and the hidden columns
// and widths the table asks for.
//
// The grid turns mouse actions into signals in table coordinates; the main
// window decides what they do. While the window is busy every mouse action
// on the grid is ignored.

#include "core/AlbumTable.h"

#include <QTableView>

#include <functional>

class QFontMetrics;
class QMenu;

namespace cq {

class AlbumTableModel;

// View pixels per layout pixel for a font (1 or more): the column widths of
// the table layouts are meant for a small 8-point font.
double ColumnScaleFor(const QFontMetrics &metrics);
// A layout width in view pixels (at least 1).
int ScaledColumnWidth(int width, double scale);

class AlbumGrid : public QTableView
{
    Q_OBJECT
public:
    AlbumGrid(AlbumTableModel *model, QWidget *parent = nullptr);

    AlbumTableModel *AlbumModel() const { return m_model; }
    AlbumTable &Table() const;

    // Asked before every mouse action; true swallows it.
    void SetBusyTest(std::function<bool()> busy) { m_busy = std::move(busy); }

    // The table row whose cell has the focus (-1 when none).
    int CurrentTableRow() const;
    int CurrentColumn() const;
    // The table row shown at the top of the grid (-1 when empty).
    int FirstVisibleTableRow() const;
    void ScrollToTableRow(int row);
    // Makes a table cell current and selects it alone.
    void SetCurrentCell(int column, int row);
    // The view rectangle of a table cell in viewport coordinates (null when hidden).
    QRect CellViewRect(int column, int row) const;
    // Also keeps a scrolling cell out from under the fixed columns.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    // The fixed-column part, for tests and event routing.
    QTableView *FixedPart() const { return m_fixed; }

    // Hands the font metrics and client width to the table (for
    // ApplyColumnWidths).
    void UpdateViewMetrics();
    // View pixels per layout pixel (1 or more, from the grid's font).
    double ColumnScale() const { return m_scale; }
    int ScaledWidth(int width) const;

signals:
    void CheckBoxClicked(int row);
    void NodeClicked(int row);
    void CellDoubleClicked(int column, int row);
    void ContextMenuWanted(int column, int row, const QPoint &globalPos);
    void HeaderRightClicked(int column);
    void TopLeftClicked();
    void CaptionClicked(int column);
    void CurrentRowChanged(int row);
    void Resized();
    void FilesDropped(const QStringList &nativePaths);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    // Changes to rows out of sight repaint nothing.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void ApplyColumns();
    void ApplyRowHeights();
    void ApplySelection(const CellRect &rect);
    void OnStructureReset();
    void SyncSelectionToTable();
    int FixedWidth() const; // columns 0 and 1
    void UpdateFixedGeometry();
    void SetupPart(QTableView *part);
    bool HandleMouse(QTableView *part, QEvent *event);

    AlbumTableModel *m_model;
    QTableView *m_fixed;
    std::function<bool()> m_busy;
    bool m_syncing = false;
    int m_keepTopRow = -1;
    double m_scale = 1.0;
    int m_pressedCheckRow = -1;
};

} // namespace cq
