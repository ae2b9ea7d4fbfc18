#include "Fixtures.h"

#include "CDecoder.h"
#include "CStream.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#if defined(_WIN32)
#include <QLockFile>
#include <QProcess>
#else
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
extern char **environ;
#endif

namespace fixtures {

namespace {

QString FixtureDir()
{
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("tonvik_fixtures"));
    QDir().mkpath(dir);
    return dir;
}

// An exclusive lock on a file of its own, held while the object lives: one
// test process makes a cache entry, and any other that wants the same entry
// meanwhile waits and then finds it made. The system drops the lock of a
// process that is killed while it holds one.
class MakerLock
{
public:
    explicit MakerLock(const QString &path)
#if defined(_WIN32)
        : m_lock(path)
    {
        m_lock.setStaleLockTime(0); // making an entry may take long
        m_lock.lock();
    }
#else
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~MakerLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
#endif
    MakerLock(const MakerLock &) = delete;
    MakerLock &operator=(const MakerLock &) = delete;

private:
#if defined(_WIN32)
    QLockFile m_lock;
#else
    int m_fd = -1;
#endif
};

// Moves a made file to its place in one step: a reader sees it whole or not
// at all. (QFile::rename may copy instead, and a reader would then see a
// file half written.)
void PutInPlace(const QString &from, const QString &to)
{
#if defined(_WIN32)
    const bool moved = QFile::rename(from, to);
#else
    const bool moved
        = ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
    EXPECT_TRUE(moved) << "could not rename " << from.toStdString() << " to " << to.toStdString();
}

// Returns the cached file, making it with make(tmpPath) when it is missing.
// Test programs run side by side (ctest -j) share the cache: the entry is
// made under its lock, into a temporary name, and renamed into place.
QString Cached(const QString &name, const std::function<void(const QString &)> &make)
{
    const QString path = FixtureDir() + QLatin1Char('/') + name;
    if (QFile::exists(path))
        return path;
    const MakerLock lock(FixtureDir() + QStringLiteral("/.lock-") + name);
    // Made by the process that held the lock before.
    if (QFile::exists(path))
        return path;
    // The temporary name keeps the extension: some encoders add their own
    // otherwise.
    const QString tmp = FixtureDir()
        + QStringLiteral("/part%1-").arg(QCoreApplication::applicationPid()) + name;
    make(tmp);
    // A correction file made beside the temporary name moves along, first:
    // whoever finds the file finds its correction file with it.
    if (QFile::exists(tmp + QLatin1Char('c')))
        PutInPlace(tmp + QLatin1Char('c'), path + QLatin1Char('c'));
    if (QFile::exists(tmp))
        PutInPlace(tmp, path);
    return path;
}

} // namespace

namespace {

#if !defined(_WIN32)
// Runs a program with posix_spawn and collects its merged output. QProcess
// starts its child in our own memory until the exec (vfork-like), and the
// thread checker then counts the child's calls as the test thread's: that
// thread's later locks go unseen and the worker pool's queue is reported as
// a race. posix_spawn's child makes no call the checker follows.
bool Spawn(const QString &program, const QStringList &args, QByteArray *out, int *status)
{
    std::vector<QByteArray> owned {QFile::encodeName(program)};
    for (const QString &arg : args)
        owned.push_back(QFile::encodeName(arg));
    std::vector<char *> argv;
    for (QByteArray &arg : owned)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned == 0) {
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0
               || (got < 0 && errno == EINTR)) {
            if (got > 0)
                out->append(buffer, got);
        }
    }
    ::close(pipeEnds[0]);
    if (spawned != 0)
        return false;
    while (::waitpid(pid, status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}
#endif

} // namespace

bool WaitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

bool Run(const QString &program, const QStringList &args, QByteArray *output)
{
    QByteArray out;
#if defined(_WIN32)
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    const bool finished = process.waitForFinished(120000);
    out = process.readAll();
    const bool succeeded = finished && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
#else
    int status = 0;
    const bool finished = Spawn(program, args, &out, &status);
    const bool succeeded = finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
    if (!finished) {
        ADD_FAILURE() << "could not run " << program.toStdString();
        return false;
    }
    if (output)
        *output = out;
    if (!succeeded) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString()
                      << " failed:\n"
                      << out.toStdString();
        return false;
    }
    return true;
}

QString SineWav(int seconds)
{
    return Cached(QStringLiteral("sine%1.wav").arg(seconds), [&](const QString &tmp) {
        Run(QStringLiteral("ffmpeg"),
            {"-v", "error", "-y", "-f", "lavfi", "-i",
             QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds), "-af",
             "volume=0.5", "-ac", "2", "-c:a", "pcm_s16le", "-f", "wav", tmp});
    });
}

