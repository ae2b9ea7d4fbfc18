#include "fileops/InterruptedRename.h"

#include "core/Frontend.h"
#include "fileops/FolderMerge.h"
#include "fileops/RenameExecutor.h"
#include "naming/StringUtils.h"
#include "platform/FolderListing.h"
#include "platform/NativePath.h"
#include "platform/RenameMark.h"
#include "platform/RenameNoReplace.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace cq {

namespace {

// Folders named in the note before it says "...".
constexpr int kNoteFolders = 10;
// Rounds of emptying staging folders: one that a move brought into the base
// folder of another (a run killed while emptying) is met by the next round.
constexpr int kStagingRounds = 3;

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

void FinishTemporary(const QString &path, InterruptedRenameOutcome &outcome)
{
    const QString name = QFileInfo(QDir::fromNativeSeparators(path)).fileName();
    RenameMark mark;
    if (!IsOurTemporary(path, name, &mark))
        return; // gone or changed since it was found
    const QString folder = FolderOf(path);
    QStringList names; // where it was headed, then where it came from
    if (IsPlainName(name.mid(1)))
        names << name.mid(1);
    if (mark.oldName != name)
        names << mark.oldName;
    for (const QString &candidate : names) {
        const QString target = Join(folder, candidate);
        if (!PathExists(target) && RenameNoReplace(path, target)) {
            ClearRenameMark(target);
            ++outcome.filesFinished;
            return;
        }
    }
    outcome.filesLeft << path;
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

InterruptedRenameLeftovers FindInterruptedRename(const QString &startFolder,
                                                 const std::function<bool()> &keepGoing)
{
    InterruptedRenameLeftovers found;
    if (startFolder.isEmpty() || !IsRealFolder(startFolder))
        return found;
    WalkTree(startFolder, [&found, &keepGoing](const FolderEntry &e) {
        RenameMark mark;
        if (e.isFolder && keepGoing && !keepGoing())
            return false;
        if (e.isFolder && IsStagingName(e.name))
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
