// The FreeDB commands of the command-line front, run as the built program
// against a server of our own on 127.0.0.1, and the connection test.

#include "support/freedb/CddbTestServer.h"
#include "freedb/Connection.h"
#include "support/freedb/FreeDBTestFiles.h"
#include "platform/Codec1251.h"
#include "support/QuillonRun.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace cq;
using cq::test::CddbTestServer;
using cq::test::HttpAnswer;
using cq::test::WriteText;
using cq::test::WriteWav;

namespace {

const QString kProgram = cq::test::QuillonProgram();

using ProgramRun = cq::test::QuillonRun;
using cq::test::RunQuillon;

// A 211 answer listing three inexact matches and closed by a "." line; the freedb command prints
// each match line under a running number starting at 1, as the test at 119 expects.
const QByteArray kThree = "211 Found inexact matches, list follows (until terminating `.')\r\n"
                          "rock 1200b403 Some Band / Some Album\r\n"
                          "misc 1200b404 Other Band / Other Album\r\n"
                          "soundtrack 1200b405 Various / Film Music\r\n"
                          ".\r\n";

// A 210 read answer for the second match of kThree. Every TTITLE carries "artist / title", so each
// track gets its own artist. TTITLE1 holds a tab, which --xmcd prints as five spaces. The status
// line and the "." line are left out of the XMCD text.
const QByteArray kReadVarious
    = "210 misc 1200b404 CD database entry follows (until terminating `.')\r\n"
      "# xmcd\r\n"
      "#\r\n"
      "# Disc length: 182 seconds\r\n"
      "DISCID=1200b404\r\n"
      "DTITLE=Other Band / Other Album\r\n"
      "DYEAR=2003\r\n"
      "DGENRE=Pop\r\n"
      "TTITLE0=A / X\r\n"
      "TTITLE1=B\t/ Y\r\n"
      "TTITLE2=C / Z\r\n"
      "PLAYORDER=\r\n"
      ".\r\n";

// Each test gets a fresh temporary folder, an album folder of three WAV files and a local CDDB
// server. The server's answers are read from m_queryAnswer and m_readAnswer at each request, so a
// test may replace them between runs of the program.
class FreeDBBatchTest : public ::testing::Test
{
protected:
    // Asserts here stop the test before any run, so a missing build or a server that failed to
    // bind is reported as such rather than as a wrong exit code.
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(kProgram).isExecutable())
            << "build CQ_Quillon first: " << kProgram.toStdString();
        ASSERT_TRUE(m_server.Listening());
        m_album = m_tmp.filePath("Band - 2003 - Album");
        ASSERT_TRUE(QDir().mkpath(m_album));
        // These lengths give the query text expected at 96: offsets start at 150, then 150 + 60*75
        // = 4650 and 4650 + 90*75 = 11400, and the total is 60 + 90 + 30 = 180.
        WriteWav(m_album + "/01.wav", 60);
        WriteWav(m_album + "/02.wav", 90);
        WriteWav(m_album + "/03.wav", 30);
    }

    // A settings file naming serverUrl and a user of its own.
    QString SettingsFor(const QString &serverUrl)
    {
        const QString path = m_tmp.filePath("Settings.ini");
        WriteText(path,
                  "[Controls]\r\nFreeDBServer=" + serverUrl.toLatin1()
                      + "\r\nFreeDBUser=tester@example.org\r\n");
        return path;
    }

    // Called for every request the server receives: a target holding a read command gets
    // m_readAnswer, and every other target, queries included, gets m_queryAnswer.
    HttpAnswer Answer(const QString &target)
    {
        return target.contains(QLatin1String("cmd=cddb+read+")) ? m_readAnswer : m_queryAnswer;
    }

    // Members are destroyed in reverse order, so m_server, whose callback reaches Answer through
    // this, goes before the answers it reads.
    QTemporaryDir m_tmp;
    QString m_album;
    HttpAnswer m_queryAnswer {200, kThree};
    HttpAnswer m_readAnswer {200, kReadVarious};
    CddbTestServer m_server {[this](const QString &t) { return Answer(t); }};
};

