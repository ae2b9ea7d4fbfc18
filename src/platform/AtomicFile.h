#pragma once
// The one way the program writes a user's file: everything goes into a
// temporary file beside the target, which is flushed to disk and then renamed
// over the target in one step. Until commit() succeeds the original stays
// exactly as it was; a writer destroyed without a successful commit removes
// its temporary file.
//
// Where the system allows it, the data is written into a file without a name
// that takes the temporary's name only once complete, just before the rename:
// a process killed while writing leaves no temporary behind.
//
// The default temporary is the target's full path followed by "~". An
// existing file of that name is never overwritten: open() fails instead, as it
// may be a file of the user's. Only a temporary that a writer of ours left
// behind (a process killed between naming it and the rename) is removed; such
// files carry a mark, where the file system keeps extended attributes. When
// the target is a symbolic link, the file it points to is replaced and the
// link is kept; while a run's anchor is installed (TreeAnchor.h) only when
// that file lies beneath the anchor, and every step of the write is resolved
// beneath it.
//
// A target with other names (hard links, HardLinks.h) is not changed: the
// rename gives this name the new file alone, the other names keep the old
// one, and the split is noted for the run to tell.

#include <QByteArray>
#include <QString>

#include <memory>

class QCryptographicHash;
class QFile;

namespace cq {

class ChangePath;

class AtomicFileWriter
{
public:
    // targetPath and tempPath are native paths; an empty tempPath means
    // targetPath + "~" (of the link's destination for a symbolic link).
    explicit AtomicFileWriter(const QString &targetPath, const QString &tempPath = QString());
    ~AtomicFileWriter();

    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    // Creates the temporary file. write() and commit() call it when needed, so
    // calling it first only separates the "cannot create" failure.
    bool Open();
    bool Write(const char *data, qint64 size);
    bool Write(const QByteArray &data);
    // Flushes and syncs the temporary, gives it the original's permission bits
    // (and owner, where allowed) when the original exists, and renames it over
    // the target. After a failure the original is untouched and the temporary
    // is gone.
    bool Commit();
    // Drops the temporary file; the original is untouched.
    void Cancel();

    // Options, set before commit():
    // false: commit() never replaces an existing target and fails instead
    // (the rename goes through RenameNoReplace). Default true.
    void SetReplaceExisting(bool replace) { m_replace = replace; }
    // The permission bits (and owner) are taken from this file instead of the
    // target, e.g. the source of a copy. Empty: from the target.
    void SetPermissionSource(const QString &nativePath) { m_permissionSource = nativePath; }
    // The new file gets exactly these permission bits (07777), wherever the
    // original's would come from. POSIX only.
    void SetMode(unsigned mode) { m_mode = int(mode & 07777); }
    // The new file keeps this modification time (nanoseconds since the
    // epoch) instead of the time of its writing. POSIX only.
    void SetModifiedTime(qint64 modifiedNs) { m_modifiedNs = modifiedNs; }

    bool IsOpen() const;
    bool IsCommitted() const { return m_committed; }
    // Text of the last failure, empty when nothing failed.
    const QString &ErrorString() const { return m_error; }
    // The file that commit() replaces (the link's destination for a link).
    const QString &TargetPath() const { return m_target; }
    const QString &TempPath() const { return m_temp; }

private:
    bool Fail(const QString &what);
    void RemoveTemp();

    QString m_asked; // the target as the caller named it (a link's own name)
    QString m_target;
    QString m_temp;
    QFile *m_file = nullptr;
    QString m_error;
    QString m_permissionSource;
    int m_mode = -1;          // -1: the original's bits
    qint64 m_modifiedNs = -1; // -1: the time of the writing
    bool m_replace = true;
    bool m_failed = false;
    bool m_committed = false;
    bool m_unnamed = false; // the data is in a file without a name yet
    qint64 m_written = 0;
    std::unique_ptr<QCryptographicHash> m_digest; // of what is written, while journalled
#ifndef Q_OS_WIN
    // The temporary and the target as the system calls take them, resolved
    // once by open().
    std::unique_ptr<ChangePath> m_tempAt;
    std::unique_ptr<ChangePath> m_targetAt;
#endif
};

// Replaces (or creates) the file at nativePath with data through an
// AtomicFileWriter. Settings and list files are written with it.
bool WriteFileAtomically(const QString &nativePath, const QByteArray &data,
                         QString *error = nullptr);

} // namespace cq
