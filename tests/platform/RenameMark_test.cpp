// The staging folder's mark: kept on the real folder itself only, never
// reached through a link, and never taken from a value of another meaning.

#include "platform/RenameMark.h"
#include "support/TempTree.h"

#include <QFile>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif

using namespace cq;
using cq::test::TempTree;

namespace {

TEST(StagingMark, OnlyARealFolderCarriesIt)
{
    TempTree tree;
    const QString folder = tree.Folder("base/RENAMED ALBUMS");
    if (!SetStagingMark(folder))
        GTEST_SKIP() << "no extended attributes here";
    EXPECT_TRUE(HasStagingMark(folder));
    EXPECT_FALSE(HasStagingMark(tree.Folder("base/Other")));

    // A link to the marked folder is no marked folder, and marking through
    // one reaches nothing; nor is a file ever marked as a folder.
    const QString link = tree.Path("base/Link");
    ASSERT_TRUE(QFile::link(folder, link));
    EXPECT_FALSE(HasStagingMark(link));
    const QString unmarked = tree.Folder("unmarked");
    const QString linkToUnmarked = tree.Path("base/To unmarked");
    ASSERT_TRUE(QFile::link(unmarked, linkToUnmarked));
    EXPECT_FALSE(SetStagingMark(linkToUnmarked));
    EXPECT_FALSE(HasStagingMark(unmarked));
    const QString file = tree.File("base/file.mp3", "a");
    EXPECT_FALSE(SetStagingMark(file));
    EXPECT_FALSE(HasStagingMark(file));
    EXPECT_FALSE(HasStagingMark(tree.Path("base/missing")));

#ifdef Q_OS_LINUX
    // The attribute with another value is not our mark.
    const QString forged = tree.Folder("forged");
    ASSERT_EQ(::setxattr(QFile::encodeName(forged).constData(), "user.cq.staging", "yes", 3, 0), 0);
    EXPECT_FALSE(HasStagingMark(forged));
#endif
}

} // namespace
