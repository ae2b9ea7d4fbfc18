/*
 * Tests TFLACfile against real FLAC files. Each test either encodes a short stereo sine with the
 * flac tool or patches such a file's bytes by hand. It then loads the file, changes tags and
 * stores them. Checks with metaflac, flac, mutagen and a second TFLACfile confirm that the samples
 * still decode unchanged, the comments read back as expected and the metadata block layout
 * matches. Every file lives in the fixture's one temporary directory, which QTemporaryDir removes
 * with the fixture. Write tests pin the way each store took through LastWriteWay, and read the
 * note a refused write leaves through TakeTagWriteFailure.
 */
#include "AudioFixtures.h"
#include "support/PeerFixtures.h"
#include "TagTestSupport.h"

#include "tags/TFLACfile.h"
#include "tags/TagWriteNote.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cq;

namespace {

using Way = TFLACfile::WriteWay;

// A metadata block of a FLAC file's bytes ("fLaC" at 0): where its header
// stands, its type and length.
struct RawBlock
{
    // Offset of the block's 4-byte header within the whole file's bytes.
    int pos;
    // Low seven bits of the header's first byte.
    int type;
    // 24-bit big-endian body length with the header excluded, so the next header starts at pos + 4
    // + length.
    int length;
    // Set when the header's top bit marks the final metadata block; RawBlocks stops after it.
    bool last;
};

// Walks the metadata headers from offset 4, just past the four marker bytes. For a fresh encode,
// STREAMINFO sits at 4 with length 34, which puts the next header at 42. The walk stops after the
// block flagged last or when fewer than four bytes remain. Lengths are not checked against the
// file size.
QList<RawBlock> RawBlocks(const QByteArray &bytes)
{
    QList<RawBlock> blocks;
    for (int pos = 4; pos + 4 <= bytes.size();) {
        const uchar first = uchar(bytes[pos]);
        const int length = (uchar(bytes[pos + 1]) << 16) | (uchar(bytes[pos + 2]) << 8)
            | uchar(bytes[pos + 3]);
        // first & 0x7F keeps the type, and the top bit is the last-block flag.
        blocks.append({pos, first & 0x7F, length, (first & 0x80) != 0});
        if (first & 0x80)
            break;
        pos += 4 + length;
    }
    return blocks;
}

// Four bytes in little-endian order, the form of Vorbis comment lengths and counts; 13 yields 0D
// 00 00 00.
QByteArray Le32(int value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// A VORBIS_COMMENT block made by hand (header included).
QByteArray CommentBlock(const QByteArray &vendor, const QList<QByteArray> &fields, bool last)
{
    // The body is the vendor length, the vendor, the field count, then each field behind its own
    // length prefix. For "other vendor" and the two 13-byte fields used below, that is
    // 4+12+4+(4+13)*2 = 54 bytes.
    QByteArray data = Le32(int(vendor.size())) + vendor + Le32(int(fields.size()));
    for (const QByteArray &field : fields)
        data += Le32(int(field.size())) + field;
    const int length = int(data.size());
    QByteArray header(4, '\0');
    // Type 4 goes in the low bits, and 0x80 flags the block as the last metadata block.
    header[0] = char(4 | (last ? 0x80 : 0));
    // The header length is 24-bit big-endian, unlike the little-endian numbers inside. char()
    // keeps only the low byte of each shift, so 54 becomes 00 00 36.
    header[1] = char(length >> 16);
    header[2] = char(length >> 8);
    header[3] = char(length);
    return header + data;
}

class FlacTest : public ::testing::Test
{
protected:
    // Every test file lives in m_dir, so names such as "t.flac" are reused and overwritten from
    // case to case.
    QString Path(const QString &name) const { return m_dir.filePath(name); }

    // A sine encoded by flac with these tags (and encoder options).
    QString Make(const QStringList &tags, QStringList options = {},
                 const QString &name = QStringLiteral("t.flac"))
    {
        // Each tag becomes its own -T option, so repeated names such as two ARTIST entries are
        // passed separately and in the order given.
        for (const QString &t : tags)
            options << QStringLiteral("-T") << t;
        const QString path = Path(name);
        audiotest::MakeAudio(path, QStringLiteral(".flac"), options);
        return path;
    }

    // Creates an 8x8 red PNG on first use and returns the same path afterwards. The EXPECT flags a
    // failed save without stopping the test.
    QString Picture()
    {
        const QString png = Path(QStringLiteral("cover.png"));
        if (!QFile::exists(png)) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::red);
            EXPECT_TRUE(image.save(png));
        }
        return png;
    }

