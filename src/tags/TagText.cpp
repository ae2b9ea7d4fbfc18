/*
 * Implements the text helpers declared in the header for both byte arrays and strings. One
 * template trims both ends or only the right, reading each unit's code through the Code overloads
 * so bytes and characters share the same test.
 */
#include "tags/TagText.h"

namespace cq {

namespace {

// Casting through uchar keeps bytes 128 to 255 positive, so they count as text and are never
// trimmed.
uint Code(char c)
{
    return uchar(c);
}
uint Code(QChar c)
{
    return c.unicode();
}

template<typename Text> Text Trimmed(const Text &text, bool left)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Trimming from the right first bounds the left loop, so an all-blank text such as "  \t" ends
    // with begin equal to end and comes back empty.
    while (end > 0 && Code(text.at(end - 1)) <= 32)
        --end;
    while (left && begin < end && Code(text.at(begin)) <= 32)
        ++begin;
    return text.mid(begin, end - begin);
}

} // namespace

QByteArray TrimBytes(const QByteArray &bytes)
{
    return Trimmed(bytes, true);
}

QByteArray TrimBytesRight(const QByteArray &bytes)
{
    return Trimmed(bytes, false);
}

QString TrimText(const QString &text)
{
    return Trimmed(text, true);
}

QString TrimTextRight(const QString &text)
{
    return Trimmed(text, false);
}

QByteArray UpToZero(const QByteArray &bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

QString UpperAscii(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return out;
}

QByteArray UpperAscii(const QByteArray &bytes)
{
    QByteArray out = bytes;
    for (char &c : out) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    }
    return out;
}

qint64 DecimalField(const QByteArray &digits)
{
    if (digits.isEmpty())
        return -1;
    qint64 value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        // Each digit shifts the value one decimal place: "042" gives 0, then 4, then 42.
        value = value * 10 + (c - '0');
    }
    return value;
}

QByteArray DecimalDigits(qint64 value, int width)
{
    QByteArray text = QByteArray::number(value);
    // A negative value or one wider than width gives empty: (7, 3) gives "007", while (1234, 3)
    // gives nothing.
    if (value < 0 || text.size() > width)
        return QByteArray();
    return QByteArray(width - text.size(), '0') + text;
}

} // namespace cq
