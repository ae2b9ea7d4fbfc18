#include "core/OperationFrame.h"

#include "core/Frontend.h"
#include "platform/ProgramFolder.h"
#include "platform/UnreadableNames.h"

#include <QDir>

#include <algorithm>

namespace cq {

void OperationState::requestStop()
{
    stopRequested_ = true;
    busy_ = false;
}

OperationFrame::OperationFrame(OperationState &state, Frontend &frontend, const QString &operation)
    : state_(state), frontend_(frontend), outermost_(state.depth_ == 0)
{
    ++state_.depth_;
    if (!outermost_)
        return;
    // Notes left by listings outside any operation are old news; the
    // operation's own listings note what it meets.
    TakeUnreadableNames();
    state_.busy_ = true;
    state_.stopRequested_ = false;
    state_.percent_ = 0;
    state_.operationText_ = operation;
    frontend_.progressSet(0);
    frontend_.progressOpen(operation);
}

OperationFrame::~OperationFrame()
{
    --state_.depth_;
    const QString home = ProgramFolder();
    if (!home.isEmpty())
        QDir::setCurrent(home);
    if (!outermost_)
        return;
    // The end steps must not throw out of a destructor: a front end that
    // fails here loses the progress window, never the busy flag's reset.
    try {
        frontend_.progressClose();
    } catch (...) { }
    state_.operationText_ = QStringLiteral("...");
    state_.busy_ = false;
    try {
        reportUnreadableNames();
    } catch (...) { }
}

void OperationFrame::reportUnreadableNames()
{
    QList<QByteArray> fresh;
    for (const QByteArray &path : TakeUnreadableNames()) {
        if (!state_.reportedUnreadable_.contains(path)) {
            state_.reportedUnreadable_.insert(path);
            fresh.append(path);
        }
    }
    if (!fresh.isEmpty())
        frontend_.message(CaptionAttention(), UnreadableNamesText(fresh), MessageIcon::Warning);
}

void OperationFrame::setPercent(int percent)
{
    state_.percent_ = std::clamp(percent, 0, 100);
    frontend_.progressSet(state_.percent_);
}

void OperationFrame::processEvents()
{
    frontend_.processEvents();
}

} // namespace cq
