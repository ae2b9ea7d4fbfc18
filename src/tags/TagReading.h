#pragma once
// Reading the tag fields of files for the scans: one audio file's six fields
// and the summary over an album's files.

#include "core/RowRules.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace cq {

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

// The fields as read made fit for names: tag text cleaned, the number cut
// before a "/" and a number 1 to 9 given a leading zero.
TTagTrackInfo CleanTrackTags(TTagTrackInfo info);

// The album's values over its files' fields, one entry per file.
TAlbumFromTagInfo SummariseTrackTags(const QList<TTagTrackInfo> &tracks);

} // namespace cq
