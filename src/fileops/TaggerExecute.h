#pragma once
// The Tagger's Execute: the field values of every ticked track row written
// into the row's file in the selected mode, with a status per row, the
// progress window, the stop request and the closing summary. It lives above
// the tag writers and the CUE sheet lines, which it dispatches between by the
// file's extension.

#include "core/RowRules.h"
#include "tags/TagWriters.h"

#include <QString>

#include <functional>

namespace cq {

class AlbumTable;
class Frontend;
class OperationState;
struct SettingsModel;

// Statuses and status colours written by the run: core/RowRules.h.

// The Tagger tab's choices as the writers take them.
TaggerWriteOptions TaggerWriteOptionsFrom(const SettingsModel &settings);
TaggerWriteMode TaggerWriteModeFrom(const SettingsModel &settings);

// Whether a row's file is left out of a run for its type: ".wav" and ".wma"
// always, ".cue" unless CUE sheets are written.
bool SkippedForType(const QString &path, const TaggerWriteOptions &options);

// One row's file in mode: CUE sheets through their lines, audio files
// through the tag writers. False when nothing could be written.
bool WriteRowTags(TaggerWriteMode mode, const QString &path, const TaggerFields &fields,
                  const TaggerWriteOptions &options);

// The row's values (Tagger layout).
TaggerFields RowFields(const AlbumTable &table, int row);

struct TaggerRunSummary
{
    int tagged = 0;
    int failed = 0;
    bool stopped = false;
};

// Writes every ticked track row whose file exists; a written row is
// unticked with "Tagged!", a failed one unticked with "Error!" and the run
// goes on. Rows skipped for their type or whose file is gone keep their tick
// and get no status. Ends with the summary message.
TaggerRunSummary WriteCheckedTags(AlbumTable &table, TaggerWriteMode mode,
                                  const TaggerWriteOptions &options, OperationState &state,
                                  Frontend &frontend);

enum class TaggerExecuteResult {
    ScanOffered, // the table was empty; the scan ran when the user agreed
    Declined,    // the confirmation was cancelled
    Refused,     // the start folder lies on a CD volume
    Done,
};

// The Execute command in Tagger mode: offers a scan for an empty table (scan
// runs it), asks before writing, refuses on a CD volume, then writes.
TaggerExecuteResult TaggerExecuteCommand(const QString &startFolderText, AlbumTable &table,
                                         TaggerWriteMode mode, const TaggerWriteOptions &options,
                                         OperationState &state, Frontend &frontend,
                                         const std::function<void()> &scan,
                                         TaggerRunSummary *summary = nullptr);

} // namespace cq
