/*
 * Tests how MatchCuesToImages pairs CUE sheets with the disc images beside them or in sub-folders.
 * Each pairing renames the sheet after the image's type and rewrites its quoted FILE name, and
 * when the last argument is true it also writes a "_wav" sheet naming a .wav image.
 * NewCueSheetName and WavCueSheetName are checked first as plain name functions. The later tests
 * build files in a TempTree, run the matcher, then compare the folder's names and the sheet's
 * exact bytes. The round-trip test also runs DeleteDuplicateCuesInTree to show the duplicate pass
 * takes the wav sheet away again.
 */
#include "fileops/CueDuplicates.h"
#include "fileops/CueImages.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

using namespace cq;
using cq::test::TempTree;

namespace {

// Builds a small CRLF-ended sheet whose one FILE line names image. The tests compare whole files,
// so the unchanged header and track lines show that only the quoted name is rewritten; for
// example, Sheet("A.ape") holds FILE "A.ape" WAVE.
QByteArray Sheet(const char *image)
{
    return QByteArray("REM DATE 1999\r\nPERFORMER \"Band\"\r\nTITLE \"Album\"\r\nFILE \"") + image
        + "\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n";
}

// With addPrefix, "_<type>" is added before ".cue" unless the name already ends so; without it, an
// exact "_<type>" is stripped. A ".CUE" extension comes back as ".cue" either way. The type is
// matched case-sensitively, so "A_APE.cue" with "ape" gains a second suffix.
TEST(CueImages, SheetNamesWithAndWithoutTheTypeSuffix)
{
    struct Case
    {
        const char *sheet;
        const char *type;
        bool addPrefix;
        const char *name;
    } const cases[] = {
        {"Album_ape.cue", "ape", true, "Album_ape.cue"},
        {"Album_ape.cue", "ape", false, "Album.cue"},
        {"Album.cue", "ape", true, "Album_ape.cue"},
        {"Album.CUE", "ape", false, "Album.cue"},
        {"CDImage.cue", "flac", true, "CDImage_flac.cue"},
        {"A_APE.cue", "ape", true, "A_APE_ape.cue"}, // the suffix is removed only in its exact case
        {"A_ape.cue", "APE", false, "A_ape.cue"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(
            NewCueSheetName(QString::fromLatin1(c.sheet), QString::fromLatin1(c.type), c.addPrefix),
            QString::fromLatin1(c.name))
            << c.sheet << " " << c.type << " " << c.addPrefix;
    }
    // WavCueSheetName swaps the type suffix for "_wav"; the next check shows that a name with no
    // suffix simply gains "_wav" even when the type is given as "WAV".
    EXPECT_EQ(WavCueSheetName(QStringLiteral("X_flac.cue"), QStringLiteral("flac")),
              QStringLiteral("X_wav.cue"));
    EXPECT_EQ(WavCueSheetName(QStringLiteral("A.cue"), QStringLiteral("WAV")),
              QStringLiteral("A_wav.cue"));
}

// Each case runs in a fresh tree holding one image and a sheet that points at "old name.wav". The
// sheet is renamed after its own name, not the image's, so "CDImage.cue" becomes
// "CDImage_flac.cue" beside "Artist - Album.flac".
TEST(CueImages, RenamesAndRepointsBothWays)
{
    struct Case
    {
        const char *image;
        const char *sheet;
        bool addPrefix;
        const char *result;
    } const cases[] = {
        {"Album.ape", "Album_ape.cue", true, "Album_ape.cue"},
        {"Album.ape", "Album_ape.cue", false, "Album.cue"},
        {"Album.ape", "Album.cue", true, "Album_ape.cue"},
        {"Artist - Album.flac", "CDImage.cue", true, "CDImage_flac.cue"},
    };
    for (const Case &c : cases) {
        TempTree t;
        t.File(QString::fromUtf8(c.image));
        const QString sheet = t.File(QString::fromLatin1(c.sheet), Sheet("old name.wav"));
        // The last argument is false, so no wav sheet is written and the folder ends with exactly
        // the image and the renamed sheet.
        EXPECT_TRUE(MatchCuesToImages(sheet, c.addPrefix, false)) << c.sheet;
        EXPECT_EQ(t.Names(),
                  (QStringList {QString::fromLatin1(c.image), QString::fromLatin1(c.result)}));
        EXPECT_EQ(t.Read(QString::fromLatin1(c.result)), Sheet(c.image)) << c.sheet;
    }
}

// With two images and two sheets, images and sheets pair in sorted name order: A.ape with
// A_ape.cue, A.wav with A_wav.cue. Only the second sheet is passed in, yet both are rewritten. The
// extra REM COMMENT line shows that lines after FILE survive.
TEST(CueImages, PairsBySortedOrderAndWritesNoWavSheetForWav)
{
    TempTree t;
    t.File(QStringLiteral("A.ape"));
    t.File(QStringLiteral("A.wav"));
    t.File(QStringLiteral("A_ape.cue"), Sheet("x"));
    const QString second = t.File(QStringLiteral("A_wav.cue"),
                                  Sheet("y") + "REM COMMENT \"2\"\r\n");
    // Both flags are on, but the folder still holds just four entries, so the wav image gets no
    // extra wav sheet of its own.
    EXPECT_TRUE(MatchCuesToImages(second, true, true));
    EXPECT_EQ(t.Names(),
              (QStringList {QStringLiteral("A.ape"), QStringLiteral("A.wav"),
                            QStringLiteral("A_ape.cue"), QStringLiteral("A_wav.cue")}));
    EXPECT_EQ(t.Read(QStringLiteral("A_ape.cue")), Sheet("A.ape"));
    EXPECT_EQ(t.Read(QStringLiteral("A_wav.cue")), Sheet("A.wav") + "REM COMMENT \"2\"\r\n");
}

TEST(CueImages, WavSheetRoundTripEndsAsItWas)
{
    // "wv" and "wma" sort after "wav": the wav sheet must still be the one
    // the duplicate pass takes away.
    for (const char *ext : {"flac", "wv", "wma"}) {
        const QString type = QString::fromLatin1(ext);
        const QByteArray image = QByteArray("X.") + ext;
        const QString sheetName = QStringLiteral("X_%1.cue").arg(type);
        // Sorted so that the expected names match however "wav" falls among the other types.
        QStringList after = {QStringLiteral("X.") + type, sheetName, QStringLiteral("X_wav.cue")};
        after.sort();
        TempTree t;
        t.File(QStringLiteral("X.") + type);
        // The sheet starts as X.cue naming an absent X.ape. After matching, it is X_<type>.cue
        // naming X.<type>, and X_wav.cue is written naming X.wav, although no X.wav file exists.
        const QString sheet = t.File(QStringLiteral("X.cue"), Sheet("X.ape"));
        ASSERT_TRUE(MatchCuesToImages(sheet, true, true));
        EXPECT_EQ(t.Names(), after) << ext;
        EXPECT_EQ(t.Read(sheetName), Sheet(image.constData())) << ext;
        EXPECT_EQ(t.Read(QStringLiteral("X_wav.cue")), Sheet("X.wav")) << ext;

        // The second run deletes the wav sheet as a duplicate and writes it anew.
        ASSERT_TRUE(MatchCuesToImages(t.Path(sheetName), true, true));
        EXPECT_EQ(t.Names(), after) << ext;
        EXPECT_EQ(t.Read(sheetName), Sheet(image.constData())) << ext;
        EXPECT_EQ(t.Read(QStringLiteral("X_wav.cue")), Sheet("X.wav")) << ext;

        // The duplicate pass before a scan takes the wav sheet away.
        EXPECT_EQ(DeleteDuplicateCuesInTree(t.Root()), 1) << ext;
        EXPECT_FALSE(t.Exists(QStringLiteral("X_wav.cue"))) << ext;
    }
}

// An upper-case A.WAV is treated as an ordinary image. A.cue keeps its name, because addPrefix is
// false, and points at A.WAV, while a separate A_wav.cue naming lower-case A.wav is still written.
TEST(CueImages, UpperCaseWavIsNotWav)
{
    TempTree t;
    t.File(QStringLiteral("A.WAV"));
    const QString sheet = t.File(QStringLiteral("A.cue"), Sheet("a.ape"));
    ASSERT_TRUE(MatchCuesToImages(sheet, false, true));
    EXPECT_EQ(t.Read(QStringLiteral("A.cue")), Sheet("A.WAV"));
    EXPECT_EQ(t.Read(QStringLiteral("A_wav.cue")), Sheet("A.wav"));
}

TEST(CueImages, LeavesFoldersAndSheetsItCannotPair)
{
    TempTree t;
    // No image: false, nothing changes.
    const QString lone = t.File(QStringLiteral("Lone/a.cue"), "file \"a.ape\" wave\r\n");
    // A folder with no image gives false, and the lower-case "file ... wave" line is left as it
    // was, not even recased.
    EXPECT_FALSE(MatchCuesToImages(lone, true, true));
    EXPECT_EQ(t.Read(QStringLiteral("Lone/a.cue")), QByteArray("file \"a.ape\" wave\r\n"));
    // A sheet path that does not exist also gives false.
    EXPECT_FALSE(MatchCuesToImages(t.Path(QStringLiteral("Lone/missing.cue")), true, true));

    // Separate tracks with one sheet: processed, nothing changes.
    t.File(QStringLiteral("Tracks/01.flac"));
    t.File(QStringLiteral("Tracks/02.flac"));
    const QString tracks = t.File(QStringLiteral("Tracks/album.cue"), "file \"x\" wave\r\n");
    // Two images for one sheet: the call reports true, but the sheet keeps its name and bytes and
    // the folder still has three entries.
    EXPECT_TRUE(MatchCuesToImages(tracks, true, true));
    EXPECT_EQ(t.Names(QStringLiteral("Tracks")).size(), 3);
    EXPECT_EQ(t.Read(QStringLiteral("Tracks/album.cue")), QByteArray("file \"x\" wave\r\n"));

    // A sheet without a FILE line (no quotes) is neither rewritten nor renamed.
    t.File(QStringLiteral("NoFile/Disc.ape"));
    const QString noFile = t.File(QStringLiteral("NoFile/Disc.cue"),
                                  "title \"x\"\nFILE Disc.ape WAVE\n");
    EXPECT_TRUE(MatchCuesToImages(noFile, true, true));
    EXPECT_EQ(t.Names(QStringLiteral("NoFile")),
              (QStringList {QStringLiteral("Disc.ape"), QStringLiteral("Disc.cue")}));
    EXPECT_EQ(t.Read(QStringLiteral("NoFile/Disc.cue")),
              QByteArray("title \"x\"\nFILE Disc.ape WAVE\n"));

    // Images in sub-folders count, and the sheet names the sub-folder too.
    t.File(QStringLiteral("Nested/CD/Disc.ape"));
    const QString nested = t.File(QStringLiteral("Nested/Disc.cue"), Sheet("Old.ape"));
    EXPECT_TRUE(MatchCuesToImages(nested, false, false));
    // The rewritten FILE line joins the sub-folder and the image with a backslash.
    EXPECT_EQ(t.Read(QStringLiteral("Nested/Disc.cue")), Sheet("CD\\Disc.ape"));
}

// A folder already named S_ape.cue blocks the rename. The call still returns true, and the FILE
// line is rewritten in place in S.cue.
TEST(CueImages, ANameAlreadyTakenKeepsTheSheetUnderItsOldName)
{
    TempTree t;
    t.File(QStringLiteral("S.ape"));
    t.Folder(QStringLiteral("S_ape.cue"));
    const QString sheet = t.File(QStringLiteral("S.cue"), Sheet("old.ape"));
    EXPECT_TRUE(MatchCuesToImages(sheet, true, false));
    EXPECT_EQ(t.Read(QStringLiteral("S.cue")), Sheet("S.ape"));
}

// The keywords rem, genre, performer, title, file, wave, track, audio and index come back
// upper-case, and the Cyrillic values keep their bytes. The FILE name's extension changes from
// .wav to .flac to match the image.
TEST(CueImages, Utf8SheetKeepsItsBytesApartFromTheKeywords)
{
    const QByteArray body
        = QStringLiteral("rem genre \"Рок\"\r\nperformer \"КИНО\"\r\ntitle \"Группа крови\"\r\n"
                         "file \"Кино - Группа крови.wav\" wave\r\n  track 01 audio\r\n"
                         "    title \"Группа крови\"\r\n    index 01 00:00:00\r\n")
              .toUtf8();
    const QByteArray expected
        = QStringLiteral("REM GENRE \"Рок\"\r\nPERFORMER \"КИНО\"\r\nTITLE \"Группа крови\"\r\n"
                         "FILE \"Кино - Группа крови.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n"
                         "    TITLE \"Группа крови\"\r\n    INDEX 01 00:00:00\r\n")
              .toUtf8();
    // Runs without and with the UTF-8 byte order mark. The expected bytes carry the same prefix,
    // so the mark is kept exactly when the input had it.
    for (const QByteArray &mark : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        TempTree t;
        t.File(QStringLiteral("Кино - Группа крови.flac"));
        const QString sheet = t.File(QStringLiteral("Кино - Группа крови.cue"), mark + body);
        ASSERT_TRUE(MatchCuesToImages(sheet, false, false));
        EXPECT_EQ(t.Read(QStringLiteral("Кино - Группа крови.cue")), mark + expected)
            << "mark " << mark.size();
    }
}

} // namespace
