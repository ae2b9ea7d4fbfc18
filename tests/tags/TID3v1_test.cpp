/*
 * Tests TID3v1, which reads and writes the 128-byte ID3v1 tag at the end of a file and the Lyrics3
 * v2.00 block that can stand just before it. V1Tag and Lyrics3 build the expected bytes by hand.
 * Each test writes a file into the fixture's temporary directory with WriteAll, runs one of
 * LoadTag, StoreTag, StoreEdits, StripTag or AppendTagAtEnd, and compares the result with ReadAll.
 * A LoadTag before StoreEdits or StripTag matters, because those calls work from what the object
 * last read. Some tests run mutagen, ffprobe or the peer fixtures to check that other readers
 * accept the result.
 */
#include "TagTestSupport.h"
#include "support/PeerFixtures.h"

#include "platform/Codec1251.h"
#include "tags/ID3Genres.h"
#include "tags/TID3v1.h"
#include "tags/TagWriteNote.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace tagtest;
using cq::TID3v1;

namespace {

// A hand-made ID3v1 tag: text fields zero-padded, bytes 125 and 126 as given.
QByteArray V1Tag(const QByteArray &title, const QByteArray &artist, const QByteArray &album,
                 const QByteArray &year, const QByteArray &comment, char b125, char b126,
                 uchar genre)
{
    // The tag starts all zero, so every unset byte and the padding after each value stay NUL. The
    // offsets are those of the ID3v1 layout: title at 3, artist at 33 and album at 63 (30 bytes
    // each), year at 93 (4 bytes), comment from 97, genre at 127.
    QByteArray tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag.replace(3, title.size(), title);
    tag.replace(33, artist.size(), artist);
    tag.replace(63, album.size(), album);
    tag.replace(93, year.size(), year);
    tag.replace(97, comment.size(), comment);
    // These two bytes are written after the comment, so they overwrite its last two bytes. A
    // 30-byte comment keeps all its bytes only when b125 and b126 repeat them, as the 1.0 fixtures
    // below do with 'c', 'c'.
    tag[125] = b125;
    tag[126] = b126;
    tag[127] = char(genre);
    return tag;
}

// A hand-made Lyrics3 v2.00 block from (id, value) fields.
QByteArray Lyrics3(const QList<QPair<QByteArray, QByteArray>> &fields)
{
    // Each field is a 3-byte id, then the value's length as five zero-padded decimal digits, then
    // the value: {"LYR", "x"} gives "LYR00001x".
    QByteArray block("LYRICSBEGIN");
    for (const auto &f : fields)
        block += f.first + QByteArray::number(f.second.size()).rightJustified(5, '0') + f.second;
    // The 6-digit size counts from LYRICSBEGIN through the last field but not itself or the 9-byte
    // "LYRICS200". That is why the tests expect Lyrics3Size() to be block.size() - 15. For
    // {{"LYR", "x"}}: 11 + 9 = 20, so "000020" is appended and the block is 35 bytes.
    return block + QByteArray::number(block.size()).rightJustified(6, '0') + "LYRICS200";
}

// Each test gets a new temporary directory and a new TID3v1, so no loaded state passes from one
// test to the next.
class ID3v1Test : public ::testing::Test
{
protected:
    QString Path(const char *name = "a.mp3") const { return m_dir.filePath(QLatin1String(name)); }
    QTemporaryDir m_dir;
    TID3v1 m_tag;
};

} // namespace

// ID3GenreName gives an empty string for any index past the last entry (147). ID3GenreIndex
// matches a whole name without regard to case and gives 255 when nothing matches.
TEST(ID3GenresTest, ListKeepsItsOwnSpellingsAndBounds)
{
    EXPECT_EQ(cq::ID3GenreName(0), QStringLiteral("Blues"));
    EXPECT_EQ(cq::ID3GenreName(67), QStringLiteral("Psychadelic"));
    EXPECT_EQ(cq::ID3GenreName(85), QStringLiteral("Bebob"));
    EXPECT_EQ(cq::ID3GenreName(123), QStringLiteral("A capella"));
    EXPECT_EQ(cq::ID3GenreName(133), QStringLiteral("Negerpunk"));
    EXPECT_EQ(cq::ID3GenreName(147), QStringLiteral("Synthpop"));
    EXPECT_EQ(cq::ID3GenreName(148), QString());
    EXPECT_EQ(cq::ID3GenreName(255), QString());
    EXPECT_EQ(cq::ID3GenreIndex(QStringLiteral("sYnThPoP")), 147);
    EXPECT_EQ(cq::ID3GenreIndex(QStringLiteral("Rock")), 17);
    // Matching is exact apart from case, so only the list's own spelling is found.
    EXPECT_EQ(cq::ID3GenreIndex(QStringLiteral("Psychedelic")), 255); // not the list's spelling
    EXPECT_EQ(cq::ID3GenreIndex(QString()), 255);
    // The round trip through every index shows the names are distinct: a duplicate would map back
    // to its first index and fail here.
    for (int i = 0; i < cq::kID3GenreCount; ++i)
        EXPECT_EQ(cq::ID3GenreIndex(cq::ID3GenreName(i)), i) << i; // no duplicates
}

