/*
 * Checks IniFile, which reads INI text into an ordered list of sections and entries with
 * case-blind lookup. ReadInt, ReadBool and ReadString give back typed values or the caller's
 * default. The Write helpers and ToBytes produce Windows-1251 bytes with CRLF line ends.
 * SplitTextLines is checked on its own at the end.
 */
#include "core/IniFile.h"

#include <gtest/gtest.h>

#include <optional>

using namespace cq;

namespace {

// Turns a QString into std::string so a failed comparison prints readable text.
std::string Show(const QString &s)
{
    return s.toStdString();
}

} // namespace

TEST(IniFileTest, IntAndBoolParsing)
{
    struct Case
    {
        const char *value;        // nullptr: the key is missing
        std::optional<int> asInt; // nullopt: the default applies
    };
    // Only a whole decimal number in int range is taken, with an optional sign and blanks around
    // it. One past the largest int, hex, fractions, inner blanks, words and a missing key all give
    // the default.
    const Case cases[] = {
        {"0", 0},
        {"1", 1},
        {"42", 42},
        {"-1", -1},
        {"+7", 7},
        {" 12 ", 12},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"99999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"abc", std::nullopt},
        {"1x", std::nullopt},
        {"1.5", std::nullopt},
        {"0x10", std::nullopt},
        {"1 2", std::nullopt},
        {"true", std::nullopt},
        {"\xd9\xa3", std::nullopt}, // an Arabic-Indic digit is not a decimal digit here
        {nullptr, std::nullopt},
    };
    for (const Case &c : cases) {
        QString text = QStringLiteral("[S]\r\n");
        if (c.value)
            text += QStringLiteral("K=") + QString::fromUtf8(c.value) + QStringLiteral("\r\n");
        const IniFile ini = IniFile::FromText(text);
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        // A nullopt case expects the default 77 through value_or.
        EXPECT_EQ(ini.ReadInt("S", "K", 77), c.asInt.value_or(77));
        // A bool is any integer other than 0; everything else keeps the default.
        EXPECT_EQ(ini.ReadBool("S", "K", true), c.asInt ? *c.asInt != 0 : true);
        // Asking with both defaults shows which cases parse: "0" gives false with either default,
        // while "abc" gives back whichever default was passed.
        EXPECT_EQ(ini.ReadBool("S", "K", false), c.asInt ? *c.asInt != 0 : false);
    }
}

TEST(IniFileTest, LookupIgnoresLetterCaseOfSectionsAndKeys)
{
    // Section and key names are stored in mixed case, Cyrillic among them, so they can be looked
    // up in other cases below.
    const IniFile ini = IniFile::FromText(QStringLiteral(
        "[IDXs]\r\nNewTrkMAskIDX=3\r\n[Контроль]\r\nПутьЁ=да\r\n[controls]\r\nlettcase=4\r\n"));
    struct Case
    {
        const char *section;
        const char *key;
        const char *expected; // nullptr: not found
    };
    const Case cases[] = {
        {"IDXs", "NewTrkMaskIDX", "3"},
        {"idxs", "newtrkmaskidx", "3"},
        {"IDXS", "NEWTRKMASKIDX", "3"},
        {"Controls", "LettCase", "4"},
        {"CONTROLS", "LETTCASE", "4"},
        {"контроль", "путьё", "да"}, // Cyrillic through the case table
        {"КОНТРОЛЬ", "ПУТЬЁ", "да"},
        {"IDXs", "NewTrkMaskIDX ", nullptr}, // only letter case is ignored
        {"IDX", "NewTrkMaskIDX", nullptr},
        {"Controls", "NewTrkMaskIDX", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.section) + " / " + c.key);
        const std::optional<QString> v = ini.Value(QString::fromUtf8(c.section),
                                                   QString::fromUtf8(c.key));
        if (c.expected) {
            ASSERT_TRUE(v.has_value());
            EXPECT_EQ(Show(*v), c.expected);
        } else {
            EXPECT_FALSE(v.has_value());
        }
    }
}

