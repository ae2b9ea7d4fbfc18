/*
 * Reads and rewrites the metadata of a FLAC stream, which may follow an ID3v2 tag. ReadLayout
 * walks the metadata blocks. TakeStreamInfo takes the sound parameters from STREAMINFO, and
 * ReadComments splits the first VORBIS_COMMENT block into the named fields and the extras. A write
 * goes through WriteComment: it reads the layout again with the block data, checks it in Writable
 * against what LoadTag saw, and lets a callback build the new comment. It then takes the first way
 * that fits: an overwrite of the same length, a change inside the padding after the comment, the
 * blocks laid out anew in the same room, or a splice that rewrites all of the metadata.
 */
#include "tags/TFLACfile.h"

#include "platform/FileAttributes.h"
#include "tags/ByteReader.h"
#include "tags/StreamIO.h"
#include "tags/TagFile.h"
#include "tags/TagWriteNote.h"
#include "tags/VorbisComment.h"

#include <QFile>

#include <cmath>

namespace cq {

namespace {

constexpr quint8 kPadding = 1;
constexpr quint8 kSeekTable = 3;
constexpr quint8 kVorbisComment = 4;
constexpr quint8 kInvalidType = 127;
// The largest length the 24-bit length field of a block header holds, so every length passed to
// BlockHeader is checked against it first.
constexpr qint64 kMaxBlock = 0xFFFFFF;
constexpr int kRewritePadding = 4096;
// The vendor text of a comment block that had none.
const char *const kDefaultVendor = "reference libFLAC 1.1.0 20030126";

// Metadata blocks that are valid with no data at all: padding, a seek table
// without points, and the reserved types (7 to 126) whose content no one
// knows. STREAMINFO, APPLICATION, VORBIS_COMMENT, CUESHEET and PICTURE
// always have some.
bool MayBeEmpty(int type)
{
    return type == kPadding || type == kSeekTable || (type >= 7 && type < kInvalidType);
}

// Indexed by field number and compared byte for byte, so "artist" is not taken as ARTIST. With
// basicOnly, BuildComments writes only the first kBasicCount of these.
const char *const kNames[TFLACfile::FieldCount] = {
    "TRACKNUMBER", "ARTIST",       "ALBUM",       "TITLE",    "DATE",    "GENRE", "COMMENT",
    "COMPOSER",    "LANGUAGE",     "COPYRIGHT",   "URL",      "ENCODER", "TONES", "STYLES",
    "MOOD",        "SITUATION",    "RATING",      "QUALITY",  "TEMPO",   "TYPE",  "PERFORMER",
    "LICENSE",     "ORGANIZATION", "DESCRIPTION", "LOCATION", "CONTACT", "ISRC",  "LYRICS"};

// The caller puts the type and the last-block bit (0x80) in the first byte; the length goes
// big-endian into three bytes, so 4096 becomes 00 10 00.
QByteArray BlockHeader(quint8 typeAndLast, qint64 length)
{
    QByteArray header(4, '\0');
    header[0] = char(typeAndLast);
    header[1] = char((length >> 16) & 0xFF);
    header[2] = char((length >> 8) & 0xFF);
    header[3] = char(length & 0xFF);
    return header;
}

// True also for empty text; every character at or below U+0020 counts as blank. An extra field
// with such a name is not written.
bool IsBlank(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > 32)
            return false;
    }
    return true;
}

} // namespace

// An index out of range gives the empty name.
const char *TFLACfile::FieldName(int field)
{
    return field >= 0 && field < FieldCount ? kNames[field] : "";
}

void TFLACfile::ClearFields()
{
    *this = TFLACfile();
}

bool TFLACfile::Block::IsPadding() const
{
    return type == kPadding;
}

// The pointer points into blocks and holds only while the layout is not changed.
const TFLACfile::Block *TFLACfile::Layout::Comment() const
{
    return commentIndex >= 0 ? &blocks[commentIndex] : nullptr;
}

// Only when the first padding block directly follows the comment block and no later block is
// padding. The in-place write then covers exactly these two adjacent blocks. Otherwise this is
// null and WriteComment lays the blocks out anew.
const TFLACfile::Block *TFLACfile::Layout::PaddingAfterComment() const
{
    if (commentIndex < 0 || padIndex != commentIndex + 1)
        return nullptr;
    for (int i = padIndex + 1; i < blocks.size(); ++i) {
        if (blocks[i].IsPadding())
            return nullptr;
    }
    return &blocks[padIndex];
}

