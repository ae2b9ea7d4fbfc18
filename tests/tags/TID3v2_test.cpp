/*
 * Tests TID3v2, which reads and writes the ID3v2 tag at the start of a file. Tag, Frame, Frame22,
 * Text, the UTF-16 helpers, Synchsafe, Unsynchronise and BE build tag bytes, and each test writes
 * them ahead of m_audio. Reading tests load the file and compare the field getters. Writing tests
 * compare the file's bytes with a tag built by the same helpers. StoreTag writes every field and
 * keeps the unmapped frames of the last load of that file. StoreEdits replaces only the frames of
 * fields that were set. mutagen and mp3val confirm that other tools read the result.
 */
#include "Id3v2TestBytes.h"
#include "TagTestSupport.h"
#include "support/NamingTestPrint.h"
#include "support/PeerFixtures.h"

#include "platform/Codec1251.h"
#include "tags/TID3v2.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace tagtest;
using namespace id3test;
using cq::TID3v2;

namespace {

// Each test gets a new temporary directory and a new TID3v2. m_audio is the 3000 bytes expected
// unchanged behind any tag.
class ID3v2Test : public ::testing::Test
{
protected:
    QString Path(const char *name = "a.mp3") const { return m_dir.filePath(QLatin1String(name)); }
    QTemporaryDir m_dir;
    TID3v2 m_tag;
    const QByteArray m_audio = AudioBytes(3000);
};

} // namespace

// TagSizeFromHeader gives the whole tag size that Tag was built with. A v2.4 footer flag (0x10)
// adds 10 bytes. It gives 0 when the tag would run past the file size passed in, or when the magic
// is not "ID3".
TEST_F(ID3v2Test, HeaderAndTagSize)
{
    EXPECT_EQ(TID3v2::TagSizeFromHeader(Tag(3, QByteArray(), 100), 1000), 100);
    EXPECT_EQ(TID3v2::TagSizeFromHeader(Tag(4, QByteArray(), 100, 0x10), 1000), 110); // footer
    EXPECT_EQ(TID3v2::TagSizeFromHeader(Tag(3, QByteArray(), 2000), 1000), 0); // beyond the file
    EXPECT_EQ(TID3v2::TagSizeFromHeader(QByteArray("ID4\3\0\0\0\0\0\1", 10), 1000), 0);

    // A 5-byte file cannot hold a 10-byte header, so LoadTag fails. A file of audio alone loads,
    // with no tag and size 0.
    WriteAll(Path(), "ID3\3\0");
    EXPECT_FALSE(m_tag.LoadTag(Path()));
    WriteAll(Path(), m_audio);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_FALSE(m_tag.Exists());
    EXPECT_EQ(m_tag.TagSize(), 0);
    WriteAll(Path(), Tag(3, Frame("TIT2", Text("T")), 300) + m_audio);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_TRUE(m_tag.Exists());
    EXPECT_EQ(m_tag.MajorVersion(), 3);
    EXPECT_EQ(m_tag.TagSize(), 300);
    EXPECT_EQ(m_tag.Title(), QStringLiteral("T"));
}

// Text is trimmed (" Artist " becomes "Artist"). The track keeps its "/12". "(17)Rock" shows only
// the text after the reference. Of the two COMM frames, the one with description "first" is passed
// over for the one without a description. The WXXX without a description becomes the link. The
// TXXX lands in none of these fields.
TEST_F(ID3v2Test, FramesOfTheTableAreRead)
{
    const QByteArray frames = Frame("TIT2", Text("Title")) + Frame("TPE1", Text(" Artist "))
        + Frame("TALB", Text("Album")) + Frame("TRCK", Text("03/12")) + Frame("TYER", Text("1999"))
        + Frame("TCON", Text("(17)Rock")) + Frame("COMM", QByteArray("\0engfirst\0one", 13))
        + Frame("COMM", QByteArray("\0eng\0The comment", 16)) + Frame("TCOM", Text("Composer"))
        + Frame("TENC", Text("Enc")) + Frame("TCOP", Text("(c)")) + Frame("TLAN", Text("rus"))
        + Frame("WXXX", QByteArray("\0\0http://x.org", 14)) + Frame("TSIZ", Text("12345"))
        + Frame("TXXX", QByteArray("\0foo\0bar", 8));
    WriteAll(Path(), Tag(3, frames, 1024) + m_audio);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_EQ(m_tag.Title(), QStringLiteral("Title"));
    EXPECT_EQ(m_tag.Artist(), QStringLiteral("Artist"));
    EXPECT_EQ(m_tag.Album(), QStringLiteral("Album"));
    EXPECT_EQ(m_tag.Track(), QStringLiteral("03/12"));
    EXPECT_EQ(m_tag.TrackText(), QStringLiteral("03/12"));
    EXPECT_EQ(m_tag.Year(), QStringLiteral("1999"));
    EXPECT_EQ(m_tag.Genre(), QStringLiteral("Rock"));
    EXPECT_EQ(m_tag.Comment(), QStringLiteral("The comment"));
    EXPECT_EQ(m_tag.Composer(), QStringLiteral("Composer"));
    EXPECT_EQ(m_tag.EncodedBy(), QStringLiteral("Enc"));
    EXPECT_EQ(m_tag.Copyright(), QStringLiteral("(c)"));
    EXPECT_EQ(m_tag.Language(), QStringLiteral("rus"));
    EXPECT_EQ(m_tag.Link(), QStringLiteral("http://x.org"));
    EXPECT_EQ(m_tag.SizeText(), QStringLiteral("12345"));
}

