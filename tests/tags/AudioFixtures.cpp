/*
 * Makes audio fixtures at test time. A 2-second stereo 440 Hz sine WAV is built in memory and
 * written once into a temporary directory that lasts for the whole run. MakeAudio encodes it with
 * an outside tool for each distinct format and argument set, caches the encoded file under that
 * key, and copies it to the requested path. DecodedSamples and ProbeDuration ask ffmpeg and
 * ffprobe about a file and report failure as an empty result or -1.
 */
#include "AudioFixtures.h"

#include "TagTestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <gtest/gtest.h>

namespace audiotest {

namespace {

QByteArray SineWav(int seconds)
{
    const int rate = 44100;
    const int samples = rate * seconds;
    // Each frame holds two 16-bit channels, or 4 bytes, so 2 seconds give 88200 frames and 352800
    // bytes.
    QByteArray data(samples * 4, '\0');
    for (int i = 0; i < samples; ++i) {
        // An amplitude of 9000 stays well inside qint16. The right channel is the negated left, so
        // the two channels differ.
        const qint16 v = qint16(9000 * std::sin(2 * M_PI * 440 * i / rate));
        qToLittleEndian<qint16>(v, data.data() + i * 4);
        qToLittleEndian<qint16>(qint16(-v), data.data() + i * 4 + 2);
    }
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
    // A PCM header with 2 channels, a byte rate of 44100 x 4 = 176400, a block align of 4 and 16
    // bits, followed by the samples.
    return QByteArray("RIFF") + u32(36 + data.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(2)
        + u32(rate) + u32(rate * 4) + u16(4) + u16(16) + "data" + u32(data.size()) + data;
}

QTemporaryDir &Cache()
{
    // A function-local static, so every MakeAudio call in the process shares one directory,
    // created on first use.
    static QTemporaryDir dir;
    return dir;
}

} // namespace

int Run(const QString &program, const QStringList &args, QString *output)
{
    return tagtest::RunTool(program, args, output);
}

void MakeAudio(const QString &path, const QString &ext, const QStringList &extraArgs)
{
    static QHash<QString, QString> made;
    // The key joins the extension and the encoder arguments, so ".mp3|-b 128" and ".mp3|-V 4" are
    // cached as separate files.
    const QString key = ext + QLatin1Char('|') + extraArgs.join(QLatin1Char(' '));
    QString cached = made.value(key);
    if (cached.isEmpty()) {
        const QString wav = Cache().filePath(QStringLiteral("sine.wav"));
        if (!QFile::exists(wav))
            tagtest::WriteAll(wav, SineWav(2));
        // Numbering by the cache size gives each new key its own file, for example enc0.flac and
        // then enc1.mp3.
        cached = Cache().filePath(QStringLiteral("enc%1%2").arg(made.size()).arg(ext));
        QString program;
        QStringList args;
        if (ext == QLatin1String(".wav")) {
            ASSERT_TRUE(QFile::copy(wav, cached));
        } else {
            if (ext == QLatin1String(".flac")) {
                program = QStringLiteral("flac");
                args = QStringList {QStringLiteral("-s"), QStringLiteral("-f")} + extraArgs
                    + QStringList {QStringLiteral("-o"), cached, wav};
            } else if (ext == QLatin1String(".ogg")) {
                program = QStringLiteral("oggenc");
                args = QStringList {QStringLiteral("-Q")} + extraArgs
                    + QStringList {QStringLiteral("-o"), cached, wav};
            } else if (ext == QLatin1String(".wv")) {
                program = QStringLiteral("wavpack");
                args = QStringList {QStringLiteral("-q"), QStringLiteral("-y")} + extraArgs
                    + QStringList {wav, QStringLiteral("-o"), cached};
            } else if (ext == QLatin1String(".mp3")) {
                program = QStringLiteral("lame");
                args = QStringList {QStringLiteral("--silent")} + extraArgs
                    + QStringList {wav, cached};
            } else {
                // FAIL returns from this function, so nothing is inserted into the cache for an
                // unknown extension.
                FAIL() << "no encoder for " << ext.toStdString();
            }
            QString out;
            ASSERT_EQ(Run(program, args, &out), 0) << out.toStdString();
        }
        // The entry is added only after the copy or the encoder has succeeded, because a failed
        // ASSERT returns before reaching this line.
        made.insert(key, cached);
    }
    // QFile::copy does not overwrite an existing file, so any earlier file at path is removed
    // first.
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(cached, path));
    // Owner write permission is added so that tests can rewrite tags in their copy.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
}

QByteArray DecodedSamples(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                   QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
    // A run that times out after 60 seconds or exits with a nonzero code yields an empty array.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

double ProbeDuration(const QString &path)
{
    QString out;
    if (Run(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("format=duration"), QStringLiteral("-of"),
             QStringLiteral("default=nw=1:nk=1"), path},
            &out)
        != 0)
        return -1;
    bool ok = false;
    // With nw=1:nk=1 ffprobe prints only the number, so "2.000000\n" trims to 2.0. Text that does
    // not parse gives -1.
    const double value = out.trimmed().toDouble(&ok);
    return ok ? value : -1;
}

} // namespace audiotest
