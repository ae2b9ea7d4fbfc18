#include "core/OperationFrame.h"
#include "platform/ProgramFolder.h"
#include "platform/UnreadablePaths.h"
#include "support/ScriptedFrontend.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace cq;
using cq::test::ScriptedFrontend;

namespace {

QString CanonicalCurrent()
{
    return QFileInfo(QDir::currentPath()).canonicalFilePath();
}

QString CanonicalProgramFolder()
{
    return QFileInfo(ProgramFolder()).canonicalFilePath();
}

// Runs items until the end or a stop request, the way every long operation
// does; returns how many items it handled.
int RunItems(OperationState &state, ScriptedFrontend &fe, int items)
{
    OperationFrame frame(state, fe, QStringLiteral("Сканирование альбомов..."));
    int done = 0;
    for (int i = 0; i < items; ++i) {
        if (frame.StopRequested())
            break;
        ++done;
        frame.SetPercent(i * 100 / items);
        frame.ProcessEvents();
    }
    return done;
}

} // namespace

TEST(OperationFrame, OpensProgressAndRestoresEverythingAtTheEnd)
{
    OperationState state;
    ScriptedFrontend fe;
    state.RequestStop(); // left over from an earlier run
    bool busyInside = false;
    QString textInside;
    fe.onProcessEvents = [&] {
        busyInside = state.Busy();
        textInside = state.OperationText();
    };
    EXPECT_EQ(RunItems(state, fe, 4), 4); // the old stop request was cleared
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(textInside, "Сканирование альбомов...");
    EXPECT_EQ(fe.progressOpened, QStringList {"Сканирование альбомов..."});
    EXPECT_EQ(fe.percents, (std::vector<int> {0, 0, 25, 50, 75}));
    EXPECT_EQ(fe.progressCloses, 1);
    EXPECT_FALSE(state.Busy());
    EXPECT_FALSE(state.Running());
    EXPECT_EQ(state.OperationText(), "...");
}

TEST(OperationFrame, StopRequestEndsTheOperationBeforeTheNextItem)
{
    OperationState state;
    ScriptedFrontend fe;
    int calls = 0;
    fe.onProcessEvents = [&] {
        if (++calls == 2) {
            state.RequestStop(); // the progress window was closed
            EXPECT_FALSE(state.Busy());
            EXPECT_TRUE(state.Running()); // the operation has not ended yet
        }
    };
    EXPECT_EQ(RunItems(state, fe, 10), 2);
    EXPECT_TRUE(state.StopRequested()); // stays visible until the next operation starts
    EXPECT_FALSE(state.Busy());
    EXPECT_FALSE(state.Running());
    EXPECT_EQ(fe.progressCloses, 1);
    EXPECT_FALSE(fe.progressIsOpen);
}

TEST(OperationFrame, NestedFramesLeaveBusyAndProgressToTheOutermost)
{
    OperationState state;
    ScriptedFrontend fe;
    {
        OperationFrame scan(state, fe, QStringLiteral("scan"));
        EXPECT_TRUE(scan.IsOutermost());
        {
            OperationFrame search(state, fe, QStringLiteral("search"));
            EXPECT_FALSE(search.IsOutermost());
            state.RequestStop(); // pressed during the search
        }
        // The search did not swallow the request, nor close the window.
        EXPECT_TRUE(scan.StopRequested());
        EXPECT_TRUE(state.Running());
        EXPECT_EQ(fe.progressCloses, 0);
        EXPECT_EQ(state.OperationText(), "scan");
        {
            OperationFrame search(state, fe, QStringLiteral("search"));
            EXPECT_TRUE(search.StopRequested());
        }
    }
    EXPECT_EQ(fe.progressOpened, QStringList {"scan"});
    EXPECT_EQ(fe.progressCloses, 1);
    EXPECT_FALSE(state.Running());

    // Without a stop the busy flag holds through the inner frame's end.
    {
        OperationFrame scan(state, fe, QStringLiteral("scan"));
        EXPECT_FALSE(scan.StopRequested());
        {
            OperationFrame search(state, fe, QStringLiteral("search"));
        }
        EXPECT_TRUE(state.Busy());
    }
    EXPECT_FALSE(state.Busy());
}

TEST(OperationFrame, EarlyReturnAndExceptionStillRunTheEndSteps)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString home = CanonicalProgramFolder();
    ASSERT_FALSE(home.isEmpty());

    OperationState state;
    ScriptedFrontend fe;
    auto earlyReturn = [&]() -> bool {
        OperationFrame frame(state, fe, QStringLiteral("op"));
        QDir::setCurrent(elsewhere.path()); // an operation wandered off
        if (!frame.StopRequested())
            return false;
        return true;
    };
    EXPECT_FALSE(earlyReturn());
    EXPECT_EQ(CanonicalCurrent(), home);
    EXPECT_EQ(fe.progressCloses, 1);
    EXPECT_FALSE(state.Busy());

    QDir::setCurrent(elsewhere.path());
    EXPECT_THROW(
        {
            OperationFrame frame(state, fe, QStringLiteral("op"));
            throw std::runtime_error("disk gone");
        },
        std::runtime_error);
    EXPECT_EQ(CanonicalCurrent(), home);
    EXPECT_EQ(fe.progressCloses, 2);
    EXPECT_FALSE(state.Busy());
    EXPECT_FALSE(state.Running());
    EXPECT_EQ(state.OperationText(), "...");
}

