#pragma once
// Name templates: new album folder names ("%B - %Y - %A", "%B\%Y - %A") and
// track / CD image file names ("%N - %T") from the fields of a row, with the
// full preparation of the fields the Renamer scan applies.
//
// Codes: %B artist, %A album, %Y year, %N track number, %T track title, in
// either letter case; every other character is written as it stands. In an
// album name a backslash starts a sub-folder (program notation).

#include "naming/TextNormaliser.h"

#include <QString>
#include <QStringList>

namespace cq {

// What the preparation of names needs from the settings page, prepared once
// per scan or per settings change (the patterns and the table are parsed here).
struct NameOptions
{
    NormaliserOptions normaliser;
    bool upCase = false;       // values always in capitals
    UpCaseValues upCaseValues; // compiled from the value list
    bool replace = false;      // the what=with replacement table
    ReplacePairs replaceTable;

    NameOptions() = default;
    NameOptions(const NormaliserOptions &normaliser, bool upCase,
                const QStringList &upCaseValueList, bool replace, const QStringList &replaceLines);

    // The two optional steps, each the text unchanged when switched off.
    QString UpCased(const QString &s) const { return upCase ? upCaseValues.Apply(s) : s; }
    QString Replaced(const QString &s) const { return replace ? replaceTable.Apply(s) : s; }
};

struct AlbumName
{
    QString artist, album, year; // the prepared fields the album row shows
    QString name;                // the new folder name, program notation
    bool withoutContent = false; // name holds nothing of the fields (NameContent)
};

struct TrackName
{
    QString artist, album, year, number, title; // the prepared fields
    QString name;                               // the new name without extension
    bool withoutContent = false;
};

// What a name says once the blanks, the dots and the separators are taken
// away. Separators are the characters of the template's own text (its codes
// left out) that are neither letters nor digits, and the "-", "_", "\" and
// "/" that names are joined, trimmed and split with. An empty result is a
// name of nothing but separators: " -  - " from "%B - %Y - %A", "-", "".
// A template without codes ("CDImage") is text of its own and stays.
QString NameContent(const QString &name, const QString &tmpl);

// Fill a template: each code replaced, in the order %B, %Y, %A (then %N, %T),
// over the result of the step before, so a field holding a code text is
// replaced again by a later step.
QString BuildAlbumName(const QString &artist, const QString &album, const QString &year,
                       const QString &tmpl);
QString BuildTrackName(const QString &artist, const QString &album, const QString &year,
                       const QString &number, const QString &title, const QString &tmpl);

// Digits and "-" only; a two-character year gets "20" (first 0, 1, 2) or
// "19" in front: "'97" -> "1997", "' 05" -> "2005", "n/a" -> "".
QString NormalizeYear(const QString &year);

// The Make functions set withoutContent when the name holds nothing of the
// fields: its NameContent is empty, or the template has codes and the name
// says no more than the template filled with empty fields ("Disc " from
// "Disc %N"). Such a name is no name for a folder or a file.
AlbumName MakeAlbumName(const QString &artist, const QString &album, const QString &year,
                        const QString &tmpl, const NameOptions &options);
TrackName MakeTrackName(const QString &artist, const QString &album, const QString &year,
                        const QString &number, const QString &title, const QString &tmpl,
                        const NameOptions &options);

// From the last dot, dot included ("" when none); in small letters when
// lowerCase is set.
QString FileExtension(const QString &fileName, bool lowerCase);

} // namespace cq
