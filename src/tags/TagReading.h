#pragma once
// Reading the tag fields of files for the scans: one audio file's six fields
// and the summary over an album's files.

#include "core/RowRules.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace cq {

class TAPETag;

struct TTagTrackInfo
{
    QString artist;
    QString album;
    QString year;
    QString number;
    QString title;
    QString genre;
};

struct TAlbumFromTagInfo
{
    QString artist;
    QString album;
    QString year;
    QString genre;
};

// Marker values of a summary whose files disagree (kVariousArtists,
// kVariousAlbum, kMixedValue) come with the rows that mark them.

// The fields of one audio file (native path) by its extension, cleaned; all
// empty when the file does not exist or its type carries no tags. CUE sheets
// are read by the file operations (ReadCueAlbumTags).
TTagTrackInfo ReadTrackTags(const QString &path);

// What the scans show for a file whose first firstSources tag sources (in
// the order of its format) showed first: the fields first leaves empty are
// filled from the further sources, which are read only when a field is
// empty; then cleaned as ReadTrackTags cleans. A writer that has its tag
// loaded learns this way what the table showed without reading it again.
TTagTrackInfo ShownTrackTags(const QString &path, const TTagTrackInfo &first, int firstSources);

// The fields as read made fit for names: tag text cleaned, the number cut
// before a "/" and a number 1 to 9 given a leading zero.
TTagTrackInfo CleanTrackTags(TTagTrackInfo info);

// What the scans show of an APE item: its UTF-8 text, several values joined
// with "; ", a character cut off by the display limit dropped; empty when
// the item is missing or its text is not well-formed UTF-8.
QString ApeShownText(const TAPETag &tag, const char *name);

// The album's values over its files' fields, one entry per file.
TAlbumFromTagInfo SummariseTrackTags(const QList<TTagTrackInfo> &tracks);

} // namespace cq