// The file starts with "TAG", but at 103 bytes it is shorter than a tag, so nothing is found.
// LoadTag still succeeds, and the genre reads as 255 for "none". Only a file that cannot be opened
// makes LoadTag fail.
TEST_F(ID3v1Test, ShortFileHasNoTag)
{
    WriteAll(Path(), QByteArray("TAG") + QByteArray(100, 'x'));
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_FALSE(m_tag.Exists());
    EXPECT_EQ(m_tag.GenreIndex(), 255);
    EXPECT_FALSE(m_tag.LoadTag(Path("missing.mp3")));
}

// Version() is 2 when byte 126 holds a track and 1 otherwise. A NUL or a space at byte 125
// followed by a nonzero byte at 126 means a track. With ' ' and 'A' the track is 65, and the
// comment's trailing spaces are trimmed. With '3' and '4' there is no track, so the two bytes
// belong to a 30-byte comment. With '3' and NUL the comment ends at the NUL.
TEST_F(ID3v1Test, VersionTrackAndCommentLengthFollowBytes125And126)
{
    // Bytes 125 and 126 end the 30-byte comment in version 1.0.
    const QString c28 = QStringLiteral("abcdefghijklmnopqrstuvwxyz12");
    // A row holds the bytes at 125 and 126 and the version, track and comment those bytes should
    // produce.
    struct Case
    {
        char b125, b126;
        int version, track;
        QString comment;
    } cases[] = {
        {0, 7, 2, 7, c28},
        {0, 0, 1, 0, c28},
        {' ', 'A', 2, 65, c28},
        {' ', ' ', 1, 0, c28},
        {'3', '4', 1, 0, c28 + QStringLiteral("34")},
        {'3', 0, 1, 0, c28 + QStringLiteral("3")},
    };
    for (const Case &c : cases) {
        WriteAll(Path(),
                 AudioBytes(300)
                     + V1Tag("T", "A", "B", "1999", c28.toLatin1(), c.b125, c.b126, 17));
        ASSERT_TRUE(m_tag.LoadTag(Path()));
        // The trace names byte 126, the byte that tells the rows apart when a check fails.
        SCOPED_TRACE(int(c.b126));
        EXPECT_TRUE(m_tag.Exists());
        EXPECT_EQ(m_tag.Version(), c.version);
        EXPECT_EQ(m_tag.Track(), c.track);
        EXPECT_EQ(m_tag.Comment(), c.comment);
        // Genre byte 17 is written in every row, so the genre is read the same way whatever the
        // version.
        EXPECT_EQ(m_tag.GenreName(), QStringLiteral("Rock"));
    }
}

// The artist is stored as Windows-1251 bytes and must decode back to Cyrillic. The title keeps its
// leading spaces but loses the trailing spaces and tab. The album stops at its first NUL, so
// "junk" after it is never seen. Genre 200 lies past the list: the index is kept and the name is
// empty. With no Lyrics3 block, only the 128 tag bytes count as the end tags.
TEST_F(ID3v1Test, ReadsWindows1251AndTrimsRight)
{
    const QString artist = QStringLiteral("Кино");
    WriteAll(Path(),
             AudioBytes(200)
                 + V1Tag("  Title  \t", cq::EncodeCp1251(artist), QByteArray("Album\0junk", 10),
                         "99  ", "c", 0, 0, 200));
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_EQ(m_tag.Title(), QStringLiteral("  Title"));
    EXPECT_EQ(m_tag.Artist(), artist);
    EXPECT_EQ(m_tag.Album(), QStringLiteral("Album"));
    EXPECT_EQ(m_tag.Year(), QStringLiteral("99"));
    EXPECT_EQ(m_tag.GenreIndex(), 200);
    EXPECT_EQ(m_tag.GenreName(), QString());
    EXPECT_FALSE(m_tag.Lyrics3Present());
    EXPECT_EQ(m_tag.TagsSizeAtEnd(), 128);
}

// The setters keep a value longer than its ID3v1 field. A 45-character title is kept whole
// (trailing spaces trimmed) and LongTitle reports it. An artist of exactly 30 characters fits, so
// LongArtist is empty. The year is cut to its first four characters, "199876 " to "1998". An
// unknown genre name sets the index back to 255.
TEST_F(ID3v1Test, SettersKeepLongValuesAndYearLimit)
{
    const QString title45 = QString(45, QLatin1Char('t'));
    m_tag.SetTitle(title45 + QStringLiteral("  "));
    m_tag.SetArtist(QString(30, QLatin1Char('a')));
    m_tag.SetYear(QStringLiteral("199876 "));
    m_tag.SetGenreByName(QStringLiteral("a CAPELLA"));
    EXPECT_EQ(m_tag.Title(), title45);
    EXPECT_EQ(m_tag.LongTitle(), title45);
    EXPECT_EQ(m_tag.LongArtist(), QString());
    EXPECT_EQ(m_tag.Year(), QStringLiteral("1998"));
    EXPECT_EQ(m_tag.GenreIndex(), 123);
    m_tag.SetGenreByName(QStringLiteral("Nothing"));
    EXPECT_EQ(m_tag.GenreIndex(), 255);
}