// The 42 bytes at "fLaC" are the magic, STREAMINFO's block header and its 34 bytes of data. The
// result is false only when "fLaC" is missing. Damage is reported in broken, and the blocks read
// up to it are kept.
bool TFLACfile::ReadLayout(QFile &file, Layout &layout, bool withBlockData)
{
    layout.streamStart = LeadingId3v2Size(file);
    if (!ReadAt(file, layout.streamStart, 42, layout.head) || !layout.head.startsWith("fLaC"))
        return false;
    layout.flac = true;
    const QString cutShort = QStringLiteral(
        "not a valid FLAC file: metadata cut short by the end of the file");
    qint64 pos = layout.streamStart + 42;
    // When STREAMINFO carries the last-block bit, no blocks follow it and the audio starts at
    // streamStart + 42.
    bool last = ByteReader(layout.head).U8(4) & 0x80;
    while (!last) {
        Block block;
        if (!ReadAt(file, pos, 4, block.header)) {
            layout.broken = cutShort;
            break;
        }
        ByteReader in(block.header);
        block.type = in.U8(0) & 0x7F;
        last = in.U8(0) & 0x80;
        block.length = in.BeU24(1);
        // If the scan stops below, scanEnd is just past this block's header.
        block.pos = pos + 4;
        pos = block.pos;
        if (block.type == kInvalidType) {
            layout.badType = true;
            layout.broken = QStringLiteral(
                "not a valid FLAC file: metadata block of the invalid type 127");
            break;
        }
        // Padding, a seek table without points and a block of a reserved
        // type may be empty (flac accepts them). An empty block of a kind
        // that cannot be is what zeroed or damaged metadata looks like, so
        // the scan stops there.
        if (block.length == 0 && !MayBeEmpty(block.type)) {
            layout.broken = QStringLiteral("unsupported FLAC file: empty metadata block of type %1")
                                .arg(block.type);
            break;
        }
        // Only the first comment and the first padding block are indexed. A later comment block is
        // kept as an ordinary block.
        const bool firstComment = block.type == kVorbisComment && layout.commentIndex < 0;
        if (firstComment)
            layout.commentIndex = int(layout.blocks.size());
        else if (block.IsPadding() && layout.padIndex < 0)
            layout.padIndex = int(layout.blocks.size());
        // Padding data is never read because it is written anew as zeros.
        const bool readData = firstComment || (withBlockData && !block.IsPadding());
        // A comment block cut short is kept with what it holds, for reading.
        const bool whole = !readData || ReadAt(file, block.pos, block.length, block.data);
        layout.blocks.append(block);
        if (!whole) {
            layout.broken = cutShort;
            break;
        }
        pos = block.pos + block.length;
    }
    // A block whose data was not read but runs past the end of the file shows up only here.
    if (layout.broken.isEmpty() && pos > file.size())
        layout.broken = cutShort;
    layout.scanEnd = pos;
    return true;
}

// The file length is kept even for a file that is not FLAC.
void TFLACfile::TakeStreamInfo(const Layout &layout, qint64 fileLength)
{
    m_fileLength = fileLength;
    if (!layout.flac)
        return;
    ByteReader h(layout.head);
    auto b = [&h](int i) { return int(h.U8(i)); };
    // Sample rate is 20 bits from byte 18. For 44100 Hz (0x0AC44): 0x0A * 4096 + 0xC4 * 16 + 0x4 =
    // 40960 + 3136 + 4. Channels and bits per sample are stored less one.
    m_sampleRate = b(18) * 4096 + b(19) * 16 + (b(20) >> 4);
    m_channels = ((b(20) >> 1) & 7) + 1;
    m_bitsPerSample = ((b(20) & 1) * 16 + (b(21) >> 4)) + 1;
    // A layout stopped at the invalid type 127 gives 0 samples, so the stream is not valid.
    m_samples = layout.badType ? 0 : qint64(h.BeU32(22));
    m_valid = m_channels > 0 && m_sampleRate > 0 && m_bitsPerSample > 0 && m_samples != 0;
    if (m_valid) {
        m_audioOffset = layout.scanEnd;
        const double seconds = Duration();
        // kbit/s over the bytes after the metadata: 4,410,000 bytes in 60 s gives 4410 * 8 / 60 =
        // 588.
        m_bitRate = seconds > 0
            ? int(std::lround(double(m_fileLength - m_audioOffset) / 1000.0 * 8.0 / seconds))
            : 0;
    }
}

