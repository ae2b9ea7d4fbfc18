#pragma once

#include <QString>

namespace cq {

// Folder of the running executable as a native path, without a trailing
// separator. Settings, list files, help and the tester live beside it.
QString ProgramFolder();

// The program's own state folder: $XDG_STATE_HOME/CQ_Quillon, by default
// ~/.local/state/CQ_Quillon (a native path; not created here). The journals
// of the runs live in it.
QString StateFolder();

} // namespace cq
