#include "tags/TOggVorbis.h"

#include "platform/FileAttributes.h"
#include "tags/ByteReader.h"
#include "tags/StreamIO.h"
#include "tags/TagFile.h"
#include "tags/TagText.h"

#include <QFile>

namespace cq {

namespace {

constexpr int kReadLimit = 250;         // bytes of an item used when reading
constexpr qint64 kMaxPacket = 64 << 20; // a comment packet larger than this is not read

const char *const kWrittenNames[] = {"TITLE", "ARTIST", "ALBUM",  "TRACKNUMBER",
                                     "DATE",  "GENRE",  "COMMENT"};

// A whole number with an optional sign; 0 when the text is not one.
int WholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok && value >= INT_MIN && value <= INT_MAX ? int(value) : 0;
}

} // namespace

void TOggVorbis::ClearFields()
{
    *this = TOggVorbis();
}

bool TOggVorbis::ReadLayout(QFile &file, Layout &layout, bool withParameters)
{
    layout.fileSize = file.size();
    layout.streamStart = LeadingId3v2Size(file);
    if (!ReadOggPageHeader(file, layout.streamStart, layout.first))
        return false;
    QByteArray ident;
    const qint64 identPos = layout.streamStart + layout.first.HeaderSize();
    if (!ReadAt(file, identPos, 30, ident) || !ident.startsWith("\x01vorbis"))
        return false;
    layout.vorbis = true;
    if (withParameters) {
        ByteReader in(ident);
        m_channels = in.U8(11);
        m_sampleRate = int(in.LeU32(12));
        m_bitRateNominal = qint32(in.LeU32(20)) / 1000;
    }
    // The identification header fills the first page alone.
    layout.secondPagePos = identPos + layout.first.DataSize();
    if (!ReadOggPageHeader(file, layout.secondPagePos, layout.second))
        return true;
    const qint64 dataPos = layout.secondPagePos + layout.second.HeaderSize();
    QByteArray magic;
    if (!ReadAt(file, dataPos, 7, magic) || magic != QByteArray("\x03vorbis", 7))
        return true;
    layout.hasComments = true;

    // Gather the packet, following it over further pages when it does not end
    // on the second one.
    qint64 pagePos = layout.secondPagePos;
    OggPageHeader page = layout.second;
    qint64 size = 0;
    for (int pageNo = 0;; ++pageNo) {
        const qint64 segPos = pagePos + page.HeaderSize();
        qint64 take = 0;
        int ended = -1;
        for (int i = 0; i < page.lacing.size(); ++i) {
            take += uchar(page.lacing[i]);
            if (uchar(page.lacing[i]) < 255) {
                ended = i;
                break;
            }
        }
        QByteArray part;
        if (size + take > kMaxPacket || !ReadAt(file, segPos, take, part))
            break;
        layout.packet += part;
        size += take;
        if (ended >= 0) {
            if (pageNo == 0) {
                layout.packetInSecondPage = true;
                layout.packetLastLacing = ended;
            }
            break;
        }
        const qint64 next = segPos + page.DataSize();
        OggPageHeader nextPage;
        if (!ReadOggPageHeader(file, next, nextPage) || !(nextPage.flags & 1)
            || nextPage.serial != page.serial)
            break;
        pagePos = next;
        page = nextPage;
    }
    layout.comments = ParseVorbisComments(layout.packet, 7);
    return true;
}

void TOggVorbis::ReadFields(const Layout &layout)
{
    m_rawFields = layout.comments.fields;
    QString performer, description;
    QList<QByteArray> items;
    items.append(layout.comments.vendor);
    items += layout.comments.fields;
    for (const QByteArray &raw : items) {
        const QByteArray item = TrimBytes(raw.left(kReadLimit));
        QByteArray name, value;
        if (!SplitVorbisField(item, &name, &value)) {
            if (m_vendor.isEmpty())
                m_vendor = DecodeUtf8Prefix(item);
            continue;
        }
        QString *target = nullptr;
        if (name == "TITLE")
            target = &m_title;
        else if (name == "ARTIST")
            target = &m_artist;
        else if (name == "ALBUM")
            target = &m_album;
        else if (name == "DATE")
            target = &m_date;
        else if (name == "GENRE")
            target = &m_genre;
        else if (name == "COMMENT")
            target = &m_comment;
        else if (name == "PERFORMER")
            target = &performer;
        else if (name == "DESCRIPTION")
            target = &description;
        const QString text = DecodeUtf8Prefix(TrimBytes(value));
        if (target)
            *target = text;
        else if (name == "TRACKNUMBER")
            m_track = WholeNumber(text.section(QLatin1Char('/'), 0, 0)) & 0xFF;
    }
    if (m_artist.isEmpty())
        m_artist = performer;
    if (m_comment.isEmpty())
        m_comment = description;
}

qint64 TOggVorbis::LastGranule(QFile &file, qint64 fileSize) const
{
    // Looks for the last "OggS" among the 50 x 241 positions before the last
    // 10 bytes, nearest to the end first; the stretch is read in one go.
    constexpr qint64 kSpan = 50 * 241 + 10;
    const qint64 start = qMax<qint64>(0, fileSize - kSpan);
    QByteArray tail;
    if (!ReadAt(file, start, fileSize - start, tail))
        return 0;
    for (qsizetype at = tail.size() - 10; at >= 0; --at) {
        at = tail.lastIndexOf("OggS", at);
        if (at < 0)
            break;
        OggPageHeader page;
        if (ReadOggPageHeader(file, start + at, page))
            return qint64(page.granule & 0xFFFFFFFFu);
    }
    return 0;
}

