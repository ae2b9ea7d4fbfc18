#pragma once
// A small INI text reader and writer for the settings file. QSettings would
// neither keep the order of sections and keys nor our letter-case rules nor
// the Windows-1251 code page, so the file is handled here:
// - a line "[name]" opens a section; a line "key=value" in a section holds
//   one key; blank lines, lines starting with ';' and lines without '=' are
//   skipped, as are keys before the first section;
// - sections and keys keep their file order; names are looked up without
//   regard to letter case (the program's case table, never the locale);
// - a key met again in the same section keeps its first value, and a section
//   met again adds its new keys to the first one;
// - a value is the text after the first '=' up to the end of the line, as is;
//   key and section names lose the blanks around them;
// - the file is Windows-1251 text, or UTF-8 as SettingsText.h tells; lines
//   end in "\r\n" when written and may end in "\r\n", "\n" or "\r" when read.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace cq {

// Reads a decimal integer as the settings file stores it: an optional sign
// and digits, blanks around allowed; anything else, or a number outside int,
// gives no value.
std::optional<int> ParseIniInt(const QString &text);

// Splits text into lines at "\r\n", "\n" or "\r". A break at the very end
// does not start another line, so "a\r\n" is one line and "" none.
QStringList SplitTextLines(const QString &text);

// text with every "\r" and "\n" turned into a blank, so that it stays one line.
QString WithoutLineBreaks(const QString &text);

class IniFile
{
public:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };

    // Windows-1251 or UTF-8 bytes (DecodeSettingsText).
    static IniFile FromBytes(const QByteArray &bytes);
    static IniFile FromText(const QString &text);
    // The whole file, every line ended by "\r\n": Windows-1251 bytes, or
    // UTF-8 after a byte-order mark when a value needs it (EncodeSettingsText).
    QByteArray ToBytes() const;
    QString ToText() const;

    const QList<Section> &Sections() const { return m_sections; }
    // nullptr when the section is missing.
    const Section *FindSection(const QString &name) const;
    std::optional<QString> Value(const QString &section, const QString &key) const;

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    int ReadInt(const QString &section, const QString &key, int def) const;
    // true for any integer other than 0; a missing or non-numeric value gives def.
    bool ReadBool(const QString &section, const QString &key, bool def) const;

    // Sets a key. A missing section is added at the end, a missing key at the
    // end of its section; an existing key keeps its place and its spelling.
    // Line breaks inside a value would break the file's structure, so each
    // becomes a blank.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInt(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);

    // The same by the type of the value, for code generic over it.
    bool ReadValue(const QString &s, const QString &k, bool def) const
    {
        return ReadBool(s, k, def);
    }
    int ReadValue(const QString &s, const QString &k, int def) const { return ReadInt(s, k, def); }
    QString ReadValue(const QString &s, const QString &k, const QString &def) const
    {
        return ReadString(s, k, def);
    }
    void WriteValue(const QString &s, const QString &k, bool v) { WriteBool(s, k, v); }
    void WriteValue(const QString &s, const QString &k, int v) { WriteInt(s, k, v); }
    void WriteValue(const QString &s, const QString &k, const QString &v) { WriteString(s, k, v); }

private:
    Section *FindSection(const QString &name);
    Section &SectionForWrite(const QString &name);

    QList<Section> m_sections;
};

} // namespace cq
