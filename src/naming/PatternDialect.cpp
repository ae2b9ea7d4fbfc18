/*
 * Translates the program's own pattern dialect into PCRE2 text for QRegularExpression and compiles
 * it. The Translator walks the pattern once and writes each atom, group and quantifier to the
 * output. Along the way it tracks whether a quantifier may follow and which case mode is in force.
 * Word, digit and space classes and word boundaries become explicit character sets, and
 * case-insensitive matching is written out as both case forms of each letter per the program's
 * case table, not left to the engine flag. A construct it cannot translate clears the ok flag, and
 * Pattern then never matches.
 */
#include "naming/PatternDialect.h"

#include "naming/StringUtils.h"

#include <QList>

namespace cq {

namespace {

// Word characters: digits, Latin letters, Russian letters with ё/Ё, without э/Э.
const QString kWordBody = QStringLiteral(
    "0-9A-Za-z\\x{401}\\x{410}-\\x{42C}\\x{42E}-\\x{44C}\\x{44E}\\x{44F}\\x{451}");
const QString kDigitBody = QStringLiteral("0-9");
const QString kSpaceBody = QStringLiteral(" \\t\\n\\r\\f");

QString Bracket(const QString &body, bool negate = false)
{
    return (negate ? QStringLiteral("[^") : QStringLiteral("[")) + body + QLatin1Char(']');
}

QString Boundary()
{
    const QString w = Bracket(kWordBody);
    // \b is rebuilt from look-arounds over the dialect's word set: a position with a word
    // character behind and none ahead, or none behind and one ahead.
    return QStringLiteral("(?:(?<=") + w + QStringLiteral(")(?!") + w + QStringLiteral(")|(?<!") + w
        + QStringLiteral(")(?=") + w + QStringLiteral("))");
}

QString NonBoundary()
{
    const QString w = Bracket(kWordBody);
    return QStringLiteral("(?:(?<=") + w + QStringLiteral(")(?=") + w + QStringLiteral(")|(?<!") + w
        + QStringLiteral(")(?!") + w + QStringLiteral("))");
}

bool IsAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool IsHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// A character as it may stand inside a class.
QString ClassChar(QChar c)
{
    // Any other character is written as a hex escape, so metacharacters, "-", "^", "]" and
    // whitespace keep their literal meaning inside a class and under the x modifier. Example: "-"
    // becomes "\x{2d}".
    if (IsAsciiAlnum(c))
        return QString(c);
    return QStringLiteral("\\x{") + QString::number(c.unicode(), 16) + QLatin1Char('}');
}

// The other case form of c per the program's table, or c itself.
QChar OtherCase(QChar c)
{
    const QChar u = UpperChar(c);
    if (u != c)
        return u;
    return LowerChar(c);
}

class Translator
{
public:
    // The translator keeps references to both arguments, which is why TranslatePattern uses it
    // only as a temporary. m_ci starts from the option and follows the (?i) flags.
    Translator(const QString &p, const PatternOptions &o)
        : m_p(p), m_opt(o), m_ci(o.caseInsensitive)
    { }

    QString Run(bool *ok)
    {
        while (m_i < m_p.size())
            Step();
        if (!m_scopes.isEmpty())
            m_ok = false;
        if (ok)
            *ok = m_ok;
        return m_out;
    }

private:
    // A quantifier may follow only an atom; a "?" may also follow a plain quantifier as its lazy
    // mark.
    enum class Last { None, Atom, Quantifier, LazyQuantifier };

    QChar At(qsizetype i) const { return i < m_p.size() ? m_p.at(i) : QChar(); }

    void Atom(const QString &text)
    {
        m_out += text;
        m_last = Last::Atom;
    }

    void NonAtom(const QString &text)
    {
        m_out += text;
        m_last = Last::None;
    }

