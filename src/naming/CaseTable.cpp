// The one fixed case table of the program: Latin a-z and every Cyrillic letter
// of Windows-1251. Nothing here consults the locale.

#include "naming/StringUtils.h"

namespace cq {

namespace {

// Lower-case Cyrillic letters of U+0450..U+045F that the code page holds map to
// U+0400..U+040F; ѐ (U+0450) and ѝ (U+045D) are not in the code page.
bool InCyrillicPairBlock(char16_t lower)
{
    return lower >= 0x0451 && lower <= 0x045F && lower != 0x045D;
}

} // namespace

QChar UpperChar(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'a' && c <= u'z')
        return QChar(char16_t(c - 0x20));
    if (c >= 0x0430 && c <= 0x044F)
        return QChar(char16_t(c - 0x20));
    if (InCyrillicPairBlock(c))
        return QChar(char16_t(c - 0x50));
    if (c == 0x0491)
        return QChar(char16_t(0x0490));
    return ch;
}

QChar LowerChar(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'A' && c <= u'Z')
        return QChar(char16_t(c + 0x20));
    if (c >= 0x0410 && c <= 0x042F)
        return QChar(char16_t(c + 0x20));
    if (c >= 0x0401 && c <= 0x040F && InCyrillicPairBlock(char16_t(c + 0x50)))
        return QChar(char16_t(c + 0x50));
    if (c == 0x0490)
        return QChar(char16_t(0x0491));
    return ch;
}

bool EqualCharCI(QChar a, QChar b)
{
    return a == b || UpperChar(a) == UpperChar(b);
}

int CompareCI(const QString &a, const QString &b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ua = UpperChar(a[i]).unicode();
        const char16_t ub = UpperChar(b[i]).unicode();
        if (ua != ub)
            return ua < ub ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualCS(const QString &a, const QString &b)
{
    return a == b;
}

bool EqualCI(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!EqualCharCI(a[i], b[i]))
            return false;
    return true;
}

QString ToUpper(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        c = UpperChar(c);
    return out;
}

QString ToLower(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        c = LowerChar(c);
    return out;
}

} // namespace cq
