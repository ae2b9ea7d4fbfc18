#pragma once
// File-name wildcards as the program's masks write them.

#include <QString>

namespace cq {

// name matches mask as a whole, letters compared through the program's case
// table: '*' any run of characters, '?' one character, "[...]" one character
// of a set ("[a-c]" ranges, "[!...]" the complement). A '[' without its ']'
// stands for itself.
bool MatchesWildcard(const QString &name, const QString &mask);

} // namespace cq