bool TOggVorbis::LoadTag(const QString &path)
{
    ClearFields();
    QFile file;
    if (!OpenForRead(file, path, true))
        return false;
    Layout layout;
    const bool ok = ReadLayout(file, layout, true);
    m_fileSize = layout.fileSize;
    m_id3v2Size = layout.streamStart;
    if (!ok)
        return false;
    if (layout.hasComments)
        ReadFields(layout);
    m_samples = LastGranule(file, m_fileSize);
    return true;
}

bool TOggVorbis::IsValid() const
{
    return (m_channels == 1 || m_channels == 2 || m_channels == 6) && m_sampleRate > 0
        && Duration() > 0.1 && m_bitRateNominal > 0;
}

double TOggVorbis::Duration() const
{
    if (m_samples > 0)
        return m_sampleRate > 0 ? double(m_samples) / m_sampleRate : 0.0;
    if (m_bitRateNominal > 0 && m_channels > 0)
        return double(m_fileSize - m_id3v2Size) / m_bitRateNominal / m_channels / 125.0 * 2.0;
    return 0.0;
}

bool TOggVorbis::ClearTag(const QString &path)
{
    m_title.clear();
    m_artist.clear();
    m_album.clear();
    m_track = 0;
    m_date.clear();
    m_genre.clear();
    m_comment.clear();
    return StoreTag(path);
}

bool TOggVorbis::StoreTag(const QString &path)
{
    return WriteComments(path, [this](const QList<QByteArray> &old) {
        QList<QByteArray> fields;
        const QString values[] = {
            m_title, m_artist, m_album,  m_track > 0 ? QString::number(m_track) : QString(),
            m_date,  m_genre,  m_comment};
        for (int i = 0; i < 7; ++i) {
            const QString value = TrimText(values[i]);
            if (!value.isEmpty())
                fields.append(MakeVorbisField(kWrittenNames[i], value));
        }
        for (const QByteArray &field : old) {
            QByteArray name, value;
            bool written = false;
            if (SplitVorbisField(field, &name, &value)) {
                for (const char *w : kWrittenNames)
                    written = written || name == w;
            }
            if (!written)
                fields.append(field);
        }
        return fields;
    });
}

bool TOggVorbis::StoreEdits(const QString &path, const QList<VorbisFieldEdit> &edits)
{
    return WriteComments(
        path, [&edits](const QList<QByteArray> &old) { return ApplyVorbisEdits(old, edits); });
}

bool TOggVorbis::HasValue(const QByteArray &name) const
{
    for (const QByteArray &field : m_rawFields) {
        QByteArray fieldName, value;
        if (SplitVorbisField(field, &fieldName, &value) && fieldName == name
            && !TrimBytes(value).isEmpty())
            return true;
    }
    return false;
}

template<typename Build> bool TOggVorbis::WriteComments(const QString &path, Build build)
{
    // A read-only file is not replaced (the attribute is the user's word).
    FileAttributes attributes;
    if (!ReadFileAttributes(path, &attributes) || attributes.readOnly)
        return false;
    QFile file;
    if (!OpenForRead(file, path, true))
        return false;
    Layout layout;
    if (!ReadLayout(file, layout, false) || !layout.hasComments)
        return false;
    // Only a comment packet that begins and ends on the second page is
    // rebuilt; anything else would need the later pages renumbered.
    const OggPageHeader &old = layout.second;
    if ((old.flags & 1) || !layout.packetInSecondPage || !layout.comments.complete)
        return false;

    const QList<QByteArray> fields = build(layout.comments.fields);
    const QByteArray comment = QByteArray("\x03vorbis", 7)
        + BuildVorbisComments(layout.comments.vendor, fields);

    // Bytes of the old packet behind its last field (the framing byte) stay.
    const qint64 packetStart = layout.secondPagePos + old.HeaderSize();
    const qint64 tagEnd = packetStart + layout.comments.end;
    const qint64 trailing = layout.packet.size() - layout.comments.end;
    const qint64 packetSize = comment.size() + trailing;
    const int P = layout.packetLastLacing;
    const qint64 full = packetSize / 255;
    if (full + 1 + (old.lacing.size() - P - 1) > 255)
        return false;
    OggPageHeader page = old;
    page.lacing = QByteArray(int(full), char(0xFF));
    page.lacing += char(packetSize % 255);
    page.lacing += old.lacing.mid(P + 1);

    const qint64 pageEnd = packetStart + old.DataSize();
    QByteArray restOfPage;
    if (!ReadAt(file, tagEnd, pageEnd - tagEnd, restOfPage))
        return false;
    const QByteArray pageData = comment + restOfPage;
    const QByteArray header = page.Serialise(OggPageChecksum(page.Serialise(0), pageData));

    // The second page is replaced as a whole; the pages around it stay.
    file.close();
    return SpliceFile(path,
                      {{layout.secondPagePos, pageEnd - layout.secondPagePos, header + pageData}});
}

} // namespace cq
