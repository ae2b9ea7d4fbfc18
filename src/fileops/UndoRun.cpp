#include "fileops/UndoRun.h"

#include "core/Frontend.h"
#include "core/OperationFrame.h"
#include "fileops/RunJournal.h"
#include "naming/StringUtils.h"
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

// The entry is as the run left it: a folder is known by being one, a file or
// a link by its size and time.
bool AsLeft(const QString &now, const QString &recorded)
{
    if (now.isEmpty())
        return false;
    if (recorded.isEmpty())
        return true;
    return now == recorded;
}

bool ParentIsFolder(const QString &path)
{
    return EntryState(QFileInfo(path).path()) == QLatin1String("d");
}

class Undo
{
public:
    explicit Undo(RunJournal &journal) : m_journal(journal) { }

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
    // path was moved to target: back again.
    QString Renamed(const JournalRecord &r)
    {
        const QString now = EntryState(r.target);
        const bool oldTaken = !EntryState(r.path).isEmpty();
        if (!r.done && oldTaken && !AsLeft(now, r.extra))
            return UndoNotMadeStatus();
        if (now.isEmpty())
            return UndoSkippedStatus(kNotThere);
        if (!AsLeft(now, r.extra))
            return UndoSkippedStatus(kChanged);
        if (oldTaken)
            return UndoSkippedStatus(kOldNameTaken);
        if (!ParentIsFolder(r.path))
            return UndoSkippedStatus(kNoFolder);
        const bool back = now == QLatin1String("d") ? RenameNoReplace(r.target, r.path)
                                                    : MoveFileNoReplace(r.target, r.path);
        return back ? UndoDoneStatus() : UndoSkippedStatus(kFailed);
    }

    QString FolderMade(const JournalRecord &r)
    {
        const QString now = EntryState(r.path);
        if (now.isEmpty())
            return r.done ? UndoSkippedStatus(kNotThere) : UndoNotMadeStatus();
        if (now != QLatin1String("d"))
            return UndoSkippedStatus(kNotThere);
        return RemoveFolderIfEmpty(r.path) ? UndoDoneStatus() : UndoSkippedStatus(kNotEmpty);
    }

    QString FolderRemoved(const JournalRecord &r)
    {
        const QString now = EntryState(r.path);
        if (!now.isEmpty())
            return !r.done && now == QLatin1String("d") ? UndoNotMadeStatus()
                                                        : UndoSkippedStatus(kOldNameTaken);
        if (!ParentIsFolder(r.path))
            return UndoSkippedStatus(kNoFolder);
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
        const QString now = EntryState(r.target);
        const bool oldTaken = !EntryState(r.path).isEmpty();
        const QString info = TrashInfoPathOf(r.target);
        if (now.isEmpty()) {
            if (r.done || !oldTaken)
                return UndoSkippedStatus(kNotInTrash);
            // Killed between claiming the entry and the move: the record the
            // claim wrote names nothing.
            QFile::remove(info);
            return UndoNotMadeStatus();
        }
        if (!AsLeft(now, r.extra))
            return UndoSkippedStatus(kChanged);
        if (oldTaken)
            return UndoSkippedStatus(kOldNameTaken);
        if (!ParentIsFolder(r.path))
            return UndoSkippedStatus(kNoFolder);
        const int change = m_journal.Restored(r.path, r.target);
        if (change < 0 || !RenameNoReplaceIntoTree(r.target, r.path))
            return UndoSkippedStatus(kFailed);
        m_journal.Done(change);
        QFile::remove(info);
        return UndoDoneStatus();
    }

    // An undo took path back from the trash: into the trash again.
    QString Restored(const JournalRecord &r)
    {
        const QString now = EntryState(r.path);
        if (now.isEmpty())
            return r.done ? UndoSkippedStatus(kNotThere) : UndoNotMadeStatus();
        if (!AsLeft(now, r.extra))
            return UndoSkippedStatus(kChanged);
        return MoveToTrash(r.path) ? UndoDoneStatus() : UndoSkippedStatus(kFailed);
    }

    // path's content was replaced: the old bytes back from the side file,
    // and the old modification time with them, so that the file is known
    // again by the changes before it.
    QString Rewritten(const JournalRecord &r)
    {
        if (EntryState(r.path).isEmpty())
            return r.done ? UndoSkippedStatus(kNotThere) : UndoNotMadeStatus();
        const QString old = r.target.isEmpty() ? QString() : FileDigest(r.target);
        if (old.isEmpty())
            return UndoSkippedStatus(kContentNotKept);
        const QString now = FileDigest(r.path);
        if (now == old) {
            GiveBackTime(r.path, r.extra);
            return r.done ? UndoDoneStatus() : UndoNotMadeStatus();
        }
        if (!r.done || now != r.after)
            return UndoSkippedStatus(kChanged);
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
        if (EntryState(r.path).isEmpty())
            return r.done ? UndoSkippedStatus(kNotThere) : UndoNotMadeStatus();
        ContentRecord record;
        QFile side(r.target);
        if (!ParseContentRecord(r.extra, &record) || !side.open(QIODevice::ReadOnly))
            return UndoSkippedStatus(kContentNotKept);
        const QByteArray kept = side.readAll();
        QFile file;
        if (!OpenForRead(file, r.path))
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
        const QString now = EntryState(r.path);
        if (now.isEmpty())
            return r.done ? UndoSkippedStatus(kNotThere) : UndoNotMadeStatus();
        const QStringList made = r.extra.split(QLatin1Char(' '));
        if (!now.startsWith(QLatin1String("f ")) || made.size() != 2
            || now.section(QLatin1Char(' '), 1, 1) != made[0] || FileDigest(r.path) != made[1])
            return UndoSkippedStatus(kChanged);
        if (made[0].toLongLong() > kRewriteKeptBytes)
            return MoveToTrash(r.path) ? UndoDoneStatus() : UndoSkippedStatus(kFailed);
        const int change = m_journal.FileRemoved(r.path);
        if (change < 0)
            return UndoSkippedStatus(kFailed);
        const JournalQuiet quiet;
        if (!RemoveFile(r.path))
            return UndoSkippedStatus(kFailed);
        m_journal.Done(change);
        return UndoDoneStatus();
    }

