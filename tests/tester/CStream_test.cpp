/*
 * Tests CStream's Open, Read, Seek, Tell, Eof and Size, with each parameterised test run twice:
 * once reading from the file and once from a whole-file copy in memory. Each of those tests gets a
 * fresh 200000-byte file whose bytes follow i * 7, so the expected bytes at any offset are known.
 * The checks cover plain reads and seeks, random reads around the 64 KiB piece boundary, files
 * that grow or shrink after Open, missing and empty files, and seeking past the end of a copy. On
 * Linux they also cover the mode that copies only files outside the page cache.
 */
#include "CStream.h"
#include "Fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

#include <random>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

using tonvik::CStream;

namespace {

class CStreamTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The preload switch is global, so TearDown turns it off again for the tests that follow.
        fixtures::PreloadEveryFile(GetParam());
        m_dir = fixtures::ScratchDir(QStringLiteral("stream"));
        QByteArray data;
        for (int i = 0; i < 200000; ++i)
            data.append(char(i * 7));
        m_content = data;
        m_path = m_dir + QStringLiteral("/data.bin");
        fixtures::WriteAll(m_path, data);
    }
    void TearDown() override { fixtures::PreloadEveryFile(false); }

    QString m_dir;
    QString m_path;
    QByteArray m_content;
};

TEST_P(CStreamTest, ReadsSeeksAndStopsAtTheEnd)
{
    CStream stream;
    ASSERT_TRUE(stream.Open(m_path));
    // Preloading covers files larger than one 64 KiB piece.
    EXPECT_EQ(stream.IsPreloaded(), GetParam());
    // Size is the byte count found at Open.
    EXPECT_EQ(stream.Size(), m_content.size());

    char buf[16];
    ASSERT_EQ(stream.Read(buf, 16), 16);
    EXPECT_EQ(QByteArray(buf, 16), m_content.left(16));
    EXPECT_EQ(stream.Tell(), 16);

    // Seeking from the end counts from Size: 200000 - 10 = 199990.
    ASSERT_TRUE(stream.Seek(-10, SEEK_END));
    EXPECT_EQ(stream.Tell(), m_content.size() - 10);
    EXPECT_FALSE(stream.Eof());
    // Only 10 bytes remain, so a 16-byte read returns 10 and sets Eof; the next read returns 0.
    EXPECT_EQ(stream.Read(buf, 16), 10);
    EXPECT_EQ(QByteArray(buf, 10), m_content.right(10));
    EXPECT_TRUE(stream.Eof());
    EXPECT_EQ(stream.Read(buf, 16), 0);

    ASSERT_TRUE(stream.Seek(70000));
    // SEEK_CUR counts from 70000, so the read starts at 69996, and the seek clears the Eof left by
    // the earlier read.
    ASSERT_TRUE(stream.Seek(-4, SEEK_CUR));
    EXPECT_FALSE(stream.Eof());
    ASSERT_EQ(stream.Read(buf, 4), 4);
    EXPECT_EQ(QByteArray(buf, 4), m_content.mid(69996, 4));

    // A negative absolute position fails and leaves the position where it was.
    EXPECT_FALSE(stream.Seek(-1));
    EXPECT_EQ(stream.Tell(), 70000);
}

// Decoders read a few bytes here and there, pieces of every size, across
// the pieces the stream reads the file in, and seek back and forth.
TEST_P(CStreamTest, ReadsOfEverySizeAtEveryPlaceGiveTheFilesBytes)
{
    CStream stream;
    ASSERT_TRUE(stream.Open(m_path));
    // A fixed seed makes the places and sizes the same on every run.
    std::mt19937 random(20261214);
    // Sizes cluster around 65536, the piece size, and include reads larger than the whole file.
    const int64_t sizes[] = {1, 7, 4096, 8192, 65535, 65536, 65537, 150000, 250000};
    for (int i = 0; i < 400; ++i) {
        if (i % 3 == 0) {
            // Places run from 0 to the file size inclusive, so seeking exactly to the end is
            // covered.
            const int64_t place = int64_t(random() % uint32_t(m_content.size() + 1));
            ASSERT_TRUE(stream.Seek(place));
        }
        const int64_t place = stream.Tell();
        const int64_t count = sizes[random() % std::size(sizes)];
        QByteArray got(int(count), '\0');
        const int64_t n = stream.Read(got.data(), count);
        // A read never returns more than remains: 150000 bytes asked at 120000 give 80000.
        const int64_t expected = std::min<int64_t>(count, m_content.size() - place);
        ASSERT_EQ(n, expected) << "read " << count << " at " << place;
        ASSERT_EQ(got.left(int(n)), m_content.mid(int(place), int(n)))
            << "read " << count << " at " << place;
        ASSERT_EQ(stream.Tell(), place + n);
        // Eof is set after a short read, and also after a full read that ends exactly at the last
        // byte.
        EXPECT_EQ(stream.Eof(), n < count || place + n == m_content.size());
    }
}

