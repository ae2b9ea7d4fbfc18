// The tags and duration batch commands, run as the built program.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Result
{
    int code = -1;
    std::string out;
};

Result RunBatch(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(CQ_BIN_DIR "/CQ_Quillon"),
                  QStringList {QStringLiteral("--batch")} + args);
    Result result;
    if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit)
        result.code = process.exitCode();
    result.out = process.readAllStandardOutput().toStdString();
    return result;
}

TEST(TagCommands, PrintTheFieldsAndThePlayingTime)
{
    QTemporaryDir dir;
    const QString wma = dir.filePath(QStringLiteral("a.wma"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CQ_PEER_FIXTURES "/taglib/silence-1.wma"), wma));
    Result r = RunBatch({QStringLiteral("tags"), wma});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "artist=\nalbum=\nyear=\nnumber=\ntitle=test\ngenre=\n");
    r = RunBatch({QStringLiteral("duration"), wma});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "3.712\n");

    // A CUE sheet is read through the program's own sheet loader.
    const QString cue = dir.filePath(QStringLiteral("a.cue"));
    QFile file(cue);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("REM DATE 1984\r\nPERFORMER \"\xCA\xE8\xED\xEE\"\r\nTITLE \"5\"\r\nFILE \"a.ape\" "
               "WAVE\r\n");
    file.close();
    r = RunBatch({QStringLiteral("tags"), cue});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "artist=Кино\nalbum=5\nyear=1984\nnumber=\ntitle=a\ngenre=\n");

    for (const char *command : {"tags", "duration"}) {
        EXPECT_EQ(
            RunBatch({QString::fromLatin1(command), dir.filePath(QStringLiteral("missing.mp3"))})
                .code,
            2);
        EXPECT_EQ(RunBatch({QString::fromLatin1(command)}).code, 2);
    }
}

} // namespace
