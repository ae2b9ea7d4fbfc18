// ReadTrackTags and FileDuration at collection scale: 5,000 generated files
// of mixed formats (MP3 with ID3v2 and ID3v1, FLAC, Ogg Vorbis, APE-tagged
// WavPack and a Monkey's Audio stand-in), timed on a warm cache.
// Needs lame, flac, oggenc and wavpack on the PATH.
// Usage: bench_tags_read_mixed [folder]   (a temporary folder by default)

#include "tags/FileDuration.h"
#include "tags/TAPETag.h"
#include "tags/TFLACfile.h"
#include "tags/TID3v1.h"
#include "tags/TID3v2.h"
#include "tags/TOggVorbis.h"
#include "tags/TagReading.h"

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

// The number of copies made, spread evenly over the five model files.
constexpr int kFiles = 5000;

QByteArray SineWav()
{
    // Three seconds of 44,100 Hz stereo: 132,300 frames of four bytes each, which is 529,200 data
    // bytes.
    const int rate = 44100, samples = rate * 3;
    QByteArray data(samples * 4, '\0');
    for (int i = 0; i < samples; ++i) {
        // The same value goes on both channels, with an amplitude of 9000.
        const qint16 v = qint16(9000 * std::sin(2 * M_PI * 440 * i / rate));
        qToLittleEndian<qint16>(v, data.data() + i * 4);
        qToLittleEndian<qint16>(v, data.data() + i * 4 + 2);
    }
    // These helpers turn a value into its little-endian bytes, so the header can be built by
    // concatenation.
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
    // The same 44-byte layout as a standard PCM WAV header; the RIFF size is 36 + 529,200 =
    // 529,236.
    return QByteArray("RIFF") + u32(36 + data.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(2)
        + u32(rate) + u32(rate * 4) + u16(4) + u16(16) + "data" + u32(data.size()) + data;
}

// True only when the program starts, finishes within 120,000 ms and exits with code 0.
bool Run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(120000) && process.exitCode() == 0;
}

// Writes a small tag chosen by suffix. Any suffix other than mp3, flac or ogg (here wv and ape)
// gets an APE tag.
bool Tag(const QString &path)
{
    const QString ext = QFileInfo(path).suffix();
    if (ext == QLatin1String("mp3")) {
        TID3v2 v2;
        v2.SetTitle(QStringLiteral("Трек"));
        v2.SetArtist(QStringLiteral("Artist"));
        v2.SetAlbum(QStringLiteral("Album"));
        // The track is written with a total, "1/12".
        v2.SetTrack(QStringLiteral("1/12"));
        TID3v1 v1;
        v1.SetTitle(QStringLiteral("Track"));
        v1.SetYear(QStringLiteral("1999"));
        v1.SetGenreByName(QStringLiteral("Rock"));
        return v2.StoreTag(path) && v1.StoreTag(path);
    }
    if (ext == QLatin1String("flac")) {
        TFLACfile flac;
        // FLAC, Ogg and APE files are loaded first, and a failed load returns false before any
        // field is set.
        if (!flac.LoadTag(path))
            return false;
        flac.SetField(TFLACfile::Artist, QStringLiteral("Artist"));
        flac.SetField(TFLACfile::Album, QStringLiteral("Album"));
        flac.SetField(TFLACfile::Title, QStringLiteral("Трек"));
        flac.SetField(TFLACfile::TrackNumber, QStringLiteral("3"));
        return flac.StoreTag(path, false);
    }
    if (ext == QLatin1String("ogg")) {
        TOggVorbis ogg;
        if (!ogg.LoadTag(path))
            return false;
        ogg.SetArtist(QStringLiteral("Artist"));
        ogg.SetAlbum(QStringLiteral("Album"));
        ogg.SetTitle(QStringLiteral("Трек"));
        ogg.SetTrack(4);
        return ogg.StoreTag(path);
    }
    TAPETag ape;
    if (!ape.LoadTag(path))
        return false;
    ape.AppendItem("Artist", "Artist");
    ape.AppendItem("Album", "Album");
    ape.AppendItem("Title", QStringLiteral("Трек").toUtf8());
    ape.AppendItem("Track", "5");
    return ape.StoreTag(path);
}

