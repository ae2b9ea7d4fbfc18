#pragma once
// The fixture of the tests that run history, undo and redo as the built
// program over a collection made in a temporary tree: the journal and the
// trash live in the tree, and every run gets the tree's own settings file.

#include "support/QuillonRun.h"
#include "support/TempTree.h"
#include "support/TreeSnapshot.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

namespace cq::test {

// The rows of a TSV output after its header, split into cells.
inline QList<QStringList> Rows(const QString &out)
{
    QList<QStringList> rows;
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i)
        rows << lines[i].split(QLatin1Char('\t'));
    return rows;
}

inline QString Show(const cq::test::QuillonRun &run)
{
    return QStringLiteral("exit %1\n--- out\n%2--- err\n%3")
        .arg(run.exitCode)
        .arg(run.out, run.err);
}

// Where a round of kills at random moments stood, for its failures.
inline std::string KillTrace(quint32 seed, int round, int killAfterMs, qint64 fullMs)
{
    return QStringLiteral("seed %1, round %2, killed after %3 of %4 ms")
        .arg(seed)
        .arg(round)
        .arg(killAfterMs)
        .arg(fullMs)
        .toStdString();
}

inline QString Show(const QStringList &differences)
{
    return differences.join(QLatin1Char('\n'));
}

class Undo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo(cq::test::QuillonProgram()).isExecutable())
            GTEST_SKIP() << "CQ_Quillon is not built";
        Settings("");
    }

    void Settings(const QByteArray &ini) { m_tree.File("Settings.ini", ini); }

    // The journal and the trash live in the test's own tree.
    cq::test::QuillonRunOptions Options() const
    {
        cq::test::QuillonRunOptions options;
        options.extraEnv.insert(QStringLiteral("XDG_STATE_HOME"), m_tree.Path("state"));
        options.extraEnv.insert(QStringLiteral("XDG_DATA_HOME"), m_tree.Path("data"));
        options.workingDirectory = m_tree.Root();
        return options;
    }

    cq::test::QuillonRun Quillon(const QStringList &args) const
    {
        return cq::test::RunQuillon(
            QStringList {QStringLiteral("--batch"), QStringLiteral("--quiet"),
                         QStringLiteral("--settings"), m_tree.Path("Settings.ini")}
                + args,
            Options());
    }

    TreeSnapshot Music() const { return TreeSnapshot::Of(m_tree.Path("Music")); }

    // An album tree the Renamer changes: a nested album that becomes one
    // folder and meets an existing folder of that name (its cover clashes
    // and is kept as a "Копия" copy), a flat album whose tracks are renamed,
    // files and folders with modes of their own, and a CD image whose new
    // name the CUE sheet beside it is corrected to (its bytes rewritten).
    void MakeCollection() const
    {
        m_tree.File("Music/Singer - 2005 - Live/image.ape", "image");
        m_tree.File("Music/Singer - 2005 - Live/image.cue",
                    "FILE \"image.ape\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n");
        Mode("Music/Singer - 2005 - Live/image.cue", 0640);
        m_tree.File("Music/Artist/1999 - Album/01_first.mp3", "first");
        m_tree.File("Music/Artist/1999 - Album/02_second.mp3", "second");
        m_tree.File("Music/Artist/1999 - Album/cover.jpg", "their cover");
        m_tree.File("Music/Artist/1999 - Album/Scans/front.jpg", "front");
        m_tree.File("Music/Artist - 1999 - Album/cover.jpg", "existing cover");
        m_tree.File("Music/Band - 2001 - Live/01_one.mp3", "one");
        m_tree.File("Music/Band - 2001 - Live/02_two.mp3", "two");
        Mode("Music/Band - 2001 - Live/02_two.mp3", 0600);
        Mode("Music/Artist/1999 - Album/02_second.mp3", 0444); // the scan makes it writable
        Mode("Music/Artist/1999 - Album/Scans", 0750);
    }

    void Mode(const QString &relative, mode_t mode) const
    {
        ASSERT_EQ(::chmod(QFile::encodeName(m_tree.Path(relative)).constData(), mode), 0);
    }

    // Takes back the newest run; every change it lists has the status expected.
    void UndoAll(const QString &expected = QStringLiteral("Отменено"),
                 const QString &command = QStringLiteral("undo")) const
    {
        const cq::test::QuillonRun undo = Quillon({"--yes", command});
        ASSERT_EQ(undo.exitCode, 0) << qPrintable(Show(undo));
        const QList<QStringList> rows = Rows(undo.out);
        EXPECT_FALSE(rows.isEmpty());
        for (const QStringList &row : rows)
            EXPECT_EQ(row.value(3), expected) << qPrintable(row.join(QLatin1Char(' ')));
    }

    // Starts the program with these batch arguments and kills it after
    // killAfterMs (never, when negative); the time it ran, in ms.
    qint64 RunKilled(const QStringList &args, int killAfterMs) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(Options().extraEnv);
        process.setProcessEnvironment(env);
        process.start(
            cq::test::QuillonProgram(),
            QStringList {"--batch", "--yes", "--quiet", "--settings", m_tree.Path("Settings.ini")}
                + args);
        EXPECT_TRUE(process.waitForStarted(10000));
        QElapsedTimer clock;
        clock.start();
        if (killAfterMs >= 0) {
            QThread::msleep(ulong(killAfterMs));
            process.kill();
        }
        EXPECT_TRUE(process.waitForFinished(60000));
        return clock.elapsed();
    }

    TempTree m_tree;
};

} // namespace cq::test