    // "type:length" of every metadata block, as metaflac lists them.
    static QStringList Blocks(const QString &path)
    {
        QString out;
        EXPECT_EQ(
            audiotest::Run(QStringLiteral("metaflac"), {QStringLiteral("--list"), path}, &out), 0)
            << out.toStdString();
        QStringList blocks;
        const QStringList lines = out.split(QLatin1Char('\n'));
        // The bound i + 3 < size makes sure the type line (i+1) and the length line (i+3) exist.
        // The fourth space-separated field of each is taken as the number.
        for (int i = 0; i + 3 < lines.size(); ++i) {
            if (!lines[i].startsWith(QLatin1String("METADATA block #")))
                continue;
            const QString type = lines[i + 1].section(QLatin1Char(' '), 3, 3);
            const QString length = lines[i + 3].section(QLatin1Char(' '), 3, 3);
            // Entries look like "4:54" or "1:8092"; tests compare the last entry to check the
            // padding block.
            blocks << type + QLatin1Char(':') + length;
        }
        return blocks;
    }

    // The block types alone, in file order.
    static QStringList BlockTypes(const QString &path)
    {
        QStringList types;
        for (const QString &block : Blocks(path))
            types << block.section(QLatin1Char(':'), 0, 0);
        return types;
    }

    static QStringList Tags(const QString &path)
    {
        QString out;
        EXPECT_EQ(audiotest::Run(QStringLiteral("metaflac"),
                                 {QStringLiteral("--export-tags-to=-"), path}, &out),
                  0)
            << out.toStdString();
        // Gives one NAME=value per line in stored order, with names in their stored case. Empty
        // lines are dropped, so a file without comments gives an empty list.
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Three checks: flac's own test decode exits 0, the decoded samples equal those taken before
    // the write, and no file named path plus '~' is left beside it.
    static void ExpectIntact(const QString &path, const QByteArray &samples)
    {
        QString out;
        EXPECT_EQ(audiotest::Run(QStringLiteral("flac"),
                                 {QStringLiteral("-t"), QStringLiteral("-s"), path}, &out),
                  0)
            << out.toStdString();
        EXPECT_EQ(audiotest::DecodedSamples(path), samples);
        EXPECT_FALSE(QFile::exists(path + QLatin1Char('~')));
    }

    QTemporaryDir m_dir;
};

// The first entry of a repeated name fills the field. Later duplicates and names with no field go
// to Extras in file order.
TEST_F(FlacTest, ReadsStreamInfoFieldsAndExtras)
{
    // Cyrillic text, surrounding spaces and a character outside the Basic Multilingual Plane check
    // that values round-trip exactly, untrimmed.
    const QString path = Make({QStringLiteral("ARTIST=Первый"), QStringLiteral("artist=Second"),
                               QStringLiteral("TITLE= spaced "),
                               QStringLiteral("TRACKNUMBER=03/10"), QStringLiteral("PERFORMER=P"),
                               QStringLiteral("REPLAYGAIN_ALBUM_GAIN=+1 dB"),
                               QStringLiteral("LYRICS=\U0001F3B5")});
    TFLACfile flac;
    ASSERT_TRUE(flac.LoadTag(path));
    EXPECT_EQ(flac.Channels(), 2);
    EXPECT_EQ(flac.SampleRate(), 44100);
    EXPECT_EQ(flac.BitsPerSample(), 16);
    // Two seconds at 44100 Hz.
    EXPECT_EQ(flac.Samples(), 2 * 44100);
    EXPECT_NEAR(flac.Duration(), audiotest::ProbeDuration(path), 0.001);
    EXPECT_GT(flac.BitRate(), 0);
    EXPECT_TRUE(flac.Exists());
    EXPECT_TRUE(flac.Vendor().startsWith("reference libFLAC"));
    EXPECT_EQ(flac.FieldValue(TFLACfile::Artist), QStringLiteral("Первый"));
    EXPECT_EQ(flac.FieldValue(TFLACfile::Title), QStringLiteral(" spaced ")); // not trimmed
    EXPECT_EQ(flac.FieldValue(TFLACfile::TrackNumber), QStringLiteral("03/10"));
    EXPECT_EQ(flac.FieldValue(TFLACfile::Performer), QStringLiteral("P"));
    EXPECT_EQ(flac.FieldValue(TFLACfile::Lyrics), QStringLiteral("\U0001F3B5"));
    // Only the second artist and the replay-gain entry are extras; PERFORMER and LYRICS map to
    // fields.
    ASSERT_EQ(flac.Extras().size(), 2);
    // The extra's name is expected in upper case although it was stored as "artist".
    EXPECT_EQ(flac.Extras()[0].name, QStringLiteral("ARTIST"));
    EXPECT_EQ(flac.Extras()[0].value, QStringLiteral("Second"));
    EXPECT_EQ(flac.Extras()[1].name, QStringLiteral("REPLAYGAIN_ALBUM_GAIN"));
}

TEST_F(FlacTest, ChoosesTheWriteWayAndKeepsTheFileValid)
{
    // Every case starts from three comments with a 40-character COMMENT and changes only that
    // length. The encode leaves 8192 bytes of padding, which is 8092 after growing by 100.
    struct Case
    {
        const char *name;
        bool picture; // a PICTURE block between the comments and the padding
        QStringList options;
        int grow; // bytes added to the comments
        Way way;
        QString padding; // "1:length" of the padding block after the write
    } cases[] = {
        {"grows into the padding", false, {}, 100, Way::Simple, QStringLiteral("1:8092")},
        {"grows past the padding", false, {}, 9000, Way::Rewrite, QStringLiteral("1:4096")},
        {"grows with a picture in between",
         true,
         {},
         100,
         Way::Rearranged,
         QStringLiteral("1:8092")},
        {"shrinks without padding",
         false,
         {QStringLiteral("--no-padding")},
         -20,
         Way::Rearranged,
         QStringLiteral("1:16")},
        // Too little room freed for a padding block header.
        {"shrinks by less than a header",
         false,
         {QStringLiteral("--no-padding")},
         -2,
         Way::Rewrite,
         QStringLiteral("1:4096")},
    };
    // Traced cases: +100 fits in the padding and leaves 8092. +9000 does not fit, so the file is
    // rewritten with new padding of 4096. With a PICTURE after the comments, the grown block
    // cannot stay put, so the blocks are rearranged within the same file size. Shrinking by 20
    // without padding frees 4 bytes for a padding header and 16 of body. Shrinking by 2 frees too
    // little for a header, so the file is rewritten.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList options = c.options;
        if (c.picture)
            options << QStringLiteral("--picture=") + Picture();
        const QString path = Make({QStringLiteral("ARTIST=Artist"),
                                   QStringLiteral("COMMENT=") + QString(40, QLatin1Char('c')),
                                   QStringLiteral("X-CUSTOM=kept")},
                                  options);
        const QByteArray samples = audiotest::DecodedSamples(path);
        ASSERT_FALSE(samples.isEmpty());
        const qint64 sizeBefore = QFileInfo(path).size();

        TFLACfile flac;
        ASSERT_TRUE(flac.LoadTag(path));
        // qMax handles the negative grows: -20 gives 20 characters and -2 gives 38.
        const QString comment = QString(qMax(0, 40 + c.grow), QLatin1Char('c'));
        flac.SetField(TFLACfile::Comment, comment);
        // Setting a title and then clearing it must leave no TITLE comment, as the tag check below
        // expects.
        flac.SetField(TFLACfile::Title, QStringLiteral("Заголовок"));
        flac.SetField(TFLACfile::Title, QString());
        ASSERT_TRUE(flac.StoreTag(path, false));
        EXPECT_EQ(flac.LastWriteWay(), c.way);
        // Only a rewrite may change the file size; the other ways move bytes between the comments
        // and the padding.
        if (c.way != Way::Rewrite) {
            EXPECT_EQ(QFileInfo(path).size(), sizeBefore);
        }
        ExpectIntact(path, samples);
        const QStringList blocks = Blocks(path);
        EXPECT_EQ(blocks.last(), c.padding) << blocks.join(QLatin1Char(' ')).toStdString();
        // Type 6 entries count the picture block, which every way must keep.
        EXPECT_EQ(blocks.filter(QRegularExpression(QStringLiteral("^6:"))).size(),
                  c.picture ? 1 : 0);
        EXPECT_EQ(
            Tags(path),
            (QStringList {QStringLiteral("ARTIST=Artist"), QStringLiteral("COMMENT=") + comment,
                          QStringLiteral("X-CUSTOM=kept")}));
    }
}

