#pragma once
// The ID3v1 tag (the last 128 bytes of a file) together with a Lyrics3
// version 2.00 block standing directly in front of it. Text is held as
// Unicode and stored in the file as Windows-1251.
//
// Two ways to write: StoreTag makes both tags anew from the fields;
// StoreEdits changes only what the setters set since the tag was read and
// keeps every other byte. Every failed write notes its reason
// (TagWriteNote.h).

#include <QByteArray>
#include <QString>

namespace cq {

class TID3v1
{
public:
    TID3v1() = default;

    void ClearFields();
    // Reads both tags; false only when the file cannot be opened or read.
    bool LoadTag(const QString &path);
    // Replaces whatever ID3v1 tag and Lyrics3 block the file has with the
    // current fields (Lyrics3 block included when the fields call for one).
    bool StoreTag(const QString &path);
    // Removes the ID3v1 tag and the Lyrics3 block; with rewriteBasic a new
    // ID3v1 tag without Lyrics3 block takes their place.
    bool StripTag(const QString &path, bool rewriteBasic);
    // Appends the Lyrics3 block (when withLyrics allows it) and the ID3v1 tag
    // to the end of the file, as they are.
    bool AppendTagAtEnd(const QString &path, bool withLyrics);
    // Writes what the setters of title, artist, album, comment, year, track
    // and genre set since LoadTag or ClearFields, and nothing else:
    // - in the file's ID3v1 tag only the bytes of the set fields change; a
    //   file without one gets one, holding the set fields alone. The comment
    //   takes 28 bytes in a version 1.1 tag (one with a track) and 30 in a
    //   version 1.0 one; setting a track makes the tag version 1.1, setting
    //   track 0 makes a version 1.1 tag version 1.0.
    // - the Lyrics3 block stays byte for byte, except for the extended field
    //   (ETT, EAR, EAL, INF) of a set title, artist, album or comment that the
    //   block holds: its value becomes the new value when that is longer than
    //   the 30 bytes of the ID3v1 field, else the field is removed; the
    //   block's size digits follow. No extended field is added, and lyrics,
    //   author and image are never written here.
    // Refused, with nothing written, when the tags at the file's end differ
    // from what LoadTag read from the same path.
    bool StoreEdits(const QString &path);

    void SetTitle(const QString &value) { SetLongable(value, m_title, m_longTitle, EditedTitle); }
    void SetArtist(const QString &value)
    {
        SetLongable(value, m_artist, m_longArtist, EditedArtist);
    }
    void SetAlbum(const QString &value) { SetLongable(value, m_album, m_longAlbum, EditedAlbum); }
    void SetComment(const QString &value)
    {
        SetLongable(value, m_comment, m_longComment, EditedComment);
    }
    void SetYear(const QString &value);
    // 0 to 255, 0 meaning none; anything else counts as none.
    void SetTrack(int track);
    void SetGenreIndex(int index);
    void SetGenreByName(const QString &name);
    void SetLyrics(const QString &value) { m_lyrics = value; }
    void SetAuthor(const QString &value) { m_author = value; }
    void SetImage(const QString &value) { m_image = value; }

    bool Exists() const { return m_exists; }
    // 1 for ID3v1.0, 2 for ID3v1.1.
    int Version() const { return m_version; }
    QString Title() const { return m_longTitle.isEmpty() ? m_title : m_longTitle; }
    QString Artist() const { return m_longArtist.isEmpty() ? m_artist : m_longArtist; }
    QString Album() const { return m_longAlbum.isEmpty() ? m_album : m_longAlbum; }
    QString Comment() const { return m_longComment.isEmpty() ? m_comment : m_longComment; }
    const QString &LongTitle() const { return m_longTitle; }
    const QString &LongArtist() const { return m_longArtist; }
    const QString &LongAlbum() const { return m_longAlbum; }
    const QString &LongComment() const { return m_longComment; }
    const QString &Year() const { return m_year; }
    int Track() const { return m_track; }
    int GenreIndex() const { return m_genre; }
    QString GenreName() const;
    bool Lyrics3Present() const { return m_lyrics3Present; }
    // The stored Lyrics3 block size, 0 when there is no block.
    qint64 Lyrics3Size() const { return m_lyrics3Size; }
    // Bytes the Lyrics3 block takes in the file.
    qint64 Lyrics3BlockSize() const { return m_lyrics3Size <= 0 ? 0 : m_lyrics3Size + 15; }
    // Bytes taken by both tags at the end of the file.
    qint64 TagsSizeAtEnd() const { return Lyrics3BlockSize() + (m_exists ? 128 : 0); }
    const QString &Lyrics() const { return m_lyrics; }
    const QString &Author() const { return m_author; }
    const QString &Image() const { return m_image; }

private:
    // The fields a setter set, for StoreEdits.
    enum Edited : unsigned {
        EditedTitle = 1,
        EditedArtist = 2,
        EditedAlbum = 4,
        EditedComment = 8,
        EditedYear = 16,
        EditedTrack = 32,
        EditedGenre = 64
    };

    void SetLongable(const QString &value, QString &shortValue, QString &longValue, Edited field);
    QByteArray EditedTag(const QByteArray &old) const;
    QByteArray EditedLyrics3Block(const QByteArray &fields, QString *why) const;
    QByteArray BuildLyrics3Block() const;
    QByteArray BuildTag() const;
    void ParseLyrics3Fields(const QByteArray &block);

    bool m_exists = false;
    int m_version = 1;
    QString m_title, m_artist, m_album, m_comment;
    QString m_longTitle, m_longArtist, m_longAlbum, m_longComment;
    QString m_year;
    int m_track = 0;
    int m_genre = 255;
    bool m_lyrics3Present = false;
    qint64 m_lyrics3Size = 0;
    QString m_lyrics, m_author, m_image;
    unsigned m_edited = 0;
    // The tags at the end of the file LoadTag read (the ID3v1 tag and the
    // Lyrics3 fields), for StoreEdits to tell whether the file changed since.
    QString m_loadedPath;
    QByteArray m_loadedTag, m_loadedLyrics;
};

} // namespace cq
