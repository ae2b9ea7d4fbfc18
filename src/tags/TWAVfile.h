#pragma once
// RIFF WAVE: the fmt chunk and the size of the data chunk.

#include <QString>

namespace cq {

class TWAVfile
{
public:
    void ClearFields();
    // False when the header cannot be read or is not a WAVE header.
    bool LoadStream(const QString &path);
    bool IsValid() const { return m_valid; }
    double Duration() const;

    int FormatTag() const { return m_formatTag; }
    int Channels() const { return m_channels; }
    int SampleRate() const { return m_sampleRate; }
    quint32 BytesPerSecond() const { return m_bytesPerSecond; }
    int BlockAlign() const { return m_blockAlign; }
    int BitsPerSample() const { return m_bitsPerSample; }
    qint64 SampleCount() const { return m_sampleCount; }

private:
    bool m_valid = false;
    int m_formatTag = 0;
    int m_channels = 0;
    int m_sampleRate = 0;
    quint32 m_bytesPerSecond = 0;
    int m_blockAlign = 0;
    int m_bitsPerSample = 0;
    qint64 m_sampleCount = 0;
    qint64 m_fileSize = 0; // from the RIFF size
    qint64 m_headerSize = 0;
};

} // namespace cq