    void Literal(QChar c)
    {
        if (m_ci) {
            const QChar o = OtherCase(c);
            if (o != c) {
                // With case folding on, "a" becomes "[aA]". A character without another case form
                // falls through to the rules below.
                Atom(QLatin1Char('[') + ClassChar(c) + ClassChar(o) + QLatin1Char(']'));
                return;
            }
        }
        static const QString kMeta = QStringLiteral("\\^$.|?*+()[]{}#");
        // Characters up to the space, and "#", are escaped so that a later x modifier cannot turn
        // them into ignored whitespace or a comment.
        if (kMeta.contains(c) || c.unicode() <= 32)
            Atom(ClassChar(c));
        else
            Atom(QString(c));
    }

    void Quantifier(const QString &text)
    {
        // A closing parenthesis counts as an atom, so "(ab)+" is accepted. A quantifier after "(",
        // "|", "^" or \b marks the pattern invalid.
        if (m_last == Last::Atom) {
            m_out += text;
            m_last = Last::Quantifier;
        } else if (m_last == Last::Quantifier && text == QLatin1String("?")) {
            // A lazy mark. In lazy mode every quantifier is lazy already and
            // the mark keeps it so (the engine option would invert it).
            if (!m_opt.lazy)
                m_out += text;
            m_last = Last::LazyQuantifier;
        } else {
            // Nothing to repeat, or a quantifier after a quantifier ("C++").
            m_ok = false;
            m_out += text;
            m_last = Last::None;
        }
    }

    // Length of a {n}, {n,} or {n,m} quantifier at i, 0 when it is none.
    qsizetype BraceQuantifier(qsizetype i) const
    {
        // Only ASCII digits count. "{2,5}" measures 5 and "{3}" measures 3, while "{,5}" or "{x}"
        // give 0 and the brace is read as a literal.
        qsizetype j = i + 1;
        qsizetype digits = 0;
        while (At(j).isDigit() && At(j).unicode() < 128) {
            ++j;
            ++digits;
        }
        if (digits == 0)
            return 0;
        if (At(j) == QLatin1Char(',')) {
            ++j;
            while (At(j).isDigit() && At(j).unicode() < 128)
                ++j;
        }
        return At(j) == QLatin1Char('}') ? j - i + 1 : 0;
    }

    // \x41 or \x{41}: copied as it stands; returns its length from the backslash.
    qsizetype HexEscape(qsizetype i) const
    {
        // "\x{41}" measures 6, and a brace that never closes takes the rest of the pattern.
        // Without a brace at most two hex digits follow, so "\x41" measures 4 and a bare "\x"
        // measures 2.
        qsizetype j = i + 2;
        if (At(j) == QLatin1Char('{')) {
            while (j < m_p.size() && At(j) != QLatin1Char('}'))
                ++j;
            return j < m_p.size() ? j - i + 1 : m_p.size() - i;
        }
        qsizetype n = 0;
        while (n < 2 && IsHexDigit(At(j))) {
            ++j;
            ++n;
        }
        return j - i;
    }

    void Escape()
    {
        const QChar e = At(m_i + 1);
        if (e.isNull()) { // a trailing backslash
            m_ok = false;
            m_i += 1;
            return;
        }
        switch (e.unicode()) {
        case 'b':
            NonAtom(Boundary());
            m_i += 2;
            return;
        case 'B':
            NonAtom(NonBoundary());
            m_i += 2;
            return;
        case 'w':
            // The shorthand classes become explicit sets, so \w means the dialect's word
            // characters rather than PCRE2's.
            Atom(Bracket(kWordBody));
            m_i += 2;
            return;
        case 'W':
            Atom(Bracket(kWordBody, true));
            m_i += 2;
            return;
        case 'd':
            Atom(Bracket(kDigitBody));
            m_i += 2;
            return;
        case 'D':
            Atom(Bracket(kDigitBody, true));
            m_i += 2;
            return;
        case 's':
            Atom(Bracket(kSpaceBody));
            m_i += 2;
            return;
        case 'S':
            Atom(Bracket(kSpaceBody, true));
            m_i += 2;
            return;
        case 'x': {
            const qsizetype len = HexEscape(m_i);
            Atom(m_p.mid(m_i, len));
            m_i += len;
            return;
        }
        default: break;
        }
        // Letter and digit escapes not handled above go to the engine unchanged and keep their
        // PCRE2 meaning.
        if (IsAsciiAlnum(e)) { // \t, \n, back references and the like
            Atom(QString(QLatin1Char('\\')) + e);
            m_i += 2;
            return;
        }
        // Example: "\." becomes "\x{2e}". Under case folding an escaped letter gets both of its
        // forms.
        Literal(e); // an escaped character stands for itself
        m_i += 2;
    }

