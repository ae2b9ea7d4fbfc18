/*
 * Checks FileDuration and the MPEG, Monkey's Audio and WavPack header readers against small files
 * built in memory, with expected times worked out from the fields written. Where peer fixture
 * files and outside tools are present, it also compares against ffprobe, or mutagen where ffprobe
 * fails, both on sample files and on audio encoded at test time. Each test writes into its own
 * temporary directory through the DurationTest fixture. Byte helpers build headers with the exact
 * widths and byte orders the readers parse.
 */
#include "AudioFixtures.h"
#include "support/PeerFixtures.h"
#include "TagTestSupport.h"

#include "tags/FileDuration.h"
#include "tags/TMPEGaudio.h"
#include "tags/TMonkey.h"
#include "tags/TWAVPackfile.h"
#include "tags/TWAVfile.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace cq;

namespace {

// Produces sizeof(T) bytes in little-endian order, so Le<quint16> gives 2 bytes and Le<quint32>
// gives 4.
template<typename T> QByteArray Le(T value)
{
    QByteArray bytes(sizeof(T), '\0');
    qToLittleEndian<T>(value, bytes.data());
    return bytes;
}

// Xing and VBRI frame counts are written big-endian, unlike the RIFF and APE fields.
QByteArray Be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(value, bytes.data());
    return bytes;
}

// MPEG 1 Layer III, 128 kbit/s, 44100 Hz, stereo, no padding: 417 bytes.
const QByteArray kFrameHeader("\xFF\xFB\x90\x00", 4);

// Repeats one 417-byte frame and cuts the result to exactly the requested size, so the last frame
// may be partial. For example, Frames(1000) is two full frames plus 166 bytes.
QByteArray Frames(qint64 bytes)
{
    QByteArray frame = kFrameHeader + QByteArray(417 - 4, '\x55');
    QByteArray out;
    while (out.size() < bytes)
        out += frame;
    return out.left(bytes);
}

// A 10-byte ID3v2.3 header whose size field holds totalSize - 10 as four 7-bit groups. For 4096,
// the body is 4086 bytes and the size bytes are 00 00 1F 76.
QByteArray Id3v2(int totalSize)
{
    const int size = totalSize - 10;
    QByteArray header("ID3\x03\x00\x00", 6);
    for (int shift : {21, 14, 7, 0})
        header += char((size >> shift) & 0x7F);
    return header + QByteArray(size, '\0');
}

