#pragma once
// WMA (ASF): the stream parameters and the tag texts of the header objects.
// Read only.

#include <QString>

namespace cq {

class TWMAfile
{
public:
    void ClearFields();
    // True when the file could be read to the end of its header without error;
    // Exists() tells whether it is a valid WMA file, and only then are the
    // fields set.
    bool LoadTag(const QString &path);

    bool Exists() const { return m_exists; }
    qint64 FileSize() const { return m_fileSize; }
    int Channels() const { return m_channels; }
    int SampleRate() const { return m_sampleRate; }
    double Duration() const { return m_duration; }
    // Average bit rate of the audio in kbit/s.
    int BitRate() const { return m_bitRate; }
    const QString &Title() const { return m_title; }
    const QString &Artist() const { return m_artist; }
    const QString &Album() const { return m_album; }
    int Track() const { return m_track; }
    const QString &Year() const { return m_year; }
    const QString &Genre() const { return m_genre; }
    const QString &Comment() const { return m_comment; }

private:
    bool m_exists = false;
    qint64 m_fileSize = 0;
    int m_channels = 0;
    int m_sampleRate = 0;
    double m_duration = 0;
    int m_bitRate = 0;
    QString m_title, m_artist, m_album, m_year, m_genre, m_comment;
    int m_track = 0;
};

} // namespace cq
