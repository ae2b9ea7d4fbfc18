// Text operations of StringUtils.h. Case-blind work goes through the case
// table only; since it maps one character to one character, a case-blind
// search is an exact search over upper-cased copies.

#include "naming/StringUtils.h"

#include <cmath>

namespace cq {

const QString kForbiddenNameChars = QStringLiteral("\\/:*?\"<>|");
const QString kForbiddenPathChars = QStringLiteral("/:*?\"<>|");

namespace {

bool InSetCI(QChar c, const QString &set)
{
    for (QChar m : set)
        if (EqualCharCI(c, m))
            return true;
    return false;
}

bool ContainsAnyOf(const QString &s, const QString &chars)
{
    for (QChar c : s)
        if (chars.contains(c))
            return true;
    return false;
}

// Every character of s that is one of chars replaced by repl.
QString ReplaceEachOf(const QString &s, const QString &chars, const QString &repl)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (chars.contains(c))
            out.append(repl);
        else
            out.append(c);
    }
    return out;
}

// One pass over s: every non-overlapping occurrence of find (as found in the
// search copies) is replaced by repl, the text between copied unchanged.
QString ReplaceAllIn(const QString &s, const QString &searchS, const QString &searchFind,
                     const QString &repl)
{
    if (searchFind.isEmpty())
        return s;
    qsizetype at = searchS.indexOf(searchFind);
    if (at < 0)
        return s;
    QString out;
    out.reserve(s.size() + qMax<qsizetype>(0, repl.size() - searchFind.size()) * 4);
    qsizetype from = 0;
    while (at >= 0) {
        out.append(QStringView(s).mid(from, at - from));
        out.append(repl);
        from = at + searchFind.size();
        at = searchS.indexOf(searchFind, from);
    }
    out.append(QStringView(s).mid(from));
    return out;
}

int PosIn(const QString &sub, const QString &s, int start)
{
    if (sub.isEmpty() || s.isEmpty())
        return 0;
    const qsizetype from = qMax(start, 1) - 1;
    if (from >= s.size())
        return 0;
    return int(s.indexOf(sub, from) + 1);
}

// Characters index .. index+count-1 (1-based) clipped to the text; false when
// nothing of the range lies inside it.
bool ClipRange(const QString &s, int index, int count, qsizetype &from, qsizetype &n)
{
    if (index < 1 || index > s.size() || count <= 0)
        return false;
    from = index - 1;
    n = qMin<qsizetype>(count, s.size() - from);
    return true;
}

} // namespace

// --- letter case ---

QString ToSentenceCase(const QString &s)
{
    QString out = ToLower(s);
    if (!out.isEmpty())
        out[0] = UpperChar(out[0]);
    return out;
}

QString ToWordCase(const QString &s, const QString &delimiters)
{
    QString out = ToLower(s);
    bool atWordStart = true;
    for (QChar &c : out) {
        if (delimiters.contains(c)) {
            atWordStart = true;
        } else {
            if (atWordStart)
                c = UpperChar(c);
            atWordStart = false;
        }
    }
    return out;
}

// --- search and count ---

int PosCS(const QString &sub, const QString &s, int start)
{
    return PosIn(sub, s, start);
}

int PosCI(const QString &sub, const QString &s, int start)
{
    return PosIn(ToUpper(sub), ToUpper(s), start);
}

int LastPosCI(const QString &sub, const QString &s, int last)
{
    if (sub.isEmpty() || s.isEmpty() || last < 1)
        return 0;
    const qsizetype from = qMin<qsizetype>(last, s.size()) - 1;
    return int(ToUpper(s).lastIndexOf(ToUpper(sub), from) + 1);
}

int CountCI(const QString &sub, const QString &s)
{
    if (sub.isEmpty() || s.isEmpty())
        return 0;
    const QString rest = ReplaceAllCI(s, sub, QString());
    return int((s.size() - rest.size()) / sub.size());
}

int PosOfNthCI(const QString &sub, const QString &s, int n)
{
    if (sub.isEmpty() || s.isEmpty() || n < 1)
        return 0;
    const QString us = ToUpper(s);
    const QString usub = ToUpper(sub);
    qsizetype at = -1;
    for (int i = 0; i < n; ++i) {
        at = us.indexOf(usub, at + 1);
        if (at < 0)
            return 0;
    }
    return int(at + 1);
}

