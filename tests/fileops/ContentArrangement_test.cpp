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

// Every kind starts switched on with its own masks and folder. Snapshot lists files only, so a
// leftover empty folder is checked separately with Exists.
class ArrangeTest : public ::testing::Test
{
protected:
    ArrangeTest()
    {
        m_options.Kind(ArrangeKind::Covers) = {true, {"*.jpg", "*.png"}, "Cover"};
        m_options.Kind(ArrangeKind::Lyrics) = {true, {"*.txt"}, "Lyrics"};
        m_options.Kind(ArrangeKind::Data) = {true, {"*.avi"}, "Data"};
    }

    // Every file under the tree, relative with '/', sorted, with its content.
    QStringList Snapshot() const
    {
        QStringList out;
        QDirIterator it(m_tree.Root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = m_tree.Relative({it.next()}).front();
            out << relative + "=" + QString::fromUtf8(m_tree.Read(relative));
        }
        out.sort();
        return out;
    }

    // Arranges one album folder directly, without the command's checks or question.
    bool Arrange(const QString &album) { return ArrangeAlbum(m_tree.Path(album), m_options); }

    // Each call gets a fresh table. The caller supplies state and frontend, so one state can be
    // reused across runs and the frontend's record read afterwards.
    static Outcome RunIn(const QString &start, ArrangeOptions options, OperationState &state,
                         Frontend &front)
    {
        AlbumTable table;
        OperationContext context {table, state, front};
        options.startFolder = start;
        return ArrangeAllAlbums(context, options);
    }

    TempTree m_tree;
    ArrangeOptions m_options;
};

TEST_F(ArrangeTest, CoverMovesIntoItsFolderAndASecondRunChangesNothing)
{
    m_tree.File("Album/01.mp3", "a");
    m_tree.File("Album/front.jpg", "jpg");
    m_tree.File("Album/notes.doc", "doc");
    ASSERT_TRUE(Arrange("Album"));
    EXPECT_EQ(Snapshot(),
              QStringList({"Album/01.mp3=a", "Album/Cover/front.jpg=jpg", "Album/notes.doc=doc"}));
    const QStringList once = Snapshot();
    // A cover already in Cover is not moved again, so the second run leaves the snapshot
    // unchanged.
    ASSERT_TRUE(Arrange("Album"));
    EXPECT_EQ(Snapshot(), once);
}

TEST_F(ArrangeTest, ClashesTakeCopyNamesAndNothingIsOverwritten)
{
    m_tree.File("Album/01.flac", "a");
    m_tree.File("Album/Cover/cover.jpg", "already there");
    m_tree.File("Album/Art/cover.jpg", "art");
    m_tree.File("Album/Booklet/cover.jpg", "booklet");
    m_tree.File("Album/cover.jpg", "root");
    // An existing file is never replaced. Clashes take "Копия name", then "Копия (2) name", "Копия
    // (3) name" in the order the files are taken, and the emptied Art and Booklet folders are
    // removed.
    ASSERT_TRUE(Arrange("Album"));
    // Files in list order: Art, Booklet, Cover (stays), root.
    EXPECT_EQ(
        Snapshot(),
        QStringList({"Album/01.flac=a", "Album/Cover/cover.jpg=already there",
                     "Album/Cover/Копия (2) cover.jpg=booklet",
                     "Album/Cover/Копия (3) cover.jpg=root", "Album/Cover/Копия cover.jpg=art"}));
    EXPECT_FALSE(m_tree.Exists("Album/Art"));
    EXPECT_FALSE(m_tree.Exists("Album/Booklet"));
}

