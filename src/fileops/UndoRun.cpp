#include "fileops/UndoRun.h"

#include "core/Frontend.h"
#include "core/OperationFrame.h"
#include "fileops/RunJournal.h"
#include "fileops/RunScope.h"
#include "fileops/UndoView.h"
#include "naming/StringUtils.h"
#include "platform/AppendFile.h"
#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"
#include "platform/FileCopy.h"
#include "platform/FolderChanges.h"
#include "platform/FolderListing.h"
#include "platform/RenameNoReplace.h"
#include "platform/Trash.h"
#include "platform/TreeAnchor.h"
#include "tags/TagFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <utility>

namespace cq {

namespace {

const QString kUndoOperation = QStringLiteral("Отмена операции...");
const QString kNoRuns = QStringLiteral("Нет операций, которые можно отменить.");

const QString kNotThere = QStringLiteral("нет на месте");
const QString kChanged = QStringLiteral("изменён после операции");
const QString kOldNameTaken = QStringLiteral("прежнее имя занято");
const QString kNoFolder = QStringLiteral("нет папки");
const QString kNotEmpty = QStringLiteral("папка не пуста");
const QString kNotInTrash = QStringLiteral("нет в корзине");
const QString kDeletedForGood = QStringLiteral("удалено безвозвратно");
const QString kFailed = QStringLiteral("ошибка");
const QString kContentNotKept = QStringLiteral("прежнее содержимое не сохранено");
const QString kKeptWhole = QStringLiteral(
    "Отмена не выполнена: перемещённое не может вернуться целиком, и альбомы остаются "
    "там, куда их поместила операция, чтобы ни один не оказался разделён.");

// The entry is as the run left it: a folder is known by being one, a file or
// a link by its size and time.
bool AsLeft(const QString &now, const QString &recorded)
{
    if (now.isEmpty())
        return false;
    const QString state = StateWithoutIdentity(recorded);
    if (state.isEmpty())
        return true;
    return now == state;
}

QString Above(const QString &path)
{
    return QFileInfo(path).path();
}

// Skips of a move that leave an entry where the run put it: the album it
// belongs to would be split.
bool LeavesEntryBehind(const UndoStep &step)
{
    return (step.kind == QLatin1String("renamed"))
        && (step.status == UndoSkippedStatus(kChanged)
            || step.status == UndoSkippedStatus(kOldNameTaken)
            || step.status == UndoSkippedStatus(kNoFolder)
            || step.status == UndoSkippedStatus(kFailed));
}

class Undo
{
public:
    // journal: the undo's own, nullptr while it only plans.
    Undo(RunJournal *journal, UndoView &view) : m_journal(journal), m_view(view) { }

    QString Step(const JournalRecord &r)
    {
        using UndoOf = QString (Undo::*)(const JournalRecord &);
        static const std::pair<QLatin1String, UndoOf> kUndoes[] = {
            {QLatin1String("renamed"), &Undo::Renamed},
            {QLatin1String("folder-made"), &Undo::FolderMade},
            {QLatin1String("folder-removed"), &Undo::FolderRemoved},
            {QLatin1String("trashed"), &Undo::Trashed},
            {QLatin1String("restored"), &Undo::Restored},
            {QLatin1String("rewritten"), &Undo::Rewritten},
            {QLatin1String("content"), &Undo::Content},
            {QLatin1String("file-made"), &Undo::FileMade},
            {QLatin1String("file-removed"), &Undo::FileRemoved},
            {QLatin1String("mode"), &Undo::Mode},
        };
        for (const auto &[kind, undo] : kUndoes)
            if (r.kind == kind)
                return (this->*undo)(r);
        // Deleted for good, or a kind this program does not know: nothing
        // brings it back.
        return UndoSkippedStatus(kDeletedForGood);
    }

private:
    bool Planning() const { return m_view.Planning(); }

