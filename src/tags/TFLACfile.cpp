#include "tags/TFLACfile.h"

#include "platform/FileAttributes.h"
#include "tags/ByteReader.h"
#include "tags/StreamIO.h"
#include "tags/TagFile.h"
#include "tags/VorbisComment.h"

#include <QFile>

#include <cmath>

namespace cq {

namespace {

constexpr quint8 kPadding = 1;
constexpr quint8 kVorbisComment = 4;
constexpr quint8 kInvalidType = 127;
constexpr qint64 kMaxBlock = 0xFFFFFF;
constexpr int kRewritePadding = 4096;
// The vendor text of a comment block that had none.
const char *const kDefaultVendor = "reference libFLAC 1.1.0 20030126";

const char *const kNames[TFLACfile::FieldCount] = {
    "TRACKNUMBER", "ARTIST",       "ALBUM",       "TITLE",    "DATE",    "GENRE", "COMMENT",
    "COMPOSER",    "LANGUAGE",     "COPYRIGHT",   "URL",      "ENCODER", "TONES", "STYLES",
    "MOOD",        "SITUATION",    "RATING",      "QUALITY",  "TEMPO",   "TYPE",  "PERFORMER",
    "LICENSE",     "ORGANIZATION", "DESCRIPTION", "LOCATION", "CONTACT", "ISRC",  "LYRICS"};

QByteArray BlockHeader(quint8 typeAndLast, qint64 length)
{
    QByteArray header(4, '\0');
    header[0] = char(typeAndLast);
    header[1] = char((length >> 16) & 0xFF);
    header[2] = char((length >> 8) & 0xFF);
    header[3] = char(length & 0xFF);
    return header;
}

bool IsBlank(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > 32)
            return false;
    }
    return true;
}

} // namespace

const char *TFLACfile::FieldName(int field)
{
    return field >= 0 && field < FieldCount ? kNames[field] : "";
}

void TFLACfile::ClearFields()
{
    *this = TFLACfile();
}

bool TFLACfile::ReadLayout(QFile &file, Layout &layout, bool withBlockData)
{
    layout.streamStart = LeadingId3v2Size(file);
    if (!ReadAt(file, layout.streamStart, 42, layout.head) || !layout.head.startsWith("fLaC"))
        return false;
    layout.flac = true;
    qint64 pos = layout.streamStart + 42;
    bool last = ByteReader(layout.head).U8(4) & 0x80;
    for (int index = 1; !last; ++index) {
        QByteArray header;
        if (!ReadAt(file, pos, 4, header)) {
            layout.cutShort = true;
            break;
        }
        ByteReader in(header);
        const quint8 type = in.U8(0) & 0x7F;
        last = in.U8(0) & 0x80;
        const qint64 length = in.BeU24(1);
        pos += 4;
        if (length == 0) {
            layout.cutShort = true;
            break;
        }
        if (type == kInvalidType) {
            layout.badType = true;
            break;
        }
        if (type == kVorbisComment && layout.commentIndex < 0) {
            layout.commentPos = pos;
            layout.commentLength = length;
            layout.commentIndex = index;
            if (!ReadAt(file, pos, length, layout.commentData)) {
                layout.cutShort = true;
                break;
            }
        } else if (type == kPadding && layout.padIndex < 0) {
            layout.padLength = length;
            layout.padIndex = index;
            layout.padLast = last;
        } else {
            Block block;
            block.header = header;
            block.padding = type == kPadding;
            if (block.padding) {
                layout.morePadding = true;
                layout.extraPadding += length + 4;
            } else if (withBlockData && !ReadAt(file, pos, length, block.data)) {
                layout.cutShort = true;
                break;
            }
            layout.kept.append(block);
        }
        pos += length;
    }
    layout.scanEnd = pos;
    return true;
}

void TFLACfile::TakeStreamInfo(const Layout &layout, qint64 fileLength)
{
    m_fileLength = fileLength;
    if (!layout.flac)
        return;
    ByteReader h(layout.head);
    auto b = [&h](int i) { return int(h.U8(i)); };
    m_sampleRate = b(18) * 4096 + b(19) * 16 + (b(20) >> 4);
    m_channels = ((b(20) >> 1) & 7) + 1;
    m_bitsPerSample = ((b(20) & 1) * 16 + (b(21) >> 4)) + 1;
    m_samples = layout.badType ? 0 : qint64(h.BeU32(22));
    m_valid = m_channels > 0 && m_sampleRate > 0 && m_bitsPerSample > 0 && m_samples != 0;
    if (m_valid) {
        m_audioOffset = layout.scanEnd;
        const double seconds = Duration();
        m_bitRate = seconds > 0
            ? int(std::lround(double(m_fileLength - m_audioOffset) / 1000.0 * 8.0 / seconds))
            : 0;
    }
}

