/*
 * Reads an Ogg Vorbis file's identification header, comment header and last page, and rewrites its
 * comment header. LoadTag fills the stream parameters and the shown fields. StoreTag and
 * StoreEdits both go through WriteComments. It reads the headers again from the file, builds the
 * new comment packet, lays it and the setup header out on pages anew, and hands only the changed
 * byte ranges to SpliceFile. Shown fields are cut to kReadLimit bytes, while m_rawFields keeps
 * every field whole for HasValue.
 */
#include "tags/TOggVorbis.h"

#include "platform/FileAttributes.h"
#include "tags/ByteReader.h"
#include "tags/OggPage.h"
#include "tags/OggPagination.h"
#include "tags/OggStreamTail.h"
#include "tags/OggVorbisHeaders.h"
#include "tags/StreamIO.h"
#include "tags/TagFile.h"
#include "tags/TagText.h"
#include "tags/TagWriteNote.h"

#include <QFile>

namespace cq {

namespace {

// Cuts each item before trimming, so a longer value shows cut short.
constexpr int kReadLimit = 250; // bytes of an item used when reading
const QByteArray kCommentMagic("\x03vorbis", 7);

// Same order as the values array in StoreTag, which pairs the two by index. An old field of any of
// these names is dropped whenever the tag is stored.
const char *const kWrittenNames[] = {"TITLE", "ARTIST", "ALBUM",  "TRACKNUMBER",
                                     "DATE",  "GENRE",  "COMMENT"};

// A whole number with an optional sign; 0 when the text is not one.
int WholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // "12" gives 12, while "x" and "99999999999" (past int) give 0.
    return ok && value >= INT_MIN && value <= INT_MAX ? int(value) : 0;
}

// The splice that turns oldBytes at pos into newBytes, without the bytes
// both begin and end with: the run's journal keeps only what changes.
FileSplice SmallestSplice(qint64 pos, const QByteArray &oldBytes, const QByteArray &newBytes)
{
    const qsizetype shorter = qMin(oldBytes.size(), newBytes.size());
    qsizetype head = 0;
    // Common prefix first, then a common suffix limited to what the prefix leaves of the shorter
    // array, so the two never overlap. Old "abcXdef" and new "abcYYdef" give head 3 and tail 3, so
    // the splice replaces 1 byte at pos + 3 with "YY".
    while (head < shorter && oldBytes[head] == newBytes[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head
           && oldBytes[oldBytes.size() - 1 - tail] == newBytes[newBytes.size() - 1 - tail])
        ++tail;
    return {pos + head, oldBytes.size() - head - tail,
            newBytes.mid(head, newBytes.size() - head - tail)};
}

} // namespace

void TOggVorbis::ClearFields()
{
    *this = TOggVorbis();
}

void TOggVorbis::ReadFields(const VorbisCommentData &comments)
{
    m_rawFields = comments.fields;
    QString performer, description;
    QList<QByteArray> items;
    // The vendor string goes through the same loop. Any item that does not split into name and
    // value sets m_vendor, but only while m_vendor is still empty.
    items.append(comments.vendor);
    items += comments.fields;
    for (const QByteArray &raw : items) {
        const QByteArray item = TrimBytes(raw.left(kReadLimit));
        QByteArray name, value;
        if (!SplitVorbisField(item, &name, &value)) {
            if (m_vendor.isEmpty())
                m_vendor = DecodeUtf8Prefix(item);
            continue;
        }
        QString *target = nullptr;
        // A later field of a name overwrites an earlier one, so the last TITLE read is shown.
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
            m_track = qMax(0, WholeNumber(text.section(QLatin1Char('/'), 0, 0)));
    }
    // PERFORMER and DESCRIPTION stand in only when ARTIST or COMMENT left nothing.
    if (m_artist.isEmpty())
        m_artist = performer;
    if (m_comment.isEmpty())
        m_comment = description;
}

bool TOggVorbis::LoadTag(const QString &path)
{
    ClearFields();
    QFile file;
    if (!OpenForRead(file, path, true))
        return false;
    m_fileSize = file.size();
    m_id3v2Size = LeadingId3v2Size(file);
    OggVorbisHeaders headers;
    if (!ReadOggVorbisHeaders(file, m_id3v2Size, headers))
        return false;
    ByteReader ident(headers.identification);
    // Identification header layout: packet type and "vorbis" take 7 bytes and the version 4, then
    // channels at 11, sample rate at 12 and the nominal bit rate at 20.
    m_channels = ident.U8(11);
    m_sampleRate = int(ident.LeU32(12));
    // Read as signed, so an unset or negative nominal rate ends at 0 or below. IsValid rejects
    // that, and Duration's estimate skips it.
    m_bitRateNominal = qint32(ident.LeU32(20)) / 1000;
    if (headers.comment.startsWith(kCommentMagic))
        ReadFields(ParseVorbisComments(headers.comment, kCommentMagic.size()));
    OggPageHeader last;
    // Keeps only the low 32 bits of the granule position. Without a readable last page, m_samples
    // stays 0 and Duration estimates from the bit rate.
    if (ReadLastOggPageHeader(file, m_fileSize, last))
        m_samples = qint64(last.granule & 0xFFFFFFFFu);
    return true;
}

bool TOggVorbis::IsValid() const
{
    // Only mono, stereo or six channels pass.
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
    // The emptied values write no fields, and StoreTag drops old fields of those seven names, so
    // they leave the file while every other field stays.
    return StoreTag(path);
}

bool TOggVorbis::StoreTag(const QString &path)
{
    // build receives the old fields and returns the whole new list.
    return WriteComments(path, [this](const QList<QByteArray> &old) {
        QList<QByteArray> fields;
        const QString values[] = {
            m_title, m_artist, m_album,  m_track > 0 ? QString::number(m_track) : QString(),
            m_date,  m_genre,  m_comment};
        // A value blank after trimming writes nothing, and track 0 counts as blank. The written
        // fields come first, in kWrittenNames order.
        for (int i = 0; i < 7; ++i) {
            const QString value = TrimText(values[i]);
            if (!value.isEmpty())
                fields.append(MakeVorbisField(kWrittenNames[i], value));
        }
        for (const QByteArray &field : old) {
            QByteArray name, value;
            bool written = false;
            // Names are matched byte for byte with case. A field that does not split into name and
            // value is always kept.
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
    // Looks at every stored field, so a repeated name counts as soon as any one of its values is
    // not blank.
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
    // Each refusal notes its reason and returns false before anything is written.
    auto refuse = [](const QString &why) {
        NoteTagWriteFailure(why);
        return false;
    };
    // A read-only file is not replaced (the attribute is the user's word).
    FileAttributes attributes;
    if (!ReadFileAttributes(path, &attributes))
        return refuse(QStringLiteral("file not found"));
    if (attributes.readOnly)
        return refuse(QStringLiteral("permission denied: the file is read-only"));
    QFile file;
    if (!OpenForRead(file, path, true))
        return refuse(QStringLiteral("permission denied: the file cannot be read"));
    OggVorbisHeaders headers;
    // The headers are read again here rather than taken from LoadTag, so the write works on the
    // file as it is now.
    if (!ReadOggVorbisHeaders(file, LeadingId3v2Size(file), headers, true))
        return refuse(QStringLiteral("not an Ogg Vorbis file"));
    if (!headers.refusal.isEmpty())
        return refuse(headers.refusal);
    const VorbisCommentData comments = ParseVorbisComments(headers.comment, kCommentMagic.size());
    // A comment list cut short would lose its tail in the rewrite, so it is refused.
    if (!comments.complete)
        return refuse(QStringLiteral("damaged Ogg Vorbis headers: the comment list is cut short"));

    // Bytes of the old packet behind its last field (the framing byte) stay.
    const QByteArray comment = kCommentMagic
        + BuildVorbisComments(comments.vendor, build(comments.fields))
        + headers.comment.mid(comments.end);
    if (comment.size() > kMaxOggHeaderPacket)
        return refuse(QStringLiteral("unsupported Ogg Vorbis layout: a header larger than 64 MiB"));
    // The header pages after the first, laid out anew; the setup header
    // ends the last of them, as it did.
    int pageCount = 0;
    // Pages carry the stream's serial and continue the sequence numbers of the first header page.
    // pageCount returns how many pages the two packets now take.
    const QByteArray pages = PaginateOggPackets({comment, headers.setup}, headers.firstPage.serial,
                                                headers.firstHeaderSequence, 0, &pageCount);
    QByteArray oldPages;
    if (!ReadAt(file, headers.headerPagesPos, headers.headerPagesEnd - headers.headerPagesPos,
                oldPages))
        return refuse(QStringLiteral("the file cannot be read"));
    // Only the differing middle of the header pages is spliced, so a title changed to one of equal
    // length touches just those bytes.
    QList<FileSplice> splices {SmallestSplice(headers.headerPagesPos, oldPages, pages)};
    QString refusal;
    // The difference between the new and old header page counts tells the tail scan how far the
    // following pages move. It adds its own splices, or gives the refusal that is noted.
    if (!ScanOggStreamTail(file, headers.headerPagesEnd, headers.firstPage.serial,
                           pageCount - headers.headerPageCount, &splices, &refusal))
        return refuse(refusal);
    // The read handle is closed before SpliceFile writes to the same path.
    file.close();
    return SpliceFile(path, splices) || refuse(QStringLiteral("the file could not be written"));
}

} // namespace cq
