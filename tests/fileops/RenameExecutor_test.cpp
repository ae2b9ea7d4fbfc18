// The rename executor over Renamer tables filled as the scan fills them: file
// rows through their temporary names, album folders through the staging
// folder, statuses, counters, the summary, stop and error handling, the
// Execute command's questions, and the guards that keep every album inside
// its base folder and every file alive.

#include "core/AlbumTable.h"
#include "core/OperationFrame.h"
#include "fileops/RenameExecutor.h"
#include "platform/FolderListing.h"
#include "fileops/RenameExecutorTree.h"
#include "support/NamingTestPrint.h"
#include "support/ScriptedFrontend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace cq;
using cq::test::FilesOf;
using cq::test::FoldersOf;
using cq::test::ScriptedFrontend;
using cq::test::TempTree;

namespace {

// One track row for FillRenamerTable; its file name also supplies the Current name and Type cells.
struct TrackSpec
{
    QString file;    // relative to the album folder
    QString newName; // New name cell
    // An unticked row keeps its box clear, so the run passes it by and its status stays "Need
    // rename!".
    bool ticked = true;
};

struct AlbumSpec
{
    QString folder;      // relative to the tree root
    QString currentName; // Current name cell (levels joined by "\")
    QString newName;     // New name cell
    bool ticked = true;
    // The default lets an album spec of three or four values omit its tracks.
    std::vector<TrackSpec> tracks = {};
};

// Fills the table the way the Renamer scan does: album row (grey, icon 0),
// its track rows, a separator between albums, the album node, panel 0.
void FillRenamerTable(AlbumTable &table, const TempTree &tree, const std::vector<AlbumSpec> &albums)
{
    // Row count: one for row 0, one per album row and per track, plus a separator between each
    // pair of albums; for two albums with one and zero tracks that is 1 + 2 + 1 + 1 = 5, with row
    // 1 album A, row 2 its track, row 3 the separator and row 4 album B, the rows the tests read
    // back.
    table.SetupColumns(TableMode::Renamer);
    int rows = 1;
    for (const AlbumSpec &a : albums)
        rows += 1 + int(a.tracks.size());
    rows += int(albums.size()) - 1;
    // An empty album list makes rows 1 + 0 - 1 = 0, so at least two rows are kept.
    table.SetRowCount(std::max(rows, 2));
    int row = 1;
    // The status is set as the scan sets it, from whether the new name equals the current one; a
    // row the run skips therefore keeps "Need rename!" or "Name -> OK".
    const auto status = [&](int r, const QString &current, const QString &next) {
        const bool same = current == next;
        table.SetCell(RenamerCol::Status, r, same ? "Name -> OK" : "Need rename!");
    };
    for (size_t i = 0; i < albums.size(); ++i) {
        const AlbumSpec &a = albums[i];
        const int albumRow = row++;
        table.SetRowBackground(albumRow, TableColors::AlbumRow);
        table.SetIcon(RenamerCol::Type, albumRow, TableIcons::Album);
        table.SetCell(RenamerCol::CurrentName, albumRow, a.currentName);
        table.SetCell(RenamerCol::NewName, albumRow, a.newName);
        table.SetCell(RenamerCol::Path, albumRow, tree.Path(a.folder));
        status(albumRow, a.currentName, a.newName);
        table.AddCheckBox(albumRow, a.ticked);
        for (const TrackSpec &t : a.tracks) {
            // The track's file name is split at its last dot: "CDImage.flac" gives Current name
            // "CDImage" and Type ".flac", while Path gets the full absolute path.
            const QFileInfo info(t.file);
            table.SetIcon(RenamerCol::Type, row, TableIcons::Track);
            table.SetCell(RenamerCol::CurrentName, row, info.completeBaseName());
            table.SetCell(RenamerCol::Type, row, "." + info.suffix());
            table.SetCell(RenamerCol::NewName, row, t.newName);
            table.SetCell(RenamerCol::Path, row, tree.Path(a.folder + "/" + t.file));
            status(row, info.completeBaseName(), t.newName);
            table.AddCheckBox(row, t.ticked);
            ++row;
        }
        // The node spans the album row and its track rows, which is what the run uses to tell the
        // album's files apart.
        EXPECT_TRUE(table.AddNode(albumRow, 1 + int(a.tracks.size())));
        // A separator only between albums, matching the albums - 1 counted above.
        if (i + 1 < albums.size())
            table.MakeSeparator(row++);
    }
    // Panel 0 carries the album count; a run with "0" there does nothing, as
    // NothingToDoShowsOnlyTheMessage shows.
    table.SetStatusPanel(0, QString::number(albums.size()));
}

class RenameExecutorTest : public ::testing::Test
{
protected:
    // Every run uses the tree's "start" folder as the start folder and shares one state and
    // frontend, so later checks can read what the run reported.
    RenameRunResult Run()
    {
        return RenameCheckedRows(m_table, m_tree.Path("start"), m_state, m_front);
    }
    QString Status(int row) const { return m_table.Cell(RenamerCol::Status, row); }
    CellColor StatusColor(int row) const { return m_table.Background(RenamerCol::Status, row); }
    // The exact summary message, with its "\r\n" line break, that a completed run shows.
    QString Summary(int folders, int files) const
    {
        return QStringLiteral("Внимание!: Переименовано папок - %1\r\nПереименовано треков - %2")
            .arg(folders)
            .arg(files);
    }

