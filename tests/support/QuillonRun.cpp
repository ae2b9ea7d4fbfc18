/*
 * Starts a built program as a child process with no display and waits for it inside a local event
 * loop that ends on finish, on a start or run error, or when the timeout fires. It returns the
 * exit code and both output streams. The environment is the test's own minus the display
 * variables, with a platform name forced, then the caller's extra variables added and the listed
 * names removed.
 */
#include "support/QuillonRun.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace cq::test {

QString QuillonProgram()
{
    return QStringLiteral(CQ_BIN_DIR "/CQ_Quillon");
}

QuillonRun RunQuillon(const QStringList &args, const QuillonRunOptions &options)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    env.insert(options.extraEnv);
    for (const QString &name : options.unsetEnv)
        env.remove(name);
    process.setProcessEnvironment(env);
    if (!options.workingDirectory.isEmpty())
        process.setWorkingDirectory(options.workingDirectory);

    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(options.timeoutMs, &loop, &QEventLoop::quit);
    const QString program = options.program.isEmpty() ? QuillonProgram() : options.program;
    if (options.launcher.isEmpty())
        process.start(program, args);
    else
        process.start(options.launcher.front(),
                      options.launcher.mid(1) + QStringList {program} + args);
    if (process.state() != QProcess::NotRunning)
        loop.exec();

    QuillonRun run;
    // Still running here means the timer fired first, so the child is killed and a run with exit
    // code -1 and empty output is returned.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash keeps exitCode at -1.
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace cq::test
