#pragma once
// The Tagger's writers: the field values of one track row written into one
// audio file in one of the three writing modes. Which tags a file gets depends
// on its extension only, through the writer of its entry in the table of audio
// formats: ".mp3" ID3v2 then ID3v1; ".ape", ".wv", ".mpc" APEv2; ".ogg" and
// ".flac" Vorbis comments. Any other file (".wma" included) cannot be tagged
// and every writer returns false for it. CUE sheets are written elsewhere,
// through the sheet's own lines.
//
// Every mode edits the file's tag: it sets some fields, and every other
// frame, comment or item stays byte for byte, however long its value, with
// all its values, its frame, its encoding and its place. A field that is set
// is written whole: all its old values give way to the one new value. Which
// fields a mode sets (TagWritePlan.h):
// - full update: a field whose new value differs from what the file shows
//   for it; an empty new value leaves the field alone unless the user emptied
//   the cell, which clears it; the comment and the link always;
// - fill empty fields: a field the file holds no text for, with a non-empty
//   new value; the comment and the link as their check boxes say;
// - comment and URL only: the comment and the link.
// The program's comment is the ID3v2 COMM frame in "eng" with an empty
// description, the COMMENT field, the APE "Comment" item; its link the WXXX
// frame with an empty description, the URL field, the APE "Link" and "URL"
// items. Other comments and links stay.
//
// Every write goes through the tag components, which replace a file's tag in
// place or through a temporary file renamed over the original, so a failed
// write leaves the file as it was, and notes why (TagWriteNote.h).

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
    // The fields whose cell the user emptied (kCleared... bits): a full update
    // clears them in the file. An empty cell nobody emptied keeps the file's value.
    quint8 cleared = 0;
};

inline constexpr quint8 kClearedArtist = 1;
inline constexpr quint8 kClearedAlbum = 2;
inline constexpr quint8 kClearedYear = 4;
inline constexpr quint8 kClearedTitle = 8;
inline constexpr quint8 kClearedNumber = 16;
inline constexpr quint8 kClearedGenre = 32;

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

// The writer of mode. On failure *reason (when given) says why, in a few
// English words ("permission denied", "multiplexed Ogg stream", ...).
bool WriteAudioTags(TaggerWriteMode mode, const QString &path, const TaggerFields &fields,
                    const TaggerWriteOptions &options, QString *reason = nullptr);

} // namespace cq
