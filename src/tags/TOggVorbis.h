#pragma once
// Ogg Vorbis: the stream parameters of the identification header, the play
// length from the last page's granule position, and the Vorbis comments of
// the comment header, of any length. A write lays the comment and setup
// headers out on pages anew after the first page; when their number of pages
// changes, the pages after them are renumbered. Audio packets and granule
// positions are never touched.

#include "tags/VorbisComment.h"

#include <QString>

class QFile;

namespace cq {

class TOggVorbis
{
public:
    void ClearFields();
    // True when the file is an Ogg Vorbis stream (an "OggS" page holding an
    // identification header, after an ID3v2 tag if there is one); the
    // comments are read when the packet after it is the comment header,
    // however many pages it spans.
    bool LoadTag(const QString &path);
    bool IsValid() const;
    double Duration() const;
    // Nominal bit rate in kbit/s.
    int BitRate() const { return m_bitRateNominal; }

    // Rewrites the comment header from the fields. Fields the program does not
    // set (anything but the seven below) are kept after the written ones. The
    // file is left untouched, the result is false and the reason noted
    // (NoteTagWriteFailure) when it is read-only, not Ogg Vorbis, holds more
    // than one logical stream (multiplexed or chained), has its headers laid
    // out in a way we do not rewrite (audio on the setup header's page) or
    // damaged, or when the write fails.
    bool StoreTag(const QString &path);
    // Rewrites the comment header with only the edits applied: every other
    // field, a long or repeated one included, stays byte for byte. Refused
    // as StoreTag is.
    bool StoreEdits(const QString &path, const QList<VorbisFieldEdit> &edits);
    // Whether the comments hold a field of this name (upper case) whose value
    // is not blank.
    bool HasValue(const QByteArray &name) const;
    // Empties title, artist, album, track, date, genre and comment, then
    // StoreTag.
    bool ClearTag(const QString &path);

    qint64 FileSize() const { return m_fileSize; }
    int Channels() const { return m_channels; }
    int SampleRate() const { return m_sampleRate; }
    qint64 Samples() const { return m_samples; }
    qint64 ID3v2Size() const { return m_id3v2Size; }
    const QString &Vendor() const { return m_vendor; }

    const QString &Title() const { return m_title; }
    const QString &Artist() const { return m_artist; }
    const QString &Album() const { return m_album; }
    int Track() const { return m_track; }
    const QString &Date() const { return m_date; }
    const QString &Genre() const { return m_genre; }
    const QString &Comment() const { return m_comment; }
    void SetTitle(const QString &value) { m_title = value; }
    void SetArtist(const QString &value) { m_artist = value; }
    void SetAlbum(const QString &value) { m_album = value; }
    // 0 meaning none; a Vorbis comment holds any number (an audiobook of 300
    // chapters).
    void SetTrack(int value) { m_track = qMax(0, value); }
    void SetDate(const QString &value) { m_date = value; }
    void SetGenre(const QString &value) { m_genre = value; }
    void SetComment(const QString &value) { m_comment = value; }

private:
    void ReadFields(const VorbisCommentData &comments);
    // Rewrites the comment header with the fields build makes of the old ones.
    template<typename Build> bool WriteComments(const QString &path, Build build);

    qint64 m_fileSize = 0;
    int m_channels = 0;
    int m_sampleRate = 0;
    int m_bitRateNominal = 0;
    qint64 m_samples = 0;
    qint64 m_id3v2Size = 0;
    QString m_title, m_artist, m_album, m_date, m_genre, m_comment, m_vendor;
    int m_track = 0;
    QList<QByteArray> m_rawFields; // the comment fields as stored
};

} // namespace cq
