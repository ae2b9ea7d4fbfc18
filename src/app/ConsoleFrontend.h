#pragma once
// The --batch front end: messages and questions go to standard error, one
// line each, as "CQ_Quillon: caption: text" (the caption left out when it is
// the program's name) with every line break shown as a blank and every other
// control character as "\xNN". Every line starts with the program's name, so
// a script running several programs tells whose line it is. A folder that
// could not be read is named on a line of its own. Questions print
// the answer given after " -> ": with --yes every question answers Yes / OK,
// without it No / Cancel. Side changes (a duplicate sheet deleted, a read-only file made
// writable) are changes like any other: each is reported, and made only with
// --yes.
//
// Progress is one line on standard error, redrawn in place, and only when
// standard error is a terminal and --quiet was not given:
//
//     Сканирование альбомов... 42% 126/300 /music/Кино - 1988 - Группа крови 0:07
//
// the operation text, the share of items done, done/total, the item last
// handled (shortened in the middle to fit the terminal) and the time since
// the operation opened. It appears with the first item an operation reports
// (a walk that only lists prints nothing over its own output), is redrawn at
// most ten times a second, is wiped before every message or question line
// and when the operation ends. Standard output stays free for command
// results.

#include "core/Frontend.h"
#include "core/OperationFrame.h"
#include "core/ProgramVersion.h"
#include "core/TextEscapes.h"
#include "textformat/Tsv.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace cq {

// One console line for a message: "CQ_Quillon: caption: text", without the
// caption when it is empty or the program's name; line breaks ("\r\n", "\n",
// "\r") as blanks, a byte of an argument that is not UTF-8 as "\xNN" (see
// ProgramArguments).
inline QString ConsoleLine(const QString &caption, const QString &text)
{
    const QString program = QString::fromLatin1(kProgramName);
    QString line = program + QStringLiteral(": ");
    if (!caption.isEmpty() && caption != program)
        line += EscapedMessageText(caption) + QStringLiteral(": ");
    return line + EscapedMessageText(tsv::EscapedLoneSurrogates(text));
}

// What a side change does to its path, as the console reports it.
inline QString SideChangeText(SideChange change, const QString &nativePath)
{
    switch (change) {
    case SideChange::DeleteDuplicateCue:
        return QStringLiteral("delete duplicate CUE sheet \"%1\"").arg(nativePath);
    case SideChange::ResetAttributes: break;
    }
    return QStringLiteral("clear the read-only attribute of \"%1\"").arg(nativePath);
}

inline QString AnswerText(QuestionButtons buttons, bool yes)
{
    if (buttons == QuestionButtons::OkCancel)
        return yes ? QStringLiteral("OK") : QStringLiteral("Cancel");
    return yes ? QStringLiteral("Yes") : QStringLiteral("No");
}

// `text` in at most `columns` characters (code points, so a Cyrillic letter
// counts one): when longer, its middle gives way to "...", so that a path
// keeps both its root and the album or file name at its end.
inline QString MiddleShortened(const QString &text, int columns)
{
    const QList<uint> chars = text.toUcs4();
    if (chars.size() <= columns)
        return text;
    const QString dots = QStringLiteral("...");
    if (columns <= int(dots.size()))
        return dots.left(std::max(columns, 0));
    const int keep = columns - int(dots.size());
    const int head = keep / 2;
    const int tail = keep - head;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()), head) + dots
        + QString::fromUcs4(
               reinterpret_cast<const char32_t *>(chars.constData() + chars.size() - tail), tail);
}

// The progress line, without the terminal's control sequences, in at most
// `columns` characters: "<operation> <p>% <done>/<total> <item> <m:ss>". The
// item yields first when space runs short; the operation text and the item
// are escaped as messages are.
inline QString ConsoleProgressLine(const QString &operation, int done, int total,
                                   const QString &item, qint64 elapsedSeconds, int columns)
{
    QString head = EscapedMessageText(operation);
    if (total > 0) {
        const qint64 percent = std::clamp(qint64(done) * 100 / total, qint64(0), qint64(100));
        head += QStringLiteral(" %1% %2/%3").arg(percent).arg(done).arg(total);
    }
    const qint64 seconds = std::max(elapsedSeconds, qint64(0));
    const QString tail
        = QStringLiteral(" %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    const QString shown = EscapedMessageText(item);
    const int room = columns - int(head.toUcs4().size()) - int(tail.size()) - 1;
    if (!shown.isEmpty() && room >= 3)
        head += QLatin1Char(' ') + MiddleShortened(shown, room);
    const QList<uint> line = (head + tail).toUcs4(); // a terminal narrower than the rest
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(line.constData()),
                             std::min(line.size(), qsizetype(std::max(columns, 0))));
}

// Whether the console draws the progress line.
enum class ConsoleProgress {
    IfTerminal, // when the sink is a terminal: the program's choice without --quiet
    Never,      // --quiet
    Always,     // whatever the sink is, for tests of the line itself
};

class ConsoleFrontend : public Frontend
{
public:
    explicit ConsoleFrontend(bool answerYes, std::FILE *sink = stderr,
                             ConsoleProgress progress = ConsoleProgress::IfTerminal)
        : m_answerYes(answerYes), m_sink(sink),
          m_progressShown(progress == ConsoleProgress::Always
                          || (progress == ConsoleProgress::IfTerminal && IsTerminal(sink)))
    { }

