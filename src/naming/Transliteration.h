#pragma once
// Cyrillic <-> Latin letters by the program's fixed tables.

#include <QString>

namespace cq {

// Each Cyrillic letter of the table (33 small, 33 capital) to its Latin text
// ("щ" -> "shch", "Ж" -> "Zh", "ь"/"ъ" -> "'"); other characters are kept.
QString TranslitText(const QString &s);

// Latin back to Cyrillic, left to right: two characters are tried before one,
// and the first pair of the table that fits wins ("ch" -> "ч", "y" -> "й",
// "'" -> "ъ"); pairs match with their exact letter case; Latin letters without
// a pair (j, q, w, x, H) are kept.
QString DeTranslitText(const QString &s);

} // namespace cq
