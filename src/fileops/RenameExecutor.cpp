#include "fileops/RenameExecutor.h"

#include "core/Frontend.h"
#include "core/OperationFrame.h"
#include "core/TableLayout.h"
#include "fileops/CueImages.h"
#include "fileops/FolderMerge.h"
#include "fileops/InterruptedRename.h"
#include "fileops/RunJournal.h"
#include "fileops/RunScope.h"
#include "naming/NameTemplate.h"
#include "naming/StringUtils.h"
#include "naming/WildcardMask.h"
#include "platform/FolderChanges.h"
#include "platform/FolderListing.h"
#include "platform/NativePath.h"
#include "platform/RenameMark.h"
#include "platform/RenameNoReplace.h"
#include "platform/TreeAnchor.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <memory>
#include <vector>

namespace cq {

namespace {

const QString kNothingTicked = QStringLiteral("Нет отмеченных для переименования позиций!");
const QString kCaptionError = QStringLiteral("Error!");
const QString kAlbumError = QStringLiteral("Ошибка при переименовании! (#101)");
const QString kRunError = QStringLiteral("Ошибка при переименовании! (#102)");
const QString kScanFirst = QStringLiteral(
    "Необходимо сначала просканировать!\r\nВыполнить сканирование?");
const QString kConfirm = QStringLiteral(
    "ВНИМАНИЕ!\r\nВыбранные папки и файлы будут переименованы.\r\nЗакройте все приложения, "
    "использующие файлы в стартовой директории!\r\nПродолжить?");
const QString kCdRefused = QStringLiteral(
    "Переименование невозможно!\r\nСкопируйте альбомы на жёсткий диск.");

QString WithSeparator(const QString &folder)
{
    const QChar sep = NativeSeparator();
    return folder.endsWith(sep) ? folder : folder + sep;
}

// The path without trailing separators (a root keeps its one).
QString WithoutTrailingSeparator(QString path)
{
    const QChar sep = NativeSeparator();
    while (path.size() > 1 && path.endsWith(sep))
        path.chop(1);
    return path;
}

bool IsDotsAndBlanks(const QString &level)
{
    for (const QChar c : level)
        if (c != QLatin1Char('.') && !IsBlankChar(c))
            return false;
    return true;
}

// Removes the emptied album folder and the parent levels it leaves empty, up
// to (not including) the base folder.
void RemoveEmptiedAlbumFolder(const QString &albumFolder, const QString &base)
{
    RemoveEmptyFolders(albumFolder);
    const QString stop = WithoutTrailingSeparator(base);
    QString folder = QFileInfo(albumFolder).path();
    folder = QDir::toNativeSeparators(folder);
    while (folder.size() > stop.size() && folder.startsWith(WithSeparator(stop))) {
        if (!RemoveFolderIfEmpty(folder))
            break;
        folder = QDir::toNativeSeparators(QFileInfo(folder).path());
    }
}

// The start folder itself is an album whose base folder lies above the run's
// anchor: the moves of that album are resolved beneath its base folder.
std::unique_ptr<AnchorScope> ScopeAbove(const QString &base)
{
    const TreeAnchor *anchor = ActiveAnchor();
    if (!anchor || anchor->Contains(base))
        return nullptr;
    return std::make_unique<AnchorScope>(base);
}

class RenameRun
{
public:
    RenameRun(AlbumTable &table, const QString &startFolder, OperationState &state,
              Frontend &frontend, RenameRunResult &result)
        : m_table(table), m_startFolder(startFolder), m_state(state), m_frontend(frontend),
          m_result(result)
    { }

    void Execute()
    {
        OperationFrame frame(m_state, m_frontend, RenameOperationText());
        FinishInterrupted();
        FilePass(frame);
        m_table.CollapseAll();
        if (!m_result.stopped)
            FolderPass(frame);
        if (!m_rememberedBase.isEmpty())
            FlushBase(m_rememberedBase);
        SweepBases();
        m_table.ExpandAll();
    }

private:
    struct StagedAlbum
    {
        int row = 0;
        QString base;
        QString relative; // the album's levels below the base, native
        int copies = 0;
    };

