#pragma once
// What the FreeDB search window does without widgets: the values a chosen
// match puts into its file grid, the XMCD file saved into the album folder,
// and the clipboard text of the album list.

#include "freedb/DiscId.h"
#include "freedb/Tcddbinfo.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace cq {

class AlbumTable;
class Frontend;

// The album file list of the album that row belongs to: the Path cells of its
// track rows in table order. Empty when row belongs to no album.
QStringList AlbumFileList(const AlbumTable &table, int row);

// The FreeDB columns of one file grid row.
struct FreeDBGridValues
{
    QString Number;
    QString Title;
    QString Artist;
    QString Year;
    QString Album;
    QString Genre;

    friend bool operator==(const FreeDBGridValues &, const FreeDBGridValues &) = default;
};

// One entry per file grid row (rowCount rows): row k takes FreeDB track k;
// rows without a FreeDB track stay empty. Kind image takes the album's artist
// and no number or title; kind tracks the track's artist, its number ("01")
// and title ("artist - title" on a "Various Artists" album).
std::vector<FreeDBGridValues> FreeDBGridRows(const TCDDBAlbum &album, AlbumKind kind, int rowCount);

// Where the XMCD text of an album folder (native path) goes: "FreeDB.xmcd",
// or the first free "FreeDB (N).xmcd" from N = 2.
QString XmcdFilePath(const QString &albumFolder);

// Saves the XMCD lines into the album folder, each line ended by "\r\n",
// through the atomic writer and never over an existing file. Does nothing
// (returns false, says nothing) unless the text holds "# xmcd" and the folder
// exists; otherwise tells the outcome through frontend. *savedPath gets the
// file written.
bool SaveXmcd(const QString &albumFolder, const QStringList &xmcdLines, Frontend &frontend,
              QString *savedPath = nullptr);

// The selected album list lines for the clipboard: each cut to 255
// characters and ended by "\r\n"; the text with its terminating zero stays
// within 1024 bytes, lines that would not fit are left out.
QString AlbumListClipboardText(const QStringList &selectedLines);

} // namespace cq
