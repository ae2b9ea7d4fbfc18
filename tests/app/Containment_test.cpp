// The command-line program attacked as a hostile collection would attack it:
// links that lead out of the start folder for every writer, and a folder
// swapped for a link to an outside folder over and over while a run works.
// The outside folder must stay exactly as it was: names, bytes and modes.

#include "support/EdgeTree.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

// Readable failure output for names and file records.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using cq::test::EdgeTree;
using cq::test::ExactState;
using cq::test::QuillonRun;
using cq::test::RunQuillonAs;
using cq::test::ShowRun;

const QByteArray kSettings
    = "[Controls]\r\nAndExcluded=0\r\nFindBlankFolders=1\r\nDelToRecycle=0\r\n"
      "Covers=1\r\nLyrics=0\r\nData=0\r\nCoverFold=Cover\r\n"
      "[FindIncudeExts]\r\nExt0=*.tmp\r\n"
      "[CoverExts]\r\nExt0=*.jpg\r\n";

// A short audio file made by ffmpeg's encoder for ext, once per extension.
QByteArray SmallAudio(const QString &ext)
{
    static QMap<QString, QByteArray> made;
    if (made.contains(ext))
        return made[ext];
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("s.") + ext);
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-loglevel", "error", "-f", "lavfi", "-i", "sine=d=0.3", "-ac", "1", "-ar", "22050",
             "-bitexact", out});
    p.waitForFinished(60000);
    QFile f(out);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "ffmpeg could not make a ." << qPrintable(ext);
    return made[ext] = f.readAll();
}

QuillonRun RunOn(const EdgeTree &tree, const QStringList &command)
{
    const QString settings = tree.File(QStringLiteral("Settings.ini"), kSettings);
    return RunQuillonAs(
        QStringList {QStringLiteral("--settings"), settings, QStringLiteral("--yes")} + command
            + QStringList {tree.Path(QStringLiteral("col"))},
        false);
}

// The status of the output row whose path ends with name.
QString StatusOf(const QuillonRun &run, const QString &name)
{
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    const QStringList header = lines.value(0).split(QLatin1Char('\t'));
    const qsizetype status = header.indexOf(QStringLiteral("Status"));
    for (const QString &line : lines) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        for (const QString &cell : cells)
            if (cell.endsWith(QLatin1Char('/') + name))
                return cells.value(status);
    }
    return QStringLiteral("<no row>");
}

void Link(const EdgeTree &tree, const QString &target, const QString &link)
{
    ASSERT_TRUE(QFile::link(tree.Path(target), tree.Path(link))) << qPrintable(link);
}

const QByteArray kSheet = "PERFORMER \"artist\"\r\nTITLE \"album\"\r\nFILE \"Image.flac\" WAVE\r\n"
                          "  TRACK 01 AUDIO\r\n    title \"one\"\r\n    INDEX 01 00:00:00\r\n";

// --- writes through links ----------------------------------------------------

// The Tagger writes every format of the album; a file of each kind that is a
// link out of the tree gets "Error!" and its target keeps every byte, while
// the same file inside is tagged.
TEST(Containment, TheTaggerNeverWritesThroughALinkOut)
{
    EdgeTree tree;
    const QString album = QStringLiteral("col/Artist - 1999 - Album/");
    int n = 0;
    for (const QString ext : {"mp3", "flac", "ogg", "wv", "ape", "mpc"}) {
        const QByteArray bytes = (ext == QLatin1String("ape") || ext == QLatin1String("mpc"))
            ? QByteArray("MAC \x96\x0f") + QByteArray(4096, '\0')
            : SmallAudio(ext);
        const QString in = QStringLiteral("%1 - In.%2").arg(++n, 2, 10, QLatin1Char('0')).arg(ext);
        const QString out
            = QStringLiteral("%1 - Out.%2").arg(++n, 2, 10, QLatin1Char('0')).arg(ext);
        tree.File(album + in, bytes);
        tree.File(QStringLiteral("outside/") + out, bytes);
        Link(tree, QStringLiteral("outside/") + out, album + out);
    }
    const auto before = ExactState(tree.Path(QStringLiteral("outside")));

    const QuillonRun run = RunOn(tree, {QStringLiteral("tag")});

    EXPECT_EQ(run.exitCode, 1) << qPrintable(ShowRun(run));
    n = 0;
    for (const QString ext : {"mp3", "flac", "ogg", "wv", "ape", "mpc"}) {
        const QString in = QStringLiteral("%1 - In.%2").arg(++n, 2, 10, QLatin1Char('0')).arg(ext);
        const QString out
            = QStringLiteral("%1 - Out.%2").arg(++n, 2, 10, QLatin1Char('0')).arg(ext);
        if (ext != QLatin1String("ape") && ext != QLatin1String("mpc")) {
            EXPECT_EQ(StatusOf(run, in), "Tagged!") << qPrintable(ShowRun(run));
        }
        EXPECT_EQ(StatusOf(run, out), "Error!") << qPrintable(ShowRun(run));
        EXPECT_TRUE(QFileInfo(tree.Path(album + out)).isSymLink());
    }
    EXPECT_EQ(ExactState(tree.Path(QStringLiteral("outside"))), before);
}

