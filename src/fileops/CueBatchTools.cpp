/*
 * Runs two batch passes over every CUE sheet found under a start folder. One rewrites genre,
 * performer and title values in word case and upper-cases the keywords; the other calls
 * MatchCuesToImages once per folder holding sheets. Both commands follow the same path:
 * RefuseStartFolder, a yes/no question (the image tool asks only when interactive), a RunScope for
 * the start folder, then a scoped OperationFrame. The frame lists the sheets, checks for a stop
 * before each one and updates the progress. Outcome is filled inside the loop, and the messages
 * are shown only after the frame has ended.
 */
#include "fileops/CueBatchTools.h"

#include "core/Frontend.h"
#include "core/OperationFrame.h"
#include "fileops/CueFileLine.h"
#include "fileops/CueImages.h"
#include "fileops/CueSheet.h"
#include "fileops/FolderMerge.h"
#include "fileops/ListByMask.h"
#include "fileops/RunJournal.h"
#include "fileops/RunScope.h"
#include "naming/StringUtils.h"
#include "naming/TextNormaliser.h"
#include "platform/FileAttributes.h"
#include "platform/FolderListing.h"
#include "platform/TreeAnchor.h"

#include <QFileInfo>

#include <optional>

namespace cq {

namespace {

const QString kCdRefused = QStringLiteral(
    "Операция недоступна!\r\nСкопируйте альбомы на жёсткий диск.");
const QString kNoStartFolder = QStringLiteral("Не найдена или не задана стартовая директория!");
const QString kNoSheets = QStringLiteral("Не найдено ни одного CUE-файла!");
const QString kAskCase = QStringLiteral(
    "Обработать регистр букв содержимого CUE-файлов?\r\n(Будут обработаны все CUE-файлы в "
    "стартовой директории...)\r\nЗакройте все приложения, использующие файлы в этой "
    "директории!");
const QString kAskImages = QStringLiteral(
    "Проверить и исправить имена в CUE-файлах?\r\n(Будут обработаны все CUE-файлы в стартовой "
    "директории,\r\nкроме случаев, когда имеется один CUE-файл и более одного "
    "образа...)\r\nЗакройте все приложения, использующие файлы в этой директории!");
const QString kCaptionInfo = QStringLiteral("Информация!");
// Ends in a line break so that the error text ReportSaveFailure appends stands on a line of its
// own.
const QString kSaveFailed = QStringLiteral("Не удалось сохранить CUE-файл!\r\n");

// The keywords whose values the case correction rewrites; a line is
// rewritten only when it begins with one of them.
const QString kCaseKeywords[] = {QStringLiteral("rem genre "), QStringLiteral("performer "),
                                 QStringLiteral("title ")};

// Every word capitalised, "_" as a blank, Roman numerals corrected; the
// user's own normaliser settings do not apply.
const NormaliserOptions kCueValueCase {CaseWords, UnderscoresToBlanks, true, false, false};

// The checks both tools make before anything else; true when refused.
bool RefuseStartFolder(const QString &startFolder, Frontend &frontend,
                       const CdVolumeCheck &isCdVolume)
{
    // The CD check comes first, so a start folder on a CD volume gets the CD message even when it
    // is not a usable folder. An empty isCdVolume falls back to IsCdFileSystem.
    const bool onCd = isCdVolume ? isCdVolume(startFolder) : IsCdFileSystem(startFolder);
    if (onCd) {
        frontend.Message(CaptionAttention(), kCdRefused, MessageIcon::Warning);
        return true;
    }
    // An empty box and a path that is not an existing directory, such as a file or nothing at all,
    // both get the same message.
    if (startFolder.isEmpty() || !QFileInfo(startFolder).isDir()) {
        frontend.Message(CaptionAttention(), kNoStartFolder, MessageIcon::Warning);
        return true;
    }
    return false;
}

QStringList SheetsUnder(const QString &startFolder)
{
    QStringList sheets;
    // true makes the listing descend into sub-folders, so every sheet under the start folder is
    // taken.
    ListByMask(QStringLiteral("*.cue"), startFolder, true, &sheets);
    return sheets;
}

QString CorrectCaseOfLine(const QString &line)
{
    // Only the line's own keyword counts: "performer " inside the title
    // "Songs for a performer" is part of the value, and a FILE line names a
    // file, which is never recased.
    for (const QString &keyword : kCaseKeywords) {
        // CueLineKeywordEnd skips leading blanks, compares case-blind and returns the index just
        // past the keyword, or -1. The first keyword that matches decides, so a line is rewritten
        // at most once.
        const int end = CueLineKeywordEnd(line, keyword);
        if (end < 0)
            continue;
        // Example: for "  Title my_song  " end is 2 + 6 = 8, and the value trims to my_song.
        // Quotes at its ends are then cut off, so a value with or without quotes comes out the
        // same.
        QString value = TrimChar(TrimBlanks(line.mid(end)), QLatin1Char('"'));
        value = NormalizeText(value, kCueValueCase);
        // The text up to the keyword's end is kept as written, and NormalizeCueKeywordLines fixes
        // its letter case later. The value always goes back in quotes, so the example becomes "
        // Title "My Song"".
        return line.left(end) + QLatin1Char('"') + value + QLatin1Char('"');
    }
    // Lines without one of the keywords, FILE lines among them, come back unchanged.
    return line;
}

void ReportSaveFailure(Frontend &frontend, const QString &error)
{
    frontend.Message(CaptionAttention(), kSaveFailed + error, MessageIcon::Warning);
}

} // namespace

QString CueCaseOperationText()
{
    return QStringLiteral("Обработка регистра CUE-файлов...");
}

QString CueImagesOperationText()
{
    return QStringLiteral("Коррекция имён образов в CUE-файлах...");
}

bool CorrectCueCase(const QString &nativePath, QString *error)
{
    CueSheet sheet;
    // A missing or unreadable sheet returns false and leaves *error untouched, which the tree pass
    // takes as a skip rather than a failure.
    if (!PathExists(nativePath) || !LoadCueSheet(nativePath, &sheet))
        return false;
    for (QString &line : sheet.lines)
        line = CorrectCaseOfLine(line);
    // Keywords are upper-cased after the values are rewritten and over every line, so FILE, TRACK
    // and INDEX lines get their keywords fixed too.
    sheet.lines = NormalizeCueKeywordLines(sheet.lines);
    // The file's attributes are reset to archive only before the save writes over it in place.
    ResetToArchiveOnly(nativePath);
    return SaveCueSheet(nativePath, sheet, error);
}

Outcome CorrectCueCaseInTree(OperationContext &context, const CueToolOptions &options)
{
    const QString &startFolder = options.startFolder;
    Frontend &frontend = context.frontend;
    if (RefuseStartFolder(startFolder, frontend, options.isCdVolume))
        return Outcome::Of(Outcome::Refused);
    // The question comes after the checks and before anything is listed; No returns Declined with
    // nothing touched.
    if (!frontend.Ask(CaptionAttention(), kAskCase, QuestionButtons::YesNo, MessageIcon::Question))
        return Outcome::Of(Outcome::Declined);
    Outcome outcome;
    QString error;
    // The run scope is taken only after the user agreed. When it is not Ok, the Outcome from
    // Refuse is returned before any sheet is listed.
    const RunScope run(QStringLiteral("cue-case"), startFolder);
    if (!run.Ok())
        return run.Refuse(frontend);
    {
        // The frame exists only inside this block, so the messages below appear after it has
        // ended.
        OperationFrame frame(context.state, frontend, CueCaseOperationText());
        const QStringList sheets = SheetsUnder(startFolder);
        if (sheets.isEmpty())
            outcome.result = Outcome::NothingToDo;
        for (int i = 0; i < sheets.size(); ++i) {
            if (frame.StopRequested()) {
                outcome.result = Outcome::Stopped;
                break;
            }
            // false with an empty error (a sheet missing or unreadable) skips the sheet uncounted.
            // false with an error means a failed save, which counts one failure and stops, leaving
            // later sheets untouched.
            if (CorrectCueCase(sheets[i], &error)) {
                ++outcome.done;
            } else if (!error.isEmpty()) {
                ++outcome.failed;
                break;
            }
            // Percent is given the total and the zero-based index, while the counter shows i + 1
            // of the total with the sheet's path.
            frame.SetProgress(Percent(sheets.size(), i), i + 1, int(sheets.size()), sheets[i]);
            frame.ProcessEvents();
        }
    }
    if (outcome.result == Outcome::NothingToDo)
        frontend.Message(CaptionAttention(), kNoSheets, MessageIcon::Warning);
    // The summary and the save error can both appear, since the sheets rewritten before the
    // failing one still count.
    if (outcome.done > 0)
        frontend.Message(kCaptionInfo,
                         QStringLiteral("Выполнено!\r\nОбработано %1 CUE-файлов").arg(outcome.done),
                         MessageIcon::Information);
    if (!error.isEmpty())
        ReportSaveFailure(frontend, error);
    return outcome;
}

Outcome CorrectCueImageNames(OperationContext &context, const CueToolOptions &options)
{
    const QString &startFolder = options.startFolder;
    Frontend &frontend = context.frontend;
    if (RefuseStartFolder(startFolder, frontend, options.isCdVolume))
        return Outcome::Of(Outcome::Refused);
    if (options.interactive
        && !frontend.Ask(CaptionAttention(), kAskImages, QuestionButtons::YesNo,
                         MessageIcon::Question))
        return Outcome::Of(Outcome::Declined);
    Outcome outcome;
    QString error;
    const RunScope run(QStringLiteral("cue-images"), startFolder);
    if (!run.Ok())
        return run.Refuse(frontend);
    {
        OperationFrame frame(context.state, frontend, CueImagesOperationText());
        const QStringList sheets = SheetsUnder(startFolder);
        if (sheets.isEmpty()) {
            outcome.result = Outcome::NothingToDo;
            if (options.interactive)
                frontend.Message(CaptionAttention(), kNoSheets, MessageIcon::Warning);
        }
        // Empty until the first sheet; afterwards it holds the folder last passed to
        // MatchCuesToImages.
        std::optional<QString> lastFolder;
        for (int i = 0; i < sheets.size(); ++i) {
            if (frame.StopRequested()) {
                outcome.result = Outcome::Stopped;
                break;
            }
            const QString folder = QFileInfo(sheets[i]).absolutePath();
            // A call is made only when the folder differs from the previous sheet's folder, with
            // SameFolderPath deciding whether two paths name one folder. A folder whose sheets
            // come one after another is therefore matched once, with its first sheet.
            if (!lastFolder || !SameFolderPath(folder, *lastFolder)) {
                lastFolder = folder;
                // done counts folders, not sheets, and only those for which MatchCuesToImages
                // returned true.
                if (MatchCuesToImages(sheets[i], options.addPrefix, options.create2Cue, &error))
                    ++outcome.done;
                // error is checked whatever the call returned: any text in it counts one failure
                // and ends the run.
                if (!error.isEmpty()) {
                    ++outcome.failed;
                    break;
                }
            }
            frame.SetProgress(Percent(sheets.size(), i), i + 1, int(sheets.size()), sheets[i]);
            frame.ProcessEvents();
        }
    }
    // This summary is shown in both modes. In non-interactive mode a tree without sheets ends with
    // no message at all.
    if (outcome.done > 0)
        frontend.Message(
            kCaptionInfo,
            QStringLiteral("Выполнено!\r\nОбработаны  CUE-файлы в %1 альбомах").arg(outcome.done),
            MessageIcon::Information);
    if (!error.isEmpty())
        ReportSaveFailure(frontend, error);
    return outcome;
}

} // namespace cq
