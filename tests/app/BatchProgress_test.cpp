// The progress line of the command-line front: its shape, how it shares
// standard error with messages, and the built program under a pseudo-terminal
// (util-linux `script`), where standard error is a terminal.

#include "app/ConsoleFrontend.h"
#include "support/QuillonRun.h"
#include "support/TempTree.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using cq::test::QuillonRun;
using cq::test::TempTree;

qsizetype Chars(const QString &text)
{
    // Code points are counted, not UTF-16 units, so a character beyond the BMP counts once, as one
    // column. Each Cyrillic letter counts once as well.
    return text.toUcs4().size();
}

bool HasControlCharacter(const QString &text)
{
    // Only code units below 0x20 and DEL count as control characters.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// Everything written to a temporary sink, read back at the end.
class Sink
{
public:
    // EXPECT_NE rather than ASSERT_NE, because a fatal assertion cannot be used in a constructor.
    // A failed tmpfile() leaves the pointer null, and the destructor skips the close.
    Sink() : m_file(std::tmpfile()) { EXPECT_NE(m_file, nullptr); }
    ~Sink()
    {
        if (m_file)
            std::fclose(m_file);
    }
    // Copying is deleted so that exactly one object closes the stream.
    Sink(const Sink &) = delete;
    Sink &operator=(const Sink &) = delete;

    std::FILE *File() const { return m_file; }
    QByteArray Written() const
    {
        // Flushing before rewind() makes sure the frontend's buffered writes are in the file.
        // Reading in chunks until fread returns 0 takes in everything, whatever its size.
        std::fflush(m_file);
        std::rewind(m_file);
        QByteArray bytes;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            bytes.append(buffer, qsizetype(n));
        return bytes;
    }

private:
    std::FILE *m_file;
};

// The operation caption used throughout. The pseudo-terminal test's pattern expects this same text
// at the start of each drawn line.
const QString kScan = QStringLiteral("Сканирование альбомов...");

} // namespace

TEST(ConsoleProgressLine, ShapesTheLineToTheColumns)
{
    const QString album = QStringLiteral("/music/Кино - 1988 - Группа крови");
    struct Case
    {
        const char *name;
        QString item;
        int done, total;
        qint64 seconds;
        int columns;
        QString expected; // empty: only the length and the ends are checked
    };
    // "fits": 1 of 3 prints as 33% and 5 seconds as "0:05". "minutes past an hour": 3725 seconds
    // print as "62:05", with minutes not turned into hours. "no count yet": a total of 0 leaves
    // out both the percentage and the count. "no item": an empty item is left out, and 61 seconds
    // print as "1:01".
    const Case cases[] = {
        {"fits", album, 1, 3, 5, 79, kScan + " 33% 1/3 " + album + " 0:05"},
        {"minutes past an hour", "/a", 300, 300, 3725, 79, kScan + " 100% 300/300 /a 62:05"},
        {"no count yet", "/a", 0, 0, 0, 79, kScan + " /a 0:00"},
        {"no item", QString(), 2, 4, 61, 79, kScan + " 50% 2/4 1:01"},
        // Cyrillic letters are one column each but two bytes: the line uses
        // every column and no more.
        {"Cyrillic shortened", album, 1, 3, 5, 50, {}},
        // Characters beyond the BMP are one column but two UTF-16 units.
        {"emoji not split",
         QStringLiteral("/m/")
             + QString(10, QChar('x')).replace("x", QString::fromUcs4(U"\U0001F3B5", 1))
             + QStringLiteral("/y"),
         1,
         3,
         5,
         50,
         {}},
        {"narrower than the counts", album, 1, 3, 5, 20, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString line = cq::ConsoleProgressLine(kScan, c.done, c.total, c.item, c.seconds,
                                                     c.columns);
        // An empty expected value marks a shortened line. It must fill exactly `columns` code
        // points and stay valid UTF-16, so no surrogate pair is split.
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(line, c.expected);
            continue;
        }
        EXPECT_EQ(Chars(line), c.columns) << line.toStdString();
        EXPECT_TRUE(line.isValidUtf16()) << line.toStdString();
        // Both ends are checked only when columns exceed the caption's 24 code points plus 20. The
        // 50-column cases pass that test; the 20-column case is checked only for its length.
        if (c.columns > Chars(kScan) + 20) {
            EXPECT_TRUE(line.startsWith(kScan + " 33% 1/3 " + c.item.left(3)))
                << line.toStdString();
            EXPECT_TRUE(line.contains("...")) << line.toStdString();
            EXPECT_TRUE(line.endsWith(c.item.right(3) + " 0:05")) << line.toStdString();
        }
    }
}

