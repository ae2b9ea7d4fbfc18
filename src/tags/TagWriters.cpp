#include "tags/TagWriters.h"

#include "tags/AudioFormats.h"
#include "tags/TAPETag.h"
#include "tags/TFLACfile.h"
#include "tags/TID3v1.h"
#include "tags/TID3v2.h"
#include "tags/TOggVorbis.h"
#include "tags/TagText.h"

#include <QFileInfo>
#include <QList>

namespace cq {

namespace {

// new when it is not empty, else old.
QString NewOrOld(const QString &newValue, const QString &oldValue)
{
    return newValue.isEmpty() ? oldValue : newValue;
}

// A number cell that names a track: neither empty nor "0".
bool NamesTrack(const QString &number)
{
    return !number.isEmpty() && number != QLatin1String("0");
}

// ---------------------------------------------------------------- APEv2

// Builds the new item list of a file from its old items. An old value is
// written back as it was stored (never the shortened display value), under
// the name this writer gives it.
class ApeItems
{
public:
    ApeItems(TAPETag &tag, const QList<TAPEItem> &old) : m_tag(tag), m_old(old) { }

    const TAPEItem *Find(const char *name) const
    {
        const QByteArray wanted = UpperAscii(QByteArray(name));
        for (const TAPEItem &item : m_old)
            if (UpperAscii(item.name) == wanted)
                return &item;
        return nullptr;
    }
    bool OldEmpty(const char *name) const
    {
        const TAPEItem *item = Find(name);
        return !item || item->value.isEmpty();
    }
    void KeepOld(const char *name)
    {
        if (const TAPEItem *item = Find(name)) {
            TAPEItem copy = *item;
            copy.name = QByteArray(name);
            m_tag.AppendStoredItem(copy);
        } else {
            m_tag.AppendItem(QByteArray(name), QByteArray());
        }
    }
    void Put(const char *name, const QString &value)
    {
        m_tag.AppendItem(QByteArray(name), value.toUtf8());
    }
    // Every old item not written yet follows the written ones.
    void CarryRest() { m_tag.CarryOverItems(m_old); }

