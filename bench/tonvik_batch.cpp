// Times "Tonvik --batch" over generated collections next to the reference
// tools, on files of real size: three minutes of stereo pink noise each
// (sine waves compress to little and decode faster than music does).
//   FLAC    against "flac -t", one file after another and two at a time,
//           and two at a time again with the files out of the system's cache
//           before each run (read from the disk, as in a first check);
//   WavPack against "wvunpack -v -m", one after another and two at a time;
//   MP3     against mp3val. mp3val maps each file into its memory and looks
//           only at what it walks; Tonvik reads its files (a mapped file
//           that another program cuts short ends the process that reads
//           it), so on MP3 it pays a copy of every byte and its own start.
// Every figure is taken several times, the two commands of a pair in turn;
// it prints the median times and the median of the pair-by-pair ratios,
// which hold when a shared machine's speed drifts, and the same ratio of the
// processor time both took, which holds even while other work takes a core.
//
// bench_tonvik_batch [--files N] [--seconds S] [--runs R] [--dir FOLDER] [--tonvik PATH]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

bool Run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, args);
    if (!process.waitForFinished(-1))
        return false;
    return process.exitStatus() == QProcess::NormalExit;
}

// Processor seconds (user and system) of every child process ended so far.
double ChildCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval &t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timing
{
    double wall = 0;
    double cpu = 0;
};

Timing Seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    const double cpuBefore = ChildCpuSeconds();
    timer.start();
    work();
    return {double(timer.nsecsElapsed()) / 1e9, ChildCpuSeconds() - cpuBefore};
}

