#pragma once
// The APEv2 tag at the end of a file: [header] items footer [ID3v1 tag].
// Items are kept as bytes; values of an APEv2 tag are UTF-8, converted by the
// caller. Only a tag located by its footer at the end of the file is seen.

#include <QByteArray>
#include <QList>
#include <QString>

namespace cq {

struct TAPEItem
{
    QByteArray name; // trimmed
    // The value as read for display: its first 250 bytes, trimmed. For an
    // item appended by the program, the value as given.
    QByteArray value;
    // The value and item flags exactly as stored; what is written back.
    QByteArray stored;
    quint32 flags = 0;
};

class TAPETag
{
public:
    void ClearFields();
    // True when the end of the file could be read, whether or not it holds a
    // tag; the items read before a damaged one are kept.
    bool LoadTag(const QString &path);
    // Removes the tag and keeps an ID3v1 tag that follows it. False when the
    // end of the file cannot be read or the file cannot be changed (a
    // read-only file is not made writable); a file without a tag is left as
    // it is.
    bool StripTag(const QString &path);
    // Replaces the file's tag (or adds one at the very end) with the item list.
    // A kept ID3v1 tag follows the new tag. The result is that of reading the
    // file's end, and false when the file cannot be written.
    bool StoreTag(const QString &path);

    // First item whose name equals name when both are upper-cased (ASCII
    // letters only); the empty value when there is none.
    QByteArray ItemValue(const QByteArray &name) const;
    const TAPEItem *FindItem(const QByteArray &name) const;
    void AppendItem(const QByteArray &name, const QByteArray &value);
    // Appends an item as it was read: its whole stored value and flags.
    void AppendStoredItem(const TAPEItem &item);
    // Appends, in their order, the items of old whose names are not in the
    // list yet (binary cover art, replay gain and the like survive a rewrite).
    void CarryOverItems(const QList<TAPEItem> &old);

    bool Exists() const { return m_exists; }
    // Whether the items read are the whole tag: as many as its footer says,
    // filling it up to the footer. A tag read in part cannot be written back
    // without losing what was not read.
    bool Complete() const { return !m_exists || m_complete; }
    int Version() const { return m_version; }
    qint64 TagSize() const { return m_tagSize; }
    // Bytes the tag takes at the end of the file, header included.
    qint64 TagSizeWithHeader() const;
    // 128 when an ID3v1 tag follows the tag (or ends a file without tag).
    qint64 DataShift() const { return m_dataShift; }
    const QList<TAPEItem> &Items() const { return m_items; }

private:
    QByteArray BuildTag() const;

    bool m_exists = false;
    bool m_complete = false;
    int m_version = 0;
    qint64 m_tagSize = 0;
    quint32 m_flags = 0;
    qint64 m_dataShift = 0;
    QList<TAPEItem> m_items;
};

} // namespace cq
