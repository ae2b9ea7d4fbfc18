#pragma once
// The one interface through which every operation below the window talks to
// the user: questions, messages, the progress window and letting pending
// events run. The window, the --batch console and the tests implement it once
// each; operations never touch a widget.

#include "platform/UnreadablePaths.h"

#include <QList>
#include <QString>

namespace cq {

enum class MessageIcon { Information, Question, Warning, Error };

enum class QuestionButtons { YesNo, OkCancel };

// Changes an operation makes on its own, with no question of its own before
// them: the duplicate sheets deleted before a Renamer scan, the read-only
// attribute the scans clear on every file they list.
enum class SideChange { DeleteDuplicateCue, ResetAttributes };

// Message box captions used throughout the program.
inline QString CaptionAttention()
{
    return QStringLiteral("Внимание!");
}
inline QString CaptionMessage()
{
    return QStringLiteral("Сообщение");
}
inline QString CaptionRequest()
{
    return QStringLiteral("Запрос");
}

class Frontend
{
public:
    virtual ~Frontend() = default;

    // true for Yes / OK, false for No / Cancel.
    virtual bool Ask(const QString &caption, const QString &text, QuestionButtons buttons,
                     MessageIcon icon = MessageIcon::Question)
        = 0;
    virtual void Message(const QString &caption, const QString &text,
                         MessageIcon icon = MessageIcon::Information)
        = 0;

    // Progress window: opened with an operation text, a percent 0..100, closed
    // at the end of the operation. A stop request made through it reaches the
    // operation through OperationFrame::RequestStop().
    virtual void ProgressOpen(const QString &operation) = 0;
    virtual void ProgressSet(int percent) = 0;
    virtual void ProgressClose() = 0;
    // Where the run stands, next to the percent: `done` items of `total`,
    // `item` the album folder or file just handled (a native path, may be
    // empty). The window shows only the percent and ignores it.
    virtual void ProgressItem(int done, int total, const QString &item)
    {
        (void)done;
        (void)total;
        (void)item;
    }

    // Lets pending events run (window repaint, the Stop button).
    virtual void ProcessEvents() = 0;

    // Asked just before a side change really happens (the sheet is a
    // duplicate, the file is read-only); false leaves the path as it is. The
    // window allows every one silently; the console front reports each one
    // and allows it only when told to answer Yes.
    virtual bool AllowSideChange(SideChange change, const QString &nativePath)
    {
        (void)change;
        (void)nativePath;
        return true;
    }

    // The folders an operation could not read, each with the system's
    // reason, told once when it ends (OperationFrame.h). The window lists
    // them in one message; the console gives each a line of its own.
    virtual void ReportUnreadableFolders(const QList<UnreadablePath> &folders)
    {
        Message(CaptionAttention(), UnreadableFoldersText(folders), MessageIcon::Warning);
    }
};

} // namespace cq
