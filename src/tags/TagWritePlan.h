#pragma once
// Which fields of one tag a Tagger mode sets, and to what: the one policy of
// the three writing modes, applied by the writers to each tag of a file.
// Everything a plan does not set stays in the file as it is.

#include "tags/TagWriters.h"

#include <QString>

namespace cq {

// The six fields of a track row, in the order of the kCleared... bits.
enum class RowField { Artist, Album, Year, Title, Number, Genre };
inline constexpr int kRowFieldCount = 6;

// What one tag of a file holds for the six fields.
struct ShownTag
{
    // What the tag's reader shows for each field (the value the scans read).
    QString shown[kRowFieldCount];
    // Whether the tag holds any text for the field, even text the reader does
    // not show (a genre "(17)", a fallback frame).
    bool holdsText[kRowFieldCount] = {};
    // What the table showed for the field after a scan of the file, over
    // all its tags (cleaned as the scans clean).
    QString scanned[kRowFieldCount];
};

// Fills tag.scanned for a full update of fields, tag being what the file's
// first source shows. The file's further tag sources are read only when a
// field with a new value shows nothing in the first, and only when the
// caller knows of no reason they are empty (furtherTags false: a FLAC or Ogg
// stream with no ID3v2 tag in front); the other modes use no scanned values.
void AddScannedValues(ShownTag &tag, const QString &path, TaggerWriteMode mode,
                      const TaggerFields &fields, bool furtherTags = true);

// A field a plan sets: all of its old values give way to value, written
// whole; an empty value leaves no value of the field.
struct FieldChange
{
    bool set = false;
    QString value;
};

struct TagWritePlan
{
    FieldChange fields[kRowFieldCount];
    FieldChange comment; // the program's comment
    FieldChange link;    // the program's link
    const FieldChange &Field(RowField field) const { return fields[int(field)]; }
};

// The row's value of field.
const QString &RowFieldValue(const TaggerFields &fields, RowField field);

// Whether a cell value stands for what the tag shows: the value itself, or
// the value as the scans make it fit for the table (a track "5/12" shows as
// "05").
bool StandsForShown(const QString &cell, const QString &shown, RowField field);

// The plan of mode for one tag of a file. withLink false: the tag has no
// link (Ogg Vorbis). An empty comment text removes the program's comment,
// while an empty link text sets no link at all: the file keeps its own.
TagWritePlan PlanTagWrite(TaggerWriteMode mode, const TaggerFields &fields,
                          const TaggerWriteOptions &options, const ShownTag &tag,
                          bool withLink = true);

} // namespace cq
