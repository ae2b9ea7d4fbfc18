#pragma once
// ID3v2 tags built byte for byte: the forms other tools do not write (version
// 2.2, unsynchronisation, extended headers) and exact expectations of what we
// write.

#include <QByteArray>
#include <QString>

namespace id3test {

inline QByteArray BE(quint32 v, int bytes = 4)
{
    QByteArray b;
    for (int i = bytes - 1; i >= 0; --i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}

inline QByteArray Synchsafe(quint32 v)
{
    return QByteArray() + char((v >> 21) & 0x7F) + char((v >> 14) & 0x7F) + char((v >> 7) & 0x7F)
        + char(v & 0x7F);
}

// A frame of a 2.3 (plain size) or 2.4 (synchsafe size) tag.
inline QByteArray Frame(const QByteArray &id, const QByteArray &data, int version = 3,
                        char format = 0, char status = 0)
{
    return id + (version == 4 ? Synchsafe(data.size()) : BE(data.size())) + status + format + data;
}

inline QByteArray Frame22(const QByteArray &id, const QByteArray &data)
{
    return id + BE(data.size(), 3) + data;
}

inline QByteArray Text(const QByteArray &text, char encoding = 0)
{
    return encoding + text;
}

// A tag of the given total size (0: no padding) around frames.
inline QByteArray Tag(int version, const QByteArray &frames, int totalSize = 0, char flags = 0)
{
    const int body = totalSize ? totalSize - 10 : frames.size();
    QByteArray tag = QByteArray("ID3") + char(version) + char(0) + flags + Synchsafe(body) + frames;
    return tag + QByteArray(qMax(0, body - int(frames.size())), '\0');
}

inline QByteArray Utf16LE(const QString &s, bool bom = true)
{
    QByteArray b = bom ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (QChar c : s)
        b += char(c.unicode() & 0xFF), b += char(c.unicode() >> 8);
    return b;
}

inline QByteArray Utf16BE(const QString &s, bool bom)
{
    QByteArray b = bom ? QByteArray("\xFE\xFF", 2) : QByteArray();
    for (QChar c : s)
        b += char(c.unicode() >> 8), b += char(c.unicode() & 0xFF);
    return b;
}

// Unsynchronised bytes: a zero after each 0xFF that a byte of 0xE0 or more, a
// zero or the end follows.
inline QByteArray Unsynchronise(const QByteArray &bytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out += bytes.at(i);
        if (uchar(bytes.at(i)) == 0xFF
            && (i + 1 == bytes.size() || uchar(bytes.at(i + 1)) >= 0xE0 || bytes.at(i + 1) == 0))
            out += '\0';
    }
    return out;
}

} // namespace id3test
