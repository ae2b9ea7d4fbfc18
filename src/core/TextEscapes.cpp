/*
 * Flattens text for one-line terminal messages character by character: IsControl decides what gets
 * escaped, and AppendHexEscape writes it.
 */
#include "core/TextEscapes.h"

namespace cq {

namespace {

bool IsControl(char16_t c)
{
    return c < 0x20 || c == 0x7F;
}

void AppendHexEscape(QString &out, char16_t c)
{
    static const char digits[] = "0123456789ABCDEF";
    out += QLatin1String("\\x");
    // Two uppercase hex digits are enough because only codes below 0x20 and 0x7F reach this point;
    // 0x1B becomes \x1B.
    out += QLatin1Char(digits[(c >> 4) & 0xF]);
    out += QLatin1Char(digits[c & 0xF]);
}

} // namespace

QString EscapedMessageText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == '\r' || c == '\n') {
            out += QLatin1Char(' ');
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i; // "\r\n" is one line break
        } else if (IsControl(c)) {
            AppendHexEscape(out, c);
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace cq