// An edit replaces the fields of its name where the first of them stood and
// leaves every other field as stored, the further group and extras included.
TEST_F(FlacTest, StoreEditsChangeOnlyTheEditedFieldsInTheirPlace)
{
    const QString path = Make({QStringLiteral("artist=A1"), QStringLiteral("PERFORMER=P"),
                               QStringLiteral("ARTIST=A2"), QStringLiteral("URL=old"),
                               QStringLiteral("MINE=kept"), QStringLiteral("url=older")});
    const QByteArray samples = audiotest::DecodedSamples(path);
    TFLACfile flac;
    ASSERT_TRUE(flac.LoadTag(path));
    // Clearing URL drops both "URL=old" and "url=older" whatever their case. COMMENT had no entry,
    // so it lands after the last kept field.
    ASSERT_TRUE(flac.StoreEdits(path, {{"URL", QString()}, {"COMMENT", QStringLiteral("Новый")}}));
    ExpectIntact(path, samples);
    EXPECT_EQ(
        Tags(path),
        (QStringList {"artist=A1", "PERFORMER=P", "ARTIST=A2", "MINE=kept", "COMMENT=Новый"}));
}

// flac accepts a last padding block of length 0 (metaflac --add-padding=0
// makes one); so do reading and every way of writing.
TEST_F(FlacTest, AnEmptyLastPaddingBlockIsWrittenLikeAnyOther)
{
    const QString comment40 = QStringLiteral("COMMENT=") + QString(40, QLatin1Char('c'));
    struct Case
    {
        const char *name;
        bool edits; // StoreEdits of COMMENT, else StoreTag of the title
        int commentLength;
        Way way;
        QString padding; // the last block afterwards
    } cases[] = {
        {"same length", true, 40, Way::Simple, QStringLiteral("1:0")},
        {"shorter", true, 30, Way::Simple, QStringLiteral("1:10")},
        {"longer", true, 41, Way::Rewrite, QStringLiteral("1:4096")},
        {"whole tag", false, 40, Way::Rewrite, QStringLiteral("1:4096")},
    };
    // TakeTagWriteFailure returns the note and clears it, which the empty-string check after each
    // store relies on.
    TakeTagWriteFailure(); // a note left by an earlier test
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Make({QStringLiteral("ARTIST=Artist"), comment40});
        // Removing all padding without leaving new padding in its place, then adding padding of
        // size 0, leaves a file whose last block is an empty PADDING.
        ASSERT_EQ(
            audiotest::Run(QStringLiteral("metaflac"),
                           {QStringLiteral("--remove"), QStringLiteral("--block-type=PADDING"),
                            QStringLiteral("--dont-use-padding"), path}),
            0);
        ASSERT_EQ(
            audiotest::Run(QStringLiteral("metaflac"), {QStringLiteral("--add-padding=0"), path}),
            0);
        ASSERT_EQ(Blocks(path).last(), QStringLiteral("1:0"));
        const QByteArray samples = audiotest::DecodedSamples(path);
        ExpectIntact(path, samples);

        TFLACfile flac;
        ASSERT_TRUE(flac.LoadTag(path));
        EXPECT_EQ(flac.FieldValue(TFLACfile::Artist), QStringLiteral("Artist"));
        EXPECT_EQ(flac.Samples(), 2 * 44100);
        // Swapping 40 c's for 40 d's keeps the block size. 30 frees 10 bytes that join the
        // existing empty padding (1:10, no new header needed). 41 needs one byte the empty padding
        // lacks, so the file is rewritten.
        const QString comment = QString(c.commentLength, QLatin1Char('d'));
        QStringList expected = {QStringLiteral("ARTIST=Artist"),
                                QStringLiteral("COMMENT=") + comment};
        if (c.edits) {
            ASSERT_TRUE(flac.StoreEdits(path, {{"COMMENT", comment}}));
        } else {
            flac.SetField(TFLACfile::Title, QStringLiteral("T"));
            flac.SetField(TFLACfile::Comment, comment);
            ASSERT_TRUE(flac.StoreTag(path, false));
            // Adding TITLE=T grows the block with no padding to take it, so this case is
            // rewritten; TITLE is expected between ARTIST and COMMENT.
            expected.insert(1, QStringLiteral("TITLE=T"));
        }
        EXPECT_EQ(TakeTagWriteFailure(), QString());
        EXPECT_EQ(flac.LastWriteWay(), c.way);
        ExpectIntact(path, samples);
        EXPECT_EQ(Blocks(path).last(), c.padding);
        EXPECT_EQ(Tags(path), expected);
    }
}

