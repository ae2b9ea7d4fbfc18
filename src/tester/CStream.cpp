#include "CStream.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fstream>
#include <string>
#include <unistd.h>
#endif

namespace tonvik {

namespace {
std::atomic<bool> g_preloading {false};
constexpr int64_t kPreloadPiece = 65536;
} // namespace

CStream::CStream() = default;
CStream::~CStream() = default;

void CStream::SetPreloading(bool on)
{
    g_preloading = on;
}
bool CStream::Preloading()
{
    return g_preloading;
}

uint64_t CStream::AvailableMemory()
{
#if defined(_WIN32)
    MEMORYSTATUSEX status;
    status.dwLength = sizeof(status);
    if (GlobalMemoryStatusEx(&status))
        return status.ullAvailPhys;
    return 0;
#else
    // MemAvailable counts reclaimable caches too, which is what "available" means here.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t value = 0;
    std::string unit;
    while (meminfo >> key >> value) {
        std::getline(meminfo, unit);
        if (key == "MemAvailable:")
            return value * 1024;
    }
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        return uint64_t(pages) * uint64_t(pageSize);
    return 0;
#endif
}

bool CStream::Open(const QString &path)
{
    Close();
    m_file = std::make_unique<QFile>(path);
    if (!m_file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        m_file.reset();
        return false;
    }
    m_size = m_file->size();
    if (g_preloading && m_size > 0 && uint64_t(m_size) < AvailableMemory())
        Preload();
    return true;
}

bool CStream::Preload()
{
    std::unique_ptr<char[]> memory(new (std::nothrow) char[size_t(m_size)]);
    if (!memory)
        return false;
    for (int64_t done = 0; done < m_size;) {
        const int64_t piece = std::min(kPreloadPiece, m_size - done);
        if (m_file->read(memory.get() + done, piece) != piece) {
            // Fall back to reading from the file where we were.
            m_file->seek(m_pos);
            return false;
        }
        done += piece;
    }
    m_memory = std::move(memory);
    m_file.reset();
    return true;
}

void CStream::Close()
{
    m_file.reset();
    m_memory.reset();
    m_size = 0;
    m_pos = 0;
    m_eof = false;
}

bool CStream::IsOpen() const
{
    return m_file || m_memory;
}

int64_t CStream::Read(void *buffer, int64_t count)
{
    if (count <= 0 || !IsOpen())
        return 0;
    int64_t got = 0;
    if (m_memory) {
        got = m_pos < m_size ? std::min(count, m_size - m_pos) : 0;
        if (got > 0)
            std::memcpy(buffer, m_memory.get() + m_pos, size_t(got));
    } else {
        got = m_file->read(static_cast<char *>(buffer), count);
        if (got < 0)
            got = 0;
    }
    m_pos += got;
    if (got < count)
        m_eof = true;
    return got;
}

bool CStream::Seek(int64_t offset, int origin)
{
    if (!IsOpen())
        return false;
    int64_t base = 0;
    if (origin == SEEK_CUR)
        base = m_pos;
    else if (origin == SEEK_END)
        base = m_size;
    else if (origin != SEEK_SET)
        return false;
    // Offsets come from the files being checked: a sum past the range of
    // the type is simply a place that does not exist. The base is never
    // negative, so only a large positive offset can overflow.
    if (offset > std::numeric_limits<int64_t>::max() - base)
        return false;
    const int64_t target = base + offset;
    // Both ways of reading answer alike: no place before the start or past
    // the end, whether the file is read from disk or from memory.
    if (target < 0 || target > m_size)
        return false;
    if (!m_memory && !m_file->seek(target))
        return false;
    m_pos = target;
    m_eof = false;
    return true;
}

int64_t CStream::Tell() const
{
    return m_pos;
}
int64_t CStream::Size() const
{
    return m_size;
}
bool CStream::Eof() const
{
    return m_eof || m_pos >= m_size;
}

} // namespace tonvik
