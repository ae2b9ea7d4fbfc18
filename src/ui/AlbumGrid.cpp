#include "ui/AlbumGrid.h"

#include "core/RowRules.h"
#include "ui/AlbumTableModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cmath>

namespace cq {

namespace {

// Paints what the standard delegate does not: the node marker, the check box
// of column 1 and the separator rows.
class GridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        if (index.data(AlbumTableModel::SeparatorRole).toBool()) {
            painter->fillRect(option.rect, option.palette.color(QPalette::Mid));
            return;
        }
        const int column = index.column();
        if (column >= kFixedColumns) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->fillRect(option.rect, option.palette.color(QPalette::Button));
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        if (column == kNodeColumn) {
            const int node = index.data(AlbumTableModel::NodeRole).toInt();
            if (node == 0)
                return;
            const int side = std::min({9, option.rect.width() - 2, option.rect.height() - 2});
            if (side < 5)
                return;
            QRect box(0, 0, side, side);
            box.moveCenter(option.rect.center());
            painter->save();
            painter->setPen(option.palette.color(QPalette::Dark));
            painter->setBrush(option.palette.color(QPalette::Base));
            painter->drawRect(box.adjusted(0, 0, -1, -1));
            painter->setPen(option.palette.color(QPalette::Text));
            const int cy = box.top() + side / 2;
            const int cx = box.left() + side / 2;
            painter->drawLine(box.left() + 2, cy, box.right() - 2, cy);
            if (node == 2) // collapsed: a plus
                painter->drawLine(cx, box.top() + 2, cx, box.bottom() - 2);
            painter->restore();
            return;
        }
        const auto check = CheckBox(index.data(AlbumTableModel::CheckRole).toInt());
        if (check == CheckBox::Absent)
            return;
        QStyleOptionButton box;
        box.state = QStyle::State_Enabled
            | (check == CheckBox::On ? QStyle::State_On : QStyle::State_Off);
        const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
        box.rect = QRect(QPoint(0, 0), indicator.size());
        box.rect.moveCenter(option.rect.center());
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    }
};

int TextRowHeight(const QWidget *widget)
{
    return widget->fontMetrics().height() + 4;
}

} // namespace

AlbumGrid::AlbumGrid(AlbumTableModel *model, QWidget *parent)
    : QTableView(parent), model_(model), fixed_(new QTableView(this))
{
    setObjectName(QStringLiteral("Grid"));
    setModel(model_);
    setItemDelegate(new GridDelegate(this));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(TextRowHeight(this));
    verticalHeader()->setMinimumSectionSize(kSeparatorRowHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setTextElideMode(Qt::ElideRight);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);

    updateViewMetrics();
    setupPart(fixed_);
    viewport()->installEventFilter(this);
    horizontalHeader()->viewport()->installEventFilter(this);

    connect(fixed_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, fixed_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                if (section < kFixedColumns) {
                    fixed_->setColumnWidth(section, size);
                    updateFixedGeometry();
                }
            });

    connect(model_, &AlbumTableModel::modelAboutToBeReset, this,
            [this] { keepTopRow_ = firstVisibleTableRow(); });
    connect(model_, &AlbumTableModel::structureReset, this, &AlbumGrid::onStructureReset);
    connect(model_, &AlbumTableModel::columnsChanged, this, &AlbumGrid::applyColumns);
    connect(model_, &AlbumTableModel::selectionChanged, this, &AlbumGrid::applySelection);
    connect(model_, &AlbumTableModel::visibilityChanged, this, [this] {
        applyRowHeights();
        if (keepTopRow_ >= 0) {
            scrollToTableRow(keepTopRow_);
            keepTopRow_ = -1;
            applySelection(table().selection());
        }
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AlbumGrid::syncSelectionToTable);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    emit currentRowChanged(model_->tableRow(current.row()));
            });
    onStructureReset();
}

AlbumTable &AlbumGrid::table() const
{
    return model_->table();
}

