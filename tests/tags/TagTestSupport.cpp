/*
 * Gives the tag tests whole-file reads and writes, a fixed byte pattern, a runner for outside
 * programs, and an MP3 made from a generated sine WAV by lame. WriteAll, MakeMp3 and CopyPeer
 * report failures through gtest, and the ASSERT forms return only from the helper, so the calling
 * test keeps running. MakeMp3 caches its encoded file for the whole process.
 */
#include "TagTestSupport.h"

#include "support/PeerFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <gtest/gtest.h>

namespace tagtest {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file yields an empty array rather than a failure.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray AudioBytes(int size)
{
    QByteArray bytes(size, '\0');
    // The values step by 7 and stay below 0x80: i = 0 gives 3, i = 1 gives 10, i = 19 gives 136 &
    // 0x7F = 8.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + 3) & 0x7F); // never "TAG", "ID3" or "APETAGEX" by chance
    return bytes;
}

int RunTool(const QString &program, const QStringList &args, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    // A program that fails to start or runs past 60 seconds gives -1 and leaves output untouched.
    if (!process.waitForFinished(60000))
        return -1;
    if (output)
        *output = QString::fromUtf8(process.readAll());
    // A crash counts as -1 even if its exit code reads 0.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

namespace {

QByteArray SineWav()
{
    const int rate = 44100;
    // Half a second: 22050 frames of four bytes, the same 16-bit sample in both channels.
    const int samples = rate / 2;
    QByteArray data(samples * 4, '\0');
    for (int i = 0; i < samples; ++i) {
        const qint16 v = qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
        qToLittleEndian<qint16>(v, data.data() + i * 4);
        qToLittleEndian<qint16>(v, data.data() + i * 4 + 2);
    }
    QByteArray wav("RIFF");
    auto u32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    auto u16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    // Size 36 plus the data, a 16-byte fmt chunk, PCM format 1, 2 channels, byte rate 44100 * 4 =
    // 176400, block align 4, 16 bits.
    wav += u32(36 + data.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(2) + u32(rate)
        + u32(rate * 4) + u16(4) + u16(16) + "data" + u32(data.size()) + data;
    return wav;
}

} // namespace

void MakeMp3(const QString &path)
{
    // The static folder lives until the process ends, so lame runs only while sine.mp3 is absent.
    static QTemporaryDir cache;
    const QString mp3 = cache.filePath(QStringLiteral("sine.mp3"));
    if (!QFile::exists(mp3)) {
        const QString wav = cache.filePath(QStringLiteral("sine.wav"));
        WriteAll(wav, SineWav());
        QString out;
        ASSERT_EQ(RunTool(QStringLiteral("lame"),
                          {QStringLiteral("--silent"), QStringLiteral("-b"), QStringLiteral("128"),
                           wav, mp3},
                          &out),
                  0)
            << out.toStdString();
    }
    // QFile::copy does not overwrite, so any old target goes first.
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(mp3, path));
    // The owner gets write permission so tests can rewrite the copy.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
}

QString CopyPeer(const QString &relative, const QString &dir)
{
    const QString source = cq::test::PeerFixture(relative);
    // Only the file name is kept, so two sources with the same name land on one target.
    const QString target = QDir(dir).filePath(QFileInfo(relative).fileName());
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(source, target)) << source.toStdString();
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    return target;
}

QString Python(const QString &script, const QStringList &args)
{
    QString out;
    // The script goes after -c, so the extra args become sys.argv[1:].
    const int code = RunTool(QStringLiteral("/usr/bin/python3"),
                             QStringList {QStringLiteral("-c"), script} + args, &out);
    EXPECT_EQ(code, 0) << out.toStdString();
    return out;
}

} // namespace tagtest
