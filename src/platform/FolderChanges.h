#pragma once
// The small changes of folders and files that the operations make: create a
// folder, remove an empty one, remove a file. Each goes through the anchor of
// the run when one is installed (TreeAnchor.h), so none of them can reach
// outside the start folder or through a link. Native paths.

#include <QString>

namespace cq {

// Creates one folder; false when it exists already (as anything) or cannot be made.
bool MakeFolder(const QString &nativePath, QString *error = nullptr);
// Creates the folder with every missing level; true when it is a real folder
// afterwards. A level that exists as a link or a file makes it fail.
bool MakeFolderPath(const QString &nativePath, QString *error = nullptr);
// Removes the folder when it is empty; false otherwise (never removes anything in it).
bool RemoveFolderIfEmpty(const QString &nativePath);
// Removes a file or a link (the link itself); never a folder.
bool RemoveFile(const QString &nativePath, QString *error = nullptr);

} // namespace cq
