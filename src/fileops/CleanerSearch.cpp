/*
 * Carries out the Cleaner's breadth-first search and builds the texts of its rows. SearchFiles
 * takes folders from a queue, lists each one, passes every accepted entry through Describe to the
 * callback and queues the sub-folders; the skipped names are neither reported nor entered.
 * CleanerSizeText, CleanerAttributeText and CleanerDateText format the Size, Attributes and Date
 * cells of a found entry.
 */
#include "fileops/CleanerSearch.h"

#include "naming/StringUtils.h"
#include "naming/WildcardMask.h"
#include "platform/FolderListing.h"
#include "platform/NativePath.h"

#include <QFileInfo>

#include <algorithm>
#include <deque>

namespace cq {

namespace {

QString WithTrailingSeparator(const QString &folder)
{
    const QChar sep = NativeSeparator();
    // A folder that already ends in either separator is returned as it is, so it never ends up
    // with a doubled separator.
    if (folder.endsWith(sep) || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + sep;
}

bool MatchesOne(const QString &name, const QStringList &masks)
{
    return std::any_of(masks.begin(), masks.end(),
                       [&](const QString &mask) { return MatchesWildcard(name, mask); });
}

FoundEntry Describe(const FolderEntry &e, const QString &folder)
{
    FoundEntry found;
    found.name = e.name;
    found.folder = folder;
    found.isFolder = e.isFolder;
    ReadFileAttributes(e.path, &found.attributes);
    const QFileInfo info(e.path);
    if (!e.isFolder)
        found.size = info.size(); // 64-bit: files of 2 GiB and more read correctly
    found.created = info.birthTime();
    if (!found.created.isValid())
        found.created = info.metadataChangeTime();
    found.created = found.created.toLocalTime();
    found.accessed = info.lastRead().toLocalTime();
    found.written = info.lastModified().toLocalTime();
    return found;
}

} // namespace

bool IsSkippedSearchName(const QString &name)
{
    return name == QLatin1String(".") || name == QLatin1String("..")
        || name == QLatin1String("RECYCLER") || name == QLatin1String("System Volume Information");
}

bool SearchFiles(const QString &root, const QStringList &masks, const QStringList &excludeMasks,
                 const FoundEntryFn &found)
{
    bool complete = true;
    std::deque<QString> queue {root};
    while (!queue.empty()) {
        const QString folder = queue.front();
        queue.pop_front();
        QList<FolderEntry> entries;
        if (!ListFolder(folder, &entries)) {
            // A folder gone since it was found held nothing to find; one that
            // is there and could not be read (noted by the listing) did.
            if (QFileInfo(folder).isDir())
                complete = false;
            continue;
        }
        const QString prefix = WithTrailingSeparator(folder);
        // An entry that matches and is a folder is both reported and queued, so its contents are
        // searched as well.
        for (const FolderEntry &e : entries) {
            if (IsSkippedSearchName(e.name))
                continue;
            // With an empty callback the whole tree is still walked; only the reporting is
            // skipped.
            if (MatchesOne(e.name, masks) && !MatchesOne(e.name, excludeMasks) && found)
                found(Describe(e, prefix));
            // Sub-folders go to the back of the queue, so every folder of one level is listed
            // before any folder of the next.
            if (e.isFolder)
                queue.push_back(e.path);
        }
    }
    return complete;
}

QString CleanerSizeText(qint64 size, bool inBytes)
{
    if (inBytes)
        return QString::number(size);
    constexpr qint64 kKb = 1024;
    constexpr qint64 kMb = kKb * 1024;
    constexpr qint64 kGb = kMb * 1024;
    // The comparisons are strict, so a size exactly equal to a unit stays in the smaller unit. For
    // example, 2048 bytes gives "2,00 Kb".
    if (size > kGb)
        return FloatToCommaText(double(size) / double(kGb), 2) + QStringLiteral(" Gb");
    if (size > kMb)
        return FloatToCommaText(double(size) / double(kMb), 2) + QStringLiteral(" Mb");
    if (size > kKb)
        return FloatToCommaText(double(size) / double(kKb), 2) + QStringLiteral(" Kb");
    return QString::number(size) + QStringLiteral(" bytes");
}

QString CleanerAttributeText(const FileAttributes &attributes)
{
    QString text;
    // Only the first flag has no leading blank, so a file that is read-only but not hidden yields
    // " -ro" with a leading space.
    if (attributes.hidden)
        text += QStringLiteral("-h");
    if (attributes.readOnly)
        text += QStringLiteral(" -ro");
    if (attributes.system)
        text += QStringLiteral(" -s");
    if (attributes.archive)
        text += QStringLiteral(" -a");
    return text;
}

QString CleanerDateText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    // The fields come day first, then month, then year, with no zero padding, whatever the locale.
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

} // namespace cq
