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
        ASSERT_TRUE(m_settings.isValid());
        MainWindowOptions options;
        options.settingsFolder = m_settings.path();
        m_window = std::make_unique<TfmMain>(options);
        m_window->resize(1000, 700);
        m_window->show();
        QApplication::processEvents();
    }

    AlbumGrid *Grid() { return m_window->Grid(); }
    AlbumTable &Table() { return m_window->Table(); }

    // Clicks a cell of columns 0 or 1, which the fixed part shows.
    void ClickFixed(int column, int row)
    {
        const QRect r = Grid()->FixedPart()->visualRect(
            Grid()->AlbumModel()->index(Grid()->AlbumModel()->ViewRow(row), column));
        ASSERT_TRUE(r.isValid());
        Click(Grid()->FixedPart()->viewport(), r.center());
    }

    std::vector<bool> Checks()
    {
        std::vector<bool> out;
        for (int r = 1; r < Table().RowCount(); ++r)
            out.push_back(Table().IsChecked(r));
        return out;
    }

    QTemporaryDir m_settings;
    std::unique_ptr<TfmMain> m_window;
};

TEST_F(GridTest, TaggerAlbumCheckPropagatesInsideItsAlbumOnly)
{
    m_window->SetMode(TableMode::Tagger);
    FillAlbums(Table(), {2, 3, 2}, false);
    // Rows: 1 A0, 2-3, 4 sep, 5 A1, 6-8, 9 sep, 10 A2, 11-12.
    ASSERT_EQ(Table().RowCount(), 13);
    Table().CollapseAll();
    ClickFixed(kCheckColumn, 10); // the last album, collapsed
    EXPECT_FALSE(Table().IsCollapsed(10));
    EXPECT_EQ(Checks(),
              (std::vector<bool> {false, false, false, false, false, false, false, false, false,
                                  true, true, true}));
    ClickFixed(kCheckColumn, 5);
    ClickFixed(kCheckColumn, 7); // a track row changes only itself
    EXPECT_EQ(Checks(),
              (std::vector<bool> {false, false, false, false, true, true, false, true, false, true,
                                  true, true}));
    EXPECT_TRUE(Table().IsCollapsed(1));

    // Renamer: a click changes the clicked box alone.
    m_window->SetMode(TableMode::Renamer);
    FillAlbums(Table(), {2, 2}, false);
    ClickFixed(kCheckColumn, 1);
    EXPECT_EQ(Checks(), (std::vector<bool> {true, false, false, false, false, false, false}));
}

TEST_F(GridTest, NodesCollapseWithoutMovingTheView)
{
    FillAlbums(Table(), std::vector<int>(60, 4), true);
    AlbumTableModel *model = Grid()->AlbumModel();
    EXPECT_EQ(model->rowCount(), Table().RowCount() - 1);
    // Separators are 2 pixels high in both parts.
    EXPECT_EQ(Grid()->rowHeight(model->ViewRow(6)), kSeparatorRowHeight);
    EXPECT_EQ(Grid()->FixedPart()->rowHeight(model->ViewRow(6)), kSeparatorRowHeight);
    EXPECT_GT(Grid()->rowHeight(model->ViewRow(5)), kSeparatorRowHeight);

    Grid()->ScrollToTableRow(101);
    const int top = Grid()->FirstVisibleTableRow();
    ASSERT_EQ(top, 101);
    // A double click on the node of an album on screen collapses it.
    const int album = 109; // album rows at 6k + 1, separators at 6k
    ASSERT_TRUE(Table().IsAlbumRow(album));
    const QRect node = Grid()->CellViewRect(kNodeColumn, album);
    ASSERT_TRUE(node.isValid());
    DoubleClick(Grid()->FixedPart()->viewport(),
                Grid()->FixedPart()->viewport()->mapFromGlobal(
                    Grid()->viewport()->mapToGlobal(node.center())));
    EXPECT_TRUE(Table().IsCollapsed(album));
    EXPECT_EQ(model->ViewRow(album + 1), -1);
    EXPECT_EQ(model->rowCount(), Table().RowCount() - 1 - 4);
    EXPECT_EQ(Grid()->FirstVisibleTableRow(), top);
    // Collapse all, expand all: the grid shows every row again.
    Table().CollapseAll();
    EXPECT_EQ(model->rowCount(), 60 + 59);
    Table().ExpandAll();
    EXPECT_EQ(model->rowCount(), Table().RowCount() - 1);
    EXPECT_EQ(Grid()->rowHeight(model->ViewRow(6)), kSeparatorRowHeight);
}

