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

class CleanerTest : public ::testing::Test
{
protected:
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
    int Search(const CleanerOptions &options) { return SearchIn(tree.root(), options); }
    // The files a search under start found; -1 when it searched nothing.
    int SearchIn(const QString &start, CleanerOptions options)
    {
        options.startFolder = start;
        return Found(SearchGarbageFiles(context, options));
    }
    int ScanCommand(CleanerOptions options)
    {
        options.startFolder = tree.root();
        return Found(RunCleanerScan(context, options));
    }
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
        return DeleteCheckedFiles(context, options).result != Outcome::Stopped;
    }
    // The File cells of rows 1.. in table order.
    QStringList Files() const
    {
        QStringList out;
        for (int row = 1; row <= table.lastRow(); ++row)
            out << table.cell(CleanerCol::File, row);
        return out;
    }
    int RowOf(const QString &file) const
    {
        for (int row = 1; row <= table.lastRow(); ++row)
            if (table.cell(CleanerCol::File, row) == file)
                return row;
        return -1;
    }

    TempTree tree;
    AlbumTable table;
    OperationState state;
    ScriptedFrontend front;
    OperationContext context {table, state, front};
};

TEST_F(CleanerTest, FindAndKeepMasks)
{
    tree.file("a.mp3");
    tree.file("b.txt");
    tree.file("Sub/C.MP3");
    tree.file("Sub/d.jpg");
    tree.file("Sub/e.log");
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
        QStringList got = Files();
        got.sort();
        EXPECT_EQ(got, c.expected) << c.find.join(',').toStdString();
    }
}

TEST_F(CleanerTest, SkippedFoldersAndLowerCaseRecycler)
{
    tree.file("RECYCLER/x1.txt");
    tree.file("Deep/System Volume Information/x2.txt");
    tree.file("Deep/recycler/x3.txt");
    tree.file("Deep/x4.txt");
    tree.file("system volume information/x5.txt");
    // Folders match "*" too but make no rows.
    ASSERT_EQ(Search(Options({"*"})), 3);
    QStringList got = Files();
    got.sort();
    EXPECT_EQ(got, QStringList({"x3.txt", "x4.txt", "x5.txt"}));
}

TEST_F(CleanerTest, BreadthFirstOrderAndFolderEntries)
{
    tree.file("top.txt");
    tree.file("A/a.txt");
    tree.file("A/Deeper/deep.txt");
    tree.file("B/b.txt");
    QStringList names;
    QStringList folders;
    ASSERT_TRUE(SearchFiles(tree.root(), {"*"}, {}, [&](const FoundEntry &e) {
        (e.isFolder ? folders : names) << e.name;
        EXPECT_TRUE(e.folder.endsWith(QDir::separator()));
        EXPECT_TRUE(QFileInfo::exists(e.folder + e.name));
    }));
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(names.front(), "top.txt");
    EXPECT_EQ(names.back(), "deep.txt"); // a level deeper comes after every folder above
    folders.sort();
    EXPECT_EQ(folders, QStringList({"A", "B", "Deeper"}));
}

TEST_F(CleanerTest, LinkToAFolderIsAnEntryNotEntered)
{
    TempTree outside;
    outside.file("precious.txt", "keep");
    tree.file("own.txt");
    ASSERT_EQ(::symlink(QFile::encodeName(outside.root()).constData(),
                        QFile::encodeName(tree.path("Link")).constData()),
              0);
    ASSERT_EQ(Search(Options({"*"})), 2);
    const int row = RowOf("Link");
    ASSERT_GT(row, 0);
    EXPECT_EQ(RowOf("precious.txt"), -1);

    ASSERT_TRUE(Delete(tree.root(), Options({"*"})));
    EXPECT_EQ(table.cell(CleanerCol::Status, row), "Deleted");
    EXPECT_FALSE(QFileInfo(tree.path("Link")).isSymLink());
    EXPECT_EQ(outside.read("precious.txt"), "keep");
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
    EXPECT_EQ(CleanerSizeText(3221225472LL, true), "3221225472");
    EXPECT_EQ(CleanerSizeText(1536, true), "1536");
}

TEST(CleanerText, AttributeAndDateTexts)
{
    FileAttributes a;
    a.archive = true;
    EXPECT_EQ(CleanerAttributeText(a), " -a");
    a.hidden = a.readOnly = true;
    EXPECT_EQ(CleanerAttributeText(a), "-h -ro -a");
    a.archive = false;
    EXPECT_EQ(CleanerAttributeText(a), "-h -ro");
    a.system = true;
    a.archive = true;
    EXPECT_EQ(CleanerAttributeText(a), "-h -ro -s -a");

    EXPECT_EQ(CleanerDateText(QDate(2007, 3, 5)), "5/3/2007");
    EXPECT_EQ(CleanerDateText(QDate(1999, 12, 31)), "31/12/1999");
    EXPECT_EQ(CleanerDateText(QDate()), "");
}