TEST_F(ArrangeTest, EmptyFolderNamePullsCoversUp)
{
    // A name of spaces alone means the album folder itself. Covers from any depth are pulled up
    // into it, and the emptied Scans goes.
    m_options.Kind(ArrangeKind::Covers).folderName = "  ";
    m_tree.File("Album/01.mp3", "a");
    m_tree.File("Album/cover.jpg", "root");
    m_tree.File("Album/Scans/Inner/back.jpg", "back");
    m_tree.File("Album/Scans/cover.jpg", "second");
    ASSERT_TRUE(Arrange("Album"));
    EXPECT_EQ(Snapshot(),
              QStringList({"Album/01.mp3=a", "Album/back.jpg=back", "Album/cover.jpg=root",
                           "Album/Копия cover.jpg=second"}));
    EXPECT_FALSE(m_tree.Exists("Album/Scans"));
}

TEST_F(ArrangeTest, AuCDtectReportStaysOnlyInTheRoot)
{
    m_tree.File("Album/01.mp3", "a");
    // Only a .txt in the album root whose text holds the word, in any case, stays put. The same
    // word in a sub-folder's file or in a .log does not hold the file back.
    m_tree.File("Album/check.txt", "log of AUCDTECT: CD report");
    m_tree.File("Album/words.txt", "la la");
    m_tree.File("Album/Logs/sub.txt", "auCDtect in a sub-folder");
    m_tree.File("Album/report.log", "auCDtect, but not a .txt");
    m_options.Kind(ArrangeKind::Lyrics).masks = {"*.txt", "*.log"};
    ASSERT_TRUE(Arrange("Album"));
    EXPECT_TRUE(m_tree.Exists("Album/check.txt"));
    EXPECT_TRUE(m_tree.Exists("Album/Lyrics/words.txt"));
    EXPECT_TRUE(m_tree.Exists("Album/Lyrics/sub.txt"));
    EXPECT_TRUE(m_tree.Exists("Album/Lyrics/report.log"));
    EXPECT_FALSE(m_tree.Exists("Album/Logs"));
}

TEST(AuCDtectReport, FoundAnywhereInTheText)
{
    TempTree tree;
    // A buffer of 1 MiB minus 3 bytes plus the 8-byte word puts the word across byte 1048576, so a
    // search that reads in one-megabyte blocks must still find it.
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
        EXPECT_EQ(IsAuCDtectReport(tree.File(c.name, c.text)), c.report) << c.name;
    // A file that does not exist is not a report.
    EXPECT_FALSE(IsAuCDtectReport(tree.Path("missing.txt")));
}

TEST_F(ArrangeTest, NestedFolderNameAndSubFolderNamedLikeTheAlbum)
{
    // A backslash in the folder name makes nested folders Scans/Covers.
    m_options.Kind(ArrangeKind::Covers).folderName = "Scans\\Covers";
    m_tree.File("Album/01.mp3", "a");
    m_tree.File("Album/a.jpg", "a");
    // A sub-folder named like the album counts as the album root, so b.png moves into the kind
    // folder.
    m_tree.File("Album/Album/b.png", "b"); // counts as lying in the album root
    ASSERT_TRUE(Arrange("Album"));
    EXPECT_EQ(Snapshot(),
              QStringList(
                  {"Album/01.mp3=a", "Album/Scans/Covers/a.jpg=a", "Album/Scans/Covers/b.png=b"}));

    // With an empty folder name such a file stays where it is.
    m_options.Kind(ArrangeKind::Covers).folderName.clear();
    m_tree.File("Album/Album/c.png", "c");
    ASSERT_TRUE(Arrange("Album"));
    EXPECT_TRUE(m_tree.Exists("Album/Album/c.png"));
}

TEST_F(ArrangeTest, KindsRunInOrderAndOnlyWhenSwitchedOn)
{
    m_options.Kind(ArrangeKind::Data).on = false;
    // Covers run before lyrics, so page.jpg goes to Cover and then on to Lyrics. Data is switched
    // off, so clip.avi stays.
    m_options.Kind(ArrangeKind::Lyrics).masks = {"*.txt", "*.jpg"};
    m_tree.File("Album/01.mp3", "a");
    m_tree.File("Album/clip.avi", "v");
    m_tree.File("Album/page.jpg", "p");
    ASSERT_TRUE(Arrange("Album"));
    // The cover pass moves the jpg first, the lyrics pass takes it from there.
    EXPECT_EQ(Snapshot(),
              QStringList({"Album/01.mp3=a", "Album/Lyrics/page.jpg=p", "Album/clip.avi=v"}));
}