void AlbumGrid::setupPart(QTableView *part)
{
    part->setObjectName(QStringLiteral("GridFixedColumns"));
    part->setModel(model_);
    part->setSelectionModel(selectionModel());
    part->setItemDelegate(itemDelegate());
    part->setFocusPolicy(Qt::NoFocus);
    part->setSelectionMode(QAbstractItemView::ContiguousSelection);
    part->setEditTriggers(QAbstractItemView::NoEditTriggers);
    part->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    part->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    part->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    part->setFrameShape(QFrame::NoFrame);
    part->setContextMenuPolicy(Qt::PreventContextMenu);
    part->verticalHeader()->hide();
    part->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    part->verticalHeader()->setDefaultSectionSize(TextRowHeight(this));
    part->verticalHeader()->setMinimumSectionSize(kSeparatorRowHeight);
    part->horizontalHeader()->setHighlightSections(false);
    part->horizontalHeader()->setSectionsClickable(false);
    part->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    part->horizontalHeader()->setMinimumSectionSize(1);
    part->setWordWrap(false);
    part->viewport()->installEventFilter(this);
    part->horizontalHeader()->viewport()->installEventFilter(this);
    viewport()->stackUnder(part);
    part->show();
}

void AlbumGrid::updateFixedGeometry()
{
    const int width = columnWidth(kNodeColumn) + columnWidth(kCheckColumn);
    fixed_->setGeometry(frameWidth(), frameWidth(), width,
                        viewport()->height() + horizontalHeader()->height());
}

void AlbumGrid::onStructureReset()
{
    applyColumns();
    applyRowHeights();
    applySelection(table().selection());
    if (keepTopRow_ >= 0) {
        scrollToTableRow(keepTopRow_);
        keepTopRow_ = -1;
    }
}

void AlbumGrid::applyColumns()
{
    const AlbumTable &t = table();
    const std::vector<int> &widths = t.columnWidths();
    for (int c = 0; c < t.columnCount(); ++c) {
        const int width = scaledWidth(c < int(widths.size()) ? widths[std::size_t(c)]
                                                             : kFixedColumnWidth);
        setColumnWidth(c, width);
        fixed_->setColumnWidth(c, width);
        setColumnHidden(c, t.isColumnHidden(c));
        fixed_->setColumnHidden(c, c >= kFixedColumns);
    }
    updateFixedGeometry();
}

void AlbumGrid::applyRowHeights()
{
    const AlbumTable &t = table();
    const int rows = model_->rowCount();
    for (int v = 0; v < rows; ++v) {
        const int height = t.rowHeight(model_->tableRow(v));
        if (height != kDefaultRowHeight) {
            verticalHeader()->resizeSection(v, height);
            fixed_->verticalHeader()->resizeSection(v, height);
        }
    }
}

void AlbumGrid::applySelection(const CellRect &rect)
{
    if (syncing_)
        return;
    const int rows = model_->rowCount();
    if (rows == 0)
        return;
    const int top = model_->viewRowAtOrAfter(rect.top);
    const int bottom = model_->viewRowAtOrBefore(rect.bottom);
    if (top >= rows || bottom < top)
        return;
    syncing_ = true;
    const QModelIndex from = model_->index(top, rect.left);
    const QModelIndex to = model_->index(bottom, rect.right);
    selectionModel()->setCurrentIndex(from, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(from, to), QItemSelectionModel::ClearAndSelect);
    syncing_ = false;
}

void AlbumGrid::syncSelectionToTable()
{
    if (syncing_)
        return;
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty())
        return;
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    for (const QItemSelectionRange &range : selection) {
        top = std::min(top, range.top());
        bottom = std::max(bottom, range.bottom());
        left = std::min(left, range.left());
        right = std::max(right, range.right());
    }
    syncing_ = true;
    table().SetSelection(CellRect {left, model_->tableRow(top), right, model_->tableRow(bottom)});
    syncing_ = false;
}

int AlbumGrid::currentTableRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? model_->tableRow(current.row()) : -1;
}

int AlbumGrid::currentColumn() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : -1;
}

int AlbumGrid::firstVisibleTableRow() const
{
    const int v = rowAt(0);
    return v >= 0 ? model_->tableRow(v) : -1;
}

void AlbumGrid::scrollToTableRow(int row)
{
    const int v = std::min(model_->viewRowAtOrAfter(row), model_->rowCount() - 1);
    if (v < 0)
        return;
    verticalScrollBar()->setValue(rowViewportPosition(v) + verticalOffset());
}

