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
//         if (frame.StopRequested())
//             break;
//         ...
//         frame.SetProgress(Percent(albums.size(), i), i + 1, int(albums.size()), albums[i]);
//         frame.ProcessEvents();
//     }
//
// The end steps run in the destructor, so an early return or an exception
// still closes the progress window, clears the busy flag and resets the
// working folder. Frames nest: an inner frame (a search inside a scan) leaves
// the busy flag, the stop request and the progress window to the outermost.
// The outermost frame also tells the user, in one message at its end, of the
// entries its listings left out because their names are not valid UTF-8, and
// of the folders they could not read.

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
    bool Busy() const { return m_busy; }
    // Set when the progress window is closed; operations test it before each item.
    bool StopRequested() const { return m_stopRequested; }
    // An operation is still on the stack. Unlike busy(), a stop request does
    // not clear it: the window starts no second operation while it holds.
    bool Running() const { return m_depth > 0; }
    // The progress window's operation text ("..." when none runs) and percent.
    QString OperationText() const { return m_operationText; }
    int Percent() const { return m_percent; }

    // What closing the progress window does: sets the stop request and clears
    // the busy flag. The operation ends at its next test.
    void RequestStop();

    // A new run of the user's starts: the names that cannot be read
    // (platform/UnreadableNames.h) are told again. Within one run each such
    // name is told once, at the end of the first operation that met it,
    // however many operations the run chains.
    void StartRun()
    {
        m_reportedUnreadable.clear();
        m_toldFolders.clear();
    }

    // Tells the front end of the folders listings could not read
    // (platform/UnreadablePaths.h) since the last call, each folder once a
    // run. The outermost frame calls it at its end; a front calls it again
    // after its command, for listings made outside any operation.
    void TellUnreadableFolders(Frontend &frontend);
    // Folders told so in this run: what was there could not all be seen, so
    // the run is incomplete however its operation ended.
    int UnreadableFoldersTold() const { return int(m_toldFolders.size()); }

    // CUE sheets the last Renamer scan saw; a rename run that renamed a file
    // corrects the image names in them only when there were some. The run
    // sets it back to 0.
    int CueCount() const { return m_cueCount; }
    void SetCueCount(int count) { m_cueCount = count; }

private:
    friend class OperationFrame;
    bool m_busy = false;
    bool m_stopRequested = false;
    int m_depth = 0;
    int m_percent = 0;
    int m_cueCount = 0;
    QString m_operationText = QStringLiteral("...");
    QSet<QByteArray> m_reportedUnreadable;
    QSet<QString> m_toldFolders;
};

class OperationFrame
{
public:
    OperationFrame(OperationState &state, Frontend &frontend, const QString &operation);
    ~OperationFrame();
    OperationFrame(const OperationFrame &) = delete;
    OperationFrame &operator=(const OperationFrame &) = delete;

    bool StopRequested() const { return m_state.StopRequested(); }
    // Percent 0..100 of the progress bar (clamped).
    void SetPercent(int percent);
    // SetPercent(percent), and tells the front end that `done` of `total`
    // items are handled, `item` (a path, shown with native separators) the
    // last of them. The percent is the caller's own, so the bar moves as it
    // always has; the count is for the fronts that show it.
    void SetProgress(int percent, int done, int total, const QString &item);
    // Lets pending events run (the Stop button among them).
    void ProcessEvents();
    bool IsOutermost() const { return m_outermost; }
    OperationState &State() { return m_state; }
    Frontend &Front() { return m_frontend; }

private:
    void ReportUnreadableNames();

    OperationState &m_state;
    Frontend &m_frontend;
    bool m_outermost;
};

} // namespace cq
