/*
 * Parses and writes the settings file as an ordered list of sections, each an ordered list of
 * key/value entries, looked up with EqualCI. FromBytes decodes the bytes and hands the text to
 * FromText, which splits it with SplitTextLines and fills sections through SectionForWrite.
 * ToBytes renders with ToText and encodes. Reads go through Value, which finds the section and
 * then the first matching key. Writes go through WriteString, which adds what is missing and
 * strips line breaks from values.
 */
#include "core/IniFile.h"

#include "naming/StringUtils.h"
#include "core/SettingsText.h"

#include <limits>

namespace cq {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

bool IsSpaceOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Only spaces and tabs are removed, so any other character at the ends of keys, section names and
// numbers stays.
QString TrimSpaces(const QString &s)
{
    int from = 0;
    int to = s.size();
    while (from < to && IsSpaceOrTab(s.at(from)))
        ++from;
    while (to > from && IsSpaceOrTab(s.at(to - 1)))
        --to;
    return s.mid(from, to - from);
}

} // namespace

QString WithoutLineBreaks(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

std::optional<int> ParseIniInt(const QString &text)
{
    const QString s = TrimSpaces(text);
    int i = 0;
    bool negative = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == s.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        // The limit is one above INT_MAX so that "-2147483648" can still be read. Parsing stops as
        // soon as the value passes that limit, so a long digit string cannot overflow the 64-bit
        // sum.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Once the sign is applied, "2147483648" is rejected here while its negative, INT_MIN, passes.
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(value);
}

QStringList SplitTextLines(const QString &text)
{
    QStringList lines;
    int start = 0;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // A "\r" directly followed by "\n" counts as one break. So "a\r\nb" gives "a","b", while
        // "a\n\nb" gives "a","","b".
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

IniFile IniFile::FromBytes(const QByteArray &bytes)
{
    return FromText(DecodeSettingsText(bytes));
}

IniFile IniFile::FromText(const QString &text)
{
    IniFile ini;
    Section *current = nullptr;
    for (const QString &raw : SplitTextLines(text)) {
        const QString line = TrimSpaces(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const int close = line.indexOf(QLatin1Char(']'));
            // A "[" line without a closing "]" is not taken as a header; it falls through and is
            // read as a key line.
            if (close > 0) {
                current = &ini.SectionForWrite(TrimSpaces(line.mid(1, close - 1)));
                continue;
            }
        }
        if (!current)
            continue;
        // The '=' is searched in the untrimmed line, so the value keeps its own blanks; only the
        // key is trimmed.
        const int eq = raw.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = TrimSpaces(raw.left(eq));
        if (key.isEmpty())
            continue;
        bool seen = false;
        for (const Entry &e : std::as_const(current->entries)) {
            if (EqualCI(e.key, key)) {
                seen = true;
                break;
            }
        }
        if (!seen)
            current->entries.append(Entry {key, raw.mid(eq + 1)});
    }
    return ini;
}

QString IniFile::ToText() const
{
    QString out;
    bool first = true;
    for (const Section &s : m_sections) {
        // A blank line separates sections, but none follows the last one.
        if (!first)
            out += kLineEnd;
        first = false;
        out += QLatin1Char('[') + s.name + QLatin1Char(']') + kLineEnd;
        for (const Entry &e : s.entries)
            out += e.key + QLatin1Char('=') + e.value + kLineEnd;
    }
    return out;
}

QByteArray IniFile::ToBytes() const
{
    return EncodeSettingsText(ToText());
}

const IniFile::Section *IniFile::FindSection(const QString &name) const
{
    for (const Section &s : m_sections) {
        if (EqualCI(s.name, name))
            return &s;
    }
    return nullptr;
}

IniFile::Section *IniFile::FindSection(const QString &name)
{
    // The non-const lookup calls the const one and casts the result back, so both share one
    // search.
    return const_cast<Section *>(std::as_const(*this).FindSection(name));
}

IniFile::Section &IniFile::SectionForWrite(const QString &name)
{
    if (Section *s = FindSection(name))
        return *s;
    m_sections.append(Section {name, {}});
    return m_sections.last();
}

std::optional<QString> IniFile::Value(const QString &sectionName, const QString &key) const
{
    const Section *s = FindSection(sectionName);
    if (!s)
        return std::nullopt;
    for (const Entry &e : s->entries) {
        if (EqualCI(e.key, key))
            return e.value;
    }
    return std::nullopt;
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    return Value(section, key).value_or(def);
}

int IniFile::ReadInt(const QString &section, const QString &key, int def) const
{
    const std::optional<QString> text = Value(section, key);
    if (!text)
        return def;
    return ParseIniInt(*text).value_or(def);
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    // The default goes in as 1 or 0, so a missing or non-numeric value gives def back. Any other
    // integer, e.g. -1, reads as true.
    return ReadInt(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString &sectionName, const QString &key, const QString &value)
{
    Section &s = SectionForWrite(sectionName);
    for (Entry &e : s.entries) {
        if (EqualCI(e.key, key)) {
            e.value = WithoutLineBreaks(value);
            return;
        }
    }
    s.entries.append(Entry {key, WithoutLineBreaks(value)});
}

void IniFile::WriteInt(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace cq
