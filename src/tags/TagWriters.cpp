#include "tags/TagWriters.h"

#include "tags/AudioFormats.h"
#include "tags/TAPETag.h"
#include "tags/TFLACfile.h"
#include "tags/TID3v1.h"
#include "tags/TID3v2.h"
#include "tags/TOggVorbis.h"
#include "tags/TagReading.h"
#include "tags/TagText.h"
#include "tags/TagWriteNote.h"
#include "tags/TagWritePlan.h"

#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <array>
#include <iterator>

namespace cq {

namespace {

// Whether a plan sets anything at all.
bool SetsAnything(const TagWritePlan &plan)
{
    for (const FieldChange &change : plan.fields)
        if (change.set)
            return true;
    return plan.comment.set || plan.link.set;
}

// A tag that shows values (in RowField order) and holds text where it
// shows some.
ShownTag ShownValues(const std::array<QString, kRowFieldCount> &values)
{
    ShownTag shown;
    for (int i = 0; i < kRowFieldCount; ++i) {
        shown.shown[i] = values[std::size_t(i)];
        shown.holdsText[i] = !values[std::size_t(i)].isEmpty();
    }
    return shown;
}

// A track stored as a number shows nothing for 0.
QString TrackText(int track)
{
    return track > 0 ? QString::number(track) : QString();
}

// ---------------------------------------------------------------- APEv2

// The item names of the six fields, in RowField order.
const char *const kApeNames[kRowFieldCount] = {"Artist", "Album", "Year",
                                               "Title",  "Track", "Genre"};

ShownTag ApeShown(const TAPETag &tag)
{
    ShownTag shown;
    for (int i = 0; i < kRowFieldCount; ++i) {
        shown.shown[i] = ApeShownText(tag, kApeNames[i]);
        const TAPEItem *item = tag.FindItem(kApeNames[i]);
        shown.holdsText[i] = item && !item->value.isEmpty();
    }
    return shown;
}

// The old item list with the edits of a plan: the first old item of a set
// name takes the new value (keeping the name as stored), the others of that
// name go; a name without an old item is appended. Every other item stays as
// stored, in its place.
class ApeEdits
{
public:
    explicit ApeEdits(QList<TAPEItem> items) : m_items(std::move(items)) { }

