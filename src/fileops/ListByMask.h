#pragma once
// Listing the entries of a folder by a wildcard mask, in the file system's
// enumeration order.

#include "naming/WildcardMask.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace cq {

// Appends to *result the full native path of every entry of folder (files and
// folders of every attribute, "." and ".." never) whose name matches mask.
// With recursive, each sub-folder is entered right after it is met, depth
// first, so a folder's own matches may be split by the listing of a
// sub-folder; a sub-folder whose own name matches is listed too. Symbolic
// links to folders are listed by their name but not entered. An empty or
// unreadable folder adds nothing. keepGoing, when given, is called after each
// folder is listed (it lets pending events run); false ends the listing.
void ListByMask(const QString &mask, const QString &folder, bool recursive, QStringList *result,
                const std::function<bool()> &keepGoing = {});

// The files (not folders) of ListByMask over folder whose names match one of
// the masks, full paths sorted case-insensitively in the user's collation
// order.
QStringList ListFilesByMasksSorted(const QStringList &masks, const QString &folder, bool recursive);

} // namespace cq