// StoreTag appends a tag to a file that has none. Setting track 7 makes it a 1.1 tag, so the
// 30-character comment is cut to 28 bytes, byte 125 is 0 and byte 126 is 7. The unset album stays
// zero, and the Cyrillic title is written in Windows-1251.
TEST_F(ID3v1Test, WrittenTagIsByteExact)
{
    const QByteArray audio = AudioBytes(500);
    WriteAll(Path(), audio);
    m_tag.SetTitle(QStringLiteral("Песня"));
    m_tag.SetArtist(QStringLiteral("Artist"));
    m_tag.SetYear(QStringLiteral("2001"));
    m_tag.SetComment(QString(30, QLatin1Char('c')));
    m_tag.SetTrack(7);
    m_tag.SetGenreIndex(17);
    ASSERT_TRUE(m_tag.StoreTag(Path()));
    EXPECT_TRUE(m_tag.Exists());
    const QByteArray expected = V1Tag(cq::EncodeCp1251(QStringLiteral("Песня")), "Artist", "",
                                      "2001", QByteArray(28, 'c'), 0, 7, 17);
    EXPECT_EQ(ReadAll(Path()), audio + expected);

    // Without a track the comment keeps all 30 bytes.
    m_tag.SetTrack(0);
    // Offset 500 + 97 = 597 is where the comment starts. The 31 bytes read are 30 comment bytes
    // and then the genre byte. The size of 628 shows the first tag was replaced in place, not
    // followed by a second one.
    ASSERT_TRUE(m_tag.StoreTag(Path()));
    EXPECT_EQ(ReadAll(Path()).mid(500 + 97, 31), QByteArray(30, 'c') + char(17));
    EXPECT_EQ(ReadAll(Path()).size(), 500 + 128);
}

// A long title alone does not create a Lyrics3 block. The file gets just 128 bytes, and the title
// field holds the first 30 of the 45 Windows-1251 bytes, one byte per character. Once an author is
// set, a block goes between the audio and the tag. It holds IND "00", the full title in ETT and
// AUT, in that order.
TEST_F(ID3v1Test, LongTitleGoesIntoLyrics3OnlyWithLyricsOrAuthor)
{
    const QByteArray audio = AudioBytes(400);
    const QString title45 = QStringLiteral("Очень длинное название песни, больше тридцати");
    ASSERT_EQ(title45.size(), 45);
    WriteAll(Path(), audio);
    m_tag.SetTitle(title45);
    ASSERT_TRUE(m_tag.StoreTag(Path()));
    EXPECT_FALSE(m_tag.Lyrics3Present());
    EXPECT_EQ(ReadAll(Path()).size(), 400 + 128);
    EXPECT_EQ(ReadAll(Path()).mid(403, 30), cq::EncodeCp1251(title45).left(30));

    m_tag.SetAuthor(QStringLiteral("Me"));
    ASSERT_TRUE(m_tag.StoreTag(Path()));
    const QByteArray block = Lyrics3(
        {{"IND", "00"}, {"ETT", cq::EncodeCp1251(title45)}, {"AUT", "Me"}});
    const QByteArray bytes = ReadAll(Path());
    EXPECT_EQ(bytes.left(400), audio);
    EXPECT_EQ(bytes.mid(400, block.size()), block);
    EXPECT_EQ(bytes.size(), 400 + block.size() + 128);

    // A new reader takes the full title from ETT rather than the 30-byte field.
    TID3v1 back;
    ASSERT_TRUE(back.LoadTag(Path()));
    EXPECT_EQ(back.Title(), title45);
    EXPECT_EQ(back.Author(), QStringLiteral("Me"));
    EXPECT_TRUE(back.Lyrics3Present());
    EXPECT_EQ(back.Lyrics3Size(), block.size() - 15);
    EXPECT_EQ(back.TagsSizeAtEnd(), block.size() + 128);

    // An image alone needs a long value to be written.
    TID3v1 image;
    image.SetImage(QStringLiteral("cover.jpg"));
    ASSERT_TRUE(image.StoreTag(Path()));
    EXPECT_EQ(ReadAll(Path()).size(), 400 + 128);
    image.SetAlbum(QString(31, QLatin1Char('b')));
    ASSERT_TRUE(image.StoreTag(Path()));
    ASSERT_TRUE(back.LoadTag(Path()));
    EXPECT_EQ(back.Image(), QStringLiteral("cover.jpg"));
    EXPECT_EQ(back.Album(), QString(31, QLatin1Char('b')));
    EXPECT_EQ(ReadAll(Path()).left(400), audio);
}

