// Ogg Vorbis comment headers of any length: files tagged by mutagen with a
// cover, long lyrics and many fields, edited by us while their header pages
// grow, shrink or keep their number; and the files we refuse to rewrite.

#include "AudioFixtures.h"
#include "OggTestSupport.h"
#include "TagTestSupport.h"

#include "platform/ChangeJournal.h"
#include "tags/OggPage.h"
#include "tags/TOggVorbis.h"
#include "tags/TagWriteNote.h"
#include "tags/VorbisComment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <gtest/gtest.h>

using namespace cq;
using Fields = QList<QPair<QString, QString>>;

namespace {

// Tags the file at path with mutagen: a few fields ("plain"), or those and a
// cover of 50 KB, long lyrics and 40 more fields ("cover"), which mutagen
// lays out on pages of about 4 KB.
void TagWithMutagen(const QString &path, const char *kind)
{
    tagtest::Python(QStringLiteral(R"(
import base64, random, sys
from mutagen.oggvorbis import OggVorbis
from mutagen.flac import Picture
f = OggVorbis(sys.argv[1])
f.tags.clear()
f.tags.extend([('TITLE', 'Title'), ('ARTIST', 'One'), ('artist', 'Two'), ('ALBUM', 'Album')])
if sys.argv[2] == 'cover':
    rnd = random.Random(7)
    pic = Picture()
    pic.type, pic.mime, pic.desc = 3, 'image/jpeg', 'front'
    pic.data = bytes(rnd.getrandbits(8) for _ in range(50000))
    f.tags.append(('METADATA_BLOCK_PICTURE', base64.b64encode(pic.write()).decode('ascii')))
    f.tags.append(('LYRICS', ''.join('Line %d of the song, Zeile äöü\n' % i for i in range(300))))
    f.tags.extend(('FIELD%02d' % i, 'value %d' % i) for i in range(40))
f.save()
)"),
                    {path, QString::fromLatin1(kind)});
}

// Rewrites the pages of the file at path with mutagen's page writer: "merge"
// puts the first audio page's packets on the setup header's page; "foreign"
// puts a page of another stream among the header pages.
void RepageWithMutagen(const QString &path, const char *how)
{
    tagtest::Python(QStringLiteral(R"(
import sys
from mutagen.ogg import OggPage
with open(sys.argv[1], 'rb') as fo:
    pages = []
    while True:
        try:
            pages.append(OggPage(fo))
        except EOFError:
            break
if sys.argv[2] == 'merge':
    head, audio = pages[1], pages[2]
    head.packets += audio.packets
    head.complete, head.position = audio.complete, audio.position
    del pages[2]
    for page in pages[2:]:
        page.sequence -= 1
else:
    foreign = OggPage()
    foreign.serial, foreign.packets = pages[0].serial ^ 1, [b'x' * 100]
    pages.insert(2, foreign)
with open(sys.argv[1], 'wb') as fo:
    fo.write(b''.join(page.write() for page in pages))
)"),
                    {path, QString::fromLatin1(how)});
}

// The expected fields after edits: each edited name's fields give way to one
// field where the first of them stood (at the end when there was none); an
// empty value leaves none.
Fields Edited(Fields fields, const QList<VorbisFieldEdit> &edits)
{
    for (const VorbisFieldEdit &edit : edits) {
        const QString name = QString::fromLatin1(edit.name);
        qsizetype first = -1;
        for (qsizetype i = 0; i < fields.size();) {
            if (fields[i].first.compare(name, Qt::CaseInsensitive) != 0) {
                ++i;
            } else if (first < 0 && !edit.value.isEmpty()) {
                fields[i] = {name, edit.value};
                first = i++;
            } else {
                fields.removeAt(i);
            }
        }
        if (first < 0 && !edit.value.isEmpty())
            fields.append({name, edit.value});
    }
    return fields;
}

// Keeps the splices of the tag writes made while it is installed.
class SpliceRecorder : public ChangeRecorder
{
public:
    int Renamed(const QString &, const QString &) override { return 0; }
    int FolderMade(const QString &) override { return 0; }
    int FolderRemoved(const QString &) override { return 0; }
    int Trashed(const QString &, const QString &, const QString &) override { return 0; }
    int DeletedForGood(const QString &) override { return 0; }
    int Rewritten(const QString &) override { return 0; }
    int ContentChanged(const QString &, qint64, qint64,
                       const std::vector<ContentSplice> &splices) override
    {
        m_splices = splices;
        return 0;
    }
    int FileMade(const QString &, qint64, const QString &) override { return 0; }
    int ModeChanged(const QString &, unsigned, unsigned) override { return 0; }
    void Done(int) override { }

