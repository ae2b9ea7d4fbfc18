#pragma once
// Taking back a run from its journal (RunJournal.h): its changes undone last
// first, each through the same helpers that made them and only where the
// files are still as the run left them. Nothing is forced: an entry that is
// no longer where the run put it (a moved one is known by its identity, so
// an edit of its content does not matter), content changed since, or an old
// name taken now is left as it is and reported. The undo is a run of its own
// with a journal, so it can be undone in turn (redo).
//
// The undo works beneath the very folder the run worked in: the start folder
// as its identity was recorded (reached by its resolved path or through the
// link the user gave), or, for a run that renamed the start folder itself,
// the folder that holds it. A folder swapped or gone refuses the undo.
//
// Before the first change the whole undo is planned: when a moved entry
// could not go back (its old name taken, another entry in its place), the
// moves stay as the run left them, so that no album is split between its
// old and new place, and the reasons are reported.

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
    int run = 0;     // the run taken back
    QString command; // its command and start folder
    QString folder;
    std::vector<UndoStep> steps; // in the order they were undone (or would be)
};

struct UndoRequest
{
    int number = 0;        // the run of history to take back; 0: the next one
    bool redo = false;     // with no number: take back the newest undo instead
    bool dryRun = false;   // list the steps with the status each would get
    QString journalFolder; // where the journals are (JournalFolder() when empty)
};

// Statuses of the steps.
QString UndoDoneStatus();    // "Отменено"
QString UndoNotMadeStatus(); // "Не было сделано": the run never made it
QString UndoSkippedStatus(const QString &reason); // "Пропущено: <reason>"

// The run an undo without a number takes back: the newest one that is no
// undo itself and not wholly undone yet; 0 when there is none.
int NewestRunToUndo(const std::vector<JournalRun> &runs);
// The run a redo takes back: the newest undo of such a run not taken back.
int NewestRunToRedo(const std::vector<JournalRun> &runs);

// The run's command as the user knows it ("Переименование", "Отмена операции 3").
QString RunCaption(const JournalRun &run);

// Takes back a run after asking (a dry run asks nothing and changes
// nothing). done: changes undone; failed: changes skipped. NothingToDo when
// there is no such run, Refused when it is undone already or its folder is
// gone or another one now.
Outcome UndoRun(OperationState &state, Frontend &frontend, const UndoRequest &request,
                UndoReport *report);

// The message a finished undo shows: how many changes were undone and
// skipped, and the skipped ones with their reasons.
QString UndoResultText(const UndoReport &report, const Outcome &outcome);

} // namespace cq