// Only the first occurrence of a known name fills its field. Repeats and unknown names go to the
// extras with their raw bytes, so they can be written back unchanged.
void TFLACfile::ReadComments(const QByteArray &data)
{
    const VorbisCommentData comments = ParseVorbisComments(data, 0);
    m_vendor = comments.vendor;
    ByteReader in(data);
    // The field count follows the 4-byte vendor length and the vendor text. With a 32-byte vendor
    // it is at offset 36. A count above 0 marks a tag even when no field can be split.
    if (in.Has(4 + comments.vendor.size(), 4))
        m_exists = in.LeU32(4 + comments.vendor.size()) > 0;
    bool seen[FieldCount] = {};
    for (const QByteArray &field : comments.fields) {
        QByteArray name, value;
        if (!SplitVorbisField(field, &name, &value))
            continue;
        const QString text = DecodeUtf8Prefix(value);
        int index = -1;
        for (int i = 0; i < FieldCount && index < 0; ++i) {
            if (name == kNames[i])
                index = i;
        }
        if (index >= 0 && !seen[index]) {
            seen[index] = true;
            m_fields[index] = text;
        } else {
            m_extras.append({QString::fromLatin1(name), text, field});
        }
    }
}

// What is loaded here is what Writable later compares the file against. It is recorded only when
// "fLaC" was found.
bool TFLACfile::LoadTag(const QString &path)
{
    ClearFields();
    QFile file;
    if (!OpenForRead(file, path, true))
        return false;
    Layout layout;
    if (ReadLayout(file, layout, false)) {
        m_id3v2Size = layout.streamStart;
        m_loadedPath = path;
        m_loadedHead = layout.head;
        if (const Block *comment = layout.Comment()) {
            m_loadedHasComment = true;
            m_loadedComment = comment->data;
        }
    }
    // Runs even without "fLaC", so that the file length is set.
    TakeStreamInfo(layout, file.size());
    if (const Block *comment = layout.Comment())
        ReadComments(comment->data);
    return IsValid();
}

bool TFLACfile::IsValid() const
{
    return m_valid;
}

double TFLACfile::Duration() const
{
    return m_valid && m_sampleRate > 0 ? double(m_samples) / m_sampleRate : 0.0;
}

QByteArray TFLACfile::BuildComments(bool basicOnly, int *written) const
{
    QList<QByteArray> fields;
    const int named = basicOnly ? kBasicCount : FieldCount;
    for (int i = 0; i < named; ++i) {
        if (!m_fields[i].isEmpty())
            fields.append(MakeVorbisField(kNames[i], m_fields[i]));
    }
    // An extra field whose value is now empty is dropped, which is how clearing a value removes
    // the field.
    if (!basicOnly) {
        for (const ExtraField &extra : m_extras) {
            if (IsBlank(extra.name))
                continue;
            // A field as read goes back byte for byte, even where its value
            // is not valid UTF-8.
            QByteArray name, value;
            const bool unchanged = SplitVorbisField(extra.raw, &name, &value)
                && QString::fromLatin1(name) == extra.name
                && DecodeUtf8Prefix(value) == extra.value;
            // An unchanged field is skipped when its stored value is empty. A changed one is
            // skipped when its new value is empty.
            if (unchanged ? value.isEmpty() : extra.value.isEmpty())
                continue;
            fields.append(unchanged ? extra.raw
                                    : MakeVorbisField(extra.name.toUtf8(), extra.value));
        }
    }
    *written = int(fields.size());
    const QByteArray vendor = m_vendor.isEmpty() ? QByteArray(kDefaultVendor) : m_vendor;
    return BuildVorbisComments(vendor, fields);
}

bool TFLACfile::StoreTag(const QString &path, bool basicOnly)
{
    return WriteComment(path, [&](const Layout &, QByteArray *comment, int *written) {
        *comment = BuildComments(basicOnly, written);
        return true;
    });
}

