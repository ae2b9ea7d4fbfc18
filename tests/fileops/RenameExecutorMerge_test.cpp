// Moving the contents of one folder into another: folders merge, clashing
// files are both kept, links travel as links, and a move into itself is refused.

#include "fileops/FolderMerge.h"
#include "platform/FolderListing.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace cq;
using cq::test::TempTree;

namespace {

QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

TEST(FolderMerge, MovesEveryEntryAndMergesFoldersOfTheSameName)
{
    TempTree tree;
    tree.file("src/01.flac", "one");
    tree.file("src/.hidden", "h");
    tree.file("src/Scans/front.jpg", "front");
    tree.folder("src/Empty");
    tree.file("dst/Scans/back.jpg", "back");

    MergeReport report;
    EXPECT_TRUE(MoveFolderContents(tree.path("src"), tree.path("dst"), &report));

    EXPECT_EQ(Sorted(QDir(tree.path("src"))
                         .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)),
              QStringList());
    EXPECT_EQ(tree.read("dst/01.flac"), "one");
    EXPECT_EQ(tree.read("dst/.hidden"), "h");
    EXPECT_EQ(tree.names("dst/Scans"), (QStringList {"back.jpg", "front.jpg"}));
    EXPECT_TRUE(QFileInfo(tree.path("dst/Empty")).isDir());
    EXPECT_TRUE(report.keptAsCopies.isEmpty());
    EXPECT_TRUE(report.failed.isEmpty());
}

TEST(FolderMerge, NameClashesKeepBothUnderFreeCopyNames)
{
    TempTree tree;
    tree.file("dst/cover.jpg", "old cover");
    tree.file("dst/Копия cover.jpg", "older copy");
    tree.file("dst/Scans/front.jpg", "old front");
    tree.file("dst/Booklet", "a file where a folder comes");
    tree.file("src/cover.jpg", "new cover");
    tree.file("src/Scans/front.jpg", "new front");
    tree.file("src/Booklet/p1.jpg", "page");

    MergeReport report;
    EXPECT_TRUE(MoveFolderContents(tree.path("src"), tree.path("dst"), &report));

    EXPECT_EQ(tree.read("dst/cover.jpg"), "old cover");
    EXPECT_EQ(tree.read("dst/Копия cover.jpg"), "older copy");
    EXPECT_EQ(tree.read("dst/Копия (2) cover.jpg"), "new cover");
    EXPECT_EQ(tree.read("dst/Scans/front.jpg"), "old front");
    EXPECT_EQ(tree.read("dst/Scans/Копия front.jpg"), "new front");
    EXPECT_EQ(tree.read("dst/Booklet"), "a file where a folder comes");
    EXPECT_EQ(tree.read("dst/Копия Booklet/p1.jpg"), "page");
    EXPECT_EQ(
        Sorted(tree.relative(report.keptAsCopies)),
        Sorted({"dst/Копия (2) cover.jpg", "dst/Scans/Копия front.jpg", "dst/Копия Booklet"}));
}

TEST(FolderMerge, LinksTravelAsLinksAndAreNeverEntered)
{
    TempTree tree;
    tree.file("outside/keep.txt", "outside");
    tree.file("dst/Other/x.txt", "x");
    tree.file("src/Other/y.txt", "y");
    ASSERT_TRUE(QFile::link(tree.path("outside"), tree.path("src/ToOutside")));
    // A link at the destination where a folder arrives: no merge through it.
    tree.file("src/Linked/z.txt", "z");
    ASSERT_TRUE(QFile::link(tree.path("outside"), tree.path("dst/Linked")));

    MergeReport report;
    EXPECT_TRUE(MoveFolderContents(tree.path("src"), tree.path("dst"), &report));

    EXPECT_TRUE(IsSymbolicLink(tree.path("dst/ToOutside")));
    EXPECT_EQ(QFileInfo(tree.path("dst/ToOutside")).symLinkTarget(),
              QFileInfo(tree.path("outside")).absoluteFilePath());
    EXPECT_EQ(tree.names("outside"), QStringList {"keep.txt"});
    EXPECT_TRUE(IsSymbolicLink(tree.path("dst/Linked")));
    EXPECT_EQ(tree.read("dst/Копия Linked/z.txt"), "z");
    EXPECT_EQ(tree.names("dst/Other"), (QStringList {"x.txt", "y.txt"}));
}

TEST(FolderMerge, RefusesWhatCannotBeMoved)
{
    TempTree tree;
    tree.folder("empty");
    tree.file("album/01.mp3", "1");
    struct Case
    {
        const char *source;
        const char *destination;
    } cases[] = {
        {"missing", "also missing"}, // neither folder exists
        {"empty", "dst"},            // nothing to move
        {"album", "album/inner"},    // into itself
        {"album", "album"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.destination);
        EXPECT_FALSE(MoveFolderContents(tree.path(c.source), tree.path(c.destination)));
    }
    EXPECT_EQ(tree.read("album/01.mp3"), "1");
    EXPECT_FALSE(tree.exists("album/inner"));
    EXPECT_FALSE(tree.exists("dst"));
}

} // namespace
