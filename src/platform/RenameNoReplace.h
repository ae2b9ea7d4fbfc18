#pragma once

#include <QString>

namespace cq {

// Renames (moves within one file system) a file or folder and never replaces
// an existing target: every rename of the program goes through here. A rename
// that changes only the letter case of a name on a file system that ignores
// case (the target "exists" as the source itself) works as expected.
// While a run's anchor is installed (TreeAnchor.h) both paths are resolved
// beneath it and a link on the way makes the rename fail.
// Native paths. On failure returns false and fills *error when given.
bool RenameNoReplace(const QString &from, const QString &to, QString *error = nullptr);

// The same for file systems without an atomic no-replace rename: a file is
// hard-linked to the new name and its old name removed (the link fails on an
// existing target); a folder, or a file where hard links are not supported,
// is renamed after checking that the target is free. RenameNoReplace falls
// back to this by itself; callable directly so that it can be checked on
// any file system.
bool RenameNoReplaceWithoutFlag(const QString &from, const QString &to, QString *error = nullptr);

// The same with the target outside the run's anchor (TreeAnchor.h): the
// trash. The source is still resolved beneath the anchor.
bool RenameNoReplaceOutOfTree(const QString &from, const QString &to, QString *error = nullptr);
// The way back: the source outside the anchor (an entry in the trash), the
// target resolved beneath it.
bool RenameNoReplaceIntoTree(const QString &from, const QString &to, QString *error = nullptr);

// True when the last failed RenameNoReplace of this thread failed because
// source and target lie on different file systems (a copy is needed).
bool LastRenameCrossedDevices();

} // namespace cq
