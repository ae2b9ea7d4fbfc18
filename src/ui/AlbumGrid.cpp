#include "ui/AlbumGrid.h"

#include "core/RowRules.h"
#include "ui/AlbumTableModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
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
#include <memory>
#include <vector>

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

// A text's width as the sum of its characters' advances, each character
// measured once. Laying out every text of a 240,000-row column took seconds
// (and came again with every resize of the window); adding cached advances
// takes milliseconds. Advances are summed unrounded, as the layout does;
// kerning, which the sum leaves out, moves a text by a pixel or so, within
// the margin a column gets beside its widest text.
class CharAdvances
{
public:
    explicit CharAdvances(const QFont &font) : m_metrics(font), m_bmp(0x10000, -1.0f) { }

    int Width(const QString &text)
    {
        const QChar *chars = text.constData();
        const qsizetype count = text.size();
        double width = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const QChar c = chars[i];
            if (c.isHighSurrogate() && i + 1 < count && chars[i + 1].isLowSurrogate()) {
                width += m_metrics.horizontalAdvance(QString(chars + i, 2));
                ++i;
                continue;
            }
            float &advance = m_bmp[c.unicode()];
            if (advance < 0)
                advance = float(std::max<qreal>(m_metrics.horizontalAdvance(c), 0));
            width += advance;
        }
        return int(std::ceil(width));
    }

private:
    QFontMetricsF m_metrics;
    std::vector<float> m_bmp; // below 0: not measured yet
};

// Whether any of the view rows first..last lies in the view's viewport.
bool RowsInSight(const QTableView *view, int first, int last)
{
    const int top = view->rowAt(0);
    if (top < 0)
        return true; // nothing laid out yet: the view decides
    int bottom = view->rowAt(view->viewport()->height() - 1);
    if (bottom < 0)
        bottom = view->model()->rowCount() - 1;
    return last >= top && first <= bottom;
}

// A stock table view repaints its whole viewport for a change of more than
// one cell, wherever the cells are. A pass over a big table (the name marks
// after every edit) reports a change every few hundred rows and lets events
// run after each, so it repainted the window a thousand times; changes out
// of sight are left out.
bool RepaintsFor(const QTableView *view, const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    return topLeft == bottomRight || !topLeft.isValid() || !bottomRight.isValid()
        || RowsInSight(view, topLeft.row(), bottomRight.row());
}

// The fixed columns' view, with the same rule.
class FixedColumnsView : public QTableView
{
public:
    using QTableView::QTableView;

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles) override
    {
        if (RepaintsFor(this, topLeft, bottomRight))
            QTableView::dataChanged(topLeft, bottomRight, roles);
    }
};

int TextRowHeight(const QWidget *widget)
{
    return widget->fontMetrics().height() + 4;
}

} // namespace

AlbumGrid::AlbumGrid(AlbumTableModel *model, QWidget *parent)
    : QTableView(parent), m_model(model), m_fixed(new FixedColumnsView(this))
{
    setObjectName(QStringLiteral("Grid"));
    setModel(m_model);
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

    UpdateViewMetrics();
    SetupPart(m_fixed);
    viewport()->installEventFilter(this);
    horizontalHeader()->viewport()->installEventFilter(this);

    connect(m_fixed->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_fixed->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                if (section < kFixedColumns) {
                    m_fixed->setColumnWidth(section, size);
                    UpdateFixedGeometry();
                }
            });

    connect(m_model, &AlbumTableModel::modelAboutToBeReset, this,
            [this] { m_keepTopRow = FirstVisibleTableRow(); });
    connect(m_model, &AlbumTableModel::StructureReset, this, &AlbumGrid::OnStructureReset);
    connect(m_model, &AlbumTableModel::ColumnsChanged, this, &AlbumGrid::ApplyColumns);
    connect(m_model, &AlbumTableModel::SelectionChanged, this, &AlbumGrid::ApplySelection);
    connect(m_model, &AlbumTableModel::VisibilityChanged, this, [this] {
        ApplyRowHeights();
        if (m_keepTopRow >= 0) {
            ScrollToTableRow(m_keepTopRow);
            m_keepTopRow = -1;
            ApplySelection(Table().Selection());
        }
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AlbumGrid::SyncSelectionToTable);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    emit CurrentRowChanged(m_model->TableRow(current.row()));
            });
    OnStructureReset();
}

AlbumTable &AlbumGrid::Table() const
{
    return m_model->Table();
}