    TempTree m_tree;
    AlbumTable m_table;
    OperationState m_state;
    ScriptedFrontend m_front;
};

// --- file rows ---

TEST(RenameFileRow, NewNamesKeepTheExtensionAndNeverHoldASeparator)
{
    struct Case
    {
        const char *file;
        const char *newName;
        const char *expectedFile; // the file's name afterwards
        const char *status;
    } cases[] = {
        {"01 - intro.mp3", "01 - Intro", "01 - Intro.mp3", "Renamed"}, // case only
        {"02.mp3", "AC/DC? Live", "AC_DC_ Live.mp3", "Renamed"},
        {"03.flac", "Vol 1.5", "Vol 1.5.flac", "Renamed"},       // a dot in the new name
        {"04.ogg", "..\\..\\evil", ".._.._evil.ogg", "Renamed"}, // never leaves the folder
        {"05.mp3", "05", "05.mp3", "Renamed"},                   // the same name again
        {"~06.mp3", "06", "06.mp3", "Renamed"},                  // left by an interrupted run
        {"~07.mp3", "~07", "~07.mp3", "Renamed"},                // its own temporary name
        {"08.mp3", "taken", "08.mp3", "File exists!"},
        {"09.mp3", "blocked", "09.mp3", "ERROR #201!!"},
    };
    // Each case gets a fresh tree holding the file under test, "taken.mp3" as an occupied target
    // and "~blocked.mp3" as a leftover temporary name.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        TempTree tree;
        // The file's content is its original name, so reading expectedFile proves the same bytes
        // arrived under the new name.
        const QString path = tree.File(QStringLiteral("a/") + c.file, c.file);
        tree.File("a/taken.mp3", "other");
        tree.File("a/~blocked.mp3", "a leftover temporary");
        // "/" and "\" in a new name become "_" ("AC/DC? Live" turns into "AC_DC_ Live", with "?"
        // replaced as well), so a name can never reach outside the folder; the old extension is
        // always kept.
        EXPECT_EQ(RenameFileRow(path, QString::fromUtf8(c.newName)), c.status);
        EXPECT_EQ(tree.Read(QStringLiteral("a/") + c.expectedFile), QByteArray(c.file));
        EXPECT_EQ(tree.Read("a/taken.mp3"), "other");
        EXPECT_EQ(tree.Read("a/~blocked.mp3"), "a leftover temporary");
        // Three names afterwards means no case added, lost or duplicated a file, the failing ones
        // included.
        EXPECT_EQ(tree.Names("a").size(), 3);
    }
}

// Rows: 1 the unticked album, 2 to 5 the tracks; only ticked track rows whose file exists and
// whose target is free get renamed.
TEST_F(RenameExecutorTest, RenamesTickedFileRowsOnlyAndReportsEach)
{
    m_tree.File("start/Album/01.mp3", "1");
    m_tree.File("start/Album/02.mp3", "2");
    m_tree.File("start/Album/03.mp3", "3");
    m_tree.File("start/Album/Taken.mp3", "t");
    FillRenamerTable(m_table, m_tree,
                     {{"start/Album",
                       "Album",
                       "Album",
                       false,
                       {{"01.mp3", "One"},
                        {"02.mp3", "Two", false},
                        {"03.mp3", "Taken"},
                        {"gone.mp3", "Gone"}}}});

    const RenameRunResult result = Run();

    // 03.mp3 keeps its name because "Taken.mp3" already exists, and 02.mp3 because its box is
    // clear.
    EXPECT_EQ(m_tree.Names("start/Album"),
              (QStringList {"02.mp3", "03.mp3", "One.mp3", "Taken.mp3"}));
    EXPECT_EQ(result.renamedFiles, 1);
    EXPECT_EQ(result.renamedFolders, 0);
    EXPECT_EQ(Status(2), "Renamed");
    EXPECT_EQ(StatusColor(2), RenameColors::Renamed);
    // A renamed row loses its tick, so running again does not repeat it.
    EXPECT_FALSE(m_table.IsChecked(2));
    EXPECT_EQ(Status(3), "Need rename!"); // not ticked: untouched
    EXPECT_EQ(Status(4), "File exists!");
    EXPECT_EQ(StatusColor(4), RenameColors::Failed);
    EXPECT_TRUE(m_table.IsChecked(4));    // failed rows keep their box
    EXPECT_EQ(Status(5), "Need rename!"); // its file is gone: skipped without status
    // The executor leaves Path and name cells alone.
    EXPECT_EQ(m_table.Cell(RenamerCol::Path, 2), m_tree.Path("start/Album/01.mp3"));
    // The summary counts successes only: one file and no folders, as the album row was neither
    // ticked nor renamed.
    EXPECT_EQ(m_front.Lines(), QStringList {Summary(0, 1)});
    EXPECT_EQ(m_front.progressOpened, QStringList {"Переименование папок и файлов..."});
    // The progress window is opened once with the run's title and closed again, and the operation
    // state is no longer busy when the run returns.
    EXPECT_FALSE(m_front.progressIsOpen);
    EXPECT_FALSE(m_state.Busy());
}

