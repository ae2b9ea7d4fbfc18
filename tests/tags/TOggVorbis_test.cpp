/*
 * Tests Ogg Vorbis tag reading and writing against files made by outside tools. A short sine file
 * is encoded, the vorbiscomment tool sets its fields or lists them back, and TOggVorbis loads,
 * edits and stores them. Each check is therefore judged by an independent reader of the stored
 * comment packet. Other tests cover page checksums and header serialisation, the UTF-8 prefix
 * decoder, a leading ID3v2 tag and peer fixture files.
 */
#include "AudioFixtures.h"
#include "OggTestSupport.h"
#include "support/PeerFixtures.h"
#include "TagTestSupport.h"

#include "tags/OggCrc.h"
#include "tags/OggPage.h"
#include "tags/TOggVorbis.h"
#include "tags/VorbisComment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cq;

namespace {

// Each test gets its own temporary directory, which QTemporaryDir removes with everything in it
// when the fixture is destroyed.
class OggTest : public ::testing::Test
{
protected:
    QString Path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // A sine encoded by oggenc, its comments replaced by exactly these fields.
    QString Make(const QStringList &fields)
    {
        // Every call writes to the same name, so a later call in one test replaces the earlier
        // file; the table-driven tests rely on this to start each case fresh.
        const QString path = Path("t.ogg");
        audiotest::MakeAudio(path, QStringLiteral(".ogg"));
        // "-w" makes vorbiscomment replace all existing comments, and each field is passed through
        // its own "-t", so the file holds exactly the given fields in the given order.
        QStringList args {QStringLiteral("-w")};
        for (const QString &f : fields)
            args << QStringLiteral("-t") << f;
        args << path;
        QString out;
        // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
        // returning a value; the tool's output is printed on failure.
        EXPECT_EQ(audiotest::Run(QStringLiteral("vorbiscomment"), args, &out), 0)
            << out.toStdString();
        return path;
    }

    // Returns one "NAME=value" entry per output line of "vorbiscomment -l", dropping blank lines,
    // in stored order, so comparisons also check field order and name case.
    static QStringList Listed(const QString &path)
    {
        QString out;
        EXPECT_EQ(
            audiotest::Run(QStringLiteral("vorbiscomment"), {QStringLiteral("-l"), path}, &out), 0);
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir m_dir;
};

TEST(OggCrcTest, MatchesTheChecksumOfEveryPageAnEncoderWrote)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.ogg"));
    audiotest::MakeAudio(path, QStringLiteral(".ogg"));
    const QByteArray bytes = tagtest::ReadAll(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    int pages = 0;
    // The page count advances in the loop's increment, and pos moves by each page's header plus
    // data size, so the walk covers the whole file page by page.
    for (qint64 pos = 0; pos < bytes.size(); ++pages) {
        OggPageHeader page;
        ASSERT_TRUE(ReadOggPageHeader(file, pos, page)) << pos;
        const QByteArray header = bytes.mid(pos, page.HeaderSize());
        const QByteArray data = bytes.mid(pos + page.HeaderSize(), page.DataSize());
        // The checksum recomputed from the raw header and payload bytes must equal the one the
        // encoder stored.
        EXPECT_EQ(OggPageChecksum(header, data), page.checksum) << "page " << pages;
        // Serialising the parsed header with its stored checksum must reproduce the original
        // header bytes exactly.
        EXPECT_EQ(page.Serialise(page.checksum), header);
        pos += page.HeaderSize() + page.DataSize();
    }
    // Guards against the loop passing trivially on a file with very few pages.
    EXPECT_GT(pages, 3);
}

TEST(Utf8Test, DecodesEveryLengthAndStopsAtABrokenSequence)
{
    // Each case pairs raw bytes with the text DecodeUtf8Prefix must return, which is the text up
    // to the first invalid or incomplete sequence. In the last case the bytes ED A0 80 encode a
    // surrogate and are rejected at the start, so the result is empty.
    struct Case
    {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"plain", QStringLiteral("plain")},
        {"\xD0\x9F\xD1\x80\xD0\xB8", QStringLiteral("При")},
        {"\xE2\x82\xAC!", QStringLiteral("€!")},
        {"a\xF0\x9F\x8E\xB5z", QStringLiteral("a\U0001F3B5z")},
        {"ab\xD0", QStringLiteral("ab")}, // cut off by the end
        {"ab\xD0"
         "A tail",
         QStringLiteral("ab")},             // missing continuation
        {"ab\x80zz", QStringLiteral("ab")}, // cannot start a sequence
        {"\xED\xA0\x80x", QString()},       // a UTF-16 surrogate
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeUtf8Prefix(c.bytes), c.text) << c.bytes.toHex().constData();
}

TEST_F(OggTest, ReadsStreamParametersAndFields)
{
    // The lower-case name and padded value in "artist= Band " check that names match regardless of
    // case and that values are trimmed on reading.
    const QString path = Make({QStringLiteral("TITLE=Зима"), QStringLiteral("artist= Band "),
                               QStringLiteral("ALBUM=Album"), QStringLiteral("TRACKNUMBER=5/12"),
                               QStringLiteral("DATE=1999"), QStringLiteral("GENRE=Rock"),
                               QStringLiteral("COMMENT=Nice \U0001F3B5")});
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.LoadTag(path));
    EXPECT_TRUE(ogg.IsValid());
    EXPECT_EQ(ogg.Channels(), 2);
    EXPECT_EQ(ogg.SampleRate(), 44100);
    EXPECT_GT(ogg.BitRate(), 0);
    // The fixture audio is expected to be two seconds at 44100 Hz.
    EXPECT_EQ(ogg.Samples(), 2 * 44100);
    EXPECT_NEAR(ogg.Duration(), audiotest::ProbeDuration(path), 0.001);
    EXPECT_EQ(ogg.Title(), QStringLiteral("Зима"));
    EXPECT_EQ(ogg.Artist(), QStringLiteral("Band"));
    EXPECT_EQ(ogg.Album(), QStringLiteral("Album"));
    // Only the part before the slash of "5/12" becomes the track.
    EXPECT_EQ(ogg.Track(), 5);
    EXPECT_EQ(ogg.Date(), QStringLiteral("1999"));
    EXPECT_EQ(ogg.Genre(), QStringLiteral("Rock"));
    EXPECT_EQ(ogg.Comment(), QStringLiteral("Nice \U0001F3B5"));
    EXPECT_TRUE(ogg.Vendor().startsWith(QLatin1String("Xiph.Org")));
}

