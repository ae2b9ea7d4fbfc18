#pragma once
// Windows-1251 (Cyrillic) <-> Unicode with the program's own table: exact and
// reversible for every defined byte. Byte 0x98 is undefined and decodes to
// U+FFFD; a character the code page lacks encodes to '?'.

#include <QByteArray>
#include <QString>

namespace cq {

QString DecodeCp1251(const QByteArray &bytes);
QByteArray EncodeCp1251(const QString &text);
// true when every character of text has a byte in the code page.
bool IsCp1251Encodable(const QString &text);

} // namespace cq
