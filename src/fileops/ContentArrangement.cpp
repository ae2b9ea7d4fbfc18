/*
 * Arranges the contents of every album under a start folder. ArrangeAllAlbums checks the volume,
 * the folder, the user's consent and the options. ArrangeAlbumFolders then finds album folders by
 * their audio files, and ArrangeAlbum runs ArrangeKindIn for each enabled kind before removing
 * empty folders. ArrangeKindIn lists a kind's files and moves each one through MoveInto, either
 * into the kind's folder or up to the album root. When an ArrangeRecord is given it collects every
 * move; with planOnly set, nothing on disk changes, no consent is asked and no closing message is
 * shown.
 */
#include "fileops/ContentArrangement.h"

#include "core/Frontend.h"
#include "core/OperationFrame.h"
#include "fileops/FolderMerge.h"
#include "fileops/ListByMask.h"
#include "fileops/RunJournal.h"
#include "fileops/RunScope.h"
#include "naming/StringUtils.h"
#include "platform/FileAttributes.h"
#include "platform/FolderChanges.h"
#include "platform/NativePath.h"
#include "platform/TreeAnchor.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace cq {

namespace {

const QString kCdRefused = QStringLiteral(
    "Операция недоступна!\r\nСкопируйте альбомы на жёсткий диск.");
const QString kNoStartFolder = QStringLiteral("Не найдена или не задана стартовая директория!");
const QString kConfirm = QStringLiteral(
    "Упорядочить содержимое альбомов?\r\n(Будут обработаны все альбомы в стартовой "
    "директории...)\r\nЗакройте все приложения, использующие файлы в этой директории!");
const QString kNoKinds = QStringLiteral("Не задано, файлы каких типов нужно упорядочивать!");
const QString kBadFolderName = QStringLiteral("Символы / : * ? \" < > | запрещены в имени папки!");
const QString kFolderOutside = QStringLiteral(
    "Папка должна находиться внутри альбома!\r\nУровни \"..\" и \".\", пустые уровни, "
    "\"\\\" в начале имени и имя диска запрещены.");
const QString kOperation = QStringLiteral("Упорядочение содержимого альбомов...");
const QString kNoAlbums = QStringLiteral("Альбомов не найдено!");

QString FolderOf(const QString &nativePath)
{
    return QDir::toNativeSeparators(QFileInfo(nativePath).path());
}

// Letter case counts where the file system lets "Cover" and "cover" be two
// folders.
bool SameFolder(const QString &a, const QString &b)
{
    return SameFolderPath(QDir::cleanPath(QDir::fromNativeSeparators(a)),
                          QDir::cleanPath(QDir::fromNativeSeparators(b)));
}

bool PlanOnly(const ArrangeRecord *record)
{
    return record && record->planOnly;
}

// Moves file into folder under a free name. A file already in that folder
// stays: moving it would only give it a "Копия " name beside itself.
void MoveInto(const QString &file, const QString &folder, ArrangeRecord *record)
{
    if (SameFolder(FolderOf(file), folder))
        return;
    // CopyName picks the name the file will have in the target folder. The move is recorded even
    // when it fails or is only planned, and moved tells which.
    const QString target = CopyName(folder + NativeSeparator() + QFileInfo(file).fileName());
    const bool moved = !PlanOnly(record) && CopyOrMoveFile(file, target, true);
    if (record)
        record->moves.append(ArrangeMove {file, target, moved});
}

void ArrangeKindIn(const QString &album, ArrangeKind kind, const ArrangeKindOptions &options,
                   ArrangeRecord *record)
{
    // The command refuses such a name up front; any other caller gets nothing moved.
    if (!IsValidPath(options.folderName) || !IsFolderNameBeneathAlbum(options.folderName))
        return;
    const QStringList files = ListFilesByMasksSorted(options.masks, album, true);
    // Empty or blanks only: the album folder itself.
    const bool toRoot = TrimBlanks(options.folderName).isEmpty();
    // The folder name exactly as entered, not trimmed.
    const QString kindFolder = album + NativeSeparator() + ToNativePath(options.folderName);
    const QString albumName = LastPathParts(album, false);

    for (const QString &file : files) {
        const QString folder = FolderOf(file);
        // Every folder that holds a cover file is reset with ResetToArchiveOnly before the move,
        // except in plan-only runs.
        if (kind == ArrangeKind::Covers && !PlanOnly(record))
            ResetToArchiveOnly(folder);
        // Only the last names are compared: a sub-folder named like the
        // album counts as its root.
        const bool inRoot = EqualCI(LastPathParts(folder, false), albumName);
        // When the album root is the target, files already in the root stay and all others are
        // brought up to it.
        if (toRoot) {
            if (!inRoot)
                MoveInto(file, album, record);
            continue;
        }
        // Root files move into the kind folder too, except a Lyrics text that reads as an AuCDtect
        // report. Files elsewhere move unless they are already in the kind folder.
        if (inRoot) {
            if (kind == ArrangeKind::Lyrics && IsAuCDtectReport(file))
                continue;
        } else if (SameFolder(folder, kindFolder)) {
            continue;
        }
        // The kind folder is created only when a file needs it; if creating it fails, that file
        // stays where it is.
        if (PlanOnly(record) || MakeFolderPath(kindFolder))
            MoveInto(file, kindFolder, record);
    }
}

} // namespace