    std::vector<ContentSplice> m_splices;
};

QString Text(int size, const QString &line)
{
    return line.repeated(size / line.size() + 1).left(size);
}

// oggenc's options for a stream of another serial number.
const QStringList kOtherSerial {QStringLiteral("-s"), QStringLiteral("4242")};

class OggHeaderRewrite : public ::testing::Test
{
protected:
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    // A sine encoded by oggenc (extra: its options) and tagged by mutagen.
    QString Fixture(const QString &name, const char *kind, const QStringList &extra = {})
    {
        const QString path = Path(name);
        audiotest::MakeAudio(path, QStringLiteral(".ogg"), extra);
        TagWithMutagen(path, kind);
        return path;
    }
    // The bytes of a "plain" fixture.
    QByteArray Plain(const QStringList &extra = {})
    {
        return tagtest::ReadAll(Fixture(QStringLiteral("plain.ogg"), "plain", extra));
    }
    QString Written(const QString &name, const QByteArray &bytes)
    {
        tagtest::WriteAll(Path(name), bytes);
        return Path(name);
    }
    // A fixture whose pages mutagen then lays out anew (RepageWithMutagen).
    QString Repaged(const QString &name, const char *kind, const char *how)
    {
        const QString path = Fixture(name, kind);
        RepageWithMutagen(path, how);
        return path;
    }

    QTemporaryDir m_dir;
};

// Every page is well formed and numbered in turn from 0, with its checksum.
void ExpectPagesInTurn(const QList<QByteArray> &pages)
{
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QByteArray &page = pages[i];
        EXPECT_EQ(qFromLittleEndian<quint32>(page.constData() + 18), quint32(i)) << "page " << i;
        const qint64 headerSize = 27 + uchar(page[26]);
        EXPECT_EQ(OggPageChecksum(page.left(headerSize), page.mid(headerSize)),
                  qFromLittleEndian<quint32>(page.constData() + 22))
            << "page " << i;
    }
}

TEST_F(OggHeaderRewrite, HeaderPagesGrowShrinkOrKeepTheirNumberAndTheAudioStays)
{
    struct Step
    {
        const char *what;
        QList<VorbisFieldEdit> edits;
        int headerPages; // after the step
    };
    struct Case
    {
        const char *fixture;
        QList<Step> steps;
    } cases[] = {
        {"plain",
         {{"grows from one page to five",
           {{"LYRICS", Text(150000, QStringLiteral("Строка песни \U0001F3B5\n"))}},
           5},
          {"keeps five pages", {{"TITLE", QStringLiteral("Другое название")}}, 5},
          {"shrinks back to one", {{"LYRICS", QString()}}, 1}}},
        {"cover",
         {{"many small pages become two", {{"TITLE", QStringLiteral("New")}}, 2},
          {"keeps two pages",
           {{"ALBUM", QStringLiteral("Other")}, {"GENRE", QStringLiteral("Rock")}},
           2},
          {"the cover removed: one page", {{"METADATA_BLOCK_PICTURE", QString()}}, 1},
          {"grows again", {{"COMMENT", Text(200000, QStringLiteral("c"))}}, 4}}},
    };
    for (const Case &c : cases) {
        const QString path = Fixture(QStringLiteral("%1.ogg").arg(QLatin1String(c.fixture)),
                                     c.fixture);
        const QByteArray audio = audiotest::DecodedSamples(path);
        ASSERT_FALSE(audio.isEmpty());
        const QList<QByteArray> audioPages = oggtest::AudioPagesBlanked(
            oggtest::PagesOf(tagtest::ReadAll(path)));
        Fields fields = oggtest::MutagenFields(path);
        TOggVorbis before;
        ASSERT_TRUE(before.LoadTag(path));
        EXPECT_EQ(before.Title(), QStringLiteral("Title")) << c.fixture;

        for (const Step &s : c.steps) {
            SCOPED_TRACE(std::string(c.fixture) + ": " + s.what);
            const QList<QByteArray> oldPages = oggtest::PagesOf(tagtest::ReadAll(path));
            const int oldHeaderPages = oggtest::HeaderPageCount(oldPages);
            TOggVorbis ogg;
            ASSERT_TRUE(ogg.LoadTag(path));
            SpliceRecorder recorder;
            {
                const JournalScope scope(&recorder);
                ASSERT_TRUE(ogg.StoreEdits(path, s.edits)) << TakeTagWriteFailure().toStdString();
            }
            oggtest::ExpectValidOgg(path);
            fields = Edited(fields, s.edits);
            EXPECT_EQ(oggtest::MutagenFields(path), fields);
            EXPECT_EQ(audiotest::DecodedSamples(path), audio);

            const QList<QByteArray> pages = oggtest::PagesOf(tagtest::ReadAll(path));
            const int headerPages = oggtest::HeaderPageCount(pages);
            EXPECT_EQ(headerPages, s.headerPages);
            EXPECT_EQ(oggtest::AudioPagesBlanked(pages), audioPages);
            ExpectPagesInTurn(pages);

            // The run's journal holds the header pages' change and, when
            // their number changed, 8 bytes a later page; else the later
            // pages are as they were.
            ASSERT_FALSE(recorder.m_splices.empty());
            if (headerPages == oldHeaderPages) {
                EXPECT_EQ(recorder.m_splices.size(), 1u);
                EXPECT_EQ(pages.mid(headerPages + 1), oldPages.mid(oldHeaderPages + 1));
            } else {
                EXPECT_EQ(recorder.m_splices.size(), 1u + audioPages.size());
                for (size_t i = 1; i < recorder.m_splices.size(); ++i) {
                    EXPECT_EQ(recorder.m_splices[i].oldBytes.size(), 8);
                    EXPECT_EQ(recorder.m_splices[i].newBytes.size(), 8);
                }
            }

            TOggVorbis again;
            ASSERT_TRUE(again.LoadTag(path));
            EXPECT_EQ(again.Vendor(), before.Vendor());
            EXPECT_EQ(again.Samples(), before.Samples());
        }
    }
}

