#pragma once
// What the differential tests of the Tagger's writes compare: a file's tags,
// metadata and audio as independent readers see them (mutagen and plain byte
// parsing in tagger_differential.py, one interpreter for the whole run), the
// outside tools' verdict on the file, and a write made inside a run's journal
// and taken back by the undo.

#include "tags/TagWriters.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace difftest {

// One thing a file holds; see tagger_differential.py for the sections. Two
// entries with equal raws hold the same value, frame, encoding and flags.
struct Entry
{
    QString section;
    QString key;
    QString text; // the values, one a line
    QString raw;
};
using Entries = QList<Entry>;

// Everything the readers find in the file, in file order; a failure of the
// readers is a test failure and gives no entries.
Entries Dump(const QString &path);
// Makes out from base by one of the script's recipes; base2 for the recipes
// that join two streams.
bool MakeFile(const QString &recipe, const QString &base, const QString &out,
              const QString &base2 = QString());

// The problems the format's own checker reports (flac -t, ogginfo, mp3val,
// wvunpack -v, ffprobe), each line without the path and offsets, and the
// exit code when it is not 0; for MP3 also the count of MPEG frames.
QStringList FormatReport(const QString &path);

// The write of one file inside a run's journal, the start folder anchored as
// the Tagger's run anchors it.
struct JournalledWrite
{
    bool written = false;
    QString failure; // the note of a failed write
};
JournalledWrite WriteInRun(const QString &startFolder, const QString &journals,
                           cq::TaggerWriteMode mode, const QString &path,
                           const cq::TaggerFields &fields, const cq::TaggerWriteOptions &options);
// Takes the newest run back as the undo command does; an empty result when
// every change was undone, else the steps that were not.
QString UndoNewestRun(const QString &journals);

// Where the first difference of two byte arrays lies, for a failure message.
QString FirstDifference(const QByteArray &expected, const QByteArray &actual);

} // namespace difftest
