#pragma once
// Why the current tag write failed, for the row's status and the command line.
// The format components and the file primitives note the cause where they
// refuse or fail; the Tagger takes the note when a write returns false.

#include <QString>

namespace cq {

// Notes why the current tag write fails; the first note after the last
// TakeTagWriteFailure wins, so the innermost cause is kept.
void NoteTagWriteFailure(const QString &reason);
// The note of the write that just failed (empty when none was made), cleared.
QString TakeTagWriteFailure();

} // namespace cq
