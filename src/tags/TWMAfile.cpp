/*
 * Reads the metadata of a WMA (ASF) file. The 30-byte header object gives the header size and
 * object count; the whole header is then read into memory and walked object by object with Cursor,
 * whose reads fail softly at the buffer end. File and stream properties give the timing and stream
 * parameters; content description and extended content objects give the texts, and a later object
 * overwrites an earlier one's value. The members are set only when the stream parameters pass the
 * range check.
 */
#include "tags/TWMAfile.h"

#include "tags/ByteReader.h"
#include "tags/TagFile.h"
#include "tags/TagText.h"

#include <QFile>
#include <QUuid>

namespace cq {

namespace {

// Upper bound, 64 MiB, on the header read into memory.
constexpr qint64 kMaxHeader = 64 << 20;
constexpr int kMaxChars = 250;

// Cursor::Guid reads the first three fields little-endian and the last eight bytes in order, which
// is the form these are compared in.
const QUuid kHeader(0x75B22630, 0x668E, 0x11CF, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C);
const QUuid kFileProperties(0x8CABDCA1, 0xA947, 0x11CF, 0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53,
                            0x65);
const QUuid kStreamProperties(0xB7DC0791, 0xA9B7, 0x11CF, 0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53,
                              0x65);
const QUuid kContentDescription(0x75B22633, 0x668E, 0x11CF, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62,
                                0xCE, 0x6C);
const QUuid kExtendedContent(0xD2D0A440, 0xE307, 0x11D2, 0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8,
                             0x50);

// Reads little-endian items one after another from the header bytes; once an
// item does not fit, ok turns false and every later read gives 0.
struct Cursor
{
    ByteReader bytes;
    qsizetype pos = 0;
    bool ok = true;

