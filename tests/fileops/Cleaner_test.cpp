// The Cleaner: the breadth-first search with its masks and skipped names, the
// rows it fills, and the deletion with its statuses, the trash and the removal
// of emptied folders.

#include "core/AlbumTable.h"
#include "core/OperationFrame.h"
#include "fileops/Cleaner.h"
#include "fileops/CleanerSearch.h"
#include "naming/ChoiceList.h"
#include "support/NamingTestPrint.h"
#include "support/TempTree.h"
#include "support/ScriptedFrontend.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace cq;
using cq::test::ScriptedFrontend;
using cq::test::TempTree;

namespace {

// Calls the cleaner functions directly. A search fills m_table, and Delete then works through the
// ticked rows of that same table. m_front records messages, questions and progress titles, and
// plays back scripted answers.
class CleanerTest : public ::testing::Test
{
protected:
    // Builds options with blank-folder removal and the trash off and sizes in bytes, so a test
    // switches those on only where it checks them.
    CleanerOptions Options(QStringList find, QStringList keep = {}, bool andExcluded = false)
    {
        CleanerOptions o;
        o.findMasks = std::move(find);
        o.keepMasks = std::move(keep);
        o.andExcluded = andExcluded;
        o.findBlankFolders = false;
        o.delToRecycle = false;
        o.sizeInBytes = true;
        return o;
    }
    int Search(const CleanerOptions &options) { return SearchIn(m_tree.Root(), options); }
    // The files a search under start found; -1 when it searched nothing.
    int SearchIn(const QString &start, CleanerOptions options)
    {
        options.startFolder = start;
        return Found(SearchGarbageFiles(m_context, options));
    }
    int ScanCommand(CleanerOptions options)
    {
        options.startFolder = m_tree.Root();
        return Found(RunCleanerScan(m_context, options));
    }
    // Refused and Declined both map to -1, so a test can tell "never searched" apart from
    // "searched and found 0". Any other result returns the done count.
    static int Found(const Outcome &outcome)
    {
        const bool searched = outcome.result != Outcome::Refused
            && outcome.result != Outcome::Declined;
        return searched ? outcome.done : -1;
    }
    // false when the stop request ended the deletion.
    bool Delete(const QString &start, CleanerOptions options)
    {
        options.startFolder = start;
        // Every result except Stopped counts as true, including runs where rows ended in Error or
        // Not Found.
        return DeleteCheckedFiles(m_context, options).result != Outcome::Stopped;
    }
    // The File cells of rows 1.. in table order.
    QStringList Files() const
    {
        QStringList out;
        // Row 0 holds no file: four found files give a RowCount of 5.
        for (int row = 1; row <= m_table.LastRow(); ++row)
            out << m_table.Cell(CleanerCol::File, row);
        return out;
    }
    // Returns the first row whose File cell equals file, or -1. The tests give each file a
    // distinct name, so the first match is the only one.
    int RowOf(const QString &file) const
    {
        for (int row = 1; row <= m_table.LastRow(); ++row)
            if (m_table.Cell(CleanerCol::File, row) == file)
                return row;
        return -1;
    }

