/*
 * Keeps two pieces of per-thread state: the recorder in force and a count of open quiet scopes.
 * JournalScope and JournalQuiet change them for their lifetime. Each JournalEntry factory asks
 * Taking() whether a change made now is recorded; if so, it passes the intent to that recorder and
 * keeps the number it returns. Done() later reports that number back.
 */
#include "platform/ChangeJournal.h"

namespace cq {

namespace {

thread_local ChangeRecorder *t_recorder = nullptr;
thread_local int t_quiet = 0;

// The recorder that takes a change now: none while a quiet scope holds.
ChangeRecorder *Taking()
{
    // A quiet scope hides the recorder without uninstalling it, so ActiveRecorder() still returns
    // it while JournalRecording() is false.
    return t_quiet > 0 ? nullptr : t_recorder;
}

// Kept apart from the recorder's -1 failure value, so Ok() stays true when nothing was recorded
// and Done() skips it.
constexpr int kNotRecorded = -2;

} // namespace

JournalScope::JournalScope(ChangeRecorder *recorder) : m_previous(t_recorder)
{
    // The previous recorder is saved in the initializer before the overwrite. Scopes must
    // therefore end in reverse order of creation to restore the right one.
    t_recorder = recorder;
}

JournalScope::~JournalScope()
{
    t_recorder = m_previous;
}

ChangeRecorder *ActiveRecorder()
{
    return t_recorder;
}

bool JournalRecording()
{
    return Taking() != nullptr;
}

JournalQuiet::JournalQuiet()
{
    // A counter rather than a flag, so quiet scopes nest: an inner JournalQuiet ending leaves the
    // outer one in force.
    ++t_quiet;
}

JournalQuiet::~JournalQuiet()
{
    --t_quiet;
}

template<typename Call> JournalEntry JournalEntry::Take(Call call)
{
    ChangeRecorder *recorder = Taking();
    // Example: a recorder returning 7 gives m_change 7; one returning -1 makes Ok() false; with no
    // recorder or while quiet, m_change is -2.
    return JournalEntry(recorder ? call(*recorder) : kNotRecorded);
}

JournalEntry JournalEntry::Renamed(const QString &from, const QString &to)
{
    return Take([&](ChangeRecorder &r) { return r.Renamed(from, to); });
}

JournalEntry JournalEntry::FolderMade(const QString &path)
{
    return Take([&](ChangeRecorder &r) { return r.FolderMade(path); });
}

JournalEntry JournalEntry::FolderRemoved(const QString &path)
{
    return Take([&](ChangeRecorder &r) { return r.FolderRemoved(path); });
}

JournalEntry JournalEntry::Trashed(const QString &path, const QString &trashFile,
                                   const QString &infoFile)
{
    return Take([&](ChangeRecorder &r) { return r.Trashed(path, trashFile, infoFile); });
}

JournalEntry JournalEntry::DeletedForGood(const QString &path)
{
    return Take([&](ChangeRecorder &r) { return r.DeletedForGood(path); });
}

JournalEntry JournalEntry::Rewritten(const QString &path)
{
    return Take([&](ChangeRecorder &r) { return r.Rewritten(path); });
}

JournalEntry JournalEntry::ContentChanged(const QString &path, qint64 oldSize, qint64 newSize,
                                          const std::vector<ContentSplice> &splices)
{
    return Take(
        [&](ChangeRecorder &r) { return r.ContentChanged(path, oldSize, newSize, splices); });
}

JournalEntry JournalEntry::FileMade(const QString &path, qint64 size, const QString &md5)
{
    return Take([&](ChangeRecorder &r) { return r.FileMade(path, size, md5); });
}

JournalEntry JournalEntry::ModeChanged(const QString &path, unsigned oldMode, unsigned newMode)
{
    return Take([&](ChangeRecorder &r) { return r.ModeChanged(path, oldMode, newMode); });
}

// Uses t_recorder rather than Taking(), so a quiet scope opened after the intent does not swallow
// its Done. Both -1 and -2 are skipped.
void JournalEntry::Done()
{
    // The recorder that took the intent is still in force: entries live
    // within one helper call.
    if (m_change >= 0 && t_recorder)
        t_recorder->Done(m_change);
}

QString JournalFailureText(const QString &path)
{
    return QStringLiteral("cannot record the change of %1 in the run's journal").arg(path);
}

} // namespace cq
