#pragma once
// Helpers for the tag tests: byte files in a temporary folder, MP3 files
// encoded at test time, and outside tools that check what we wrote.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tagtest {

QByteArray ReadAll(const QString &path);
void WriteAll(const QString &path, const QByteArray &bytes);
// Bytes that stand for audio: a recognisable pattern of the given length.
QByteArray AudioBytes(int size);
// A short MP3 (a sine, encoded by lame) copied to path; the encoder runs once.
void MakeMp3(const QString &path);
// Copies a file from the peer fixtures into dir (writable); returns its path.
QString CopyPeer(const QString &relative, const QString &dir);
// Runs a program; output holds stdout and stderr together.
int RunTool(const QString &program, const QStringList &args, QString *output = nullptr);
// Runs a Python snippet with the system interpreter (which has mutagen);
// sys.argv[1:] are args.
QString Python(const QString &script, const QStringList &args);

} // namespace tagtest
