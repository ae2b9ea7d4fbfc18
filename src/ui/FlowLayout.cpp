/*
 * Places items left to right and starts a new line when the next item would pass the right edge.
 * DoLayout does both jobs: heightForWidth calls it to measure only, and setGeometry calls it to
 * place the items, so the height Qt reserves matches the height used. Items that report themselves
 * empty are skipped everywhere. The layout owns its items: addItem stores them in m_items, takeAt
 * hands them back, and the destructor deletes whatever is left.
 */
#include "ui/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace cq {

FlowLayout::FlowLayout(QWidget *parent, int spacing) : QLayout(parent)
{
    // There are no margins by default. The spacing argument is both the gap between items on a
    // line and the gap between lines.
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

FlowLayout::~FlowLayout()
{
    // Taking from the front until takeAt returns nullptr empties m_items and deletes each item the
    // layout still owns.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    // There is no expanding direction, so each item keeps its size hint instead of stretching to
    // the available width.
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // Only the width matters for wrapping, so the rect used for measuring has zero height at the
    // origin.
    return DoLayout(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest button, as high as the lines that then need.
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // All on one line.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width() + (width > 0 ? spacing() : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(),
                 height + margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    DoLayout(rect, true);
}

int FlowLayout::DoLayout(const QRect &rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        const bool gap = item->spacerItem() != nullptr;
        // A line wraps only when something already sits on it (x is past the left edge), so an
        // item wider than the area still gets a line of its own. area.right() + 1 is the first
        // column past the area. Example: for an area at x 0 with width 100, right is 99, so an
        // item at x 60 with width 40 ends at 100 and still fits.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            if (gap)
                continue; // a gap does not begin a line
            x = area.x();
            y += lineHeight + spacing();
            lineHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + spacing();
        lineHeight = std::max(lineHeight, size.height());
    }
    const QMargins margins = contentsMargins();
    // The height is measured from the top of rect. Example: with rect.y 0, no margins, spacing 1
    // and two lines of height 20, the second line starts at y 21, so the result is 21 + 20 = 41.
    return y + lineHeight - rect.y() + margins.bottom();
}

} // namespace cq
