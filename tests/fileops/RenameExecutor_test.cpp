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

struct TrackSpec
{
    QString file;    // relative to the album folder
    QString newName; // New name cell
    bool ticked = true;
};

struct AlbumSpec
{
    QString folder;      // relative to the tree root
    QString currentName; // Current name cell (levels joined by "\")
    QString newName;     // New name cell
    bool ticked = true;
    std::vector<TrackSpec> tracks = {};
};

// Fills the table the way the Renamer scan does: album row (grey, icon 0),
// its track rows, a separator between albums, the album node, panel 0.
void FillRenamerTable(AlbumTable &table, const TempTree &tree, const std::vector<AlbumSpec> &albums)
{
    table.SetupColumns(TableMode::Renamer);
    int rows = 1;
    for (const AlbumSpec &a : albums)
        rows += 1 + int(a.tracks.size());
    rows += int(albums.size()) - 1;
    table.SetRowCount(std::max(rows, 2));
    int row = 1;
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
        table.SetCell(RenamerCol::Path, albumRow, tree.path(a.folder));
        status(albumRow, a.currentName, a.newName);
        table.AddCheckBox(albumRow, a.ticked);
        for (const TrackSpec &t : a.tracks) {
            const QFileInfo info(t.file);
            table.SetIcon(RenamerCol::Type, row, TableIcons::Track);
            table.SetCell(RenamerCol::CurrentName, row, info.completeBaseName());
            table.SetCell(RenamerCol::Type, row, "." + info.suffix());
            table.SetCell(RenamerCol::NewName, row, t.newName);
            table.SetCell(RenamerCol::Path, row, tree.path(a.folder + "/" + t.file));
            status(row, info.completeBaseName(), t.newName);
            table.AddCheckBox(row, t.ticked);
            ++row;
        }
        EXPECT_TRUE(table.AddNode(albumRow, 1 + int(a.tracks.size())));
        if (i + 1 < albums.size())
            table.MakeSeparator(row++);
    }
    table.SetStatusPanel(0, QString::number(albums.size()));
}

class RenameExecutorTest : public ::testing::Test
{
protected:
    RenameRunResult Run() { return RenameCheckedRows(table, tree.path("start"), state, front); }
    QString Status(int row) const { return table.cell(RenamerCol::Status, row); }
    CellColor StatusColor(int row) const { return table.background(RenamerCol::Status, row); }
    QString Summary(int folders, int files) const
    {
        return QStringLiteral("Внимание!: Переименовано папок - %1\r\nПереименовано треков - %2")
            .arg(folders)
            .arg(files);
    }

    TempTree tree;
    AlbumTable table;
    OperationState state;
    ScriptedFrontend front;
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
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        TempTree tree;
        const QString path = tree.file(QStringLiteral("a/") + c.file, c.file);
        tree.file("a/taken.mp3", "other");
        tree.file("a/~blocked.mp3", "a leftover temporary");
        EXPECT_EQ(RenameFileRow(path, QString::fromUtf8(c.newName)), c.status);
        EXPECT_EQ(tree.read(QStringLiteral("a/") + c.expectedFile), QByteArray(c.file));
        EXPECT_EQ(tree.read("a/taken.mp3"), "other");
        EXPECT_EQ(tree.read("a/~blocked.mp3"), "a leftover temporary");
        EXPECT_EQ(tree.names("a").size(), 3);
    }
}