// The edits are applied to the comment block as it stands in the file now, not to the loaded
// fields. Without a comment block they start from no fields.
bool TFLACfile::StoreEdits(const QString &path, const QList<VorbisFieldEdit> &edits)
{
    return WriteComment(path, [&](const Layout &layout, QByteArray *comment, int *written) {
        VorbisCommentData old;
        if (const Block *block = layout.Comment()) {
            old = ParseVorbisComments(block->data, 0);
            if (!old.complete) {
                NoteTagWriteFailure(
                    QStringLiteral("unsupported tag feature: a FLAC comment block that cannot "
                                   "be read whole"));
                return false;
            }
        }
        const QList<QByteArray> fields = ApplyVorbisEdits(old.fields, edits);
        *written = int(fields.size());
        *comment = BuildVorbisComments(
            old.vendor.isEmpty() ? QByteArray(kDefaultVendor) : old.vendor, fields);
        return true;
    });
}

// Notes the first reason for refusing. The check against the loaded state applies only when path
// is the file that was loaded.
bool TFLACfile::Writable(const Layout &layout, qint64 fileLength, const QString &path) const
{
    if (!layout.flac) {
        NoteTagWriteFailure(QStringLiteral("not a valid FLAC file"));
        return false;
    }
    if (!layout.broken.isEmpty()) {
        NoteTagWriteFailure(layout.broken);
        return false;
    }
    // A separate object, so that this one's stream fields stay untouched.
    TFLACfile probe;
    probe.TakeStreamInfo(layout, fileLength);
    if (!probe.IsValid()) {
        NoteTagWriteFailure(QStringLiteral("not a valid FLAC file: no sound stream information"));
        return false;
    }
    if (path == m_loadedPath) {
        const Block *comment = layout.Comment();
        if (layout.head != m_loadedHead || (comment != nullptr) != m_loadedHasComment
            || (comment && comment->data != m_loadedComment)) {
            NoteTagWriteFailure(QStringLiteral("file changed during the run"));
            return false;
        }
    }
    return true;
}

// Padding blocks are dropped and every other block loses its last-block bit, because the caller
// appends a padding block as the last one. The comment takes the old comment's place, or goes at
// the end when there was none.
QByteArray TFLACfile::BlocksWithComment(const Layout &layout, const QByteArray &commentBlock)
{
    QByteArray out;
    for (int i = 0; i < layout.blocks.size(); ++i) {
        const Block &block = layout.blocks[i];
        if (i == layout.commentIndex) {
            out += commentBlock;
        } else if (!block.IsPadding()) {
            QByteArray header = block.header;
            header[0] = char(uchar(header[0]) & 0x7F);
            out += header + block.data;
        }
    }
    if (layout.commentIndex < 0)
        out += commentBlock;
    return out;
}