    // One class member read at m_i: a single character, or null with the
    // escape's body appended to pos / neg instead.
    QChar ClassMember(QString &pos, QStringList &neg)
    {
        const QChar c = At(m_i);
        if (c != QLatin1Char('\\')) {
            ++m_i;
            return c;
        }
        const QChar e = At(m_i + 1);
        // m_i moves past the backslash pair before the switch, so the \x branch steps back two to
        // measure the escape from its backslash.
        m_i += 2;
        switch (e.unicode()) {
        case 'w': pos += kWordBody; return QChar();
        case 'd': pos += kDigitBody; return QChar();
        case 's': pos += kSpaceBody; return QChar();
        case 'W': neg << kWordBody; return QChar();
        case 'D': neg << kDigitBody; return QChar();
        case 'S': neg << kSpaceBody; return QChar();
        // Inside a class \b is the backspace character, as in PCRE2.
        case 'b': return QChar(8);
        case 't': return QChar(9);
        case 'n': return QChar(10);
        case 'r': return QChar(13);
        case 'f': return QChar(12);
        case 'e': return QChar(27);
        case 'x': {
            const qsizetype start = m_i - 2;
            const qsizetype len = HexEscape(start);
            QString digits = m_p.mid(start + 2, len - 2);
            digits.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
            m_i = start + len;
            bool okHex = false;
            const uint v = digits.toUInt(&okHex, 16);
            // A code point above 0xFFFF cannot fit in one QChar and marks the pattern invalid, as
            // does an escape with no hex digits.
            if (!okHex || v > 0xFFFF) {
                m_ok = false;
                return QChar();
            }
            return QChar(char16_t(v));
        }
        default:
            if (e.isNull()) {
                m_ok = false;
                return QChar();
            }
            return e;
        }
    }

    void AddChar(QString &pos, QChar c) const
    {
        pos += ClassChar(c);
        if (m_ci) {
            const QChar o = OtherCase(c);
            if (o != c)
                pos += ClassChar(o);
        }
    }

    void CharClass()
    {
        ++m_i; // '['
        bool negate = false;
        if (At(m_i) == QLatin1Char('^')) {
            negate = true;
            ++m_i;
        }
        QString pos;
        QStringList neg;
        bool first = true;
        bool closed = false;
        while (m_i < m_p.size()) {
            // A "]" right after "[" or "[^" is a member, not the end, so "[]a]" holds "]" and "a".
            if (At(m_i) == QLatin1Char(']') && !first) {
                ++m_i;
                closed = true;
                break;
            }
            first = false;
            const QChar lo = ClassMember(pos, neg);
            if (lo.isNull())
                continue;
            // A "-" followed by "]" is a plain member, so "[a-]" holds "a" and "-".
            if (At(m_i) == QLatin1Char('-') && m_i + 1 < m_p.size()
                && At(m_i + 1) != QLatin1Char(']')) {
                ++m_i;
                const QChar hi = ClassMember(pos, neg);
                // A range whose end is a shorthand class, an error, or lower than its start marks
                // the pattern invalid and is dropped.
                if (hi.isNull() || hi < lo) {
                    m_ok = false;
                    continue;
                }
                pos += ClassChar(lo) + QLatin1Char('-') + ClassChar(hi);
                if (m_ci) {
                    // Under case folding every character of the range adds its other form, so
                    // "[a-c]" becomes "a-cABC". The 0xFFFF check ends the loop before the 16-bit
                    // counter would wrap to zero.
                    for (char16_t u = lo.unicode(); u <= hi.unicode(); ++u) {
                        const QChar o = OtherCase(QChar(u));
                        if (o != QChar(u))
                            pos += ClassChar(o);
                        if (u == 0xFFFF)
                            break;
                    }
                }
                continue;
            }
            AddChar(pos, lo);
        }
        if (!closed) {
            m_ok = false;
            return;
        }
        if (neg.isEmpty()) {
            // A class left with no members, as after dropped ranges, matches nothing; its negation
            // matches any one character.
            if (pos.isEmpty())
                Atom(negate ? QStringLiteral("(?s:.)") : QStringLiteral("(?!)"));
            else
                Atom(Bracket(pos, negate));
            return;
        }
        // Classes that hold \W, \D or \S: written with alternatives and
        // look-aheads, since a PCRE2 class cannot hold a negated class.
        QString out = QStringLiteral("(?:");
        // Without case folding, "[a\D]" becomes "(?:[a]|[^0-9])". "[^a\D]" becomes
        // "(?:(?![a])(?=[0-9])(?s:.))", one character that is not "a" and is a digit.
        if (!negate) {
            QStringList alts;
            if (!pos.isEmpty())
                alts << Bracket(pos);
            for (const QString &n : neg)
                alts << Bracket(n, true);
            out += alts.join(QLatin1Char('|'));
        } else {
            if (!pos.isEmpty())
                out += QStringLiteral("(?!") + Bracket(pos) + QLatin1Char(')');
            for (const QString &n : neg)
                out += QStringLiteral("(?=") + Bracket(n) + QLatin1Char(')');
            out += QStringLiteral("(?s:.)");
        }
        Atom(out + QLatin1Char(')'));
    }

