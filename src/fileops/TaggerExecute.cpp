#include "fileops/TaggerExecute.h"

#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/OperationFrame.h"
#include "fileops/CueTagLines.h"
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
    fields.artist = table.cell(TaggerCol::Artist, row);
    fields.album = table.cell(TaggerCol::Album, row);
    fields.year = table.cell(TaggerCol::Year, row);
    fields.title = table.cell(TaggerCol::Title, row);
    fields.number = table.cell(TaggerCol::Number, row);
    fields.genre = table.cell(TaggerCol::Genre, row);
    return fields;
}

Outcome WriteCheckedTags(OperationContext &context, const TaggerExecuteOptions &options)
{
    AlbumTable &table = context.table;
    Frontend &frontend = context.frontend;
    Outcome summary;
    {
        OperationFrame frame(context.state, frontend, QStringLiteral("Запись тэгов файлов..."));
        frame.setPercent(0);
        const int rows = table.rowCount();
        for (int row = 1; row <= table.lastRow(); ++row) {
            const QString path = table.cell(TaggerCol::Path, row);
            if (table.isChecked(row) && !table.IsAlbumRow(row) && !path.isEmpty()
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
            frame.setPercent(int(std::lround(double(row) * 100.0 / rows)));
            frame.processEvents();
            if (frame.stopRequested()) {
                if (row < table.lastRow())
                    summary.result = Outcome::Stopped;
                break;
            }
        }
    }
    if (summary.failed > 0) {
        frontend.message(CaptionAttention(),
                         QStringLiteral("Внимание!\r\nВ некоторые файлы не удалось записать "
                                        "тэги!\r\nПроверьте подсвеченные ячейки в колонке "
                                        "статуса тэгов!"),
                         MessageIcon::Warning);
    } else if (summary.done > 0) {
        frontend.message(QStringLiteral("Информация!"),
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
    if (context.table.isEmpty())
        return Outcome::Of(Outcome::NothingToDo);
    if (!frontend.ask(CaptionRequest(),
                      QStringLiteral("ВНИМАНИЕ!\r\nВ выбранные файлы будут записаны тэги.\r\n"
                                     "Закройте все приложения, использующие файлы в стартовой "
                                     "директории!\r\nПродолжить?"),
                      QuestionButtons::OkCancel, MessageIcon::Question))
        return Outcome::Of(Outcome::Declined);
    if (IsCdFileSystem(options.startFolder)) {
        frontend.message(CaptionAttention(),
                         QStringLiteral("Заполнение тэгов невозможно!\r\nСкопируйте альбомы на "
                                        "жёсткий диск."),
                         MessageIcon::Warning);
        return Outcome::Of(Outcome::Refused);
    }
    // Every change of the run is resolved beneath the start folder.
    const AnchorScope anchor(options.startFolder.trimmed());
    return WriteCheckedTags(context, options);
}

} // namespace cq