// --- album rows ---

TEST_F(RenameExecutorTest, AlbumsMoveToNestedNamesAndLeaveNoEmptyFolderBehind)
{
    m_tree.File("start/Artist/1999 - Album/01.mp3", "a1");
    m_tree.File("start/Artist/1999 - Album/Scans/front.jpg", "front");
    m_tree.File("start/Other - 2001 - Live/01.mp3", "b1");
    m_tree.Folder("start/Some/Empty/Folder");
    // This staging folder stands for one a killed run left behind, known as the run's own by its
    // mark or its journal record, with a left-over album inside.
    cq::test::LeaveStagingFolder(m_tree, "start/RENAMED ALBUMS"); // a killed run's
    m_tree.File("start/RENAMED ALBUMS/Left - 1990 - Over/01.mp3", "left over");
    FillRenamerTable(m_table, m_tree,
                     {{"start/Artist/1999 - Album",
                       "Artist\\1999 - Album",
                       "Artist - 1999 - Album",
                       true,
                       {{"01.mp3", "01 - Song"}}},
                      {"start/Other - 2001 - Live", "Other - 2001 - Live", "Other\\2001 - Live"}});

    // Rows: 1 the first album, 2 its track, 3 the separator, 4 the second album.
    const RenameRunResult result = Run();

    // The left-over album goes up to the start folder under its own name, next to the two albums
    // of the table.
    EXPECT_EQ(FilesOf(m_tree),
              (QMap<QString, QByteArray> {
                  {"start/Artist - 1999 - Album/01 - Song.mp3", "a1"},
                  {"start/Artist - 1999 - Album/Scans/front.jpg", "front"},
                  {"start/Other/2001 - Live/01.mp3", "b1"},
                  {"start/Left - 1990 - Over/01.mp3", "left over"},
              }));
    // Emptied parents, empty folders elsewhere and the staging folder are gone.
    EXPECT_EQ(
        FoldersOf(m_tree),
        (QStringList {"start", "start/Artist - 1999 - Album", "start/Artist - 1999 - Album/Scans",
                      "start/Left - 1990 - Over", "start/Other", "start/Other/2001 - Live"}));
    // Only the table's two albums count as renamed folders; the left-over one moved up from the
    // staging folder is not counted.
    EXPECT_EQ(result.renamedFolders, 2);
    EXPECT_EQ(result.renamedFiles, 1);
    EXPECT_EQ(Status(1), "Renamed");
    EXPECT_EQ(Status(4), "Renamed");
    EXPECT_FALSE(m_table.IsChecked(1));
    EXPECT_FALSE(m_table.IsChecked(4));
    // The album row's node is expanded again after the run.
    EXPECT_FALSE(m_table.IsCollapsed(1)); // shown expanded again
    EXPECT_EQ(m_front.Lines(), QStringList {Summary(2, 1)});
}

// The staging folder the run makes carries the mark while albums wait in it
// (a kill then leaves it known for ours, InterruptedRename.h), is recorded
// in the run's journal as made (for a file system without marks), and is
// gone, its mark with it, at the end.
TEST_F(RenameExecutorTest, TheRunsOwnStagingFolderIsMarkedWhileAlbumsWaitInIt)
{
    // Without extended attributes there is no mark to check, so the test is skipped rather than
    // failed.
    if (!cq::test::KeepsMarks(m_tree))
        GTEST_SKIP() << "no extended attributes here";
    m_tree.File("start/A/01.mp3", "a");
    m_tree.File("start/B/02.mp3", "b");
    FillRenamerTable(m_table, m_tree, {{"start/A", "A", "New A"}, {"start/B", "B", "New B"}});
    const QString staging = m_tree.Path("start/RENAMED ALBUMS");
    int seen = 0;
    int marked = 0;
    // The frontend calls this hook while the run works; it counts how often the staging folder
    // exists at that moment and how often it then carries the mark.
    m_front.onProcessEvents = [&] {
        if (QFileInfo::exists(staging)) {
            ++seen;
            marked += HasStagingMark(staging) ? 1 : 0;
        }
    };

    EXPECT_EQ(Run().renamedFolders, 2);

    // The staging folder exists at two of the calls, one per album, and is marked at each of them.
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(marked, seen);
    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_EQ(
        FilesOf(m_tree),
        (QMap<QString, QByteArray> {{"start/New A/01.mp3", "a"}, {"start/New B/02.mp3", "b"}}));
    const std::vector<JournalRun> runs = ReadJournals();
    ASSERT_FALSE(runs.empty());
    QStringList records;
    // Only records about the staging folder are kept, each with " done" when the journal shows it
    // completed.
    for (const JournalRecord &record : runs.back().changes)
        if (record.path == staging)
            records << record.kind + (record.done ? " done" : "");
    // The last journal run records the staging folder as made and as removed, and both records are
    // completed.
    EXPECT_EQ(records, (QStringList {"folder-made done", "folder-removed done"}));
}