QStringList ArrangeAlbumMasks()
{
    return {QStringLiteral("*.ape"), QStringLiteral("*.wav"), QStringLiteral("*.flac"),
            QStringLiteral("*.mp3"), QStringLiteral("*.mpc"), QStringLiteral("*.wma"),
            QStringLiteral("*.wv"),  QStringLiteral("*.ogg")};
}

QStringList ArrangeAlbumFolders(const QString &startFolder)
{
    // A start folder that is not a directory yields no albums rather than a listing error.
    if (!QFileInfo(startFolder).isDir())
        return {};
    QStringList folders;
    // Two folders that differ only in letter case are two albums where the
    // file system tells them apart.
    QSet<QString> seen;
    // An album is any folder holding at least one file that matches the audio masks. Its first
    // such file makes it known, and later files map to the same key and are ignored.
    for (const QString &file : ListFilesByMasksSorted(ArrangeAlbumMasks(), startFolder, true)) {
        const QString folder = FolderOf(file);
        const QString key = FolderPathKey(folder);
        if (!seen.contains(key)) {
            seen.insert(key);
            folders.append(folder);
        }
    }
    QCollator collator;
    // Folders are sorted case-blind with the locale's collation, and the stable sort keeps
    // discovery order for folders that compare equal.
    std::stable_sort(folders.begin(), folders.end(), [&](const QString &a, const QString &b) {
        return collator.compare(ToLower(a), ToLower(b)) < 0;
    });
    return folders;
}

bool IsFolderNameBeneathAlbum(const QString &folderName)
{
    // A blank name means the album root itself, which always counts as beneath the album.
    if (TrimBlanks(folderName).isEmpty())
        return true;
    QString name = folderName;
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    for (const QString &level : name.split(QLatin1Char('\\'))) {
        const bool dotsAndBlanks = std::all_of(level.begin(), level.end(), [](QChar c) {
            return c == QLatin1Char('.') || IsBlankChar(c);
        });
        // A colon in any level refuses drive names such as C:, and a NUL character is refused as
        // well.
        if (dotsAndBlanks || level.contains(QLatin1Char(':')) || level.contains(QChar(0)))
            return false;
    }
    return true;
}

