// The tester over hostile surroundings: help without a display, paths that
// name nothing, files and folders it may not read, names in other scripts and
// with every character a Windows name may not hold, and a file that is gone
// by the time a worker takes it. The tester only reads: every file's bytes
// stay as they were.

#include "CDecoders.h"
#include "CWorkerPool.h"
#include "FilePaths.h"
#include "Fixtures.h"
#include "TonvikRun.h"
#include "support/EdgeTree.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using cq::test::EdgeTree;
using cq::test::QuillonRun;
using cq::test::RunningAsRoot;
using cq::test::RunProgram;
using tonvik_test::RunTonvik;
using tonvik_test::RunTonvikOnTerminal;
using tonvik_test::ShellWord;
using tonvik_test::Show;
using tonvik_test::Tonvik;
using tonvik_test::TsvRecords;

// The TSV cell's escapes undone byte by byte: a name's bytes.
QByteArray CellBytes(const QString &cell)
{
    const QByteArray in = cell.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '\\' || i + 1 >= in.size()) {
            out += in[i];
            continue;
        }
        const char next = in[++i];
        if (next == 'x' && i + 2 < in.size()) {
            out += char(in.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        }
    }
    return out;
}

void WriteBytes(const QByteArray &path, const QByteArray &data)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
    ::close(fd);
}

} // namespace

