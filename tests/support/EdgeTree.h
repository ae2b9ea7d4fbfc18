#pragma once
// A scratch tree for the tests of hostile surroundings: unreadable folders, a
// collection the program may not write, vanishing files and odd names. It
// lives under /tmp with traversable parents so that a child started as the
// user nobody can reach it, and it records the bytes of every file so a test
// can prove that nothing was lost.

#include "support/QuillonRun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace cq::test {

// Root ignores permission bits: children that must meet them run as nobody.
inline bool RunningAsRoot()
{
    return ::geteuid() == 0;
}
constexpr uid_t kNobody = 65534;

class EdgeTree
{
public:
    EdgeTree() : m_dir(QStringLiteral("/tmp/cq-edge-XXXXXX"))
    {
        EXPECT_TRUE(m_dir.isValid());
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    }
    ~EdgeTree() { Unlock(m_dir.path()); }
    EdgeTree(const EdgeTree &) = delete;
    EdgeTree &operator=(const EdgeTree &) = delete;

    QString Root() const { return m_dir.path(); }
    QString Path(const QString &relative) const
    {
        return m_dir.path() + QLatin1Char('/') + relative;
    }

    QString File(const QString &relative, const QByteArray &content) const
    {
        const QString p = Path(relative);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(p);
        f.write(content);
        return p;
    }
    QString Folder(const QString &relative) const
    {
        QDir().mkpath(Path(relative));
        return Path(relative);
    }
    QByteArray Read(const QString &relative) const
    {
        QFile f(Path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    bool Exists(const QString &relative) const { return QFileInfo::exists(Path(relative)); }

    static void SetMode(const QString &p, mode_t mode)
    {
        ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), mode), 0) << qPrintable(p);
    }
    // Gives the whole tree to nobody, so a child run as nobody may write it.
    void GiveToNobody() const
    {
        QDirIterator it(Root(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            EXPECT_EQ(::lchown(QFile::encodeName(it.next()).constData(), kNobody, kNobody), 0);
        EXPECT_EQ(::chown(QFile::encodeName(Root()).constData(), kNobody, kNobody), 0);
    }
    // No write bit anywhere below the root (for a child that is not root,
    // or a tree owned by the test user when it is not root either).
    void MakeReadOnly() const
    {
        QDirIterator it(Root(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            SetMode(p, QFileInfo(p).isDir() ? 0555 : 0444);
        }
    }

    // relative path -> MD5 of the bytes, for every file (as the test user).
    QMap<QString, QByteArray> Snapshot() const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(Root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            QFile f(p);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(p);
            files.insert(QDir(Root()).relativeFilePath(p),
                         QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex());
        }
        return files;
    }
    // Every content of before is still somewhere in after, as often as it was
    // (renames and moves allowed, nothing lost). Reports what is missing.
    static QStringList Lost(const QMap<QString, QByteArray> &before,
                            const QMap<QString, QByteArray> &after)
    {
        QList<QByteArray> pool = after.values();
        QStringList missing;
        for (auto it = before.begin(); it != before.end(); ++it) {
            const qsizetype at = pool.indexOf(it.value());
            if (at < 0)
                missing << it.key();
            else
                pool.removeAt(at);
        }
        return missing;
    }

private:
    static void Unlock(const QString &folder)
    {
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &e : entries)
            if (!e.isSymLink())
                Unlock(e.filePath());
    }

    QTemporaryDir m_dir;
};

// A run as a failure message shows it.
inline QString ShowRun(const QuillonRun &run)
{
    return QStringLiteral("exit %1\n--- out\n%2--- err\n%3")
        .arg(run.exitCode)
        .arg(run.out, run.err);
}

// Every entry under folder, links not followed: relative path -> mode bits
// and, for a file, the MD5 of its bytes. Equal states mean equal names,
// contents and modes.
inline QMap<QString, QString> ExactState(const QString &folder)
{
    QMap<QString, QString> state;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        struct stat st;
        EXPECT_EQ(::lstat(QFile::encodeName(p).constData(), &st), 0) << qPrintable(p);
        QString entry = QString::number(st.st_mode, 8);
        if (S_ISREG(st.st_mode)) {
            QFile f(p);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(p);
            entry += QLatin1Char(' ')
                + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex();
        }
        state.insert(QDir(folder).relativeFilePath(p), entry);
    }
    return state;
}

// A child run of a built program with no display, extraEnv added to its
// environment. As root with asNobody the child runs as the user nobody
// through setpriv.
inline QuillonRun RunProgram(const QString &program, const QStringList &args, bool asNobody,
                             int timeoutMs = 60000,
                             const QProcessEnvironment &extraEnv = QProcessEnvironment())
{
    QuillonRunOptions options;
    options.program = program;
    options.timeoutMs = timeoutMs;
    options.extraEnv = extraEnv;
    // Trash and settings stay inside /tmp for nobody as well.
    options.extraEnv.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    options.workingDirectory = QStringLiteral("/tmp");
    if (asNobody && RunningAsRoot()) {
        options.launcher = QStringList {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                        QStringLiteral("--regid=65534"),
                                        QStringLiteral("--clear-groups"), QStringLiteral("--")};
        // The journal of the run goes where nobody may write it.
        const QString state = qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/nobody");
        QDir().mkpath(state);
        EXPECT_EQ(::chown(QFile::encodeName(state).constData(), kNobody, kNobody), 0);
        options.extraEnv.insert(QStringLiteral("XDG_STATE_HOME"), state);
    }
    return RunQuillon(args, options);
}

// A child the test starts meets permission denials: the test runs as an
// ordinary user, or as root that setpriv can turn the child into nobody.
inline bool ChildMeetsPermissions()
{
    if (!RunningAsRoot())
        return true;
    static const bool works = QProcess::execute(QStringLiteral("setpriv"),
                                                {QStringLiteral("--reuid=65534"),
                                                 QStringLiteral("--regid=65534"),
                                                 QStringLiteral("--clear-groups"),
                                                 QStringLiteral("--"), QStringLiteral("true")})
        == 0;
    return works;
}

inline QuillonRun RunQuillonAs(const QStringList &args, bool asNobody,
                               const QProcessEnvironment &extraEnv = QProcessEnvironment())
{
    return RunProgram(QuillonProgram(), QStringList {QStringLiteral("--batch")} + args, asNobody,
                      60000, extraEnv);
}

// A short mono FLAC made by the real encoder, once per test program.
inline QByteArray SmallFlac()
{
    static QByteArray bytes;
    if (!bytes.isEmpty())
        return bytes;
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("s.wav"));
    const QString flac = dir.filePath(QStringLiteral("s.flac"));
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=d=0.3"),
             QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"),
             QStringLiteral("8000"), QStringLiteral("-bitexact"), wav});
    p.waitForFinished(60000);
    p.start(QStringLiteral("flac"),
            {QStringLiteral("-s"), QStringLiteral("-f"), wav, QStringLiteral("-o"), flac});
    p.waitForFinished(60000);
    QFile f(flac);
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    EXPECT_FALSE(bytes.isEmpty()) << "ffmpeg and flac make the test audio";
    return bytes;
}

} // namespace cq::test
