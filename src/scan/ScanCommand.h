#pragma once
// What the Renamer and Tagger scans share around the scan frame: the question
// asked before a table with results is replaced, the options both read
// fields with, and the reading of tags.

#include "naming/GeneratorMask.h"
#include "naming/NameTemplate.h"
#include "tags/TagReading.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace cq {

class AlbumTable;
class Frontend;
class OperationState;

// Asked with caption "Запрос" before a scan replaces a table that is not empty.
QString RescanQuestionText();

// The question of the Scan command: true when the table is empty or the user
// answers Yes.
bool ConfirmRescan(const AlbumTable &table, Frontend &frontend);

// The priority settings' entries (Priority, TaggerPriority).
enum ScanPriority : int {
    GeneratorThenTag = 0,
    TagThenGenerator = 1,
    GeneratorOnly = 2,
    TagOnly = 3,
};

// What both scans read an album's fields with.
struct ScanFieldOptions
{
    QString startFolder; // native path the window has checked
    GenMaskSet masks;    // the generator masks
    NameOptions names;   // how names and values are prepared
    int priority = GeneratorOnly;
    bool leadZero = true; // track numbers below 10 with a leading zero
};

// The value of the first source that is not empty.
inline const QString &FirstFilled(const QString &a, const QString &b)
{
    return a.isEmpty() ? b : a;
}
inline const QString &FirstFilled(const QString &a, const QString &b, const QString &c)
{
    return FirstFilled(a, FirstFilled(b, c));
}

// The fields of one file of an album, cleaned: a CUE sheet's album fields or
// an audio file's tags by its extension; all empty when it is not a file.
TTagTrackInfo ReadFileTags(const QString &path);

// The tags of an album's files, each file read once: the fields per file
// and their summary. Without reading, every field is empty.
struct AlbumTags
{
    TAlbumFromTagInfo summary;
    QList<TTagTrackInfo> files; // empty, or one entry per file

    const TTagTrackInfo &FileTags(qsizetype i) const;
};
AlbumTags ReadAlbumTags(const QStringList &files, bool read);

// The file name with extension of a native path.
QString FileNameOf(const QString &path);

} // namespace cq
