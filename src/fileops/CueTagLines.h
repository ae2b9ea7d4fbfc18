#pragma once
// The album tags of CUE sheets: read from the lines for the scans, and the
// Tagger's writing of the album's comment, genre, date, title and performer
// lines. Keywords are found case-blind anywhere in a line; a replaced line
// keeps everything from its start through the keyword (indentation and letter
// case included) and takes the new value in double quotes: after one blank for
// the REM keywords, directly after "title " and "performer ".

#include "tags/TagReading.h"

#include <QString>
#include <QStringList>

namespace cq {

// The album fields of a sheet given as its lines, as they stand (not
// cleaned): genre and date from the first REM GENRE and REM DATE lines, the
// album from the first TITLE line, the title from the last FILE line's name
// without its extension, the artist from the PERFORMER lines ("Various
// Artists" when they differ case-blind). The number stays empty.
TTagTrackInfo ReadCueAlbumTags(const QStringList &lines);
// The same for a sheet on disk (a native path); all empty when it cannot be
// loaded.
TTagTrackInfo ReadCueAlbumTags(const QString &cuePath);

// True when every line holding "performer " holds the same text once trimmed
// of blanks and compared case-blind (also when there is none or one).
bool HasSinglePerformer(const QStringList &lines);

// The REM COMMENT step: the first line holding "rem comment" takes the comment,
// or is deleted when the comment is empty; without one a non-empty comment is
// inserted as the first line.
void SetCueCommentLine(QStringList &lines, const QString &comment);

// The album's fields written into the lines; empty values leave their lines
// alone. The comment is written only when writeComment. Title and a
// performer that differs between lines are looked for in the sheet's header
// (the lines before the first TRACK line) only, so a track's own title or
// performer never takes the album's.
void SetCueTagLines(QStringList &lines, const QString &artist, const QString &comment,
                    const QString &genre, const QString &year, const QString &album,
                    bool writeComment);

// Loads the sheet (a native path), writes the fields, upper-cases its
// keywords and saves it. False when it cannot be read or saved.
bool WriteCueTags(const QString &cuePath, const QString &artist, const QString &commentText,
                  const QString &genre, const QString &year, const QString &album,
                  bool writeComment);
// Only the REM COMMENT step; the rest of the sheet is saved as it was.
bool WriteCueComment(const QString &cuePath, const QString &commentText);

} // namespace cq
