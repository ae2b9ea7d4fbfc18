// --batch clean and --batch arrange, run as the built program.

#include "support/NamingTestPrint.h"
#include "support/TempTree.h"
#include "support/QuillonRun.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using cq::test::TempTree;

namespace {

using Outcome = cq::test::QuillonRun;

// Runs the built program in batch mode against a temporary tree. Every test gets its own settings
// file, data folder and working directory, all inside m_tree.
class CleanerCommandLine : public ::testing::Test
{
protected:
    // Every test in the fixture is skipped when the program path is not an executable file, so a
    // build without the program reports skips instead of failures. The settings below make the
    // search take *.tmp and *.log, set AndExcluded=1 so the keep* list is applied, give sizes in
    // bytes, and switch on covers into a folder named Cover.
    void SetUp() override
    {
        if (!QFileInfo(Program()).isExecutable())
            GTEST_SKIP() << "CQ_Quillon is not built";
        // Settings with the Cleaner's and the arrangement's lists; the
        // trash of this test's own data folder.
        m_tree.File("Settings.ini",
                    "[Controls]\r\nAndExcluded=1\r\nFindBlankFolders=1\r\nDelToRecycle=0\r\n"
                    "SizeInBytes=1\r\nCovers=1\r\nLyrics=0\r\nData=0\r\nCoverFold=Cover\r\n"
                    "[FindIncudeExts]\r\nExt0=*.tmp\r\nExt1=*.log\r\n"
                    "[FindExcudeExts]\r\nExt0=keep*\r\n"
                    "[CoverExts]\r\nExt0=*.jpg\r\n");
    }
    static QString Program() { return cq::test::QuillonProgram(); }

    // Puts --batch and --settings with this tree's Settings.ini in front of the given arguments,
    // so each run reads the file as it is at that moment. XDG_DATA_HOME points into the tree so
    // any trash lands there. The root as working directory makes a relative start folder such as
    // "Music" resolve inside the tree.
    Outcome Quillon(QStringList args)
    {
        cq::test::QuillonRunOptions options;
        options.extraEnv.insert(QStringLiteral("XDG_DATA_HOME"), m_tree.Path("data"));
        options.workingDirectory = m_tree.Root();
        options.timeoutMs = 30000;
        return cq::test::RunQuillon(QStringList {QStringLiteral("--batch"),
                                                 QStringLiteral("--settings"),
                                                 m_tree.Path("Settings.ini")}
                                        + args,
                                    options);
    }