    void OpenGroup()
    {
        if (At(m_i + 1) != QLatin1Char('?')) {
            // Each opening group pushes the current case mode and CloseGroup restores it, so a
            // (?i) inside a group ends at that group's ")".
            m_scopes.push_back(m_ci);
            NonAtom(QStringLiteral("("));
            ++m_i;
            return;
        }
        // (?flags) or (?flags:...)
        qsizetype j = m_i + 2;
        QString flags;
        while ((At(j).isLetter() && At(j).unicode() < 128) || At(j) == QLatin1Char('-'))
            flags += At(j++);
        if (!flags.isEmpty() && (At(j) == QLatin1Char(')') || At(j) == QLatin1Char(':'))) {
            bool ci = m_ci;
            bool on = true;
            QString on_, off_;
            for (QChar f : std::as_const(flags)) {
                if (f == QLatin1Char('-')) {
                    on = false;
                } else if (f == QLatin1Char('i')) {
                    // The translator applies the i flag itself and never passes it on; m, s and x
                    // go to the engine. Example: "(?i-s:" turns folding on and writes "(?-s:".
                    ci = on;
                } else if (f == QLatin1Char('m') || f == QLatin1Char('s')
                           || f == QLatin1Char('x')) {
                    (on ? on_ : off_) += f;
                } else {
                    m_ok = false; // a modifier the dialect does not know
                }
            }
            QString kept = on_;
            if (!off_.isEmpty())
                kept += QLatin1Char('-') + off_;
            if (At(j) == QLatin1Char(')')) {
                // A bare flag group changes the mode up to the end of the enclosing group, or of
                // the pattern, and pushes no scope. With only "i" it writes nothing, and a
                // quantifier right after it is refused.
                m_ci = ci;
                if (!kept.isEmpty())
                    NonAtom(QStringLiteral("(?") + kept + QLatin1Char(')'));
                else
                    m_last = Last::None;
            } else {
                m_scopes.push_back(m_ci);
                m_ci = ci;
                NonAtom(QStringLiteral("(?") + kept + QLatin1Char(':'));
            }
            m_i = j + 1;
            return;
        }
        // (?:, (?=, (?!, (?<=, (?<!: copied; the rest of the group follows.
        static const char *const kOpeners[] = {"(?:", "(?=", "(?!", "(?<=", "(?<!"};
        for (const char *op : kOpeners) {
            const QLatin1String o(op);
            if (m_p.mid(m_i, o.size()) == o) {
                m_scopes.push_back(m_ci);
                NonAtom(QString(o));
                m_i += o.size();
                return;
            }
        }
        // Any other "(?" form, such as a named group, marks the pattern invalid. A plain "(" is
        // still written and a scope pushed, so the closing ")" stays balanced.
        m_ok = false;
        m_scopes.push_back(m_ci);
        NonAtom(QStringLiteral("("));
        ++m_i;
    }

