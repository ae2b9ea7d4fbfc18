#pragma once
// The ID3v2 tag at the start of a file. Versions 2.2, 2.3 and 2.4 are read,
// through an extended header and unsynchronisation; a tag is written as
// version 2.3, or as 2.4 when the file's old tag was 2.4, without extended
// header or unsynchronisation. The frame sizes of a 2.4 tag are read as
// synchsafe or, when its frames fit only so (as iTunes wrote them), as plain
// numbers; they are written synchsafe. Fields are Unicode text. Frames this
// component does not compose (pictures, lyrics, user texts, replay gain...)
// are carried from the loaded tag into the written one: as they are, with
// the unsynchronisation undone, or a 2.2 frame as its 2.3 counterpart.
// StoreEdits goes further and carries every frame but those of the fields
// set since the tag was loaded.

#include <QByteArray>
#include <QList>
#include <QString>

class QFile;

namespace cq {

class TID3v2
{
public:
    // Clears the fields. The frames to carry over belong to the last
    // LoadTag and stay: a caller may clear, set the fields anew and store.
    void ClearFields();
    // Reads the tag; true when the first 10 bytes of the file could be read,
    // whether or not a tag exists.
    bool LoadTag(const QString &path);
    // Writes a tag made of the current fields and the carried frames: in
    // place when the old tag has room and is not larger than 4096 bytes,
    // else by rewriting the file with a tag padded to 4096 bytes.
    bool StoreTag(const QString &path);
    // Writes the loaded tag back with only the fields set since LoadTag (or
    // ClearFields) changed: their frames give way to one new frame each (none
    // for an empty value); every other frame stays byte for byte, fallback
    // frames and long values included. Of the comments only those in English
    // without a description give way, of the links only those without a
    // description. A 2.2 tag becomes a 2.3 tag of the counterparts of its
    // frames; an unsynchronised frame is written with its data as read
    // through the unsynchronisation. Refused, leaving the file as it was and
    // noting why (NoteTagWriteFailure), when some frame to keep cannot be
    // carried, something other than padding follows the frames read, or the
    // file changed since LoadTag.
    bool StoreEdits(const QString &path);
    // Rewrites the file without its ID3v2 tag; false when the file does not
    // begin with "ID3".
    bool StripTag(const QString &path);
    // Rewrites the file as tag (or nothing) followed by what comes after its
    // old ID3v2 tag, through a temporary file; without a tag the file must
    // begin with "ID3". On failure the file stays as it was.
    bool RewriteFile(const QString &path, const QByteArray *tag);

    void SetTitle(const QString &value);
    void SetArtist(const QString &value);
    void SetAlbum(const QString &value);
    void SetYear(const QString &value);
    void SetGenre(const QString &value);
    void SetComment(const QString &value);
    void SetLink(const QString &value);
    void SetTrack(const QString &value);
    void SetComposer(const QString &value);
    void SetEncodedBy(const QString &value);
    void SetCopyright(const QString &value);
    void SetLanguage(const QString &value);

    // The fields a writer sets, in the order their frames are written.
    enum Field {
        FTitle,
        FArtist,
        FAlbum,
        FTrack,
        FYear,
        FGenre,
        FComment,
        FComposer,
        FEncodedBy,
        FCopyright,
        FLanguage,
        FLink
    };
    // Whether the loaded tag holds a frame of field (not a fallback frame)
    // with some text, even text the field's value does not show (a frame
    // that is compressed or holds text in an unknown encoding).
    bool HasFrameText(Field field) const { return m_framesWithText & (1u << field); }

    bool Exists() const { return m_exists; }
    int MajorVersion() const { return m_majorVersion; }
    // Bytes the tag takes at the start of the file (0 without a tag).
    qint64 TagSize() const { return m_tagSize; }
    const QString &Title() const { return m_title; }
    const QString &Artist() const { return m_artist; }
    const QString &Album() const { return m_album; }
    // The track as stored (the TRCK text, trimmed).
    const QString &Track() const { return m_track; }
    const QString &TrackText() const { return m_trackText; }
    const QString &Year() const { return m_year; }
    // The genre by its name when the frame refers to the genre list ("(17)",
    // "17"; see ID3v2GenreText).
    const QString &Genre() const { return m_genre; }
    // The comment in English without a description; without one, the first
    // comment without a description in another language.
    const QString &Comment() const { return m_comment; }
    const QString &Composer() const { return m_composer; }
    const QString &EncodedBy() const { return m_encodedBy; }
    const QString &Copyright() const { return m_copyright; }
    const QString &Language() const { return m_language; }
    // The first link without a description.
    const QString &Link() const { return m_link; }
    const QString &SizeText() const { return m_sizeText; }

    // The tag size of a file from its first 10 bytes: 0 without "ID3" or
    // when the tag would be larger than the file.
    static qint64 TagSizeFromHeader(const QByteArray &header, qint64 fileSize);

private:
    struct CarriedFrame
    {
        // Where the frame lies in the tag as read (once decoded, for a tag
        // unsynchronised as a whole), header and data.
        qint64 offset = 0;
        qint64 size = 0;
        QByteArray header; // as read: another header there means the file changed
        QByteArray bytes;  // the frame as the new tag holds it, once fetched
        QString problem;   // why the frame cannot be carried; empty when it can
        int field = -1;    // the Field that replaces it; -1 for any other frame
    };
    struct Carried
    {
        QString path;
        QByteArray fileHeader; // the file's first bytes as read
        int version = 0;       // of the tag read; 0 without one
        quint8 flags = 0;      // of the tag read
        QByteArray digest;     // of the stored bytes of a tag unsynchronised as a whole
        bool fetched = false;
        QString problem; // why the tag cannot be edited at all; empty when it can
        QList<CarriedFrame> frames;
    };

    // Reads the frames after the header of a tag of m_tagSize bytes.
    void ReadFrames(QFile &file, qint64 fileSize, int version, quint8 flags);
    // Reads the frames to carry out of path's tag; false, with a note, when
    // they cannot be read or the file changed since they were found.
    bool PrepareCarried(const QString &path);
    // Writes tag over the old tag of the same size.
    bool ReplaceInPlace(const QString &path, const QByteArray &tag);
    // edits: compose only the fields set and carry every other frame. Empty,
    // with a note, when the tag cannot be made.
    QByteArray ComposeTag(qint64 oldTagSize, bool hasOldTag, bool edits, bool *rewrite) const;
    bool Store(const QString &path, bool edits);
    void MarkSet(Field field) { m_set |= 1u << field; }
    int WrittenVersion() const { return m_carried.version == 4 ? 4 : 3; }

    bool m_exists = false;
    int m_majorVersion = 0;
    qint64 m_tagSize = 0;
    QString m_title, m_artist, m_album, m_track, m_trackText, m_year, m_genre, m_comment;
    QString m_composer, m_encodedBy, m_copyright, m_language, m_link, m_sizeText;
    quint32 m_set = 0;            // Fields set since LoadTag or ClearFields
    quint32 m_framesWithText = 0; // Fields whose frame holds text
    Carried m_carried;
};

} // namespace cq
