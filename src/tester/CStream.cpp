#include "CStream.h"

#include "FilePaths.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tonvik {

namespace {
std::atomic<CStream::Preload> g_preload {CStream::Preload::Off};
// The files are read in pieces of this size, into memory or for a decoder.
constexpr int64_t kPiece = 65536;
// Copies of files up to this size are kept for the next file, at most two
// a thread (a WavPack file and its correction file are open together).
constexpr int64_t kKeptCopy = int64_t(512) << 20;
constexpr size_t kKeptCopies = 2;

// The memory of closed copies, kept by the thread that closed them. A new
// allocation costs a page fault for each of its pages and the system's
// clearing of it, on every file; for a fast decoder that is a fifth of its
// time. A kept one has its pages in place.
struct Copy
{
    std::unique_ptr<char[]> data;
    int64_t capacity = 0;
};
thread_local std::vector<Copy> t_keptCopies;

Copy TakeCopy(int64_t size)
{
    auto &kept = t_keptCopies;
    const auto fits = std::find_if(kept.begin(), kept.end(),
                                   [size](const Copy &c) { return c.capacity >= size; });
    if (fits != kept.end()) {
        Copy copy = std::move(*fits);
        kept.erase(fits);
        return copy;
    }
    // Room to spare, so that the next file of about the same size fits too.
    const int64_t capacity = std::min(size + size / 8 + 4096, std::max(size, kKeptCopy));
    Copy copy;
    copy.data.reset(new (std::nothrow) char[size_t(capacity)]);
    copy.capacity = copy.data ? capacity : 0;
    return copy;
}

void KeepCopy(std::unique_ptr<char[]> data, int64_t capacity)
{
    if (!data || capacity > kKeptCopy)
        return;
    auto &kept = t_keptCopies;
    kept.push_back({std::move(data), capacity});
    if (kept.size() > kKeptCopies) {
        // The smallest goes: the larger serves more files.
        kept.erase(std::min_element(kept.begin(), kept.end(), [](const Copy &a, const Copy &b) {
            return a.capacity < b.capacity;
        }));
    }
}
// True when every page of the open file is in the system's cache, so that
// reading it touches no disk. The mapping is only asked about, never read,
// so a file cut short meanwhile cannot fault. Elsewhere nothing is known,
// and the answer is no.
bool HeldInMemory(int fd, int64_t size)
{
#if defined(__linux__)
    const long page = ::sysconf(_SC_PAGESIZE);
    if (fd < 0 || page <= 0 || size <= 0 || uint64_t(size) > std::numeric_limits<size_t>::max())
        return false;
    void *map = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return false;
    const size_t pages = size_t((size + page - 1) / page);
    constexpr size_t kPagesAsked = 65536; // at a time, so that a huge file needs no huge answer
    std::vector<unsigned char> resident(std::min(pages, kPagesAsked));
    bool all = true;
    for (size_t first = 0; all && first < pages; first += kPagesAsked) {
        const size_t count = std::min(kPagesAsked, pages - first);
        all = ::mincore(static_cast<char *>(map) + first * size_t(page), count * size_t(page),
                        resident.data())
                == 0
            && std::all_of(resident.begin(), resident.begin() + ptrdiff_t(count),
                           [](unsigned char r) { return (r & 1) != 0; });
    }
    ::munmap(map, size_t(size));
    return all;
#else
    (void)fd;
    (void)size;
    return false;
#endif
}

} // namespace

CStream::CStream() = default;
CStream::~CStream()
{
    Close();
}

void CStream::SetPreloading(Preload mode)
{
    g_preload = mode;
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
    // Only a regular file is read: a FIFO would hold the worker until some
    // writer came, a device could be read for ever. The kind is asked before
    // opening (opening a FIFO alone wakes a writer waiting at it).
    if (KindOf(path) != FileKind::File)
        return false;
#if defined(_WIN32)
    m_file = std::make_unique<QFile>(path);
    if (!m_file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        m_file.reset();
        return false;
    }
#else
    // By the name's own bytes (see PathFromNative). Without blocking, and
    // asked again on what was opened, should the name have changed meanwhile.
    const int fd = ::open(NativePath(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st
    { };
    m_file = std::make_unique<QFile>();
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || !m_file->open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                         QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        m_file.reset();
        return false;
    }
#endif
    m_size = m_file->size();
    const Preload mode = g_preload;
    if (mode != Preload::Off && m_size > 0 && uint64_t(m_size) < AvailableMemory()
        && (mode == Preload::Always || !HeldInMemory(m_file->handle(), m_size)))
        CopyToMemory();
    return true;
}

bool CStream::CopyToMemory()
{
    Copy copy = TakeCopy(m_size);
    if (!copy.data)
        return false;
    for (int64_t done = 0; done < m_size;) {
        const int64_t piece = std::min(kPiece, m_size - done);
        if (ReadFileAt(done, copy.data.get() + done, piece) != piece) {
            // Fall back to reading from the file.
            KeepCopy(std::move(copy.data), copy.capacity);
            return false;
        }
        done += piece;
    }
    m_memory = std::move(copy.data);
    m_capacity = copy.capacity;
    m_file.reset();
    return true;
}

void CStream::Close()
{
    m_file.reset();
    m_pieceStart = 0;
    m_pieceLength = 0;
    KeepCopy(std::move(m_memory), m_capacity);
    m_memory.reset();
    m_capacity = 0;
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
    // Never past the size seen at Open, should the file grow meanwhile:
    // both ways of reading answer alike.
    const int64_t wanted = m_pos < m_size ? std::min(count, m_size - m_pos) : 0;
    int64_t got = 0;
    if (m_memory) {
        got = wanted;
        if (got > 0)
            std::memcpy(buffer, m_memory.get() + m_pos, size_t(got));
    } else {
        got = ReadFromFile(static_cast<char *>(buffer), wanted);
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
    m_pos = target;
    m_eof = false;
    return true;
}

// Decoders ask for a few kilobytes at a time: each such read is served from
// the piece last read, and a piece costs one call of the system.
int64_t CStream::ReadFromFile(char *buffer, int64_t count)
{
    int64_t got = 0;
    while (got < count) {
        const int64_t place = m_pos + got;
        const int64_t inPiece = place - m_pieceStart;
        if (inPiece >= 0 && inPiece < m_pieceLength) {
            const int64_t n = std::min(count - got, m_pieceLength - inPiece);
            std::memcpy(buffer + got, m_piece.get() + inPiece, size_t(n));
            got += n;
            continue;
        }
        if (!m_piece)
            m_piece.reset(new (std::nothrow) char[size_t(kPiece)]);
        if (count - got >= kPiece || !m_piece) {
            // A large read goes straight to the caller.
            const int64_t n = ReadFileAt(place, buffer + got, count - got);
            if (n <= 0)
                break;
            got += n;
            continue;
        }
        m_pieceStart = place;
        m_pieceLength = std::max<int64_t>(ReadFileAt(place, m_piece.get(), kPiece), 0);
        if (m_pieceLength == 0)
            break;
    }
    return got;
}

int64_t CStream::ReadFileAt(int64_t place, char *buffer, int64_t count)
{
    if (m_file->pos() != place && !m_file->seek(place))
        return -1;
    return m_file->read(buffer, count);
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
