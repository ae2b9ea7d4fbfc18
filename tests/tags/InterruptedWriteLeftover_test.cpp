// What a killed writer may leave beside a file: its temporary, marked as
// ours. The next write of that file takes it away; a file of the same name
// without the mark may be the user's and still stops the write. A finished
// write leaves no mark on the file it replaced.

#include "TagTestSupport.h"

#include "platform/AtomicFile.h"
#include "tags/TagFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

using namespace cq;
using tagtest::ReadAll;
using tagtest::WriteAll;

namespace {

const char kMark[] = "user.cq.temporary";

bool HasMark(const QString &path)
{
    return ::getxattr(QFile::encodeName(path).constData(), kMark, nullptr, 0) >= 0;
}

class InterruptedWriteLeftover : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteAll(Path(), "old content");
        WriteAll(Temp(), "new content, never renamed");
        if (::setxattr(QFile::encodeName(Temp()).constData(), kMark, "1", 1, 0) != 0)
            GTEST_SKIP() << "the file system keeps no extended attributes";
        QFile::remove(Temp());
    }
    QString Path() const { return QDir(m_dir.path()).filePath(QStringLiteral("song.ogg")); }
    QString Temp() const { return Path() + QLatin1Char('~'); }
    void MakeLeftover(bool marked)
    {
        WriteAll(Temp(), "new content, never renamed");
        if (marked) {
            ASSERT_EQ(::setxattr(QFile::encodeName(Temp()).constData(), kMark, "1", 1, 0), 0);
        }
    }
    QTemporaryDir m_dir;
};

TEST_F(InterruptedWriteLeftover, OurLeftoverGoesTheUsersFileStays)
{
    struct Case
    {
        const char *what;
        bool marked;
        bool written;
    };
    const Case cases[] = {{"our leftover", true, true}, {"a file of the user's", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(Path(), "old content");
        MakeLeftover(c.marked);
        QString error;
        EXPECT_EQ(WriteFileAtomically(Path(), "written", &error), c.written) << error.toStdString();
        EXPECT_EQ(ReadAll(Path()), c.written ? QByteArray("written") : QByteArray("old content"));
        EXPECT_EQ(QFile::exists(Temp()), !c.written);
        EXPECT_FALSE(HasMark(Path()));
        QFile::remove(Temp());
    }
}

TEST_F(InterruptedWriteLeftover, TagRewriteAndReadOnlyTargetsKeepNoMark)
{
    // A whole-file rewrite of a tag through the temporary.
    MakeLeftover(true);
    ASSERT_TRUE(ReplaceFileContent(Path(), "NEW ", 4, 11, "!"));
    EXPECT_EQ(ReadAll(Path()), QByteArray("NEW content!"));
    EXPECT_FALSE(QFile::exists(Temp()));
    EXPECT_FALSE(HasMark(Path()));

    // A copy that takes the permissions of a read-only source.
    const QString source = QDir(m_dir.path()).filePath(QStringLiteral("source.ogg"));
    WriteAll(source, "source");
    ASSERT_TRUE(QFile::setPermissions(source, QFileDevice::ReadOwner));
    AtomicFileWriter writer(Path());
    writer.SetPermissionSource(source);
    ASSERT_TRUE(writer.Write(QByteArray("copied")) && writer.Commit())
        << writer.ErrorString().toStdString();
    EXPECT_EQ(ReadAll(Path()), QByteArray("copied"));
    EXPECT_TRUE(QFile::permissions(Path()).testFlag(QFileDevice::ReadOwner));
    EXPECT_FALSE(QFile::permissions(Path()).testFlag(QFileDevice::WriteOwner));
    EXPECT_FALSE(HasMark(Path()));
}

} // namespace
