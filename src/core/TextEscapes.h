#pragma once
// Text made safe for a terminal. Cells, tags, file names and server answers
// may hold any character; what the program prints on standard output and
// standard error never carries a raw control character (0x00-0x1F, 0x7F)
// beyond the line ends and tab separators of its own formats.

#include <QString>

namespace cq {

// A human-readable message on one line: each line break ("\r\n", "\n" or
// "\r") becomes a blank, every other control character "\xNN"; backslashes
// stay as they are, so paths read as typed.
QString EscapedMessageText(const QString &text);

} // namespace cq
