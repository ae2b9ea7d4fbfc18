// Text operations: case table, search, one-pass replace, trims, name checks,
// path parts and numbers.

#include "support/NamingTestPrint.h"
#include "naming/StringUtils.h"
#include "platform/Codec1251.h"

#include <gtest/gtest.h>

using namespace cq;

namespace {

// Short UTF-8 to QString helper for the many Cyrillic literals below.
QString S(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(CaseTable, MapsEveryLetterOfTheCodePageAndNothingElse)
{
    // Walk all 256 bytes of Windows-1251: the letters pair up exactly as the
    // table says, every other character maps to itself, and the two maps are
    // inverse on the letters.
    const QString lowerCyr = S("абвгдеёжзийклмнопрстуфхцчшщъыьэюяђѓєѕіїјљњћќўџґ");
    const QString upperCyr = S("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЂЃЄЅІЇЈЉЊЋЌЎЏҐ");
    ASSERT_EQ(lowerCyr.size(), upperCyr.size());
    const QString lower = QStringLiteral("abcdefghijklmnopqrstuvwxyz") + lowerCyr;
    const QString upper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + upperCyr;
    for (int b = 0; b < 256; ++b) {
        // Each single byte decodes to one QChar, so every character of the code page is checked
        // once.
        const QChar c = DecodeCp1251(QByteArray(1, char(b)))[0];
        const qsizetype li = lower.indexOf(c), ui = upper.indexOf(c);
        if (li >= 0) {
            EXPECT_EQ(UpperChar(c), upper[li]) << "byte " << b;
            EXPECT_EQ(LowerChar(c), c) << "byte " << b;
        } else if (ui >= 0) {
            EXPECT_EQ(LowerChar(c), lower[ui]) << "byte " << b;
            EXPECT_EQ(UpperChar(c), c) << "byte " << b;
        } else {
            EXPECT_EQ(UpperChar(c), c) << "byte " << b;
            EXPECT_EQ(LowerChar(c), c) << "byte " << b;
        }
    }
    // Letters outside the code page and other scripts are left alone, whatever
    // the locale would do.
    for (const char *ch : {"ѐ", "ѝ", "Ѐ", "Ѝ", "ä", "Ä", "ß", "ı", "ﬁ"}) {
        // The whole-string conversions follow the same table, so locale rules such as "ß" or
        // dotless "ı" never apply.
        EXPECT_EQ(ToUpper(S(ch)), S(ch));
        EXPECT_EQ(ToLower(S(ch)), S(ch));
    }
}

TEST(CaseTable, ConversionsAndComparisons)
{
    EXPECT_EQ(ToUpper(S("ёжик і їжак")), S("ЁЖИК І ЇЖАК"));
    EXPECT_EQ(ToLower(S("МИР Ёлки 2")), S("мир ёлки 2"));
    // Word case capitalises the first character and each one after a character of the given set.
    // The apostrophe is not in " -", so "don't" keeps its lower-case "t".
    EXPECT_EQ(ToWordCase(S("don't stop-me now"), S(" -")), S("Don't Stop-Me Now"));
    EXPECT_EQ(ToWordCase(S("  ДВА  слова"), S(" ")), S("  Два  Слова"));
    EXPECT_EQ(ToWordCase(QString(), S(" ")), QString());
    // Only the very first character is raised, even when it is a blank, and the rest is lowered: "
    // hello" stays as it is.
    EXPECT_EQ(ToSentenceCase(S(" hello")), S(" hello"));
    EXPECT_EQ(ToSentenceCase(S("HELLO World")), S("Hello world"));
    EXPECT_EQ(ToSentenceCase(S("1ST")), S("1st"));
    EXPECT_EQ(ToSentenceCase(S("ё")), S("Ё"));
    EXPECT_EQ(ToSentenceCase(QString()), QString());

    EXPECT_TRUE(EqualCI(S("Ёлка ЇЖАК"), S("ёЛКА їжак")));
    EXPECT_FALSE(EqualCI(S("abc"), S("abcd")));
    EXPECT_FALSE(EqualCI(QString(), S("a")));
    EXPECT_TRUE(EqualCI(QString(), QString()));
    EXPECT_FALSE(EqualCS(S("a"), S("A")));
    EXPECT_TRUE(EqualCS(QString(), QString()));
    // CompareCI returns -1, 0 or 1. A text that is a prefix of the other sorts first, and "б"
    // follows "А" by the table's letter order.
    EXPECT_EQ(CompareCI(S("abc"), S("ABD")), -1);
    EXPECT_EQ(CompareCI(S("Яблоко"), S("яблоко")), 0);
    EXPECT_EQ(CompareCI(S("ab"), S("AB c")), -1);
    EXPECT_EQ(CompareCI(S("б"), S("А")), 1);
}

TEST(StrSearch, PositionsAndCounts)
{
    // Positions count from 1 and 0 means not found. The third argument is the 1-based start: from
    // 3, the "b" of "abcb" is found at 4. An empty needle or a start past the end gives 0.
    EXPECT_EQ(PosCS(S("b"), S("abcb")), 2);
    EXPECT_EQ(PosCS(S("b"), S("abcb"), 3), 4);
    EXPECT_EQ(PosCS(S("B"), S("abcb")), 0);
    EXPECT_EQ(PosCS(QString(), S("abc")), 0);
    EXPECT_EQ(PosCS(S("a"), S("abc"), 9), 0);
    EXPECT_EQ(PosCI(S("CD"), S("abcd")), 3);
    EXPECT_EQ(PosCI(S("ЁЛ"), S("ель ёлка")), 5);
    EXPECT_EQ(PosCI(S("x"), QString()), 0);

    // LastPosCI finds the last match starting at or before the given position. With "abXaBxab" and
    // limit 6 that is "aB" at 4, and limit 0 gives 0.
    EXPECT_EQ(LastPosCI(S("ab"), S("abXaBxab"), INT_MAX), 7);
    EXPECT_EQ(LastPosCI(S("ab"), S("abXaBxab"), 6), 4);
    EXPECT_EQ(LastPosCI(S("ab"), S("abXaBxab"), 1), 1);
    EXPECT_EQ(LastPosCI(S("ab"), S("abXaBxab"), 0), 0);

    // Counting removes each match before looking on, so matches never overlap: "aa" fits "aaa"
    // once.
    EXPECT_EQ(CountCI(S("aa"), S("AAAA")), 2);
    EXPECT_EQ(CountCI(S("aa"), S("aaa")), 1); // removal does not overlap
    EXPECT_EQ(CountCI(S("x"), S("abc")), 0);
    EXPECT_EQ(CountCI(QString(), S("abc")), 0);

    // Unlike CountCI, PosOfNthCI counts overlapping matches: "aa" starts at 1, 2 and 3 in "aaaa",
    // so a 4th gives 0.
    EXPECT_EQ(PosOfNthCI(S("aa"), S("aaaa"), 2), 2); // occurrences overlap
    EXPECT_EQ(PosOfNthCI(S("aa"), S("aaaa"), 3), 3);
    EXPECT_EQ(PosOfNthCI(S("aa"), S("aaaa"), 4), 0);
    EXPECT_EQ(PosOfNthCI(S("\\"), S("a\\B\\c"), 2), 4);
    EXPECT_EQ(PosOfNthCI(S("a"), S("a"), 0), 0);
}

TEST(StrReplace, OnePassNonOverlapping)
{
    struct Case
    {
        const char *s, *find, *repl, *want;
        bool ci;
    };
    // Trace: in "a   b", the first two blanks become one and the scan resumes after them. The
    // third blank has no partner, giving "a  b". Four blanks hold two pairs and also give two.
    const Case cases[] = {
        {"a   b", "  ", " ", "a  b", false},  // three blanks become two
        {"a    b", "  ", " ", "a  b", false}, // four become two
        {"aaa", "aa", "b", "ba", false},
        {"Cd cD", "cd", "X", "X X", true},
        {"Cd cD", "cd", "X", "Cd cD", false},
        {"abc", "b", "bb", "abbc", false}, // the inserted text is not searched again
        {"xAx", "a", "ab", "xabx", true},  // repl inserted as given
        {"abc", "", "X", "abc", false},
        {"", "a", "X", "", true},
        {"Ёжик ёжик", "ЁЖИК", "-", "- -", true},
        {"aXa", "x", "", "aa", true},
    };
    for (const Case &c : cases) {
        const QString got = c.ci ? ReplaceAllCI(S(c.s), S(c.find), S(c.repl))
                                 : ReplaceAllCS(S(c.s), S(c.find), S(c.repl));
        EXPECT_EQ(got, S(c.want)) << c.s << " / " << c.find << (c.ci ? " CI" : " CS");
    }
}

TEST(StrEditing, RangesAreClippedToTheText)
{
    QString s = S("abcdef");
    // DeleteAt takes a 1-based position and a count. The count is clipped to the text, and a
    // position of 0 or past the end changes nothing.
    DeleteAt(s, 2, 2);
    EXPECT_EQ(s, S("adef"));
    DeleteAt(s, 3, 100);
    EXPECT_EQ(s, S("ad"));
    DeleteAt(s, 0, 1);
    DeleteAt(s, 3, 1);
    EXPECT_EQ(s, S("ad"));

    QString t = S("01 - Title");
    // CutAt returns the removed part and shortens the string in place, so t keeps only "Title".
    EXPECT_EQ(CutAt(t, 1, 5), S("01 - "));
    EXPECT_EQ(t, S("Title"));
    EXPECT_EQ(CutAt(t, 9, 1), QString());
    EXPECT_EQ(t, S("Title"));

    // CopyFromTo takes an inclusive 1-based range; an end past the text is clipped and a reversed
    // range gives empty.
    EXPECT_EQ(CopyFromTo(S("abcdef"), 2, 4), S("bcd"));
    EXPECT_EQ(CopyFromTo(S("abcdef"), 4, 99), S("def"));
    EXPECT_EQ(CopyFromTo(S("abcdef"), 4, 3), QString());

    QString k = S("1a2b-3");
    KeepOnlyChars(k, S("0123456789-"));
    EXPECT_EQ(k, S("12-3"));
}

TEST(StrTrim, BlanksAndSingleCharacters)
{
    EXPECT_EQ(TrimBlanks(S("\t a b \r\n")), S("a b"));
    // Control character 0x1F is trimmed as a blank, while the no-break space 0xA0 stays.
    EXPECT_EQ(TrimBlanks(QString(QChar(0x1F)) + S("x") + QChar(0xA0)), S("x") + QChar(0xA0));
    EXPECT_EQ(TrimChar(S("__a_b__"), '_'), S("a_b"));
    EXPECT_EQ(TrimChar(S("___"), '_'), QString());
    EXPECT_EQ(TrimCharLeft(S("--a--"), '-'), S("a--"));
    EXPECT_EQ(TrimCharRight(S("--a--"), '-'), S("--a"));
}

TEST(StrTrim, CharacterSets)
{
    struct Case
    {
        const char *s, *set, *both, *left;
    };
    // Set trims treat membership case-blind. Both-ends trimming of a text made only of set
    // characters empties it, except a single character, which stays. A left trim keeps one
    // character.
    const Case cases[] = {
        {"__Live__", "_", "Live", "Live__"},
        {"\\%B - %Y\\", "_ \\", "%B - %Y", "%B - %Y\\"},
        {"___", "_", "", "_"},
        {"_", "_", "_", "_"},
        {"-- Intro ", "_ -", "Intro", "Intro"},
        {"---", "-", "", "-"},
        {"_a", "_", "a", "a"},
        {"a_", "_", "a", "a_"},
        {"xXaX", "x", "a", "aX"},        // membership is case-blind
        {"   ", "_", "   ", "   "},      // blank text comes back as given
        {" _x_ ", "", " _x_ ", " _x_ "}, // empty set: unchanged
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TrimSetBoth(S(c.s), S(c.set)), S(c.both)) << "both: " << c.s;
        EXPECT_EQ(TrimSetLeft(S(c.s), S(c.set)), S(c.left)) << "left: " << c.s;
    }
}

TEST(StrNames, ForbiddenCharacters)
{
    EXPECT_TRUE(IsValidName(S("Artist - Album (1999)")));
    // Every forbidden name character is tested on its own after a normal letter.
    for (QChar c : kForbiddenNameChars)
        EXPECT_FALSE(IsValidName(S("a") + c)) << QString(c).toStdString();
    EXPECT_TRUE(IsValidPath(S("Artist\\Album")));
    EXPECT_FALSE(IsValidPath(S("a/b")));
    EXPECT_EQ(kForbiddenNameChars.size(), 9);
    EXPECT_EQ(kForbiddenPathChars.size(), 8);

    // An empty replacement deletes the character. In the path form a replacement that is itself
    // forbidden becomes "_". In the name form with "?", the test expects "a/b" back unchanged.
    EXPECT_EQ(ReplaceInvalidPathChars(S("Now/Then: Live?"), QString()), S("NowThen Live"));
    EXPECT_EQ(ReplaceInvalidPathChars(S("a\\b:c"), S("-")), S("a\\b-c"));
    EXPECT_EQ(ReplaceInvalidPathChars(S("a:b"), S("<")), S("a_b")); // bad repl becomes "_"
    EXPECT_EQ(ReplaceInvalidNameChars(S("Now/Then\\Live"), S("_")), S("Now_Then_Live"));
    EXPECT_EQ(ReplaceInvalidNameChars(S("a/b"), S("?")), S("a/b"));
    EXPECT_EQ(ReplaceInvalidNameChars(S("\"a*b\""), QString()), S("ab"));
}

TEST(StrNames, ExtensionsAndSameNameParts)
{
    EXPECT_EQ(ExtractExt(S("01 Song.mp3")), S(".mp3"));
    EXPECT_EQ(ExtractExt(S("a.b.flac")), S(".flac"));
    EXPECT_EQ(ExtractExt(S("noext")), QString());
    // Only the last path part can hold the extension, so a dot in a folder name gives none, with
    // either separator.
    EXPECT_EQ(ExtractExt(S("dir.v2\\file")), QString());
    EXPECT_EQ(ExtractExt(S("/dir.v2/file")), QString());

    // The bool selects exact comparison. Without it the parts match ignoring case, and
    // "Album.flac" and "Album.cue" share the base "Album".
    EXPECT_FALSE(SameNameParts(S("01 Song.mp3"), S("01 song.mp3"), true)); // exact comparison
    EXPECT_TRUE(SameNameParts(S("01 Song.mp3"), S("01 Song.MP3"), false));
    EXPECT_FALSE(SameNameParts(S("01 Song.mp3"), S("01 Song.MP3"), true));
    EXPECT_TRUE(SameNameParts(S("Album.flac"), S("Album.cue"), false));
    // The base ends at the first occurrence of the extension.
    EXPECT_TRUE(SameNameParts(S("a.mp3.x.mp3"), S("a.mp3"), true));
}

TEST(StrNames, LastPathParts)
{
    struct Case
    {
        const char *path;
        bool two;
        const char *want;
    };
    // A trailing separator is ignored. A path without any separator gives an empty result, and
    // POSIX paths keep their "/" in the joined parts.
    const Case cases[] = {
        {"D:\\Music\\Artist\\1999 - Album", true, "Artist\\1999 - Album"},
        {"D:\\Music\\Artist\\1999 - Album", false, "1999 - Album"},
        {"D:\\Music\\Artist\\1999 - Album\\", true, "Artist\\1999 - Album"},
        {"D:\\Music\\Artist\\1999 - Album\\", false, "1999 - Album"},
        {"D:\\Album", true, "Album"},
        {"D:\\Album", false, "Album"},
        {"Album", true, ""},
        {"Album\\", false, ""},
        {"", true, ""},
        // native POSIX paths give the same parts
        {"/music/Artist/1999 - Album", true, "Artist/1999 - Album"},
        {"/music/Artist/1999 - Album/", false, "1999 - Album"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LastPathParts(S(c.path), c.two), S(c.want))
            << c.path << (c.two ? " two" : " one");
}

TEST(StrNumbers, PercentRoundsHalvesToEven)
{
    struct Case
    {
        qint64 total, part;
        int want;
    };
    // Trace: 1/8 is 12.5 and goes to 12, 3/8 is 37.5 and goes to 38, 5/8 goes to 62, and 7/8 to
    // 88. 1/200 is 0.5 and goes to 0, 3/200 is 1.5 and goes to 2. The last case needs 64-bit
    // arithmetic.
    const Case cases[] = {
        {8, 1, 12},
        {8, 3, 38},
        {8, 5, 62},
        {8, 7, 88},
        {200, 1, 0},
        {200, 3, 2},
        {3, 1, 33},
        {3, 2, 67},
        {7, 7, 100},
        {4, 0, 0},
        {8000000000LL, 1000000000LL, 12},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Percent(c.total, c.part), c.want) << c.part << "/" << c.total;
}

TEST(StrNumbers, TimeAndDecimalTexts)
{
    // Seconds are truncated, not rounded: 367.9 gives 6:07 and 59.99 gives 0:59. Minutes never
    // roll into hours, so 3600 gives 60:00.
    EXPECT_EQ(SecondsToMinSec(367.9), S("6:07"));
    EXPECT_EQ(SecondsToMinSec(750.0), S("12:30"));
    EXPECT_EQ(SecondsToMinSec(59.99), S("0:59"));
    EXPECT_EQ(SecondsToMinSec(0), S("0:00"));
    EXPECT_EQ(SecondsToMinSec(3600), S("60:00"));

    // The result uses a comma for the decimal mark. Trace: the value is first rounded to four
    // decimals, so 2.00449 becomes 2.0045, which then rounds to 2,00. 1.005 becomes 1.0050 and
    // rounds to 1,01, and -1.005 gives -1,01.
    EXPECT_EQ(FloatToCommaText(1.5, 2), S("1,50"));
    EXPECT_EQ(FloatToCommaText(1.005, 2), S("1,01"));   // decimal halves go up
    EXPECT_EQ(FloatToCommaText(2.00449, 2), S("2,00")); // four decimals first: 2,0045 -> 2,00
    EXPECT_EQ(FloatToCommaText(0.125, 2), S("0,13"));
    EXPECT_EQ(FloatToCommaText(1234.5678, 2), S("1234,57"));
    EXPECT_EQ(FloatToCommaText(0, 2), S("0,00"));
    EXPECT_EQ(FloatToCommaText(-1.005, 2), S("-1,01"));
    EXPECT_EQ(FloatToCommaText(3.7, 0), S("4"));
}

TEST(StrNumbers, CleanTagText)
{
    // CleanTagText strips byte-order marks, whether decoded from their bytes or as U+FEFF, and
    // repeats of them, only at the start or after leading blanks. It turns tabs into blanks and
    // trims. The same letters later in the text, or in capitals, are kept as words.
    const QString bom = DecodeCp1251(QByteArray("\xFF\xFE", 2));
    EXPECT_EQ(bom, S("яю"));
    // A mark is taken away where one can stand, at the start; the same
    // letters inside the text are words.
    const struct
    {
        QString in, out;
    } cases[] = {
        {bom + S("Title\tPart"), S("Title Part")},
        {S("юя") + S("Big endian"), S("Big endian")},          // FE FF
        {DecodeCp1251("\xEF\xBB\xBF") + S("Utf8"), S("Utf8")}, // EF BB BF
        {QChar(0xFEFF) + S("Mark"), S("Mark")},
        {S(" ") + bom + bom + S(" Twice"), S("Twice")},
        {S("Я сияю"), S("Я сияю")},
        {S("Сияю") + bom, S("Сияю") + bom},
        {S("ЯЮ Caps"), S("ЯЮ Caps")}, // not the bytes FF FE
        {S("Title\tPart ЯЮ"), S("Title Part ЯЮ")},
        {S("\t a \t"), S("a")},
        {S("Моя юность"), S("Моя юность")},
        {bom, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CleanTagText(c.in), c.out) << c.in.toStdString();
}

} // namespace
