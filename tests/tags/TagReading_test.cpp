/*
 * Checks ReadTrackTags and ApeShownText with tags built by hand: an ID3v2.3 tag of text frames, a
 * 128-byte ID3v1.1 tag and an APEv2 tag with only a footer, joined to generated audio. The cases
 * show which source wins per file extension, how a missing or badly encoded value falls through to
 * the next source, how the APE text is shown and cut, and how a stored track number is read back.
 * Fields joins the six values with '|' so that a failed comparison shows every field at once.
 */
#include "AudioFixtures.h"
#include "support/PeerFixtures.h"
#include "TagTestSupport.h"

#include "tags/TFLACfile.h"
#include "tags/TAPETag.h"
#include "tags/TagReading.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace cq;

namespace {

// An ID3v2.3 tag of text frames (ISO-8859-1).
QByteArray Id3v2(const QList<std::pair<QByteArray, QByteArray>> &frames)
{
    QByteArray body;
    for (const auto &[id, text] : frames) {
        QByteArray size(4, '\0');
        // The frame size is big-endian and counts the encoding byte that precedes the text, hence
        // the +1.
        qToBigEndian<quint32>(quint32(text.size() + 1), size.data());
        // Each frame is the 4-character id, the size, two zero flag bytes, encoding byte 0
        // (ISO-8859-1) and the text without a terminator.
        body += id + size + QByteArray(2, '\0') + '\0' + text;
    }
    // 32 zero bytes of padding end the frame list.
    body += QByteArray(32, '\0');
    QByteArray header("ID3\x03\x00\x00", 6);
    // The tag size goes into four bytes of seven bits each: a body of 200 bytes is written as 0,
    // 0, 1, 72.
    for (int shift : {21, 14, 7, 0})
        header += char((body.size() >> shift) & 0x7F);
    return header + body;
}

QByteArray Field(const QByteArray &text, int width)
{
    // Pads with NUL bytes and cuts to width, so every ID3v1 field has its fixed size.
    return (text + QByteArray(width, '\0')).left(width);
}

// An ID3v1.1 tag.
QByteArray Id3v1(const QByteArray &title, const QByteArray &artist, int track)
{
    // 3 + 30 + 30 + 30 + 4 + 28 + 1 + 1 + 1 = 128 bytes: the zero byte before the track byte marks
    // a v1.1 track, and the last byte is genre 17, which the e.mpc case reads as Rock.
    return "TAG" + Field(title, 30) + Field(artist, 30) + Field("", 30) + Field("1990", 4)
        + Field("", 28) + '\0' + char(track) + char(17);
}

// An APEv2 tag, footer only.
QByteArray Ape(const QList<std::pair<QByteArray, QByteArray>> &items)
{
    auto le = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    QByteArray body;
    // Each item is value size, flags 0, the name with a NUL after it, then the value with no
    // terminator.
    for (const auto &[name, value] : items)
        body += le(value.size()) + le(0) + name + '\0' + value;
    // The footer is 32 bytes: "APETAGEX", version 2000, tag size counting the items and the footer
    // but no header, item count, flags and 8 zero bytes.
    return body + "APETAGEX" + le(2000) + le(body.size() + 32) + le(items.size()) + le(0)
        + QByteArray(8, '\0');
}

class TagReadingTest : public ::testing::Test
{
protected:
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        tagtest::WriteAll(path, bytes);
        return path;
    }
    QString Audio(const QString &name, const QString &ext)
    {
        const QString path = m_dir.filePath(name);
        audiotest::MakeAudio(path, ext);
        return path;
    }

    // The six fields joined by '|', readable in a failure message.
    static std::string Fields(const TTagTrackInfo &i)
    {
        // An empty result joins to "|||||", which the missing-file and unknown-type checks compare
        // against.
        return QStringList {i.artist, i.album, i.year, i.number, i.title, i.genre}
            .join(QLatin1Char('|'))
            .toStdString();
    }
    static std::string Fields(const QStringList &list)
    {
        return list.join(QLatin1Char('|')).toStdString();
    }

