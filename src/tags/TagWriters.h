#pragma once
// The Tagger's writers: the field values of one track row written into one
// audio file in one of the three writing modes. Which tags a file gets depends
// on its extension only, through the writer of its entry in the table of audio
// formats: ".mp3" ID3v2 then ID3v1; ".ape", ".wv", ".mpc" APEv2; ".ogg" and
// ".flac" Vorbis comments. Any other file (".wma" included) cannot be tagged
// and every writer returns false for it. CUE sheets are written elsewhere,
// through the sheet's own lines.
//
// Every write goes through the tag components, which replace a file's tag in
// place or through a temporary file renamed over the original, so a failed
// write leaves the file as it was. Whatever a mode does not write is kept:
// other APE items, ID3v2 frames, Vorbis comments and pictures. The fill-empty
// and comment-only modes edit the tag: only the fields they set change, and
// every other one stays as stored, however long its value, with all its
// values, its frame and its encoding (the values the readers show are cut
// for display and never written back). A field counts as empty only when the
// file holds no text for it at all.

#include <QString>

namespace cq {

// The values of a Tagger track row.
struct TaggerFields
{
    QString artist;
    QString album;
    QString year;
    QString title;
    QString number;
    QString genre;
};

// The Tagger tab's choices that the writers use.
struct TaggerWriteOptions
{
    QString commentText;
    QString urlText;
    bool writeComment = true;  // the "Comment" check box
    bool writeURL = true;      // the "URL / Link" check box
    bool writeTagInCue = true; // CUE rows are written
};

enum class TaggerWriteMode { Full = 0, FillEmpty = 1, CommentAndUrl = 2 };

// The settings value (0, 1, 2) as a mode; anything else is a full update.
TaggerWriteMode TaggerWriteModeFromIndex(int index);

// The number of a track text: its leading decimal digits ("03/12" -> 3);
// 0 when it begins with none.
int TrackNumberOf(const QString &text);

// One file in one mode; path is a native path. False when the file does not
// exist, cannot be tagged, or a tag cannot be read, removed or written.
bool WriteTagsFull(const QString &path, const TaggerFields &fields,
                   const TaggerWriteOptions &options);
bool WriteTagsFillEmpty(const QString &path, const TaggerFields &fields,
                        const TaggerWriteOptions &options);
// Only the comment and the URL; the two check boxes are not consulted.
bool WriteCommentAndUrl(const QString &path, const TaggerWriteOptions &options);

// The writer of mode.
bool WriteAudioTags(TaggerWriteMode mode, const QString &path, const TaggerFields &fields,
                    const TaggerWriteOptions &options);

} // namespace cq