// TIT1, TOPE and TOAL are read only when TIT2, TPE1 or TALB are missing. The year comes from the
// first four characters of TDRC unless TYER is present. "(1)(17)Indie Rock" shows the text after
// the references. A genre with no reference is shown as written.
TEST_F(ID3v2Test, FallbackFramesAndGenreParentheses)
{
    struct Case
    {
        QByteArray frames;
        const char *title, *artist, *album, *year, *genre;
    } cases[] = {
        {Frame("TIT1", Text("Group")) + Frame("TOPE", Text("Orig")) + Frame("TOAL", Text("OAlb"))
             + Frame("TDRC", Text("2004-05-06")) + Frame("TCON", Text("(17)")),
         "Group", "Orig", "OAlb", "2004", "Rock"},
        {Frame("TIT1", Text("Group")) + Frame("TIT2", Text("Title")) + Frame("TYER", Text("1990"))
             + Frame("TDRC", Text("2004")) + Frame("TCON", Text("(1)(17)Indie Rock")),
         "Title", "", "", "1990", "Indie Rock"},
        {Frame("TCON", Text("Jazz")), "", "", "", "", "Jazz"},
    };
    for (const Case &c : cases) {
        WriteAll(Path(), Tag(3, c.frames, 512) + m_audio);
        ASSERT_TRUE(m_tag.LoadTag(Path()));
        EXPECT_EQ(m_tag.Title(), QString::fromLatin1(c.title));
        EXPECT_EQ(m_tag.Artist(), QString::fromLatin1(c.artist));
        EXPECT_EQ(m_tag.Album(), QString::fromLatin1(c.album));
        EXPECT_EQ(m_tag.Year(), QString::fromLatin1(c.year));
        EXPECT_EQ(m_tag.Genre(), QString::fromLatin1(c.genre));
    }
}

// Encoding byte 0 is decoded as Windows-1251, 1 as UTF-16 with a byte order mark (either order), 2
// as big-endian UTF-16 without one, and 3 as UTF-8. Text after the first terminator is ignored.
// Every form is read in both v2.3 and v2.4 tags.
TEST_F(ID3v2Test, EveryTextEncodingIsDecoded)
{
    const QString word = QStringLiteral("Ёлка ÿ Ā");
    const QString cyr = QStringLiteral("Ёлка");
    struct Case
    {
        QByteArray data;
        QString expected;
    } cases[] = {
        {Text(cq::EncodeCp1251(cyr)), cyr},
        {Text(Utf16LE(word) + QByteArray(2, '\0'), 1), word},
        {Text(Utf16BE(word, true), 1), word},
        {Text(Utf16BE(word, false), 2), word},
        {Text(word.toUtf8() + '\0' + "second", 3), word},
        {Text(Utf16LE(word) + QByteArray(2, '\0') + Utf16LE(QStringLiteral("x")), 1), word},
    };
    for (const Case &c : cases) {
        for (int version : {3, 4}) {
            WriteAll(Path(), Tag(version, Frame("TPE1", c.data, version), 512) + m_audio);
            ASSERT_TRUE(m_tag.LoadTag(Path()));
            EXPECT_EQ(m_tag.Artist(), c.expected) << version << " " << c.data.toHex().constData();
        }
    }
    // An unknown encoding byte leaves the field empty.
    WriteAll(Path(), Tag(3, Frame("TPE1", Text("x", 7)), 512) + m_audio);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_EQ(m_tag.Artist(), QString());

    // Comments in UTF-16 keep their description apart, also at odd positions.
    const QByteArray described = QByteArray("\x01"
                                            "eng",
                                            4)
        + Utf16LE(QStringLiteral("dA")) + QByteArray(2, '\0') + Utf16LE(QStringLiteral("no"));
    // The description is empty, and big-endian "Āz" is 01 00 00 7A, with a zero pair at an odd
    // offset inside the text. The reader must not end the text there. This undescribed comment is
    // the one Comment shows.
    const QByteArray bare = QByteArray("\x02"
                                       "eng",
                                       4)
        + QByteArray(2, '\0') + Utf16BE(QString(QChar(0x0100)) + QStringLiteral("z"), false);
    WriteAll(Path(), Tag(3, Frame("COMM", described) + Frame("COMM", bare), 512) + m_audio);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_EQ(m_tag.Comment(), QString(QChar(0x0100)) + QStringLiteral("z"));
}