    bool Need(qint64 count)
    {
        // The failure sticks: once ok is false, every later Need fails even if the bytes exist.
        ok = ok && bytes.Has(pos, count);
        return ok;
    }
    void Skip(qint64 count)
    {
        if (Need(count))
            pos += count;
    }
    quint16 U16()
    {
        if (!Need(2))
            return 0;
        pos += 2;
        return bytes.LeU16(pos - 2);
    }
    quint32 U32()
    {
        if (!Need(4))
            return 0;
        pos += 4;
        return bytes.LeU32(pos - 4);
    }
    quint64 U64()
    {
        const quint64 low = U32();
        // The low half is read in its own statement so it is taken before the high half; the order
        // of the operands of | is not fixed.
        return low | (quint64(U32()) << 32);
    }
    QUuid Guid()
    {
        if (!Need(16))
            return QUuid();
        const qsizetype g = pos;
        pos += 16;
        return QUuid(bytes.LeU32(g), bytes.LeU16(g + 4), bytes.LeU16(g + 6), bytes.U8(g + 8),
                     bytes.U8(g + 9), bytes.U8(g + 10), bytes.U8(g + 11), bytes.U8(g + 12),
                     bytes.U8(g + 13), bytes.U8(g + 14), bytes.U8(g + 15));
    }
    // A UTF-16 string of length bytes; characters past the 250th are skipped.
    QString Text(qint64 length)
    {
        if (!Need(length))
            return QString();
        // An odd final byte is ignored. Example: length 600 gives 300 characters, of which 250 are
        // kept, but pos still advances by all 600.
        const qint64 chars = qMin<qint64>(length / 2, kMaxChars);
        QString text(qsizetype(chars), Qt::Uninitialized);
        for (qint64 i = 0; i < chars; ++i)
            text[qsizetype(i)] = QChar(bytes.LeU16(pos + 2 * i));
        pos += length;
        return text;
    }
};

int WholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

void TWMAfile::ClearFields()
{
    *this = TWMAfile();
}

bool TWMAfile::LoadTag(const QString &path)
{
    ClearFields();
    QFile file;
    if (!OpenForRead(file, path, true))
        return false;
    m_fileSize = file.size();
    QByteArray start;
    if (!ReadAt(file, 0, 30, start))
        return false;
    Cursor head {ByteReader(start)};
    // A file that is not ASF is a read without error: true, with Exists() false.
    if (head.Guid() != kHeader)
        return true;
    const quint64 headerSize = head.U64();
    const quint32 objects = head.U32();
    QByteArray bytes;
    // The header must at least cover its own 30 bytes and fit within both the file and kMaxHeader.
    if (headerSize < 30 || qint64(headerSize) > qMin(kMaxHeader, m_fileSize)
        || !ReadAt(file, 0, qint64(headerSize), bytes))
        return false;

    quint32 maxBitRate = 0, bytesPerSecond = 0, sampleRate = 0;
    int channels = 0;
    quint64 playDuration = 0, preroll = 0;
    QString title, artist, album, track, year, genre, comment;
    // Objects start right after the 30-byte header object.
    Cursor in {ByteReader(bytes), 30};
    for (quint32 i = 0; i < objects && in.ok; ++i) {
        const qsizetype objectPos = in.pos;
        const QUuid guid = in.Guid();
        const quint32 size = in.U32();
        // Only the low four bytes of the 8-byte object size are read. The offsets below count from
        // the object's start, so objectPos + 20 is where in.pos stands.
        if (!in.ok || size < 24 || objectPos + qsizetype(size) > bytes.size())
            return false;
        if (guid == kFileProperties) {
            // 20 + 44 puts the play duration at offset 64, the preroll at 80 and the max bit rate
            // at 100.
            in.Skip(44);
            playDuration = in.U64();
            in.Skip(8);
            preroll = in.U64();
            in.Skip(12);
            maxBitRate = in.U32();
        } else if (guid == kStreamProperties) {
            // Channels are at offset 80, followed by the sample rate and the bytes per second.
            in.Skip(60);
            channels = in.U16();
            sampleRate = in.U32();
            bytesPerSecond = in.U32();
        } else if (guid == kContentDescription) {
            // Five 16-bit byte lengths follow, then the texts in that order. A zero length reads
            // nothing, and only entries 0, 1 and 3 are used.
            in.Skip(4);
            quint16 lengths[5];
            for (quint16 &length : lengths)
                length = in.U16();
            QString texts[5];
            for (int k = 0; k < 5; ++k) {
                if (lengths[k])
                    texts[k] = in.Text(lengths[k]);
            }
            title = texts[0];
            artist = texts[1];
            comment = texts[3];
        } else if (guid == kExtendedContent) {
            in.Skip(4);
            const quint16 count = in.U16();
            for (quint16 k = 0; k < count && in.ok; ++k) {
                // The name is trimmed and uppercased, so "wm/Title" matches too.
                const QString name = UpperAscii(TrimText(in.Text(in.U16())));
                const quint16 type = in.U16();
                const quint16 length = in.U16();
                // Only type-0 values are read as text; any other value is stepped over by its
                // length.
                if (type != 0) {
                    in.Skip(length);
                    continue;
                }
                const QString value = in.Text(length);
                if (name == QLatin1String("WM/TITLE"))
                    title = value;
                else if (name == QLatin1String("WM/AUTHOR"))
                    artist = value;
                else if (name == QLatin1String("WM/ALBUMTITLE"))
                    album = value;
                else if (name == QLatin1String("WM/TRACK"))
                    track = value;
                else if (name == QLatin1String("WM/YEAR"))
                    year = value;
                else if (name == QLatin1String("WM/GENRE"))
                    genre = value;
                else if (name == QLatin1String("WM/DESCRIPTION"))
                    comment = value;
            }
        }
        if (!in.ok)
            return false;
        // Jumping to the object's end steps over unread bytes and unknown objects alike.
        in.pos = objectPos + size;
    }

    // The byte-rate limit of 40000 means below 320 kbit/s; maxBitRate > 0 also guards the division
    // below.
    m_exists = maxBitRate > 0 && (channels == 1 || channels == 2) && sampleRate >= 8000
        && sampleRate <= 96000 && bytesPerSecond > 0 && bytesPerSecond < 40000;
    if (!m_exists)
        return true;
    m_channels = channels;
    m_sampleRate = int(sampleRate);
    // Example: 16000 bytes/s gives 128 kbit/s.
    m_bitRate = int(quint64(bytesPerSecond) * 8 / 1000);
    m_title = TrimText(title);
    m_artist = TrimText(artist);
    m_album = TrimText(album);
    m_year = TrimText(year);
    m_genre = TrimText(genre);
    m_comment = TrimText(comment);
    m_track = WholeNumber(TrimText(track));
    // The play duration counts the preroll, given in milliseconds.
    const double played = double(playDuration) / 1e7 - double(preroll) / 1000.0;
    // Example fallback: 4,000,000 bytes × 8 / 128000 = 250 s.
    m_duration = played > 0 ? played : double(m_fileSize) * 8.0 / maxBitRate;
    return true;
}

} // namespace cq
