#include "fileops/CueFileLine.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

using namespace cq;
using cq::test::TempTree;

namespace {

TEST(CueKeywords, EachKeywordOnlyWithItsNeighbour)
{
    struct Case
    {
        const char *in;
        const char *out;
    } const cases[] = {
        {"file \"a.ape\" wave", "FILE \"a.ape\" WAVE"},
        {"File \"a.ape\" Wave", "FILE \"a.ape\" WAVE"},
        {"file a.ape wave", "file a.ape wave"}, // no quote after file
        {"performer \"X\"", "PERFORMER \"X\""},
        {"performer\"X\"", "performer\"X\""}, // no blank: left alone
        {"  track 01 audio", "  TRACK 01 AUDIO"},
        {"  track 01\taudio", "  TRACK 01\taudio"}, // tab is no blank
        {"    index 01 00:00:00", "    INDEX 01 00:00:00"},
        {"rem genre Rock", "REM GENRE Rock"},
        {"rem date 1999", "REM DATE 1999"},
        {"rem discid 0A0B0C0D", "REM DISCID 0A0B0C0D"},
        {"rem comment \"x\"", "rem comment \"x\""},
        {"title \"Last track of the night\"", "TITLE \"Last TRACK of the night\""},
        {"title\"x\"", "title\"x\""},
        {"TITLE \"subtitle \"", "TITLE \"subTITLE \""}, // values are not spared
        // The file name of a FILE line is spared: it names a file on disk.
        {"file \"Main title theme.flac\" wave", "FILE \"Main title theme.flac\" WAVE"},
        {"  FILE \"track 01 index .ape\" wave", "  FILE \"track 01 index .ape\" WAVE"},
        {"FILE \"a \"performer \" b.ape\" WAVE", "FILE \"a \"performer \" b.ape\" WAVE"},
        {"FILE \"title .ape", "FILE \"TITLE .ape"}, // one quote: no name to spare
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NormalizeCueKeywords(QString::fromLatin1(c.in)), QString::fromLatin1(c.out))
            << c.in;
    }
    EXPECT_EQ(NormalizeCueKeywords(QStringLiteral("title \"a\"\r\nperformer \"b\"")),
              QStringLiteral("TITLE \"a\"\r\nPERFORMER \"b\""));
    // Every FILE line of a text is spared, whatever ends its lines.
    EXPECT_EQ(NormalizeCueKeywords(QStringLiteral("file \"title a.ape\" wave\rtitle \"a\"\n"
                                                  "file \"track b.ape\" wave\r\n")),
              QStringLiteral("FILE \"title a.ape\" WAVE\rTITLE \"a\"\n"
                             "FILE \"track b.ape\" WAVE\r\n"));
}

TEST(CueFileLine, FindsTheFirstFileLineAndItsImageName)
{
    const QStringList lines = {QStringLiteral("REM DATE 2001"), QStringLiteral("PERFORMER \"A\""),
                               QStringLiteral("\t file \"Disc 1.ape\" WAVE"),
                               QStringLiteral("FILE \"Disc 2.ape\" WAVE")};
    EXPECT_EQ(FindFileLine(lines), 2);
    EXPECT_EQ(FindFileLine({QStringLiteral("FILE Disc.ape WAVE"), QStringLiteral("TITLE \"x\"")}),
              -1);
    EXPECT_EQ(FindFileLine({}), -1);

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
    EXPECT_EQ(ChangeNameExtension(QStringLiteral("A.b.APE"), QStringLiteral(".wav")),
              QStringLiteral("A.b.wav"));
    EXPECT_EQ(ChangeNameExtension(QStringLiteral("Disc"), QStringLiteral(".wav")),
              QStringLiteral("Disc.wav"));
}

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
    EXPECT_EQ(GetCueImageType(t.Path(QStringLiteral("missing.cue"))), QString());
}

} // namespace