// The title frame holds 701 bytes, but only the first 500 are read, encoding byte included, giving
// 499 characters. The v2.3 compression flag (0x80 in the second flag byte) leaves the artist
// empty, while the frame after it is still read.
TEST_F(ID3v2Test, LongFramesAndFrameFlags)
{
    const QByteArray longText = QByteArray(700, 'a');
    const QByteArray frames = Frame("TIT2", Text(longText))
        + Frame("TPE1", Text("packed"), 3, char(0x80)) // compressed
        + Frame("TALB", Text("Album"));
    WriteAll(Path(), Tag(3, frames, 2048) + m_audio);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_EQ(m_tag.Title(), QString(499, QLatin1Char('a'))); // 500 bytes, encoding byte included
    EXPECT_EQ(m_tag.Artist(), QString());
    EXPECT_EQ(m_tag.Album(), QStringLiteral("Album"));

    // Version 2.4 frame sizes are synchsafe: a frame of 200 bytes is skipped right.
    const QByteArray frames24 = Frame("TXXX", QByteArray(200, 'x'), 4)
        + Frame("TIT2", Text("After"), 4);
    WriteAll(Path(), Tag(4, frames24, 1024) + m_audio);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_EQ(m_tag.Title(), QStringLiteral("After"));
}

// The fields are read after an extended header and through every kind of
// unsynchronisation. The title holds 0xFF 0xFF (Windows-1251 "яя"), the
// artist 0xFF 0xFE and 0xFF 0x00 (UTF-16 "ÿ"): bytes unsynchronisation
// changes. mutagen reads the fixtures alike, but for two forms it does not
// know: group bytes, and an extended header the unsynchronisation changed.
TEST_F(ID3v2Test, FieldsAreReadThroughExtendedHeadersAndUnsynchronisation)
{
    // The title is Windows-1251 text, and the artist UTF-16LE text with a terminator. Both include
    // 0xFF bytes, which unsynchronisation changes.
    const QByteArray title = Text(cq::EncodeCp1251(QStringLiteral("яя")));
    const QByteArray artist = Text(Utf16LE(QStringLiteral("ÿ")) + QByteArray(2, '\0'), 1);
    const QByteArray frames23 = Frame("TIT2", title) + Frame("TPE1", artist);
    const QByteArray frames24 = Frame("TIT2", title, 4) + Frame("TPE1", artist, 4);
    // A v2.3 extended header: a 4-byte size of 6, then six zero bytes for the flags and padding
    // size.
    const QByteArray ext23 = BE(6) + QByteArray(6, '\0');
    // A size of 10 with the CRC flag set, a padding size of 0, then a CRC whose bytes
    // unsynchronisation changes.
    const QByteArray ext23Crc = BE(10) + QByteArray("\x80\0", 2) + BE(0) + BE(0x12FFE0FF);
    // A v2.4 extended header: a synchsafe size of 6, one flag byte, no flags set.
    const QByteArray ext24 = Synchsafe(6) + QByteArray("\x01\0", 2);
    const struct
    {
        const char *name;
        QByteArray tag;
        // False for the two forms mutagen does not read.
        bool mutagen;
    } cases[] = {
        {"2.3 extended header", Tag(3, ext23 + frames23, 512, 0x40), true},
        {"2.3 extended header with CRC", Tag(3, ext23Crc + frames23, 512, 0x40), true},
        {"2.4 extended header", Tag(4, ext24 + frames24, 512, 0x40), true},
        {"2.3 unsynchronised", Tag(3, Unsynchronise(frames23), 512, char(0x80)), true},
        {"2.3 unsynchronised with extended header",
         Tag(3, Unsynchronise(ext23 + frames23), 512, char(0xC0)), true},
        {"2.3 unsynchronised with a CRC unsynchronisation changed",
         Tag(3, Unsynchronise(ext23Crc + frames23), 512, char(0xC0)), false},
        {"2.2 unsynchronised",
         Tag(2, Unsynchronise(Frame22("TT2", title) + Frame22("TP1", artist)), 512, char(0x80)),
         true},
        {"2.4 unsynchronised frames, one with a data length",
         Tag(4,
             Frame("TIT2", Unsynchronise(title), 4, 0x02)
                 + Frame("TPE1", Unsynchronise(Synchsafe(artist.size()) + artist), 4, 0x03),
             512),
         true},
        {"2.4 unsynchronised tag",
         Tag(4, Frame("TIT2", Unsynchronise(title), 4) + Frame("TPE1", Unsynchronise(artist), 4),
             512, char(0x80)),
         true},
        {"2.4 grouped frames with a data length",
         Tag(4,
             Frame("TIT2", '\x80' + Synchsafe(title.size()) + title, 4, 0x41)
                 + Frame("TPE1", '\x81' + artist, 4, 0x40),
             512),
         false},
    };
    // Every case must yield the same title and artist, whichever header, unsynchronisation or
    // frame flags it uses.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path(), c.tag + m_audio);
        ASSERT_TRUE(m_tag.LoadTag(Path()));
        EXPECT_EQ(m_tag.Title(), QStringLiteral("яя"));
        EXPECT_EQ(m_tag.Artist(), QStringLiteral("ÿ"));
        if (!c.mutagen)
            continue;
        // mutagen reads TIT2 as Latin-1, so it sees the raw 0xFF bytes. 'ÿ' has no Windows-1251
        // form, so encoding the artist with 'replace' gives "?". Both checks hold only if mutagen
        // also decoded the tag.
        EXPECT_EQ(Python(QStringLiteral("import sys\n"
                                        "from mutagen.id3 import ID3\n"
                                        "t = ID3(sys.argv[1])\n"
                                        "print(t['TPE1'].text[0].encode('cp1251', 'replace') "
                                        "== b'?' and t['TIT2'].text[0] == '\\xff\\xff')\n"),
                         {Path()}),
                  QStringLiteral("True\n"));
    }
}