TEST(TonvikEdge, HelpAndVersionNeedNoDisplay)
{
    ASSERT_TRUE(QFile::exists(Tonvik())) << "build the Tonvik target first";
    for (const QStringList &args : {QStringList {"--help"}, QStringList {"--batch", "--help"},
                                    QStringList {"/some/folder", "--help"}}) {
        const QuillonRun run = RunTonvik(args);
        EXPECT_EQ(run.exitCode, 0) << Show(run);
        EXPECT_TRUE(run.out.startsWith("Usage: Tonvik [PATH]\n")) << Show(run);
        EXPECT_TRUE(run.out.contains("Tonvik --batch [--jobs N] [--tsv] [--quiet] PATH...\n"));
        EXPECT_TRUE(run.err.isEmpty()) << Show(run);
    }
    const QuillonRun version = RunTonvik({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "Tonvik version 1.5\n");

    // After "--" the words are paths: here one that names nothing, which is
    // bad usage rather than an empty batch that passed.
    const QuillonRun path = RunTonvik({"--batch", "--", "--help"});
    EXPECT_EQ(path.exitCode, 2) << Show(path);
    EXPECT_TRUE(path.out.isEmpty()) << Show(path);
    EXPECT_EQ(path.err, "Tonvik: no such file or folder: --help\n") << Show(path);
}

// One batch over a tree with every kind of trouble: each file gets its line,
// the unreadable one fails with the opening text, the folder that cannot be
// listed fails with the read error in place of the files it hides (inside
// the tree and named on its own), and no byte changes. As root the child
// runs as nobody, for whom the modes hold. (A path that names nothing is bad
// usage: see HelpAndVersionNeedNoDisplay.)
TEST(TonvikEdge, BatchOverOddNamesAndUnreadablePlaces)
{
    EdgeTree tree;
    const QByteArray flac = fixtures::ReadAll(fixtures::Flac(1));
    const QString names[] = {
        QStringLiteral("Бах/01 - Кол.flac"),
        QStringLiteral("東京/02 - 夜.flac"),
        QStringLiteral("emoji 🎵/03 - 🎸.flac"),
        QStringLiteral("x\\y:z*?\"<>|/04 - a\\b:c*d?e\"f<g>h|i.flac"),
    };
    for (const QString &name : names)
        tree.File(name, flac);
    tree.File(QStringLiteral("Shut/05.flac"), flac);
    const QString locked = tree.File(QStringLiteral("Open/06 locked.flac"), flac);
    const auto before = tree.Snapshot();
    EdgeTree::SetMode(tree.Path("Shut"), 0);
    EdgeTree::SetMode(locked, 0);

    // Into pipes: TSV on standard output, the summary on standard error.
    const QuillonRun run = RunTonvik({"--batch", "--jobs", "2", tree.Root()}, RunningAsRoot());
    EXPECT_EQ(run.exitCode, 1) << Show(run);
    const QString &report = run.err;
    const QString shut = tree.Path("Shut");
    EXPECT_TRUE(report.startsWith("6 files scanned in ")) << Show(run);
    EXPECT_TRUE(report.contains("\n2 files failed\n" + locked + "\t(UNABLE TO OPEN DECODER)\n"
                                + shut + "\t(I/O READ ERROR)\n"))
        << Show(run);
    EXPECT_TRUE(report.contains("\n4 files passed\n")) << Show(run);
    for (const QString &name : names)
        EXPECT_TRUE(report.contains("\n" + tree.Path(name) + "\n"))
            << qPrintable(name) << Show(run);
    std::map<QString, QStringList> records;
    for (const QStringList &record : TsvRecords(run.out))
        records[record.value(0)] = record.mid(1);
    EXPECT_EQ(records.size(), 6u) << Show(run);
    EXPECT_EQ(records[locked], (QStringList {"failed", "UNABLE TO OPEN DECODER"})) << Show(run);
    EXPECT_EQ(records[shut], (QStringList {"failed", "I/O READ ERROR"})) << Show(run);
    for (const QString &name : names)
        EXPECT_EQ(records[tree.Path(name)], (QStringList {"passed", ""}))
            << qPrintable(name) << Show(run);
    EXPECT_FALSE(run.out.contains("05.flac"));
    EXPECT_FALSE(run.err.contains("05.flac"));

    // Named on the command line, beside a file that passes.
    const QuillonRun named = RunTonvik({"--batch", shut, tree.Path(names[0])}, RunningAsRoot());
    EXPECT_EQ(named.exitCode, 1) << Show(named);
    EXPECT_EQ(named.out.count('\n'), 3) << Show(named);
    EXPECT_TRUE(named.out.contains("\n" + shut + "\tfailed\tI/O READ ERROR\n")) << Show(named);
    EXPECT_TRUE(named.err.contains("\n1 file failed\n" + shut + "\t(I/O READ ERROR)\n"))
        << Show(named);

    EdgeTree::SetMode(tree.Path("Shut"), 0755);
    EdgeTree::SetMode(locked, 0644);
    EXPECT_EQ(tree.Snapshot(), before);
}

// Names with ESC, BEL, DEL, tabs and line breaks: on a terminal the running
// lines, the summary and a usage message show each control character as
// "\xNN", so the terminal gets none raw and every line is the report's own;
// into a pipe the TSV cells carry them escaped and read back exact.
TEST(TonvikEdge, ControlCharactersInNamesAreEscaped)
{
    EdgeTree tree;
    const QByteArray flac = fixtures::ReadAll(fixtures::Flac(1));
    const QString ok = tree.File(QStringLiteral("a\x1b]0;x\a/ok\x1b[2J\t\n.flac"), flac);
    const QString bad = tree.File(QStringLiteral("a\x1b]0;x\a/bad\x7f\r.flac"),
                                  "not a flac at all");
    const QuillonRun run = RunTonvik({"--batch", tree.Root()});
    QuillonRun terminal = RunTonvikOnTerminal({"--batch", "--quiet", tree.Root()});
    // The terminal's own line ends; a raw carriage return left is the program's.
    terminal.out.replace("\r\n", "\n");
    const QuillonRun usage = RunTonvik({"--batch", "--frob\x1b[2J"});
    EXPECT_EQ(run.exitCode, 1) << Show(run);
    EXPECT_EQ(terminal.exitCode, 1) << Show(terminal);
    EXPECT_EQ(usage.exitCode, 2) << Show(usage);
    for (const QString &text : {run.out, run.err, terminal.out, usage.out, usage.err})
        for (const QChar c : text)
            EXPECT_FALSE((c.unicode() < 0x20 && c != '\n' && c != '\t') || c.unicode() == 0x7F)
                << "raw " << int(c.unicode()) << Show(run) << Show(terminal) << Show(usage);
    const QString folder = tree.Root() + "/a\\x1B]0;x\\x07/";
    EXPECT_TRUE(terminal.out.contains("\tOK\t" + folder + "ok\\x1B[2J\\x09\\x0A.flac\n"))
        << Show(terminal);
    EXPECT_TRUE(terminal.out.contains("\n1 file failed\n" + folder + "bad\\x7F\\x0D.flac\t("))
        << Show(terminal);
    EXPECT_TRUE(run.err.contains("\n1 file failed\n" + folder + "bad\\x7F\\x0D.flac\t("))
        << Show(run);
    EXPECT_TRUE(run.err.contains("\n1 file passed\n" + folder + "ok\\x1B[2J\\x09\\x0A.flac\n"))
        << Show(run);
    std::map<QString, QString> results;
    for (const QStringList &record : TsvRecords(run.out))
        results[record.value(0)] = record.value(1);
    EXPECT_EQ(results, (std::map<QString, QString> {{ok, "passed"}, {bad, "failed"}})) << Show(run);
    // Each line of the usage error starts with the program's name.
    EXPECT_EQ(usage.err,
              "Tonvik: unknown option --frob\\x1B[2J\n"
              "Tonvik: usage: Tonvik --batch [--jobs N] [--tsv] [--quiet] PATH...\n")
        << Show(usage);
}

// A file queued and then removed (or renamed away) before a worker takes it
// fails with the opening text; the rest of the batch is checked as usual.
TEST(TonvikEdge, FileGoneAfterItWasQueued)
{
    EdgeTree tree;
    const QByteArray flac = fixtures::ReadAll(fixtures::Flac(1));
    const QString keep = tree.File(QStringLiteral("a.flac"), flac);
    const QString gone = tree.File(QStringLiteral("b.flac"), flac);
    const QString moved = tree.File(QStringLiteral("c.flac"), flac);
    const QString last = tree.File(QStringLiteral("d.flac"), flac);

    tonvik::CDecoders decoders;
    tonvik::CWorkerPool pool(decoders, 2);
    std::map<QString, std::pair<bool, QString>> results;
    QObject::connect(&pool, &tonvik::CWorkerPool::FileChecked,
                     [&](const QString &path, bool failed, const QString &text) {
                         results[path] = {failed, text};
                     });
    for (const QString &path : {keep, gone, moved, last})
        pool.Enqueue(path);
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(QFile::rename(moved, moved + ".old"));

    QEventLoop loop;
    QObject::connect(&pool, &tonvik::CWorkerPool::BatchComplete, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    pool.Wake();
    loop.exec();

    ASSERT_EQ(results.size(), 4u);
    for (const QString &path : {gone, moved}) {
        EXPECT_TRUE(results[path].first) << qPrintable(path);
        EXPECT_EQ(results[path].second, QStringLiteral("UNABLE TO OPEN DECODER"));
    }
    for (const QString &path : {keep, last})
        EXPECT_FALSE(results[path].first) << qPrintable(path) << qPrintable(results[path].second);
    EXPECT_EQ(tree.Read("c.flac.old"), flac);
}

// Every file named like audio gets its record, and no damage passes: a
// WavPack file whose first block lost its id (with a stored MD5 and
// without), an Ogg file with bytes before its first page, a FIFO and a
// dangling link, and a damaged FLAC in a folder named in Windows-1251 bytes,
// shown with "\xNN" for those bytes and found again by them. A path that
// names nothing is bad usage, its odd bytes escaped too.
TEST(TonvikEdge, NoDamageUnseenAndNoFileUnreported)
{
    EdgeTree tree;
    QByteArray wv = fixtures::ReadAll(fixtures::WavPack(3, false, true));
    QByteArray wvPlain = fixtures::ReadAll(fixtures::WavPack(3, false, false));
    for (QByteArray *file : {&wv, &wvPlain})
        (*file)[3] = 'X';
    // The first sample of the second block: as many went with the first.
    const qsizetype second = wv.indexOf("wvpk");
    ASSERT_GT(second, 0);
    const QString lost = QStringLiteral("%1 MISSING SAMPLES @ 0m 00s")
                             .arg(qFromLittleEndian<quint32>(wv.constData() + second + 16));
    tree.File("first-block.wv", wv);
    tree.File("first-block-no-md5.wv", wvPlain);
    tree.File("junk.ogg", "JUNK" + fixtures::ReadAll(fixtures::Ogg(1)));
    const QByteArray root = tonvik::NativePath(tree.Root());
    ASSERT_EQ(::mkfifo((root + "/pipe.flac").constData(), 0600), 0);
    ASSERT_EQ(::symlink("nothing-here", (root + "/dangling.flac").constData()), 0);
    const QByteArray cp1251 = root + "/\xcf\xf0\xee\xe1\xe0"; // "Проба"
    ASSERT_EQ(::mkdir(cp1251.constData(), 0755), 0);
    const QByteArray flac = fixtures::ReadAll(fixtures::Flac(1));
    WriteBytes(cp1251 + "/cut.flac", flac.left(flac.size() / 2));
    const QString shownFlac = tree.Root() + "/\\xCF\\xF0\\xEE\\xE1\\xE0/cut.flac";

    const QuillonRun run = RunTonvik({"--batch", tree.Root()});
    EXPECT_EQ(run.exitCode, 1) << Show(run);
    std::map<QString, QStringList> records;
    for (const QStringList &record : TsvRecords(run.out))
        records[record.value(0)] = record.mid(1);
    const std::map<QString, QStringList> expected {
        {tree.Path("first-block.wv"), {"failed", lost}},
        {tree.Path("first-block-no-md5.wv"), {"failed", lost}},
        {tree.Path("junk.ogg"), {"failed", "OV_HOLE @ 0m 00s"}},
        {tree.Path("pipe.flac"), {"failed", "UNABLE TO OPEN DECODER"}},
        {tree.Path("dangling.flac"), {"failed", "UNABLE TO OPEN DECODER"}},
    };
    for (const auto &[path, result] : expected)
        EXPECT_EQ(records[path], result) << qPrintable(path) << Show(run);
    EXPECT_EQ(records.size(), expected.size() + 1) << Show(run);
    EXPECT_TRUE(run.err.contains("\n6 files failed\n")) << Show(run);

    // The odd folder's file: its raw line shows the bytes as "\xNN", which
    // read back byte by byte name the file; the summary shows them alike.
    const qsizetype at = run.out.indexOf("\n" + shownFlac + "\tfailed\t");
    ASSERT_GE(at, 0) << Show(run);
    EXPECT_FALSE(run.out.mid(at).section('\n', 1, 1).section('\t', 2).isEmpty()) << Show(run);
    EXPECT_EQ(CellBytes(shownFlac), cp1251 + "/cut.flac");
    EXPECT_TRUE(run.err.contains("\n" + shownFlac + "\t(")) << Show(run);

    // The odd folder named on the command line by its bytes; and a path by
    // bytes that names nothing.
    const QString odd = ShellWord(tree.Root()) + "/\"$(printf '\\317\\360\\356\\341\\340')\"";
    const QuillonRun named = RunProgram("sh", {"-c", ShellWord(Tonvik()) + " --batch " + odd},
                                        false);
    EXPECT_EQ(named.exitCode, 1) << Show(named);
    EXPECT_TRUE(named.out.contains("\n" + shownFlac + "\tfailed\t")) << Show(named);
    const QuillonRun missing = RunProgram(
        "sh", {"-c", ShellWord(Tonvik()) + " --batch " + odd + "/\"$(printf '\\377')\""}, false);
    EXPECT_EQ(missing.exitCode, 2) << Show(missing);
    EXPECT_TRUE(missing.out.isEmpty()) << Show(missing);
    EXPECT_EQ(missing.err,
              "Tonvik: no such file or folder: " + tree.Root()
                  + "/\\xCF\\xF0\\xEE\\xE1\\xE0/\\xFF\n")
        << Show(missing);

    // Removed by its bytes: the tree's own cleaning goes by names in UTF-8.
    ::unlink((cp1251 + "/cut.flac").constData());
    ::rmdir(cp1251.constData());
}
