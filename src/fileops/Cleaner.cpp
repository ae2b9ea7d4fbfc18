/*
 * Drives Cleaner mode. SearchGarbageFiles fills the album table with found files through
 * SearchFiles and FillCleanerRow, and DeleteCheckedFiles walks the ticked rows, deleting each file
 * and marking its row. RunCleanerScan and RunCleanerExecute wrap these two with the questions and
 * refusals the commands need, so Execute deletes only after a scan has filled Cleaner rows. Row 0
 * is the header; file rows start at 1 and are read back through their Path and File cells. The
 * mask-list edits at the end do not touch the table.
 */
#include "fileops/Cleaner.h"

#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/OperationFrame.h"
#include "fileops/CleanerSearch.h"
#include "fileops/RunJournal.h"
#include "fileops/RunScope.h"
#include "naming/SettingsLists.h"
#include "naming/StringUtils.h"
#include "platform/FileAttributes.h"
#include "platform/FolderListing.h"
#include "platform/TreeAnchor.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace cq {

namespace {

const QString kNoFindMasks = QStringLiteral(
    "ВНИМАНИЕ!\r\nНе заданы имена или расширения для файлов, которые\r\nдолжны быть найдены! "
    "Укажите их в настройках на\r\nвкладке \"Чистка\".");
const QString kNothingFound = QStringLiteral("Ничего не найдено!");
const QString kSearchOperation = QStringLiteral("Поиск \"мусорных\" файлов...");
const QString kDeleteOperation = QStringLiteral("Удаление мусорных файлов...");
const QString kReplaceTable = QStringLiteral(
    "ВНИМАНИЕ!\r\nТекущие состояние таблицы будет изменено.\r\nБудет выполнен поиск файлов по "
    "условиям, заданным\r\n на вкладке \"Чистка альбомов\". Выполнить поиск?");
const QString kSearchFirst = QStringLiteral(
    "Необходимо сначала выполнить поиск файлов!\r\nВыполнить сканирование?");
const QString kConfirmDelete = QStringLiteral(
    "ВНИМАНИЕ!\r\nВыбранные папки и файлы будут удалены.\r\nЗакройте все приложения, "
    "использующие выбранные файлы в стартовой директории!\r\nПродолжить?");
// Without the trash: what is deleted is beyond an undo, and the user is told.
const QString kConfirmDeleteForGood = QStringLiteral(
    "ВНИМАНИЕ!\r\nВыбранные папки и файлы будут удалены.\r\nЗакройте все приложения, "
    "использующие выбранные файлы в стартовой директории!\r\nУдалённые безвозвратно файлы "
    "нельзя будет вернуть отменой.\r\nПродолжить?");
const QString kCdRefused = QStringLiteral(
    "Чистка невозможна!\r\nСкопируйте альбомы на жёсткий диск.");
const QString kCleaningDone = QStringLiteral("Чистка завершена!");
const QString kClearList = QStringLiteral("ВНИМАНИЕ!\r\nОчистить список?");

// The table holds rows of a Cleaner search.
bool HoldsFoundFiles(const AlbumTable &table)
{
    // Execute needs this to be true, and Scan asks before replacing when it is. A Cleaner layout
    // with no rows, or rows of another mode, counts as nothing found.
    return table.Mode() == TableMode::Cleaner && !table.IsEmpty();
}

void MarkGone(AlbumTable &table, int row, const QString &status)
{
    // Unticking the row keeps a second Execute from trying the same path again, and the gone icon
    // takes the place of the file icon.
    SetRowStatus(table, row, status, CleanerColors::Gone);
    table.SetChecked(row, false);
    table.SetIcon(CleanerCol::File, row, kCleanerGoneIcon);
}

} // namespace

void FillCleanerRow(AlbumTable &table, int row, const FoundEntry &file, bool sizeInBytes)
{
    // Rows start ticked, so Execute deletes every found file unless the user unticks it.
    table.AddCheckBox(row, true);
    table.SetCell(CleanerCol::File, row, file.name);
    table.SetIcon(CleanerCol::File, row, TableIcons::Cue);
    // Type is the lower-cased extension as ExtractExt returns it; the search sorts rows by this
    // same value.
    table.SetCell(CleanerCol::Type, row, ToLower(ExtractExt(file.name)));
    table.SetCell(CleanerCol::Size, row, CleanerSizeText(file.size, sizeInBytes));
    table.SetCell(CleanerCol::Attributes, row, CleanerAttributeText(file.attributes));
    table.SetCell(CleanerCol::Date, row, CleanerDateText(file.created.date()));
    table.SetCell(CleanerCol::Status, row, QString());
    table.SetCell(CleanerCol::Path, row, file.folder);
}

