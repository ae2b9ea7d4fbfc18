/*
 * Checks the line-level CUE helpers: keyword upper-casing for a single line and for a whole text,
 * finding the first FILE line, reading and replacing its quoted image name, changing a name's
 * extension and reading a sheet's image type. A keyword is upper-cased only at the start of a
 * line, after blanks or tabs, and only when followed by its required neighbour, such as a blank or
 * a quote. Values keep their letters. A quoted span runs to the line's last quote, or to the
 * line's end when no quote closes it.
 */
#include "fileops/CueFileLine.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

using namespace cq;
using cq::test::TempTree;

namespace {

// A line and what keyword case makes of it, alone and as a sheet's text.
struct KeywordCase
{
    const char *in;
    const char *out;
};

// Runs each line through both the text form and the line-list form, so the two must give the same
// result.
void ExpectKeywordCase(std::initializer_list<KeywordCase> cases)
{
    for (const KeywordCase &c : cases) {
        const QString in = QString::fromLatin1(c.in);
        const QString out = QString::fromLatin1(c.out);
        EXPECT_EQ(NormalizeCueKeywords(in), out) << c.in;
        EXPECT_EQ(NormalizeCueKeywordLines({in}), QStringList {out}) << c.in;
    }
}

// Shows each keyword's required neighbour. FILE needs a quote after it, and its type word after
// the name is upper-cased with it. PERFORMER and TITLE need a blank, and AUDIO needs a blank, not
// a tab. REM GENRE, DATE and DISCID are upper-cased, REM COMMENT is not, and words inside a quoted
// name stay as they are.
TEST(CueKeywords, EachKeywordOnlyWithItsNeighbour)
{
    ExpectKeywordCase({
        {"file \"a.ape\" wave", "FILE \"a.ape\" WAVE"},
        {"File \"a.ape\" Wave", "FILE \"a.ape\" WAVE"},
        {"file a.ape wave", "file a.ape wave"}, // no quote after file
        {"performer \"X\"", "PERFORMER \"X\""},
        {"performer\"X\"", "performer\"X\""}, // no blank: left alone
        {"  track 01 audio", "  TRACK 01 AUDIO"},
        {"  track 01\taudio", "  TRACK 01\taudio"}, // tab is no blank
        {"    index 01 00:00:00", "    INDEX 01 00:00:00"},
        {"\tindex 00 00:00:00", "\tINDEX 00 00:00:00"},
        {"rem genre Rock", "REM GENRE Rock"},
        {"rem date 1999", "REM DATE 1999"},
        {"rem discid 0A0B0C0D", "REM DISCID 0A0B0C0D"},
        {"rem comment \"x\"", "rem comment \"x\""},
        {"title\"x\"", "title\"x\""},
        {"file \"Main title theme.flac\" wave", "FILE \"Main title theme.flac\" WAVE"},
        {"  FILE \"track 01 index .ape\" wave", "  FILE \"track 01 index .ape\" WAVE"},
        {"FILE \"a \"performer \" b.ape\" WAVE", "FILE \"a \"performer \" b.ape\" WAVE"},
    });
    // In a multi-line text each line is handled on its own, and its separators stay exactly as
    // they were.
    EXPECT_EQ(NormalizeCueKeywords(QStringLiteral("title \"a\"\r\nperformer \"b\"")),
              QStringLiteral("TITLE \"a\"\r\nPERFORMER \"b\""));
    // Every FILE line of a text is spared, whatever ends its lines.
    EXPECT_EQ(NormalizeCueKeywords(QStringLiteral("file \"title a.ape\" wave\rtitle \"a\"\n"
                                                  "file \"track b.ape\" wave\r\n")),
              QStringLiteral("FILE \"title a.ape\" WAVE\rTITLE \"a\"\n"
                             "FILE \"track b.ape\" WAVE\r\n"));
}

// Keyword case is for keywords: a value, quoted or not, keeps every letter,
// however many keywords it holds.
TEST(CueKeywords, ValuesKeepTheirLetterCase)
{
    // Inner quotes do not end a value. The span reaches the last quote, so the keywords inside
    // those titles are left alone.
    ExpectKeywordCase({
        {"title \"Main title theme\"", "TITLE \"Main title theme\""},
        {"TITLE \"subtitle \"", "TITLE \"subtitle \""},
        {"  TITLE \"Last track of the night\"", "  TITLE \"Last track of the night\""},
        {"performer \"The Performer title Band\"", "PERFORMER \"The Performer title Band\""},
        {"title \"rem genre rock, rem date 1999\"", "TITLE \"rem genre rock, rem date 1999\""},
        {"title \"file \"x.wav\" wave\"", "TITLE \"file \"x.wav\" wave\""},
        {"title \"Index 01, Track 02 audio\"", "TITLE \"Index 01, Track 02 audio\""},
        {"rem comment \"title performer index\"", "rem comment \"title performer index\""},
        {"REM GENRE \"Rem date Index\"", "REM GENRE \"Rem date Index\""},
        // Unquoted values: only the first word is the keyword.
        {"title Main title theme", "TITLE Main title theme"},
        {"performer index of the track ", "PERFORMER index of the track "},
        {"rem genre title track", "REM GENRE title track"},
        {"  track 01 audio title ", "  TRACK 01 AUDIO title "},
        {"catalog title 0123", "catalog title 0123"},
        // A quote never closed runs to the line's end.
        {"title \"Opening title and index", "TITLE \"Opening title and index"},
        {"FILE \"title .ape", "FILE \"title .ape"},
        {"file \" wave.ape", "FILE \" wave.ape"},
        {"track 01 \" audio", "TRACK 01 \" audio"},
    });
    // Matching ignores case and skips leading blanks and tabs. Here two whitespace characters plus
    // the six of "title " end at 8. A REM before TITLE means no match at the line's start, so the
    // result is -1.
    EXPECT_EQ(CueLineKeywordEnd(QStringLiteral(" \tTitle \"x\""), QStringLiteral("title ")), 8);
    EXPECT_EQ(CueLineKeywordEnd(QStringLiteral("REM TITLE \"x\""), QStringLiteral("title ")), -1);
}

TEST(CueFileLine, FindsTheFirstFileLineAndItsImageName)
{
    const QStringList lines = {QStringLiteral("REM DATE 2001"), QStringLiteral("PERFORMER \"A\""),
                               QStringLiteral("\t file \"Disc 1.ape\" WAVE"),
                               QStringLiteral("FILE \"Disc 2.ape\" WAVE")};
    // The first FILE line with a quoted name is found after leading whitespace and regardless of
    // case. That is index 2, not the later index 3.
    EXPECT_EQ(FindFileLine(lines), 2);
    // An unquoted FILE line does not count, so the result is -1, as for an empty list.
    EXPECT_EQ(FindFileLine({QStringLiteral("FILE Disc.ape WAVE"), QStringLiteral("TITLE \"x\"")}),
              -1);
    EXPECT_EQ(FindFileLine({}), -1);

    // The name is everything between the first and last quote, so inner quotes stay. Empty quotes,
    // a single quote or no quotes give an empty name.
    struct Case
    {
        const char *line;
        const char *name;
    } const cases[] = {
        {"FILE \"Disc.ape\" WAVE", "Disc.ape"},
        {"   FILE \"My \"best\" disc.flac\" WAVE", "My \"best\" disc.flac"},
        {"FILE \"\" WAVE", ""},
        {"FILE \"Disc.ape WAVE", ""},
        {"FILE Disc.ape WAVE", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileLineImageName(QString::fromLatin1(c.line)), QString::fromLatin1(c.name))
            << c.line;
}

// Only the span between the first and last quote is replaced. When that span is empty, or there is
// only one quote, the line comes back unchanged.
TEST(CueFileLine, RepointReplacesOnlyTheQuotedName)
{
    struct Case
    {
        const char *line;
        const char *name;
        const char *out;
    } const cases[] = {
        {"FILE \"Old.wav\" WAVE", "New.flac", "FILE \"New.flac\" WAVE"},
        {"  FILE \"Old.wav\" BINARY", "New.flac", "  FILE \"New.flac\" BINARY"},
        {"FILE \"a\"b\".ape\" WAVE", "c.ape", "FILE \"c.ape\" WAVE"},
        // A name that also occurs before the quotes is replaced where it is quoted.
        {"FILE \"FILE\" WAVE", "x.ape", "FILE \"x.ape\" WAVE"},
        {"FILE \"\" WAVE", "x.ape", "FILE \"\" WAVE"},           // nothing enclosed
        {"FILE \"Old.wav WAVE", "x.ape", "FILE \"Old.wav WAVE"}, // a single quote
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RepointFileLine(QString::fromLatin1(c.line), QString::fromLatin1(c.name)),
                  QString::fromLatin1(c.out))
            << c.line;
    }
    // Only the part after the last dot is replaced, whatever its letter case. A name without a dot
    // gets the extension appended.
    EXPECT_EQ(ChangeNameExtension(QStringLiteral("A.b.APE"), QStringLiteral(".wav")),
              QStringLiteral("A.b.wav"));
    EXPECT_EQ(ChangeNameExtension(QStringLiteral("Disc"), QStringLiteral(".wav")),
              QStringLiteral("Disc.wav"));
}

// The type is the extension of the first FILE line's image, in lower case, so "Disc.FLAC" gives
// "flac" and a later FILE line is ignored. No extension, an empty or unquoted name, or no FILE
// line gives an empty string.
TEST(CueFileLine, ImageTypeOfASheet)
{
    TempTree t;
    struct Case
    {
        const char *content;
        const char *type;
    } const cases[] = {
        {"REM X\r\nfile \"Disc.FLAC\" wave\r\n", "flac"},
        {"FILE \"Disc.ape\" WAVE\nFILE \"Disc2.wv\" WAVE\n", "ape"},
        {"FILE \"Disc\" WAVE\r\n", ""},
        {"FILE \"\" WAVE\r\n", ""},
        {"FILE Disc.ape WAVE\r\n", ""},
        {"TITLE \"x\"\r\n", ""},
    };
    for (const Case &c : cases) {
        const QString path = t.File(QStringLiteral("s.cue"), c.content);
        EXPECT_EQ(GetCueImageType(path), QString::fromLatin1(c.type)) << c.content;
    }
    // A sheet that cannot be read also gives an empty string.
    EXPECT_EQ(GetCueImageType(t.Path(QStringLiteral("missing.cue"))), QString());
}

} // namespace