TEST_F(CleanerTest, RowsHoldTheFoundFiles)
{
    tree.file("Album/Cover.JPG", QByteArray(1536, 'x'));
    tree.file("Album/.hidden.txt", "abc");
    tree.file("Album/plain.log");
    tree.file("Album/b.txt");
    ASSERT_EQ(::chmod(QFile::encodeName(tree.path("Album/.hidden.txt")).constData(), 0444), 0);

    CleanerOptions options = Options({"*.*"});
    options.sizeInBytes = false;
    ASSERT_EQ(Search(options), 4);
    EXPECT_EQ(table.mode(), TableMode::Cleaner);
    EXPECT_EQ(table.rowCount(), 5); // no empty row left at the end
    EXPECT_EQ(table.statusPanel(0), "4");

    // Sorted by Type.
    QStringList types;
    for (int row = 1; row <= 4; ++row)
        types << table.cell(CleanerCol::Type, row);
    EXPECT_EQ(types, QStringList({".jpg", ".log", ".txt", ".txt"}));

    const int cover = RowOf("Cover.JPG");
    ASSERT_GT(cover, 0);
    EXPECT_TRUE(table.isChecked(cover));
    EXPECT_EQ(table.icon(cover), TableIcons::Cue);
    EXPECT_EQ(table.iconColumn(cover), CleanerCol::File);
    EXPECT_EQ(table.cell(CleanerCol::Size, cover), "1,50 Kb");
    EXPECT_EQ(table.cell(CleanerCol::Attributes, cover), " -a");
    EXPECT_EQ(table.cell(CleanerCol::Date, cover), CleanerDateText(QDate::currentDate()));
    EXPECT_EQ(table.cell(CleanerCol::Status, cover), "");
    EXPECT_EQ(table.cell(CleanerCol::Path, cover), tree.path("Album") + QDir::separator());

    const int hidden = RowOf(".hidden.txt");
    ASSERT_GT(hidden, 0);
    EXPECT_EQ(table.cell(CleanerCol::Attributes, hidden), "-h -ro -a");
    EXPECT_EQ(table.cell(CleanerCol::Size, hidden), "3 bytes");
}

TEST_F(CleanerTest, RelativeStartFolderGivesFullPaths)
{
    tree.file("Sub/a.tmp");
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tree.root()));
    const int found = SearchIn("Sub", Options({"*.tmp"}));
    QDir::setCurrent(saved);
    ASSERT_EQ(found, 1);
    EXPECT_EQ(table.cell(CleanerCol::Path, 1), tree.path("Sub") + QDir::separator());
}

TEST_F(CleanerTest, LargeFileSize)
{
    const QString big = tree.file("big.iso");
    QFile f(big);
    ASSERT_TRUE(f.resize(3221225472LL)); // sparse
    ASSERT_EQ(Search(Options({"*.iso"})), 1);
    EXPECT_EQ(table.cell(CleanerCol::Size, 1), "3221225472");
}

TEST_F(CleanerTest, RefusalsAndEmptyResults)
{
    table.SetupColumns(TableMode::Cleaner);
    table.SetCell(CleanerCol::Path, 1, "/kept/");
    EXPECT_EQ(Search(Options({})), -1);
    ASSERT_EQ(front.messages().size(), 1u);
    EXPECT_EQ(front.messages()[0].caption, "Внимание!");
    EXPECT_TRUE(front.messages()[0].text.contains("Не заданы имена или расширения"));
    EXPECT_EQ(table.cell(CleanerCol::Path, 1), "/kept/"); // left as it was
    EXPECT_TRUE(front.progressOpened.isEmpty());

    tree.file("a.mp3");
    EXPECT_EQ(Search(Options({"*.txt"})), 0);
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(front.messages().back().caption, "Сообщение");
    EXPECT_EQ(front.messages().back().text, "Ничего не найдено!");
    EXPECT_EQ(front.progressOpened.back(), "Поиск \"мусорных\" файлов...");
    EXPECT_FALSE(front.progressIsOpen);
    EXPECT_FALSE(state.busy());

    // A root that cannot be listed: the failure, then nothing found.
    EXPECT_EQ(SearchIn(tree.path("missing"), Options({"*"})), 0);
    const auto messages = front.messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2].caption, "Error!");
    EXPECT_EQ(messages[messages.size() - 2].text, "Ошибка при поиске файлов!");
}

