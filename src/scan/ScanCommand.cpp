/*
 * Implements the rescan question and the tag reading both scans share. ConfirmRescan asks only
 * when the table holds something. ReadAlbumTags reads each file once through ReadFileTags, which
 * chooses sheet or audio tags by extension, then summarises them, and FileTags keeps lookups in
 * range.
 */
#include "scan/ScanCommand.h"

#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/SettingsModel.h"
#include "fileops/CueTagLines.h"
#include "tags/AudioFormats.h"

#include <QDir>
#include <QFileInfo>

namespace cq {

QString RescanQuestionText()
{
    return QStringLiteral("ВНИМАНИЕ!\r\nСтартовая директория будет пересканирована.\r\n"
                          "Текущие результаты в таблице будут изменены.\r\n"
                          "Закройте все приложения, использующие файлы в стартовой директории!\r\n"
                          "Продолжить?");
}

bool ConfirmRescan(const AlbumTable &table, Frontend &frontend)
{
    if (table.IsEmpty())
        return true;
    return frontend.Ask(CaptionRequest(), RescanQuestionText(), QuestionButtons::YesNo,
                        MessageIcon::Question);
}

const TTagTrackInfo &AlbumTags::FileTags(qsizetype i) const
{
    // A shared empty entry lets FileTags return a reference for any index out of range, e.g. any i
    // when tags were not read.
    static const TTagTrackInfo kNone;
    return i >= 0 && i < files.size() ? files[i] : kNone;
}

TTagTrackInfo ReadFileTags(const QString &path)
{
    const QFileInfo file(path);
    // Extensions whose format does not read tags from a CUE sheet go straight to ReadTrackTags.
    if (!AudioFormatOfExtension(file.suffix()).Reads(TagSource::CueSheet))
        return ReadTrackTags(path);
    if (!file.exists() || !file.isFile())
        return TTagTrackInfo();
    return CleanTrackTags(ReadCueAlbumTags(path));
}

AlbumTags ReadAlbumTags(const QStringList &files, bool read)
{
    AlbumTags tags;
    // Without reading, files stays empty and summary default, so FileTags gives the empty entry
    // for every index.
    if (!read)
        return tags;
    tags.files.reserve(files.size());
    for (const QString &path : files)
        tags.files.append(ReadFileTags(path));
    tags.summary = SummariseTrackTags(tags.files);
    return tags;
}

QString FileNameOf(const QString &path)
{
    const QString p = QDir::fromNativeSeparators(path);
    // With no separator lastIndexOf gives -1, so +1 starts at 0 and the whole string returns;
    // "C:\a\b.flac" gives "b.flac".
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace cq