// A seek table without points and a block of a reserved type are valid
// empty blocks: the file is read and written, the blocks kept.
TEST_F(FlacTest, EmptySeekTableAndReservedBlocksAreValid)
{
    const QByteArray good = tagtest::ReadAll(Make({QStringLiteral("ARTIST=A")}));
    // The 42 bytes up to the end of STREAMINFO: the marker, the header byte with its last flag
    // cleared, 3 length bytes and 34 body bytes.
    const QByteArray streamInfo = good.left(4) + char(good[4] & 0x7F) + good.mid(5, 37);
    // Type 3 is a SEEKTABLE and type 9 a reserved type; each is inserted with length 0 right after
    // STREAMINFO.
    for (const char type : {'\x03', '\x09'}) {
        SCOPED_TRACE(int(type));
        const QString path = Path(QStringLiteral("empty.flac"));
        // The type byte and three zero length bytes form the empty block; good.mid(42) supplies
        // the original remaining metadata and the audio.
        tagtest::WriteAll(path, streamInfo + type + QByteArray(3, '\0') + good.mid(42));
        const QByteArray samples = audiotest::DecodedSamples(path);
        ExpectIntact(path, samples);
        TFLACfile flac;
        ASSERT_TRUE(flac.LoadTag(path));
        EXPECT_EQ(flac.FieldValue(TFLACfile::Artist), QStringLiteral("A"));
        ASSERT_TRUE(flac.StoreEdits(path, {{"ARTIST", QStringLiteral("B")}}));
        ExpectIntact(path, samples);
        // The empty block must still stand second, with length 0, after the write.
        EXPECT_EQ(Blocks(path).at(1), QString::number(int(type)) + QStringLiteral(":0"));
        EXPECT_EQ(Tags(path), QStringList {QStringLiteral("ARTIST=B")});
    }
}