void AlbumGrid::SetupPart(QTableView *part)
{
    part->setObjectName(QStringLiteral("GridFixedColumns"));
    part->setModel(m_model);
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

int AlbumGrid::FixedWidth() const
{
    return columnWidth(kNodeColumn) + columnWidth(kCheckColumn);
}

void AlbumGrid::UpdateFixedGeometry()
{
    m_fixed->setGeometry(frameWidth(), frameWidth(), FixedWidth(),
                         viewport()->height() + horizontalHeader()->height());
}

void AlbumGrid::OnStructureReset()
{
    // An empty table (a clear, a mode switch, the start of a scan) is shown
    // from its left edge, so the table a scan fills starts there too.
    if (Table().IsEmpty())
        horizontalScrollBar()->setValue(0);
    ApplyColumns();
    ApplyRowHeights();
    ApplySelection(Table().Selection());
    if (m_keepTopRow >= 0) {
        ScrollToTableRow(m_keepTopRow);
        m_keepTopRow = -1;
    }
}

void AlbumGrid::ApplyColumns()
{
    const AlbumTable &t = Table();
    const std::vector<int> &widths = t.ColumnWidths();
    for (int c = 0; c < t.ColumnCount(); ++c) {
        const int width = ScaledWidth(c < int(widths.size()) ? widths[std::size_t(c)]
                                                             : kFixedColumnWidth);
        setColumnWidth(c, width);
        m_fixed->setColumnWidth(c, width);
        setColumnHidden(c, t.IsColumnHidden(c));
        m_fixed->setColumnHidden(c, c >= kFixedColumns);
    }
    UpdateFixedGeometry();
}

void AlbumGrid::ApplyRowHeights()
{
    // A model reset keeps the sizes the header had for as many rows as there
    // are now, so after a collapse and an expand a track row would keep the
    // height of the separator that stood at its place: every row is given its
    // height, the normal ones included.
    //
    // A header that updates itself works out where each resized section now
    // starts, a walk over every section: at a separator every dozen rows
    // that made filling or expanding 20,000 albums quadratic (minutes).
    // Without updates a resize only stores the size, and the positions are
    // worked out once, on the next paint.
    const AlbumTable &t = Table();
    const int rows = m_model->rowCount();
    for (QTableView *part : {static_cast<QTableView *>(this), m_fixed}) {
        QHeaderView *header = part->verticalHeader();
        const int normal = header->defaultSectionSize();
        const bool updates = header->updatesEnabled();
        header->setUpdatesEnabled(false);
        for (int v = 0; v < rows; ++v) {
            const int height = t.RowHeight(m_model->TableRow(v));
            const int wanted = height == kDefaultRowHeight ? normal : height;
            if (header->sectionSize(v) != wanted)
                header->resizeSection(v, wanted);
        }
        header->setUpdatesEnabled(updates);
    }
}

void AlbumGrid::ApplySelection(const CellRect &rect)
{
    if (m_syncing)
        return;
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const int top = m_model->ViewRowAtOrAfter(rect.top);
    const int bottom = m_model->ViewRowAtOrBefore(rect.bottom);
    if (top >= rows || bottom < top)
        return;
    m_syncing = true;
    const QModelIndex from = m_model->index(top, rect.left);
    const QModelIndex to = m_model->index(bottom, rect.right);
    selectionModel()->setCurrentIndex(from, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(from, to), QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

void AlbumGrid::SyncSelectionToTable()
{
    if (m_syncing)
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
    m_syncing = true;
    Table().SetSelection(CellRect {left, m_model->TableRow(top), right, m_model->TableRow(bottom)});
    m_syncing = false;
}

int AlbumGrid::CurrentTableRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? m_model->TableRow(current.row()) : -1;
}

int AlbumGrid::CurrentColumn() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : -1;
}

int AlbumGrid::FirstVisibleTableRow() const
{
    const int v = rowAt(0);
    return v >= 0 ? m_model->TableRow(v) : -1;
}

void AlbumGrid::ScrollToTableRow(int row)
{
    const int v = std::min(m_model->ViewRowAtOrAfter(row), m_model->rowCount() - 1);
    if (v < 0)
        return;
    verticalScrollBar()->setValue(rowViewportPosition(v) + verticalOffset());
}

void AlbumGrid::SetCurrentCell(int column, int row)
{
    const int v = m_model->ViewRow(row);
    if (v < 0)
        return;
    const QModelIndex index = m_model->index(v, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

QRect AlbumGrid::CellViewRect(int column, int row) const
{
    const int v = m_model->ViewRow(row);
    if (v < 0)
        return {};
    const QModelIndex index = m_model->index(v, column);
    if (column < kFixedColumns) {
        const QRect r = m_fixed->visualRect(index);
        // The fixed part is a sibling of the viewport, not a child.
        return QRect(viewport()->mapFromGlobal(m_fixed->viewport()->mapToGlobal(r.topLeft())),
                     r.size());
    }
    return visualRect(index);
}

double ColumnScaleFor(const QFontMetrics &metrics)
{
    // The widths are meant for a small 8-point font, in which "Need rename!"
    // is about 64 pixels wide; a wider font widens every column by the same
    // factor, so that fixed widths keep their texts readable.
    return std::max(1.0, metrics.horizontalAdvance(StatusNeedRename()) / 64.0);
}

int ScaledColumnWidth(int width, double scale)
{
    return std::max(1, int(std::lround(width * scale)));
}

void AlbumGrid::UpdateViewMetrics()
{
    // The table sees widths in its own units.
    const QFontMetrics metrics = fontMetrics();
    m_scale = ColumnScaleFor(metrics);
    const double scale = m_scale;
    auto advances = std::make_shared<CharAdvances>(font());
    Table().SetViewMetrics(
        [advances, scale](const QString &text) {
            return int(std::ceil(advances->Width(text) / scale));
        },
        int(viewport()->width() / scale));
}

int AlbumGrid::ScaledWidth(int width) const
{
    return ScaledColumnWidth(width, m_scale);
}

void AlbumGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    UpdateFixedGeometry();
    UpdateViewMetrics();
    emit Resized();
}

void AlbumGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // The fixed part follows vertically through the scroll bar link.
}

void AlbumGrid::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                            const QList<int> &roles)
{
    if (RepaintsFor(this, topLeft, bottomRight))
        QTableView::dataChanged(topLeft, bottomRight, roles);
}

void AlbumGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    // The view brings a cell in at its left edge, which the fixed columns
    // cover: a scrolling cell is moved out beside them.
    if (!index.isValid() || index.column() < kFixedColumns || isColumnHidden(index.column()))
        return;
    const int left = columnViewportPosition(index.column());
    const int fixedWidth = FixedWidth();
    if (left < fixedWidth)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - fixedWidth);
}

bool AlbumGrid::HandleMouse(QTableView *part, QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QModelIndex index = part->indexAt(mouse->position().toPoint());
    const int row = index.isValid() ? m_model->TableRow(index.row()) : -1;
    // A check box changes on a click that starts and ends on it.
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
        m_pressedCheckRow = index.isValid() && index.column() == kCheckColumn ? row : -1;
    if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        const int pressed = m_pressedCheckRow;
        m_pressedCheckRow = -1;
        if (index.isValid() && index.column() == kCheckColumn && row > 0 && row == pressed)
            emit CheckBoxClicked(row);
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton
        && index.isValid() && row > 0) {
        emit CellDoubleClicked(index.column(), row);
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) {
        emit ContextMenuWanted(index.isValid() ? index.column() : -1, row,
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
    if (m_busy && m_busy())
        return true;
    if (type == QEvent::ContextMenu)
        return true;

    QHeaderView *header = nullptr;
    if (watched == horizontalHeader()->viewport())
        header = horizontalHeader();
    else if (watched == m_fixed->horizontalHeader()->viewport())
        header = m_fixed->horizontalHeader();
    if (header) {
        if (type != QEvent::MouseButtonPress)
            return type != QEvent::MouseMove ? true : QTableView::eventFilter(watched, event);
        auto *press = static_cast<QMouseEvent *>(event);
        const int column = header->logicalIndexAt(press->position().toPoint());
        if (column < 0)
            return true;
        if (press->button() == Qt::RightButton) {
            emit HeaderRightClicked(column);
        } else if (press->button() == Qt::LeftButton) {
            if (column == kNodeColumn)
                emit TopLeftClicked();
            else if (column >= kFixedColumns)
                emit CaptionClicked(column);
        }
        return true;
    }
    if (watched == viewport())
        return HandleMouse(this, event) || QTableView::eventFilter(watched, event);
    if (watched == m_fixed->viewport())
        return HandleMouse(m_fixed, event) || QTableView::eventFilter(watched, event);
    return QTableView::eventFilter(watched, event);
}

void AlbumGrid::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() && !(m_busy && m_busy()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void AlbumGrid::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls() && !(m_busy && m_busy()))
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
    emit FilesDropped(paths);
}

} // namespace cq