TEST(ConsoleProgressLine, ItemAndOperationAreEscaped)
{
    const QString line = cq::ConsoleProgressLine(QStringLiteral("Op\r\n"), 1, 2,
                                                 QStringLiteral("/m/a\nb\x1b[31m\x07.mp3"), 0, 79);
    EXPECT_FALSE(HasControlCharacter(line)) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("/m/a b\\x1B[31m\\x07.mp3"))) << line.toStdString();
}

TEST(ConsoleProgressLine, MiddleShortenedKeepsBothEnds)
{
    const QString text = QStringLiteral("/музыка/Аквариум - 1987 - Равноденствие");
    // A limit at or above the length returns the text unchanged. A limit of 13 keeps 5 leading and
    // 5 trailing characters around "...". A limit of 3 leaves only the dots, and 0 gives an empty
    // string.
    EXPECT_EQ(cq::MiddleShortened(text, 100), text);
    EXPECT_EQ(cq::MiddleShortened(text, int(text.size())), text);
    EXPECT_EQ(cq::MiddleShortened(text, 13), QStringLiteral("/музы...ствие"));
    EXPECT_EQ(cq::MiddleShortened(text, 3), QStringLiteral("..."));
    EXPECT_EQ(cq::MiddleShortened(text, 0), QString());
}

// The line appears with the first item, gives way to every message line and
// is wiped at the end; a message before any item has nothing to wipe.
TEST(ConsoleFrontendProgress, SharesStandardErrorWithMessages)
{
    Sink sink;
    // Always draws the line although the sink is a file, not a terminal.
    cq::ConsoleFrontend fe(false, sink.File(), cq::ConsoleProgress::Always);
    fe.ProgressOpen(kScan);
    fe.Message(cq::CaptionMessage(), "before");
    fe.ProgressItem(1, 2, "/m/One");
    fe.Message(cq::CaptionAttention(), "between");
    EXPECT_FALSE(fe.Ask(cq::CaptionRequest(), "Go on?", cq::QuestionButtons::YesNo));
    fe.ProgressClose();
    fe.ProgressItem(2, 2, "/m/Two"); // after the close: drawn by nobody
    fe.Message(cq::CaptionMessage(), "after");

    // The message before any item is written plainly, with no wipe. The item draws "\r", the line,
    // then "\033[K". The next message first writes "\r\033[K", and nothing is redrawn after it, so
    // the question and the message after the close follow with no progress bytes and the close
    // adds no wipe.
    const QByteArray expected = "CQ_Quillon: Сообщение: before\n"
                                "\r"
        + (kScan + " 50% 1/2 /m/One 0:00").toUtf8()
        + "\033[K"
          "\r\033[KCQ_Quillon: Внимание!: between\n"
          "CQ_Quillon: Запрос: Go on? -> No\n"
          "CQ_Quillon: Сообщение: after\n";
    EXPECT_EQ(sink.Written(), expected);
}

TEST(ConsoleFrontendProgress, ClosingWipesTheLine)
{
    Sink sink;
    cq::ConsoleFrontend fe(true, sink.File(), cq::ConsoleProgress::Always);
    fe.ProgressOpen("Op");
    fe.ProgressItem(1, 1, "/m/One");
    fe.ProgressClose();
    // A second operation draws its first line at once.
    fe.ProgressOpen("Next");
    fe.ProgressItem(1, 4, "/m/A");
    fe.ProgressClose();
    // Each close ends with "\r\033[K", which clears its own line. The second operation's 1 of 4
    // prints as 25%.
    EXPECT_EQ(sink.Written(),
              QByteArray("\rOp 100% 1/1 /m/One 0:00\033[K\r\033[K"
                         "\rNext 25% 1/4 /m/A 0:00\033[K\r\033[K"));
}

TEST(ConsoleFrontendProgress, NothingWhenNotATerminalOrQuiet)
{
    for (const cq::ConsoleProgress mode :
         {cq::ConsoleProgress::IfTerminal, cq::ConsoleProgress::Never}) {
        Sink sink; // a file, never a terminal
        cq::ConsoleFrontend fe(false, sink.File(), mode);
        fe.ProgressOpen(kScan);
        fe.ProgressSet(50);
        fe.ProgressItem(1, 2, "/m/One");
        fe.ProcessEvents();
        fe.Message(cq::CaptionMessage(), "text");
        fe.ProgressClose();
        EXPECT_EQ(sink.Written(), QByteArray("CQ_Quillon: Сообщение: text\n"));
    }
}

