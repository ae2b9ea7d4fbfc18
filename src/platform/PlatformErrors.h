#pragma once
// Failure reporting shared by the platform units: false plus an error text.

#include <QString>

namespace cq {

inline bool Fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Text of the current errno (POSIX) or of the last system error.
QString LastSystemErrorText();

} // namespace cq
