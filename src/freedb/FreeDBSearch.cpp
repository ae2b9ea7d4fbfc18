/*
 * Builds the FreeDB search window's non-widget data: the Path cells of an album's track rows, the
 * file grid values taken from a parsed TCDDBAlbum, the XMCD file written into the album folder,
 * and the album-list text for the clipboard. Each function stands alone and shares no state; only
 * the XMCD save touches the disk and the frontend.
 */
#include "freedb/FreeDBSearch.h"

#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/TableLayout.h"
#include "naming/StringUtils.h"
#include "platform/AtomicFile.h"
#include "platform/Codec1251.h"
#include "platform/TreeAnchor.h"

#include <QDir>
#include <QFileInfo>

namespace cq {

namespace {

// Longest part of one album-list line that goes to the clipboard, before its "\r\n".
constexpr int kClipboardLineChars = 255;
constexpr int kClipboardBytes = 1024; // terminating zero included

} // namespace

QStringList AlbumFileList(const AlbumTable &table, int row)
{
    QStringList files;
    const int album = table.AlbumRowOf(row);
    if (album < 0)
        return files;
    const int path = PathColumn(table.Mode());
    // The span counts the album row itself, so the scan runs from the row after it to the last row
    // of the album; rows of any other kind are skipped.
    for (int r = album + 1; r < album + table.AlbumSpan(album); ++r)
        if (table.RowKindOf(r) == RowKind::Track)
            files << table.Cell(path, r);
    return files;
}

std::vector<FreeDBGridValues> FreeDBGridRows(const TCDDBAlbum &album, AlbumKind kind, int rowCount)
{
    // A negative rowCount gives an empty list; grid rows beyond the album's tracks stay
    // default-empty because the loop also stops at TrackTitles.size().
    std::vector<FreeDBGridValues> rows(std::size_t(std::max(rowCount, 0)));
    // Exact comparison with the marker that ParseCddbAlbum stores when any track line has its own
    // artist.
    const bool various = album.Artist == VariousArtists();
    for (int k = 0; k < rowCount && k < album.TrackTitles.size(); ++k) {
        FreeDBGridValues &row = rows[std::size_t(k)];
        const QString trackArtist = album.TrackArtists.value(k);
        const QString trackTitle = album.TrackTitles.value(k);
        row.Artist = kind == AlbumKind::Image ? album.Artist : trackArtist;
        row.Album = album.Title;
        row.Year = album.Year;
        row.Genre = album.Genre;
        if (kind == AlbumKind::Tracks) {
            row.Number = TwoDigitNumber(k + 1);
            row.Title = various ? trackArtist + QStringLiteral(" - ") + trackTitle : trackTitle;
        }
    }
    return rows;
}

QString XmcdFilePath(const QString &albumFolder)
{
    return NumberedName(QDir(albumFolder).filePath(QStringLiteral("FreeDB.xmcd")));
}

bool SaveXmcd(const QString &albumFolder, const QStringList &xmcdLines, Frontend &frontend,
              QString *savedPath)
{
    // Both checks come before anything is written or shown, so a missing folder or a text without
    // "# xmcd" returns false with no message.
    const QString text = xmcdLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (!text.contains(QLatin1String("# xmcd")) || albumFolder.isEmpty()
        || !QFileInfo(albumFolder).isDir())
        return false;

    const QString path = XmcdFilePath(albumFolder);
    // Single-byte text like every file the program writes; a title the code
    // page cannot hold is kept whole as UTF-8 rather than as '?'.
    const QByteArray bytes = IsCp1251Encodable(text) ? EncodeCp1251(text) : text.toUtf8();
    // Written into the album folder itself, never through a link out of it.
    const AnchorScope anchor(albumFolder);
    AtomicFileWriter writer(path);
    writer.SetReplaceExisting(false);
    const bool ok = writer.Write(bytes) && writer.Commit();
    if (ok && savedPath)
        *savedPath = path;
    frontend.Message(CaptionMessage(),
                     ok ? QStringLiteral("XMCD-файл сохранён в папке альбома!")
                        : QStringLiteral("Ошибка при сохранении XMCD-файла!"),
                     ok ? MessageIcon::Information : MessageIcon::Warning);
    return ok;
}

QString AlbumListClipboardText(const QStringList &selectedLines)
{
    // Counted as single-byte text: one byte per character.
    QString text;
    for (const QString &line : selectedLines) {
        const QString piece = line.left(kClipboardLineChars) + QStringLiteral("\r\n");
        // The +1 keeps room for the terminating zero. With 1000 characters taken, a 30-character
        // piece gives 1031 and is skipped, while a later 20-character piece (1021) still fits.
        if (text.size() + piece.size() + 1 > kClipboardBytes)
            continue;
        text += piece;
    }
    return text;
}

} // namespace cq
