// The command-line program keeps its promises when it is not told --yes and
// when it is interrupted: without --yes a scan or a rename leaves every byte
// and every mode bit as it was, and Ctrl+C in the middle of a rename leaves
// every file exactly once under its old or its new name, with no staging
// folder left behind.

#include "support/EdgeTree.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

namespace {

using cq::test::EdgeTree;
using cq::test::QuillonRun;
using cq::test::RunQuillonAs;
using cq::test::ShowRun;

QMap<QString, QString> ExactState(const EdgeTree &tree)
{
    return cq::test::ExactState(tree.Root());
}

const QByteArray kCapitals = "[Controls]\r\nLettCase=3\r\n";
const QByteArray kSheet = "PERFORMER \"band\"\r\nTITLE \"live\"\r\nFILE \"Disc.ape\" WAVE\r\n";

} // namespace

// A duplicate sheet and read-only files: without --yes the scans and the
// rename report what they would do and leave the tree exactly as it was;
// with --yes the scan makes the changes, each reported once.
TEST(BatchSafety, WithoutYesNothingChangesWithYesEachChangeIsReported)
{
    EdgeTree tree;
    const QString settings = tree.File(QStringLiteral("Settings.ini"),
                                       "[Controls]\r\nDelDoubleCUEs=1\r\n");
    const QString music = tree.Folder(QStringLiteral("Music"));
    const QString track = tree.File(QStringLiteral("Music/band - 2001 - live/01 one.mp3"), "one");
    tree.File(QStringLiteral("Music/band - 2001 - live/02 two.mp3"), "two");
    tree.File(QStringLiteral("Music/band - 2002 - disc/Disc.ape"), "ape");
    tree.File(QStringLiteral("Music/band - 2002 - disc/Disc.cue"), kSheet);
    const QString copy = tree.File(QStringLiteral("Music/band - 2002 - disc/Disc2.cue"), kSheet);
    EdgeTree::SetMode(track, 0444);
    EdgeTree::SetMode(copy, 0444);
    const auto before = ExactState(tree);

    const QString wouldDelete
        = QStringLiteral("CQ_Quillon: would delete duplicate CUE sheet \"%1\" (needs --yes)\n")
              .arg(copy);
    const QString wouldClear = QStringLiteral(
        "CQ_Quillon: would clear the read-only attribute of \"%1\" (needs --yes)\n");
    const struct
    {
        QStringList command;
        int exitCode;
        bool deletion; // the command runs the duplicate pass
    } cases[] = {
        {{"scan", "renamer"}, 0, true},
        {{"scan", "tagger"}, 0, false},
        {{"rename"}, 2, true}, // Execute's own question answered No
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command.join(' ').toStdString());
        const QuillonRun run = RunQuillonAs(
            QStringList {"--settings", settings} + c.command + QStringList {music}, false);
        EXPECT_EQ(run.exitCode, c.exitCode) << ShowRun(run).toStdString();
        EXPECT_EQ(ExactState(tree), before);
        EXPECT_EQ(run.err.contains(wouldDelete), c.deletion) << ShowRun(run).toStdString();
        EXPECT_TRUE(run.err.contains(wouldClear.arg(track))) << ShowRun(run).toStdString();
        // The duplicate stays listed, so the scans meet its read-only bit too.
        EXPECT_TRUE(run.err.contains(wouldClear.arg(copy))) << ShowRun(run).toStdString();
    }

    const QuillonRun yes = RunQuillonAs({"--settings", settings, "--yes", "scan", "renamer", music},
                                        false);
    EXPECT_EQ(yes.exitCode, 0) << ShowRun(yes).toStdString();
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(QFileInfo(track).permissions() & QFile::WriteOwner);
    EXPECT_EQ(
        yes.err.count(QStringLiteral("CQ_Quillon: delete duplicate CUE sheet \"%1\"\n").arg(copy)),
        1)
        << ShowRun(yes).toStdString();
    EXPECT_EQ(
        yes.err.count(
            QStringLiteral("CQ_Quillon: clear the read-only attribute of \"%1\"\n").arg(track)),
        1)
        << ShowRun(yes).toStdString();
    EXPECT_FALSE(yes.err.contains(QStringLiteral("would "))) << ShowRun(yes).toStdString();

    // Only real changes are reported: a file that is writable is left alone.
    const QuillonRun again = RunQuillonAs(
        {"--settings", settings, "--yes", "scan", "renamer", music}, false);
    EXPECT_EQ(again.exitCode, 0) << ShowRun(again).toStdString();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^CQ_Quillon: scan: \\d+ album folders? found\n$"))
            .match(again.err)
            .hasMatch())
        << ShowRun(again).toStdString();
}

