#pragma once
// The playing time of an audio file, by its extension.

#include <QString>

namespace cq {

// Seconds, not rounded; 0 for a file that is not recognised, that cannot be
// read, or whose extension has no reader (".mpc" among them). path is native.
double FileDuration(const QString &path);

} // namespace cq
