/*
 * Lists the entries of a folder whose names match a wildcard, optionally going depth first through
 * its sub-folders, and builds a sorted list of files on top of that. ListByMask checks its
 * arguments and hands the work to the recursive ListInto. ListFilesByMasksSorted lists every entry
 * with "*", keeps only the files that match any of the masks, and orders them by a collation key
 * of the full path.
 */
#include "fileops/ListByMask.h"

#include "naming/StringUtils.h"
#include "platform/FolderListing.h"

#include <QCollator>
#include <QFileInfo>

#include <algorithm>
#include <map>

namespace cq {

namespace {

// false once keepGoing ended the listing.
bool ListInto(const QString &mask, const QString &folder, bool recursive, QStringList *result,
              const std::function<bool()> &keepGoing)
{
    QList<FolderEntry> entries;
    // A folder that cannot be listed returns true, so the walk goes on with its siblings, and
    // keepGoing is not called for it.
    if (!ListFolder(folder, &entries))
        return true;
    if (keepGoing && !keepGoing())
        return false;
    for (const FolderEntry &e : entries) {
        if (MatchesWildcard(e.name, mask))
            result->append(e.path);
        if (recursive && e.isFolder && !ListInto(mask, e.path, recursive, result, keepGoing))
            return false;
    }
    return true;
}

} // namespace

void ListByMask(const QString &mask, const QString &folder, bool recursive, QStringList *result,
                const std::function<bool()> &keepGoing)
{
    if (folder.isEmpty() || !result)
        return;
    ListInto(mask, folder, recursive, result, keepGoing);
}

QStringList ListFilesByMasksSorted(const QStringList &masks, const QString &folder, bool recursive)
{
    QStringList all;
    ListByMask(QStringLiteral("*"), folder, recursive, &all);
    // Case-blind through the case table first, then the user's collation.
    QCollator collator;
    std::multimap<QCollatorSortKey, QString> sorted;
    for (const QString &path : all) {
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        const QString name = info.fileName();
        if (std::any_of(masks.begin(), masks.end(),
                        [&](const QString &mask) { return MatchesWildcard(name, mask); }))
            sorted.emplace(collator.sortKey(ToLower(path)), path);
    }
    QStringList out;
    for (auto &entry : sorted)
        out.append(entry.second);
    return out;
}

} // namespace cq
