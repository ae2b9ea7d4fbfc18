/*
 * Builds small ASF files byte by byte and checks what TWMAfile reads from them: stream figures,
 * duration and the text fields from the content and extended-content objects. AsfSpec holds the
 * values a test may change, MakeAsf turns them into a file and WmaTest::Write puts it on disk for
 * LoadTag. The tests cover a full read, streams whose figures make Exists false, a truncated
 * header, a non-ASF file and a missing file. A last test compares the text fields and duration
 * with mutagen and ffprobe on peer fixtures and on a file made by ffmpeg.
 */
#include "AudioFixtures.h"
#include "support/PeerFixtures.h"
#include "TagTestSupport.h"

#include "tags/TWMAfile.h"

#include <QTemporaryDir>
#include <QUuid>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace cq;

namespace {

QByteArray Guid(const char *text)
{
    const QUuid id(QString::fromLatin1(text));
    QByteArray bytes = id.toRfc4122();
    // QUuid::toRfc4122 gives all bytes big-endian; reversing the first 4, next 2 and next 2 bytes
    // stores those three leading groups little-endian, while the last 8 bytes stay in text order.
    std::reverse(bytes.begin(), bytes.begin() + 4);
    std::reverse(bytes.begin() + 4, bytes.begin() + 6);
    std::reverse(bytes.begin() + 6, bytes.begin() + 8);
    return bytes;
}

template<typename T> QByteArray Le(T value)
{
    // The array starts at sizeof(T) bytes so qToLittleEndian can write into it in place;
    // Le<quint16>(1) gives the bytes 01 00.
    QByteArray bytes(sizeof(T), '\0');
    qToLittleEndian<T>(value, bytes.data());
    return bytes;
}

QByteArray Utf16(const QString &text)
{
    QByteArray bytes;
    // The loop adds a NUL character, so every string ends in two zero bytes and its byte size
    // counts them: "Title" becomes 12 bytes. Each QChar is one UTF-16 code unit.
    for (QChar c : text + QChar(0))
        bytes += Le<quint16>(c.unicode());
    return bytes;
}

QByteArray Object(const char *guid, const QByteArray &body)
{
    // The 64-bit size counts the 16-byte GUID and the 8-byte size as well as the body, so a
    // 10-byte body gives a size of 34.
    return Guid(guid) + Le<quint64>(24 + body.size()) + body;
}

struct AsfSpec
{
    quint32 maxBitRate = 128000;
    quint16 channels = 2;
    quint32 sampleRate = 44100;
    quint32 bytesPerSecond = 16000;
    QString title = QStringLiteral("Title");
    QString author = QStringLiteral("Author");
    QString description = QStringLiteral("Description");
    // Each pair becomes one string descriptor, written in list order after the binary one.
    QList<std::pair<QString, QString>> extended;
    QByteArray binaryDescriptor; // a non-string descriptor placed first
};

// A minimal ASF file: a header object with the four objects that are read,
// followed by some bytes standing for the data object.
QByteArray MakeAsf(const AsfSpec &s)
{
    // Body of the object named fileProps; the two commented values are what Duration works from,
    // and the last field is the maximum bit rate that the tests vary.
    QByteArray file = QByteArray(16, '\x11') + Le<quint64>(0) + Le<quint64>(0) + Le<quint64>(0)
        + Le<quint64>(30000000) /* play */ + Le<quint64>(0) + Le<quint64>(2000) /* preroll */
        + Le<quint32>(2) + Le<quint32>(3200) + Le<quint32>(3200) + Le<quint32>(s.maxBitRate);
    const QByteArray fileProps = Object("{8CABDCA1-A947-11CF-8EE4-00C00C205365}", file);
    // The WAVE-style block whose channel count, sample rate and byte rate are the values AsfSpec
    // lets a test change; its byte size is written ahead of it in the stream object.
    const QByteArray wave = Le<quint16>(0x161) + Le<quint16>(s.channels) + Le<quint32>(s.sampleRate)
        + Le<quint32>(s.bytesPerSecond) + Le<quint16>(2) + Le<quint16>(16) + Le<quint16>(0);
    const QByteArray streamProps = Object(
        "{B7DC0791-A9B7-11CF-8EE6-00C00C205365}",
        QByteArray(16, '\x22') + QByteArray(16, '\x33') + Le<quint64>(0) + Le<quint32>(wave.size())
            + Le<quint32>(0) + Le<quint16>(1) + Le<quint32>(0) + wave);
    const QByteArray t = Utf16(s.title), a = Utf16(s.author), d = Utf16(s.description);
    // Five 16-bit lengths come first; the third and fifth are 0, so only title, author and
    // description carry text, and the strings follow in that order with no gaps.
    const QByteArray content = Object("{75B22633-668E-11CF-A6D9-00AA0062CE6C}",
                                      Le<quint16>(t.size()) + Le<quint16>(a.size()) + Le<quint16>(0)
                                          + Le<quint16>(d.size()) + Le<quint16>(0) + t + a + d);
    QByteArray descriptors;
    quint16 count = 0;
    // The binary descriptor comes first so that a reader must step over its whole length before it
    // reaches the string descriptors.
    if (!s.binaryDescriptor.isEmpty()) {
        const QByteArray name = Utf16(QStringLiteral("WM/Picture"));
        // Descriptor layout: name length, UTF-16 name, a 16-bit type (1 here for the binary value,
        // 0 below for text), value length, value.
        descriptors += Le<quint16>(name.size()) + name + Le<quint16>(1)
            + Le<quint16>(s.binaryDescriptor.size()) + s.binaryDescriptor;
        ++count;
    }
    for (const auto &[key, value] : s.extended) {
        const QByteArray name = Utf16(key), text = Utf16(value);
        descriptors += Le<quint16>(name.size()) + name + Le<quint16>(0) + Le<quint16>(text.size())
            + text;
        ++count;
    }
    const QByteArray extended = Object("{D2D0A440-E307-11D2-97F0-00A0C95EA850}",
                                       Le<quint16>(count) + descriptors);
    const QByteArray objects = fileProps + streamProps + content + extended;
    // The header size is the 30 bytes of GUID, size, object count and two further bytes plus the
    // four objects; the 5000 trailing bytes lie outside it and stand for the data object.
    return Guid("{75B22630-668E-11CF-A6D9-00AA0062CE6C}") + Le<quint64>(30 + objects.size())
        + Le<quint32>(4) + QByteArray("\x01\x02", 2) + objects + QByteArray(5000, '\x44');
}

class WmaTest : public ::testing::Test
{
protected:
    // Every call writes the same t.wma, so each LoadTag reads the bytes of the most recent Write.
    QString Write(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("t.wma"));
        tagtest::WriteAll(path, bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(WmaTest, ReadsTheHeaderObjects)
{
    AsfSpec asf;
    asf.binaryDescriptor = QByteArray(300, '\x7F');
    // The keys test matching: "wm/track" is lower-case and " 7 " has spaces, yet Track reads 7;
    // WM/AlbumArtist does not replace Artist, which keeps "Author"; and the 300-character WM/Title
    // takes the place of the content object's "Title" and is cut to 250 characters.
    asf.extended = {{QStringLiteral("WM/AlbumTitle"), QStringLiteral("Альбом")},
                    {QStringLiteral("wm/track"), QStringLiteral(" 7 ")},
                    {QStringLiteral("WM/Year"), QStringLiteral("2001")},
                    {QStringLiteral("WM/Genre"), QStringLiteral("Jazz")},
                    {QStringLiteral("WM/AlbumArtist"), QStringLiteral("ignored")},
                    {QStringLiteral("WM/Title"), QString(300, QLatin1Char('t'))}};
    TWMAfile wma;
    ASSERT_TRUE(wma.LoadTag(Write(MakeAsf(asf))));
    ASSERT_TRUE(wma.Exists());
    EXPECT_EQ(wma.Channels(), 2);
    EXPECT_EQ(wma.SampleRate(), 44100);
    // The stream's maximum bit rate of 128000 reads back as 128.
    EXPECT_EQ(wma.BitRate(), 128);
    EXPECT_DOUBLE_EQ(wma.Duration(), 1.0); // 3 s played minus 2 s preroll
    EXPECT_EQ(wma.Title(), QString(250, QLatin1Char('t')));
    EXPECT_EQ(wma.Artist(), QStringLiteral("Author"));
    EXPECT_EQ(wma.Album(), QStringLiteral("Альбом"));
    EXPECT_EQ(wma.Track(), 7);
    EXPECT_EQ(wma.Year(), QStringLiteral("2001"));
    EXPECT_EQ(wma.Genre(), QStringLiteral("Jazz"));
    EXPECT_EQ(wma.Comment(), QStringLiteral("Description"));
}

TEST_F(WmaTest, AnInvalidStreamYieldsNoFields)
{
    struct Case
    {
        const char *name;
        void (*change)(AsfSpec &);
    } cases[] = {
        {"five channels at 64 kbit/s",
         [](AsfSpec &s) {
             s.channels = 5;
             s.maxBitRate = 64000;
         }},
        {"no maximum bit rate", [](AsfSpec &s) { s.maxBitRate = 0; }},
        {"sample rate too low", [](AsfSpec &s) { s.sampleRate = 7999; }},
        {"sample rate too high", [](AsfSpec &s) { s.sampleRate = 96001; }},
        {"byte rate too high", [](AsfSpec &s) { s.bytesPerSecond = 40000; }},
    };
    // Each case changes one figure from the defaults; the file still loads, yet the stream is
    // rejected, so no field and no duration are kept.
    for (const Case &c : cases) {
        AsfSpec asf;
        c.change(asf);
        TWMAfile wma;
        EXPECT_TRUE(wma.LoadTag(Write(MakeAsf(asf)))) << c.name;
        EXPECT_FALSE(wma.Exists()) << c.name;
        EXPECT_TRUE(wma.Title().isEmpty()) << c.name;
        EXPECT_EQ(wma.Duration(), 0.0) << c.name;
    }
    // The track text must be a number.
    AsfSpec asf;
    // A track value with trailing letters is not taken as a number, so Track stays 0.
    asf.extended = {{QStringLiteral("WM/Track"), QStringLiteral("7a")}};
    TWMAfile wma;
    ASSERT_TRUE(wma.LoadTag(Write(MakeAsf(asf))));
    EXPECT_EQ(wma.Track(), 0);
}

TEST_F(WmaTest, ACutHeaderFailsAndOtherFilesAreNotWma)
{
    const QByteArray full = MakeAsf(AsfSpec());
    TWMAfile wma;
    // The first 200 bytes hold less than the header size declares, which makes LoadTag fail.
    EXPECT_FALSE(wma.LoadTag(Write(full.left(200))));
    EXPECT_FALSE(wma.Exists());
    // Bytes without an ASF header load without error but give a file that does not exist as WMA.
    EXPECT_TRUE(wma.LoadTag(Write(QByteArray(100, 'x'))));
    EXPECT_FALSE(wma.Exists());
    EXPECT_FALSE(wma.LoadTag(m_dir.filePath(QStringLiteral("missing.wma"))));
}

TEST_F(WmaTest, AgreesWithMutagenAndFfprobe)
{
    CQ_SKIP_WITHOUT_PEER_FIXTURES();
    QStringList files;
    // Two fixtures made by other libraries, copied into the temporary folder; the test is skipped
    // when the peer fixtures are not present.
    for (const char *peer : {"taglib/silence-1.wma", "mutagen/silence-2.wma"})
        files << tagtest::CopyPeer(QString::fromLatin1(peer), m_dir.path());
    // A file with fields written by ffmpeg's ASF muxer (its comment goes into a
    // descriptor named "Description", which is not one of ours).
    const QString wav = m_dir.filePath(QStringLiteral("s.wav"));
    audiotest::MakeAudio(wav, QStringLiteral(".wav"));
    const QString made = m_dir.filePath(QStringLiteral("made.wma"));
    QString out;
    // ffmpeg must exit with 0; its output is printed when it does not.
    ASSERT_EQ(audiotest::Run(QStringLiteral("ffmpeg"),
                             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                              wav, QStringLiteral("-c:a"), QStringLiteral("wmav2"),
                              QStringLiteral("-b:a"), QStringLiteral("64k"),
                              QStringLiteral("-metadata"), QStringLiteral("title=Песня"),
                              QStringLiteral("-metadata"), QStringLiteral("artist=Artist"),
                              QStringLiteral("-metadata"), QStringLiteral("album=Album"),
                              QStringLiteral("-metadata"), QStringLiteral("genre=Genre"), made},
                             &out),
              0)
        << out.toStdString();
    files << made;
    // For each field the script takes the first key whose first value is a string (TYPE 0) and
    // strips it, trying WM/ names before the content-object names, then joins the six values with
    // '|' in the same order as ours.
    const QString script = QStringLiteral(
        "import sys, mutagen.asf\n"
        "a = mutagen.asf.ASF(sys.argv[1])\n"
        "def v(*keys):\n"
        "    for k in keys:\n"
        "        if k in a.tags and a.tags[k][0].TYPE == 0: return str(a.tags[k][0]).strip()\n"
        "    return ''\n"
        "print('|'.join([v('WM/Title', 'Title'), v('WM/AlbumArtist', 'Author'), v('WM/AlbumTitle'),"
        " v('WM/Year'), v('WM/Genre'), v('WM/Description', 'Description')]))\n");
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        TWMAfile wma;
        ASSERT_TRUE(wma.LoadTag(path));
        ASSERT_TRUE(wma.Exists());
        const QString ours = QStringList {wma.Title(), wma.Artist(), wma.Album(),
                                          wma.Year(),  wma.Genre(),  wma.Comment()}
                                 .join(QLatin1Char('|'));
        EXPECT_EQ(ours, tagtest::Python(script, {path}).trimmed());
        // Duration must agree with ffprobe to within one millisecond.
        EXPECT_NEAR(wma.Duration(), audiotest::ProbeDuration(path), 0.001);
    }
}

} // namespace
