/*
 * Reads and writes the end of a file: an ID3v1 tag in its last 128 bytes and a Lyrics3 block of
 * the "LYRICS200" kind directly in front of it. ReadTail finds both from the end: it checks for
 * "TAG", then for the trailer of six size digits and "LYRICS200", and then for "LYRICSBEGIN" at
 * the position those digits give. LoadTag fills the fields from the tag, then lets the block's
 * ETT, EAR, EAL and INF fields replace them through the same setters, and clears m_edited.
 * StoreTag, StripTag and AppendTagAtEnd build the tags anew, while StoreEdits patches only the
 * edited bytes of the tags it reads. Each of these writes ends in one ReplaceFileContent call and
 * notes any failure through NoteTagWriteFailure.
 */
#include "tags/TID3v1.h"

#include "platform/Codec1251.h"
#include "tags/ID3Genres.h"
#include "tags/TagFile.h"
#include "tags/TagText.h"
#include "tags/TagWriteNote.h"

#include <QFile>

namespace cq {

namespace {

constexpr qint64 kTagSize = 128;
constexpr qint64 kLyricsEndSize = 15; // 6 size digits + "LYRICS200"
constexpr int kFieldSize = 30;        // title, artist, album, comment of ID3v1
const QByteArray kLyricsBegin = QByteArrayLiteral("LYRICSBEGIN");
const QByteArray kLyricsEnd = QByteArrayLiteral("LYRICS200");
const QString kReadFailed = QStringLiteral("the end of the file could not be read");
const QString kWriteFailed = QStringLiteral("the file could not be written");

// What stands at the end of a file: the ID3v1 tag and the Lyrics3 block.
struct Tail
{
    qint64 fileSize = 0;
    QByteArray tag;         // the 128 tag bytes when there is a tag
    // This counts the bytes from "LYRICSBEGIN" up to the size digits; the 15-byte trailer is not
    // included.
    qint64 lyricsSize = 0;  // stored block size when a block was found
    QByteArray lyricsBlock; // from "LYRICSBEGIN" to the last field, when asked for

