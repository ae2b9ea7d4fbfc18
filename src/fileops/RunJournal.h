#pragma once
// The journal of one run: every change the run makes to the user's files,
// written before the change is made (platform/ChangeJournal.h), so that the
// run can be taken back (UndoRun.h), also after it was killed half way.
//
// One file per run in JournalFolder(), named after the run's number (six
// digits, increasing, never reused while a newer journal is kept) and its
// start time. The format is the program's TSV (textformat/Tsv.h) without a
// column header: a first line
//     CQ_Quillon journal  2  <command>  <start folder>  <time>  [undoes N]
//         [resolved <folder>]  [id <identity>]  [above <identity>]
// (the start folder with every link resolved, its identity and that of the
// folder that holds it, platform/TreeAnchor.h's FolderIdentity, when the run
// began) and then one line per record: kind, path, target, extra. A change is
// recorded by its intent line; a line "done <n>" follows once change n (the
// count of intent lines before it) succeeded. An undo also writes a line
// "step <i> <status>" once it is through with change i of the run it takes
// back (undone, or skipped for the reason the status gives), so that an undo
// stopped or killed half way is finished later by another. Version 1
// journals are read as well (an undo of theirs counts as whole). Kinds and
// their extras:
//     renamed         path -> target; extra: the entry's state (below) and
//                     "@<identity>" of the entry (EntryIdentity); its "done"
//                     line carries the identity of what is at target then
//     folder-made     path
//     folder-removed  path; extra: its permission bits, octal
//     trashed         path -> its entry in the trash's files/ (the .trashinfo
//                     record is info/<entry name>.trashinfo beside it);
//                     extra: the entry's state and identity, as renamed
//     restored        path taken back from the trash entry target
//     deleted         path, gone for good (no undo brings it back)
//     rewritten       path's content replaced as a whole; target: the side
//                     file that holds the old bytes (empty for a file larger
//                     than kRewriteKeptBytes: not undoable); extra: the
//                     state before. Its "done" line carries the MD5 of the
//                     new content, so an undo tells whether it was changed
//                     since.
//     content         regions of path's content replaced (a tag write);
//                     target: the side file holding the old bytes of every
//                     region one after the other; extra: the state before,
//                     the new size, then per region "<position in the old
//                     file>:<old length>:<new length>:<MD5 of the new bytes>"
//     file-made       path made where nothing was; extra: "<size> <MD5>"
//     file-removed    path, a file an earlier run made, removed by an undo;
//                     target: the side file with its bytes; extra: its state
//     mode            path's permission bits changed; extra: "<old> <new>",
//                     octal
// A state is "f <size> <mtime ns>" for a file, "l <size> <mtime ns>" for a
// link, "d" for a folder: what the entry looked like when the run left it.
// Side files live in a folder beside the journal named like it with ".d"
// for ".tsv", one file per change, named by the change's number; each is
// written and closed before the intent line that names it.
//
// The file is created complete with its first line by the atomic writer
// when the run records its first change (a run that changes nothing leaves
// no journal); each record is then appended as one write of the whole line
// (platform/AppendFile.h). There is no flush per record: the journal survives a
// killed program, not a power cut; the end of the run flushes it to disk. A
// torn last line (a line without its "\n") is ignored when read.

#include "platform/AppendFile.h"
#include "platform/ChangeJournal.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace cq {

inline constexpr int kJournalsKept = 100;
// The old bytes of a rewritten file are kept up to this size (CUE sheets,
// small files); a larger one is recorded as not undoable.
inline constexpr qint64 kRewriteKeptBytes = 1 << 20;

struct JournalRecord
{
    QString kind;
    QString path;
    QString target;
    QString extra;
    bool done = false; // its "done" line was written
    QString after;     // what the "done" line says of the result (a rewrite's MD5)
};

struct JournalRun
{
    int number = 0;
    QString file;
    QString command;
    QString folder;
    QString resolvedFolder; // empty in a version 1 journal
    QString identity;       // of the start folder; empty when unknown
    QString aboveIdentity;  // of the folder that holds it
    QDateTime time;
    int undoes = 0; // the run this one took back, 0 for none
    std::vector<JournalRecord> changes;
    // An undo's steps: change number of the run it takes back -> status.
    std::map<int, QString> steps;
    // An undo of a version 1 journal took back every change it could.
    bool wholeUndo = false;

    int DoneCount() const;
    // A change it made cannot be taken back (deleted for good).
    bool PartlyNotUndoable() const;
};

// $XDG_STATE_HOME/CQ_Quillon/journal (native path).
QString JournalFolder();

struct JournalRun;

class RunJournal : public ChangeRecorder
{
public:
    // folder: where the journal goes, JournalFolder() by default; keep: how
    // many journals stay when this one is created (the oldest go).
    RunJournal(const QString &command, const QString &startFolder, int undoes = 0,
               const QString &folder = QString(), int keep = kJournalsKept);
    ~RunJournal() override;
    RunJournal(const RunJournal &) = delete;
    RunJournal &operator=(const RunJournal &) = delete;

