/*
 * Two fixed tables become lookup structures, built once on first use as function statics:
 * TranslitTable maps each code of U+0400..U+045F to its Latin text, and DeTranslitTable maps one-
 * and two-character Latin texts to the first Cyrillic letter listed for them. TranslitText
 * replaces character by character; DeTranslitText scans left to right, trying two characters
 * before one.
 */
#include "naming/Transliteration.h"

#include <QHash>
#include <QList>

namespace cq {

namespace {

struct Pair
{
    char16_t cyr;
    const char *lat;
};

// Cyrillic to Latin: the small letters; capitals take the same text with a
// capital first letter.
const Pair kTranslit[] = {
    {u'а', "a"},  {u'б', "b"},  {u'в', "v"},    {u'г', "g"}, {u'д', "d"},  {u'е', "e"},
    {u'ё', "yo"}, {u'ж', "zh"}, {u'з', "z"},    {u'и', "i"}, {u'й', "y"},  {u'к', "k"},
    {u'л', "l"},  {u'м', "m"},  {u'н', "n"},    {u'о', "o"}, {u'п', "p"},  {u'р', "r"},
    {u'с', "s"},  {u'т', "t"},  {u'у', "u"},    {u'ф', "f"}, {u'х', "kh"}, {u'ц', "ts"},
    {u'ч', "ch"}, {u'ш', "sh"}, {u'щ', "shch"}, {u'ь', "'"}, {u'ы', "y"},  {u'ъ', "'"},
    {u'э', "e"},  {u'ю', "yu"}, {u'я', "ya"},
};

// Latin to Cyrillic, in the order that decides between equal Latin texts.
const Pair kDeTranslit[] = {
    {u'а', "a"},  {u'б', "b"},  {u'в', "v"},  {u'г', "g"},  {u'д', "d"},  {u'е', "e"},
    {u'ё', "yo"}, {u'ж', "zh"}, {u'з', "z"},  {u'и', "i"},  {u'й', "y"},  {u'к', "k"},
    {u'л', "l"},  {u'м', "m"},  {u'н', "n"},  {u'о', "o"},  {u'п', "p"},  {u'р', "r"},
    {u'с', "s"},  {u'т', "t"},  {u'у', "u"},  {u'ф', "f"},  {u'х', "h"},  {u'ц', "c"},
    {u'ч', "ch"}, {u'ш', "sh"}, {u'щ', "ch"}, {u'ъ', "'"},  {u'ы', "y"},  {u'ь', "'"},
    {u'э', "e"},  {u'ю', "yu"}, {u'я', "ya"}, {u'А', "A"},  {u'Б', "B"},  {u'В', "V"},
    {u'Г', "G"},  {u'Д', "D"},  {u'Е', "E"},  {u'Ё', "Yo"}, {u'Ж', "Zh"}, {u'З', "Z"},
    {u'И', "I"},  {u'Й', "Y"},  {u'К', "K"},  {u'Л', "L"},  {u'М', "M"},  {u'Н', "N"},
    {u'О', "O"},  {u'П', "P"},  {u'Р', "R"},  {u'С', "S"},  {u'Т', "T"},  {u'У', "U"},
    {u'Ф', "F"},  {u'Х', "X"},  {u'Ц', "C"},  {u'Ч', "Ch"}, {u'Ш', "Sh"}, {u'Щ', "Ch"},
    {u'Ъ', "'"},  {u'Ы', "Y"},  {u'Ь', "'"},  {u'Э', "E"},  {u'Ю', "Yu"}, {u'Я', "Ya"},
};

// The Cyrillic block U+0400..U+045F indexed directly.
struct TranslitTable
{
    // One slot per code from U+0400 to U+045F; codes without a pair stay empty, and TranslitText
    // keeps those characters.
    QString text[0x60];
    TranslitTable()
    {
        for (const Pair &p : kTranslit) {
            const QString small = QString::fromLatin1(p.lat);
            QString capital = small;
            // Only the first character is raised: "zh" gives "Zh", "shch" gives "Shch", and the
            // apostrophe stays, so "Ь" and "Ъ" give "'".
            capital[0] = capital[0].toUpper(); // ASCII or apostrophe
            text[p.cyr - 0x400] = small;
            // а..я and А..Я are 0x20 apart; ё/Ё are 0x50 apart.
            const char16_t cap = p.cyr == u'ё' ? u'Ё' : char16_t(p.cyr - 0x20);
            text[cap - 0x400] = capital;
        }
    }
};

quint32 Key(QChar a, QChar b)
{
    return (quint32(a.unicode()) << 16) | b.unicode();
}

struct DeTranslitTable
{
    QHash<quint32, QChar> two; // first pair of the table for each two-letter text
    QHash<QChar, QChar> one;   // first pair for each one-letter text
    DeTranslitTable()
    {
        for (const Pair &p : kDeTranslit) {
            const QString lat = QString::fromLatin1(p.lat);
            // A text already present keeps its first letter, so table order decides: "ch" gives ч
            // before щ, "e" gives е before э, "y" gives й before ы, and "'" gives ъ before ь.
            // Texts of other lengths are not stored.
            if (lat.size() == 2 && !two.contains(Key(lat[0], lat[1])))
                two.insert(Key(lat[0], lat[1]), QChar(p.cyr));
            else if (lat.size() == 1 && !one.contains(lat[0]))
                one.insert(lat[0], QChar(p.cyr));
        }
    }
};

} // namespace

QString TranslitText(const QString &s)
{
    static const TranslitTable table;
    QString out;
    // Room for a quarter more, since one Cyrillic letter may become up to four Latin characters;
    // only a capacity hint.
    out.reserve(s.size() + s.size() / 4);
    for (QChar c : s) {
        const char16_t u = c.unicode();
        // The range check comes before indexing; codes outside it, or with an empty slot, pass
        // through unchanged.
        if (u >= 0x400 && u < 0x460 && !table.text[u - 0x400].isEmpty())
            out += table.text[u - 0x400];
        else
            out += c;
    }
    return out;
}

QString DeTranslitText(const QString &s)
{
    static const DeTranslitTable table;
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        // The pair lookup is exact in case: "Yo" gives "Ё", but "yA" has no pair, so "y" gives й
        // and "A" gives А one at a time.
        if (i + 1 < s.size()) {
            const auto it = table.two.constFind(Key(s.at(i), s.at(i + 1)));
            if (it != table.two.cend()) {
                out += *it;
                i += 2;
                continue;
            }
        }
        const auto it = table.one.constFind(s.at(i));
        out += it != table.one.cend() ? *it : s.at(i);
        ++i;
    }
    return out;
}

} // namespace cq