TEST(ConsoleFrontendProgress, RedrawsAtMostTenTimesASecond)
{
    Sink sink;
    cq::ConsoleFrontend fe(false, sink.File(), cq::ConsoleProgress::Always);
    QElapsedTimer timer;
    timer.start();
    fe.ProgressOpen("Op");
    // The loop reports 200000 items as fast as it can. Every draw ends in "\033[K", so counting
    // that sequence counts the draws. The bound allows one draw per 100 ms elapsed, plus two of
    // slack, since the first draw comes at once.
    const int items = 200000;
    for (int i = 1; i <= items; ++i)
        fe.ProgressItem(i, items, QStringLiteral("/m/%1").arg(i));
    const qint64 ms = timer.elapsed();
    const qsizetype draws = sink.Written().count("\033[K");
    EXPECT_GE(draws, 1);
    EXPECT_LE(draws, ms / 100 + 2) << ms << " ms";
}

// The built program under a pseudo-terminal.
namespace {

QString ShellQuoted(QString text)
{
    // Wrapping in single quotes and writing each embedded quote as '\'' (close, escaped quote,
    // reopen) lets paths with spaces, quotes or Cyrillic reach the program as one argument.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("'\\''"))
        + QLatin1Char('\'');
}

QByteArray ReadFile(const QString &path)
{
    // As in the front tests, an unreadable file reads as "<missing>", so it never equals real
    // output.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class BatchProgress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // script is looked up on PATH, and the fixture skips the tests when it is absent.
        m_script = QStandardPaths::findExecutable(QStringLiteral("script"));
        if (m_script.isEmpty())
            GTEST_SKIP() << "util-linux script is not installed";
        ASSERT_TRUE(m_out.isValid());
        m_settings = m_out.filePath(QStringLiteral("Settings.ini"));
        QFile ini(m_settings);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // These settings make the Cleaner find and delete the x.tmp files, as
        // CleanNamesTheFilesItDeletes checks.
        ini.write("[Controls]\r\nDelToRecycle=0\r\n[FindIncudeExts]\r\nExt0=*.tmp\r\n");
    }

    // Three albums; the names are long and Cyrillic so that a narrow
    // terminal shortens them.
    void MakeAlbums()
    {
        // Each album gets two mp3 files and one x.tmp file.
        for (int n = 1; n <= 3; ++n) {
            const QString album = QStringLiteral("Кино - 1988 - Группа крови %1/").arg(n);
            m_tree.File(album + QStringLiteral("01 - Title.mp3"), "mp3");
            m_tree.File(album + QStringLiteral("02 - Другая.mp3"), "mp3");
            m_tree.File(album + QStringLiteral("x.tmp"), "garbage");
        }
    }

    // The program with these arguments, its standard output into `outFile`,
    // under a terminal of `columns` columns: what the terminal received.
    QByteArray UnderTerminal(const QStringList &args, const QString &outFile,
                             const QString &redirectStderr = QString(), int columns = 100)
    {
        // stty sets the pseudo-terminal's width before the program starts, so the program reads
        // `columns` as its width.
        QString command = QStringLiteral("stty cols %1; ").arg(columns)
            + ShellQuoted(cq::test::QuillonProgram());
        for (const QString &arg : QStringList {"--batch", "--settings", m_settings} + args)
            command += QLatin1Char(' ') + ShellQuoted(arg);
        // Standard output goes to outFile, so the captured terminal bytes hold only standard
        // error. An optional redirect sends standard error to a file as well, which takes it off
        // the terminal.
        command += QStringLiteral(" >") + ShellQuoted(outFile);
        if (!redirectStderr.isEmpty())
            command += QStringLiteral(" 2>") + ShellQuoted(redirectStderr);
        QProcess process;
        // -q drops script's own start and end lines, -e returns the child's exit code, and -c runs
        // the command. /dev/null as the typescript file discards the log, so script's standard
        // output is what the terminal received.
        process.start(m_script, {"-q", "-e", "-c", command, "/dev/null"});
        // Closing the write channel gives script end-of-input instead of a stdin that never ends.
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }

    QString Out(const QString &name) const { return m_out.filePath(name); }

    QString m_script;
    QTemporaryDir m_out;
    QString m_settings;
    TempTree m_tree;
};

// Each redraw on the terminal: the text between a "\r" and its "\033[K".
QStringList DrawnLines(const QByteArray &terminal)
{
    QStringList lines;
    // A match is text with no CR, LF or ESC between a "\r" and "\033[K". The wipe "\r\033[K" has
    // no text between them, so it is never counted as a drawn line.
    static const QRegularExpression drawn(QStringLiteral("\r([^\r\n\033]+)\033\\[K"));
    for (const QRegularExpressionMatch &m : drawn.globalMatch(QString::fromUtf8(terminal)))
        lines << m.captured(1);
    return lines;
}

} // namespace