// Rules of the Lyrics3 reader. LYR is trimmed, and a lone \r becomes \r\n. A short INF (trimmed to
// 30 or fewer characters) replaces the ID3v1 comment, and LongComment stays empty. EAR is decoded
// from Windows-1251 into Artist. IMG is kept exactly as stored. The unknown id XYZ stops the
// reading, so the AUT after it is never read. With no ETT, the title comes from the ID3v1 tag.
TEST_F(ID3v1Test, Lyrics3FieldsAreReadWithTheirRules)
{
    const QByteArray audio = AudioBytes(300);
    const QByteArray block = Lyrics3({{"IND", "10"},
                                      {"LYR", " a\rb\r\nc "},
                                      {"INF", "  short info "},
                                      {"EAR", cq::EncodeCp1251(QString(35, QChar(0x0416)))},
                                      {"IMG", " pic.jpg||"},
                                      {"XYZ", "stop"},
                                      {"AUT", "never read"}});
    WriteAll(Path(), audio + block + V1Tag("T", "A", "B", "", "comment", 0, 0, 1));
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_TRUE(m_tag.Lyrics3Present());
    EXPECT_EQ(m_tag.Lyrics(), QStringLiteral("a\r\nb\r\nc"));
    EXPECT_EQ(m_tag.Comment(), QStringLiteral("short info"));
    EXPECT_EQ(m_tag.LongComment(), QString());
    EXPECT_EQ(m_tag.Artist(), QString(35, QChar(0x0416)));
    EXPECT_EQ(m_tag.Image(), QStringLiteral(" pic.jpg||"));
    EXPECT_EQ(m_tag.Author(), QString());
    EXPECT_EQ(m_tag.Title(), QStringLiteral("T"));

    // The same block without an ID3v1 tag stands at the very end.
    WriteAll(Path(), audio + block);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_FALSE(m_tag.Exists());
    EXPECT_EQ(m_tag.Lyrics(), QStringLiteral("a\r\nb\r\nc"));
    EXPECT_EQ(m_tag.TagsSizeAtEnd(), block.size());
}

// Each broken block is ignored, not treated as an error: the ID3v1 tag behind it is still read,
// and only its 128 bytes count as the end tags.
TEST_F(ID3v1Test, BrokenLyrics3BlocksCountAsAbsent)
{
    const QByteArray audio = AudioBytes(300);
    const QByteArray tagBytes = V1Tag("T", "", "", "", "", 0, 0, 255);
    QByteArray wrongBegin = Lyrics3({{"LYR", "x"}});
    // Everything but the begin marker is a well-formed block.
    wrongBegin.replace(0, 11, "LYRICSBEGIX");
    // The size field claims 999999 bytes, more than the whole file holds.
    const QByteArray tooLarge = "LYRICSBEGIN" + QByteArray("999999LYRICS200");
    // A non-digit inside the size field.
    const QByteArray notNumber = "LYRICSBEGIN" + QByteArray("00001xLYRICS200");
    for (const QByteArray &bad : {wrongBegin, tooLarge, notNumber}) {
        WriteAll(Path(), audio + bad + tagBytes);
        ASSERT_TRUE(m_tag.LoadTag(Path()));
        EXPECT_TRUE(m_tag.Exists());
        EXPECT_FALSE(m_tag.Lyrics3Present());
        EXPECT_EQ(m_tag.Lyrics3Size(), 0);
        EXPECT_EQ(m_tag.TagsSizeAtEnd(), 128);
    }
}

// StripTag(path, false) removes both the Lyrics3 block and the ID3v1 tag, leaving only the audio,
// and afterwards Exists() is false. Called again with true on the bare file, it appends nothing,
// because there is nothing loaded to put back.
TEST_F(ID3v1Test, StripRemovesBothTagsAndCanPutBackABasicOne)
{
    const QByteArray audio = AudioBytes(700);
    const QByteArray block = Lyrics3({{"IND", "10"}, {"LYR", "la la"}});
    const QByteArray original = audio + block + V1Tag("Title", "Artist", "", "", "", 0, 3, 2);

    WriteAll(Path(), original);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    ASSERT_TRUE(m_tag.StripTag(Path(), false));
    EXPECT_EQ(ReadAll(Path()), audio);
    EXPECT_FALSE(m_tag.Exists());
    EXPECT_TRUE(m_tag.StripTag(Path(), true)); // nothing there: nothing appended
    EXPECT_EQ(ReadAll(Path()), audio);

    // With true, both tags are removed and a plain ID3v1 tag is written from the loaded fields.
    // The lyrics are dropped, and title, artist, track 3 and genre 2 come back unchanged.
    WriteAll(Path(), original);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    ASSERT_TRUE(m_tag.StripTag(Path(), true));
    EXPECT_EQ(ReadAll(Path()), audio + V1Tag("Title", "Artist", "", "", "", 0, 3, 2));
}

// AppendTagAtEnd adds to whatever the file already ends with and removes nothing. The bool decides
// whether the Lyrics3 block goes along. The first call writes only 128 bytes even though lyrics
// are set. The second call puts the block after that first tag, at 100 + 128.
TEST_F(ID3v1Test, AppendAddsAtTheEndAsItIs)
{
    const QByteArray audio = AudioBytes(100);
    WriteAll(Path(), audio);
    m_tag.SetTitle(QStringLiteral("X"));
    m_tag.SetLyrics(QStringLiteral("words"));
    ASSERT_TRUE(m_tag.AppendTagAtEnd(Path(), false));
    EXPECT_EQ(ReadAll(Path()).size(), 100 + 128);
    ASSERT_TRUE(m_tag.AppendTagAtEnd(Path(), true));
    EXPECT_TRUE(m_tag.Lyrics3Present());
    const QByteArray block = Lyrics3({{"IND", "10"}, {"LYR", "words"}});
    EXPECT_EQ(ReadAll(Path()).mid(100 + 128, block.size()), block);
}