    // The entry at `at` is the one the run moved there: the same entry
    // (device and inode, whatever its content now), or, in a journal that
    // knows no identities, one of the size and time the run left.
    bool IsMovedEntry(const JournalRecord &r, const QString &at) const
    {
        const QString wanted = r.done && r.after.startsWith(QLatin1Char('@'))
            ? r.after.mid(1)
            : IdentityOfState(r.extra);
        const QString now = m_view.State(at);
        if (now.isEmpty())
            return false;
        // A file whose content was replaced after the move (a CUE sheet
        // corrected, a hard link split) is a new one, known again by the
        // size and time its undone rewrite gave back.
        return (!wanted.isEmpty() && m_view.Identity(at) == wanted) || AsLeft(now, r.extra);
    }

    // The entry that was moved from path is back there already (an undo
    // before this one was stopped after moving it back).
    bool IsBackAlready(const JournalRecord &r) const
    {
        const QString identity = IdentityOfState(r.extra);
        return !identity.isEmpty() && m_view.Identity(r.path) == identity;
    }

    // path was moved to target: back again.
    QString Renamed(const JournalRecord &r)
    {
        const bool there = IsMovedEntry(r, r.target);
        const bool oldTaken = !m_view.State(r.path).isEmpty();
        if (!r.done && oldTaken && !there)
            return UndoNotMadeStatus();
        if (m_view.State(r.target).isEmpty())
            return IsBackAlready(r) ? UndoDoneStatus() : UndoSkippedStatus(kNotThere);
        if (!there)
            return UndoSkippedStatus(kChanged);
        if (oldTaken)
            return UndoSkippedStatus(kOldNameTaken);
        if (!m_view.HoldsFolder(Above(r.path)))
            return UndoSkippedStatus(kNoFolder);
        if (Planning()) {
            m_view.Moved(r.target, r.path);
            return UndoDoneStatus();
        }
        const bool back = m_view.State(r.target) == QLatin1String("d")
            ? RenameNoReplace(r.target, r.path)
            : MoveFileNoReplace(r.target, r.path);
        return back ? UndoDoneStatus() : UndoSkippedStatus(kFailed);
    }

    QString FolderMade(const JournalRecord &r)
    {
        const QString now = m_view.State(r.path);
        if (now.isEmpty())
            return r.done ? UndoSkippedStatus(kNotThere) : UndoNotMadeStatus();
        if (now != QLatin1String("d"))
            return UndoSkippedStatus(kNotThere);
        if (Planning()) {
            m_view.Removed(r.path);
            return UndoDoneStatus();
        }
        return RemoveFolderIfEmpty(r.path) ? UndoDoneStatus() : UndoSkippedStatus(kNotEmpty);
    }

    QString FolderRemoved(const JournalRecord &r)
    {
        const QString now = m_view.State(r.path);
        if (!now.isEmpty())
            return !r.done && now == QLatin1String("d") ? UndoNotMadeStatus()
                                                        : UndoSkippedStatus(kOldNameTaken);
        if (!m_view.HoldsFolder(Above(r.path)))
            return UndoSkippedStatus(kNoFolder);
        if (Planning()) {
            m_view.FolderMade(r.path);
            return UndoDoneStatus();
        }
        if (!MakeFolder(r.path))
            return UndoSkippedStatus(kFailed);
        bool octal = false;
        const uint mode = r.extra.toUInt(&octal, 8);
        // Made again without its old permissions is not quite what the run removed.
        if (octal && !SetModeOfNew(r.path, mode))
            return UndoSkippedStatus(kFailed);
        return UndoDoneStatus();
    }