TEST_F(RenameExecutorTest, RenamesTickedFileRowsOnlyAndReportsEach)
{
    tree.file("start/Album/01.mp3", "1");
    tree.file("start/Album/02.mp3", "2");
    tree.file("start/Album/03.mp3", "3");
    tree.file("start/Album/Taken.mp3", "t");
    FillRenamerTable(table, tree,
                     {{"start/Album",
                       "Album",
                       "Album",
                       false,
                       {{"01.mp3", "One"},
                        {"02.mp3", "Two", false},
                        {"03.mp3", "Taken"},
                        {"gone.mp3", "Gone"}}}});

    const RenameRunResult result = Run();

    EXPECT_EQ(tree.names("start/Album"),
              (QStringList {"02.mp3", "03.mp3", "One.mp3", "Taken.mp3"}));
    EXPECT_EQ(result.renamedFiles, 1);
    EXPECT_EQ(result.renamedFolders, 0);
    EXPECT_EQ(Status(2), "Renamed");
    EXPECT_EQ(StatusColor(2), RenameColors::Renamed);
    EXPECT_FALSE(table.isChecked(2));
    EXPECT_EQ(Status(3), "Need rename!"); // not ticked: untouched
    EXPECT_EQ(Status(4), "File exists!");
    EXPECT_EQ(StatusColor(4), RenameColors::Failed);
    EXPECT_TRUE(table.isChecked(4));      // failed rows keep their box
    EXPECT_EQ(Status(5), "Need rename!"); // its file is gone: skipped without status
    // The executor leaves Path and name cells alone.
    EXPECT_EQ(table.cell(RenamerCol::Path, 2), tree.path("start/Album/01.mp3"));
    EXPECT_EQ(front.lines(), QStringList {Summary(0, 1)});
    EXPECT_EQ(front.progressOpened, QStringList {"Переименование папок и файлов..."});
    EXPECT_FALSE(front.progressIsOpen);
    EXPECT_FALSE(state.busy());
}

// --- album rows ---

TEST_F(RenameExecutorTest, AlbumsMoveToNestedNamesAndLeaveNoEmptyFolderBehind)
{
    tree.file("start/Artist/1999 - Album/01.mp3", "a1");
    tree.file("start/Artist/1999 - Album/Scans/front.jpg", "front");
    tree.file("start/Other - 2001 - Live/01.mp3", "b1");
    tree.folder("start/Some/Empty/Folder");
    tree.file("start/RENAMED ALBUMS/Left - 1990 - Over/01.mp3", "left over"); // earlier run
    FillRenamerTable(table, tree,
                     {{"start/Artist/1999 - Album",
                       "Artist\\1999 - Album",
                       "Artist - 1999 - Album",
                       true,
                       {{"01.mp3", "01 - Song"}}},
                      {"start/Other - 2001 - Live", "Other - 2001 - Live", "Other\\2001 - Live"}});

    const RenameRunResult result = Run();

    EXPECT_EQ(FilesOf(tree),
              (QMap<QString, QByteArray> {
                  {"start/Artist - 1999 - Album/01 - Song.mp3", "a1"},
                  {"start/Artist - 1999 - Album/Scans/front.jpg", "front"},
                  {"start/Other/2001 - Live/01.mp3", "b1"},
                  {"start/Left - 1990 - Over/01.mp3", "left over"},
              }));
    // Emptied parents, empty folders elsewhere and the staging folder are gone.
    EXPECT_EQ(
        FoldersOf(tree),
        (QStringList {"start", "start/Artist - 1999 - Album", "start/Artist - 1999 - Album/Scans",
                      "start/Left - 1990 - Over", "start/Other", "start/Other/2001 - Live"}));
    EXPECT_EQ(result.renamedFolders, 2);
    EXPECT_EQ(result.renamedFiles, 1);
    EXPECT_EQ(Status(1), "Renamed");
    EXPECT_EQ(Status(4), "Renamed");
    EXPECT_FALSE(table.isChecked(1));
    EXPECT_FALSE(table.isChecked(4));
    EXPECT_FALSE(table.isCollapsed(1)); // shown expanded again
    EXPECT_EQ(front.lines(), QStringList {Summary(2, 1)});
}

TEST_F(RenameExecutorTest, TwoAlbumsSwapTheirNames)
{
    tree.file("start/A/a.mp3", "from A");
    tree.file("start/B/b.mp3", "from B");
    FillRenamerTable(table, tree, {{"start/A", "A", "B"}, {"start/B", "B", "A"}});

    Run();

    EXPECT_EQ(
        FilesOf(tree),
        (QMap<QString, QByteArray> {{"start/B/a.mp3", "from A"}, {"start/A/b.mp3", "from B"}}));
    EXPECT_EQ(Status(1), "Renamed");
    EXPECT_EQ(Status(3), "Renamed");
}

