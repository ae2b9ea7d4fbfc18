// The album grid over the table model: what it shows and what its mouse
// actions do, offscreen.

#include "UiTestSupport.h"

#include "ui/AlbumGrid.h"
#include "ui/AlbumTableModel.h"
#include "ui/GridSort.h"
#include "ui/TfmMain.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cq;
using cq::test::FillAlbums;

namespace {

void Click(QWidget *viewport, const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF local(at);
    const QPointF global(viewport->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

void DoubleClick(QWidget *viewport, const QPoint &at)
{
    Click(viewport, at);
    const QPointF local(at);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, local, QPointF(viewport->mapToGlobal(at)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &dbl);
}

// A shown window with a table of albums in the given mode.
class GridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settings.isValid());
        MainWindowOptions options;
        options.settingsFolder = settings.path();
        window = std::make_unique<TfmMain>(options);
        window->resize(1000, 700);
        window->show();
        QApplication::processEvents();
    }

    AlbumGrid *grid() { return window->grid(); }
    AlbumTable &table() { return window->table(); }

    // Clicks a cell of columns 0 or 1, which the fixed part shows.
    void clickFixed(int column, int row)
    {
        const QRect r = grid()->fixedPart()->visualRect(
            grid()->albumModel()->index(grid()->albumModel()->viewRow(row), column));
        ASSERT_TRUE(r.isValid());
        Click(grid()->fixedPart()->viewport(), r.center());
    }

    std::vector<bool> checks()
    {
        std::vector<bool> out;
        for (int r = 1; r < table().rowCount(); ++r)
            out.push_back(table().isChecked(r));
        return out;
    }

    QTemporaryDir settings;
    std::unique_ptr<TfmMain> window;
};

TEST_F(GridTest, TaggerAlbumCheckPropagatesInsideItsAlbumOnly)
{
    window->setMode(TableMode::Tagger);
    FillAlbums(table(), {2, 3, 2}, false);
    // Rows: 1 A0, 2-3, 4 sep, 5 A1, 6-8, 9 sep, 10 A2, 11-12.
    ASSERT_EQ(table().rowCount(), 13);
    table().CollapseAll();
    clickFixed(kCheckColumn, 10); // the last album, collapsed
    EXPECT_FALSE(table().isCollapsed(10));
    EXPECT_EQ(checks(),
              (std::vector<bool> {false, false, false, false, false, false, false, false, false,
                                  true, true, true}));
    clickFixed(kCheckColumn, 5);
    clickFixed(kCheckColumn, 7); // a track row changes only itself
    EXPECT_EQ(checks(),
              (std::vector<bool> {false, false, false, false, true, true, false, true, false, true,
                                  true, true}));
    EXPECT_TRUE(table().isCollapsed(1));

    // Renamer: a click changes the clicked box alone.
    window->setMode(TableMode::Renamer);
    FillAlbums(table(), {2, 2}, false);
    clickFixed(kCheckColumn, 1);
    EXPECT_EQ(checks(), (std::vector<bool> {true, false, false, false, false, false, false}));
}

TEST_F(GridTest, NodesCollapseWithoutMovingTheView)
{
    FillAlbums(table(), std::vector<int>(60, 4), true);
    AlbumTableModel *model = grid()->albumModel();
    EXPECT_EQ(model->rowCount(), table().rowCount() - 1);
    // Separators are 2 pixels high in both parts.
    EXPECT_EQ(grid()->rowHeight(model->viewRow(6)), kSeparatorRowHeight);
    EXPECT_EQ(grid()->fixedPart()->rowHeight(model->viewRow(6)), kSeparatorRowHeight);
    EXPECT_GT(grid()->rowHeight(model->viewRow(5)), kSeparatorRowHeight);

    grid()->scrollToTableRow(101);
    const int top = grid()->firstVisibleTableRow();
    ASSERT_EQ(top, 101);
    // A double click on the node of an album on screen collapses it.
    const int album = 109; // album rows at 6k + 1, separators at 6k
    ASSERT_TRUE(table().IsAlbumRow(album));
    const QRect node = grid()->cellRect(kNodeColumn, album);
    ASSERT_TRUE(node.isValid());
    DoubleClick(grid()->fixedPart()->viewport(),
                grid()->fixedPart()->viewport()->mapFromGlobal(
                    grid()->viewport()->mapToGlobal(node.center())));
    EXPECT_TRUE(table().isCollapsed(album));
    EXPECT_EQ(model->viewRow(album + 1), -1);
    EXPECT_EQ(model->rowCount(), table().rowCount() - 1 - 4);
    EXPECT_EQ(grid()->firstVisibleTableRow(), top);
    // Collapse all, expand all: the grid shows every row again.
    table().CollapseAll();
    EXPECT_EQ(model->rowCount(), 60 + 59);
    table().ExpandAll();
    EXPECT_EQ(model->rowCount(), table().rowCount() - 1);
    EXPECT_EQ(grid()->rowHeight(model->viewRow(6)), kSeparatorRowHeight);
}

TEST_F(GridTest, FixedColumnsStayWhenScrolledSideways)
{
    FillAlbums(table(), {3}, true);
    table().SetCell(RenamerCol::Path, 1, QString(400, QLatin1Char('x')));
    table().ApplyColumnWidths();
    grid()->horizontalScrollBar()->setValue(grid()->horizontalScrollBar()->maximum());
    ASSERT_GT(grid()->horizontalScrollBar()->maximum(), 0);
    const QRect check = grid()->cellRect(kCheckColumn, 1);
    EXPECT_EQ(check.left(), grid()->scaledWidth(kFixedColumnWidth));
    EXPECT_EQ(grid()->fixedPart()->width(), 2 * grid()->scaledWidth(kFixedColumnWidth));
    EXPECT_TRUE(grid()->isColumnHidden(RenamerCol::Mask));
    EXPECT_EQ(grid()->columnWidth(RenamerCol::CurrentName), grid()->scaledWidth(280));
    // Fixed widths hold their texts in the grid's font.
    EXPECT_GE(grid()->columnWidth(RenamerCol::Status),
              grid()->fontMetrics().horizontalAdvance(QStringLiteral("Need rename!")));
}

