/*
 * Checks the naming text steps against fixed input and output pairs. It covers the ordered
 * NormalizeText pipeline with its case, blank, Roman and transliteration options, each step on its
 * own, the upper-case value alternation, replacement tables, and an umlaut table read from a
 * Windows-1251 file. The last two tests drive the list editing helpers on a ChoiceList and read
 * its items and selected index back after each call.
 */
#include "naming/RomanNumerals.h"
#include "naming/SettingsLists.h"
#include "naming/TextNormaliser.h"
#include "naming/TextNormaliserLists.h"
#include "naming/NameTemplateLists.h"
#include "naming/Transliteration.h"
#include "platform/Codec1251.h"

#include "support/NamingTestPrint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cq;

namespace {

struct TextCase
{
    const char *in;
    const char *out;
};

// Runs f over every case, with N taken from the array so no count is passed. Each input is
// streamed into the failure message to name the failing row.
template<size_t N, typename F> void ExpectMapped(const TextCase (&cases)[N], F f)
{
    for (const TextCase &c : cases)
        EXPECT_EQ(f(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

} // namespace

TEST(TextNormaliser, StepsInOrder)
{
    // Traces from the table: blank mode 0 halves runs in one pass, so four spaces become two and
    // three underscores become two. Blank mode 1 turns underscores into spaces and trims. Case
    // mode 3 capitalises after a space, hyphen or plus, but not after an apostrophe or slash. Mode
    // 4 capitalises only the first character, which in " abc " is still the blank.
    struct Case
    {
        const char *in;
        NormaliserOptions o;
        const char *out;
    };
    // caseMode, blankMode, roman, translit, detranslit
    const Case cases[] = {
        {"the_long__road  of'the\u2013night",
         {3, 1, false, false, false},
         "The Long Road Of'the-Night"},
        {"the_long__road  of`the\u2013night",
         {3, 1, false, false, false},
         "The Long Road Of'the-Night"},
        {"a___b", {0, 0, false, false, false}, "a__b"}, // one pass only
        {"a    b", {0, 0, false, false, false}, "a  b"},
        {" abc ", {4, 0, false, false, false}, "abc"}, // no capital: the blank came first
        {"hello World", {4, 0, false, false, false}, "Hello world"},
        {"3rd", {3, 0, false, false, false}, "3rd"},
        {"rock'n'roll", {3, 0, false, false, false}, "Rock'n'roll"},
        {"ac/dc: live+more", {3, 0, false, false, false}, "Ac/dc: Live+More"},
        {"МИР Ёлки 2", {1, 0, false, false, false}, "мир ёлки 2"},
        {"ёжик і їжак", {2, 0, false, false, false}, "ЁЖИК І ЇЖАК"},
        {"a b  c", {0, 2, false, false, false}, "a_b_c"},
        {"_a_b_", {0, 1, false, false, false}, "a b"},      // blanks trimmed last
        {"__a__", {0, 0, false, false, false}, "_a_"},      // underscores are not trimmed
        {"part II", {1, 0, true, false, false}, "part II"}, // Roman after the case step
        {"Щука", {0, 0, false, true, true}, "Шчука"},       // translit runs first
        {"Щука и ёж", {0, 0, false, true, false}, "Shchuka i yozh"},
        {"rocky", {3, 0, false, false, true}, "Роцкй"}, // case step after de-translit
    };
    for (const Case &c : cases)
        EXPECT_EQ(NormalizeText(QString::fromUtf8(c.in), c.o), QString::fromUtf8(c.out)) << c.in;
    // The overload taking the options as separate arguments: mode 2 upper-cases, blank mode 1
    // makes the underscore a space and trims, so " x_y " gives "X Y".
    EXPECT_EQ(NormalizeText(QStringLiteral(" x_y "), 2, 1, false, false, false),
              QStringLiteral("X Y"));
}

TEST(TextNormaliser, Transliteration)
{
    // A capital that maps to two Latin letters keeps only the first one capital, as Ж gives Zh,
    // and the hard sign becomes an apostrophe.
    const TextCase to[] = {
        {"Щука и ёж", "Shchuka i yozh"},
        {"Хмурый Ъ", "Khmuryy '"},
        {"ЁЖ ЦЧШ Юля Яна Эхо", "YoZh TsChSh Yulya Yana Ekho"},
        {"объём подъезд", "ob'yom pod'ezd"},
        {"Ґ і Hello 1", "Ґ і Hello 1"}, // letters outside the table are kept
    };
    ExpectMapped(to, TranslitText);
    // Latin is mapped back letter by letter, except pairs written exactly as in the table: Sh is a
    // pair but SH gives СH. Kh and Ts stay two letters, and letters without a partner, such as the
    // capital H, are kept.
    const TextCase back[] = {
        {"Shchuka", "Шчука"},       {"yozh", "ёж"},
        {"Hello", "Hелло"},                       // the Latin capital H has no pair
        {"Xata", "Хата"},           {"SH", "СH"}, // pairs match only as written
        {"Sh sh Ch ch", "Ш ш Ч ч"}, {"y e '", "й е ъ"},
        {"Kh Ts", "Кх Тс"}, // no pairs of their own
        {"jqwx", "jqwx"},           {"Yu Ya yu ya Zh", "Ю Я ю я Ж"},
    };
    ExpectMapped(back, DeTranslitText);
}

TEST(TextNormaliser, RomanNumerals)
{
    const TextCase cases[] = {
        {"part ii and vi", "part II and VI"},
        {"Mix", "Mix"},
        {"mix", "mix"},
        {"I'm I'd I've", "I'm I'd I've"},
        {"'v' m d", "'v' M D"}, // only right after an apostrophe
        {"vol liv", "vol LIV"},
        {"Cd", "CD"},
        {"xliv xl cm", "XLIV XL CM"}, // second letters from the later alternatives
        {"xiv mmxxi Iv", "XIV MMXXI IV"},
        {"civil mild", "civil mild"}, // not whole numeral words
        {"ii_iii", "II_III"},         // the underscore separates words
        {"viiэ", "VIIэ"},             // э is no word character
        {"Mi Di", "MI DI"},
        {"", ""},
        {"Хор ii", "Хор II"},
    };
    ExpectMapped(cases, CorrectRoman);
}

TEST(TextNormaliser, UpperCaseValues)
{
    EXPECT_EQ(BuildUpCaseAlternation({QStringLiteral("CD"), QStringLiteral("EP"),
                                      QStringLiteral("LP"), QStringLiteral("CDEP")}),
              QStringLiteral("CD|EP|LP|CDEP"));
    // A value with a space, a quote or a comma is wrapped in quotes, an inner quote is doubled and
    // a comma turns into '|', so X,Y becomes "X|Y".
    EXPECT_EQ(BuildUpCaseAlternation(
                  {QStringLiteral("LIVE CD"), QStringLiteral("A\"B"), QStringLiteral("X,Y")}),
              QStringLiteral("\"LIVE CD\"|\"A\"\"B\"|\"X|Y\""));

    const QString alt = QStringLiteral("CD|EP");
    // Matching ignores case but needs whole words: cdrom is untouched while the separate cd after
    // it is raised, and what follows the value stays as it was.
    const TextCase cases[] = {
        {"live cd 2", "live CD 2"}, {"cdrom", "cdrom"}, {"Cdrom cd", "Cdrom CD"}, {"Ep", "EP"},
        {"cd-2 x", "CD-2 x"},       {"cd_2", "CD_2"}, // the underscore is a non-word character
        {"cd 23", "CD 23"},                           // "cd " ends at a word start; the digits stay
        {"the ep.", "the EP."},
    };
    ExpectMapped(cases, [&](const QString &s) { return ApplyUpCaseValues(s, alt); });
    EXPECT_EQ(ApplyUpCaseValues(QStringLiteral("cdep"), QStringLiteral("CD|EP|LP|CDEP")),
              QStringLiteral("CDEP"));
    EXPECT_EQ(ApplyUpCaseValues(QStringLiteral("live cd"), QString()), QStringLiteral("live cd"));
    EXPECT_EQ(ApplyUpCaseValues(QString(), alt), QString());

    // A value that is no valid pattern fragment switches the step off for
    // every value, without failing.
    const UpCaseValues broken(QStringLiteral("CD|C++"));
    // C++ makes the whole set unusable, so Apply returns its input even for the valid CD;
    // IsUsableUpCaseValue judges a single value the same way.
    EXPECT_FALSE(broken.IsUsable());
    EXPECT_EQ(broken.Apply(QStringLiteral("live cd")), QStringLiteral("live cd"));
    EXPECT_FALSE(IsUsableUpCaseValue(QStringLiteral("c++")));
    EXPECT_TRUE(IsUsableUpCaseValue(QStringLiteral("dvd")));
}

TEST(TextNormaliser, ReplacementTables)
{
    // Trace for the enabled run: feat. becomes ft., the line a=b=c splits at its first '=' and
    // turns a into b=c, the line without '=' does nothing, and ft.=FT then acts on that result,
    // giving b=c FT x.
    const QStringList table = {QStringLiteral("feat.=ft."), QStringLiteral("a=b=c"),
                               QStringLiteral("=zz"), QStringLiteral("no equals"),
                               QStringLiteral("ft.=FT")};
    EXPECT_EQ(
        ApplyReplaceTable(QStringLiteral("Song feat. Guest"), true, {QStringLiteral("feat.=ft.")}),
        QStringLiteral("Song ft. Guest"));
    EXPECT_EQ(
        ApplyReplaceTable(QStringLiteral("Song Feat. Guest"), true, {QStringLiteral("feat.=ft.")}),
        QStringLiteral("Song Feat. Guest"));
    // each line works on the result of the line before
    EXPECT_EQ(ApplyReplaceTable(QStringLiteral("a feat. x"), true, table),
              QStringLiteral("b=c FT x"));
    EXPECT_EQ(ApplyReplaceTable(QStringLiteral("a feat. x"), false, table),
              QStringLiteral("a feat. x"));
    EXPECT_EQ(ApplyReplaceTable(QStringLiteral("a"), true, {}), QStringLiteral("a"));
    EXPECT_EQ(ApplyPairs(QStringLiteral("=a="), {QStringLiteral("=x"), QStringLiteral("a=")}),
              QStringLiteral("=="));
}

TEST(TextNormaliser, UmlautTableFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(LoadUmlautTable(dir.filePath(kUmlautFileName)).isEmpty());

    QFile f(dir.filePath(kUmlautFileName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(EncodeCp1251(QStringLiteral("ё=е\r\n\r\nx=y\nЁ=Е\r\n")));
    f.close();
    // Lines split on both CRLF and bare LF without keeping the CR, and the empty line stays as an
    // empty entry instead of being dropped.
    const QStringList lines = LoadUmlautTable(dir.filePath(kUmlautFileName));
    EXPECT_EQ(lines,
              (QStringList {QStringLiteral("ё=е"), QString(), QStringLiteral("x=y"),
                            QStringLiteral("Ё=Е")}));
    EXPECT_EQ(ApplyPairs(QStringLiteral("Ёлка ёж x"), lines), QStringLiteral("Елка еж y"));
}

TEST(TextNormaliserLists, UpperCaseValueList)
{
    ChoiceList l;
    l.items = {QStringLiteral("CD"), QStringLiteral("EP")};
    // A value is trimmed and upper-cased before it is appended, and an empty return means success.
    EXPECT_EQ(AddUpCaseValue(l, QStringLiteral(" dvd ")), QString());
    EXPECT_EQ(l.items.last(), QStringLiteral("DVD"));
    // The duplicate test ignores case, so cd is refused against CD.
    EXPECT_EQ(AddUpCaseValue(l, QStringLiteral("cd")), kValueAlreadyAdded);
    EXPECT_EQ(l.items.size(), 3);
    EXPECT_EQ(AddUpCaseValue(l, QStringLiteral("  ")), QString());
    EXPECT_EQ(l.items.size(), 3);

    l.items = {QStringLiteral("CD"), QStringLiteral("EP")};
    l.selected = 0;
    EXPECT_TRUE(DeleteUpCaseValue(l));
    EXPECT_EQ(l.items, QStringList {QStringLiteral("EP")});
    l.selected = 0;
    EXPECT_FALSE(DeleteUpCaseValue(l)); // the last value stays
    EXPECT_EQ(l.items, QStringList {QStringLiteral("EP")});
}

TEST(TextNormaliserLists, ReplacementLines)
{
    ChoiceList t;
    QString box = QStringLiteral("no equals sign");
    EXPECT_EQ(AddReplaceLine(t, box), QString());
    EXPECT_TRUE(t.items.isEmpty());

    box = QStringLiteral("a/b=c?");
    // Forbidden name characters are stripped from the box itself and reported, and nothing is
    // added on this call, so the user sees the cleaned text first; sending it again adds it.
    EXPECT_EQ(AddReplaceLine(t, box), kNameCharsForbidden);
    EXPECT_EQ(box, QStringLiteral("ab=c"));
    EXPECT_TRUE(t.items.isEmpty());

    EXPECT_EQ(AddReplaceLine(t, box), QString());
    box = QStringLiteral("x=y=z");
    EXPECT_EQ(AddReplaceLine(t, box), QString());
    EXPECT_EQ(t.items, (QStringList {QStringLiteral("ab=c"), QStringLiteral("x=y=z")}));
    EXPECT_EQ(t.selected, 1);

    box = QStringLiteral("AB=C");
    // A duplicate, compared without case, is not added; the existing line is selected instead.
    EXPECT_EQ(AddReplaceLine(t, box), kValueAlreadyAdded);
    EXPECT_EQ(t.selected, 0);
    EXPECT_EQ(t.items.size(), 2);

    // Each delete removes the selected line; the selection is reset to 0 before the second call,
    // and with nothing left the call returns false.
    EXPECT_TRUE(DeleteReplaceLine(t));
    t.selected = 0;
    EXPECT_TRUE(DeleteReplaceLine(t));
    EXPECT_TRUE(t.items.isEmpty());
    EXPECT_FALSE(DeleteReplaceLine(t));
}
