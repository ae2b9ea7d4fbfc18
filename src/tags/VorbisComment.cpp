/*
 * Reads and writes the Vorbis comment list as raw byte fields, decodes UTF-8 only up to its first
 * bad sequence, and rewrites fields by name. ParseVorbisComments takes the vendor and then each
 * length-prefixed field, moving end forward only after a whole item, so a caller knows how far the
 * valid data reaches. BuildVorbisComments writes that same layout back. ApplyVorbisEdits matches
 * names through SplitVorbisField and builds each replacement with MakeVorbisField.
 */
#include "tags/VorbisComment.h"

#include "tags/ByteReader.h"
#include "tags/StreamIO.h"
#include "tags/TagText.h"

namespace cq {

VorbisCommentData ParseVorbisComments(const QByteArray &data, qsizetype pos)
{
    VorbisCommentData out;
    const qsizetype size = data.size();
    ByteReader in(data);
    auto item = [&](QByteArray &bytes) {
        if (!in.Has(pos, 4))
            return false;
        const quint32 length = in.LeU32(pos);
        // Has already checked that 4 bytes are present, so size - pos - 4 is not negative. The
        // 64-bit comparison keeps a huge length from wrapping: size 10, pos 2 and length 5 gives 5
        // > 4, so the item fails.
        if (quint64(length) > quint64(size - pos - 4))
            return false;
        bytes = data.mid(pos + 4, length);
        pos += 4 + qsizetype(length);
        return true;
    };
    // If the vendor does not fit, end stays at the starting pos.
    out.end = pos;
    if (!item(out.vendor))
        return out;
    out.end = pos;
    if (!in.Has(pos, 4))
        return out;
    const quint32 count = in.LeU32(pos);
    pos += 4;
    out.end = pos;
    // count is taken from the file as is; a huge count stops at the first field that does not fit.
    for (quint32 i = 0; i < count; ++i) {
        QByteArray field;
        if (!item(field))
            return out;
        out.fields.append(field);
        out.end = pos;
    }
    out.complete = true;
    return out;
}

QByteArray BuildVorbisComments(const QByteArray &vendor, const QList<QByteArray> &fields)
{
    QByteArray out = LeBytes32(quint32(vendor.size())) + vendor + LeBytes32(quint32(fields.size()));
    for (const QByteArray &field : fields)
        out += LeBytes32(quint32(field.size())) + field;
    return out;
}

QString DecodeUtf8Prefix(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const uchar lead = uchar(bytes[i]);
        if (lead < 0x80) {
            out.append(QChar(lead));
            ++i;
            continue;
        }
        int more;
        char32_t code;
        if (lead >= 0xC0 && lead < 0xE0) {
            more = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            more = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead < 0xF8) {
            more = 3;
            code = lead & 0x07;
        } else {
            break;
        }
        // size - i - 1 bytes follow the lead byte. For example, lead 0xE2 with only one byte after
        // it ends the decoding.
        if (size - i - 1 < more)
            break;
        bool ok = true;
        for (int k = 1; k <= more; ++k) {
            const uchar next = uchar(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Values above U+10FFFF and surrogate code points end the decoding like a bad byte.
        if (!ok || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
            break;
        out.append(QString::fromUcs4(&code, 1));
        i += 1 + more;
    }
    return out;
}

bool SplitVorbisField(const QByteArray &field, QByteArray *name, QByteArray *value)
{
    const qsizetype eq = field.indexOf('=');
    if (eq < 0)
        return false;
    *name = UpperAscii(field.left(eq));
    *value = field.mid(eq + 1);
    return true;
}

QByteArray MakeVorbisField(const QByteArray &name, const QString &value)
{
    return name + '=' + value.toUtf8();
}

QList<QByteArray> ApplyVorbisEdits(const QList<QByteArray> &fields,
                                   const QList<VorbisFieldEdit> &edits)
{
    QList<QByteArray> out = fields;
    for (const VorbisFieldEdit &edit : edits) {
        // first keeps the index of the earliest match. Removing an item shifts the later ones
        // down, so i advances only past kept fields.
        qsizetype first = -1;
        for (qsizetype i = 0; i < out.size();) {
            QByteArray name, value;
            if (SplitVorbisField(out.at(i), &name, &value) && name == edit.name) {
                if (first < 0)
                    first = i;
                out.removeAt(i);
            } else {
                ++i;
            }
        }
        // An empty value leaves the matches removed and adds nothing.
        if (edit.value.isEmpty())
            continue;
        const QByteArray field = MakeVorbisField(edit.name, edit.value);
        if (first < 0)
            out.append(field);
        else
            out.insert(first, field);
    }
    return out;
}

} // namespace cq