    TempTree m_tree;
    AlbumTable m_table;
    OperationState m_state;
    ScriptedFrontend m_front;
    // Built from the three members above. They are declared before it, so they exist when it is
    // constructed.
    OperationContext m_context {m_table, m_state, m_front};
};

TEST_F(CleanerTest, FindAndKeepMasks)
{
    m_tree.File("a.mp3");
    m_tree.File("b.txt");
    m_tree.File("Sub/C.MP3");
    m_tree.File("Sub/d.jpg");
    m_tree.File("Sub/e.log");
    struct Case
    {
        QStringList find, keep;
        bool andExcluded;
        QStringList expected; // sorted
    } const cases[] = {
        {{"*.*"}, {"*.mp3"}, true, {"b.txt", "d.jpg", "e.log"}},
        {{"*.*"}, {"*.mp3"}, false, {"C.MP3", "a.mp3", "b.txt", "d.jpg", "e.log"}},
        {{"*.[jt]?[gt]"}, {}, false, {"b.txt", "d.jpg"}},
        {{"?.log", "*.TXT"}, {"b*"}, true, {"e.log"}},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(Search(Options(c.find, c.keep, c.andExcluded)), c.expected.size())
            << c.find.join(',').toStdString();
        // Sorted because the rows come out in the table's own order, not the order of the expected
        // list.
        QStringList got = Files();
        got.sort();
        EXPECT_EQ(got, c.expected) << c.find.join(',').toStdString();
    }
}

TEST_F(CleanerTest, SkippedFoldersAndLowerCaseRecycler)
{
    // Only the exact-case names are skipped, at any depth: "RECYCLER" at the top and "System
    // Volume Information" under Deep. The lower-case "recycler" and "system volume information"
    // are searched.
    m_tree.File("RECYCLER/x1.txt");
    m_tree.File("Deep/System Volume Information/x2.txt");
    m_tree.File("Deep/recycler/x3.txt");
    m_tree.File("Deep/x4.txt");
    m_tree.File("system volume information/x5.txt");
    // Folders match "*" too but make no rows.
    ASSERT_EQ(Search(Options({"*"})), 3);
    QStringList got = Files();
    got.sort();
    EXPECT_EQ(got, QStringList({"x3.txt", "x4.txt", "x5.txt"}));
}

TEST_F(CleanerTest, BreadthFirstOrderAndFolderEntries)
{
    m_tree.File("top.txt");
    m_tree.File("A/a.txt");
    m_tree.File("A/Deeper/deep.txt");
    m_tree.File("B/b.txt");
    QStringList names;
    QStringList folders;
    // The callback gets every entry, folders included. e.folder ends in the separator, so folder +
    // name is the entry's full path.
    ASSERT_TRUE(SearchFiles(m_tree.Root(), {"*"}, {}, [&](const FoundEntry &e) {
        (e.isFolder ? folders : names) << e.name;
        EXPECT_TRUE(e.folder.endsWith(QDir::separator()));
        EXPECT_TRUE(QFileInfo::exists(e.folder + e.name));
    }));
    ASSERT_EQ(names.size(), 4);
    // The root level is read before any sub-folder, so top.txt comes first.
    EXPECT_EQ(names.front(), "top.txt");
    EXPECT_EQ(names.back(), "deep.txt"); // a level deeper comes after every folder above
    folders.sort();
    EXPECT_EQ(folders, QStringList({"A", "B", "Deeper"}));
}

TEST_F(CleanerTest, LinkToAFolderIsAnEntryNotEntered)
{
    TempTree outside;
    outside.File("precious.txt", "keep");
    m_tree.File("own.txt");
    // Link points at a folder outside the tree. The search must report it as one entry and not
    // descend into it.
    ASSERT_EQ(::symlink(QFile::encodeName(outside.Root()).constData(),
                        QFile::encodeName(m_tree.Path("Link")).constData()),
              0);
    // Two rows: own.txt and Link. precious.txt is not listed because the link is not followed.
    ASSERT_EQ(Search(Options({"*"})), 2);
    const int row = RowOf("Link");
    ASSERT_GT(row, 0);
    EXPECT_EQ(RowOf("precious.txt"), -1);

    // Deleting the Link row removes the link alone; the file in the target folder keeps its
    // content.
    ASSERT_TRUE(Delete(m_tree.Root(), Options({"*"})));
    EXPECT_EQ(m_table.Cell(CleanerCol::Status, row), "Deleted");
    EXPECT_FALSE(QFileInfo(m_tree.Path("Link")).isSymLink());
    EXPECT_EQ(outside.Read("precious.txt"), "keep");
}

TEST(CleanerText, SizeTexts)
{
    struct Case
    {
        qint64 size;
        const char *text;
    } const cases[] = {
        {0, "0 bytes"},
        {1024, "1024 bytes"},
        {1025, "1,00 Kb"},
        {1536, "1,50 Kb"},
        {1048576, "1024,00 Kb"},
        {1048577, "1,00 Mb"},
        {1073741824, "1024,00 Mb"},
        {1073741825, "1,00 Gb"},
        {3221225472LL, "3,00 Gb"}, // beyond 32 bits
    };
    for (const Case &c : cases)
        EXPECT_EQ(CleanerSizeText(c.size, false), QString::fromUtf8(c.text)) << c.size;
    // With the second argument true the bare byte count is printed, 64 bits wide.
    EXPECT_EQ(CleanerSizeText(3221225472LL, true), "3221225472");
    EXPECT_EQ(CleanerSizeText(1536, true), "1536");
}

TEST(CleanerText, AttributeAndDateTexts)
{
    FileAttributes a;
    a.archive = true;
    // Tokens come in the order -h -ro -s -a, separated by spaces. With only the archive flag set
    // the text keeps a leading space.
    EXPECT_EQ(CleanerAttributeText(a), " -a");
    a.hidden = a.readOnly = true;
    EXPECT_EQ(CleanerAttributeText(a), "-h -ro -a");
    a.archive = false;
    EXPECT_EQ(CleanerAttributeText(a), "-h -ro");
    a.system = true;
    a.archive = true;
    EXPECT_EQ(CleanerAttributeText(a), "-h -ro -s -a");

    // Day/month/year without leading zeros. An invalid date gives an empty text.
    EXPECT_EQ(CleanerDateText(QDate(2007, 3, 5)), "5/3/2007");
    EXPECT_EQ(CleanerDateText(QDate(1999, 12, 31)), "31/12/1999");
    EXPECT_EQ(CleanerDateText(QDate()), "");
}

TEST_F(CleanerTest, RowsHoldTheFoundFiles)
{
    m_tree.File("Album/Cover.JPG", QByteArray(1536, 'x'));
    m_tree.File("Album/.hidden.txt", "abc");
    m_tree.File("Album/plain.log");
    m_tree.File("Album/b.txt");
    // The leading dot makes .hidden.txt count as hidden, and mode 0444 makes it read-only. With
    // archive, that gives "-h -ro -a".
    ASSERT_EQ(::chmod(QFile::encodeName(m_tree.Path("Album/.hidden.txt")).constData(), 0444), 0);

    CleanerOptions options = Options({"*.*"});
    options.sizeInBytes = false;
    ASSERT_EQ(Search(options), 4);
    EXPECT_EQ(m_table.Mode(), TableMode::Cleaner);
    EXPECT_EQ(m_table.RowCount(), 5); // no empty row left at the end
    // Status panel 0 holds the number of files found.
    EXPECT_EQ(m_table.StatusPanel(0), "4");

    // Sorted by Type.
    QStringList types;
    for (int row = 1; row <= 4; ++row)
        types << m_table.Cell(CleanerCol::Type, row);
    // The Type column holds the lower-cased extension (.JPG becomes .jpg), and rows are sorted by
    // it.
    EXPECT_EQ(types, QStringList({".jpg", ".log", ".txt", ".txt"}));

    const int cover = RowOf("Cover.JPG");
    ASSERT_GT(cover, 0);
    // New rows start ticked, with their icon in the File column.
    EXPECT_TRUE(m_table.IsChecked(cover));
    EXPECT_EQ(m_table.Icon(cover), TableIcons::Cue);
    EXPECT_EQ(m_table.IconColumn(cover), CleanerCol::File);
    EXPECT_EQ(m_table.Cell(CleanerCol::Size, cover), "1,50 Kb");
    EXPECT_EQ(m_table.Cell(CleanerCol::Attributes, cover), " -a");
    // The files were just written, so their date is today's.
    EXPECT_EQ(m_table.Cell(CleanerCol::Date, cover), CleanerDateText(QDate::currentDate()));
    EXPECT_EQ(m_table.Cell(CleanerCol::Status, cover), "");
    EXPECT_EQ(m_table.Cell(CleanerCol::Path, cover), m_tree.Path("Album") + QDir::separator());

    const int hidden = RowOf(".hidden.txt");
    ASSERT_GT(hidden, 0);
    EXPECT_EQ(m_table.Cell(CleanerCol::Attributes, hidden), "-h -ro -a");
    EXPECT_EQ(m_table.Cell(CleanerCol::Size, hidden), "3 bytes");
}

TEST_F(CleanerTest, RelativeStartFolderGivesFullPaths)
{
    m_tree.File("Sub/a.tmp");
    // The relative "Sub" resolves against the current directory at search time. The directory is
    // restored before the assertion, so a failing assertion cannot leave the process inside the
    // tree.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_tree.Root()));
    const int found = SearchIn("Sub", Options({"*.tmp"}));
    QDir::setCurrent(saved);
    ASSERT_EQ(found, 1);
    EXPECT_EQ(m_table.Cell(CleanerCol::Path, 1), m_tree.Path("Sub") + QDir::separator());
}

TEST_F(CleanerTest, LargeFileSize)
{
    const QString big = m_tree.File("big.iso");
    QFile f(big);
    // resize makes a 3 GiB file without writing its data on file systems that allow sparse files.
    // The size column must hold the whole 64-bit count.
    ASSERT_TRUE(f.resize(3221225472LL)); // sparse
    ASSERT_EQ(Search(Options({"*.iso"})), 1);
    EXPECT_EQ(m_table.Cell(CleanerCol::Size, 1), "3221225472");
}

TEST_F(CleanerTest, RefusalsAndEmptyResults)
{
    // A row filled by hand shows that a refused search leaves the table as it was.
    m_table.SetupColumns(TableMode::Cleaner);
    m_table.SetCell(CleanerCol::Path, 1, "/kept/");
    // An empty find list is refused before anything starts: one warning, no progress window, and
    // -1.
    EXPECT_EQ(Search(Options({})), -1);
    ASSERT_EQ(m_front.Messages().size(), 1u);
    EXPECT_EQ(m_front.Messages()[0].caption, "Внимание!");
    EXPECT_TRUE(m_front.Messages()[0].text.contains("Не заданы имена или расширения"));
    EXPECT_EQ(m_table.Cell(CleanerCol::Path, 1), "/kept/"); // left as it was
    EXPECT_TRUE(m_front.progressOpened.isEmpty());

    m_tree.File("a.mp3");
    // A search that finds nothing empties the table, shows its message, closes the progress window
    // and clears the busy state.
    EXPECT_EQ(Search(Options({"*.txt"})), 0);
    EXPECT_TRUE(m_table.IsEmpty());
    EXPECT_EQ(m_front.Messages().back().caption, "Сообщение");
    EXPECT_EQ(m_front.Messages().back().text, "Ничего не найдено!");
    EXPECT_EQ(m_front.progressOpened.back(), "Поиск \"мусорных\" файлов...");
    EXPECT_FALSE(m_front.progressIsOpen);
    EXPECT_FALSE(m_state.Busy());

    // A root gone before the search held nothing: nothing found, no failure.
    const size_t before = m_front.Messages().size();
    // A start folder that does not exist yields 0, not -1, with the same "nothing found" message.
    EXPECT_EQ(SearchIn(m_tree.Path("missing"), Options({"*"})), 0);
    ASSERT_EQ(m_front.Messages().size(), before + 1);
    EXPECT_EQ(m_front.Messages().back().text, "Ничего не найдено!");
}

// A folder the search may not read is named once when the search ends, with
// the reason; everything else it could see is listed.
TEST_F(CleanerTest, UnreadableFolderIsNamedAfterTheSearch)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    m_tree.File("Open/a.txt");
    m_tree.File("Shut/b.txt");
    // Native separators, because the message names the folder in that form. Mode 0 makes the
    // folder unreadable.
    const QString shut = QDir::toNativeSeparators(m_tree.Path("Shut"));
    ASSERT_EQ(::chmod(QFile::encodeName(shut).constData(), 0), 0);
    const Outcome outcome = SearchGarbageFiles(m_context, [&] {
        CleanerOptions o = Options({"*.txt"});
        o.startFolder = m_tree.Root();
        return o;
    }());
    ::chmod(QFile::encodeName(shut).constData(), 0755);
    // done counts found files (a.txt), and failed counts folders that could not be read (Shut).
    EXPECT_EQ(outcome.done, 1);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(Files(), QStringList {"a.txt"});
    ASSERT_EQ(m_front.Messages().size(), 1u);
    EXPECT_EQ(m_front.Messages()[0].caption, "Внимание!");
    EXPECT_TRUE(m_front.Messages()[0].text.startsWith(
        "Папки, которые не удалось прочитать, пропущены: 1\r\n\"" + shut + "\": "))
        << m_front.Messages()[0].text.toStdString();
}

