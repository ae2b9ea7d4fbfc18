// The peer reader for the tag benchmarks: reads the tags of every file under a
// folder with TagLib (audio properties off), warm cache, and prints the time.
// Usage: bench_tags_read_taglib FOLDER [rounds]
// Make the folder with bench_tags_read FOLDER (or bench_tags_read_mixed FOLDER)
// so that both readers see the same files.

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [rounds]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    QStringList files;
    QDirIterator it(QString::fromLocal8Bit(argv[1]), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();

    qint64 best = -1;
    std::size_t checksum = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        for (const QString &path : files) {
            const QByteArray name = QFile::encodeName(path);
            TagLib::FileRef ref(name.constData(), false);
            if (ref.isNull() || !ref.tag())
                continue;
            const TagLib::Tag *tag = ref.tag();
            checksum += tag->artist().size() + tag->album().size() + tag->title().size()
                + tag->genre().size() + tag->year() + tag->track();
        }
        const qint64 ns = timer.nsecsElapsed();
        if (best < 0 || ns < best)
            best = ns;
    }
    std::printf("TagLib: %lld files, best of %d rounds %.1f ms (%.1f us/file) [%zu]\n",
                static_cast<long long>(files.size()), rounds, best / 1e6,
                files.isEmpty() ? 0.0 : best / 1e3 / files.size(), checksum);
    return 0;
}
