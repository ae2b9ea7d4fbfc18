#pragma once
// "Open with CQ_Quillon" in the desktop's folder menu: a desktop entry for
// folders in the user's applications folder that starts this program with
// the folder. Add writes it (replacing an older one in one step), Remove
// deletes it.

#include <QString>

namespace cq {

// The entry's full path (native) in the user's applications folder.
QString FolderEntryPath();
// The entry's text for a program (native path).
QString FolderEntryText(const QString &programPath);
bool AddFolderEntry(const QString &programPath);
// true when the entry is gone (also when there was none).
bool RemoveFolderEntry();

} // namespace cq
