#include "tags/TID3v2.h"

#include "platform/Codec1251.h"
#include "tags/ByteReader.h"
#include "tags/ID3Genres.h"
#include "tags/Id3v22Frames.h"
#include "tags/Id3v2Unsync.h"
#include "tags/TagFile.h"
#include "tags/TagText.h"
#include "tags/TagWriteNote.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <functional>

namespace cq {

namespace {

constexpr qint64 kHeaderSize = 10;
constexpr qint64 kValueBytes = 500;
constexpr qint64 kPaddedTagSize = 4096;
constexpr qint64 kFirstChunk = 4096;
// Tag header flags.
constexpr quint8 kUnsynchronised = 0x80;
constexpr quint8 kExtendedHeader = 0x40; // versions 2.3 and 2.4
constexpr quint8 kCompressedTag = 0x40;  // version 2.2
constexpr quint8 kHasFooter = 0x10;
// Frame format flags of version 2.3...
constexpr quint8 kCompressed23 = 0x80;
constexpr quint8 kEncrypted23 = 0x40;
constexpr quint8 kGrouped23 = 0x20;
// ... and of version 2.4.
constexpr quint8 kGrouped24 = 0x40;
constexpr quint8 kCompressed24 = 0x08;
constexpr quint8 kEncrypted24 = 0x04;
constexpr quint8 kUnsynchronised24 = 0x02;
constexpr quint8 kLengthIndicator24 = 0x01;

const char *const kFileChanged = "file changed during the run";

// The frames this component knows, in the order that decides the write order.
enum Entry {
    ETitle,
    EArtist,
    EAlbum,
    ETrack,
    EYear,
    EGenre,
    EComment,
    EComposer,
    EEncodedBy,
    ECopyright,
    ELanguage,
    ELink,
    ERecordingTime,
    EOriginalArtist,
    EContentGroup,
    EOriginalAlbum,
    EAudioSize,
    EEntryCount
};
constexpr int kWrittenEntries = ELink + 1;

struct FrameName
{
    const char *v3; // versions 2.3 and 2.4
    const char *v2; // version 2.2
};
const FrameName kFrames[EEntryCount] = {
    {"TIT2", "TT2"}, {"TPE1", "TP1"}, {"TALB", "TAL"}, {"TRCK", "TRK"}, {"TYER", "TYE"},
    {"TCON", "TCO"}, {"COMM", "COM"}, {"TCOM", "TCM"}, {"TENC", "TEN"}, {"TCOP", "TCR"},
    {"TLAN", "TLA"}, {"WXXX", "WXX"}, {"TDRC", "TOR"}, {"TOPE", "TOA"}, {"TIT1", "TT1"},
    {"TOAL", "TOT"}, {"TSIZ", "TSI"},
};

int EntryOf(const QByteArray &name, int version)
{
    for (int i = 0; i < EEntryCount; ++i) {
        if (name == (version == 2 ? kFrames[i].v2 : kFrames[i].v3))
            return i;
    }
    return -1;
}

// The written entry whose frame id is (a 2.4 tag holds the year in TDRC);
// -1 for a frame the writer does not compose.
int ComposedEntry(const QByteArray &id, int version)
{
    const int entry = EntryOf(id, 3);
    if (entry >= 0 && entry < kWrittenEntries)
        return entry;
    return version == 4 && id == "TDRC" ? EYear : -1;
}

QByteArray SynchsafeBytes(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 3; i >= 0; --i, value >>= 7)
        bytes[i] = char(value & 0x7F);
    return bytes;
}

QByteArray BigEndianBytes(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// Reads a tag's bytes: its first part in one go, frames beyond it on demand.
// A tag unsynchronised as a whole is read whole and decoded.
class TagReader
{
public:
    TagReader(QFile &file, qint64 fileSize, qint64 tagSize)
        : m_file(file), m_end(qMin(tagSize, fileSize))
    {
        m_chunk = m_file.seek(0) ? m_file.read(qMin(m_end, kFirstChunk)) : QByteArray();
    }
    // Where the tag's bytes end (its decoded bytes, once decoded).
    qint64 End() const { return m_end; }
    // Reads the whole tag into stored and undoes the unsynchronisation of
    // everything after its header: positions then are those of the decoded
    // tag. False when the tag cannot be read.
    bool DecodeWhole(QByteArray &stored)
    {
        if (!m_file.seek(0))
            return false;
        stored = m_file.read(m_end);
        if (stored.size() != m_end)
            return false;
        m_chunk = stored.left(kHeaderSize) + Id3v2Deunsynchronise(stored.mid(kHeaderSize));
        m_end = m_chunk.size();
        m_whole = true;
        return true;
    }
    // Up to count bytes at pos (fewer at the end of the tag or the file).
    QByteArray Bytes(qint64 pos, qint64 count)
    {
        count = qMin(count, m_end - pos);
        if (pos < 0 || count <= 0)
            return QByteArray();
        if (m_whole || pos + count <= m_chunk.size())
            return m_chunk.mid(pos, count);
        if (!m_file.seek(pos))
            return QByteArray();
        return m_file.read(count);
    }

private:
    QFile &m_file;
    qint64 m_end;
    QByteArray m_chunk;
    bool m_whole = false;
};

struct Frame
{
    QByteArray id;
    QByteArray header;
    qint64 offset = 0; // of the frame header
    qint64 headerSize = 0;
    qint64 dataSize = 0;
    quint8 statusFlags = 0;
    quint8 formatFlags = 0;
};

// How a tag stores its frame sizes.
enum class SizeFormat {
    Plain,     // big-endian numbers: versions 2.2 and 2.3, and 2.4 as iTunes writes it
    Synchsafe, // version 2.4
    PerFrame,  // version 2.4, each size as it reads: one with a high bit set is plain
};

// Walks the frames from start while they lie before end, and returns where
// the walk stopped: the end of the last frame (past end when that frame runs
// past it), or the first byte that does not begin a frame. A name that does
// not begin with a capital letter (padding, a footer) ends the walk, and so
// does a size that is not synchsafe when sizes must be.
qint64 WalkFrames(TagReader &reader, int version, SizeFormat sizes, qint64 start, qint64 end,
                  const std::function<void(const Frame &)> &visit)
{
    const qint64 headerSize = version == 2 ? 6 : 10;
    qint64 pos = start;
    while (pos < end) {
        const QByteArray header = reader.Bytes(pos, headerSize);
        if (header.size() < headerSize || header.at(0) < 'A' || header.at(0) > 'Z')
            return pos;
        Frame frame;
        frame.header = header;
        frame.offset = pos;
        frame.headerSize = headerSize;
        ByteReader in(header);
        if (version == 2) {
            frame.id = header.left(3);
            frame.dataSize = in.BeU24(3);
        } else {
            frame.id = header.left(4);
            const bool highBit = in.BeU32(4) & 0x80808080u;
            if (version == 4 && sizes == SizeFormat::Synchsafe && highBit)
                return pos;
            const bool synchsafe = version == 4
                && (sizes == SizeFormat::Synchsafe || (sizes == SizeFormat::PerFrame && !highBit));
            frame.dataSize = synchsafe ? in.Synchsafe32(4) : in.BeU32(4);
            frame.statusFlags = in.U8(8);
            frame.formatFlags = in.U8(9);
        }
        if (visit)
            visit(frame);
        pos += headerSize + frame.dataSize;
    }
    return pos;
}

// Whether the bytes from pos to end are all zero (padding); false when pos
// lies past end.
bool IsZeroPadding(TagReader &reader, qint64 pos, qint64 end)
{
    if (pos > end)
        return false;
    constexpr qint64 kChunk = 65536;
    while (pos < end) {
        const qint64 count = qMin(kChunk, end - pos);
        const QByteArray bytes = reader.Bytes(pos, count);
        if (bytes.size() != count
            || !std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return c == 0; }))
            return false;
        pos += count;
    }
    return true;
}

