// Inputs the fuzz programs found to break the tester, rebuilt here as small
// files. Each case states what the tester does with them.

#include "CStream.h"
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

using tonvik::CStream;

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

class StreamBounds : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { CStream::SetPreloading(GetParam()); }
    void TearDown() override { CStream::SetPreloading(false); }
};

// A seek to a place past the end succeeded when the file was read from disk
// (it fails from memory), and an offset near the top of the range overflowed
// the sum with the current place. Every such seek fails alike in both ways of
// reading and leaves the place where it was.
TEST_P(StreamBounds, SeeksOutsideTheFileFailAndKeepThePlace)
{
    const QString dir = fixtures::ScratchDir(QStringLiteral("fuzz_stream"));
    const QString path = dir + QStringLiteral("/hundred.bin");
    QByteArray content;
    for (int i = 0; i < 100; ++i)
        content.append(char(i));
    fixtures::WriteAll(path, content);

    struct Case
    {
        int64_t offset;
        int origin;
        int64_t expected; // the place afterwards; -1 for a failing seek
    } const cases[] = {
        {100, SEEK_SET, 100},  {101, SEEK_SET, -1},   {kMax, SEEK_SET, -1},
        {-1, SEEK_SET, -1},    {0, SEEK_END, 100},    {1, SEEK_END, -1},
        {-100, SEEK_END, 0},   {-101, SEEK_END, -1},  {kMax, SEEK_END, -1},
        {60, SEEK_CUR, 100},   {61, SEEK_CUR, -1},    {kMax, SEEK_CUR, -1},
        {-41, SEEK_CUR, -1},   {-40, SEEK_CUR, 0},    {5, 7, -1},
    };
    for (const Case &c : cases) {
        CStream stream;
        ASSERT_TRUE(stream.Open(path));
        ASSERT_EQ(stream.IsPreloaded(), GetParam());
        ASSERT_TRUE(stream.Seek(40));
        const bool moved = stream.Seek(c.offset, c.origin);
        EXPECT_EQ(moved, c.expected >= 0) << c.offset << " from " << c.origin;
        const int64_t place = c.expected >= 0 ? c.expected : 40;
        EXPECT_EQ(stream.Tell(), place) << c.offset << " from " << c.origin;
        char byte = 0;
        EXPECT_EQ(stream.Read(&byte, 1), place < 100 ? 1 : 0) << c.offset << " from " << c.origin;
        if (place < 100) {
            EXPECT_EQ(byte, char(place));
        }
    }

    // An empty file is never copied to memory; it has only the place 0.
    const QString empty = dir + QStringLiteral("/empty.bin");
    fixtures::WriteAll(empty, QByteArray());
    CStream stream;
    ASSERT_TRUE(stream.Open(empty));
    EXPECT_FALSE(stream.Seek(kMax));
    EXPECT_FALSE(stream.Seek(1, SEEK_CUR));
    EXPECT_TRUE(stream.Seek(0, SEEK_END));
    EXPECT_EQ(stream.Tell(), 0);
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, StreamBounds, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Preloaded" : "FromFile"; });

} // namespace
