#pragma once

namespace cq {

// Whether the window can be shown at all: on a desktop system a display
// server must be named (DISPLAY or WAYLAND_DISPLAY) unless a window-system
// plugin was chosen by hand (QT_QPA_PLATFORM, e.g. "offscreen"). Without one,
// Qt would end the program with an abort; the caller says so in one line.
bool DisplayAvailable();

} // namespace cq