// A Lyrics3 field length has five digits, so a value can be at most 99999 bytes. Lyrics of 100000
// bytes cannot be stored, and no block is written at all, only the ID3v1 tag. One byte less fits
// and reads back whole.
TEST_F(ID3v1Test, ValueTooLongForLyrics3IsNotWrittenCorrupt)
{
    const QByteArray audio = AudioBytes(100);
    WriteAll(Path(), audio);
    m_tag.SetTitle(QStringLiteral("Title"));
    m_tag.SetLyrics(QString(100000, QLatin1Char('l')));
    ASSERT_TRUE(m_tag.StoreTag(Path()));
    EXPECT_FALSE(m_tag.Lyrics3Present());
    EXPECT_EQ(ReadAll(Path()), audio + V1Tag("Title", "", "", "", "", 0, 0, 255));

    m_tag.SetLyrics(QString(99999, QLatin1Char('l')));
    ASSERT_TRUE(m_tag.StoreTag(Path()));
    TID3v1 back;
    ASSERT_TRUE(back.LoadTag(Path()));
    EXPECT_EQ(back.Lyrics().size(), 99999);
}

// The file is made readable only. StoreTag gives the owner write permission back and appends the
// tag: 200 + 128 = 328 bytes.
TEST_F(ID3v1Test, ReadOnlyFileIsMadeWritable)
{
    WriteAll(Path(), AudioBytes(200));
    QFile::setPermissions(Path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    m_tag.SetTitle(QStringLiteral("T"));
    ASSERT_TRUE(m_tag.StoreTag(Path()));
    EXPECT_TRUE(QFile::permissions(Path()) & QFileDevice::WriteOwner);
    EXPECT_EQ(ReadAll(Path()).size(), 328);
}

// Both failures must leave the original file and the user's '~' file exactly as they were. Storing
// to a file that does not exist fails and does not create it.
TEST_F(ID3v1Test, FailedRewriteLeavesTheOriginal)
{
    const QByteArray original = AudioBytes(300) + V1Tag("Old", "", "", "", "", 0, 0, 1);
    WriteAll(Path(), original);
    // A file of the temporary's name belongs to the user and blocks the rewrite.
    WriteAll(Path() + QLatin1Char('~'), "mine");
    m_tag.SetTitle(QStringLiteral("New"));
    // Lyrics add a block the old file lacks, so the new end of the file is larger than the old one
    // and has to go through the temporary file.
    m_tag.SetLyrics(QStringLiteral("grows the file"));
    EXPECT_FALSE(m_tag.StoreTag(Path()));
    EXPECT_FALSE(m_tag.StripTag(Path(), false));
    EXPECT_EQ(ReadAll(Path()), original);
    EXPECT_EQ(ReadAll(Path() + QLatin1Char('~')), QByteArray("mine"));
    EXPECT_FALSE(m_tag.StoreTag(Path("gone.mp3")));
    EXPECT_FALSE(QFile::exists(Path("gone.mp3")));
}

// The audio written by MakeMp3 must remain an unchanged prefix after StoreTag appends the Lyrics3
// block and the tag.
TEST_F(ID3v1Test, OtherToolsReadWhatWeWrite)
{
    MakeMp3(Path());
    const QByteArray before = ReadAll(Path());
    m_tag.SetTitle(QStringLiteral("Звезда по имени Солнце"));
    m_tag.SetArtist(QStringLiteral("Kino"));
    m_tag.SetAlbum(QStringLiteral("Album"));
    m_tag.SetYear(QStringLiteral("1989"));
    m_tag.SetTrack(5);
    m_tag.SetGenreByName(QStringLiteral("rock"));
    m_tag.SetLyrics(QStringLiteral("line one\r\nline two"));
    ASSERT_TRUE(m_tag.StoreTag(Path()));
    const QByteArray after = ReadAll(Path());
    EXPECT_EQ(after.left(before.size()), before);

    // mutagen turns the ID3v1 title into text as Latin-1. Encoding it back to Latin-1 recovers the
    // raw bytes, which are then decoded as Windows-1251 to get the Cyrillic title back.
    const QString out = Python(
        QStringLiteral("import sys\n"
                       "from mutagen.id3 import ID3\n"
                       "t = ID3(sys.argv[1])\n"
                       "print(t['TIT2'].text[0].encode('latin-1').decode('cp1251'))\n"
                       "print(t['TPE1'].text[0], t['TALB'].text[0], t['TRCK'].text[0], "
                       "t['TCON'].text[0], sep='|')\n"),
        {Path()});
    // The name "rock" was stored as the list's index, so mutagen shows the list's spelling,
    // "Rock".
    EXPECT_EQ(out, QStringLiteral("Звезда по имени Солнце\nKino|Album|5|Rock\n"));

    // ffprobe must still find an MP3 stream with the block and tag after the audio.
    QString probe;
    EXPECT_EQ(
        RunTool(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=codec_name"), Path()},
                &probe),
        0);
    EXPECT_TRUE(probe.contains(QStringLiteral("codec_name=mp3"))) << probe.toStdString();
}

TEST_F(ID3v1Test, PeerFilesKeepEverythingBeforeTheTag)
{
    // The test is skipped when the peer fixture files are not present.
    CQ_SKIP_WITHOUT_PEER_FIXTURES();
    const char *files[] = {"mutagen/silence-44-s.mp3", "mutagen/id3v22-test.mp3",
                           "mutagen/no-tags.mp3",      "taglib/ape-id3v1.mp3",
                           "taglib/ape.mp3",           "taglib/xing.mp3"};
    for (const char *name : files) {
        SCOPED_TRACE(name);
        const QString path = CopyPeer(QLatin1String(name), m_dir.path());
        ASSERT_TRUE(m_tag.LoadTag(path));
        const QByteArray before = ReadAll(path);
        // Everything before the existing Lyrics3 block and ID3v1 tag must survive. For the APE
        // files this prefix includes the APE tag.
        const QByteArray kept = before.left(before.size() - m_tag.TagsSizeAtEnd());
        m_tag.SetComment(QStringLiteral("Комментарий"));
        m_tag.SetAuthor(QStringLiteral("Author"));
        ASSERT_TRUE(m_tag.StoreTag(path));
        const QByteArray after = ReadAll(path);
        EXPECT_EQ(after.left(kept.size()), kept);
        TID3v1 back;
        ASSERT_TRUE(back.LoadTag(path));
        EXPECT_EQ(back.Comment(), QStringLiteral("Комментарий"));
        EXPECT_EQ(back.Author(), QStringLiteral("Author"));
        // After the store, the file is the kept prefix plus exactly the new end tags, so nothing
        // is left between them.
        EXPECT_EQ(kept.size() + back.TagsSizeAtEnd(), after.size());
    }
    // The APE tag in front of the ID3v1 tag is still found by another reader.
    QString out;
    // The APE tag ahead of the ID3v1 tag is still part of the kept prefix, so mutagen can still
    // parse it.
    EXPECT_EQ(RunTool(QStringLiteral("mutagen-inspect"),
                      {m_dir.filePath(QStringLiteral("ape-id3v1.mp3"))}, &out),
              0);
    // The script constructs APEv2 from the file and prints nothing. The exit code is 0 only if the
    // APE tag still parses.
    EXPECT_EQ(
        RunTool(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys\nfrom mutagen.apev2 import APEv2\nAPEv2(sys.argv[1])"),
                 m_dir.filePath(QStringLiteral("ape-id3v1.mp3"))},
                &out),
        0)
        << out.toStdString();
}

