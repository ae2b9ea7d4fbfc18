#pragma once
// Monkey's Audio (APE): the stream header, old (before 3.98) or new, as far
// as the play length needs it.

#include <QString>

namespace cq {

class TMonkey
{
public:
    void ClearFields();
    // False when the file is not a Monkey's Audio file or cannot be read.
    bool LoadStream(const QString &path);
    double Duration() const;

    int Version() const { return m_version; }
    int Channels() const { return m_channels; }
    int SampleRate() const { return m_sampleRate; }
    qint64 TotalSamples() const { return m_totalSamples; }

private:
    int m_version = 0;
    int m_channels = 0;
    int m_sampleRate = 0;
    qint64 m_totalSamples = 0;
};

} // namespace cq