    // An empty value with dropWhenEmpty leaves no item of the name; without
    // it an empty item stands (the comment and the link).
    void Edit(const char *name, const QString &value, bool dropWhenEmpty)
    {
        const QByteArray wanted = UpperAscii(QByteArray(name));
        const QByteArray bytes = value.toUtf8();
        const bool keep = !(dropWhenEmpty && value.isEmpty());
        bool done = !keep;
        for (qsizetype i = 0; i < m_items.size();) {
            TAPEItem &item = m_items[i];
            if (UpperAscii(item.name) != wanted) {
                ++i;
            } else if (!done) {
                item = TAPEItem {item.name, bytes, bytes, 0};
                done = true;
                ++i;
            } else {
                m_items.removeAt(i);
            }
        }
        if (!done)
            m_items.append(TAPEItem {QByteArray(name), bytes, bytes, 0});
    }
    const QList<TAPEItem> &Items() const { return m_items; }

private:
    QList<TAPEItem> m_items;
};

bool ApeWrite(const QString &path, TaggerWriteMode mode, const TaggerFields &f,
              const TaggerWriteOptions &o)
{
    TAPETag tag;
    if (!tag.LoadTag(path)) {
        NoteTagWriteFailure(QStringLiteral("the end of the file could not be read"));
        return false;
    }
    if (!tag.Complete()) {
        NoteTagWriteFailure(
            QStringLiteral("unsupported tag feature: APE items that cannot be read whole"));
        return false;
    }
    ShownTag shown = ApeShown(tag);
    AddScannedValues(shown, path, mode, f);
    const TagWritePlan plan = PlanTagWrite(mode, f, o, shown);
    if (!SetsAnything(plan))
        return true;
    const bool existed = tag.Exists();
    ApeEdits edits(tag.Items());
    // New items follow the old ones in the order the program has always
    // written them.
    for (const RowField field : {RowField::Artist, RowField::Album, RowField::Year, RowField::Genre,
                                 RowField::Number, RowField::Title})
        if (plan.Field(field).set)
            edits.Edit(kApeNames[int(field)], plan.Field(field).value, true);
    if (plan.comment.set)
        edits.Edit("Comment", plan.comment.value, false);
    if (plan.link.set) {
        edits.Edit("Link", plan.link.value, false);
        // A new tag written for the comment alone gets one link item.
        if (existed || mode != TaggerWriteMode::CommentAndUrl)
            edits.Edit("URL", plan.link.value, false);
    }
    // The old tag is replaced in the same rewrite that stores the new one, so
    // the file never stays without a tag when the store fails.
    tag.ClearFields();
    for (const TAPEItem &item : edits.Items())
        tag.AppendStoredItem(item);
    return tag.StoreTag(path);
}

// ---------------------------------------------------------------- MP3

ShownTag Id3v2Shown(const TID3v2 &tag)
{
    ShownTag shown;
    const QString values[kRowFieldCount] = {tag.Artist(), tag.Album(), tag.Year(),
                                            tag.Title(),  tag.Track(), tag.Genre()};
    const TID3v2::Field frames[kRowFieldCount] = {TID3v2::FArtist, TID3v2::FAlbum, TID3v2::FYear,
                                                  TID3v2::FTitle,  TID3v2::FTrack, TID3v2::FGenre};
    for (int i = 0; i < kRowFieldCount; ++i) {
        shown.shown[i] = values[i];
        shown.holdsText[i] = tag.HasFrameText(frames[i]);
    }
    return shown;
}

void SetId3v2Field(TID3v2 &tag, RowField field, const QString &value)
{
    switch (field) {
    case RowField::Artist: tag.SetArtist(value); return;
    case RowField::Album: tag.SetAlbum(value); return;
    case RowField::Year: tag.SetYear(value); return;
    case RowField::Title: tag.SetTitle(value); return;
    case RowField::Number: tag.SetTrack(value); return;
    case RowField::Genre: tag.SetGenre(value); return;
    }
}

// scanned: what the table showed for the file (AddScannedValues).
bool Id3v2Write(TID3v2 &tag, const QString &path, TaggerWriteMode mode, const TaggerFields &f,
                const TaggerWriteOptions &o, const QString (&scanned)[kRowFieldCount])
{
    ShownTag shown = Id3v2Shown(tag);
    std::copy(std::begin(scanned), std::end(scanned), std::begin(shown.scanned));
    const TagWritePlan plan = PlanTagWrite(mode, f, o, shown);
    if (!SetsAnything(plan))
        return true;
    for (int i = 0; i < kRowFieldCount; ++i)
        if (plan.fields[i].set)
            SetId3v2Field(tag, RowField(i), plan.fields[i].value);
    if (plan.comment.set)
        tag.SetComment(plan.comment.value);
    if (plan.link.set)
        tag.SetLink(plan.link.value);
    return tag.StoreEdits(path);
}

ShownTag Id3v1Shown(const TID3v1 &tag)
{
    ShownTag shown = ShownValues({tag.Artist(), tag.Album(), tag.Year(), tag.Title(),
                                  TrackText(tag.Track()), tag.GenreName()});
    // A genre index outside the list holds a genre the list cannot name.
    shown.holdsText[int(RowField::Genre)] = tag.GenreIndex() != 255;
    return shown;
}

// A full update changes an ID3v1 tag only where the file has one; the other
// modes give a file without one a new tag.
bool Id3v1Write(const QString &path, TaggerWriteMode mode, const TaggerFields &f,
                const TaggerWriteOptions &o, const QString (&scanned)[kRowFieldCount])
{
    TID3v1 tag;
    if (!tag.LoadTag(path)) {
        NoteTagWriteFailure(QStringLiteral("the end of the file could not be read"));
        return false;
    }
    if (mode == TaggerWriteMode::Full && !tag.Exists())
        return true;
    ShownTag shown = Id3v1Shown(tag);
    std::copy(std::begin(scanned), std::end(scanned), std::begin(shown.scanned));
    const TagWritePlan plan = PlanTagWrite(mode, f, o, shown, false);
    if (tag.Exists() && !SetsAnything(plan))
        return true;
    auto value = [&](RowField field) -> const FieldChange & { return plan.Field(field); };
    if (value(RowField::Artist).set)
        tag.SetArtist(value(RowField::Artist).value);
    if (value(RowField::Album).set)
        tag.SetAlbum(value(RowField::Album).value);
    if (value(RowField::Year).set)
        tag.SetYear(value(RowField::Year).value);
    if (value(RowField::Title).set)
        tag.SetTitle(value(RowField::Title).value);
    if (value(RowField::Number).set)
        tag.SetTrack(TrackNumberOf(value(RowField::Number).value));
    if (value(RowField::Genre).set)
        tag.SetGenreByName(value(RowField::Genre).value);
    if (plan.comment.set)
        tag.SetComment(plan.comment.value);
    return tag.StoreEdits(path);
}

// ID3v2, then ID3v1. What the table showed is taken before the first write.
bool Mp3Write(const QString &path, TaggerWriteMode mode, const TaggerFields &f,
              const TaggerWriteOptions &o)
{
    TID3v2 v2;
    if (!v2.LoadTag(path)) {
        NoteTagWriteFailure(QStringLiteral("the file could not be read"));
        return false;
    }
    ShownTag shown = Id3v2Shown(v2);
    AddScannedValues(shown, path, mode, f);
    return Id3v2Write(v2, path, mode, f, o, shown.scanned)
        && Id3v1Write(path, mode, f, o, shown.scanned);
}

// ---------------------------------------------------------------- Ogg Vorbis

const char *const kVorbisNames[kRowFieldCount] = {"ARTIST", "ALBUM",       "DATE",
                                                  "TITLE",  "TRACKNUMBER", "GENRE"};

// The edits of a plan for a Vorbis comment list; numberAsTrack: the track is
// written as its number (Ogg Vorbis), else as given.
QList<VorbisFieldEdit> VorbisEdits(const TagWritePlan &plan, bool numberAsTrack)
{
    QList<VorbisFieldEdit> edits;
    for (int i = 0; i < kRowFieldCount; ++i) {
        if (!plan.fields[i].set)
            continue;
        QString value = TrimText(plan.fields[i].value);
        if (numberAsTrack && RowField(i) == RowField::Number && !value.isEmpty()) {
            const int number = TrackNumberOf(value);
            if (number == 0)
                continue; // no number to write: the track stays
            value = QString::number(number);
        }
        edits.append({QByteArray(kVorbisNames[i]), value});
    }
    if (plan.comment.set)
        edits.append({QByteArray("COMMENT"), TrimText(plan.comment.value)});
    if (plan.link.set)
        edits.append({QByteArray("URL"), TrimText(plan.link.value)});
    return edits;
}

ShownTag OggShown(const TOggVorbis &tag)
{
    ShownTag shown = ShownValues(
        {tag.Artist(), tag.Album(), tag.Date(), tag.Title(), TrackText(tag.Track()), tag.Genre()});
    for (int i = 0; i < kRowFieldCount; ++i)
        shown.holdsText[i] = tag.HasValue(kVorbisNames[i]);
    return shown;
}

bool OggWrite(const QString &path, TaggerWriteMode mode, const TaggerFields &f,
              const TaggerWriteOptions &o)
{
    TOggVorbis tag;
    if (!tag.LoadTag(path)) {
        NoteTagWriteFailure(QStringLiteral("not an Ogg Vorbis file"));
        return false;
    }
    // A full update writes any Ogg Vorbis file; the other modes only files
    // whose stream looks sound.
    if (mode != TaggerWriteMode::Full && !tag.IsValid()) {
        NoteTagWriteFailure(QStringLiteral("the Ogg Vorbis stream is not sound"));
        return false;
    }
    // Ogg Vorbis files get no link.
    ShownTag shown = OggShown(tag);
    AddScannedValues(shown, path, mode, f, tag.ID3v2Size() > 0);
    const TagWritePlan plan = PlanTagWrite(mode, f, o, shown, false);
    if (!SetsAnything(plan))
        return true;
    return tag.StoreEdits(path, VorbisEdits(plan, true));
}

// ---------------------------------------------------------------- FLAC

ShownTag FlacShown(const TFLACfile &tag)
{
    return ShownValues({tag.FieldValue(TFLACfile::Artist), tag.FieldValue(TFLACfile::Album),
                        tag.FieldValue(TFLACfile::Date), tag.FieldValue(TFLACfile::Title),
                        tag.FieldValue(TFLACfile::TrackNumber), tag.FieldValue(TFLACfile::Genre)});
}

bool FlacWrite(const QString &path, TaggerWriteMode mode, const TaggerFields &f,
               const TaggerWriteOptions &o)
{
    TFLACfile tag;
    if (!tag.LoadTag(path)) {
        NoteTagWriteFailure(QStringLiteral("not a valid FLAC file"));
        return false;
    }
    ShownTag shown = FlacShown(tag);
    AddScannedValues(shown, path, mode, f, tag.ID3v2Size() > 0);
    const TagWritePlan plan = PlanTagWrite(mode, f, o, shown);
    if (!SetsAnything(plan))
        return true;
    return tag.StoreEdits(path, VorbisEdits(plan, false));
}

// The writer of the file's format.
bool WriteByFormat(TaggerWriteMode mode, const QString &path, const TaggerFields &fields,
                   const TaggerWriteOptions &options)
{
    if (!QFileInfo(path).isFile()) {
        NoteTagWriteFailure(QStringLiteral("the file is gone"));
        return false;
    }
    switch (AudioFormatOf(path).writer) {
    case TagWriter::Id3: return Mp3Write(path, mode, fields, options);
    case TagWriter::Ape: return ApeWrite(path, mode, fields, options);
    case TagWriter::Ogg: return OggWrite(path, mode, fields, options);
    case TagWriter::Flac: return FlacWrite(path, mode, fields, options);
    case TagWriter::None:
    case TagWriter::Skipped:
    case TagWriter::CueSheet: // written through the sheet's lines
        break;
    }
    NoteTagWriteFailure(QStringLiteral("the Tagger does not write this file type"));
    return false;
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
                    const TaggerWriteOptions &options, QString *reason)
{
    TakeTagWriteFailure(); // a note left by an earlier write is not this one's
    if (WriteByFormat(mode, path, fields, options))
        return true;
    const QString note = TakeTagWriteFailure();
    if (reason)
        *reason = note.isEmpty() ? QStringLiteral("the tag could not be written") : note;
    return false;
}

} // namespace cq
