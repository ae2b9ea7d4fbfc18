#include "fileops/TaggerExecute.h"

#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/OperationFrame.h"
#include "fileops/CueTagLines.h"
#include "fileops/RunJournal.h"
#include "naming/StringUtils.h"
#include "platform/TreeAnchor.h"
#include "tags/AudioFormats.h"

#include <QFileInfo>

#include <cmath>

namespace cq {

namespace {

void SetWrittenStatus(AlbumTable &table, int row, const QString &status, CellColor color)
{
    table.SetChecked(row, false);
    SetRowStatus(table, row, status, color);
}

} // namespace

bool SkippedForType(const QString &path, const TaggerWriteOptions &options)
{
    const TagWriter writer = AudioFormatOf(path).writer;
    if (writer == TagWriter::Skipped)
        return true;
    return writer == TagWriter::CueSheet && !options.writeTagInCue;
}

bool WriteRowTags(TaggerWriteMode mode, const QString &path, const TaggerFields &fields,
                  const TaggerWriteOptions &options)
{
    if (AudioFormatOf(path).writer != TagWriter::CueSheet)
        return WriteAudioTags(mode, path, fields, options);
    if (!options.writeTagInCue || !QFileInfo(path).isFile())
        return false;
    if (mode == TaggerWriteMode::CommentAndUrl)
        return WriteCueComment(path, options.commentText);
    return WriteCueTags(path, fields.artist, options.commentText, fields.genre, fields.year,
                        fields.album, options.writeComment);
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
            if (table.IsChecked(row) && !table.IsAlbumRow(row) && !path.isEmpty()
                && QFileInfo::exists(path)) {
                if (SkippedForType(path, options.write))
                    continue;
                // A file that cannot be read or written marks its own row and
                // the run goes on with the next one.
                if (WriteRowTags(options.mode, path, RowFields(table, row), options.write)) {
                    SetWrittenStatus(table, row, TaggerStatusTagged(), TaggerColors::Tagged);
                    ++summary.done;
                } else {
                    SetWrittenStatus(table, row, TaggerStatusError(), TaggerColors::Failed);
                    ++summary.failed;
                }
            }
            frame.SetProgress(int(std::lround(double(row) * 100.0 / rows)), row, table.LastRow(),
                              path);
            frame.ProcessEvents();
            if (frame.StopRequested()) {
                if (row < table.LastRow())
                    summary.result = Outcome::Stopped;
                break;
            }
        }
    }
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
    if (context.table.IsEmpty())
        return Outcome::Of(Outcome::NothingToDo);
    if (!frontend.Ask(CaptionRequest(),
                      QStringLiteral("ВНИМАНИЕ!\r\nВ выбранные файлы будут записаны тэги.\r\n"
                                     "Закройте все приложения, использующие файлы в стартовой "
                                     "директории!\r\nПродолжить?"),
                      QuestionButtons::OkCancel, MessageIcon::Question))
        return Outcome::Of(Outcome::Declined);
    if (IsCdFileSystem(options.startFolder)) {
        frontend.Message(CaptionAttention(),
                         QStringLiteral("Заполнение тэгов невозможно!\r\nСкопируйте альбомы на "
                                        "жёсткий диск."),
                         MessageIcon::Warning);
        return Outcome::Of(Outcome::Refused);
    }
    // Every change of the run is resolved beneath the start folder.
    const AnchorScope anchor(options.startFolder.trimmed());
    const RunJournalScope journal(QStringLiteral("tag"), options.startFolder.trimmed());
    return WriteCheckedTags(context, options);
}

} // namespace cq
