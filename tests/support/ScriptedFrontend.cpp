#include "support/ScriptedFrontend.h"

namespace cq::test {

void ScriptedFrontend::script(std::initializer_list<bool> answers)
{
    answers_.insert(answers_.end(), answers.begin(), answers.end());
}

bool ScriptedFrontend::ask(const QString &caption, const QString &text, QuestionButtons buttons,
                           MessageIcon icon)
{
    bool answer = false;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    entries_.push_back(Entry {Entry::Question, caption, text, icon, buttons, answer});
    return answer;
}

void ScriptedFrontend::message(const QString &caption, const QString &text, MessageIcon icon)
{
    entries_.push_back(Entry {Entry::Message, caption, text, icon, QuestionButtons::YesNo, false});
}

void ScriptedFrontend::progressOpen(const QString &operation)
{
    progressOpened << operation;
    progressIsOpen = true;
}

void ScriptedFrontend::progressSet(int percent)
{
    percents.push_back(percent);
}

void ScriptedFrontend::progressClose()
{
    ++progressCloses;
    progressIsOpen = false;
}

void ScriptedFrontend::processEvents()
{
    ++processEventsCalls;
    if (onProcessEvents)
        onProcessEvents();
}

std::vector<ScriptedFrontend::Entry> ScriptedFrontend::messages() const
{
    std::vector<Entry> out;
    for (const Entry &e : entries_) {
        if (e.kind == Entry::Message)
            out.push_back(e);
    }
    return out;
}

std::vector<ScriptedFrontend::Entry> ScriptedFrontend::questions() const
{
    std::vector<Entry> out;
    for (const Entry &e : entries_) {
        if (e.kind == Entry::Question)
            out.push_back(e);
    }
    return out;
}

QStringList ScriptedFrontend::lines() const
{
    QStringList out;
    for (const Entry &e : entries_)
        out << e.caption + QStringLiteral(": ") + e.text;
    return out;
}

} // namespace cq::test