// Readers take the first of two comment blocks; the write changes that one
// where it stands and leaves the other block's bytes and the block order.
TEST_F(FlacTest, TheFirstOfTwoCommentBlocksIsWrittenInItsPlace)
{
    const QByteArray second = CommentBlock("other vendor", {"ARTIST=Second", "X-ONLY=second"},
                                           false);
    const QByteArray secondBody = second.mid(1); // the last flag may change
    struct Case
    {
        const char *name;
        bool afterPadding; // the second block stands last, after the padding
        bool edits;
        int grow;
        Way way;
        QStringList types; // block types afterwards
    } cases[] = {
        {"after the padding, in place", true, true, 10, Way::Simple, {"0", "3", "4", "1", "4"}},
        {"after the padding, same length", true, true, 0, Way::Simple, {"0", "3", "4", "1", "4"}},
        {"after the padding, whole tag", true, false, 10, Way::Simple, {"0", "3", "4", "1", "4"}},
        {"before the padding", false, true, 10, Way::Rearranged, {"0", "3", "4", "4", "1"}},
        {"past the padding", true, true, 9000, Way::Rewrite, {"0", "3", "4", "4", "1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString plain = Make({QStringLiteral("ARTIST=First"), QStringLiteral("TITLE=One")});
        QByteArray bytes = tagtest::ReadAll(plain);
        const QList<RawBlock> blocks = RawBlocks(bytes);
        ASSERT_EQ(blocks.size(), 4); // STREAMINFO, SEEKTABLE, VORBIS_COMMENT, PADDING
        ASSERT_EQ(blocks[2].type, 4);
        const RawBlock &pad = blocks[3];
        // Rewriting the padding's header byte to 1 keeps type 1 but clears its last flag. The
        // second block, flagged last by 0x84, then follows the padding body.
        if (c.afterPadding) {
            bytes[pad.pos] = char(1);
            QByteArray last = second;
            last[0] = char(0x84);
            bytes.insert(pad.pos + 4 + pad.length, last);
        } else {
            // Otherwise the second block goes in front of the padding, which stays last.
            bytes.insert(pad.pos, second);
        }
        const QString path = Path(QStringLiteral("two.flac"));
        tagtest::WriteAll(path, bytes);
        const QByteArray samples = audiotest::DecodedSamples(path);
        ExpectIntact(path, samples);

        TFLACfile flac;
        ASSERT_TRUE(flac.LoadTag(path));
        EXPECT_EQ(flac.FieldValue(TFLACfile::Artist), QStringLiteral("First"));
        // Album lengths are 13 for grow 10 and 9003 for grow 9000.
        const QString album = QString(3 + c.grow, QLatin1Char('a'));
        if (c.edits) {
            // "ALBUM=aaa" takes the place of "TITLE=One" when grow is 0.
            ASSERT_TRUE(flac.StoreEdits(path, {{"TITLE", QString()}, {"ALBUM", album}}));
        } else {
            flac.SetField(TFLACfile::Title, QString());
            flac.SetField(TFLACfile::Album, album);
            ASSERT_TRUE(flac.StoreTag(path, false));
        }
        // With the padding right after the first comment block, that block grows in place even
        // though another comment block follows. With the second block in front of the padding, the
        // blocks are rearranged. 9000 bytes exceed the padding, and the rewrite puts the padding
        // last, behind both comment blocks.
        EXPECT_EQ(flac.LastWriteWay(), c.way);
        ExpectIntact(path, samples);
        EXPECT_EQ(BlockTypes(path), c.types);
        const QByteArray after = tagtest::ReadAll(path);
        // The second block's bytes past its header byte appear exactly once, so it was neither
        // edited nor duplicated.
        EXPECT_EQ(after.count(secondBody), 1);
        const QStringList expected = {QStringLiteral("ARTIST=First"),
                                      QStringLiteral("ALBUM=") + album};
        EXPECT_EQ(Tags(path), expected);
        // mutagen, a separate reader, must also take the first block: the new album, no TITLE, and
        // nothing of the second block's X-ONLY.
        EXPECT_EQ(tagtest::Python(QStringLiteral("import sys\n"
                                                 "from mutagen.flac import FLAC\n"
                                                 "t = FLAC(sys.argv[1]).tags\n"
                                                 "print(t['ARTIST'][0], t['ALBUM'][0], "
                                                 "'TITLE' in t, 'X-ONLY' in t)\n"),
                                  {path}),
                  QStringLiteral("First %1 False False\n").arg(album));
        // A fresh TFLACfile reading the result confirms that the class's own reader also takes the
        // first block.
        TFLACfile back;
        ASSERT_TRUE(back.LoadTag(path));
        EXPECT_EQ(back.FieldValue(TFLACfile::Album), album);
        EXPECT_EQ(back.FieldValue(TFLACfile::Artist), QStringLiteral("First"));
    }
}

TEST_F(FlacTest, BasicOnlyDropsTheFurtherGroupAndExtras)
{
    const QString path = Make({QStringLiteral("ARTIST=A"), QStringLiteral("ARTIST=B"),
                               QStringLiteral("PERFORMER=P"), QStringLiteral("STYLES=S")});
    TFLACfile flac;
    ASSERT_TRUE(flac.LoadTag(path));
    // Storing without changes writes the fields in the class's own order and the extras after
    // them. STYLES moves ahead of PERFORMER, and the second ARTIST, an extra, comes last.
    ASSERT_TRUE(flac.StoreTag(path, false));
    EXPECT_EQ(Tags(path),
              (QStringList {QStringLiteral("ARTIST=A"), QStringLiteral("STYLES=S"),
                            QStringLiteral("PERFORMER=P"), QStringLiteral("ARTIST=B")}));
    // An extra field whose value is not UTF-8 goes back unchanged.
    flac.Extras().append({QStringLiteral("X-RAW"), QString(), QByteArray("X-RAW=\xFF\xFE", 8)});
    ASSERT_TRUE(flac.StoreTag(path, false));
    // The 8-byte entry must appear behind its little-endian length 08 00 00 00, with the bytes FF
    // FE intact.
    EXPECT_TRUE(tagtest::ReadAll(path).contains(QByteArray("\x08\x00\x00\x00X-RAW=\xFF\xFE", 12)));
    // With true, only basic fields remain: PERFORMER and the extras (the second ARTIST and X-RAW)
    // are dropped. Exists stays true while fields remain.
    ASSERT_TRUE(flac.StoreTag(path, true));
    EXPECT_EQ(Tags(path), (QStringList {QStringLiteral("ARTIST=A"), QStringLiteral("STYLES=S")}));
    EXPECT_TRUE(flac.Exists());
    TFLACfile empty;
    ASSERT_TRUE(empty.LoadTag(path));
    // Clearing every field from 0 to FieldCount - 1 and storing leaves no comments, and Exists
    // turns false.
    for (int f = 0; f < TFLACfile::FieldCount; ++f)
        empty.SetField(f, QString());
    ASSERT_TRUE(empty.StoreTag(path, true));
    EXPECT_FALSE(empty.Exists());
    EXPECT_TRUE(Tags(path).isEmpty());
}

TEST_F(FlacTest, WritesAVendorWhenTheFileHasNone)
{
    const QString path = Make({});
    // After the VORBIS_COMMENT block is removed, LoadTag still succeeds but reports that no tag
    // exists.
    ASSERT_EQ(audiotest::Run(QStringLiteral("metaflac"),
                             {QStringLiteral("--remove"),
                              QStringLiteral("--block-type=VORBIS_COMMENT"), path}),
              0);
    const QByteArray samples = audiotest::DecodedSamples(path);
    TFLACfile flac;
    ASSERT_TRUE(flac.LoadTag(path));
    EXPECT_FALSE(flac.Exists());
    flac.SetField(TFLACfile::Album, QStringLiteral("Album"));
    ASSERT_TRUE(flac.StoreTag(path, true));
    // Adding a comment block to a file that has none is expected to take a full rewrite.
    EXPECT_EQ(flac.LastWriteWay(), Way::Rewrite);
    ExpectIntact(path, samples);
    const QByteArray bytes = tagtest::ReadAll(path);
    // With no vendor read from the file, the written block carries this fixed vendor string.
    EXPECT_TRUE(bytes.contains("reference libFLAC 1.1.0 20030126"));
    EXPECT_EQ(Tags(path), QStringList {QStringLiteral("ALBUM=Album")});
}

TEST_F(FlacTest, KeepsAnId3v2TagInFrontForEveryWay)
{
    // A 10-byte ID3v2 header plus 128 zero bytes is placed in front of the FLAC marker.
    QByteArray id3("ID3\x03\x00\x00\x00\x00\x01\x00", 10);
    id3 += QByteArray(128, '\0');
    struct Case
    {
        int grow;
        bool picture;
        Way way;
    } cases[] = {
        {10, false, Way::Simple}, {10, true, Way::Rearranged}, {9000, false, Way::Rewrite}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.way));
        QStringList options;
        if (c.picture)
            options << QStringLiteral("--picture=") + Picture();
        const QString plain = Make({QStringLiteral("ARTIST=A")}, options);
        const QByteArray samples = audiotest::DecodedSamples(plain);
        const QString path = Path(QStringLiteral("id3.flac"));
        tagtest::WriteAll(path, id3 + tagtest::ReadAll(plain));
        TFLACfile flac;
        ASSERT_TRUE(flac.LoadTag(path));
        EXPECT_EQ(flac.FieldValue(TFLACfile::Artist), QStringLiteral("A"));
        // A 10-character genre fits the padding, a picture after the comments forces rearranging,
        // and 9000 characters force a rewrite; each way must keep the ID3v2 bytes in front.
        flac.SetField(TFLACfile::Genre, QString(c.grow, QLatin1Char('g')));
        ASSERT_TRUE(flac.StoreTag(path, false));
        EXPECT_EQ(flac.LastWriteWay(), c.way);
        const QByteArray after = tagtest::ReadAll(path);
        ASSERT_TRUE(after.startsWith(id3));
        // flac and metaflac check a copy with the prefix cut off, so the FLAC part is judged on
        // its own.
        const QString stripped = Path(QStringLiteral("stripped.flac"));
        tagtest::WriteAll(stripped, after.mid(id3.size()));
        ExpectIntact(stripped, samples);
        EXPECT_EQ(Tags(stripped),
                  (QStringList {QStringLiteral("ARTIST=A"),
                                QStringLiteral("GENRE=") + QString(c.grow, QLatin1Char('g'))}));
    }
}

