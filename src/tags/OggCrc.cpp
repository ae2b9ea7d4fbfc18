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

// a * b modulo the polynomial, both of degree below 32.
quint32 MultiplyModulo(quint32 a, quint32 b)
{
    quint32 product = 0;
    for (int bit = 31; bit >= 0; --bit) {
        product = (product & 0x80000000u) ? (product << 1) ^ 0x04C11DB7u : (product << 1);
        if ((b >> bit) & 1)
            product ^= a;
    }
    return product;
}

} // namespace

quint32 OggCrc(const char *data, qint64 size, quint32 crc)
{
    for (qint64 i = 0; i < size; ++i)
        crc = (crc << 8) ^ kTable[((crc >> 24) ^ uchar(data[i])) & 0xFF];
    return crc;
}

quint32 OggCrcZeros(quint32 crc, qint64 count)
{
    // A zero byte multiplies the register by x^8: count of them by
    // x^(8 * count), raised by squaring.
    quint32 factor = 1;
    quint32 power = 0x100;
    for (quint64 rest = quint64(qMax<qint64>(0, count)); rest; rest >>= 1) {
        if (rest & 1)
            factor = MultiplyModulo(factor, power);
        power = MultiplyModulo(power, power);
    }
    return MultiplyModulo(crc, factor);
}

} // namespace cq
