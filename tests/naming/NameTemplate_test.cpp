/*
 * Tests how file and folder names are made from templates. The Build* functions only put field
 * values in place of the %B, %Y, %A, %N and %T codes. The Make* functions also clean each field,
 * normalise an album's year, and apply the NameOptions replacement table, normaliser and
 * upper-case list. They also flag names that hold nothing but separators or template text. Other
 * tests cover year normalising, the guarantee that no forbidden character or dot-only folder
 * reaches a name, NameContent on finished names, and FileExtension.
 */
#include "naming/NameTemplate.h"

#include "naming/StringUtils.h"

#include "support/NamingTestPrint.h"

#include <gtest/gtest.h>

using namespace cq;

namespace {

// Upper-case list given to NameOptions in the option tests; through it "cd" in a word-cased title
// comes out as "CD".
const QStringList kDefaultUpCase = {QStringLiteral("CD"), QStringLiteral("EP"),
                                    QStringLiteral("LP"), QStringLiteral("CDEP")};

// Default options, so the results show only the fixed cleaning steps and no normaliser,
// replacement or upper-casing.
NameOptions Plain()
{
    return NameOptions();
}

} // namespace

TEST(NameTemplate, FillingTemplates)
{
    const QString artist = QStringLiteral("Some Artist");
    const QString album = QStringLiteral("Some Album");
    EXPECT_EQ(BuildAlbumName(artist, album, QStringLiteral("1973"), QStringLiteral("%B - %Y - %A")),
              QStringLiteral("Some Artist - 1973 - Some Album"));
    // Codes are case-blind: "%b\\%y - %a" fills like "%B\\%Y - %A", and the backslash stays as
    // written.
    EXPECT_EQ(BuildAlbumName(artist, album, QStringLiteral("1973"), QStringLiteral("%b\\%y - %a")),
              QStringLiteral("Some Artist\\1973 - Some Album"));
    // an empty field leaves its separators behind
    EXPECT_EQ(BuildAlbumName(QStringLiteral("Artist"), QStringLiteral("Album"), QString(),
                             QStringLiteral("%B - %Y - %A")),
              QStringLiteral("Artist -  - Album"));
    // a field holding a code text is replaced again by a later step
    EXPECT_EQ(BuildAlbumName(QStringLiteral("100%Art"), QStringLiteral("X"), QString(),
                             QStringLiteral("%B - %A")),
              QStringLiteral("100Xrt - X"));
    // Trace: the template "%B" gives the artist text "%t", and the later title step turns that
    // into "T". So a code reaching the name through a field is filled too.
    EXPECT_EQ(BuildTrackName(QStringLiteral("%t"), QString(), QString(), QStringLiteral("%n"),
                             QStringLiteral("T"), QStringLiteral("%B")),
              QStringLiteral("T"));
    EXPECT_EQ(BuildTrackName(artist, album, QString(), QStringLiteral("01"),
                             QStringLiteral("Intro"), QStringLiteral("%N_%T")),
              QStringLiteral("01_Intro"));
    // A template without codes comes back word for word, whatever the fields hold.
    EXPECT_EQ(BuildTrackName(artist, album, QStringLiteral("1999"), QStringLiteral("01"),
                             QStringLiteral("Intro"), QStringLiteral("CDImage")),
              QStringLiteral("CDImage"));
}

