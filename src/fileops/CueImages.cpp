#include "fileops/CueImages.h"

#include "fileops/CueDuplicates.h"
#include "fileops/CueFileLine.h"
#include "fileops/CueSheet.h"
#include "fileops/FolderMerge.h"
#include "fileops/ListByMask.h"
#include "naming/StringUtils.h"
#include "platform/FileAttributes.h"
#include "platform/FolderListing.h"
#include "platform/RenameNoReplace.h"
#include "platform/UnreadableNames.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace cq {

namespace {

QString InFolder(const QString &folder, const QString &name)
{
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

// The image as a sheet in folder names it: its path below that folder. An
// image in a sub-folder keeps the sub-folder in the name (a sheet that names
// only the file would lead its player nowhere): spelt as the old name spelt
// it when that already pointed into the same sub-folder, otherwise with the
// program's backslash between the levels.
QString ImageNameForSheet(const QString &folder, const QString &image, const QString &oldName)
{
    const QString fileName = QFileInfo(image).fileName();
    const QString relative = QDir(folder).relativeFilePath(QDir::fromNativeSeparators(image));
    const qsizetype cut = relative.lastIndexOf(QLatin1Char('/'));
    if (cut < 0)
        return fileName;
    const QString subFolder = relative.left(cut);
    const qsizetype oldCut = std::max(oldName.lastIndexOf(QLatin1Char('\\')),
                                      oldName.lastIndexOf(QLatin1Char('/')));
    if (oldCut > 0) {
        QString oldFolder = oldName.left(oldCut);
        oldFolder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (SameFolderPath(QDir::cleanPath(oldFolder), subFolder))
            return oldName.left(oldCut + 1) + fileName;
    }
    return QString(subFolder).replace(QLatin1Char('/'), QLatin1Char('\\')) + QLatin1Char('\\')
        + fileName;
}

// One pair: false when saving failed (the run ends), with *error set.
bool MatchPair(const QString &folder, const QString &image, const QString &sheetPath,
               bool addPrefix, bool create2Cue, QString *error)
{
    const QString type = NameExtension(QFileInfo(image).fileName());
    const QString sheetName = QFileInfo(sheetPath).fileName();

    CueSheet sheet;
    if (!LoadCueSheet(sheetPath, &sheet))
        return true;
    sheet.lines = NormalizeCueKeywordLines(sheet.lines);
    const int fileLine = FindFileLine(sheet.lines);
    if (fileLine < 0)
        return true;
    const QString imageName = ImageNameForSheet(folder, image,
                                                FileLineImageName(sheet.lines[fileLine]));
    sheet.lines[fileLine] = RepointFileLine(sheet.lines[fileLine], imageName);

    const QString newName = NewCueSheetName(sheetName, type, addPrefix);
    bool saved = true;
    ResetToArchiveOnly(sheetPath);
    if (!SaveCueSheet(sheetPath, sheet, error)) {
        saved = false;
    } else if (!EqualCS(newName, sheetName)) {
        // A name taken by another file keeps the sheet under its old name.
        RenameNoReplace(sheetPath, InFolder(folder, newName));
    }

    if (create2Cue && type != QLatin1String("wav")) {
        CueSheet wav = sheet;
        wav.lines[fileLine] = RepointFileLine(
            sheet.lines[fileLine], ChangeNameExtension(imageName, QStringLiteral(".wav")));
        const QString wavPath = InFolder(folder, WavCueSheetName(newName, type));
        QString wavError;
        if (!PathExists(wavPath) && !SaveNewCueSheet(wavPath, wav, &wavError) && saved) {
            if (error)
                *error = wavError;
            saved = false;
        }
    }
    return saved;
}

} // namespace

QString ImageMasks()
{
    return QStringLiteral("*.ape,*.wav,*.flac,*.mp3,*.mpc,*.wma,*.wv,*.ogg");
}

QString NewCueSheetName(const QString &sheetName, const QString &type, bool addPrefix)
{
    const QString suffix = QLatin1Char('_') + type + QStringLiteral(".cue");
    QString name = sheetName;
    if (PosCS(suffix, name) > 0)
        name = ReplaceAllCI(name, suffix, QString());
    name = ReplaceAllCI(name, QStringLiteral(".cue"), QString());
    return name + (addPrefix ? suffix : QStringLiteral(".cue"));
}

QString WavCueSheetName(const QString &newSheetName, const QString &type)
{
    const QString base = ReplaceAllCI(ChangeNameExtension(newSheetName, QString()),
                                      QLatin1Char('_') + type, QString());
    return base + QStringLiteral("_wav.cue");
}

bool MatchCuesToImages(const QString &nativePath, bool addPrefix, bool create2Cue, QString *error)
{
    if (error)
        error->clear();
    const QFileInfo info(nativePath);
    if (!info.isFile())
        return false;
    const QString folder = info.absolutePath();
    // An image or sheet whose name cannot be read would be missing from the
    // pairs below, and the others would pair wrongly: the folder is left alone.
    if (HoldsUnreadableName(folder))
        return false;

    const QStringList images = ListFilesByMasksSorted(ImageMasks().split(QLatin1Char(',')), folder,
                                                      true);
    if (images.isEmpty())
        return false;
    DeleteDuplicateCues(nativePath);
    const QStringList sheets = ListFilesByMasksSorted({QStringLiteral("*.cue")}, folder, false);
    if (sheets.isEmpty())
        return false;
    if (images.size() != sheets.size())
        return true;

    for (qsizetype i = 0; i < images.size(); ++i) {
        if (!MatchPair(folder, images[i], sheets[i], addPrefix, create2Cue, error))
            break;
    }
    return true;
}

} // namespace cq
