#include "COggDecoder.h"
#include "CStream.h"
#include "CWvDecoder.h"
#include "Fixtures.h"

#include <QFile>
#include <QtEndian>
#include <QRegularExpression>
#include <gtest/gtest.h>

using tonvik::COggDecoder;
using tonvik::CWvDecoder;

namespace {

class DecoderFileTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        fixtures::PreloadEveryFile(GetParam());
        m_dir = fixtures::ScratchDir("ogg_wv");
    }
    void TearDown() override { fixtures::PreloadEveryFile(false); }

    QString Write(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir + "/" + name;
        fixtures::WriteAll(path, data);
        return path;
    }

    QString m_dir;
};

using COggDecoderTest = DecoderFileTest;
using CWvDecoderTest = DecoderFileTest;

TEST_P(COggDecoderTest, SoundFilePassesAndCoversItsSamples)
{
    COggDecoder prototype;
    const auto outcome = fixtures::Check(prototype, fixtures::Ogg(3));
    ASSERT_TRUE(outcome.opened);
    EXPECT_EQ(outcome.result, 0) << outcome.text.toStdString();
    EXPECT_EQ(outcome.length, 3u * 44100u);
    EXPECT_EQ(outcome.covered, outcome.length);
}

TEST_P(COggDecoderTest, DamageAndMissingEnd)
{
    const QByteArray ogg = fixtures::ReadAll(fixtures::Ogg(3));
    const qsizetype lastPage = ogg.lastIndexOf("OggS");
    ASSERT_GT(lastPage, ogg.size() / 2);
    // A byte of the page before the last one.
    QByteArray flipped = ogg;
    const qsizetype at = ogg.lastIndexOf("OggS", lastPage - 1) + 100;
    flipped[at] = char(flipped[at] ^ 0x21);

    COggDecoder prototype;
    const auto cut = fixtures::Check(prototype, Write("cut.ogg", ogg.left(lastPage)));
    ASSERT_TRUE(cut.opened);
    EXPECT_LT(cut.result, 0);
    EXPECT_EQ(cut.text, QStringLiteral("TRUNCATED"));

    const auto hole = fixtures::Check(prototype, Write("flipped.ogg", flipped));
    ASSERT_TRUE(hole.opened);
    EXPECT_LT(hole.result, 0);
    EXPECT_TRUE(QRegularExpression(R"(^OV_HOLE @ 0m 0[12]s$)").match(hole.text).hasMatch())
        << hole.text.toStdString();

    // Damage in the first audio page: the library starts its count after it
    // and would decode the rest as if nothing were missing.
    QByteArray firstAudio = ogg;
    const qsizetype second = ogg.indexOf("OggS", ogg.indexOf("OggS", 1) + 1);
    firstAudio[second + 200] = char(firstAudio[second + 200] ^ 0x21);
    const auto early = fixtures::Check(prototype, Write("early.ogg", firstAudio));
    EXPECT_LT(early.result, 0);
    EXPECT_EQ(early.text, QStringLiteral("OV_HOLE @ 0m 00s"));

    // Bytes before the first page: the library seeks past them without a word.
    const auto junk = fixtures::Check(prototype, Write("junk.ogg", "JUNK" + ogg));
    ASSERT_TRUE(junk.opened);
    EXPECT_LT(junk.result, 0);
    EXPECT_EQ(junk.text, QStringLiteral("OV_HOLE @ 0m 00s"));

    // A tag appended after the last page is no damage.
    const auto tagged = fixtures::Check(prototype,
                                        Write("tagged.ogg", ogg + "TAG" + QByteArray(125, ' ')));
    EXPECT_EQ(tagged.result, 0) << tagged.text.toStdString();

    EXPECT_FALSE(prototype.Open(Write("noise.ogg", QByteArray(5000, 'x'))));
}

TEST_P(CWvDecoderTest, LosslessAndHybridFilesPass)
{
    CWvDecoder prototype;
    const auto lossless = fixtures::Check(prototype, fixtures::WavPack(3, false));
    ASSERT_TRUE(lossless.opened);
    EXPECT_EQ(lossless.result, 0) << lossless.text.toStdString();
    EXPECT_EQ(lossless.length, 3u * 44100u);
    EXPECT_EQ(lossless.covered, lossless.length);

    // The correction file beside the hybrid file is opened with it.
    const QString hybrid = fixtures::WavPack(3, true);
    ASSERT_TRUE(QFile::exists(hybrid + "c"));
    auto withCorrection = prototype.Open(hybrid);
    ASSERT_TRUE(withCorrection);
    EXPECT_TRUE(static_cast<CWvDecoder &>(*withCorrection).HasCorrection());
    EXPECT_EQ(fixtures::Check(prototype, hybrid).result, 0);

    const QString alone = fixtures::CopyTo(hybrid, m_dir, "alone.wv");
    auto withoutCorrection = prototype.Open(alone);
    ASSERT_TRUE(withoutCorrection);
    EXPECT_FALSE(static_cast<CWvDecoder &>(*withoutCorrection).HasCorrection());
    EXPECT_EQ(fixtures::Check(prototype, alone).result, 0);
}