void TFLACfile::ReadComments(const QByteArray &data)
{
    const VorbisCommentData comments = ParseVorbisComments(data, 0);
    m_vendor = comments.vendor;
    ByteReader in(data);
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

bool TFLACfile::LoadTag(const QString &path)
{
    ClearFields();
    QFile file;
    if (!OpenForRead(file, path, true))
        return false;
    Layout layout;
    ReadLayout(file, layout, false);
    TakeStreamInfo(layout, file.size());
    if (layout.commentIndex >= 0)
        ReadComments(layout.commentData);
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

bool TFLACfile::StoreEdits(const QString &path, const QList<VorbisFieldEdit> &edits)
{
    return WriteComment(path, [&](const Layout &layout, QByteArray *comment, int *written) {
        VorbisCommentData old;
        if (layout.commentIndex >= 0) {
            old = ParseVorbisComments(layout.commentData, 0);
            if (!old.complete)
                return false;
        }
        const QList<QByteArray> fields = ApplyVorbisEdits(old.fields, edits);
        *written = int(fields.size());
        *comment = BuildVorbisComments(
            old.vendor.isEmpty() ? QByteArray(kDefaultVendor) : old.vendor, fields);
        return true;
    });
}

template<typename Build> bool TFLACfile::WriteComment(const QString &path, Build build)
{
    m_lastWay = WriteWay::Refused;
    QFile file;
    if (!OpenForRead(file, path, true))
        return false;
    Layout layout;
    if (!ReadLayout(file, layout, true) || layout.badType || layout.cutShort)
        return false;
    {
        // The stream data must describe a valid file too.
        TFLACfile probe;
        probe.TakeStreamInfo(layout, file.size());
        if (!probe.IsValid())
            return false;
    }
    int written = 0;
    QByteArray comment;
    if (!build(layout, &comment, &written) || comment.size() > kMaxBlock)
        return false;
    const qint64 oldLength = layout.commentIndex >= 0 ? layout.commentLength : 0;
    const qint64 newLength = comment.size();
    const qint64 grow = newLength - oldLength;
    const qint64 metaStart = layout.streamStart + 42;

    QByteArray keptBlocks;
    for (const Block &block : layout.kept) {
        if (block.padding)
            continue;
        QByteArray header = block.header;
        header[0] = char(uchar(header[0]) & 0x7F);
        keptBlocks += header + block.data;
    }
    const QByteArray commentBlock = BlockHeader(kVorbisComment, newLength) + comment;

    bool done = false;
    if (layout.commentIndex >= 0 && grow < layout.padLength) {
        if (!ResetToArchiveOnly(path))
            return false;
        const qint64 simplePad = layout.padLength - grow;
        if (layout.padIndex == layout.commentIndex + 1 && !layout.morePadding
            && simplePad <= kMaxBlock) {
            QByteArray bytes = commentBlock
                + BlockHeader(kPadding | (layout.padLast ? 0x80 : 0), simplePad);
            if (simplePad != layout.padLength)
                bytes += QByteArray(simplePad, '\0');
            file.close();
            if (!OverwriteInPlace(path, layout.commentPos - 4, bytes))
                return false;
            m_lastWay = WriteWay::Simple;
            done = true;
        } else {
            // Everything between STREAMINFO and the audio is laid out anew in
            // the same room; the padding takes up what is left.
            const qint64 room = layout.scanEnd - metaStart;
            const qint64 pad = room - keptBlocks.size() - commentBlock.size() - 4;
            if (pad >= 0 && pad <= kMaxBlock) {
                const QByteArray bytes = keptBlocks + commentBlock
                    + BlockHeader(0x80 | kPadding, pad) + QByteArray(pad, '\0');
                file.close();
                if (!OverwriteInPlace(path, metaStart, bytes))
                    return false;
                m_lastWay = WriteWay::Rearranged;
                done = true;
            }
        }
    }
    if (!done) {
        if (!ResetToArchiveOnly(path))
            return false;
        QByteArray front;
        if (!ReadAt(file, 0, metaStart, front))
            return false;
        front[int(layout.streamStart) + 4] = char(uchar(front[int(layout.streamStart) + 4]) & 0x7F);
        // Everything from STREAMINFO's block header up to the audio is laid
        // out anew; what comes before "fLaC" and the audio stay.
        const qint64 from = layout.streamStart + 4;
        file.close();
        if (!SpliceFile(path,
                        {{from, layout.scanEnd - from,
                          front.mid(from) + keptBlocks + commentBlock
                              + BlockHeader(0x80 | kPadding, kRewritePadding)
                              + QByteArray(kRewritePadding, '\0')}}))
            return false;
        m_lastWay = WriteWay::Rewrite;
    }
    m_exists = written > 0;
    return true;
}

} // namespace cq
