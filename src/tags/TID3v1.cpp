#include "tags/TID3v1.h"

#include "platform/Codec1251.h"
#include "tags/ID3Genres.h"
#include "tags/TagFile.h"
#include "tags/TagText.h"

#include <QFile>

namespace cq {

namespace {

constexpr qint64 kTagSize = 128;
constexpr qint64 kLyricsEndSize = 15; // 6 size digits + "LYRICS200"
const QByteArray kLyricsBegin = QByteArrayLiteral("LYRICSBEGIN");
const QByteArray kLyricsEnd = QByteArrayLiteral("LYRICS200");

// What stands at the end of a file: the ID3v1 tag and the Lyrics3 block.
struct Tail
{
    qint64 fileSize = 0;
    QByteArray tag;         // the 128 tag bytes when there is a tag
    qint64 lyricsSize = 0;  // stored block size when a block was found
    QByteArray lyricsBlock; // from "LYRICSBEGIN" to the last field, when asked for

    bool HasTag() const { return !tag.isEmpty(); }
    qint64 TagsSize() const
    {
        return (HasTag() ? kTagSize : 0) + (lyricsSize > 0 ? lyricsSize + kLyricsEndSize : 0);
    }
};

// False when the file cannot be opened or its end cannot be read.
bool ReadTail(const QString &path, bool withBlock, Tail &tail)
{
    tail = Tail();
    QFile file;
    if (!OpenForRead(file, path, true))
        return false;
    tail.fileSize = file.size();
    QByteArray bytes;
    if (tail.fileSize >= kTagSize) {
        if (!ReadAt(file, tail.fileSize - kTagSize, kTagSize, bytes))
            return false;
        if (bytes.startsWith("TAG"))
            tail.tag = bytes;
    }
    const qint64 end = tail.fileSize - (tail.HasTag() ? kTagSize : 0);
    if (end < kLyricsEndSize)
        return true;
    if (!ReadAt(file, end - kLyricsEndSize, kLyricsEndSize, bytes))
        return false;
    if (bytes.mid(6) != kLyricsEnd)
        return true;
    const qint64 size = qMax<qint64>(0, DecimalField(bytes.left(6)));
    const qint64 start = end - kLyricsEndSize - size;
    if (size <= 0 || start < 0)
        return true;
    if (!ReadAt(file, start, withBlock ? size : kLyricsBegin.size(), bytes)
        || !bytes.startsWith(kLyricsBegin))
        return true;
    tail.lyricsSize = size;
    if (withBlock)
        tail.lyricsBlock = bytes;
    return true;
}

QString FieldText(const QByteArray &bytes)
{
    return DecodeCp1251(TrimBytesRight(UpToZero(bytes)));
}

// Lyrics are kept with CR LF line ends whatever the file holds.
QString LyricsText(const QString &value)
{
    QString text = TrimText(value);
    text.replace(QLatin1String("\r"), QLatin1String("\r\n"));
    text.replace(QLatin1String("\r\n\n"), QLatin1String("\r\n"));
    return text;
}

QByteArray FieldBytes(const QString &value, int size)
{
    return EncodeCp1251(TrimTextRight(value)).left(size);
}

} // namespace

void TID3v1::ClearFields()
{
    *this = TID3v1();
}

void TID3v1::SetLongable(const QString &value, QString &shortValue, QString &longValue)
{
    shortValue = TrimTextRight(value);
    longValue = shortValue.size() < 31 ? QString() : shortValue;
}

void TID3v1::SetYear(const QString &value)
{
    m_year = TrimTextRight(value).left(4);
}

void TID3v1::SetTrack(int track)
{
    m_track = (track >= 0 && track <= 255) ? track : 0;
}

void TID3v1::SetGenreIndex(int index)
{
    m_genre = (index >= 0 && index <= 255) ? index : kID3NoGenre;
}

void TID3v1::SetGenreByName(const QString &name)
{
    m_genre = ID3GenreIndex(name);
}

QString TID3v1::GenreName() const
{
    return ID3GenreName(m_genre);
}

bool TID3v1::LoadTag(const QString &path)
{
    ClearFields();
    Tail tail;
    if (!ReadTail(path, true, tail))
        return false;
    if (tail.HasTag()) {
        const QByteArray &tag = tail.tag;
        m_exists = true;
        const char b125 = tag.at(125);
        const char b126 = tag.at(126);
        const bool v11 = (b125 == 0 && b126 != 0) || (b125 == ' ' && b126 != ' ');
        m_version = v11 ? 2 : 1;
        SetTitle(FieldText(tag.mid(3, 30)));
        SetArtist(FieldText(tag.mid(33, 30)));
        SetAlbum(FieldText(tag.mid(63, 30)));
        m_year = FieldText(tag.mid(93, 4));
        SetComment(FieldText(tag.mid(97, v11 ? 28 : 30)));
        if (v11)
            m_track = uchar(b126);
        m_genre = uchar(tag.at(127));
    }
    if (tail.lyricsSize > 0) {
        m_lyrics3Present = true;
        m_lyrics3Size = tail.lyricsSize;
        ParseLyrics3Fields(tail.lyricsBlock);
    }
    return true;
}

void TID3v1::ParseLyrics3Fields(const QByteArray &block)
{
    qint64 pos = kLyricsBegin.size();
    // The size digits after the last field are not followed by a 5-digit
    // length, which ends the loop there at the latest.
    while (pos + 8 <= block.size()) {
        const QByteArray id = block.mid(pos, 3);
        const qint64 length = DecimalField(block.mid(pos + 3, 5));
        if (length < 0 || pos + 8 + length > block.size())
            break;
        const QByteArray raw = block.mid(pos + 8, length);
        pos += 8 + length;
        const QString value = DecodeCp1251(raw);
        if (id == "IND")
            continue;
        if (id == "LYR")
            m_lyrics = LyricsText(value);
        else if (id == "INF")
            SetComment(TrimText(value));
        else if (id == "AUT")
            m_author = TrimText(value);
        else if (id == "EAL")
            SetAlbum(TrimText(value));
        else if (id == "EAR")
            SetArtist(TrimText(value));
        else if (id == "ETT")
            SetTitle(TrimText(value));
        else if (id == "IMG")
            m_image = value;
        else
            break;
    }
}

QByteArray TID3v1::BuildLyrics3Block() const
{
    const bool anyLong = !m_longTitle.isEmpty() || !m_longArtist.isEmpty() || !m_longAlbum.isEmpty()
        || !m_longComment.isEmpty();
    if (m_lyrics.isEmpty() && m_author.isEmpty() && (m_image.isEmpty() || !anyLong))
        return QByteArray();
    QByteArray block = kLyricsBegin;
    block += m_lyrics.isEmpty() ? "IND0000200" : "IND0000210";
    const struct
    {
        const char *id;
        const QString &value;
    } fields[] = {{"EAL", m_longAlbum},   {"EAR", m_longArtist}, {"ETT", m_longTitle},
                  {"INF", m_longComment}, {"AUT", m_author},     {"LYR", m_lyrics},
                  {"IMG", m_image}};
    for (const auto &field : fields) {
        if (TrimText(field.value).isEmpty())
            continue;
        const QByteArray value = EncodeCp1251(field.value);
        const QByteArray length = DecimalDigits(value.size(), 5);
        // A value too long for its length digits cannot be written sound:
        // the block is left out rather than written corrupt.
        if (length.isEmpty())
            return QByteArray();
        block += field.id + length + value;
    }
    const QByteArray size = DecimalDigits(block.size(), 6);
    if (size.isEmpty())
        return QByteArray();
    return block + size + kLyricsEnd;
}

QByteArray TID3v1::BuildTag() const
{
    QByteArray tag(kTagSize, '\0');
    auto put = [&tag](int offset, const QByteArray &bytes) {
        tag.replace(offset, bytes.size(), bytes);
    };
    put(0, "TAG");
    put(3, FieldBytes(Title(), 30));
    put(33, FieldBytes(Artist(), 30));
    put(63, FieldBytes(Album(), 30));
    put(93, EncodeCp1251(m_year).left(4));
    put(97, FieldBytes(Comment(), 30));
    if (m_track != 0) {
        tag[125] = '\0';
        tag[126] = char(m_track);
    }
    tag[127] = char(m_genre);
    return tag;
}

bool TID3v1::StripTag(const QString &path, bool rewriteBasic)
{
    Tail tail;
    if (!ReadTail(path, false, tail))
        return false;
    if (tail.TagsSize() == 0)
        return true;
    const QByteArray basic = rewriteBasic ? BuildTag() : QByteArray();
    if (!ReplaceFileContent(path, QByteArray(), 0, tail.fileSize - tail.TagsSize(), basic))
        return false;
    m_exists = false;
    m_lyrics3Present = false;
    m_lyrics3Size = 0;
    return true;
}

bool TID3v1::AppendTagAtEnd(const QString &path, bool withLyrics)
{
    Tail tail;
    if (!ReadTail(path, false, tail))
        return false;
    const QByteArray block = withLyrics ? BuildLyrics3Block() : QByteArray();
    if (!ReplaceFileContent(path, QByteArray(), 0, tail.fileSize, block + BuildTag()))
        return false;
    if (!block.isEmpty()) {
        m_lyrics3Present = true;
        m_lyrics3Size = block.size() - kLyricsEndSize;
    }
    return true;
}

bool TID3v1::StoreTag(const QString &path)
{
    // Removing the old tags and appending the new ones is one replacement of
    // the file's end, so the file is never left without either.
    Tail tail;
    if (!ReadTail(path, false, tail))
        return false;
    const QByteArray block = BuildLyrics3Block();
    if (!ReplaceFileContent(path, QByteArray(), 0, tail.fileSize - tail.TagsSize(),
                            block + BuildTag()))
        return false;
    m_exists = true;
    m_lyrics3Present = !block.isEmpty();
    m_lyrics3Size = block.isEmpty() ? 0 : block.size() - kLyricsEndSize;
    return true;
}

} // namespace cq