    bool Ask(const QString &caption, const QString &text, QuestionButtons buttons,
             MessageIcon = MessageIcon::Question) override
    {
        WriteLine(ConsoleLine(caption, text) + QStringLiteral(" -> ")
                  + AnswerText(buttons, m_answerYes));
        return m_answerYes;
    }

    void Message(const QString &caption, const QString &text,
                 MessageIcon = MessageIcon::Information) override
    {
        WriteLine(ConsoleLine(caption, text));
    }

    // Reported as "CQ_Quillon: <change>", or without --yes as
    // "CQ_Quillon: would <change> (needs --yes)" and not made.
    bool AllowSideChange(SideChange change, const QString &nativePath) override
    {
        const QString what = SideChangeText(change, nativePath);
        WriteLine(ConsoleLine(QString(),
                              m_answerYes ? what
                                          : QStringLiteral("would ") + what
                                      + QStringLiteral(" (needs --yes)")));
        return m_answerYes;
    }

    // "CQ_Quillon: cannot read folder PATH: REASON", a line for each folder.
    void ReportUnreadableFolders(const QList<UnreadablePath> &folders) override
    {
        for (const UnreadablePath &folder : folders)
            WriteLine(ConsoleLine(QStringLiteral("CQ_Quillon"), UnreadableFolderLine(folder)));
    }

    // Once signalled() turns true, every operation of state is told to stop
    // (each one that opens later too), exactly as the progress window's Stop.
    void StopWhen(OperationState *state, std::function<bool()> signalled)
    {
        m_stopState = state;
        m_signalled = std::move(signalled);
    }

    void ProgressOpen(const QString &operation) override
    {
        m_operation = operation;
        m_opened = Clock::now();
        m_open = true;
        m_hasItem = false;
        m_drawn = false;
        PassStopOn();
    }
    // The percent is the window's; the line counts from the items instead.
    void ProgressSet(int) override { }
    void ProgressItem(int done, int total, const QString &item) override
    {
        m_done = done;
        m_total = total;
        m_item = item;
        m_hasItem = true;
        DrawProgress();
    }
    void ProgressClose() override
    {
        WipeProgress();
        m_open = false;
        m_hasItem = false;
    }

    void ProcessEvents() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        DrawProgress(); // the elapsed time goes on while one item takes long
        PassStopOn();
    }

private:
    using Clock = std::chrono::steady_clock;

    static bool IsTerminal(std::FILE *sink)
    {
#ifdef _WIN32
        return sink && _isatty(_fileno(sink));
#else
        return sink && isatty(fileno(sink));
#endif
    }

    // Characters the line may take: one short of the terminal's width, so
    // that the cursor never reaches the last column and wraps.
    int LineColumns() const
    {
        int width = 80;
#ifndef _WIN32
        struct winsize size = {};
        if (ioctl(fileno(m_sink), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
            width = size.ws_col;
#endif
        return width - 1;
    }

    void DrawProgress()
    {
        if (!m_progressShown || !m_open || !m_hasItem)
            return;
        const Clock::time_point now = Clock::now();
        if (m_drawn && now - m_lastDraw < std::chrono::milliseconds(100))
            return;
        const qint64 elapsed
            = std::chrono::duration_cast<std::chrono::seconds>(now - m_opened).count();
        const QString line = ConsoleProgressLine(m_operation, m_done, m_total, m_item, elapsed,
                                                 LineColumns());
        if (m_lineVisible && line == m_lastLine)
            return;
        Write("\r" + line.toUtf8() + "\033[K");
        m_lastLine = line;
        m_lastDraw = now;
        m_drawn = true;
        m_lineVisible = true;
    }

    // The line leaves the screen; the next redraw brings it back.
    void WipeProgress()
    {
        if (!m_lineVisible)
            return;
        Write(kWipe);
        m_lineVisible = false;
    }

    void PassStopOn()
    {
        if (m_stopState && m_signalled && m_stopState->Running() && !m_stopState->StopRequested()
            && m_signalled())
            m_stopState->RequestStop();
    }

    void WriteLine(const QString &line)
    {
        QByteArray bytes = line.toUtf8() + '\n';
        if (m_lineVisible) {
            bytes.prepend(kWipe);
            m_lineVisible = false;
        }
        Write(bytes);
    }

    void Write(const QByteArray &bytes)
    {
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), m_sink);
        std::fflush(m_sink);
    }

    static constexpr const char *kWipe = "\r\033[K";

    bool m_answerYes;
    std::FILE *m_sink;
    bool m_progressShown;
    bool m_open = false;
    bool m_hasItem = false;
    bool m_drawn = false;       // since the operation opened
    bool m_lineVisible = false; // on the terminal now
    QString m_operation;
    int m_done = 0;
    int m_total = 0;
    QString m_item;
    QString m_lastLine;
    Clock::time_point m_opened;
    Clock::time_point m_lastDraw;
    OperationState *m_stopState = nullptr;
    std::function<bool()> m_signalled;
};

} // namespace cq