class DurationTest : public ::testing::Test
{
protected:
    // Writes the bytes under name in the temporary directory and returns the full path.
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        tagtest::WriteAll(path, bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(DurationTest, AgreesWithFfprobe)
{
    CQ_SKIP_WITHOUT_PEER_FIXTURES();
    // Not compared: taglib/lame_cbr.mp3 is a 4 KB cut of a long file whose
    // LAME header counts the frames of the whole; for mutagen/silence-44-s.mp3
    // ffprobe estimates from the bit rate and counts the ID3v1 tag as audio.
    struct Case
    {
        QString file;
        // Allowed difference in seconds. The 0.027 used for MP3 is about one frame of 1152 samples
        // at 44100 Hz (0.0261 s).
        double tolerance;
    } cases[] = {
        {QStringLiteral("taglib/xing.mp3"), 0.027},
        {QStringLiteral("mutagen/no-tags.mp3"), 0.027},
        {QStringLiteral("taglib/mac-396.ape"), 0.001},
        {QStringLiteral("taglib/mac-399.ape"), 0.001},
        {QStringLiteral("mutagen/silence-44-s.wv"), 0.001},
        {QStringLiteral("taglib/click.wv"), 0.001},
        {QStringLiteral("taglib/silence-1.wma"), 0.001},
        {QStringLiteral("mutagen/silence-2.wma"), 0.001},
        {QStringLiteral("taglib/silence-44-s.flac"), 0.001},
        {QStringLiteral("taglib/test.ogg"), 0.001},
    };
    for (const Case &c : cases) {
        const QString path = tagtest::CopyPeer(c.file, m_dir.path());
        EXPECT_NEAR(FileDuration(path), audiotest::ProbeDuration(path), c.tolerance)
            << c.file.toStdString();
    }
    // ffprobe cannot read this one (its ID3v2 frames are broken); mutagen can.
    const QString vbri = tagtest::CopyPeer(QStringLiteral("mutagen/vbri.mp3"), m_dir.path());
    // Runs mutagen through Python, which prints the length in seconds, and parses that output.
    const double expected = tagtest::Python(
                                QStringLiteral("import sys, mutagen.mp3\n"
                                               "print(mutagen.mp3.MP3(sys.argv[1]).info.length)"),
                                {vbri})
                                .trimmed()
                                .toDouble();
    EXPECT_NEAR(FileDuration(vbri), expected, 0.027);
    struct Made
    {
        const char *ext;
        QStringList options;
        double tolerance;
    } made[] = {
        {".wav", {}, 0.001},
        {".flac", {}, 0.001},
        {".ogg", {}, 0.001},
        {".wv", {}, 0.001},
        {".mp3", {QStringLiteral("-b"), QStringLiteral("128")}, 0.027},
        {".mp3", {QStringLiteral("-V"), QStringLiteral("4")}, 0.027},
        {".mp3",
         {QStringLiteral("-m"), QStringLiteral("m"), QStringLiteral("-b"), QStringLiteral("64")},
         0.027},
    };
    // Each encoder run comes from the MakeAudio cache. The three MP3 variants cover constant 128
    // kbit/s, VBR quality 4, and mono at 64 kbit/s.
    for (const Made &m : made) {
        const QString path = m_dir.filePath(QStringLiteral("made") + QLatin1String(m.ext));
        audiotest::MakeAudio(path, QLatin1String(m.ext), m.options);
        EXPECT_NEAR(FileDuration(path), audiotest::ProbeDuration(path), m.tolerance)
            << m.ext << " " << m.options.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(DurationTest, MpegFramesAndVbrHeaders)
{
    // Constant bit rate after a 4096-byte ID3v2 tag, audio up to 1 600 000
    // bytes, an ID3v1 tag behind it.
    const QByteArray tail = QByteArray("TAG") + QByteArray(125, ' ');
    // The 1595904 audio bytes x 8 / 128000 bit/s give 99.744 s. Neither the ID3v2 tag in front nor
    // the 128-byte ID3v1 tail may count as audio.
    const QString cbr = Write(QStringLiteral("cbr.mp3"),
                              Id3v2(4096) + Frames(1600000 - 4096) + tail);
    EXPECT_NEAR(FileDuration(cbr), 99.744, 1e-9);

    // A Xing header in the first frame counting 3000 frames.
    QByteArray xing = Frames(417 * 4);
    // Offset 36 is the 4-byte header plus the 32 bytes of side information of MPEG 1 stereo. Flag
    // 1 says that a frame count follows.
    xing.replace(36, 12, QByteArray("Xing") + Be32(1) + Be32(3000));
    // 3000 frames x 1152 samples / 44100 Hz, about 78.37 s, which the file's real length of four
    // frames cannot give.
    EXPECT_NEAR(FileDuration(Write(QStringLiteral("xing.mp3"), xing)), 3000 * 1152 / 44100.0, 1e-9);

    // A VBRI header counting 500 frames.
    QByteArray vbri = Frames(417 * 4);
    // After "VBRI", 10 bytes of other fields come before the big-endian frame count.
    vbri.replace(36, 18, QByteArray("VBRI") + QByteArray(10, '\0') + Be32(500));
    EXPECT_NEAR(FileDuration(Write(QStringLiteral("vbri.mp3"), vbri)), 500 * 1152 / 44100.0, 1e-9);

    // A lone header-like pattern without a frame behind it is not the start;
    // the first frame is found after 1000 bytes of junk.
    QByteArray junk = QByteArray(10, '\0') + kFrameHeader + QByteArray(986, '\0');
    TMPEGaudio mpeg;
    ASSERT_TRUE(mpeg.LoadStream(Write(QStringLiteral("junk.mp3"), junk + Frames(417 * 10))));
    EXPECT_EQ(mpeg.FramePosition(), 1000);
    EXPECT_EQ(mpeg.BitRate(), 128);

    // Frame lengths by version, layer and padding.
    struct Header
    {
        QByteArray bytes;
        int length;
    } headers[] = {
        {QByteArray("\xFF\xFB\x90\x00", 4), 417}, // MPEG 1 Layer III 128k 44100
        {QByteArray("\xFF\xFB\x92\x00", 4), 418}, // the same with padding
        {QByteArray("\xFF\xFD\x90\x00", 4), 522}, // MPEG 1 Layer II 160k: 144 x 160000 / 44100
        {QByteArray("\xFF\xFF\x90\x00", 4), 313}, // MPEG 1 Layer I 288k: 48 x 288000 / 44100
        {QByteArray("\xFF\xFF\x92\x00", 4), 317}, // Layer I padding adds 4
        {QByteArray("\xFF\xF3\x90\x00", 4), 261}, // MPEG 2 Layer III 80k 22050: 72 x 80000 / 22050
        {QByteArray("\xFF\xE3\x90\x00", 4), 522}, // MPEG 2.5 Layer III 80k 11025
        {QByteArray("\xFF\xEB\x90\x00", 4), 0},   // reserved version
        {QByteArray("\xFF\xF9\x90\x00", 4), 0},   // reserved layer
        {QByteArray("\xFF\xFB\xF0\x00", 4), 0},   // bit-rate index 15
        {QByteArray("\xFF\xFB\x9C\x00", 4), 0},   // sample-rate index 3
        {QByteArray("\xFF\xFB\x90\x02", 4), 0},   // reserved emphasis
    };
    // FrameLength works from the 4 header bytes alone and returns 0 for any reserved or invalid
    // field.
    for (const Header &h : headers)
        EXPECT_EQ(TMPEGaudio::FrameLength(reinterpret_cast<const uchar *>(h.bytes.constData())),
                  h.length)
            << h.bytes.toHex().constData();

    // Zeros hold no frame sync, so the duration is 0.
    EXPECT_EQ(FileDuration(Write(QStringLiteral("none.mp3"), QByteArray(9000, '\0'))), 0.0);
}

// Builds a stereo 16-bit PCM WAVE with the given rate, byte rate and block align. The fmt chunk is
// padded with zeros up to fmtSize, and the RIFF size is the body length.
QByteArray Wav(quint32 fmtSize, quint32 bytesPerSecond, quint16 align, quint32 rate,
               const QByteArray &chunks)
{
    QByteArray fmt = Le<quint16>(1) + Le<quint16>(2) + Le<quint32>(rate)
        + Le<quint32>(bytesPerSecond) + Le<quint16>(align) + Le<quint16>(16);
    // Pads the 16 fields written above up to fmtSize, so a value of 16 adds nothing.
    fmt += QByteArray(int(fmtSize) - fmt.size(), '\0');
    const QByteArray body = QByteArray("WAVEfmt ") + Le<quint32>(fmtSize) + fmt + chunks;
    return QByteArray("RIFF") + Le<quint32>(body.size()) + body;
}

TEST_F(DurationTest, WaveHeaders)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        double seconds;
    } cases[] = {
        {"data chunk of 17 640 000 bytes",
         Wav(16, 176400, 4, 44100,
             QByteArray("data") + Le<quint32>(17640000) + QByteArray(64, '\0')),
         100.0},
        {"LIST chunk before the data",
         Wav(16, 176400, 4, 44100,
             QByteArray("LIST") + Le<quint32>(6) + "INFOab" + QByteArray("data")
                 + Le<quint32>(176400) + QByteArray(64, '\0')),
         1.0},
        {"no samples: from the sizes and the byte rate",
         Wav(16, 1000, 0, 44100, QByteArray("data") + Le<quint32>(0) + QByteArray(1956, '\0')),
         1.956},
        {"not a WAVE file", QByteArray("RIFX") + QByteArray(100, '\0'), 0.0},
        {"too short", QByteArray("RIFF"), 0.0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(FileDuration(Write(QStringLiteral("t.wav"), c.bytes)), c.seconds, 1e-9)
            << c.name;
}

TEST_F(DurationTest, MonkeyHeaders)
{
    // Version 3.97: the old header; 73 728 x 4 blocks per frame.
    const QByteArray old = QByteArray("MAC ") + Le<quint16>(3970) + Le<quint16>(2000)
        + Le<quint16>(0) + Le<quint16>(2) + Le<quint32>(44100) + Le<quint32>(0) + Le<quint32>(0)
        + Le<quint32>(10) + Le<quint32>(1000) + Le<quint32>(0);
    TMonkey monkey;
    ASSERT_TRUE(monkey.LoadStream(Write(QStringLiteral("old.ape"), old)));
    EXPECT_EQ(monkey.TotalSamples(), 2655208);
    EXPECT_NEAR(monkey.Duration(), 2655208 / 44100.0, 1e-9);

    // Old versions by blocks per frame.
    struct Old
    {
        quint16 version;
        quint16 compression;
        qint64 samples;
    } olds[] = {{3950, 1000, 294912 + 7},
                {3900, 1000, 73728 + 7},
                {3800, 4000, 73728 + 7},
                {3800, 3000, 9216 + 7},
                {3700, 4000, 9216 + 7}};
    for (const Old &o : olds) {
        QByteArray bytes = old;
        bytes.replace(4, 4, Le<quint16>(o.version) + Le<quint16>(o.compression));
        // Offset 24 holds total frames, and here it is set to 2 with 7 final blocks. The sample
        // count is then one frame's blocks plus 7, which isolates the blocks-per-frame rule for
        // each version and compression.
        bytes.replace(24, 8, Le<quint32>(2) + Le<quint32>(7));
        ASSERT_TRUE(monkey.LoadStream(Write(QStringLiteral("v.ape"), bytes)));
        EXPECT_EQ(monkey.TotalSamples(), o.samples) << o.version;
    }

    // New header with a longer descriptor and an ID3v2 tag in front.
    QByteArray descriptor = Le<quint16>(0) + Le<quint32>(60) + Le<quint32>(24)
        + QByteArray(36, '\0') + QByteArray(8, '\x77');
    const QByteArray header = Le<quint16>(2000) + Le<quint16>(0) + Le<quint32>(73728)
        + Le<quint32>(100) + Le<quint32>(3) + Le<quint16>(16) + Le<quint16>(2) + Le<quint32>(48000);
    ASSERT_TRUE(monkey.LoadStream(Write(
        QStringLiteral("new.ape"), Id3v2(100) + "MAC " + Le<quint16>(3990) + descriptor + header)));
    // Three frames of 73728 blocks, with only 100 in the last: 2 x 73728 + 100.
    EXPECT_EQ(monkey.TotalSamples(), 2 * 73728 + 100);
    EXPECT_EQ(monkey.SampleRate(), 48000);

    // Three bytes are too short for any header, so the result is 0.
    EXPECT_EQ(FileDuration(Write(QStringLiteral("bad.ape"), QByteArray("MAC"))), 0.0);
}

TEST_F(DurationTest, WavPackHeaders)
{
    // A version 4 block header with the total sample count, and the sample-rate index stored in
    // bits 23 and up of the flags.
    auto v4 = [](quint32 samples, quint32 rateIndex) {
        return QByteArray("wvpk") + Le<quint32>(100) + Le<quint16>(0x410) + Le<quint16>(0)
            + Le<quint32>(samples) + Le<quint32>(0) + Le<quint32>(0) + Le<quint32>(rateIndex << 23)
            + Le<quint32>(0);
    };
    struct Case
    {
        const char *name;
        QByteArray bytes;
        double seconds;
    } cases[] = {
        {"rate 48000", v4(96000, 10), 2.0},
        {"rate index 15 counts as 44100", v4(44100, 15), 1.0},
        {"version 3",
         QByteArray("RIFF") + Le<quint32>(100) + "WAVEfmt " + Le<quint32>(16) + Le<quint16>(1)
             + Le<quint16>(2) + Le<quint32>(22050) + QByteArray(8, '\0') + "data" + Le<quint32>(36)
             + "wvpk" + Le<quint32>(28) + Le<quint16>(3) + Le<quint16>(16) + Le<quint16>(0)
             + Le<quint16>(0) + Le<quint32>(44100) + QByteArray(16, '\0'),
         2.0},
        {"version 3 without a rate",
         QByteArray("RIFF") + Le<quint32>(100) + "WAVEfmt " + Le<quint32>(16) + Le<quint16>(1)
             + Le<quint16>(2) + Le<quint32>(0) + QByteArray(8, '\0') + "data" + Le<quint32>(36)
             + "wvpk" + Le<quint32>(28) + QByteArray(4, '\0') + Le<quint32>(0) + Le<quint32>(88200)
             + QByteArray(16, '\0'),
         2.0},
        {"neither", QByteArray("junkjunk"), 0.0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(FileDuration(Write(QStringLiteral("t.wv"), c.bytes)), c.seconds, 1e-9)
            << c.name;
}

TEST_F(DurationTest, OtherExtensionsHaveNoDuration)
{
    // The ogg copy is the 2-second sine from MakeAudio.
    CQ_SKIP_WITHOUT_PEER_FIXTURES();
    const QString ogg = m_dir.filePath(QStringLiteral("a.ogg"));
    audiotest::MakeAudio(ogg, QStringLiteral(".ogg"));
    const QString mpc = m_dir.filePath(QStringLiteral("a.mpc"));
    QFile::copy(ogg, mpc);
    // The same Ogg bytes under .mpc give 0, so the extension, not the content, picks the reader.
    EXPECT_EQ(FileDuration(mpc), 0.0);
    EXPECT_EQ(FileDuration(tagtest::CopyPeer(QStringLiteral("taglib/click.mpc"), m_dir.path())),
              0.0);
    const QString upper = m_dir.filePath(QStringLiteral("B.OGG"));
    QFile::copy(ogg, upper);
    // An upper-case .OGG extension still selects the Ogg reader and gives the sine's 2 s.
    EXPECT_NEAR(FileDuration(upper), 2.0, 0.001);
}

} // namespace
