// The lone surrogates of a name that is not UTF-8: the unit that keeps a
// byte, the byte read back from it, and a name shown with only those units
// escaped, as a cell writes them.

#include "textformat/Tsv.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

QString Units(std::initializer_list<char16_t> list)
{
    QString text;
    for (const char16_t c : list)
        text += QChar(c);
    return text;
}

#if !defined(_WIN32)

TEST(TsvLoneSurrogates, EveryHighByteComesBackFromItsUnit)
{
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        SCOPED_TRACE(byte);
        const QString name = QStringLiteral("a") + tsv::KeptByteUnit(uchar(byte));
        EXPECT_EQ(tsv::LoneSurrogateByte(name, 1), byte);
        const QString field = tsv::EscapedField(name);
        EXPECT_EQ(field, QStringLiteral("a\\x") + QString::number(byte, 16).toUpper());
        EXPECT_EQ(tsv::UnescapedField(field), name);
    }

    // Only a lone low surrogate of the kept range keeps a byte.
    const struct
    {
        QString text;
        qsizetype at;
        int byte;
    } cases[] = {
        {Units({0xDC80}), 0, 0x80},
        {Units({'x', 0xDCFF}), 1, 0xFF},
        {Units({0xDCCF, 0xDCF0}), 1, 0xF0}, // two kept bytes in a row
        {Units({0xDC7F}), 0, -1},           // below the range
        {Units({0xDD00}), 0, -1},           // above it
        {Units({0xD83C, 0xDC80}), 1, -1},   // the low half of a pair
        {Units({0xD83C}), 0, -1},           // a lone high surrogate
        {Units({'a'}), 0, -1},
        {Units({0x80}), 0, -1}, // the character U+0080, not a kept byte
    };
    for (const auto &c : cases) {
        EXPECT_EQ(tsv::LoneSurrogateByte(c.text, c.at), c.byte)
            << "unit " << std::hex << unsigned(c.text[c.at].unicode());
    }
}

#endif

// A name for people keeps every character a cell would escape (a backslash,
// a tab) and escapes only its lone surrogates, exactly as a cell does.
TEST(TsvLoneSurrogates, ShownNameEscapesOnlyLoneSurrogates)
{
    const struct
    {
        QString text;
        const char *shown;
    } cases[] = {
        {QStringLiteral("/m/Бах 🎵.flac"), "/m/Бах 🎵.flac"},
        {QStringLiteral("a\\b\tc\n"), "a\\b\tc\n"},
        {Units({0xD83C}) + "x", "\\uD83Cx"},
        {Units({0xDC7F, 0xDD00}), "\\uDC7F\\uDD00"},
        {Units({0xDFB5, 0xD83C}), "\\uDFB5\\uD83C"}, // a pair the wrong way round
        {Units({'x', 0xD83C, 0xD83C, 0xDFB5}), "x\\uD83C\U0001F3B5"},
#if !defined(_WIN32)
        {"/m/" + Units({0xDCCF, 0xDCF0}) + "/x.flac", "/m/\\xCF\\xF0/x.flac"},
        {Units({0xDC80, '\\', 0xDCFF}), "\\x80\\\\xFF"},
#else
        // Names are UTF-16 there: every lone surrogate is a unit of the name.
        {"/m/" + Units({0xDCCF, 0xDCF0}) + "/x.flac", "/m/\\uDCCF\\uDCF0/x.flac"},
#endif
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        const QString shown = tsv::EscapedLoneSurrogates(c.text);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        // A cell writes each lone surrogate alike: where the name holds none
        // of a cell's own escapes, the cell is the shown name.
        const bool plain = !c.text.contains(QLatin1Char('\\'))
            && !c.text.contains(QLatin1Char('\t')) && !c.text.contains(QLatin1Char('\n'));
        if (plain) {
            EXPECT_EQ(tsv::EscapedField(c.text), shown);
        }
    }
}

} // namespace
