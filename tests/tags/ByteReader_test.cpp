/*
 * Table-driven tests of ByteReader over a fixed 9-byte block. Each case names a read kind and a
 * position, and Do dispatches it to the matching reader method. The tests check the value returned
 * and whether Ok() still reports success. Reads inside the block must decode the bytes in the
 * stated order. Reads that straddle or leave the block, including positions whose sum with the
 * size would overflow, must return 0 and leave Ok() false for the rest of the reader's life.
 */
#include "tags/ByteReader.h"

#include <gtest/gtest.h>

#include <limits>

using namespace cq;

namespace {

// Nine bytes whose high bits are set in most places, so that a byte read as a
// signed char or a swapped order shows in the value.
const QByteArray kBlock = QByteArray::fromHex("0123456789ABCDEFF7");

// One tag per reader method, so a single case table can cover every width and byte order.
enum class Read { U8, LeU16, LeU32, LeU64, BeU16, BeU24, BeU32, Synchsafe32 };

// Widens every result to quint64 so that all reads compare against one value column.
quint64 Do(ByteReader &in, Read read, qsizetype pos)
{
    switch (read) {
    case Read::U8: return in.U8(pos);
    case Read::LeU16: return in.LeU16(pos);
    case Read::LeU32: return in.LeU32(pos);
    case Read::LeU64: return in.LeU64(pos);
    case Read::BeU16: return in.BeU16(pos);
    case Read::BeU24: return in.BeU24(pos);
    case Read::BeU32: return in.BeU32(pos);
    case Read::Synchsafe32: return in.Synchsafe32(pos);
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

// The extremes of qsizetype probe position checks where pos + size would overflow or a negative
// position would wrap around.
constexpr qsizetype kMax = std::numeric_limits<qsizetype>::max();
constexpr qsizetype kMin = std::numeric_limits<qsizetype>::min();

struct Case
{
    const char *what;
    Read read;
    qsizetype pos;
    // The expected result, which is 0 for every case that reads outside the block.
    quint64 value;
    // Whether Ok() should still be true after this single read.
    bool ok;
};

} // namespace

TEST(ByteReaderTest, ReadsInsideGiveTheNumberAndReadsOutsideGiveZero)
{
    const Case cases[] = {
        // Inside the block.
        {"first byte", Read::U8, 0, 0x01, true},
        {"byte with the high bit", Read::U8, 4, 0x89, true},
        {"LE 16", Read::LeU16, 1, 0x4523, true},
        {"LE 32 at the start", Read::LeU32, 0, 0x67452301, true},
        {"LE 64 at the start", Read::LeU64, 0, 0xEFCDAB8967452301ull, true},
        {"BE 16", Read::BeU16, 3, 0x6789, true},
        {"BE 24", Read::BeU24, 1, 0x234567, true},
        {"BE 32 at the start", Read::BeU32, 0, 0x01234567, true},
        {"synchsafe", Read::Synchsafe32, 0, 0x28E2E7, true},
        {"synchsafe ignores high bits", Read::Synchsafe32, 5, 0x57377F7, true},
        // Ending on the last byte.
        {"last byte", Read::U8, 8, 0xF7, true},
        {"LE 16 to the end", Read::LeU16, 7, 0xF7EF, true},
        {"LE 32 to the end", Read::LeU32, 5, 0xF7EFCDAB, true},
        {"LE 64 to the end", Read::LeU64, 1, 0xF7EFCDAB89674523ull, true},
        {"BE 16 to the end", Read::BeU16, 7, 0xEFF7, true},
        {"BE 24 to the end", Read::BeU24, 6, 0xCDEFF7, true},
        {"BE 32 to the end", Read::BeU32, 5, 0xABCDEFF7, true},
        // Straddling the end.
        {"LE 16 one byte short", Read::LeU16, 8, 0, false},
        {"LE 32 one byte short", Read::LeU32, 6, 0, false},
        {"LE 64 one byte short", Read::LeU64, 2, 0, false},
        {"BE 24 one byte short", Read::BeU24, 7, 0, false},
        {"BE 32 three bytes short", Read::BeU32, 8, 0, false},
        {"synchsafe one byte short", Read::Synchsafe32, 6, 0, false},
        // Past the end.
        {"byte just past the end", Read::U8, 9, 0, false},
        {"LE 32 past the end", Read::LeU32, 9, 0, false},
        {"far past the end", Read::BeU32, 1000, 0, false},
        {"position where pos + size overflows", Read::LeU64, kMax - 3, 0, false},
        {"largest position", Read::U8, kMax, 0, false},
        // Before the start.
        {"byte before the start", Read::U8, -1, 0, false},
        {"LE 32 straddling the start", Read::LeU32, -2, 0, false},
        {"BE 16 straddling the start", Read::BeU16, -1, 0, false},
        {"smallest position", Read::BeU32, kMin, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh reader for each case, so a failure noted by one case cannot leak into the Ok()
        // of the next.
        ByteReader in(kBlock);
        EXPECT_EQ(Do(in, c.read, c.pos), c.value);
        EXPECT_EQ(in.Ok(), c.ok);
    }
}

TEST(ByteReaderTest, HasTellsWhetherARangeLiesInside)
{
    const struct
    {
        // Inside means both values are non-negative and pos + count is at most 9. An empty range
        // at the end, {9, 0}, still counts as inside.
        qsizetype pos, count;
        bool inside;
    } cases[] = {
        {0, 9, true},   {9, 0, true},     {8, 1, true},     {0, 0, true},
        {0, 10, false}, {9, 1, false},    {-1, 1, false},   {-1, 0, false},
        {1, -1, false}, {kMax, 1, false}, {1, kMax, false}, {kMin, 4, false},
    };
    const ByteReader in(kBlock);
    for (const auto &c : cases)
        EXPECT_EQ(in.Has(c.pos, c.count), c.inside) << c.pos << " + " << c.count;
    EXPECT_EQ(in.Size(), 9);
}

TEST(ByteReaderTest, AnEmptyBlockGivesZeroForEveryRead)
{
    for (Read read : {Read::U8, Read::LeU16, Read::LeU32, Read::LeU64, Read::BeU16, Read::BeU24,
                      Read::BeU32, Read::Synchsafe32}) {
        // Braces rather than parentheses here, because ByteReader in(QByteArray()) would declare a
        // function instead of an object.
        ByteReader in {QByteArray()};
        EXPECT_EQ(Do(in, read, 0), 0u);
        EXPECT_FALSE(in.Ok());
    }
}

TEST(ByteReaderTest, AFailedReadStaysNotedWhileLaterReadsStillWork)
{
    ByteReader in(kBlock);
    // A LeU32 at 7 needs bytes 7 to 10, but only 7 and 8 exist, so the read gives 0 and marks the
    // reader as failed.
    EXPECT_EQ(in.LeU32(7), 0u);
    // The next read lies inside the block and still returns its real value.
    EXPECT_EQ(in.BeU16(0), 0x0123);
    // The earlier failure is not cleared by the later successful read.
    EXPECT_FALSE(in.Ok());
}

TEST(ByteReaderTest, ReadsFromATemporaryBlockStayValid)
{
    // The reader keeps the bytes alive; a reader over a view of the
    // temporary would read freed memory here.
    ByteReader in(QByteArray::fromHex("11223344"));
    // The temporary QByteArray has already been destroyed at this point, so this read only works
    // if the reader holds its own reference to the bytes.
    EXPECT_EQ(in.BeU32(0), 0x11223344u);
    EXPECT_TRUE(in.Ok());
}
