#include "tags/OggCrc.h"

#include <array>

namespace cq {

namespace {

constexpr std::array<quint32, 256> MakeTable()
{
    std::array<quint32, 256> table {};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 r = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
        table[i] = r;
    }
    return table;
}

constexpr std::array<quint32, 256> kTable = MakeTable();

} // namespace

quint32 OggCrc(const char *data, qint64 size, quint32 crc)
{
    for (qint64 i = 0; i < size; ++i)
        crc = (crc << 8) ^ kTable[((crc >> 24) ^ uchar(data[i])) & 0xFF];
    return crc;
}

} // namespace cq
