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
    tree.file("src/01.flac", "one");
    tree.file("src/same.txt", "mine");         // clashes: takes a copy name
    tree.file("src/Scans/front.jpg", "front"); // merges into the existing Scans
    tree.file("src/Scans/Deep/x.png", "x");
    tree.file("src/Bonus/b.flac", "bonus"); // a folder renamed whole
    tree.file("dst/same.txt", "theirs");
    tree.file("dst/Scans/back.jpg", "back");
    const auto before = tree.snapshot();

    cq::MergeReport report;
    ASSERT_TRUE(cq::MoveFolderContents(tree.path("src"), tree.path("dst"), &report));
    ASSERT_EQ(report.keptAsCopies.size(), 1);
    EXPECT_FALSE(tree.exists("src/Scans")) << "the merged folder was emptied and removed";

    EXPECT_TRUE(cq::UndoMoves(report));
    EXPECT_EQ(tree.snapshot(), before);
    EXPECT_FALSE(tree.exists("dst/Bonus"));
    EXPECT_FALSE(tree.exists(report.keptAsCopies.front()));

    // Nothing recorded: nothing to do.
    EXPECT_TRUE(cq::UndoMoves(cq::MergeReport()));
    // A path that took the old place meanwhile is never replaced.
    cq::MergeReport again;
    ASSERT_TRUE(cq::MoveFolderContents(tree.path("src"), tree.path("dst"), &again));
    tree.file("src/01.flac", "newcomer");
    EXPECT_FALSE(cq::UndoMoves(again));
    EXPECT_EQ(tree.read("src/01.flac"), "newcomer");
    EXPECT_EQ(tree.read("dst/01.flac"), "one");
}
