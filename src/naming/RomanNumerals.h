#pragma once

#include <QString>

namespace cq {

// Whole words made only of Roman numeral letters in a valid order ("ii",
// "xiv", "Liv", "Cd") are written in capitals, in place. "Mix" stays, and so
// does a lone M, D or V right after an apostrophe ("I'm", "I'd").
QString CorrectRoman(const QString &s);

} // namespace cq