TEST(IniFileTest, KeepsFileOrderAndFirstOfDuplicates)
{
    // One text covers the parser's edge cases: a key before any section, a comment, a line without
    // '=', a blank line, a spaced key and value, a key repeated in other case, and a section
    // repeated in other case.
    const IniFile ini = IniFile::FromText(
        QStringLiteral("stray=before any section\n"
                       "; a comment\n"
                       "[B]\n"
                       "z=1\n"
                       "a=2\n"
                       "Z=3\n" // same key as z: the first value stays
                       "no equals sign\n"
                       "\n"
                       "  m = spaced value \n"
                       "[A]\n"
                       "k=4\n"
                       "[b]\n" // the same section again: its new keys join the first
                       "y=5\n"
                       "a=6\n"));
    // There are two sections, not three, because the later [b] merges into [B]. Its keys are z, a,
    // m, then y, and its a=6 repeats a and is dropped.
    ASSERT_EQ(ini.Sections().size(), 2);
    const IniFile::Section &b = ini.Sections().at(0);
    EXPECT_EQ(Show(b.name), "B");
    QStringList keys, values;
    for (const IniFile::Entry &e : b.entries) {
        keys << e.key;
        values << e.value;
    }
    EXPECT_EQ(keys, (QStringList {"z", "a", "m", "y"}));
    // The value is everything after '=' as it stands; the key loses its blanks.
    EXPECT_EQ(values, (QStringList {"1", "2", " spaced value ", "5"}));
    EXPECT_EQ(Show(ini.Sections().at(1).name), "A");
    // The stray key before any section belongs to no section, so it is not found under B.
    EXPECT_FALSE(ini.Value("B", "stray"));
}

TEST(IniFileTest, ReadsEveryLineEndAndKeepsEqualsSignsInValues)
{
    for (const char *eol : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(eol == std::string("\r\n") ? "CRLF" : eol == std::string("\n") ? "LF" : "CR");
        const QString e = QString::fromLatin1(eol);
        // A blank line sits between a and b under each line end. It adds no entry, so three
        // entries remain.
        const IniFile ini = IniFile::FromText("[S]" + e + "a=x=y" + e + e + "b=" + e + "c=last");
        EXPECT_EQ(Show(ini.ReadString("S", "a", "?")), "x=y");
        EXPECT_EQ(Show(ini.ReadString("S", "b", "?")), "");
        EXPECT_EQ(Show(ini.ReadString("S", "c", "?")), "last");
        EXPECT_EQ(ini.Sections().at(0).entries.size(), 3);
    }
}

TEST(IniFileTest, WritesWindows1251WithCrLfAndKeepsKeyPlaces)
{
    IniFile ini;
    ini.WriteString("Controls", "LastFolder", QStringLiteral("Ёлка"));
    ini.WriteInt("IDXs", "GenIDX", -1);
    ini.WriteBool("Controls", "GenAuto", true);
    ini.WriteString("controls", "LASTFOLDER", QStringLiteral("я")); // replaces in place
    // In the expected bytes each CR and LF of this value is written as a blank. Its text therefore
    // stays on one line, and the [IDXs] within it never starts a section.
    ini.WriteString("Controls", "Evil", QStringLiteral("a\r\n[IDXs]\nGenIDX=5"));

    // Sections come in order of first write, with a blank line between them. LastFolder keeps its
    // first spelling and its place before GenAuto, but holds the later value.
    const QByteArray expected("[Controls]\r\n"
                              "LastFolder=\xFF\r\n"
                              "GenAuto=1\r\n"
                              "Evil=a  [IDXs] GenIDX=5\r\n"
                              "\r\n"
                              "[IDXs]\r\n"
                              "GenIDX=-1\r\n");
    EXPECT_EQ(ini.ToBytes(), expected);

    // Read back from the bytes: the broken-up value cannot reach another key.
    const IniFile back = IniFile::FromBytes(ini.ToBytes());
    EXPECT_EQ(back.ReadInt("IDXs", "GenIDX", 0), -1);
    EXPECT_EQ(back.ReadString("Controls", "LastFolder", ""), QStringLiteral("я"));
    EXPECT_EQ(IniFile::FromBytes("[S]\r\nK=\xA8\xEB\xEA\xE0\r\n").ReadString("S", "K", ""),
              QStringLiteral("Ёлка"));
}

TEST(IniFileTest, SplitTextLines)
{
    EXPECT_EQ(SplitTextLines(""), QStringList());
    EXPECT_EQ(SplitTextLines("a"), QStringList {"a"});
    EXPECT_EQ(SplitTextLines("a\r\n"), QStringList {"a"});
    EXPECT_EQ(SplitTextLines("a\r\n\r\nb"), (QStringList {"a", "", "b"}));
    // A final line end adds no empty line, LF then CR counts as two ends with an empty line
    // between them, and a lone CR also ends a line.
    EXPECT_EQ(SplitTextLines("a\n\rb\rc\n"), (QStringList {"a", "", "b", "c"}));
}
