#pragma once
// The program's pattern dialect on top of QRegularExpression.
//
// The masks, the normaliser and the user's upper-case values are written in a
// Perl-style dialect whose behaviour differs from PCRE2's in a few places that
// decide names, so every pattern goes through TranslatePattern first:
//   - \b, \B, \w, \W use exactly the program's word characters: the digits,
//     a-z, A-Z, а-я, А-Я, ё and Ё, but not э and Э; the underscore is no
//     word character. They are rewritten into explicit classes and
//     look-arounds.
//   - \d and \D are the ASCII digits only.
//   - (?i) / (?-i) switch case-blind matching on or off up to the end of the
//     enclosing group; (?i:...) too. Case-blind matching follows the program's
//     case table (cq::UpperChar / cq::LowerChar), not Unicode case folding:
//     each letter becomes a class of its two forms.
//   - "." matches any character, line breaks included, unless multiline mode
//     asks otherwise; "$" outside multiline mode matches at the very end only.
//   - A quantifier directly after a quantifier ("C++", "a*+") is an error, as
//     it is in the dialect (PCRE2 would read it as a possessive quantifier).
// "Every quantifier lazy" is QRegularExpression's InvertedGreedinessOption; a
// "?" after a quantifier is dropped there, since in the dialect "+?" stays lazy.
//
// A Pattern is compiled once (per scan or per list change) and then matched
// many times; an invalid pattern stays invalid and never matches.

#include <QRegularExpression>
#include <QString>

namespace cq {

struct PatternOptions
{
    bool lazy = false;            // every quantifier lazy, with or without a "?" after it
    bool caseInsensitive = false; // the whole pattern case-blind (as a leading (?i))
    bool multiline = false;       // "^"/"$" at line breaks too, "." not matching them
    bool nonEmpty = false;        // only non-empty matches count: where the pattern
                                  // could also match nothing, the search takes the
                                  // longer way or moves on
};

// The pattern in PCRE2 syntax, with the dialect's rules written out. ok is set
// to false when the text is not a valid pattern of the dialect (PCRE2 may
// still reject the result; Pattern checks both).
QString TranslatePattern(const QString &pattern, const PatternOptions &options, bool *ok = nullptr);

// A character class (with brackets) holding exactly the word characters.
QString WordCharClass();
bool IsWordChar(QChar c);

class Pattern
{
public:
    Pattern() = default;
    explicit Pattern(const QString &pattern, const PatternOptions &options = {});

    bool IsValid() const { return m_valid; }
    const QString &Source() const { return m_source; }
    // Leftmost match at or after offset (0-based); never a match when invalid.
    QRegularExpressionMatch Match(const QString &subject, qsizetype offset = 0) const;
    const QRegularExpression &Regex() const { return m_re; }

private:
    QString m_source;
    QRegularExpression m_re;
    bool m_valid = false;
};

// Searches left to right and replaces each non-empty match, in the text as
// changed so far, by replacement(match, text so far); the next search starts after the
// replaced text. Empty matches change nothing.
template<typename F> QString ReplaceMatches(const Pattern &pattern, const QString &s, F replacement)
{
    QString out = s;
    qsizetype offset = 0;
    while (offset <= out.size()) {
        const QRegularExpressionMatch m = pattern.Match(out, offset);
        if (!m.hasMatch())
            break;
        const qsizetype start = m.capturedStart(0);
        const qsizetype len = m.capturedLength(0);
        if (len == 0) {
            offset = start + 1;
            continue;
        }
        const QString r = replacement(m, std::as_const(out));
        out.replace(start, len, r);
        offset = start + r.size();
    }
    return out;
}

} // namespace cq