namespace {

// Bytes [offset, offset + size) of tag replaced by bytes, zero-padded.
QByteArray Patched(QByteArray tag, int offset, int size, const QByteArray &bytes)
{
    // The field is zeroed first, so a shorter value clears the rest of its range. An empty value
    // clears the whole range, which is how the track bytes are cleared.
    QByteArray field(size, '\0');
    field.replace(0, bytes.size(), bytes);
    return tag.replace(offset, size, field);
}

// The ID3v1 fields as mutagen reads them, one "FRAME=text" a line.
QString MutagenV1(const QString &path)
{
    // Keys are sorted and cut at ':' to give a fixed order with bare frame ids. Each line shows
    // the first text of that frame.
    return Python(QStringLiteral("import sys\n"
                                 "from mutagen.id3 import ID3\n"
                                 "t = ID3(sys.argv[1])\n"
                                 "for k in sorted(t.keys()):\n"
                                 "    print(k.split(':')[0] + '=' + str(t[k].text[0]))\n"),
                  {path});
}

} // namespace

// An edit changes the bytes of the fields set and no other byte of the tag;
// bytes behind a value (left there by another tagger) stay in unset fields.
TEST_F(ID3v1Test, StoreEditsChangesOnlyTheBytesOfTheSetFields)
{
    // v10 is a 1.0 tag whose 30-byte comment ends in 'c', 'c' at bytes 125 and 126. v11 is a 1.1
    // tag with a 28-byte comment and track 7. Both have bytes after the album's NUL that
    // StoreEdits must keep while the album is not set.
    const QByteArray audio = AudioBytes(300);
    const QByteArray v10 = V1Tag("Title", "Artist", QByteArray("Album\0junk", 10), "1999",
                                 QByteArray(30, 'c'), 'c', 'c', 17);
    const QByteArray v11 = V1Tag("Title", "Artist", QByteArray("Album\0junk", 10), "1999",
                                 QByteArray(28, 'c'), 0, 7, 17);
    const QString title45 = QString(45, QLatin1Char('t'));
    // A row holds the starting tag, the edits to apply and the exact tag bytes expected.
    struct Case
    {
        const char *name;
        QByteArray tag;
        std::function<void(TID3v1 &)> set;
        QByteArray expected;
    } cases[] = {
        {"comment of 1.0", v10, [](TID3v1 &t) { t.SetComment(QStringLiteral("New")); },
         Patched(v10, 97, 30, "New")},
        {"comment of 1.1", v11, [](TID3v1 &t) { t.SetComment(QString(40, QLatin1Char('n'))); },
         Patched(v11, 97, 28, QByteArray(28, 'n'))},
        {"track makes 1.1", v10, [](TID3v1 &t) { t.SetTrack(5); },
         Patched(v10, 125, 2, QByteArray("\0\5", 2))},
        {"track 0 makes 1.0", v11, [](TID3v1 &t) { t.SetTrack(0); }, Patched(v11, 125, 2, "")},
        {"track 0 of 1.0", v10, [](TID3v1 &t) { t.SetTrack(0); }, v10},
        {"track and comment", v10,
         [](TID3v1 &t) {
             t.SetComment(QString(30, QLatin1Char('n')));
             t.SetTrack(9);
         },
         Patched(v10, 97, 30, QByteArray(28, 'n') + QByteArray("\0\x09", 2))},
        {"long title", v10, [&](TID3v1 &t) { t.SetTitle(title45); },
         Patched(v10, 3, 30, title45.toLatin1().left(30))},
        {"empty artist", v10, [](TID3v1 &t) { t.SetArtist(QString()); }, Patched(v10, 33, 30, "")},
        {"year", v11, [](TID3v1 &t) { t.SetYear(QStringLiteral("85")); },
         Patched(v11, 93, 4, "85")},
        {"genre", v11, [](TID3v1 &t) { t.SetGenreByName(QStringLiteral("Jazz")); },
         Patched(v11, 127, 1, QByteArray(1, char(8)))},
        {"nothing set", v10, [](TID3v1 &) {}, v10},
    };
    // Each row starts from a new object loaded from the file, so StoreEdits compares against
    // exactly that tag.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path(), audio + c.tag);
        TID3v1 tag;
        ASSERT_TRUE(tag.LoadTag(Path()));
        c.set(tag);
        ASSERT_TRUE(tag.StoreEdits(Path()));
        EXPECT_EQ(ReadAll(Path()), audio + c.expected);
        // StoreEdits never adds a Lyrics3 block.
        EXPECT_FALSE(tag.Lyrics3Present());
    }
}