TEST_F(GridTest, HeaderClicksSelect)
{
    window->setMode(TableMode::Tagger);
    FillAlbums(table(), {2, 2}, false);
    QHeaderView *header = grid()->horizontalHeader();
    const auto sectionCenter = [header](int column) {
        return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                      header->height() / 2);
    };
    Click(header->viewport(), sectionCenter(TaggerCol::Artist), Qt::RightButton);
    EXPECT_EQ(table().selection(), (CellRect {TaggerCol::Artist, 1, TaggerCol::Artist, 7}));
    Click(header->viewport(), sectionCenter(TaggerCol::Path), Qt::RightButton); // not offered
    EXPECT_EQ(table().selection(), (CellRect {TaggerCol::Artist, 1, TaggerCol::Artist, 7}));
    QHeaderView *fixedHeader = grid()->fixedPart()->horizontalHeader();
    Click(fixedHeader->viewport(), QPoint(5, fixedHeader->height() / 2));
    EXPECT_EQ(table().selection(), (CellRect {2, 1, TaggerCol::Count - 1, 7}));
    EXPECT_EQ(grid()->selectionModel()->selectedIndexes().size(), 7 * (TaggerCol::Count - 2));
    EXPECT_EQ(fixedHeader->model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(),
              QStringLiteral("Кликни, что бы выделить все ячейки"));
}

TEST_F(GridTest, CleanerCaptionSortMovesWholeRows)
{
    window->setMode(TableMode::Cleaner);
    AlbumTable &t = table();
    const QStringList names {QStringLiteral("b.log"), QStringLiteral("A.txt"),
                             QStringLiteral("c.nfo")};
    const QStringList sizes {QStringLiteral("100"), QStringLiteral("9"), QStringLiteral("20")};
    t.SetRowCount(4);
    for (int i = 0; i < 3; ++i) {
        t.SetCell(CleanerCol::File, i + 1, names[i]);
        t.SetCell(CleanerCol::Size, i + 1, sizes[i]);
        t.SetCell(CleanerCol::Path, i + 1, QStringLiteral("/m/"));
        t.AddCheckBox(i + 1, i != 1);
        t.SetIcon(CleanerCol::File, i + 1, TableIcons::Cue);
    }
    QHeaderView *header = grid()->horizontalHeader();
    const auto clickCaption = [&](int column) {
        Click(header->viewport(),
              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    clickCaption(CleanerCol::Size); // numbers by value
    EXPECT_EQ(t.cell(CleanerCol::File, 1), QStringLiteral("A.txt"));
    EXPECT_FALSE(t.isChecked(1));
    EXPECT_EQ(t.cell(CleanerCol::File, 3), QStringLiteral("b.log"));
    EXPECT_TRUE(t.isChecked(3));
    clickCaption(CleanerCol::Size); // again: descending
    EXPECT_EQ(t.cell(CleanerCol::File, 1), QStringLiteral("b.log"));
    clickCaption(CleanerCol::File); // texts case-blind
    EXPECT_EQ(t.cell(CleanerCol::File, 1), QStringLiteral("A.txt"));
    EXPECT_EQ(t.cell(CleanerCol::Size, 1), QStringLiteral("9"));
    EXPECT_EQ(t.icon(1), TableIcons::Cue);

    // Renamer and Tagger tables never sort.
    window->setMode(TableMode::Renamer);
    FillAlbums(t, {1, 1}, true);
    EXPECT_FALSE(SortRowsByColumn(t, RenamerCol::CurrentName, false));
}

TEST_F(GridTest, LargeTableFillsAndScrollsQuickly)
{
    // 2,500 albums of 9 tracks: about 25,000 rows.
    QElapsedTimer timer;
    timer.start();
    FillAlbums(table(), std::vector<int>(2500, 9), true);
    table().ApplyColumnWidths();
    QApplication::processEvents();
    const qint64 fill = timer.restart();
    for (int step = 0; step < 50; ++step) {
        grid()->verticalScrollBar()->setValue(grid()->verticalScrollBar()->maximum() * step / 50);
        grid()->viewport()->repaint();
    }
    const qint64 scroll = timer.restart();
    table().CollapseAll();
    table().ExpandAll();
    const qint64 toggle = timer.elapsed();
    EXPECT_EQ(grid()->albumModel()->rowCount(), table().rowCount() - 1);
    EXPECT_LT(fill, 5000);
    EXPECT_LT(scroll, 2500); // 50 repaints
    EXPECT_LT(toggle, 3000);
    std::printf("25k rows: fill %lld ms, 50 scroll repaints %lld ms, collapse+expand %lld ms\n",
                (long long)fill, (long long)scroll, (long long)toggle);
}

} // namespace

namespace {

TEST_F(GridTest, CleanerWidthsFollowTheWindowSize)
{
    window->setMode(TableMode::Cleaner);
    const auto fileWidth = [this] {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 200)
            QApplication::processEvents(); // the widths follow a resize after a short pause
        return grid()->columnWidth(CleanerCol::File);
    };
    window->resize(900, 600);
    const int narrow = fileWidth();
    window->resize(1300, 600);
    const int wide = fileWidth();
    // File and Path share what the window grew by.
    EXPECT_NEAR(wide - narrow, 400 / 2, 4);
    EXPECT_EQ(grid()->columnWidth(CleanerCol::Path), wide);
}

} // namespace
