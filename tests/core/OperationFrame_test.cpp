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