    bool HasTag() const { return !tag.isEmpty(); }
    // For example, a tag plus a block whose digits read 000100 take 128 + 100 + 15 = 243 bytes at
    // the file's end.
    qint64 TagsSize() const
    {
        return (HasTag() ? kTagSize : 0) + (lyricsSize > 0 ? lyricsSize + kLyricsEndSize : 0);
    }
};

// False when the file cannot be opened or its end cannot be read.
bool ReadTail(const QString &path, bool withBlock, Tail &tail)
{
    // The reset makes sure an early return leaves no tag or block from an earlier read.
    tail = Tail();
    QFile file;
    if (!OpenForRead(file, path, true))
        return false;
    tail.fileSize = file.size();
    QByteArray bytes;
    // A file shorter than 128 bytes cannot hold a tag, but the search for a Lyrics3 trailer still
    // runs from its end.
    if (tail.fileSize >= kTagSize) {
        if (!ReadAt(file, tail.fileSize - kTagSize, kTagSize, bytes))
            return false;
        if (bytes.startsWith("TAG"))
            tail.tag = bytes;
    }
    // The Lyrics3 trailer is looked for directly in front of the tag, or at the very end of the
    // file when there is no tag.
    const qint64 end = tail.fileSize - (tail.HasTag() ? kTagSize : 0);
    if (end < kLyricsEndSize)
        return true;
    if (!ReadAt(file, end - kLyricsEndSize, kLyricsEndSize, bytes))
        return false;
    // The first 6 bytes are the size digits and the last 9 must be "LYRICS200".
    if (bytes.mid(6) != kLyricsEnd)
        return true;
    // A negative result becomes 0, and the next check then treats it as no block.
    const qint64 size = qMax<qint64>(0, DecimalField(bytes.left(6)));
    // For example, with a 1000-byte file that has a tag, end is 872; with size 100 the block
    // starts at 872 - 15 - 100 = 757.
    const qint64 start = end - kLyricsEndSize - size;
    if (size <= 0 || start < 0)
        return true;
    // Without withBlock, only the 11 bytes of "LYRICSBEGIN" are read to confirm the block. A
    // failed read here, or a missing marker, means no block and is not a failure.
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
    // The text stops at the first zero byte, loses its trailing blanks, and is decoded from
    // Windows-1251.
    return DecodeCp1251(TrimBytesRight(UpToZero(bytes)));
}

// Lyrics are kept with CR LF line ends whatever the file holds.
QString LyricsText(const QString &value)
{
    QString text = TrimText(value);
    // The first replace turns "\r\n" into "\r\n\n", and the second turns it back; a lone "\r" ends
    // up as "\r\n".
    text.replace(QLatin1String("\r"), QLatin1String("\r\n"));
    text.replace(QLatin1String("\r\n\n"), QLatin1String("\r\n"));
    return text;
}

QByteArray FieldBytes(const QString &value, int size)
{
    // The value is encoded with its trailing blanks trimmed and then cut to size bytes.
    return EncodeCp1251(TrimTextRight(value)).left(size);
}

// Version 1.1 (a track in byte 126) as the reader tells it from bytes 125
// and 126.
bool IsVersion11(const QByteArray &tag)
{
    const char b125 = tag.at(125);
    const char b126 = tag.at(126);
    // For example, bytes 0 and 5 mean version 1.1 with track 5, while two zero bytes or two spaces
    // mean version 1.0.
    return (b125 == 0 && b126 != 0) || (b125 == ' ' && b126 != ' ');
}

// One field of a Lyrics3 block: its id, value and where it stands.
struct Lyrics3Field
{
    QByteArray id;
    QByteArray value;
    qsizetype start = 0;
    qsizetype end = 0;
};

bool KnownLyrics3Id(const QByteArray &id)
{
    static const char *const kIds[] = {"IND", "LYR", "INF", "AUT", "EAL", "EAR", "ETT", "IMG"};
    for (const char *known : kIds) {
        if (id == known)
            return true;
    }
    return false;
}

// Walks the fields of a block ("LYRICSBEGIN" through the last field) up to
// the first one that does not fit or whose id is unknown; visit sees each
// field read. Returns where the walk stopped: what follows is not read.
template<typename Visit> qsizetype WalkLyrics3Fields(const QByteArray &block, Visit visit)
{
    // Fields start after the 11 bytes of "LYRICSBEGIN". Each field has an 8-byte head: a 3-byte id
    // followed by 5 length digits.
    qsizetype pos = kLyricsBegin.size();
    // The size digits after the last field are not followed by a 5-digit
    // length, which ends the walk there at the latest.
    while (pos + 8 <= block.size()) {
        Lyrics3Field field;
        field.id = block.mid(pos, 3);
        const qint64 length = DecimalField(block.mid(pos + 3, 5));
        // For example, "LYR00005hello" at pos 11 has length 5 and ends at 24.
        if (length < 0 || pos + 8 + length > block.size() || !KnownLyrics3Id(field.id))
            break;
        field.value = block.mid(pos + 8, length);
        field.start = pos;
        field.end = pos + 8 + length;
        visit(field);
        pos = field.end;
    }
    // EditedLyrics3Block copies the bytes from this position onward unchanged.
    return pos;
}

} // namespace

void TID3v1::ClearFields()
{
    *this = TID3v1();
}

void TID3v1::SetLongable(const QString &value, QString &shortValue, QString &longValue,
                         Edited field)
{
    shortValue = TrimTextRight(value);
    // A value longer than 30 characters is also kept as the long value, which the getters prefer
    // and BuildLyrics3Block writes as an extended field. A shorter value clears any old long
    // value.
    longValue = shortValue.size() <= kFieldSize ? QString() : shortValue;
    m_edited |= field;
}

void TID3v1::SetYear(const QString &value)
{
    // The year keeps at most 4 characters.
    m_year = TrimTextRight(value).left(4);
    m_edited |= EditedYear;
}

void TID3v1::SetTrack(int track)
{
    // A track out of range becomes 0, meaning none.
    m_track = (track >= 0 && track <= 255) ? track : 0;
    m_edited |= EditedTrack;
}

void TID3v1::SetGenreIndex(int index)
{
    // An index out of range becomes kID3NoGenre.
    m_genre = (index >= 0 && index <= 255) ? index : kID3NoGenre;
    m_edited |= EditedGenre;
}

void TID3v1::SetGenreByName(const QString &name)
{
    m_genre = ID3GenreIndex(name);
    m_edited |= EditedGenre;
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
        const bool v11 = IsVersion11(tag);
        m_version = v11 ? 2 : 1;
        SetTitle(FieldText(tag.mid(3, 30)));
        SetArtist(FieldText(tag.mid(33, 30)));
        SetAlbum(FieldText(tag.mid(63, 30)));
        m_year = FieldText(tag.mid(93, 4));
        // In version 1.1, bytes 125 and 126 hold a zero and the track, which leaves 28 bytes for
        // the comment.
        SetComment(FieldText(tag.mid(97, v11 ? 28 : 30)));
        if (v11)
            m_track = uchar(tag.at(126));
        m_genre = uchar(tag.at(127));
    }
    // The block is parsed after the tag, so its long values replace the tag's 30-byte values.
    if (tail.lyricsSize > 0) {
        m_lyrics3Present = true;
        m_lyrics3Size = tail.lyricsSize;
        ParseLyrics3Fields(tail.lyricsBlock);
    }
    // tail.tag is empty when there is no tag. lyricsBlock runs from "LYRICSBEGIN" up to the size
    // digits.
    m_loadedPath = path;
    m_loadedTag = tail.tag;
    m_loadedLyrics = tail.lyricsBlock;
    // What the reading set is not an edit.
    m_edited = 0;
    return true;
}