TEST_F(RenameExecutorTest, AlbumsMergedIntoOneFolderKeepEveryFile)
{
    tree.file("start/Live 1/01.mp3", "l1 track");
    tree.file("start/Live 1/cover.jpg", "l1 cover");
    tree.file("start/Live 2/02.mp3", "l2 track");
    tree.file("start/Live 2/cover.jpg", "l2 cover");
    // An album that meets an existing folder of its new name when going up.
    tree.file("start/Artist/Best/cover.jpg", "old cover");
    tree.file("start/Best/cover.jpg", "best cover");
    FillRenamerTable(table, tree,
                     {{"start/Best", "Best", "Artist\\Best"},
                      {"start/Live 1", "Live 1", "Live"},
                      {"start/Live 2", "Live 2", "Live"}});

    const RenameRunResult result = Run();

    EXPECT_EQ(FilesOf(tree),
              (QMap<QString, QByteArray> {
                  {"start/Artist/Best/cover.jpg", "old cover"},
                  {"start/Artist/Best/Копия cover.jpg", "best cover"},
                  {"start/Live/01.mp3", "l1 track"},
                  {"start/Live/02.mp3", "l2 track"},
                  {"start/Live/cover.jpg", "l1 cover"},
                  {"start/Live/Копия cover.jpg", "l2 cover"},
              }));
    EXPECT_EQ(Status(1), "Renamed (1 kept as copies)");
    EXPECT_EQ(Status(3), "Renamed");
    EXPECT_EQ(Status(5), "Renamed (1 kept as copies)");
    EXPECT_EQ(result.keptAsCopies, 2);
    EXPECT_EQ(
        front.lines(),
        QStringList {Summary(3, 0) + "\r\nСовпадения имён: сохранено под именами «Копия ...» - 2"});
}

TEST_F(RenameExecutorTest, AlbumRowsThatCannotBePlacedSafelyAreRefused)
{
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
            tree.folder(c.folder);
        else
            tree.file(QString(c.folder) + "/01.mp3", c.folder);
        albums.push_back({c.folder, c.currentName, c.newName});
    }
    FillRenamerTable(table, tree, albums);
    const QMap<QString, QByteArray> before = FilesOf(tree);

    const RenameRunResult result = Run();

    EXPECT_EQ(FilesOf(tree), before);
    EXPECT_EQ(QDir(tree.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList {"start"});
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int row = 1 + 2 * int(i);
        SCOPED_TRACE(cases[i].newName);
        EXPECT_EQ(Status(row), cases[i].status);
        EXPECT_EQ(StatusColor(row), RenameColors::Failed);
        EXPECT_TRUE(table.isChecked(row));
    }
    EXPECT_EQ(result.renamedFolders, 0);
    EXPECT_FALSE(tree.exists("start/RENAMED ALBUMS"));
}

TEST_F(RenameExecutorTest, TickedRowsThatTheScanRefusesAreRefusedAgain)
{
    // The start folder is an album and holds another one; the other album's
    // new names say nothing. The user ticked every row all the same.
    tree.file("start/own.mp3", "own");
    tree.file("start/Sub/01.mp3", "one");
    tree.file("start/Sub/02.mp3", "two");
    tree.file("start/Sub/03.mp3", "three");
    FillRenamerTable(table, tree,
                     {{"start", "start", "Solo - 1990 - Home", true, {{"own.mp3", "01 - Own"}}},
                      {"start/Sub",
                       "Sub",
                       "-  -",
                       true,
                       {{"01.mp3", ""}, {"02.mp3", " - "}, {"03.mp3", "..."}}}});

    const RenameRunResult result = Run();

    // The file row stays in its folder and is renamed; nothing leaves start.
    EXPECT_EQ(FilesOf(tree),
              (QMap<QString, QByteArray> {{"start/01 - Own.mp3", "own"},
                                          {"start/Sub/01.mp3", "one"},
                                          {"start/Sub/02.mp3", "two"},
                                          {"start/Sub/03.mp3", "three"}}));
    EXPECT_EQ(QDir(tree.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList {"start"});
    EXPECT_EQ(Status(2), "Renamed");
    for (const int row : {1, 4, 5, 6, 7}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Status(row), "ERROR!");
        EXPECT_EQ(StatusColor(row), RenameColors::Failed);
        EXPECT_TRUE(table.isChecked(row));
    }
    EXPECT_EQ(result.renamedFolders, 0);
    EXPECT_EQ(result.renamedFiles, 1);
}