// How a 2.4 tag stores its frame sizes, for the whole tag: synchsafe when
// the frames read so end where the padding starts, else plain when the
// frames read so do; iTunes wrote plain sizes, and a plain size without a
// high bit set still reads as a (wrong) synchsafe one. When neither walk
// ends there, each size as it reads, as the tag was always read.
SizeFormat Version24SizeFormat(TagReader &reader, qint64 start, qint64 end)
{
    for (SizeFormat sizes : {SizeFormat::Synchsafe, SizeFormat::Plain}) {
        if (IsZeroPadding(reader, WalkFrames(reader, 4, sizes, start, end, nullptr), end))
            return sizes;
    }
    return SizeFormat::PerFrame;
}

// What lies between a frame's header and its value, as the frame's flags and
// the tag's say.
struct FrameLayout
{
    bool unsynchronised = false; // the frame's own data (version 2.4)
    bool packed = false;         // compressed or encrypted: the value is unknown
    qint64 prefix = 0;           // bytes before the value: group, data length
};

FrameLayout LayoutOf(const Frame &frame, int version, quint8 tagFlags)
{
    FrameLayout layout;
    const quint8 flags = frame.formatFlags;
    if (version == 3) {
        layout.packed = flags & (kCompressed23 | kEncrypted23);
        layout.prefix = (flags & kGrouped23) ? 1 : 0;
    } else if (version == 4) {
        // A tag flag of version 2.4 says that every frame is unsynchronised.
        layout.unsynchronised = (flags & kUnsynchronised24) || (tagFlags & kUnsynchronised);
        layout.packed = flags & (kCompressed24 | kEncrypted24);
        layout.prefix = ((flags & kGrouped24) ? 1 : 0) + ((flags & kLengthIndicator24) ? 4 : 0);
    }
    return layout;
}