    // path went to the trash entry target: out of the trash again, and its
    // .trashinfo record with it.
    QString Trashed(const JournalRecord &r)
    {
        const QString now = m_view.State(r.target);
        const bool oldTaken = !m_view.State(r.path).isEmpty();
        const QString info = TrashInfoPathOf(r.target);
        if (now.isEmpty()) {
            if (IsBackAlready(r))
                return UndoDoneStatus();
            if (r.done || !oldTaken)
                return UndoSkippedStatus(kNotInTrash);
            // Killed between claiming the entry and the move: the record the
            // claim wrote names nothing.
            if (!Planning())
                QFile::remove(info);
            return UndoNotMadeStatus();
        }
        if (!IsMovedEntry(r, r.target))
            return UndoSkippedStatus(kChanged);
        if (oldTaken)
            return UndoSkippedStatus(kOldNameTaken);
        if (!m_view.HoldsFolder(Above(r.path)))
            return UndoSkippedStatus(kNoFolder);
        if (Planning()) {
            m_view.Moved(r.target, r.path);
            return UndoDoneStatus();
        }
        const int change = m_journal->Restored(r.path, r.target);
        if (change < 0 || !RenameNoReplaceIntoTree(r.target, r.path))
            return UndoSkippedStatus(kFailed);
        m_journal->Done(change);
        QFile::remove(info);
        return UndoDoneStatus();
    }

    // An undo took path back from the trash: into the trash again.
    QString Restored(const JournalRecord &r)
    {
        const QString now = m_view.State(r.path);
        if (now.isEmpty())
            return r.done ? UndoSkippedStatus(kNotThere) : UndoNotMadeStatus();
        if (!AsLeft(now, r.extra))
            return UndoSkippedStatus(kChanged);
        if (Planning()) {
            m_view.Removed(r.path);
            return UndoDoneStatus();
        }
        return MoveToTrash(r.path) ? UndoDoneStatus() : UndoSkippedStatus(kFailed);
    }

    // path's content was replaced: the old bytes back from the side file,
    // and the old modification time with them, so that the file is known
    // again by the changes before it.
    QString Rewritten(const JournalRecord &r)
    {
        const QString path = m_view.OnDisk(r.path);
        if (m_view.State(r.path).isEmpty())
            return r.done ? UndoSkippedStatus(kNotThere) : UndoNotMadeStatus();
        const QString old = r.target.isEmpty() ? QString() : FileDigest(r.target);
        if (old.isEmpty())
            return UndoSkippedStatus(kContentNotKept);
        const QString now = FileDigest(path);
        if (now == old) {
            if (!Planning())
                GiveBackTime(r.path, r.extra);
            return r.done ? UndoDoneStatus() : UndoNotMadeStatus();
        }
        if (!r.done || now != r.after)
            return UndoSkippedStatus(kChanged);
        if (Planning()) {
            m_view.ContentBack(r.path, r.extra);
            return UndoDoneStatus();
        }
        QFile side(r.target);
        if (!side.open(QIODevice::ReadOnly))
            return UndoSkippedStatus(kContentNotKept);
        AtomicFileWriter writer(r.path);
        if (!writer.Write(side.readAll()) || !writer.Commit())
            return UndoSkippedStatus(kFailed);
        GiveBackTime(r.path, r.extra);
        return UndoDoneStatus();
    }

    // Regions of path were replaced (a tag write): when each holds the bytes
    // the run wrote, the old bytes go back in their place through the same
    // splicing, and the old time with them.
    QString Content(const JournalRecord &r)
    {
        const QString path = m_view.OnDisk(r.path);
        if (m_view.State(r.path).isEmpty())
            return r.done ? UndoSkippedStatus(kNotThere) : UndoNotMadeStatus();
        ContentRecord record;
        QFile side(r.target);
        if (!ParseContentRecord(r.extra, &record) || !side.open(QIODevice::ReadOnly))
            return UndoSkippedStatus(kContentNotKept);
        const QByteArray kept = side.readAll();
        QFile file;
        if (!OpenForRead(file, path))
            return UndoSkippedStatus(kFailed);
        bool asLeft = file.size() == record.newSize;
        bool asBefore = file.size() == record.oldSize;
        QList<FileSplice> back;
        qint64 shift = 0; // where the regions lie in the file the run left
        qint64 offset = 0;
        for (const ContentRecord::Region &region : record.regions) {
            const QByteArray old = kept.mid(offset, region.oldLength);
            offset += region.oldLength;
            QByteArray now;
            asLeft = asLeft && ReadAt(file, region.at + shift, region.newLength, now)
                && BytesDigest(now) == region.newDigest;
            asBefore = asBefore && ReadAt(file, region.at, region.oldLength, now) && now == old;
            back.append({region.at + shift, region.newLength, old});
            shift += region.newLength - region.oldLength;
        }
        file.close();
        if (offset != kept.size())
            return UndoSkippedStatus(kContentNotKept);
        if (!asLeft)
            return !r.done && asBefore ? UndoNotMadeStatus() : UndoSkippedStatus(kChanged);
        if (Planning()) {
            m_view.ContentBack(r.path, record.state);
            return UndoDoneStatus();
        }
        if (!SpliceFile(r.path, back))
            return UndoSkippedStatus(kFailed);
        GiveBackTime(r.path, record.state);
        return UndoDoneStatus();
    }

