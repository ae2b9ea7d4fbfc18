#pragma once
// The write-ahead record of a run's changes. A run installs a ChangeRecorder
// for its thread (JournalScope, like the AnchorScope of TreeAnchor.h); the
// platform's file-changing helpers tell it of every change BEFORE they make
// it, and once more after it succeeded. A run killed at any moment thus
// leaves a record of every change it may have made; whoever reads it back
// checks the files themselves to tell which of the last ones happened.
//
// With no recorder installed (tests, scans) nothing is recorded. A helper
// built from other helpers (a move across volumes is a copy and a removal;
// a folder deleted for good is every entry in it) records its own change once
// and keeps the inner ones quiet (JournalQuiet).

#include <QByteArray>
#include <QString>

#include <vector>

namespace cq {

// One region of a file's content replaced: the bytes [at, at + oldBytes.size())
// of the file before the change become newBytes (of any length).
struct ContentSplice
{
    qint64 at = 0;
    QByteArray oldBytes;
    QByteArray newBytes;
};

class ChangeRecorder
{
public:
    virtual ~ChangeRecorder() = default;

    // Each records the intent of one change and returns its number for
    // Done(), or -1 when the record could not be written: the change must
    // then not be made.
    virtual int Renamed(const QString &from, const QString &to) = 0; // also a move
    virtual int FolderMade(const QString &path) = 0;
    virtual int FolderRemoved(const QString &path) = 0;
    // trashFile: the entry the item takes in the trash's files/, infoFile
    // its .trashinfo record.
    virtual int Trashed(const QString &path, const QString &trashFile, const QString &infoFile) = 0;
    virtual int DeletedForGood(const QString &path) = 0;
    // The file's content is about to be replaced as a whole (the atomic
    // writer's commit over an existing file).
    virtual int Rewritten(const QString &path) = 0;
    // Regions of the file's content are about to be replaced (a tag write):
    // splices sorted by position in the old file, not overlapping.
    virtual int ContentChanged(const QString &path, qint64 oldSize, qint64 newSize,
                               const std::vector<ContentSplice> &splices)
        = 0;
    // A file is about to be made where none was: size bytes of that MD5 (hex).
    virtual int FileMade(const QString &path, qint64 size, const QString &md5) = 0;
    // The file's permission bits are about to change.
    virtual int ModeChanged(const QString &path, unsigned oldMode, unsigned newMode) = 0;
    // The change of that number has been made.
    virtual void Done(int change) = 0;
};

// Installs a recorder for this thread until it goes out of scope. Scopes
// nest; the innermost one is in force.
class JournalScope
{
public:
    explicit JournalScope(ChangeRecorder *recorder);
    ~JournalScope();
    JournalScope(const JournalScope &) = delete;
    JournalScope &operator=(const JournalScope &) = delete;

private:
    ChangeRecorder *m_previous;
};

// The recorder in force on this thread, nullptr when none is.
ChangeRecorder *ActiveRecorder();
// Whether a change made now would be recorded (a recorder is in force and no
// JournalQuiet holds): a helper gathers what a record needs only then.
bool JournalRecording();

// Keeps the changes made in its lifetime out of the journal: the inner steps
// of a change recorded as one, and the program's own temporary files.
class JournalQuiet
{
public:
    JournalQuiet();
    ~JournalQuiet();
    JournalQuiet(const JournalQuiet &) = delete;
    JournalQuiet &operator=(const JournalQuiet &) = delete;
};

// One change as the helpers record it: the intent at construction, Done()
// after success. Ok() is false only when a recorder is in force and could
// not write the record; the helper then fails without changing anything.
class JournalEntry
{
public:
    static JournalEntry Renamed(const QString &from, const QString &to);
    static JournalEntry FolderMade(const QString &path);
    static JournalEntry FolderRemoved(const QString &path);
    static JournalEntry Trashed(const QString &path, const QString &trashFile,
                                const QString &infoFile);
    static JournalEntry DeletedForGood(const QString &path);
    static JournalEntry Rewritten(const QString &path);
    static JournalEntry ContentChanged(const QString &path, qint64 oldSize, qint64 newSize,
                                       const std::vector<ContentSplice> &splices);
    static JournalEntry FileMade(const QString &path, qint64 size, const QString &md5);
    static JournalEntry ModeChanged(const QString &path, unsigned oldMode, unsigned newMode);

    bool Ok() const { return m_change != -1; }
    void Done();

private:
    explicit JournalEntry(int change) : m_change(change) { }
    // The record the call makes with the recorder that takes changes now.
    template<typename Call> static JournalEntry Take(Call call);
    int m_change; // -2: nothing recorded
};

// The text a helper fails with when the journal cannot be written.
QString JournalFailureText(const QString &path);

} // namespace cq
