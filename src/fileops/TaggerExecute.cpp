/*
 * Writes the Tagger table's field values into the files of ticked track rows. RunTaggerExecute
 * returns early on an empty table, asks the user, refuses on a CD volume, and opens a RunScope
 * that stays open for the whole write. WriteCheckedTags then walks the rows: SkippedForType
 * filters by the file's writer, RowFields gathers the cells and cleared bits, and WriteRowTags
 * sends CUE sheets to their line writers and other files to the audio tag writers. Each handled
 * row gets its tick cleared and a status, and the summary message comes after the progress frame
 * has closed.
 */
#include "fileops/TaggerExecute.h"

#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/OperationFrame.h"
#include "fileops/CueTagLines.h"
#include "fileops/RunJournal.h"
#include "fileops/RunScope.h"
#include "naming/StringUtils.h"
#include "platform/HardLinks.h"
#include "platform/TreeAnchor.h"
#include "tags/AudioFormats.h"

#include <QFileInfo>

#include <cmath>

namespace cq {

namespace {

// Unticking matters because only ticked rows are written, so a later Execute passes this row over.
void SetWrittenStatus(AlbumTable &table, int row, const QString &status, CellColor color)
{
    table.SetChecked(row, false);
    SetRowStatus(table, row, status, color);
}

// A file the run gave a copy of its own, apart from its other names (hard
// links), says so in its status note, after the cause of a failure.
void NoteLinkSplit(AlbumTable &table, int row, const QString &path, const QString &failure)
{
    // On a failed row this replaces the note set from the reason, keeping the reason in front of
    // the split text.
    if (TakeHardLinkSplit(path))
        table.SetCellNote(TaggerCol::Status, row,
                          failure.isEmpty() ? HardLinkSplitText()
                                            : failure + QStringLiteral("; ") + HardLinkSplitText());
}

} // namespace

bool SkippedForType(const QString &path, const TaggerWriteOptions &options)
{
    const TagWriter writer = AudioFormatOf(path).writer;
    if (writer == TagWriter::Skipped)
        return true;
    // Only the CUE sheet case depends on the options; every other writer returns false here.
    return writer == TagWriter::CueSheet && !options.writeTagInCue;
}

bool WriteRowTags(TaggerWriteMode mode, const QString &path, const TaggerFields &fields,
                  const TaggerWriteOptions &options, QString *reason)
{
    // Non-CUE files go straight to the audio tag writers, with the caller's reason pointer passed
    // through.
    if (AudioFormatOf(path).writer != TagWriter::CueSheet)
        return WriteAudioTags(mode, path, fields, options, reason);
    // Sets the reason only when the caller gave a pointer, and always yields false so that it can
    // be returned directly.
    const auto fail = [&](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (!options.writeTagInCue)
        return fail(QStringLiteral("CUE sheets are not written"));
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("the file is gone"));
    // CommentAndUrl rewrites only the sheet's comment; other modes write artist, genre, year,
    // album and the comment text, which is gated by writeComment. Title and number are never
    // passed to a CUE sheet.
    const bool written = mode == TaggerWriteMode::CommentAndUrl
        ? WriteCueComment(path, options.commentText)
        : WriteCueTags(path, fields.artist, options.commentText, fields.genre, fields.year,
                       fields.album, options.writeComment);
    return written || fail(QStringLiteral("the CUE sheet could not be written"));
}

TaggerFields RowFields(const AlbumTable &table, int row)
{
    TaggerFields fields;
    fields.artist = table.Cell(TaggerCol::Artist, row);
    fields.album = table.Cell(TaggerCol::Album, row);
    fields.year = table.Cell(TaggerCol::Year, row);
    fields.title = table.Cell(TaggerCol::Title, row);
    fields.number = table.Cell(TaggerCol::Number, row);
    fields.genre = table.Cell(TaggerCol::Genre, row);
    // A field counts as cleared only when its cell is empty now and the scan had filled it. For
    // example, a scanned year "1999" that the user erased sets kClearedYear, while a year cell
    // that was empty from the start sets nothing.
    const std::pair<int, quint8> cells[] = {
        {TaggerCol::Artist, kClearedArtist}, {TaggerCol::Album, kClearedAlbum},
        {TaggerCol::Year, kClearedYear},     {TaggerCol::Title, kClearedTitle},
        {TaggerCol::Number, kClearedNumber}, {TaggerCol::Genre, kClearedGenre}};
    for (const auto &[column, bit] : cells)
        if (table.Cell(column, row).isEmpty() && table.WasFilledByScan(column, row))
            fields.cleared |= bit;
    return fields;
}

Outcome WriteCheckedTags(OperationContext &context, const TaggerExecuteOptions &options)
{
    AlbumTable &table = context.table;
    Frontend &frontend = context.frontend;
    Outcome summary;
    {
        OperationFrame frame(context.state, frontend, QStringLiteral("Запись тэгов файлов..."));
        frame.SetPercent(0);
        const int rows = table.RowCount();
        for (int row = 1; row <= table.LastRow(); ++row) {
            const QString path = table.Cell(TaggerCol::Path, row);
            // Album rows, unticked rows, empty paths and missing files get no status, but they
            // still advance the progress and the stop check.
            if (table.IsChecked(row) && !table.IsAlbumRow(row) && !path.isEmpty()
                && QFileInfo::exists(path)) {
                // This continue also skips the progress update and the stop check for this row.
                if (SkippedForType(path, options.write))
                    continue;
                // A file that cannot be read or written marks its own row and
                // the run goes on with the next one.
                QString reason;
                if (WriteRowTags(options.mode, path, RowFields(table, row), options.write,
                                 &reason)) {
                    SetWrittenStatus(table, row, TaggerStatusTagged(), TaggerColors::Tagged);
                    ++summary.done;
                } else {
                    SetWrittenStatus(table, row, TaggerStatusError(), TaggerColors::Failed);
                    table.SetCellNote(TaggerCol::Status, row, reason);
                    ++summary.failed;
                }
                // Runs after both outcomes, so a split is noted on written rows and failed rows
                // alike.
                NoteLinkSplit(table, row, path, reason);
            }
            // The percent is taken against RowCount while the loop runs to LastRow. For example,
            // row 5 with 20 rows gives lround(25.0) = 25.
            frame.SetProgress(int(std::lround(double(row) * 100.0 / rows)), row, table.LastRow(),
                              path);
            frame.ProcessEvents();
            // The stop is checked only after the current row is finished. A stop on the last row
            // leaves the result unchanged, because nothing was left undone.
            if (frame.StopRequested()) {
                if (row < table.LastRow())
                    summary.result = Outcome::Stopped;
                break;
            }
        }
    }
    // Failures take precedence over successes. When every row was skipped, no message is shown at
    // all.
    if (summary.failed > 0) {
        frontend.Message(CaptionAttention(),
                         QStringLiteral("Внимание!\r\nВ некоторые файлы не удалось записать "
                                        "тэги!\r\nПроверьте подсвеченные ячейки в колонке "
                                        "статуса тэгов!"),
                         MessageIcon::Warning);
    } else if (summary.done > 0) {
        frontend.Message(QStringLiteral("Информация!"),
                         QStringLiteral("Выполнено!\r\nТэги в выбранные файлы записаны!"),
                         MessageIcon::Information);
    }
    return summary;
}

QString TaggerScanFirstText()
{
    return QStringLiteral("Необходимо сначала просканировать!\r\nВыполнить сканирование?");
}

Outcome RunTaggerExecute(OperationContext &context, const TaggerExecuteOptions &options)
{
    Frontend &frontend = context.frontend;
    // Returns before asking anything, so the front end can offer the scan instead.
    if (context.table.IsEmpty())
        return Outcome::Of(Outcome::NothingToDo);
    if (!frontend.Ask(CaptionRequest(),
                      QStringLiteral("ВНИМАНИЕ!\r\nВ выбранные файлы будут записаны тэги.\r\n"
                                     "Закройте все приложения, использующие файлы в стартовой "
                                     "директории!\r\nПродолжить?"),
                      QuestionButtons::OkCancel, MessageIcon::Question))
        return Outcome::Of(Outcome::Declined);
    // The CD volume check comes only after the user has agreed.
    if (IsCdFileSystem(options.startFolder)) {
        frontend.Message(CaptionAttention(),
                         QStringLiteral("Заполнение тэгов невозможно!\r\nСкопируйте альбомы на "
                                        "жёсткий диск."),
                         MessageIcon::Warning);
        return Outcome::Of(Outcome::Refused);
    }
    // The scope lives until WriteCheckedTags returns, so every write falls inside this run. When
    // the journal folder cannot be written, the run is refused before any file is touched.
    const RunScope run(QStringLiteral("tag"), options.startFolder.trimmed());
    if (!run.Ok())
        return run.Refuse(context.frontend);
    return WriteCheckedTags(context, options);
}

} // namespace cq
