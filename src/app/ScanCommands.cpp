// Batch commands of the folder walk.

#include "app/BatchCommand.h"
#include "core/OperationFrame.h"
#include "textformat/Tsv.h"
#include "scan/FileClass.h"
#include "scan/FolderWalk.h"

#include <QFileInfo>
#include <QIODevice>

namespace cq {

namespace {

// albums START: every album folder as a record "album<TAB>path", each
// followed by its files as "track|image|cue<TAB>path", in scan order. The
// first column is Kind, as the scan tables name what a row is.
int RunAlbums(BatchContext &context)
{
    if (context.args.size() != 1)
        return BatchUsageError(context, QStringLiteral("expects one start folder"));
    if (RefuseUnreadableArgument(context, context.args.front()))
        return kExitUsage;
    const QString start = StartFolderFromText(context.args.front());
    if (!QFileInfo(start).isDir())
        return BatchUsageError(context, QStringLiteral("no such folder \"%1\"").arg(start));

    OperationFrame frame(context.operations, context.frontend, QStringLiteral("..."));
    const QStringList albums = FindAlbumFolders(start, AudioMasks(), [&frame] {
        frame.ProcessEvents();
        return !frame.StopRequested();
    });
    tsv::Writer writer(context.out, {QStringLiteral("Kind"), QStringLiteral("Path")});
    for (const QString &album : albums) {
        if (frame.StopRequested() || !writer.Ok())
            break;
        writer.Write({QStringLiteral("album"), album});
        const QStringList files = ListAlbumFiles(album, AudioMasks());
        const QStringList cues = ListCueSheets(files);
        for (const QString &file : files)
            writer.Write({FileRoleName(ClassifyFile(file, files, cues)), file});
        frame.ProcessEvents();
    }
    if (!writer.Finish())
        return kExitFailed;
    return frame.StopRequested() ? kExitFailed : kExitDone;
}

const BatchCommandRegistration kAlbums {BatchCommand {
    QStringLiteral("albums"), QStringLiteral("START"),
    QStringLiteral("list the album folders under START and each album's files with their role"),
    QStringLiteral("CQ_Quillon --batch albums ~/Music"), RunAlbums,
    QStringLiteral("TSV with the columns Kind (album, or the file's role: track, image, cue), "
                   "Path; each album's files follow its own record")}};

} // namespace

} // namespace cq