TEST_F(RenameExecutorTest, TwoAlbumsSwapTheirNames)
{
    m_tree.File("start/A/a.mp3", "from A");
    m_tree.File("start/B/b.mp3", "from B");
    // Each album takes the other's name; the test expects both moves to succeed, which needs the
    // first album out of the way before the second one's new name is taken.
    FillRenamerTable(m_table, m_tree, {{"start/A", "A", "B"}, {"start/B", "B", "A"}});

    Run();

    EXPECT_EQ(
        FilesOf(m_tree),
        (QMap<QString, QByteArray> {{"start/B/a.mp3", "from A"}, {"start/A/b.mp3", "from B"}}));
    EXPECT_EQ(Status(1), "Renamed");
    EXPECT_EQ(Status(3), "Renamed");
}

TEST_F(RenameExecutorTest, AlbumsMergedIntoOneFolderKeepEveryFile)
{
    m_tree.File("start/Live 1/01.mp3", "l1 track");
    m_tree.File("start/Live 1/cover.jpg", "l1 cover");
    m_tree.File("start/Live 2/02.mp3", "l2 track");
    m_tree.File("start/Live 2/cover.jpg", "l2 cover");
    // An album that meets an existing folder of its new name when going up.
    m_tree.File("start/Artist/Best/cover.jpg", "old cover");
    m_tree.File("start/Best/cover.jpg", "best cover");
    // Rows: 1 "Best", 3 "Live 1", 5 "Live 2", with separators in between; both Live albums get the
    // same new name and are merged.
    FillRenamerTable(m_table, m_tree,
                     {{"start/Best", "Best", "Artist\\Best"},
                      {"start/Live 1", "Live 1", "Live"},
                      {"start/Live 2", "Live 2", "Live"}});

    const RenameRunResult result = Run();

    EXPECT_EQ(FilesOf(m_tree),
              (QMap<QString, QByteArray> {
                  {"start/Artist/Best/cover.jpg", "old cover"},
                  {"start/Artist/Best/Копия cover.jpg", "best cover"},
                  {"start/Live/01.mp3", "l1 track"},
                  {"start/Live/02.mp3", "l2 track"},
                  {"start/Live/cover.jpg", "l1 cover"},
                  {"start/Live/Копия cover.jpg", "l2 cover"},
              }));
    // Row 3 is the first album to take "Live", so it meets no clash; row 5's cover clashes with
    // the first one's.
    EXPECT_EQ(Status(1), "Renamed (1 kept as copies)");
    EXPECT_EQ(Status(3), "Renamed");
    EXPECT_EQ(Status(5), "Renamed (1 kept as copies)");
    // The two copies add up over the albums and give the summary an extra line.
    EXPECT_EQ(result.keptAsCopies, 2);
    EXPECT_EQ(
        m_front.Lines(),
        QStringList {Summary(3, 0) + "\r\nСовпадения имён: сохранено под именами «Копия ...» - 2"});
}

