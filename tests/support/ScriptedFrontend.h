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
    void script(std::initializer_list<bool> answers);
    void script(bool answer) { answers_.push_back(answer); }

    bool ask(const QString &caption, const QString &text, QuestionButtons buttons,
             MessageIcon icon = MessageIcon::Question) override;
    void message(const QString &caption, const QString &text,
                 MessageIcon icon = MessageIcon::Information) override;
    void progressOpen(const QString &operation) override;
    void progressSet(int percent) override;
    void progressClose() override;
    void processEvents() override;

    const std::vector<Entry> &entries() const { return entries_; }
    std::vector<Entry> messages() const;
    std::vector<Entry> questions() const;
    // "caption: text" of every entry, for compact expectations.
    QStringList lines() const;
    int unusedAnswers() const { return int(answers_.size()); }

    // Progress record.
    QStringList progressOpened; // operation texts, in order
    std::vector<int> percents;
    int progressCloses = 0;
    bool progressIsOpen = false;
    int processEventsCalls = 0;

    // Runs inside processEvents(), e.g. to press Stop mid-operation.
    std::function<void()> onProcessEvents;

private:
    std::deque<bool> answers_;
    std::vector<Entry> entries_;
};

} // namespace cq::test