// The start of a frame's value (up to kValueBytes) through the frame's
// unsynchronisation; the frame must not be packed.
QByteArray ValueBytes(TagReader &reader, const Frame &frame, const FrameLayout &layout)
{
    // Unsynchronisation adds at most one byte for each byte it keeps.
    const qint64 stored = (layout.prefix + kValueBytes) * (layout.unsynchronised ? 2 : 1);
    QByteArray data = reader.Bytes(frame.offset + frame.headerSize, qMin(frame.dataSize, stored));
    if (layout.unsynchronised)
        data = Id3v2Deunsynchronise(data);
    return data.mid(layout.prefix, kValueBytes);
}

// A frame that asks to be dropped when the tag changes.
bool IsDiscardedOnChange(const Frame &frame, int version)
{
    return frame.statusFlags & (version == 3 ? 0x80 : version == 4 ? 0x40 : 0);
}

QString FrameRunsPastTag(const QByteArray &id)
{
    return QStringLiteral("unsupported tag feature: ID3v2 frame %1 runs past the end of the tag")
        .arg(QString::fromLatin1(id));
}

// Why a frame cannot be carried into a new tag, as far as its header tells;
// empty when it can.
QString FrameProblem(const Frame &frame, const FrameLayout &layout, int version, quint8 tagFlags,
                     qint64 framesEnd)
{
    const QString name = QString::fromLatin1(frame.id);
    for (char c : frame.id) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return QStringLiteral("unsupported tag feature: ID3v2 frame with an invalid name");
    }
    if (frame.offset + frame.headerSize + frame.dataSize > framesEnd)
        return FrameRunsPastTag(frame.id);
    if (version == 2 && Id3v23FrameId(frame.id).isEmpty())
        return QStringLiteral("ID3v2.2 frame %1 has no ID3v2.3 counterpart").arg(name);
    // The data of a packed frame would have to be unpacked to undo the
    // unsynchronisation it went through after packing.
    const bool unsynchronised = layout.unsynchronised
        || (version == 3 && (tagFlags & kUnsynchronised));
    if (unsynchronised && layout.packed)
        return QStringLiteral("unsupported tag feature: unsynchronised compressed or encrypted "
                              "ID3v2 frame %1")
            .arg(name);
    return QString();
}

// --- text decoding ---