// The full update's write (StoreTag) and an ID3v2 tag in front of the stream
// take the same way over several pages.
TEST_F(OggHeaderRewrite, StoreTagGrowsTheHeaderBehindAnId3v2Tag)
{
    const QString plain = Fixture(QStringLiteral("plain.ogg"), "plain");
    QByteArray id3("ID3\x03\x00\x00\x00\x00\x00\x14", 10);
    id3 += QByteArray(20, '\0');
    const QString path = Path(QStringLiteral("id3.ogg"));
    tagtest::WriteAll(path, id3 + tagtest::ReadAll(plain));
    const QString stripped = Path(QStringLiteral("stripped.ogg"));
    for (int size : {100000, 10}) {
        TOggVorbis ogg;
        ASSERT_TRUE(ogg.LoadTag(path));
        EXPECT_EQ(ogg.Title(), QStringLiteral("Title"));
        ogg.SetComment(Text(size, QStringLiteral("k")));
        ASSERT_TRUE(ogg.StoreTag(path)) << TakeTagWriteFailure().toStdString();
        const QByteArray after = tagtest::ReadAll(path);
        EXPECT_TRUE(after.startsWith(id3));
        tagtest::WriteAll(stripped, after.mid(id3.size()));
        oggtest::ExpectValidOgg(stripped);
        EXPECT_EQ(oggtest::HeaderPageCount(oggtest::PagesOf(after, id3.size())),
                  size > 65000 ? 2 : 1);
        EXPECT_EQ(oggtest::MutagenFields(stripped),
                  (Fields {{QStringLiteral("TITLE"), QStringLiteral("Title")},
                           {QStringLiteral("ARTIST"), QStringLiteral("Two")},
                           {QStringLiteral("ALBUM"), QStringLiteral("Album")},
                           {QStringLiteral("COMMENT"), Text(size, QStringLiteral("k"))}}));
        EXPECT_EQ(audiotest::DecodedSamples(stripped), audiotest::DecodedSamples(plain));
    }
}

