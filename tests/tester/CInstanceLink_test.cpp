// Where the single-instance link lives, and that a copy talks to no socket
// but the user's own.

#include "CInstanceLink.h"
#include "Fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using tonvik::CInstanceLink;

namespace {

using fixtures::WaitFor;

// Sets an environment variable (or unsets it, for nullopt) while it lives.
class ScopedEnv
{
public:
    // Records whether the variable was set and its old value before changing it; nullopt unsets
    // it.
    ScopedEnv(const char *name, const std::optional<QByteArray> &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    // Restores the old value only if the variable was set before, so an empty value stays apart
    // from an absent one.
    ~ScopedEnv() { m_had ? qputenv(m_name, m_old) : qunsetenv(m_name); }
    // Copying is deleted so that the restore runs exactly once.
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// lstat reports a symbolic link itself rather than its target. A failed call returns 0, so any
// mode comparison then fails.
mode_t ModeOf(const QString &path)
{
    struct stat st
    { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// The per-user fallback folder in the temporary folder, named with the real user id.
QString UserFolderIn(const QString &temp)
{
    return temp + QStringLiteral("/Tonvik-%1").arg(::getuid());
}

TEST(CInstanceLinkPlace, InThePrivateRuntimeFolderElseAFolderOfTheUsersOwn)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString runtime = scratch.filePath("runtime");
    const QString temp = scratch.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(runtime) && QDir().mkpath(temp));
    // TMPDIR points into the scratch folder, so the fallback folder is created there.
    ScopedEnv tmpdir("TMPDIR", QFile::encodeName(temp));

    struct Case
    {
        const char *what;
        std::optional<QByteArray> runtime;
        mode_t runtimeMode;
        QString expected;
    } cases[] = {
        {"a private runtime folder", QFile::encodeName(runtime), 0700, runtime + "/Tonvik"},
        {"a runtime folder others may enter", QFile::encodeName(runtime), 0755,
         UserFolderIn(temp) + "/Tonvik"},
        {"no runtime folder", std::nullopt, 0700, UserFolderIn(temp) + "/Tonvik"},
        {"a relative runtime folder", QByteArray("runtime"), 0700, UserFolderIn(temp) + "/Tonvik"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The mode is set before every case, even when XDG_RUNTIME_DIR is unset. 0700 keeps the
        // folder private, while 0755 lets others enter it and forces the fallback.
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), c.runtimeMode), 0);
        ScopedEnv xdg("XDG_RUNTIME_DIR", c.runtime);
        QString problem;
        // Every case here must yield a name without a problem text. A relative XDG_RUNTIME_DIR
        // falls back even though the folder is 0700.
        EXPECT_EQ(CInstanceLink::DefaultName(&problem), c.expected);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
    // The folder of the user's own was made private.
    EXPECT_EQ(ModeOf(UserFolderIn(temp)) & 07777, mode_t(0700));
}

TEST(CInstanceLinkPlace, AFolderPlantedInTheTemporaryFolderIsNotUsed)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString temp = scratch.path();
    const QString planted = UserFolderIn(temp);
    const QString elsewhere = scratch.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ScopedEnv tmpdir("TMPDIR", QFile::encodeName(temp));
    // With XDG_RUNTIME_DIR unset, DefaultName can only use the folder in TMPDIR, which is where
    // each case plants something.
    ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);

