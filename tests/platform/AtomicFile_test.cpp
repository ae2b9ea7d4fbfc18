// The one writer for users' files: the original stays intact until the
// commit, the commit replaces it in one step, and nothing is left behind.

#include "PlatformTestSupport.h"
#include "platform/AtomicFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cq;
using namespace cq::test;

namespace {

using AtomicFile = TempDirTest;

TEST_F(AtomicFile, CommitReplacesContentKeepingPermissions)
{
    const QString song = P(QStringLiteral("song.mp3"));
    ASSERT_TRUE(PutFile(song, "old content that is longer"));
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(song, mode));
    const QFile::Permissions before = QFile::permissions(song);

    AtomicFileWriter w(song);
    // The default temporary name is the target path with '~' appended.
    EXPECT_EQ(w.TempPath(), song + QLatin1Char('~'));
    ASSERT_TRUE(w.Write(QByteArray("new ")));
    // Write takes a QByteArray or a pointer with a length, and successive calls append, so "new "
    // and "data" form "new data".
    ASSERT_TRUE(w.Write("data", 4));
    // Before the commit the original is untouched.
    EXPECT_EQ(FileBytes(song), QByteArray("old content that is longer"));
    // Commit replaces the target in one step; on failure ErrorString holds the reason, streamed
    // here.
    ASSERT_TRUE(w.Commit()) << w.ErrorString().toStdString();
    EXPECT_TRUE(w.IsCommitted());
    // The new content is shorter than the old, so an in-place overwrite would leave a tail; the
    // result holds only the new data.
    EXPECT_EQ(FileBytes(song), QByteArray("new data"));
    // The replacement keeps the original file's permission bits.
    EXPECT_EQ(QFile::permissions(song), before);
    EXPECT_FALSE(QFileInfo::exists(song + QLatin1Char('~')));
}

TEST_F(AtomicFile, AbandonedWriterLeavesTheOriginalAndNoTemporary)
{
    const QString song = P(QStringLiteral("song.flac"));
    ASSERT_TRUE(PutFile(song, "original"));
    {
        AtomicFileWriter w(song);
        ASSERT_TRUE(w.Write(QByteArray(100000, 'z')));
        // Where the system allows it the data waits in a file without a
        // name; either way nothing is left once the writer is gone.
        EXPECT_EQ(FileBytes(song), QByteArray("original"));
    }
    // Destroying a writer without Commit discards its data and removes any temporary.
    EXPECT_EQ(FileBytes(song), QByteArray("original"));
    EXPECT_FALSE(QFileInfo::exists(song + QLatin1Char('~')));
}

TEST_F(AtomicFile, AnExistingTemporaryNameIsNeverOverwritten)
{
    // "name~" may be a file of the user's: the writer refuses instead.
    const QString song = P(QStringLiteral("a.ogg"));
    ASSERT_TRUE(PutFile(song, "original"));
    ASSERT_TRUE(PutFile(song + QLatin1Char('~'), "user's backup"));
    {
        AtomicFileWriter w(song);
        // With name~ already present both Write and Commit fail, and that file keeps its content.
        EXPECT_FALSE(w.Write(QByteArray("x")));
        EXPECT_FALSE(w.Commit());
        EXPECT_FALSE(w.ErrorString().isEmpty());
    }
    EXPECT_EQ(FileBytes(song), QByteArray("original"));
    EXPECT_EQ(FileBytes(song + QLatin1Char('~')), QByteArray("user's backup"));
}

TEST_F(AtomicFile, FailedRenameRemovesTheTemporaryAndKeepsTheTarget)
{
    // A folder stands where the file should go: the final step fails.
    const QString target = P(QStringLiteral("folder"));
    ASSERT_TRUE(PutFile(target + QStringLiteral("/inside.txt"), "keep"));
    AtomicFileWriter w(target);
    ASSERT_TRUE(w.Write(QByteArray("data")));
    // The rename fails because a non-empty folder stands at the target; the temporary is removed
    // and the folder's contents survive.
    EXPECT_FALSE(w.Commit());
    EXPECT_FALSE(w.ErrorString().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target + QLatin1Char('~')));
    EXPECT_EQ(FileBytes(target + QStringLiteral("/inside.txt")), QByteArray("keep"));
}

TEST_F(AtomicFile, ALinkStaysALinkAndItsFileIsReplaced)
{
    const QString real = P(QStringLiteral("real/track.mp3"));
    const QString link = P(QStringLiteral("track.mp3"));
    ASSERT_TRUE(PutFile(real, "old"));
    ASSERT_TRUE(QFile::link(real, link));
    AtomicFileWriter w(link);
    // A link is resolved first, so the temporary sits beside the real file and the link itself
    // stays a link.
    EXPECT_EQ(w.TargetPath(), real);
    ASSERT_TRUE(w.Write(QByteArray("new")));
    ASSERT_TRUE(w.Commit());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(FileBytes(real), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(real + QLatin1Char('~')));
}

TEST_F(AtomicFile, NoReplaceModeAndCustomTemporary)
{
    const QString target = P(QStringLiteral("x.txt"));
    ASSERT_TRUE(PutFile(target, "there"));
    AtomicFileWriter w(target, P(QStringLiteral("~x.tmp")));
    // With replacing switched off Commit refuses an existing target, and the custom temporary
    // given to the constructor is still removed.
    w.SetReplaceExisting(false);
    ASSERT_TRUE(w.Write(QByteArray("new")));
    EXPECT_FALSE(w.Commit());
    EXPECT_EQ(FileBytes(target), QByteArray("there"));
    EXPECT_FALSE(QFileInfo::exists(P(QStringLiteral("~x.tmp"))));
}

TEST_F(AtomicFile, WriteFileAtomicallyCreatesAndReplaces)
{
    const QString ini = P(QStringLiteral("Settings.ini"));
    QString error;
    // The error pointer is optional and is filled on failure; a file that does not exist yet is
    // created.
    ASSERT_TRUE(WriteFileAtomically(ini, "[Controls]\r\n", &error)) << error.toStdString();
    EXPECT_EQ(FileBytes(ini), QByteArray("[Controls]\r\n"));
    // Empty data gives an empty file rather than being skipped.
    ASSERT_TRUE(WriteFileAtomically(ini, QByteArray()));
    EXPECT_EQ(FileBytes(ini), QByteArray());
    // A missing folder makes the call fail with an error.
    EXPECT_FALSE(WriteFileAtomically(P(QStringLiteral("no/such/folder/a.ini")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
