#include "platform/ChangeJournal.h"

namespace cq {

namespace {

thread_local ChangeRecorder *t_recorder = nullptr;
thread_local int t_quiet = 0;

// The recorder that takes a change now: none while a quiet scope holds.
ChangeRecorder *Taking()
{
    return t_quiet > 0 ? nullptr : t_recorder;
}

constexpr int kNotRecorded = -2;

} // namespace

JournalScope::JournalScope(ChangeRecorder *recorder) : m_previous(t_recorder)
{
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

JournalQuiet::JournalQuiet()
{
    ++t_quiet;
}

JournalQuiet::~JournalQuiet()
{
    --t_quiet;
}

JournalEntry JournalEntry::Renamed(const QString &from, const QString &to)
{
    ChangeRecorder *recorder = Taking();
    return JournalEntry(recorder ? recorder->Renamed(from, to) : kNotRecorded);
}

JournalEntry JournalEntry::FolderMade(const QString &path)
{
    ChangeRecorder *recorder = Taking();
    return JournalEntry(recorder ? recorder->FolderMade(path) : kNotRecorded);
}

JournalEntry JournalEntry::FolderRemoved(const QString &path)
{
    ChangeRecorder *recorder = Taking();
    return JournalEntry(recorder ? recorder->FolderRemoved(path) : kNotRecorded);
}

JournalEntry JournalEntry::Trashed(const QString &path, const QString &trashFile,
                                   const QString &infoFile)
{
    ChangeRecorder *recorder = Taking();
    return JournalEntry(recorder ? recorder->Trashed(path, trashFile, infoFile) : kNotRecorded);
}

JournalEntry JournalEntry::DeletedForGood(const QString &path)
{
    ChangeRecorder *recorder = Taking();
    return JournalEntry(recorder ? recorder->DeletedForGood(path) : kNotRecorded);
}

JournalEntry JournalEntry::Rewritten(const QString &path)
{
    ChangeRecorder *recorder = Taking();
    return JournalEntry(recorder ? recorder->Rewritten(path) : kNotRecorded);
}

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
