// Batch commands of the folder walk.

#include "app/BatchCommand.h"
#include "core/OperationFrame.h"
#include "core/TextEscapes.h"
#include "textformat/Tsv.h"
#include "scan/FileClass.h"
#include "scan/FolderWalk.h"

#include <QFileInfo>
#include <QIODevice>

namespace cq {

namespace {

// albums START: every album folder as "album<TAB>path", each followed by its
// files as "track|image|cue<TAB>path", in scan order.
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
    for (const QString &album : albums) {
        if (frame.StopRequested())
            break;
        QByteArray block = "album\t" + tsv::EscapedField(album).toUtf8() + '\n';
        const QStringList files = ListAlbumFiles(album, AudioMasks());
        const QStringList cues = ListCueSheets(files);
        for (const QString &file : files) {
            block += FileRoleName(ClassifyFile(file, files, cues)).toUtf8() + '\t'
                + tsv::EscapedField(file).toUtf8() + '\n';
        }
        if (context.out.write(block) != block.size())
            return kExitFailed;
        frame.ProcessEvents();
    }
    return frame.StopRequested() ? kExitFailed : kExitDone;
}

const BatchCommandRegistration kAlbums {BatchCommand {
    QStringLiteral("albums"), QStringLiteral("START"),
    QStringLiteral("list the album folders under START and each album's files with their role"),
    QStringLiteral("CQ_Quillon --batch albums ~/Music"), RunAlbums}};

} // namespace

} // namespace cq