TEST_F(CleanerTest, DeletesTickedRowsForGood)
{
    m_tree.File("a/one.txt");
    m_tree.File("a/ro.txt");
    m_tree.File("a/kept.txt");
    m_tree.File("a/gone.txt");
    m_tree.File("a/renamed.txt");
    // The file itself is read-only, yet it is still deleted along with one.txt.
    ASSERT_EQ(::chmod(QFile::encodeName(m_tree.Path("a/ro.txt")).constData(), 0444), 0);
    const CleanerOptions options = Options({"*.txt"});
    ASSERT_EQ(Search(options), 5);
    // An unticked row is passed over: empty status, and the file stays.
    m_table.SetChecked(RowOf("kept.txt"), false);
    // gone.txt vanishes between search and deletion, and renamed.txt is replaced by a folder of
    // the same name. Both rows must end "Not Found", and that folder must keep its content.
    QFile::remove(m_tree.Path("a/gone.txt"));
    // A folder that took a found file's name since the search stays whole.
    QFile::remove(m_tree.Path("a/renamed.txt"));
    m_tree.File("a/renamed.txt/inside.flac", "music");

    ASSERT_TRUE(Delete(m_tree.Root(), options));
    for (const char *name : {"one.txt", "ro.txt"}) {
        const int row = RowOf(name);
        EXPECT_EQ(m_table.Cell(CleanerCol::Status, row), "Deleted") << name;
        // Deleted rows get a green status cell, lose their tick and take the gone icon.
        EXPECT_EQ(m_table.Background(CleanerCol::Status, row), CellColor::Rgb(0xC0, 0xDC, 0xC0));
        EXPECT_FALSE(m_table.IsChecked(row));
        EXPECT_EQ(m_table.Icon(row), kCleanerGoneIcon);
        EXPECT_FALSE(m_tree.Exists(QStringLiteral("a/") + name)) << name;
    }
    const int gone = RowOf("gone.txt");
    EXPECT_EQ(m_table.Cell(CleanerCol::Status, gone), "Not Found");
    EXPECT_FALSE(m_table.IsChecked(gone));
    EXPECT_EQ(m_table.Cell(CleanerCol::Status, RowOf("renamed.txt")), "Not Found");
    EXPECT_EQ(m_tree.Read("a/renamed.txt/inside.flac"), "music");
    const int kept = RowOf("kept.txt");
    EXPECT_EQ(m_table.Cell(CleanerCol::Status, kept), "");
    EXPECT_TRUE(m_tree.Exists("a/kept.txt"));
    EXPECT_EQ(m_front.progressOpened.back(), "Удаление мусорных файлов...");
    EXPECT_FALSE(m_state.Busy());
}

