#pragma once
// The frame of every long operation: the busy flag, the stop request, the
// progress window with its operation text and percent, and the working folder
// set back to the program's folder at the end.
//
// OperationState is the state the window holds (one per program); an
// OperationFrame is a scope over one run of an operation:
//
//     OperationFrame frame(state, frontend, QStringLiteral("Сканирование альбомов..."));
//     for (int i = 0; i < albums.size(); ++i) {
//         if (frame.stopRequested())
//             break;
//         ...
//         frame.setPercent(Percent(albums.size(), i));
//         frame.processEvents();
//     }
//
// The end steps run in the destructor, so an early return or an exception
// still closes the progress window, clears the busy flag and resets the
// working folder. Frames nest: an inner frame (a search inside a scan) leaves
// the busy flag, the stop request and the progress window to the outermost.
// The outermost frame also tells the user, in one message at its end, of the
// entries its listings left out because their names are not valid UTF-8.

#include <QByteArray>
#include <QSet>
#include <QString>

namespace cq {

class Frontend;

class OperationState
{
public:
    // Set while an operation runs; the window ignores table events and
    // keyboard commands and refuses to close while it is set.
    bool busy() const { return busy_; }
    // Set when the progress window is closed; operations test it before each item.
    bool stopRequested() const { return stopRequested_; }
    // An operation is still on the stack. Unlike busy(), a stop request does
    // not clear it: the window starts no second operation while it holds.
    bool running() const { return depth_ > 0; }
    // The progress window's operation text ("..." when none runs) and percent.
    QString operationText() const { return operationText_; }
    int percent() const { return percent_; }

    // What closing the progress window does: sets the stop request and clears
    // the busy flag. The operation ends at its next test.
    void requestStop();

    // A new run of the user's starts: the names that cannot be read
    // (platform/UnreadableNames.h) are told again. Within one run each such
    // name is told once, at the end of the first operation that met it,
    // however many operations the run chains.
    void startRun() { reportedUnreadable_.clear(); }

    // CUE sheets the last Renamer scan saw; a rename run that renamed a file
    // corrects the image names in them only when there were some. The run
    // sets it back to 0.
    int cueCount() const { return cueCount_; }
    void setCueCount(int count) { cueCount_ = count; }

private:
    friend class OperationFrame;
    bool busy_ = false;
    bool stopRequested_ = false;
    int depth_ = 0;
    int percent_ = 0;
    int cueCount_ = 0;
    QString operationText_ = QStringLiteral("...");
    QSet<QByteArray> reportedUnreadable_;
};

class OperationFrame
{
public:
    OperationFrame(OperationState &state, Frontend &frontend, const QString &operation);
    ~OperationFrame();
    OperationFrame(const OperationFrame &) = delete;
    OperationFrame &operator=(const OperationFrame &) = delete;

    bool stopRequested() const { return state_.stopRequested(); }
    // Percent 0..100 of the progress bar (clamped).
    void setPercent(int percent);
    // Lets pending events run (the Stop button among them).
    void processEvents();
    bool isOutermost() const { return outermost_; }
    OperationState &state() { return state_; }
    Frontend &frontend() { return frontend_; }

private:
    void reportUnreadableNames();

    OperationState &state_;
    Frontend &frontend_;
    bool outermost_;
};

} // namespace cq