TEST_F(RenameExecutorTest, BaseFolderIsTheFolderAboveTheNamedLevels)
{
    // The album's name also occurs higher up in its path.
    tree.file("start/Rock/Rock/01.mp3", "inner");
    FillRenamerTable(table, tree, {{"start/Rock/Rock", "Rock", "Rock - Live"}});

    Run();

    EXPECT_EQ(FilesOf(tree),
              (QMap<QString, QByteArray> {{"start/Rock/Rock - Live/01.mp3", "inner"}}));
}

TEST_F(RenameExecutorTest, HostileArtistNeverMovesAnythingOutOfTheStartFolder)
{
    // Artist ".." from a tag, through the template "%B\%Y - %A".
    tree.file("start/Album/01.mp3", "x");
    tree.file("start/Album/02.mp3", "y");
    tree.file("start/B/01.mp3", "z");
    FillRenamerTable(table, tree,
                     {{"start/Album",
                       "Album",
                       "..\\1999 - Album",
                       true,
                       {{"01.mp3", "..\\..\\01"}, {"02.mp3", "../02"}}},
                      {"start/B", "B", "..", true}});

    Run();

    EXPECT_EQ(FilesOf(tree),
              (QMap<QString, QByteArray> {{"start/Album/.._.._01.mp3", "x"},
                                          {"start/Album/.._02.mp3", "y"},
                                          {"start/B/01.mp3", "z"}}));
    EXPECT_EQ(Status(1), "ERROR_2!");
    EXPECT_EQ(Status(5), "ERROR_2!");
}

TEST_F(RenameExecutorTest, LinksAreMovedAsLinksAndLinkedAlbumsRefused)
{
    tree.file("outside/precious.flac", "precious");
    tree.file("start/Album/01.mp3", "1");
    ASSERT_TRUE(QFile::link(tree.path("outside"), tree.path("start/Album/Extras")));
    ASSERT_TRUE(QFile::link(tree.path("outside"), tree.path("start/Linked")));
    FillRenamerTable(table, tree,
                     {{"start/Album", "Album", "New"}, {"start/Linked", "Linked", "X"}});

    Run();

    EXPECT_TRUE(IsSymbolicLink(tree.path("start/New/Extras")));
    EXPECT_EQ(tree.read("start/New/01.mp3"), "1");
    EXPECT_EQ(tree.names("outside"), QStringList {"precious.flac"});
    EXPECT_EQ(Status(1), "Renamed");
    EXPECT_EQ(Status(3), "ERROR!");
    EXPECT_TRUE(IsSymbolicLink(tree.path("start/Linked")));
}

// --- the run as a whole ---

TEST_F(RenameExecutorTest, NothingToDoShowsOnlyTheMessage)
{
    tree.file("start/A/01.mp3");
    FillRenamerTable(table, tree, {{"start/A", "A", "B", false, {{"01.mp3", "One", false}}}});

    EXPECT_FALSE(Run().ran);
    EXPECT_EQ(front.lines(), QStringList {"Внимание!: Нет отмеченных для переименования позиций!"});
    EXPECT_EQ(front.messages().front().icon, MessageIcon::Warning);
    EXPECT_TRUE(front.progressOpened.isEmpty());

    // No album count in the status bar: silently nothing.
    table.SetStatusPanel(0, "0");
    table.CheckAllAlbums();
    EXPECT_FALSE(Run().ran);
    EXPECT_EQ(front.entries().size(), 1u);
    EXPECT_TRUE(tree.exists("start/A/01.mp3"));
}

