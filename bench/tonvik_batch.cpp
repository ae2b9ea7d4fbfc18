// Times "Tonvik --batch" over generated collections next to the reference
// tools: FLAC against "flac -t" one file after another and two at a time,
// MP3 against mp3val.
//
// bench_tonvik_batch [--files N] [--seconds S] [--dir FOLDER] [--tonvik PATH]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <functional>

namespace {

bool Run(const QString &program, const QStringList &args, bool quiet = true)
{
    QProcess process;
    if (quiet)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, args);
    if (!process.waitForFinished(-1))
        return false;
    return process.exitStatus() == QProcess::NormalExit;
}

double Seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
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
        Run("ffmpeg",
            {"-v", "error", "-y", "-f", "lavfi", "-i",
             QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2")
                 .arg(220 + i)
                 .arg(seconds),
             "-f", "lavfi", "-i",
             QStringLiteral("anoisesrc=d=%1:a=0.05:seed=%2").arg(seconds).arg(i + 1),
             "-filter_complex", "amix=inputs=2", "-ac", "2", "-c:a", "pcm_s16le", wav});
        if (ext == "flac")
            Run("flac", {"-s", "-f", "-5", "-o", target, wav});
        else
            Run("lame", {"--quiet", "-b", "192", wav, target});
        QFile::remove(wav);
    }
    return made;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int files = 200;
    int seconds = 10;
    QString dir = QDir::temp().filePath("tonvik_bench");
    QString tonvik = QCoreApplication::applicationDirPath() + "/../bin/Tools/tonvik/Tonvik";
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--files")
            files = args[i + 1].toInt();
        else if (args[i] == "--seconds")
            seconds = args[i + 1].toInt();
        else if (args[i] == "--dir")
            dir = args[i + 1];
        else if (args[i] == "--tonvik")
            tonvik = args[i + 1];
    }
    if (!QFileInfo::exists(tonvik)) {
        std::fprintf(stderr, "Tonvik not found at %s (use --tonvik)\n", qPrintable(tonvik));
        return 2;
    }

    const QString flacDir = dir + "/flac";
    const QString mp3Dir = dir + "/mp3";
    std::printf("making %d FLAC and %d MP3 files of %d s in %s ...\n", files, files, seconds,
                qPrintable(dir));
    std::fflush(stdout);
    const QStringList flacs = Make(flacDir, "flac", files, seconds);
    const QStringList mp3s = Make(mp3Dir, "mp3", files, seconds);

    // A first pass warms the page cache for everyone alike.
    Run(tonvik, {"--batch", flacDir});
    Run(tonvik, {"--batch", mp3Dir});

    const double tonvikFlac = Seconds([&] { Run(tonvik, {"--batch", flacDir}); });
    const double flacSequential = Seconds([&] {
        for (const QString &f : flacs)
            Run("flac", {"-t", "-s", f});
    });
    const double flacPair = Seconds([&] {
        Run("sh", {"-c", QStringLiteral("ls %1/*.flac | xargs -P2 -n1 flac -t -s").arg(flacDir)});
    });
    const double tonvikMp3 = Seconds([&] { Run(tonvik, {"--batch", mp3Dir}); });
    const double mp3val = Seconds([&] { Run("mp3val", mp3s); });

    std::printf("FLAC, %d files of %d s\n", files, seconds);
    std::printf("  Tonvik --batch          %7.2f s\n", tonvikFlac);
    std::printf("  flac -t, one by one     %7.2f s   (Tonvik: %.2f of it; goal <= 0.60)\n",
                flacSequential, tonvikFlac / flacSequential);
    std::printf("  flac -t, two at a time  %7.2f s   (Tonvik: %.2f of it; goal <= 1.00)\n",
                flacPair, tonvikFlac / flacPair);
    std::printf("MP3, %d files of %d s\n", files, seconds);
    std::printf("  Tonvik --batch          %7.2f s\n", tonvikMp3);
    std::printf("  mp3val                  %7.2f s   (Tonvik: %.2f of it; goal <= 0.50)\n", mp3val,
                tonvikMp3 / mp3val);
    return 0;
}
