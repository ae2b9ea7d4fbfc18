// The Renamer scan at collection scale, warm cache: the whole Scan command
// with priority 0 (generator first, so every file's tags are read), next to
// the bare tag reading of the same files, and the peak resident memory.
// Usage: bench_scan_renamer FOLDER [rounds]
// Make FOLDER with bench/make_collection.py FOLDER 2000 (about 25,000 files)
// and compare with bench_tags_read_taglib FOLDER on the same tree.

#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/OperationFrame.h"
#include "core/SettingsModel.h"
#include "scan/FolderWalk.h"
#include "scan/OptionsFromSettings.h"
#include "scan/RenamerScan.h"
#include "scan/ScanCommand.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

using namespace cq;

namespace {

class SilentFrontend : public Frontend
{
public:
    bool Ask(const QString &, const QString &, QuestionButtons, MessageIcon) override
    {
        return true;
    }
    void Message(const QString &, const QString &, MessageIcon) override { ++messages; }
    void ProgressOpen(const QString &) override { }
    void ProgressSet(int) override { }
    void ProgressClose() override { }
    void ProcessEvents() override { }
    int messages = 0;
};

long PeakResidentKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [rounds]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;

    SettingsModel settings;
    settings.Priority = 0;
    settings.DelDoubleCUEs = false; // a benchmark deletes nothing
    AlbumTable table;
    OperationState state;
    SilentFrontend frontend;

    qint64 bestScan = -1;
    Outcome result;
    OperationContext context {table, state, frontend};
    for (int r = 0; r <= rounds; ++r) { // round 0 warms the cache
        table.SetupColumns(TableMode::Renamer);
        QElapsedTimer timer;
        timer.start();
        result = RunRenamerScan(context, RenamerScanOptionsFrom(settings, folder));
        const qint64 ms = timer.elapsed();
        if (r > 0 && (bestScan < 0 || ms < bestScan))
            bestScan = ms;
    }
    const long scanPeak = PeakResidentKb();

    // The bare tag reading of the same files, walk excluded.
    QStringList files;
    for (const QString &album : FindAlbumFolders(folder, AudioMasks()))
        files += ListAlbumFiles(album, AudioMasks());
    qint64 bestTags = -1;
    std::size_t checksum = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        for (const QString &path : files)
            checksum += std::size_t(ReadFileTags(path).title.size());
        const qint64 ms = timer.elapsed();
        if (bestTags < 0 || ms < bestTags)
            bestTags = ms;
    }

    std::printf("albums %d, files %lld, table rows %d, duplicate messages %d\n", result.done,
                static_cast<long long>(files.size()), table.RowCount(), frontend.messages);
    std::printf("renamer scan (priority 0): %lld ms (best of %d)\n",
                static_cast<long long>(bestScan), rounds);
    std::printf("tag reading alone:         %lld ms (best of %d, checksum %zu)\n",
                static_cast<long long>(bestTags), rounds, checksum);
    std::printf("peak resident memory after the scans: %ld MB\n", scanPeak / 1024);
    return 0;
}
