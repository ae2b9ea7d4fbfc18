#pragma once
// The Tagger scan: fills the album table (Tagger layout) with the tag values
// the tag writer will write, and marks in yellow what is missing or mixed.

#include "scan/ScanCommand.h"

namespace cq {

// The Scan command in Tagger mode over startFolder (a native path the window
// has checked): the question when the table holds results, then the scan.
ScanResult RunTaggerScan(const SettingsModel &settings, const QString &startFolder,
                         AlbumTable &table, Frontend &frontend, OperationState &state);

} // namespace cq
