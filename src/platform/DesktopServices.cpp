#include "platform/DesktopServices.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace cq {

bool OpenWithDesktop(const QString &nativePath)
{
    if (nativePath.isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(nativePath));
}

bool StartDetached(const QString &program, const QStringList &arguments,
                   const QString &workingFolder, qint64 *pid)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments, workingFolder, pid);
}

} // namespace cq