    // Edits of the old list: the first old item of name takes value (its
    // name as stored), the others of that name go; appended when there is
    // none. Every other item stays as stored, in its place.
    void Edit(const char *name, const QString &value)
    {
        if (!m_editing) {
            m_edited = m_old;
            m_editing = true;
        }
        const QByteArray wanted = UpperAscii(QByteArray(name));
        const QByteArray bytes = value.toUtf8();
        bool done = false;
        for (qsizetype i = 0; i < m_edited.size();) {
            TAPEItem &item = m_edited[i];
            if (UpperAscii(item.name) != wanted) {
                ++i;
            } else if (!done) {
                item = TAPEItem {item.name, bytes, bytes, 0};
                done = true;
                ++i;
            } else {
                m_edited.removeAt(i);
            }
        }
        if (!done)
            m_edited.append(TAPEItem {QByteArray(name), bytes, bytes, 0});
    }
    // The old list with its edits becomes the new one.
    void FinishEdits()
    {
        for (const TAPEItem &item : m_editing ? m_edited : m_old)
            m_tag.AppendStoredItem(item);
    }

private:
    TAPETag &m_tag;
    const QList<TAPEItem> &m_old;
    QList<TAPEItem> m_edited;
    bool m_editing = false;
};

// Loads the tag, lets build fill the new item list and stores it. The old
// tag is replaced in the same rewrite that stores the new one, so the file
// never stays without a tag when the store fails.
template<typename Build> bool RewriteApe(const QString &path, Build build)
{
    TAPETag tag;
    if (!tag.LoadTag(path))
        return false;
    const QList<TAPEItem> old = tag.Items();
    const bool existed = tag.Exists();
    tag.ClearFields();
    ApeItems items(tag, old);
    build(items, existed);
    if (existed)
        items.CarryRest();
    return tag.StoreTag(path);
}

bool ApeFull(const QString &path, const TaggerFields &f, const TaggerWriteOptions &o)
{
    return RewriteApe(path, [&](ApeItems &items, bool existed) {
        auto newOrOld = [&](const char *name, const QString &value) {
            if (existed && value.isEmpty())
                items.KeepOld(name);
            else
                items.Put(name, value);
        };
        newOrOld("Artist", f.artist);
        newOrOld("Album", f.album);
        newOrOld("Year", f.year);
        newOrOld("Genre", f.genre);
        if (existed && f.number == QLatin1String("0"))
            items.KeepOld("Track");
        else
            items.Put("Track", f.number);
        newOrOld("Title", f.title);
        items.Put("Comment", o.commentText);
        items.Put("Link", o.urlText);
        items.Put("URL", o.urlText);
    });
}

bool ApeFillEmpty(const QString &path, const TaggerFields &f, const TaggerWriteOptions &o)
{
    return RewriteApe(path, [&](ApeItems &items, bool existed) {
        if (!existed) {
            auto putFilled = [&](const char *name, const QString &value) {
                if (!value.isEmpty())
                    items.Put(name, value);
            };
            putFilled("Artist", f.artist);
            putFilled("Album", f.album);
            putFilled("Year", f.year);
            putFilled("Genre", f.genre);
            items.Put("Track", f.number);
            putFilled("Title", f.title);
            if (o.writeComment)
                items.Put("Comment", o.commentText);
            if (o.writeURL) {
                items.Put("Link", o.urlText);
                items.Put("URL", o.urlText);
            }
            return;
        }
        // Only the fields this mode fills change; every other item stays.
        auto fill = [&](const char *name, const QString &value) {
            if (items.OldEmpty(name) && !value.isEmpty())
                items.Edit(name, value);
        };
        fill("Artist", f.artist);
        fill("Album", f.album);
        fill("Year", f.year);
        fill("Genre", f.genre);
        fill("Track", f.number);
        fill("Title", f.title);
        if (o.writeComment)
            items.Edit("Comment", o.commentText);
        if (o.writeURL) {
            items.Edit("Link", o.urlText);
            items.Edit("URL", o.urlText);
        }
        items.FinishEdits();
    });
}

bool ApeCommentAndUrl(const QString &path, const TaggerWriteOptions &o)
{
    return RewriteApe(path, [&](ApeItems &items, bool existed) {
        if (!existed) {
            items.Put("Comment", o.commentText);
            items.Put("Link", o.urlText);
            return;
        }
        items.Edit("Comment", o.commentText);
        items.Edit("Link", o.urlText);
        items.Edit("URL", o.urlText);
        items.FinishEdits();
    });
}

// ---------------------------------------------------------------- MP3

bool Id3v2Full(const QString &path, const TaggerFields &f, const TaggerWriteOptions &o)
{
    TID3v2 tag;
    if (!tag.LoadTag(path))
        return false;
    const bool existed = tag.Exists();
    const QString artist = tag.Artist(), album = tag.Album(), year = tag.Year();
    const QString genre = tag.Genre(), title = tag.Title(), track = tag.Track();
    const QString composer = tag.Composer(), encodedBy = tag.EncodedBy();
    const QString copyright = tag.Copyright(), language = tag.Language();
    tag.ClearFields();
    // Frames this mode does not write stay as they were.
    tag.SetComposer(composer);
    tag.SetEncodedBy(encodedBy);
    tag.SetCopyright(copyright);
    tag.SetLanguage(language);
    if (existed) {
        tag.SetArtist(NewOrOld(f.artist, artist));
        tag.SetAlbum(NewOrOld(f.album, album));
        tag.SetYear(NewOrOld(f.year, year));
        tag.SetGenre(NewOrOld(f.genre, genre));
        tag.SetTitle(NewOrOld(f.title, title));
        tag.SetTrack(NamesTrack(f.number) ? f.number : track);
    } else {
        tag.SetArtist(f.artist);
        tag.SetAlbum(f.album);
        tag.SetYear(f.year);
        tag.SetGenre(f.genre);
        tag.SetTitle(f.title);
        if (NamesTrack(f.number))
            tag.SetTrack(f.number);
    }
    tag.SetComment(o.commentText);
    tag.SetLink(o.urlText);
    return tag.StoreTag(path);
}

bool Id3v1Full(const QString &path, const TaggerFields &f, const TaggerWriteOptions &o)
{
    TID3v1 tag;
    if (!tag.LoadTag(path))
        return false;
    if (!tag.Exists())
        return true; // a file without an ID3v1 tag does not get one
    const QString artist = tag.Artist(), album = tag.Album(), title = tag.Title();
    const QString year = tag.Year(), genre = tag.GenreName();
    const int track = tag.Track();
    const QString lyrics = tag.Lyrics(), author = tag.Author(), image = tag.Image();
    tag.ClearFields();
    // Lyrics, author and image of a Lyrics3 block are not ours to drop.
    tag.SetLyrics(lyrics);
    tag.SetAuthor(author);
    tag.SetImage(image);
    tag.SetArtist(NewOrOld(f.artist, artist));
    tag.SetAlbum(NewOrOld(f.album, album));
    tag.SetTitle(NewOrOld(f.title, title));
    tag.SetYear(NewOrOld(f.year, year));
    tag.SetGenreByName(NewOrOld(f.genre, genre));
    tag.SetTrack(NamesTrack(f.number) ? TrackNumberOf(f.number) : track);
    tag.SetComment(o.commentText);
    return tag.StoreTag(path);
}

bool Id3v2FillEmpty(const QString &path, const TaggerFields &f, const TaggerWriteOptions &o)
{
    TID3v2 tag;
    if (!tag.LoadTag(path))
        return false;
    // A field is empty when neither its value nor its own frame holds text
    // (a genre "(17)" shows no name but is not empty). Only the fields set
    // here change; every other frame stays as it is.
    auto empty = [&](const QString &old, TID3v2::Field field) {
        return old.isEmpty() && !tag.HasFrameText(field);
    };
    auto fill = [&](const QString &old, TID3v2::Field field, const QString &value, auto set) {
        if (empty(old, field) && !value.isEmpty())
            set(value);
    };
    fill(tag.Artist(), TID3v2::FArtist, f.artist, [&](const QString &v) { tag.SetArtist(v); });
    fill(tag.Album(), TID3v2::FAlbum, f.album, [&](const QString &v) { tag.SetAlbum(v); });
    fill(tag.Year(), TID3v2::FYear, f.year, [&](const QString &v) { tag.SetYear(v); });
    fill(tag.Genre(), TID3v2::FGenre, f.genre, [&](const QString &v) { tag.SetGenre(v); });
    fill(tag.Title(), TID3v2::FTitle, f.title, [&](const QString &v) { tag.SetTitle(v); });
    if (empty(tag.Track(), TID3v2::FTrack) && NamesTrack(f.number))
        tag.SetTrack(f.number);
    if (o.writeComment)
        tag.SetComment(o.commentText);
    if (o.writeURL)
        tag.SetLink(o.urlText);
    return tag.StoreEdits(path);
}

bool Id3v1FillEmpty(const QString &path, const TaggerFields &f, const TaggerWriteOptions &o)
{
    TID3v1 tag;
    if (!tag.LoadTag(path))
        return false;
    if (tag.Artist().isEmpty() && !f.artist.isEmpty())
        tag.SetArtist(f.artist);
    if (tag.Album().isEmpty() && !f.album.isEmpty())
        tag.SetAlbum(f.album);
    if (tag.Title().isEmpty() && !f.title.isEmpty())
        tag.SetTitle(f.title);
    if (tag.Year().isEmpty() && !f.year.isEmpty())
        tag.SetYear(f.year);
    if (tag.GenreName().isEmpty() && !f.genre.isEmpty())
        tag.SetGenreByName(f.genre);
    if (tag.Track() == 0 && NamesTrack(f.number))
        tag.SetTrack(TrackNumberOf(f.number));
    if (o.writeComment)
        tag.SetComment(o.commentText);
    return tag.StoreTag(path);
}

bool Mp3CommentAndUrl(const QString &path, const TaggerWriteOptions &o)
{
    TID3v2 v2;
    if (!v2.LoadTag(path))
        return false;
    v2.SetComment(o.commentText);
    v2.SetLink(o.urlText);
    if (!v2.StoreEdits(path))
        return false;
    TID3v1 v1;
    if (!v1.LoadTag(path))
        return false;
    v1.SetComment(o.commentText);
    return v1.StoreTag(path);
}

// ---------------------------------------------------------------- Ogg Vorbis

// The fields a fill-empty write sets in an Ogg file: each of artist, album,
// date, genre and title that holds nothing (PERFORMER counts for the artist,
// as the reader shows it), a track without any number, the comment.
QList<VorbisFieldEdit> OggFillEdits(const TOggVorbis &tag, const TaggerFields &f,
                                    const TaggerWriteOptions &o)
{
    QList<VorbisFieldEdit> edits;
    auto fill = [&](const QString &old, const char *name, const QString &value) {
        const QString text = TrimText(value);
        if (old.isEmpty() && !tag.HasValue(name) && !text.isEmpty())
            edits.append({QByteArray(name), text});
    };
    fill(tag.Title(), "TITLE", f.title);
    fill(tag.Artist(), "ARTIST", f.artist);
    fill(tag.Album(), "ALBUM", f.album);
    const int number = TrackNumberOf(f.number) & 0xFF;
    if (tag.Track() == 0 && !tag.HasValue("TRACKNUMBER") && NamesTrack(f.number) && number > 0)
        edits.append({QByteArray("TRACKNUMBER"), QString::number(number)});
    fill(tag.Date(), "DATE", f.year);
    fill(tag.Genre(), "GENRE", f.genre);
    if (o.writeComment)
        edits.append({QByteArray("COMMENT"), TrimText(o.commentText)});
    return edits;
}

bool OggWrite(const QString &path, TaggerWriteMode mode, const TaggerFields &f,
              const TaggerWriteOptions &o)
{
    TOggVorbis tag;
    if (!tag.LoadTag(path))
        return false;
    // A full update writes any Ogg Vorbis file; the other modes only files
    // whose stream looks sound.
    if (mode != TaggerWriteMode::Full && !tag.IsValid())
        return false;
    switch (mode) {
    case TaggerWriteMode::Full:
        tag.SetArtist(NewOrOld(f.artist, tag.Artist()));
        tag.SetAlbum(NewOrOld(f.album, tag.Album()));
        tag.SetDate(NewOrOld(f.year, tag.Date()));
        tag.SetTitle(NewOrOld(f.title, tag.Title()));
        tag.SetGenre(NewOrOld(f.genre, tag.Genre()));
        if (NamesTrack(f.number))
            tag.SetTrack(TrackNumberOf(f.number));
        tag.SetComment(o.commentText);
        return tag.StoreTag(path);
    case TaggerWriteMode::FillEmpty: return tag.StoreEdits(path, OggFillEdits(tag, f, o));
    case TaggerWriteMode::CommentAndUrl:
        return tag.StoreEdits(path, {{QByteArray("COMMENT"), TrimText(o.commentText)}});
    }
    return false;
}

// ---------------------------------------------------------------- FLAC

bool FlacWrite(const QString &path, TaggerWriteMode mode, const TaggerFields &f,
               const TaggerWriteOptions &o)
{
    TFLACfile tag;
    if (!tag.LoadTag(path))
        return false;
    const bool existed = tag.Exists();
    auto field = [&](int which) { return tag.FieldValue(which); };
    auto set = [&](int which, const QString &value) { tag.SetField(which, value); };
    switch (mode) {
    case TaggerWriteMode::Full:
        set(TFLACfile::Artist, existed ? NewOrOld(f.artist, field(TFLACfile::Artist)) : f.artist);
        set(TFLACfile::Album, existed ? NewOrOld(f.album, field(TFLACfile::Album)) : f.album);
        set(TFLACfile::Date, existed ? NewOrOld(f.year, field(TFLACfile::Date)) : f.year);
        set(TFLACfile::Genre, existed ? NewOrOld(f.genre, field(TFLACfile::Genre)) : f.genre);
        set(TFLACfile::Title, existed ? NewOrOld(f.title, field(TFLACfile::Title)) : f.title);
        if (!existed || f.number != QLatin1String("0"))
            set(TFLACfile::TrackNumber, f.number);
        set(TFLACfile::Comment, o.commentText);
        set(TFLACfile::Url, o.urlText);
        break;
    case TaggerWriteMode::FillEmpty: {
        // Only the fields filled here change; every other one stays as stored.
        QList<VorbisFieldEdit> edits;
        auto edit = [&](int which, const QString &value) {
            edits.append({QByteArray(TFLACfile::FieldName(which)), value});
        };
        if (field(TFLACfile::TrackNumber).isEmpty() && !f.number.isEmpty())
            edit(TFLACfile::TrackNumber, f.number);
        const std::pair<int, const QString *> filled[] = {{TFLACfile::Artist, &f.artist},
                                                          {TFLACfile::Album, &f.album},
                                                          {TFLACfile::Title, &f.title},
                                                          {TFLACfile::Date, &f.year},
                                                          {TFLACfile::Genre, &f.genre}};
        for (const auto &[which, value] : filled)
            if (field(which).isEmpty() && !value->isEmpty())
                edit(which, *value);
        if (o.writeComment)
            edit(TFLACfile::Comment, o.commentText);
        if (o.writeURL)
            edit(TFLACfile::Url, o.urlText);
        return tag.StoreEdits(path, edits);
    }
    case TaggerWriteMode::CommentAndUrl:
        return tag.StoreEdits(
            path, {{QByteArray("COMMENT"), o.commentText}, {QByteArray("URL"), o.urlText}});
    }
    // A file that had comments keeps every field this mode does not write;
    // a new comment block holds the basic group alone.
    return tag.StoreTag(path, !existed);
}

} // namespace

TaggerWriteMode TaggerWriteModeFromIndex(int index)
{
    switch (index) {
    case 1: return TaggerWriteMode::FillEmpty;
    case 2: return TaggerWriteMode::CommentAndUrl;
    default: return TaggerWriteMode::Full;
    }
}

int TrackNumberOf(const QString &text)
{
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || value > 100000)
            break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool WriteTagsFull(const QString &path, const TaggerFields &fields,
                   const TaggerWriteOptions &options)
{
    return WriteAudioTags(TaggerWriteMode::Full, path, fields, options);
}

bool WriteTagsFillEmpty(const QString &path, const TaggerFields &fields,
                        const TaggerWriteOptions &options)
{
    return WriteAudioTags(TaggerWriteMode::FillEmpty, path, fields, options);
}

bool WriteCommentAndUrl(const QString &path, const TaggerWriteOptions &options)
{
    return WriteAudioTags(TaggerWriteMode::CommentAndUrl, path, TaggerFields(), options);
}

bool WriteAudioTags(TaggerWriteMode mode, const QString &path, const TaggerFields &fields,
                    const TaggerWriteOptions &options)
{
    if (!QFileInfo(path).isFile())
        return false;
    switch (AudioFormatOf(path).writer) {
    case TagWriter::Id3:
        switch (mode) {
        case TaggerWriteMode::Full:
            return Id3v2Full(path, fields, options) && Id3v1Full(path, fields, options);
        case TaggerWriteMode::FillEmpty:
            return Id3v2FillEmpty(path, fields, options) && Id3v1FillEmpty(path, fields, options);
        case TaggerWriteMode::CommentAndUrl: return Mp3CommentAndUrl(path, options);
        }
        return false;
    case TagWriter::Ape:
        switch (mode) {
        case TaggerWriteMode::Full: return ApeFull(path, fields, options);
        case TaggerWriteMode::FillEmpty: return ApeFillEmpty(path, fields, options);
        case TaggerWriteMode::CommentAndUrl: return ApeCommentAndUrl(path, options);
        }
        return false;
    case TagWriter::Ogg: return OggWrite(path, mode, fields, options);
    case TagWriter::Flac: return FlacWrite(path, mode, fields, options);
    case TagWriter::None:
    case TagWriter::Skipped:
    case TagWriter::CueSheet: // written through the sheet's lines
        return false;
    }
    return false;
}

} // namespace cq
