#pragma once

#include <QString>

#include <cstdint>
#include <cstdio>
#include <memory>

class QFile;

namespace tonvik {

// Read-only access to one file for the decoders. With preloading switched on
// (several workers share the disk) the whole file is read into memory at
// Open, so only the opening worker touches the disk; all later reads and
// seeks are served from the copy. A file read from disk is read in pieces
// of 64 KiB, whatever the size the decoder asks for.
class CStream
{
public:
    enum class Preload {
        Off,
        // Files the system does not hold in memory yet: reading one that it
        // does hold touches no disk, and a copy would only cost time.
        Uncached,
        Always,
    };

    CStream();
    ~CStream();
    CStream(const CStream &) = delete;
    CStream &operator=(const CStream &) = delete;

    bool Open(const QString &path);
    void Close();
    bool IsOpen() const;

    // Returns the number of bytes read; fewer than asked at the end of the file.
    int64_t Read(void *buffer, int64_t count);
    // origin is SEEK_SET, SEEK_CUR or SEEK_END. False, with the place kept,
    // for a place before the start or past the end of the file.
    bool Seek(int64_t offset, int origin = SEEK_SET);
    int64_t Tell() const;
    int64_t Size() const;
    bool Eof() const;
    bool IsPreloaded() const { return m_memory != nullptr; }

    // Process-wide switch, set once before the workers start.
    static void SetPreloading(Preload mode);

    // Bytes of physical memory the system could hand out now (0 when unknown).
    static uint64_t AvailableMemory();

private:
    bool CopyToMemory();
    int64_t ReadFromFile(char *buffer, int64_t count);
    int64_t ReadFileAt(int64_t place, char *buffer, int64_t count);

    std::unique_ptr<QFile> m_file;
    // The last piece read from the file, and where it starts.
    std::unique_ptr<char[]> m_piece;
    int64_t m_pieceStart = 0;
    int64_t m_pieceLength = 0;
    std::unique_ptr<char[]> m_memory;
    int64_t m_capacity = 0; // of m_memory, which may be larger than the file
    int64_t m_size = 0;
    int64_t m_pos = 0;
    bool m_eof = false;
};

} // namespace tonvik
