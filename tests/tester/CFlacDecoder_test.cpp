/*
 * Tests the FLAC decoder on a generated three-second file, once from disk and once preloaded. A
 * clean file passes and covers every sample. Cutting the file, flipping a byte mid-stream,
 * altering the stored MD5, zeroing the declared total, and feeding noise must each fail with the
 * matching text. Damage is placed at fixed offsets inside STREAMINFO, counted from its start right
 * after the four-byte marker and four-byte block header.
 */
#include "CFlacDecoder.h"
#include "CStream.h"
#include "Fixtures.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using tonvik::CFlacDecoder;
using tonvik::CStream;

namespace {

// STREAMINFO follows "fLaC" and its 4-byte block header.
constexpr int kStreamInfo = 8;
// File offset 21 holds the top four bits of the 36-bit sample total in its low nibble, and the
// next four bytes hold the rest.
constexpr int kTotalSamples = kStreamInfo + 13; // low 4 bits, then 4 bytes
// File offset 26 starts the 16-byte MD5 of the decoded audio stored in STREAMINFO.
constexpr int kMd5 = kStreamInfo + 18;

class CFlacDecoderTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        fixtures::PreloadEveryFile(GetParam());
        m_dir = fixtures::ScratchDir(QStringLiteral("flac"));
        m_sound = fixtures::Flac(3);
        m_bytes = fixtures::ReadAll(m_sound);
    }
    void TearDown() override { fixtures::PreloadEveryFile(false); }

    QString Variant(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir + QLatin1Char('/') + name;
        fixtures::WriteAll(path, data);
        return path;
    }

    CFlacDecoder m_prototype;
    QString m_dir;
    QString m_sound;
    QByteArray m_bytes;
};

TEST_P(CFlacDecoderTest, SoundFilePassesAndCoversItsLength)
{
    const auto outcome = fixtures::Check(m_prototype, m_sound);
    ASSERT_TRUE(outcome.opened);
    EXPECT_EQ(outcome.result, 0) << outcome.text.toStdString();
    EXPECT_EQ(outcome.length, 3u * 44100u);
    EXPECT_EQ(outcome.covered, outcome.length);
}

// Half the bytes is about 1.5 s of audio, so the failure is reported at 0m 01s, under whichever of
// the four names the library reaches first.
TEST_P(CFlacDecoderTest, FileCutInTheMiddleIsTruncated)
{
    const auto outcome = fixtures::Check(m_prototype,
                                         Variant("cut.flac", m_bytes.left(m_bytes.size() / 2)));
    ASSERT_TRUE(outcome.opened);
    EXPECT_LT(outcome.result, 0);
    // The half-read frame may be reported by the library first.
    EXPECT_TRUE(
        QRegularExpression(R"(^(TRUNCATED|LOST_SYNC|BAD_HEADER|FRAME_CRC_MISMATCH) @ 0m 01s$)")
            .match(outcome.text)
            .hasMatch())
        << outcome.text.toStdString();
}

TEST_P(CFlacDecoderTest, DamagedFrameReportsTheLibraryErrorWithItsPosition)
{
    QByteArray damaged = m_bytes;
    // XOR with 0x5a changes four bits of the byte two thirds in. Since byte position only roughly
    // tracks time, either 0m 01s or 0m 02s is accepted.
    const int at = damaged.size() * 2 / 3;
    damaged[at] = char(damaged[at] ^ 0x5a);
    const auto outcome = fixtures::Check(m_prototype, Variant("flipped.flac", damaged));
    EXPECT_LT(outcome.result, 0);
    EXPECT_TRUE(QRegularExpression(R"(^(FRAME_CRC_MISMATCH|BAD_HEADER|LOST_SYNC) @ 0m 0[12]s$)")
                    .match(outcome.text)
                    .hasMatch())
        << outcome.text.toStdString();
    // Decoding stops at the damage, so fewer samples than the total are covered.
    EXPECT_LT(outcome.covered, outcome.length);
}

TEST_P(CFlacDecoderTest, StoredSignatureThatDiffersIsAnMd5Mismatch)
{
    QByteArray damaged = m_bytes;
    // Only the stored sum changes, so every frame decodes (covered equals length) and only the
    // final comparison fails.
    damaged[kMd5 + 3] = char(damaged[kMd5 + 3] ^ 0x01);
    const auto outcome = fixtures::Check(m_prototype, Variant("md5.flac", damaged));
    EXPECT_LT(outcome.result, 0);
    EXPECT_EQ(outcome.text, QStringLiteral("MD5_MISMATCH"));
    EXPECT_EQ(outcome.covered, outcome.length);
}

TEST_P(CFlacDecoderTest, UnknownTotalGivesExtraSamples)
{
    QByteArray unknown = m_bytes;
    // Clearing the low nibble and the four bytes after it makes the declared total 0. Every
    // decoded sample is then beyond it, which gives "EXTRA SAMPLES".
    unknown[kTotalSamples] = char(unknown[kTotalSamples] & 0xf0);
    for (int i = 1; i <= 4; ++i)
        unknown[kTotalSamples + i] = 0;
    const auto outcome = fixtures::Check(m_prototype, Variant("total0.flac", unknown));
    EXPECT_EQ(outcome.length, 0u);
    EXPECT_LT(outcome.result, 0);
    EXPECT_EQ(outcome.text, QStringLiteral("EXTRA SAMPLES"));
}

TEST_P(CFlacDecoderTest, NotFlacAtAllFails)
{
    QByteArray noise;
    // The bytes follow (i * 7919) >> 3 and are not a FLAC stream. Either Open failing or the check
    // failing satisfies the test.
    for (int i = 0; i < 20000; ++i)
        noise.append(char((i * 7919) >> 3));
    const auto outcome = fixtures::Check(m_prototype, Variant("noise.flac", noise));
    EXPECT_FALSE(outcome.opened && outcome.result >= 0);
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, CFlacDecoderTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Preloaded" : "FromFile"; });

// Open on a missing path returns nullptr rather than a decoder that fails later.
TEST(CFlacDecoderOpenTest, MissingFileHasNoInstance)
{
    CFlacDecoder prototype;
    EXPECT_EQ(prototype.Open(QStringLiteral("/nonexistent/dir/x.flac")), nullptr);
    EXPECT_EQ(prototype.GetExtensions(), (QStringList {"flac", "fla"}));
}

} // namespace
