#pragma once
// The Renamer scan: fills the album table (Renamer layout) with the current
// and proposed new name of every album folder and file, the fields the names
// are built from, the name template used and whether a rename is needed.

#include "scan/ScanCommand.h"

namespace cq {

// The Scan command in Renamer mode over startFolder (a native path the
// window has checked): the question when the table holds results, the
// deletion of duplicate CUE sheets (DelDoubleCUEs, not on a CD volume), the
// scan, then the duplicate checks with their messages (unless
// DisableConflictMess). result.cueCount is the window's new CueCount.
ScanResult RunRenamerScan(const SettingsModel &settings, const QString &startFolder,
                          AlbumTable &table, Frontend &frontend, OperationState &state);

} // namespace cq
