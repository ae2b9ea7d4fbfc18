// Batch commands about one file's tags and playing time.

#include "app/BatchCommand.h"
#include "core/TextEscapes.h"
#include "textformat/Tsv.h"
#include "scan/ScanCommand.h"
#include "tags/FileDuration.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

namespace cq {

namespace {

// The one FILE argument; empty after reporting a usage error.
QString FileArgument(BatchContext &context, int *status)
{
    if (context.args.size() != 1) {
        *status = BatchUsageError(context, QStringLiteral("expects one file"));
        return QString();
    }
    const QString path = context.args.front();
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

int RunTags(BatchContext &context)
{
    int status = kExitDone;
    const QString path = FileArgument(context, &status);
    if (path.isEmpty())
        return status;
    const TTagTrackInfo info = ReadFileTags(path);
    const std::pair<const char *, const QString *> fields[] = {
        {"artist", &info.artist}, {"album", &info.album}, {"year", &info.year},
        {"number", &info.number}, {"title", &info.title}, {"genre", &info.genre}};
    QByteArray text;
    for (const auto &[name, value] : fields)
        text += QByteArray(name) + '=' + tsv::EscapedField(*value).toUtf8() + '\n';
    return context.out.write(text) == text.size() ? kExitDone : kExitFailed;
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
    QStringLiteral("tags"), QStringLiteral("FILE"),
    QStringLiteral("print the six tag fields the scans read from a file, one name=value line each"),
    QStringLiteral("CQ_Quillon --batch tags ~/Music/\"Artist - 1999 - Album/01 - Intro.flac\""),
    RunTags}};

const BatchCommandRegistration kDuration {BatchCommand {
    QStringLiteral("duration"), QStringLiteral("FILE"),
    QStringLiteral("print the playing time of an audio file in seconds"),
    QStringLiteral("CQ_Quillon --batch duration ~/Music/\"Artist - 1999 - Album/01 - Intro.flac\""),
    RunDuration}};

} // namespace

} // namespace cq
