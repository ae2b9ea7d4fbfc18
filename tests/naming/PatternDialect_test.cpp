#include "naming/PatternDialect.h"

#include "support/NamingTestPrint.h"

#include <gtest/gtest.h>

using namespace cq;

namespace {

struct MatchCase
{
    const char *pattern;
    PatternOptions options;
    const char *subject;
    const char *expected; // captured(0), or nullptr for "no match"
};

// First match of pattern in subject as text, or "<none>".
QString FirstMatch(const QString &pattern, const PatternOptions &o, const QString &subject)
{
    const Pattern p(pattern, o);
    EXPECT_TRUE(p.IsValid()) << pattern.toStdString() << " -> "
                             << p.Regex().pattern().toStdString();
    const QRegularExpressionMatch m = p.Match(subject);
    return m.hasMatch() ? m.captured(0) : QStringLiteral("<none>");
}

template<size_t N> void ExpectMatches(const MatchCase (&cases)[N])
{
    for (const MatchCase &c : cases) {
        const QString got = FirstMatch(QString::fromUtf8(c.pattern), c.options,
                                       QString::fromUtf8(c.subject));
        EXPECT_EQ(got, c.expected ? QString::fromUtf8(c.expected) : QStringLiteral("<none>"))
            << c.pattern << " on " << c.subject;
    }
}

} // namespace

TEST(PatternDialect, WordCharactersAreTheProgramsSet)
{
    // digits, Latin, Russian with ё/Ё are word characters; э/Э, underscore,
    // other letters (Ukrainian і, Latin é) are not.
    for (QChar c : QStringLiteral("09azAZаяАЯёЁбЖ"))
        EXPECT_TRUE(IsWordChar(c)) << QString(c).toStdString();
    for (QChar c : QStringLiteral("эЭ_ -'іéЇ."))
        EXPECT_FALSE(IsWordChar(c)) << QString(c).toStdString();

    const PatternOptions greedy;
    const MatchCase cases[] = {
        {"\\w+", greedy, "__abc_def", "abc"}, // underscore is no word char
        {"\\w+", greedy, "ёжик", "ёжик"},
        {"\\w+", greedy, "поэт", "по"},       // э splits the word
        {"\\bcd\\b", greedy, "x_cd_y", "cd"}, // boundaries at underscores
        {"\\bcd\\b", greedy, "xcd", nullptr},
        {"\\bт\\b", greedy, "этэ", "т"}, // э counts as a non-word char
        {"\\W+", greedy, "ab_-эc", "_-э"},
        {"\\Bb\\B", greedy, "abc b", "b"},
        {"\\d+", greedy, "x\u0661\u0662 42", "42"}, // Arabic-Indic digits are no digits
        {"[\\w]+", greedy, "-ёЁx_", "ёЁx"},
        {"[^\\w]+", greedy, "ab_- c", "_- "},
        {"[x\\W]+", greedy, "ab_x-c", "_x-"}, // class holding a negated set
        {"[^x\\W]+", greedy, "-xab_", "ab"},
    };
    ExpectMatches(cases);
}

TEST(PatternDialect, CaseBlindFollowsTheCaseTable)
{
    PatternOptions ci;
    ci.caseInsensitive = true;
    const PatternOptions cs;
    const MatchCase cases[] = {
        {"(?i)cd", cs, "xCDy", "CD"},
        {"a(?i)b", cs, "AB aB ab", "aB"}, // (?i) applies from where it stands
        {"(?i:b)c", cs, "BC Bc", "Bc"},
        {"((?i)b)c", cs, "BC Bc", "Bc"}, // ends with its group
        {"ёж", ci, "ЁЖ", "ЁЖ"},
        {"[а-в]+", ci, "АБВГ", "АБВ"},
        {"[^a]", ci, "Aab", "b"},
        {"k", ci, "\u212A", nullptr}, // Kelvin sign is not a K here
        {"s", ci, "\u017F", nullptr}, // nor the long s an S
        {"ї", ci, "Ї", "Ї"},
        {"\\x{41}", cs, "BA", "A"}, // hex escapes stay intact under (?i) too
        {"(?i)\\x{41}b", cs, "AB", "AB"},
    };
    ExpectMatches(cases);
}

TEST(PatternDialect, LazyModeAnchorsAndDot)
{
    PatternOptions lazy;
    lazy.lazy = true;
    PatternOptions multi;
    multi.multiline = true;
    const PatternOptions plain;
    const MatchCase cases[] = {
        {"a.+b", plain, "a1b2b", "a1b2b"},
        {"a.+b", lazy, "a1b2b", "a1b"},
        {"a.+?b", lazy, "a1b2b", "a1b"}, // a lazy mark keeps it lazy
        {"a.+?b", plain, "a1b2b", "a1b"},
        {"a.b", plain, "a\nb", "a\nb"}, // "." takes line breaks by default
        {"a.b", multi, "a\nb", nullptr},
        {"b$", plain, "ab\n", nullptr}, // "$" is the very end only
        {"b$", multi, "ab\ncd", "b"},
        {"^c", multi, "ab\ncd", "c"},
        {"^c", plain, "ab\ncd", nullptr},
        {"x{2}", plain, "xxx", "xx"},
        {"a{b", plain, "a{b", "a{b"}, // a brace that is no quantifier is literal
        {"\\(\\.\\)", plain, "(.)", "(.)"},
    };
    ExpectMatches(cases);
}

TEST(PatternDialect, InvalidPatternsNeverMatch)
{
    // "C++" is a nested quantifier in the dialect, not a possessive one.
    for (const char *bad : {"C++", "a*+", "+x", "(ab", "ab)", "[ab", "x\\", "a{2}*", "(?q)"}) {
        const Pattern p(QString::fromUtf8(bad));
        EXPECT_FALSE(p.IsValid()) << bad;
        EXPECT_FALSE(p.Match(QStringLiteral("C++ CCC ab x")).hasMatch()) << bad;
    }
    EXPECT_FALSE(Pattern().IsValid());
    EXPECT_TRUE(Pattern(QStringLiteral("C\\+\\+")).IsValid());
}

TEST(PatternDialect, CapturesAreNumberedByTheSourceGroupsOnly)
{
    // Rewritten \b and classes must not add capture groups of their own.
    const Pattern p(QStringLiteral("\\b(\\w+)\\W(?:x)?(\\d)\\b"));
    const QRegularExpressionMatch m = p.Match(QStringLiteral("-- Live_2 "));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(p.Regex().captureCount(), 2);
    EXPECT_EQ(m.captured(1), QStringLiteral("Live"));
    EXPECT_EQ(m.captured(2), QStringLiteral("2"));
}