TEST_F(CleanerTest, EmptiedFoldersAndTheStartFolderGo)
{
    m_tree.File("Start/x/y/a.tmp");
    m_tree.File("Start/b.tmp");
    m_tree.Folder("Start/empty");
    const QString start = m_tree.Path("Start");

    // The first pass deletes both .tmp files with blank-folder removal off, so the emptied x/y
    // stays. The second pass finds only the recreated a.tmp. It then removes x/y, x and empty, and
    // finally Start itself once Start holds nothing.
    CleanerOptions options = Options({"*.tmp"});
    ASSERT_EQ(SearchIn(start, options), 2);
    ASSERT_TRUE(Delete(start, options));
    EXPECT_TRUE(QFileInfo(start + "/x/y").isDir()); // FindBlankFolders off

    m_tree.File("Start/x/y/a.tmp");
    options.findBlankFolders = true;
    ASSERT_EQ(SearchIn(start, options), 1);
    ASSERT_TRUE(Delete(start, options));
    EXPECT_FALSE(QFileInfo::exists(start));
}

class CleanerTrashTest : public CleanerTest
{
protected:
    // XDG_DATA_HOME is pointed into the tree, so the trash is data/Trash there. qgetenv gives a
    // null array when the variable is unset, and TearDown then unsets it again instead of setting
    // it empty.
    void SetUp() override
    {
        m_saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_tree.Path("data")));
    }
    void TearDown() override
    {
        if (m_saved.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_saved);
    }
    QByteArray m_saved;
};

