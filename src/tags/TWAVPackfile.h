#pragma once
// WavPack: the total sample count and sample rate of a version 4 block header
// or of a version 3 file (a RIFF header with the WavPack header in its data
// chunk).

#include <QString>

namespace cq {

class TWAVPackfile
{
public:
    void ClearFields();
    // False when the file is neither kind of WavPack file.
    bool LoadStream(const QString &path);
    double Duration() const;

    int Version() const { return m_version; } // 4 or 3; 0 when unknown
    quint32 TotalSamples() const { return m_totalSamples; }
    int SampleRate() const { return m_sampleRate; }

private:
    int m_version = 0;
    quint32 m_totalSamples = 0;
    int m_sampleRate = 0;
};

} // namespace cq
