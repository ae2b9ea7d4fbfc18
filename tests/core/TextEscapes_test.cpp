// The one escaping rule of the printed fields and of the console messages.

#include "core/TextEscapes.h"
#include "textformat/Tsv.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace cq;

namespace {

QString WithNul(const char *before, const char *after)
{
    return QString::fromUtf8(before) + QChar(0) + QString::fromUtf8(after);
}

} // namespace

TEST(TextEscapes, FieldsAndMessagesNeverCarryARawControlCharacter)
{
    const struct
    {
        QString text;
        const char *field;
        const char *message;
    } cases[] = {
        {"plain Ünïcode", "plain Ünïcode", "plain Ünïcode"},
        {"C:\\Music\\t", "C:\\\\Music\\\\t", "C:\\Music\\t"}, // a backslash and a "t" are no tab
        {"a\tb", "a\\tb", "a\\x09b"},
        {"one\r\ntwo\nthree\rfour", "one\\r\\ntwo\\nthree\\rfour", "one two three four"},
        {"\r\n\r\n", "\\r\\n\\r\\n", "  "},
        {"\x1b[2Jred\a", "\\x1B[2Jred\\x07", "\\x1B[2Jred\\x07"},
        {WithNul("a", "b\x7f"), "a\\x00b\\x7F", "a\\x00b\\x7F"},
        {"\x01\x1f\x20~", "\\x01\\x1F ~", "\\x01\\x1F ~"},
        {QString(QChar(0x85)) + QChar(0x2028), "\u0085\u2028", "\u0085\u2028"}, // not C0 nor DEL
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(tsv::EscapedField(c.text), QString::fromUtf8(c.field));
        EXPECT_EQ(EscapedMessageText(c.text), QString::fromUtf8(c.message));
        for (const QString &out : {tsv::EscapedField(c.text), EscapedMessageText(c.text)})
            for (const QChar ch : out)
                EXPECT_FALSE(ch.unicode() < 0x20 || ch.unicode() == 0x7F);
    }
}

TEST(Tsv, EveryCellComesBackAndEveryOutputStartsWithItsHeader)
{
    const QString cells[] = {
        "",
        "plain",
        "C:\\Music\\t",
        "a\tb",
        "one\r\ntwo",
        "\\x41 is no escape",
        "\\",
        "\\\\n",
        WithNul("nul", "\x7f\x1b"),
        "quote \" and '",
        "trailing \\x4",
        "Ünïcode \u2028",
    };
    for (const QString &cell : cells) {
        SCOPED_TRACE(cell.toStdString());
        EXPECT_EQ(tsv::UnescapedField(tsv::EscapedField(cell)), cell);
    }

    // The tester keeps each byte of a name that is not UTF-8 as a lone
    // surrogate U+DC80..U+DCFF: a cell writes the byte, and reading it gives
    // the surrogate back. Pairs stay as they are; any other lone surrogate
    // (UTF-8 has no form for it) is written with its unit.
    const auto units = [](std::initializer_list<char16_t> list) {
        QString text;
        for (const char16_t c : list)
            text += QChar(c);
        return text;
    };
    const struct
    {
        QString cell;
        const char *field;
    } surrogates[] = {
        {"/m/" + units({0xDCCF, 0xDCF0}) + "/x.flac", "/m/\\xCF\\xF0/x.flac"},
        {units({0xDC80, 'a', 0xDCFF}), "\\x80a\\xFF"},
        {units({0xD83C, 0xDFB5}), "\U0001F3B5"}, // a pair: one character
        {units({0xD83C}) + "x", "\\uD83Cx"},
        {units({0xDC7F, 0xDD00}), "\\uDC7F\\uDD00"},
        {units({0xDFB5, 0xD83C}), "\\uDFB5\\uD83C"}, // a pair the wrong way round
    };
    for (const auto &c : surrogates) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(tsv::EscapedField(c.cell), QString::fromUtf8(c.field));
        EXPECT_EQ(tsv::UnescapedField(tsv::EscapedField(c.cell)), c.cell);
    }
    // Below 0x80 "\xNN" is the control character as ever.
    EXPECT_EQ(tsv::UnescapedField("\\x1B\\x7F\\x80"), units({0x1B, 0x7F, 0xDC80}));

    QBuffer none;
    none.open(QIODevice::WriteOnly);
    {
        tsv::Writer writer(none, {"Name", "Value"});
    }
    EXPECT_EQ(none.data(), "Name\tValue\n");

    QBuffer some;
    some.open(QIODevice::WriteOnly);
    tsv::Writer writer(some, {"Name", "Value", "More"});
    EXPECT_TRUE(writer.Write({"a\tb", "x\ny"}));
    EXPECT_TRUE(writer.Finish());
    EXPECT_EQ(some.data(), "Name\tValue\tMore\na\\tb\tx\\ny\t\n");

    QBuffer closed; // a device that refuses every write
    tsv::Writer refused(closed, {"Name"});
    EXPECT_FALSE(refused.Finish());
    EXPECT_FALSE(refused.Write({"x"}));
    EXPECT_FALSE(refused.Ok());
}
