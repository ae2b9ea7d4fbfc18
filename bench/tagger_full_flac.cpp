// A full tag update over 1,000 generated FLAC files with padding, next to
// metaflac doing the same fields file by file
// (metaflac --remove-all-tags --set-tag=...).
// Usage: bench_tagger_full_flac [folder]   (a temporary folder by default)

#include "tags/TagWriters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstdio>

using namespace cq;

namespace {

// The number of files each side tags.
constexpr int kFiles = 1000;

// One second of a 440 Hz sine, 44.1 kHz 16-bit stereo.
QByteArray SineWav()
{
    // One frame per sample time, four bytes each for two 16-bit channels: 44,100 frames give
    // 176,400 data bytes.
    const int rate = 44100, frames = rate;
    QByteArray data(frames * 4, '\0');
    for (int i = 0; i < frames; ++i) {
        // An amplitude of 8000 stays well inside the 16-bit range, and the same value goes to the
        // left and right channels.
        const qint16 v = qint16(8000 * std::sin(2 * 3.141592653589793 * 440 * i / rate));
        qToLittleEndian(v, data.data() + i * 4);
        qToLittleEndian(v, data.data() + i * 4 + 2);
    }
    // The standard 44-byte PCM WAV header: the RIFF size, a 16-byte fmt chunk with format 1, 2
    // channels, sample rate, byte rate, block align and bits per sample, then the data chunk size.
    QByteArray head(44, '\0');
    char *h = head.data();
    memcpy(h, "RIFF", 4);
    // The RIFF size counts everything after its own 8-byte header: 36 + 176,400 = 176,436.
    qToLittleEndian(quint32(36 + data.size()), h + 4);
    memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian(quint32(16), h + 16);
    qToLittleEndian(quint16(1), h + 20);
    qToLittleEndian(quint16(2), h + 22);
    qToLittleEndian(quint32(rate), h + 24);
    // The byte rate is four bytes per frame times 44,100, which is 176,400.
    qToLittleEndian(quint32(rate * 4), h + 28);
    qToLittleEndian(quint16(4), h + 32);
    qToLittleEndian(quint16(16), h + 34);
    memcpy(h + 36, "data", 4);
    qToLittleEndian(quint32(data.size()), h + 40);
    return head + data;
}

// Only the title and the track number vary with i, and the number cycles through 1 to 99.
TaggerFields Fields(int i)
{
    TaggerFields f;
    f.artist = QStringLiteral("Исполнитель");
    f.album = QStringLiteral("Album of the bench");
    f.year = QStringLiteral("2001");
    f.title = QStringLiteral("Track title %1").arg(i);
    f.number = QString::number(i % 99 + 1);
    f.genre = QStringLiteral("Rock");
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir temp;
    // The temporary folder is removed when temp goes out of scope; a folder given on the command
    // line stays.
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const QString ours = root + QStringLiteral("/ours"),
                  theirs = root + QStringLiteral("/metaflac");
    QDir().mkpath(ours);
    QDir().mkpath(theirs);

    const QString wav = root + QStringLiteral("/sine.wav");
    const QString source = root + QStringLiteral("/sine.flac");
    {
        QFile f(wav);
        if (!f.open(QIODevice::WriteOnly) || f.write(SineWav()) < 0)
            return 1;
    }
    // Encodes one source file with 8,192 bytes of padding and an old ARTIST tag, so every write
    // below replaces an existing tag. A non-zero exit stops the run, and that includes flac
    // failing to start.
    if (QProcess::execute(QStringLiteral("flac"),
                          {QStringLiteral("-s"), QStringLiteral("-f"),
                           QStringLiteral("--padding=8192"), QStringLiteral("-T"),
                           QStringLiteral("ARTIST=Old"), QStringLiteral("-o"), source, wav})
        != 0) {
        std::fprintf(stderr, "flac failed\n");
        return 1;
    }
    QStringList oursFiles, theirFiles;
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("/%1.flac").arg(i, 4, 10, QLatin1Char('0'));
        oursFiles << ours + name;
        theirFiles << theirs + name;
        // Both folders get byte-identical copies of the source, with four-digit names such as
        // "0007.flac".
        QFile::copy(source, oursFiles.last());
        QFile::copy(source, theirFiles.last());
    }

    TaggerWriteOptions options;
    options.commentText = QStringLiteral("Tagged by the bench");
    options.urlText = QStringLiteral("http://example.org");

    QElapsedTimer timer;
    timer.start();
    int failed = 0;
    // Each false return from WriteTagsFull adds one to failed.
    for (int i = 0; i < kFiles; ++i)
        failed += WriteTagsFull(oursFiles[i], Fields(i), options) ? 0 : 1;
    const qint64 oursMs = timer.elapsed();

    timer.restart();
    // Starts one metaflac process per file, so the metaflac time includes process start-up.
    for (int i = 0; i < kFiles; ++i) {
        const TaggerFields f = Fields(i);
        QStringList args {QStringLiteral("--remove-all-tags"),
                          QStringLiteral("--set-tag=ARTIST=") + f.artist,
                          QStringLiteral("--set-tag=ALBUM=") + f.album,
                          QStringLiteral("--set-tag=DATE=") + f.year,
                          QStringLiteral("--set-tag=GENRE=") + f.genre,
                          QStringLiteral("--set-tag=TRACKNUMBER=") + f.number,
                          QStringLiteral("--set-tag=TITLE=") + f.title,
                          QStringLiteral("--set-tag=COMMENT=") + options.commentText,
                          QStringLiteral("--set-tag=URL=") + options.urlText,
                          theirFiles[i]};
        failed += QProcess::execute(QStringLiteral("metaflac"), args) == 0 ? 0 : 1;
    }
    const qint64 theirMs = timer.elapsed();

    // The ratio is the metaflac time over ours; if ours rounds to 0 ms, it prints 0.0.
    std::printf("full update of %d FLAC files: ours %lld ms, metaflac %lld ms (%.1fx)%s\n", kFiles,
                static_cast<long long>(oursMs), static_cast<long long>(theirMs),
                oursMs > 0 ? double(theirMs) / double(oursMs) : 0.0,
                failed ? " - some writes FAILED" : "");
    return failed ? 1 : 0;
}