// Encodes one WAV through four external encoders, tags each result and adds a hand-made ape file.
// It then copies all five models out to kFiles files. Any failure returns an empty list, which
// main turns into exit code 1.
QStringList MakeCollection(const QString &folder)
{
    QDir dir(folder);
    const QString wav = dir.filePath(QStringLiteral("model.wav"));
    QFile file(wav);
    if (!file.open(QIODevice::WriteOnly) || file.write(SineWav()) < 0)
        return {};
    file.close();
    // Each model gives the output name, the encoder and its arguments; the arguments write to the
    // same path that Tag then opens.
    struct Model
    {
        QString name;
        QString program;
        QStringList args;
    } models[] = {
        {QStringLiteral("m.mp3"),
         QStringLiteral("lame"),
         {QStringLiteral("--silent"), wav, dir.filePath(QStringLiteral("m.mp3"))}},
        {QStringLiteral("m.flac"),
         QStringLiteral("flac"),
         {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"),
          dir.filePath(QStringLiteral("m.flac")), wav}},
        {QStringLiteral("m.ogg"),
         QStringLiteral("oggenc"),
         {QStringLiteral("-Q"), QStringLiteral("-o"), dir.filePath(QStringLiteral("m.ogg")), wav}},
        {QStringLiteral("m.wv"),
         QStringLiteral("wavpack"),
         {QStringLiteral("-q"), QStringLiteral("-y"), wav, QStringLiteral("-o"),
          dir.filePath(QStringLiteral("m.wv"))}},
    };
    QStringList modelPaths;
    for (const Model &m : models) {
        const QString path = dir.filePath(m.name);
        // Stops at the first encoder or tag failure and prints which model it was.
        if (!Run(m.program, m.args) || !Tag(path)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(m.name));
            return {};
        }
        modelPaths << path;
    }
    // A Monkey's Audio stand-in: a version 3.99 header and an APE tag.
    const QString ape = dir.filePath(QStringLiteral("m.ape"));
    QFile apeFile(ape);
    if (!apeFile.open(QIODevice::WriteOnly))
        return {};
    // A six-byte header followed by 200 KB of filler bytes, tagged afterwards through the APE
    // branch of Tag.
    apeFile.write(QByteArray("MAC \x9E\x0F", 6) + QByteArray(200 * 1024, '\x11'));
    apeFile.close();
    if (!Tag(ape))
        return {};
    modelPaths << ape;

    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        // Models are used in turn, so each format gets 1,000 files. For example, i = 7 picks the
        // third model and is named "00007.ogg".
        const QString model = modelPaths[i % modelPaths.size()];
        const QString path = dir.filePath(
            QStringLiteral("%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(QFileInfo(model).suffix()));
        // Copying fails if the target already exists, and that also ends with an empty list.
        if (!QFile::copy(model, path))
            return {};
        files << path;
    }
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir temp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    const QStringList files = MakeCollection(folder);
    if (files.isEmpty())
        return 1;

    int filled = 0;
    // This untimed pass counts titles and the later passes count artists, all into filled. The
    // printed field count therefore covers every pass, not one read per file.
    for (const QString &path : files) // warm the cache
        filled += ReadTrackTags(path).title.isEmpty() ? 0 : 1;
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : files)
        filled += ReadTrackTags(path).artist.isEmpty() ? 0 : 1;
    const double tagsMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    double seconds = 0;
    // Durations are summed so that each call has a visible result, which is printed as seconds of
    // audio.
    for (const QString &path : files)
        seconds += FileDuration(path);
    const double durationMs = timer.nsecsElapsed() / 1e6;

    for (const QString &ext : {QStringLiteral("mp3"), QStringLiteral("flac"), QStringLiteral("ogg"),
                               QStringLiteral("wv"), QStringLiteral("ape")}) {
        // Keeps the paths that contain ".mp3", ".flac" and so on, so each format is timed on its
        // own.
        const QStringList group = files.filter(QLatin1Char('.') + ext);
        timer.restart();
        for (const QString &path : group)
            filled += ReadTrackTags(path).artist.isEmpty() ? 0 : 1;
        // The time per file divides by the size of the group.
        std::printf("  .%-5s %.1f us per file\n", qPrintable(ext),
                    timer.nsecsElapsed() / 1e3 / group.size());
    }
    std::printf("ReadTrackTags: %d files in %.1f ms (%.1f us per file), %d fields found\n",
                int(files.size()), tagsMs, tagsMs * 1000 / files.size(), filled);
    std::printf("FileDuration:  %d files in %.1f ms (%.1f us per file), %.0f s of audio\n",
                int(files.size()), durationMs, durationMs * 1000 / files.size(), seconds);
    return 0;
}
