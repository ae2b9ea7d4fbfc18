// --batch tag, run as the built program over an album made at test time.

#include "support/TempTree.h"
#include "support/QuillonRun.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using cq::test::TempTree;

namespace {

using Outcome = cq::test::QuillonRun;

// Each test runs the built program as a separate process on a fresh temporary tree holding a
// settings file and a one-track album.
class TaggerCommandLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests are skipped, not failed, when the program binary is missing.
        if (!QFileInfo(Program()).isExecutable())
            GTEST_SKIP() << "CQ_Quillon is not built";
        // The settings file uses CRLF line ends. Its comment text is what the confirmed run must
        // write as the COMMENT tag.
        m_tree.File("Settings.ini", "[Controls]\r\nCommentText=from the test\r\n");
        // The folder name follows the "Band - 2001 - Record" pattern, and the fill run is expected
        // to derive ARTIST=Band and ALBUM=Record from it.
        m_album = m_tree.Folder("music/Band - 2001 - Record");
        m_flac = m_album + QStringLiteral("/01 - One.flac");
        // ffmpeg must be on the PATH. It makes a one-second sine tone encoded as FLAC, so the file
        // is real audio that flac can test later.
        ASSERT_EQ(QProcess::execute(QStringLiteral("ffmpeg"),
                                    {QStringLiteral("-loglevel"), QStringLiteral("error"),
                                     QStringLiteral("-f"), QStringLiteral("lavfi"),
                                     QStringLiteral("-i"), QStringLiteral("sine=d=1"),
                                     QStringLiteral("-c:a"), QStringLiteral("flac"), m_flac}),
                  0);
    }
    static QString Program() { return cq::test::QuillonProgram(); }

    // Every run gets "--batch" and this tree's settings file ahead of the test's arguments, and
    // runs with the tree root as its working directory.
    Outcome Quillon(QStringList args)
    {
        cq::test::QuillonRunOptions options;
        options.workingDirectory = m_tree.Root();
        return cq::test::RunQuillon(QStringList {QStringLiteral("--batch"),
                                                 QStringLiteral("--settings"),
                                                 m_tree.Path("Settings.ini")}
                                        + args,
                                    options);
    }
    QString Tags() const
    {
        // metaflac exports the Vorbis comments to standard output as NAME=value lines. These are
        // compared before and after a run.
        QProcess p;
        p.start(QStringLiteral("metaflac"), {QStringLiteral("--export-tags-to=-"), m_flac});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    TempTree m_tree;
    QString m_album;
    QString m_flac;
};

TEST_F(TaggerCommandLine, WritesEveryTrackOnlyWhenConfirmed)
{
    const QString before = Tags();
    // Without "--yes" the run must not write: the test expects exit code 2, no "Tagged!" and
    // unchanged tags.
    const Outcome declined = Quillon({QStringLiteral("tag"), m_tree.Path("music")});
    EXPECT_EQ(declined.exitCode, 2) << declined.err.toStdString();
    EXPECT_FALSE(declined.out.contains(QStringLiteral("Tagged!")));
    EXPECT_EQ(Tags(), before);

    const Outcome run = Quillon({QStringLiteral("--yes"), QStringLiteral("tag"),
                                 m_tree.Path("music"), QStringLiteral("--mode"),
                                 QStringLiteral("fill")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Tagged!"))) << run.out.toStdString();
    const QString tags = Tags();
    EXPECT_TRUE(tags.contains(QStringLiteral("ARTIST=Band"))) << tags.toStdString();
    EXPECT_TRUE(tags.contains(QStringLiteral("ALBUM=Record"))) << tags.toStdString();
    EXPECT_TRUE(tags.contains(QStringLiteral("COMMENT=from the test"))) << tags.toStdString();
    // "flac -t" checks that the file still decodes after its tags were rewritten.
    EXPECT_EQ(QProcess::execute(QStringLiteral("flac"),
                                {QStringLiteral("-t"), QStringLiteral("-s"), m_flac}),
              0);
}

TEST_F(TaggerCommandLine, NamesEachFileItCouldNotTagAndWhyOnStandardError)
{
    // A ".flac" file that is not one: the scan lists it, the writing fails.
    const QString broken = m_album + QStringLiteral("/02 - Two.flac");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds 5000 bytes of 'x' behind a ".flac" name, so the run reaches it but cannot
    // parse it.
    file.write(QByteArray(5000, 'x'));
    file.close();

    const Outcome run = Quillon({QStringLiteral("--yes"), QStringLiteral("tag"),
                                 m_tree.Path("music"), QStringLiteral("--mode"),
                                 QStringLiteral("full")});
    // With one file failed and another tagged, the expected exit code is 1, and stdout reports
    // both outcomes.
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Error!"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Tagged!"))) << run.out.toStdString();
    // Only lines containing "tag: " are compared, so other diagnostics on stderr do not affect the
    // test.
    const QStringList lines = run.err.split(QLatin1Char('\n')).filter(QStringLiteral("tag: "));
    EXPECT_EQ(lines,
              QStringList {QStringLiteral("CQ_Quillon: tag: ") + broken
                           + QStringLiteral(": not a valid FLAC file")})
        << run.err.toStdString();
}

TEST_F(TaggerCommandLine, RefusesAnUnknownMode)
{
    const Outcome run = Quillon({QStringLiteral("--yes"), QStringLiteral("tag"),
                                 m_tree.Path("music"), QStringLiteral("--mode"),
                                 QStringLiteral("all")});
    // An unknown mode is refused with exit code 2 before anything is printed to stdout.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
}

} // namespace
