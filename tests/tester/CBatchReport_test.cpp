/*
 * Tests the batch report's counting and text. AddQueued raises the total, and each AddResult
 * returns a CRLF-ended running line of done/queued, OK or FAIL, and path. Title shows the share
 * done as a whole percentage. Summary lists distinct failed paths sorted by byte order with their
 * latest text, then passes in arrival order with repeats kept. Reset zeroes the counters.
 */
#include "CBatchReport.h"

#include <gtest/gtest.h>

using tonvik::CBatchReport;

namespace {

TEST(CBatchReportTest, RunningLinesCountDoneOfQueued)
{
    CBatchReport report;
    for (int i = 0; i < 4; ++i)
        report.AddQueued();
    // Nothing done yet out of 4 queued gives 0%.
    EXPECT_EQ(report.Title(), QStringLiteral("Tonvik - 0%"));
    EXPECT_EQ(report.AddResult("/m/a.flac", false, QString()),
              QStringLiteral("[1/4]\tOK\t/m/a.flac\r\n"));
    EXPECT_EQ(report.AddResult("/m/b.mp3", true, "TRUNCATED"),
              QStringLiteral("[2/4]\tFAIL\t/m/b.mp3\r\n"));
    EXPECT_EQ(report.Title(), QStringLiteral("Tonvik - 50%"));
    report.AddResult("/m/c.ogg", false, QString());
    EXPECT_EQ(report.Title(), QStringLiteral("Tonvik - 75%"));
}

// Six results count as "6 files scanned", yet b.mp3 failed twice and is listed once, so the
// failure count is 3. The repeated pass of z.flac is listed twice.
TEST(CBatchReportTest, SummaryListsFailuresByPathAndPassesInArrivalOrder)
{
    CBatchReport report;
    for (int i = 0; i < 6; ++i)
        report.AddQueued();
    report.AddResult("/m/z.flac", false, QString());
    report.AddResult("/m/b.mp3", true, "LOST SYNC @ 0m 03s");
    report.AddResult("/m/a.wv", true, QString());             // no text: no brackets
    report.AddResult("/m/b.mp3", true, "CRC ERROR @ 1m 05s"); // the later text wins
    report.AddResult("/m/B.mp3", true, "TRUNCATED");          // upper case sorts first
    report.AddResult("/m/z.flac", false, QString());          // passed twice, listed twice
    // The seconds are printed with two decimals: 3.5216 becomes 3.52.
    EXPECT_EQ(report.Summary(3.5216f),
              QStringLiteral("6 files scanned in 3.52 seconds\r\n"
                             "---\r\n3 files failed\r\n"
                             "/m/B.mp3\t(TRUNCATED)\r\n"
                             "/m/a.wv\r\n"
                             "/m/b.mp3\t(CRC ERROR @ 1m 05s)\r\n"
                             "---\r\n2 files passed\r\n"
                             "/m/z.flac\r\n/m/z.flac\r\n"));
}

TEST(CBatchReportTest, SingularAndEmptySummaries)
{
    CBatchReport report;
    // With no results, the seconds read 0.00 whatever value is passed.
    EXPECT_EQ(report.Summary(1.0f),
              QStringLiteral("0 files scanned in 0.00 seconds\r\n---\r\n"
                             "0 files failed\r\n---\r\n0 files passed\r\n"));
    EXPECT_EQ(report.Title(), QStringLiteral("Tonvik - 0%"));
    report.AddQueued();
    report.AddResult("/a.ape", true, "MD5 MISMATCH");
    // A count of one switches to the singular "file" in both the scanned and failed lines.
    EXPECT_EQ(report.Summary(0.25f),
              QStringLiteral("1 file scanned in 0.25 seconds\r\n---\r\n"
                             "1 file failed\r\n/a.ape\t(MD5 MISMATCH)\r\n"
                             "---\r\n0 files passed\r\n"));
    // Reset zeroes done, queued and failed together.
    report.Reset();
    EXPECT_EQ(report.Done(), 0);
    EXPECT_EQ(report.Queued(), 0);
    EXPECT_EQ(report.FailedCount(), 0);
}

} // namespace