TEST_F(FlacTest, RefusesFilesItCannotWriteSafelyAndSaysWhy)
{
    TakeTagWriteFailure(); // a note left by an earlier test
    const QByteArray good = tagtest::ReadAll(Make({QStringLiteral("ARTIST=A")}));
    // Same 42-byte STREAMINFO prefix as in the seek table test, with its last flag cleared.
    const QByteArray streamInfo = good.left(4) + char(good[4] & 0x7F) + good.mid(5, 37);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool valid;
        const char *reason;
    } cases[] = {
        // A block of type 127 right after STREAMINFO.
        {"invalid block type", streamInfo + QByteArray("\x7F\x00\x00\x04xxxx", 8) + good.mid(42),
         false, "not a valid FLAC file: metadata block of the invalid type 127"},
        // An empty block other than padding ends the scan before the real
        // metadata ends.
        {"empty application block", streamInfo + QByteArray("\x02\x00\x00\x00", 4) + good.mid(42),
         true, "unsupported FLAC file: empty metadata block of type 2"},
        {"not FLAC", QByteArray("fLaX") + good.mid(4), false, "not a valid FLAC file"},
        {"cut short", good.left(60), true,
         "not a valid FLAC file: metadata cut short by the end of the file"},
        {"no sound stream information", good.left(18) + QByteArray(4, '\0') + good.mid(22), false,
         "not a valid FLAC file: no sound stream information"},
    };
    // A type-127 block after STREAMINFO fails loading. An empty type-2 block loads but is refused.
    // A changed marker fails loading. A file cut at 60 bytes loads but is refused. Zeroing offsets
    // 18 to 21, where the sample rate begins after the STREAMINFO body's ten bytes of block and
    // frame sizes, fails loading.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QStringLiteral("bad.flac"));
        tagtest::WriteAll(path, c.bytes);
        TFLACfile flac;
        // Whether LoadTag succeeds varies by case. Both store methods must still refuse with the
        // same note, leave the bytes untouched and leave no '~' file.
        EXPECT_EQ(flac.LoadTag(path), c.valid);
        flac.SetField(TFLACfile::Artist, QStringLiteral("new"));
        EXPECT_FALSE(flac.StoreTag(path, false));
        EXPECT_EQ(TakeTagWriteFailure(), QString::fromLatin1(c.reason));
        EXPECT_FALSE(flac.StoreEdits(path, {{"ARTIST", QStringLiteral("new")}}));
        EXPECT_EQ(TakeTagWriteFailure(), QString::fromLatin1(c.reason));
        EXPECT_EQ(flac.LastWriteWay(), Way::Refused);
        EXPECT_EQ(tagtest::ReadAll(path), c.bytes);
        EXPECT_FALSE(QFile::exists(path + QLatin1Char('~')));
    }
    // A file that does not exist fails both loading and storing, with its own note.
    TFLACfile flac;
    EXPECT_FALSE(flac.LoadTag(Path(QStringLiteral("missing.flac"))));
    EXPECT_FALSE(flac.StoreTag(Path(QStringLiteral("missing.flac")), false));
    EXPECT_EQ(TakeTagWriteFailure(), QStringLiteral("the file could not be opened for reading"));
}

