#pragma once
// Starting other programs: the desktop's handler for a folder or document,
// or a program with an argument list. Nothing here waits for the program.

#include <QString>
#include <QStringList>

namespace cq {

// Opens a folder or document (native path) with the desktop's handler.
// False when no way to open it could be started.
bool OpenWithDesktop(const QString &nativePath);

// Whether the desktop names a program for documents of mimeType (such as
// "text/html"). On the free desktops that is what "xdg-mime query default"
// answers: without one, xdg-open falls back to whatever takes the type's
// parent (a text editor for an HTML page) or to nothing. False when xdg-mime
// is missing, fails or names nothing; Windows and macOS always have one.
bool DesktopKnowsHandlerFor(const QString &mimeType);

// Starts program detached with the given arguments, each passed as it is
// (no shell, no quoting). workingFolder empty: the current folder.
bool StartDetached(const QString &program, const QStringList &arguments,
                   const QString &workingFolder = QString(), qint64 *pid = nullptr);

} // namespace cq
