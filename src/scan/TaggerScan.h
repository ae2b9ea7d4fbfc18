#pragma once
// The Tagger scan: fills the album table (Tagger layout) with the tag values
// the tag writer will write, and marks in yellow what is missing or mixed.

#include "core/Operation.h"
#include "scan/ScanCommand.h"

namespace cq {

struct TaggerScanOptions : ScanFieldOptions
{ };

// The Scan command in Tagger mode over options.startFolder: the question
// when the table holds results (Declined on No), then the scan. done counts
// the album folders found.
Outcome RunTaggerScan(OperationContext &context, const TaggerScanOptions &options);

} // namespace cq
