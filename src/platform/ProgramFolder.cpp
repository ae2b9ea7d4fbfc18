/*
 * Finds the executable's folder by trying /proc/self/exe, then the application's own folder, then
 * the current folder. It builds the state folder from XDG_STATE_HOME or ~/.local/state. Both
 * results use native separators.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace cq {

QString ProgramFolder()
{
    // /proc/self/exe works before (and without) a QCoreApplication exists.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    if (self.exists()) {
        const QString exe = self.symLinkTarget();
        if (!exe.isEmpty())
            return QDir::toNativeSeparators(QFileInfo(exe).absolutePath());
    }
    if (QCoreApplication::instance())
        return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    return QDir::toNativeSeparators(QDir::currentPath());
}

QString StateFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // An empty or relative XDG_STATE_HOME is ignored in favour of the default.
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::toNativeSeparators(QDir::cleanPath(state + QStringLiteral("/CQ_Quillon")));
}

} // namespace cq
