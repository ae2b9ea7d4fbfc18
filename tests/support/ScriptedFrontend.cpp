/*
 * Implements the recording test frontend. Ask takes the oldest scripted answer, or false when none
 * remain, and every question and message goes into one ordered entry list that Messages and
 * Questions filter and Lines formats. Progress and event calls only update the public record, and
 * ProcessEvents also runs the test's hook.
 */
#include "support/ScriptedFrontend.h"

namespace cq::test {

void ScriptedFrontend::Script(std::initializer_list<bool> answers)
{
    // Appends to the queue, so answers from several Script calls are used in the order they were
    // given.
    m_answers.insert(m_answers.end(), answers.begin(), answers.end());
}

bool ScriptedFrontend::Ask(const QString &caption, const QString &text, QuestionButtons buttons,
                           MessageIcon icon)
{
    bool answer = false;
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    // The question is recorded with the answer actually returned, including a false given after
    // the script ran out.
    m_entries.push_back(Entry {Entry::Question, caption, text, icon, buttons, answer});
    return answer;
}

void ScriptedFrontend::Message(const QString &caption, const QString &text, MessageIcon icon)
{
    // A message stores YesNo and false only to fill the fields that questions use.
    m_entries.push_back(Entry {Entry::Message, caption, text, icon, QuestionButtons::YesNo, false});
}

void ScriptedFrontend::ProgressOpen(const QString &operation)
{
    progressOpened << operation;
    progressIsOpen = true;
}

void ScriptedFrontend::ProgressSet(int percent)
{
    percents.push_back(percent);
}

void ScriptedFrontend::ProgressClose()
{
    // Counting closes lets a test check that each ProgressOpen was paired with a close.
    ++progressCloses;
    progressIsOpen = false;
}

void ScriptedFrontend::ProcessEvents()
{
    ++processEventsCalls;
    if (onProcessEvents)
        onProcessEvents();
}

std::vector<ScriptedFrontend::Entry> ScriptedFrontend::Messages() const
{
    std::vector<Entry> out;
    for (const Entry &e : m_entries) {
        if (e.kind == Entry::Message)
            out.push_back(e);
    }
    return out;
}

std::vector<ScriptedFrontend::Entry> ScriptedFrontend::Questions() const
{
    std::vector<Entry> out;
    for (const Entry &e : m_entries) {
        if (e.kind == Entry::Question)
            out.push_back(e);
    }
    return out;
}

QStringList ScriptedFrontend::Lines() const
{
    QStringList out;
    for (const Entry &e : m_entries)
        out << e.caption + QStringLiteral(": ") + e.text;
    return out;
}

} // namespace cq::test
