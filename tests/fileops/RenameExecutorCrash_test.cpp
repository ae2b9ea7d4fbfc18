// Killing a rename run at random moments never loses or changes a file.
//
// The parent test generates a collection and runs this test program again as
// a child (the disabled helper test below, selected by the environment) that
// fills a Renamer table from what is on disk and runs the executor over it:
// albums merged in pairs into nested names whose files clash, then moved
// back, files renamed back and forth. The parent kills the child at a random
// moment of its run (SIGKILL: no clean-up of any kind) and checks after every
// kill that the file contents under the tree are exactly those it made,
// whatever their names now are. A last run to its end must leave no staging
// folder behind.
//
// CQ_RENAME_CRASH_ROUNDS sets the number of kills (default 12) and
// CQ_RENAME_CRASH_SEED the random seed (default from the clock, printed).

#include "core/AlbumTable.h"
#include "core/OperationFrame.h"
#include "fileops/RenameExecutor.h"
#include "fileops/RenameExecutorTree.h"
#include "platform/FolderListing.h"
#include "support/ScriptedFrontend.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace cq;
using cq::test::FilesOf;
using cq::test::TempTree;

namespace {

const char kChildVariable[] = "CQ_RENAME_CRASH_CHILD";
// The state folder the children share: each reads the journals of those
// before it, as one program run after another does (a run killed between
// making a staging folder and marking it is known from its journal).
const char kStateVariable[] = "CQ_RENAME_CRASH_STATE";
const QString kStartedLine = QStringLiteral("rename started");

// "A07" -> "P03": pairs of albums share one new name and are merged.
QString PairName(const QString &name)
{
    if (name.size() == 3 && name.startsWith(QLatin1Char('A')))
        return QStringLiteral("P%1").arg(name.mid(1).toInt() / 2, 2, 10, QLatin1Char('0'));
    return name;
}

// A Renamer table over what the start folder holds now. Albums are the
// folders that directly hold files (those waiting in a staging folder are
// left to the run's flush): a top-level album goes to "M\<pair>", an album
// under M back to the top level; every file toggles a " t" suffix.
void FillFromDisk(AlbumTable &table, const QString &start)
{
    struct Album
    {
        QString path;
        QStringList levels;
        QList<FolderEntry> files;
    };
    QList<Album> albums;
    WalkTree(start, [&](const FolderEntry &e) {
        if (!e.isFolder || e.path.contains(StagingFolderName()))
            return true;
        const QStringList levels = QDir(start).relativeFilePath(e.path).split(QLatin1Char('/'));
        if (levels.size() > 2 || (levels.size() == 2 && levels[0] != QLatin1String("M")))
            return true;
        Album album {e.path, levels, {}};
        QList<FolderEntry> entries;
        ListFolder(e.path, &entries);
        for (const FolderEntry &f : entries)
            if (!f.isFolder && !f.isLink)
                album.files << f;
        if (!album.files.isEmpty())
            albums << album;
        return true;
    });
    table.SetupColumns(TableMode::Renamer);
    int rows = 1;
    for (const Album &a : albums)
        rows += 2 + int(a.files.size());
    table.SetRowCount(rows);
    int row = 1;
    for (const Album &a : albums) {
        const int albumRow = row++;
        table.SetCell(RenamerCol::CurrentName, albumRow, a.levels.join(QLatin1Char('\\')));
        table.SetCell(RenamerCol::NewName, albumRow,
                      a.levels.size() == 1 ? QStringLiteral("M\\") + PairName(a.levels[0])
                                           : a.levels[1]);
        table.SetCell(RenamerCol::Path, albumRow, a.path);
        table.AddCheckBox(albumRow, true);
        for (const FolderEntry &f : a.files) {
            const qsizetype dot = f.name.lastIndexOf(QLatin1Char('.'));
            const QString base = dot > 0 ? f.name.left(dot) : f.name;
            table.SetCell(RenamerCol::NewName, row,
                          base.endsWith(QLatin1String(" t")) ? base.chopped(2)
                                                             : base + QStringLiteral(" t"));
            table.SetCell(RenamerCol::Path, row, f.path);
            table.AddCheckBox(row, true);
            ++row;
        }
        table.AddNode(albumRow, 1 + int(a.files.size()));
        table.MakeSeparator(row++);
    }
    table.SetStatusPanel(0, QString::number(albums.size()));
}

// The child: one rename run over the collection named by the environment.
TEST(RenameExecutorCrashChild, DISABLED_RunOverCollection)
{
    const QString start = qEnvironmentVariable(kChildVariable);
    ASSERT_FALSE(start.isEmpty());
    qputenv("XDG_STATE_HOME", qgetenv(kStateVariable));
    AlbumTable table;
    FillFromDisk(table, start);
    OperationState state;
    cq::test::ScriptedFrontend front;
    std::printf("%s %s\n", qPrintable(kStartedLine), qPrintable(table.StatusPanel(0)));
    std::fflush(stdout);
    const RenameRunResult result = RenameCheckedRows(table, start, state, front);
    EXPECT_FALSE(result.failed);
}

// The contents of every file under the tree, as a sorted list of digests.
QStringList ContentDigests(const TempTree &tree)
{
    QStringList digests;
    const QMap<QString, QByteArray> files = FilesOf(tree);
    for (auto it = files.begin(); it != files.end(); ++it) {
        EXPECT_TRUE(it.key().startsWith(QLatin1String("start/"))) << qPrintable(it.key());
        digests << QString::fromLatin1(
            QCryptographicHash::hash(it.value(), QCryptographicHash::Md5).toHex());
    }
    digests.sort();
    return digests;
}

class RenameCrash : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_start = m_tree.Folder("start");
        QRandomGenerator content(7);
        for (int a = 0; a < 12; ++a) {
            const QString album = QStringLiteral("start/A%1/").arg(a, 2, 10, QLatin1Char('0'));
            QStringList names = {"cover.jpg", ".album.nfo", "Scans/front.jpg"};
            for (int t = 1; t <= 6; ++t)
                names << QStringLiteral("%1.mp3").arg(t, 2, 10, QLatin1Char('0'));
            for (const QString &name : names) {
                QByteArray bytes = (album + name).toUtf8() + '\n';
                for (int i = 0; i < 256; ++i)
                    bytes += char(content.bounded(256));
                m_tree.File(album + name, bytes);
            }
        }
    }

    // Runs the child; with killAfterMs >= 0 kills it that long after it
    // started renaming. Returns the milliseconds from that moment to its end.
    qint64 RunChild(int killAfterMs, bool *finished, int *albums = nullptr)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), m_start);
        env.insert(QString::fromLatin1(kStateVariable), m_state.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=RenameExecutorCrashChild.*")});
        EXPECT_TRUE(child.waitForStarted(10000));
        QByteArray out;
        while (!out.contains(kStartedLine.toLatin1()) && child.waitForReadyRead(20000))
            out += child.readAllStandardOutput();
        if (albums) {
            const qsizetype at = out.indexOf(kStartedLine.toLatin1());
            *albums = at < 0
                ? -1
                : out.mid(at + kStartedLine.size()).trimmed().split('\n').front().toInt();
        }
        QElapsedTimer clock;
        clock.start();
        if (killAfterMs >= 0) {
            if (killAfterMs > 0)
                QThread::usleep(static_cast<unsigned long>(killAfterMs) * 1000);
            child.kill();
        }
        EXPECT_TRUE(child.waitForFinished(60000));
        *finished = child.exitStatus() == QProcess::NormalExit;
        if (*finished) {
            EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        }
        return clock.elapsed();
    }

    TempTree m_tree;
    QTemporaryDir m_state; // outside the tree, whose every file is the collection's
    QString m_start;
};