QString Flac(int seconds)
{
    const QString wav = SineWav(seconds);
    return Cached(QStringLiteral("sine%1.flac").arg(seconds), [&](const QString &tmp) {
        Run(QStringLiteral("flac"), {"-s", "-f", "-8", "-o", tmp, wav});
    });
}

QString WavPackBits(const QString &pcmCodec)
{
    const QString wav = Cached(QStringLiteral("sine1-%1.wav").arg(pcmCodec),
                               [&](const QString &tmp) {
                                   Run(QStringLiteral("ffmpeg"),
                                       {"-v", "error", "-y", "-f", "lavfi", "-i",
                                        "sine=frequency=440:sample_rate=44100:duration=1", "-ac",
                                        "3", "-c:a", pcmCodec, "-f", "wav", tmp});
                               });
    return Cached(QStringLiteral("sine1-%1.wv").arg(pcmCodec), [&](const QString &tmp) {
        Run(QStringLiteral("wavpack"), {"-q", "-y", "-m", wav, "-o", tmp});
    });
}

QString Ogg(int seconds)
{
    const QString wav = SineWav(seconds);
    return Cached(QStringLiteral("sine%1.ogg").arg(seconds), [&](const QString &tmp) {
        Run(QStringLiteral("oggenc"), {"-Q", "-q", "3", "-o", tmp, wav});
    });
}

QString WavPack(int seconds, bool correction, bool md5)
{
    const QString wav = SineWav(seconds);
    const QString name = QStringLiteral("sine%1%2%3.wv")
                             .arg(seconds)
                             .arg(correction ? "hybrid" : "", md5 ? "" : "-nomd5");
    return Cached(name, [&](const QString &tmp) {
        QStringList args {"-q", "-y"};
        if (md5)
            args << "-m";
        if (correction)
            args << "-b3"
                 << "-c";
        Run(QStringLiteral("wavpack"), args << wav << "-o" << tmp);
    });
}

QString Mp3(int seconds, bool crc)
{
    const QString wav = SineWav(seconds);
    const QString name = QStringLiteral("sine%1%2.mp3").arg(seconds).arg(crc ? "crc" : "");
    return Cached(name, [&](const QString &tmp) {
        QStringList args {"--quiet", "-b", "128", "--noreplaygain", "-t"};
        if (crc)
            args << "-p";
        Run(QStringLiteral("lame"), args << wav << tmp);
    });
}

QString Mp2(int seconds)
{
    const QString wav = SineWav(seconds);
    return Cached(QStringLiteral("sine%1.mp2").arg(seconds), [&](const QString &tmp) {
        Run(QStringLiteral("ffmpeg"),
            {"-v", "error", "-y", "-i", wav, "-c:a", "mp2", "-b:a", "192k", "-f", "mp2", tmp});
    });
}

void RemoveScratch()
{
    QDir(QDir::current().absoluteFilePath(
             QStringLiteral("tonvik_scratch/%1").arg(QCoreApplication::applicationPid())))
        .removeRecursively();
}

void PreloadEveryFile(bool on)
{
    tonvik::CStream::SetPreloading(on ? tonvik::CStream::Preload::Always
                                      : tonvik::CStream::Preload::Off);
}

QString ScratchDir(const QString &name)
{
    static const bool cleanup = [] {
        qAddPostRoutine(RemoveScratch);
        return true;
    }();
    (void)cleanup;
    const QString dir = QDir::current().absoluteFilePath(
        QStringLiteral("tonvik_scratch/%1/%2").arg(QCoreApplication::applicationPid()).arg(name));
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void WriteAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(data), data.size());
}

QString CopyTo(const QString &source, const QString &dir, const QString &name)
{
    const QString target = dir + QLatin1Char('/') + name;
    WriteAll(target, ReadAll(source));
    return target;
}

Outcome Check(const tonvik::CDecoder &prototype, const QString &path)
{
    Outcome outcome;
    auto decoder = prototype.Open(path);
    if (!decoder)
        return outcome;
    outcome.opened = true;
    outcome.length = decoder->GetLength();
    for (;;) {
        const int64_t r = decoder->Step();
        if (r <= 0) {
            outcome.result = r;
            outcome.text = decoder->GetErrorText();
            break;
        }
        outcome.covered += uint64_t(r);
    }
    return outcome;
}

} // namespace fixtures
