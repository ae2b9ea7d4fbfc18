/*
 * NormalizeText runs one fixed pipeline: backquotes and en dashes, then transliteration either
 * way, letter case, Roman numerals, the blank/underscore swap, the collapse of doubled blanks and
 * underscores, and a trim of spaces. The upper-case values are joined by BuildUpCaseAlternation,
 * compiled by UpCaseValues and applied through ApplyUpCaseValues, which keeps the last compiled
 * pattern per thread. ReplacePairs parses what=with lines once and applies them in order;
 * LoadUmlautTable reads such lines from a Windows-1251 file.
 */
#include "naming/TextNormaliser.h"

#include "naming/RomanNumerals.h"
#include "naming/StringUtils.h"
#include "naming/Transliteration.h"
#include "platform/Codec1251.h"
#include "platform/UnreadablePaths.h"

#include <algorithm>

namespace cq {

const QString kWordCaseDelimiters = QStringLiteral(" _;.,[]{}()-\\+");
const QString kUmlautFileName = QStringLiteral("ReplUmlauts.txt");

QString NormalizeText(const QString &s, const NormaliserOptions &o)
{
    // The backquote becomes an apostrophe before transliteration, so with detranslit on it is read
    // as the table's apostrophe and turns into ъ.
    QString t = ReplaceAllCS(s, QStringLiteral("`"), QStringLiteral("'"));
    t = ReplaceAllCS(t, QStringLiteral("\u2013"), QStringLiteral("-")); // en dash
    // Both flags may be on: Cyrillic goes to Latin and back, so "щ" gives "shch" and then "шч",
    // because "sh" and "ch" match as two pairs.
    if (o.translit)
        t = TranslitText(t);
    if (o.detranslit)
        t = DeTranslitText(t);
    // Case runs after transliteration, so the Latin text it made is cased too: with CaseUpper "ж"
    // becomes "zh" and then "ZH".
    switch (o.caseMode) {
    case CaseLower: t = ToLower(t); break;
    case CaseUpper: t = ToUpper(t); break;
    case CaseWords: t = ToWordCase(t, kWordCaseDelimiters); break;
    case CaseSentence: t = ToSentenceCase(t); break;
    default: break;
    }
    if (o.roman)
        t = CorrectRoman(t);
    // The swap comes before the collapse, so the new characters are merged as well: "a _b" with
    // BlanksToUnderscores gives "a__b" and then "a_b".
    if (o.blankMode == UnderscoresToBlanks)
        t = ReplaceAllCS(t, QStringLiteral("_"), QStringLiteral(" "));
    else if (o.blankMode == BlanksToUnderscores)
        t = ReplaceAllCS(t, QStringLiteral(" "), QStringLiteral("_"));
    // One pass each: a run of three becomes two.
    t = ReplaceAllCS(t, QStringLiteral("  "), QStringLiteral(" "));
    t = ReplaceAllCS(t, QStringLiteral("__"), QStringLiteral("_"));
    return TrimChar(t, QLatin1Char(' '));
}

QString NormalizeText(const QString &s, int caseMode, int blankMode, bool roman, bool translit,
                      bool detranslit)
{
    NormaliserOptions o;
    o.caseMode = caseMode;
    o.blankMode = blankMode;
    o.roman = roman;
    o.translit = translit;
    o.detranslit = detranslit;
    return NormalizeText(s, o);
}

QString BuildUpCaseAlternation(const QStringList &values)
{
    if (values.size() == 1 && values[0].isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    parts.reserve(values.size());
    for (const QString &v : values) {
        const bool quote = std::any_of(v.cbegin(), v.cend(), [](QChar c) {
            return c.unicode() <= 32 || c == QLatin1Char('"') || c == QLatin1Char(',');
        });
        if (quote) {
            QString q = v;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            parts << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            parts << v;
        }
    }
    // Every comma, also one inside a quoted value, becomes an alternative.
    return parts.join(QLatin1Char(',')).replace(QLatin1Char(','), QLatin1Char('|'));
}

// For "CD|EP" the pattern is (\b(?i)(CD|EP)\W?\d?\b): case-blind whole words, with the optional
// separator and digit inside the match. An empty alternation leaves the pattern
// default-constructed.
UpCaseValues::UpCaseValues(const QString &alternation)
{
    if (!alternation.isEmpty())
        m_pattern = Pattern(QStringLiteral("(\\b(?i)(") + alternation
                            + QStringLiteral(")\\W?\\d?\\b)"));
}

QString UpCaseValues::Apply(const QString &s) const
{
    if (s.isEmpty() || !m_pattern.IsValid())
        return s;
    // The whole match goes through ToUpper, separator and digit included, so "cd-2" becomes
    // "CD-2".
    return ReplaceMatches(m_pattern, s, [](const QRegularExpressionMatch &m, const QString &) {
        return ToUpper(m.captured(0));
    });
}

QString ApplyUpCaseValues(const QString &s, const QString &alternation)
{
    if (s.isEmpty() || alternation.isEmpty())
        return s;
    // One cache per thread: the pattern is rebuilt only when the alternation differs from the
    // previous call on that thread.
    thread_local QString lastAlternation;
    thread_local UpCaseValues last;
    if (alternation != lastAlternation) {
        last = UpCaseValues(alternation);
        lastAlternation = alternation;
    }
    return last.Apply(s);
}

bool IsUsableUpCaseValue(const QString &value)
{
    return UpCaseValues(BuildUpCaseAlternation({ToUpper(value)})).IsUsable();
}

ReplacePairs::ReplacePairs(const QStringList &lines)
{
    for (const QString &line : lines) {
        // Only the first "=" splits: "a=b=c" replaces "a" with "b=c", and "=x" is skipped because
        // eq is 0.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0) // a line without "=" or with an empty what changes nothing
            m_pairs.append({line.left(eq), line.mid(eq + 1)});
    }
}

QString ReplacePairs::Apply(const QString &s) const
{
    QString out = s;
    // Each pair works on the previous result: with "a=b" then "b=c", the text "a" ends as "c".
    for (const auto &[what, with] : m_pairs)
        out = ReplaceAllCS(out, what, with);
    return out;
}

QString ApplyReplaceTable(const QString &s, bool enabled, const QStringList &table)
{
    if (!enabled || table.isEmpty())
        return s;
    return ReplacePairs(table).Apply(s);
}

QString ApplyPairs(const QString &s, const QStringList &pairs)
{
    return ReplacePairs(pairs).Apply(s);
}

QStringList LoadUmlautTable(const QString &filePath, QString *reason)
{
    QString why;
    const std::optional<QByteArray> bytes = ReadFileIfPresent(filePath, &why);
    if (reason)
        *reason = why;
    if (!bytes)
        return {};
    const QString text = DecodeCp1251(*bytes);
    // CRLF is tried first, so it counts as one break: "a=b\r\nc=d\r\n" splits into two lines and a
    // final empty one, which the next step drops.
    QStringList out = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast(); // the line break that ends the last line
    return out;
}

} // namespace cq