TEST_F(BatchProgress, ScanShowsTheLineOnlyOnATerminal)
{
    MakeAlbums();
    const QStringList scan {"scan", "renamer", m_tree.Root()};
    const QuillonRun plain = cq::test::RunQuillon(QStringList {"--batch", "--settings", m_settings}
                                                  + scan);
    // The run without a terminal gives the reference standard output, and its standard error holds
    // no carriage return, so no line was drawn.
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    ASSERT_FALSE(plain.out.isEmpty());
    EXPECT_FALSE(plain.err.contains('\r'));

    const QByteArray shown = UnderTerminal(scan, Out("shown.tsv"), QString(), 60);
    const QStringList lines = DrawnLines(shown);
    ASSERT_FALSE(lines.isEmpty()) << shown.toStdString();
    // The pattern expects a count of 1 to 3 out of 3, a middle-shortened path containing "...",
    // and an album number at the end of the item.
    static const QRegularExpression progress(QStringLiteral(
        "^Сканирование альбомов\\.\\.\\. \\d+% [1-3]/3 /.*\\.\\.\\..* крови [1-3] \\d+:\\d\\d$"));
    EXPECT_TRUE(progress.match(lines.front()).hasMatch()) << lines.front().toStdString();
    for (const QString &line : lines) // the 59 usable columns, each one used
        EXPECT_EQ(Chars(line), 59) << line.toStdString();
    const QByteArray count = "CQ_Quillon: scan: 3 album folders found";
    EXPECT_TRUE(shown.endsWith("\033[K" + count + "\r\n")) << shown.toStdString(); // wiped first

    const QByteArray quiet = UnderTerminal(QStringList {"--quiet"} + scan, Out("quiet.tsv"));
    const QByteArray q = UnderTerminal(QStringList {"-q"} + scan, Out("q.tsv"));
    // With standard error sent to a file, the terminal receives nothing. The file gets only the
    // count, with a plain "\n", since standard error is no longer a terminal.
    const QByteArray toFile = UnderTerminal(scan, Out("redirected.tsv"), Out("stderr.txt"));
    for (const QByteArray &terminal : {quiet, q}) {
        EXPECT_EQ(terminal, count + "\r\n"); // the count alone, "\n" as the terminal shows it
    }
    EXPECT_TRUE(toFile.isEmpty()) << toFile.toStdString();
    EXPECT_EQ(ReadFile(Out("stderr.txt")), count + "\n");

    // Whether or not the line is shown, every run writes the same table to standard output.
    for (const char *name : {"shown.tsv", "quiet.tsv", "q.tsv", "redirected.tsv"})
        EXPECT_EQ(QString::fromUtf8(ReadFile(Out(name))), plain.out) << name;
}

// A message that comes while the line is shown (here the read-only file a
// scan would make writable) starts at the left margin on a clean line.
TEST_F(BatchProgress, MessagesWipeTheLineFirst)
{
    MakeAlbums();
    const QString readOnly = m_tree.Path(
        QStringLiteral("Кино - 1988 - Группа крови 2/02 - Другая.mp3"));
    // Taking away write permission makes this file read-only. The scan then asks about the side
    // change and, without --yes, reports it in the "would clear" form.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup));
    const QByteArray terminal = UnderTerminal({"scan", "renamer", m_tree.Root()}, Out("scan.tsv"));
    const QByteArray message = "CQ_Quillon: would clear the read-only attribute of \""
        + readOnly.toUtf8() + "\" (needs --yes)\r\n";
    const qsizetype at = terminal.indexOf(message);
    ASSERT_GE(at, 0) << terminal.toStdString();
    // The bytes before the message end with a drawn line's "\033[K" followed by the wipe
    // "\r\033[K", so the message starts on a cleared line.
    EXPECT_TRUE(terminal.left(at).endsWith("\033[K\r\033[K")) << terminal.toStdString();
}

// Deleting: the Cleaner's line counts the files it found and names them.
TEST_F(BatchProgress, CleanNamesTheFilesItDeletes)
{
    MakeAlbums();
    // --yes allows the deletions. At 200 columns the item needs no shortening, though the pattern
    // below would also accept "...".
    const QByteArray terminal = UnderTerminal({"--yes", "clean", m_tree.Root()}, Out("clean.tsv"),
                                              QString(), 200);
    const QStringList lines = DrawnLines(terminal);
    ASSERT_FALSE(lines.isEmpty()) << terminal.toStdString();
    // The first drawn line counts against the 3 files found and names one album's x.tmp path.
    static const QRegularExpression progress(
        QStringLiteral("^\\S.* \\d+% [1-3]/3 /.*Группа крови [1-3]/x\\.tmp \\d+:\\d\\d$"));
    EXPECT_TRUE(progress.match(lines.front()).hasMatch()) << lines.front().toStdString();
    // Once the run is done, the deleted file must be gone from the tree.
    EXPECT_FALSE(m_tree.Exists(QStringLiteral("Кино - 1988 - Группа крови 1/x.tmp")));
}