TEST_F(RenameExecutorTest, AlbumRowsThatCannotBePlacedSafelyAreRefused)
{
    // Each album holds one file named after its folder, except "Empty", which is a bare folder;
    // ERROR_2! marks new names that would leave the base folder, have an empty level or don't
    // match the Path, while ERROR! marks "   " and the folder with nothing to move.
    struct Case
    {
        const char *folder;
        const char *currentName;
        const char *newName;
        const char *status;
    } cases[] = {
        {"start/A1", "A1", "..", "ERROR_2!"},
        {"start/A2", "A2", "..\\..\\Escaped", "ERROR_2!"},
        {"start/A3", "A3", "Artist\\..\\..\\Escaped", "ERROR_2!"},
        {"start/A4", "A4", "\\1999 - Album", "ERROR_2!"},  // an empty artist
        {"start/A5", "A5", "Artist\\\\Album", "ERROR_2!"}, // an empty middle level
        {"start/A6", "A6", "x/../../Escaped", "ERROR_2!"}, // "/" separates too
        {"start/A7", "A7", ". . .", "ERROR_2!"},
        {"start/A8", "A8", "   ", "ERROR!"},        // would pour into the base
        {"start/A9", "Other", "New", "ERROR_2!"},   // Path does not end with it
        {"start/A10", "10", "New", "ERROR_2!"},     // only part of a level
        {"start/Empty", "Empty", "Full", "ERROR!"}, // nothing to move
    };
    std::vector<AlbumSpec> albums;
    for (const Case &c : cases) {
        if (QString(c.folder).endsWith("Empty"))
            m_tree.Folder(c.folder);
        else
            m_tree.File(QString(c.folder) + "/01.mp3", c.folder);
        albums.push_back({c.folder, c.currentName, c.newName});
    }
    FillRenamerTable(m_table, m_tree, albums);
    const QMap<QString, QByteArray> before = FilesOf(m_tree);

    const RenameRunResult result = Run();

    // Every file is unchanged and the tree root still holds only "start", so no refused name
    // created anything outside it.
    EXPECT_EQ(FilesOf(m_tree), before);
    EXPECT_EQ(QDir(m_tree.Root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList {"start"});
    for (size_t i = 0; i < std::size(cases); ++i) {
        // With no tracks each album uses two rows, its own and a separator, so case i sits at row
        // 1 + 2i, for example case 2 at row 5.
        const int row = 1 + 2 * int(i);
        SCOPED_TRACE(cases[i].newName);
        EXPECT_EQ(Status(row), cases[i].status);
        EXPECT_EQ(StatusColor(row), RenameColors::Failed);
        EXPECT_TRUE(m_table.IsChecked(row));
    }
    EXPECT_EQ(result.renamedFolders, 0);
    // No album was accepted, so no staging folder was made either.
    EXPECT_FALSE(m_tree.Exists("start/RENAMED ALBUMS"));
}

TEST_F(RenameExecutorTest, TickedRowsThatTheScanRefusesAreRefusedAgain)
{
    // The start folder is an album and holds another one; the other album's
    // new names say nothing. The user ticked every row all the same.
    m_tree.File("start/own.mp3", "own");
    m_tree.File("start/Sub/01.mp3", "one");
    m_tree.File("start/Sub/02.mp3", "two");
    m_tree.File("start/Sub/03.mp3", "three");
    // Rows: 1 the start album, 2 its track, 3 the separator, 4 the Sub album, 5 to 7 its tracks.
    FillRenamerTable(m_table, m_tree,
                     {{"start", "start", "Solo - 1990 - Home", true, {{"own.mp3", "01 - Own"}}},
                      {"start/Sub",
                       "Sub",
                       "-  -",
                       true,
                       {{"01.mp3", ""}, {"02.mp3", " - "}, {"03.mp3", "..."}}}});

    const RenameRunResult result = Run();

    // The file row stays in its folder and is renamed; nothing leaves start.
    EXPECT_EQ(FilesOf(m_tree),
              (QMap<QString, QByteArray> {{"start/01 - Own.mp3", "own"},
                                          {"start/Sub/01.mp3", "one"},
                                          {"start/Sub/02.mp3", "two"},
                                          {"start/Sub/03.mp3", "three"}}));
    EXPECT_EQ(QDir(m_tree.Root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList {"start"});
    EXPECT_EQ(Status(2), "Renamed");
    // The start album is refused because it holds Sub, Sub because its new name "-  -" is refused,
    // and the three track rows because "", " - " and "..." are refused; each keeps its box for
    // another try.
    for (const int row : {1, 4, 5, 6, 7}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Status(row), "ERROR!");
        EXPECT_EQ(StatusColor(row), RenameColors::Failed);
        EXPECT_TRUE(m_table.IsChecked(row));
    }
    EXPECT_EQ(result.renamedFolders, 0);
    EXPECT_EQ(result.renamedFiles, 1);
}

TEST_F(RenameExecutorTest, BaseFolderIsTheFolderAboveTheNamedLevels)
{
    // The album's name also occurs higher up in its path.
    m_tree.File("start/Rock/Rock/01.mp3", "inner");
    // Current name "Rock" is one level, so the base is the folder just above the album,
    // start/Rock, and not the start folder, even though "Rock" also appears higher up.
    FillRenamerTable(m_table, m_tree, {{"start/Rock/Rock", "Rock", "Rock - Live"}});

    Run();

    EXPECT_EQ(FilesOf(m_tree),
              (QMap<QString, QByteArray> {{"start/Rock/Rock - Live/01.mp3", "inner"}}));
}

// Rows: 1 the album, 2 and 3 its tracks, 4 the separator, 5 album B.
TEST_F(RenameExecutorTest, HostileArtistNeverMovesAnythingOutOfTheStartFolder)
{
    // Artist ".." from a tag, through the template "%B\%Y - %A".
    m_tree.File("start/Album/01.mp3", "x");
    m_tree.File("start/Album/02.mp3", "y");
    m_tree.File("start/B/01.mp3", "z");
    FillRenamerTable(m_table, m_tree,
                     {{"start/Album",
                       "Album",
                       "..\\1999 - Album",
                       true,
                       {{"01.mp3", "..\\..\\01"}, {"02.mp3", "../02"}}},
                      {"start/B", "B", "..", true}});

    Run();

    // Both album rows are refused, yet the track rows still rename in place, with every separator
    // turned into "_", so the files never leave start/Album.
    EXPECT_EQ(FilesOf(m_tree),
              (QMap<QString, QByteArray> {{"start/Album/.._.._01.mp3", "x"},
                                          {"start/Album/.._02.mp3", "y"},
                                          {"start/B/01.mp3", "z"}}));
    EXPECT_EQ(Status(1), "ERROR_2!");
    EXPECT_EQ(Status(5), "ERROR_2!");
}

TEST_F(RenameExecutorTest, LinksAreMovedAsLinksAndLinkedAlbumsRefused)
{
    m_tree.File("outside/precious.flac", "precious");
    m_tree.File("start/Album/01.mp3", "1");
    // Extras is a link inside an album and Linked an album that is itself a link, both pointing to
    // "outside".
    ASSERT_TRUE(QFile::link(m_tree.Path("outside"), m_tree.Path("start/Album/Extras")));
    ASSERT_TRUE(QFile::link(m_tree.Path("outside"), m_tree.Path("start/Linked")));
    FillRenamerTable(m_table, m_tree,
                     {{"start/Album", "Album", "New"}, {"start/Linked", "Linked", "X"}});

    Run();

    // Extras travels with the album as a link and "outside" is not touched; the linked album is
    // refused and stays a link.
    EXPECT_TRUE(IsSymbolicLink(m_tree.Path("start/New/Extras")));
    EXPECT_EQ(m_tree.Read("start/New/01.mp3"), "1");
    EXPECT_EQ(m_tree.Names("outside"), QStringList {"precious.flac"});
    EXPECT_EQ(Status(1), "Renamed");
    EXPECT_EQ(Status(3), "ERROR!");
    EXPECT_TRUE(IsSymbolicLink(m_tree.Path("start/Linked")));
}

// --- the run as a whole ---

TEST_F(RenameExecutorTest, NothingToDoShowsOnlyTheMessage)
{
    m_tree.File("start/A/01.mp3");
    FillRenamerTable(m_table, m_tree, {{"start/A", "A", "B", false, {{"01.mp3", "One", false}}}});

    // Nothing ticked: the run does not start, shows one warning and opens no progress window.
    EXPECT_FALSE(Run().ran);
    EXPECT_EQ(m_front.Lines(),
              QStringList {"Внимание!: Нет отмеченных для переименования позиций!"});
    EXPECT_EQ(m_front.Messages().front().icon, MessageIcon::Warning);
    EXPECT_TRUE(m_front.progressOpened.isEmpty());

    // No album count in the status bar: silently nothing.
    m_table.SetStatusPanel(0, "0");
    // Ticking the albums while panel 0 says "0" still does nothing, and this time not even a
    // message is added.
    m_table.CheckAllAlbums();
    EXPECT_FALSE(Run().ran);
    EXPECT_EQ(m_front.Entries().size(), 1u);
    EXPECT_TRUE(m_tree.Exists("start/A/01.mp3"));
}

TEST_F(RenameExecutorTest, StopEndsBothPassesButStagedAlbumsStillGoUp)
{
    m_tree.File("start/A/01.mp3", "a");
    m_tree.File("start/A/02.mp3", "b");
    m_tree.File("start/B/01.mp3", "c");
    m_tree.File("start/C/01.mp3", "d");
    FillRenamerTable(m_table, m_tree,
                     {{"start/A", "A", "A", false, {{"01.mp3", "One"}, {"02.mp3", "Two"}}},
                      {"start/B", "B", "New B"},
                      {"start/C", "C", "New C"}});

    // Stop after the first file: nothing more in either pass.
    m_front.onProcessEvents = [&] { m_state.RequestStop(); };
    RenameRunResult result = Run();
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(m_tree.Names("start/A"), (QStringList {"02.mp3", "One.mp3"}));
    EXPECT_TRUE(m_tree.Exists("start/B/01.mp3"));
    EXPECT_EQ(m_front.Lines(), QStringList {Summary(0, 1)});

    // Stop after the first album: it is still moved up from the staging folder.
    int calls = 0;
    // In this second run row 2 has lost its tick, so the first call follows 02.mp3's rename and
    // the second follows album B's move; B still goes up from the staging folder, C stays as it
    // was.
    m_front.onProcessEvents = [&] {
        if (++calls == 2)
            m_state.RequestStop();
    };
    result = Run();
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(FilesOf(m_tree),
              (QMap<QString, QByteArray> {{"start/A/One.mp3", "a"},
                                          {"start/A/Two.mp3", "b"},
                                          {"start/New B/01.mp3", "c"},
                                          {"start/C/01.mp3", "d"}}));
    EXPECT_FALSE(m_tree.Exists("start/RENAMED ALBUMS"));
    EXPECT_EQ(Status(5), "Renamed");
    EXPECT_EQ(Status(7), "Need rename!");
}

TEST_F(RenameExecutorTest, UnexpectedErrorsEndTheRunWithTheirBoxes)
{
    m_tree.File("start/A/01.mp3", "a");
    m_tree.File("start/B/01.mp3", "b");
    FillRenamerTable(
        m_table, m_tree,
        {{"start/A", "A", "New A", true, {{"01.mp3", "One"}}}, {"start/B", "B", "New B"}});

    // During the folder pass (#101): the run ends as a stop does, the staged
    // album still goes up, the summary follows.
    int calls = 0;
    // The second call falls in the folder pass, after the track row has been renamed and album A
    // has been moved; the exception is reported as #101 and the run ends as a stop does.
    m_front.onProcessEvents = [&] {
        if (++calls == 2)
            throw std::runtime_error("boom");
    };
    RenameRunResult result = Run();
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(FilesOf(m_tree),
              (QMap<QString, QByteArray> {{"start/New A/One.mp3", "a"}, {"start/B/01.mp3", "b"}}));
    EXPECT_EQ(m_front.Lines(),
              (QStringList {"Error!: Ошибка при переименовании! (#101)", Summary(1, 1)}));

    // Anywhere else (#102): progress closed, no summary.
    ScriptedFrontend other;
    // This frontend throws at its very first call, which falls outside the folder pass: the run is
    // reported as #102 and failed, with no summary, and the rename done before the throw stays.
    other.onProcessEvents = [] { throw std::runtime_error("boom"); };
    // The table is refilled for B alone, whose files the first part left in place; the same state
    // is reused and must have been left not busy.
    FillRenamerTable(m_table, m_tree, {{"start/B", "B", "B", false, {{"01.mp3", "First"}}}});
    result = RenameCheckedRows(m_table, m_tree.Path("start"), m_state, other);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(other.Lines(), QStringList {"Error!: Ошибка при переименовании! (#102)"});
    EXPECT_FALSE(other.progressIsOpen);
    EXPECT_FALSE(m_state.Busy());
    EXPECT_TRUE(m_tree.Exists("start/B/First.mp3"));
}

TEST_F(RenameExecutorTest, AlbumsOfABaseAboveTheStartFolderSweepNothingElseThere)
{
    // The start folder is an album itself whose name spans the level above it.
    m_tree.Folder("Unrelated/Empty");
    m_tree.File("Artist/1999 - Album/01.mp3", "1");
    // The album's Current name spans two levels, so its base is the tree root, above the start
    // folder.
    FillRenamerTable(m_table, m_tree,
                     {{"Artist/1999 - Album", "Artist\\1999 - Album", "Artist - 1999 - Album"}});

    RenameCheckedRows(m_table, m_tree.Path("Artist/1999 - Album"), m_state, m_front);

    EXPECT_EQ(FilesOf(m_tree), (QMap<QString, QByteArray> {{"Artist - 1999 - Album/01.mp3", "1"}}));
    // The unrelated empty folder at that base is left alone, while the emptied "Artist" folder and
    // the staging folder are both gone.
    EXPECT_TRUE(m_tree.Exists("Unrelated/Empty"));
    EXPECT_FALSE(m_tree.Exists("Artist"));
    EXPECT_FALSE(m_tree.Exists("RENAMED ALBUMS"));
}

// --- the Execute command ---

class RenamerExecuteTest : public RenameExecutorTest
{
protected:
    Outcome Execute()
    {
        RenamerExecuteOptions options;
        options.startFolder = m_tree.Path("start");
        // Records each path the command asks about and answers with m_onCd, so a test can see
        // whether and when the CD check happened.
        options.isCdVolume = [this](const QString &path) {
            m_cdAsked << path;
            return m_onCd;
        };
        OperationContext context {m_table, m_state, m_front};
        return RunRenamerExecute(context, options);
    }
    // The silent image-name correction ran after the rename.
    bool CueCorrectionRan() const
    {
        // The image-name correction is recognized by its progress window title.
        return m_front.progressOpened.contains(CueImagesOperationText());
    }

    bool m_onCd = false;
    QStringList m_cdAsked;
};

TEST_F(RenamerExecuteTest, EmptyTableHasNothingToDo)
{
    // Nothing asked and nothing looked at: the window offers the scan.
    EXPECT_EQ(Execute().result, Outcome::NothingToDo);
    EXPECT_TRUE(m_front.Questions().empty());
    EXPECT_TRUE(m_front.progressOpened.isEmpty());
    EXPECT_TRUE(m_cdAsked.isEmpty());
}

TEST_F(RenamerExecuteTest, ConfirmationThenTheCdVolumeRefusal)
{
    m_tree.File("start/A/01.mp3");
    FillRenamerTable(m_table, m_tree, {{"start/A", "A", "B"}});

    // The declined confirmation comes before the CD check, so the check is not made at all.
    m_front.Script(false);
    EXPECT_EQ(Execute().result, Outcome::Declined);
    EXPECT_TRUE(m_cdAsked.isEmpty());

    m_onCd = true;
    m_front.Script(true);
    // After the user confirms, the check is made once on the start folder, and a CD volume refuses
    // the rename with a message and leaves the files alone.
    EXPECT_EQ(Execute().result, Outcome::Refused);
    EXPECT_EQ(m_cdAsked, QStringList {m_tree.Path("start")});
    EXPECT_EQ(m_front.Lines().last(),
              "Внимание!: Переименование невозможно!\r\nСкопируйте альбомы на жёсткий диск.");
    EXPECT_TRUE(m_tree.Exists("start/A/01.mp3"));
    EXPECT_TRUE(m_front.progressOpened.isEmpty());
}

TEST_F(RenamerExecuteTest, CueSheetsFollowRenamedImagesWithoutAQuestion)
{
    m_tree.File("start/A/CDImage.flac", "image");
    m_tree.File("start/A/CDImage.cue", "FILE \"CDImage.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n");
    FillRenamerTable(m_table, m_tree,
                     {{"start/A", "A", "A", false, {{"CDImage.flac", "Artist - Album"}}}});
    // The scan's CUE count says there are sheets to follow the renamed images.
    m_state.SetCueCount(1);

    m_front.Script(true);
    const Outcome outcome = Execute();

    EXPECT_TRUE(CueCorrectionRan());
    EXPECT_EQ(outcome.result, Outcome::Done);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_EQ(m_state.CueCount(), 0);
    // The sheet's FILE line now names the renamed image; the correction asked no question of its
    // own, and the CUE count is back to 0.
    EXPECT_EQ(m_tree.Read("start/A/CDImage.cue"),
              "FILE \"Artist - Album.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n");
    EXPECT_EQ(m_front.Questions().size(), 1u); // the confirmation only
    EXPECT_EQ(m_front.Lines().last(),
              "Информация!: Выполнено!\r\nОбработаны  CUE-файлы в 1 альбомах");

    // Without CUE sheets seen by the scan nothing follows.
    FillRenamerTable(m_table, m_tree,
                     {{"start/A", "A", "A", false, {{"Artist - Album.flac", "Other"}}}});
    m_front.Script(true);
    m_front.progressOpened.clear();
    Execute();
    EXPECT_FALSE(CueCorrectionRan());
    EXPECT_EQ(m_tree.Read("start/A/CDImage.cue"),
              "FILE \"Artist - Album.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n");
}

} // namespace