// --- replacement and editing ---

QString ReplaceAllCS(const QString &s, const QString &find, const QString &repl)
{
    return ReplaceAllIn(s, s, find, repl);
}

QString ReplaceAllCI(const QString &s, const QString &find, const QString &repl)
{
    if (find.isEmpty() || s.isEmpty())
        return s;
    return ReplaceAllIn(s, ToUpper(s), ToUpper(find), repl);
}

void DeleteAt(QString &s, int index, int count)
{
    qsizetype from, n;
    if (ClipRange(s, index, count, from, n))
        s.remove(from, n);
}

QString CutAt(QString &s, int index, int count)
{
    qsizetype from, n;
    if (!ClipRange(s, index, count, from, n))
        return QString();
    const QString part = s.mid(from, n);
    s.remove(from, n);
    return part;
}

QString CopyFromTo(const QString &s, int from, int to)
{
    const qsizetype first = qMax(from, 1) - 1;
    const qsizetype last = qMin<qsizetype>(to, s.size()) - 1;
    if (last < first)
        return QString();
    return s.mid(first, last - first + 1);
}

void KeepOnlyChars(QString &s, const QString &set)
{
    s.removeIf([&set](QChar c) { return !set.contains(c); });
}

// --- trimming ---

bool IsBlankChar(QChar c)
{
    return c.unicode() <= 32;
}

QString TrimBlanks(const QString &s)
{
    qsizetype first = 0, end = s.size();
    while (first < end && IsBlankChar(s[first]))
        ++first;
    while (end > first && IsBlankChar(s[end - 1]))
        --end;
    return s.mid(first, end - first);
}

QString TrimCharLeft(const QString &s, QChar c)
{
    qsizetype first = 0;
    while (first < s.size() && s[first] == c)
        ++first;
    return s.mid(first);
}

QString TrimCharRight(const QString &s, QChar c)
{
    qsizetype end = s.size();
    while (end > 0 && s[end - 1] == c)
        --end;
    return s.left(end);
}

QString TrimChar(const QString &s, QChar c)
{
    return TrimCharLeft(TrimCharRight(s, c), c);
}

// first (0-based) of TrimSetBoth / TrimSetLeft: the first character not in set,
// the last character never tested.
static qsizetype FirstOutsideSet(const QString &t, const QString &set)
{
    qsizetype i = 0;
    while (i < t.size() - 1 && InSetCI(t[i], set))
        ++i;
    return i;
}

QString TrimSetBoth(const QString &s, const QString &set)
{
    if (set.isEmpty())
        return s;
    const QString t = TrimBlanks(s);
    if (t.isEmpty())
        return s;
    const qsizetype first = FirstOutsideSet(t, set);
    qsizetype last = t.size() - 1; // the first character is never tested
    while (last > 0 && InSetCI(t[last], set))
        --last;
    if (last < first)
        return QString();
    return t.mid(first, last - first + 1);
}

QString TrimSetLeft(const QString &s, const QString &set)
{
    if (set.isEmpty())
        return s;
    const QString t = TrimBlanks(s);
    if (t.isEmpty())
        return s;
    return t.mid(FirstOutsideSet(t, set));
}

// --- file and folder names ---

bool IsValidName(const QString &s)
{
    return !ContainsAnyOf(s, kForbiddenNameChars);
}

bool IsValidPath(const QString &s)
{
    return !ContainsAnyOf(s, kForbiddenPathChars);
}

QString ReplaceInvalidNameChars(const QString &s, const QString &repl)
{
    if (!IsValidName(repl))
        return s;
    return ReplaceEachOf(s, kForbiddenNameChars, repl);
}

QString ReplaceInvalidPathChars(const QString &s, const QString &repl)
{
    return ReplaceEachOf(s, kForbiddenPathChars, IsValidName(repl) ? repl : QStringLiteral("_"));
}

QString ExtractExt(const QString &name)
{
    // A dot before the last folder separator (of either notation) or drive
    // colon belongs to a folder, not to the name.
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        const QChar c = name[i];
        if (c == QLatin1Char('.'))
            return name.mid(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':'))
            break;
    }
    return QString();
}

