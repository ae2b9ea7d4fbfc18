// The append-only file the run's journal is written to, and the lock file
// that lets one process at a time number a run.

#include "PlatformTestSupport.h"
#include "platform/AppendFile.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace cq;
using namespace cq::test;

namespace {

using AppendFileTest = TempDirTest;

TEST_F(AppendFileTest, AddsAfterWhatOthersAddedAndNeverMakesAMissingFile)
{
    AppendFile missing;
    EXPECT_FALSE(missing.Open(P(QStringLiteral("missing"))));
    EXPECT_FALSE(missing.Append("lost\n"));
    EXPECT_FALSE(QFile::exists(P(QStringLiteral("missing"))));

    const QString path = P(QStringLiteral("journal"));
    ASSERT_TRUE(PutFile(path, "head\n"));
    AppendFile file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Append("one\n"));
    {
        // Another writer adds at the end meanwhile: nothing of it is written over.
        QFile other(path);
        ASSERT_TRUE(other.open(QIODevice::Append));
        other.write("other\n");
    }
    ASSERT_TRUE(file.Append("two\n"));
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Append("three\n"));
    EXPECT_EQ(FileBytes(path), QByteArray("head\none\nother\ntwo\n"));
}

TEST_F(AppendFileTest, ASecondHolderOfTheLockWaitsUntilTheFirstLetsGo)
{
    const QString lockFile = P(QStringLiteral(".lock"));
    std::optional<FileLock> first(std::in_place, lockFile);
    ASSERT_TRUE(first->Held());

    std::atomic<bool> taken {false};
    std::atomic<bool> held {false};
    std::thread second([&] {
        const FileLock lock(lockFile);
        held = lock.Held();
        taken = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(taken);
    first.reset();
    second.join();
    EXPECT_TRUE(taken);
    EXPECT_TRUE(held);
}

TEST_F(AppendFileTest, ALockFileThatCannotBeMadeHoldsNothingAndDoesNotWait)
{
    const FileLock lock(P(QStringLiteral("no folder/.lock")));
    EXPECT_FALSE(lock.Held());
}

} // namespace