// A write checks the file against what LoadTag read from it: comments or
// stream data changed meanwhile by another program are not overwritten.
TEST_F(FlacTest, RefusesAFileChangedSinceItWasRead)
{
    TakeTagWriteFailure(); // a note left by an earlier test
    const QString path = Make({QStringLiteral("ARTIST=A")});
    TFLACfile flac;
    ASSERT_TRUE(flac.LoadTag(path));
    // metaflac adds ALBUM after LoadTag has read the file.
    ASSERT_EQ(audiotest::Run(QStringLiteral("metaflac"),
                             {QStringLiteral("--set-tag=ALBUM=theirs"), path}),
              0);
    const QByteArray changed = tagtest::ReadAll(path);
    flac.SetField(TFLACfile::Title, QStringLiteral("ours"));
    // The change is caught before anything is written. Both stores refuse with the same note, and
    // the file keeps metaflac's bytes.
    EXPECT_FALSE(flac.StoreTag(path, false));
    EXPECT_EQ(TakeTagWriteFailure(), QStringLiteral("file changed during the run"));
    EXPECT_FALSE(flac.StoreEdits(path, {{"TITLE", QStringLiteral("ours")}}));
    EXPECT_EQ(TakeTagWriteFailure(), QStringLiteral("file changed during the run"));
    EXPECT_EQ(tagtest::ReadAll(path), changed);

    // Read again, the file is written; so is it again after our own write.
    ASSERT_TRUE(flac.LoadTag(path));
    flac.SetField(TFLACfile::Title, QStringLiteral("ours"));
    ASSERT_TRUE(flac.StoreTag(path, false));
    // Further stores on the same object follow: the 9000-character comment forces a rewrite, and
    // the short one after it must still be accepted.
    ASSERT_TRUE(flac.StoreEdits(path, {{"COMMENT", QString(9000, QLatin1Char('c'))}}));
    EXPECT_EQ(flac.LastWriteWay(), Way::Rewrite);
    ASSERT_TRUE(flac.StoreEdits(path, {{"COMMENT", QStringLiteral("short")}}));
    // TITLE from StoreTag stands after metaflac's ALBUM. The short COMMENT replaces the long one
    // where it stood, at the end.
    EXPECT_EQ(Tags(path),
              (QStringList {QStringLiteral("ARTIST=A"), QStringLiteral("ALBUM=theirs"),
                            QStringLiteral("TITLE=ours"), QStringLiteral("COMMENT=short")}));
    EXPECT_EQ(TakeTagWriteFailure(), QString());
}

TEST_F(FlacTest, WritesPeerFilesAndReadOnlyFiles)
{
    // Skips the test when the peer sample files are not present.
    CQ_SKIP_WITHOUT_PEER_FIXTURES();
    for (const char *name :
         {"taglib/silence-44-s.flac", "taglib/sinewave.flac", "taglib/no-tags.flac"}) {
        SCOPED_TRACE(name);
        // Each peer file is copied into m_dir, so the shared copy is never modified.
        const QString path = tagtest::CopyPeer(QString::fromLatin1(name), m_dir.path());
        const QByteArray samples = audiotest::DecodedSamples(path);
        TFLACfile flac;
        ASSERT_TRUE(flac.LoadTag(path));
        EXPECT_NEAR(flac.Duration(), audiotest::ProbeDuration(path), 0.001);
        // Only read permission is left for owner and group, yet StoreTag is expected to succeed
        // and keep the audio intact.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        flac.SetField(TFLACfile::Title, QStringLiteral("peer"));
        ASSERT_TRUE(flac.StoreTag(path, false));
        ExpectIntact(path, samples);
        EXPECT_TRUE(Tags(path).contains(QStringLiteral("TITLE=peer")));
    }
}

} // namespace
