#pragma once
// The Renamer scan: fills the album table (Renamer layout) with the current
// and proposed new name of every album folder and file, the fields the names
// are built from, the name template used and whether a rename is needed.

#include "core/Operation.h"
#include "scan/ScanCommand.h"

namespace cq {

struct RenamerScanOptions : ScanFieldOptions
{
    QString albumTemplate, trackTemplate, imageTemplate; // name templates
    bool extLowCase = true;                              // extensions in lower case
    bool addPrefix = false;           // a CUE sheet's new name ends in "_" and its image type
    bool deleteDuplicateCues = false; // duplicate sheets deleted before the scan
    bool quietConflicts = false;      // the duplicate checks mark but tell nothing
};

// The Scan command in Renamer mode over options.startFolder: the question
// when the table holds results (Declined on No), the deletion of duplicate
// CUE sheets (not on a CD volume), the scan, then the duplicate checks with
// their messages. done counts the album folders found; the operation state's
// cueCount becomes the number of CUE sheets the scan saw.
Outcome RunRenamerScan(OperationContext &context, const RenamerScanOptions &options);

} // namespace cq
