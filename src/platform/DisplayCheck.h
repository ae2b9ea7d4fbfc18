#pragma once
// Whether the window can be shown. Qt ends the program with an abort when it
// finds no window system to talk to; the two checks here turn that into one
// line of the caller's on standard error and exit status 2.

#include <QString>

namespace cq {

// On a desktop system a display server must be named (DISPLAY or
// WAYLAND_DISPLAY) unless a window-system plugin was chosen by hand
// (QT_QPA_PLATFORM, e.g. "offscreen").
bool DisplayAvailable();

// The settings that choose the window system, for a message:
// "DISPLAY=:55, WAYLAND_DISPLAY=wayland-1" (those that are set), control
// characters as "?".
QString WindowSystemSettings();

// A display may be named and still not answer (a server gone, a wrong
// number), or the plugin chosen may not start. While a guard lives, Qt's
// fatal end of the application object's start writes failureLine (one line,
// with its line feed) to standard error and exits with status 2 instead of
// aborting. Qt's other messages meanwhile are held back, and passed on when
// the guard ends, the start having succeeded; so a failed start shows
// nothing but the one line. Make the application object between the two.
class WindowSystemGuard
{
public:
    explicit WindowSystemGuard(const QString &failureLine);
    ~WindowSystemGuard();
    WindowSystemGuard(const WindowSystemGuard &) = delete;
    WindowSystemGuard &operator=(const WindowSystemGuard &) = delete;
};

} // namespace cq
