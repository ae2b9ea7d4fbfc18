#pragma once
// The text normaliser: letter case, blanks and underscores, transliteration,
// Roman numerals, values always written in capitals, and the what=with
// replacement tables. Callers pass the options; nothing here reads settings.

#include "naming/PatternDialect.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace cq {

enum CaseMode { CaseAsIs = 0, CaseLower = 1, CaseUpper = 2, CaseWords = 3, CaseSentence = 4 };
enum BlankMode { BlanksAsIs = 0, UnderscoresToBlanks = 1, BlanksToUnderscores = 2 };

struct NormaliserOptions
{
    int caseMode = CaseAsIs;
    int blankMode = BlanksAsIs;
    bool roman = false;
    bool translit = false;
    bool detranslit = false;
};

// Delimiters of the "each first letter a capital" mode.
extern const QString kWordCaseDelimiters; // " _;.,[]{}()-\\+"

QString NormalizeText(const QString &s, const NormaliserOptions &options);
QString NormalizeText(const QString &s, int caseMode, int blankMode, bool roman, bool translit,
                      bool detranslit);

// --- values always in capitals ---

// The value list as one pattern alternation: values with a blank, a control
// character, a comma or a double quote are quoted (inner quotes doubled),
// then every comma becomes "|". The default list gives "CD|EP|LP|CDEP".
QString BuildUpCaseAlternation(const QStringList &values);

// The compiled upper-case pattern of one alternation; built when the list
// changes and applied to many texts. An alternation that is not a valid
// pattern fragment (a value such as "C++") leaves every text unchanged.
class UpCaseValues
{
public:
    UpCaseValues() = default;
    explicit UpCaseValues(const QString &alternation);

    bool IsUsable() const { return m_pattern.IsValid(); }
    // Each whole-word match of a value, optionally followed by one non-word
    // character and one digit, in capitals ("live cd 2" -> "live CD 2").
    QString Apply(const QString &s) const;

private:
    Pattern m_pattern;
};

// The same with the alternation text; the pattern of the last alternation is
// kept while it stays the same.
QString ApplyUpCaseValues(const QString &s, const QString &alternation);

// true when a value added to the upper-case list keeps the alternation a
// valid pattern (the settings page may warn otherwise).
bool IsUsableUpCaseValue(const QString &value);

// --- what=with tables ---

// An ordered list of what=with lines, parsed once. A line is used when its
// first "=" has some text before it; the text after the first "=" is the
// replacement and may hold "=" itself. Each line replaces exactly (letter
// case included) in the result of the line before.
class ReplacePairs
{
public:
    ReplacePairs() = default;
    explicit ReplacePairs(const QStringList &lines);

    bool IsEmpty() const { return m_pairs.isEmpty(); }
    QString Apply(const QString &s) const;

private:
    QList<QPair<QString, QString>> m_pairs;
};

// The user's replacement table, applied when its option is on.
QString ApplyReplaceTable(const QString &s, bool enabled, const QStringList &table);
// An ordered list of what=with lines (the umlaut table).
QString ApplyPairs(const QString &s, const QStringList &pairs);

// The umlaut table: the lines of ReplUmlauts.txt (Windows-1251) in filePath,
// a native path. A missing or unreadable file gives an empty table; for one
// that is there but cannot be read *reason (when given) says why, else it is
// left empty.
extern const QString kUmlautFileName; // "ReplUmlauts.txt"
QStringList LoadUmlautTable(const QString &filePath, QString *reason = nullptr);

} // namespace cq
