/*
 * Writes album files for the tests: WriteWav appends little-endian header fields to a buffer and
 * then writes that many seconds of zero samples, and WriteText writes raw bytes. Both fail the
 * current test when the file cannot be opened.
 */
#include "support/freedb/FreeDBTestFiles.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

namespace cq::test {

void WriteWav(const QString &path, int seconds)
{
    const quint32 rate = 8000;
    // Two bytes per mono 16-bit sample, so 3 seconds give 3 x 8000 x 2 = 48000 bytes.
    const quint32 dataSize = quint32(seconds) * rate * 2;
    QByteArray h;
    const auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        h.append(b, 4);
    };
    const auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        h.append(b, 2);
    };
    h += "RIFF";
    // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus
    // the samples.
    u32(36 + dataSize);
    h += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2); // bytes per second
    u16(2);        // block align
    u16(16);       // bits
    h += "data";
    u32(dataSize);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(h);
    f.write(QByteArray(qsizetype(dataSize), '\0'));
}

void WriteText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text);
}

} // namespace cq::test