TEST_F(ArrangeTest, AlbumFoldersOfTheCommand)
{
    m_tree.File("Music/Multi/CD1/01.mp3");
    m_tree.File("Music/Multi/CD1/front.jpg", "1");
    m_tree.File("Music/Multi/cd2/01.WV");
    m_tree.File("Music/Multi/cd2/front.jpg", "2");
    m_tree.File("Music/SheetOnly/image.cue");
    m_tree.File("Music/SheetOnly/front.jpg", "s");
    // Only the CD folders holding tracks are listed, the upper-case .WV one included. Multi itself
    // and the folder with only a .cue are not, and a missing start folder gives an empty list.
    EXPECT_EQ(m_tree.Relative(ArrangeAlbumFolders(m_tree.Path("Music"))),
              QStringList({"Music/Multi/CD1", "Music/Multi/cd2"}));
    EXPECT_TRUE(ArrangeAlbumFolders(m_tree.Path("missing")).isEmpty());

    OperationState state;
    ScriptedFrontend front;
    front.Script(true);
    const Outcome outcome = RunIn(m_tree.Path("Music"), m_options, state, front);
    EXPECT_EQ(outcome.result, Outcome::Done);
    EXPECT_EQ(outcome.done, 2);
    EXPECT_EQ(m_tree.Read("Music/Multi/CD1/Cover/front.jpg"), "1");
    EXPECT_EQ(m_tree.Read("Music/Multi/cd2/Cover/front.jpg"), "2");
    // SheetOnly is no album, so its cover stays in place.
    EXPECT_EQ(m_tree.Read("Music/SheetOnly/front.jpg"), "s");
    EXPECT_EQ(front.progressOpened, QStringList({"Упорядочение содержимого альбомов..."}));
    EXPECT_FALSE(front.progressIsOpen);
    EXPECT_FALSE(state.Busy());
    ASSERT_FALSE(front.Messages().empty());
    EXPECT_EQ(front.Messages().back().caption, "Информация!");
    EXPECT_EQ(front.Messages().back().text, "Выполнено!\r\nУпорядочено 2 альбомов");
}