    // The folders the run acts in are those of an earlier run (an undo acts
    // where the run it takes back did, though its start folder may be gone
    // as it begins): their recorded path and identities go into the header.
    void ActsWhere(const JournalRun &run);

    // 0 until the first change is recorded.
    int Number() const { return m_number; }
    const QString &FilePath() const { return m_path; }
    // Flushes the journal to disk and closes it; a journal without a change
    // made goes. Called by the destructor.
    void Finish();

    int Renamed(const QString &from, const QString &to) override;
    int FolderMade(const QString &path) override;
    int FolderRemoved(const QString &path) override;
    int Trashed(const QString &path, const QString &trashFile, const QString &infoFile) override;
    int DeletedForGood(const QString &path) override;
    int Rewritten(const QString &path) override;
    int ContentChanged(const QString &path, qint64 oldSize, qint64 newSize,
                       const std::vector<ContentSplice> &splices) override;
    int FileMade(const QString &path, qint64 size, const QString &md5) override;
    int ModeChanged(const QString &path, unsigned oldMode, unsigned newMode) override;
    // Not platform helpers' changes: a trash entry taken back by an undo, and
    // a file a run made removed by its undo (its bytes kept beside the
    // journal; -1 when they cannot be).
    int Restored(const QString &path, const QString &trashFile);
    int FileRemoved(const QString &path);
    void Done(int change) override;
    // An undo is through with change `change` of the run it takes back.
    bool StepTaken(int change, const QString &status);

private:
    int Append(const QString &kind, const QString &path, const QString &target,
               const QString &extra);
    bool Create();
    // The side file of the next change, holding bytes; empty on failure.
    QString KeepBytes(const QByteArray &bytes);
    bool WriteLine(const QStringList &fields);

    QString m_command;
    QString m_startFolder;
    int m_undoes;
    QString m_folder;
    int m_keep;
    int m_number = 0;
    QString m_path;
    AppendFile m_file;
    QString m_resolved;
    QString m_identity;
    QString m_aboveIdentity;
    int m_changes = 0;
    int m_done = 0;
    int m_steps = 0;
    bool m_failed = false;
    std::map<int, QString> m_rewrites; // change number -> the file rewritten
    std::map<int, QString> m_moves;    // change number -> where the entry went
};

// The identity an entry state of a renamed or trashed record carries ("@..."),
// and the state without it.
QString IdentityOfState(const QString &state);
QString StateWithoutIdentity(const QString &state);

// The MD5 of a file's bytes, hex; empty when it cannot be read.
QString FileDigest(const QString &nativePath);
// The MD5 of bytes, hex, as FileDigest gives it for a file of these bytes.
QString BytesDigest(const QByteArray &bytes);

// A content record's extra read back (see the kinds above).
struct ContentRecord
{
    struct Region
    {
        qint64 at = 0; // in the old file
        qint64 oldLength = 0;
        qint64 newLength = 0;
        QString newDigest;
    };
    QString state; // before the change
    qint64 oldSize = 0;
    qint64 newSize = 0;
    std::vector<Region> regions;
};
bool ParseContentRecord(const QString &extra, ContentRecord *record);
// The folder of a journal's side files.
QString SideFolderOf(const QString &journalFile);

// What an entry is now, in the form of the journal's states; empty when the
// path does not exist.
QString EntryState(const QString &nativePath);

// Installs a journal for a run of the command on its start folder until it
// goes out of scope; inside the scope of another run's journal (a rename's
// CUE corrections) the changes go to that one. Where the system cannot keep
// a journal (AppendFile::Supported) nothing is installed.
class RunJournalScope
{
public:
    RunJournalScope(const QString &command, const QString &startFolder);
    ~RunJournalScope();
    RunJournalScope(const RunJournalScope &) = delete;
    RunJournalScope &operator=(const RunJournalScope &) = delete;

private:
    std::unique_ptr<RunJournal> m_journal;
    std::unique_ptr<JournalScope> m_scope;
};

// Reads one journal; false when it is no journal of this program. Records
// of a torn last line are left out.
bool ReadJournal(const QString &file, JournalRun *run);
// Every journal in the folder, oldest first.
std::vector<JournalRun> ReadJournals(const QString &folder = QString());
// How far each run of the list has been taken back, by later runs that undo
// it and are not taken back themselves: not at all, partly (an undo stopped
// or killed half way), or wholly (every change undone or skipped for a reason).
enum class UndoState { None, Partly, Whole };
struct RunUndoState
{
    UndoState state = UndoState::None;
    std::vector<bool> taken; // per change: an undo is through with it
};
std::vector<RunUndoState> UndoStates(const std::vector<JournalRun> &runs);
// Whether each run of the list has been taken back wholly.
std::vector<bool> UndoneRuns(const std::vector<JournalRun> &runs);
// Removes the oldest journals until at most keep remain.
void PruneJournals(const QString &folder, int keep);

} // namespace cq
