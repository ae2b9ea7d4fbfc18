/*
 * Formats the last system error: the GetLastError code on Windows, the strerror text of errno
 * elsewhere.
 */
#include "platform/PlatformErrors.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#endif

namespace cq {

QString LastSystemErrorText()
{
#ifdef Q_OS_WIN
    return QStringLiteral("error %1").arg(::GetLastError());
#else
    return QString::fromLocal8Bit(std::strerror(errno));
#endif
}

} // namespace cq