TEST_F(RenameCrash, KillsAtRandomMomentsNeverLoseAFile)
{
    const QStringList before = ContentDigests(m_tree);
    ASSERT_EQ(before.size(), 12 * 9);

    bool finished = false;
    const qint64 fullRun = std::max<qint64>(RunChild(-1, &finished), 1);
    ASSERT_TRUE(finished);
    ASSERT_EQ(ContentDigests(m_tree), before);
    EXPECT_TRUE(m_tree.Exists("start/M/P00/Копия cover t.jpg")); // the pairs were merged

    const int rounds = qEnvironmentVariableIsSet("CQ_RENAME_CRASH_ROUNDS")
        ? qEnvironmentVariableIntValue("CQ_RENAME_CRASH_ROUNDS")
        : 12;
    const quint32 seed = qEnvironmentVariableIsSet("CQ_RENAME_CRASH_SEED")
        ? quint32(qEnvironmentVariableIntValue("CQ_RENAME_CRASH_SEED"))
        : quint32(QDateTime::currentMSecsSinceEpoch());
    QRandomGenerator random(seed);
    for (int round = 0; round < rounds; ++round) {
        const int killAfter = int(random.bounded(quint32(fullRun + 1)));
        SCOPED_TRACE(QStringLiteral("seed %1, round %2, kill after %3 ms of %4")
                         .arg(seed)
                         .arg(round)
                         .arg(killAfter)
                         .arg(fullRun)
                         .toStdString());
        RunChild(killAfter, &finished);
        ASSERT_EQ(ContentDigests(m_tree), before);
    }

    // A run to its end empties whatever staging folder a kill left behind,
    // unless every album was waiting there (then no album of the start
    // folder is left to handle).
    int albums = 0;
    RunChild(-1, &finished, &albums);
    ASSERT_TRUE(finished);
    EXPECT_EQ(ContentDigests(m_tree), before);
    if (albums > 0) {
        EXPECT_FALSE(m_tree.Exists("start/RENAMED ALBUMS"));
    }
}

} // namespace
