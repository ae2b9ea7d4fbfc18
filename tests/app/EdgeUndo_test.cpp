// Taking back an album move: after moving a folder's contents into a folder
// that already holds entries (merged sub-folders, copy names for clashes),
// undoing the recorded moves restores both folders exactly.

#include "support/EdgeTree.h"

#include "fileops/FolderMerge.h"

#include <gtest/gtest.h>

using cq::test::EdgeTree;

TEST(EdgeUndo, UndoingAMergeRestoresBothFoldersExactly)
{
    EdgeTree tree;
    tree.File("src/01.flac", "one");
    tree.File("src/same.txt", "mine");         // clashes: takes a copy name
    tree.File("src/Scans/front.jpg", "front"); // merges into the existing Scans
    tree.File("src/Scans/Deep/x.png", "x");
    tree.File("src/Bonus/b.flac", "bonus"); // a folder renamed whole
    tree.File("dst/same.txt", "theirs");
    tree.File("dst/Scans/back.jpg", "back");
    const auto before = tree.Snapshot();

    cq::MergeReport report;
    ASSERT_TRUE(cq::MoveFolderContents(tree.Path("src"), tree.Path("dst"), &report));
    ASSERT_EQ(report.keptAsCopies.size(), 1);
    EXPECT_FALSE(tree.Exists("src/Scans")) << "the merged folder was emptied and removed";

    EXPECT_TRUE(cq::UndoMoves(report));
    EXPECT_EQ(tree.Snapshot(), before);
    EXPECT_FALSE(tree.Exists("dst/Bonus"));
    EXPECT_FALSE(tree.Exists(report.keptAsCopies.front()));

    // Nothing recorded: nothing to do.
    EXPECT_TRUE(cq::UndoMoves(cq::MergeReport()));
    // A path that took the old place meanwhile is never replaced.
    cq::MergeReport again;
    ASSERT_TRUE(cq::MoveFolderContents(tree.Path("src"), tree.Path("dst"), &again));
    tree.File("src/01.flac", "newcomer");
    EXPECT_FALSE(cq::UndoMoves(again));
    EXPECT_EQ(tree.Read("src/01.flac"), "newcomer");
    EXPECT_EQ(tree.Read("dst/01.flac"), "one");
}