TEST_F(CleanerTest, DeletesTickedRowsForGood)
{
    tree.file("a/one.txt");
    tree.file("a/ro.txt");
    tree.file("a/kept.txt");
    tree.file("a/gone.txt");
    tree.file("a/renamed.txt");
    ASSERT_EQ(::chmod(QFile::encodeName(tree.path("a/ro.txt")).constData(), 0444), 0);
    const CleanerOptions options = Options({"*.txt"});
    ASSERT_EQ(Search(options), 5);
    table.SetChecked(RowOf("kept.txt"), false);
    QFile::remove(tree.path("a/gone.txt"));
    // A folder that took a found file's name since the search stays whole.
    QFile::remove(tree.path("a/renamed.txt"));
    tree.file("a/renamed.txt/inside.flac", "music");

    ASSERT_TRUE(Delete(tree.root(), options));
    for (const char *name : {"one.txt", "ro.txt"}) {
        const int row = RowOf(name);
        EXPECT_EQ(table.cell(CleanerCol::Status, row), "Deleted") << name;
        EXPECT_EQ(table.background(CleanerCol::Status, row), CellColor::rgb(0xC0, 0xDC, 0xC0));
        EXPECT_FALSE(table.isChecked(row));
        EXPECT_EQ(table.icon(row), kCleanerGoneIcon);
        EXPECT_FALSE(tree.exists(QStringLiteral("a/") + name)) << name;
    }
    const int gone = RowOf("gone.txt");
    EXPECT_EQ(table.cell(CleanerCol::Status, gone), "Not Found");
    EXPECT_FALSE(table.isChecked(gone));
    EXPECT_EQ(table.cell(CleanerCol::Status, RowOf("renamed.txt")), "Not Found");
    EXPECT_EQ(tree.read("a/renamed.txt/inside.flac"), "music");
    const int kept = RowOf("kept.txt");
    EXPECT_EQ(table.cell(CleanerCol::Status, kept), "");
    EXPECT_TRUE(tree.exists("a/kept.txt"));
    EXPECT_EQ(front.progressOpened.back(), "Удаление мусорных файлов...");
    EXPECT_FALSE(state.busy());
}

TEST_F(CleanerTest, EmptiedFoldersAndTheStartFolderGo)
{
    tree.file("Start/x/y/a.tmp");
    tree.file("Start/b.tmp");
    tree.folder("Start/empty");
    const QString start = tree.path("Start");

    CleanerOptions options = Options({"*.tmp"});
    ASSERT_EQ(SearchIn(start, options), 2);
    ASSERT_TRUE(Delete(start, options));
    EXPECT_TRUE(QFileInfo(start + "/x/y").isDir()); // FindBlankFolders off

    tree.file("Start/x/y/a.tmp");
    options.findBlankFolders = true;
    ASSERT_EQ(SearchIn(start, options), 1);
    ASSERT_TRUE(Delete(start, options));
    EXPECT_FALSE(QFileInfo::exists(start));
}

class CleanerTrashTest : public CleanerTest
{
protected:
    void SetUp() override
    {
        saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(tree.path("data")));
    }
    void TearDown() override
    {
        if (saved.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", saved);
    }
    QByteArray saved;
};

TEST_F(CleanerTrashTest, DeletedFileLandsInTheTrashWithItsRecord)
{
    const QString file = tree.file("Music/старый лог.log", "log text");
    CleanerOptions options = Options({"*.log"});
    options.delToRecycle = true;
    ASSERT_EQ(SearchIn(tree.path("Music"), options), 1);
    ASSERT_TRUE(Delete(tree.path("Music"), options));
    EXPECT_EQ(table.cell(CleanerCol::Status, 1), "Deleted");
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(tree.read("data/Trash/files/старый лог.log"), "log text");
    const QByteArray info = tree.read("data/Trash/info/старый лог.log.trashinfo");
    const int at = info.indexOf("Path=");
    ASSERT_GE(at, 0) << info.constData();
    const QByteArray path = info.mid(at + 5, info.indexOf('\n', at) - at - 5);
    EXPECT_EQ(QFile::decodeName(QByteArray::fromPercentEncoding(path)),
              QFileInfo(file).absolutePath().replace(QFileInfo(tree.root()).absoluteFilePath(),
                                                     QFileInfo(tree.root()).canonicalFilePath())
                  + "/старый лог.log");
}

TEST_F(CleanerTrashTest, NoUsableTrashLeavesTheFileAndShowsError)
{
    tree.file("data/Trash", "not a folder"); // the trash cannot be made
    const QString file = tree.file("Music/a.log", "log");
    CleanerOptions options = Options({"*.log"});
    options.delToRecycle = true;
    options.findBlankFolders = true;
    ASSERT_EQ(SearchIn(tree.path("Music"), options), 1);
    ASSERT_TRUE(Delete(tree.path("Music"), options));
    EXPECT_EQ(table.cell(CleanerCol::Status, 1), "Error");
    EXPECT_EQ(table.background(CleanerCol::Status, 1), CellColor::rgb(255, 0, 0));
    EXPECT_TRUE(table.isChecked(1)); // tried again by the next Execute
    EXPECT_EQ(tree.read("Music/a.log"), "log");
}

