#pragma once
// Reading the tag fields of files for the scans: one file's six fields, the
// album fields of a CUE sheet, and the summary over an album's files.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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

// Marker values of a summary whose files disagree.
extern const QString kVariousArtists; // "Various Artists"
extern const QString kVariousAlbum;   // "Various Album"
extern const QString kMixedValue;     // "MIX", for the year and the genre

// The fields of one file (native path) by its extension; all empty when the
// file does not exist or its type carries no tags.
TTagTrackInfo ReadTrackTags(const QString &path);

// The album fields of a CUE sheet given as its lines.
TTagTrackInfo ReadCueAlbumTags(const QStringList &lines);
// The same for a sheet on disk, loaded by the CUE sheet loader below; all
// empty when the sheet cannot be loaded.
TTagTrackInfo ReadCueAlbumTags(const QString &cuePath);

// CUE sheets are loaded by the file operations, which this library does not
// link; the program installs their loader at start. Without one, ".cue" files
// read as all empty.
using CueLinesLoader = std::function<bool(const QString &nativePath, QStringList *lines)>;
void SetCueLinesLoader(CueLinesLoader loader);

TAlbumFromTagInfo SummariseAlbumTags(const QStringList &paths);
// The same over fields already read, one entry per file (a scan that needs
// every file's fields anyway reads each file once).
TAlbumFromTagInfo SummariseTrackTags(const QList<TTagTrackInfo> &tracks);

} // namespace cq