QString CleanerSearchFirstText()
{
    return kSearchFirst;
}

Outcome SearchGarbageFiles(OperationContext &context, const CleanerOptions &options)
{
    AlbumTable &table = context.table;
    Frontend &frontend = context.frontend;
    if (options.findMasks.isEmpty()) {
        frontend.Message(CaptionAttention(), kNoFindMasks, MessageIcon::Warning);
        return Outcome::Of(Outcome::Refused);
    }
    Outcome outcome;
    // The keep masks apply only when andExcluded is on; otherwise every name that matches a find
    // mask is listed.
    const QStringList exclude = options.andExcluded ? options.keepMasks : QStringList();

    // Path cells hold full paths, whatever the working folder is later.
    const QString root = QDir::toNativeSeparators(
        QFileInfo(options.startFolder).absoluteFilePath());
    // The table is reset to the Cleaner layout before the search, so the old rows are gone even
    // when nothing is found. Panels 0 and 1 start at zero.
    table.SetupColumns(TableMode::Cleaner);
    table.SetStatusPanel(0, QStringLiteral("0"));
    table.SetStatusPanel(1, QStringLiteral("0"));
    table.SetStatusPanel(2, QString());

    std::vector<FoundEntry> files;
    {
        // The frame lives only for this block, so the operation display ends before any
        // nothing-found message appears.
        OperationFrame frame(context.state, frontend, kSearchOperation);
        frame.SetPercent(100);
        // The search runs to its end without letting events run.
        const bool complete = SearchFiles(root, options.findMasks, exclude,
                                          [&](const FoundEntry &entry) {
                                              // Folders that match a mask are dropped here; the
                                              // Cleaner lists and deletes files only.
                                              if (!entry.isFolder)
                                                  files.push_back(entry);
                                          });
        // The folders it could not read are named when the frame ends; the
        // search still lists everything it could see.
        if (!complete)
            ++outcome.failed;
        table.SetStatusPanel(0, QString::number(files.size()));

        if (!files.empty()) {
            // Rows by Type; files of one type keep the search order.
            std::stable_sort(
                files.begin(), files.end(), [](const FoundEntry &a, const FoundEntry &b) {
                    // For example, "a.TXT", "b.nfo" and "c.txt" come out as b.nfo, a.TXT, c.txt,
                    // and the two .txt rows keep their search order.
                    return CompareCI(ToLower(ExtractExt(a.name)), ToLower(ExtractExt(b.name))) < 0;
                });
            table.BeginUpdate();
            // The table gets one row more than there are files, because row 0 is the header row;
            // file i goes to row i + 1.
            table.SetRowCount(int(files.size()) + 1);
            for (int i = 0; i < int(files.size()); ++i)
                FillCleanerRow(table, i + 1, files[std::size_t(i)], options.sizeInBytes);
            table.ApplyColumnWidths();
            table.EndUpdate();
            table.SetSelection(CellRect {CleanerCol::File, 1, CleanerCol::File, 1});
            frame.SetPercent(0);
        }
    }
    // This is checked after the frame has ended. Panel 0 is written as "0" again, and the result
    // becomes NothingToDo while done stays 0.
    if (files.empty()) {
        table.SetStatusPanel(0, QStringLiteral("0"));
        frontend.Message(CaptionMessage(), kNothingFound, MessageIcon::Information);
        outcome.result = Outcome::NothingToDo;
    }
    outcome.done = int(files.size());
    return outcome;
}