    struct Case
    {
        const char *what;
        std::function<bool()> plant;
    } cases[] = {
        {"a link to a private folder", [&] { return QFile::link(elsewhere, planted); }},
        {"a folder others may write",
         [&] {
             return QDir().mkpath(planted)
                 && ::chmod(QFile::encodeName(planted).constData(), 0777) == 0;
         }},
        {"a file", [&] { return QFile(planted).open(QIODevice::WriteOnly); }},
        {"a folder of another user",
         [&] {
             // Giving the folder to uid 65534 needs root; otherwise the lambda returns false and
             // the case is skipped with a printed note.
             return ::geteuid() == 0 && QDir().mkpath(planted)
                 && ::chmod(QFile::encodeName(planted).constData(), 0700) == 0
                 && ::chown(QFile::encodeName(planted).constData(), 65534, 65534) == 0;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left: QFile::remove takes a file or link,
        // removeRecursively a folder.
        QFile::remove(planted);
        QDir(planted).removeRecursively();
        if (!c.plant()) {
            std::printf("%s: cannot be planted here (not root)\n", c.what);
            continue;
        }
        QString problem;
        // A rejected folder gives an empty name and a problem text that starts with the folder
        // path.
        EXPECT_EQ(CInstanceLink::DefaultName(&problem), QString());
        EXPECT_TRUE(problem.startsWith(planted + " is not a folder of this user's alone"))
            << problem.toStdString();
        // Nothing sent, nothing heard on an empty name.
        CInstanceLink none {QString()};
        // A link built from the empty name neither listens nor sends.
        EXPECT_FALSE(none.Listen());
        EXPECT_FALSE(none.SendToRunning("/x", 1000));
    }
}

// A copy started while "another copy" listens where the program finds its
// link: a planted folder's listener gets nothing, and the copy opens its
// own window (it is ended here once it says why); in the folder of the
// user's own, the path is handed over.
TEST(CInstanceLinkPlace, TheProgramHandsItsPathOnlyToTheUsersOwnLink)
{
    // The program path is fixed at build time by TONVIK_BIN_DIR_PATH.
    const QString program = QStringLiteral(TONVIK_BIN_DIR_PATH "/Tonvik");
    for (const bool plantedFirst : {true, false}) {
        SCOPED_TRACE(plantedFirst ? "planted" : "the user's own");
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const QString folder = UserFolderIn(scratch.path());
        ASSERT_TRUE(QDir().mkpath(folder));
        // 0777 makes the folder look planted, while 0700 makes it the user's own.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), plantedFirst ? 0777 : 0700), 0);
        CInstanceLink listener(folder + "/Tonvik");
        ASSERT_TRUE(listener.Listen());
        QStringList received;
        QObject::connect(&listener, &CInstanceLink::PathReceived,
                         [&](const QString &p) { received << p; });

        QProcess copy;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the copy run without a display. Setting TMPDIR and removing
        // XDG_RUNTIME_DIR make it resolve the same folder the listener uses.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TMPDIR", scratch.path());
        env.remove("XDG_RUNTIME_DIR");
        copy.setProcessEnvironment(env);
        copy.start(program, {"/some/album"});
        QByteArray err;
        if (plantedFirst) {
            // In the planted folder the copy prints the problem on stderr and keeps running, so it
            // is killed. The listener must have received nothing.
            EXPECT_TRUE(WaitFor([&] {
                err += copy.readAllStandardError();
                return err.contains("is not a folder of this user's alone");
            })) << err.toStdString();
            copy.kill();
            copy.waitForFinished();
            EXPECT_TRUE(received.isEmpty());
        } else {
            // In the user's own folder the copy hands the path over and exits with 0, and the path
            // must have arrived through PathReceived by then.
            ASSERT_TRUE(WaitFor([&] { return copy.state() == QProcess::NotRunning; }));
            EXPECT_EQ(copy.exitCode(), 0);
            EXPECT_EQ(received, QStringList {"/some/album"});
        }
    }
}

// A socket that another user owns in the link's place is never written to.
TEST(CInstanceLinkPlace, ASocketOfAnotherUserIsNotTalkedTo)
{
    // Only root can give the socket to another user, so the test returns early otherwise.
    if (::geteuid() != 0) {
        std::printf("not root: a socket of another user cannot be made here\n");
        return;
    }
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString name = scratch.filePath("Tonvik");
    CInstanceLink other(name);
    ASSERT_TRUE(other.Listen());
    QStringList received;
    QObject::connect(&other, &CInstanceLink::PathReceived,
                     [&](const QString &p) { received << p; });
    // Ours: taken (sent from a thread, as the listener answers from this one).
    bool sent = false;
    // Sent from a second thread because the listener answers only while this thread runs its
    // events, which WaitFor lets happen. SendToRunning waits up to 5000 ms.
    std::thread mine([&] { sent = CInstanceLink(name).SendToRunning("/mine", 5000); });
    ASSERT_TRUE(WaitFor([&] { return received.size() == 1; }));
    mine.join();
    EXPECT_TRUE(sent);

    // Another user's: not even connected to (were it, the path would arrive
    // here once this thread's events run).

    ASSERT_EQ(::chown(QFile::encodeName(name).constData(), 65534, 65534), 0);
    // Once the socket belongs to uid 65534, SendToRunning must return false within its 1000 ms
    // limit.
    EXPECT_FALSE(CInstanceLink(name).SendToRunning("/secret", 1000));
    // 200 ms of event processing gives any connection that was made the chance to deliver
    // "/secret", so only "/mine" may be in received.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(received, QStringList {"/mine"});
}

} // namespace
