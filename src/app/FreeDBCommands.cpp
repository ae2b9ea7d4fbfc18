// Batch commands of the FreeDB lookup: the disc identifier of an album folder
// and the query (and read) of the configured server.
//
//     discid ALBUM                   the query text
//     freedb ALBUM [--server URL]    the matches: Number, Match
//       ... --read N                 match N's album: one record a track
//       ... --read N --xmcd          match N's XMCD text as the server sent it

#include "app/BatchCommand.h"
#include "core/Frontend.h"
#include "core/SettingsModel.h"
#include "core/TextEscapes.h"
#include "textformat/Tsv.h"
#include "freedb/Connection.h"
#include "freedb/DiscId.h"
#include "freedb/Tcddbinfo.h"
#include "scan/FolderWalk.h"

#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>

#include <optional>

namespace cq {

namespace {

// Server answers may carry any character: each line is written as one
// escaped field, so none reaches the terminal raw.
void WriteLines(QIODevice &out, const QStringList &lines)
{
    // One escaped field and a newline per line, with no header, so an empty list writes nothing.
    for (const QString &line : lines)
        out.write(tsv::EscapedField(line).toUtf8() + '\n');
}

// The album read from the server, one record a track, in the fields the
// Tagger writes. A track's own artist stands in Artist on a various-artists
// disc.
bool WriteAlbumTracks(QIODevice &out, const TCDDBAlbum &album)
{
    tsv::Writer writer(out,
                       {QStringLiteral("Number"), QStringLiteral("Artist"), QStringLiteral("Title"),
                        QStringLiteral("Album"), QStringLiteral("Year"), QStringLiteral("Genre")});
    // On a various-artists disc, value(k) yields an empty artist for a track with no entry in
    // TrackArtists.
    const bool various = album.Artist == VariousArtists();
    // The record count follows TrackTitles, and each track's Number is its 1-based position.
    for (int k = 0; k < album.TrackTitles.size(); ++k)
        writer.Write({TwoDigitNumber(k + 1), various ? album.TrackArtists.value(k) : album.Artist,
                      album.TrackTitles[k], album.Title, album.Year, album.Genre});
    // RunFreeDB turns a false result from Finish into kExitFailed.
    return writer.Finish();
}

// The identifier of the album folder; reports why there is none and sets
// *exitCode then.
std::optional<DiscIdResult> AlbumDiscId(BatchContext &context, const QString &folderText,
                                        int *exitCode)
{
    // An unreadable folder argument is a usage error. Every later failure in this function is
    // kExitFailed, except the non-folder case, which takes the status BatchUsageError returns.
    if (RefuseUnreadableArgument(context, folderText)) {
        *exitCode = kExitUsage;
        return std::nullopt;
    }
    *exitCode = kExitFailed;
    const QFileInfo folder(folderText);
    if (!folder.isDir()) {
        *exitCode = BatchUsageError(context,
                                    QStringLiteral("\"%1\" is not a folder").arg(folderText));
        return std::nullopt;
    }
    // The disc identifier is computed only from the files matching AudioMasks. A folder with none
    // gets a warning and kExitFailed.
    const QStringList files = ListAlbumFiles(folder.absoluteFilePath(), AudioMasks());
    if (files.isEmpty()) {
        context.frontend.Message(CaptionAttention(),
                                 QStringLiteral("no album files in \"%1\"").arg(folderText),
                                 MessageIcon::Warning);
        return std::nullopt;
    }
    DiscIdResult result = ComputeDiscId(files, &context.frontend);
    // No table of contents gives no identifier; this function adds no message of its own here.
    if (!result.HasToc())
        return std::nullopt;
    return result;
}

int RunDiscId(BatchContext &context)
{
    // Exactly one positional argument is allowed; options are not counted in args.
    if (context.args.size() != 1)
        return BatchUsageError(context, QStringLiteral("expects one album folder"));
    int exitCode = kExitDone;
    const std::optional<DiscIdResult> id = AlbumDiscId(context, context.args.front(), &exitCode);
    if (!id)
        return exitCode;
    WriteLines(context.out, {CddbQueryText(*id)});
    return kExitDone;
}

struct FreeDBOptions
{
    QString album;
    QString server;
    // This number is used as is in messages and turned into a 0-based index only at Read.
    int read = 0; // 1-based match number; 0 lists the matches
    bool xmcd = false;
    QString error;
};

FreeDBOptions ParseFreeDBOptions(const BatchContext &context)
{
    FreeDBOptions options;
    // --server overrides the server stored in the settings.
    options.server
        = OptionValue(context, QStringLiteral("--server")).value_or(context.settings.FreeDBServer);
    // --xmcd takes no value, so only its presence is tested.
    options.xmcd = OptionValue(context, QStringLiteral("--xmcd")).has_value();
    // Values such as "0", "-2" or "abc" are rejected. The early return skips the positional
    // checks, so only this error is reported.
    if (const std::optional<QString> read = OptionValue(context, QStringLiteral("--read"))) {
        bool ok = false;
        options.read = read->toInt(&ok);
        if (!ok || options.read < 1) {
            options.error = QStringLiteral("--read needs a match number from 1");
            return options;
        }
    }
    // The argument count is checked before the --xmcd rule, so "freedb --xmcd" with no folder
    // reports the missing folder.
    if (context.args.size() != 1)
        options.error = QStringLiteral("expects an album folder");
    else if (options.xmcd && options.read == 0)
        options.error = QStringLiteral("--xmcd needs --read N");
    else
        options.album = context.args.front();
    return options;
}

int RunFreeDB(BatchContext &context)
{
    const FreeDBOptions options = ParseFreeDBOptions(context);
    if (!options.error.isEmpty())
        return BatchUsageError(context, options.error);
    int exitCode = kExitDone;
    const std::optional<DiscIdResult> id = AlbumDiscId(context, options.album, &exitCode);
    if (!id)
        return exitCode;
    // This is checked after the identifier is computed and before any request, so a bad folder is
    // reported even when offline.
    if (!ConnectionAllowsRequest(options.server)) {
        context.frontend.Message(CaptionMessage(), QStringLiteral("Нет соединения с Интернетом."));
        return kExitFailed;
    }

    Tcddbinfo client(context.frontend);
    const QString code = client.Query(options.server, CddbQueryText(*id),
                                      context.settings.FreeDBUser);
    // Any reply code other than these three ends the command with a message and kExitFailed. No
    // match list is read in that case.
    if (code != QLatin1String("200") && code != QLatin1String("210")
        && code != QLatin1String("211")) {
        context.frontend.Message(CaptionMessage(), QStringLiteral("Не найдено или ошибка..."));
        return kExitFailed;
    }
    const int count = client.MatchCount();
    // Without --read the matches are listed and numbered from 1. Zero matches still writes the
    // header and exits kExitDone.
    if (options.read == 0) {
        tsv::Writer writer(context.out, {QStringLiteral("Number"), QStringLiteral("Match")});
        for (int i = 0; i < count; ++i)
            writer.Write({QString::number(i + 1), client.Match(i)});
        return writer.Finish() ? kExitDone : kExitFailed;
    }
    // With 3 matches, --read 5 reports "the server gave 3 matches, no match 5" as a usage error.
    if (options.read > count)
        return BatchUsageError(
            context,
            QStringLiteral("the server gave %1 matches, no match %2").arg(count).arg(options.read));
    // Read takes a 0-based index, so --read 1 reads match 0. An empty XMCD text fails with no
    // message from here.
    const QString xmcd = CutXmcd(client.Read(options.read - 1));
    if (xmcd.isEmpty())
        return kExitFailed;
    if (options.xmcd) {
        // Any line-break style splits the text. "a\nb\n" gives "a", "b" and "", and the empty last
        // piece is dropped so no blank record is written.
        QStringList lines = xmcd.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        if (lines.last().isEmpty())
            lines.removeLast();
        WriteLines(context.out, lines);
        return kExitDone;
    }
    // ParseAlbum is called on the same client after Read; its result is written as one record per
    // track.
    return WriteAlbumTracks(context.out, client.ParseAlbum()) ? kExitDone : kExitFailed;
}

const BatchCommandRegistration kDiscId {BatchCommand {
    QStringLiteral("discid"), QStringLiteral("ALBUM"),
    QStringLiteral(
        "print the FreeDB query text of an album folder (identifier, tracks, offsets, seconds)"),
    QStringLiteral("CQ_Quillon --batch discid ~/Music/\"Artist - 1999 - Album\""), RunDiscId,
    QStringLiteral("one line, the query text as the server gets it; no header")}};

// The bracketed option groups in this synopsis are skipped by CompletionOf, which leaves ALBUM as
// the only positional argument. The options listed below are the ones offered for completion.
const BatchCommandRegistration kFreeDB {BatchCommand {
    QStringLiteral("freedb"),
    QStringLiteral("ALBUM [--read N [--xmcd]] [--server URL]"),
    QStringLiteral("look an album folder up on the FreeDB server: the matches, or match N read "
                   "(one record a track, or with --xmcd the server's text)"),
    QStringLiteral("CQ_Quillon --batch freedb ~/Music/\"Artist - 1999 - Album\" --read 1"),
    RunFreeDB,
    QStringLiteral("TSV with the columns Number (the match's, for --read), Match; with --read "
                   "N: Number (the track's), Artist, Title, Album, Year, Genre; with --xmcd: the "
                   "server's text, one escaped line a line, no header"),
    {BatchOption {QStringLiteral("--read"), QStringLiteral("N")},
     BatchOption {QStringLiteral("--xmcd")},
     BatchOption {QStringLiteral("--server"), QStringLiteral("URL")}}}};

} // namespace

} // namespace cq
