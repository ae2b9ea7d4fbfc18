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

// Sorting a copy makes the comparisons independent of the order in which the file system lists
// entries.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// Only src/Scans exists on both sides, so it is the one folder that must merge, while every other
// entry, the hidden file and the empty folder included, simply moves across; with no clash,
// neither report list gets an entry.
TEST(FolderMerge, MovesEveryEntryAndMergesFoldersOfTheSameName)
{
    TempTree tree;
    tree.File("src/01.flac", "one");
    tree.File("src/.hidden", "h");
    tree.File("src/Scans/front.jpg", "front");
    tree.Folder("src/Empty");
    tree.File("dst/Scans/back.jpg", "back");

    MergeReport report;
    EXPECT_TRUE(MoveFolderContents(tree.Path("src"), tree.Path("dst"), &report));

    // QDir::Hidden is needed here, as ".hidden" would otherwise be left out of the listing and a
    // leftover could go unnoticed; an empty list means src still exists but holds nothing.
    EXPECT_EQ(Sorted(QDir(tree.Path("src"))
                         .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)),
              QStringList());
    EXPECT_EQ(tree.Read("dst/01.flac"), "one");
    EXPECT_EQ(tree.Read("dst/.hidden"), "h");
    EXPECT_EQ(tree.Names("dst/Scans"), (QStringList {"back.jpg", "front.jpg"}));
    // An empty folder has no files to carry it along, so it must still arrive as a folder of its
    // own.
    EXPECT_TRUE(QFileInfo(tree.Path("dst/Empty")).isDir());
    EXPECT_TRUE(report.keptAsCopies.isEmpty());
    EXPECT_TRUE(report.failed.isEmpty());
}

// Three clashes: file on file, file on file inside a merged folder, and a folder arriving where a
// file of the same name exists; every existing entry keeps its name and content.
TEST(FolderMerge, NameClashesKeepBothUnderFreeCopyNames)
{
    TempTree tree;
    tree.File("dst/cover.jpg", "old cover");
    tree.File("dst/Копия cover.jpg", "older copy");
    tree.File("dst/Scans/front.jpg", "old front");
    tree.File("dst/Booklet", "a file where a folder comes");
    tree.File("src/cover.jpg", "new cover");
    tree.File("src/Scans/front.jpg", "new front");
    tree.File("src/Booklet/p1.jpg", "page");

    MergeReport report;
    EXPECT_TRUE(MoveFolderContents(tree.Path("src"), tree.Path("dst"), &report));

    EXPECT_EQ(tree.Read("dst/cover.jpg"), "old cover");
    EXPECT_EQ(tree.Read("dst/Копия cover.jpg"), "older copy");
    // The first copy name, "Копия cover.jpg", is already taken, so the arriving file goes on to
    // "Копия (2) cover.jpg".
    EXPECT_EQ(tree.Read("dst/Копия (2) cover.jpg"), "new cover");
    EXPECT_EQ(tree.Read("dst/Scans/front.jpg"), "old front");
    EXPECT_EQ(tree.Read("dst/Scans/Копия front.jpg"), "new front");
    EXPECT_EQ(tree.Read("dst/Booklet"), "a file where a folder comes");
    // A folder cannot merge into a file, so the whole arriving folder takes the copy name instead.
    EXPECT_EQ(tree.Read("dst/Копия Booklet/p1.jpg"), "page");
    // Each arrival that had to take a copy name is reported once, here three, and the lists are
    // sorted because only their content is checked, not their order.
    EXPECT_EQ(
        Sorted(tree.Relative(report.keptAsCopies)),
        Sorted({"dst/Копия (2) cover.jpg", "dst/Scans/Копия front.jpg", "dst/Копия Booklet"}));
}

TEST(FolderMerge, LinksTravelAsLinksAndAreNeverEntered)
{
    TempTree tree;
    tree.File("outside/keep.txt", "outside");
    tree.File("dst/Other/x.txt", "x");
    tree.File("src/Other/y.txt", "y");
    // A link in the source that points outside the tree must arrive as the same link, not as a
    // copy of what it points to.
    ASSERT_TRUE(QFile::link(tree.Path("outside"), tree.Path("src/ToOutside")));
    // A link at the destination where a folder arrives: no merge through it.
    tree.File("src/Linked/z.txt", "z");
    // The link at the destination counts as a clash, so src/Linked gets a copy name rather than
    // being merged through the link into "outside".
    ASSERT_TRUE(QFile::link(tree.Path("outside"), tree.Path("dst/Linked")));

    MergeReport report;
    EXPECT_TRUE(MoveFolderContents(tree.Path("src"), tree.Path("dst"), &report));

    EXPECT_TRUE(IsSymbolicLink(tree.Path("dst/ToOutside")));
    EXPECT_EQ(QFileInfo(tree.Path("dst/ToOutside")).symLinkTarget(),
              QFileInfo(tree.Path("outside")).absoluteFilePath());
    // "outside" still holds only its own file: nothing was written through either link.
    EXPECT_EQ(tree.Names("outside"), QStringList {"keep.txt"});
    EXPECT_TRUE(IsSymbolicLink(tree.Path("dst/Linked")));
    EXPECT_EQ(tree.Read("dst/Копия Linked/z.txt"), "z");
    EXPECT_EQ(tree.Names("dst/Other"), (QStringList {"x.txt", "y.txt"}));
}

TEST(FolderMerge, RefusesWhatCannotBeMoved)
{
    TempTree tree;
    tree.Folder("empty");
    tree.File("album/01.mp3", "1");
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
    // No report is passed here, so every case checks the return value alone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.destination);
        EXPECT_FALSE(MoveFolderContents(tree.Path(c.source), tree.Path(c.destination)));
    }
    // After the refusals the album's file is where it was, and neither the inner folder nor "dst"
    // has been created.
    EXPECT_EQ(tree.Read("album/01.mp3"), "1");
    EXPECT_FALSE(tree.Exists("album/inner"));
    EXPECT_FALSE(tree.Exists("dst"));
}

} // namespace