// The start folder is checked before the question, the question comes before the option checks,
// and switched-off kinds come before forbidden characters. Every refusal warns, opens no progress
// window and moves nothing.
TEST_F(ArrangeTest, CommandChecksInTheirOrder)
{
    m_tree.File("Music/A/01.mp3");
    m_tree.File("Music/A/a.jpg");
    const QString music = m_tree.Path("Music");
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
         m_tree.Path("nope"),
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
         [](ArrangeOptions &o) { o.Kind(ArrangeKind::Lyrics).folderName = "Ly:rics"; },
         {true},
         Outcome::Refused,
         ArrangeFault::ForbiddenCharacter,
         "Символы / : * ? \" < > | запрещены в имени папки!"},
    };
    for (const Case &c : cases) {
        // Each case changes its own copy of the fixture's options.
        ArrangeOptions o = m_options;
        if (c.change)
            c.change(o);
        ScriptedFrontend front;
        front.Script(c.answers);
        const Outcome outcome = RunIn(c.folder, o, state, front);
        EXPECT_EQ(outcome.result, c.result) << c.name;
        // ArrangeOptionsFault is asked on the same options, so it names the fault that caused a
        // refusal and None where the run was refused or declined for another reason.
        EXPECT_EQ(ArrangeOptionsFault(o).fault, c.fault) << c.name;
        if (c.lastMessage) {
            ASSERT_FALSE(front.Messages().empty()) << c.name;
            EXPECT_EQ(front.Messages().back().text, QString::fromUtf8(c.lastMessage)) << c.name;
            EXPECT_EQ(front.Messages().back().icon, MessageIcon::Warning) << c.name;
        }
        EXPECT_TRUE(front.progressOpened.isEmpty()) << c.name;
        EXPECT_TRUE(m_tree.Exists("Music/A/a.jpg")) << c.name; // nothing touched
    }

    // The bad name of the lyrics kind is the field to focus, even when the
    // covers kind is switched off.
    ArrangeOptions o = m_options;
    // The covers kind is off, so its bad name is not reported; the fault names the lyrics kind.
    o.Kind(ArrangeKind::Covers) = {false, {}, "bad|name"};
    o.Kind(ArrangeKind::Lyrics).folderName = "a*b";
    ScriptedFrontend front;
    front.Script(true);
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
    // A trailing separator leaves an empty level, " .. " counts as ".." once trimmed, and "..." is
    // refused too. "..Cover" and " Cover .jpg" are accepted.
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
    m_tree.File("Music/A/01.mp3", "a");
    m_tree.File("Music/A/Sub/front.jpg", "front");
    m_tree.File("Music/A/lyrics.txt", "words");
    m_tree.File("Music/A/clip.avi", "clip");
    m_tree.File("Music/B/01.mp3", "b");
    const QStringList before = Snapshot();
    OperationState state;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Returns true only for the cases with no message. "/tmp/Data" and the drive names also
        // fail it, though the command reports them as forbidden characters.
        EXPECT_EQ(IsFolderNameBeneathAlbum(c.name), c.message.isEmpty());
        if (c.message.isEmpty())
            continue;
        ArrangeOptions o = m_options;
        o.Kind(c.kind).folderName = c.name;
        ScriptedFrontend front;
        front.Script(true);
        // The shared state carries over from case to case within the loop.
        const Outcome outcome = RunIn(m_tree.Path("Music"), o, state, front);
        EXPECT_EQ(outcome.result, Outcome::Refused);
        EXPECT_NE(ArrangeOptionsFault(o).fault, ArrangeFault::None);
        EXPECT_EQ(ArrangeOptionsFault(o).kind, c.kind);
        ASSERT_FALSE(front.Messages().empty());
        EXPECT_EQ(front.Messages().back().text, c.message);
        EXPECT_TRUE(front.progressOpened.isEmpty());
        // Called on its own, the album keeps the bad kind's files in place.
        ArrangeOptions only;
        only.Kind(c.kind) = o.Kind(c.kind);
        EXPECT_TRUE(ArrangeAlbum(m_tree.Path("Music/A"), only));
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(ArrangeTest, NoAlbumsAndStopRequest)
{
    m_tree.File("Music/Sheets/a.cue");
    OperationState state;
    {
        ScriptedFrontend front;
        front.Script(true);
        // A folder with only a .cue is no album. The command returns NothingToDo with its single
        // message and no summary.
        const Outcome outcome = RunIn(m_tree.Path("Music"), m_options, state, front);
        EXPECT_EQ(outcome.result, Outcome::NothingToDo);
        EXPECT_EQ(outcome.done, 0);
        ASSERT_EQ(front.Messages().size(), 1u); // no summary
        EXPECT_EQ(front.Messages()[0].text, "Альбомов не найдено!");
    }
    m_tree.File("Music/A/01.mp3");
    m_tree.File("Music/A/a.jpg");
    m_tree.File("Music/B/01.mp3");
    m_tree.File("Music/B/b.jpg");
    ScriptedFrontend front;
    front.Script(true);
    // The stop request is seen after the first album: A is arranged, B keeps b.jpg, and the result
    // is Stopped with done 1.
    front.onProcessEvents = [&] { state.RequestStop(); };
    const Outcome outcome = RunIn(m_tree.Path("Music"), m_options, state, front);
    EXPECT_EQ(outcome.result, Outcome::Stopped);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_TRUE(m_tree.Exists("Music/A/Cover/a.jpg"));
    EXPECT_TRUE(m_tree.Exists("Music/B/b.jpg"));
    // The summary is still shown after a stop, counting only the albums finished.
    EXPECT_EQ(front.Messages().back().text, "Выполнено!\r\nУпорядочено 1 альбомов");
}

} // namespace
