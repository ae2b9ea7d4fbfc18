#pragma once

#include <QString>

namespace cq {

// Copies a file's contents, permission bits and modification time to dst
// (native paths). The copy is written beside dst under a temporary name and
// renamed into place, so dst is either the old file or the whole copy.
// With replace an existing dst is replaced; without it an existing dst is
// never touched and the copy fails.
bool CopyFileTo(const QString &src, const QString &dst, bool replace, QString *error = nullptr);

// Moves a file to dst without ever replacing an existing dst: a rename when
// both lie on one file system, else a copy followed by the removal of src.
bool MoveFileNoReplace(const QString &src, const QString &dst, QString *error = nullptr);

} // namespace cq
