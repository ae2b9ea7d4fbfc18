#pragma once
// Small album files for the FreeDB tests.

#include <QByteArray>
#include <QString>

namespace cq::test {

// A silent PCM WAV file of exactly `seconds` (8000 Hz, mono, 16 bit).
void WriteWav(const QString &path, int seconds);
void WriteText(const QString &path, const QByteArray &text);

} // namespace cq::test
