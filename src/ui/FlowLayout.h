#pragma once
// A row of buttons that wraps onto further lines when the window is too
// narrow for all of them, so that none is squeezed below its caption's width.
// A spacer item stands for a gap between groups; it never begins a line.

#include <QLayout>
#include <QList>

namespace cq {

class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 1);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Lays the items out in rect (or only measures, when place is false) and
    // returns the height used.
    int DoLayout(const QRect &rect, bool place) const;

    QList<QLayoutItem *> m_items;
};

} // namespace cq
