#pragma once
// The Cleaner's file search and the texts of its rows.
//
// The search visits folders breadth first: a queue starts with the root, and
// the sub-folders of a folder join the queue in listing order. In each folder
// every entry is examined in the file system's enumeration order; ".", "..",
// "RECYCLER" and "System Volume Information" (exact names) are skipped whole.
// An entry is accepted when its name matches at least one find mask and no
// exclude mask (MatchesWildcard: whole name, case-blind, '*', '?', "[...]").
// Entries of every attribute are accepted. A symbolic link is an entry of its
// own and is never entered, whatever it leads to.

#include "platform/FileAttributes.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace cq {

struct FoundEntry
{
    QString name;
    QString folder; // native, with a trailing separator: folder + name is the full path
    FileAttributes attributes;
    bool isFolder = false; // a real folder (never a link to one)
    qint64 size = 0;
    // Local time. created is the birth time where the file system records
    // it, else the last status change.
    QDateTime created;
    QDateTime accessed;
    QDateTime written;
};

using FoundEntryFn = std::function<void(const FoundEntry &)>;

// Runs the search and hands every accepted entry (folders included) to found.
// Returns false when the root or a folder under it is there but could not be
// listed (the listing notes it for the operation to name, UnreadablePaths.h);
// every other folder is still visited. A folder gone since it was found
// holds nothing to find.
bool SearchFiles(const QString &root, const QStringList &masks, const QStringList &excludeMasks,
                 const FoundEntryFn &found);

// Names the search never reports nor enters.
bool IsSkippedSearchName(const QString &name);

// "1024 bytes", "1,50 Kb", "1024,00 Kb", "1,00 Mb", "1,00 Gb"; the plain byte
// count with inBytes.
QString CleanerSizeText(qint64 size, bool inBytes);
// "-h" when hidden, then " -ro", " -s", " -a" for read-only, system, archive.
QString CleanerAttributeText(const FileAttributes &attributes);
// Day/month/year without leading zeros ("5/3/2007"); empty for an invalid date.
QString CleanerDateText(const QDate &date);

} // namespace cq