    QTemporaryDir m_dir;
};

TEST_F(TagReadingTest, SourcesTakePrecedenceByFileType)
{
    CQ_SKIP_WITHOUT_PEER_FIXTURES();
    const QByteArray audio = tagtest::AudioBytes(3000);
    // ID3v2 before the audio and ID3v1 after it; the v2 tag has no artist or year, so those come
    // from v1, while v2's track and title win over v1's.
    const QByteArray mp3 = Id3v2({{"TRCK", "3/10"}, {"TIT2", "Title v2"}, {"TCON", "Rock"}})
        + tagtest::ReadAll(Audio(QStringLiteral("src.mp3"), QStringLiteral(".mp3")))
        + Id3v1("Title v1", "Artist v1", 7);
    // The Ogg file's bytes are replaced in the loop; only this ID3v2 prefix is kept from them.
    const QByteArray ogg = Id3v2({{"TIT2", "Title v2"}, {"TPE1", "Artist v2"}, {"TRCK", "4"}})
        + tagtest::ReadAll(Audio(QStringLiteral("src.ogg"), QStringLiteral(".ogg")));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QStringList fields;
    } cases[] = {
        // ID3v2 first, ID3v1 fills what it lacks; 3/10 becomes 03.
        {"a.mp3",
         mp3,
         {QStringLiteral("Artist v1"),
          {},
          QStringLiteral("1990"),
          QStringLiteral("03"),
          QStringLiteral("Title v2"),
          QStringLiteral("Rock")}},
        // The Vorbis comments have an artist and no title; track 0 counts as none.
        {"b.ogg",
         ogg,
         {QStringLiteral("Vorbis artist"),
          {},
          {},
          QStringLiteral("04"),
          QStringLiteral("Title v2"),
          {}}},
        // A WavPack file reads its APE tag only.
        {"c.wv", Id3v2({{"TIT2", "ignored"}}) + audio, {{}, {}, {}, {}, {}, {}}},
        // APE first; a value that is not UTF-8 reads as empty and ID3v2 fills it.
        {"d.ape",
         Id3v2({{"TPE1", "Artist v2"}, {"TALB", "Album v2"}}) + audio
             + Ape({{"Artist", "\xFF\xFE bad"},
                    {"ALBUM", "Альбом"},
                    {"Track", "12"},
                    {"Title", "\tTitle\t"}}),
         {QStringLiteral("Artist v2"),
          QStringLiteral("Альбом"),
          {},
          QStringLiteral("12"),
          QStringLiteral("Title"),
          {}}},
        // Musepack: APE, ID3v2, ID3v1.
        {"e.mpc",
         audio + Ape({{"Year", "2001"}}) + Id3v1("T1", "A1", 2),
         {QStringLiteral("A1"),
          {},
          QStringLiteral("2001"),
          QStringLiteral("02"),
          QStringLiteral("T1"),
          QStringLiteral("Rock")}},
        {"f.txt", Id3v2({{"TIT2", "x"}}) + audio, {{}, {}, {}, {}, {}, {}}},
    };
    for (const Case &c : cases) {
        QString path = Write(QString::fromLatin1(c.name), c.bytes);
        // For b.ogg the file is rebuilt from the ID3v2 prefix, cut at the first "OggS", and an Ogg
        // file whose Vorbis comments vorbiscomment has set.
        if (QLatin1String(c.name) == QLatin1String("b.ogg")) {
            QFile::remove(path);
            const QString plain = Audio(QStringLiteral("plain.ogg"), QStringLiteral(".ogg"));
            ASSERT_EQ(audiotest::Run(QStringLiteral("vorbiscomment"),
                                     {QStringLiteral("-w"), QStringLiteral("-t"),
                                      QStringLiteral("ARTIST=Vorbis artist"), QStringLiteral("-t"),
                                      QStringLiteral("TRACKNUMBER=0"), plain}),
                      0);
            tagtest::WriteAll(path,
                              c.bytes.left(c.bytes.indexOf("OggS")) + tagtest::ReadAll(plain));
        }
        EXPECT_EQ(Fields(ReadTrackTags(path)), Fields(c.fields)) << c.name;
    }
    // A file that does not exist gives six empty fields.
    EXPECT_EQ(Fields(ReadTrackTags(m_dir.filePath(QStringLiteral("missing.mp3")))), "|||||");

    const QString wma = tagtest::CopyPeer(QStringLiteral("taglib/silence-1.wma"), m_dir.path());
    // The WMA fixture is read by the same function; only its title is checked.
    EXPECT_EQ(ReadTrackTags(wma).title, QStringLiteral("test"));
}

