/*
 * On Windows every query returns false and nothing is done. Elsewhere AppendFile keeps a raw
 * descriptor opened with O_APPEND, so each write lands at the file's current end; Close syncs the
 * data before closing, while the destructor only closes. FileLock opens or creates the lock file
 * and blocks in flock until the lock is exclusive.
 */
#include "platform/AppendFile.h"

#include <QFile>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace cq {

#ifdef Q_OS_WIN

bool AppendFile::Supported()
{
    return false;
}

AppendFile::~AppendFile() = default;

bool AppendFile::Open(const QString &nativePath)
{
    Q_UNUSED(nativePath);
    return false;
}

bool AppendFile::IsOpen() const
{
    return false;
}

bool AppendFile::Append(const QByteArray &bytes)
{
    Q_UNUSED(bytes);
    return false;
}

void AppendFile::Close()
{ }

FileLock::FileLock(const QString &nativePath)
{
    Q_UNUSED(nativePath);
}

FileLock::~FileLock() = default;

bool FileLock::Held() const
{
    return false;
}

#else

bool AppendFile::Supported()
{
    return true;
}

AppendFile::~AppendFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool AppendFile::Open(const QString &nativePath)
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Without O_CREAT a missing file fails and m_fd is -1.
    m_fd = ::open(QFile::encodeName(nativePath).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    return m_fd >= 0;
}

bool AppendFile::IsOpen() const
{
    return m_fd >= 0;
}

bool AppendFile::Append(const QByteArray &bytes)
{
    if (m_fd < 0)
        return false;
    // One write of the whole: a kill leaves it whole or not at all.
    ssize_t n;
    do
        n = ::write(m_fd, bytes.constData(), size_t(bytes.size()));
    while (n < 0 && errno == EINTR);
    return n == bytes.size();
}

void AppendFile::Close()
{
    if (m_fd < 0)
        return;
    ::fdatasync(m_fd);
    ::close(m_fd);
    m_fd = -1;
}

FileLock::FileLock(const QString &nativePath)
{
    m_fd = ::open(QFile::encodeName(nativePath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd >= 0)
        m_held = ::flock(m_fd, LOCK_EX) == 0;
}

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileLock::Held() const
{
    return m_held;
}

#endif

} // namespace cq
