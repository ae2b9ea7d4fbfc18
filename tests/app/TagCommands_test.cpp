// The tags and duration batch commands, run as the built program.

#include "support/PeerFixtures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The code stays -1 when the run times out or does not exit normally, so every test that expects 0
// or 2 fails in those cases.
struct Result
{
    int code = -1;
    std::string out;
};

Result RunBatch(const QStringList &args)
{
    QProcess process;
    // The program path is fixed at build time through CQ_BIN_DIR, and --batch always comes before
    // the command's own arguments.
    process.start(QStringLiteral(CQ_BIN_DIR "/CQ_Quillon"),
                  QStringList {QStringLiteral("--batch")} + args);
    Result result;
    if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit)
        result.code = process.exitCode();
    // Stdout is read even after a failed run, so an expectation on the output still shows what the
    // program printed.
    result.out = process.readAllStandardOutput().toStdString();
    return result;
}

TEST(TagCommands, PrintTheFieldsAndThePlayingTime)
{
    CQ_SKIP_WITHOUT_PEER_FIXTURES();
    QTemporaryDir dir;
    const QString wma = dir.filePath(QStringLiteral("a.wma"));
    ASSERT_TRUE(QFile::copy(cq::test::PeerFixture(QStringLiteral("taglib/silence-1.wma")), wma));
    Result r = RunBatch({QStringLiteral("tags"), wma});
    EXPECT_EQ(r.code, 0);
    // The header has seven tab-separated columns; this file has only a title, "test", so the row
    // holds five empty cells, the title, then an empty Genre.
    EXPECT_EQ(r.out,
              "Path\tArtist\tAlbum\tYear\tNumber\tTitle\tGenre\n" + wma.toStdString()
                  + "\t\t\t\t\ttest\t\n");
    r = RunBatch({QStringLiteral("duration"), wma});
    EXPECT_EQ(r.code, 0);
    // The playing time is printed in seconds with three decimals.
    EXPECT_EQ(r.out, "3.712\n");

    // A CUE sheet is read through the program's own sheet loader.
    const QString cue = dir.filePath(QStringLiteral("a.cue"));
    QFile file(cue);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The sheet uses CR LF line ends: REM DATE fills Year, TITLE fills Album, and the expected row
    // shows "a" as Title, the FILE name without its extension.
    file.write("REM DATE 1984\r\nPERFORMER \"\xCA\xE8\xED\xEE\"\r\nTITLE \"5\"\r\nFILE \"a.ape\" "
               "WAVE\r\n");
    file.close();
    // Several files: one record each, in the order given.
    r = RunBatch({QStringLiteral("tags"), cue, wma});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out,
              "Path\tArtist\tAlbum\tYear\tNumber\tTitle\tGenre\n" + cue.toStdString()
                  + "\tКино\t5\t1984\t\ta\t\n" + wma.toStdString() + "\t\t\t\t\ttest\t\n");

    // One missing file among several prints nothing but the usage error.
    r = RunBatch({QStringLiteral("tags"), cue, dir.filePath(QStringLiteral("missing.mp3"))});
    // The missing file makes the whole run a usage error, so even the existing sheet's record is
    // not printed.
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    for (const char *command : {"tags", "duration"}) {
        EXPECT_EQ(
            RunBatch({QString::fromLatin1(command), dir.filePath(QStringLiteral("missing.mp3"))})
                .code,
            2);
        // With no file at all, each command also exits with 2.
        EXPECT_EQ(RunBatch({QString::fromLatin1(command)}).code, 2);
    }
}

} // namespace