TEST_F(OggTest, ReadingRulesForTrackFallbacksAndLongValues)
{
    // The rows show that a non-numeric track reads as 0 and 300 is kept as is. PERFORMER and
    // DESCRIPTION stand in for ARTIST and COMMENT only when those are absent, and a repeated name
    // yields its last value. Values are cut at 250 bytes per field including its name: "ARTIST="
    // takes 7, leaving 243 'x'. With "ARTIST=a" taking 8, 242 bytes remain, which is 121 two-byte
    // 'Ж' characters.
    struct Case
    {
        QStringList fields;
        int track;
        QString artist;
        QString comment;
    } cases[] = {
        {{QStringLiteral("TRACKNUMBER=5/12")}, 5, {}, {}},
        {{QStringLiteral("TRACKNUMBER=abc")}, 0, {}, {}},
        {{QStringLiteral("TRACKNUMBER=300")}, 300, {}, {}},
        {{QStringLiteral("PERFORMER=P"), QStringLiteral("DESCRIPTION=D")},
         0,
         QStringLiteral("P"),
         QStringLiteral("D")},
        {{QStringLiteral("PERFORMER=P"), QStringLiteral("ARTIST=A"), QStringLiteral("COMMENT=C"),
          QStringLiteral("DESCRIPTION=D")},
         0,
         QStringLiteral("A"),
         QStringLiteral("C")},
        {{QStringLiteral("ARTIST=first"), QStringLiteral("ARTIST=second")},
         0,
         QStringLiteral("second"),
         {}},
        {{QStringLiteral("ARTIST=") + QString(300, QLatin1Char('x'))},
         0,
         QString(250 - 7, QLatin1Char('x')),
         {}},
        // The cut may split a character; the broken rest is dropped.
        {{QStringLiteral("ARTIST=a") + QString(150, QChar(0x0416))},
         0,
         QLatin1Char('a') + QString(121, QChar(0x0416)),
         {}},
    };
    for (const Case &c : cases) {
        const QString path = Make(c.fields);
        TOggVorbis ogg;
        ASSERT_TRUE(ogg.LoadTag(path));
        EXPECT_EQ(ogg.Track(), c.track) << c.fields.join(QLatin1Char(';')).toStdString();
        EXPECT_EQ(ogg.Artist(), c.artist) << c.fields.join(QLatin1Char(';')).toStdString();
        EXPECT_EQ(ogg.Comment(), c.comment) << c.fields.join(QLatin1Char(';')).toStdString();
    }
}

