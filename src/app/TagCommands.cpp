// Batch commands about one file's tags and playing time.

#include "app/ArgumentFileLinks.h"
#include "app/BatchCommand.h"
#include "textformat/Tsv.h"
#include "scan/ScanCommand.h"
#include "tags/FileDuration.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

namespace cq {

namespace {

// The path the readers take for a file argument (see ArgumentFileLinks);
// empty after reporting a usage error.
QString ReadableFile(BatchContext &context, ArgumentFileLinks &links, const QString &argument,
                     int *status)
{
    const QString path = links.ReadablePath(argument);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        *status = BatchUsageError(context, QStringLiteral("no such file: %1").arg(argument));
        return QString();
    }
    // The readers take a file they cannot open as one without tags or
    // length; here that would print empty values as if they were read.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *status = BatchUsageError(
            context, QStringLiteral("cannot read %1: %2").arg(argument, file.errorString()));
        return QString();
    }
    return path;
}

// Every file is checked before the first is read: a mistyped name prints
// nothing but the usage error. The File cell is the argument as given (a
// byte that is not UTF-8 written "\xNN").
int RunTags(BatchContext &context)
{
    if (context.args.isEmpty())
        return BatchUsageError(context, QStringLiteral("expects one or more files"));
    ArgumentFileLinks links;
    QStringList paths;
    int status = kExitDone;
    for (const QString &arg : context.args) {
        paths << ReadableFile(context, links, arg, &status);
        if (paths.last().isEmpty())
            return status;
    }
    tsv::Writer writer(context.out,
                       {QStringLiteral("Path"), QStringLiteral("Artist"), QStringLiteral("Album"),
                        QStringLiteral("Year"), QStringLiteral("Number"), QStringLiteral("Title"),
                        QStringLiteral("Genre")});
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const TTagTrackInfo info = ReadFileTags(paths[i]);
        writer.Write({context.args[i], info.artist, info.album, info.year, info.number, info.title,
                      info.genre});
    }
    return writer.Finish() ? kExitDone : kExitFailed;
}

int RunDuration(BatchContext &context)
{
    if (context.args.size() != 1)
        return BatchUsageError(context, QStringLiteral("expects one file"));
    ArgumentFileLinks links;
    int status = kExitDone;
    const QString path = ReadableFile(context, links, context.args.front(), &status);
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