TEST_F(FreeDBBatchTest, DiscIdPrintsTheQueryText)
{
    const ProgramRun run = RunQuillon({"--batch", "discid", m_album});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "1200b403+3+150+4650+11400+180\n");
    EXPECT_EQ(run.err, "");

    // Tracks beside a CUE sheet: no identifier, the reason on standard error.
    WriteText(m_album + "/album.cue", "FILE \"x.wav\" WAVE\r\n");
    // A CUE sheet beside the tracks makes the album's kind undecidable, so there is no disc
    // identifier: exit code 1 and empty standard output.
    const ProgramRun unknown = RunQuillon({"--batch", "discid", m_album});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.out, "");
    EXPECT_TRUE(
        unknown.err.contains("Не удалось определить тип альбома, невозможно рассчитать DiscID!"))
        << unknown.err.toStdString();

    // A folder that does not exist counts as bad usage (exit 2), while an existing empty folder
    // only yields no identifier (exit 1).
    EXPECT_EQ(RunQuillon({"--batch", "discid", m_tmp.filePath("no such folder")}).exitCode, 2);
    const QString empty = m_tmp.filePath("empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    EXPECT_EQ(RunQuillon({"--batch", "discid", empty}).exitCode, 1);
}

TEST_F(FreeDBBatchTest, FreeDBListsTheMatchesOfTheConfiguredServer)
{
    const ProgramRun run = RunQuillon(
        {"--batch", "--settings", SettingsFor(m_server.Url()), "freedb", m_album});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out,
              "Number\tMatch\n"
              "1\trock 1200b403 Some Band / Some Album\n"
              "2\tmisc 1200b404 Other Band / Other Album\n"
              "3\tsoundtrack 1200b405 Various / Film Music\n");
    // Only one request is made, because without --read the command stops after the query. The
    // hello carries the client name and version, and proto=5.
    EXPECT_EQ(m_server.targets,
              QStringList {"/~cddb/cddb.cgi?cmd=cddb+query+1200b403+3+150+4650+11400+180"
                           "&hello=tester+example.org+quillon+1.01&proto=5"});
}

TEST_F(FreeDBBatchTest, ReadPrintsTheParsedAlbumOrTheXmcdText)
{
    // --server overrides a configured server that is not there.
    const ProgramRun run = RunQuillon({"--batch", "--settings", SettingsFor("http://127.0.0.1:9"),
                                       "freedb", m_album, "--read", "2", "--server",
                                       m_server.Url()});
    // With a "Various Artists" entry each row takes the artist from its own TTITLE, while album,
    // year and genre come from DTITLE, DYEAR and DGENRE.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out,
              "Number\tArtist\tTitle\tAlbum\tYear\tGenre\n"
              "01\tA\tX\tOther Album\t2003\tPop\n"
              "02\tB\tY\tOther Album\t2003\tPop\n"
              "03\tC\tZ\tOther Album\t2003\tPop\n");
    const ProgramRun xmcd = RunQuillon({"--batch", "--settings", SettingsFor(m_server.Url()),
                                        "freedb", m_album, "--read", "2", "--xmcd"});
    EXPECT_EQ(xmcd.exitCode, 0) << xmcd.err.toStdString();
    EXPECT_EQ(xmcd.out,
              "# xmcd\n#\n# Disc length: 182 seconds\nDISCID=1200b404\n"
              "DTITLE=Other Band / Other Album\nDYEAR=2003\nDGENRE=Pop\nTTITLE0=A / X\n"
              "TTITLE1=B     / Y\nTTITLE2=C / Z\nPLAYORDER=\n");
    // Targets pile up across both runs: index 0 is the first run's query and index 1 its read.
    // "--read 2" is 1-based and picks the misc 1200b404 line, whose category and identifier make
    // up the read command.
    EXPECT_EQ(m_server.targets.value(1),
              "/~cddb/cddb.cgi?cmd=cddb+read+misc+1200b404"
              "&hello=tester+example.org+quillon+1.01&proto=5");
}

