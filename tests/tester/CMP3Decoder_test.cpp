#include "CMP3Decoder.h"
#include "support/PeerFixtures.h"
#include "CStream.h"
#include "Fixtures.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

using tonvik::CMP3Decoder;

namespace {

QByteArray Id3v1()
{
    QByteArray tag("TAG");
    tag.append(QByteArray("Title").leftJustified(30, '\0'));
    tag.append(QByteArray(125 - 30, '\0'));
    return tag;
}

QByteArray SyncSafe(int size)
{
    QByteArray out;
    for (int shift = 21; shift >= 0; shift -= 7)
        out.append(char((size >> shift) & 0x7f));
    return out;
}

// An ID3v2 header with `size` bytes of padding behind it.
QByteArray Id3v2(int version, char flags, int size)
{
    QByteArray tag("ID3");
    tag.append(char(version)).append('\0').append(flags).append(SyncSafe(size));
    tag.append(QByteArray(size, '\0'));
    return tag;
}

QByteArray Le32(uint32_t v)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
    return out;
}

// An APEv2 tag with one item; with a header when asked. `sizeField`
// overrides the size stored in the footer.
QByteArray ApeTag(bool withHeader, int sizeField = -1)
{
    QByteArray item = Le32(5) + Le32(0) + QByteArray("Title") + '\0' + QByteArray("Hello");
    const uint32_t size = sizeField >= 0 ? uint32_t(sizeField) : uint32_t(item.size() + 32);
    auto block = [&](bool isHeader) {
        uint32_t flags = withHeader ? 0x80000000u : 0;
        if (isHeader)
            flags |= 0x20000000u;
        return QByteArray("APETAGEX") + Le32(2000) + Le32(size) + Le32(1) + Le32(flags)
            + QByteArray(8, '\0');
    };
    return (withHeader ? block(true) : QByteArray()) + item + block(false);
}

QByteArray Lyrics3v2(const QByteArray &sizeDigits)
{
    const QByteArray body = QByteArray("LYRICSBEGIN") + "IND00003110";
    const QByteArray digits = sizeDigits.isEmpty()
        ? QByteArray::number(body.size()).rightJustified(6, '0')
        : sizeDigits;
    return body + digits + "LYRICS200";
}

QByteArray Lyrics3v1(bool withBegin)
{
    return (withBegin ? QByteArray("LYRICSBEGIN") : QByteArray("LYRICSBEGUN")) + "some words"
        + "LYRICSEND";
}

// Offsets of the frames of a clean stream.
std::vector<int> Frames(const QByteArray &data, int start = 0)
{
    std::vector<int> offsets;
    for (int at = start; at + 4 <= data.size();) {
        const auto *p = reinterpret_cast<const uint8_t *>(data.constData() + at);
        CMP3Decoder::Header h;
        const int length = CMP3Decoder::ParseHeader(
            uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3], h);
        if (length <= 0)
            break;
        offsets.push_back(at);
        at += length;
    }
    return offsets;
}

// Clears the protection bit of every frame: the two bytes after each header
// are then taken for a CRC.
QByteArray ClaimCrc(QByteArray data)
{
    for (int at : Frames(data))
        data[at + 1] = char(data[at + 1] & 0xfe);
    return data;
}

class CMP3DecoderTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        fixtures::PreloadEveryFile(GetParam());
        m_dir = fixtures::ScratchDir("mp3");
        m_mp3 = fixtures::ReadAll(fixtures::Mp3(3, false));
        m_mp3crc = fixtures::ReadAll(fixtures::Mp3(3, true));
        m_mp2 = fixtures::ReadAll(fixtures::Mp2(3));
    }
    void TearDown() override { fixtures::PreloadEveryFile(false); }

    fixtures::Outcome Check(const QByteArray &data, const char *name = "t.mp3")
    {
        const QString path = m_dir + "/" + name;
        fixtures::WriteAll(path, data);
        return fixtures::Check(m_prototype, path);
    }

    CMP3Decoder m_prototype;
    QString m_dir;
    QByteArray m_mp3, m_mp3crc, m_mp2;
};