void AlbumGrid::setCurrentCell(int column, int row)
{
    const int v = model_->viewRow(row);
    if (v < 0)
        return;
    const QModelIndex index = model_->index(v, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

QRect AlbumGrid::cellRect(int column, int row) const
{
    const int v = model_->viewRow(row);
    if (v < 0)
        return {};
    const QModelIndex index = model_->index(v, column);
    if (column < kFixedColumns) {
        const QRect r = fixed_->visualRect(index);
        // The fixed part is a sibling of the viewport, not a child.
        return QRect(viewport()->mapFromGlobal(fixed_->viewport()->mapToGlobal(r.topLeft())),
                     r.size());
    }
    return visualRect(index);
}

void AlbumGrid::updateViewMetrics()
{
    // The layout's widths are meant for a small 8-point font, in which "Need
    // rename!" is about 64 pixels wide; a wider font widens every column by
    // the same factor, so that fixed widths keep their texts readable. The
    // table sees widths in its own units.
    const QFontMetrics metrics = fontMetrics();
    scale_ = std::max(1.0, metrics.horizontalAdvance(StatusNeedRename()) / 64.0);
    const double scale = scale_;
    table().SetViewMetrics(
        [metrics, scale](const QString &text) {
            return int(std::ceil(metrics.horizontalAdvance(text) / scale));
        },
        int(viewport()->width() / scale));
}

int AlbumGrid::scaledWidth(int width) const
{
    return std::max(1, int(std::lround(width * scale_)));
}

void AlbumGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFixedGeometry();
    updateViewMetrics();
    emit resized();
}

void AlbumGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // The fixed part follows vertically through the scroll bar link.
}

QModelIndex AlbumGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    const int fixedWidth = columnWidth(kNodeColumn) + columnWidth(kCheckColumn);
    if (cursorAction == MoveLeft && current.column() >= kFixedColumns
        && visualRect(current).topLeft().x() < fixedWidth) {
        const int newValue = horizontalScrollBar()->value() + visualRect(current).topLeft().x()
            - fixedWidth;
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

bool AlbumGrid::handleMouse(QTableView *part, QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QModelIndex index = part->indexAt(mouse->position().toPoint());
    const int row = index.isValid() ? model_->tableRow(index.row()) : -1;
    // A check box changes on a click that starts and ends on it.
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
        pressedCheckRow_ = index.isValid() && index.column() == kCheckColumn ? row : -1;
    if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        const int pressed = pressedCheckRow_;
        pressedCheckRow_ = -1;
        if (index.isValid() && index.column() == kCheckColumn && row > 0 && row == pressed)
            emit checkBoxClicked(row);
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton
        && index.isValid() && row > 0) {
        emit cellDoubleClicked(index.column(), row);
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) {
        emit contextMenuWanted(index.isValid() ? index.column() : -1, row,
                               mouse->globalPosition().toPoint());
        return true;
    }
    return false;
}

bool AlbumGrid::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
        || type == QEvent::MouseButtonDblClick || type == QEvent::ContextMenu
        || (type == QEvent::MouseMove && QApplication::mouseButtons() != Qt::NoButton);
    if (!mouse)
        return QTableView::eventFilter(watched, event);
    if (busy_ && busy_())
        return true;
    if (type == QEvent::ContextMenu)
        return true;

    QHeaderView *header = nullptr;
    if (watched == horizontalHeader()->viewport())
        header = horizontalHeader();
    else if (watched == fixed_->horizontalHeader()->viewport())
        header = fixed_->horizontalHeader();
    if (header) {
        if (type != QEvent::MouseButtonPress)
            return type != QEvent::MouseMove ? true : QTableView::eventFilter(watched, event);
        auto *press = static_cast<QMouseEvent *>(event);
        const int column = header->logicalIndexAt(press->position().toPoint());
        if (column < 0)
            return true;
        if (press->button() == Qt::RightButton) {
            emit headerRightClicked(column);
        } else if (press->button() == Qt::LeftButton) {
            if (column == kNodeColumn)
                emit topLeftClicked();
            else if (column >= kFixedColumns)
                emit captionClicked(column);
        }
        return true;
    }
    if (watched == viewport())
        return handleMouse(this, event) || QTableView::eventFilter(watched, event);
    if (watched == fixed_->viewport())
        return handleMouse(fixed_, event) || QTableView::eventFilter(watched, event);
    return QTableView::eventFilter(watched, event);
}

void AlbumGrid::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() && !(busy_ && busy_()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void AlbumGrid::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls() && !(busy_ && busy_()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void AlbumGrid::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << QDir::toNativeSeparators(url.toLocalFile());
    }
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit filesDropped(paths);
}

} // namespace cq
