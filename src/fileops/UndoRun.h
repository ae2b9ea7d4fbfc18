#pragma once
// Taking back a run from its journal (RunJournal.h): its changes undone last
// first, each through the same helpers that made them and only where the
// files are still as the run left them. Nothing is forced: a file that is no
// longer where the run put it, that was changed since (its size or time
// differ), or whose old name is taken now is left as it is and reported. The
// undo is a run of its own with a journal, so it can be undone in turn.

#include "core/Operation.h"

#include <QString>

#include <vector>

namespace cq {

class Frontend;
class OperationState;
struct JournalRun;

struct UndoStep
{
    QString kind; // the journal's kind of the change
    QString path;
    QString target;
    QString status; // one of the Undo*Status texts
};

struct UndoReport
{
    int run = 0;                 // the run taken back
    std::vector<UndoStep> steps; // in the order they were undone
};

// Statuses of the steps.
QString UndoDoneStatus();    // "Отменено"
QString UndoNotMadeStatus(); // "Не было сделано": the run never made it
QString UndoSkippedStatus(const QString &reason); // "Пропущено: <reason>"

// The run an undo without a number takes back: the newest one not undone
// yet; 0 when there is none.
int NewestRunToUndo(const std::vector<JournalRun> &runs);

// Takes back run `number` (0: NewestRunToUndo) after asking. done: changes
// undone; failed: changes skipped. NothingToDo when there is no such run,
// Refused when it is undone already or its start folder is gone.
// journalFolder: where the journals are (JournalFolder() when empty).
Outcome UndoRun(OperationState &state, Frontend &frontend, int number, UndoReport *report,
                const QString &journalFolder = QString());

} // namespace cq