TEST(OperationFrame, PercentIsClamped)
{
    OperationState state;
    ScriptedFrontend fe;
    OperationFrame frame(state, fe, QStringLiteral("op"));
    frame.SetPercent(-3);
    frame.SetPercent(140);
    frame.SetPercent(42);
    EXPECT_EQ(fe.percents, (std::vector<int> {0, 0, 100, 42}));
    EXPECT_EQ(state.Percent(), 42);
}

// Folders the listings could not read: notes made before the operation are
// old news; those made inside it, nested frames included, are told once at
// the end of the outermost frame, in one message of the window's, each folder
// once a run; a new run tells them again.
TEST(OperationFrame, UnreadableFoldersAreToldOnceARunAtTheOutermostEnd)
{
    OperationState state;
    ScriptedFrontend fe;
    NoteUnreadableFolder(QStringLiteral("/old"), QStringLiteral("Permission denied"));
    {
        OperationFrame outer(state, fe, QStringLiteral("scan"));
        {
            OperationFrame inner(state, fe, QStringLiteral("search"));
            NoteUnreadableFolder(QStringLiteral("/m/b"), QStringLiteral("Permission denied"));
            NoteUnreadableFolder(QStringLiteral("/m/a"), QStringLiteral("Input/output error"));
            NoteUnreadableFolder(QStringLiteral("/m/b"), QStringLiteral("told once"));
        }
        EXPECT_TRUE(fe.Messages().empty()) << "the inner frame leaves it to the outer";
    }
    ASSERT_EQ(fe.Messages().size(), 1u);
    EXPECT_EQ(fe.Messages()[0].caption, "Внимание!");
    EXPECT_EQ(fe.Messages()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(fe.Messages()[0].text,
              "Папки, которые не удалось прочитать, пропущены: 2\r\n"
              "\"/m/a\": Input/output error\r\n\"/m/b\": Permission denied");
    EXPECT_EQ(state.UnreadableFoldersTold(), 2);

    // The same folder met again in the run is not told again; a new one is,
    // and so is a note left after the operation when the front asks.
    {
        OperationFrame again(state, fe, QStringLiteral("scan"));
        NoteUnreadableFolder(QStringLiteral("/m/a"), QStringLiteral("Input/output error"));
    }
    EXPECT_EQ(fe.Messages().size(), 1u);
    NoteUnreadableFolder(QStringLiteral("/m/c"), QStringLiteral("Permission denied"));
    state.TellUnreadableFolders(fe);
    ASSERT_EQ(fe.Messages().size(), 2u);
    EXPECT_TRUE(fe.Messages()[1].text.endsWith("\"/m/c\": Permission denied"));
    EXPECT_EQ(state.UnreadableFoldersTold(), 3);

    state.StartRun();
    EXPECT_EQ(state.UnreadableFoldersTold(), 0);
    {
        OperationFrame next(state, fe, QStringLiteral("scan"));
        NoteUnreadableFolder(QStringLiteral("/m/a"), QStringLiteral("Input/output error"));
    }
    EXPECT_EQ(fe.Messages().size(), 3u);
}

// A long list names the first folders and counts the rest.
TEST(OperationFrame, UnreadableFoldersBeyondTenAreCounted)
{
    QList<UnreadablePath> folders;
    for (int i = 0; i < 12; ++i)
        folders.append({QStringLiteral("/m/%1").arg(i, 2, 10, QLatin1Char('0')), "denied"});
    const QString text = UnreadableFoldersText(folders);
    EXPECT_TRUE(text.startsWith("Папки, которые не удалось прочитать, пропущены: 12\r\n"));
    EXPECT_TRUE(text.contains("\"/m/09\": denied\r\n... и ещё 2")) << text.toStdString();
    EXPECT_FALSE(text.contains("/m/10"));
    EXPECT_TRUE(UnreadableFoldersText({}).isEmpty());
}

TEST(ScriptedFrontend, AnswersInOrderThenNo)
{
    ScriptedFrontend fe;
    fe.Script({true, false, true});
    EXPECT_TRUE(fe.Ask(CaptionRequest(), "a?", QuestionButtons::YesNo));
    EXPECT_FALSE(fe.Ask(CaptionRequest(), "b?", QuestionButtons::OkCancel));
    fe.Message(CaptionMessage(), "done");
    EXPECT_TRUE(fe.Ask(CaptionRequest(), "c?", QuestionButtons::YesNo));
    EXPECT_FALSE(fe.Ask(CaptionRequest(), "d?", QuestionButtons::YesNo));
    EXPECT_EQ(
        fe.Lines(),
        (QStringList {"Запрос: a?", "Запрос: b?", "Сообщение: done", "Запрос: c?", "Запрос: d?"}));
    EXPECT_EQ(fe.Questions().size(), 4u);
    ASSERT_EQ(fe.Messages().size(), 1u);
    EXPECT_EQ(fe.Messages()[0].icon, MessageIcon::Information);
}