TEST_P(CMP3DecoderTest, CleanStreamsWithTheirTagsPass)
{
    struct Case
    {
        const char *name;
        QByteArray data;
        int start;     // where the audio begins
        qsizetype end; // where it ends
    } cases[] = {
        {"plain", m_mp3, 0, m_mp3.size()},
        {"id3v1", m_mp3 + Id3v1(), 0, m_mp3.size()},
        {"id3v23", Id3v2(3, 0, 300) + m_mp3 + Id3v1(), 310, 310 + m_mp3.size()},
        {"id3v24 footer",
         Id3v2(4, 0x10, 300) + QByteArray("3DI\x04\x00\x10", 6) + SyncSafe(300) + m_mp3, 320,
         320 + m_mp3.size()},
        {"ape with header before id3v1", m_mp3 + ApeTag(true) + Id3v1(), 0, m_mp3.size()},
        {"ape without header", m_mp3 + ApeTag(false), 0, m_mp3.size()},
        {"lyrics3v2 before id3v1", m_mp3 + Lyrics3v2("") + Id3v1(), 0, m_mp3.size()},
        {"lyrics3v1 before id3v1", m_mp3 + Lyrics3v1(true) + Id3v1(), 0, m_mp3.size()},
        {"lyrics3v2 before ape", m_mp3 + Lyrics3v2("") + ApeTag(true) + Id3v1(), 0, m_mp3.size()},
        {"crc layer III", m_mp3crc + Id3v1(), 0, m_mp3crc.size()},
        {"layer II", m_mp2, 0, m_mp2.size()},
        {"layer II claiming crc", ClaimCrc(m_mp2), 0, m_mp2.size()},
    };
    for (const Case &c : cases) {
        const auto outcome = Check(c.data);
        ASSERT_TRUE(outcome.opened) << c.name;
        EXPECT_EQ(outcome.result, 0) << c.name << ": " << outcome.text.toStdString();
        EXPECT_EQ(outcome.length, uint64_t(c.end)) << c.name;
        // Every frame but the last, whose step reports the pass.
        EXPECT_LT(outcome.covered, uint64_t(c.end - c.start)) << c.name;
        EXPECT_GT(outcome.covered + 1441, uint64_t(c.end - c.start)) << c.name;
    }
}

TEST_P(CMP3DecoderTest, DamageIsReportedWithItsText)
{
    const std::vector<int> frames = Frames(m_mp3);
    const std::vector<int> crcFrames = Frames(m_mp3crc);
    ASSERT_GT(frames.size(), 100u);
    const int middle = frames[frames.size() / 2]; // about 1.5 s in

    QByteArray oneByteLess = m_mp3;
    oneByteLess.remove(middle + 100, 1);
    QByteArray sideInfo = m_mp3crc;
    sideInfo[crcFrames[60] + 7] = char(sideInfo[crcFrames[60] + 7] ^ 0x10); // 60 frames: 1.56 s
    QByteArray layer2Damage = ClaimCrc(m_mp2);
    layer2Damage[Frames(m_mp2)[40] + 7] = char(layer2Damage[Frames(m_mp2)[40] + 7] ^ 0x10);
    QByteArray badSizeByte = Id3v2(3, 0, 300) + m_mp3;
    badSizeByte[8] = char(0x80);
    QByteArray noise;
    uint32_t seed = 12345;
    for (int i = 0; i < 1000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise.append(char(seed >> 16));
    }

    struct Case
    {
        const char *name;
        QByteArray data;
        const char *text; // a pattern
    } cases[] = {
        {"one byte removed", oneByteLess + Id3v1(), R"(LOST SYNC @ 0m 0[12]s)"},
        {"bad ID3v2 size byte", badSizeByte, "BAD ID3v2 TAG"},
        {"v2.4 footer taken as v2.3",
         Id3v2(3, 0x10, 300) + QByteArray("3DI\x04\x00\x10", 6) + SyncSafe(300) + m_mp3,
         "BAD ID3v2 TAG"},
        {"junk before the first frame", QByteArray(700, '\0') + m_mp3, "BAD STARTING SYNC"},
        {"more junk than the search budget", QByteArray(70000, '\0') + m_mp3,
         "UNRECOGNISED FORMAT"},
        {"random bytes", noise, "UNRECOGNISED FORMAT"},
        {"lyrics3v2 size 000000", m_mp3 + Lyrics3v2("000000") + Id3v1(), "BAD LYRICS3v2 TAG"},
        {"lyrics3v1 without its begin", m_mp3 + Lyrics3v1(false) + Id3v1(), "BAD LYRICS3v1 TAG"},
        {"ape size below 32", m_mp3 + ApeTag(false, 16) + Id3v1(), "BAD APE TAG"},
        {"crc of altered side information", sideInfo, R"(CRC ERROR @ 0m 01s)"},
        {"layer III claiming crc it lacks", ClaimCrc(m_mp3), R"(CRC ERROR @ 0m 00s)"},
        {"last frame cut", m_mp3.left(m_mp3.size() - 100), "TRUNCATED"},
        {"last frame cut before id3v1", m_mp3.left(m_mp3.size() - 100) + Id3v1(), "TRUNCATED"},
        {"half a header at the end", m_mp3 + QByteArray("\xff\xfb", 2), "LOST SYNC @ END OF FILE"},
    };
    for (const Case &c : cases) {
        const auto outcome = Check(c.data);
        ASSERT_TRUE(outcome.opened) << c.name;
        EXPECT_LT(outcome.result, 0) << c.name;
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^%1$").arg(c.text)).match(outcome.text).hasMatch())
            << c.name << ": " << outcome.text.toStdString();
    }

    // Damage a Layer II CRC does not cover goes unnoticed: no CRC check there.
    const auto layer2 = Check(layer2Damage, "t.mp2");
    EXPECT_EQ(layer2.result, 0) << layer2.text.toStdString();
}

