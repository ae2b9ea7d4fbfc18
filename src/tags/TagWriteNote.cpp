#include "tags/TagWriteNote.h"

namespace cq {

namespace {
// Tags are written on one thread at a time; each thread keeps its own note.
thread_local QString g_failure;
} // namespace

void NoteTagWriteFailure(const QString &reason)
{
    if (g_failure.isEmpty())
        g_failure = reason;
}

QString TakeTagWriteFailure()
{
    QString reason;
    reason.swap(g_failure);
    return reason;
}

} // namespace cq
