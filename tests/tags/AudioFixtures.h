#pragma once
// Audio files made at test time from a short sine (flac, oggenc, wavpack,
// lame, ffmpeg), and the outside checks that what we wrote is still valid.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace audiotest {

// A copy of a sine encoded in the format of ext (".wav", ".flac", ".ogg",
// ".wv", ".mp3") at path. Each format is encoded once per run; extraArgs are
// passed to the encoder and make a separate cached file.
void MakeAudio(const QString &path, const QString &ext, const QStringList &extraArgs = {});
// The decoded audio as raw 16-bit samples (through ffmpeg); empty on failure.
QByteArray DecodedSamples(const QString &path);
// The playing time ffprobe reports, in seconds; -1 on failure.
double ProbeDuration(const QString &path);
// Runs a program; output holds stdout and stderr together.
int Run(const QString &program, const QStringList &args, QString *output = nullptr);

} // namespace audiotest