TEST_F(RenameExecutorTest, StopEndsBothPassesButStagedAlbumsStillGoUp)
{
    tree.file("start/A/01.mp3", "a");
    tree.file("start/A/02.mp3", "b");
    tree.file("start/B/01.mp3", "c");
    tree.file("start/C/01.mp3", "d");
    FillRenamerTable(table, tree,
                     {{"start/A", "A", "A", false, {{"01.mp3", "One"}, {"02.mp3", "Two"}}},
                      {"start/B", "B", "New B"},
                      {"start/C", "C", "New C"}});

    // Stop after the first file: nothing more in either pass.
    front.onProcessEvents = [&] { state.requestStop(); };
    RenameRunResult result = Run();
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(tree.names("start/A"), (QStringList {"02.mp3", "One.mp3"}));
    EXPECT_TRUE(tree.exists("start/B/01.mp3"));
    EXPECT_EQ(front.lines(), QStringList {Summary(0, 1)});

    // Stop after the first album: it is still moved up from the staging folder.
    int calls = 0;
    front.onProcessEvents = [&] {
        if (++calls == 2)
            state.requestStop();
    };
    result = Run();
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(FilesOf(tree),
              (QMap<QString, QByteArray> {{"start/A/One.mp3", "a"},
                                          {"start/A/Two.mp3", "b"},
                                          {"start/New B/01.mp3", "c"},
                                          {"start/C/01.mp3", "d"}}));
    EXPECT_FALSE(tree.exists("start/RENAMED ALBUMS"));
    EXPECT_EQ(Status(5), "Renamed");
    EXPECT_EQ(Status(7), "Need rename!");
}

TEST_F(RenameExecutorTest, UnexpectedErrorsEndTheRunWithTheirBoxes)
{
    tree.file("start/A/01.mp3", "a");
    tree.file("start/B/01.mp3", "b");
    FillRenamerTable(
        table, tree,
        {{"start/A", "A", "New A", true, {{"01.mp3", "One"}}}, {"start/B", "B", "New B"}});

    // During the folder pass (#101): the run ends as a stop does, the staged
    // album still goes up, the summary follows.
    int calls = 0;
    front.onProcessEvents = [&] {
        if (++calls == 2)
            throw std::runtime_error("boom");
    };
    RenameRunResult result = Run();
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(FilesOf(tree),
              (QMap<QString, QByteArray> {{"start/New A/One.mp3", "a"}, {"start/B/01.mp3", "b"}}));
    EXPECT_EQ(front.lines(),
              (QStringList {"Error!: Ошибка при переименовании! (#101)", Summary(1, 1)}));

    // Anywhere else (#102): progress closed, no summary.
    ScriptedFrontend other;
    other.onProcessEvents = [] { throw std::runtime_error("boom"); };
    FillRenamerTable(table, tree, {{"start/B", "B", "B", false, {{"01.mp3", "First"}}}});
    result = RenameCheckedRows(table, tree.path("start"), state, other);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(other.lines(), QStringList {"Error!: Ошибка при переименовании! (#102)"});
    EXPECT_FALSE(other.progressIsOpen);
    EXPECT_FALSE(state.busy());
    EXPECT_TRUE(tree.exists("start/B/First.mp3"));
}

