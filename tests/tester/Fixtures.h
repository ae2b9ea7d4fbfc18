#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace tonvik {
class CDecoder;
}

namespace fixtures {

// Audio made once per build tree by the real encoders and kept in
// ./tonvik_fixtures (the test programs run in the build's tests folder).
// Test processes running side by side share them: one makes a file while
// the others wait for it, writing to a temporary name and renaming it into
// place, so none ever sees half a file.

// Stereo 16-bit 44.1 kHz sine WAV of the given length.
QString SineWav(int seconds);
QString Flac(int seconds); // flac -8
QString Ogg(int seconds);  // oggenc
// wavpack -m, or wavpack -m -b3 -c (hybrid + .wvc); without -m when md5 is false.
QString WavPack(int seconds, bool correction, bool md5 = true);
// Three channels of 1 s in a WAV sample format ("pcm_u8", "pcm_s24le"), packed by wavpack -m.
QString WavPackBits(const QString &pcmCodec);
QString Mp3(int seconds, bool crc); // lame, or lame -p (CRC-protected frames)
QString Mp2(int seconds);           // ffmpeg -c:a mp2 (Layer II)

// A folder of its own for one test, emptied first.
QString ScratchDir(const QString &name);

// The decoder tests run each case reading from the file and from a whole
// copy in memory: true switches every later Open to the copy.
void PreloadEveryFile(bool on);

QByteArray ReadAll(const QString &path);
void WriteAll(const QString &path, const QByteArray &data);
// Copies a fixture into the scratch folder, optionally changing its bytes.
QString CopyTo(const QString &source, const QString &dir, const QString &name);

// Runs this thread's events until done() holds or ms pass; done() at the end.
bool WaitFor(const std::function<bool()> &done, int ms = 30000);

// Runs a program; fails the current test when it does not exit with 0.
bool Run(const QString &program, const QStringList &args, QByteArray *output = nullptr);

struct Outcome
{
    int64_t result = 1;   // the last step's result
    QString text;         // its error text
    uint64_t covered = 0; // the sum of all positive steps
    uint64_t length = 0;
    bool opened = false;
};
// Opens the file with the prototype and steps it to its end.
Outcome Check(const tonvik::CDecoder &prototype, const QString &path);

} // namespace fixtures
