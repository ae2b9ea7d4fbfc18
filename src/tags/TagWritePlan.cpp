#include "tags/TagWritePlan.h"

#include "tags/TagReading.h"

#include <algorithm>
#include <iterator>

namespace cq {

namespace {

// A number cell that names a track: neither empty nor "0".
bool NamesTrack(const QString &number)
{
    return !number.isEmpty() && number != QLatin1String("0");
}

// A new value a mode may write into a field; a number must name a track.
bool Supplies(const QString &value, RowField field)
{
    return field == RowField::Number ? NamesTrack(value) : !value.isEmpty();
}

bool ClearedByUser(const TaggerFields &fields, RowField field)
{
    return fields.cleared & (1u << int(field));
}

FieldChange Set(const QString &value)
{
    return FieldChange {true, value};
}

} // namespace

const QString &RowFieldValue(const TaggerFields &fields, RowField field)
{
    switch (field) {
    case RowField::Artist: return fields.artist;
    case RowField::Album: return fields.album;
    case RowField::Year: return fields.year;
    case RowField::Title: return fields.title;
    case RowField::Number: return fields.number;
    case RowField::Genre: break;
    }
    return fields.genre;
}

bool StandsForShown(const QString &cell, const QString &shown, RowField field)
{
    if (cell == shown)
        return true;
    TTagTrackInfo info;
    switch (field) {
    case RowField::Artist: info.artist = shown; break;
    case RowField::Album: info.album = shown; break;
    case RowField::Year: info.year = shown; break;
    case RowField::Title: info.title = shown; break;
    case RowField::Number: info.number = shown; break;
    case RowField::Genre: info.genre = shown; break;
    }
    const TTagTrackInfo cleaned = CleanTrackTags(info);
    const QString values[] = {cleaned.artist, cleaned.album,  cleaned.year,
                              cleaned.title,  cleaned.number, cleaned.genre};
    return cell == values[int(field)];
}

void AddScannedValues(ShownTag &tag, const QString &path, TaggerWriteMode mode,
                      const TaggerFields &fields, bool furtherTags)
{
    if (mode != TaggerWriteMode::Full)
        return;
    const auto shown = [&](RowField field) { return tag.shown[int(field)]; };
    const TTagTrackInfo first {shown(RowField::Artist), shown(RowField::Album),
                               shown(RowField::Year),   shown(RowField::Number),
                               shown(RowField::Title),  shown(RowField::Genre)};
    // Where the first source shows a value, the table showed it too; the
    // further sources matter only for a field with a new value it leaves empty.
    bool further = false;
    for (int i = 0; furtherTags && i < kRowFieldCount; ++i)
        further = further
            || (tag.shown[i].isEmpty() && !RowFieldValue(fields, RowField(i)).isEmpty());
    const TTagTrackInfo scanned = further ? ShownTrackTags(path, first, 1) : CleanTrackTags(first);
    const QString values[kRowFieldCount] = {scanned.artist, scanned.album,  scanned.year,
                                            scanned.title,  scanned.number, scanned.genre};
    std::copy(std::begin(values), std::end(values), std::begin(tag.scanned));
}

TagWritePlan PlanTagWrite(TaggerWriteMode mode, const TaggerFields &fields,
                          const TaggerWriteOptions &options, const ShownTag &tag, bool withLink)
{
    TagWritePlan plan;
    for (int i = 0; i < kRowFieldCount && mode != TaggerWriteMode::CommentAndUrl; ++i) {
        const RowField field = RowField(i);
        const QString &value = RowFieldValue(fields, field);
        const QString &shown = tag.shown[i];
        if (mode == TaggerWriteMode::FillEmpty) {
            // Only a field the file holds nothing for is filled.
            if (shown.isEmpty() && !tag.holdsText[i] && Supplies(value, field))
                plan.fields[i] = Set(value);
        } else if (value.isEmpty()) {
            // Nothing supplied a value: the file keeps its own, unless the
            // user emptied the cell.
            if (ClearedByUser(fields, field) && (tag.holdsText[i] || !shown.isEmpty()))
                plan.fields[i] = Set(QString());
        } else if (Supplies(value, field) && !StandsForShown(value, shown, field)
                   && value != tag.scanned[i]) {
            // A cell that still holds what the file shows leaves the field as
            // it is, in every tag: all its values, whole.
            plan.fields[i] = Set(value);
        }
    }
    const bool full = mode != TaggerWriteMode::FillEmpty;
    if (full || options.writeComment)
        plan.comment = Set(options.commentText);
    // An empty link text is no link: the file keeps the one it has.
    if (withLink && !options.urlText.trimmed().isEmpty() && (full || options.writeURL))
        plan.link = Set(options.urlText);
    return plan;
}

} // namespace cq
