#pragma once
// Listing folders without ever stepping through a symbolic link: a link is
// reported as a link, whatever it leads to, so that a walk over a collection
// can never reach folders outside it.

#include <QList>
#include <QString>

namespace cq {

struct FolderEntry
{
    QString name;
    QString path;          // native
    bool isFolder = false; // a real folder, never a link to one
    bool isLink = false;
};

// Every entry of the folder, hidden ones included, "." and ".." left out.
// false when the folder cannot be read; one that is there (not gone, not a
// file) is then noted with the system's reason (UnreadablePaths.h), so that
// the operation names it at its end. An entry whose name is not valid UTF-8
// is left out and noted (UnreadableNames.h); *unreadable, when given, counts
// them.
bool ListFolder(const QString &folder, QList<FolderEntry> *entries, int *unreadable = nullptr);

// The path exists; a symbolic link counts even when it leads nowhere.
bool PathExists(const QString &nativePath);
// The path is a folder itself, not a link to one.
bool IsRealFolder(const QString &nativePath);
bool IsSymbolicLink(const QString &nativePath);

// Visits every entry under folder, depth first, parents before their
// contents; links are visited as entries but never entered. visit returns
// false to stop the walk. Folders that cannot be read are passed over (and
// noted by ListFolder).
template<typename Visit> bool WalkTree(const QString &folder, Visit &&visit)
{
    QList<FolderEntry> entries;
    if (!ListFolder(folder, &entries))
        return true;
    for (const FolderEntry &e : entries) {
        if (!visit(e))
            return false;
        if (e.isFolder && !WalkTree(e.path, visit))
            return false;
    }
    return true;
}

} // namespace cq
