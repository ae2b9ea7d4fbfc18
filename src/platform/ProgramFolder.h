#pragma once

#include <QString>

namespace cq {

// Folder of the running executable as a native path, without a trailing
// separator. Settings, list files, help and the tester live beside it.
QString ProgramFolder();

} // namespace cq
