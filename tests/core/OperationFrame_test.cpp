#include "core/OperationFrame.h"
#include "platform/ProgramFolder.h"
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
        if (frame.stopRequested())
            break;
        ++done;
        frame.setPercent(i * 100 / items);
        frame.processEvents();
    }
    return done;
}

} // namespace

TEST(OperationFrame, OpensProgressAndRestoresEverythingAtTheEnd)
{
    OperationState state;
    ScriptedFrontend fe;
    state.requestStop(); // left over from an earlier run
    bool busyInside = false;
    QString textInside;
    fe.onProcessEvents = [&] {
        busyInside = state.busy();
        textInside = state.operationText();
    };
    EXPECT_EQ(RunItems(state, fe, 4), 4); // the old stop request was cleared
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(textInside, "Сканирование альбомов...");
    EXPECT_EQ(fe.progressOpened, QStringList {"Сканирование альбомов..."});
    EXPECT_EQ(fe.percents, (std::vector<int> {0, 0, 25, 50, 75}));
    EXPECT_EQ(fe.progressCloses, 1);
    EXPECT_FALSE(state.busy());
    EXPECT_FALSE(state.running());
    EXPECT_EQ(state.operationText(), "...");
}

TEST(OperationFrame, StopRequestEndsTheOperationBeforeTheNextItem)
{
    OperationState state;
    ScriptedFrontend fe;
    int calls = 0;
    fe.onProcessEvents = [&] {
        if (++calls == 2) {
            state.requestStop(); // the progress window was closed
            EXPECT_FALSE(state.busy());
            EXPECT_TRUE(state.running()); // the operation has not ended yet
        }
    };
    EXPECT_EQ(RunItems(state, fe, 10), 2);
    EXPECT_TRUE(state.stopRequested()); // stays visible until the next operation starts
    EXPECT_FALSE(state.busy());
    EXPECT_FALSE(state.running());
    EXPECT_EQ(fe.progressCloses, 1);
    EXPECT_FALSE(fe.progressIsOpen);
}

TEST(OperationFrame, NestedFramesLeaveBusyAndProgressToTheOutermost)
{
    OperationState state;
    ScriptedFrontend fe;
    {
        OperationFrame scan(state, fe, QStringLiteral("scan"));
        EXPECT_TRUE(scan.isOutermost());
        {
            OperationFrame search(state, fe, QStringLiteral("search"));
            EXPECT_FALSE(search.isOutermost());
            state.requestStop(); // pressed during the search
        }
        // The search did not swallow the request, nor close the window.
        EXPECT_TRUE(scan.stopRequested());
        EXPECT_TRUE(state.running());
        EXPECT_EQ(fe.progressCloses, 0);
        EXPECT_EQ(state.operationText(), "scan");
        {
            OperationFrame search(state, fe, QStringLiteral("search"));
            EXPECT_TRUE(search.stopRequested());
        }
    }
    EXPECT_EQ(fe.progressOpened, QStringList {"scan"});
    EXPECT_EQ(fe.progressCloses, 1);
    EXPECT_FALSE(state.running());

    // Without a stop the busy flag holds through the inner frame's end.
    {
        OperationFrame scan(state, fe, QStringLiteral("scan"));
        EXPECT_FALSE(scan.stopRequested());
        {
            OperationFrame search(state, fe, QStringLiteral("search"));
        }
        EXPECT_TRUE(state.busy());
    }
    EXPECT_FALSE(state.busy());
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
        if (!frame.stopRequested())
            return false;
        return true;
    };
    EXPECT_FALSE(earlyReturn());
    EXPECT_EQ(CanonicalCurrent(), home);
    EXPECT_EQ(fe.progressCloses, 1);
    EXPECT_FALSE(state.busy());

    QDir::setCurrent(elsewhere.path());
    EXPECT_THROW(
        {
            OperationFrame frame(state, fe, QStringLiteral("op"));
            throw std::runtime_error("disk gone");
        },
        std::runtime_error);
    EXPECT_EQ(CanonicalCurrent(), home);
    EXPECT_EQ(fe.progressCloses, 2);
    EXPECT_FALSE(state.busy());
    EXPECT_FALSE(state.running());
    EXPECT_EQ(state.operationText(), "...");
}

TEST(OperationFrame, PercentIsClamped)
{
    OperationState state;
    ScriptedFrontend fe;
    OperationFrame frame(state, fe, QStringLiteral("op"));
    frame.setPercent(-3);
    frame.setPercent(140);
    frame.setPercent(42);
    EXPECT_EQ(fe.percents, (std::vector<int> {0, 0, 100, 42}));
    EXPECT_EQ(state.percent(), 42);
}

TEST(ScriptedFrontend, AnswersInOrderThenNo)
{
    ScriptedFrontend fe;
    fe.script({true, false, true});
    EXPECT_TRUE(fe.ask(CaptionRequest(), "a?", QuestionButtons::YesNo));
    EXPECT_FALSE(fe.ask(CaptionRequest(), "b?", QuestionButtons::OkCancel));
    fe.message(CaptionMessage(), "done");
    EXPECT_TRUE(fe.ask(CaptionRequest(), "c?", QuestionButtons::YesNo));
    EXPECT_FALSE(fe.ask(CaptionRequest(), "d?", QuestionButtons::YesNo));
    EXPECT_EQ(
        fe.lines(),
        (QStringList {"Запрос: a?", "Запрос: b?", "Сообщение: done", "Запрос: c?", "Запрос: d?"}));
    EXPECT_EQ(fe.questions().size(), 4u);
    ASSERT_EQ(fe.messages().size(), 1u);
    EXPECT_EQ(fe.messages()[0].icon, MessageIcon::Information);
}