// Whether the start folder holds an album other than the one that would take
// it along; the scan asks it once for the whole tree and answers each album
// from the two folders it found.
TEST(HoldsOtherAlbum, OneLookOverTheTreeAnswersEveryAlbum)
{
    const struct
    {
        const char *name;
        QStringList files; // under the start folder
        const char *album; // relative to it; "" is the start folder itself
        bool holdsOther;
    } cases[] = {
        {"the album alone", {"a.flac"}, "", false},
        {"the album beneath, nothing else", {"Sub/01.mp3", "Sub/cover.jpg"}, "Sub", false},
        {"a second album beside it", {"A/01.mp3", "B/01.mp3"}, "A", true},
        {"a disc folder inside the album", {"01.mp3", "CD2/01.mp3"}, "", true},
        {"a sheet alone counts", {"A/01.mp3", "B/disc.cue"}, "A", true},
        {"only covers elsewhere", {"A/01.mp3", "B/front.jpg"}, "A", false},
        {"many albums", {"1/a.ogg", "2/a.ogg", "3/a.ogg", "4/a.ogg"}, "3", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        for (const QString &file : c.files)
            tree.File("start/" + file, "x");
        const QString start = tree.Path("start");
        // The album path is given with native separators, as the scan would pass it.
        const QString album = QDir::toNativeSeparators(
            QString(c.album).isEmpty() ? start : start + "/" + c.album);
        EXPECT_EQ(HoldsOtherAlbum(start, album), c.holdsOther);
        // The single look over the tree yields at most two folders, and answering from them must
        // agree with the direct check for every case.
        const QStringList found = FoldersHoldingAlbums(start);
        EXPECT_LE(found.size(), 2);
        // Here the album path carries a trailing separator.
        EXPECT_EQ(HoldsOtherAlbumAmong(found, album + QDir::separator()), c.holdsOther);
    }
}
