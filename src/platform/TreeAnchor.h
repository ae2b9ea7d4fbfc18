#pragma once
// Every change that a run makes to the user's files is resolved beneath the
// folder the run started in, through a handle on that folder opened once when
// the run starts. No path that a change touches may step through a symbolic
// link or leave that folder: a folder swapped for a link between the scan and
// the change makes the change fail instead of reaching the folder the link
// leads to, and a path outside the folder is refused.
//
// An AnchorScope installs the anchor of a run for the calling thread. While
// one is installed, the platform's file-changing helpers (RenameNoReplace,
// AtomicFileWriter, the folder and file changes of FolderChanges.h,
// attributes, the trash, DeleteForGood) go through it; without one they act
// on the paths as given. Scopes nest; the innermost one is in force.
//
// Content is written through a symbolic link only when the link's final
// target lies beneath the anchor (ResolveChangeTarget); renames, moves and
// deletions act on a link itself, never on what it leads to.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;

namespace cq {

class TreeAnchor
{
public:
    ~TreeAnchor();
    TreeAnchor(const TreeAnchor &) = delete;
    TreeAnchor &operator=(const TreeAnchor &) = delete;

    // Opens the folder (links in the path as given are followed: the user
    // chose it). nullptr when it is no folder or cannot be opened.
    static std::unique_ptr<TreeAnchor> Open(const QString &folder, QString *error = nullptr);
    // Opens the very folder a run acted in again, later: reached by its
    // resolved path or by the path as the user gave it (through a link), it
    // must be the folder of that identity (FolderIdentity). nullptr, with a
    // reason, when neither path leads to it: it was removed, or swapped for
    // another folder or a link to one.
    static std::unique_ptr<TreeAnchor> OpenKnown(const QString &folder, const QString &resolved,
                                                 const QString &identity, QString *error = nullptr);

    // The identity of the folder held (FolderIdentity's form).
    QString Identity() const;

    // The folder as given (clean, absolute, native) and with every link
    // resolved; a path under either lies beneath the anchor.
    const QString &Root() const { return m_root; }
    const QString &ResolvedRoot() const { return m_resolvedRoot; }

    // The levels of a path below the anchor. false when the path lies
    // outside it, is the anchor itself, or names a "." or ".." level.
    bool LevelsOf(const QString &nativePath, QStringList *levels) const;
    // The path is the anchor itself or lies beneath it.
    bool Contains(const QString &nativePath) const;

#ifndef Q_OS_WIN
    // The folder that holds the path, opened beneath the anchor without
    // following any link (a handle for *at calls; the caller closes it), and
    // the path's last level. -1 with errno set when it cannot be: ELOOP for a
    // link on the way, EPERM for a path outside the anchor or the anchor
    // itself, or the system's own error.
    int OpenParent(const QString &nativePath, QByteArray *leaf) const;
    // The folder at levels below the anchor (an empty list: the anchor).
    int OpenLevels(const QStringList &levels) const;
    // The folder above the anchor, opened by its resolved path, and the
    // anchor's own name in it; -1 when that name no longer is the anchor's
    // folder (it was moved or swapped meanwhile).
    int OpenAbove(QByteArray *leaf) const;
    int Handle() const
    {
        return m_fd;
    }
#endif

private:
    TreeAnchor() = default;
    QString m_root;
    QString m_resolvedRoot;
#ifndef Q_OS_WIN
    int m_fd = -1;
#endif
};

// What tells one folder or file from another while it exists, whatever its
// name: "<device>:<inode>". FolderIdentity follows links in the path (the
// folder a user's path leads to), EntryIdentity not at the last level (the
// entry itself). Empty when the path does not exist or the system gives none.
QString FolderIdentity(const QString &nativePath);
QString EntryIdentity(const QString &nativePath);

// Installs the anchor of a run for this thread until it goes out of scope.
class AnchorScope
{
public:
    explicit AnchorScope(const QString &folder);
    // Installs an anchor opened already (TreeAnchor::OpenKnown); nullptr
    // installs nothing.
    explicit AnchorScope(std::unique_ptr<TreeAnchor> anchor);
    ~AnchorScope();
    AnchorScope(const AnchorScope &) = delete;
    AnchorScope &operator=(const AnchorScope &) = delete;

    // false when the folder could not be opened: nothing is installed, and
    // every change of this scope would act on plain paths. Runs check their
    // start folder before, so this only happens when it vanished meanwhile.
    bool IsOpen() const { return m_anchor != nullptr; }
    const TreeAnchor *Anchor() const { return m_anchor.get(); }

private:
    std::unique_ptr<TreeAnchor> m_anchor;
    const TreeAnchor *m_previous = nullptr;
};

// The innermost anchor installed on this thread, nullptr when none is.
const TreeAnchor *ActiveAnchor();

// Lifts the thread's anchor until it goes out of scope: for the program's own
// files outside the start folder (the run's journal), never for the user's.
class AnchorPause
{
public:
    AnchorPause();
    ~AnchorPause();
    AnchorPause(const AnchorPause &) = delete;
    AnchorPause &operator=(const AnchorPause &) = delete;

private:
    const TreeAnchor *m_paused;
};

// Where the system has no openat2 (Linux before 5.6, other systems), paths are
// resolved beneath the anchor level by level with O_NOFOLLOW. false makes
// every anchor of the process resolve that way; tests check the walk with it.
void ResolveWithOpenat2(bool use);

// The file whose content a write to nativePath changes: the path itself, or
// for a symbolic link the file it finally leads to. Empty, with *error set,
// when the link leads nowhere or, while an anchor is installed, to a file
// outside it.
QString ResolveChangeTarget(const QString &nativePath, QString *error = nullptr);

// Opens the file whose content a change of nativePath writes
// (ResolveChangeTarget) for reading and writing, beneath the anchor when one
// is installed and never through a link on the way. unbuffered: every write
// reaches the file as one system call.
bool OpenFileForChange(QFile &file, const QString &nativePath, bool unbuffered,
                       QString *error = nullptr);
// Opens that same file for reading alone, the same way: to copy it whole
// into a file that takes its name.
bool OpenFileForCopy(QFile &file, const QString &nativePath, QString *error = nullptr);

#ifndef Q_OS_WIN
// A path as the system calls of a change take it: a folder handle and a name
// in it. With an anchor installed the folder is opened beneath it without
// following links; without one the handle is AT_FDCWD and the name the whole
// path. Outside the anchor the path fails with EPERM, unless it is made with
// Unanchored (the trash, which lies outside). The anchor itself is reached
// through the folder above it, checked to be the very folder the anchor holds.
class ChangePath
{
public:
    enum Mode { Anchored, Unanchored };
    explicit ChangePath(const QString &nativePath, Mode mode = Anchored);
    ~ChangePath();
    ChangePath(const ChangePath &) = delete;
    ChangePath &operator=(const ChangePath &) = delete;

    bool Ok() const { return m_error == 0; }
    int Error() const { return m_error; } // an errno value, 0 when ok
    int Dir() const { return m_dir; }
    const char *Name() const { return m_name.constData(); }
    // A new handle on the folder that holds the path (the caller closes it),
    // -1 with errno set on failure.
    int OpenFolder() const;

private:
    int m_dir;
    bool m_ownDir = false;
    QByteArray m_name;
    QByteArray m_folder; // the folder as a path, when not anchored
    int m_error = 0;
};
#endif

} // namespace cq
