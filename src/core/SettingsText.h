#pragma once
// The text encoding of the settings file and the list files beside it. They
// are Windows-1251, as the program has always written them; a user may also
// write them in UTF-8 with a text editor, and a value may hold characters
// that Windows-1251 lacks (a start folder in Japanese, a replace rule with
// "ü"). So:
// - reading: bytes that begin with the UTF-8 byte-order mark, or that hold
//   anything beyond ASCII and are valid UTF-8 throughout, are UTF-8 (Cyrillic
//   text in Windows-1251 is never valid UTF-8); any other bytes are
//   Windows-1251;
// - writing: text Windows-1251 can hold is written in it; other text is
//   written as UTF-8 after a byte-order mark, so no character becomes "?".

#include <QByteArray>
#include <QString>

namespace cq {

QString DecodeSettingsText(const QByteArray &bytes);
QByteArray EncodeSettingsText(const QString &text);

} // namespace cq
