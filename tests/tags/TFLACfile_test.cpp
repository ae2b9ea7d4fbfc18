#include "AudioFixtures.h"
#include "support/PeerFixtures.h"
#include "TagTestSupport.h"

#include "tags/TFLACfile.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cq;

namespace {

using Way = TFLACfile::WriteWay;

class FlacTest : public ::testing::Test
{
protected:
    QString Path(const QString &name) const { return m_dir.filePath(name); }

    // A sine encoded by flac with these tags (and encoder options).
    QString Make(const QStringList &tags, QStringList options = {},
                 const QString &name = QStringLiteral("t.flac"))
    {
        for (const QString &t : tags)
            options << QStringLiteral("-T") << t;
        const QString path = Path(name);
        audiotest::MakeAudio(path, QStringLiteral(".flac"), options);
        return path;
    }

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
        for (int i = 0; i + 3 < lines.size(); ++i) {
            if (!lines[i].startsWith(QLatin1String("METADATA block #")))
                continue;
            const QString type = lines[i + 1].section(QLatin1Char(' '), 3, 3);
            const QString length = lines[i + 3].section(QLatin1Char(' '), 3, 3);
            blocks << type + QLatin1Char(':') + length;
        }
        return blocks;
    }

    static QStringList Tags(const QString &path)
    {
        QString out;
        EXPECT_EQ(audiotest::Run(QStringLiteral("metaflac"),
                                 {QStringLiteral("--export-tags-to=-"), path}, &out),
                  0)
            << out.toStdString();
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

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

TEST_F(FlacTest, ReadsStreamInfoFieldsAndExtras)
{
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
    ASSERT_EQ(flac.Extras().size(), 2);
    EXPECT_EQ(flac.Extras()[0].name, QStringLiteral("ARTIST"));
    EXPECT_EQ(flac.Extras()[0].value, QStringLiteral("Second"));
    EXPECT_EQ(flac.Extras()[1].name, QStringLiteral("REPLAYGAIN_ALBUM_GAIN"));
}

TEST_F(FlacTest, ChoosesTheWriteWayAndKeepsTheFileValid)
{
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
        const QString comment = QString(qMax(0, 40 + c.grow), QLatin1Char('c'));
        flac.SetField(TFLACfile::Comment, comment);
        flac.SetField(TFLACfile::Title, QStringLiteral("Заголовок"));
        flac.SetField(TFLACfile::Title, QString());
        ASSERT_TRUE(flac.StoreTag(path, false));
        EXPECT_EQ(flac.LastWriteWay(), c.way);
        if (c.way != Way::Rewrite) {
            EXPECT_EQ(QFileInfo(path).size(), sizeBefore);
        }
        ExpectIntact(path, samples);
        const QStringList blocks = Blocks(path);
        EXPECT_EQ(blocks.last(), c.padding) << blocks.join(QLatin1Char(' ')).toStdString();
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
    ASSERT_TRUE(flac.StoreEdits(path, {{"URL", QString()}, {"COMMENT", QStringLiteral("Новый")}}));
    ExpectIntact(path, samples);
    EXPECT_EQ(
        Tags(path),
        (QStringList {"artist=A1", "PERFORMER=P", "ARTIST=A2", "MINE=kept", "COMMENT=Новый"}));
}

TEST_F(FlacTest, BasicOnlyDropsTheFurtherGroupAndExtras)
{
    const QString path = Make({QStringLiteral("ARTIST=A"), QStringLiteral("ARTIST=B"),
                               QStringLiteral("PERFORMER=P"), QStringLiteral("STYLES=S")});
    TFLACfile flac;
    ASSERT_TRUE(flac.LoadTag(path));
    ASSERT_TRUE(flac.StoreTag(path, false));
    EXPECT_EQ(Tags(path),
              (QStringList {QStringLiteral("ARTIST=A"), QStringLiteral("STYLES=S"),
                            QStringLiteral("PERFORMER=P"), QStringLiteral("ARTIST=B")}));
    // An extra field whose value is not UTF-8 goes back unchanged.
    flac.Extras().append({QStringLiteral("X-RAW"), QString(), QByteArray("X-RAW=\xFF\xFE", 8)});
    ASSERT_TRUE(flac.StoreTag(path, false));
    EXPECT_TRUE(tagtest::ReadAll(path).contains(QByteArray("\x08\x00\x00\x00X-RAW=\xFF\xFE", 12)));
    ASSERT_TRUE(flac.StoreTag(path, true));
    EXPECT_EQ(Tags(path), (QStringList {QStringLiteral("ARTIST=A"), QStringLiteral("STYLES=S")}));
    EXPECT_TRUE(flac.Exists());
    TFLACfile empty;
    ASSERT_TRUE(empty.LoadTag(path));
    for (int f = 0; f < TFLACfile::FieldCount; ++f)
        empty.SetField(f, QString());
    ASSERT_TRUE(empty.StoreTag(path, true));
    EXPECT_FALSE(empty.Exists());
    EXPECT_TRUE(Tags(path).isEmpty());
}

TEST_F(FlacTest, WritesAVendorWhenTheFileHasNone)
{
    const QString path = Make({});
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
    EXPECT_EQ(flac.LastWriteWay(), Way::Rewrite);
    ExpectIntact(path, samples);
    const QByteArray bytes = tagtest::ReadAll(path);
    EXPECT_TRUE(bytes.contains("reference libFLAC 1.1.0 20030126"));
    EXPECT_EQ(Tags(path), QStringList {QStringLiteral("ALBUM=Album")});
}

TEST_F(FlacTest, KeepsAnId3v2TagInFrontForEveryWay)
{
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
        flac.SetField(TFLACfile::Genre, QString(c.grow, QLatin1Char('g')));
        ASSERT_TRUE(flac.StoreTag(path, false));
        EXPECT_EQ(flac.LastWriteWay(), c.way);
        const QByteArray after = tagtest::ReadAll(path);
        ASSERT_TRUE(after.startsWith(id3));
        const QString stripped = Path(QStringLiteral("stripped.flac"));
        tagtest::WriteAll(stripped, after.mid(id3.size()));
        ExpectIntact(stripped, samples);
        EXPECT_EQ(Tags(stripped),
                  (QStringList {QStringLiteral("ARTIST=A"),
                                QStringLiteral("GENRE=") + QString(c.grow, QLatin1Char('g'))}));
    }
}

TEST_F(FlacTest, RefusesFilesItCannotWriteSafely)
{
    const QByteArray good = tagtest::ReadAll(Make({QStringLiteral("ARTIST=A")}));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool valid;
    } cases[] = {
        // A block of type 127 right after STREAMINFO.
        {"invalid block type",
         good.left(4) + char(good[4] & 0x7F) + good.mid(5, 37)
             + QByteArray("\x7F\x00\x00\x04xxxx", 8) + good.mid(42),
         false},
        // A block of length 0 ends the scan before the real metadata ends.
        {"zero-length block",
         good.left(4) + char(good[4] & 0x7F) + good.mid(5, 37) + QByteArray("\x02\x00\x00\x00", 4)
             + good.mid(42),
         true},
        {"not FLAC", QByteArray("fLaX") + good.mid(4), false},
        {"cut short", good.left(60), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QStringLiteral("bad.flac"));
        tagtest::WriteAll(path, c.bytes);
        TFLACfile flac;
        EXPECT_EQ(flac.LoadTag(path), c.valid);
        flac.SetField(TFLACfile::Artist, QStringLiteral("new"));
        EXPECT_FALSE(flac.StoreTag(path, false));
        EXPECT_EQ(flac.LastWriteWay(), Way::Refused);
        EXPECT_EQ(tagtest::ReadAll(path), c.bytes);
        EXPECT_FALSE(QFile::exists(path + QLatin1Char('~')));
    }
    TFLACfile flac;
    EXPECT_FALSE(flac.LoadTag(Path(QStringLiteral("missing.flac"))));
}

TEST_F(FlacTest, WritesPeerFilesAndReadOnlyFiles)
{
    CQ_SKIP_WITHOUT_PEER_FIXTURES();
    for (const char *name :
         {"taglib/silence-44-s.flac", "taglib/sinewave.flac", "taglib/no-tags.flac"}) {
        SCOPED_TRACE(name);
        const QString path = tagtest::CopyPeer(QString::fromLatin1(name), m_dir.path());
        const QByteArray samples = audiotest::DecodedSamples(path);
        TFLACfile flac;
        ASSERT_TRUE(flac.LoadTag(path));
        EXPECT_NEAR(flac.Duration(), audiotest::ProbeDuration(path), 0.001);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        flac.SetField(TFLACfile::Title, QStringLiteral("peer"));
        ASSERT_TRUE(flac.StoreTag(path, false));
        ExpectIntact(path, samples);
        EXPECT_TRUE(Tags(path).contains(QStringLiteral("TITLE=peer")));
    }
}

} // namespace
