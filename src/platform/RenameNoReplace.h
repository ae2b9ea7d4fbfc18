#pragma once

#include <QString>

namespace cq {

// Renames (moves within one file system) a file or folder and never replaces
// an existing target: every rename of the program goes through here. A rename
// that changes only the letter case of a name on a file system that ignores
// case (the target "exists" as the source itself) works as expected.
// Native paths. On failure returns false and fills *error when given.
bool RenameNoReplace(const QString &from, const QString &to, QString *error = nullptr);

// True when the last failed RenameNoReplace of this thread failed because
// source and target lie on different file systems (a copy is needed).
bool LastRenameCrossedDevices();

} // namespace cq
