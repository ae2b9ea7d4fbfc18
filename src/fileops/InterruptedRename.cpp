#include "fileops/InterruptedRename.h"

#include "core/Frontend.h"
#include "fileops/FolderMerge.h"
#include "fileops/RenameExecutor.h"
#include "fileops/RunJournal.h"
#include "naming/StringUtils.h"
#include "platform/FolderListing.h"
#include "platform/NativePath.h"
#include "platform/RenameMark.h"
#include "platform/RenameNoReplace.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <map>

namespace cq {

namespace {

// Folders named in the note before it says "...".
constexpr int kNoteFolders = 10;
// Rounds of emptying staging folders: one that a move brought into the base
// folder of another (a run killed while emptying) is met by the next round.
constexpr int kStagingRounds = 3;
// The command under which the rename runs keep their journals.
const QString kRenameCommand = QStringLiteral("rename");
const QString kFolderMade = QStringLiteral("folder-made");
const QString kRenamed = QStringLiteral("renamed");

QString FolderOf(const QString &nativePath)
{
    return QDir::toNativeSeparators(QFileInfo(QDir::fromNativeSeparators(nativePath)).path());
}

QString Join(const QString &folder, const QString &name)
{
    const QChar sep = NativeSeparator();
    return folder.endsWith(sep) ? folder + name : folder + sep + name;
}

bool IsStagingName(const QString &name)
{
    return SameFolderPath(name, StagingFolderName());
}

// An absolute path whose last level bears the staging folder's name.
bool IsStagingPath(const QString &nativePath)
{
    const QString path = QDir::fromNativeSeparators(nativePath);
    return QDir::isAbsolutePath(path) && IsStagingName(QFileInfo(path).fileName());
}

// The key of a path by the real folder that holds it (the last level itself
// is not followed, were it a link); empty when that folder does not exist.
QString RealKey(const QString &nativePath)
{
    const QFileInfo info(QDir::fromNativeSeparators(nativePath));
    const QString folder = QFileInfo(info.path()).canonicalFilePath();
    if (folder.isEmpty())
        return QString();
    return FolderPathKey(QDir::toNativeSeparators(QDir(folder).filePath(info.fileName())));
}

// The staging folders the journals show made by a rename run and neither
// removed nor moved away since (OurStagingFolders), by RealKey. Records are
// taken oldest first; a folder moved whole to another staging folder's
// place (an outer staging folder emptied while a killed run's inner one was
// still in it) stays ours under its new path.
QSet<QString> JournalledStagingFolders()
{
    std::map<QString, bool> ours;
    QHash<QString, QString> keys; // path as recorded -> RealKey
    const auto keyOf = [&keys](const QString &path) {
        const auto it = keys.constFind(path);
        return it != keys.constEnd() ? *it : *keys.insert(path, RealKey(path));
    };
    for (const JournalRun &run : ReadJournals()) {
        for (std::size_t i = 0; i < run.changes.size(); ++i) {
            const JournalRecord &record = run.changes[i];
            const bool fromStaging = IsStagingPath(record.path);
            const bool toStaging = record.kind == kRenamed && IsStagingPath(record.target);
            if (!fromStaging && !toStaging)
                continue;
            const QString from = fromStaging ? keyOf(record.path) : QString();
            if (record.kind == kFolderMade) {
                if (!from.isEmpty())
                    ours[from] = run.command == kRenameCommand
                        && (record.done || i + 1 == run.changes.size());
                continue;
            }
            // Anything else done to the path leaves no folder of ours there.
            bool carried = false;
            if (!from.isEmpty()) {
                carried = record.kind == kRenamed && record.done && ours[from];
                ours[from] = false;
            }
            const QString to = toStaging ? keyOf(record.target) : QString();
            if (!to.isEmpty())
                ours[to] = carried;
        }
    }
    QSet<QString> found;
    for (const auto &[key, isOurs] : ours)
        if (isOurs)
            found.insert(key);
    return found;
}

// A marked file still under the temporary name its mark records.
bool IsOurTemporary(const QString &path, const QString &name, RenameMark *mark)
{
    return name.startsWith(QLatin1Char('~')) && ReadRenameMark(path, mark)
        && mark->temporaryName == name;
}

bool IsPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// The paths a marked temporary may go to, in order: where it was headed,
// then where it came from.
QStringList FinishedPaths(const QString &path, const QString &name, const RenameMark &mark)
{
    const QString folder = FolderOf(path);
    QStringList paths;
    if (IsPlainName(name.mid(1)))
        paths << Join(folder, name.mid(1));
    if (mark.oldName != name)
        paths << Join(folder, mark.oldName);
    return paths;
}

QString FileNameOf(const QString &nativePath)
{
    return QFileInfo(QDir::fromNativeSeparators(nativePath)).fileName();
}

void FinishTemporary(const QString &path, InterruptedRenameOutcome &outcome)
{
    const QString name = FileNameOf(path);
    RenameMark mark;
    if (!IsOurTemporary(path, name, &mark))
        return; // gone or changed since it was found
    for (const QString &target : FinishedPaths(path, name, mark)) {
        if (!PathExists(target) && RenameNoReplace(path, target)) {
            ClearRenameMark(target);
            ++outcome.filesFinished;
            return;
        }
    }
    outcome.filesLeft << path;
}

// Some entry beneath the folder is no folder: emptying it moves something.
bool HoldsAnythingButFolders(const QString &folder)
{
    return !WalkTree(folder, [](const FolderEntry &e) { return e.isFolder; });
}

// The renames that moving source's entries into destination makes, as
// MoveFolderContents makes them after the empty folders are removed.
int PendingMoves(const QString &source, const QString &destination)
{
    QList<FolderEntry> entries;
    if (!ListFolder(source, &entries))
        return 0;
    int moves = 0;
    for (const FolderEntry &e : entries) {
        if (e.isFolder && !HoldsAnythingButFolders(e.path))
            continue;
        const QString target = Join(destination, e.name);
        if (e.isFolder && IsRealFolder(target))
            moves += PendingMoves(e.path, target);
        else
            ++moves; // under its name, or kept beside a namesake as a copy
    }
    return moves;
}

// Empties one staging folder into its base folder as the rename run's last
// step does; true when the staging folder is gone afterwards.
bool EmptyStagingFolder(const QString &staging, InterruptedRenameOutcome &outcome)
{
    if (!IsRealFolder(staging))
        return !PathExists(staging);
    RemoveEmptyFolders(staging); // destinations that never received anything
    if (PathExists(staging)) {
        MergeReport report;
        MoveFolderContents(staging, FolderOf(staging), &report);
        outcome.keptAsCopies << report.keptAsCopies;
        RemoveEmptyFolders(staging);
    }
    return !PathExists(staging);
}

} // namespace

bool OurStagingFolders::Contains(const QString &nativePath)
{
    if (!IsRealFolder(nativePath))
        return false;
    if (HasStagingMark(nativePath))
        return true;
    if (!m_journalled)
        m_journalled = JournalledStagingFolders();
    const QString key = RealKey(nativePath);
    return !key.isEmpty() && m_journalled->contains(key);
}

InterruptedRenameLeftovers FindInterruptedRename(const QString &startFolder,
                                                 const std::function<bool()> &keepGoing)
{
    InterruptedRenameLeftovers found;
    if (startFolder.isEmpty() || !IsRealFolder(startFolder))
        return found;
    OurStagingFolders ours;
    WalkTree(startFolder, [&found, &keepGoing, &ours](const FolderEntry &e) {
        RenameMark mark;
        if (e.isFolder && keepGoing && !keepGoing())
            return false;
        if (e.isFolder && IsStagingName(e.name) && ours.Contains(e.path))
            found.stagingFolders << e.path;
        else if (!e.isFolder && !e.isLink && IsOurTemporary(e.path, e.name, &mark))
            found.temporaries << e.path;
        return true;
    });
    return found;
}

InterruptedRenameOutcome FinishInterruptedRename(const QString &startFolder)
{
    InterruptedRenameOutcome outcome;
    const InterruptedRenameLeftovers found = FindInterruptedRename(startFolder);
    for (const QString &temporary : found.temporaries)
        FinishTemporary(temporary, outcome);

    QStringList staging = found.stagingFolders;
    for (int round = 0; round < kStagingRounds && !staging.isEmpty(); ++round) {
        // The deepest first: a staging folder inside another is emptied
        // before the outer one carries it away.
        std::sort(staging.begin(), staging.end(),
                  [](const QString &a, const QString &b) { return a.size() > b.size(); });
        for (const QString &folder : staging)
            if (EmptyStagingFolder(folder, outcome))
                ++outcome.stagingEmptied;
        staging = FindInterruptedRename(startFolder).stagingFolders;
    }
    outcome.stagingLeft = staging;
    return outcome;
}

InterruptedRenamePlan PlanInterruptedRename(const InterruptedRenameLeftovers &leftovers)
{
    InterruptedRenamePlan plan;
    for (const QString &temporary : leftovers.temporaries) {
        const QString name = FileNameOf(temporary);
        RenameMark mark;
        if (!IsOurTemporary(temporary, name, &mark))
            continue;
        const QStringList targets = FinishedPaths(temporary, name, mark);
        const bool free = std::any_of(targets.begin(), targets.end(),
                                      [](const QString &target) { return !PathExists(target); });
        if (free)
            ++plan.moves;
        else
            plan.filesLeft << temporary;
    }
    for (const QString &staging : leftovers.stagingFolders)
        plan.moves += PendingMoves(staging, FolderOf(staging));
    return plan;
}

QString InterruptedRenameNote(const InterruptedRenameLeftovers &leftovers)
{
    QStringList folders;
    for (const QString &file : leftovers.temporaries)
        if (!folders.contains(FolderOf(file)))
            folders << FolderOf(file);
    for (const QString &folder : leftovers.stagingFolders)
        if (!folders.contains(folder))
            folders << folder;
    QString note = QStringLiteral("Найдены следы прерванного переименования!\r\n"
                                  "Временных файлов \"~\" - %1, папок \"%2\" - %3:")
                       .arg(leftovers.temporaries.size())
                       .arg(StagingFolderName())
                       .arg(leftovers.stagingFolders.size());
    for (int i = 0; i < folders.size() && i < kNoteFolders; ++i)
        note += QStringLiteral("\r\n") + folders[i];
    if (folders.size() > kNoteFolders)
        note += QStringLiteral("\r\n...");
    note += QStringLiteral("\r\nПереименование сначала вернёт их на свои места.");
    return note;
}

bool ReportInterruptedRename(const QString &startFolder, Frontend &frontend)
{
    const InterruptedRenameLeftovers leftovers = FindInterruptedRename(startFolder, [&frontend] {
        frontend.ProcessEvents();
        return true;
    });
    if (leftovers.IsEmpty())
        return false;
    frontend.Message(CaptionAttention(), InterruptedRenameNote(leftovers), MessageIcon::Warning);
    return true;
}

} // namespace cq
