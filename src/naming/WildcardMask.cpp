/*
 * MatchesWildcard walks the name and the mask together, and MatchSet decides each bracket set. On
 * a mismatch it goes back to the last '*' seen and lets that star take one more name character.
 * Every letter comparison goes through UpperChar or EqualCharCI.
 */
#include "naming/WildcardMask.h"

#include "naming/StringUtils.h"

namespace cq {

namespace {

// Matches one set at mask[m] == '[' against c; *next is the index after its
// ']'. false with *next = -1 when the set is not closed.
bool MatchSet(const QString &mask, qsizetype m, QChar c, qsizetype *next)
{
    qsizetype i = m + 1;
    bool negate = false;
    if (i < mask.size() && mask[i] == QLatin1Char('!')) {
        negate = true;
        ++i;
    }
    const QChar uc = UpperChar(c);
    bool hit = false;
    bool firstItem = true;
    for (; i < mask.size(); ++i) {
        // A ']' right after "[" or "[!" is a member, not the close: "[]a]" matches ']' or 'a'.
        if (mask[i] == QLatin1Char(']') && !firstItem) {
            *next = i + 1;
            return hit != negate;
        }
        firstItem = false;
        QChar low = UpperChar(mask[i]);
        QChar high = low;
        // A '-' followed by ']' is taken literally: "[a-]" matches 'a' or '-'. Ranges compare the
        // upper forms' codes, so "[a-c]" matches "B".
        if (i + 2 < mask.size() && mask[i + 1] == QLatin1Char('-')
            && mask[i + 2] != QLatin1Char(']')) {
            high = UpperChar(mask[i + 2]);
            i += 2;
        }
        if (low <= uc && uc <= high)
            hit = true;
    }
    *next = -1;
    return false;
}

} // namespace

bool MatchesWildcard(const QString &name, const QString &mask)
{
    // Greedy scan with one back-track point: the last '*' seen.
    qsizetype n = 0, m = 0;
    qsizetype starMask = -1, starName = 0;
    while (n < name.size()) {
        bool step = false;
        qsizetype nextM = m + 1;
        if (m < mask.size()) {
            const QChar mc = mask[m];
            if (mc == QLatin1Char('*')) {
                starMask = m++;
                starName = n;
                continue;
            }
            if (mc == QLatin1Char('?')) {
                step = true;
            } else if (mc == QLatin1Char('[')) {
                qsizetype after = -1;
                const bool hit = MatchSet(mask, m, name[n], &after);
                // A '[' without its ']' is compared as a plain character and the mask moves on by
                // one.
                step = after < 0 ? EqualCharCI(mc, name[n]) : hit;
                if (after >= 0)
                    nextM = after;
            } else {
                step = EqualCharCI(mc, name[n]);
            }
        }
        if (step) {
            m = nextM;
            ++n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

} // namespace cq