    void SetStatus(int row, const QString &status, CellColor color)
    {
        SetRowStatus(m_table, row, status, color);
    }
    void Fail(int row, const QString &status)
    {
        SetStatus(row, status, RenameColors::Failed);
        ++m_result.failedRows;
    }

    // What a killed run left beneath the start folder is finished first, so
    // that no file stays under a temporary name and no album in a staging
    // folder, whatever this run is asked to do.
    void FinishInterrupted()
    {
        if (m_startFolder.isEmpty())
            return;
        const InterruptedRenameOutcome outcome = FinishInterruptedRename(m_startFolder);
        m_result.temporariesFinished = outcome.filesFinished;
        m_result.temporariesLeft = outcome.filesLeft;
        m_result.stagingLeft << outcome.stagingLeft;
        m_result.keptAsCopies += int(outcome.keptAsCopies.size());
    }

    void FilePass(OperationFrame &frame)
    {
        const int rows = m_table.RowCount();
        for (int row = 1; row < rows; ++row) {
            if (frame.StopRequested()) {
                m_result.stopped = true;
                return;
            }
            const RowKind kind = m_table.RowKindOf(row);
            if ((kind != RowKind::Track && kind != RowKind::File) || !m_table.IsChecked(row))
                continue;
            const QString path = m_table.Cell(RenamerCol::Path, row);
            if (!PathExists(path) || IsRealFolder(path))
                continue;
            const QString newName = m_table.Cell(RenamerCol::NewName, row);
            if (NameContent(newName, m_table.Cell(RenamerCol::Mask, row)).isEmpty()) {
                // "", "-", " - ": a hidden ".flac" or a name that says nothing
                Fail(row, RenameStatusRefused());
                continue;
            }
            const QString status = RenameFileRow(path, newName);
            if (status == RenameStatusRenamed()) {
                ++m_result.renamedFiles;
                SetStatus(row, status, RenameColors::Renamed);
                m_table.SetChecked(row, false);
            } else {
                Fail(row, status);
            }
            frame.ProcessEvents();
            frame.SetProgress(Percent(rows, row), row, rows - 1, path);
        }
    }

    void FolderPass(OperationFrame &frame)
    {
        int visibleRows = 0;
        for (int row = 0; row < m_table.RowCount(); ++row)
            if (!m_table.IsRowHidden(row))
                ++visibleRows;
        int visibleIndex = 0;
        for (int row = 1; row < m_table.RowCount(); ++row) {
            if (m_table.IsRowHidden(row))
                continue;
            ++visibleIndex;
            if (frame.StopRequested()) {
                m_result.stopped = true;
                return;
            }
            if (!m_table.IsAlbumRow(row) || !m_table.IsChecked(row))
                continue;
            if (!QFileInfo(m_table.Cell(RenamerCol::Path, row)).isDir())
                continue;
            try {
                HandleAlbum(row);
                frame.ProcessEvents();
                frame.SetProgress(Percent(visibleRows, visibleIndex), visibleIndex, visibleRows - 1,
                                  m_table.Cell(RenamerCol::Path, row));
            } catch (...) {
                m_frontend.Message(kCaptionError, kAlbumError, MessageIcon::Warning);
                m_result.stopped = true;
                return;
            }
        }
    }

