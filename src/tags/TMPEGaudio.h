#pragma once
// MPEG audio (MP3): the first frame, a Xing or VBRI header behind it, and the
// play length from them.

#include <QString>

namespace cq {

class TMPEGaudio
{
public:
    void ClearFields();
    // Finds the first frame; false when there is none or the file cannot be
    // read.
    bool LoadStream(const QString &path);
    double Duration() const;

    bool FrameFound() const { return m_found; }
    qint64 FramePosition() const { return m_framePos; }
    int Version() const { return m_version; } // 0 = 2.5, 2 = MPEG 2, 3 = MPEG 1
    int Layer() const { return m_layer; }     // 1 = Layer III, 2 = II, 3 = I
    int BitRate() const { return m_bitRate; } // of the first frame, kbit/s
    int SampleRate() const { return m_sampleRate; }
    quint32 VbrFrames() const { return m_vbrFrames; }

    // Frame length in bytes of a 4-byte header; 0 when it is not a valid one.
    static int FrameLength(const uchar *header);

private:
    bool m_found = false;
    qint64 m_framePos = 0;
    qint64 m_audioEnd = 0;
    int m_version = 0;
    int m_layer = 0;
    int m_bitRate = 0;
    int m_sampleRate = 0;
    int m_coefficient = 0;
    quint32 m_vbrFrames = 0;
};

} // namespace cq