TEST(NameTemplate, NormalizeYear)
{
    // Per the table, a two-digit year of 29 or less goes to 20xx and one of 30 or more to 19xx. A
    // leading apostrophe and a blank after it are dropped. Text without digits gives an empty
    // year, trailing letters after four digits are cut, and a range or a single digit is kept as
    // given.
    const std::pair<const char *, const char *> cases[] = {
        {"'97", "1997"}, {"' 05", "2005"}, {"29", "2029"},     {"30", "1930"},
        {"07", "2007"},  {"n/a", ""},      {"1975г.", "1975"}, {"1999-2001", "1999-2001"},
        {"'99", "1999"}, {"5", "5"},       {"", ""},           {"2003", "2003"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(NormalizeYear(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(NameTemplate, MakeAlbumName)
{
    // "/" in the artist and ":" in the album become "_", and "'97" becomes "1997". The only
    // backslash in the name is the template's.
    AlbumName a = MakeAlbumName(QStringLiteral("Now/Then"), QStringLiteral("Live: Vol 1"),
                                QStringLiteral("'97"), QStringLiteral("%B\\%Y - %A"), Plain());
    EXPECT_EQ(a.artist, QStringLiteral("Now_Then")); // no sub-folder from a field
    EXPECT_EQ(a.album, QStringLiteral("Live_ Vol 1"));
    EXPECT_EQ(a.year, QStringLiteral("1997"));
    EXPECT_EQ(a.name, QStringLiteral("Now_Then\\1997 - Live_ Vol 1"));

    // replacement table before the normaliser, upper-case values after it,
    // and the table once more over the whole name
    NormaliserOptions n;
    n.caseMode = CaseWords;
    n.blankMode = UnderscoresToBlanks;
    n.roman = true;
    const NameOptions o(n, true, kDefaultUpCase, true,
                        {QStringLiteral("feat.=ft."), QStringLiteral(" - 1999=(1999)")});
    a = MakeAlbumName(QStringLiteral("the_band feat. guest"),
                      QStringLiteral("greatest hits ii cd 2"), QStringLiteral("1999"),
                      QStringLiteral("%B - %Y - %A"), o);
    EXPECT_EQ(a.artist, QStringLiteral("The Band Ft. Guest"));
    EXPECT_EQ(a.album, QStringLiteral("Greatest Hits II CD 2"));
    // Trace: "feat." becomes "ft." through the table, then underscores become blanks and word case
    // gives "The Band Ft. Guest". The album gets "II" from roman handling and "CD" from the
    // upper-case list. The whole name "... - 1999 - ..." then meets the table again, and " - 1999"
    // becomes "(1999)".
    EXPECT_EQ(a.name, QStringLiteral("The Band Ft. Guest(1999) - Greatest Hits II CD 2"));
}

TEST(NameTemplate, MakeTrackName)
{
    struct Case
    {
        const char *number, *title, *tmpl, *name;
    };
    const Case cases[] = {
        {"", "Intro", "%N - %T", "Intro"}, // the four leading trims
        {"", "Intro", "%N_- %T", "Intro"},
        {"01", "Intro", "%N - %T", "01 - Intro"},
        {"01", "Intro", "%N_%T", "01_Intro"},
        {"", "_Intro", "%N %T", "Intro"}, // the title's own underscore, too
        {"", "- _x", "%N %T", "_x"},      // in order: blanks, _, -, blanks
        {"", "", "%N - %T", ""},
        {"07", "AC/DC: Who?", "%N - %T", "07 - AC_DC_ Who_"},
        {"01", "Intro", "%N\\%T", "01_Intro"}, // a backslash never makes a folder here
    };
    // Trace for "- _x" with an empty number: the name starts as " - _x". Trimming blanks gives "-
    // _x", no underscore leads, trimming "-" gives " _x", and the last blank trim leaves "_x".
    for (const Case &c : cases) {
        const TrackName t = MakeTrackName(QStringLiteral("Artist"), QStringLiteral("Album"),
                                          QStringLiteral("'97"), QString::fromUtf8(c.number),
                                          QString::fromUtf8(c.title), QString::fromUtf8(c.tmpl),
                                          Plain());
        EXPECT_EQ(t.name, QString::fromUtf8(c.name)) << c.title << " / " << c.tmpl;
        EXPECT_EQ(t.year, QStringLiteral("'97")); // a track's year is not normalised
    }

    // Upper-case values run over the fields and once more over the whole name.
    NormaliserOptions n;
    n.caseMode = CaseLower;
    const NameOptions o(n, true, kDefaultUpCase, true, {QStringLiteral("x=ep")});
    const TrackName t = MakeTrackName(QStringLiteral("A"), QStringLiteral("B"), QString(),
                                      QStringLiteral("1"), QStringLiteral("Live CD"),
                                      QStringLiteral("%N x %T"), o);
    EXPECT_EQ(t.title, QStringLiteral("live CD"));
    // Trace: lower case gives "live cd", and the upper-case list restores "CD" in the title. In
    // the name "1 x live CD" the table turns "x" into "ep", and the upper-case list, run again
    // over the whole name, makes it "EP".
    EXPECT_EQ(t.name, QStringLiteral("1 EP live CD"));
}

TEST(NameTemplate, ForbiddenCharactersNeverReachAName)
{
    // through fields, through a replacement table read from a hand-edited
    // file, and through a template typed into the box
    const QString nasty = QStringLiteral("a\\b/c:d*e?f\"g<h>i|j");
    NormaliserOptions n;
    // The table maps letters onto "?" and "/", so forbidden characters can appear after field
    // cleaning and must be caught again over the table's output.
    const NameOptions o(n, false, {}, true, {QStringLiteral("e=?"), QStringLiteral("f=/")});
    const QString templates[] = {QStringLiteral("%B - %Y - %A"), QStringLiteral("%B\\%Y - %A"),
                                 QStringLiteral("%B: %A?"), QStringLiteral("%N - %T|%B")};
    for (const QString &tmpl : templates) {
        const AlbumName a = MakeAlbumName(nasty, nasty, nasty, tmpl, o);
        EXPECT_TRUE(IsValidName(a.artist)) << a.artist.toStdString();
        EXPECT_TRUE(IsValidName(a.album));
        EXPECT_TRUE(IsValidName(a.year));
        EXPECT_TRUE(IsValidPath(a.name)) << a.name.toStdString();
        // The name has exactly as many backslashes as the template, so every folder level comes
        // from the template and none from a field.
        EXPECT_EQ(a.name.count(QLatin1Char('\\')), tmpl.count(QLatin1Char('\\')))
            << a.name.toStdString();

        const TrackName t = MakeTrackName(nasty, nasty, nasty, nasty, nasty, tmpl, o);
        for (const QString &s : {t.artist, t.album, t.year, t.number, t.title, t.name})
            EXPECT_TRUE(IsValidName(s)) << s.toStdString();
    }
}

TEST(NameTemplate, AlbumNameStaysBelowTheBaseFolder)
{
    const AlbumName a = MakeAlbumName(QStringLiteral(".."), QStringLiteral("."),
                                      QStringLiteral("1999"), QStringLiteral("%B\\%A\\%Y"),
                                      Plain());
    // A field of only dots becomes underscores, one per dot, so ".." cannot climb above the base
    // folder and "." cannot name the current one.
    EXPECT_EQ(a.name, QStringLiteral("__\\_\\1999"));
    // dots inside a longer name are kept
    EXPECT_EQ(MakeAlbumName(QStringLiteral("..."), QStringLiteral("a.."), QString(),
                            QStringLiteral("%B\\%A"), Plain())
                  .name,
              QStringLiteral("...\\a.."));
}

TEST(NameTemplate, NamesWithoutContent)
{
    struct AlbumCase
    {
        const char *artist, *album, *year, *tmpl;
        bool withoutContent;
    } albums[] = {
        {"", "", "", "%B - %Y - %A", true},     // " -  - "
        {"", "", "", "%B\\%Y - %A", true},      // no folder level of its own
        {"...", "-", "", "%B - %Y - %A", true}, // fields of dots and separators
        {"", "", "", "Disc %Y", true},          // the template's own words only
        {"", "", "1999", "%B - %Y - %A", false},
        {"Я", "", "", "%B - %Y - %A", false},
        {"!!!", "", "", "%B - %A", false}, // "!" is no separator of this template
        {"Disc", "", "", "Disc %B", false},
        {"", "", "", "CDImage", false}, // a name of its own, whatever the fields
    };
    // withoutContent is expected when the filled name holds only blanks, dots, this template's
    // separators or its literal words. A field with any other character, such as "Я" or "!!!",
    // counts as content.
    for (const AlbumCase &c : albums) {
        const AlbumName a = MakeAlbumName(QString::fromUtf8(c.artist), QString::fromUtf8(c.album),
                                          QString::fromUtf8(c.year), QString::fromUtf8(c.tmpl),
                                          Plain());
        EXPECT_EQ(a.withoutContent, c.withoutContent) << a.name.toStdString() << " / " << c.tmpl;
    }

    struct TrackCase
    {
        const char *number, *title, *tmpl;
        bool withoutContent;
    } tracks[] = {
        {"", "", "%N - %T", true}, // "" would make the hidden file ".flac"
        {"", "...", "%N - %T", true},  {"", "-", "%N_%T", true},
        {"", "", "%N (%T)", true},    // "()"
        {"01", "", "%N - %T", false}, // the number is a field of its own
        {"", "Intro", "%N_%T", false}, {"", "", "CDImage", false},
    };
    // Track names are tested with empty artist, album and year, so only the number and title
    // decide whether content exists.
    for (const TrackCase &c : tracks) {
        const TrackName t = MakeTrackName(QString(), QString(), QString(),
                                          QString::fromUtf8(c.number), QString::fromUtf8(c.title),
                                          QString::fromUtf8(c.tmpl), Plain());
        EXPECT_EQ(t.withoutContent, c.withoutContent) << t.name.toStdString() << " / " << c.tmpl;
    }

    // A name as the executor meets it, with the template of its Mask cell
    // (empty when there is none).
    EXPECT_EQ(NameContent(QStringLiteral("-  -"), QString()), QString());
    EXPECT_EQ(NameContent(QStringLiteral(" . _\\/"), QString()), QString());
    EXPECT_EQ(NameContent(QStringLiteral("[ ]"), QStringLiteral("[%N] %T")), QString());
    EXPECT_EQ(NameContent(QStringLiteral("[ ]"), QStringLiteral("%N - %T")), QStringLiteral("[]"));
    EXPECT_EQ(NameContent(QStringLiteral("01 - "), QStringLiteral("%N - %T")),
              QStringLiteral("01"));
}

TEST(NameTemplate, FileExtension)
{
    // FileExtension keeps the dot and takes the text after the last dot. The bool asks for lower
    // case, and a name without a dot gives an empty string.
    EXPECT_EQ(FileExtension(QStringLiteral("01 Song.FLAC"), true), QStringLiteral(".flac"));
    EXPECT_EQ(FileExtension(QStringLiteral("01 Song.FLAC"), false), QStringLiteral(".FLAC"));
    EXPECT_EQ(FileExtension(QStringLiteral("a.b.Mp3"), true), QStringLiteral(".mp3"));
    EXPECT_EQ(FileExtension(QStringLiteral("noext"), true), QString());
}
