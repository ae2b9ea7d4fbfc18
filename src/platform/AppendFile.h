#pragma once
// A file that only grows at its end, each record added in one write, and a
// lock file that lets one process at a time do something. The run's journal
// (fileops/RunJournal.h) is written this way: a program killed at any moment
// leaves every record it added whole or not at all.
//
// On Windows neither is supported yet (Supported() is false): the journal
// records nothing there.

#include <QByteArray>
#include <QString>

namespace cq {

class AppendFile
{
public:
    AppendFile() = default;
    ~AppendFile(); // closes without flushing to disk
    AppendFile(const AppendFile &) = delete;
    AppendFile &operator=(const AppendFile &) = delete;

    // Whether the system has append-only files and lock files here.
    static bool Supported();
    // Opens an existing file for adding at its end (a missing one is not
    // made). false when it cannot be opened, or where this is not supported.
    bool Open(const QString &nativePath);
    bool IsOpen() const;
    // Adds the bytes at the file's end as one write, after whatever anyone
    // added meanwhile: true only when all of them were written.
    bool Append(const QByteArray &bytes);
    // Flushes the data to disk and closes the file.
    void Close();

private:
#ifndef Q_OS_WIN
    int m_fd = -1;
#endif
};

// Holds the lock file (created when missing) locked, waiting for another
// holder to let go, until it goes out of scope. A lock file that cannot be
// made or locked holds nothing (Held() is false) and does not wait.
class FileLock
{
public:
    explicit FileLock(const QString &nativePath);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool Held() const;

private:
#ifndef Q_OS_WIN
    int m_fd = -1;
    bool m_held = false;
#endif
};

} // namespace cq
