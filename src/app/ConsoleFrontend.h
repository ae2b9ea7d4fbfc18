#pragma once
// The --batch front end: messages and questions go to standard error, one
// line each, as "caption: text" with every line break shown as a blank.
// Questions print the answer given after " -> ": with --yes every question
// answers Yes / OK, without it No / Cancel. Progress prints nothing; the
// program's standard output stays free for command results.

#include "core/Frontend.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

namespace cq {

// One console line for a message: line breaks ("\r\n", "\n", "\r") as blanks.
inline QString ConsoleLine(const QString &caption, const QString &text)
{
    QString flat = text;
    flat.replace(QLatin1String("\r\n"), QLatin1String(" "));
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return caption + QStringLiteral(": ") + flat;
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
        : answerYes_(answerYes), sink_(sink)
    {
    }

    bool ask(const QString &caption, const QString &text, QuestionButtons buttons,
             MessageIcon = MessageIcon::Question) override
    {
        writeLine(ConsoleLine(caption, text) + QStringLiteral(" -> ")
                  + AnswerText(buttons, answerYes_));
        return answerYes_;
    }

    void message(const QString &caption, const QString &text,
                 MessageIcon icon = MessageIcon::Information) override
    {
        if (icon == MessageIcon::Error)
            errorShown_ = true;
        writeLine(ConsoleLine(caption, text));
    }

    // A message with the error icon was shown: the operation reported a
    // failure even when it ran to its end (a search that could not look
    // into every folder, say).
    bool errorShown() const { return errorShown_; }

    void progressOpen(const QString &) override {}
    void progressSet(int) override {}
    void progressClose() override {}

    void processEvents() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }

private:
    void writeLine(const QString &line)
    {
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), sink_);
        std::fflush(sink_);
    }

    bool answerYes_;
    std::FILE *sink_;
    bool errorShown_ = false;
};

} // namespace cq
