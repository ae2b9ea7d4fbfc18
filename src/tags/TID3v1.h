#pragma once
// The ID3v1 tag (the last 128 bytes of a file) together with a Lyrics3
// version 2.00 block standing directly in front of it. Text is held as
// Unicode and stored in the file as Windows-1251.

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

    void SetTitle(const QString &value) { SetLongable(value, m_title, m_longTitle); }
    void SetArtist(const QString &value) { SetLongable(value, m_artist, m_longArtist); }
    void SetAlbum(const QString &value) { SetLongable(value, m_album, m_longAlbum); }
    void SetComment(const QString &value) { SetLongable(value, m_comment, m_longComment); }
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
    static void SetLongable(const QString &value, QString &shortValue, QString &longValue);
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
};

} // namespace cq
