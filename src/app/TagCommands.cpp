// Batch commands about one file's tags and playing time.

#include "app/BatchCommand.h"
#include "textformat/Tsv.h"
#include "scan/ScanCommand.h"
#include "tags/FileDuration.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

namespace cq {

namespace {

// A file argument the readers can open; empty after reporting a usage error.
QString ReadableFile(BatchContext &context, const QString &path, int *status)
{
    if (!QFileInfo(path).isFile()) {
        *status = BatchUsageError(context, QStringLiteral("no such file: %1").arg(path));
        return QString();
    }
    // The readers take a file they cannot open as one without tags or
    // length; here that would print empty values as if they were read.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *status = BatchUsageError(
            context, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return QString();
    }
    return path;
}

// The one FILE argument; empty after reporting a usage error.
QString FileArgument(BatchContext &context, int *status)
{
    if (context.args.size() != 1) {
        *status = BatchUsageError(context, QStringLiteral("expects one file"));
        return QString();
    }
    return ReadableFile(context, context.args.front(), status);
}

// Every file is checked before the first is read: a mistyped name prints
// nothing but the usage error.
int RunTags(BatchContext &context)
{
    if (context.args.isEmpty())
        return BatchUsageError(context, QStringLiteral("expects one or more files"));
    int status = kExitDone;
    for (const QString &arg : context.args)
        if (ReadableFile(context, arg, &status).isEmpty())
            return status;
    tsv::Writer writer(context.out,
                       {QStringLiteral("Path"), QStringLiteral("Artist"), QStringLiteral("Album"),
                        QStringLiteral("Year"), QStringLiteral("Number"), QStringLiteral("Title"),
                        QStringLiteral("Genre")});
    for (const QString &path : context.args) {
        const TTagTrackInfo info = ReadFileTags(path);
        writer.Write(
            {path, info.artist, info.album, info.year, info.number, info.title, info.genre});
    }
    return writer.Finish() ? kExitDone : kExitFailed;
}

int RunDuration(BatchContext &context)
{
    int status = kExitDone;
    const QString path = FileArgument(context, &status);
    if (path.isEmpty())
        return status;
    const QByteArray text = QByteArray::number(FileDuration(path), 'f', 3) + '\n';
    return context.out.write(text) == text.size() ? kExitDone : kExitFailed;
}

const BatchCommandRegistration kTags {BatchCommand {
    QStringLiteral("tags"), QStringLiteral("FILE..."),
    QStringLiteral("print the six tag fields the scans read from each file, one TSV record a file"),
    QStringLiteral("CQ_Quillon --batch tags ~/Music/\"Artist - 1999 - Album/01 - Intro.flac\""),
    RunTags,
    QStringLiteral("TSV with the columns Path (the file as given), Artist, Album, Year, Number, "
                   "Title, Genre")}};

const BatchCommandRegistration kDuration {BatchCommand {
    QStringLiteral("duration"), QStringLiteral("FILE"),
    QStringLiteral("print the playing time of an audio file in seconds"),
    QStringLiteral("CQ_Quillon --batch duration ~/Music/\"Artist - 1999 - Album/01 - Intro.flac\""),
    RunDuration,
    QStringLiteral("one line, the seconds with three decimals (such as 243.067); no header")}};

} // namespace

} // namespace cq
