// The batch command rename, run as the built program, and killed at random
// moments.

#include "fileops/RenameExecutorTree.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

using cq::test::FilesOf;
using cq::test::ProgramRun;
using cq::test::Quillon;
using cq::test::TempTree;

namespace {

TEST(RenameCommandLine, RenameNeedsYesThenRenamesWhatTheScanTicked)
{
    TempTree tree;
    tree.File("start/Artist/1999 - Album/01_first.mp3", "first");
    tree.File("start/Artist/1999 - Album/02_second.mp3", "second");
    tree.File("start/Band - 2001 - Live/01 - One.mp3", "one");
    const QMap<QString, QByteArray> before = FilesOf(tree);

    ProgramRun run = Quillon({"rename", tree.Path("start")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("Продолжить? -> Cancel")) << qPrintable(run.err);
    EXPECT_EQ(FilesOf(tree), before);

    run = Quillon({"--yes", "rename", tree.Path("start")});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(FilesOf(tree),
              (QMap<QString, QByteArray> {
                  {"start/Artist - 1999 - Album/01 - first.mp3", "first"},
                  {"start/Artist - 1999 - Album/02 - second.mp3", "second"},
                  {"start/Band - 2001 - Live/01 - One.mp3", "one"},
              }));
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[0].startsWith("Kind\tCheck\tName\tExt\tNewName\tStatus\t"));
    EXPECT_TRUE(
        lines[1].startsWith("album\t0\tArtist\\\\1999 - Album\t\tArtist - 1999 - Album\tRenamed\t"))
        << qPrintable(lines[1]);
    EXPECT_TRUE(lines[2].contains("\tRenamed\t"));
    EXPECT_TRUE(lines[5].contains("\tName -> OK\t"));
    EXPECT_TRUE(
        run.err.contains("CQ_Quillon: Внимание!: Переименовано папок - 1 Переименовано треков - 2"))
        << qPrintable(run.err);

    run = Quillon({"--yes", "rename", tree.Path("missing")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
}

// --- killed at random moments ---

// A collection the Renamer scan wants to rename: nested albums that become
// flat, tracks whose names change, and albums that meet an existing folder of
// their new name (their files clash with the files there).
void MakeCollection(const TempTree &tree, const QString &start, QRandomGenerator &random)
{
    for (int a = 0; a < 10; ++a) {
        const QString n = QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0'));
        const QString nested = start + "/Artist " + n + "/1999 - Album " + n + "/";
        QStringList names = {"cover.jpg", "Scans/front.jpg"};
        for (int t = 1; t <= 5; ++t)
            names << QStringLiteral("0%1_track %1.mp3").arg(t);
        for (const QString &name : names) {
            QByteArray bytes = (nested + name).toUtf8();
            for (int i = 0; i < 128; ++i)
                bytes += char(random.bounded(256));
            tree.File(nested + name, bytes);
        }
        if (a % 3 == 0) // the flat folder exists already
            tree.File(start + "/Artist " + n + " - 1999 - Album " + n + "/cover.jpg",
                      "existing cover " + n.toUtf8());
    }
}

QStringList ContentDigests(const TempTree &tree, const QString &start)
{
    QStringList digests;
    const QMap<QString, QByteArray> files = FilesOf(tree);
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!it.key().startsWith(start + "/"))
            continue;
        digests << QString::fromLatin1(
            QCryptographicHash::hash(it.value(), QCryptographicHash::Md5).toHex());
    }
    digests.sort();
    return digests;
}

// The name a file of MakeCollection had when it was made: its content begins
// with its path ("existing cover" files were all called cover.jpg).
QString MadeName(const QByteArray &content)
{
    if (content.startsWith("existing cover"))
        return QStringLiteral("cover.jpg");
    qsizetype end = -1;
    for (const char *ext : {".mp3", ".jpg"}) {
        const qsizetype at = content.indexOf(ext);
        if (at >= 0 && (end < 0 || at < end))
            end = at;
    }
    const QByteArray path = content.left(end + 4);
    return QString::fromUtf8(path.mid(path.lastIndexOf('/') + 1));
}

// After a run to its end: no "~" temporary and no staging folder is left
// under start, and every file has the name it was made with or the one the
// scan gives it ("01_track 1" -> "01 - track 1"), possibly kept as a copy.
void ExpectFinished(const TempTree &tree, const QString &start)
{
    const QMap<QString, QByteArray> files = FilesOf(tree);
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!it.key().startsWith(start + "/"))
            continue;
        QString name = it.key().mid(it.key().lastIndexOf('/') + 1);
        EXPECT_FALSE(name.startsWith('~')) << qPrintable(it.key());
        name.remove(QRegularExpression(QStringLiteral("^Копия (\\(\\d+\\) )?")));
        const QString made = MadeName(it.value());
        QString renamed = made;
        renamed.replace('_', " - ");
        EXPECT_TRUE(name == made || name == renamed) << qPrintable(it.key() + " made as " + made);
    }
    for (const QString &folder : cq::test::FoldersOf(tree))
        EXPECT_FALSE(folder.startsWith(start + "/") && folder.contains("RENAMED ALBUMS"))
            << qPrintable(folder);
}