TEST_F(CleanerTrashTest, DeletedFileLandsInTheTrashWithItsRecord)
{
    // The name holds Cyrillic letters and a space, so the record's percent-encoding is exercised.
    const QString file = m_tree.File("Music/старый лог.log", "log text");
    CleanerOptions options = Options({"*.log"});
    options.delToRecycle = true;
    ASSERT_EQ(SearchIn(m_tree.Path("Music"), options), 1);
    ASSERT_TRUE(Delete(m_tree.Path("Music"), options));
    EXPECT_EQ(m_table.Cell(CleanerCol::Status, 1), "Deleted");
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(m_tree.Read("data/Trash/files/старый лог.log"), "log text");
    const QByteArray info = m_tree.Read("data/Trash/info/старый лог.log.trashinfo");
    const int at = info.indexOf("Path=");
    ASSERT_GE(at, 0) << info.constData();
    // Takes the text after "Path=" (5 characters) up to the line end.
    const QByteArray path = info.mid(at + 5, info.indexOf('\n', at) - at - 5);
    // The record holds the absolute original path with the tree root in canonical form. Replacing
    // the root with its canonical path lets the expectation hold when the temporary folder is
    // reached through a symbolic link.
    EXPECT_EQ(QFile::decodeName(QByteArray::fromPercentEncoding(path)),
              QFileInfo(file).absolutePath().replace(QFileInfo(m_tree.Root()).absoluteFilePath(),
                                                     QFileInfo(m_tree.Root()).canonicalFilePath())
                  + "/старый лог.log");
}

