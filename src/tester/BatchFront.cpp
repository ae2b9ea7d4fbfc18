#include "BatchFront.h"

#include "CTester.h"
#include "CommandLine.h"
#include "FilePaths.h"
#include "textformat/Tsv.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace tonvik {

namespace {

constexpr int kMaxJobs = 64;
// The progress line keeps within this many characters (and the terminal's width).
constexpr int kProgressWidth = 100;
constexpr int kProgressRedrawMs = 100;

// Every control character (0x00-0x1F, 0x7F) as "\xNN"; with keepLayout the
// tabs and line breaks stay. The TSV cell escape writes "\xNN" for all of
// them but these three, which it names by letter.
QString EscapeControls(const QString &text, bool keepLayout)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        const bool layout = c == '\t' || c == '\r' || c == '\n';
        if (!(c < 0x20 || c == 0x7F) || (keepLayout && layout))
            out += ch;
        else if (c == '\t')
            out += QLatin1String("\\x09");
        else if (c == '\n')
            out += QLatin1String("\\x0A");
        else if (c == '\r')
            out += QLatin1String("\\x0D");
        else
            out += tsv::EscapedField(QString(ch));
    }
    return out;
}

void Write(FILE *to, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

void Print(FILE *out, QString text)
{
#if !defined(_WIN32)
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
    // A last guard; names and error texts come escaped already.
    Write(out, EscapeControls(text, true).toUtf8());
}

bool IsTerminal(FILE *stream)
{
#if defined(_WIN32)
    return _isatty(_fileno(stream)) != 0;
#else
    return ::isatty(fileno(stream)) != 0;
#endif
}

// The terminal's width in characters, or 0 when it does not tell.
int TerminalColumns(FILE *stream)
{
#if defined(TIOCGWINSZ)
    winsize size {};
    if (::ioctl(fileno(stream), TIOCGWINSZ, &size) == 0)
        return size.ws_col;
#else
    (void)stream;
#endif
    return 0;
}

// The line on a terminal's standard error that tells how far the batch is.
// It is drawn when a file starts and by a timer (the clock goes on during a
// long file), at most ten times a second and only when its text changed. It
// is taken off before anything else is printed on the terminal (and drawn
// again below it) and at the end.
class ProgressLine
{
public:
    ProgressLine(const CTester &tester, FILE *err) : m_tester(tester), m_err(err)
    {
        const int columns = TerminalColumns(err);
        // One column short of a full line: the cursor must not wrap.
        m_width = columns > 1 ? std::min(kProgressWidth, columns - 1) : kProgressWidth;
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Draw(); });
        m_timer.start(kProgressRedrawMs);
    }
    ~ProgressLine() { Stop(); }
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    // With several workers the line names the file taken longest ago, the
    // one a long file holds up.
    void Started(const QString &path)
    {
        m_inHand << path;
        Draw();
    }
    // Its line or record is printed next and would take the line off again:
    // the next start or tick draws the new count.
    void Checked(const QString &path)
    {
        m_inHand.removeOne(path);
        m_last = path;
    }

    void Clear()
    {
        if (!m_shown)
            return;
        m_shown = false;
#if defined(_WIN32)
        Write(m_err, "\r" + QByteArray(m_text.size(), ' ') + "\r");
#else
        Write(m_err, "\r\033[K");
#endif
    }
    void Stop()
    {
        m_timer.stop();
        Clear();
    }

private:
    void Draw()
    {
        if (m_drawn.isValid() && m_drawn.elapsed() < kProgressRedrawMs)
            return;
        const CBatchReport &report = m_tester.Report();
        const QString text = ProgressText(report.Done(), report.Queued(), m_clock.elapsed(),
                                          m_inHand.isEmpty() ? m_last : m_inHand.front(), m_width);
        if (m_shown && text == m_text)
            return;
#if defined(_WIN32)
        // Blanks over what is left of a longer line before.
        const QString pad(std::max<qsizetype>(m_text.size() - text.size(), 0), QLatin1Char(' '));
        Write(m_err, "\r" + (text + pad).toUtf8());
#else
        Write(m_err, "\r" + text.toUtf8() + "\033[K");
#endif
        m_text = text;
        m_shown = true;
        m_drawn.start();
    }

    const CTester &m_tester;
    FILE *m_err;
    int m_width = kProgressWidth;
    QElapsedTimer m_clock;
    QElapsedTimer m_drawn;
    QTimer m_timer;
    QStringList m_inHand;
    QString m_last;
    QString m_text;
    bool m_shown = false;
};

