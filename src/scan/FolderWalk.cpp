#include "scan/FolderWalk.h"

#include "fileops/FolderMerge.h"
#include "naming/StringUtils.h"
#include "naming/WildcardMask.h"
#include "platform/FileAttributes.h"
#include "platform/FolderListing.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <vector>

namespace cq {

namespace {

// One entry of a folder as the walk sees it.
struct WalkEntry
{
    QString path; // native, full
    QString name;
    bool folder = false; // a real folder to enter (never a link)
    bool file = false;   // a regular file, or a link to one
};

// Hidden and system together: the walk neither enters nor lists the entry.
// Only hidden entries need the second look, so a POSIX walk (where nothing
// carries the system attribute) reads no attributes for ordinary names.
bool IsHiddenSystem(const QFileInfo &info)
{
    if (!info.isHidden())
        return false;
    FileAttributes attributes;
    return ReadFileAttributes(QDir::toNativeSeparators(info.filePath()), &attributes)
        && attributes.hidden && attributes.system;
}

// The entries of one folder in enumeration order; nothing for a folder that
// cannot be read. Names that are not valid UTF-8 are left out (and noted for
// the end of the run) by the listing itself.
void ListEntries(const QString &folder, std::vector<WalkEntry> *entries)
{
    entries->clear();
    QList<FolderEntry> listed;
    if (!ListFolder(folder, &listed))
        return;
    for (const FolderEntry &listedEntry : listed) {
        const QFileInfo info(listedEntry.path);
        if (IsHiddenSystem(info))
            continue;
        WalkEntry e;
        e.name = listedEntry.name;
        e.path = listedEntry.path;
        if (listedEntry.isLink) {
            e.file = info.isFile(); // follows the link; folders behind links are not entered
        } else {
            e.folder = listedEntry.isFolder;
            e.file = info.isFile();
        }
        entries->push_back(std::move(e));
    }
}

// Appends the matching files of folder and (recursive) its sub-folders.
void CollectFiles(const QString &folder, const QStringList &masks, QStringList *files)
{
    std::vector<WalkEntry> entries;
    ListEntries(folder, &entries);
    for (const WalkEntry &e : entries) {
        if (e.file && MatchesAnyMask(e.name, masks))
            files->append(e.path);
    }
    for (const WalkEntry &e : entries) {
        if (e.folder)
            CollectFiles(e.path, masks, files);
    }
}

struct FolderSearch
{
    const QStringList &masks;
    const WalkYield &yield;
    QStringList found;
    // Two paths that differ only in letter case name one folder where the
    // file system ignores letter case (Windows); elsewhere they are two
    // folders, both albums, neither hidden behind the other.
    QSet<QString> seen; // FolderPathKey of each folder found
    bool aborted = false;

    void Visit(const QString &folder)
    {
        std::vector<WalkEntry> entries;
        ListEntries(folder, &entries);
        const bool album = std::any_of(entries.begin(), entries.end(), [&](const WalkEntry &e) {
            return e.file && MatchesAnyMask(e.name, masks);
        });
        if (album) {
            const QString key = FolderPathKey(folder);
            if (!seen.contains(key)) {
                seen.insert(key);
                found.append(folder);
                if (yield && !yield()) {
                    aborted = true;
                    return;
                }
            }
        }
        for (const WalkEntry &e : entries) {
            if (aborted)
                return;
            if (e.folder)
                Visit(e.path);
        }
    }
};

// The search root as a native path, or empty when it is no readable folder.
QString SearchRoot(const QString &folder)
{
    if (folder.isEmpty())
        return QString();
    const QFileInfo info(folder);
    if (!info.isDir())
        return QString();
    return QDir::toNativeSeparators(QDir::cleanPath(info.absoluteFilePath()));
}

} // namespace

QString AudioMasks()
{
    return QStringLiteral("*.ape,*.cue,*.wav,*.flac,*.mp3,*.mpc,*.wma,*.wv,*.ogg");
}

QString StartFolderFromText(const QString &text)
{
    QString folder = TrimBlanks(text);
    const QChar sep = QDir::separator();
    if (folder.size() > 1 && folder.endsWith(sep))
        folder.chop(1);
    return folder;
}

QStringList SplitMasks(const QString &maskText)
{
    QStringList masks;
    for (const QString &part : maskText.split(QLatin1Char(','))) {
        const QString mask = TrimBlanks(part);
        if (!mask.isEmpty())
            masks.append(mask);
    }
    return masks;
}

bool MatchesAnyMask(const QString &name, const QStringList &masks)
{
    return std::any_of(masks.begin(), masks.end(),
                       [&](const QString &mask) { return MatchesWildcard(name, mask); });
}

void SortPathsCollated(QStringList &paths)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    struct Keyed
    {
        QCollatorSortKey key;
        QString path;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(paths.size());
    // Folding through the case table first keeps the order case-blind whatever
    // the collation back end (the C locale compares code units).
    for (const QString &p : paths)
        keyed.push_back({collator.sortKey(ToLower(p)), p});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.path < b.path;
    });
    for (qsizetype i = 0; i < paths.size(); ++i)
        paths[i] = std::move(keyed[std::size_t(i)].path);
}

QStringList FindAlbumFolders(const QString &start, const QString &maskText, const WalkYield &yield)
{
    const QStringList masks = SplitMasks(maskText);
    const QString root = SearchRoot(start);
    if (masks.isEmpty() || root.isEmpty())
        return {};
    FolderSearch search {masks, yield, {}, {}, false};
    search.Visit(root);
    SortPathsCollated(search.found);
    return search.found;
}

QStringList ListAlbumFiles(const QString &albumFolder, const QString &maskText)
{
    const QStringList masks = SplitMasks(maskText);
    const QString root = SearchRoot(albumFolder);
    if (masks.isEmpty() || root.isEmpty())
        return {};
    QStringList files;
    CollectFiles(root, masks, &files);
    SortPathsCollated(files);
    return files;
}

QStringList ListCueSheets(const QStringList &albumFiles)
{
    QStringList cues;
    for (const QString &file : albumFiles) {
        if (EqualCI(file.right(3), QStringLiteral("cue")))
            cues.append(file);
    }
    return cues;
}

} // namespace cq