// With no tag to edit, StoreEdits writes a whole new one. Unset fields are zero and the genre is
// 255. Track 3 makes it version 2.
TEST_F(ID3v1Test, StoreEditsGivesAFileWithoutATagOneOfTheSetFields)
{
    const QByteArray audio = AudioBytes(300);
    WriteAll(Path(), audio);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    m_tag.SetTitle(QStringLiteral("Песня"));
    m_tag.SetTrack(3);
    ASSERT_TRUE(m_tag.StoreEdits(Path()));
    EXPECT_TRUE(m_tag.Exists());
    EXPECT_EQ(m_tag.Version(), 2);
    EXPECT_EQ(ReadAll(Path()),
              audio + V1Tag(cq::EncodeCp1251(QStringLiteral("Песня")), "", "", "", "", 0, 3, 255));
    // A second edit of the same object goes on from what it wrote.
    m_tag.SetComment(QStringLiteral("c"));
    ASSERT_TRUE(m_tag.StoreEdits(Path()));
    EXPECT_EQ(ReadAll(Path()),
              audio + V1Tag(cq::EncodeCp1251(QStringLiteral("Песня")), "", "", "", "c", 0, 3, 255));
}

// The Lyrics3 block stays as it is but for the extended field of a set
// title, artist, album or comment: a long value replaces its value, a short
// one removes it; the block's size follows.
TEST_F(ID3v1Test, StoreEditsKeepsTheLyrics3BlockButTheSetExtendedFields)
{
    // The ID3v1 tag holds the first 30 bytes of each long value, and the block holds the full
    // value in EAL, EAR or ETT.
    const QByteArray audio = AudioBytes(400);
    const QByteArray album40 = "The album with a name of forty bytes ok";
    const QByteArray artist35 = "An artist name of thirty-five bytes";
    const QByteArray title33 = "A title of thirty-three bytes now";
    const QByteArray info = "Ripped from the original vinyl pressing";
    const QByteArray tag = V1Tag(title33.left(30), artist35.left(30), album40.left(30), "1987",
                                 "comment", 0, 4, 13);
    using Fields = QList<QPair<QByteArray, QByteArray>>;
    const Fields extendedOnly = {{"EAL", album40}, {"EAR", artist35}, {"ETT", title33}};
    const Fields withLyrics = {{"IND", "10"},
                               {"LYR", "la la\r\nla"},
                               {"AUT", "Writer"},
                               {"EAL", album40},
                               {"ETT", title33}};
    const Fields withInfo = {{"IND", "00"}, {"INF", info}, {"EAR", artist35}};
    const Fields withImage = {{"IND", "00"}, {"EAL", album40}, {"IMG", "cover.jpg||"}};
    const QByteArray newTitle = "A new title that is longer than thirty bytes";
    // A row holds the starting block fields, the edits, the block fields expected afterwards and
    // the expected ID3v1 bytes.
    struct Case
    {
        const char *name;
        Fields block;
        std::function<void(TID3v1 &)> set;
        Fields expectedBlock;
        QByteArray expectedTag;
    } cases[] = {
        {"comment beside extended fields", extendedOnly,
         [](TID3v1 &t) { t.SetComment(QStringLiteral("Mine")); }, extendedOnly,
         Patched(tag, 97, 28, "Mine")},
        {"long title replaces ETT",
         extendedOnly,
         [&](TID3v1 &t) { t.SetTitle(QString::fromLatin1(newTitle)); },
         {{"EAL", album40}, {"EAR", artist35}, {"ETT", newTitle}},
         Patched(tag, 3, 30, newTitle.left(30))},
        {"short artist removes EAR",
         extendedOnly,
         [](TID3v1 &t) { t.SetArtist(QStringLiteral("Short")); },
         {{"EAL", album40}, {"ETT", title33}},
         Patched(tag, 33, 30, "Short")},
        {"short album beside lyrics and author",
         withLyrics,
         [](TID3v1 &t) {
             t.SetAlbum(QStringLiteral("Album"));
             t.SetYear(QStringLiteral("2000"));
         },
         {{"IND", "10"}, {"LYR", "la la\r\nla"}, {"AUT", "Writer"}, {"ETT", title33}},
         Patched(Patched(tag, 63, 30, "Album"), 93, 4, "2000")},
        {"long comment replaces INF",
         withInfo,
         [](TID3v1 &t) { t.SetComment(QString(31, QLatin1Char('i'))); },
         {{"IND", "00"}, {"INF", QByteArray(31, 'i')}, {"EAR", artist35}},
         Patched(tag, 97, 28, QByteArray(28, 'i'))},
        {"short comment removes INF",
         withInfo,
         [](TID3v1 &t) { t.SetComment(QStringLiteral("i")); },
         {{"IND", "00"}, {"EAR", artist35}},
         Patched(tag, 97, 28, "i")},
        {"no ETT is added", withImage,
         [&](TID3v1 &t) { t.SetTitle(QString::fromLatin1(newTitle)); }, withImage,
         Patched(tag, 3, 30, newTitle.left(30))},
        {"lyrics are not written here", withLyrics,
         [](TID3v1 &t) {
             t.SetLyrics(QStringLiteral("other"));
             t.SetAuthor(QString());
         },
         withLyrics, tag},
    };
    // Each row loads a new object and checks the block's new size both on that object
    // (Lyrics3Size) and as read back by a new reader.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path(), audio + Lyrics3(c.block) + tag);
        TID3v1 edit;
        ASSERT_TRUE(edit.LoadTag(Path()));
        c.set(edit);
        ASSERT_TRUE(edit.StoreEdits(Path()));
        const QByteArray block = Lyrics3(c.expectedBlock);
        EXPECT_EQ(ReadAll(Path()), audio + block + c.expectedTag);
        EXPECT_EQ(edit.Lyrics3Size(), block.size() - 15);

        TID3v1 back;
        ASSERT_TRUE(back.LoadTag(Path()));
        EXPECT_EQ(back.TagsSizeAtEnd(), block.size() + 128);
        EXPECT_TRUE(back.Lyrics3Present());
    }

    // Another reader sees the ID3v1 fields the comment edit left.
    WriteAll(Path(), audio + Lyrics3(extendedOnly) + tag);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    m_tag.SetComment(QStringLiteral("Mine"));
    ASSERT_TRUE(m_tag.StoreEdits(Path()));
    EXPECT_EQ(MutagenV1(Path()).toStdString(),
              QStringLiteral("COMM=Mine\nTALB=%1\nTCON=Pop\nTDRC=1987\nTIT2=%2\nTPE1=%3\n"
                             "TRCK=4\n")
                  .arg(QString::fromLatin1(album40.left(30)),
                       QString::fromLatin1(title33.left(30)).trimmed(),
                       QString::fromLatin1(artist35.left(30)).trimmed())
                  .toStdString());
}

