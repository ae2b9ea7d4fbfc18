#include "platform/FolderListing.h"
#include "platform/UnreadablePaths.h"

#include "PlatformTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace cq;
using cq::test::PutFile;
using cq::test::TempDirTest;

namespace {

class UnreadablePathsTest : public TempDirTest
{
protected:
    void SetUp() override { TakeUnreadableFolders(); }
    void TearDown() override
    {
        TakeUnreadableFolders();
        for (const char *folder : {"shut", "names"})
            ::chmod(QFile::encodeName(P(folder)).constData(), 0755);
    }
};

// A file is read, missing (no reason), or there but unreadable (a reason):
// never one taken for another. A pipe in a file's place is not opened, so
// the read cannot hang on it.
TEST_F(UnreadablePathsTest, FileIsReadMissingOrNamedWithItsReason)
{
    ASSERT_TRUE(PutFile(P("list.txt"), "a=b\r\n"));
    ASSERT_TRUE(QDir().mkpath(P("folder.txt")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(P("pipe.txt")).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(P("gone.txt"), P("dangling.txt")));
    const struct
    {
        const char *name;
        std::optional<QByteArray> bytes;
        QString reason; // empty: none given
    } cases[] = {
        {"list.txt", QByteArray("a=b\r\n"), {}},
        {"missing.txt", std::nullopt, {}},
        {"dangling.txt", std::nullopt, {}},
        {"no/such/folder.txt", std::nullopt, {}},
        {"list.txt/below", std::nullopt, {}},
        {"folder.txt", std::nullopt, "it is a folder"},
        {"pipe.txt", std::nullopt, "not a regular file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString reason = QStringLiteral("stale");
        EXPECT_EQ(ReadFileIfPresent(P(c.name), &reason), c.bytes);
        EXPECT_EQ(reason, c.reason);
    }
}

// Without the right to read it, or to look into the folder that holds it, a
// file is there and unreadable; a folder that may not be read, or read but
// not searched, is noted by its listing. A folder that is gone, or a file, is
// no unreadable folder.
TEST_F(UnreadablePathsTest, PermissionsMakeFilesAndFoldersUnreadable)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    ASSERT_TRUE(PutFile(P("closed.txt")));
    ASSERT_TRUE(PutFile(P("shut/inner.txt")));
    ASSERT_TRUE(PutFile(P("names/inner.txt")));
    ASSERT_EQ(::chmod(QFile::encodeName(P("closed.txt")).constData(), 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(P("shut")).constData(), 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(P("names")).constData(), 0444), 0);

    for (const char *file : {"closed.txt", "shut/inner.txt"}) {
        SCOPED_TRACE(file);
        QString reason;
        EXPECT_EQ(ReadFileIfPresent(P(file), &reason), std::nullopt);
        EXPECT_FALSE(reason.isEmpty());
    }

    QList<FolderEntry> entries;
    for (const char *folder : {"shut", "names", "gone", "closed.txt"})
        EXPECT_FALSE(ListFolder(P(folder), &entries)) << folder;
    const QList<UnreadablePath> noted = TakeUnreadableFolders();
    ASSERT_EQ(noted.size(), 2);
    EXPECT_EQ(noted[0].path, P("names"));
    EXPECT_EQ(noted[1].path, P("shut"));
    EXPECT_EQ(UnreadableFolderLine(noted[1]),
              "cannot read folder " + P("shut") + ": " + noted[1].reason);
}

} // namespace
