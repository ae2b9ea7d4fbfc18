#pragma once
// Starting other programs: the desktop's handler for a folder or document,
// or a program with an argument list. Nothing here waits for the program.

#include <QString>
#include <QStringList>

namespace cq {

// Opens a folder or document (native path) with the desktop's handler.
bool OpenWithDesktop(const QString &nativePath);

// Starts program detached with the given arguments, each passed as it is
// (no shell, no quoting). workingFolder empty: the current folder.
bool StartDetached(const QString &program, const QStringList &arguments,
                   const QString &workingFolder = QString(), qint64 *pid = nullptr);

} // namespace cq
