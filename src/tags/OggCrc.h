#pragma once
// The Ogg page checksum: CRC-32 with the polynomial 0x04C11DB7, most
// significant bit first, initial value 0 and no final inversion.

#include <QtGlobal>

namespace cq {

// Continues crc over size bytes of data; start with crc = 0.
quint32 OggCrc(const char *data, qint64 size, quint32 crc = 0);
// Continues crc over count zero bytes, in time that grows with the number of
// bits of count only. With no initial value and no final inversion the
// checksum is linear: the checksum of a page whose bytes change in a few
// places is the old one combined with the checksum of the changes alone,
// followed by the zeros that stand for the bytes behind them.
quint32 OggCrcZeros(quint32 crc, qint64 count);

} // namespace cq