bool IsAuCDtectReport(const QString &nativePath)
{
    // Only .txt files are opened; the extension is compared with its dot included.
    if (ToLower(ExtractExt(QFileInfo(nativePath).fileName())) != QLatin1String(".txt"))
        return false;
    QFile file(nativePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The word is plain ASCII in every single-byte and UTF-8 text. Read in
    // pieces that overlap by the word's length, so no file is read whole.
    const QByteArray word = "aucdtect";
    QByteArray tail;
    while (!file.atEnd()) {
        // Each piece is the kept tail plus up to 1 MiB of the file, lower-cased, so the match
        // ignores letter case.
        const QByteArray piece = tail + file.read(1 << 20).toLower();
        if (piece.contains(word))
            return true;
        // Keeping the last seven bytes lets a word split across two reads be found: a piece that
        // ends in "aucdt" and the next one that starts with "ect" join in the tail.
        tail = piece.right(word.size() - 1);
        // A read error ends the scan and the file is treated as not a report.
        if (file.error() != QFileDevice::NoError)
            return false;
    }
    return false;
}

bool ArrangeAlbum(const QString &albumFolder, const ArrangeOptions &options, ArrangeRecord *record)
{
    for (int k = 0; k < kArrangeKindCount; ++k) {
        const ArrangeKindOptions &kind = options.kinds[std::size_t(k)];
        if (kind.on)
            ArrangeKindIn(albumFolder, ArrangeKind(k), kind, record);
    }
    // Empty folders left behind by the moves are removed, except in plan-only runs; ArrangeAlbum
    // reports success in every case.
    if (!PlanOnly(record))
        RemoveEmptyFolders(albumFolder);
    return true;
}

ArrangeFault ArrangeOptionsFault(const ArrangeOptions &options)
{
    // NoKinds comes with Covers as its kind, but ArrangeAllAlbums reads only the fault.
    if (std::none_of(options.kinds.begin(), options.kinds.end(),
                     [](const ArrangeKindOptions &k) { return k.on; }))
        return {ArrangeFault::NoKinds, ArrangeKind::Covers};
    // Kinds are checked in index order and the first fault found is returned; forbidden characters
    // are reported before a place outside the album.
    for (int k = 0; k < kArrangeKindCount; ++k) {
        const ArrangeKindOptions &kind = options.kinds[std::size_t(k)];
        if (kind.on && !IsValidPath(kind.folderName))
            return {ArrangeFault::ForbiddenCharacter, ArrangeKind(k)};
        if (kind.on && !IsFolderNameBeneathAlbum(kind.folderName))
            return {ArrangeFault::OutsideAlbum, ArrangeKind(k)};
    }
    return {};
}

Outcome ArrangeAllAlbums(OperationContext &context, const ArrangeOptions &options,
                         ArrangeRecord *record)
{
    Frontend &frontend = context.frontend;
    const QString &startFolderText = options.startFolder;
    // The checks run in this order: CD volume, start folder, consent (skipped when only planning),
    // options, then run scope. Each refusal returns before any file is touched.
    if (IsCdFileSystem(startFolderText)) {
        frontend.Message(CaptionAttention(), kCdRefused, MessageIcon::Warning);
        return Outcome::Of(Outcome::Refused);
    }
    if (startFolderText.isEmpty() || !QFileInfo(startFolderText).isDir()) {
        frontend.Message(CaptionAttention(), kNoStartFolder, MessageIcon::Warning);
        return Outcome::Of(Outcome::Refused);
    }
    if (!PlanOnly(record) && !frontend.Ask(CaptionAttention(), kConfirm, QuestionButtons::YesNo))
        return Outcome::Of(Outcome::Declined);
    switch (ArrangeOptionsFault(options).fault) {
    case ArrangeFault::None: break;
    case ArrangeFault::NoKinds:
        frontend.Message(CaptionAttention(), kNoKinds, MessageIcon::Warning);
        return Outcome::Of(Outcome::Refused);
    case ArrangeFault::ForbiddenCharacter:
        frontend.Message(CaptionAttention(), kBadFolderName, MessageIcon::Warning);
        return Outcome::Of(Outcome::Refused);
    case ArrangeFault::OutsideAlbum:
        frontend.Message(CaptionAttention(), kFolderOutside, MessageIcon::Warning);
        return Outcome::Of(Outcome::Refused);
    }

    Outcome outcome;
    // The run scope is taken only after all the questions; without it, no album is arranged.
    const RunScope run(QStringLiteral("arrange"), startFolderText);
    if (!run.Ok())
        return run.Refuse(frontend);
    {
        OperationFrame frame(context.state, frontend, kOperation);
        const QStringList albums = ArrangeAlbumFolders(startFolderText);
        if (albums.isEmpty()) {
            frontend.Message(CaptionAttention(), kNoAlbums, MessageIcon::Warning);
            outcome.result = Outcome::NothingToDo;
        }
        for (int i = 0; i < albums.size(); ++i) {
            if (ArrangeAlbum(albums[i], options, record))
                ++outcome.done;
            // Progress is reported after each album, then events run, and then a stop request ends
            // the loop with the albums done so far counted.
            frame.SetProgress(Percent(albums.size(), i), i + 1, int(albums.size()), albums[i]);
            frame.ProcessEvents();
            if (frame.StopRequested()) {
                outcome.result = Outcome::Stopped;
                break;
            }
        }
    }
    // The count message appears only for real runs that arranged at least one album, stopped runs
    // included.
    if (outcome.done > 0 && !PlanOnly(record))
        frontend.Message(QStringLiteral("Информация!"),
                         QStringLiteral("Выполнено!\r\nУпорядочено %1 альбомов").arg(outcome.done),
                         MessageIcon::Information);
    return outcome;
}

} // namespace cq
