/*
 * Runs the start and end steps of a frame on the shared OperationState. The constructor raises the
 * depth, and only the frame that found it at 0 resets the busy flag, the stop request, the percent
 * and the text, and opens the progress window. The destructor lowers the depth and restores the
 * working folder for every frame. Only the outermost frame closes the window, clears busy and
 * reports unreadable names and folders, each path once per run through the state's told sets.
 */
#include "core/OperationFrame.h"

#include "core/Frontend.h"
#include "platform/ProgramFolder.h"
#include "platform/UnreadableNames.h"
#include "platform/UnreadablePaths.h"

#include <QDir>

#include <algorithm>

namespace cq {

void OperationState::RequestStop()
{
    // Clearing busy here makes the window take events again at once, while m_depth is left alone,
    // so Running() still holds until the frame's destructor runs.
    m_stopRequested = true;
    m_busy = false;
}

// m_outermost is read before the increment below, so the first frame sees depth 0 and a nested one
// sees 1 or more.
OperationFrame::OperationFrame(OperationState &state, Frontend &frontend, const QString &operation)
    : m_state(state), m_frontend(frontend), m_outermost(state.m_depth == 0)
{
    ++m_state.m_depth;
    if (!m_outermost)
        return;
    // Notes left by listings outside any operation are old news; the
    // operation's own listings note what it meets.
    TakeUnreadableNames();
    // The lists the take calls return are dropped, which empties them, so the report at the end
    // holds only what this operation's listings meet.
    TakeUnreadableFolders();
    m_state.m_busy = true;
    m_state.m_stopRequested = false;
    m_state.m_percent = 0;
    m_state.m_operationText = operation;
    m_frontend.ProgressSet(0);
    m_frontend.ProgressOpen(operation);
}

OperationFrame::~OperationFrame()
{
    // The decrement comes before the early return, so inner frames keep the depth in step too; the
    // folder reset runs for inner frames as well, but only when ProgramFolder is not empty.
    --m_state.m_depth;
    const QString home = ProgramFolder();
    if (!home.isEmpty())
        QDir::setCurrent(home);
    if (!m_outermost)
        return;
    // The end steps must not throw out of a destructor: a front end that
    // fails here loses the progress window, never the busy flag's reset.
    try {
        m_frontend.ProgressClose();
    } catch (...) { }
    // "..." is the text OperationText reports while nothing runs.
    m_state.m_operationText = QStringLiteral("...");
    m_state.m_busy = false;
    try {
        ReportUnreadableNames();
    } catch (...) { }
    try {
        m_state.TellUnreadableFolders(m_frontend);
    } catch (...) { }
}

void OperationState::TellUnreadableFolders(Frontend &frontend)
{
    QList<UnreadablePath> fresh;
    // Folders are told at most once per path until StartRun clears m_toldFolders, however many
    // operations report them.
    for (const UnreadablePath &folder : TakeUnreadableFolders()) {
        if (!m_toldFolders.contains(folder.path)) {
            m_toldFolders.insert(folder.path);
            fresh.append(folder);
        }
    }
    if (!fresh.isEmpty())
        frontend.ReportUnreadableFolders(fresh);
}

void OperationFrame::ReportUnreadableNames()
{
    QList<QByteArray> fresh;
    // Names are matched by their raw bytes, so two paths that differ only in bytes count as
    // separate entries.
    for (const QByteArray &path : TakeUnreadableNames()) {
        if (!m_state.m_reportedUnreadable.contains(path)) {
            m_state.m_reportedUnreadable.insert(path);
            fresh.append(path);
        }
    }
    if (!fresh.isEmpty())
        m_frontend.Message(CaptionAttention(), UnreadableNamesText(fresh), MessageIcon::Warning);
}

void OperationFrame::SetPercent(int percent)
{
    // A value of 130 is stored as 100 and -5 as 0; Percent() returns this stored value.
    m_state.m_percent = std::clamp(percent, 0, 100);
    m_frontend.ProgressSet(m_state.m_percent);
}

void OperationFrame::SetProgress(int percent, int done, int total, const QString &item)
{
    SetPercent(percent);
    m_frontend.ProgressItem(done, total, QDir::toNativeSeparators(item));
}

void OperationFrame::ProcessEvents()
{
    m_frontend.ProcessEvents();
}

} // namespace cq