TEST_P(CMP3DecoderTest, TagTextFromOpeningDoesNotFailACleanWalk)
{
    // The last frame's audio happens to end in "LYRICSEND": the tag check
    // complains, but the frames still run cleanly to the end of the audio.
    QByteArray data = m_mp3;
    data.replace(data.size() - 9, 9, "LYRICSEND");
    const auto outcome = Check(data + Id3v1());
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.length, uint64_t(m_mp3.size()));
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, CMP3DecoderTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Preloaded" : "FromFile"; });

TEST(CMP3DecoderHeaderTest, FrameLengthsOfEveryLayerAndVersion)
{
    struct Case
    {
        uint32_t header;
        int length;
        int samples;
    } cases[] = {
        {0xFFFB9000, 417, 1152},  // MPEG-1 Layer III 128k 44.1k
        {0xFFFB9200, 418, 1152},  // padded
        {0xFFFBE000, 1044, 1152}, // 320k 44.1k
        {0xFFF3A000, 313, 576},   // MPEG-2 Layer III 96k 22.05k
        {0xFFE38000, 417, 576},   // MPEG-2.5 Layer III 64k 11.025k: 72*64000/11025
        {0xFFFDA000, 626, 1152},  // MPEG-1 Layer II 192k 44.1k
        {0xFFFF4000, 136, 384},   // MPEG-1 Layer I 128k 44.1k
        {0xFFFB0200, 1, 1152},    // free format with padding: the padding alone
        {0xFFFB0000, 0, 0},       // free format without padding: invalid
        {0xFFFBF000, 0, 0},       // bit-rate index 15
        {0xFFFB9C00, 0, 0},       // sample-rate index 3
        {0xFFEB9000, 0, 0},       // version 1
        {0xFFF99000, 0, 0},       // layer 0
        {0xFFE00000, 0, 0},       // not above the bare sync
        {0x7FFB9000, 0, 0},
    };
    for (const Case &c : cases) {
        CMP3Decoder::Header h;
        EXPECT_EQ(CMP3Decoder::ParseHeader(c.header, h), c.length) << std::hex << c.header;
        if (c.length > 0) {
            EXPECT_EQ(h.samples, c.samples) << std::hex << c.header;
        }
    }
    EXPECT_TRUE(CMP3Decoder::SameStream(0xFFFB9000, 0xFFFBE2C4));  // bit rate, padding, mode differ
    EXPECT_FALSE(CMP3Decoder::SameStream(0xFFFB9000, 0xFFFB9400)); // sample rate differs
    EXPECT_FALSE(CMP3Decoder::SameStream(0xFFFB9000, 0xFFFD9000)); // layer differs
    EXPECT_TRUE(CMP3Decoder::SameStream(0xFFFB9000, 0xFFFA9000));  // protection bit is free
}

TEST(CMP3DecoderHeaderTest, CrcOfMpegAudio)
{
    // CRC-16/IBM-3740 (0x8005 family, start 0xFFFF): check value of "123456789".
    const QByteArray digits("123456789");
    EXPECT_EQ(CMP3Decoder::Crc16(reinterpret_cast<const uint8_t *>(digits.constData()), 9), 0xAEE7);
}

} // namespace

namespace {

TEST(CMP3DecoderPeerTest, FilesWrittenByOtherProgramsAreJudgedLikeMp3val)
{
    CQ_SKIP_WITHOUT_PEER_FIXTURES();
    struct Case
    {
        const char *file;
        const char *text; // empty: passes
    } cases[] = {
        {"/mutagen/silence-44-s.mp3", ""}, // ID3v2 and ID3v1 from a tag editor
        {"/mutagen/no-tags.mp3", ""},
        {"/taglib/lame_cbr.mp3", "TRUNCATED"}, // cut inside its last frame
        {"/taglib/ape.mp3", "TRUNCATED"},
    };
    CMP3Decoder prototype;
    for (const Case &c : cases) {
        const auto outcome = fixtures::Check(prototype, cq::test::PeerFixtures() + c.file);
        ASSERT_TRUE(outcome.opened) << c.file;
        EXPECT_EQ(outcome.result == 0, *c.text == 0) << c.file;
        EXPECT_EQ(outcome.result == 0 ? QString() : outcome.text, QString::fromLatin1(c.text))
            << c.file;
    }
}

} // namespace