bool SameNameParts(const QString &name1, const QString &name2, bool withExt)
{
    const auto base = [](const QString &name, const QString &ext) {
        if (ext.isEmpty())
            return QString();
        return name.left(PosCI(ext, name)); // up to and including the dot
    };
    const QString ext1 = ExtractExt(name1);
    const QString ext2 = ExtractExt(name2);
    if (!EqualCS(base(name1, ext1), base(name2, ext2)))
        return false;
    return !withExt || EqualCS(ext1, ext2);
}

QString LastPathParts(const QString &path, bool two)
{
    // Both separators count, so that a native POSIX path gives the same parts
    // as its backslash notation; a '/' cannot occur inside a name.
    const auto isSep = [](QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); };
    QString p = path;
    if (!p.isEmpty() && isSep(p.back()))
        p.chop(1);
    qsizetype last = -1, beforeLast = -1;
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (isSep(p[i])) {
            beforeLast = last;
            last = i;
        }
    }
    if (last < 0)
        return QString();
    if (two && beforeLast >= 0)
        return p.mid(beforeLast + 1);
    return p.mid(last + 1);
}

// --- numbers ---

int Percent(qint64 total, qint64 part)
{
    if (total == 0)
        return 0;
    qint64 num = part * 100;
    qint64 den = total;
    if (den < 0) {
        den = -den;
        num = -num;
    }
    qint64 q = num / den;
    qint64 r = num % den; // same sign as num
    const qint64 twice = 2 * (r < 0 ? -r : r);
    if (twice > den || (twice == den && (q % 2) != 0))
        q += (num < 0 ? -1 : 1);
    return int(q);
}

QString SecondsToMinSec(double seconds)
{
    const qint64 whole = qint64(std::trunc(seconds));
    const qint64 minutes = qint64(std::trunc(seconds / 60.0));
    const qint64 rest = whole - minutes * 60;
    QString out = QString::number(minutes) + QLatin1Char(':');
    if (rest < 10)
        out += QLatin1Char('0');
    return out + QString::number(rest);
}

QString FloatToCommaText(double value, int decimals)
{
    decimals = qBound(0, decimals, 10);
    const double scaled = value * 10000.0;
    QString text;
    if (std::isfinite(scaled) && std::fabs(scaled) < 9.0e14) {
        // Round to four decimals (halves away from zero), then round that
        // decimal value to the asked decimals in one step, so 1.005 reads 1,01.
        qint64 units = std::llround(scaled);
        int scale = 4;
        if (decimals < 4) {
            qint64 div = 1;
            for (int i = decimals; i < 4; ++i)
                div *= 10;
            const qint64 r = units % div;
            units /= div;
            if (2 * (r < 0 ? -r : r) >= div)
                units += units < 0 || r < 0 ? -1 : 1;
            scale = decimals;
        }
        const bool negative = units < 0;
        QString digits = QString::number(negative ? -units : units);
        if (scale > 0) {
            digits = digits.rightJustified(scale + 1, QLatin1Char('0'));
            digits.insert(digits.size() - scale, QLatin1Char('.'));
        }
        digits += QString(qMax(0, decimals - scale), QLatin1Char('0'));
        text = negative ? QLatin1Char('-') + digits : digits;
    } else {
        text = QString::number(value, 'f', decimals);
    }
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return TrimBlanks(text);
}

QString CleanTagText(const QString &s)
{
    // What is left of a byte-order mark read as single-byte text stands at
    // the start only: FF FE and FE FF of UTF-16, EF BB BF of UTF-8. The same
    // letters inside a word ("Я сияю") are the word's own.
    static const QString marks[] = {QStringLiteral("яю"), QStringLiteral("юя"),
                                    QStringLiteral("п»ї"), QString(QChar(0xFEFF))};
    QString out = s;
    out.replace(QLatin1Char('\t'), QLatin1Char(' '));
    out = TrimBlanks(out);
    for (bool found = true; found;) {
        found = false;
        for (const QString &mark : marks) {
            if (out.startsWith(mark)) {
                out = TrimBlanks(out.mid(mark.size()));
                found = true;
            }
        }
    }
    return out;
}

} // namespace cq
