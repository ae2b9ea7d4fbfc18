/*
 * Tests the APE decoder on an external fixture file, once reading from disk and once with every
 * file preloaded into memory. A default prototype opens the 3.99 file in MD5 mode, where any
 * flipped byte in the frame data, seek table or header, or a cut tail, ends as "MD5 MISMATCH". A
 * second test builds a file with an 80000-byte seek table and its own digest. A prototype built
 * with true decodes frames and reports checksum, input and read errors. The 3.96 file has no MD5
 * mode and is checked by decoding. Each damaged variant is written to a scratch folder and run
 * through fixtures::Check.
 */
#include "CApeDecoder.h"
#include "support/PeerFixtures.h"
#include "CStream.h"
#include "Fixtures.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <gtest/gtest.h>

using tonvik::ApeInfo;
using tonvik::CApeDecoder;

namespace {

// Both paths point into the external fixture set, so SetUp skips every test when that set is
// absent.
const QString kApe399 = cq::test::PeerFixture(QStringLiteral("taglib/mac-399.ape"));
const QString kApe396 = cq::test::PeerFixture(QStringLiteral("taglib/mac-396.ape"));

// mac-399.ape: descriptor 52, header 24, seek table 29128 bytes, then the frame data.
constexpr int kFrameData = 52 + 24 + 29128;

// The bool parameter turns preloading on for the whole test; the suite is instantiated with false
// and true at the end of the file.
class CApeDecoderTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        CQ_SKIP_WITHOUT_PEER_FIXTURES();
        // TearDown sets preloading back to false, so later suites without the parameter start from
        // disk reads.
        fixtures::PreloadEveryFile(GetParam());
        m_dir = fixtures::ScratchDir("ape");
        m_ape = fixtures::ReadAll(kApe399);
        // Pins the layout the byte offsets rely on: kFrameData is 52 + 24 + 29128 = 29204, and
        // 56008 bytes of frame data make 85212 in all.
        ASSERT_EQ(m_ape.size(), kFrameData + 56008);
    }
    void TearDown() override { fixtures::PreloadEveryFile(false); }

    QString Write(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir + "/" + name;
        fixtures::WriteAll(path, data);
        return path;
    }
    // The array is taken by value, so m_ape stays intact. XOR with 0x01 changes only the lowest
    // bit of the byte at `at`, which must lie inside the data.
    static QByteArray Flip(QByteArray data, qsizetype at)
    {
        data[at] = char(data[at] ^ 0x01);
        return data;
    }

    // Each test writes its variants here; reusing "damaged.ape" inside a loop overwrites the
    // previous case.
    QString m_dir;
    QByteArray m_ape;
};

TEST_P(CApeDecoderTest, Version399IsCheckedByItsMd5)
{
    CApeDecoder prototype;
    auto decoder = prototype.Open(kApe399);
    ASSERT_TRUE(decoder);
    // The cast relies on Open of a CApeDecoder returning a CApeDecoder.
    EXPECT_TRUE(static_cast<CApeDecoder &>(*decoder).Md5Mode());

    const auto sound = fixtures::Check(prototype, kApe399);
    EXPECT_EQ(sound.result, 0) << sound.text.toStdString();
    EXPECT_EQ(sound.length, 56008u);
    EXPECT_EQ(sound.covered, 56008u);

    // An ID3v2 tag in front moves everything; the sum still holds.
    QByteArray tagged = QByteArray("ID3\x03\x00\x00\x00\x00\x00\x10", 10) + QByteArray(16, '\0')
        + m_ape;
    // Prepending 26 bytes shifts every descriptor offset, and the file must still open and pass.
    EXPECT_EQ(fixtures::Check(prototype, Write("tagged.ape", tagged)).result, 0);

    // Every damaged region lies inside what the digest covers: frame data, the last byte, the seek
    // table at byte 100 of the table, and byte 3 of the header. The last case drops 1000 bytes
    // from the end.
    struct Case
    {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"frame data", Flip(m_ape, kFrameData + 30000)},
        {"last frame byte", Flip(m_ape, m_ape.size() - 1)},
        {"seek table", Flip(m_ape, 52 + 24 + 100)},
        {"header", Flip(m_ape, 52 + 3)},
        {"cut", m_ape.left(m_ape.size() - 1000)},
    };
    for (const Case &c : cases) {
        const auto outcome = fixtures::Check(prototype, Write("damaged.ape", c.data));
        // The damage must not stop Open. It has to surface as a failed check with the MD5 text.
        ASSERT_TRUE(outcome.opened) << c.name;
        EXPECT_LT(outcome.result, 0) << c.name;
        EXPECT_EQ(outcome.text, QStringLiteral("MD5 MISMATCH")) << c.name;
    }
}

