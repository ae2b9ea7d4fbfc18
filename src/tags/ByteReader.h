#pragma once
// Numbers read out of a block of bytes by the format readers.

#include <QByteArray>

namespace cq {

// Reads little- and big-endian numbers at given positions of a block of
// bytes. A read that does not lie wholly inside the block gives 0 and marks
// the reader failed; it never touches memory outside the block. Holds its own
// (shared) copy of the bytes, so a temporary block is safe to read.
class ByteReader
{
public:
    explicit ByteReader(const QByteArray &bytes) : m_bytes(bytes) { }

    qsizetype Size() const { return m_bytes.size(); }
    // True when the count bytes from pos lie inside the block.
    bool Has(qsizetype pos, qsizetype count) const
    {
        return pos >= 0 && count >= 0 && pos <= m_bytes.size() - count;
    }
    // False once a read fell outside the block.
    bool Ok() const { return m_ok; }

    quint8 U8(qsizetype pos) { return quint8(Le(pos, 1)); }
    quint16 LeU16(qsizetype pos) { return quint16(Le(pos, 2)); }
    quint32 LeU32(qsizetype pos) { return quint32(Le(pos, 4)); }
    quint64 LeU64(qsizetype pos) { return Le(pos, 8); }
    quint16 BeU16(qsizetype pos) { return quint16(Be(pos, 2, 8)); }
    quint32 BeU24(qsizetype pos) { return quint32(Be(pos, 3, 8)); }
    quint32 BeU32(qsizetype pos) { return quint32(Be(pos, 4, 8)); }
    // Four bytes of seven bits each, the highest first (the top bit of each
    // byte is ignored).
    quint32 Synchsafe32(qsizetype pos) { return quint32(Be(pos, 4, 7)); }

private:
    bool Check(qsizetype pos, qsizetype count)
    {
        if (Has(pos, count))
            return true;
        m_ok = false;
        return false;
    }
    quint64 Le(qsizetype pos, int count)
    {
        if (!Check(pos, count))
            return 0;
        const uchar *p = reinterpret_cast<const uchar *>(m_bytes.constData()) + pos;
        quint64 value = 0;
        for (int i = count - 1; i >= 0; --i)
            value = (value << 8) | p[i];
        return value;
    }
    quint64 Be(qsizetype pos, int count, int bitsPerByte)
    {
        if (!Check(pos, count))
            return 0;
        const uchar *p = reinterpret_cast<const uchar *>(m_bytes.constData()) + pos;
        const uchar mask = uchar((1u << bitsPerByte) - 1);
        quint64 value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << bitsPerByte) | (p[i] & mask);
        return value;
    }

    QByteArray m_bytes;
    bool m_ok = true;
};

} // namespace cq