TEST_P(CWvDecoderTest, StoredSignatureMatchesForEverySampleWidth)
{
    // 8-bit samples are hashed unsigned, wider ones little-endian in their own width.
    CWvDecoder prototype;
    for (const char *codec : {"pcm_u8", "pcm_s24le", "pcm_s32le"}) {
        const auto outcome = fixtures::Check(prototype, fixtures::WavPackBits(codec));
        ASSERT_TRUE(outcome.opened) << codec;
        EXPECT_EQ(outcome.result, 0) << codec << ": " << outcome.text.toStdString();
        EXPECT_EQ(outcome.covered, 44100u) << codec;
    }
}

TEST_P(CWvDecoderTest, DamageIsCountedInBlocksAndSamples)
{
    const QByteArray wv = fixtures::ReadAll(fixtures::WavPack(3, false));
    // The encoder closes the file with a block of no samples that holds the MD5.
    const qsizetype md5Block = wv.lastIndexOf("wvpk");
    const qsizetype lastBlock = wv.lastIndexOf("wvpk", md5Block - 1);
    ASSERT_GT(lastBlock, 0);
    QByteArray md5 = wv;
    md5[md5Block + 32 + 2 + 5] = char(md5[md5Block + 32 + 2 + 5] ^ 0x01);
    QByteArray flipped = wv;
    flipped[wv.size() / 2] = char(flipped[wv.size() / 2] ^ 0x21);

    CWvDecoder prototype;
    const auto bad = fixtures::Check(prototype, Write("flipped.wv", flipped));
    ASSERT_TRUE(bad.opened);
    EXPECT_EQ(bad.text, QStringLiteral("1 BAD BLOCK"));
    EXPECT_LT(bad.result, 0);

    const auto cut = fixtures::Check(prototype, Write("cut.wv", wv.left(lastBlock)));
    ASSERT_TRUE(cut.opened);
    EXPECT_LT(cut.result, 0);
    EXPECT_TRUE(QRegularExpression(R"(^\d+ MISSING SAMPLES$)").match(cut.text).hasMatch())
        << cut.text.toStdString();
    EXPECT_EQ(cut.text, QStringLiteral("%1 MISSING SAMPLES").arg(cut.length - cut.covered));

    const auto mismatch = fixtures::Check(prototype, Write("md5.wv", md5));
    EXPECT_LT(mismatch.result, 0);
    EXPECT_EQ(mismatch.text, QStringLiteral("MD5 MISMATCH"));

    EXPECT_FALSE(prototype.Open(Write("noise.wv", QByteArray(5000, 'x'))));
}

// The library starts at the first block it can read and counts from there,
// so a file whose first block lost its id looked whole, only shorter, and
// without a stored MD5 nothing noticed. What lies before the first block is
// missing at the start; bytes before a whole first block lose nothing.
TEST_P(CWvDecoderTest, SamplesBeforeTheFirstReadableBlockAreMissingAtTheStart)
{
    CWvDecoder prototype;
    for (const bool md5 : {true, false}) {
        const QByteArray wv = fixtures::ReadAll(fixtures::WavPack(3, false, md5));
        ASSERT_TRUE(wv.startsWith("wvpk"));
        const qsizetype second = wv.indexOf("wvpk", 4);
        ASSERT_GT(second, 0);
        // The second block's header gives the index of its first sample.
        const auto secondIndex = qFromLittleEndian<quint32>(wv.constData() + second + 16);
        ASSERT_GT(secondIndex, 0u);
        QByteArray broken = wv;
        broken[3] = 'X';

        const auto lost = fixtures::Check(prototype, Write("broken.wv", broken));
        ASSERT_TRUE(lost.opened) << "md5 " << md5;
        EXPECT_LT(lost.result, 0) << "md5 " << md5;
        EXPECT_EQ(lost.text, QStringLiteral("%1 MISSING SAMPLES @ 0m 00s").arg(secondIndex))
            << "md5 " << md5;

        const auto prefixed = fixtures::Check(prototype,
                                              Write("prefixed.wv", QByteArray(100, 'x') + wv));
        ASSERT_TRUE(prefixed.opened) << "md5 " << md5;
        EXPECT_EQ(prefixed.result, 0) << "md5 " << md5 << " " << prefixed.text.toStdString();
        EXPECT_EQ(prefixed.covered, 3u * 44100u);
    }
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, COggDecoderTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Preloaded" : "FromFile"; });
INSTANTIATE_TEST_SUITE_P(FileAndMemory, CWvDecoderTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Preloaded" : "FromFile"; });

} // namespace