TEST_F(RenameExecutorTest, AlbumsOfABaseAboveTheStartFolderSweepNothingElseThere)
{
    // The start folder is an album itself whose name spans the level above it.
    tree.folder("Unrelated/Empty");
    tree.file("Artist/1999 - Album/01.mp3", "1");
    FillRenamerTable(table, tree,
                     {{"Artist/1999 - Album", "Artist\\1999 - Album", "Artist - 1999 - Album"}});

    RenameCheckedRows(table, tree.path("Artist/1999 - Album"), state, front);

    EXPECT_EQ(FilesOf(tree), (QMap<QString, QByteArray> {{"Artist - 1999 - Album/01.mp3", "1"}}));
    EXPECT_TRUE(tree.exists("Unrelated/Empty"));
    EXPECT_FALSE(tree.exists("Artist"));
    EXPECT_FALSE(tree.exists("RENAMED ALBUMS"));
}

// --- the Execute command ---

class RenamerExecuteTest : public RenameExecutorTest
{
protected:
    Outcome Execute()
    {
        RenamerExecuteOptions options;
        options.startFolder = tree.path("start");
        options.isCdVolume = [this](const QString &path) {
            cdAsked << path;
            return onCd;
        };
        OperationContext context {table, state, front};
        return RunRenamerExecute(context, options);
    }
    // The silent image-name correction ran after the rename.
    bool CueCorrectionRan() const
    {
        return front.progressOpened.contains(CueImagesOperationText());
    }

    bool onCd = false;
    QStringList cdAsked;
};

TEST_F(RenamerExecuteTest, EmptyTableHasNothingToDo)
{
    // Nothing asked and nothing looked at: the window offers the scan.
    EXPECT_EQ(Execute().result, Outcome::NothingToDo);
    EXPECT_TRUE(front.questions().empty());
    EXPECT_TRUE(front.progressOpened.isEmpty());
    EXPECT_TRUE(cdAsked.isEmpty());
}

TEST_F(RenamerExecuteTest, ConfirmationThenTheCdVolumeRefusal)
{
    tree.file("start/A/01.mp3");
    FillRenamerTable(table, tree, {{"start/A", "A", "B"}});

    front.script(false);
    EXPECT_EQ(Execute().result, Outcome::Declined);
    EXPECT_TRUE(cdAsked.isEmpty());

    onCd = true;
    front.script(true);
    EXPECT_EQ(Execute().result, Outcome::Refused);
    EXPECT_EQ(cdAsked, QStringList {tree.path("start")});
    EXPECT_EQ(front.lines().last(),
              "Внимание!: Переименование невозможно!\r\nСкопируйте альбомы на жёсткий диск.");
    EXPECT_TRUE(tree.exists("start/A/01.mp3"));
    EXPECT_TRUE(front.progressOpened.isEmpty());
}

TEST_F(RenamerExecuteTest, CueSheetsFollowRenamedImagesWithoutAQuestion)
{
    tree.file("start/A/CDImage.flac", "image");
    tree.file("start/A/CDImage.cue", "FILE \"CDImage.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n");
    FillRenamerTable(table, tree,
                     {{"start/A", "A", "A", false, {{"CDImage.flac", "Artist - Album"}}}});
    state.setCueCount(1);

    front.script(true);
    const Outcome outcome = Execute();

    EXPECT_TRUE(CueCorrectionRan());
    EXPECT_EQ(outcome.result, Outcome::Done);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_EQ(state.cueCount(), 0);
    EXPECT_EQ(tree.read("start/A/CDImage.cue"),
              "FILE \"Artist - Album.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n");
    EXPECT_EQ(front.questions().size(), 1u); // the confirmation only
    EXPECT_EQ(front.lines().last(),
              "Информация!: Выполнено!\r\nОбработаны  CUE-файлы в 1 альбомах");

    // Without CUE sheets seen by the scan nothing follows.
    FillRenamerTable(table, tree,
                     {{"start/A", "A", "A", false, {{"Artist - Album.flac", "Other"}}}});
    front.script(true);
    front.progressOpened.clear();
    Execute();
    EXPECT_FALSE(CueCorrectionRan());
    EXPECT_EQ(tree.read("start/A/CDImage.cue"),
              "FILE \"Artist - Album.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n");
}

} // namespace
