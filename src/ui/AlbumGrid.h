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

class QMenu;

namespace cq {

class AlbumTableModel;

class AlbumGrid : public QTableView
{
    Q_OBJECT
public:
    AlbumGrid(AlbumTableModel *model, QWidget *parent = nullptr);

    AlbumTableModel *albumModel() const { return model_; }
    AlbumTable &table() const;

    // Asked before every mouse action; true swallows it.
    void setBusyTest(std::function<bool()> busy) { busy_ = std::move(busy); }

    // The table row whose cell has the focus (-1 when none).
    int currentTableRow() const;
    int currentColumn() const;
    // The table row shown at the top of the grid (-1 when empty).
    int firstVisibleTableRow() const;
    void scrollToTableRow(int row);
    // Makes a table cell current and selects it alone.
    void setCurrentCell(int column, int row);
    // The view rectangle of a table cell in viewport coordinates (null when hidden).
    QRect cellRect(int column, int row) const;
    // The fixed-column part, for tests and event routing.
    QTableView *fixedPart() const { return fixed_; }

    // Hands the font metrics and client width to the table (for
    // ApplyColumnWidths).
    void updateViewMetrics();
    // View pixels per layout pixel (1 or more, from the grid's font).
    double columnScale() const { return scale_; }
    int scaledWidth(int width) const;

signals:
    void checkBoxClicked(int row);
    void nodeClicked(int row);
    void cellDoubleClicked(int column, int row);
    void contextMenuWanted(int column, int row, const QPoint &globalPos);
    void headerRightClicked(int column);
    void topLeftClicked();
    void captionClicked(int column);
    void currentRowChanged(int row);
    void resized();
    void filesDropped(const QStringList &nativePaths);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void applyColumns();
    void applyRowHeights();
    void applySelection(const CellRect &rect);
    void onStructureReset();
    void syncSelectionToTable();
    void updateFixedGeometry();
    void setupPart(QTableView *part);
    bool handleMouse(QTableView *part, QEvent *event);

    AlbumTableModel *model_;
    QTableView *fixed_;
    std::function<bool()> busy_;
    bool syncing_ = false;
    int keepTopRow_ = -1;
    double scale_ = 1.0;
    int pressedCheckRow_ = -1;
};

} // namespace cq