    void HandleAlbum(int row)
    {
        const QString path = WithoutTrailingSeparator(m_table.Cell(RenamerCol::Path, row));
        if (IsSymbolicLink(path)) { // its contents lie elsewhere: never followed
            Fail(row, RenameStatusMoveFailed());
            return;
        }
        const QString currentName = m_table.Cell(RenamerCol::CurrentName, row);
        const QString base = AlbumBaseFolder(path, currentName);
        if (base.isEmpty()) {
            Fail(row, RenameStatusPathFailed());
            return;
        }
        // The start folder goes along only when it is this one album: with
        // other albums beneath it the whole collection would move.
        if (!m_startFolder.isEmpty() && MovesStartFolder(path, currentName, m_startFolder)
            && HoldsOtherAlbum(m_startFolder, path)) {
            Fail(row, RenameStatusRefused());
            return;
        }
        EnterBase(base);
        const auto above = ScopeAbove(base);

        const QString newName = TrimBlanks(m_table.Cell(RenamerCol::NewName, row));
        if (newName.isEmpty()) { // its contents would pour into the base folder
            Fail(row, RenameStatusMoveFailed());
            return;
        }
        QStringList levels;
        if (!SplitAlbumLevels(newName, &levels)) {
            Fail(row, RenameStatusPathFailed());
            return;
        }
        if (NameContent(newName, m_table.Cell(RenamerCol::Mask, row)).isEmpty()) { // "-  -"
            Fail(row, RenameStatusRefused());
            return;
        }
        const QString staging = base + StagingFolderName();
        const QString relative = levels.join(NativeSeparator());
        const QString destination = WithSeparator(staging) + relative;
        if (IsSameOrInside(destination, path)) { // an album named like the staging folder
            Fail(row, RenameStatusMoveFailed());
            return;
        }
        if (!MakeDestination(staging, levels)) {
            Fail(row, RenameStatusPathFailed());
            return;
        }
        MergeReport report;
        if (!MoveFolderContents(path, destination, &report)) {
            // An entry that would not move (a sub-folder without the write
            // bit, a file in use): what did move goes back, so the album is
            // never left split between its old and its new name.
            if (!UndoMoves(report))
                m_result.keptAsCopies += int(report.keptAsCopies.size());
            Fail(row, RenameStatusMoveFailed());
            return;
        }
        m_result.keptAsCopies += int(report.keptAsCopies.size());
        RemoveEmptiedAlbumFolder(path, base);
        AddSweep(base);
        m_staged.push_back(StagedAlbum {row, base, relative, int(report.keptAsCopies.size())});
        ShowRenamed(m_staged.back());
        m_table.SetChecked(row, false);
        ++m_result.renamedFolders;
    }

    // Creates staging + levels; refuses when one of them exists as anything
    // but a real folder (a link would lead the album elsewhere), and when the
    // staging folder is not ours to use (UseStaging).
    bool MakeDestination(const QString &staging, const QStringList &levels)
    {
        if (!UseStaging(staging))
            return false;
        QString folder = staging;
        for (const QString &level : levels) {
            folder = WithSeparator(folder) + level;
            if (PathExists(folder) && !IsRealFolder(folder))
                return false;
        }
        return MakeFolderPath(folder) && IsRealFolder(folder);
    }

    // The run stages albums only in a staging folder it made itself, marked
    // right after making it and before anything moves in (so that a killed
    // run's folder is told from the user's, InterruptedRename.h), or in one
    // of ours that an interrupted run left. A folder of the user's that bears
    // the name is never used: at the end its whole contents would go into the
    // base folder with the albums. The albums of that base folder are refused
    // instead, and the summary says why.
    bool UseStaging(const QString &staging)
    {
        const QString key = FolderPathKey(staging);
        if (!PathExists(staging)) {
            if (!MakeFolder(staging)) // someone made it meanwhile
                return false;
            // Where the mark cannot be kept, the run's journal tells the
            // folder for ours.
            SetStagingMark(staging);
        } else if (!IsRealFolder(staging)) {
            return false;
        } else if (!m_usedStaging.contains(key) && !m_ours.Contains(staging)) {
            if (!m_result.stagingRefused.contains(staging))
                m_result.stagingRefused << staging;
            return false;
        }
        m_usedStaging.insert(key);
        return true;
    }

    void ShowRenamed(const StagedAlbum &album)
    {
        SetStatus(album.row,
                  album.copies > 0 ? RenameStatusRenamedWithCopies(album.copies)
                                   : RenameStatusRenamed(),
                  RenameColors::Renamed);
    }

