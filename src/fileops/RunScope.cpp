/*
 * Holds per-thread run state: only the outermost RunScope on a thread anchors changes beneath the
 * start folder and may install a journal. It installs one when no recorder is active and appends
 * are supported, after checking that the journal folder can be written. If the check fails it
 * keeps an error text, which Refuse shows before returning a failed Outcome. Nested scopes change
 * nothing.
 */
#include "fileops/RunScope.h"

#include "core/Frontend.h"
#include "fileops/RunJournal.h"
#include "platform/AppendFile.h"
#include "platform/ChangeJournal.h"
#include "platform/TreeAnchor.h"

#include <QDir>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace cq {

namespace {

// Per thread, the outermost live scope; nested scopes read it to know they are inner.
thread_local const RunScope *t_runScope = nullptr;

} // namespace

QString JournalFolderText(const QString &folder, const QString &reason)
{
    return QStringLiteral("Папка журнала %1: %2").arg(folder, reason);
}

bool JournalFolderWritable(const QString &folder, QString *reason)
{
    std::error_code error;
    // With an error_code this overload does not throw, and a folder that already exists is no
    // error.
    std::filesystem::create_directories(std::filesystem::path(folder.toStdU16String()), error);
    if (error) {
        *reason = QString::fromLocal8Bit(error.message());
        return false;
    }
    // XXXXXX becomes a unique name; the probe is removed when it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".probe-XXXXXX")));
    if (!probe.open() || probe.write("\n") != 1 || !probe.flush()) {
        *reason = probe.errorString();
        return false;
    }
    return true;
}

RunScope::RunScope(const QString &command, const QString &startFolder) : m_outer(t_runScope)
{
    // A nested scope leaves t_runScope and everything else to the outer one.
    if (m_outer)
        return;
    t_runScope = this;
    // Every change of the run is resolved beneath the start folder.
    m_anchor = std::make_unique<AnchorScope>(startFolder);
    // Where the system keeps no journal, or one is kept already (a scan's
    // inside a command that records its own), the changes go there.
    if (ActiveRecorder() || !AppendFile::Supported())
        return;
    const QString folder = JournalFolder();
    QString reason;
    // On failure the anchor stays and m_error is set; in every other case m_error stays empty.
    if (!JournalFolderWritable(folder, &reason)) {
        m_error = JournalFolderText(folder, reason);
        return;
    }
    m_journal = std::make_unique<RunJournal>(command, startFolder);
    m_recording = std::make_unique<JournalScope>(m_journal.get());
}

RunScope::~RunScope()
{
    // Recording is uninstalled before the journal is destroyed, and both go before the anchor.
    m_recording.reset();
    m_journal.reset();
    m_anchor.reset();
    // Only the outermost scope clears the thread's pointer.
    if (!m_outer)
        t_runScope = nullptr;
}

Outcome RefuseWithoutJournal(Frontend &frontend, const QString &error)
{
    frontend.Message(CaptionAttention(),
                     QStringLiteral("Нельзя вести журнал операций, ничего не изменено.\r\n")
                         + error,
                     MessageIcon::Warning);
    // One failure is counted against the refused command.
    Outcome outcome = Outcome::Of(Outcome::Failed);
    outcome.failed = 1;
    return outcome;
}

Outcome RunScope::Refuse(Frontend &frontend) const
{
    return RefuseWithoutJournal(frontend, m_error);
}

} // namespace cq