TEST_F(OggTest, StoreTagWritesTheFieldsAndKeepsEverythingElse)
{
    // A 600-character value is longer than the read limit and must still survive every store
    // unchanged.
    const QString longValue = QString(600, QLatin1Char('v'));
    const QString path = Make({QStringLiteral("ARTIST=Old"), QStringLiteral("PERFORMER=Perf"),
                               QStringLiteral("REPLAYGAIN_TRACK_GAIN=-3.5 dB"),
                               QStringLiteral("TITLE=Old title"),
                               QStringLiteral("LYRICS=") + longValue});
    // The decoded audio is compared after each store to show that only the comment packet changed.
    const QByteArray audioBefore = audiotest::DecodedSamples(path);
    ASSERT_FALSE(audioBefore.isEmpty());

    // Steps run in order on the same file, each loading what the previous step stored.
    struct Step
    {
        QString title;
        QString comment;
        int track;
    } steps[] = {
        {QStringLiteral("Новое имя \U0001F3B5"), QStringLiteral("short"), 7},
        // Grows the packet past several lacing values of 255.
        {QStringLiteral("T"), QString(3000, QLatin1Char('c')), 12},
        // And over two pages.
        {QStringLiteral("T"), QString(70000, QLatin1Char('c')), 12},
        // Shrinks it again.
        {QStringLiteral("T2"), QString(), 0},
    };
    for (const Step &s : steps) {
        TOggVorbis ogg;
        ASSERT_TRUE(ogg.LoadTag(path));
        const QString vendor = ogg.Vendor();
        // Leading and trailing spaces must be trimmed on store, giving "ARTIST=New artist".
        ogg.SetArtist(QStringLiteral(" New artist "));
        ogg.SetTitle(s.title);
        ogg.SetComment(s.comment);
        ogg.SetTrack(s.track);
        ASSERT_TRUE(ogg.StoreTag(path));
        // No backup file with a "~" suffix may be left behind after a store.
        EXPECT_FALSE(QFile::exists(path + QLatin1Char('~')));
        oggtest::ExpectValidOgg(path);

        // The stored fields come first, as TITLE, ARTIST, TRACKNUMBER, COMMENT, with a zero track
        // and an empty comment left out. Unhandled fields follow in their original order, and the
        // old ARTIST and TITLE are gone.
        QStringList expected {QStringLiteral("TITLE=") + s.title,
                              QStringLiteral("ARTIST=New artist")};
        if (s.track)
            expected << QStringLiteral("TRACKNUMBER=%1").arg(s.track);
        if (!s.comment.isEmpty())
            expected << QStringLiteral("COMMENT=") + s.comment;
        expected << QStringLiteral("PERFORMER=Perf")
                 << QStringLiteral("REPLAYGAIN_TRACK_GAIN=-3.5 dB")
                 << QStringLiteral("LYRICS=") + longValue;
        EXPECT_EQ(Listed(path), expected);
        EXPECT_EQ(audiotest::DecodedSamples(path), audioBefore);

        TOggVorbis again;
        ASSERT_TRUE(again.LoadTag(path));
        EXPECT_EQ(again.Title(), s.title);
        EXPECT_EQ(again.Vendor(), vendor);
        EXPECT_EQ(again.Samples(), 2 * 44100);
    }
}

// An edit replaces the fields of its name where the first of them stood and
// leaves every other field as stored: its name's letter case, its place, a
// value longer than the read limit, a second value of a name.
TEST_F(OggTest, StoreEditsChangeOnlyTheEditedFieldsInTheirPlace)
{
    // Each repetition is 32 UTF-8 bytes, so 640 bytes in all, far past the 250-byte read limit;
    // the untouched title must still be written back whole.
    const QString longTitle = QStringLiteral("Длинное название ").repeated(20);
    const QString path = Make({QStringLiteral("artist=A1"), QStringLiteral("TITLE=") + longTitle,
                               QStringLiteral("ARTIST=A2"), QStringLiteral("comment=old"),
                               QStringLiteral("TRACKNUMBER=5/12"), QStringLiteral("COMMENT=older"),
                               QStringLiteral("DATE=1977-01-02")});
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.LoadTag(path));
    EXPECT_TRUE(ogg.HasValue("TRACKNUMBER"));
    EXPECT_FALSE(ogg.HasValue("ALBUM"));
    // COMMENT takes the place of the first "comment=old" under the given name's case, and the
    // later "COMMENT=older" is dropped. ALBUM has no existing field, so it goes at the end. DATE
    // with an empty value is removed.
    ASSERT_TRUE(ogg.StoreEdits(path,
                               {{"COMMENT", QStringLiteral("new")},
                                {"ALBUM", QStringLiteral("Альбом")},
                                {"DATE", QString()}}));
    oggtest::ExpectValidOgg(path);
    EXPECT_EQ(Listed(path),
              (QStringList {QStringLiteral("artist=A1"), QStringLiteral("TITLE=") + longTitle,
                            QStringLiteral("ARTIST=A2"), QStringLiteral("COMMENT=new"),
                            QStringLiteral("TRACKNUMBER=5/12"), QStringLiteral("ALBUM=Альбом")}));
}

