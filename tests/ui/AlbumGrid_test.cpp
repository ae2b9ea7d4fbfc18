// The album grid over the table model: what it shows and what its mouse
// actions do, offscreen.

#include "UiTestSupport.h"

#include "ui/AlbumGrid.h"
#include "ui/AlbumTableModel.h"
#include "ui/GridSort.h"
#include "ui/TfmMain.h"

#include "support/TempTree.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace cq;
using cq::test::BoxWatcher;
using cq::test::FillAlbums;
using cq::test::SendKey;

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

TEST_F(GridTest, AStatusCellShowsWhyItFailedAsItsToolTip)
{
    m_window->SetMode(TableMode::Tagger);
    FillAlbums(Table(), {2}, false);
    Table().SetCell(TaggerCol::Status, 2, QStringLiteral("Error!"));
    Table().SetCellNote(TaggerCol::Status, 2, QStringLiteral("multiplexed Ogg stream"));
    Table().SetCell(TaggerCol::Status, 3, QStringLiteral("Tagged!"));
    QAbstractItemModel *model = Grid()->AlbumModel();
    auto tip = [&](int column, int row) {
        return model
            ->data(model->index(Grid()->AlbumModel()->ViewRow(row), column), Qt::ToolTipRole)
            .toString();
    };
    EXPECT_EQ(tip(TaggerCol::Status, 2), QStringLiteral("multiplexed Ogg stream"));
    EXPECT_EQ(tip(TaggerCol::Status, 3), QStringLiteral("Tagged!")) << "no note: the text";
    EXPECT_EQ(Grid()
                  ->AlbumModel()
                  ->index(Grid()->AlbumModel()->ViewRow(2), TaggerCol::Status)
                  .data(Qt::DisplayRole)
                  .toString(),
              QStringLiteral("Error!"));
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

// A column sized by its content is never narrower than its widest text, in
// whatever script; the grid works out text widths from cached character
// advances rather than laying out every text.
TEST_F(GridTest, ContentColumnHoldsItsWidestText)
{
    const QString texts[] = {
        QStringLiteral("/m/AVATAR To Wawa/ffi fl Tj.flac"),
        QStringLiteral("/m/Кино - 1988 - Группа крови/01 - Группа крови.flac"),
        QStringLiteral("/m/Sigur Ro\u0301s - A\u0301gaetis byrjun/Svefn-g-englar.flac"),
        QStringLiteral("/m/\U0001F3B5 \U0001D11E music/WWWWWWWWWWWWWWWWWWWW.flac"),
        QStringLiteral("/m/iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii.flac"),
    };
    FillAlbums(Table(), {int(std::size(texts))}, false);
    for (const QString &text : texts) {
        for (int r = 1; r < Table().RowCount(); ++r)
            Table().SetCell(RenamerCol::Path, r, r == 2 ? text : QStringLiteral("/m"));
        Table().ApplyColumnWidths();
        EXPECT_GE(Grid()->columnWidth(RenamerCol::Path),
                  Grid()->fontMetrics().horizontalAdvance(text))
            << text.toStdString();
    }
}

// A change of many cells repaints the grid when any of them is in sight and
// leaves it alone when all are out of sight.
TEST_F(GridTest, RangeChangesRepaintWhatIsInSight)
{
    FillAlbums(Table(), std::vector<int>(100, 4), false);
    QApplication::processEvents();
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    Grid()->viewport()->installEventFilter(&counter);
    Grid()->FixedPart()->viewport()->installEventFilter(&counter);
    Grid()->ScrollToTableRow(201);
    QApplication::processEvents();
    const int top = Grid()->FirstVisibleTableRow();
    ASSERT_EQ(top, 201);
    // The lowest row, shown in part.
    const int bottom = Grid()->AlbumModel()->TableRow(
        Grid()->rowAt(Grid()->viewport()->height() - 1));
    ASSERT_GT(bottom, top);

    const struct
    {
        const char *name;
        int first;
        int last;
        bool repaint;
    } cases[] = {
        {"above the view", 1, 150, false},
        {"below the view", 400, Table().LastRow(), false},
        {"the row at the top", top, top, true},
        {"the row at the bottom", bottom, bottom, true},
        {"just below the view", bottom + 1, bottom + 60, false},
        {"from above into the view", 1, top + 2, true},
        {"over the whole table", 1, Table().LastRow(), true},
    };
    for (const auto &c : cases) {
        QApplication::processEvents();
        counter.paints = 0;
        for (int r = c.first; r <= c.last; r += 50)
            Table().SetRowBackground(r, TableColors::Yellow);
        Table().SetRowBackground(c.last, TableColors::Yellow);
        QApplication::processEvents();
        EXPECT_EQ(counter.paints > 0, c.repaint) << c.name;
    }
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

namespace {

// Every shown row has the grid's normal height in both parts of the grid, and
// every separator row 2 pixels.
::testing::AssertionResult RowHeightsHold(AlbumGrid *grid)
{
    const AlbumTableModel *model = grid->AlbumModel();
    const AlbumTable &t = grid->Table();
    const int normal = grid->verticalHeader()->defaultSectionSize();
    if (normal <= kSeparatorRowHeight)
        return ::testing::AssertionFailure() << "normal height " << normal;
    int wrong = 0;
    QString first;
    for (int v = 0; v < model->rowCount(); ++v) {
        const int row = model->TableRow(v);
        const int wanted = t.IsMerged(row) ? kSeparatorRowHeight : normal;
        for (const QTableView *part : {static_cast<QTableView *>(grid), grid->FixedPart()}) {
            if (part->rowHeight(v) != wanted && wrong++ == 0)
                first = QStringLiteral("table row %1 (%2) is %3 pixels high, not %4")
                            .arg(row)
                            .arg(t.Cell(PathColumn(t.Mode()), row))
                            .arg(part->rowHeight(v))
                            .arg(wanted);
        }
    }
    if (wrong == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " wrong heights; " << first.toStdString();
}

// Collapsing and expanding by keys, buttons and nodes leaves no row with the
// height of a separator that stood at its place while the albums were closed.
TEST_F(GridTest, EveryRowKeepsItsHeightThroughCollapseAndExpand)
{
    m_window->ToggleButtonRow();
    Grid()->setFocus();
    const auto key = [this](int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [this, k, modifiers] { SendKey(Grid(), k, modifiers); };
    };
    const auto button = [this](const char *name) {
        return [this, name] {
            m_window->findChild<QToolButton *>(QString::fromLatin1(name))->click();
        };
    };
    const Qt::KeyboardModifiers keypad = Qt::ControlModifier | Qt::KeypadModifier;
    const struct
    {
        const char *name;
        int albums;
        std::function<void()> collapse;
        std::function<void()> expand;
    } cases[] = {
        {"Ctrl+Num- Ctrl+Num+", 300, key(Qt::Key_Minus, keypad), key(Qt::Key_Plus, keypad)},
        {"Ctrl+Num- F7", 300, key(Qt::Key_Minus, keypad), key(Qt::Key_F7)},
        {"Ctrl+Num- F8", 300, key(Qt::Key_Minus, keypad), key(Qt::Key_F8)},
        {"[-] [+]", 300, button("btCollapsAll"), button("btExpandAll")},
        {"12 albums", 12, key(Qt::Key_Minus, keypad), key(Qt::Key_Plus, keypad)},
        {"album by album", 300,
         [this] {
             Table().CollapseAll();
             Table().ToggleAlbum(1);
         },
         [this] {
             for (int r = 1; r < Table().RowCount(); ++r) {
                 if (Table().IsCollapsed(r))
                     Table().ToggleAlbum(r);
             }
         }},
    };
    for (const auto &c : cases) {
        std::vector<int> tracks;
        for (int i = 0; i < c.albums; ++i)
            tracks.push_back(1 + i % 4);
        FillAlbums(Table(), tracks, false);
        for (int round = 0; round < 2; ++round) {
            c.collapse();
            EXPECT_LT(Grid()->AlbumModel()->rowCount(), Table().RowCount() - c.albums) << c.name;
            EXPECT_TRUE(RowHeightsHold(Grid())) << c.name << ", collapsed, round " << round;
            c.expand();
            EXPECT_EQ(Grid()->AlbumModel()->rowCount(), Table().RowCount() - 1) << c.name;
            EXPECT_TRUE(RowHeightsHold(Grid())) << c.name << ", expanded, round " << round;
        }
    }
}

// A window over a collection of album folders on disk, scanned and renamed by
// the window's own commands.
class CollectionGridTest : public GridTest
{
protected:
    // Albums "Artist - 2001 - Album N" of `tracks` files each, named so that
    // every file and folder needs a rename.
    void MakeCollection(int albums, int tracks)
    {
        for (int a = 0; a < albums; ++a) {
            for (int t = 1; t <= tracks; ++t)
                m_tree.File(QStringLiteral("artist - 2001 - album %1/%2_song_%3.mp3")
                                .arg(a, 3, 10, QLatin1Char('0'))
                                .arg(t)
                                .arg(t));
        }
        m_window->SetStartFolderText(m_tree.Root());
    }

    // Ctrl+F; a table that is not empty is scanned again after a yes.
    void ScanByKey()
    {
        if (!Table().IsEmpty())
            m_boxes.Answer(true);
        SendKey(Grid(), Qt::Key_F, Qt::ControlModifier);
    }

    int RowsWithStatus(const QString &status)
    {
        int count = 0;
        for (int r = 1; r < Table().RowCount(); ++r)
            count += Table().Cell(RenamerCol::Status, r) == status;
        return count;
    }

    cq::test::TempTree m_tree;
    BoxWatcher m_boxes;
};

// A rename run collapses and expands the table: afterwards every "Renamed"
// row is in sight, and stays so through a further collapse, execute, edit and
// scan.
TEST_F(CollectionGridTest, RenamedRowsStayInSightAfterExecute)
{
    MakeCollection(300, 2);
    Grid()->setFocus();
    ScanByKey();
    ASSERT_EQ(Table().AlbumCount(), 300);
    ASSERT_GE(RowsWithStatus(QStringLiteral("Need rename!")), 600);
    EXPECT_TRUE(RowHeightsHold(Grid()));

    SendKey(Grid(), Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    m_boxes.Answer(true); // rename
    SendKey(Grid(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_GE(RowsWithStatus(QStringLiteral("Renamed")), 600);
    EXPECT_EQ(Grid()->AlbumModel()->rowCount(), Table().RowCount() - 1);
    EXPECT_TRUE(RowHeightsHold(Grid())) << "after the rename run";

    // An edit of a cell, a collapse and a second run over the unticked table.
    Table().SetCell(RenamerCol::NewName, 2, QStringLiteral("edited"));
    Table().UncheckAllTracks();
    Table().UncheckAllAlbums();
    SendKey(Grid(), Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    m_boxes.Answer(true);
    SendKey(Grid(), Qt::Key_R, Qt::ControlModifier);
    SendKey(Grid(), Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_TRUE(RowHeightsHold(Grid())) << "after a second run";

    SendKey(Grid(), Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    ScanByKey();
    EXPECT_EQ(Table().AlbumCount(), 300);
    EXPECT_TRUE(RowHeightsHold(Grid())) << "after a scan of the collapsed table";
}

// A scan shows the new table from its left edge: the first scrolling column
// begins where the fixed ones end, whatever the scroll position was.
TEST_F(CollectionGridTest, RescanStartsAtTheLeftEdge)
{
    MakeCollection(3, 4);
    Grid()->setFocus();
    ScanByKey();
    QScrollBar *bar = Grid()->horizontalScrollBar();
    const int fixedWidth = Grid()->FixedPart()->width();
    ASSERT_EQ(fixedWidth, 2 * Grid()->ScaledWidth(kFixedColumnWidth));
    for (const int scrolled : {bar->maximum(), fixedWidth + 10, fixedWidth / 2 + 3}) {
        bar->setValue(scrolled);
        ASSERT_EQ(bar->value(), scrolled);
        ScanByKey();
        EXPECT_EQ(bar->value(), 0) << scrolled;
        EXPECT_EQ(Grid()->CellViewRect(RenamerCol::CurrentName, 1).left(), fixedWidth) << scrolled;
        EXPECT_EQ(Grid()->CurrentColumn(), RenamerCol::CurrentName);
        EXPECT_EQ(Grid()->CurrentTableRow(), 1);
    }
    // A cell made current while the table is scrolled sideways comes into
    // sight beside the fixed columns, not under them.
    bar->setValue(bar->maximum());
    Grid()->SetCurrentCell(RenamerCol::CurrentName, 3);
    EXPECT_EQ(Grid()->CellViewRect(RenamerCol::CurrentName, 3).left(), fixedWidth);
}

// After every scan the status bar shows the current row: its album's number
// of tracks and its Path, also when row 1 was current before the scan.
TEST_F(CollectionGridTest, StatusBarShowsTheCurrentRowAfterAScan)
{
    MakeCollection(3, 4);
    Grid()->setFocus();
    const auto expectRowOneShown = [this](const char *when) {
        EXPECT_EQ(Grid()->CurrentTableRow(), 1) << when;
        EXPECT_EQ(m_window->StatusPanelText(0), QStringLiteral("3")) << when;
        EXPECT_EQ(m_window->StatusPanelText(1), QStringLiteral("4")) << when;
        EXPECT_EQ(m_window->StatusPanelText(2), Table().Cell(RenamerCol::Path, 1)) << when;
        EXPECT_FALSE(Table().Cell(RenamerCol::Path, 1).isEmpty()) << when;
    };
    ScanByKey();
    expectRowOneShown("first scan");
    ScanByKey();
    expectRowOneShown("row 1 current before the scan");
    Grid()->SetCurrentCell(RenamerCol::NewName, 8);
    EXPECT_EQ(m_window->StatusPanelText(2), Table().Cell(RenamerCol::Path, 8));
    ScanByKey();
    expectRowOneShown("another row current before the scan");

    // The same in the Tagger.
    m_window->SetMode(TableMode::Tagger);
    ScanByKey();
    ScanByKey();
    EXPECT_EQ(Grid()->CurrentTableRow(), 1);
    EXPECT_EQ(m_window->StatusPanelText(1), QStringLiteral("4"));
    EXPECT_EQ(m_window->StatusPanelText(2), Table().Cell(TaggerCol::Path, 1));
}

} // namespace