// The TSV report over the stream: the header line first (also when no file
// was checked), then a record per file, written through at once so that a
// reader at the pipe's other end sees each file when it is done. The cells
// are escaped as every TSV table of ours is; a byte of a name that is not
// UTF-8 is "\xNN" there, so the Path cell, its escapes undone byte by byte,
// is the file's path exactly. Path is the name CQ_Quillon's tables give a
// file's path too.
class TsvReport
{
public:
    explicit TsvReport(FILE *out)
    {
        // Unbuffered: each record goes on to the stream as it is written.
        m_ok = m_file.open(out, QIODevice::WriteOnly | QIODevice::Unbuffered,
                           QFileDevice::DontCloseHandle);
    }

    void Record(const QString &path, bool failed, const QString &text)
    {
        if (!Ok())
            return;
        m_writer.Write({path, failed ? QStringLiteral("failed") : QStringLiteral("passed"), text});
        Flush();
    }
    void Finish()
    {
        if (Ok())
            m_writer.Finish();
        Flush();
    }
    // False once a line could not be written whole; nothing is written after it.
    bool Ok() const { return m_ok && m_writer.Ok(); }

private:
    void Flush()
    {
        if (Ok())
            m_ok = m_writer.Flush() && m_file.flush();
    }

    QFile m_file;
    tsv::Writer m_writer {
        m_file, {QStringLiteral("Path"), QStringLiteral("Result"), QStringLiteral("Error")}};
    bool m_ok = true;
};

} // namespace

QString EscapedReportText(const QString &text)
{
    return EscapeControls(ShownPath(text), false);
}

bool WantsBatch(const QStringList &args)
{
    return args.contains(QStringLiteral("--batch"));
}

bool ParseBatchArguments(const QStringList &args, BatchOptions &options, QString &error)
{
    options = BatchOptions();
    bool batch = false;
    bool pathsOnly = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (pathsOnly || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            options.paths << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            pathsOnly = true;
            continue;
        }
        const auto [name, attached] = SplitOption(arg);
        const CommandLineOption *option = FindCommandLineOption(name);
        if (!option) {
            error = QStringLiteral("unknown option \"%1\"").arg(name);
            return false;
        }
        if (option->value.isEmpty() && attached) {
            error = QStringLiteral("%1 takes no value").arg(name);
            return false;
        }
        if (name == QLatin1String("--batch")) {
            batch = true;
        } else if (name == QLatin1String("--jobs")) {
            const std::optional<QString> value = attached ? attached
                : i + 1 < args.size()                     ? std::optional<QString>(args[++i])
                                                          : std::nullopt;
            bool ok = false;
            const int jobs = value ? value->toInt(&ok) : 0;
            if (!ok || jobs < 1 || jobs > kMaxJobs) {
                error = QStringLiteral("--jobs needs a number from 1 to %1").arg(kMaxJobs);
                return false;
            }
            options.jobs = jobs;
        } else if (name == QLatin1String("--tsv")) {
            options.tsv = true;
        } else if (name == QLatin1String("--quiet") || name == QLatin1String("-q")) {
            options.quiet = true;
        }
        // --help, --version and --completion are answered before the batch.
    }
    if (!batch) {
        error = QStringLiteral("--batch is missing");
        return false;
    }
    if (options.paths.isEmpty()) {
        error = QStringLiteral("no file or folder to check");
        return false;
    }
    return true;
}