TEST_F(CleanerTrashTest, NoUsableTrashLeavesTheFileAndShowsError)
{
    // A plain file at data/Trash keeps the trash folder from being made.
    m_tree.File("data/Trash", "not a folder"); // the trash cannot be made
    const QString file = m_tree.File("Music/a.log", "log");
    CleanerOptions options = Options({"*.log"});
    options.delToRecycle = true;
    options.findBlankFolders = true;
    ASSERT_EQ(SearchIn(m_tree.Path("Music"), options), 1);
    ASSERT_TRUE(Delete(m_tree.Path("Music"), options));
    EXPECT_EQ(m_table.Cell(CleanerCol::Status, 1), "Error");
    // A failed row gets "Error" on a red cell and keeps its tick.
    EXPECT_EQ(m_table.Background(CleanerCol::Status, 1), CellColor::Rgb(255, 0, 0));
    EXPECT_TRUE(m_table.IsChecked(1)); // tried again by the next Execute
    EXPECT_EQ(m_tree.Read("Music/a.log"), "log");
}

TEST_F(CleanerTest, StopRequestLeavesTheRemainingRows)
{
    m_tree.File("a.tmp");
    m_tree.File("b.tmp");
    m_tree.File("c.tmp");
    const CleanerOptions options = Options({"*.tmp"});
    ASSERT_EQ(Search(options), 3);
    // A stop is requested as soon as events are processed. Only row 1 is deleted first, and Delete
    // reports false.
    m_front.onProcessEvents = [&] { m_state.RequestStop(); };
    EXPECT_FALSE(Delete(m_tree.Root(), options));
    EXPECT_EQ(m_table.Cell(CleanerCol::Status, 1), "Deleted");
    for (int row = 2; row <= 3; ++row) {
        EXPECT_EQ(m_table.Cell(CleanerCol::Status, row), "");
        // Rows not reached keep an empty status and their tick, and their two files remain.
        EXPECT_TRUE(m_table.IsChecked(row));
    }
    EXPECT_EQ(m_tree.Names().size(), 2);
    EXPECT_FALSE(m_front.progressIsOpen);
}

