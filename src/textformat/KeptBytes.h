#pragma once
// File names on POSIX systems are bytes, and not every name is valid UTF-8
// (a folder named by an old Windows program in Windows-1251, say). Both
// programs may carry such a name as a QString all the same: valid UTF-8 is
// decoded, and each byte that is no part of a valid sequence becomes the
// lone surrogate U+DC00 + byte (U+DC80 to U+DCFF, see KeptByteUnit in
// Tsv.h), which no decoded text holds. BytesKeptIn gives the very same bytes
// back, and a TSV cell writes each kept byte as "\xNN".

#include <QByteArray>
#include <QString>

namespace tsv {

// The bytes as text, every byte outside a valid UTF-8 sequence kept as its
// lone surrogate.
QString TextKeepingBytes(const QByteArray &bytes);
// The bytes of text made by TextKeepingBytes: UTF-8, each kept byte as it was.
QByteArray BytesKeptIn(const QString &text);
// The text holds at least one kept byte.
bool HoldsKeptBytes(const QString &text);

} // namespace tsv
