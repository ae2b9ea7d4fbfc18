// Content arrangement: covers, lyrics and data files moved into their kind
// folders (or up into the album folder), never overwriting, and the command's
// checks and summary.

#include "core/AlbumTable.h"
#include "core/OperationFrame.h"
#include "fileops/ContentArrangement.h"
#include "support/NamingTestPrint.h"
#include "support/TempTree.h"
#include "support/ScriptedFrontend.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

using namespace cq;
using cq::test::ScriptedFrontend;
using cq::test::TempTree;

namespace {

class ArrangeTest : public ::testing::Test
{
protected:
    ArrangeTest()
    {
        options.kind(ArrangeKind::Covers) = {true, {"*.jpg", "*.png"}, "Cover"};
        options.kind(ArrangeKind::Lyrics) = {true, {"*.txt"}, "Lyrics"};
        options.kind(ArrangeKind::Data) = {true, {"*.avi"}, "Data"};
    }

    // Every file under the tree, relative with '/', sorted, with its content.
    QStringList Snapshot() const
    {
        QStringList out;
        QDirIterator it(tree.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = tree.relative({it.next()}).front();
            out << relative + "=" + QString::fromUtf8(tree.read(relative));
        }
        out.sort();
        return out;
    }

    bool Arrange(const QString &album) { return ArrangeAlbum(tree.path(album), options); }

    static Outcome RunIn(const QString &start, ArrangeOptions options, OperationState &state,
                         Frontend &front)
    {
        AlbumTable table;
        OperationContext context {table, state, front};
        options.startFolder = start;
        return ArrangeAllAlbums(context, options);
    }