TEST_F(OggTest, ClearTagRemovesOnlyTheProgramsFields)
{
    const QString path = Make({QStringLiteral("ARTIST=A"), QStringLiteral("album=B"),
                               QStringLiteral("TRACKNUMBER=3"), QStringLiteral("ENCODER=me")});
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.LoadTag(path));
    // ClearTag removes the fields the program handles whatever their case, such as "album=B", and
    // keeps others like ENCODER.
    ASSERT_TRUE(ogg.ClearTag(path));
    oggtest::ExpectValidOgg(path);
    EXPECT_EQ(Listed(path), QStringList {QStringLiteral("ENCODER=me")});
}

TEST_F(OggTest, KeepsAnId3v2TagInFront)
{
    const QString plain = Make({QStringLiteral("ARTIST=A")});
    // A 10-byte ID3v2 header whose size bytes announce a 20-byte body, making the tag 30 bytes
    // long.
    QByteArray id3("ID3\x03\x00\x00\x00\x00\x00\x14", 10);
    id3 += QByteArray(20, '\0');
    const QString path = Path("id3.ogg");
    tagtest::WriteAll(path, id3 + tagtest::ReadAll(plain));
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.LoadTag(path));
    EXPECT_EQ(ogg.ID3v2Size(), 30);
    EXPECT_EQ(ogg.Artist(), QStringLiteral("A"));
    ogg.SetAlbum(QStringLiteral("B"));
    ASSERT_TRUE(ogg.StoreTag(path));
    const QByteArray after = tagtest::ReadAll(path);
    // The ID3v2 tag must be kept byte for byte in front of the rewritten Ogg stream.
    EXPECT_TRUE(after.startsWith(id3));
    const QString stripped = Path("stripped.ogg");
    // Dropping the first 30 bytes leaves a plain Ogg stream that the tool can check and list.
    tagtest::WriteAll(stripped, after.mid(30));
    oggtest::ExpectValidOgg(stripped);
    EXPECT_EQ(Listed(stripped),
              (QStringList {QStringLiteral("ARTIST=A"), QStringLiteral("ALBUM=B")}));
}

// A comment packet that runs over several pages, as libogg lays it out (the
// refusals and writes of such files are in OggHeaderRewrite_test.cpp).
TEST_F(OggTest, ReadsFieldsAfterAPageBreakAndNothingFromAMissingFile)
{
    // The 70000-character value pushes the comment packet over a page boundary, so TITLE can only
    // be read after the reader follows the packet onto the next page.
    const QString spanning = Make(
        {QStringLiteral("ARTIST=A"),
         QStringLiteral("METADATA_BLOCK_PICTURE=") + QString(70000, QLatin1Char('p')),
         QStringLiteral("TITLE=after the page break")});
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.LoadTag(spanning));
    EXPECT_EQ(ogg.Artist(), QStringLiteral("A"));
    EXPECT_EQ(ogg.Title(), QStringLiteral("after the page break"));
    EXPECT_TRUE(ogg.HasValue("METADATA_BLOCK_PICTURE"));
    // Loading a file that does not exist must fail.
    EXPECT_FALSE(ogg.LoadTag(Path("missing.ogg")));
}

TEST_F(OggTest, ReadsPeerFiles)
{
    // The test is skipped when peer fixture files are not available.
    CQ_SKIP_WITHOUT_PEER_FIXTURES();
    // The peer file is copied into the temporary directory, so storing never touches the shared
    // fixture.
    const QString path = tagtest::CopyPeer(QStringLiteral("taglib/test.ogg"), m_dir.path());
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.LoadTag(path));
    EXPECT_NEAR(ogg.Duration(), audiotest::ProbeDuration(path), 0.001);
    ogg.SetTitle(QStringLiteral("peer"));
    ASSERT_TRUE(ogg.StoreTag(path));
    oggtest::ExpectValidOgg(path);
    // "contains" is used because the peer file carries other fields besides the new title.
    EXPECT_TRUE(Listed(path).contains(QStringLiteral("TITLE=peer")));
}

} // namespace
