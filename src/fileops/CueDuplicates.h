#pragma once
// Deleting duplicate CUE sheets: sheets of one folder that equal the folder's
// first sheet line by line, apart from FILE lines and letter case.

#include <QString>
#include <QStringList>

#include <functional>

namespace cq {

// The sheet is a duplicate of the reference: the same number of lines, and
// every pair of lines at the same index in which neither line holds
// «file "» (any letter case) is equal case-blind. Two sheets in which no pair
// was compared at all (both empty, or every line a FILE line) are not
// duplicates: nothing is deleted that was not compared.
bool IsDuplicateCue(const QStringList &reference, const QStringList &sheet);

// The sheets of a folder in the order the duplicate pass takes them: files
// matching "*.cue", ordered case-blind by name with the wav sheets
// ("..._wav.cue") last (the first one is the reference that is always kept).
QStringList FolderCueSheets(const QString &folder);

// Asked with the path of a sheet found to be a duplicate, just before it is
// deleted; false keeps it. Empty: every duplicate is deleted.
using MayDeleteCue = std::function<bool(const QString &nativePath)>;

// Deletes the duplicates of the folder that holds the sheet at nativePath.
// Nothing happens when that sheet does not exist or the folder holds fewer
// than two sheets. Returns the number of sheets deleted.
int DeleteDuplicateCues(const QString &nativePath, const MayDeleteCue &mayDelete = {});

// Runs DeleteDuplicateCues for every folder under start that holds a sheet.
// keepGoing is called after each folder the listing reads and after each
// sheet of it (it lets pending events run); returning false ends the pass. Returns the number of sheets deleted.
int DeleteDuplicateCuesInTree(const QString &start, const std::function<bool()> &keepGoing = {},
                              const MayDeleteCue &mayDelete = {});

} // namespace cq