TEST_F(CleanerTest, ScanCommandAsksBeforeReplacingFoundFiles)
{
    m_tree.File("a.tmp");
    const CleanerOptions options = Options({"*.tmp"});
    EXPECT_EQ(ScanCommand(options), 1);
    // With an empty table the scan runs without asking.
    EXPECT_TRUE(m_front.Questions().empty()); // nothing found before

    m_tree.File("b.tmp");
    m_front.Script(false);
    // With rows present the scan asks before replacing them. A scripted No gives -1 and leaves the
    // old single row as it was.
    EXPECT_EQ(ScanCommand(options), -1);
    ASSERT_EQ(m_front.Questions().size(), 1u);
    EXPECT_EQ(m_front.Questions()[0].caption, "Запрос");
    EXPECT_TRUE(m_front.Questions()[0].text.startsWith("ВНИМАНИЕ!\r\nТекущие состояние таблицы"));
    EXPECT_EQ(m_table.LastRow(), 1);

    m_front.Script(true);
    // Yes replaces the table with the new search, which finds both files.
    EXPECT_EQ(ScanCommand(options), 2);
}

TEST_F(CleanerTest, ExecuteCommandQuestions)
{
    m_tree.File("a.tmp");
    CleanerOptions options = Options({"*.tmp"});
    options.startFolder = m_tree.Root();

    // Nothing found yet: nothing to do, and nothing asked (the window offers
    // the search).
    EXPECT_EQ(RunCleanerExecute(m_context, options).result, Outcome::NothingToDo);
    EXPECT_TRUE(m_front.Questions().empty());
    EXPECT_TRUE(m_table.IsEmpty());

    // No to the confirmation keeps every file.
    ASSERT_EQ(Search(options), 1);
    m_front.Script(false);
    // No to the confirmation returns Declined and keeps both the rows and the file.
    EXPECT_EQ(RunCleanerExecute(m_context, options).result, Outcome::Declined);
    EXPECT_FALSE(m_table.IsEmpty());
    EXPECT_TRUE(m_front.Questions().back().text.startsWith("ВНИМАНИЕ!\r\nВыбранные папки и файлы"));
    EXPECT_TRUE(m_tree.Exists("a.tmp"));

    m_front.Script(true);
    const Outcome outcome = RunCleanerExecute(m_context, options);
    EXPECT_EQ(outcome.result, Outcome::Done);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_FALSE(m_tree.Exists("a.tmp"));
    EXPECT_EQ(m_front.Messages().back().caption, "Сообщение");
    EXPECT_EQ(m_front.Messages().back().text, "Чистка завершена!");
}

TEST(CleanerLists, AddDeleteClear)
{
    ChoiceList list;
    list.keepSorted = true;
    // Input is trimmed, and blank input adds nothing but still returns an empty text. keepSorted
    // orders the items.
    EXPECT_EQ(AddListMask(list, "  *.tmp "), "");
    EXPECT_EQ(AddListMask(list, "*.bak"), "");
    EXPECT_EQ(AddListMask(list, "   "), "");
    EXPECT_EQ(list.items, QStringList({"*.bak", "*.tmp"}));
    // The duplicate check ignores case. It returns the message, adds nothing, and selects the
    // existing "*.tmp", which the next delete removes.
    EXPECT_EQ(AddListMask(list, "*.TMP"), "Такое значение уже было добавлено!");
    EXPECT_EQ(list.items.size(), 2);
    EXPECT_EQ(list.items[list.selected], "*.tmp");

    EXPECT_TRUE(DeleteSelectedListMask(list));
    EXPECT_EQ(list.items, QStringList({"*.bak"}));
    EXPECT_FALSE(DeleteSelectedListMask(list)); // nothing selected now

    ScriptedFrontend front;
    // The first ClearListMasks gets No and keeps the list; the second gets Yes and empties it.
    front.Script({false, true});
    EXPECT_FALSE(ClearListMasks(list, front));
    EXPECT_EQ(list.items.size(), 1);
    EXPECT_TRUE(ClearListMasks(list, front));
    EXPECT_TRUE(list.items.isEmpty());
    EXPECT_EQ(front.Questions()[0].text, "ВНИМАНИЕ!\r\nОчистить список?");
    EXPECT_EQ(front.Questions()[0].caption, "Запрос");
}

} // namespace
