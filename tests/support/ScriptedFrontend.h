#pragma once
// A Frontend for tests: questions take scripted answers in order (No / Cancel
// once the script is used up), and every message, question and progress call
// is recorded for the test to inspect.

// The support library is built without the source include path.
#include "core/Frontend.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace cq::test {

class ScriptedFrontend : public cq::Frontend
{
public:
    struct Entry
    {
        enum Kind { Message, Question } kind;
        QString caption;
        QString text;
        MessageIcon icon;
        QuestionButtons buttons; // questions only
        bool answer;             // questions only
    };

    // Answers for the next questions, in order.
    void Script(std::initializer_list<bool> answers);
    void Script(bool answer) { m_answers.push_back(answer); }

    bool Ask(const QString &caption, const QString &text, QuestionButtons buttons,
             MessageIcon icon = MessageIcon::Question) override;
    void Message(const QString &caption, const QString &text,
                 MessageIcon icon = MessageIcon::Information) override;
    void ProgressOpen(const QString &operation) override;
    void ProgressSet(int percent) override;
    void ProgressClose() override;
    void ProcessEvents() override;

    const std::vector<Entry> &Entries() const { return m_entries; }
    std::vector<Entry> Messages() const;
    std::vector<Entry> Questions() const;
    // "caption: text" of every entry, for compact expectations.
    QStringList Lines() const;
    int UnusedAnswers() const { return int(m_answers.size()); }

    // Progress record.
    QStringList progressOpened; // operation texts, in order
    std::vector<int> percents;
    int progressCloses = 0;
    bool progressIsOpen = false;
    int processEventsCalls = 0;

    // Runs inside ProcessEvents(), e.g. to press Stop mid-operation.
    std::function<void()> onProcessEvents;

private:
    std::deque<bool> m_answers;
    std::vector<Entry> m_entries;
};

} // namespace cq::test