    // The run made path: it goes when it still holds what the run wrote. A
    // small file keeps its bytes beside this undo's journal, so that taking
    // the undo back makes it again; a larger one goes to the trash.
    QString FileMade(const JournalRecord &r)
    {
        const QString now = m_view.State(r.path);
        if (now.isEmpty())
            return r.done ? UndoSkippedStatus(kNotThere) : UndoNotMadeStatus();
        const QStringList made = r.extra.split(QLatin1Char(' '));
        if (!now.startsWith(QLatin1String("f ")) || made.size() != 2
            || now.section(QLatin1Char(' '), 1, 1) != made[0]
            || FileDigest(m_view.OnDisk(r.path)) != made[1])
            return UndoSkippedStatus(kChanged);
        if (Planning()) {
            m_view.Removed(r.path);
            return UndoDoneStatus();
        }
        if (made[0].toLongLong() > kRewriteKeptBytes)
            return MoveToTrash(r.path) ? UndoDoneStatus() : UndoSkippedStatus(kFailed);
        const int change = m_journal->FileRemoved(r.path);
        if (change < 0)
            return UndoSkippedStatus(kFailed);
        const JournalQuiet quiet;
        if (!RemoveFile(r.path))
            return UndoSkippedStatus(kFailed);
        m_journal->Done(change);
        return UndoDoneStatus();
    }

    // An undo removed a file its run had made: made again with its bytes
    // and time.
    QString FileRemoved(const JournalRecord &r)
    {
        if (!m_view.State(r.path).isEmpty())
            return r.done ? UndoSkippedStatus(kOldNameTaken) : UndoNotMadeStatus();
        QFile side(r.target);
        if (!side.open(QIODevice::ReadOnly))
            return UndoSkippedStatus(kContentNotKept);
        if (!m_view.HoldsFolder(Above(r.path)))
            return UndoSkippedStatus(kNoFolder);
        if (Planning())
            return UndoDoneStatus();
        AtomicFileWriter writer(r.path);
        writer.SetReplaceExisting(false);
        if (!writer.Write(side.readAll()) || !writer.Commit())
            return UndoSkippedStatus(kFailed);
        GiveBackTime(r.path, r.extra);
        return UndoDoneStatus();
    }

    // path's permission bits were changed (a read-only file made writable
    // for a write): the old bits back when it still has the new ones.
    QString Mode(const JournalRecord &r)
    {
        const QStringList bits = r.extra.split(QLatin1Char(' '));
        bool oldOk = false;
        bool newOk = false;
        const uint oldMode = bits.value(0).toUInt(&oldOk, 8);
        const uint newMode = bits.value(1).toUInt(&newOk, 8);
        EntryStatus st;
        const QString path = m_view.OnDisk(r.path);
        if (path.isEmpty() || !ReadEntryStatus(path, &st) || st.kind == EntryStatus::Link)
            return r.done ? UndoSkippedStatus(kNotThere) : UndoNotMadeStatus();
        if (!oldOk || !newOk)
            return UndoSkippedStatus(kFailed);
        const uint now = st.mode;
        if (now != newMode)
            return !r.done && now == oldMode ? UndoNotMadeStatus() : UndoSkippedStatus(kChanged);
        if (Planning())
            return UndoDoneStatus();
        return SetPermissionBits(r.path, oldMode) ? UndoDoneStatus() : UndoSkippedStatus(kFailed);
    }

