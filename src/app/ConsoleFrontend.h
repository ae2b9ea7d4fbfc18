#pragma once
// The --batch front end: messages and questions go to standard error, one
// line each, as "caption: text" with every line break shown as a blank and
// every other control character as "\xNN". Questions print the answer given
// after " -> ": with --yes every question answers Yes / OK, without it
// No / Cancel. Side changes (a duplicate sheet deleted, a read-only file made
// writable) are changes like any other: each is reported, and made only with
// --yes. Progress prints nothing; the program's standard output stays free
// for command results.

#include "core/Frontend.h"
#include "core/OperationFrame.h"
#include "core/TextEscapes.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <functional>

namespace cq {

// One console line for a message: line breaks ("\r\n", "\n", "\r") as blanks.
inline QString ConsoleLine(const QString &caption, const QString &text)
{
    return EscapedMessageText(caption) + QStringLiteral(": ") + EscapedMessageText(text);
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

class ConsoleFrontend : public Frontend
{
public:
    explicit ConsoleFrontend(bool answerYes, std::FILE *sink = stderr)
        : m_answerYes(answerYes), m_sink(sink)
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
        WriteLine(ConsoleLine(QStringLiteral("CQ_Quillon"),
                              m_answerYes ? what
                                          : QStringLiteral("would ") + what
                                      + QStringLiteral(" (needs --yes)")));
        return m_answerYes;
    }

    // Once signalled() turns true, every operation of state is told to stop
    // (each one that opens later too), exactly as the progress window's Stop.
    void StopWhen(OperationState *state, std::function<bool()> signalled)
    {
        m_stopState = state;
        m_signalled = std::move(signalled);
    }

    void ProgressOpen(const QString &) override { PassStopOn(); }
    void ProgressSet(int) override { }
    void ProgressClose() override { }

    void ProcessEvents() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        PassStopOn();
    }

private:
    void PassStopOn()
    {
        if (m_stopState && m_signalled && m_stopState->Running() && !m_stopState->StopRequested()
            && m_signalled())
            m_stopState->RequestStop();
    }

    void WriteLine(const QString &line)
    {
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), m_sink);
        std::fflush(m_sink);
    }

    bool m_answerYes;
    std::FILE *m_sink;
    OperationState *m_stopState = nullptr;
    std::function<bool()> m_signalled;
};

} // namespace cq