TEST_F(OggHeaderRewrite, RefusesWithAReasonAndLeavesTheFileAlone)
{
    enum Writes { kSameCount = 1, kGrowing = 2, kBoth = 3 };
    struct Case
    {
        const char *what;
        std::function<QString()> make;
        QString reason;
        int writes;
        QString title; // LoadTag still reads it, when not empty
    } cases[] = {
        {"two streams muxed by ffmpeg",
         [&] {
             const QString a = Fixture(QStringLiteral("a.ogg"), "plain");
             const QString b = Fixture(QStringLiteral("b.ogg"), "plain", kOtherSerial);
             const QString path = Path(QStringLiteral("muxed.ogg"));
             EXPECT_EQ(audiotest::Run(QStringLiteral("ffmpeg"),
                                      {QStringLiteral("-v"), QStringLiteral("error"),
                                       QStringLiteral("-i"), a, QStringLiteral("-i"), b,
                                       QStringLiteral("-map"), QStringLiteral("0"),
                                       QStringLiteral("-map"), QStringLiteral("1"),
                                       QStringLiteral("-c"), QStringLiteral("copy"), path}),
                       0);
             return path;
         },
         QStringLiteral("multiplexed Ogg stream"), kBoth, QStringLiteral("Title")},
        {"another stream's page among the header pages",
         [&] { return Repaged(QStringLiteral("foreign.ogg"), "cover", "foreign"); },
         QStringLiteral("multiplexed Ogg stream"), kBoth, QStringLiteral("Title")},
        {"two files one after the other",
         [&] { return Written(QStringLiteral("chained.ogg"), Plain() + Plain()); },
         QStringLiteral("chained Ogg stream"), kBoth, QStringLiteral("Title")},
        {"a second stream of its own serial number behind bytes that are no page",
         [&] {
             return Written(QStringLiteral("chained.ogg"),
                            Plain() + QByteArray(100, 'j') + Plain(kOtherSerial));
         },
         QStringLiteral("chained Ogg stream"), kBoth, QStringLiteral("Title")},
        {"pages hidden behind damage would keep their old numbers",
         [&] {
             const QByteArray bytes = Plain();
             const QList<QByteArray> pages = oggtest::PagesOf(bytes);
             const qint64 cut = pages[0].size() + pages[1].size() + pages[2].size();
             return Written(QStringLiteral("damaged.ogg"),
                            bytes.left(cut) + "junk" + bytes.mid(cut));
         },
         QStringLiteral("damaged Ogg stream: no page at byte"), kGrowing, QStringLiteral("Title")},
        {"audio on the setup header's page",
         [&] { return Repaged(QStringLiteral("merged.ogg"), "plain", "merge"); },
         QStringLiteral("unsupported Ogg Vorbis layout"), kBoth, QStringLiteral("Title")},
        {"a header page whose checksum is wrong",
         [&] {
             QByteArray bytes = Plain();
             bytes[bytes.indexOf("TITLE=Title") + 6] = 't';
             return Written(QStringLiteral("crc.ogg"), bytes);
         },
         QStringLiteral("damaged Ogg stream: wrong checksum"), kBoth, QStringLiteral("title")},
        {"a read-only file",
         [&] {
             const QString path = Fixture(QStringLiteral("ro.ogg"), "plain");
             QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
             return path;
         },
         QStringLiteral("read-only"), kBoth, QStringLiteral("Title")},
        {"no Ogg Vorbis file",
         [&] {
             const QString path = Path(QStringLiteral("junk.ogg"));
             tagtest::WriteAll(path, QByteArray("OggS") + QByteArray(200, 'x'));
             return path;
         },
         QStringLiteral("not an Ogg Vorbis file"), kBoth, QString()},
    };
    const QList<VorbisFieldEdit> sameCount {{"TITLE", QStringLiteral("T")}};
    const QList<VorbisFieldEdit> growing {{"LYRICS", Text(100000, QStringLiteral("l"))}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.make();
        const QByteArray before = tagtest::ReadAll(path);
        TOggVorbis ogg;
        EXPECT_EQ(ogg.LoadTag(path), !c.title.isEmpty());
        EXPECT_EQ(ogg.Title(), c.title);
        for (const QList<VorbisFieldEdit> *edits : {&sameCount, &growing}) {
            if (!(c.writes & (edits == &sameCount ? kSameCount : kGrowing)))
                continue;
            TakeTagWriteFailure();
            EXPECT_FALSE(ogg.StoreEdits(path, *edits));
            const QString reason = TakeTagWriteFailure();
            EXPECT_TRUE(reason.contains(c.reason)) << reason.toStdString();
            EXPECT_EQ(tagtest::ReadAll(path), before);
        }
        ogg.SetComment(growing.front().value);
        EXPECT_FALSE(ogg.StoreTag(path));
        EXPECT_TRUE(TakeTagWriteFailure().contains(c.reason));
        EXPECT_EQ(tagtest::ReadAll(path), before);
        QFile::remove(path);
    }
}

} // namespace
