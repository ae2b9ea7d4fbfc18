/*
 * Tests how folder-name masks with %B, %Y, %A and %F codes become regular expressions, and how a
 * folder path is read into artist, year and album. The reading uses either one chosen mask or, in
 * automatic mode, the first mask in a list that matches. Paths are written in backslash notation
 * and converted to native form before each call. Further cases show how a track number and a title
 * are cut from a file name.
 */
#include "naming/GeneratorMask.h"

#include "platform/NativePath.h"

#include "support/NamingTestPrint.h"

#include <gtest/gtest.h>

using namespace cq;

namespace {

// The two masks the tests use as the default list; BuildMaskList derives four entries from them.
const QStringList kDefaultMasks = {QStringLiteral("%B - %Y - %A"), QStringLiteral("%B\\%Y - %A")};

// A folder given in program notation, handed over as the scans do: native.
QString Native(const char *notation)
{
    return ToNativePath(QString::fromUtf8(notation));
}

} // namespace

// Each code becomes a group: %Y a fixed year alternation, the others a lazy run of non-backslash
// characters. Brackets, braces, parentheses, dots and backslashes are escaped, and everything else
// is copied as it is.
TEST(GeneratorMask, MaskToRegExprEscapesBracketsAndDotsOnly)
{
    EXPECT_EQ(MaskToRegExpr(QString()), QString());
    // So a year is 1900 to 2099, an apostrophe and two digits, or an apostrophe, a blank and two
    // digits; a bare 97 or 1850 fails, as the cases below show.
    EXPECT_EQ(
        MaskToRegExpr(QStringLiteral("%B - %Y - %A")),
        QStringLiteral("([^\\\\]+?) - (19\\d\\d|20\\d\\d|'0\\d|'\\d\\d|' \\d\\d) - ([^\\\\]+?)"));
    // codes in either case; backslash doubled; "+", "^" and "$" keep their meaning
    EXPECT_EQ(MaskToRegExpr(QStringLiteral("%b\\[%f].{x}(%a)+^$")),
              QStringLiteral("([^\\\\]+?)\\\\\\[([^\\\\]+?)\\]\\.\\{x\\}\\(([^\\\\]+?)\\)+^$"));
}

// Each mask gains a variant ending in \%F, and all variants come before the plain masks, so the
// deeper pattern is tried first.
TEST(GeneratorMask, BuildMaskListPutsSubFolderVariantsFirst)
{
    EXPECT_EQ(BuildMaskList(kDefaultMasks),
              (QStringList {QStringLiteral("%B - %Y - %A\\%F"), QStringLiteral("%B\\%Y - %A\\%F"),
                            QStringLiteral("%B - %Y - %A"), QStringLiteral("%B\\%Y - %A")}));
}

TEST(GeneratorMask, ReadsFieldsWithOneMask)
{
    struct Case
    {
        const char *folder;
        const char *mask;
        bool success;
        // The expected results, with an empty string wherever the result must leave a field empty.
        const char *matched, *artist, *year, *album;
    };
    const Case cases[] = {
        {"D:\\Music\\Some Artist - 1973 - Some Album", "%B - %Y - %A", true,
         "Some Artist - 1973 - Some Album", "Some Artist", "1973", "Some Album"},
        {"D:\\Music\\Some Artist\\1973 - Some Album", "%B\\%Y - %A", true,
         "Some Artist\\1973 - Some Album", "Some Artist", "1973", "Some Album"},
        // the lazy artist group grows until the year fits
        {"D:\\Music\\A - B - 1999 - C", "%B - %Y - %A", true, "A - B - 1999 - C", "A - B", "1999",
         "C"},
        // a later year-like part stays in the album
        {"D:\\A - 1999 - B - 2000 - C", "%B - %Y - %A", true, "A - 1999 - B - 2000 - C", "A",
         "1999", "B - 2000 - C"},
        {"D:\\Music\\Artist - '97 - Album", "%B - %Y - %A", true, "Artist - '97 - Album", "Artist",
         "'97", "Album"},
        {"D:\\Music\\Artist - ' 05 - Album", "%B - %Y - %A", true, "Artist - ' 05 - Album",
         "Artist", "' 05", "Album"},
        {"D:\\Music\\Artist - 97 - Album", "%B - %Y - %A", false, "", "", "", ""},
        {"D:\\Music\\Artist - 1850 - Album", "%B - %Y - %A", false, "", "", "", ""},
        {"D:\\Music\\Some Artist - 1973 - Some Album", "%b - %y - %a", true,
         "Some Artist - 1973 - Some Album", "Some Artist", "1973", "Some Album"},
        // literal text is matched exactly, case included
        {"D:\\Music\\Artist [1973] Album", "%B [%Y] %A", true, "Artist [1973] Album", "Artist",
         "1973", "Album"},
        {"D:\\Music\\Artist (1973) Album", "%B [%Y] %A", false, "", "", "", ""},
        {"D:\\Music\\Artist X 1973 Album", "%B x %Y %A", false, "", "", "", ""},
        // a mask without %B matches but does not succeed
        {"D:\\Music\\1973 - Album", "%Y - %A", false, "1973 - Album", "", "1973", "Album"},
        // an unknown "%" pair shifts the groups the later slots read
        {"D:\\Music\\Artist %X 1973 Album", "%B %X %Y %A", false, "Artist %X 1973 Album", "Artist",
         "Album", ""},
        // the match must end where the path ends
        {"D:\\Music\\Artist - 2001 - Album\\CD1", "%B - %Y - %A", false, "", "", "", ""},
        {"", "%B - %Y - %A", false, "", "", "", ""},
        {"D:\\Music\\Artist - 1973 - Album", "", false, "", "", "", ""},
    };
    for (const Case &c : cases) {
        const QString mask = QString::fromUtf8(c.mask);
        // With automatic mode off, the selected mask is the one used even when the list holds
        // others, as the lower-case mask here shows.
        const TGenInfoFromFolder r = GetGenInfoFromFolder(Native(c.folder), kDefaultMasks, mask,
                                                          false);
        SCOPED_TRACE(std::string(c.folder) + " / " + c.mask);
        EXPECT_EQ(r.Success, c.success);
        EXPECT_EQ(r.Matched, QString::fromUtf8(c.matched));
        EXPECT_EQ(r.Artist, QString::fromUtf8(c.artist));
        EXPECT_EQ(r.Year, QString::fromUtf8(c.year));
        EXPECT_EQ(r.Album, QString::fromUtf8(c.album));
        EXPECT_EQ(r.Mask, QString()); // set in automatic mode only
    }
}

