// The walk's batch command, run as the built program.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tree holds one folder with a sheet and its image and another with two tracks, a sheet and a
// cover picture. The picture is absent from the expected output, so only audio and sheet files are
// given a role.
TEST(ScanCommands, AlbumsListsFoldersAndFileRoles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The program prints native paths, so the root and the expected text below are both built with
    // the native separator.
    const QString root = QDir::toNativeSeparators(dir.path());
    for (const char *name : {"Image/Disc.cue", "Image/Disc.flac", "Tracks/01.mp3", "Tracks/02.mp3",
                             "Tracks/album.cue", "Tracks/cover.jpg"}) {
        const QString path = dir.path() + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QProcess process;
    // The folder is passed with a trailing separator and a space. Each expected path is still the
    // root plus exactly one separator, so the command has to trim both before it walks.
    process.start(QStringLiteral(CQ_BIN_DIR "/CQ_Quillon"),
                  {QStringLiteral("--batch"), QStringLiteral("albums"),
                   root + QDir::separator() + QLatin1Char(' ')});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QString sep = QDir::separator();
    // Each album folder is listed before its own files, and the folders come in name order. "{R}"
    // marks where the root is put in.
    QString expected = QStringLiteral("Kind\tPath\n"
                                      "album\t{R}Image\n"
                                      "cue\t{R}Image/Disc.cue\n"
                                      "image\t{R}Image/Disc.flac\n"
                                      "album\t{R}Tracks\n"
                                      "track\t{R}Tracks/01.mp3\n"
                                      "track\t{R}Tracks/02.mp3\n"
                                      "cue\t{R}Tracks/album.cue\n");
    // Slashes are turned into native separators first and the root is put in last, so the root's
    // own text is never touched by the first replacement.
    expected.replace(QLatin1Char('/'), sep).replace(QStringLiteral("{R}"), root + sep);
    EXPECT_EQ(process.readAllStandardOutput().toStdString(), expected.toStdString());

    // The same QProcess is started again once the first run has finished. A folder that does not
    // exist gives exit code 2 and nothing at all on standard output.
    process.start(
        QStringLiteral(CQ_BIN_DIR "/CQ_Quillon"),
        {QStringLiteral("--batch"), QStringLiteral("albums"), root + QStringLiteral("/missing")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}

} // namespace
