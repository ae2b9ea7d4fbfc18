// Inputs the fuzz programs found to break the tester, rebuilt here as small
// files. Each case states what the tester does with them.

#include "CApeDecoder.h"
#include "support/PeerFixtures.h"
#include "CStream.h"
#include "Fixtures.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>

using tonvik::CStream;

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

class StreamBounds : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { fixtures::PreloadEveryFile(GetParam()); }
    void TearDown() override { fixtures::PreloadEveryFile(false); }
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
        {100, SEEK_SET, 100}, {101, SEEK_SET, -1}, {kMax, SEEK_SET, -1}, {-1, SEEK_SET, -1},
        {0, SEEK_END, 100},   {1, SEEK_END, -1},   {-100, SEEK_END, 0},  {-101, SEEK_END, -1},
        {kMax, SEEK_END, -1}, {60, SEEK_CUR, 100}, {61, SEEK_CUR, -1},   {kMax, SEEK_CUR, -1},
        {-41, SEEK_CUR, -1},  {-40, SEEK_CUR, 0},  {5, 7, -1},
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

QByteArray Le(uint64_t value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[i] = char(value >> (8 * i));
    return out;
}

// A Monkey's Audio 3.99 file checked by its MD5: descriptor, header, a
// one-entry seek table, then data. The descriptor's sizes are given; the MD5
// is that of hashed + header + seek table.
QByteArray Ape399(uint32_t headerData, uint64_t frameData, uint32_t terminating,
                  const QByteArray &data, const QByteArray &hashed)
{
    const QByteArray header = Le(2000, 2) + Le(0, 2) + Le(73728, 4) + Le(16, 4) + Le(1, 4)
        + Le(16, 2) + Le(1, 2) + Le(8000, 4);
    const QByteArray seekTable = Le(80, 4);
    const QByteArray md5 = QCryptographicHash::hash(hashed + header + seekTable,
                                                    QCryptographicHash::Md5);
    const QByteArray descriptor = "MAC " + Le(3990, 2) + Le(0, 2) + Le(52, 4) + Le(24, 4) + Le(4, 4)
        + Le(headerData, 4) + Le(frameData, 8) + Le(terminating, 4) + md5;
    return descriptor + header + seekTable + data;
}

// The data sizes of the descriptor add up to the length the MD5 covers. A
// sum past the 64-bit range wrapped to a few bytes, so a file whose data
// was mostly missing from the sum passed; the sum now stops at the top of
// the range and every byte there is gets hashed.
TEST(ApeSizesFromTheFile, DataSizesThatOverflowTheSumCoverAllTheData)
{
    const QString dir = fixtures::ScratchDir(QStringLiteral("fuzz_ape"));
    const QByteArray data(100, 'd');
    struct Case
    {
        const char *name;
        QByteArray file;
        int64_t result;
    } const cases[] = {
        {"sizes as stored", Ape399(0, 100, 0, data, data), 0},
        {"sum wraps to 0", Ape399(1, UINT64_MAX, 0, data, QByteArray()), -1},
        {"sum wraps past the data",
         Ape399(0xFFFFFFFFu, UINT64_MAX - 0xFFFFFFFEu + 10, 0, data, data.left(10)), -1},
    };
    const tonvik::CApeDecoder prototype;
    for (const Case &c : cases) {
        const QString path = dir + QStringLiteral("/case.ape");
        fixtures::WriteAll(path, c.file);
        const fixtures::Outcome outcome = fixtures::Check(prototype, path);
        ASSERT_TRUE(outcome.opened) << c.name;
        EXPECT_EQ(outcome.result, c.result) << c.name << ": " << outcome.text.toStdString();
        if (c.result < 0) {
            EXPECT_EQ(outcome.text, QStringLiteral("MD5 MISMATCH")) << c.name;
        }
    }
}

// A header case: a whole file and whether its header passes the check.
struct ApeCase
{
    const char *name;
    QByteArray file;
    bool fits;
};

QByteArray Finding(const char *name)
{
    return fixtures::ReadAll(QStringLiteral(CQ_SOURCE_DIR "/tests/fuzz/findings/")
                             + QLatin1String(name));
}

// Writes each case's file, reads its header and asks fits about it; a file
// that does not fit never opens, and with fittingOpens one that fits does.
void CheckApeHeaders(const QString &dir, std::initializer_list<ApeCase> cases,
                     const std::function<bool(const tonvik::ApeInfo &, int64_t)> &fits,
                     bool fittingOpens)
{
    const tonvik::CApeDecoder prototype;
    for (const ApeCase &c : cases) {
        const QString path = dir + QStringLiteral("/case.ape");
        fixtures::WriteAll(path, c.file);
        CStream stream;
        ASSERT_TRUE(stream.Open(path));
        tonvik::ApeInfo info;
        ASSERT_TRUE(info.Read(stream)) << c.name;
        EXPECT_EQ(fits(info, stream.Size()), c.fits) << c.name;
        if (!c.fits || fittingOpens) {
            EXPECT_EQ(fixtures::Check(prototype, path).opened, c.fits) << c.name;
        }
    }
}