// A CUE sheet that is a link out of the tree: the Tagger's CUE lines, both
// CUE tools and the correction that follows a rename all leave its target
// alone; the tools report the sheet they could not save.
TEST(Containment, CueSheetsThatLeadOutAreNeverRewritten)
{
    struct Case
    {
        const char *name;
        QStringList command;
        const char *imageName; // the image as it lies in the album
        const char *expectInErr;
    };
    const Case cases[] = {
        {"tagger CUE lines", {"tag"}, "Image.flac", "не удалось записать"},
        {"cue-case", {"cue-case"}, "Image.flac", "Не удалось сохранить CUE-файл!"},
        {"cue-images", {"cue-images"}, "Other.flac", "Не удалось сохранить CUE-файл!"},
        {"rename with its CUE correction", {"rename"}, "Image.flac", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EdgeTree tree;
        const QString album = QStringLiteral("col/Artist - 1999 - Album/");
        tree.File(album + QLatin1String(c.imageName), cq::test::SmallFlac());
        tree.File(QStringLiteral("outside/notes.cue"), kSheet);
        Link(tree, QStringLiteral("outside/notes.cue"), album + QStringLiteral("CDImage.cue"));
        const auto before = ExactState(tree.Path(QStringLiteral("outside")));

        const QuillonRun run = RunOn(tree, c.command);

        EXPECT_EQ(ExactState(tree.Path(QStringLiteral("outside"))), before)
            << qPrintable(ShowRun(run));
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.expectInErr))) << qPrintable(ShowRun(run));
        if (*c.expectInErr) {
            EXPECT_EQ(run.exitCode, 1) << qPrintable(ShowRun(run));
        }
    }
}

// --- a folder swapped for a link while the run works ---------------------------

// Exchanges two names of one folder over and over, atomically, until stopped.
class Swapper
{
public:
    Swapper(const QString &a, const QString &b)
        : m_a(QFile::encodeName(a)), m_b(QFile::encodeName(b)), m_thread([this] { Loop(); })
    { }
    ~Swapper() { Stop(); }
    // Stops, and leaves a as the real folder it was at the start.
    void Stop()
    {
        if (!m_thread.joinable())
            return;
        m_done = true;
        m_thread.join();
        if (m_swaps % 2 == 1)
            Exchange();
    }
    long Swaps() const { return m_swaps; }

private:
    bool Exchange()
    {
        return ::syscall(SYS_renameat2, AT_FDCWD, m_a.constData(), AT_FDCWD, m_b.constData(),
                         RENAME_EXCHANGE)
            == 0;
    }
    void Loop()
    {
        while (!m_done) {
            if (Exchange())
                ++m_swaps;
            else
                std::this_thread::yield();
        }
    }

    QByteArray m_a, m_b;
    std::atomic<bool> m_done {false};
    std::atomic<long> m_swaps {0};
    std::thread m_thread;
};

// An album inside and an album-like folder outside, each with everything the
// four commands act on: junk for the Cleaner, a cover to arrange, tracks to
// tag and a folder name that asks for a rename.
void MakeCollection(const EdgeTree &tree)
{
    for (const QString base : {"col/band - 2001 - real", "outside/band - 2002 - other"}) {
        tree.File(base + QStringLiteral("/01 - one.flac"), cq::test::SmallFlac());
        tree.File(base + QStringLiteral("/02 - two.flac"), cq::test::SmallFlac());
        tree.File(base + QStringLiteral("/cover.jpg"), "jpeg " + base.toUtf8());
        tree.File(base + QStringLiteral("/junk.tmp"), "junk");
        tree.Folder(base + QStringLiteral("/empty"));
    }
    tree.File(QStringLiteral("col/other - 2003 - album/01 - x.flac"), cq::test::SmallFlac());
    Link(tree, QStringLiteral("outside/band - 2002 - other"), QStringLiteral("col/lure"));
}

TEST(Containment, AFolderSwappedForALinkNeverLeadsARunOut)
{
    const int rounds = qEnvironmentVariableIntValue("CQ_SWAP_ROUNDS") > 0
        ? qEnvironmentVariableIntValue("CQ_SWAP_ROUNDS")
        : 4;
    for (const QStringList &command : {QStringList {"clean"}, QStringList {"rename"},
                                       QStringList {"tag"}, QStringList {"arrange"}}) {
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE(
                QStringLiteral("%1, round %2").arg(command.join(' ')).arg(round).toStdString());
            EdgeTree tree;
            MakeCollection(tree);
            const auto outside = ExactState(tree.Path(QStringLiteral("outside")));
            const auto files = tree.Snapshot();

            Swapper swapper(tree.Path(QStringLiteral("col/band - 2001 - real")),
                            tree.Path(QStringLiteral("col/lure")));
            const QuillonRun run = RunOn(tree, command);
            swapper.Stop();

            ASSERT_GE(run.exitCode, 0) << qPrintable(ShowRun(run));
            EXPECT_GT(swapper.Swaps(), 0);
            EXPECT_EQ(ExactState(tree.Path(QStringLiteral("outside"))), outside)
                << qPrintable(ShowRun(run));
            // Inside, the Cleaner may delete junk; every other byte is still there.
            QStringList lost = EdgeTree::Lost(files, tree.Snapshot());
            lost.removeIf([](const QString &p) {
                return p.endsWith(QLatin1String(".tmp")) || p.contains(QLatin1String("outside/"));
            });
            if (command.front() != QLatin1String("tag")) { // tags change the bytes of tracks
                EXPECT_TRUE(lost.isEmpty()) << qPrintable(lost.join('\n') + '\n' + ShowRun(run));
            }
        }
    }
}

} // namespace