    void CloseGroup()
    {
        // An unmatched ")" marks the pattern invalid but is still written.
        if (m_scopes.isEmpty()) {
            m_ok = false;
        } else {
            m_ci = m_scopes.takeLast();
        }
        Atom(QStringLiteral(")"));
        ++m_i;
    }

    void Step()
    {
        const QChar c = At(m_i);
        switch (c.unicode()) {
        case '\\': Escape(); return;
        case '[': CharClass(); return;
        case '(': OpenGroup(); return;
        case ')': CloseGroup(); return;
        case '|':
            NonAtom(QStringLiteral("|"));
            ++m_i;
            return;
        case '*':
        case '+':
        case '?':
            Quantifier(QString(c));
            ++m_i;
            return;
        case '{': {
            const qsizetype len = BraceQuantifier(m_i);
            if (len > 0) {
                Quantifier(m_p.mid(m_i, len));
                m_i += len;
            } else {
                Literal(c);
                ++m_i;
            }
            return;
        }
        case '^':
            NonAtom(QStringLiteral("^"));
            ++m_i;
            return;
        case '$':
            // Without multiline, "$" becomes "\z", the very end of the subject, so it no longer
            // matches before a final newline.
            NonAtom(m_opt.multiline ? QStringLiteral("$") : QStringLiteral("\\z"));
            ++m_i;
            return;
        case '.':
            // What "." matches comes from the engine options Pattern sets: line breaks too when
            // not multiline.
            Atom(QStringLiteral("."));
            ++m_i;
            return;
        default:
            Literal(c);
            ++m_i;
            return;
        }
    }

    const QString &m_p;
    const PatternOptions &m_opt;
    bool m_ci;
    qsizetype m_i = 0;
    QString m_out;
    QList<bool> m_scopes;
    Last m_last = Last::None;
    bool m_ok = true;
};

} // namespace

QString WordCharClass()
{
    return Bracket(kWordBody);
}

bool IsWordChar(QChar c)
{
    // Tests the same set as kWordBody, by code point instead of through a pattern.
    const char16_t u = c.unicode();
    if (IsAsciiAlnum(c))
        return true;
    if (u == 0x401 || u == 0x451)
        return true;
    return u >= 0x410 && u <= 0x44F && u != 0x42D && u != 0x44D;
}

QString TranslatePattern(const QString &pattern, const PatternOptions &options, bool *ok)
{
    return Translator(pattern, options).Run(ok);
}

Pattern::Pattern(const QString &pattern, const PatternOptions &options) : m_source(pattern)
{
    bool ok = false;
    const QString translated = TranslatePattern(pattern, options, &ok);
    QRegularExpression::PatternOptions o = QRegularExpression::NoPatternOption;
    // With the lazy option, inverted greediness makes quantifiers lazy by default. Multiline makes
    // ^ and $ match at line breaks; otherwise "." also matches line breaks.
    if (options.lazy)
        o |= QRegularExpression::InvertedGreedinessOption;
    if (options.multiline)
        o |= QRegularExpression::MultilineOption;
    else
        o |= QRegularExpression::DotMatchesEverythingOption;
    m_re = QRegularExpression(
        options.nonEmpty ? QStringLiteral("(*NOTEMPTY)") + translated : translated, o);
    // The pattern is valid only when both the translation and the engine's compile succeed, and
    // only then is it optimized.
    m_valid = ok && m_re.isValid();
    if (m_valid)
        m_re.optimize();
}

QRegularExpressionMatch Pattern::Match(const QString &subject, qsizetype offset) const
{
    // An invalid pattern returns a default match object, whose hasMatch is false, so callers need
    // no separate validity check.
    if (!m_valid)
        return QRegularExpressionMatch();
    return m_re.match(subject, offset);
}

} // namespace cq
