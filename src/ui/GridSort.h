#pragma once
// Sorting the rows of a node-less table (the Cleaner's file list) by one
// column, as a click on a column caption does. Rows move whole: texts,
// backgrounds, check boxes and icons. Numbers sort by value, other texts
// case-blind through the program's case table; equal rows keep their order.

#include "core/AlbumTable.h"

namespace cq {

// Compares two cell texts as the caption sort does: -1, 0 or 1.
int CompareCellTexts(const QString &a, const QString &b);

// Sorts rows 1 .. last. Refused (false) on an empty table and on a table
// with album nodes.
bool SortRowsByColumn(AlbumTable &table, int column, bool ascending);

} // namespace cq
