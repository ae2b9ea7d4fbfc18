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