// Runs "--batch --yes rename" over start; with killAfterMs >= 0 the program
// is killed that long after it confirmed the rename. Returns the time from
// the confirmation to the end.
qint64 RenameAndKill(const QString &start, int killAfterMs)
{
    QProcess process;
    process.start(QStringLiteral(CQ_BIN_DIR "/CQ_Quillon"), {"--batch", "--yes", "rename", start});
    EXPECT_TRUE(process.waitForStarted(10000));
    QByteArray err;
    while (!err.contains("-> OK") && process.waitForReadyRead(30000))
        err += process.readAllStandardError();
    QElapsedTimer clock;
    clock.start();
    if (killAfterMs >= 0) {
        QThread::usleep(static_cast<unsigned long>(killAfterMs) * 1000);
        process.kill();
    }
    EXPECT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(60000));
    return clock.elapsed();
}

TEST(RenameCommandLine, KilledAtRandomMomentsItNeverLosesAFile)
{
    TempTree tree;
    const quint32 seed = qEnvironmentVariableIsSet("CQ_RENAME_CRASH_SEED")
        ? quint32(qEnvironmentVariableIntValue("CQ_RENAME_CRASH_SEED"))
        : quint32(QDateTime::currentMSecsSinceEpoch());
    const int rounds = qEnvironmentVariableIsSet("CQ_RENAME_CRASH_ROUNDS")
        ? qEnvironmentVariableIntValue("CQ_RENAME_CRASH_ROUNDS")
        : 8;
    QRandomGenerator random(seed);

    // An uninterrupted run shows how long renaming takes.
    MakeCollection(tree, "full", random);
    const QStringList fullBefore = ContentDigests(tree, "full");
    const qint64 fullRun = std::max<qint64>(RenameAndKill(tree.Path("full"), -1), 1);
    ASSERT_EQ(ContentDigests(tree, "full"), fullBefore);
    ASSERT_TRUE(tree.Exists("full/Artist 03 - 1999 - Album 03/Копия cover.jpg"));
    ASSERT_FALSE(tree.Exists("full/Artist 01"));
    ExpectFinished(tree, "full");

    for (int round = 0; round < rounds; ++round) {
        const QString start = QStringLiteral("round%1").arg(round);
        MakeCollection(tree, start, random);
        const QStringList before = ContentDigests(tree, start);
        // Every other kill falls into the first fifth of the run, where the
        // files pass through their temporary names.
        const quint32 window = round % 2 ? quint32(fullRun / 5 + 1) : quint32(fullRun + 1);
        const int killAfter = int(random.bounded(window));
        SCOPED_TRACE(QStringLiteral("seed %1, round %2, killed after %3 of %4 ms")
                         .arg(seed)
                         .arg(round)
                         .arg(killAfter)
                         .arg(fullRun)
                         .toStdString());
        RenameAndKill(tree.Path(start), killAfter);
        ASSERT_EQ(ContentDigests(tree, start), before);
        // The next run finishes the job from wherever the kill left it.
        RenameAndKill(tree.Path(start), -1);
        ASSERT_EQ(ContentDigests(tree, start), before);
        ExpectFinished(tree, start);
    }
}

} // namespace