    TempTree tree;
    ArrangeOptions options;
};

TEST_F(ArrangeTest, CoverMovesIntoItsFolderAndASecondRunChangesNothing)
{
    tree.file("Album/01.mp3", "a");
    tree.file("Album/front.jpg", "jpg");
    tree.file("Album/notes.doc", "doc");
    ASSERT_TRUE(Arrange("Album"));
    EXPECT_EQ(Snapshot(),
              QStringList({"Album/01.mp3=a", "Album/Cover/front.jpg=jpg", "Album/notes.doc=doc"}));
    const QStringList once = Snapshot();
    ASSERT_TRUE(Arrange("Album"));
    EXPECT_EQ(Snapshot(), once);
}

TEST_F(ArrangeTest, ClashesTakeCopyNamesAndNothingIsOverwritten)
{
    tree.file("Album/01.flac", "a");
    tree.file("Album/Cover/cover.jpg", "already there");
    tree.file("Album/Art/cover.jpg", "art");
    tree.file("Album/Booklet/cover.jpg", "booklet");
    tree.file("Album/cover.jpg", "root");
    ASSERT_TRUE(Arrange("Album"));
    // Files in list order: Art, Booklet, Cover (stays), root.
    EXPECT_EQ(
        Snapshot(),
        QStringList({"Album/01.flac=a", "Album/Cover/cover.jpg=already there",
                     "Album/Cover/Копия (2) cover.jpg=booklet",
                     "Album/Cover/Копия (3) cover.jpg=root", "Album/Cover/Копия cover.jpg=art"}));
    EXPECT_FALSE(tree.exists("Album/Art"));
    EXPECT_FALSE(tree.exists("Album/Booklet"));
}

TEST_F(ArrangeTest, EmptyFolderNamePullsCoversUp)
{
    options.kind(ArrangeKind::Covers).folderName = "  ";
    tree.file("Album/01.mp3", "a");
    tree.file("Album/cover.jpg", "root");
    tree.file("Album/Scans/Inner/back.jpg", "back");
    tree.file("Album/Scans/cover.jpg", "second");
    ASSERT_TRUE(Arrange("Album"));
    EXPECT_EQ(Snapshot(),
              QStringList({"Album/01.mp3=a", "Album/back.jpg=back", "Album/cover.jpg=root",
                           "Album/Копия cover.jpg=second"}));
    EXPECT_FALSE(tree.exists("Album/Scans"));
}

TEST_F(ArrangeTest, AuCDtectReportStaysOnlyInTheRoot)
{
    tree.file("Album/01.mp3", "a");
    tree.file("Album/check.txt", "log of AUCDTECT: CD report");
    tree.file("Album/words.txt", "la la");
    tree.file("Album/Logs/sub.txt", "auCDtect in a sub-folder");
    tree.file("Album/report.log", "auCDtect, but not a .txt");
    options.kind(ArrangeKind::Lyrics).masks = {"*.txt", "*.log"};
    ASSERT_TRUE(Arrange("Album"));
    EXPECT_TRUE(tree.exists("Album/check.txt"));
    EXPECT_TRUE(tree.exists("Album/Lyrics/words.txt"));
    EXPECT_TRUE(tree.exists("Album/Lyrics/sub.txt"));
    EXPECT_TRUE(tree.exists("Album/Lyrics/report.log"));
    EXPECT_FALSE(tree.exists("Album/Logs"));
}

TEST(AuCDtectReport, FoundAnywhereInTheText)
{
    TempTree tree;
    QByteArray across(1 << 20, 'x');
    across.chop(3);
    across += "AuCdTeCt"; // split over the first megabyte's end
    struct Case
    {
        const char *name;
        QByteArray text;
        bool report;
    } const cases[] = {
        {"a.txt", "Report of auCDtect Task Manager", true},
        {"b.TXT", "AUCDTECT", true},
        {"c.txt", across, true},
        {"d.txt", "au CD tect", false},
        {"e.log", "auCDtect", false},
        {"f.txt", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsAuCDtectReport(tree.file(c.name, c.text)), c.report) << c.name;
    EXPECT_FALSE(IsAuCDtectReport(tree.path("missing.txt")));
}

TEST_F(ArrangeTest, NestedFolderNameAndSubFolderNamedLikeTheAlbum)
{
    options.kind(ArrangeKind::Covers).folderName = "Scans\\Covers";
    tree.file("Album/01.mp3", "a");
    tree.file("Album/a.jpg", "a");
    tree.file("Album/Album/b.png", "b"); // counts as lying in the album root
    ASSERT_TRUE(Arrange("Album"));
    EXPECT_EQ(Snapshot(),
              QStringList(
                  {"Album/01.mp3=a", "Album/Scans/Covers/a.jpg=a", "Album/Scans/Covers/b.png=b"}));

    // With an empty folder name such a file stays where it is.
    options.kind(ArrangeKind::Covers).folderName.clear();
    tree.file("Album/Album/c.png", "c");
    ASSERT_TRUE(Arrange("Album"));
    EXPECT_TRUE(tree.exists("Album/Album/c.png"));
}

TEST_F(ArrangeTest, KindsRunInOrderAndOnlyWhenSwitchedOn)
{
    options.kind(ArrangeKind::Data).on = false;
    options.kind(ArrangeKind::Lyrics).masks = {"*.txt", "*.jpg"};
    tree.file("Album/01.mp3", "a");
    tree.file("Album/clip.avi", "v");
    tree.file("Album/page.jpg", "p");
    ASSERT_TRUE(Arrange("Album"));
    // The cover pass moves the jpg first, the lyrics pass takes it from there.
    EXPECT_EQ(Snapshot(),
              QStringList({"Album/01.mp3=a", "Album/Lyrics/page.jpg=p", "Album/clip.avi=v"}));
}

TEST_F(ArrangeTest, AlbumFoldersOfTheCommand)
{
    tree.file("Music/Multi/CD1/01.mp3");
    tree.file("Music/Multi/CD1/front.jpg", "1");
    tree.file("Music/Multi/cd2/01.WV");
    tree.file("Music/Multi/cd2/front.jpg", "2");
    tree.file("Music/SheetOnly/image.cue");
    tree.file("Music/SheetOnly/front.jpg", "s");
    EXPECT_EQ(tree.relative(ArrangeAlbumFolders(tree.path("Music"))),
              QStringList({"Music/Multi/CD1", "Music/Multi/cd2"}));
    EXPECT_TRUE(ArrangeAlbumFolders(tree.path("missing")).isEmpty());

    OperationState state;
    ScriptedFrontend front;
    front.script(true);
    const Outcome outcome = RunIn(tree.path("Music"), options, state, front);
    EXPECT_EQ(outcome.result, Outcome::Done);
    EXPECT_EQ(outcome.done, 2);
    EXPECT_EQ(tree.read("Music/Multi/CD1/Cover/front.jpg"), "1");
    EXPECT_EQ(tree.read("Music/Multi/cd2/Cover/front.jpg"), "2");
    EXPECT_EQ(tree.read("Music/SheetOnly/front.jpg"), "s");
    EXPECT_EQ(front.progressOpened, QStringList({"Упорядочение содержимого альбомов..."}));
    EXPECT_FALSE(front.progressIsOpen);
    EXPECT_FALSE(state.busy());
    ASSERT_FALSE(front.messages().empty());
    EXPECT_EQ(front.messages().back().caption, "Информация!");
    EXPECT_EQ(front.messages().back().text, "Выполнено!\r\nУпорядочено 2 альбомов");
}

TEST_F(ArrangeTest, CommandChecksInTheirOrder)
{
    tree.file("Music/A/01.mp3");
    tree.file("Music/A/a.jpg");
    const QString music = tree.path("Music");
    OperationState state;

    struct Case
    {
        const char *name;
        QString folder;
        std::function<void(ArrangeOptions &)> change;
        std::initializer_list<bool> answers;
        Outcome::Result result;
        ArrangeFault::Fault fault; // of the options the command refused
        const char *lastMessage;   // nullptr: none after the question
    };
    const Case cases[] = {
        {"missing folder",
         tree.path("nope"),
         nullptr,
         {},
         Outcome::Refused,
         ArrangeFault::None,
         "Не найдена или не задана стартовая директория!"},
        {"declined", music, nullptr, {false}, Outcome::Declined, ArrangeFault::None, nullptr},
        {"no kinds",
         music,
         [](ArrangeOptions &o) {
             for (auto &k : o.kinds)
                 k.on = false;
         },
         {true},
         Outcome::Refused,
         ArrangeFault::NoKinds,
         "Не задано, файлы каких типов нужно упорядочивать!"},
        {"bad name",
         music,
         [](ArrangeOptions &o) { o.kind(ArrangeKind::Lyrics).folderName = "Ly:rics"; },
         {true},
         Outcome::Refused,
         ArrangeFault::ForbiddenCharacter,
         "Символы / : * ? \" < > | запрещены в имени папки!"},
    };
    for (const Case &c : cases) {
        ArrangeOptions o = options;
        if (c.change)
            c.change(o);
        ScriptedFrontend front;
        front.script(c.answers);
        const Outcome outcome = RunIn(c.folder, o, state, front);
        EXPECT_EQ(outcome.result, c.result) << c.name;
        EXPECT_EQ(ArrangeOptionsFault(o).fault, c.fault) << c.name;
        if (c.lastMessage) {
            ASSERT_FALSE(front.messages().empty()) << c.name;
            EXPECT_EQ(front.messages().back().text, QString::fromUtf8(c.lastMessage)) << c.name;
            EXPECT_EQ(front.messages().back().icon, MessageIcon::Warning) << c.name;
        }
        EXPECT_TRUE(front.progressOpened.isEmpty()) << c.name;
        EXPECT_TRUE(tree.exists("Music/A/a.jpg")) << c.name; // nothing touched
    }

    // The bad name of the lyrics kind is the field to focus, even when the
    // covers kind is switched off.
    ArrangeOptions o = options;
    o.kind(ArrangeKind::Covers) = {false, {}, "bad|name"};
    o.kind(ArrangeKind::Lyrics).folderName = "a*b";
    ScriptedFrontend front;
    front.script(true);
    const Outcome outcome = RunIn(music, o, state, front);
    EXPECT_EQ(outcome.result, Outcome::Refused);
    EXPECT_EQ(ArrangeOptionsFault(o).fault, ArrangeFault::ForbiddenCharacter);
    EXPECT_EQ(ArrangeOptionsFault(o).kind, ArrangeKind::Lyrics);
}

// A kind folder name can only name a folder beneath the album: a way up, a
// "." or empty level, a leading separator or a drive is refused by the
// command before anything moves, and ArrangeAlbum alone moves nothing with it.
TEST_F(ArrangeTest, FolderNamesThatLeaveTheAlbumAreRefused)
{
    const QString outside = "Папка должна находиться внутри альбома!\r\nУровни \"..\" и \".\", "
                            "пустые уровни, \"\\\" в начале имени и имя диска запрещены.";
    const QString forbidden = "Символы / : * ? \" < > | запрещены в имени папки!";
    const struct
    {
        ArrangeKind kind;
        const char *name;
        QString message; // empty: the name is fine
    } cases[] = {
        {ArrangeKind::Covers, "..\\Covers", outside},
        {ArrangeKind::Covers, "..", outside},
        {ArrangeKind::Lyrics, "Lyrics\\..\\..\\Up", outside},
        {ArrangeKind::Lyrics, ".", outside},
        {ArrangeKind::Data, "Scans\\\\Covers", outside},
        {ArrangeKind::Data, "\\Data", outside},
        {ArrangeKind::Covers, "Cover\\", outside},
        {ArrangeKind::Covers, " .. ", outside},
        {ArrangeKind::Lyrics, "...", outside},
        {ArrangeKind::Data, "/tmp/Data", forbidden},
        {ArrangeKind::Covers, "C:\\Covers", forbidden},
        {ArrangeKind::Covers, "C:Covers", forbidden},
        {ArrangeKind::Covers, "Scans\\Covers", QString()},
        {ArrangeKind::Covers, " Cover .jpg", QString()},
        {ArrangeKind::Covers, "..Cover", QString()},
        {ArrangeKind::Lyrics, "   ", QString()}, // the album folder itself
    };
    tree.file("Music/A/01.mp3", "a");
    tree.file("Music/A/Sub/front.jpg", "front");
    tree.file("Music/A/lyrics.txt", "words");
    tree.file("Music/A/clip.avi", "clip");
    tree.file("Music/B/01.mp3", "b");
    const QStringList before = Snapshot();
    OperationState state;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsFolderNameBeneathAlbum(c.name), c.message.isEmpty());
        if (c.message.isEmpty())
            continue;
        ArrangeOptions o = options;
        o.kind(c.kind).folderName = c.name;
        ScriptedFrontend front;
        front.script(true);
        const Outcome outcome = RunIn(tree.path("Music"), o, state, front);
        EXPECT_EQ(outcome.result, Outcome::Refused);
        EXPECT_NE(ArrangeOptionsFault(o).fault, ArrangeFault::None);
        EXPECT_EQ(ArrangeOptionsFault(o).kind, c.kind);
        ASSERT_FALSE(front.messages().empty());
        EXPECT_EQ(front.messages().back().text, c.message);
        EXPECT_TRUE(front.progressOpened.isEmpty());
        // Called on its own, the album keeps the bad kind's files in place.
        ArrangeOptions only;
        only.kind(c.kind) = o.kind(c.kind);
        EXPECT_TRUE(ArrangeAlbum(tree.path("Music/A"), only));
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(ArrangeTest, NoAlbumsAndStopRequest)
{
    tree.file("Music/Sheets/a.cue");
    OperationState state;
    {
        ScriptedFrontend front;
        front.script(true);
        const Outcome outcome = RunIn(tree.path("Music"), options, state, front);
        EXPECT_EQ(outcome.result, Outcome::NothingToDo);
        EXPECT_EQ(outcome.done, 0);
        ASSERT_EQ(front.messages().size(), 1u); // no summary
        EXPECT_EQ(front.messages()[0].text, "Альбомов не найдено!");
    }
    tree.file("Music/A/01.mp3");
    tree.file("Music/A/a.jpg");
    tree.file("Music/B/01.mp3");
    tree.file("Music/B/b.jpg");
    ScriptedFrontend front;
    front.script(true);
    front.onProcessEvents = [&] { state.requestStop(); };
    const Outcome outcome = RunIn(tree.path("Music"), options, state, front);
    EXPECT_EQ(outcome.result, Outcome::Stopped);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_TRUE(tree.exists("Music/A/Cover/a.jpg"));
    EXPECT_TRUE(tree.exists("Music/B/b.jpg"));
    EXPECT_EQ(front.messages().back().text, "Выполнено!\r\nУпорядочено 1 альбомов");
}

} // namespace