// Automatic mode walks the built list in order and reports the mask that matched; a %F tail is
// added to the album in parentheses, so CD2 gives "Some Album (CD2)".
TEST(GeneratorMask, AutomaticChoice)
{
    // Four masks: both subfolder variants first, then the two plain masks.
    const QStringList list = BuildMaskList(kDefaultMasks);
    struct Case
    {
        const char *folder;
        bool success;
        const char *mask, *matched, *artist, *year, *album;
    };
    const Case cases[] = {
        {"D:\\Music\\Some Artist - 1973 - Some Album\\CD2", true, "%B - %Y - %A\\%F",
         "Some Artist - 1973 - Some Album\\CD2", "Some Artist", "1973", "Some Album (CD2)"},
        {"D:\\Music\\Some Artist - 1973 - Some Album", true, "%B - %Y - %A",
         "Some Artist - 1973 - Some Album", "Some Artist", "1973", "Some Album"},
        {"D:\\Music\\Some Artist\\1973 - Some Album", true, "%B\\%Y - %A",
         "Some Artist\\1973 - Some Album", "Some Artist", "1973", "Some Album"},
        {"D:\\Music\\Some Artist\\1973 - Some Album\\Disc 1", true, "%B\\%Y - %A\\%F",
         "Some Artist\\1973 - Some Album\\Disc 1", "Some Artist", "1973", "Some Album (Disc 1)"},
        {"D:\\Music\\Just A Folder", false, "", "", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        // the selected mask is not used in automatic mode
        const TGenInfoFromFolder r = GetGenInfoFromFolder(Native(c.folder), list,
                                                          QStringLiteral("%A"), true);
        EXPECT_EQ(r.Success, c.success);
        EXPECT_EQ(r.Mask, QString::fromUtf8(c.mask));
        EXPECT_EQ(r.Matched, QString::fromUtf8(c.matched));
        EXPECT_EQ(r.Artist, QString::fromUtf8(c.artist));
        EXPECT_EQ(r.Year, QString::fromUtf8(c.year));
        EXPECT_EQ(r.Album, QString::fromUtf8(c.album));
    }
    // An empty selected mask gives nothing, in automatic mode too.
    EXPECT_FALSE(
        GetGenInfoFromFolder(Native("D:\\Music\\A - 1999 - B"), list, QString(), true).Success);
    // An empty list also gives no success, even with a usable selected mask.
    EXPECT_FALSE(
        GetGenInfoFromFolder(Native("D:\\Music\\A - 1999 - B"), {}, QStringLiteral("%A"), true)
            .Success);
}

TEST(GeneratorMask, FirstMatchingMaskDecidesEvenWhenIncomplete)
{
    // "%Y - %A" stands first and matches without an artist: the search ends.
    const QStringList list = {QStringLiteral("%Y - %A"), QStringLiteral("%B\\%Y - %A")};
    const TGenInfoFromFolder r = GetGenInfoFromFolder(Native("D:\\Music\\Artist\\1973 - Album"),
                                                      list, QStringLiteral("%Y - %A"), true);
    // The failed read still fills Year from the match, while Mask stays empty and no later mask is
    // tried.
    EXPECT_FALSE(r.Success);
    EXPECT_EQ(r.Mask, QString());
    EXPECT_EQ(r.Year, QStringLiteral("1973"));
    EXPECT_EQ(r.Artist, QString());

    // The same list the other way round succeeds.
    const TGenInfoFromFolder ok = GetGenInfoFromFolder(Native("D:\\Music\\Artist\\1973 - Album"),
                                                       {list[1], list[0]}, list[1], true);
    EXPECT_TRUE(ok.Success);
    EXPECT_EQ(ok.Mask, list[1]);
}

TEST(GeneratorMask, MaskThatDoesNotCompileIsPassedOver)
{
    // "+" at the start of a mask is not escaped and has nothing to repeat.
    const QStringList list = {QStringLiteral("+%B - %Y - %A"), QStringLiteral("%B - %Y - %A")};
    const TGenInfoFromFolder r = GetGenInfoFromFolder(Native("D:\\Music\\A - 1999 - B"), list,
                                                      list[0], true);
    // In automatic mode the broken first mask is skipped and the second one decides.
    EXPECT_TRUE(r.Success);
    EXPECT_EQ(r.Mask, list[1]);
    // With automatic mode off the broken selected mask is the only one tried, so nothing is read.
    EXPECT_FALSE(
        GetGenInfoFromFolder(Native("D:\\Music\\A - 1999 - B"), list, list[0], false).Success);
}

TEST(GeneratorMask, CompiledSetReadsManyFolders)
{
    // The set takes the list, the selected mask and the mode once, and Read then applies them to
    // each folder in turn.
    const GenMaskSet set(BuildMaskList(kDefaultMasks), kDefaultMasks[0], true);
    EXPECT_EQ(set.Read(Native("D:\\X\\Q - 2001 - R")).Album, QStringLiteral("R"));
    EXPECT_EQ(set.Read(Native("D:\\X\\Q - 2001 - R\\CD1")).Album, QStringLiteral("R (CD1)"));
    // Only the "%B\%Y - %A" pattern fits this path, so the folder above the year, Кино, becomes
    // the artist.
    EXPECT_EQ(set.Read(Native("D:\\Кино\\1988 - Группа крови")).Artist, QStringLiteral("Кино"));
}

// The number is at most two leading digits or a form like 1.05, so "101 Song" gives 10 and "1
// Song". With leadZero a single digit gains a zero, except 0. Separators such as " - ", "_-_", ")
// " and ". " are cut, while "..." stays in the title. An .m4a name keeps no number, and only its
// extension goes.
TEST(GeneratorMask, TrackParamsFromFileNames)
{
    struct Case
    {
        const char *file;
        bool leadZero;
        const char *number, *title;
    };
    const Case cases[] = {
        {"01 - Intro.mp3", false, "01", "Intro"},
        {"1 Intro.flac", true, "01", "Intro"},
        {"1 Intro.flac", false, "1", "Intro"},
        {"01 Intro.flac", true, "01", "Intro"},
        {"0 Intro.flac", true, "0", "Intro"},
        {"10 Intro.flac", true, "10", "Intro"},
        {"1.05 Song.ape", true, "1.05", "Song"},
        {"101 Song.mp3", false, "10", "1 Song"},
        {"105 Song.mp3", false, "10", "5 Song"},
        {"05...Ready Or Not.mp3", false, "05", "...Ready Or Not"},
        {"07 \u2014 Song.mp3", false, "07", " Song"}, // the em dash goes after the blanks
        {"01 Song.MP3", false, "01", "Song"},
        {"01 - Intro.m4a", false, "", "01 - Intro"},
        {"Intro.mp3", false, "", "Intro"},
        {"03_-_Track_Name.wv", false, "03", "Track_Name"},
        {"02) Song.ogg", false, "02", "Song"},
        {"12. Song.flac", false, "12", "Song"},
        {"04 - Песня.wma", false, "04", "Песня"},
        {"noext", false, "", "noext"},
    };
    for (const Case &c : cases) {
        // The extension test ignores case, as the .MP3 case shows.
        const TrackParams p = GetTrackParams(QString::fromUtf8(c.file), c.leadZero);
        EXPECT_EQ(p.Number, QString::fromUtf8(c.number)) << c.file;
        EXPECT_EQ(p.Title, QString::fromUtf8(c.title)) << c.file;
    }
}
