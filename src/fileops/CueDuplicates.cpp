/*
 * Finds and deletes duplicate CUE sheets folder by folder. FolderCueSheets puts a folder's sheets
 * in a fixed order whose first sheet is the reference. DeleteDuplicateCues loads that reference
 * and deletes each later sheet that IsDuplicateCue matches against it, unless MayDeleteCue vetoes
 * it. DeleteDuplicateCuesInTree lists every sheet under a start folder and runs that once per
 * folder met; keepGoing can stop both the listing and the pass.
 */
#include "fileops/CueDuplicates.h"

#include "fileops/CueSheet.h"
#include "fileops/FolderMerge.h"
#include "fileops/ListByMask.h"
#include "naming/StringUtils.h"
#include "platform/FileAttributes.h"
#include "platform/FolderChanges.h"
#include "platform/FolderListing.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace cq {

namespace {

QString CueMask()
{
    return QStringLiteral("*.cue");
}

QString FolderOf(const QString &nativePath)
{
    return QFileInfo(nativePath).absolutePath();
}

} // namespace

bool IsDuplicateCue(const QStringList &reference, const QStringList &sheet)
{
    // Differing line counts end the check before any line is read.
    if (reference.size() != sheet.size())
        return false;
    const QString fileMark = QStringLiteral("file \"");
    bool compared = false;
    for (qsizetype i = 0; i < sheet.size(); ++i) {
        // PosCI gives a 1-based position, so > 0 means the mark occurs anywhere in the line, and a
        // TITLE value holding it is skipped too. Example: FILE "a.wav" WAVE against file "a.flac"
        // WAVE is skipped, and TRACK 01 AUDIO equals track 01 audio, so the sheets are duplicates.
        if (PosCI(fileMark, reference[i]) > 0 || PosCI(fileMark, sheet[i]) > 0)
            continue;
        if (!EqualCI(reference[i], sheet[i]))
            return false;
        compared = true;
    }
    return compared;
}

QStringList FolderCueSheets(const QString &folder)
{
    // The file system's enumeration order differs between systems (name order
    // on NTFS, hash order on ext4); ordering by name as NTFS lists makes the
    // kept sheet the same everywhere.
    QStringList found;
    ListByMask(CueMask(), folder, false, &found);
    QStringList sheets;
    for (const QString &path : found) {
        // Only regular files are kept, so a folder whose name ends in .cue is not taken for a
        // sheet.
        if (QFileInfo(path).isFile())
            sheets.append(path);
    }
    // A wav sheet (written beside the sheet of a compressed image) never
    // becomes the reference: "X_wav.cue" would otherwise sort before
    // "X_wv.cue" and "X_wma.cue" and push out the sheet it was copied from.
    const auto isWavSheet = [](const QString &path) {
        return QFileInfo(path).fileName().endsWith(QLatin1String("_wav.cue"), Qt::CaseInsensitive);
    };
    // stable_sort keeps the listing order between names that CompareCI finds equal.
    std::stable_sort(sheets.begin(), sheets.end(), [&](const QString &a, const QString &b) {
        const bool wavA = isWavSheet(a), wavB = isWavSheet(b);
        // When exactly one of the two is a wav sheet, a comes first only if b is that one, so
        // X_wv.cue sorts before X_wav.cue.
        if (wavA != wavB)
            return wavB;
        return CompareCI(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
    });
    return sheets;
}

int DeleteDuplicateCues(const QString &nativePath, const MayDeleteCue &mayDelete)
{
    if (!QFileInfo(nativePath).isFile())
        return 0;
    const QStringList sheets = FolderCueSheets(FolderOf(nativePath));
    if (sheets.size() < 2)
        return 0;
    CueSheet reference;
    // A reference that cannot be loaded ends the folder with nothing deleted.
    if (!LoadCueSheet(sheets.front(), &reference))
        return 0;
    int deleted = 0;
    // Each later sheet is compared with the reference only, never with the others. A sheet that
    // has gone or fails to load is passed over.
    for (qsizetype i = 1; i < sheets.size(); ++i) {
        CueSheet sheet;
        if (!PathExists(sheets[i]) || !LoadCueSheet(sheets[i], &sheet))
            continue;
        if (!IsDuplicateCue(reference.lines, sheet.lines))
            continue;
        if (mayDelete && !mayDelete(sheets[i]))
            continue;
        // The sheet's attributes are reset before removal, and only a removal that succeeds is
        // counted.
        ResetBeforeDeletion(sheets[i]);
        if (RemoveFile(sheets[i]))
            ++deleted;
    }
    return deleted;
}

int DeleteDuplicateCuesInTree(const QString &start, const std::function<bool()> &keepGoing,
                              const MayDeleteCue &mayDelete)
{
    QStringList sheets;
    bool stopped = false;
    // The wrapper records whether keepGoing ended the listing, so that a half-read list is thrown
    // away and nothing is deleted.
    const auto listing = [&keepGoing, &stopped] {
        stopped = !keepGoing();
        return !stopped;
    };
    ListByMask(CueMask(), start, true, &sheets,
               keepGoing ? std::function<bool()>(listing) : std::function<bool()>());
    if (stopped)
        return 0;
    QString lastFolder;
    bool haveFolder = false;
    int deleted = 0;
    for (const QString &sheet : sheets) {
        const QString folder = FolderOf(sheet);
        // A folder is handled once for a run of consecutive sheets in it. haveFolder marks the
        // first sheet, where no folder is known yet.
        if (!haveFolder || !SameFolderPath(folder, lastFolder)) {
            lastFolder = folder;
            haveFolder = true;
            deleted += DeleteDuplicateCues(sheet, mayDelete);
        }
        // keepGoing is asked after every sheet, including those whose folder was already handled.
        // false ends the pass and keeps the deletions made so far.
        if (keepGoing && !keepGoing())
            break;
    }
    return deleted;
}

} // namespace cq