QString Utf16Text(const QByteArray &bytes, bool bigEndian)
{
    ByteReader in(bytes);
    qsizetype pos = 0;
    if (in.Has(0, 2)) {
        const quint16 mark = in.BeU16(0);
        if (mark == 0xFFFE) {
            bigEndian = false;
            pos = 2;
        } else if (mark == 0xFEFF) {
            bigEndian = true;
            pos = 2;
        }
    }
    QString text;
    for (; in.Has(pos, 2); pos += 2) {
        const char16_t unit = bigEndian ? in.BeU16(pos) : in.LeU16(pos);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    // A pair cut at the end of the read buffer leaves half a character.
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

QString Utf8Text(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(UpToZero(bytes));
    // A sequence cut at the end of the read buffer leaves replacement marks.
    while (text.endsWith(QChar(QChar::ReplacementCharacter)))
        text.chop(1);
    return text;
}

// Text in one of the four ID3v2 encodings, up to its terminator.
// Single-byte text is Windows-1251, as the program has always written it.
QString UntrimmedText(const QByteArray &bytes, int encoding)
{
    QString text;
    switch (encoding) {
    case 1: text = Utf16Text(bytes, false); break;
    case 2: text = Utf16Text(bytes, true); break;
    case 3: text = Utf8Text(bytes); break;
    default: text = DecodeCp1251(UpToZero(bytes)); break;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QString DecodeText(const QByteArray &bytes, int encoding)
{
    return TrimText(UntrimmedText(bytes, encoding));
}

// Bytes after the description that starts at pos and its terminator; from
// pos itself when no terminator is found.
QByteArray AfterDescription(const QByteArray &bytes, qint64 pos, int encoding)
{
    if (encoding == 1 || encoding == 2) {
        for (qint64 i = pos; i + 1 < bytes.size(); i += 2) {
            if (bytes.at(i) == 0 && bytes.at(i + 1) == 0)
                return bytes.mid(i + 2);
        }
        return bytes.mid(pos);
    }
    const qint64 zero = bytes.indexOf('\0', pos);
    return zero < 0 ? bytes.mid(pos) : bytes.mid(zero + 1);
}

// A link is single-byte text whatever the frame's encoding: UTF-8 when it
// reads as such, else Windows-1251.
QString LinkText(const QByteArray &bytes)
{
    const QByteArray raw = UpToZero(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(raw);
    return TrimText(utf8.hasError() ? DecodeCp1251(raw) : text);
}

// --- text encoding ---

bool IsAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

QByteArray Utf16Bytes(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// Encoding 0 with single-byte text when it is all ASCII, else encoding 1
// (UTF-16 with byte-order mark): no character is lost.
QByteArray TextFrameData(const QString &text)
{
    if (IsAscii(text))
        return '\0' + text.toLatin1();
    return '\x01' + Utf16Bytes(text);
}

QByteArray CommentFrameData(const QString &text)
{
    if (IsAscii(text))
        return QByteArray("\0eng\0", 5) + text.toLatin1();
    return QByteArray("\x01"
                      "eng",
                      4)
        + Utf16Bytes(QString()) + QByteArray(2, '\0') + Utf16Bytes(text);
}

QByteArray LinkFrameData(const QString &link)
{
    return QByteArray(2, '\0') + (IsAscii(link) ? link.toLatin1() : link.toUtf8());
}

QByteArray FrameBytes(const QByteArray &id, const QByteArray &data, int version,
                      quint8 statusFlags = 0, quint8 formatFlags = 0)
{
    const quint32 size = quint32(data.size());
    return id + (version == 4 ? SynchsafeBytes(size) : BigEndianBytes(size)) + char(statusFlags)
        + char(formatFlags) + data;
}

// A frame as the new tag holds it, from the frame as stored in a tag of
// version (decoded, when the tag was unsynchronised as a whole): a 2.2 frame
// becomes its 2.3 counterpart, a 2.4 frame loses its unsynchronisation and
// the data length only that needed. False, with why set, when it cannot be
// carried.
bool CarriedFrameBytes(const QByteArray &stored, int version, quint8 tagFlags, QByteArray &out,
                       QString &why)
{
    if (version == 2) {
        const QByteArray id = stored.left(3);
        QByteArray data;
        if (!Id3v23FrameData(id, stored.mid(6), data, why))
            return false;
        out = FrameBytes(Id3v23FrameId(id), data, 3);
        return true;
    }
    ByteReader in(stored);
    quint8 formatFlags = in.U8(9);
    if (version != 4 || !((formatFlags & kUnsynchronised24) || (tagFlags & kUnsynchronised))) {
        out = stored;
        // A 2.4 frame read with a plain size gets a synchsafe one, as every
        // other frame of the new tag has; a synchsafe size stays as it was.
        if (version == 4)
            out.replace(4, 4, SynchsafeBytes(quint32(stored.size() - kHeaderSize)));
        return true;
    }
    const QByteArray synced = stored.mid(kHeaderSize);
    if (!IsId3v2Unsynchronised(synced)) {
        why = QStringLiteral("unsupported tag feature: ID3v2 frame %1 marked unsynchronised but "
                             "not unsynchronised")
                  .arg(QString::fromLatin1(stored.left(4)));
        return false;
    }
    QByteArray data = Id3v2Deunsynchronise(synced);
    formatFlags &= ~kUnsynchronised24;
    if (formatFlags & kLengthIndicator24) {
        // The frame is neither compressed nor encrypted (FrameProblem): the
        // data length was there for the unsynchronisation only.
        const qint64 at = (formatFlags & kGrouped24) ? 1 : 0;
        if (data.size() < at + 4) {
            why = QStringLiteral("unsupported tag feature: damaged ID3v2 frame %1")
                      .arg(QString::fromLatin1(stored.left(4)));
            return false;
        }
        data.remove(at, 4);
        formatFlags &= ~kLengthIndicator24;
    }
    out = FrameBytes(stored.left(4), data, 4, in.U8(8), formatFlags);
    return true;
}

} // namespace

qint64 TID3v2::TagSizeFromHeader(const QByteArray &header, qint64 fileSize)
{
    if (header.size() < kHeaderSize || !header.startsWith("ID3"))
        return 0;
    ByteReader in(header);
    qint64 size = qint64(in.Synchsafe32(6)) + kHeaderSize;
    if (in.U8(5) & kHasFooter)
        size += kHeaderSize;
    return size > fileSize ? 0 : size;
}

void TID3v2::ClearFields()
{
    const Carried carried = m_carried;
    *this = TID3v2();
    m_carried = carried;
}

void TID3v2::SetTitle(const QString &value)
{
    m_title = TrimText(value);
    MarkSet(FTitle);
}
void TID3v2::SetArtist(const QString &value)
{
    m_artist = TrimText(value);
    MarkSet(FArtist);
}
void TID3v2::SetAlbum(const QString &value)
{
    m_album = TrimText(value);
    MarkSet(FAlbum);
}
void TID3v2::SetYear(const QString &value)
{
    m_year = TrimText(value);
    MarkSet(FYear);
}
void TID3v2::SetGenre(const QString &value)
{
    m_genre = TrimText(value);
    MarkSet(FGenre);
}
void TID3v2::SetComment(const QString &value)
{
    m_comment = TrimText(value);
    MarkSet(FComment);
}
void TID3v2::SetLink(const QString &value)
{
    m_link = TrimText(value);
    MarkSet(FLink);
}
void TID3v2::SetTrack(const QString &value)
{
    m_track = value;
    MarkSet(FTrack);
}
void TID3v2::SetComposer(const QString &value)
{
    m_composer = value;
    MarkSet(FComposer);
}
void TID3v2::SetEncodedBy(const QString &value)
{
    m_encodedBy = value;
    MarkSet(FEncodedBy);
}
void TID3v2::SetCopyright(const QString &value)
{
    m_copyright = value;
    MarkSet(FCopyright);
}
void TID3v2::SetLanguage(const QString &value)
{
    m_language = value;
    MarkSet(FLanguage);
}

namespace {

// Why a tag cannot be edited at all, as its header tells; empty when it can.
QString TagProblem(int version, quint8 flags)
{
    if (version < 2 || version > 4)
        return QStringLiteral("unsupported tag feature: ID3v2.%1 tag").arg(version);
    if (version == 2 && (flags & kCompressedTag))
        return QStringLiteral("unsupported tag feature: compressed ID3v2.2 tag");
    const quint8 known = version == 2 ? 0xC0 : version == 3 ? 0xE0 : 0xF0;
    if (flags & ~known)
        return QStringLiteral("unsupported tag feature: unknown ID3v2 tag flags");
    return QString();
}

// Where the frames and their padding end: at the end of the tag, or at its
// footer.
qint64 FramesEnd(TagReader &reader, quint8 flags)
{
    return reader.End() - ((flags & kHasFooter) ? kHeaderSize : 0);
}

// Where the frames start: after the extended header of a 2.3 or 2.4 tag; -1
// when that header is damaged.
qint64 FramesStart(TagReader &reader, int version, quint8 flags)
{
    if (version == 2 || !(flags & kExtendedHeader))
        return kHeaderSize;
    ByteReader size(reader.Bytes(kHeaderSize, 4));
    if (!size.Has(0, 4))
        return -1;
    // Version 2.3 counts the bytes after the size, 2.4 the whole header.
    const qint64 start = version == 3 ? kHeaderSize + 4 + qint64(size.BeU32(0))
                                      : kHeaderSize + qint64(size.Synchsafe32(0));
    return start < kHeaderSize + 6 || start > FramesEnd(reader, flags) ? -1 : start;
}

QByteArray Digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

// The first 10 bytes of a file and its size; false when they cannot be read.
bool ReadFileHeader(const QString &path, QByteArray &header, qint64 &fileSize)
{
    QFile file;
    if (!OpenForRead(file, path, true) || !ReadAt(file, 0, kHeaderSize, header))
        return false;
    fileSize = file.size();
    return true;
}

void NoteProblem(QString &problem, const QString &why)
{
    if (problem.isEmpty())
        problem = why;
}

} // namespace

bool TID3v2::LoadTag(const QString &path)
{
    *this = TID3v2();
    m_carried.path = path;
    QFile file;
    QByteArray header;
    if (!OpenForRead(file, path, true) || !ReadAt(file, 0, kHeaderSize, header)) {
        // Nothing is known of its frames: a later write looks at the file again.
        m_carried.path.clear();
        return false;
    }
    m_carried.fileHeader = header;
    if (!header.startsWith("ID3"))
        return true;
    const qint64 fileSize = file.size();
    m_exists = true;
    ByteReader in(header);
    m_majorVersion = in.U8(3);
    const quint8 flags = in.U8(5);
    m_tagSize = TagSizeFromHeader(header, fileSize);
    m_carried.version = m_majorVersion;
    m_carried.flags = flags;
    m_carried.problem = TagProblem(m_majorVersion, flags);
    if (m_majorVersion < 2 || m_majorVersion > 4)
        return true;
    if (m_tagSize <= 0) {
        NoteProblem(m_carried.problem,
                    QStringLiteral("unsupported tag feature: ID3v2 tag larger than the file"));
        return true;
    }
    ReadFrames(file, fileSize, m_majorVersion, flags);
    return true;
}

void TID3v2::ReadFrames(QFile &file, qint64 fileSize, int version, quint8 flags)
{
    TagReader reader(file, fileSize, m_tagSize);
    if (version != 4 && (flags & kUnsynchronised)) {
        QByteArray stored;
        if (!reader.DecodeWhole(stored)) {
            NoteProblem(m_carried.problem, QStringLiteral("the file could not be read"));
            return;
        }
        if (!IsId3v2Unsynchronised(stored.mid(kHeaderSize)))
            NoteProblem(m_carried.problem,
                        QStringLiteral("unsupported tag feature: ID3v2 tag "
                                       "marked unsynchronised but not "
                                       "unsynchronised"));
        m_carried.digest = Digest(stored);
    }
    const qint64 start = FramesStart(reader, version, flags);
    if (start < 0) {
        NoteProblem(m_carried.problem,
                    QStringLiteral("unsupported tag feature: damaged ID3v2 extended header"));
        return;
    }

    const qint64 end = FramesEnd(reader, flags);
    const SizeFormat sizes = version == 4 ? Version24SizeFormat(reader, start, end)
                                          : SizeFormat::Plain;

    QByteArray values[EEntryCount];
    int commentRank = 0; // 2: in English without description, 1: without description
    bool linkFound = false;
    QByteArray lastId;
    const qint64 stop = WalkFrames(reader, version, sizes, start, end, [&](const Frame &frame) {
        lastId = frame.id;
        const FrameLayout layout = LayoutOf(frame, version, flags);
        QByteArray value;
        if (!layout.packed) {
            value = ValueBytes(reader, frame, layout);
            value.append(QByteArray(kValueBytes - value.size(), '\0'));
        }
        const int encoding = value.isEmpty() ? -1 : uchar(value.at(0));
        const bool text = encoding >= 0 && encoding <= 3;
        const int entry = EntryOf(frame.id, version);
        const bool bareComment = entry == EComment && text
            && UntrimmedText(value.mid(4), encoding).isEmpty();
        const bool englishComment = bareComment && UpperAscii(value.mid(1, 3)) == "ENG";
        const bool bareLink = entry == ELink && text
            && UntrimmedText(value.mid(1), encoding).isEmpty();
        if (entry == EComment) {
            const int rank = englishComment ? 2 : bareComment ? 1 : 0;
            if (rank > commentRank) {
                commentRank = rank;
                m_comment = DecodeText(AfterDescription(value, 4, encoding), encoding);
            }
        } else if (entry == ELink) {
            if (bareLink && !linkFound)
                m_link = LinkText(AfterDescription(value, 1, encoding));
            linkFound = linkFound || bareLink;
        } else if (entry >= 0 && text) {
            values[entry] = value;
        }

        if (IsDiscardedOnChange(frame, version))
            return;
        CarriedFrame carried;
        carried.offset = frame.offset;
        carried.size = frame.headerSize + frame.dataSize;
        carried.header = frame.header;
        carried.problem = FrameProblem(frame, layout, version, flags, end);
        // Of the comments and links only the program's own give way to its field.
        int field = version == 2 ? ComposedEntry(Id3v23FrameId(frame.id), 3)
                                 : ComposedEntry(frame.id, version);
        if ((field == EComment && !englishComment) || (field == ELink && !bareLink))
            field = -1;
        carried.field = field;
        // Whether the frame holds text, even text its field does not show.
        if (field >= 0 && field != EComment && field != ELink
            && (!text || !DecodeText(value.mid(1), encoding).isEmpty()))
            m_framesWithText |= 1u << field;
        m_carried.frames.append(carried);
    });
    // The fields show what could be read; an edit carries the tag whole or
    // not at all, and what follows the frames cannot be carried unless it is
    // padding.
    if (stop > end)
        NoteProblem(m_carried.problem, FrameRunsPastTag(lastId));
    else if (!IsZeroPadding(reader, stop, end))
        NoteProblem(m_carried.problem,
                    lastId.isEmpty()
                        ? QStringLiteral("unsupported tag feature: unreadable data at the start "
                                         "of the ID3v2 frames")
                        : QStringLiteral("unsupported tag feature: unreadable data after ID3v2 "
                                         "frame %1")
                              .arg(QString::fromLatin1(lastId)));

    auto text = [&](int entry) {
        const QByteArray &v = values[entry];
        return v.isEmpty() ? QString() : DecodeText(v.mid(1), uchar(v.at(0)));
    };
    m_title = text(ETitle);
    if (m_title.isEmpty())
        m_title = text(EContentGroup);
    m_artist = text(EArtist);
    if (m_artist.isEmpty())
        m_artist = text(EOriginalArtist);
    m_album = text(EAlbum);
    if (m_album.isEmpty())
        m_album = text(EOriginalAlbum);
    m_trackText = text(ETrack);
    m_track = m_trackText;
    m_year = text(EYear);
    if (m_year.isEmpty())
        m_year = text(ERecordingTime).left(4);
    m_genre = ID3v2GenreText(text(EGenre));
    m_composer = text(EComposer);
    m_encodedBy = text(EEncodedBy);
    m_copyright = text(ECopyright);
    m_language = text(ELanguage);
    m_sizeText = text(EAudioSize);
}

bool TID3v2::PrepareCarried(const QString &path)
{
    if (m_carried.path != path) {
        // Never loaded from this file: carry the frames of its own tag.
        TID3v2 own;
        if (!own.LoadTag(path)) {
            NoteTagWriteFailure(QStringLiteral("the file could not be read"));
            return false;
        }
        m_carried = own.m_carried;
    }
    if (m_carried.fetched)
        return true;
    QFile file;
    QByteArray header;
    if (!OpenForRead(file, path, true) || !ReadAt(file, 0, kHeaderSize, header)) {
        NoteTagWriteFailure(QStringLiteral("the file could not be read"));
        return false;
    }
    // Each frame must still be where it was read, or the file has changed.
    bool same = header == m_carried.fileHeader;
    const qint64 fileSize = file.size();
    TagReader reader(file, fileSize, TagSizeFromHeader(header, fileSize));
    QByteArray stored;
    if (same && !m_carried.digest.isEmpty())
        same = reader.DecodeWhole(stored) && Digest(stored) == m_carried.digest;
    for (qsizetype i = 0; same && i < m_carried.frames.size(); ++i) {
        CarriedFrame &frame = m_carried.frames[i];
        // A frame that cannot be carried may run past the tag: its header will do.
        const QByteArray bytes = reader.Bytes(
            frame.offset, frame.problem.isEmpty() ? frame.size : frame.header.size());
        same = bytes.startsWith(frame.header)
            && (!frame.problem.isEmpty() || bytes.size() == frame.size);
        if (same && frame.problem.isEmpty())
            CarriedFrameBytes(bytes, m_carried.version, m_carried.flags, frame.bytes,
                              frame.problem);
    }
    if (!same) {
        NoteTagWriteFailure(QString::fromLatin1(kFileChanged));
        return false;
    }
    m_carried.fetched = true;
    return true;
}

QByteArray TID3v2::ComposeTag(qint64 oldTagSize, bool hasOldTag, bool edits, bool *rewrite) const
{
    const int version = WrittenVersion();
    const QString *texts[kWrittenEntries] = {&m_title,     &m_artist,    &m_album,    &m_track,
                                             &m_year,      &m_genre,     &m_comment,  &m_composer,
                                             &m_encodedBy, &m_copyright, &m_language, &m_link};
    QByteArray frames;
    for (int entry = 0; entry < kWrittenEntries; ++entry) {
        const QString &value = *texts[entry];
        if (value.isEmpty() || (edits && !(m_set & (1u << entry))))
            continue;
        const char *id = (entry == EYear && version == 4) ? "TDRC" : kFrames[entry].v3;
        const QByteArray data = entry == EComment ? CommentFrameData(value)
            : entry == ELink                      ? LinkFrameData(value)
                                                  : TextFrameData(value);
        frames += FrameBytes(id, data, version);
    }
    for (const CarriedFrame &frame : m_carried.frames) {
        // A composed field's old frame stays only in an edit that leaves the
        // field alone.
        if (frame.field >= 0 && (!edits || (m_set & (1u << frame.field))))
            continue;
        if (!frame.problem.isEmpty()) {
            // An edit keeps every frame or nothing; the full write drops it.
            if (edits) {
                NoteTagWriteFailure(frame.problem);
                return QByteArray();
            }
            continue;
        }
        frames += frame.bytes;
    }
    const qint64 needed = kHeaderSize + frames.size();
    *rewrite = !hasOldTag || oldTagSize < needed || oldTagSize > kPaddedTagSize;
    const qint64 padding = *rewrite ? kPaddedTagSize - needed : oldTagSize - needed;
    const qint64 bodySize = needed - kHeaderSize + qMax<qint64>(0, padding);
    if (bodySize >= (qint64(1) << 28)) {
        NoteTagWriteFailure(QStringLiteral("unsupported tag feature: ID3v2 tag of 256 MB or more"));
        return QByteArray();
    }
    QByteArray tag("ID3");
    tag += char(version);
    tag += QByteArray(2, '\0');
    tag += SynchsafeBytes(quint32(bodySize));
    tag += frames;
    if (padding > 0)
        tag += QByteArray(padding, '\0');
    return tag;
}

bool TID3v2::StoreTag(const QString &path)
{
    return Store(path, false);
}

bool TID3v2::StoreEdits(const QString &path)
{
    return Store(path, true);
}

bool TID3v2::Store(const QString &path, bool edits)
{
    QByteArray header;
    qint64 fileSize = 0;
    if (!ReadFileHeader(path, header, fileSize)) {
        NoteTagWriteFailure(QStringLiteral("the file could not be read"));
        return false;
    }
    const bool hasOldTag = header.startsWith("ID3");
    const qint64 oldTagSize = TagSizeFromHeader(header, fileSize);
    if (!PrepareCarried(path))
        return false;
    if (edits && !m_carried.problem.isEmpty()) {
        NoteTagWriteFailure(m_carried.problem);
        return false;
    }
    bool rewrite = false;
    const QByteArray tag = ComposeTag(oldTagSize, hasOldTag, edits, &rewrite);
    if (tag.isEmpty())
        return false;
    if (!(rewrite ? RewriteFile(path, &tag) : ReplaceInPlace(path, tag))) {
        // The file primitives note a cause they know first.
        NoteTagWriteFailure(QStringLiteral("the file could not be written"));
        return false;
    }
    m_exists = true;
    m_majorVersion = WrittenVersion();
    m_tagSize = tag.size();
    return true;
}

bool TID3v2::StripTag(const QString &path)
{
    // The frames to carry are read before the tag goes, for a StoreTag after;
    // when they cannot be, the tag stays.
    if (m_carried.path == path && !PrepareCarried(path))
        return false;
    if (!RewriteFile(path, nullptr))
        return false;
    m_exists = false;
    m_tagSize = 0;
    return true;
}

bool TID3v2::ReplaceInPlace(const QString &path, const QByteArray &tag)
{
    // The new tag has exactly the old tag's size: the audio is not touched.
    QByteArray header;
    qint64 fileSize = 0;
    if (!ReadFileHeader(path, header, fileSize)
        || TagSizeFromHeader(header, fileSize) != tag.size()) {
        NoteTagWriteFailure(QString::fromLatin1(kFileChanged));
        return false;
    }
    return ReplaceFileContent(path, tag, tag.size(), fileSize, QByteArray());
}

bool TID3v2::RewriteFile(const QString &path, const QByteArray *tag)
{
    QByteArray header;
    qint64 fileSize = 0;
    if (!ReadFileHeader(path, header, fileSize))
        return false;
    if (!tag && !header.startsWith("ID3"))
        return false;
    const qint64 oldTagSize = TagSizeFromHeader(header, fileSize);
    return ReplaceFileContent(path, tag ? *tag : QByteArray(), oldTagSize, fileSize, QByteArray());
}

} // namespace cq