namespace {

// Albums whose folders and tracks all get new names (with every word's first
// letter in capitals): "band NN - 2001 - live" becomes "Band NN - 2001 -
// Live", "NN track.mp3" becomes "NN - Track.mp3".
void MakeCollection(const EdgeTree &tree, int albums, int tracks)
{
    for (int a = 0; a < albums; ++a)
        for (int t = 1; t <= tracks; ++t)
            tree.File(QStringLiteral("Music/band %1 - 2001 - live/%2 track.mp3")
                          .arg(a, 2, 10, QLatin1Char('0'))
                          .arg(t, 2, 10, QLatin1Char('0')),
                      QStringLiteral("album %1 track %2").arg(a).arg(t).toUtf8());
}

struct Interrupted
{
    bool signalled = false; // the signal went to a running process
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
    QString out;
    QString err;
};

// A --yes rename of tree's Music folder, sent SIGINT after delayMs (never
// when delayMs is negative).
Interrupted RunRename(const EdgeTree &tree, const QString &settings, int delayMs)
{
    QProcess process;
    process.setWorkingDirectory(QStringLiteral("/tmp"));
    process.start(cq::test::QuillonProgram(),
                  {"--batch", "--settings", settings, "--yes", "rename", tree.Path("Music")});
    Interrupted result;
    if (!process.waitForStarted(30000))
        return result;
    if (delayMs >= 0) {
        QThread::msleep(ulong(delayMs));
        if (process.state() == QProcess::Running) {
            result.signalled = true;
            ::kill(pid_t(process.processId()), SIGINT);
        }
    }
    EXPECT_TRUE(process.waitForFinished(120000));
    result.status = process.exitStatus();
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QStringList StagingFolders(const EdgeTree &tree)
{
    QStringList found;
    QDirIterator it(tree.Root(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        if (QFileInfo(p).fileName().contains(QLatin1String("RENAMED ALBUMS")))
            found << p;
    }
    return found;
}

} // namespace

// Ctrl+C at moments spread over a rename run: the run ends after the item in
// hand, puts back what a stop puts back and exits 1; nothing is lost or
// doubled and no staging folder stays.
TEST(BatchSafety, InterruptedRenameKeepsEveryFileOnceAndNoStagingFolder)
{
    constexpr int kAlbums = 150, kTracks = 8;
    QElapsedTimer clock;
    qint64 fullRunMs = 0;
    {
        EdgeTree tree;
        const QString settings = tree.File(QStringLiteral("Settings.ini"), kCapitals);
        MakeCollection(tree, kAlbums, kTracks);
        clock.start();
        const Interrupted full = RunRename(tree, settings, -1);
        fullRunMs = clock.elapsed();
        ASSERT_EQ(full.exitCode, 0) << full.err.toStdString();
        // Everything was renamed, folders and tracks.
        ASSERT_TRUE(tree.Exists(QStringLiteral("Music/Band 00 - 2001 - Live/01 - Track.mp3")))
            << full.err.toStdString();
    }

    // Every file under its new name: how a run that was not stopped ends.
    QStringList renamed;
    for (int a = 0; a < kAlbums; ++a)
        for (int t = 1; t <= kTracks; ++t)
            renamed << QStringLiteral("Music/Band %1 - 2001 - Live/%2 - Track.mp3")
                           .arg(a, 2, 10, QLatin1Char('0'))
                           .arg(t, 2, 10, QLatin1Char('0'));
    renamed.sort();

    const int rounds = 6;
    int stoppedRounds = 0;
    for (int round = 0; round < rounds; ++round) {
        // From just after the start to near the end, each a little off the
        // even spread.
        const int delay = int(fullRunMs * (0.05 + 0.85 * round / (rounds - 1)))
            + int(QRandomGenerator::global()->bounded(int(fullRunMs / 20) + 1));
        SCOPED_TRACE(QStringLiteral("round %1, SIGINT after %2 of %3 ms")
                         .arg(round)
                         .arg(delay)
                         .arg(fullRunMs)
                         .toStdString());
        EdgeTree tree;
        const QString settings = tree.File(QStringLiteral("Settings.ini"), kCapitals);
        MakeCollection(tree, kAlbums, kTracks);
        const auto before = tree.Snapshot();
        const Interrupted run = RunRename(tree, settings, delay);
        EXPECT_EQ(StagingFolders(tree), QStringList());
        const auto after = tree.Snapshot();
        EXPECT_EQ(EdgeTree::Lost(before, after), QStringList());
        EXPECT_EQ(after.size(), before.size()); // nothing doubled either
        QStringList files = after.keys();
        files.removeAll(QStringLiteral("Settings.ini"));
        if (run.status == QProcess::CrashExit) {
            // Only a signal that came before the program could take it kills
            // it; it had not begun then.
            EXPECT_EQ(after, before);
        } else if (run.signalled && run.exitCode == 0) {
            // The signal came as the program was ending, after its work.
            EXPECT_EQ(files, renamed) << run.err.toStdString();
        } else if (run.signalled) {
            EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
            EXPECT_TRUE(
                run.out.startsWith(QLatin1String("Kind\tCheck\t"))); // the table all the same
            ++stoppedRounds;
        }
    }
    EXPECT_GE(stoppedRounds, 1);
}

namespace {

// An MP3 file of zeros behind an ID3v2.3 tag with these Latin-1 text frames.
QByteArray Mp3WithId3v2(const std::vector<std::pair<QByteArray, QByteArray>> &frames)
{
    QByteArray body;
    for (const auto &[id, text] : frames) {
        const QByteArray data = '\0' + text; // encoding 0: ISO-8859-1
        const quint32 size = quint32(data.size());
        body += id + char(size >> 24) + char(size >> 16) + char(size >> 8) + char(size)
            + QByteArray(2, '\0') + data;
    }
    body += QByteArray(64, '\0'); // padding
    const quint32 n = quint32(body.size());
    const QByteArray header = QByteArray("ID3\x03\0\0", 6) + char((n >> 21) & 0x7F)
        + char((n >> 14) & 0x7F) + char((n >> 7) & 0x7F) + char(n & 0x7F);
    return header + body + QByteArray(2048, '\0');
}

// Every raw control character of the output other than the format's own line
// ends and tabs, as "offset:hex".
QStringList RawControls(const QString &text)
{
    QStringList found;
    const QByteArray bytes = text.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F)
            found << QStringLiteral("%1:%2").arg(i).arg(c, 2, 16, QLatin1Char('0'));
    }
    return found;
}

} // namespace

