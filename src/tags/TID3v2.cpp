#include "tags/TID3v2.h"

#include "platform/Codec1251.h"
#include "tags/ByteReader.h"
#include "tags/TagFile.h"
#include "tags/TagText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtEndian>

#include <functional>

namespace cq {

namespace {

constexpr qint64 kHeaderSize = 10;
constexpr qint64 kValueBytes = 500;
constexpr qint64 kPaddedTagSize = 4096;
constexpr qint64 kFirstChunk = 4096;
constexpr quint8 kUnsynchronised = 0x80;
constexpr quint8 kExtendedHeader = 0x40;
constexpr quint8 kHasFooter = 0x10;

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
class TagReader
{
public:
    TagReader(QFile &file, qint64 fileSize, qint64 tagSize) : m_file(file), m_fileSize(fileSize)
    {
        m_chunk = m_file.seek(0) ? m_file.read(qMin(qMin(tagSize, fileSize), kFirstChunk))
                                 : QByteArray();
    }
    qint64 FileSize() const { return m_fileSize; }
    // Up to count bytes at pos (fewer at the end of the file).
    QByteArray Bytes(qint64 pos, qint64 count)
    {
        if (pos + count <= m_chunk.size())
            return m_chunk.mid(pos, count);
        if (!m_file.seek(pos))
            return QByteArray();
        return m_file.read(count);
    }

private:
    QFile &m_file;
    qint64 m_fileSize;
    QByteArray m_chunk;
};

struct Frame
{
    QByteArray id;
    qint64 offset = 0; // of the frame header
    qint64 headerSize = 0;
    qint64 dataSize = 0;
    quint8 statusFlags = 0;
    quint8 formatFlags = 0;
};

// Walks the frames from start while they lie inside the tag and the file.
// A name that does not begin with a capital letter (padding, a footer, an
// extended header) ends the walk, as does visit returning false.
void WalkFrames(TagReader &reader, int version, qint64 start, qint64 tagSize,
                const std::function<bool(const Frame &)> &visit)
{
    const qint64 headerSize = version == 2 ? 6 : 10;
    qint64 pos = start;
    while (pos < tagSize && pos < reader.FileSize()) {
        const QByteArray header = reader.Bytes(pos, headerSize);
        if (header.size() < headerSize || header.at(0) < 'A' || header.at(0) > 'Z')
            return;
        Frame frame;
        frame.offset = pos;
        frame.headerSize = headerSize;
        ByteReader in(header);
        if (version == 2) {
            frame.id = header.left(3);
            frame.dataSize = in.BeU24(3);
        } else {
            frame.id = header.left(4);
            // Version 2.4 sizes are synchsafe; a size with a high bit set can
            // only be a plain number, as some writers put there.
            const bool synchsafe = version == 4 && !(in.BeU32(4) & 0x80808080u);
            frame.dataSize = synchsafe ? in.Synchsafe32(4) : in.BeU32(4);
            frame.statusFlags = in.U8(8);
            frame.formatFlags = in.U8(9);
        }
        if (!visit(frame))
            return;
        pos += headerSize + frame.dataSize;
    }
}

// Whether a frame's layout allows reading its value as text.
bool IsPlainFrame(const Frame &frame, int version)
{
    if (version == 3)
        return !(frame.formatFlags & 0xE0); // compression, encryption, grouping
    if (version == 4)
        return !(frame.formatFlags & 0xCD); // grouping, compression, encryption, length
    return true;
}

// Whether a frame can be moved verbatim into a new tag of the same version.
bool IsMovableFrame(const Frame &frame, int version, qint64 tagSize)
{
    for (char c : frame.id) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    if (frame.offset + frame.headerSize + frame.dataSize > tagSize)
        return false;
    if (version == 3)
        return !(frame.statusFlags & 0x80); // to be discarded when the tag changes
    // Compressed, encrypted, unsynchronised or length-prefixed frames are
    // left out, and those asking to be discarded when the tag changes.
    return !(frame.statusFlags & 0x40) && !(frame.formatFlags & 0x0F);
}

// A frame that asks to be dropped when the tag changes.
bool IsDiscardedOnChange(const Frame &frame, int version)
{
    return frame.statusFlags & (version == 3 ? 0x80 : 0x40);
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

// Text in one of the four ID3v2 encodings, up to its terminator, trimmed.
// Single-byte text is Windows-1251, as the program has always written it.
QString DecodeText(const QByteArray &bytes, int encoding)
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
    return TrimText(text);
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

QByteArray FrameBytes(const char *id, const QByteArray &data, int version)
{
    const quint32 size = quint32(data.size());
    return QByteArray(id) + (version == 4 ? SynchsafeBytes(size) : BigEndianBytes(size))
        + QByteArray(2, '\0') + data;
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

// Where the frames to carry start: after an extended header, which the
// field reading does not skip. -1 when the frames cannot be carried safely.
qint64 CarryStart(TagReader &reader, int version, quint8 flags)
{
    if ((version != 3 && version != 4) || (flags & kUnsynchronised))
        return -1;
    if (!(flags & kExtendedHeader))
        return kHeaderSize;
    ByteReader size(reader.Bytes(kHeaderSize, 4));
    if (!size.Has(0, 4))
        return -1;
    return version == 3 ? kHeaderSize + 4 + size.BeU32(0) : kHeaderSize + size.Synchsafe32(0);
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

} // namespace

bool TID3v2::LoadTag(const QString &path)
{
    *this = TID3v2();
    m_carried.path = path;
    m_carried.fetched = true;
    QFile file;
    QByteArray header;
    if (!OpenForRead(file, path, true) || !ReadAt(file, 0, kHeaderSize, header)) {
        // Nothing is known of its frames: a later write looks at the file again.
        m_carried.path.clear();
        return false;
    }
    if (!header.startsWith("ID3"))
        return true;
    const qint64 fileSize = file.size();
    m_exists = true;
    ByteReader in(header);
    m_majorVersion = in.U8(3);
    m_tagSize = TagSizeFromHeader(header, fileSize);
    const int version = m_majorVersion;
    if (version < 2 || version > 4 || m_tagSize <= 0) {
        m_carried.complete = false;
        return true;
    }
    const quint8 flags = in.U8(5);

    TagReader reader(file, fileSize, m_tagSize);
    QByteArray values[EEntryCount];
    auto readField = [&](const Frame &frame) {
        const int entry = EntryOf(frame.id, version);
        if (entry < 0 || !IsPlainFrame(frame, version))
            return;
        QByteArray value = reader.Bytes(frame.offset + frame.headerSize,
                                        qMin(frame.dataSize, kValueBytes));
        value.append(QByteArray(kValueBytes - value.size(), '\0'));
        if (uchar(value.at(0)) <= 3)
            values[entry] = value;
    };
    auto carry = [&](const Frame &frame) {
        const int entry = ComposedEntry(frame.id, version);
        if (entry >= 0 && entry != EComment && entry != ELink) {
            // Whether the frame holds text, even text its field does not show.
            const QByteArray data = reader.Bytes(frame.offset + frame.headerSize,
                                                 qMin(frame.dataSize, kValueBytes));
            if (!data.isEmpty()
                && (uchar(data.at(0)) > 3 || !DecodeText(data.mid(1), uchar(data.at(0))).isEmpty()))
                m_framesWithText |= 1u << entry;
        }
        if (IsMovableFrame(frame, version, m_tagSize))
            m_carried.frames.append(CarriedFrame {frame.offset, frame.id, QByteArray(),
                                                  frame.headerSize + frame.dataSize, entry});
        else if (!IsDiscardedOnChange(frame, version))
            m_carried.complete = false;
    };
    const qint64 carryStart = CarryStart(reader, version, flags);
    if (carryStart < 0)
        m_carried.complete = false;
    WalkFrames(reader, version, kHeaderSize, m_tagSize, [&](const Frame &frame) {
        readField(frame);
        if (carryStart == kHeaderSize)
            carry(frame);
        return true;
    });
    if (carryStart > kHeaderSize) {
        WalkFrames(reader, version, carryStart, m_tagSize, [&](const Frame &frame) {
            carry(frame);
            return true;
        });
    }
    if (!m_carried.frames.isEmpty()) {
        m_carried.version = version;
        m_carried.fetched = false;
    } else if (version == 4) {
        m_carried.version = 4;
    }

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
    m_genre = text(EGenre);
    const qsizetype paren = m_genre.lastIndexOf(QLatin1Char(')'));
    if (paren >= 0)
        m_genre = TrimText(m_genre.mid(paren + 1));
    if (!values[EComment].isEmpty()) {
        const int encoding = uchar(values[EComment].at(0));
        m_comment = DecodeText(AfterDescription(values[EComment], 4, encoding), encoding);
    }
    if (!values[ELink].isEmpty())
        m_link = LinkText(AfterDescription(values[ELink], 1, uchar(values[ELink].at(0))));
    m_composer = text(EComposer);
    m_encodedBy = text(EEncodedBy);
    m_copyright = text(ECopyright);
    m_language = text(ELanguage);
    m_sizeText = text(EAudioSize);
    return true;
}

bool TID3v2::PrepareCarried(const QString &path)
{
    if (m_carried.path != path) {
        // Never loaded from this file: carry the frames of its own tag.
        TID3v2 own;
        if (!own.LoadTag(path))
            return false;
        m_carried = own.m_carried;
    }
    if (m_carried.fetched)
        return true;
    QFile file;
    if (!OpenForRead(file, path, true))
        return false;
    for (CarriedFrame &frame : m_carried.frames) {
        // The frame must still be where it was read, or the file has changed.
        if (!ReadAt(file, frame.offset, frame.size, frame.bytes)
            || !frame.bytes.startsWith(frame.id))
            return false;
    }
    m_carried.fetched = true;
    return true;
}

QByteArray TID3v2::ComposeTag(qint64 oldTagSize, bool hasOldTag, bool edits, bool *rewrite) const
{
    const int version = m_carried.version;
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
        if (frame.field < 0 || (edits && !(m_set & (1u << frame.field))))
            frames += frame.bytes;
    }
    const qint64 needed = kHeaderSize + frames.size();
    *rewrite = !hasOldTag || oldTagSize < needed || oldTagSize > kPaddedTagSize;
    const qint64 padding = *rewrite ? kPaddedTagSize - needed : oldTagSize - needed;
    const qint64 bodySize = needed - kHeaderSize + qMax<qint64>(0, padding);
    if (bodySize >= (qint64(1) << 28))
        return QByteArray();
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
    if (!ReadFileHeader(path, header, fileSize))
        return false;
    const bool hasOldTag = header.startsWith("ID3");
    const qint64 oldTagSize = TagSizeFromHeader(header, fileSize);
    if (!PrepareCarried(path) || (edits && !m_carried.complete))
        return false;
    bool rewrite = false;
    const QByteArray tag = ComposeTag(oldTagSize, hasOldTag, edits, &rewrite);
    if (tag.isEmpty())
        return false;
    if (!(rewrite ? RewriteFile(path, &tag) : ReplaceInPlace(path, tag)))
        return false;
    m_exists = true;
    m_majorVersion = m_carried.version;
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
        || TagSizeFromHeader(header, fileSize) != tag.size())
        return false;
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
