#include "textformat/Tsv.h"

#include <QIODevice>

#include <algorithm>

namespace tsv {

namespace {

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

} // namespace

QString EscapedField(const QString &text)
{
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\n': out += QLatin1String("\\n"); break;
        default:
            if (IsControl(c)) {
                out += QLatin1String("\\x");
                out += QLatin1Char(digits[(c >> 4) & 0xF]);
                out += QLatin1Char(digits[c & 0xF]);
            } else {
                out += ch;
            }
        }
    }
    return out;
}

QString UnescapedField(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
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
        } else if (next == QLatin1Char('x') && i + 3 < field.size() && HexDigit(field[i + 2]) >= 0
                   && HexDigit(field[i + 3]) >= 0) {
            out += QChar(char16_t(HexDigit(field[i + 2]) * 16 + HexDigit(field[i + 3])));
            i += 3;
        } else {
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
    const qsizetype count = std::max(cells.size(), m_header.size());
    QString line;
    for (qsizetype c = 0; c < count; ++c) {
        if (c > 0)
            line += QLatin1Char('\t');
        if (c < cells.size())
            line += EscapedField(cells[c]);
    }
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
    m_buffer.clear();
    return m_ok;
}

} // namespace tsv