// The file is what it was at Open: bytes added later are not read, whichever
// way it is read; bytes cut off later end the reading early, without harm.
TEST_P(CStreamTest, AFileThatChangesAfterOpenIsReadAsItWas)
{
    CStream grown;
    ASSERT_TRUE(grown.Open(m_path));
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(5000, 'z'));
    }
    // Size stayed 200000 after 5000 bytes were appended, so -100 from the end is 199900 and only
    // 100 original bytes come back.
    ASSERT_TRUE(grown.Seek(-100, SEEK_END));
    QByteArray tail(1000, '\0');
    EXPECT_EQ(grown.Read(tail.data(), 1000), 100);
    EXPECT_EQ(tail.left(100), m_content.right(100));
    EXPECT_TRUE(grown.Eof());

    CStream cut;
    ASSERT_TRUE(cut.Open(m_path));
    // The file is cut to 100000 bytes while the stream still holds a Size of 200000.
    ASSERT_TRUE(QFile::resize(m_path, 100000));
    ASSERT_TRUE(cut.Seek(90000));
    QByteArray got(50000, '\0');
    // Read from the file, the 50000 bytes asked at 90000 find only 10000 left.
    const int64_t n = cut.Read(got.data(), 50000);
    // From memory the whole copy is there; from the file only what is left.
    EXPECT_EQ(n, cut.IsPreloaded() ? 50000 : 10000);
    EXPECT_EQ(got.left(int(n)), m_content.mid(90000, int(n)));
    // The short read from the file sets Eof; read from memory, 90000 + 50000 = 140000 is still
    // below Size.
    EXPECT_EQ(cut.Eof(), !cut.IsPreloaded());
}

TEST_P(CStreamTest, MissingFileDoesNotOpen)
{
    CStream stream;
    EXPECT_FALSE(stream.Open(m_dir + QStringLiteral("/missing.bin")));
    // After a failed Open the stream stays closed and Read returns 0.
    EXPECT_FALSE(stream.IsOpen());
    char buf[4];
    EXPECT_EQ(stream.Read(buf, 4), 0);
}

TEST_P(CStreamTest, EmptyFileOpensWithoutCopy)
{
    const QString empty = m_dir + QStringLiteral("/empty.bin");
    fixtures::WriteAll(empty, QByteArray());
    CStream stream;
    ASSERT_TRUE(stream.Open(empty));
    // Nothing is copied for a zero-byte file, even with preloading on.
    EXPECT_FALSE(stream.IsPreloaded());
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_TRUE(stream.Eof());
}

// Each instance is named by its parameter: FromFile or Preloaded.
INSTANTIATE_TEST_SUITE_P(FileAndMemory, CStreamTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Preloaded" : "FromFile"; });

TEST(CStreamMemoryTest, SeekPastTheEndFailsAndKeepsThePosition)
{
    const QString dir = fixtures::ScratchDir(QStringLiteral("stream_past"));
    const QString path = dir + QStringLiteral("/small.bin");
    fixtures::WriteAll(path, QByteArray(100, 'x'));
    // Preloading is on only for this Open; the stream keeps its copy after the switch is turned
    // off.
    fixtures::PreloadEveryFile(true);
    CStream memory;
    ASSERT_TRUE(memory.Open(path));
    fixtures::PreloadEveryFile(false);
    ASSERT_TRUE(memory.IsPreloaded());
    // Seeking to exactly Size is allowed; one byte further fails and the position stays at 100.
    EXPECT_TRUE(memory.Seek(100));
    EXPECT_FALSE(memory.Seek(101));
    EXPECT_EQ(memory.Tell(), 100);
}

#if defined(__linux__)
// A copy in memory is made only of files the system does not hold in its
// cache: only those would be read from the disk while other workers read too.
TEST(CStreamMemoryTest, OnlyFilesOutsideTheCacheAreCopiedWhenAsked)
{
    const QString dir = fixtures::ScratchDir(QStringLiteral("stream_cache"));
    const QString path = dir + QStringLiteral("/cached.bin");
    fixtures::WriteAll(path, QByteArray(300000, 'c'));
    // In Uncached mode a copy is made only of files whose pages are not in the page cache; a file
    // just written is cached, so none is made.
    CStream::SetPreloading(CStream::Preload::Uncached);
    CStream cached;
    ASSERT_TRUE(cached.Open(path));
    EXPECT_FALSE(cached.IsPreloaded());
    cached.Close();

    // Out of the cache, as far as the file system lets a file go.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    // Mapping the file lets mincore report which of its pages are resident.
    void *map = ::mmap(nullptr, 300000, PROT_READ, MAP_SHARED, fd, 0);
    ASSERT_NE(map, MAP_FAILED);
    // One entry per page, rounded up: with 4096-byte pages, 300000 bytes need 74 entries.
    std::vector<unsigned char> pages(size_t((300000 + ::getpagesize() - 1) / ::getpagesize()));
    // The low bit of an entry marks a resident page; only the first page is checked.
    const bool evicted = ::mincore(map, 300000, pages.data()) == 0 && !(pages[0] & 1);
    ::munmap(map, 300000);
    ::close(fd);
    // When the pages stay resident there is no uncached file to open, so the test is skipped
    // rather than failed.
    if (!evicted) {
        fixtures::PreloadEveryFile(false);
        GTEST_SKIP() << "this file system keeps the file in memory, so there is nothing to copy";
    }
    CStream uncached;
    ASSERT_TRUE(uncached.Open(path));
    EXPECT_TRUE(uncached.IsPreloaded());
    fixtures::PreloadEveryFile(false);
    char byte = 0;
    EXPECT_EQ(uncached.Read(&byte, 1), 1);
    EXPECT_EQ(byte, 'c');
}
#endif

} // namespace
