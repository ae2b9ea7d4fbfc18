#pragma once
// The program writes names, templates and masks with the backslash as the
// folder-level separator on every platform; the file system wants native
// paths. These two functions are the one place where the two meet.

#include <QString>

namespace cq {

// Program notation -> native path (backslash -> '/' on POSIX; unchanged on Windows).
QString ToNativePath(const QString &notation);
// Native path -> program notation ('/' -> backslash on POSIX; unchanged on Windows).
QString FromNativePath(const QString &native);

// The native folder-level separator ('/' on POSIX, '\\' on Windows).
QChar NativeSeparator();

} // namespace cq