// m_lastWay stays Refused unless a write succeeds. All checks and the build come before the file
// is made writable and written.
template<typename Build> bool TFLACfile::WriteComment(const QString &path, Build build)
{
    m_lastWay = WriteWay::Refused;
    const QString writeFailed = QStringLiteral("the file could not be written");
    QFile file;
    if (!OpenForRead(file, path, true)) {
        NoteTagWriteFailure(QStringLiteral("the file could not be opened for reading"));
        return false;
    }
    Layout layout;
    ReadLayout(file, layout, true);
    if (!Writable(layout, file.size(), path))
        return false;
    int written = 0;
    QByteArray comment;
    if (!build(layout, &comment, &written))
        return false;
    if (comment.size() > kMaxBlock) {
        NoteTagWriteFailure(QStringLiteral("unsupported tag feature: FLAC comments larger than "
                                           "a metadata block holds (16 MiB)"));
        return false;
    }
    if (!ResetToArchiveOnly(path)) {
        NoteTagWriteFailure(QStringLiteral("permission denied: the file cannot be made writable"));
        return false;
    }
    const Block *old = layout.Comment();
    const qint64 newLength = comment.size();
    // Old comment 200 bytes and new 260 give grow 60. With 1000 bytes of padding the padding
    // becomes 940.
    const qint64 grow = newLength - (old ? old->length : 0);
    // This is the first padding block, which need not follow the comment; the simple way below
    // also needs PaddingAfterComment.
    const qint64 padLength = layout.padIndex >= 0 ? layout.blocks[layout.padIndex].length : 0;
    // metaStart is where the first block after STREAMINFO starts.
    const qint64 metaStart = layout.streamStart + 42;
    const QByteArray commentBlock = BlockHeader(kVorbisComment, newLength) + comment;
    QByteArray head = layout.head;

    bool done = false;
    if (old && grow == 0) {
        // Same length: only the comment data changes, wherever the block
        // stands.
        file.close();
        if (!OverwriteInPlace(path, old->pos, comment)) {
            NoteTagWriteFailure(writeFailed);
            return false;
        }
        m_lastWay = WriteWay::Simple;
        done = true;
    } else if (old && grow < padLength) {
        const Block *pad = layout.PaddingAfterComment();
        const qint64 simplePad = padLength - grow;
        if (pad && simplePad <= kMaxBlock) {
            QByteArray bytes = commentBlock
                + BlockHeader(kPadding | (uchar(pad->header[0]) & 0x80), simplePad);
            if (simplePad != padLength)
                bytes += QByteArray(simplePad, '\0');
            file.close();
            // The write starts at the comment's header. Its length is 8 + old length + padLength,
            // the span the two blocks took: 4 + 260 + 4 + 940 equals 8 + 200 + 1000.
            if (!OverwriteInPlace(path, old->pos - 4, bytes)) {
                NoteTagWriteFailure(writeFailed);
                return false;
            }
            m_lastWay = WriteWay::Simple;
            done = true;
        } else {
            // Everything between STREAMINFO and the audio is laid out anew in
            // the same room; the padding takes up what is left.
            const QByteArray blocks = BlocksWithComment(layout, commentBlock);
            // The new blocks, a 4-byte padding header and pad zeros fill exactly the bytes between
            // metaStart and the audio. With room 8000 and blocks of 5000, pad is 2996. A negative
            // pad falls through to the full rewrite.
            const qint64 room = layout.scanEnd - metaStart;
            const qint64 pad = room - blocks.size() - 4;
            if (pad >= 0 && pad <= kMaxBlock) {
                const QByteArray bytes = blocks + BlockHeader(0x80 | kPadding, pad)
                    + QByteArray(pad, '\0');
                file.close();
                if (!OverwriteInPlace(path, metaStart, bytes)) {
                    NoteTagWriteFailure(writeFailed);
                    return false;
                }
                m_lastWay = WriteWay::Rearranged;
                done = true;
            }
        }
    }
    // Reached when there was no comment block, when the comment grows by at least the padding, or
    // when the rearranged blocks do not fit the room.
    if (!done) {
        QByteArray front;
        // front holds everything before the first block after STREAMINFO, including any ID3v2 tag
        // and STREAMINFO itself.
        if (!ReadAt(file, 0, metaStart, front)) {
            NoteTagWriteFailure(QStringLiteral("the file could not be read"));
            return false;
        }
        // STREAMINFO is no longer the last block. Its bit is cleared both in the bytes written and
        // in the head remembered for the next write.
        const int lastFlag = int(layout.streamStart) + 4;
        front[lastFlag] = char(uchar(front[lastFlag]) & 0x7F);
        head[4] = char(uchar(head[4]) & 0x7F);
        // Everything from STREAMINFO's block header up to the audio is laid
        // out anew; what comes before "fLaC" and the audio stay.
        const qint64 from = layout.streamStart + 4;
        file.close();
        if (!SpliceFile(path,
                        {{from, layout.scanEnd - from,
                          front.mid(from) + BlocksWithComment(layout, commentBlock)
                              + BlockHeader(0x80 | kPadding, kRewritePadding)
                              + QByteArray(kRewritePadding, '\0')}})) {
            NoteTagWriteFailure(writeFailed);
            return false;
        }
        m_lastWay = WriteWay::Rewrite;
    }
    // A tag exists when at least one field was written, even though the comment block is always
    // there.
    m_exists = written > 0;
    // The file as written is what a further write checks against.
    m_loadedPath = path;
    m_loadedHead = head;
    m_loadedComment = comment;
    m_loadedHasComment = true;
    return true;
}

} // namespace cq
