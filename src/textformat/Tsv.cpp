#include "textformat/Tsv.h"

#include <QIODevice>

#include <algorithm>

namespace tsv {

namespace {

// Buffer size in bytes at which Write passes the records to the device.
constexpr qsizetype kBlock = 1 << 16;

bool IsControl(char16_t c)
{
    return c < 0x20 || c == 0x7F;
}

int HexDigit(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void AppendHex(QString &out, unsigned value, int digitCount)
{
    static const char digits[] = "0123456789ABCDEF";
    // Most significant digit first: value 0x1F with two digits gives "1" at shift 4, then "F" at
    // shift 0.
    for (int shift = 4 * (digitCount - 1); shift >= 0; shift -= 4)
        out += QLatin1Char(digits[(value >> shift) & 0xF]);
}

// The unit at i is half a surrogate pair without its other half.
bool IsLoneSurrogate(const QString &text, qsizetype i)
{
    const QChar ch = text[i];
    if (ch.isHighSurrogate())
        return !(i + 1 < text.size() && text[i + 1].isLowSurrogate());
    if (ch.isLowSurrogate())
        return !(i > 0 && text[i - 1].isHighSurrogate());
    return false;
}

// The escape of the lone surrogate at text[i].
void AppendLoneSurrogate(QString &out, const QString &text, qsizetype i)
{
    const int kept = LoneSurrogateByte(text, i);
    if (kept >= 0) {
        out += QLatin1String("\\x");
        AppendHex(out, unsigned(kept), 2);
    } else {
        out += QLatin1String("\\u");
        AppendHex(out, text[i].unicode(), 4);
    }
}

// The value of count hex digits at field[at], or -1.
int HexDigits(const QString &field, qsizetype at, int count)
{
    // A run past the end counts as no escape, so a cut "\x4" stays literal.
    if (at + count > field.size())
        return -1;
    int value = 0;
    for (int k = 0; k < count; ++k) {
        const int digit = HexDigit(field[at + k]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

QString EscapedField(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        const char16_t c = ch.unicode();
        switch (c) {
        // Tab, carriage return and line feed are matched before IsControl, so they get their short
        // escapes rather than "\xNN".
        case '\\': out += QLatin1String("\\\\"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\n': out += QLatin1String("\\n"); break;
        default:
            if (IsControl(c)) {
                out += QLatin1String("\\x");
                AppendHex(out, c, 2);
            } else if (ch.isSurrogate() && IsLoneSurrogate(text, i)) {
                AppendLoneSurrogate(out, text, i);
            } else {
                out += ch;
            }
        }
    }
    return out;
}

int LoneSurrogateByte(const QString &text, qsizetype i)
{
#if defined(_WIN32)
    // Names are UTF-16 there: a lone surrogate is a unit of the name.
    (void)text;
    (void)i;
    return -1;
#else
    // Example: U+DCE9 gives 0xE9. High surrogates and ordinary units fall outside 0x80 to 0xFF and
    // give -1.
    const int byte = int(text[i].unicode()) - int(KeptByteUnit(0).unicode());
    // A low surrogate after a high one is half of a real pair, not a kept byte.
    if (byte < 0x80 || byte > 0xFF || (i > 0 && text[i - 1].isHighSurrogate()))
        return -1;
    return byte;
#endif
}

QString EscapedLoneSurrogates(const QString &text)
{
    QString out;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isSurrogate() || !IsLoneSurrogate(text, i))
            continue;
        out += QStringView(text).mid(runStart, i - runStart);
        AppendLoneSurrogate(out, text, i);
        runStart = i + 1;
    }
    // runStart moves only after a lone surrogate, so 0 here means nothing needed escaping.
    if (runStart == 0)
        return text;
    out += QStringView(text).mid(runStart);
    return out;
}

QString UnescapedField(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (field[i] != QLatin1Char('\\') || i + 1 >= field.size()) {
            out += field[i];
            continue;
        }
        const QChar next = field[i + 1];
        if (next == QLatin1Char('\\') || next == QLatin1Char('t') || next == QLatin1Char('r')
            || next == QLatin1Char('n')) {
            out += next == QLatin1Char('t') ? QChar('\t')
                : next == QLatin1Char('r')  ? QChar('\r')
                : next == QLatin1Char('n')  ? QChar('\n')
                                            : QChar('\\');
            ++i;
        } else if (next == QLatin1Char('x') && HexDigits(field, i + 2, 2) >= 0) {
            const int byte = HexDigits(field, i + 2, 2);
            // Bytes from 0x80 up come back as the same lone surrogate that EscapedField turned
            // into "\xNN".
            out += byte < 0x80 ? QChar(char16_t(byte)) : KeptByteUnit(uchar(byte));
            // Lands on the last hex digit; the loop's increment then steps past it.
            i += 3;
        } else if (next == QLatin1Char('u') && HexDigits(field, i + 2, 4) >= 0) {
            out += QChar(char16_t(HexDigits(field, i + 2, 4)));
            i += 5;
        } else {
            // Only the backslash is kept for an unknown escape; the next character is read
            // normally on the next pass.
            out += field[i];
        }
    }
    return out;
}

Writer::Writer(QIODevice &out, QStringList header) : m_out(out), m_header(std::move(header))
{ }

Writer::~Writer()
{
    Finish();
}

void Writer::Append(const QStringList &cells)
{
    // Cells beyond the header's count are still written.
    const qsizetype count = std::max(cells.size(), m_header.size());
    QString line;
    for (qsizetype c = 0; c < count; ++c) {
        if (c > 0)
            line += QLatin1Char('\t');
        if (c < cells.size())
            line += EscapedField(cells[c]);
    }
    // Lone surrogates are already escaped, so the UTF-8 encoding loses nothing.
    m_buffer += line.toUtf8();
    m_buffer += '\n';
}

bool Writer::Write(const QStringList &cells)
{
    if (!m_headerDone) {
        m_headerDone = true;
        Append(m_header);
    }
    Append(cells);
    if (m_buffer.size() >= kBlock)
        Flush();
    return m_ok;
}

bool Writer::Finish()
{
    if (!m_headerDone) {
        m_headerDone = true;
        Append(m_header);
    }
    return Flush();
}

bool Writer::Flush()
{
    if (m_ok && !m_buffer.isEmpty())
        m_ok = m_out.write(m_buffer) == m_buffer.size();
    // After a failure the buffer is dropped unwritten, so nothing more reaches the device.
    m_buffer.clear();
    return m_ok;
}

} // namespace tsv