// Tag values and file names with ESC, BEL, NUL, DEL, tabs and line breaks,
// through every command that prints them: standard output and standard
// error carry them escaped, never raw.
TEST(BatchSafety, ControlCharactersNeverReachTheTerminalRaw)
{
    EdgeTree tree;
    const QString settings = tree.File(
        QStringLiteral("Settings.ini"),
        "[Controls]\r\nPriority=1\r\nTaggerPriority=1\r\nAndExcluded=0\r\nFindBlankFolders=0\r\n"
        "[FindIncudeExts]\r\nExt0=*.tmp\r\n");
    // The tag readers end a value at a NUL; the server texts of the FreeDB
    // tests carry one further in.
    const QByteArray hostile("\x1b]0;pwned\a \x1b[2J\x7f\0nul", 20);
    const QString album = QStringLiteral("Music/band - 2001 - live\x1b[31m");
    const QString track = tree.File(album + QStringLiteral("/01 one\a\t\n.mp3"),
                                    Mp3WithId3v2({{"TIT2", "title " + hostile},
                                                  {"TPE1", "artist " + hostile},
                                                  {"TALB", "album " + hostile},
                                                  {"TYER", "2001"},
                                                  {"TRCK", "1"},
                                                  {"TCON", "genre " + hostile}}));
    tree.File(album + QStringLiteral("/junk\x1b\x7f.tmp"), "junk");
    const QString music = tree.Path(QStringLiteral("Music"));

    const QList<QStringList> commands = {
        {"tags", track},           {"tags", track + QStringLiteral("\x1b[0m missing")},
        {"albums", music},         {"scan", "renamer", music},
        {"scan", "tagger", music}, {"scan", "cleaner", music},
        {"rename", music},         {"tag", music},
        {"clean", music},
    };
    for (const QStringList &command : commands) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const QuillonRun run = RunQuillonAs(QStringList {"--settings", settings} + command, false);
        EXPECT_EQ(RawControls(run.out), QStringList()) << ShowRun(run).toStdString();
        EXPECT_EQ(RawControls(run.err), QStringList()) << ShowRun(run).toStdString();
        EXPECT_TRUE((run.out + run.err).contains(QLatin1String("\\x1B")))
            << ShowRun(run).toStdString();
    }
    const QuillonRun tags = RunQuillonAs({"tags", track}, false);
    EXPECT_TRUE(tags.out.contains(QStringLiteral("\ttitle \\x1B]0;pwned\\x07 \\x1B[2J")))
        << ShowRun(tags).toStdString();
}