TEST_F(GridTest, FixedColumnsStayWhenScrolledSideways)
{
    FillAlbums(Table(), {3}, true);
    Table().SetCell(RenamerCol::Path, 1, QString(400, QLatin1Char('x')));
    Table().ApplyColumnWidths();
    Grid()->horizontalScrollBar()->setValue(Grid()->horizontalScrollBar()->maximum());
    ASSERT_GT(Grid()->horizontalScrollBar()->maximum(), 0);
    const QRect check = Grid()->CellViewRect(kCheckColumn, 1);
    EXPECT_EQ(check.left(), Grid()->ScaledWidth(kFixedColumnWidth));
    EXPECT_EQ(Grid()->FixedPart()->width(), 2 * Grid()->ScaledWidth(kFixedColumnWidth));
    EXPECT_TRUE(Grid()->isColumnHidden(RenamerCol::Mask));
    EXPECT_EQ(Grid()->columnWidth(RenamerCol::CurrentName), Grid()->ScaledWidth(280));
    // Fixed widths hold their texts in the grid's font.
    EXPECT_GE(Grid()->columnWidth(RenamerCol::Status),
              Grid()->fontMetrics().horizontalAdvance(QStringLiteral("Need rename!")));
}

TEST_F(GridTest, HeaderClicksSelect)
{
    m_window->SetMode(TableMode::Tagger);
    FillAlbums(Table(), {2, 2}, false);
    QHeaderView *header = Grid()->horizontalHeader();
    const auto sectionCenter = [header](int column) {
        return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                      header->height() / 2);
    };
    Click(header->viewport(), sectionCenter(TaggerCol::Artist), Qt::RightButton);
    EXPECT_EQ(Table().Selection(), (CellRect {TaggerCol::Artist, 1, TaggerCol::Artist, 7}));
    Click(header->viewport(), sectionCenter(TaggerCol::Path), Qt::RightButton); // not offered
    EXPECT_EQ(Table().Selection(), (CellRect {TaggerCol::Artist, 1, TaggerCol::Artist, 7}));
    QHeaderView *fixedHeader = Grid()->FixedPart()->horizontalHeader();
    Click(fixedHeader->viewport(), QPoint(5, fixedHeader->height() / 2));
    EXPECT_EQ(Table().Selection(), (CellRect {2, 1, TaggerCol::Count - 1, 7}));
    EXPECT_EQ(Grid()->selectionModel()->selectedIndexes().size(), 7 * (TaggerCol::Count - 2));
    EXPECT_EQ(fixedHeader->model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(),
              QStringLiteral("Кликни, что бы выделить все ячейки"));
}

TEST_F(GridTest, CleanerCaptionSortMovesWholeRows)
{
    m_window->SetMode(TableMode::Cleaner);
    AlbumTable &t = Table();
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
    QHeaderView *header = Grid()->horizontalHeader();
    const auto clickCaption = [&](int column) {
        Click(header->viewport(),
              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    clickCaption(CleanerCol::Size); // numbers by value
    EXPECT_EQ(t.Cell(CleanerCol::File, 1), QStringLiteral("A.txt"));
    EXPECT_FALSE(t.IsChecked(1));
    EXPECT_EQ(t.Cell(CleanerCol::File, 3), QStringLiteral("b.log"));
    EXPECT_TRUE(t.IsChecked(3));
    clickCaption(CleanerCol::Size); // again: descending
    EXPECT_EQ(t.Cell(CleanerCol::File, 1), QStringLiteral("b.log"));
    clickCaption(CleanerCol::File); // texts case-blind
    EXPECT_EQ(t.Cell(CleanerCol::File, 1), QStringLiteral("A.txt"));
    EXPECT_EQ(t.Cell(CleanerCol::Size, 1), QStringLiteral("9"));
    EXPECT_EQ(t.Icon(1), TableIcons::Cue);

    // Renamer and Tagger tables never sort.
    m_window->SetMode(TableMode::Renamer);
    FillAlbums(t, {1, 1}, true);
    EXPECT_FALSE(SortRowsByColumn(t, RenamerCol::CurrentName, false));
}

TEST_F(GridTest, LargeTableFillsAndScrollsQuickly)
{
    // 2,500 albums of 9 tracks: about 25,000 rows.
    QElapsedTimer timer;
    timer.start();
    FillAlbums(Table(), std::vector<int>(2500, 9), true);
    Table().ApplyColumnWidths();
    QApplication::processEvents();
    const qint64 fill = timer.restart();
    for (int step = 0; step < 50; ++step) {
        Grid()->verticalScrollBar()->setValue(Grid()->verticalScrollBar()->maximum() * step / 50);
        Grid()->viewport()->repaint();
    }
    const qint64 scroll = timer.restart();
    Table().CollapseAll();
    Table().ExpandAll();
    const qint64 toggle = timer.elapsed();
    EXPECT_EQ(Grid()->AlbumModel()->rowCount(), Table().RowCount() - 1);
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
    m_window->SetMode(TableMode::Cleaner);
    const auto fileWidth = [this] {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 200)
            QApplication::processEvents(); // the widths follow a resize after a short pause
        return Grid()->columnWidth(CleanerCol::File);
    };
    m_window->resize(900, 600);
    const int narrow = fileWidth();
    m_window->resize(1300, 600);
    const int wide = fileWidth();
    // File and Path share what the window grew by.
    EXPECT_NEAR(wide - narrow, 400 / 2, 4);
    EXPECT_EQ(Grid()->columnWidth(CleanerCol::Path), wide);
}

} // namespace