Outcome DeleteCheckedFiles(OperationContext &context, const CleanerOptions &options)
{
    AlbumTable &table = context.table;
    // Nothing is deleted unless the RunScope for "clean" on the start folder reports Ok; otherwise
    // its own refusal is returned.
    const RunScope run(QStringLiteral("clean"), options.startFolder);
    if (!run.Ok())
        return run.Refuse(context.frontend);
    OperationFrame frame(context.state, context.frontend, kDeleteOperation);
    Outcome outcome;
    // LastRow is read once. Rows 1 through that row are visited in table order, and the header row
    // 0 never is.
    const int rows = table.LastRow();
    for (int row = 1; row <= rows; ++row) {
        // The stop request is checked before each row. A stopped run returns the counts it has so
        // far and skips the empty-folder removal below.
        if (frame.StopRequested()) {
            outcome.result = Outcome::Stopped;
            return outcome;
        }
        if (!table.IsChecked(row))
            continue;
        // Path cells end in a separator, so the Path "…\Album\" and the File "x.log" join into
        // "…\Album\x.log".
        const QString path = table.Cell(CleanerCol::Path, row) + table.Cell(CleanerCol::File, row);
        // A row names a file: a folder that has taken its name since the
        // search is not what the user ticked, and is never deleted from here.
        if (table.Cell(CleanerCol::Path, row).isEmpty() || !PathExists(path)
            || IsRealFolder(path)) {
            MarkGone(table, row, CleanerStatusNotFound());
            continue;
        }
        ResetBeforeDeletion(path);
        // Into the trash of the file's volume, or for good; never the one
        // when the other was asked for.
        if (DeleteToRecycleBin(path, options.delToRecycle)) {
            MarkGone(table, row, CleanerStatusDeleted());
            ++outcome.done;
        } else {
            // Unlike MarkGone, this branch does not untick the row, and it counts one failure.
            SetRowStatus(table, row, CleanerStatusError(), CleanerColors::Failed);
            ++outcome.failed;
        }
        frame.ProcessEvents();
        // Progress is reported only for ticked rows, after each deletion attempt, as the row
        // number out of all rows.
        frame.SetProgress(Percent(rows, row), row, rows, path);
    }
    // Empty folders are removed from the whole start folder, not only from the folders that held
    // deleted files.
    if (options.findBlankFolders)
        RemoveEmptyFolders(options.startFolder);
    return outcome;
}

Outcome RunCleanerScan(OperationContext &context, const CleanerOptions &options)
{
    // The question comes only when the table already holds Cleaner rows; a table in another layout
    // is replaced without asking.
    if (HoldsFoundFiles(context.table)
        && !context.frontend.Ask(CaptionRequest(), kReplaceTable, QuestionButtons::YesNo))
        return Outcome::Of(Outcome::Declined);
    return SearchGarbageFiles(context, options);
}

Outcome RunCleanerExecute(OperationContext &context, const CleanerOptions &options)
{
    Frontend &frontend = context.frontend;
    if (!HoldsFoundFiles(context.table))
        return Outcome::Of(Outcome::NothingToDo);
    if (!frontend.Ask(CaptionAttention(),
                      options.delToRecycle ? kConfirmDelete : kConfirmDeleteForGood,
                      QuestionButtons::YesNo))
        return Outcome::Of(Outcome::Declined);
    // The CD check comes after the confirmation, so on a CD volume the user answers Yes and is
    // then refused.
    if (IsCdFileSystem(options.startFolder)) {
        frontend.Message(CaptionAttention(), kCdRefused, MessageIcon::Warning);
        return Outcome::Of(Outcome::Refused);
    }
    const Outcome outcome = DeleteCheckedFiles(context, options);
    // Only a Done run ends with the completion message; a Stopped run returns its counts without
    // one.
    if (outcome.result == Outcome::Done)
        frontend.Message(CaptionMessage(), kCleaningDone, MessageIcon::Information);
    return outcome;
}

QString AddListMask(ChoiceList &list, const QString &text)
{
    // Only AlreadyPresent produces a message; every other result of ListAddValue returns an empty
    // string.
    return ListAddValue(text, list) == ListAddResult::AlreadyPresent ? kValueAlreadyAdded
                                                                     : QString();
}

bool DeleteSelectedListMask(ChoiceList &list)
{
    return ListDeleteSelected(list);
}

bool ClearListMasks(ChoiceList &list, Frontend &frontend)
{
    if (!frontend.Ask(CaptionRequest(), kClearList, QuestionButtons::YesNo))
        return false;
    list.items.clear();
    // After the list is emptied, -1 marks that no entry is selected.
    list.selected = -1;
    return true;
}

} // namespace cq