    void EnterBase(const QString &base)
    {
        if (!m_rememberedBase.isEmpty() && SameFolderPath(base, m_rememberedBase))
            return;
        if (!m_rememberedBase.isEmpty())
            FlushBase(m_rememberedBase);
        m_rememberedBase = base;
    }

    // Moves everything in the base folder's staging folder up into the base
    // folder, merging with what is there.
    void FlushBase(const QString &base)
    {
        const auto above = ScopeAbove(base);
        const QString staging = base + StagingFolderName();
        // Only the staging folder the run used: one of the user's stays as it is.
        if (!m_usedStaging.contains(FolderPathKey(staging)))
            return;
        if (!IsRealFolder(staging)) // missing, or a link that is not ours to follow
            return;
        RemoveEmptyFolders(staging); // destinations of albums that failed
        MergeReport report;
        if (MoveFolderContents(staging, base, &report))
            AddSweep(base);
        RemoveEmptyFolders(staging);
        if (PathExists(staging))
            m_result.stagingLeft.append(staging);
        m_result.keptAsCopies += int(report.keptAsCopies.size());
        for (const QString &copy : report.keptAsCopies)
            AttributeCopy(base, copy);
    }

    // A copy made while staged albums went up into the base folder belongs to
    // the album whose levels hold it.
    void AttributeCopy(const QString &base, const QString &copy)
    {
        if (!copy.startsWith(base))
            return;
        const QString relative = copy.mid(base.size());
        StagedAlbum *owner = nullptr;
        for (StagedAlbum &album : m_staged) {
            if (!SameFolderPath(album.base, base))
                continue;
            const bool holds = relative == album.relative
                || relative.startsWith(WithSeparator(album.relative));
            if (holds && (!owner || album.relative.size() > owner->relative.size()))
                owner = &album;
        }
        if (owner) {
            ++owner->copies;
            ShowRenamed(*owner);
        }
    }

    void AddSweep(const QString &base)
    {
        for (const QString &b : m_sweeps)
            if (SameFolderPath(b, base))
                return;
        m_sweeps.append(base);
    }

    // Every empty folder under the base folders that albums were moved in
    // disappears; base folders outside the start folder (an album named with
    // levels above it) only lose the folders the run emptied.
    void SweepBases()
    {
        for (const QString &base : m_sweeps)
            if (!m_startFolder.isEmpty() && IsSameOrInside(base, m_startFolder))
                RemoveEmptyFolders(base);
    }

