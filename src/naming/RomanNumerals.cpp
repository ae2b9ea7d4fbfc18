#include "naming/RomanNumerals.h"

#include "naming/PatternDialect.h"
#include "naming/StringUtils.h"

#include <algorithm>

namespace cq {

QString CorrectRoman(const QString &s)
{
    // Every group may match nothing, so a plain search would stop at the empty
    // match before "Cd" or "xliv" (whose second letters come from later
    // alternatives); only non-empty matches are wanted.
    PatternOptions o;
    o.nonEmpty = true;
    static const Pattern kRoman(
        QStringLiteral(
            "\\b(?i)M*(D?C{0,3}|C[DM])(L?X{0,3}|X[LC])(V?I{0,3}|I[VX])(X{0,3}I{0,3}|I?|V?|X?)\\b"),
        o);
    static const QString kLetters = QStringLiteral("IVXLCDMivxlcdm");
    if (std::none_of(s.cbegin(), s.cend(), [](QChar c) { return kLetters.contains(c); }))
        return s;
    return ReplaceMatches(kRoman, s, [](const QRegularExpressionMatch &m, const QString &text) {
        const QString upper = ToUpper(m.captured(0));
        if (upper == QLatin1String("MIX"))
            return m.captured(0);
        const qsizetype start = m.capturedStart(0);
        const bool afterApostrophe = start > 0 && text.at(start - 1) == QLatin1Char('\'');
        if (afterApostrophe
            && (upper == QLatin1String("M") || upper == QLatin1String("D")
                || upper == QLatin1String("V")))
            return m.captured(0);
        return upper;
    });
}

} // namespace cq