TEST_F(TagReadingTest, ApeValuesShowEveryValueAndNoCutCharacter)
{
    // 125 two-byte letters are 250 bytes: the display limit; one more letter
    // is cut in two by it.
    const QByteArray cut = QString(126, QChar(0x0416)).toUtf8();
    // The Artist value holds two values joined by a NUL byte: 10 letters, the NUL and six Cyrillic
    // letters of two bytes each make 23 bytes.
    const QString path = Write(QStringLiteral("a.ape"),
                               tagtest::AudioBytes(3000)
                                   + Ape({{"Artist", QByteArray("Artist One\0Второй", 23)},
                                          {"Title", cut},
                                          {"Album", "\xC3("}}));
    cq::TAPETag ape;
    ASSERT_TRUE(ape.LoadTag(path));
    // The NUL-separated values are shown joined by "; ".
    EXPECT_EQ(cq::ApeShownText(ape, "Artist"), QStringLiteral("Artist One; Второй"));
    EXPECT_EQ(cq::ApeShownText(ape, "Title"), QString(125, QChar(0x0416)));
    // "\xC3(" starts a two-byte sequence whose second byte is not a continuation byte.
    EXPECT_TRUE(cq::ApeShownText(ape, "Album").isEmpty()) << "not well-formed UTF-8";
    EXPECT_TRUE(cq::ApeShownText(ape, "Genre").isEmpty());
}

TEST_F(TagReadingTest, NumberRules)
{
    const QString path = Audio(QStringLiteral("n.flac"), QStringLiteral(".flac"));
    struct Case
    {
        QString stored;
        QString read;
    } cases[] = {
        {QStringLiteral("5"), QStringLiteral("05")},
        {QStringLiteral("05"), QStringLiteral("05")},
        {QStringLiteral("12"), QStringLiteral("12")},
        {QStringLiteral("012"), QStringLiteral("012")},
        {QStringLiteral("0"), QStringLiteral("0")},
        {QStringLiteral("x"), QStringLiteral("x")},
        {QStringLiteral("3/10"), QStringLiteral("03")},
        {QStringLiteral("\t7 "), QStringLiteral("07")},
        {QStringLiteral("11/12"), QStringLiteral("11")},
        {QStringLiteral("-3"), QStringLiteral("-3")},
    };
    // Each case stores its number in the same FLAC file, then reads it back through ReadTrackTags.
    for (const Case &c : cases) {
        TFLACfile flac;
        ASSERT_TRUE(flac.LoadTag(path));
        flac.SetField(TFLACfile::TrackNumber, c.stored);
        ASSERT_TRUE(flac.StoreTag(path, true));
        // Traced from the cases: a single digit, even with spaces or tabs round it, gains a
        // leading 0; "3/10" keeps the part before the slash; "012", "0", "x" and "-3" come back
        // unchanged.
        EXPECT_EQ(ReadTrackTags(path).number, c.read) << c.stored.toStdString();
    }
}

TEST_F(TagReadingTest, CueSheetsAreLeftToTheirOwnReader)
{
    const QString cue = Write(QStringLiteral("a.CUE"),
                              "PERFORMER \"Band\"\r\nTITLE \"The Album\"\r\n");
    // The PERFORMER and TITLE lines give no fields here.
    EXPECT_EQ(Fields(ReadTrackTags(cue)), "|||||");
}

} // namespace