    TempTree m_tree;
};

TEST_F(CleanerCommandLine, CleanDeletesOnlyWithYesAndPrintsTheTable)
{
    m_tree.File("Music/A/01.mp3", "audio");
    m_tree.File("Music/A/x.tmp", "1234");
    m_tree.File("Music/B/c.log");
    m_tree.File("Music/B/keep.log", "mine");

    // Without --yes the confirmation counts as declined: exit status 2, x.tmp still present, and
    // the question's text written to stderr.
    const Outcome no = Quillon({"clean", m_tree.Path("Music")});
    EXPECT_EQ(no.exitCode, 2) << no.err.toStdString();
    EXPECT_TRUE(m_tree.Exists("Music/A/x.tmp"));
    EXPECT_TRUE(no.err.contains("Выбранные папки и файлы будут удалены")) << no.err.toStdString();

    // A relative start folder names the same files through the search and
    // the deletion.
    const Outcome yes = Quillon({"--yes", "clean", "Music"});
    ASSERT_EQ(yes.exitCode, 0) << yes.err.toStdString();
    EXPECT_TRUE(yes.err.contains("Чистка завершена!"));
    EXPECT_FALSE(m_tree.Exists("Music/A/x.tmp"));
    EXPECT_FALSE(m_tree.Exists("Music/B/c.log"));
    EXPECT_EQ(m_tree.Read("Music/B/keep.log"), "mine");
    EXPECT_EQ(m_tree.Read("Music/A/01.mp3"), "audio");

    // stdout is a tab-separated table with a header and one row per found file. x.tmp and c.log
    // are found, keep.log is kept by keep*, and 01.mp3 matches no find mask, so there are 3 lines.
    const QStringList lines = yes.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << yes.out.toStdString();
    EXPECT_EQ(lines[0], "Kind\tCheck\tName\tExt\tSize\tAttributes\tDate\tStatus\tFolder\tMarks");
    // Fields of the x.tmp row: 0 kind, 2 name, 4 size, 7 status, 8 folder; ten in all.
    const QStringList tmp = lines.filter(".tmp")[0].split('\t');
    ASSERT_EQ(tmp.size(), 10);
    EXPECT_EQ(tmp[0], "file");
    EXPECT_EQ(tmp[2], "x.tmp");
    // "4" is the byte count of "1234" as a bare number, because SizeInBytes=1.
    EXPECT_EQ(tmp[4], "4");
    EXPECT_EQ(tmp[7], "Deleted");
    // The folder is absolute and ends in '/', although the start folder was given as the relative
    // "Music".
    EXPECT_EQ(tmp[8], m_tree.Path("Music/A") + "/");
}

TEST_F(CleanerCommandLine, CleanAndArrangeRefuseAMissingStartFolder)
{
    // Both commands are refused with status 2 and the start-folder message, for a path that does
    // not exist and for a run with no folder argument at all.
    for (const char *command : {"clean", "arrange"}) {
        const Outcome run = Quillon({"--yes", command, m_tree.Path("missing")});
        EXPECT_EQ(run.exitCode, 2) << command;
        EXPECT_TRUE(run.err.contains("Не найдена или не задана стартовая директория!")) << command;
        EXPECT_EQ(Quillon({command}).exitCode, 2) << command;
    }
}

TEST_F(CleanerCommandLine, ArrangeMovesCovers)
{
    m_tree.File("Music/A/01.flac", "audio");
    m_tree.File("Music/A/front.jpg", "jpg");
    EXPECT_EQ(Quillon({"arrange", m_tree.Path("Music")}).exitCode, 2); // not confirmed
    EXPECT_TRUE(m_tree.Exists("Music/A/front.jpg"));

    // A relative start folder with a trailing slash is accepted. The one album A is arranged, and
    // the summary counts it.
    const Outcome run = Quillon({"--yes", "arrange", "Music/"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(m_tree.Read("Music/A/Cover/front.jpg"), "jpg");
    EXPECT_TRUE(run.err.contains("Упорядочено 1 альбомов")) << run.err.toStdString();
}

// Folder settings that would lead out of the album: the message, a failing
// exit status, and not one byte or folder of the tree changed.
TEST_F(CleanerCommandLine, ArrangeRefusesFolderNamesLeadingOutOfTheAlbum)
{
    // A holds one file for each of the three kinds, and B is a second album, so any move out of an
    // album would show in the snapshot.
    m_tree.File("Music/A/01.flac", "audio");
    m_tree.File("Music/A/Sub/front.jpg", "jpg");
    m_tree.File("Music/A/words.txt", "lyrics");
    m_tree.File("Music/A/clip.avi", "video");
    m_tree.File("Music/B/01.mp3", "audio b");
    // Lists every entry under Music, folders and hidden ones included, as "relative=content",
    // sorted so that iteration order does not matter. A folder created by a move would therefore
    // differ from before.
    const auto snapshot = [this] {
        QStringList out;
        QDirIterator it(m_tree.Path("Music"),
                        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = m_tree.Relative({path}).front();
            out << relative + "=" + QString::fromUtf8(m_tree.Read(relative));
        }
        out.sort();
        return out;
    };
    const QStringList before = snapshot();
    const char *outside = "Папка должна находиться внутри альбома!";
    const char *forbidden = "запрещены в имени папки!";
    // Each case sets one folder key to a bad value. The first six lead above or onto the album
    // folder: "..", a "." level, an empty level, or a leading separator. The last two hold '/' or
    // ':' and get the forbidden-characters message instead.
    const struct
    {
        const char *key;
        const char *value;
        const char *message;
    } cases[] = {
        {"CoverFold", "..\\Covers", outside},      {"CoverFold", "..", outside},
        {"LyricsFold", "Lyrics\\..\\..", outside}, {"LyricsFold", ".", outside},
        {"DataFold", "Data\\\\Video", outside},    {"DataFold", "\\Video", outside},
        {"DataFold", "/tmp/Video", forbidden},     {"CoverFold", "C:\\Covers", forbidden},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // The settings are rebuilt for each case with all three kinds on, and the two keys not
        // under test are set to "Fine". Only the tested key can then cause the refusal, and each
        // kind has a mask that matches a file in A.
        QByteArray settings = "[Controls]\r\nCovers=1\r\nLyrics=1\r\nData=1\r\n";
        for (const char *key : {"CoverFold", "LyricsFold", "DataFold"})
            settings += QByteArray(key) + "=" + (qstrcmp(key, c.key) == 0 ? c.value : "Fine")
                + "\r\n";
        settings += "[CoverExts]\r\nExt0=*.jpg\r\n[LyricsExts]\r\nExt0=*.txt\r\n"
                    "[DataExts]\r\nExt0=*.avi\r\n";
        // Rewritten before the run because Quillon reads Settings.ini on every call.
        m_tree.File("Settings.ini", settings);
        const Outcome run = Quillon({"--yes", "arrange", m_tree.Path("Music")});
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        // Compared with the snapshot taken before the loop, so one case that moved something also
        // fails every later case.
        EXPECT_EQ(snapshot(), before);
    }
}

} // namespace
