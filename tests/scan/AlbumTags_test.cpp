// The album tags the scans read: every file of an album once, CUE sheets
// through their own reader, cleaned like the audio files' tags, and the
// album's values over them.

#include "support/TempTree.h"

#include "scan/ScanCommand.h"

#include <gtest/gtest.h>

namespace {

std::string Fields(const cq::TTagTrackInfo &i)
{
    return QStringList {i.artist, i.album, i.year, i.number, i.title, i.genre}
        .join(QLatin1Char('|'))
        .toStdString();
}

QByteArray Sheet(const char *performer, const char *title, const char *year)
{
    QByteArray text;
    if (*performer)
        text += QByteArray("PERFORMER \"") + performer + "\"\r\n";
    return text + "TITLE \"" + title + "\"\r\nREM DATE " + year + "\r\nREM GENRE Rock";
}

TEST(AlbumTags, SheetsAreReadWhateverTheLetterCaseOfTheirExtensionAndCleaned)
{
    const cq::test::TempTree tree;
    const QString sheet = tree.File(QStringLiteral("a.CUE"),
                                    "REM GENRE \"Jazz\"\r\nREM DATE 1975\r\nPERFORMER \"Band\"\r\n"
                                    "TITLE \"п»ї The Album\t\"\r\nFILE \"The Album.flac\" WAVE\r\n"
                                    "  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n");
    // The album lost the remnant of a byte-order mark, its tab and its blanks.
    EXPECT_EQ(Fields(cq::ReadFileTags(sheet)), "Band|The Album|1975||The Album|Jazz");

    // Neither a missing sheet nor a folder named like one reads as a sheet.
    EXPECT_EQ(Fields(cq::ReadFileTags(tree.Path(QStringLiteral("missing.cue")))), "|||||");
    EXPECT_EQ(Fields(cq::ReadFileTags(tree.Folder(QStringLiteral("folder.cue")))), "|||||");
}

TEST(AlbumTags, SummaryOverSheetsComparesCaseBlindAndMarksDisagreement)
{
    const cq::test::TempTree tree;
    const QString a = tree.File(QStringLiteral("1.cue"), Sheet("Кино", "Album", "1990"));
    const QString b = tree.File(QStringLiteral("2.cue"), Sheet("КИНО", "ALBUM", "1990"));
    const QString c = tree.File(QStringLiteral("3.cue"), Sheet("", "album", "1990"));
    const QString d = tree.File(QStringLiteral("4.cue"), Sheet("Other", "Other album", "1991"));

    const cq::AlbumTags same = cq::ReadAlbumTags({a, b, c}, true);
    ASSERT_EQ(same.files.size(), 3);
    EXPECT_EQ(same.summary.artist, QStringLiteral("Кино"));
    EXPECT_EQ(same.summary.album, QStringLiteral("Album"));
    EXPECT_EQ(same.summary.year, QStringLiteral("1990"));
    EXPECT_EQ(same.summary.genre, QStringLiteral("Rock"));

    const cq::AlbumTags mixed = cq::ReadAlbumTags({a, d}, true);
    EXPECT_EQ(mixed.summary.artist, QStringLiteral("Various Artists"));
    EXPECT_EQ(mixed.summary.album, QStringLiteral("Various Album"));
    EXPECT_EQ(mixed.summary.year, QStringLiteral("MIX"));
    EXPECT_EQ(mixed.summary.genre, QStringLiteral("Rock"));

    const cq::AlbumTags none = cq::ReadAlbumTags({}, true);
    EXPECT_TRUE(none.summary.artist.isEmpty() && none.summary.album.isEmpty()
                && none.summary.year.isEmpty() && none.summary.genre.isEmpty());
    // Without reading, no file is read at all.
    const cq::AlbumTags unread = cq::ReadAlbumTags({a}, false);
    EXPECT_TRUE(unread.files.isEmpty() && unread.summary.artist.isEmpty());
}

} // namespace
