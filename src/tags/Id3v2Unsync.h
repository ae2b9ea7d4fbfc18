#pragma once
// Unsynchronisation of ID3v2 tags. A writer that unsynchronises puts a zero
// byte after every 0xFF that is followed by a byte of 0xE0 or more, by a zero
// byte or by the end, so that no two bytes of the tag look like the start of
// an MPEG frame. Version 2.2 and 2.3 tags do it over everything after the tag
// header, version 2.4 tags over the data of each frame.

#include <QByteArray>

namespace cq {

// The bytes with the unsynchronisation undone: every 0xFF 0x00 becomes 0xFF.
QByteArray Id3v2Deunsynchronise(const QByteArray &bytes);
// Whether bytes can have come out of unsynchronisation: no 0xFF followed by a
// byte of 0xE0 or more, and none at the end. Bytes that cannot were written
// with the flag set but never unsynchronised; undoing it might change them.
bool IsId3v2Unsynchronised(const QByteArray &bytes);

} // namespace cq
