/*
 * Thin wrappers over Qt's desktop and process calls that reject an empty path or program before
 * calling Qt. Only the handler query waits. It runs xdg-mime synchronously, bounded by a timeout.
 */
#include "platform/DesktopServices.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace cq {

bool OpenWithDesktop(const QString &nativePath)
{
    if (nativePath.isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(nativePath));
}

bool DesktopKnowsHandlerFor(const QString &mimeType)
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    (void)mimeType;
    // Answered true without asking the system.
    return true;
#else
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return false;
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // A shell script that reads a few lists: quick, but never wait on a hung
    // desktop for long.
    if (!query.waitForFinished(5000)) {
        // After a timeout the process is killed and given up to one more second to be reaped
        // before giving up.
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return false;
    const QString handler = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    // xdg-mime names the handler by its .desktop file, so empty or other output counts as no
    // handler.
    return handler.endsWith(QLatin1String(".desktop"));
#endif
}

bool StartDetached(const QString &program, const QStringList &arguments,
                   const QString &workingFolder, qint64 *pid)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments, workingFolder, pid);
}

} // namespace cq
