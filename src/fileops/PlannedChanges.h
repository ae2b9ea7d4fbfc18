#pragma once
// What an Execute would do, shown without doing it: each row the run would
// act on gets the status (and colour) the run sets when the row succeeds, or
// the refusal it would meet before touching a file. No file is read beyond
// its type and no file or folder changes. The command line's --dry-run
// prints the table after this.
//
// The prediction covers what can be known beforehand: a rename whose target
// is taken or a file that turns out unwritable fails only in the real run.

#include "core/Operation.h"

#include <QString>

namespace cq {

class AlbumTable;
struct TaggerWriteOptions;

// done: rows that would change; refused: rows the run would refuse.
// A rename first finishes what an interrupted run left beneath startFolder
// (InterruptedRename.h): done counts those moves as well, failed the
// temporaries that would stay where they are.
Outcome MarkPlannedRenames(AlbumTable &table, const QString &startFolder = QString());
Outcome MarkPlannedTagWrites(AlbumTable &table, const TaggerWriteOptions &options);
Outcome MarkPlannedDeletions(AlbumTable &table);

} // namespace cq
