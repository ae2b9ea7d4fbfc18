#pragma once
// The scope of one run that changes the user's files: the anchor on its start
// folder (platform/TreeAnchor.h) and its journal (RunJournal.h), opened once
// by whoever starts the command. The executors a command calls open their
// own scope first thing; inside another run scope of the thread that one is
// part of the outer run and opens nothing.
//
// The journal is checked before the first change: when its folder cannot be
// written, the run must change nothing, and says once why (Refuse).

#include "core/Operation.h"

#include <QString>

#include <memory>

namespace cq {

class AnchorScope;
class Frontend;
class RunJournal;
class JournalScope;

class RunScope
{
public:
    RunScope(const QString &command, const QString &startFolder);
    ~RunScope();
    RunScope(const RunScope &) = delete;
    RunScope &operator=(const RunScope &) = delete;

    // false when the run's journal cannot be written: nothing may change.
    bool Ok() const { return m_error.isEmpty(); }
    // Why not ("Папка журнала <folder>: <reason>").
    const QString &Error() const { return m_error; }
    // Tells the user why the run changes nothing; the outcome to end with.
    Outcome Refuse(Frontend &frontend) const;

private:
    const RunScope *m_outer;
    std::unique_ptr<AnchorScope> m_anchor;
    std::unique_ptr<RunJournal> m_journal;
    std::unique_ptr<JournalScope> m_recording;
    QString m_error;
};

// Whether the journal folder takes a new file; false with the reason when not.
bool JournalFolderWritable(const QString &folder, QString *reason);
// "Папка журнала <folder>: <reason>".
QString JournalFolderText(const QString &folder, const QString &reason);
// Tells the user that a run changes nothing for want of a journal (error:
// "Папка журнала <folder>: <reason>"); the outcome to end with.
Outcome RefuseWithoutJournal(Frontend &frontend, const QString &error);

} // namespace cq