    // An undo removed a file its run had made: made again with its bytes
    // and time.
    QString FileRemoved(const JournalRecord &r)
    {
        if (!EntryState(r.path).isEmpty())
            return r.done ? UndoSkippedStatus(kOldNameTaken) : UndoNotMadeStatus();
        QFile side(r.target);
        if (!side.open(QIODevice::ReadOnly))
            return UndoSkippedStatus(kContentNotKept);
        if (!ParentIsFolder(r.path))
            return UndoSkippedStatus(kNoFolder);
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
        if (!ReadEntryStatus(r.path, &st) || st.kind == EntryStatus::Link)
            return r.done ? UndoSkippedStatus(kNotThere) : UndoNotMadeStatus();
        if (!oldOk || !newOk)
            return UndoSkippedStatus(kFailed);
        const uint now = st.mode;
        if (now != newMode)
            return !r.done && now == oldMode ? UndoNotMadeStatus() : UndoSkippedStatus(kChanged);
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

    RunJournal &m_journal;
};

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

int NewestRunToUndo(const std::vector<JournalRun> &runs)
{
    const std::vector<bool> undone = UndoneRuns(runs);
    for (std::size_t i = runs.size(); i-- > 0;)
        if (!undone[i])
            return runs[i].number;
    return 0;
}

Outcome UndoRun(OperationState &state, Frontend &frontend, int number, UndoReport *report,
                const QString &journalFolder)
{
    const std::vector<JournalRun> runs = ReadJournals(journalFolder);
    if (number <= 0)
        number = NewestRunToUndo(runs);
    const std::vector<bool> undone = UndoneRuns(runs);
    std::size_t index = 0;
    while (index < runs.size() && runs[index].number != number)
        ++index;
    if (number <= 0 || index == runs.size()) {
        frontend.Message(CaptionAttention(),
                         number <= 0 ? kNoRuns
                                     : QStringLiteral("Операции %1 нет в журнале.").arg(number),
                         MessageIcon::Warning);
        return Outcome::Of(Outcome::NothingToDo);
    }
    const JournalRun &run = runs[index];
    report->run = run.number;
    if (undone[index]) {
        frontend.Message(CaptionAttention(),
                         QStringLiteral("Операция %1 уже отменена.").arg(run.number),
                         MessageIcon::Warning);
        return Outcome::Of(Outcome::Refused);
    }
    QString question = QStringLiteral("Отменить операцию %1 (%2, %3)?\r\nПапка: %4")
                           .arg(run.number)
                           .arg(run.command,
                                run.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                run.folder);
    if (run.PartlyNotUndoable())
        question += QStringLiteral("\r\nУдалённые безвозвратно файлы вернуть нельзя.");
    if (!frontend.Ask(CaptionAttention(), question, QuestionButtons::YesNo))
        return Outcome::Of(Outcome::Declined);
    if (!IsRealFolder(run.folder)) {
        frontend.Message(CaptionAttention(),
                         QStringLiteral("Папки операции больше нет:\r\n%1").arg(run.folder),
                         MessageIcon::Warning);
        return Outcome::Of(Outcome::Refused);
    }

    // The way back is resolved beneath the run's start folder like the way there.
    const AnchorScope anchor(run.folder);
    RunJournal journal(QStringLiteral("undo"), run.folder, run.number, journalFolder);
    const JournalScope recording(&journal);
    OperationFrame frame(state, frontend, kUndoOperation);
    Undo undo(journal);
    Outcome outcome;
    const int total = int(run.changes.size());
    for (int i = total - 1; i >= 0; --i) {
        if (frame.StopRequested()) {
            outcome.result = Outcome::Stopped;
            break;
        }
        const JournalRecord &r = run.changes[std::size_t(i)];
        const QString status = undo.Step(r);
        if (status == UndoDoneStatus())
            ++outcome.done;
        else if (status != UndoNotMadeStatus())
            ++outcome.failed;
        report->steps.push_back({r.kind, r.path, r.target, status});
        frame.SetProgress(Percent(total, total - i), total - i, total, r.path);
        frame.ProcessEvents();
    }
    return outcome;
}

} // namespace cq
