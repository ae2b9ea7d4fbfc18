// Tag reading at collection scale: 5,000 generated files, half MP3-like with
// an ID3v2 tag (every fourth with a 60 KB picture) and an ID3v1 tag, half with
// an APEv2 tag. Times reading all of them on a warm cache.
// Usage: bench_tags_read [folder]   (a temporary folder by default)

#include "tags/TAPETag.h"
#include "tags/TID3v1.h"
#include "tags/TID3v2.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

using namespace cq;

namespace {

// Half of the files are MP3 and half are APE, chosen by the parity of the index.
constexpr int kFiles = 5000;

// 200 KB of filler whose bytes are all below 0x80, the same for equal seeds.
QByteArray Audio(int seed)
{
    QByteArray bytes(200 * 1024, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 31 + seed) & 0x7F);
    return bytes;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Adds a picture frame at the end of the frames of the ID3v2 tag that starts
// bytes, as another tag editor would.
QByteArray WithPicture(const QByteArray &bytes, const QByteArray &picture)
{
    // The tag is taken to end at byte 4096, and everything from there on is kept as the audio.
    const qint64 tagEnd = 4096;
    // The first run of 16 zero bytes after the 10-byte tag header is taken as the end of the used
    // frames.
    const qint64 used = bytes.indexOf(QByteArray(16, '\0'), 10);
    const QByteArray apic = QByteArray("\0image/jpeg\0\3\0", 14) + picture;
    const quint32 n = quint32(apic.size());
    // The frame header is the four-character ID, a four-byte big-endian payload size and two zero
    // flag bytes. With a 60 KB picture the payload is 14 + 61,440 = 61,454 bytes, so the whole
    // frame is 61,464.
    const QByteArray frame = QByteArray("APIC") + char(n >> 24) + char(n >> 16) + char(n >> 8)
        + char(n) + QByteArray(2, '\0') + apic;
    QByteArray out = bytes.left(used) + frame + bytes.mid(tagEnd);
    // The size stored in the header excludes the 10-byte header. The tag now ends right after the
    // new frame, leaving no padding. If the frames end at byte 300, body is 300 + 61,464 - 10 =
    // 61,754.
    const quint32 body = quint32(used + frame.size() - 10);
    // The size is stored as four 7-bit groups, high group first, so 61,754 becomes 0, 3, 98, 58.
    out[6] = char((body >> 21) & 0x7F);
    out[7] = char((body >> 14) & 0x7F);
    out[8] = char((body >> 7) & 0x7F);
    out[9] = char(body & 0x7F);
    return out;
}

// Four model files made by the tag writers; the collection copies them.
bool MakeFiles(const QString &folder, QStringList &mp3, QStringList &ape)
{
    const QByteArray audio = Audio(1);
    const QByteArray picture(60 * 1024, 'p');
    const QString model = QDir(folder).filePath(QStringLiteral("model"));
    // Kinds 0 and 1 carry ID3v2 plus ID3v1, and kind 1 adds a picture. Kinds 2 and 3 carry APE,
    // and kind 3 adds a picture.
    QByteArray models[4];
    for (int kind = 0; kind < 4; ++kind) {
        // The model file is truncated and rewritten with bare audio for each kind, so each tag is
        // written onto untagged audio.
        QFile file(model);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(audio);
        file.close();
        if (kind < 2) {
            TID3v2 v2;
            v2.SetTitle(QStringLiteral("Трек номер один"));
            v2.SetArtist(QStringLiteral("Artist"));
            v2.SetAlbum(QStringLiteral("Album"));
            v2.SetYear(QStringLiteral("1999"));
            v2.SetTrack(QStringLiteral("1"));
            v2.SetGenre(QStringLiteral("Rock"));
            v2.SetComment(QStringLiteral("comment"));
            TID3v1 v1;
            v1.SetTitle(QStringLiteral("Track"));
            v1.SetArtist(QStringLiteral("Artist"));
            v1.SetTrack(1);
            if (!v2.StoreTag(model) || !v1.StoreTag(model))
                return false;
            // The tagged bytes are kept in memory, so the collection is written from memory rather
            // than tagged file by file.
            models[kind] = kind == 1 ? WithPicture(ReadFile(model), picture) : ReadFile(model);
        } else {
            TAPETag tag;
            tag.AppendItem("Artist", QStringLiteral("Исполнитель").toUtf8());
            tag.AppendItem("Album", "Album");
            tag.AppendItem("Year", "2004");
            tag.AppendItem("Genre", "Rock");
            tag.AppendItem("Track", "1");
            tag.AppendItem("Title", "Title");
            if (kind == 3)
                tag.AppendItem("Cover Art (Front)", QByteArray("cover.jpg\0", 10) + picture);
            if (!tag.StoreTag(model))
                return false;
            models[kind] = ReadFile(model);
        }
    }
    QFile::remove(model);
    for (int i = 0; i < kFiles; ++i) {
        // Every fourth file of each kind has a picture.
        const bool isMp3 = i % 2 == 0;
        // i % 8 < 2 picks indices 0 and 1 out of every eight. 0 is an even (MP3) index and 1 an
        // odd (APE) one, so one file in four of each kind has a picture.
        const int kind = (isMp3 ? 0 : 2) + (i % 8 < 2 ? 1 : 0);
        const QString path = QDir(folder).filePath(
            QStringLiteral("%1.%2").arg(i).arg(isMp3 ? "mp3" : "ape"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(models[kind]) != models[kind].size())
            return false;
        (isMp3 ? mp3 : ape) << path;
    }
    return true;
}

// One object of each tag type is reused for every file. Title lengths, tag size and item count go
// into checksum, so each read has a visible result.
void ReadAll(const QStringList &mp3, const QStringList &ape, qint64 &checksum)
{
    TID3v2 v2;
    TID3v1 v1;
    TAPETag tag;
    for (const QString &path : mp3) {
        v2.LoadTag(path);
        v1.LoadTag(path);
        checksum += v2.Title().size() + v1.Title().size() + v2.TagSize();
    }
    for (const QString &path : ape) {
        tag.LoadTag(path);
        checksum += tag.ItemValue("Title").size() + tag.Items().size();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir temp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    QDir().mkpath(folder);
    QStringList mp3, ape;
    QElapsedTimer timer;
    timer.start();
    if (!MakeFiles(folder, mp3, ape)) {
        std::fprintf(stderr, "cannot write the files in %s\n", qPrintable(folder));
        return 1;
    }
    std::printf("%-32s %8.1f ms\n", "generate 5,000 files", timer.nsecsElapsed() / 1e6);
    qint64 checksum = 0;
    // This untimed pass loads the files into the cache; the timed figure is the mean of three
    // passes.
    ReadAll(mp3, ape, checksum); // warm the cache
    timer.restart();
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round)
        ReadAll(mp3, ape, checksum);
    const double ms = timer.nsecsElapsed() / 1e6 / kRounds;
    // The time per file is ms * 1000 / 5,000, in microseconds.
    std::printf("%-32s %8.1f ms  (%.1f us a file, checksum %lld)\n", "read ID3v2+ID3v1 / APE tags",
                ms, ms * 1000 / kFiles, static_cast<long long>(checksum));
    return 0;
}
