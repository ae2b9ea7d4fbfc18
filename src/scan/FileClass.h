#pragma once
// The role of one file of an album: a separate track, a CD image or a CUE
// sheet. It chooses the name template and the icon of the file's row.

#include <QString>
#include <QStringList>

namespace cq {

enum class FileRole { Track, Image, CueSheet };

// albumFiles is the album file list, cueSheets its CUE list (ListCueSheets).
// A name that holds "cdimage" is always an image or its sheet; otherwise a
// file beside no sheet, or beside exactly one sheet and at least one other
// file, is a track, and one beside sheets in any other way is an image.
FileRole ClassifyFile(const QString &file, const QStringList &albumFiles,
                      const QStringList &cueSheets);

// "track", "image", "cue".
QString FileRoleName(FileRole role);

} // namespace cq
