#pragma once
// Deleting files and folders: into the desktop's trash (the recycle bin), or
// for good. A folder goes as a whole; symbolic links inside it are removed as
// links and the files they lead to are never touched.

#include <QString>

namespace cq {

// Moves the file, folder or link into the freedesktop.org trash:
// $XDG_DATA_HOME/Trash for the home volume, the volume's
// .Trash/$uid or .Trash-$uid otherwise, with a .trashinfo record (percent
// encoded original path, deletion date). An entry already in the trash is
// never overwritten; a clash takes a numbered name. Nothing is deleted when
// the item cannot be trashed.
bool MoveToTrash(const QString &nativePath, QString *error = nullptr);

// Removes a file or link, or a folder with everything in it, for good.
// true only when the path is gone afterwards.
bool DeleteForGood(const QString &nativePath, QString *error = nullptr);

// Where MoveToTrash puts items of the home volume ($XDG_DATA_HOME/Trash, by
// default ~/.local/share/Trash).
QString HomeTrashFolder();

// The .trashinfo record of an entry in a trash's files/:
// <trash>/info/<entry's name>.trashinfo.
QString TrashInfoPathOf(const QString &entryInFiles);

// The path as a .trashinfo Path value: bytes outside the unreserved set
// (letters, digits, - . _ ~) and '/' are written as %XX.
QByteArray EncodeTrashPath(const QByteArray &path);

} // namespace cq
