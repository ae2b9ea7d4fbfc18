#include "fileops/FolderMerge.h"

#include "naming/StringUtils.h"
#include "platform/FileCopy.h"
#include "platform/FolderChanges.h"
#include "platform/FolderListing.h"
#include "platform/NativePath.h"
#include "platform/RenameNoReplace.h"
#include "platform/UnreadableNames.h"

#include <QDir>
#include <QFileInfo>

namespace cq {

namespace {

// Copy names tried before a clash counts as a failure (only a folder filling
// up with "Копия" names under our hands gets that far).
constexpr int kCopyNameAttempts = 64;

QString Join(const QString &folder, const QString &name)
{
    const QChar sep = NativeSeparator();
    return folder.endsWith(sep) ? folder + name : folder + sep + name;
}

bool MoveEntryInto(const FolderEntry &entry, const QString &destFolder, MergeReport &report);

// Moves every entry of source into the existing folder destination, then
// removes source when that left it empty.
bool MoveAllEntries(const QString &source, const QString &destination, MergeReport &report)
{
    QList<FolderEntry> entries;
    int unreadable = 0;
    if (!ListFolder(source, &entries, &unreadable)) {
        report.failed.append(source);
        return false;
    }
    // An entry whose name cannot be read cannot follow the others; the
    // caller takes back what moved, so the folder is not split.
    bool ok = unreadable == 0;
    if (!ok)
        report.failed.append(source);
    for (const FolderEntry &e : entries)
        ok = MoveEntryInto(e, destination, report) && ok;
    RemoveFolderIfEmpty(source); // only succeeds when everything left
    return ok;
}

// A folder that cannot be renamed across file systems: the folder is made
// anew at target and its entries follow one by one.
bool MoveFolderAcross(const QString &source, const QString &target, MergeReport &report)
{
    if (!MakeFolder(target)) // fails when target appeared meanwhile
        return false;
    return MoveAllEntries(source, target, report);
}

// Moves one entry to target, which was free a moment ago; never replaces.
bool MoveTo(const FolderEntry &entry, const QString &target, MergeReport &report)
{
    if (!entry.isFolder) {
        if (!MoveFileNoReplace(entry.path, target))
            return false;
        report.moved.append({entry.path, target});
        return true;
    }
    if (RenameNoReplace(entry.path, target)) {
        report.moved.append({entry.path, target});
        return true;
    }
    return LastRenameCrossedDevices() && !PathExists(target)
        && MoveFolderAcross(entry.path, target, report);
}

// The entry cannot go under its own name: it takes the first free copy name.
bool MoveToCopyName(const FolderEntry &entry, const QString &target, MergeReport &report)
{
    for (int attempt = 0; attempt < kCopyNameAttempts; ++attempt) {
        const QString candidate = CopyName(target);
        if (MoveTo(entry, candidate, report)) {
            report.keptAsCopies.append(candidate);
            return true;
        }
        if (!PathExists(candidate)) // failed for another reason than the name
            return false;
    }
    return false;
}

bool MoveEntryInto(const FolderEntry &entry, const QString &destFolder, MergeReport &report)
{
    const QString target = Join(destFolder, entry.name);
    bool ok;
    if (!PathExists(target) && MoveTo(entry, target, report))
        ok = true;
    else if (!PathExists(target))
        ok = false; // the move failed for another reason than a clash
    else if (entry.isFolder && IsRealFolder(target))
        return MoveAllEntries(entry.path, target, report); // failures reported inside
    else
        ok = MoveToCopyName(entry, target, report);
    if (!ok)
        report.failed.append(entry.path);
    return ok;
}

// An absolute, clean path in which every existing leading part is replaced by
// the real folder it leads to.
QString RealPath(const QString &nativePath)
{
    QString existing = QDir::cleanPath(
        QFileInfo(QDir::fromNativeSeparators(nativePath)).absoluteFilePath());
    QStringList missing; // trailing levels that do not exist (yet)
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        const QString parent = info.path();
        if (parent == existing)
            break;
        missing.prepend(info.fileName());
        existing = parent;
    }
    const QString real = QFileInfo(existing).canonicalFilePath();
    const QString head = real.isEmpty() ? existing : real;
    return missing.isEmpty()
        ? head
        : QDir::cleanPath(head + QLatin1Char('/') + missing.join(QLatin1Char('/')));
}

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

bool PathIsOrUnder(const QString &path, const QString &folder)
{
    const Qt::CaseSensitivity cs = kPathCase;
    if (path.compare(folder, cs) == 0)
        return true;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix, cs);
}

} // namespace

bool UndoMoves(const MergeReport &report)
{
    bool ok = true;
    for (auto it = report.moved.crbegin(); it != report.moved.crend(); ++it) {
        const QString &from = it->first;
        const QString &to = it->second;
        MakeFolderPath(QDir::toNativeSeparators(QFileInfo(from).absolutePath()));
        // A folder in the list was renamed whole, on one file system.
        const bool back = IsRealFolder(to) ? RenameNoReplace(to, from)
                                           : MoveFileNoReplace(to, from);
        ok = back && ok;
    }
    return ok;
}

bool SameFolderPath(const QString &a, const QString &b)
{
#ifdef Q_OS_WIN
    return EqualCI(a, b);
#else
    return a == b;
#endif
}

QString FolderPathKey(const QString &path)
{
#ifdef Q_OS_WIN
    return ToUpper(path);
#else
    return path;
#endif
}

bool IsSameOrInside(const QString &destination, const QString &source)
{
    if (destination.isEmpty() || source.isEmpty())
        return false;
    const auto clean = [](const QString &p) {
        return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(p)).absoluteFilePath());
    };
    return PathIsOrUnder(clean(destination), clean(source))
        || PathIsOrUnder(RealPath(destination), RealPath(source));
}

bool MoveFolderContents(const QString &source, const QString &destination, MergeReport *report)
{
    MergeReport local;
    MergeReport &out = report ? *report : local;
    if (!PathExists(source) && !PathExists(destination))
        return false;
    if (IsSameOrInside(destination, source))
        return false;
    // A name that cannot be read anywhere below source would stay behind
    // alone: nothing moves at all.
    if (HoldsUnreadableName(source)) {
        out.failed.append(source);
        return false;
    }
    QList<FolderEntry> entries;
    if (!ListFolder(source, &entries) || entries.isEmpty())
        return false;
    if (!MakeFolderPath(destination))
        return false;
    bool ok = true;
    for (const FolderEntry &e : entries)
        ok = MoveEntryInto(e, destination, out) && ok;
    return ok;
}

} // namespace cq
