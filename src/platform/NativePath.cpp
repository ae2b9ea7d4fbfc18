/*
 * Converts between the program's backslash notation and native paths. On POSIX it swaps every
 * separator character; on Windows both directions return their input unchanged.
 */
#include "platform/NativePath.h"

namespace cq {

#ifdef Q_OS_WIN
QString ToNativePath(const QString &notation)
{
    return notation;
}
QString FromNativePath(const QString &native)
{
    return native;
}
QChar NativeSeparator()
{
    return QLatin1Char('\\');
}
#else
QString ToNativePath(const QString &notation)
{
    QString out = notation;
    // A backslash that is part of a POSIX file name is turned into '/' as well.
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

QString FromNativePath(const QString &native)
{
    QString out = native;
    out.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return out;
}

QChar NativeSeparator()
{
    return QLatin1Char('/');
}
#endif

} // namespace cq