// TakeTagWriteFailure returns the latest failure note and clears it, so it is called first to drop
// any note left over.
TEST_F(ID3v1Test, StoreEditsRefusesAndSaysWhy)
{
    cq::TakeTagWriteFailure(); // a note left by an earlier test
    const QByteArray original = AudioBytes(300) + V1Tag("Old", "", "", "", "", 0, 0, 1);
    WriteAll(Path(), original);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    // Changed by someone else since it was read: nothing is written.
    const QByteArray theirs = AudioBytes(300) + V1Tag("Theirs", "", "", "", "", 0, 0, 1);
    // The file on disk no longer matches what was loaded, so StoreEdits writes nothing and leaves
    // the other writer's bytes in place.
    WriteAll(Path(), theirs);
    m_tag.SetComment(QStringLiteral("ours"));
    EXPECT_FALSE(m_tag.StoreEdits(Path()));
    EXPECT_EQ(cq::TakeTagWriteFailure(), QStringLiteral("file changed during the run"));
    EXPECT_EQ(ReadAll(Path()), theirs);

    // A new tag grows the file, which a file of the temporary's name blocks.
    WriteAll(Path(), AudioBytes(300));
    WriteAll(Path() + QLatin1Char('~'), "mine");
    TID3v1 fresh;
    ASSERT_TRUE(fresh.LoadTag(Path()));
    fresh.SetTitle(QStringLiteral("T"));
    // The file has no tag, so the edit must grow it and go through the temporary file, which the
    // user's '~' file blocks.
    EXPECT_FALSE(fresh.StoreEdits(Path()));
    // The writer of the temporary names the cause.
    const QString why = cq::TakeTagWriteFailure();
    EXPECT_TRUE(why.startsWith(QLatin1String("the temporary file"))) << why.toStdString();
    EXPECT_EQ(ReadAll(Path()), AudioBytes(300));

    // On a missing file the end cannot be read. StoreEdits fails without creating the file.
    EXPECT_FALSE(fresh.StoreEdits(Path("gone.mp3")));
    EXPECT_EQ(cq::TakeTagWriteFailure(), QStringLiteral("the end of the file could not be read"));
    EXPECT_FALSE(QFile::exists(Path("gone.mp3")));
}