// The rebuilt file keeps the 3.99 descriptor, header and frames but replaces the seek table with
// an 80000-byte one.
TEST_P(CApeDecoderTest, LargeSeekTableIsHashedInPieces)
{
    // A file of 3.99 layout whose header and seek table pass 64 KiB.
    const int seekTable = 80000;
    const QByteArray header = m_ape.mid(52, 24);
    const QByteArray frames = m_ape.mid(kFrameData);
    QByteArray table(seekTable, '\0');
    // Multiplying by 31 fills the table with varied, mostly non-zero bytes, so a flipped bit at
    // any offset changes the digest.
    for (int i = 0; i < seekTable; ++i)
        table[i] = char(i * 31);
    // The digest is built over frame data, then header, then seek table. The file passes only if
    // the decoder sums the same bytes in this order.
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(frames);
    md5.addData(header);
    md5.addData(table);
    QByteArray descriptor = m_ape.left(52);
    const uint32_t bytes = seekTable;
    // Stores 80000 little-endian in descriptor bytes 16 to 19 as the seek-table size.
    for (int i = 0; i < 4; ++i)
        descriptor[16 + i] = char((bytes >> (8 * i)) & 0xff);
    // Puts the 16-byte digest at descriptor offset 36, where the check reads the stored sum.
    descriptor.replace(36, 16, md5.result());

    CApeDecoder prototype;
    const QByteArray file = descriptor + header + table + frames;
    const auto outcome = fixtures::Check(prototype, Write("bigtable.ape", file));
    EXPECT_EQ(outcome.result, 0) << outcome.text.toStdString();
    // The table spans bytes 76 to 80075, so byte 76 + 70000 lies 70000 bytes into it, past the
    // first 65536. This catches a piece beyond the first being skipped.
    const auto damaged = fixtures::Check(prototype, Write("bigtable2.ape", Flip(file, 76 + 70000)));
    EXPECT_EQ(damaged.text, QStringLiteral("MD5 MISMATCH"));
}

TEST_P(CApeDecoderTest, DecodingChecksFrameCrcs)
{
    // The decoding path of files before 3.98, here run on the 3.99 file.
    CApeDecoder prototype(true);
    // The true passed to the prototype forces frame decoding even though the 3.99 file carries a
    // digest.
    const auto sound = fixtures::Check(prototype, kApe399);
    ASSERT_TRUE(sound.opened);
    EXPECT_EQ(sound.result, 0) << sound.text.toStdString();
    // Here length counts blocks. The first two frames hold 2 x 73728 = 147456 blocks, leaving
    // 156556 - 147456 = 9100 in the last.
    EXPECT_EQ(sound.length, 156556u); // blocks
    EXPECT_EQ(sound.covered, sound.length);

    struct Case
    {
        const char *name;
        QByteArray data;
        const char *text;
    } cases[] = {
        // The last of its three frames starts at 2 x 73728 blocks, 3.34 s.
        {"end of the last frame", Flip(m_ape, m_ape.size() - 18), "INVALID CHECKSUM @ 0m 03s"},
        {"frame data", Flip(m_ape, kFrameData + 100), "INVALID INPUT FILE"},
        {"cut", m_ape.left(m_ape.size() - 20000), "I/O READ ERROR"},
    };
    // Each failure text comes from a different stage. A flip 18 bytes from the end fails the last
    // frame's checksum, reported at that frame's start. A flip 100 bytes into the frame data
    // breaks decoding. Cutting 20000 bytes ends in a read error.
    for (const Case &c : cases) {
        const auto outcome = fixtures::Check(prototype, Write("damaged.ape", c.data));
        ASSERT_TRUE(outcome.opened) << c.name;
        EXPECT_LT(outcome.result, 0) << c.name;
        EXPECT_EQ(outcome.text, QString::fromLatin1(c.text)) << c.name;
    }
}

TEST_P(CApeDecoderTest, OlderVersionIsDecoded)
{
    // mac-396.ape: 3.68 s of silence in one frame of 24 bytes.
    CApeDecoder prototype;
    auto decoder = prototype.Open(kApe396);
    ASSERT_TRUE(decoder);
    // Without a descriptor there is no stored sum, so the 3.96 file is decoded, and both length
    // and covered count 162496 blocks.
    EXPECT_FALSE(static_cast<CApeDecoder &>(*decoder).Md5Mode());
    EXPECT_EQ(decoder->GetLength(), 162496u);
    const auto outcome = fixtures::Check(prototype, kApe396);
    EXPECT_EQ(outcome.result, 0) << outcome.text.toStdString();
    EXPECT_EQ(outcome.covered, 162496u);

    const QByteArray old = fixtures::ReadAll(kApe396);
    const auto cut = fixtures::Check(prototype, Write("cut396.ape", old.left(old.size() - 10)));
    // Without a descriptor the file does not tell its length: the short
    // frame is bad data to the decoder.
    EXPECT_LT(cut.result, 0);
    EXPECT_EQ(cut.text, QStringLiteral("INVALID INPUT FILE"));

    // 3000 bytes of 'x' are not recognised, and Open returns no decoder.
    EXPECT_FALSE(prototype.Open(Write("noise.ape", QByteArray(3000, 'x'))));
}

// The lambda names the two instances "FromFile" and "Preloaded".
INSTANTIATE_TEST_SUITE_P(FileAndMemory, CApeDecoderTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Preloaded" : "FromFile"; });

} // namespace
