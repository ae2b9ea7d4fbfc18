#pragma once
// "Open with CQ_Quillon" in the desktop's folder menu: a desktop entry in the
// user's applications folder that starts this program with a folder, offered
// for folders through the user's mimeapps.list ("Added Associations"). Add
// writes it (replacing an older one in one step), Remove deletes it and its
// association again.
//
// The entry must never become what opens a folder (gio open, xdg-open, a
// double click on the desktop). So it declares no MimeType of its own, which
// the MIME caches and xdg-mime's fallback would take as a handler, and never
// names itself a default. An added association alone still wins with GIO
// when no default for folders is installed anywhere: then the folder handler
// in force before (found as GIO finds it) is added to the user's defaults for
// folders, after whatever is named there and not installed, under a comment
// line that marks it as added by the entry; Remove takes it away again. Where
// nothing handles folders at all, no association is written.

#include <QString>

namespace cq {

// The entry's full path (native) in the user's applications folder.
QString FolderEntryPath();
// The entry's text for a program (native path).
QString FolderEntryText(const QString &programPath);
// The user's mimeapps.list (native path) that Add and Remove edit.
QString FolderAssociationListPath();
bool AddFolderEntry(const QString &programPath);
// true when the entry and its association are gone (also when there were none).
bool RemoveFolderEntry();

} // namespace cq