void TID3v1::ParseLyrics3Fields(const QByteArray &block)
{
    WalkLyrics3Fields(block, [this](const Lyrics3Field &field) {
        const QString value = DecodeCp1251(field.value);
        const QByteArray &id = field.id;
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
    });
}

QByteArray TID3v1::BuildLyrics3Block() const
{
    const bool anyLong = !m_longTitle.isEmpty() || !m_longArtist.isEmpty() || !m_longAlbum.isEmpty()
        || !m_longComment.isEmpty();
    // No block is built unless there are lyrics, an author, or an image together with a long
    // field; long fields alone do not make one.
    if (m_lyrics.isEmpty() && m_author.isEmpty() && (m_image.isEmpty() || !anyLong))
        return QByteArray();
    QByteArray block = kLyricsBegin;
    // The IND field holds two bytes, and the first one is '1' only when lyrics are present.
    block += m_lyrics.isEmpty() ? "IND0000200" : "IND0000210";
    const struct
    {
        const char *id;
        const QString &value;
    } fields[] = {{"EAL", m_longAlbum},   {"EAR", m_longArtist}, {"ETT", m_longTitle},
                  {"INF", m_longComment}, {"AUT", m_author},     {"LYR", m_lyrics},
                  {"IMG", m_image}};
    for (const auto &field : fields) {
        // Fields that are blank after trimming are skipped, but a value that is kept is written
        // untrimmed.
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
    // For example, 11 bytes of "LYRICSBEGIN", the 10-byte IND field and "LYR00005hello" add up to
    // 34, which gives "000034".
    const QByteArray size = DecimalDigits(block.size(), 6);
    if (size.isEmpty())
        return QByteArray();
    return block + size + kLyricsEnd;
}

QByteArray TID3v1::BuildTag() const
{
    // The tag starts as all zero bytes, so any room a field leaves unused stays zero.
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
    // The comment was written first with 30 bytes, so a track overwrites its last two bytes. A
    // zero track leaves the tag as version 1.0.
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
    if (!ReadTail(path, false, tail)) {
        NoteTagWriteFailure(kReadFailed);
        return false;
    }
    // With no tags at the end, nothing is written at all, not even the basic tag that rewriteBasic
    // asks for.
    if (tail.TagsSize() == 0)
        return true;
    const QByteArray basic = rewriteBasic ? BuildTag() : QByteArray();
    // The file keeps its bytes up to the old tags, and basic, which may be empty, follows them.
    if (!ReplaceFileContent(path, QByteArray(), 0, tail.fileSize - tail.TagsSize(), basic)) {
        NoteTagWriteFailure(kWriteFailed);
        return false;
    }
    m_exists = false;
    m_lyrics3Present = false;
    m_lyrics3Size = 0;
    // Clearing the path turns off StoreEdits' changed-file check for this file until the next
    // LoadTag.
    m_loadedPath.clear();
    return true;
}

bool TID3v1::AppendTagAtEnd(const QString &path, bool withLyrics)
{
    Tail tail;
    if (!ReadTail(path, false, tail)) {
        NoteTagWriteFailure(kReadFailed);
        return false;
    }
    const QByteArray block = withLyrics ? BuildLyrics3Block() : QByteArray();
    // The whole file, old tags included, is kept, and the new tags are appended after it.
    if (!ReplaceFileContent(path, QByteArray(), 0, tail.fileSize, block + BuildTag())) {
        NoteTagWriteFailure(kWriteFailed);
        return false;
    }
    if (!block.isEmpty()) {
        m_lyrics3Present = true;
        // The stored size leaves out the 15-byte trailer; a 49-byte block gives 34.
        m_lyrics3Size = block.size() - kLyricsEndSize;
    }
    m_loadedPath.clear();
    return true;
}

bool TID3v1::StoreTag(const QString &path)
{
    // Removing the old tags and appending the new ones is one replacement of
    // the file's end, so the file is never left without either.
    Tail tail;
    if (!ReadTail(path, false, tail)) {
        NoteTagWriteFailure(kReadFailed);
        return false;
    }
    const QByteArray block = BuildLyrics3Block();
    if (!ReplaceFileContent(path, QByteArray(), 0, tail.fileSize - tail.TagsSize(),
                            block + BuildTag())) {
        NoteTagWriteFailure(kWriteFailed);
        return false;
    }
    m_exists = true;
    m_lyrics3Present = !block.isEmpty();
    m_lyrics3Size = block.isEmpty() ? 0 : block.size() - kLyricsEndSize;
    m_loadedPath.clear();
    return true;
}

QByteArray TID3v1::EditedTag(const QByteArray &old) const
{
    QByteArray tag = old;
    // A file without a tag gets one with zero fields and no genre, and only the edited fields then
    // fill it.
    if (tag.isEmpty()) {
        tag = QByteArray(kTagSize, '\0');
        tag.replace(0, 3, "TAG");
        tag[127] = char(kID3NoGenre);
    }
    // A set field takes its whole room: the bytes after the value are zero.
    auto put = [&tag](int offset, int size, const QByteArray &bytes) {
        QByteArray field(size, '\0');
        field.replace(0, bytes.size(), bytes.left(size));
        tag.replace(offset, size, field);
    };
    if (m_edited & EditedTitle)
        put(3, kFieldSize, FieldBytes(Title(), kFieldSize));
    if (m_edited & EditedArtist)
        put(33, kFieldSize, FieldBytes(Artist(), kFieldSize));
    if (m_edited & EditedAlbum)
        put(63, kFieldSize, FieldBytes(Album(), kFieldSize));
    if (m_edited & EditedYear)
        put(93, 4, EncodeCp1251(m_year));
    // The version is taken from the old tag. A non-zero track makes the tag version 1.1, and
    // setting 0 on a 1.1 tag zeroes byte 126, which makes it version 1.0. Setting 0 on a 1.0 tag
    // leaves its bytes as they are.
    bool v11 = IsVersion11(tag);
    if (m_edited & EditedTrack) {
        if (m_track != 0 || v11) {
            tag[125] = '\0';
            tag[126] = char(m_track);
        }
        v11 = m_track != 0;
    }
    if (m_edited & EditedComment) {
        // In version 1.1 the comment takes 28 bytes so that it does not overwrite the track bytes.
        const int size = v11 ? kFieldSize - 2 : kFieldSize;
        put(97, size, FieldBytes(Comment(), size));
    }
    if (m_edited & EditedGenre)
        tag[127] = char(m_genre);
    return tag;
}

QByteArray TID3v1::EditedLyrics3Block(const QByteArray &fields, QString *why) const
{
    const struct
    {
        Edited edited;
        const char *id;
        // These are the full current values, so the long value is used when there is one.
        QString value;
    } extended[] = {{EditedTitle, "ETT", Title()},
                    {EditedArtist, "EAR", Artist()},
                    {EditedAlbum, "EAL", Album()},
                    {EditedComment, "INF", Comment()}};
    QByteArray out = kLyricsBegin;
    bool changed = false;
    const qsizetype end = WalkLyrics3Fields(fields, [&](const Lyrics3Field &field) {
        // A field whose id belongs to an edited value is replaced or dropped, and every other
        // field is copied byte for byte.
        for (const auto &e : extended) {
            if (!(m_edited & e.edited) || field.id != e.id)
                continue;
            changed = true;
            const QByteArray value = EncodeCp1251(e.value);
            // A value the ID3v1 field holds whole needs no extended field.
            if (value.size() <= kFieldSize)
                return;
            const QByteArray length = DecimalDigits(value.size(), 5);
            if (length.isEmpty()) {
                *why = QStringLiteral("unsupported tag feature: a Lyrics3 %1 value longer than "
                                      "99999 bytes")
                           .arg(QLatin1String(e.id));
                // Only this field's output stops here; once why is set, the check after the walk
                // throws away the whole result.
                return;
            }
            out += field.id + length + value;
            return;
        }
        out += fields.mid(field.start, field.end - field.start);
    });
    if (!why->isEmpty())
        return QByteArray();
    // Bytes after the walk's end, such as unknown fields, are kept as they stand.
    out += fields.mid(end);
    // An unchanged block goes back as it was read, its size digits included.
    const QByteArray size = DecimalDigits(changed ? out.size() : fields.size(), 6);
    if (size.isEmpty()) {
        *why = QStringLiteral("unsupported tag feature: a Lyrics3 block larger than 999999 bytes");
        return QByteArray();
    }
    return (changed ? out : fields) + size + kLyricsEnd;
}

bool TID3v1::StoreEdits(const QString &path)
{
    Tail tail;
    if (!ReadTail(path, true, tail)) {
        NoteTagWriteFailure(kReadFailed);
        return false;
    }
    // The check runs only for the path LoadTag read. A path that was never loaded, or one another
    // write cleared, is written without it.
    if (path == m_loadedPath && (tail.tag != m_loadedTag || tail.lyricsBlock != m_loadedLyrics)) {
        NoteTagWriteFailure(QStringLiteral("file changed during the run"));
        return false;
    }
    QByteArray block;
    // A file without a block gets no block here.
    if (tail.lyricsSize > 0) {
        QString why;
        block = EditedLyrics3Block(tail.lyricsBlock, &why);
        if (!why.isEmpty()) {
            NoteTagWriteFailure(why);
            return false;
        }
    }
    const QByteArray tag = EditedTag(tail.tag);
    if (!ReplaceFileContent(path, QByteArray(), 0, tail.fileSize - tail.TagsSize(), block + tag)) {
        NoteTagWriteFailure(kWriteFailed);
        return false;
    }
    m_exists = true;
    m_version = IsVersion11(tag) ? 2 : 1;
    m_lyrics3Present = !block.isEmpty();
    m_lyrics3Size = block.isEmpty() ? 0 : block.size() - kLyricsEndSize;
    // The snapshot is set to the bytes just written, so a following StoreEdits on this path passes
    // its check. block.left drops the 15-byte trailer to match the lyricsBlock that ReadTail
    // returns.
    m_loadedPath = path;
    m_loadedTag = tag;
    m_loadedLyrics = block.left(m_lyrics3Size);
    return true;
}

} // namespace cq