// Files before 3.98 are decoded by FFmpeg, which sizes its frame table by the
// header's frame count and its seek table by the seek element count before
// it reads either: a 136-byte file asked for 1.1 GB. Counts the file cannot
// hold (4 bytes of seek table per entry) refuse the file before that; the
// real file they are made from still opens.
TEST(ApeSizesFromTheFile, TablesLargerThanTheFileAreRefusedBeforeDecoding)
{
    CQ_SKIP_WITHOUT_PEER_FIXTURES();
    const QString dir = fixtures::ScratchDir(QStringLiteral("fuzz_ape_tables"));
    const QByteArray real = fixtures::ReadAll(
        cq::test::PeerFixture(QStringLiteral("taglib/mac-396.ape")));
    ASSERT_EQ(real.size(), 104);
    auto with = [&real](int at, uint32_t value) {
        return QByteArray(real).replace(at, 4, Le(value, 4));
    };
    CheckApeHeaders(
        dir,
        {
            {"as made", real, true},
            {"frames the file holds", with(36, 26).replace(24, 4, Le(26, 4)), true},
            {"frames past the file", with(24, 27), false},
            {"35 million frames", with(24, 0x02242014u), false},
            {"seek elements past the file", with(36, 0x10000000u), false},
            {"the finding", Finding("tonvik-ape-frame-count-oom"), false},
            {"seek element count cut off", real.left(38), false},
        },
        [](const tonvik::ApeInfo &info, int64_t size) { return info.TablesFit(size); }, false);
    const tonvik::CApeDecoder prototype;
    fixtures::WriteAll(dir + QStringLiteral("/real.ape"), real);
    EXPECT_TRUE(fixtures::Check(prototype, dir + QStringLiteral("/real.ape")).opened);
}

// The distance between two seek table entries is the size FFmpeg allocates
// for a frame before reading it: a 112-byte file asked for 2 GB. Its
// allocations are capped, so the frame is refused as unreadable.
TEST(ApeSizesFromTheFile, FrameSizeFromTheSeekTableIsNoAllocationOfThatSize)
{
    const QString dir = fixtures::ScratchDir(QStringLiteral("fuzz_ape_frame"));
    const QString path = dir + QStringLiteral("/case.ape");
    fixtures::WriteAll(path, Finding("tonvik-ape-seek-table-2gb-frame"));
    const fixtures::Outcome outcome = fixtures::Check(tonvik::CApeDecoder(), path);
    ASSERT_TRUE(outcome.opened);
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.text, QStringLiteral("I/O READ ERROR"));
}

// Files before 3.95 are decoded a whole frame at a time, and FFmpeg sizes
// that frame's output by the header's block count of the last frame: a
// 115-byte file claiming 67 million blocks there made it zero 256 MiB for
// every try and ran for seconds. A last frame larger than a frame is refused.
TEST(ApeSizesFromTheFile, LastFrameLargerThanAFrameIsRefused)
{
    CQ_SKIP_WITHOUT_PEER_FIXTURES();
    const QString dir = fixtures::ScratchDir(QStringLiteral("fuzz_ape_final"));
    const QByteArray real = fixtures::ReadAll(
        cq::test::PeerFixture(QStringLiteral("taglib/mac-396.ape")));
    ASSERT_EQ(real.size(), 104);
    CStream probe;
    fixtures::WriteAll(dir + QStringLiteral("/real.ape"), real);
    ASSERT_TRUE(probe.Open(dir + QStringLiteral("/real.ape")));
    tonvik::ApeInfo realInfo;
    ASSERT_TRUE(realInfo.Read(probe));
    const uint32_t frame = realInfo.blocksPerFrame;
    CheckApeHeaders(
        dir,
        {
            {"as made", real, true},
            {"a full last frame", QByteArray(real).replace(28, 4, Le(frame, 4)), true},
            {"one block more", QByteArray(real).replace(28, 4, Le(frame + 1, 4)), false},
            {"the finding", Finding("tonvik-ape-final-frame-oversized"), false},
        },
        [](const tonvik::ApeInfo &info, int64_t) { return info.FramesFit(); }, true);
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, StreamBounds, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Preloaded" : "FromFile"; });

} // namespace