TEST_F(FreeDBBatchTest, NothingFoundAndBadUsage)
{
    const QString settings = SettingsFor(m_server.Url());
    // A 202 answer has no match list, so nothing goes to standard output and the program exits
    // with 1.
    m_queryAnswer = HttpAnswer {200, "202 No match found\r\n"};
    const ProgramRun none = RunQuillon({"--batch", "--settings", settings, "freedb", m_album});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_TRUE(none.err.contains("Не найдено или ошибка...")) << none.err.toStdString();

    m_queryAnswer = HttpAnswer {200, kThree};
    // A 401 answer to the read also ends with exit code 1, even though the query found matches.
    m_readAnswer = HttpAnswer {200, "401 misc 1200b404 No such CD entry in database.\r\n"};
    const ProgramRun noEntry = RunQuillon(
        {"--batch", "--settings", settings, "freedb", m_album, "--read", "1"});
    EXPECT_EQ(noEntry.exitCode, 1);

    // Every one of these must exit with 2 and print nothing. "--read 0" is out of range because
    // numbering starts at 1. "--read 4" can only be judged after the query has returned its three
    // matches.
    const QStringList bad[] = {
        {"freedb"},
        {"freedb", m_album, "--read", "0"},
        {"freedb", m_album, "--read"},
        {"freedb", m_album, m_album},
        {"freedb", m_album, "--read", "4"}, // three matches only
        {"freedb", m_album, "--xmcd"},      // which match?
    };
    for (const QStringList &args : bad) {
        const ProgramRun run = RunQuillon(QStringList {"--batch", "--settings", settings} + args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString() << "\n" << run.err.toStdString();
        EXPECT_EQ(run.out, "");
    }
}

// A server's answers may carry ESC, BEL, NUL and DEL anywhere: the matches,
// the XMCD text and the album parsed from it reach the terminal escaped.
TEST_F(FreeDBBatchTest, ServerTextsReachTheTerminalEscaped)
{
    // The explicit length 12 keeps the NUL and the DEL byte after it, which a constructor that
    // stops at the first NUL would drop.
    const QByteArray evil("\x1b]0;x\a\x1b[2J\0\x7f", 12);
    m_queryAnswer = HttpAnswer {
        200,
        "211 Found inexact matches, list follows (until terminating `.')\r\n"
        "rock 1200b403 Band "
            + evil + " / Album\r\n.\r\n"};
    // The control bytes go into a comment line, DTITLE, DYEAR, DGENRE and TTITLE0, so the XMCD
    // text and every parsed field pass through the escaping.
    m_readAnswer = HttpAnswer {
        200,
        "210 rock 1200b403 CD database entry follows (until terminating `.')\r\n"
        "# xmcd "
            + evil
            + "\r\nDISCID=1200b403\r\n"
              "DTITLE=Band "
            + evil + " / Album " + evil
            + "\r\n"
              "DYEAR=20"
            + evil + "\r\nDGENRE=" + evil
            + "\r\n"
              "TTITLE0="
            + evil + "\r\nTTITLE1=B\r\nTTITLE2=C\r\n.\r\n"};
    const QString settings = SettingsFor(m_server.Url());
    for (const QStringList &args :
         {QStringList {"freedb", m_album}, QStringList {"freedb", m_album, "--read", "1"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProgramRun run = RunQuillon(QStringList {"--batch", "--settings", settings} + args);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Any character below 0x20 other than line feed and tab, or any 0x7F, on either stream
        // fails the test.
        for (const QString &text : {run.out, run.err})
            for (const QChar c : text)
                EXPECT_FALSE((c.unicode() < 0x20 && c != '\n' && c != '\t') || c.unicode() == 0x7F)
                    << "raw " << int(c.unicode()) << " in\n"
                    << text.toStdString();
        // Escaped bytes appear as "\x" followed by two upper-case hex digits, while printable
        // characters such as "]" and "[" stay as they are.
        EXPECT_TRUE(run.out.contains("Band \\x1B]0;x\\x07\\x1B[2J")) << run.out.toStdString();
    }
}

TEST(FreeDBConnection, ServersOnThisMachineAreAlwaysTried)
{
    // The cases cover a bare address without a scheme, "localhost" and a bracketed IPv6 address,
    // against a public host name and a private but non-loopback address.
    struct Case
    {
        const char *server;
        bool loopback;
    } const cases[] = {
        {"http://127.0.0.1:8880", true},   {"127.0.0.5", true},
        {"http://localhost", true},        {"http://[::1]:80", true},
        {"http://gnudb.gnudb.org", false}, {"http://10.0.0.1", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsLoopbackServer(c.server), c.loopback) << c.server;
        // ConnectionAllowsRequest is checked only for loopback servers; for the other cases only
        // IsLoopbackServer is tested.
        if (c.loopback) {
            EXPECT_TRUE(ConnectionAllowsRequest(c.server)) << c.server;
        }
    }
}

} // namespace
