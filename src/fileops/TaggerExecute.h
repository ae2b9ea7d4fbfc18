#pragma once
// The Tagger's Execute: the field values of every ticked track row written
// into the row's file in the selected mode, with a status per row, the
// progress window, the stop request and the closing summary. It lives above
// the tag writers and the CUE sheet lines, which it dispatches between by the
// file's extension.

#include "core/RowRules.h"
#include "core/Operation.h"
#include "tags/TagWriters.h"

#include <QString>

namespace cq {

class AlbumTable;
class Frontend;
class OperationState;

// Statuses and status colours written by the run: core/RowRules.h.

// Whether a row's file is left out of a run for its type: ".wav" and ".wma"
// always, ".cue" unless CUE sheets are written.
bool SkippedForType(const QString &path, const TaggerWriteOptions &options);

// One row's file in mode: CUE sheets through their lines, audio files
// through the tag writers. False when nothing could be written, and then
// *reason (when given) says why.
bool WriteRowTags(TaggerWriteMode mode, const QString &path, const TaggerFields &fields,
                  const TaggerWriteOptions &options, QString *reason = nullptr);

// The row's values (Tagger layout); an empty field cell that the scan had
// filled counts as emptied by the user.
TaggerFields RowFields(const AlbumTable &table, int row);

// The Execute command in Tagger mode.
struct TaggerExecuteOptions
{
    QString startFolder; // the start folder box's text
    TaggerWriteMode mode = TaggerWriteMode::Full;
    TaggerWriteOptions write;
};

// Writes every ticked track row whose file exists; a written row is
// unticked with "Tagged!", a failed one unticked with "Error!", the reason
// as the note of its Status cell, and the run goes on. Rows skipped for their type or whose file is gone keep their tick
// and get no status. Ends with the summary message. done counts the files
// tagged, failed those that could not be; Stopped when the stop request
// came before the last row.
Outcome WriteCheckedTags(OperationContext &context, const TaggerExecuteOptions &options);

// NothingToDo on an empty table (the front end offers the scan); else asks
// before writing, refuses on a CD volume, then writes.
Outcome RunTaggerExecute(OperationContext &context, const TaggerExecuteOptions &options);

// Offered when Execute finds an empty table (caption "Запрос", OK / Cancel,
// the information icon); OK runs the Scan command.
QString TaggerScanFirstText();

} // namespace cq
