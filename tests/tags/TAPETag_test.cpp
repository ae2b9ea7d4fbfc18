/*
 * Tests TAPETag, which reads, stores and strips APEv2 tags at the end of a file, in front of an
 * optional ID3v1 tag. The tags here are built by hand with ItemBytes and ApeTag, so the expected
 * bytes are known exactly. The tests cover reading items as stored, damaged or oversized tags,
 * stripping, byte-exact writing, replacing a tag or placing it behind a lone ID3v1 tag, carrying
 * old items over, and failed or refused rewrites. Peer files from other tools are also rewritten,
 * then checked with mutagen and wvunpack.
 */
#include "TagTestSupport.h"
#include "support/PeerFixtures.h"

#include "tags/TAPETag.h"
#include "tags/TagWriters.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace tagtest;
using cq::TAPETag;

namespace {

QByteArray LE(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

struct Item
{
    // An item is laid out as: value size and flags as 32-bit little-endian numbers, then the name,
    // a NUL byte, and the value.
    QByteArray name, value;
    quint32 flags = 0;
};

QByteArray ItemBytes(const QList<Item> &items)
{
    QByteArray out;
    for (const Item &i : items)
        out += LE(quint32(i.value.size())) + LE(i.flags) + i.name + '\0' + i.value;
    return out;
}

// A hand-made APE tag; tagSize overrides the computed size when not 0.
QByteArray ApeTag(const QList<Item> &items, bool withHeader, quint32 version = 2000,
                  quint32 tagSize = 0)
{
    // The size field counts the items and the 32-byte footer but not the header. Items Artist=A
    // and Year= take 16 and 13 bytes, so the size is 29+32 = 61.
    const QByteArray body = ItemBytes(items);
    const quint32 size = tagSize ? tagSize : quint32(body.size() + 32);
    // Header and footer share one 32-byte frame: "APETAGEX", version, size, item count, flags,
    // then 8 zero bytes.
    auto frame = [&](quint32 flags) {
        return QByteArray("APETAGEX") + LE(version) + LE(size) + LE(quint32(items.size()))
            + LE(flags) + QByteArray(8, '\0');
    };
    // In flags, 0xA0000000 marks a header of a tag that has one. The footer gets 0x80000000 when a
    // header exists, else 0.
    return (withHeader ? frame(0xA0000000u) : QByteArray()) + body
        + frame(withHeader ? 0x80000000u : 0);
}

QByteArray ID3v1Bytes()
{
    // A 128-byte block that starts with "TAG", the form by which an ID3v1 tag is found at the end
    // of a file.
    QByteArray tag(128, '\0');
    tag.replace(0, 8, "TAGtitle");
    return tag;
}

// Each test gets its own temporary directory and one TAPETag, reused across the test's loops and
// reloads.
class APETagTest : public ::testing::Test
{
protected:
    QString Path(const char *name = "a.ape") const { return m_dir.filePath(QLatin1String(name)); }
    QTemporaryDir m_dir;
    TAPETag m_tag;
};

} // namespace

TEST_F(APETagTest, NoRoomForAFooterFailsTheRead)
{
    // 12 bytes of audio before the ID3v1 tag leave no room for a 32-byte footer, so the read
    // fails. 500 bytes without a tag load fine but no tag exists. A missing file fails.
    WriteAll(Path(), AudioBytes(12) + ID3v1Bytes()); // 140 bytes
    EXPECT_FALSE(m_tag.LoadTag(Path()));
    EXPECT_FALSE(m_tag.Exists());
    WriteAll(Path(), AudioBytes(500));
    EXPECT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_FALSE(m_tag.Exists());
    EXPECT_FALSE(m_tag.LoadTag(Path("missing.ape")));
}

TEST_F(APETagTest, ItemsAreReadAsTheyAreStored)
{
    const QByteArray longValue = QByteArray(" ") + QByteArray(299, 'v');
    const QByteArray cover = QByteArray("cover.jpg") + '\0' + QByteArray(400, '\xff');
    // The items cover surrounding whitespace, a value over 250 bytes, an empty value, a binary
    // item with flags 2, two names that differ only in case, and a name with spaces around it.
    const QList<Item> items = {{"Artist", "  Кино \n"}, {"Comment", longValue},
                               {"Empty", ""},           {"Cover Art (Front)", cover, 2},
                               {"Link", "first"},       {"LINK", "second"},
                               {" Title ", "T"}};
    for (bool withShift : {false, true}) {
        for (bool withHeader : {false, true}) {
            WriteAll(Path(),
                     AudioBytes(1000) + ApeTag(items, withHeader)
                         + (withShift ? ID3v1Bytes() : QByteArray()));
            // The trace is 0 to 3 and tells the two flags apart.
            SCOPED_TRACE(withShift * 2 + withHeader);
            ASSERT_TRUE(m_tag.LoadTag(Path()));
            ASSERT_TRUE(m_tag.Exists());
            EXPECT_EQ(m_tag.Version(), 2000);
            // A trailing ID3v1 tag shifts the APE tag 128 bytes back from the end.
            EXPECT_EQ(m_tag.DataShift(), withShift ? 128 : 0);
            ASSERT_EQ(m_tag.Items().size(), items.size());
            // ItemValue looks names up without regard to case or surrounding spaces. It gives the
            // first of two matching items. Its result is at most 250 bytes with whitespace
            // trimmed: " " plus 299 'v' gives 249 'v'. Items().stored keeps the full bytes.
            EXPECT_EQ(m_tag.ItemValue("ARTIST"), QByteArray("Кино"));
            EXPECT_EQ(m_tag.ItemValue("comment"), QByteArray(249, 'v'));
            EXPECT_EQ(m_tag.Items().at(1).stored, longValue);
            EXPECT_EQ(m_tag.ItemValue("Empty"), QByteArray());
            EXPECT_EQ(m_tag.ItemValue("cover art (front)"), cover.left(250));
            EXPECT_EQ(m_tag.Items().at(3).flags, 2u);
            EXPECT_EQ(m_tag.ItemValue("link"), QByteArray("first"));
            EXPECT_EQ(m_tag.ItemValue("TITLE"), QByteArray("T"));
            EXPECT_EQ(m_tag.ItemValue("Missing"), QByteArray());
            EXPECT_EQ(m_tag.TagSizeWithHeader(), ApeTag(items, withHeader).size());
        }
    }
}

TEST_F(APETagTest, DamagedItemsKeepWhatWasReadBefore)
{
    // The footer counts forty items where there are two; reading runs on into
    // the footer and the end of the file, and stops there.
    const QByteArray body = ItemBytes({{"Artist", "A"}, {"Album", "B"}});
    // The footer claims version 1000, a size covering the two items, and 40 items where only two
    // are stored.
    QByteArray footer = ApeTag({}, false, 1000);
    footer.replace(12, 4, LE(quint32(body.size() + 32)));
    footer.replace(16, 4, LE(40));
    WriteAll(Path(), AudioBytes(100) + body + footer);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_EQ(m_tag.Version(), 1000);
    // Reading has to keep the two real items. At most one more, read from the footer's bytes, is
    // allowed.
    ASSERT_GE(m_tag.Items().size(), 2);
    EXPECT_LE(m_tag.Items().size(), 3);
    EXPECT_EQ(m_tag.Items().at(0).value, QByteArray("A"));
    EXPECT_EQ(m_tag.Items().at(1).value, QByteArray("B"));
    EXPECT_FALSE(m_tag.Complete());

    // One item fewer counted than stored: the last is not read, and the
    // tag is not whole. The Tagger refuses to write it back without that item.
    const QByteArray three = ItemBytes({{"Artist", "A"}, {"Album", "B"}, {"Cover", "C"}});
    QByteArray short2 = ApeTag({}, false);
    short2.replace(12, 4, LE(quint32(three.size() + 32)));
    // The footer counts 2 items where 3 are stored, so the third is never read and the tag is not
    // Complete.
    short2.replace(16, 4, LE(2));
    WriteAll(Path(), AudioBytes(100) + three + short2);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_EQ(m_tag.Items().size(), 2);
    EXPECT_FALSE(m_tag.Complete());
    cq::TaggerWriteOptions options;
    options.commentText = QStringLiteral("c");
    QString reason;
    // WriteAudioTags has to refuse an incomplete tag with this exact reason and leave the file's
    // bytes as they were.
    EXPECT_FALSE(
        cq::WriteAudioTags(cq::TaggerWriteMode::CommentAndUrl, Path(), {}, options, &reason));
    EXPECT_EQ(reason,
              QStringLiteral("unsupported tag feature: APE items that cannot be read whole"));
    EXPECT_EQ(ReadAll(Path()), AudioBytes(100) + three + short2);
    WriteAll(Path(), AudioBytes(100) + ApeTag({{"Artist", "A"}}, true));
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_TRUE(m_tag.Complete());

    // A size larger than the file: the tag is seen but has no items and is
    // not cut away.
    const QByteArray bad = AudioBytes(100) + ApeTag({{"Artist", "A"}}, true, 2000, 5000);
    WriteAll(Path(), bad);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_TRUE(m_tag.Exists());
    EXPECT_TRUE(m_tag.Items().isEmpty());
    EXPECT_FALSE(m_tag.StripTag(Path()));
    EXPECT_FALSE(m_tag.StoreTag(Path()));
    EXPECT_EQ(ReadAll(Path()), bad);
}

TEST_F(APETagTest, StripKeepsTheID3v1Tag)
{
    const QByteArray audio = AudioBytes(800);
    const QList<Item> items = {{"Artist", "A"}, {"Year", "1999"}};
    struct Case
    {
        bool header, id3v1;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case &c : cases) {
        const QByteArray v1 = c.id3v1 ? ID3v1Bytes() : QByteArray();
        WriteAll(Path(), audio + ApeTag(items, c.header) + v1);
        // All four cases, with or without header and with or without ID3v1, have to leave exactly
        // the audio plus any ID3v1 tag.
        ASSERT_TRUE(m_tag.StripTag(Path()));
        EXPECT_EQ(ReadAll(Path()), audio + v1);
        // Nothing left to strip: the file stays as it is.
        ASSERT_TRUE(m_tag.StripTag(Path()));
        EXPECT_EQ(ReadAll(Path()), audio + v1);
    }
}

TEST_F(APETagTest, WrittenTagIsByteExact)
{
    const QByteArray audio = AudioBytes(300);
    WriteAll(Path(), audio);
    // Items are written in the order appended, and an empty value is kept as an item.
    m_tag.AppendItem("Artist", "A");
    m_tag.AppendItem("Year", "");
    ASSERT_TRUE(m_tag.StoreTag(Path()));
    const QByteArray expected = ApeTag({{"Artist", "A"}, {"Year", ""}}, true);
    EXPECT_EQ(ReadAll(Path()), audio + expected);
    // Artist=A takes 4+4+6+1+1 = 16 bytes and Year= takes 4+4+4+1 = 13. With the 32-byte footer
    // that gives 61, the size the reloaded tag reports.
    EXPECT_EQ(qFromLittleEndian<quint32>(expected.constData() + 12), 61u);

    TAPETag back;
    ASSERT_TRUE(back.LoadTag(Path()));
    EXPECT_EQ(back.TagSize(), 61);
    ASSERT_EQ(back.Items().size(), 2);
    EXPECT_EQ(back.Items().at(1).name, QByteArray("Year"));
}

TEST_F(APETagTest, StoreReplacesTheTagOrGoesBehindALoneID3v1)
{
    const QByteArray audio = AudioBytes(600);
    // Audio and ID3v1 only: the new tag ends the file, behind the ID3v1 tag.
    WriteAll(Path(), audio + ID3v1Bytes());
    m_tag.AppendItem("Title", "New");
    ASSERT_TRUE(m_tag.StoreTag(Path()));
    const QByteArray newTag = ApeTag({{"Title", "New"}}, true);
    EXPECT_EQ(ReadAll(Path()), audio + ID3v1Bytes() + newTag);
    TAPETag back;
    ASSERT_TRUE(back.LoadTag(Path()));
    // The new tag now ends the file behind the ID3v1 tag, so no shift is seen.
    EXPECT_EQ(back.DataShift(), 0);
    EXPECT_EQ(back.ItemValue("title"), QByteArray("New"));

    // An existing tag (with or without header) is replaced, the ID3v1 tag kept behind.
    for (bool header : {true, false}) {
        WriteAll(Path(),
                 audio + ApeTag({{"Artist", "Old artist, a long one"}}, header) + ID3v1Bytes());
        ASSERT_TRUE(m_tag.StoreTag(Path()));
        EXPECT_EQ(ReadAll(Path()), audio + newTag + ID3v1Bytes());
    }
    // A file that does not exist is not created.
    EXPECT_FALSE(m_tag.StoreTag(Path("missing.ape")));
    EXPECT_FALSE(QFile::exists(Path("missing.ape")));
}

TEST_F(APETagTest, RewriteCarriesOldItemsWhole)
{
    const QByteArray audio = AudioBytes(2000);
    const QByteArray cover = QByteArray("front.jpg") + '\0' + AudioBytes(5000);
    const QByteArray lyrics = QByteArray(1000, 'l');
    WriteAll(Path(),
             audio
                 + ApeTag({{"Artist", "Old"},
                           {"Cover Art (Front)", cover, 2},
                           {"Lyrics", lyrics},
                           {"REPLAYGAIN_TRACK_GAIN", "-3.1 dB"}},
                          true)
                 + ID3v1Bytes());
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    // old is a copy taken before ClearFields, so it keeps the items as they were loaded.
    const QList<cq::TAPEItem> old = m_tag.Items();
    m_tag.ClearFields();
    m_tag.AppendItem("Artist", "New");
    m_tag.AppendStoredItem(old.at(2)); // an old value written back whole
    // Judging by the expected bytes, CarryOverItems adds in their old order only the items whose
    // names are not set yet. Artist and Lyrics are not doubled, and Cover and REPLAYGAIN follow
    // the new ones.
    m_tag.CarryOverItems(old);
    ASSERT_TRUE(m_tag.StoreTag(Path()));
    EXPECT_EQ(ReadAll(Path()),
              audio
                  + ApeTag({{"Artist", "New"},
                            {"Lyrics", lyrics},
                            {"Cover Art (Front)", cover, 2},
                            {"REPLAYGAIN_TRACK_GAIN", "-3.1 dB"}},
                           true)
                  + ID3v1Bytes());
}

TEST_F(APETagTest, FailedRewriteLeavesTheOriginal)
{
    const QByteArray original = AudioBytes(500) + ApeTag({{"Artist", "A"}}, true) + ID3v1Bytes();
    WriteAll(Path(), original);
    // A file of the same name plus '~' must come through the failed rewrites untouched.
    WriteAll(Path() + QLatin1Char('~'), "mine");
    // The new value changes the tag's size, so the store cannot overwrite the old tag in place.
    m_tag.AppendItem("Artist", "A longer value that changes the size");
    EXPECT_FALSE(m_tag.StoreTag(Path()));
    EXPECT_FALSE(m_tag.StripTag(Path()));
    EXPECT_EQ(ReadAll(Path()), original);
    EXPECT_EQ(ReadAll(Path() + QLatin1Char('~')), QByteArray("mine"));

    // A read-only file is refused, not made writable.
    QFile::remove(Path() + QLatin1Char('~'));
    QFile::setPermissions(Path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    EXPECT_FALSE(m_tag.StoreTag(Path()));
    EXPECT_FALSE(m_tag.StripTag(Path()));
    EXPECT_EQ(ReadAll(Path()), original);
    // The refusal must not have changed the permissions.
    EXPECT_FALSE(QFile::permissions(Path()) & QFileDevice::WriteOwner);
}

TEST_F(APETagTest, PeerFilesKeepTheirAudioAndOtherToolsReadOurTag)
{
    CQ_SKIP_WITHOUT_PEER_FIXTURES();
    const char *files[] = {"taglib/click.wv", "taglib/click.mpc",     "taglib/mac-399.ape",
                           "taglib/ape.mp3",  "taglib/ape-id3v1.mp3", "mutagen/silence-44-s.wv"};
    for (const char *name : files) {
        SCOPED_TRACE(name);
        const QString path = CopyPeer(QLatin1String(name), m_dir.path());
        ASSERT_TRUE(m_tag.LoadTag(path));
        const QByteArray before = ReadAll(path);
        // The audio ends where the tag and any ID3v1 tag begin. Only bytes before that point have
        // to stay the same.
        const qint64 audioEnd = before.size() - m_tag.DataShift() - m_tag.TagSizeWithHeader();
        const QList<cq::TAPEItem> old = m_tag.Items();
        m_tag.ClearFields();
        // A Cyrillic artist checks that UTF-8 values reach mutagen intact.
        m_tag.AppendItem("Artist", QStringLiteral("Аквариум").toUtf8());
        m_tag.AppendItem("Title", "Title");
        m_tag.CarryOverItems(old);
        ASSERT_TRUE(m_tag.StoreTag(path));
        const QByteArray after = ReadAll(path);
        EXPECT_EQ(after.left(audioEnd), before.left(audioEnd));

        TAPETag back;
        ASSERT_TRUE(back.LoadTag(path));
        // The reload has to find every item, and mutagen has to read the same artist, title and
        // item count.
        EXPECT_EQ(back.Items().size(), m_tag.Items().size());
        const QString out = Python(
            QStringLiteral("import sys\n"
                           "from mutagen.apev2 import APEv2\n"
                           "t = APEv2(sys.argv[1])\n"
                           "print(t['Artist'], t['Title'], len(t), sep='|')\n"),
            {path});
        EXPECT_EQ(out, QStringLiteral("Аквариум|Title|%1\n").arg(m_tag.Items().size()));
    }
    const QString wv = m_dir.filePath(QStringLiteral("silence-44-s.wv"));
    QString out;
    // wvunpack checks the rewritten WavPack file and has to exit with 0.
    EXPECT_EQ(
        RunTool(QStringLiteral("wvunpack"), {QStringLiteral("-q"), QStringLiteral("-v"), wv}, &out),
        0)
        << out.toStdString();
}

// A tag with header that is exactly 131 bytes long has "TAG" of its own
// "APETAGEX" 128 bytes before the end of the file: it is no ID3v1 tag, and a
// store replaces the tag instead of adding a second one.
TEST_F(APETagTest, TagOf131BytesIsNotTakenForAnID3v1Tag)
{
    const QByteArray audio = AudioBytes(600);
    const QByteArray old = ApeTag({{"Comment", QByteArray(51, 'c')}}, true);
    // 32 header bytes, one item of 4+4+7+1+51 = 67 bytes, and a 32-byte footer make 131.
    ASSERT_EQ(old.size(), 131);
    WriteAll(Path(), audio + old);
    ASSERT_TRUE(m_tag.LoadTag(Path()));
    EXPECT_EQ(m_tag.ItemValue("comment"), QByteArray(51, 'c'));
    m_tag.ClearFields();
    m_tag.AppendItem("Title", "New");
    ASSERT_TRUE(m_tag.StoreTag(Path()));
    EXPECT_EQ(ReadAll(Path()), audio + ApeTag({{"Title", "New"}}, true));
}
