#include "tags/TAPETag.h"

#include "tags/ByteReader.h"
#include "tags/StreamIO.h"
#include "tags/TagFile.h"
#include "tags/TagText.h"

#include <QFile>
#include <QFileInfo>

namespace cq {

namespace {

constexpr qint64 kFooterSize = 32;
constexpr qint64 kID3v1Size = 128;
constexpr int kShownValueBytes = 250;
constexpr quint32 kHasHeader = 0x80000000u;
constexpr quint32 kIsHeader = 0x20000000u;
const QByteArray kPreamble = QByteArrayLiteral("APETAGEX");

struct Footer
{
    qint64 fileSize = 0;
    qint64 shift = 0; // 128 when an ID3v1 tag ends the file
    QByteArray id3v1; // that tag's bytes
    bool valid = false;
    quint32 version = 0;
    qint64 tagSize = 0;
    quint32 itemCount = 0;
    quint32 flags = 0;

    qint64 ItemsStart() const { return fileSize - shift - tagSize; }
    qint64 SizeWithHeader() const { return tagSize + ((flags & kHasHeader) ? kFooterSize : 0); }
    // Where the tag begins, header included; -1 when the footer's size
    // cannot be right, so that the tag cannot be cut away safely.
    qint64 TagStart() const
    {
        const qint64 start = fileSize - shift - SizeWithHeader();
        return (tagSize < kFooterSize || start < 0) ? -1 : start;
    }
};

// False when the file cannot be opened, has no room for a footer in front of
// position 0, or its footer bytes cannot be read.
bool ReadFooter(QFile &file, Footer &footer)
{
    footer = Footer();
    footer.fileSize = file.size();
    QByteArray bytes;
    // A footer at the very end wins: the "TAG" 128 bytes before the end may
    // then be the inside of this tag's own header ("APETAGEX" of a 131-byte
    // tag), not an ID3v1 tag.
    const bool footerAtEnd = footer.fileSize > kFooterSize
        && ReadAt(file, footer.fileSize - kFooterSize, kFooterSize, bytes)
        && bytes.startsWith(kPreamble);
    if (!footerAtEnd && footer.fileSize >= kID3v1Size + 1
        && ReadAt(file, footer.fileSize - kID3v1Size, kID3v1Size, bytes)
        && bytes.startsWith("TAG")) {
        footer.shift = kID3v1Size;
        footer.id3v1 = bytes;
    }
    const qint64 pos = footer.fileSize - footer.shift - kFooterSize;
    if (pos <= 0 || !ReadAt(file, pos, kFooterSize, bytes))
        return false;
    if (!bytes.startsWith(kPreamble))
        return true;
    footer.valid = true;
    ByteReader in(bytes);
    footer.version = in.LeU32(8);
    footer.tagSize = in.LeU32(12);
    footer.itemCount = in.LeU32(16);
    footer.flags = in.LeU32(20);
    return true;
}

bool ReadFooter(const QString &path, Footer &footer)
{
    QFile file;
    footer = Footer();
    return OpenForRead(file, path, true) && ReadFooter(file, footer);
}

// Items from data, which runs from the first item to the end of the file;
// *end is where the last item read ends.
QList<TAPEItem> ParseItems(const QByteArray &data, quint32 count, qint64 *end)
{
    QList<TAPEItem> items;
    ByteReader in(data);
    qint64 pos = 0;
    for (quint32 i = 0; i < count; ++i) {
        if (!in.Has(pos, 8))
            break;
        const qint64 length = in.LeU32(pos);
        TAPEItem item;
        item.flags = in.LeU32(pos + 4);
        pos += 8;
        const qint64 zero = data.indexOf('\0', pos);
        if (zero < 0)
            break;
        item.name = TrimBytes(data.mid(pos, zero - pos));
        pos = zero + 1;
        item.stored = data.mid(pos, length);
        item.value = TrimBytes(item.stored.left(kShownValueBytes));
        items.append(item);
        pos += length;
    }
    *end = pos;
    return items;
}

} // namespace

void TAPETag::ClearFields()
{
    *this = TAPETag();
}

qint64 TAPETag::TagSizeWithHeader() const
{
    if (!m_exists)
        return 0;
    return m_tagSize + ((m_flags & kHasHeader) ? kFooterSize : 0);
}

bool TAPETag::LoadTag(const QString &path)
{
    ClearFields();
    QFile file;
    Footer footer;
    if (!OpenForRead(file, path, true))
        return false;
    const bool ok = ReadFooter(file, footer);
    m_dataShift = footer.shift;
    if (!ok || !footer.valid)
        return ok;
    m_exists = true;
    m_version = int(footer.version);
    m_tagSize = footer.tagSize;
    m_flags = footer.flags;
    QByteArray data;
    const qint64 start = footer.ItemsStart();
    qint64 end = -1;
    if (start >= 0 && ReadAt(file, start, footer.fileSize - start, data))
        m_items = ParseItems(data, footer.itemCount, &end);
    // Every announced item read, and they fill the tag up to its footer.
    m_complete = quint32(m_items.size()) == footer.itemCount && end == footer.tagSize - kFooterSize;
    return true;
}

bool TAPETag::StripTag(const QString &path)
{
    Footer footer;
    if (!ReadFooter(path, footer))
        return false;
    if (!footer.valid)
        return true;
    const qint64 start = footer.TagStart();
    if (start < 0)
        return false;
    return ReplaceFileContent(path, QByteArray(), 0, start, footer.id3v1, false);
}

bool TAPETag::StoreTag(const QString &path)
{
    Footer footer;
    const bool ok = ReadFooter(path, footer);
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // Without a tag (or when the end could not be read) the new tag is added
    // at the very end, behind an ID3v1 tag if there is one.
    QByteArray tail = BuildTag();
    qint64 keep = info.size();
    if (ok && footer.valid) {
        keep = footer.TagStart();
        if (keep < 0)
            return false;
        tail += footer.id3v1;
    }
    return ReplaceFileContent(path, QByteArray(), 0, keep, tail, false) && ok;
}

QByteArray TAPETag::BuildTag() const
{
    QByteArray items;
    for (const TAPEItem &item : m_items) {
        items += LeBytes32(quint32(item.stored.size())) + LeBytes32(item.flags) + item.name + '\0'
            + item.stored;
    }
    const quint32 tagSize = quint32(items.size() + kFooterSize);
    auto frame = [&](quint32 flags) {
        return kPreamble + LeBytes32(2000) + LeBytes32(tagSize) + LeBytes32(quint32(m_items.size()))
            + LeBytes32(flags) + QByteArray(8, '\0');
    };
    return frame(kHasHeader | kIsHeader) + items + frame(kHasHeader);
}

const TAPEItem *TAPETag::FindItem(const QByteArray &name) const
{
    const QByteArray wanted = UpperAscii(name);
    for (const TAPEItem &item : m_items) {
        if (UpperAscii(item.name) == wanted)
            return &item;
    }
    return nullptr;
}

QByteArray TAPETag::ItemValue(const QByteArray &name) const
{
    const TAPEItem *item = FindItem(name);
    return item ? item->value : QByteArray();
}

void TAPETag::AppendItem(const QByteArray &name, const QByteArray &value)
{
    m_items.append(TAPEItem {name, value, value, 0});
}

void TAPETag::AppendStoredItem(const TAPEItem &item)
{
    m_items.append(item);
}

void TAPETag::CarryOverItems(const QList<TAPEItem> &old)
{
    const qsizetype written = m_items.size();
    for (const TAPEItem &item : old) {
        const QByteArray name = UpperAscii(item.name);
        bool present = false;
        for (qsizetype i = 0; i < written && !present; ++i)
            present = UpperAscii(m_items.at(i).name) == name;
        if (!present)
            m_items.append(item);
    }
}

} // namespace cq
