// Folder walk speed: FindAlbumFolders plus ListAlbumFiles for every album over
// a generated collection, next to `find START -type f` over the same tree,
// both with a warm cache.
//
//   bench_scan_walk [FOLDER]
//
// Without FOLDER a collection of 2,000 album folders and 30,000 files is made
// in a temporary folder (200 artists x 10 albums x 15 files: 12 tracks, a
// sheet, a cover and a text file) and removed afterwards.

#include "scan/FolderWalk.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

void MakeCollection(const QString &root)
{
    for (int a = 0; a < 200; ++a) {
        for (int b = 0; b < 10; ++b) {
            const QString album = QStringLiteral("%1/Artist %2/%3 - Album %4")
                                      .arg(root)
                                      .arg(a, 3, 10, QLatin1Char('0'))
                                      .arg(1970 + b)
                                      .arg(b);
            QDir().mkpath(album);
            QStringList names;
            for (int t = 1; t <= 12; ++t)
                names << QStringLiteral("%1 - Track %1.%2")
                             .arg(t, 2, 10, QLatin1Char('0'))
                             .arg(t % 3 == 0 ? QStringLiteral("FLAC") : QStringLiteral("mp3"));
            names << QStringLiteral("album.cue") << QStringLiteral("cover.jpg")
                  << QStringLiteral("info.txt");
            for (const QString &n : names) {
                QFile f(album + QLatin1Char('/') + n);
                f.open(QIODevice::WriteOnly);
            }
        }
    }
}

qint64 TimeWalk(const QString &root, int *albums, int *files)
{
    QElapsedTimer timer;
    timer.start();
    const QStringList found = cq::FindAlbumFolders(root, cq::AudioMasks());
    int count = 0;
    for (const QString &album : found)
        count += int(cq::ListAlbumFiles(album, cq::AudioMasks()).size());
    *albums = int(found.size());
    *files = count;
    return timer.nsecsElapsed();
}

qint64 TimeFind(const QString &root)
{
    QElapsedTimer timer;
    timer.start();
    QProcess find;
    find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f")});
    find.waitForFinished(-1);
    find.readAllStandardOutput();
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    QString root;
    if (argc > 1) {
        root = QString::fromLocal8Bit(argv[1]);
    } else {
        root = temp.path();
        MakeCollection(root);
    }

    int albums = 0, files = 0;
    TimeWalk(root, &albums, &files); // warm the cache
    TimeFind(root);
    qint64 walk = -1, find = -1;
    for (int run = 0; run < 5; ++run) {
        const qint64 w = TimeWalk(root, &albums, &files);
        const qint64 f = TimeFind(root);
        walk = walk < 0 ? w : std::min(walk, w);
        find = find < 0 ? f : std::min(find, f);
    }
    std::printf("albums %d, album files %d\n", albums, files);
    std::printf("walk + album lists: %8.1f ms\n", walk / 1e6);
    std::printf("find -type f:       %8.1f ms\n", find / 1e6);
    std::printf("ratio:              %8.2f (goal: 3.00 or less)\n", double(walk) / double(find));
    return 0;
}