QString ProgressText(int done, int total, qint64 elapsedMs, const QString &file, int width)
{
    const qint64 percent = total > 0 ? qint64(done) * 100 / total : 0;
    const qint64 seconds = std::max<qint64>(elapsedMs, 0) / 1000;
    QString text = QString::asprintf("%3d%%  %d/%d  %d:%02d", int(percent), done, total,
                                     int(seconds / 60), int(seconds % 60));
    const QString ellipsis = QStringLiteral("...");
    const qsizetype room = width - text.size() - 2;
    QString name = EscapedReportText(file);
    if (name.isEmpty() || room <= ellipsis.size())
        return text;
    if (name.size() > room) {
        name = name.right(room - ellipsis.size());
        if (name.front().isLowSurrogate())
            name.remove(0, 1);
        name.prepend(ellipsis);
    }
    return text + QStringLiteral("  ") + name;
}

int RunBatch(const BatchOptions &options, FILE *out, FILE *err)
{
    CTester tester(options.jobs > 0 ? options.jobs : CWorkerPool::DefaultWorkerCount());
    QEventLoop loop;
    int failedFiles = 0;
    // The report's own texts (running lines, summary) are for people: escaped.
    tester.SetReportTextFilter(EscapedReportText);

    std::unique_ptr<ProgressLine> progress;
    if (!options.quiet && IsTerminal(err)) {
        progress = std::make_unique<ProgressLine>(tester, err);
        QObject::connect(&tester, &CTester::FileStarted,
                         [&](const QString &path) { progress->Started(path); });
        QObject::connect(&tester, &CTester::FileChecked,
                         [&](const QString &path) { progress->Checked(path); });
    }
    // Standard output gets the progress line out of its way only when it
    // shows on the same terminal.
    const bool outIsTerminal = IsTerminal(out);
    const auto clearFor = [&](FILE *to) {
        if (progress && (to != out || outIsTerminal))
            progress->Clear();
    };
    const auto print = [&](FILE *to, const QString &text) {
        clearFor(to);
        Print(to, text);
    };
    QObject::connect(&tester, &CTester::SummaryReady, [&] {
        if (progress)
            progress->Stop();
    });

    std::unique_ptr<TsvReport> tsvReport;
    if (options.tsv || !outIsTerminal) {
#if defined(_WIN32)
        // Lines end in "\n" alone there too.
        _setmode(_fileno(out), _O_BINARY);
#endif
        tsvReport = std::make_unique<TsvReport>(out);
        QObject::connect(&tester, &CTester::FileChecked,
                         [&](const QString &path, bool failed, const QString &text) {
                             clearFor(out);
                             tsvReport->Record(path, failed, text);
                         });
        // The progress line is off already (connected first).
        QObject::connect(&tester, &CTester::SummaryReady, [&](const QString &summary) {
            tsvReport->Finish();
            print(err, summary);
            if (!tsvReport->Ok())
                print(err, QStringLiteral("Tonvik: the report could not be written in full\n"));
        });
    } else {
        QObject::connect(&tester, &CTester::ReportChanged,
                         [&](const QString &text) { print(out, text); });
    }
    QObject::connect(&tester, &CTester::BatchFinished, [&](int failed, int) {
        failedFiles = failed;
        loop.quit();
    });
    tester.AddPaths(options.paths);
    if (tester.IsRunning())
        loop.exec();
    // A report that could not be written in full is no proof that every
    // file passed.
    if (tsvReport && !tsvReport->Ok())
        return kBatchFailed;
    return failedFiles > 0 ? kBatchFailed : kBatchPassed;
}

int BatchMain(const QStringList &args, FILE *out, FILE *err)
{
    BatchOptions options;
    QString error;
    if (!ParseBatchArguments(args, options, error)) {
        Print(err,
              QStringLiteral("Tonvik: ") + EscapedReportText(error)
                  + QStringLiteral("; usage: Tonvik --batch [--jobs N] [--tsv] [--quiet] "
                                   "PATH...\n"));
        return kBatchUsage;
    }
    // A path that is not there is a mistake of the caller, not an empty
    // batch that passed. (A dangling link is there: it is checked and fails.)
    for (const QString &path : options.paths) {
        if (KindOf(path) == FileKind::Missing) {
            Print(err,
                  QStringLiteral("Tonvik: no such file or folder: ") + EscapedReportText(path)
                      + QLatin1Char('\n'));
            return kBatchUsage;
        }
    }
    return RunBatch(options, out, err);
}

} // namespace tonvik
