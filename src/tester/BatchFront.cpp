#include "BatchFront.h"

#include "CTester.h"

#include <QEventLoop>
#include <QFileInfo>

namespace tonvik {

namespace {

constexpr int kMaxJobs = 64;

// Every control character (0x00-0x1F, 0x7F) as "\xNN"; with keepLayout the
// tabs and line breaks stay.
QString EscapeControls(const QString &text, bool keepLayout)
{
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        const bool layout = c == '\t' || c == '\r' || c == '\n';
        if ((c < 0x20 || c == 0x7F) && !(keepLayout && layout)) {
            out += QLatin1String("\\x");
            out += QLatin1Char(digits[(c >> 4) & 0xF]);
            out += QLatin1Char(digits[c & 0xF]);
        } else {
            out += ch;
        }
    }
    return out;
}

void Print(FILE *out, QString text)
{
#if !defined(_WIN32)
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
    // A last guard; names and error texts come escaped already.
    const QByteArray bytes = EscapeControls(text, true).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fflush(out);
}

} // namespace

QString EscapedReportText(const QString &text)
{
    return EscapeControls(text, false);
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
        if (pathsOnly) {
            options.paths << arg;
        } else if (arg == QLatin1String("--batch")) {
            batch = true;
        } else if (arg == QLatin1String("--jobs")) {
            bool ok = false;
            const int jobs = i + 1 < args.size() ? args[i + 1].toInt(&ok) : 0;
            if (!ok || jobs < 1 || jobs > kMaxJobs) {
                error = QStringLiteral("--jobs needs a number from 1 to %1").arg(kMaxJobs);
                return false;
            }
            options.jobs = jobs;
            ++i;
        } else if (arg == QLatin1String("--")) {
            pathsOnly = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("unknown option ") + arg;
            return false;
        } else {
            options.paths << arg;
        }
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

int RunBatch(const BatchOptions &options, FILE *out)
{
    CTester tester(options.jobs > 0 ? options.jobs : CWorkerPool::DefaultWorkerCount());
    QEventLoop loop;
    int failedFiles = 0;
    tester.SetReportTextFilter(EscapedReportText);
    QObject::connect(&tester, &CTester::ReportChanged,
                     [out](const QString &text) { Print(out, text); });
    QObject::connect(&tester, &CTester::BatchFinished, [&](int failed, int) {
        failedFiles = failed;
        loop.quit();
    });
    tester.AddPaths(options.paths);
    if (tester.IsRunning())
        loop.exec();
    return failedFiles > 0 ? kBatchFailed : kBatchPassed;
}

int BatchMain(const QStringList &args, FILE *out, FILE *err)
{
    BatchOptions options;
    QString error;
    if (!ParseBatchArguments(args, options, error)) {
        Print(err,
              QStringLiteral("Tonvik: ") + EscapedReportText(error)
                  + QStringLiteral("\nusage: Tonvik --batch [--jobs N] PATH...\n"));
        return kBatchUsage;
    }
    // A path that is not there is a mistake of the caller, not an empty
    // batch that passed. (A dangling link is there: it is checked and fails.)
    for (const QString &path : options.paths) {
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink()) {
            Print(err,
                  QStringLiteral("Tonvik: no such file or folder: ") + EscapedReportText(path)
                      + QLatin1Char('\n'));
            return kBatchUsage;
        }
    }
    return RunBatch(options, out);
}

} // namespace tonvik