    AlbumTable &m_table;
    QString m_startFolder;
    OperationState &m_state;
    Frontend &m_frontend;
    RenameRunResult &m_result;
    QString m_rememberedBase;
    std::vector<StagedAlbum> m_staged;
    QStringList m_sweeps;
    OurStagingFolders m_ours;
    QSet<QString> m_usedStaging; // FolderPathKey of the staging folders albums went to
};

bool AnyRowTicked(const AlbumTable &table)
{
    for (int row = 1; row < table.RowCount(); ++row)
        if (table.IsChecked(row))
            return true;
    return false;
}

} // namespace

QString StagingFolderName()
{
    return QStringLiteral("RENAMED ALBUMS");
}

QString RenameOperationText()
{
    return QStringLiteral("Переименование папок и файлов...");
}

QString AlbumBaseFolder(const QString &pathCell, const QString &currentName)
{
    if (currentName.isEmpty())
        return QString();
    const QStringList levels = currentName.split(QLatin1Char('\\'));
    for (const QString &level : levels)
        if (level.isEmpty() || level == QLatin1String(".") || level == QLatin1String("..")
            || level.contains(NativeSeparator()))
            return QString();
    const QString tail = levels.join(NativeSeparator());
    const QString path = WithoutTrailingSeparator(pathCell);
    if (path.size() <= tail.size() || !SameFolderPath(path.right(tail.size()), tail))
        return QString();
    const QString base = path.left(path.size() - tail.size());
    return base.endsWith(NativeSeparator()) ? base : QString();
}

bool MovesStartFolder(const QString &pathCell, const QString &currentName,
                      const QString &startFolder)
{
    const QString base = AlbumBaseFolder(pathCell, currentName);
    return !base.isEmpty() && !IsSameOrInside(base, startFolder);
}

namespace {

// Adds folder and the folders beneath it that hold an album's files to
// found, until it has two: two distinct folders are never both one album.
void CollectAlbumFolders(const QString &folder, QStringList &found)
{
    QList<FolderEntry> entries;
    if (!ListFolder(folder, &entries)) {
        found << QString(); // what cannot be seen may well be an album
        return;
    }
    static const QStringList masks
        = (ImageMasks() + QStringLiteral(",*.cue")).split(QLatin1Char(','));
    const auto holdsAlbum = [&entries] {
        for (const FolderEntry &e : entries)
            if (!e.isFolder)
                for (const QString &mask : masks)
                    if (MatchesWildcard(e.name, mask))
                        return true;
        return false;
    };
    if (holdsAlbum())
        found << folder;
    for (const FolderEntry &e : entries)
        if (found.size() < 2 && e.isFolder)
            CollectAlbumFolders(e.path, found);
}

} // namespace

QStringList FoldersHoldingAlbums(const QString &folder)
{
    QStringList found;
    CollectAlbumFolders(folder, found);
    return found;
}

bool HoldsOtherAlbumAmong(const QStringList &albumFolders, const QString &album)
{
    for (const QString &folder : albumFolders)
        if (folder.isEmpty()
            || !SameFolderPath(WithoutTrailingSeparator(folder), WithoutTrailingSeparator(album)))
            return true;
    return false;
}

bool HoldsOtherAlbum(const QString &folder, const QString &album)
{
    return HoldsOtherAlbumAmong(FoldersHoldingAlbums(folder), album);
}

bool SplitAlbumLevels(const QString &newName, QStringList *levels)
{
    QString name = newName;
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QStringList parts = name.split(QLatin1Char('\\'));
    for (const QString &level : parts)
        if (IsDotsAndBlanks(level) || level.contains(QChar(0)))
            return false;
    *levels = parts;
    return true;
}

QString RenameFileRow(const QString &path, const QString &newNameCell)
{
    const QFileInfo info(path);
    const QString folder = WithSeparator(QDir::toNativeSeparators(info.path()));
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 ? name.mid(dot) : QString();
    // A NUL would cut the name short (and the extension off) in the system call.
    QString newName = ReplaceInvalidNameChars(newNameCell, QStringLiteral("_"));
    newName.replace(QChar(0), QLatin1Char('_'));
    const QString target = folder + newName + ext;
    const QString temp = folder + QLatin1Char('~') + newName + ext;

    // A file already under its temporary name (the user's own name) never
    // leaves its old name before the last rename and needs no mark. Any other
    // file carries its way from the old name while it is under the temporary
    // one, so that a run killed in between is finished by the next one.
    const bool marked = temp != path
        && SetRenameMark(path, {QLatin1Char('~') + newName + ext, name});
    if (temp != path && !RenameNoReplace(path, temp)) {
        if (marked)
            ClearRenameMark(path);
        return RenameStatusTempFailed();
    }
    if (PathExists(target)) {
        if (temp == path || RenameNoReplace(temp, path)) {
            if (marked)
                ClearRenameMark(path);
            return RenameStatusFileExists();
        }
        return RenameStatusFinalFailed(); // it stays under its temporary name, marked
    }
    if (!RenameNoReplace(temp, target) || !PathExists(target))
        return RenameStatusFinalFailed();
    if (marked)
        ClearRenameMark(target);
    return RenameStatusRenamed();
}

RenameRunResult RenameCheckedRows(AlbumTable &table, const QString &startFolder,
                                  OperationState &state, Frontend &frontend)
{
    RenameRunResult result;
    bool isNumber = false;
    const int albums = table.StatusPanel(0).trimmed().toInt(&isNumber);
    if (!isNumber || albums <= 0)
        return result;
    table.ExpandAll();
    if (!AnyRowTicked(table) && FindInterruptedRename(startFolder).IsEmpty()) {
        frontend.Message(CaptionAttention(), kNothingTicked, MessageIcon::Warning);
        return result;
    }
    const RunScope run(QStringLiteral("rename"), startFolder);
    if (!run.Ok()) {
        run.Refuse(frontend);
        result.failed = true;
        return result;
    }
    result.ran = true;
    try {
        RenameRun(table, startFolder, state, frontend, result).Execute();
    } catch (...) {
        table.ExpandAll();
        result.failed = true;
        frontend.Message(kCaptionError, kRunError, MessageIcon::Warning);
        return result;
    }
    QString summary = QStringLiteral("Переименовано папок - %1\r\nПереименовано треков - %2")
                          .arg(result.renamedFolders)
                          .arg(result.renamedFiles);
    if (result.keptAsCopies > 0)
        summary += QStringLiteral("\r\nСовпадения имён: сохранено под именами «Копия ...» - %1")
                       .arg(result.keptAsCopies);
    if (result.temporariesFinished > 0)
        summary += QStringLiteral("\r\nЗавершено переименование временных файлов \"~\" - %1")
                       .arg(result.temporariesFinished);
    for (const QString &temporary : result.temporariesLeft)
        summary += QStringLiteral("\r\nНе удалось вернуть имя файлу: %1").arg(temporary);
    for (const QString &staging : result.stagingLeft)
        summary += QStringLiteral("\r\nНе удалось освободить папку: %1").arg(staging);
    for (const QString &staging : result.stagingRefused)
        summary += QStringLiteral("\r\nПапка не создана переименованием, альбомы рядом с ней "
                                  "не перемещены: %1")
                       .arg(staging);
    frontend.Message(CaptionAttention(), summary, MessageIcon::Information);
    return result;
}

QString RenamerScanFirstText()
{
    return kScanFirst;
}

Outcome RunRenamerExecute(OperationContext &context, const RenamerExecuteOptions &options)
{
    Frontend &frontend = context.frontend;
    if (context.table.IsEmpty())
        return Outcome::Of(Outcome::NothingToDo);
    if (!frontend.Ask(CaptionAttention(), kConfirm, QuestionButtons::OkCancel,
                      MessageIcon::Question))
        return Outcome::Of(Outcome::Declined);
    const bool onCd = options.isCdVolume ? options.isCdVolume(options.startFolder)
                                         : IsCdFileSystem(options.startFolder);
    if (onCd) {
        frontend.Message(CaptionAttention(), kCdRefused, MessageIcon::Warning);
        return Outcome::Of(Outcome::Refused);
    }
    // The CUE corrections after the renames belong to the same run.
    const RunScope scope(QStringLiteral("rename"), options.startFolder);
    if (!scope.Ok())
        return scope.Refuse(frontend);
    const RenameRunResult run = RenameCheckedRows(context.table, options.startFolder, context.state,
                                                  frontend);
    Outcome outcome = Outcome::Of(run.stopped ? Outcome::Stopped : Outcome::Done);
    outcome.done = run.renamedFolders + run.renamedFiles;
    outcome.failed = run.failedRows + int(run.stagingLeft.size()) + int(run.temporariesLeft.size())
        + (run.failed ? 1 : 0);
    if (context.state.CueCount() > 0 && run.renamedFiles > 0) {
        CueToolOptions correction;
        correction.startFolder = options.startFolder;
        correction.interactive = false;
        correction.addPrefix = options.addPrefix;
        correction.create2Cue = options.create2Cue;
        correction.isCdVolume = options.isCdVolume;
        outcome.failed += CorrectCueImageNames(context, correction).failed;
    }
    context.state.SetCueCount(0);
    return outcome;
}

} // namespace cq