// Asks the system to drop the files from its cache, so that the next run
// reads them from the disk.
void DropFromCache(const QStringList &paths)
{
    for (const QString &path : paths) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QStringList Make(const QString &dir, const QString &ext, int files, int seconds)
{
    QDir().mkpath(dir);
    QStringList made;
    for (int i = 0; i < files; ++i) {
        const QString base = dir + QStringLiteral("/%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString target = base + "." + ext;
        made << target;
        if (QFileInfo::exists(target))
            continue;
        const QString wav = base + ".wav";
        // Two channels of their own, so that neither format gains from their likeness.
        const QString noise = QStringLiteral("anoisesrc=d=%1:c=pink:a=0.25:r=44100:seed=%2");
        Run("ffmpeg",
            {"-v", "error", "-y", "-filter_complex",
             noise.arg(seconds).arg(2 * i + 1) + "[l];" + noise.arg(seconds).arg(2 * i + 2)
                 + "[r];[l][r]amerge=inputs=2",
             "-c:a", "pcm_s16le", wav});
        if (ext == "flac")
            Run("flac", {"-s", "-f", "-5", "-o", target, wav});
        else if (ext == "wv")
            Run("wavpack", {"-q", "-y", "-m", wav, "-o", target});
        else
            Run("lame", {"--quiet", "-b", "192", wav, target});
        QFile::remove(wav);
    }
    return made;
}

struct Pair
{
    double ours = 0;
    double theirs = 0;
    double ratio = 0;
    // The processor time both took: it holds on a busy machine, where the
    // wall times depend on what else runs.
    double cpuRatio = 0;
};

// Runs ours and theirs in turn, runs times each after one warm-up of both.
Pair Compare(int runs, const std::function<void()> &ours, const std::function<void()> &theirs)
{
    ours();
    theirs();
    std::vector<double> a, b, ratios, cpuRatios;
    for (int i = 0; i < runs; ++i) {
        const Timing mine = Seconds(ours);
        const Timing other = Seconds(theirs);
        a.push_back(mine.wall);
        b.push_back(other.wall);
        ratios.push_back(mine.wall / other.wall);
        cpuRatios.push_back(other.cpu > 0 ? mine.cpu / other.cpu : 0);
    }
    return {Median(a), Median(b), Median(ratios), Median(cpuRatios)};
}

// A goal of 0 is none: the pair is there to be seen, not passed.
void Print(const char *what, const Pair &pair, double goal = 0)
{
    char verdict[48] = "";
    if (goal > 0)
        std::snprintf(verdict, sizeof(verdict), " (goal <= %.2f)%s", goal,
                      pair.ratio <= goal ? "" : "  MISSED");
    std::printf("  %-26s %7.2f s   Tonvik %7.2f s   ratio %.2f%s   processor time ratio %.2f\n",
                what, pair.theirs, pair.ours, pair.ratio, verdict, pair.cpuRatio);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int files = 8;
    int seconds = 180;
    int runs = 5;
    QString dir = QDir::temp().filePath("tonvik_bench");
    QString tonvik = QCoreApplication::applicationDirPath() + "/../bin/Tools/tonvik/Tonvik";
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--files")
            files = args[i + 1].toInt();
        else if (args[i] == "--seconds")
            seconds = args[i + 1].toInt();
        else if (args[i] == "--runs")
            runs = std::max(args[i + 1].toInt(), 1);
        else if (args[i] == "--dir")
            dir = args[i + 1];
        else if (args[i] == "--tonvik")
            tonvik = args[i + 1];
    }
    if (!QFileInfo::exists(tonvik)) {
        std::fprintf(stderr, "Tonvik not found at %s (use --tonvik)\n", qPrintable(tonvik));
        return 2;
    }

    // The size of the files is part of the name: files of another length are made anew.
    const QString tag = QStringLiteral("/pink%1s").arg(seconds);
    const QString flacDir = dir + tag + "/flac";
    const QString wvDir = dir + tag + "/wv";
    const QString mp3Dir = dir + tag + "/mp3";
    std::printf("making %d FLAC, WavPack and MP3 files of %d s of pink noise in %s ...\n", files,
                seconds, qPrintable(dir + tag));
    std::fflush(stdout);
    const QStringList flacs = Make(flacDir, "flac", files, seconds);
    const QStringList wvs = Make(wvDir, "wv", files, seconds);
    const QStringList mp3s = Make(mp3Dir, "mp3", files, seconds);

    const auto tonvikOn = [&](const QString &folder) {
        return [&, folder] { Run(tonvik, {"--batch", "--quiet", folder}); };
    };
    const auto oneByOne = [](const QString &program, const QStringList &options,
                             const QStringList &paths) {
        return [=] {
            for (const QString &f : paths)
                Run(program, options + QStringList {f});
        };
    };
    const auto twoAtATime = [](const QString &folder, const QString &pattern,
                               const QString &command) {
        return [=] {
            Run("sh",
                {"-c",
                 QStringLiteral("ls %1/%2 | xargs -P2 -n1 %3").arg(folder, pattern, command)});
        };
    };

    std::printf("%d runs of each, medians; ratio = Tonvik / tool, pair by pair\n", runs);
    std::printf("FLAC, %d files of %d s\n", files, seconds);
    Print("flac -t, one by one",
          Compare(runs, tonvikOn(flacDir), oneByOne("flac", {"-t", "-s"}, flacs)), 0.55);
    Print("flac -t, two at a time",
          Compare(runs, tonvikOn(flacDir), twoAtATime(flacDir, "*.flac", "flac -t -s")), 1.00);
    const auto cold = [&](const std::function<void()> &run) {
        return [&, run] {
            DropFromCache(flacs);
            run();
        };
    };
    Print(
        "flac -t, two, from disk",
        Compare(runs, cold(tonvikOn(flacDir)), cold(twoAtATime(flacDir, "*.flac", "flac -t -s"))));
    std::printf("WavPack, %d files of %d s\n", files, seconds);
    Print("wvunpack -v -m, one by one",
          Compare(runs, tonvikOn(wvDir), oneByOne("wvunpack", {"-q", "-v", "-m"}, wvs)), 0.55);
    Print("wvunpack -v -m, two at once",
          Compare(runs, tonvikOn(wvDir), twoAtATime(wvDir, "*.wv", "wvunpack -q -v -m")));
    std::printf("MP3, %d files of %d s\n", files, seconds);
    Print("mp3val", Compare(runs, tonvikOn(mp3Dir), [&] { Run("mp3val", mp3s); }), 0.25);
    return 0;
}