TEST_F(CleanerTest, StopRequestLeavesTheRemainingRows)
{
    tree.file("a.tmp");
    tree.file("b.tmp");
    tree.file("c.tmp");
    const CleanerOptions options = Options({"*.tmp"});
    ASSERT_EQ(Search(options), 3);
    front.onProcessEvents = [&] { state.requestStop(); };
    EXPECT_FALSE(Delete(tree.root(), options));
    EXPECT_EQ(table.cell(CleanerCol::Status, 1), "Deleted");
    for (int row = 2; row <= 3; ++row) {
        EXPECT_EQ(table.cell(CleanerCol::Status, row), "");
        EXPECT_TRUE(table.isChecked(row));
    }
    EXPECT_EQ(tree.names().size(), 2);
    EXPECT_FALSE(front.progressIsOpen);
}

TEST_F(CleanerTest, ScanCommandAsksBeforeReplacingFoundFiles)
{
    tree.file("a.tmp");
    const CleanerOptions options = Options({"*.tmp"});
    EXPECT_EQ(ScanCommand(options), 1);
    EXPECT_TRUE(front.questions().empty()); // nothing found before

    tree.file("b.tmp");
    front.script(false);
    EXPECT_EQ(ScanCommand(options), -1);
    ASSERT_EQ(front.questions().size(), 1u);
    EXPECT_EQ(front.questions()[0].caption, "Запрос");
    EXPECT_TRUE(front.questions()[0].text.startsWith("ВНИМАНИЕ!\r\nТекущие состояние таблицы"));
    EXPECT_EQ(table.lastRow(), 1);

    front.script(true);
    EXPECT_EQ(ScanCommand(options), 2);
}

TEST_F(CleanerTest, ExecuteCommandQuestions)
{
    tree.file("a.tmp");
    CleanerOptions options = Options({"*.tmp"});
    options.startFolder = tree.root();

    // Nothing found yet: nothing to do, and nothing asked (the window offers
    // the search).
    EXPECT_EQ(RunCleanerExecute(context, options).result, Outcome::NothingToDo);
    EXPECT_TRUE(front.questions().empty());
    EXPECT_TRUE(table.isEmpty());

    // No to the confirmation keeps every file.
    ASSERT_EQ(Search(options), 1);
    front.script(false);
    EXPECT_EQ(RunCleanerExecute(context, options).result, Outcome::Declined);
    EXPECT_FALSE(table.isEmpty());
    EXPECT_TRUE(front.questions().back().text.startsWith("ВНИМАНИЕ!\r\nВыбранные папки и файлы"));
    EXPECT_TRUE(tree.exists("a.tmp"));

    front.script(true);
    const Outcome outcome = RunCleanerExecute(context, options);
    EXPECT_EQ(outcome.result, Outcome::Done);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_FALSE(tree.exists("a.tmp"));
    EXPECT_EQ(front.messages().back().caption, "Сообщение");
    EXPECT_EQ(front.messages().back().text, "Чистка завершена!");
}

TEST(CleanerLists, AddDeleteClear)
{
    ChoiceList list;
    list.keepSorted = true;
    EXPECT_EQ(AddListMask(list, "  *.tmp "), "");
    EXPECT_EQ(AddListMask(list, "*.bak"), "");
    EXPECT_EQ(AddListMask(list, "   "), "");
    EXPECT_EQ(list.items, QStringList({"*.bak", "*.tmp"}));
    EXPECT_EQ(AddListMask(list, "*.TMP"), "Такое значение уже было добавлено!");
    EXPECT_EQ(list.items.size(), 2);
    EXPECT_EQ(list.items[list.selected], "*.tmp");

    EXPECT_TRUE(DeleteSelectedListMask(list));
    EXPECT_EQ(list.items, QStringList({"*.bak"}));
    EXPECT_FALSE(DeleteSelectedListMask(list)); // nothing selected now

    ScriptedFrontend front;
    front.script({false, true});
    EXPECT_FALSE(ClearListMasks(list, front));
    EXPECT_EQ(list.items.size(), 1);
    EXPECT_TRUE(ClearListMasks(list, front));
    EXPECT_TRUE(list.items.isEmpty());
    EXPECT_EQ(front.questions()[0].text, "ВНИМАНИЕ!\r\nОчистить список?");
    EXPECT_EQ(front.questions()[0].caption, "Запрос");
}

} // namespace