    // The time of a journal state ("f <size> <mtime ns>") given back to the file.
    static void GiveBackTime(const QString &path, const QString &state)
    {
        bool ok = false;
        const qint64 ns = state.section(QLatin1Char(' '), 2, 2).toLongLong(&ok);
        if (ok)
            SetModificationTime(path, ns);
    }

    RunJournal *m_journal;
    UndoView &m_view;
};

// Whether the path lies in the folder or beneath it (native paths).
bool InFolder(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(path);
    const QString root = QDir::cleanPath(folder);
    return clean == root || clean.startsWith(root + QLatin1Char('/'));
}

// The run changed entries beside its start folder, in the folder above it:
// it renamed the start folder itself (an album) and made its new levels.
bool ActsAboveStart(const JournalRun &run)
{
    const auto inStart = [&run](const QString &path) {
        return InFolder(path, run.folder) || InFolder(path, run.resolvedFolder);
    };
    for (const JournalRecord &r : run.changes) {
        if (!inStart(r.path))
            return true;
        if (r.kind == QLatin1String("renamed") && !inStart(r.target))
            return true;
    }
    return false;
}

// The anchor of the way back: the very folder the run worked in, found again
// by its identity. nullptr, with the text to show, when it is gone or
// another folder now.
std::unique_ptr<TreeAnchor> AnchorOfRun(const JournalRun &run, QString *refusal)
{
    QString reason;
    std::unique_ptr<TreeAnchor> anchor;
    if (run.identity.isEmpty()) {
        // A journal that knows no identities: the folder by its path, as it was.
        if (IsRealFolder(run.folder))
            anchor = TreeAnchor::Open(run.folder, &reason);
    } else if (ActsAboveStart(run)) {
        anchor = TreeAnchor::OpenKnown(
            Above(run.folder), run.resolvedFolder.isEmpty() ? QString() : Above(run.resolvedFolder),
            run.aboveIdentity, &reason);
    } else {
        anchor = TreeAnchor::OpenKnown(run.folder, run.resolvedFolder, run.identity, &reason);
    }
    if (anchor)
        return anchor;
    const bool exists = !FolderIdentity(run.folder).isEmpty();
    *refusal = exists
        ? QStringLiteral("Папка операции теперь другая, ничего не изменено:\r\n%1").arg(run.folder)
        : QStringLiteral("Папки операции больше нет:\r\n%1").arg(run.folder);
    return nullptr;
}

} // namespace

QString UndoDoneStatus()
{
    return QStringLiteral("Отменено");
}

QString UndoNotMadeStatus()
{
    return QStringLiteral("Не было сделано");
}

QString UndoSkippedStatus(const QString &reason)
{
    return QStringLiteral("Пропущено: ") + reason;
}

namespace {

// An undo proper: it takes back a run that is no undo itself.
bool IsUndoOfARun(const std::vector<JournalRun> &runs, const JournalRun &run)
{
    if (run.undoes <= 0)
        return false;
    for (const JournalRun &other : runs)
        if (other.number == run.undoes)
            return other.undoes == 0;
    return true; // what it took back is no longer kept: it counts as a run's
}

int NewestWhere(const std::vector<JournalRun> &runs,
                const std::function<bool(const JournalRun &)> &wanted)
{
    const std::vector<RunUndoState> states = UndoStates(runs);
    for (std::size_t i = runs.size(); i-- > 0;)
        if (states[i].state != UndoState::Whole && wanted(runs[i]))
            return runs[i].number;
    return 0;
}

} // namespace

int NewestRunToUndo(const std::vector<JournalRun> &runs)
{
    return NewestWhere(runs, [](const JournalRun &run) { return run.undoes == 0; });
}

int NewestRunToRedo(const std::vector<JournalRun> &runs)
{
    return NewestWhere(runs, [&runs](const JournalRun &run) { return IsUndoOfARun(runs, run); });
}

QString RunCaption(const JournalRun &run)
{
    if (run.undoes > 0)
        return QStringLiteral("Отмена операции %1").arg(run.undoes);
    static const std::pair<QLatin1String, const char *> kCaptions[] = {
        {QLatin1String("rename"), "Переименование"},
        {QLatin1String("tag"), "Запись тэгов"},
        {QLatin1String("clean"), "Чистка"},
        {QLatin1String("arrange"), "Упорядочение содержимого альбомов"},
        {QLatin1String("cue-case"), "Обработка регистра CUE-файлов"},
        {QLatin1String("cue-images"), "Коррекция имён образов в CUE-файлах"},
        {QLatin1String("scan renamer"), "Сканирование (Renamer)"},
        {QLatin1String("scan tagger"), "Сканирование (Tagger)"},
    };
    for (const auto &[command, caption] : kCaptions)
        if (run.command == command)
            return QString::fromUtf8(caption);
    return run.command;
}

Outcome UndoRun(OperationState &state, Frontend &frontend, const UndoRequest &request,
                UndoReport *report)
{
    const std::vector<JournalRun> runs = ReadJournals(request.journalFolder);
    int number = request.number;
    if (number <= 0)
        number = request.redo ? NewestRunToRedo(runs) : NewestRunToUndo(runs);
    const std::vector<RunUndoState> states = UndoStates(runs);
    std::size_t index = 0;
    while (index < runs.size() && runs[index].number != number)
        ++index;
    if (number <= 0 || index == runs.size()) {
        const QString none = request.redo ? QStringLiteral("Нет отмен, которые можно вернуть.")
                                          : kNoRuns;
        frontend.Message(CaptionAttention(),
                         number <= 0 ? none
                                     : QStringLiteral("Операции %1 нет в журнале.").arg(number),
                         MessageIcon::Warning);
        return Outcome::Of(Outcome::NothingToDo);
    }
    const JournalRun &run = runs[index];
    const RunUndoState &undoState = states[index];
    report->run = run.number;
    report->command = run.command;
    report->folder = run.folder;
    if (undoState.state == UndoState::Whole) {
        frontend.Message(CaptionAttention(),
                         QStringLiteral("Операция %1 уже отменена.").arg(run.number),
                         MessageIcon::Warning);
        return Outcome::Of(Outcome::Refused);
    }
    QString question = QStringLiteral("Отменить операцию %1 «%2» (%3)?\r\nПапка: %4")
                           .arg(run.number)
                           .arg(RunCaption(run),
                                run.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                run.folder);
    if (undoState.state == UndoState::Partly)
        question += QStringLiteral(
            "\r\nЧасть её изменений уже отменена: отменено будет остальное.");
    if (run.PartlyNotUndoable())
        question += QStringLiteral("\r\nУдалённые безвозвратно файлы вернуть нельзя.");
    // The folder is found again before asking, and held from then on.
    QString refusal;
    std::unique_ptr<TreeAnchor> opened = AnchorOfRun(run, &refusal);
    if (!opened) {
        frontend.Message(CaptionAttention(), refusal, MessageIcon::Warning);
        return Outcome::Of(Outcome::Refused);
    }
    if (!request.dryRun && !frontend.Ask(CaptionAttention(), question, QuestionButtons::YesNo))
        return Outcome::Of(Outcome::Declined);

    // The way back is resolved beneath the run's folder like the way there.
    const AnchorScope anchor(std::move(opened));
    const int total = int(run.changes.size());
    const auto pending = [&undoState](int i) { return !undoState.taken[std::size_t(i)]; };

    // An undo killed between a change and the line that says it is through
    // with it: the change is in its journal, and a step that finds its work
    // done already (and would be skipped for it) is done.
    std::set<QString> changedBefore;
    for (std::size_t j = index + 1; j < runs.size(); ++j)
        if (runs[j].undoes == run.number && states[j].state == UndoState::None)
            for (const JournalRecord &r : runs[j].changes)
                changedBefore.insert(r.path); // its "done" may be what the kill cut
    const auto settled = [&changedBefore](const JournalRecord &r, const QString &status) {
        const bool skipped = status != UndoDoneStatus() && status != UndoNotMadeStatus();
        const bool doneBefore = changedBefore.count(r.path) > 0
            || (r.kind == QLatin1String("renamed") && changedBefore.count(r.target) > 0);
        return skipped && doneBefore ? UndoDoneStatus() : status;
    };

    // The plan first: it is the dry run's answer, and it tells whether an
    // album would be split.
    UndoView planView(true);
    Undo plan(nullptr, planView);
    std::vector<UndoStep> planned;
    for (int i = total - 1; i >= 0; --i) {
        if (!pending(i))
            continue;
        const JournalRecord &r = run.changes[std::size_t(i)];
        planned.push_back({r.kind, r.path, r.target, settled(r, plan.Step(r))});
    }
    Outcome outcome;
    const auto count = [&outcome](const QString &status) {
        if (status == UndoDoneStatus())
            ++outcome.done;
        else if (status != UndoNotMadeStatus())
            ++outcome.failed;
    };
    if (request.dryRun) {
        for (const UndoStep &step : planned)
            count(step.status);
        report->steps = planned;
        return outcome;
    }
    std::vector<UndoStep> behind;
    std::copy_if(planned.begin(), planned.end(), std::back_inserter(behind), LeavesEntryBehind);
    if (!behind.empty()) {
        // Nothing moves: every album stays whole where the run put it.
        frontend.Message(CaptionAttention(), kKeptWhole, MessageIcon::Warning);
        report->steps = behind;
        outcome.failed = int(behind.size());
        return outcome;
    }

    // The undo is a run too: without a journal it changes nothing.
    const QString journalFolder = request.journalFolder.isEmpty() ? JournalFolder()
                                                                  : request.journalFolder;
    QString reason;
    if (AppendFile::Supported() && !JournalFolderWritable(journalFolder, &reason))
        return RefuseWithoutJournal(frontend, JournalFolderText(journalFolder, reason));
    RunJournal journal(QStringLiteral("undo"), run.folder, run.number, request.journalFolder);
    journal.ActsWhere(run);
    const JournalScope recording(&journal);
    OperationFrame frame(state, frontend, kUndoOperation);
    UndoView view(false);
    Undo undo(&journal, view);
    for (int i = total - 1; i >= 0; --i) {
        if (frame.StopRequested()) {
            outcome.result = Outcome::Stopped;
            break;
        }
        if (!pending(i))
            continue;
        const JournalRecord &r = run.changes[std::size_t(i)];
        const QString status = settled(r, undo.Step(r));
        // Not through with it when its answer cannot be kept: a later undo
        // looks at it again.
        journal.StepTaken(i, status);
        count(status);
        report->steps.push_back({r.kind, r.path, r.target, status});
        frame.SetProgress(Percent(total, total - i), total - i, total, r.path);
        frame.ProcessEvents();
    }
    return outcome;
}

QString UndoResultText(const UndoReport &report, const Outcome &outcome)
{
    constexpr int kListed = 20;
    QStringList lines;
    for (const UndoStep &step : report.steps) {
        if (step.status == UndoDoneStatus() || step.status == UndoNotMadeStatus())
            continue;
        if (lines.size() == kListed) {
            lines << QStringLiteral("...");
            break;
        }
        const QString change = step.target.isEmpty()
            ? step.path
            : step.path + QStringLiteral(" -> ") + step.target;
        lines << change + QStringLiteral(": ") + step.status;
    }
    QString text = QStringLiteral("Отменено изменений: %1, пропущено: %2.")
                       .arg(outcome.done)
                       .arg(outcome.failed);
    if (outcome.result == Outcome::Stopped)
        text += QStringLiteral("\r\nОтмена остановлена: остальное можно отменить ещё раз.");
    if (!lines.isEmpty())
        text += QStringLiteral("\r\n\r\n") + lines.join(QStringLiteral("\r\n"));
    return text;
}

} // namespace cq
