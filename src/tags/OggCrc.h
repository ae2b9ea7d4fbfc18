#pragma once
// The Ogg page checksum: CRC-32 with the polynomial 0x04C11DB7, most
// significant bit first, initial value 0 and no final inversion.

#include <QtGlobal>

namespace cq {

// Continues crc over size bytes of data; start with crc = 0.
quint32 OggCrc(const char *data, qint64 size, quint32 crc = 0);

} // namespace cq
