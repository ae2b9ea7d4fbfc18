// The batch commands cue-case and cue-images, run as the built program.

#include "fileops/RenameExecutorTree.h"

#include <gtest/gtest.h>

using cq::test::ProgramRun;
using cq::test::Quillon;
using cq::test::TempTree;

namespace {

// Standard output stays empty (no table); the count ends standard error.
TEST(CueBatchCommandLine, CueToolsPrintTheirCounts)
{
    // The sheet has lower-case keywords, an unquoted performer with an underscore, and a FILE name
    // that matches no image in its folder, so both commands have something to change.
    TempTree tree;
    tree.File("start/A/New.ape", "image");
    tree.File("start/A/old.cue", "performer band_name\r\nfile \"Old.ape\" wave\r\n");

    // Without --yes the command exits with code 2 and leaves the sheet byte for byte as it was.
    ProgramRun run = Quillon({"cue-case", tree.Path("start")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(tree.Read("start/A/old.cue"), "performer band_name\r\nfile \"Old.ape\" wave\r\n");

    // With --yes, cue-case upper-cases the keywords, quotes and title-cases the performer with the
    // underscore turned into a blank, keeps CRLF endings and leaves the FILE name alone.
    run = Quillon({"--yes", "cue-case", tree.Path("start")});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.endsWith("\nCQ_Quillon: cue-case: 1 CUE sheet rewritten\n"))
        << qPrintable(run.err);
    EXPECT_EQ(tree.Read("start/A/old.cue"), "PERFORMER \"Band Name\"\r\nFILE \"Old.ape\" WAVE\r\n");

    // cue-images then repoints the FILE line at New.ape, the folder's only image, and keeps the
    // case fixed by the run before.
    run = Quillon({"--yes", "cue-images", tree.Path("start")});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.endsWith("\nCQ_Quillon: cue-images: 1 album folder processed\n"))
        << qPrintable(run.err);
    EXPECT_EQ(tree.Read("start/A/old.cue"), "PERFORMER \"Band Name\"\r\nFILE \"New.ape\" WAVE\r\n");
    EXPECT_TRUE(
        run.err.contains("CQ_Quillon: Информация!: Выполнено! Обработаны  CUE-файлы в 1 альбомах"));

    // A start folder that does not exist also ends with exit code 2.
    run = Quillon({"--yes", "cue-images", tree.Path("missing")});
    EXPECT_EQ(run.exitCode, 2);
}

} // namespace