// v2.2 and v2.3 refer to the list with "(n)", and v2.4 with a bare number. "RX" and "CR" show as
// Remix and Cover. A number past the list is shown as written. "((" stands for a literal "(". An
// unclosed "(" is kept as text. Text after the references wins over them.
TEST_F(ID3v2Test, GenresReferringToTheListShowTheirNames)
{
    const struct
    {
        int version;
        const char *text;
        const char *shown;
    } cases[] = {
        {3, "(17)", "Rock"},
        {2, "(17)", "Rock"},
        {4, "17", "Rock"},
        {3, "(17)Rock", "Rock"},
        {3, "(17)Indie Rock", "Indie Rock"},
        {3, "(1)(17)", "Classic Rock"},
        {3, "(RX)", "Remix"},
        {3, "(CR)", "Cover"},
        {4, "RX", "Remix"},
        {3, "(200)", "(200)"},
        {4, "200", "200"},
        {3, "((Eclectic)", "(Eclectic)"},
        {3, "(17)((Not) rock", "(Not) rock"},
        {3, "(Jazz", "(Jazz"},
        {4, "Jazz", "Jazz"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QByteArray frame = c.version == 2 ? Frame22("TCO", Text(c.text))
                                                : Frame("TCON", Text(c.text), c.version);
        WriteAll(Path(), Tag(c.version, frame, 256) + m_audio);
        ASSERT_TRUE(m_tag.LoadTag(Path()));
        EXPECT_EQ(m_tag.Genre(), QString::fromLatin1(c.shown));
        // Each form, even one shown as written, counts as genre text present in a frame.
        EXPECT_TRUE(m_tag.HasFrameText(TID3v2::FGenre));
    }
}

// The program's comment is the one in English without a description, else
// the first without a description; its link the first without a
// description. Described ones (iTunNORM, a shop) never show.
TEST_F(ID3v2Test, CommentAndLinkAreTheOnesWithoutDescription)
{
    // Builds a Latin-1 COMM frame: encoding 0, 3-byte language, description, NUL, text.
    auto comm = [](const char *lang, const char *desc, const char *text) {
        return Frame("COMM", '\0' + QByteArray(lang) + desc + '\0' + text);
    };
    auto wxxx = [](const char *desc, const char *url) {
        return Frame("WXXX", '\0' + QByteArray(desc) + '\0' + url);
    };
    const QByteArray utf16 = Frame("COMM",
                                   QByteArray("\x01"
                                              "eng",
                                              4)
                                       + Utf16LE(QString()) + QByteArray(2, '\0')
                                       + Utf16LE(QStringLiteral("u16")));
    // A row holds the frames and the comment and link expected from them.
    const struct
    {
        QByteArray frames;
        const char *comment, *link;
    } cases[] = {
        {comm("eng", "iTunNORM", " 0000") + comm("eng", "", "mine"), "mine", ""},
        {comm("rus", "", "other") + comm("eng", "", "mine"), "mine", ""},
        {comm("ENG", "", "upper") + comm("eng", "", "lower"), "upper", ""},
        {comm("rus", "", "first") + comm("fra", "", "second"), "first", ""},
        {comm("eng", "desc", "x") + comm("eng", "iTunNORM", "y"), "", ""},
        {utf16, "u16", ""},
        {wxxx("shop", "http://shop") + wxxx("", "http://mine") + wxxx("", "http://2"), "",
         "http://mine"},
        {wxxx("shop", "http://shop"), "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frames.toHex().constData());
        WriteAll(Path(), Tag(3, c.frames, 512) + m_audio);
        ASSERT_TRUE(m_tag.LoadTag(Path()));
        EXPECT_EQ(m_tag.Comment(), QString::fromLatin1(c.comment));
        EXPECT_EQ(m_tag.Link(), QString::fromLatin1(c.link));
    }
}

// A v2.2 tag uses 3-character frame ids and 6-byte frame headers. A major version of 5 still
// counts as a tag, but none of its frames are read.
TEST_F(ID3v2Test, OtherVersions)
{
    WriteAll(Path(),
             Tag(2,
                 Frame22("TT2", Text("Old")) + Frame22("TP1", Text("Band"))
                     + Frame22("COM", QByteArray("\0eng\0c", 6)),
                 256)
                 + m_audio);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_EQ(m_tag.MajorVersion(), 2);
    EXPECT_EQ(m_tag.Title(), QStringLiteral("Old"));
    EXPECT_EQ(m_tag.Artist(), QStringLiteral("Band"));
    EXPECT_EQ(m_tag.Comment(), QStringLiteral("c"));

    WriteAll(Path(), Tag(5, Frame("TIT2", Text("Future")), 256) + m_audio);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_TRUE(m_tag.Exists());
    EXPECT_EQ(m_tag.Title(), QString());
}

// StoreTag writes v2.3 frames in a fixed order. Pure ASCII values go in encoding 0, and Cyrillic
// ones as encoding 1 UTF-16. The title is trimmed. The comment is English with no description, and
// the link a WXXX with an empty description. A file without a tag gets a tag padded to 4096 bytes.
TEST_F(ID3v2Test, WrittenTagIsByteExact)
{
    WriteAll(Path(), m_audio);
    m_tag.SetTitle(QStringLiteral(" Title "));
    m_tag.SetArtist(QStringLiteral("Кино"));
    m_tag.SetTrack(QStringLiteral("5"));
    m_tag.SetYear(QStringLiteral("1989"));
    m_tag.SetGenre(QStringLiteral("Rock"));
    m_tag.SetComment(QStringLiteral("Comment"));
    m_tag.SetLanguage(QStringLiteral("Русский"));
    m_tag.SetLink(QStringLiteral("http://example.org"));
    ASSERT_TRUE(m_tag.StoreTag(Path()));
    const QByteArray frames = Frame("TIT2", Text("Title"))
        + Frame("TPE1", Text(Utf16LE(QStringLiteral("Кино")), 1)) + Frame("TRCK", Text("5"))
        + Frame("TYER", Text("1989")) + Frame("TCON", Text("Rock"))
        + Frame("COMM", QByteArray("\0eng\0Comment", 12))
        + Frame("TLAN", Text(Utf16LE(QStringLiteral("Русский")), 1))
        + Frame("WXXX", QByteArray("\0\0http://example.org", 20));
    EXPECT_EQ(ReadAll(Path()), Tag(3, frames, 4096) + m_audio);

    TID3v2 back;
    ASSERT_TRUE(back.LoadTag(Path()));
    EXPECT_EQ(back.Artist(), QStringLiteral("Кино"));
    EXPECT_EQ(back.Language(), QStringLiteral("Русский"));
    EXPECT_EQ(back.Link(), QStringLiteral("http://example.org"));
    EXPECT_EQ(back.TagSize(), 4096);

    // Non-ASCII comment and link survive too.
    back.SetComment(QStringLiteral("Привет"));
    back.SetLink(QStringLiteral("http://пример.рф"));
    ASSERT_TRUE(back.StoreTag(Path()));
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_EQ(m_tag.Comment(), QStringLiteral("Привет"));
    EXPECT_EQ(m_tag.Link(), QStringLiteral("http://пример.рф"));
    EXPECT_EQ(ReadAll(Path()).mid(4096), m_audio);
}

TEST_F(ID3v2Test, InPlaceOrRewriteAndPadding)
{
    // A row holds the old tag size, the title length and the tag size expected afterwards.
    struct Case
    {
        int oldTag;    // 0: no tag
        int titleSize; // ASCII title; the tag needs 10 + 11 + titleSize bytes
        int newTag;
    } cases[] = {
        {2048, 279, 2048},  // in place, 1748 bytes of padding
        {300, 279, 300},    // in place, no padding
        {0, 279, 4096},     // no tag: rewritten with a 4096-byte tag
        {8192, 279, 4096},  // too large: shrunk to 4096
        {200, 279, 4096},   // too small: rewritten
        {4096, 5000, 5021}, // more than 4096 needed: no padding
    };
    // The tag needs 10 + 11 + 279 = 300 bytes. It is written in place when the old tag holds that
    // much, whether with padding (2048) or exactly (300). With no tag, a tag that is too small, or
    // one larger than 4096, the file is rewritten with a 4096-byte tag. A 5000-character title
    // needs 5021 bytes, so the tag is exactly that.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.oldTag);
        const QByteArray old = c.oldTag ? Tag(3, Frame("TALB", Text("x")), c.oldTag) : QByteArray();
        WriteAll(Path(), old + m_audio);
        TID3v2 t;
        t.SetTitle(QString(c.titleSize, QLatin1Char('t')));
        ASSERT_TRUE(t.StoreTag(Path()));
        const QByteArray bytes = ReadAll(Path());
        EXPECT_EQ(bytes.size(), c.newTag + m_audio.size());
        EXPECT_EQ(bytes.mid(c.newTag), m_audio);
        // Tag is passed 0 when the tag is exactly as large as its frames, so no padding is added.
        EXPECT_EQ(bytes.left(c.newTag),
                  Tag(3, Frame("TIT2", Text(QByteArray(c.titleSize, 't'))),
                      c.newTag == 10 + 11 + c.titleSize ? 0 : c.newTag));
        EXPECT_EQ(t.TagSize(), c.newTag);
    }
}

// An edit replaces the frames of the fields set and keeps every other frame
// byte for byte: a title longer than the read limit, a genre "(17)" shown by
// its name, a fallback frame, a frame in UTF-16.
TEST_F(ID3v2Test, EditsChangeOnlyTheFramesOfTheFieldsSet)
{
    // The title frame is 701 bytes, more than the reader decodes, yet it must survive byte for
    // byte. Byte 8 of a frame is its first flag byte, and 0x80 there marks the PRIV frame to be
    // dropped once the tag is altered.
    const QByteArray title = Frame("TIT2", Text(QByteArray(697, 'x') + "end"));
    const QByteArray artist = Frame("TPE1", '\x01' + Utf16LE(QStringLiteral("Артист")));
    const QByteArray genre = Frame("TCON", Text("(17)"));
    const QByteArray group = Frame("TIT1", Text("Group"));
    const QByteArray discard = Frame("PRIV", "gone").replace(8, 1, "\x80"); // tag alter: discard
    WriteAll(
        Path(),
        Tag(3,
            title + artist + genre + Frame("COMM", QByteArray("\0eng\0old", 8)) + group + discard,
            2048)
            + m_audio);
    // The genre is shown as "Rock", but the frame still holds "(17)" and must keep those bytes.
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_EQ(m_tag.Genre(), QStringLiteral("Rock"));
    EXPECT_TRUE(m_tag.HasFrameText(TID3v2::FGenre));
    EXPECT_FALSE(m_tag.HasFrameText(TID3v2::FAlbum));
    m_tag.SetAlbum(QStringLiteral("Album"));
    m_tag.SetComment(QStringLiteral("new"));
    ASSERT_TRUE(m_tag.StoreEdits(Path()));
    // The new frames for the set fields come first, the untouched frames follow in their old
    // order, PRIV is gone, and the 2048-byte size is kept.
    EXPECT_EQ(ReadAll(Path()),
              Tag(3,
                  Frame("TALB", Text("Album")) + Frame("COMM", QByteArray("\0eng\0new", 8)) + title
                      + artist + genre + group,
                  2048)
                  + m_audio);
}

TEST_F(ID3v2Test, OtherFramesAreCarriedOver)
{
    // The APIC, TXXX and TIT1 frames are not mapped to fields here, so StoreTag must carry them
    // over unchanged.
    const QByteArray apic = Frame("APIC", QByteArray("\0image/jpeg\0\3\0", 14) + AudioBytes(3000));
    const QByteArray txxx = Frame("TXXX", QByteArray("\0REPLAYGAIN_TRACK_GAIN\0-3 dB", 28));
    const QByteArray tit1 = Frame("TIT1", Text("Group"));
    const QByteArray discard = Frame("PRIV", "gone").replace(8, 1, "\x80"); // tag alter: discard
    const QByteArray old = Tag(3,
                               Frame("TIT2", Text("Old")) + apic
                                   + Frame("COMM", QByteArray("\0eng\0c", 6)) + txxx + tit1
                                   + discard + Frame("TYER", Text("1990")));
    // ClearFields empties the fields, so COMM and TYER are not written back. Only the title and
    // the artist read before are set again.
    for (bool strip : {false, true}) {
        WriteAll(Path(), old + m_audio);
        ASSERT_TRUE(m_tag.LoadTag(Path()));
        const QString artist = m_tag.Artist();
        m_tag.ClearFields();
        m_tag.SetTitle(QStringLiteral("New"));
        m_tag.SetArtist(artist);
        // StripTag leaves the audio alone. The following StoreTag still carries the frames loaded
        // earlier and, with no tag left in the file, pads to 4096.
        if (strip) {
            ASSERT_TRUE(m_tag.StripTag(Path()));
            EXPECT_EQ(ReadAll(Path()), m_audio);
        }
        ASSERT_TRUE(m_tag.StoreTag(Path()));
        // In place the tag keeps the old size; after the strip it is padded to 4096.
        const QByteArray frames = Frame("TIT2", Text("New")) + apic + txxx + tit1;
        EXPECT_EQ(ReadAll(Path()), Tag(3, frames, strip ? 4096 : int(old.size())) + m_audio);
    }
    // A file never loaded carries its own frames, not those of the last one.
    WriteAll(Path("b.mp3"), Tag(3, Frame("TIT2", Text("B")) + txxx, 1024) + m_audio);
    m_tag.SetTitle(QStringLiteral("B2"));
    ASSERT_TRUE(m_tag.StoreTag(Path("b.mp3")));
    EXPECT_EQ(ReadAll(Path("b.mp3")), Tag(3, Frame("TIT2", Text("B2")) + txxx, 1024) + m_audio);
}

// A v2.4 tag is written back as v2.4 at its 1000-byte size. The title is rewritten as encoding 1
// UTF-16 and the year as "2005" in TDRC. The APIC and the grouped frame are copied as they were.
// The USLT frame, stored with the unsynchronisation flag, comes back with no flags and the same
// data.
TEST_F(ID3v2Test, Version24TagIsWrittenAs24)
{
    const QByteArray apic = Frame("APIC", QByteArray("\3image/png\0\3\0", 13) + AudioBytes(300), 4);
    const QByteArray unsynced = Frame("USLT", QByteArray("\3eng\0words", 10), 4, 0x02);
    const QByteArray grouped = Frame("TXXX",
                                     QByteArray("\x01"
                                                "\3a\0b",
                                                5),
                                     4, 0x40);
    const QByteArray old = Tag(4,
                               Frame("TIT2", Text(QStringLiteral("Ёж").toUtf8(), 3), 4)
                                   + Frame("TDRC", Text("2004-01-01", 3), 4) + apic + unsynced
                                   + grouped,
                               1000);
    WriteAll(Path(), old + m_audio);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_EQ(m_tag.Title(), QStringLiteral("Ёж"));
    EXPECT_EQ(m_tag.Year(), QStringLiteral("2004"));
    m_tag.SetYear(QStringLiteral("2005"));
    ASSERT_TRUE(m_tag.StoreTag(Path()));
    const QByteArray frames = Frame("TIT2", Text(Utf16LE(QStringLiteral("Ёж")), 1), 4)
        + Frame("TDRC", Text("2005"), 4) + apic + Frame("USLT", QByteArray("\3eng\0words", 10), 4)
        + grouped;
    EXPECT_EQ(ReadAll(Path()), Tag(4, frames, 1000) + m_audio);

    // A 2.2 tag becomes 2.3, its frames their 2.3 counterparts.
    WriteAll(
        Path(),
        Tag(2, Frame22("TT2", Text("Old")) + Frame22("PIC", QByteArray("\0PNG\3\0data", 10)), 256)
            + m_audio);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    ASSERT_TRUE(m_tag.StoreTag(Path()));
    EXPECT_EQ(
        ReadAll(Path()),
        Tag(3, Frame("TIT2", Text("Old")) + Frame("APIC", QByteArray("\0image/png\0\3\0data", 17)),
            256)
            + m_audio);
}

// StripTag fails on a file with no tag and leaves it unchanged. A v2.4 tag with a footer is
// removed together with its 10-byte footer. A missing file fails.
TEST_F(ID3v2Test, StripTag)
{
    WriteAll(Path(), m_audio);
    EXPECT_FALSE(m_tag.StripTag(Path()));
    EXPECT_EQ(ReadAll(Path()), m_audio);
    const QByteArray footer = QByteArray("3DI\4\0\x10", 6) + Synchsafe(90);
    WriteAll(Path(), Tag(4, Frame("TIT2", Text("x"), 4), 100, 0x10) + footer + m_audio);
    ASSERT_TRUE(m_tag.StripTag(Path()));
    EXPECT_EQ(ReadAll(Path()), m_audio);
    EXPECT_FALSE(m_tag.StripTag(Path("missing.mp3")));
}

// The 200-character title does not fit in the 100-byte tag, so both StoreTag and StripTag need the
// temporary file that the user's '~' file blocks. Both fail, and both files keep their bytes.
TEST_F(ID3v2Test, FailedRewriteLeavesTheOriginal)
{
    const QByteArray original = Tag(3, Frame("TIT2", Text("Old")), 100) + m_audio;
    WriteAll(Path(), original);
    WriteAll(Path() + QLatin1Char('~'), "mine");
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    m_tag.SetTitle(QString(200, QLatin1Char('n'))); // does not fit: rewrite
    EXPECT_FALSE(m_tag.StoreTag(Path()));
    EXPECT_FALSE(m_tag.StripTag(Path()));
    EXPECT_EQ(ReadAll(Path()), original);
    EXPECT_EQ(ReadAll(Path() + QLatin1Char('~')), QByteArray("mine"));

    // A file changed behind our back after loading is not written with stale frames.
    QFile::remove(Path() + QLatin1Char('~'));
    WriteAll(Path(), Tag(3, Frame("TXXX", QByteArray("\0a\0b", 4)), 100) + m_audio);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    // A new frame changes the file after the load. StripTag and StoreTag then both refuse, and the
    // changed file stays as it is.
    const QByteArray changed
        = Tag(3, Frame("TIT2", Text("abcdefghijkl")) + Frame("TXXX", QByteArray("\0a\0b", 4)), 100)
        + m_audio;
    WriteAll(Path(), changed);
    EXPECT_FALSE(m_tag.StripTag(Path()));
    EXPECT_FALSE(m_tag.StoreTag(Path()));
    EXPECT_EQ(ReadAll(Path()), changed);
}

TEST_F(ID3v2Test, PeerFilesKeepTheirAudio)
{
    CQ_SKIP_WITHOUT_PEER_FIXTURES();
    const char *files[] = {"mutagen/id3v22-test.mp3", "mutagen/silence-44-s.mp3",
                           "mutagen/vbri.mp3",        "mutagen/no-tags.mp3",
                           "taglib/lame_cbr.mp3",     "taglib/xing.mp3"};
    for (const char *name : files) {
        SCOPED_TRACE(name);
        const QString path = CopyPeer(QLatin1String(name), m_dir.path());
        ASSERT_TRUE(m_tag.LoadTag(path));
        const QByteArray before = ReadAll(path);
        // The bytes after the old tag must come back unchanged after the new tag, whatever size
        // that tag gets.
        const QByteArray rest = before.mid(m_tag.TagSize());
        m_tag.SetTitle(QStringLiteral("Новое название"));
        m_tag.SetAlbum(QStringLiteral("Album"));
        ASSERT_TRUE(m_tag.StoreTag(path));
        TID3v2 back;
        ASSERT_TRUE(back.LoadTag(path));
        EXPECT_EQ(ReadAll(path).mid(back.TagSize()), rest);
        const QString out = Python(
            QStringLiteral("import sys\n"
                           "from mutagen.id3 import ID3\n"
                           "t = ID3(sys.argv[1])\n"
                           "print(t['TIT2'].text[0], t['TALB'].text[0], sep='|')\n"),
            {path});
        EXPECT_EQ(out, QStringLiteral("Новое название|Album\n"));
    }
}

// The loop runs once for a v2.3 and once for a v2.4 tag.
TEST_F(ID3v2Test, OtherToolsReadWhatWeWriteAndKeepTheirFrames)
{
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        MakeMp3(Path());
        const QByteArray mp3 = ReadAll(Path());
        // Another tag editor writes a tag with a picture, lyrics and replay gain.
        Python(QStringLiteral(
                   "import sys\n"
                   "from mutagen.id3 import ID3, TIT2, TPE1, APIC, USLT, TXXX, COMM\n"
                   "t = ID3()\n"
                   "t.add(TIT2(encoding=3, text='Старое'))\n"
                   "t.add(TPE1(encoding=3, text='Artist'))\n"
                   "t.add(COMM(encoding=3, lang='eng', desc='', text='old comment'))\n"
                   "t.add(APIC(encoding=3, mime='image/png', type=3, desc='cover', "
                   "data=b'\\x89PNG' + bytes(5000)))\n"
                   "t.add(USLT(encoding=1, lang='rus', desc='', text='Слова песни'))\n"
                   "t.add(TXXX(encoding=3, desc='REPLAYGAIN_TRACK_GAIN', text='-3.10 dB'))\n"
                   "t.save(sys.argv[1], v2_version=int(sys.argv[2]))\n"),
               {Path(), QString::number(version)});
        ASSERT_TRUE(m_tag.LoadTag(Path()));
        EXPECT_EQ(m_tag.Title(), QStringLiteral("Старое"));
        EXPECT_EQ(m_tag.Comment(), QStringLiteral("old comment"));
        m_tag.SetTitle(QStringLiteral("Новое"));
        m_tag.SetYear(QStringLiteral("2001"));
        m_tag.SetTrack(QStringLiteral("7"));
        // An empty comment removes the COMM frame, which mutagen reports as 0 COMM frames.
        m_tag.SetComment(QString());
        ASSERT_TRUE(m_tag.StoreTag(Path()));
        const QString out = Python(
            QStringLiteral("import sys\n"
                           "from mutagen.id3 import ID3\n"
                           "t = ID3(sys.argv[1])\n"
                           "print(t.version[1], t['TIT2'].text[0], t['TPE1'].text[0], "
                           "t['TRCK'].text[0], t['TDRC'].text[0], sep='|')\n"
                           "print(len(t.getall('APIC')[0].data), t.getall('USLT')[0].text, "
                           "t['TXXX:REPLAYGAIN_TRACK_GAIN'].text[0])\n"
                           "print(len(t.getall('COMM')))\n"),
            {Path()});
        // mutagen must see the tag version that was loaded, the new title, year and track, the
        // artist left as it was, and the picture, lyrics and gain unchanged.
        EXPECT_EQ(
            out,
            QStringLiteral("%1|Новое|Artist|7|2001\n5004 Слова песни -3.10 dB\n0\n").arg(version));
        // The MP3 data must end the file unchanged, and mp3val must find nothing to warn about.
        EXPECT_EQ(ReadAll(Path()).right(mp3.size()), mp3);
        QString check;
        EXPECT_EQ(RunTool(QStringLiteral("mp3val"), {Path()}, &check), 0);
        EXPECT_FALSE(check.contains(QStringLiteral("WARNING"))) << check.toStdString();
    }
}
