// The Tagger's writers on files made at test time, read back by mutagen.

#include "AudioFixtures.h"
#include "TagTestSupport.h"

#include "core/SettingsModel.h"
#include "tags/TAPETag.h"
#include "tags/TID3v1.h"
#include "tags/TOggVorbis.h"
#include "tags/TagWriters.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tagtest;
using cq::TaggerFields;
using cq::TaggerWriteMode;
using cq::TaggerWriteOptions;

// Declared inside Qt's namespace so that argument-dependent lookup lets gtest find this printer
// for QString arguments; a failed EXPECT_EQ then shows the text itself instead of the object's raw
// bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << s.toStdString();
}
QT_END_NAMESPACE

namespace {

// Puts a starting tag into a file with mutagen: artist and album, no title,
// track 7, a picture and a field of the user's own that no writer knows.
const char *kSeedScript = R"PY(
import sys, base64
from mutagen.flac import Picture
p, kind = sys.argv[1], sys.argv[2]
png = b'\x89PNG\r\n\x1a\n' + bytes(range(200))
if kind == 'mp3':
    from mutagen.id3 import ID3, TPE1, TALB, TRCK, APIC, TXXX, TCOM
    t = ID3()
    t.add(TCOM(encoding=1, text='Kept'))
    t.add(TPE1(encoding=1, text='Old Artist'))
    t.add(TALB(encoding=1, text='Old Album'))
    t.add(TRCK(encoding=1, text='7'))
    t.add(APIC(encoding=0, mime='image/png', type=3, desc='', data=png))
    t.add(TXXX(encoding=1, desc='MYFIELD', text='mine'))
    t.save(p, v1=2)
elif kind == 'ape':
    from mutagen.apev2 import APEv2, APEValue, BINARY
    t = APEv2()
    t['Artist'] = 'Old Artist'
    t['Album'] = 'Old Album'
    t['Track'] = '7'
    t['MyItem'] = 'mine'
    t['Conductor'] = 'Kept'
    t['Cover Art (Front)'] = APEValue(b'cover.png\x00' + png, BINARY)
    t.save(p)
else:
    import mutagen
    f = mutagen.File(p)
    f['ARTIST'] = 'Old Artist'
    f['ALBUM'] = 'Old Album'
    f['TRACKNUMBER'] = '7'
    f['MYFIELD'] = 'mine'
    f['PERFORMER'] = 'Kept'
    pic = Picture(); pic.type = 3; pic.mime = 'image/png'; pic.data = png
    if kind == 'flac':
        f.add_picture(pic)
    else:
        f['METADATA_BLOCK_PICTURE'] = base64.b64encode(pic.write()).decode()
    f.save()
)PY";

// Prints the tag as "key=value" lines (keys upper-cased) and "picture=N"
// with the size of the cover art found.
const char *kDumpScript = R"PY(
import sys, base64
p, kind = sys.argv[1], sys.argv[2]
out = []
if kind == 'mp3':
    from mutagen.id3 import ID3
    t = ID3(p, load_v1=False)
    names = {'TPE1':'ARTIST','TALB':'ALBUM','TIT2':'TITLE','TRCK':'TRACK','TCON':'GENRE'}
    for f in t.values():
        if f.FrameID in names: out.append((names[f.FrameID], str(f)))
        elif f.FrameID in ('TDRC', 'TYER'): out.append(('YEAR', str(f)))
        elif f.FrameID == 'COMM': out.append(('COMMENT', str(f)))
        elif f.FrameID == 'WXXX': out.append(('URL', f.url))
        elif f.FrameID == 'TXXX': out.append((f.desc.upper(), str(f)))
        elif f.FrameID == 'TCOM': out.append(('KEPT', str(f)))
        elif f.FrameID == 'APIC': out.append(('PICTURE', str(len(f.data))))
elif kind == 'ape':
    from mutagen.apev2 import APEv2
    t = APEv2(p)
    for k in t.keys():
        v = t[k]
        if k.lower().startswith('cover art'): out.append(('PICTURE', str(len(v.value) - 10)))
        elif k.lower() == 'conductor': out.append(('KEPT', str(v)))
        else: out.append((k.upper(), str(v)))
else:
    import mutagen
    from mutagen.flac import Picture
    f = mutagen.File(p)
    for k, v in f.tags:
        if k.upper() == 'METADATA_BLOCK_PICTURE':
            out.append(('PICTURE', str(len(Picture(base64.b64decode(v)).data))))
        elif k.upper() == 'PERFORMER': out.append(('KEPT', v))
        else: out.append((k.upper(), v))
    for pic in getattr(f, 'pictures', []): out.append(('PICTURE', str(len(pic.data))))
for k, v in out: print(k + '=' + v)
)PY";

// Runs kDumpScript on the file and turns its "KEY=value" lines into a map. A line with no '=' or
// with '=' first is dropped, and a value keeps every '=' after the first, so a URL query survives.
// A key printed twice keeps only its last value, because QMap::insert replaces.
QMap<QString, QString> DumpTags(const QString &path, const QString &kind)
{
    QMap<QString, QString> values;
    // Python comes from the test support header and returns the script's standard output; path and
    // kind become sys.argv[1] and sys.argv[2].
    const QString out = Python(QLatin1String(kDumpScript), {path, kind});
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    return values;
}

// Picks the script branch for an extension. ".mp3" gives "mp3", and ".flac" and ".ogg" give the
// extension without its dot. Every other extension (".ape", ".wv", ".mpc") gives "ape", so those
// files are seeded and dumped as APEv2.
QString KindOf(const QString &ext)
{
    if (ext == QLatin1String(".mp3"))
        return QStringLiteral("mp3");
    if (ext == QLatin1String(".flac") || ext == QLatin1String(".ogg"))
        return ext.mid(1);
    return QStringLiteral("ape");
}

// The cells the writers receive. The first cell is empty, so no mode has an artist to write. The
// Cyrillic album and title check that non-ASCII text survives each format, and "3" differs from
// the seeded track 7 so that Full and FillEmpty can be told apart.
const TaggerFields kRow {QString(),
                         QStringLiteral("Альбом №1"),
                         QStringLiteral("1999"),
                         QStringLiteral("Новая песня"),
                         QStringLiteral("3"),
                         QStringLiteral("Rock")};

// The comment and link the tests expect back; every other option keeps the value a
// default-constructed TaggerWriteOptions has.
TaggerWriteOptions Options()
{
    TaggerWriteOptions o;
    o.commentText = QStringLiteral("Проверено");
    o.urlText = QStringLiteral("http://example.org/x");
    return o;
}

// One parameter of the round-trip suite. ext keeps its leading dot, and RoundTripName skips it.
struct RoundTrip
{
    const char *ext;
    TaggerWriteMode mode;
};

// A fresh fixture is made for each parameter, so every case writes into its own temporary
// directory, which QTemporaryDir removes afterwards.
class TaggerRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
protected:
    QTemporaryDir m_dir;
};

// The bytes before the tag of a file whose audio we made up ourselves.
QByteArray FakeAudio()
{
    // Called again for the comparisons below, so it relies on AudioBytes giving the same 6000
    // bytes on every call.
    return AudioBytes(6000);
}

TEST_P(TaggerRoundTrip, WritesTheModesFieldsAndKeepsAudioCoverAndOtherFields)
{
    const RoundTrip c = GetParam();
    const QString ext = QLatin1String(c.ext);
    const QString kind = KindOf(ext);
    const QString path = m_dir.filePath(QStringLiteral("t") + ext);
    // Only .ape and .mpc get made-up bytes instead of audio from audiotest::MakeAudio. For them
    // the audio check below compares raw leading bytes instead of decoded samples.
    const bool realAudio = ext != QLatin1String(".ape") && ext != QLatin1String(".mpc");
    if (realAudio)
        audiotest::MakeAudio(path, ext);
    else
        WriteAll(path, FakeAudio());
    // The seed runs before audioBefore is taken, so only the writer's effect on the audio is
    // measured.
    Python(QLatin1String(kSeedScript), {path, kind});
    const QByteArray audioBefore = realAudio ? audiotest::DecodedSamples(path) : FakeAudio();
    ASSERT_FALSE(audioBefore.isEmpty());

    const TaggerWriteOptions options = Options();
    ASSERT_TRUE(cq::WriteAudioTags(c.mode, path, kRow, options));

    // Read back with mutagen, so the result does not depend on the project's own tag readers.
    const auto tags = DumpTags(path, kind);
    // The artist cell is empty, so every mode keeps the old artist; the track
    // field is named differently per format.
    EXPECT_EQ(tags.value(QStringLiteral("ARTIST")), QStringLiteral("Old Artist"));
    // The dump names the track field after the format. mp3 maps TRCK to TRACK, APE upper-cases its
    // "Track" item to TRACK, and Vorbis comments keep TRACKNUMBER.
    const QString trackKey = kind == QLatin1String("mp3") ? QStringLiteral("TRACK")
        : kind == QLatin1String("ape")                    ? QStringLiteral("TRACK")
                                                          : QStringLiteral("TRACKNUMBER");
    switch (c.mode) {
    // Full writes every non-empty cell over the old values. The track is checked by its first
    // character, so a stored form such as "3/12" also passes.
    case TaggerWriteMode::Full:
        EXPECT_EQ(tags.value(QStringLiteral("ALBUM")), kRow.album);
        EXPECT_EQ(tags.value(QStringLiteral("TITLE")), kRow.title);
        EXPECT_EQ(tags.value(QStringLiteral("GENRE")), kRow.genre);
        EXPECT_TRUE(tags.value(trackKey).startsWith(QLatin1Char('3')))
            << tags.value(trackKey).toStdString();
        break;
    // FillEmpty only fills the fields the seed left out. Title and genre were never seeded and get
    // the row's values, while the album and track 7 stay.
    case TaggerWriteMode::FillEmpty:
        EXPECT_EQ(tags.value(QStringLiteral("ALBUM")), QStringLiteral("Old Album"));
        EXPECT_EQ(tags.value(QStringLiteral("TITLE")), kRow.title);
        EXPECT_EQ(tags.value(QStringLiteral("GENRE")), kRow.genre);
        EXPECT_TRUE(tags.value(trackKey).startsWith(QLatin1Char('7')))
            << tags.value(trackKey).toStdString();
        break;
    // CommentAndUrl writes no row field: the title must be absent or empty, and the album and the
    // track keep their seeded values.
    case TaggerWriteMode::CommentAndUrl:
        EXPECT_EQ(tags.value(QStringLiteral("ALBUM")), QStringLiteral("Old Album"));
        EXPECT_FALSE(tags.contains(QStringLiteral("TITLE"))
                     && !tags.value(QStringLiteral("TITLE")).isEmpty());
        EXPECT_TRUE(tags.value(trackKey).startsWith(QLatin1Char('7')))
            << tags.value(trackKey).toStdString();
        break;
    }
    EXPECT_EQ(tags.value(QStringLiteral("COMMENT")), options.commentText);
    if (ext != QLatin1String(".ogg")) { // Ogg files take no URL
        EXPECT_EQ(tags.value(QStringLiteral("URL")), options.urlText);
    }
    // 208 is the seeded PNG: its 8-byte signature plus the 200 bytes of range(200). For APE the
    // dump subtracts the 10 bytes of "cover.png" and its NUL, which come before the image in the
    // binary item.
    EXPECT_EQ(tags.value(QStringLiteral("PICTURE")), QStringLiteral("208"));
    // A field of the format that the mode does not write (composer,
    // conductor, performer).
    EXPECT_EQ(tags.value(QStringLiteral("KEPT")), QStringLiteral("Kept"));
    // The user's own field. The seed names it "MyItem" in APE and "MYFIELD" elsewhere, and the
    // dump upper-cases both keys and TXXX descriptions.
    EXPECT_EQ(tags.value(kind == QLatin1String("ape") ? QStringLiteral("MYITEM")
                                                      : QStringLiteral("MYFIELD")),
              QStringLiteral("mine"));

    // For made-up audio the first 6000 bytes must be untouched, which holds only if the tag bytes
    // sit after them. Real files are compared by decoded samples, which do not depend on where the
    // tag bytes lie.
    const QByteArray audioAfter = realAudio ? audiotest::DecodedSamples(path)
                                            : ReadAll(path).left(FakeAudio().size());
    EXPECT_TRUE(audioAfter == audioBefore) << "the audio changed";
    // Each format's own tool must accept the file after the write; a nonzero exit fails the case.
    if (ext == QLatin1String(".flac")) {
        EXPECT_EQ(
            RunTool(QStringLiteral("flac"), {QStringLiteral("-t"), QStringLiteral("-s"), path}), 0);
    }
    if (ext == QLatin1String(".ogg")) {
        EXPECT_EQ(RunTool(QStringLiteral("ogginfo"), {path}), 0);
    }
    if (ext == QLatin1String(".wv")) {
        EXPECT_EQ(
            RunTool(QStringLiteral("wvunpack"), {QStringLiteral("-q"), QStringLiteral("-v"), path}),
            0);
    }
}

// Pairs every extension with every mode: 6 extensions times 3 modes give 18 cases.
std::vector<RoundTrip> AllRoundTrips()
{
    std::vector<RoundTrip> all;
    for (const char *ext : {".mp3", ".ogg", ".flac", ".ape", ".wv", ".mpc"})
        for (TaggerWriteMode mode :
             {TaggerWriteMode::Full, TaggerWriteMode::FillEmpty, TaggerWriteMode::CommentAndUrl})
            all.push_back({ext, mode});
    return all;
}

// Builds the case name from the extension without its dot and the mode's name. The array is
// indexed by the mode's integer value, so its order must match the values of TaggerWriteMode. For
// example, ".wv" with a mode of value 1 gives "wv_FillEmpty". gtest needs each name to be unique.
std::string RoundTripName(const ::testing::TestParamInfo<RoundTrip> &info)
{
    static const char *modes[] = {"Full", "FillEmpty", "CommentAndUrl"};
    return std::string(info.param.ext + 1) + "_" + modes[int(info.param.mode)];
}

// Runs the round-trip test once for each pair from AllRoundTrips, naming each run with
// RoundTripName.
INSTANTIATE_TEST_SUITE_P(EveryTypeAndMode, TaggerRoundTrip, ::testing::ValuesIn(AllRoundTrips()),
                         RoundTripName);

// Gives a file a link of its user's own: an ID3v2 WXXX without a
// description, a FLAC URL comment, APE Link and URL items.
const char *kOwnLinkScript = R"PY(
import sys
p, kind = sys.argv[1], sys.argv[2]
own = 'http://example.org/own'
if kind == 'mp3':
    from mutagen.id3 import ID3, WXXX
    t = ID3()
    t.add(WXXX(encoding=0, desc='', url=own))
    t.save(p)
elif kind == 'ape':
    from mutagen.apev2 import APEv2
    t = APEv2()
    t['Link'] = own
    t['URL'] = own
    t.save(p)
else:
    import mutagen
    f = mutagen.File(p)
    f['URL'] = own
    f.save()
)PY";

// The settings' defaults name no link: a full update writes none into a
// file of any format that takes one, and leaves a file's own link alone.
TEST(TaggerDefaults, FullUpdateWritesNoLinkAndKeepsTheFilesOwn)
{
    // A default-constructed model supplies the settings' defaults, which are copied field by field
    // into the options the writer gets.
    const cq::SettingsModel defaults;
    TaggerWriteOptions options;
    options.commentText = defaults.CommentText;
    options.urlText = defaults.URLText;
    options.writeComment = defaults.WriteComment;
    options.writeURL = defaults.WriteURL;
    QTemporaryDir dir;
    // .ape gets made-up bytes because MakeAudio is not used for it; .ogg is not in this list.
    for (const char *ext : {".mp3", ".flac", ".wv", ".ape"}) {
        // Each format is tried on two separate files, "fresh" and "own", so the file with a seeded
        // link never affects the one without.
        for (const bool own : {false, true}) {
            // Adds the format and the case to every failure message raised in this iteration.
            SCOPED_TRACE(std::string(ext) + (own ? " with its own link" : " without a link"));
            const QString name = own ? QStringLiteral("own") : QStringLiteral("fresh");
            const QString path = dir.filePath(name + QLatin1String(ext));
            if (QLatin1String(ext) == QLatin1String(".ape"))
                WriteAll(path, FakeAudio());
            else
                audiotest::MakeAudio(path, QLatin1String(ext));
            const QString kind = KindOf(QLatin1String(ext));
            // Only the "own" file gets the link script; the other reaches the writer with no tag
            // at all.
            if (own)
                Python(QLatin1String(kOwnLinkScript), {path, kind});
            ASSERT_TRUE(cq::WriteAudioTags(TaggerWriteMode::Full, path, kRow, options));

            const auto tags = DumpTags(path, kind);
            EXPECT_EQ(tags.value(QStringLiteral("COMMENT")), defaults.CommentText);
            EXPECT_EQ(tags.value(QStringLiteral("TITLE")), kRow.title);
            // URL and LINK are checked in every format. A seeded link must come back under URL
            // everywhere, since the dump prints an mp3's WXXX as URL. It must come back under LINK
            // only in APE, where the seed wrote a Link item. In every other case the key must be
            // absent, not merely empty.
            for (const QString &key : {QStringLiteral("URL"), QStringLiteral("LINK")}) {
                if (own && (key == QLatin1String("URL") || kind == QLatin1String("ape")))
                    EXPECT_EQ(tags.value(key), QStringLiteral("http://example.org/own"))
                        << qPrintable(key);
                else
                    EXPECT_FALSE(tags.contains(key))
                        << qPrintable(key) << " = " << qPrintable(tags.value(key));
            }
        }
    }
}

// ---------------------------------------------------------------- APE item lists

class TaggerApe : public ::testing::Test
{
protected:
    // Makes a new made-up APE file (a1.ape, a2.ape and so on, counted by m_files) and stores the
    // pairs as name/value items in their given order. The loop bound drops an odd last element,
    // and an empty list leaves the file with no tag.
    QString Seeded(const QStringList &pairs)
    {
        const QString path = m_dir.filePath(QStringLiteral("a%1.ape").arg(++m_files));
        WriteAll(path, FakeAudio());
        cq::TAPETag tag;
        for (int i = 0; i + 1 < pairs.size(); i += 2)
            tag.AppendItem(pairs[i].toUtf8(), pairs[i + 1].toUtf8());
        // Without items nothing is stored, so a test can start from a file that has no APE tag.
        if (!pairs.isEmpty()) {
            EXPECT_TRUE(tag.StoreTag(path));
        }
        return path;
    }
    // Lists the file's items as "name=value" in stored order, keeping each name's case, so tests
    // can compare both names and placement. A file without a tag fails the EXPECT_TRUE.
    static QStringList Items(const QString &path)
    {
        cq::TAPETag tag;
        EXPECT_TRUE(tag.LoadTag(path));
        QStringList out;
        for (const cq::TAPEItem &item : tag.Items())
            out << QString::fromUtf8(item.name) + QLatin1Char('=') + QString::fromUtf8(item.stored);
        return out;
    }
    QTemporaryDir m_dir;
    // Numbers the files Seeded makes within one test, so no two calls share a path.
    int m_files = 0;
};

TEST_F(TaggerApe, FullUpdateKeepsWhatNothingSuppliedAndEveryItemInItsPlace)
{
    // The seeded names are cased in three ways (ARTIST, Track, Label), so the expected list shows
    // the writer keeps each item's own name.
    const QString path = Seeded({QStringLiteral("ARTIST"), QStringLiteral("Old"),
                                 QStringLiteral("Track"), QStringLiteral("5"),
                                 QStringLiteral("Label"), QStringLiteral("Mine")});
    // Artist and number are emptied so that these two cells supply nothing.
    TaggerFields row = kRow;
    row.artist.clear();
    row.number.clear();
    ASSERT_TRUE(cq::WriteTagsFull(path, row, Options()));
    // Empty cells supplied nothing: the artist and the track stay, under
    // their own names and in their places; the fields set follow.
    EXPECT_EQ(Items(path),
              (QStringList {"ARTIST=Old", "Track=5", "Label=Mine", "Album=Альбом №1", "Year=1999",
                            "Genre=Rock", "Title=Новая песня", "Comment=Проверено",
                            "Link=http://example.org/x", "URL=http://example.org/x"}));

    // A "0" number names no track: the old one stays, a file without a tag
    // gets none.
    row.number = QStringLiteral("0");
    // A file with no tag, to see what a "0" number adds when there is no old track.
    const QString fresh = Seeded({});
    ASSERT_TRUE(cq::WriteTagsFull(fresh, row, Options()));
    EXPECT_TRUE(Items(fresh).filter(QRegularExpression(QStringLiteral("^Track="))).isEmpty());
    // The same "0" on the seeded file must leave its Track=5 item in place.
    ASSERT_TRUE(cq::WriteTagsFull(path, row, Options()));
    EXPECT_TRUE(Items(path).contains(QStringLiteral("Track=5")));

    // A cell the user emptied clears its field; another new value replaces.
    row.cleared = cq::kClearedArtist;
    // "07" must be stored exactly as given, not turned into 7.
    row.number = QStringLiteral("07");
    ASSERT_TRUE(cq::WriteTagsFull(path, row, Options()));
    const QStringList items = Items(path);
    // The match ignores case, so neither the seeded ARTIST nor an Artist item may remain.
    EXPECT_TRUE(items
                    .filter(QRegularExpression(QStringLiteral("^ARTIST="),
                                               QRegularExpression::CaseInsensitiveOption))
                    .isEmpty());
    EXPECT_TRUE(items.contains(QStringLiteral("Track=07")));
}

TEST_F(TaggerApe, FillEmptyWritesOneTitleAndKeepsExtendedItems)
{
    // Title and Composer are seeded with empty values. FillEmpty must fill the empty title in
    // place. Nothing in the row fills Composer, so its empty item must stay.
    const QString path = Seeded({QStringLiteral("Artist"), QStringLiteral("Old"),
                                 QStringLiteral("Title"), QString(), QStringLiteral("Conductor"),
                                 QStringLiteral("Karajan"), QStringLiteral("Composer"), QString()});
    TaggerWriteOptions o = Options();
    // With writeURL off, no Link or URL item may appear, not even an empty one.
    o.writeURL = false;
    ASSERT_TRUE(cq::WriteTagsFillEmpty(path, kRow, o));
    const QStringList items = Items(path);
    EXPECT_EQ(items.filter(QRegularExpression(QStringLiteral("^Title="))),
              QStringList {QStringLiteral("Title=Новая песня")});
    // The filled title takes the empty one's place; the other items stay in
    // theirs, and no empty Link or URL item appears.
    EXPECT_EQ(items,
              (QStringList {"Artist=Old", "Title=Новая песня", "Conductor=Karajan",
                            "Composer=", "Album=Альбом №1", "Year=1999", "Genre=Rock", "Track=3",
                            "Comment=Проверено"}));
}

TEST_F(TaggerApe, FillEmptyWithoutTagWritesOnlyFilledFields)
{
    const QString path = Seeded({});
    // A default TaggerFields with only the title set; every other cell is empty and must add
    // nothing.
    TaggerFields row;
    row.title = QStringLiteral("T");
    TaggerWriteOptions o = Options();
    // With the comment off, the expected items are the title and the two link items, in that
    // order.
    o.writeComment = false;
    ASSERT_TRUE(cq::WriteTagsFillEmpty(path, row, o));
    EXPECT_EQ(Items(path),
              (QStringList {"Title=T", "Link=http://example.org/x", "URL=http://example.org/x"}));
}

TEST_F(TaggerApe, CommentOnlyKeepsEveryValueAndALongOneWhole)
{
    // 600 'x' plus "end" gives a 603-character value; the trailing "end" shows it was not cut.
    const QString longLyrics = QString(600, QLatin1Char('x')) + QStringLiteral("end");
    const QString path = Seeded(
        {QStringLiteral("Lyrics"), longLyrics, QStringLiteral("Title"), QStringLiteral("T")});
    ASSERT_TRUE(cq::WriteCommentAndUrl(path, Options()));
    const QStringList items = Items(path);
    EXPECT_EQ(items,
              (QStringList {QStringLiteral("Lyrics=") + longLyrics, "Title=T", "Comment=Проверено",
                            "Link=http://example.org/x", "URL=http://example.org/x"}));

    const QString fresh = Seeded({});
    TaggerWriteOptions o = Options();
    // With this URL, which ends in "/", the expected tag holds only a Link item and no URL item,
    // unlike the first write above.
    o.urlText = QStringLiteral("http://example.org/y/");
    ASSERT_TRUE(cq::WriteCommentAndUrl(fresh, o));
    EXPECT_EQ(Items(fresh), (QStringList {"Comment=Проверено", "Link=http://example.org/y/"}));
}

// ---------------------------------------------------------------- MP3 ID3v1

QByteArray Id3v1Of(const QString &path)
{
    // Returns the ID3v1 block: the last 128 bytes when they begin with "TAG", otherwise an empty
    // array, which the tests read as no ID3v1.
    const QByteArray bytes = ReadAll(path);
    return bytes.right(128).startsWith("TAG") ? bytes.right(128) : QByteArray();
}

TEST(TaggerMp3, ID3v1IsCreatedByFillAndCommentModesButNotByFullUpdate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.mp3"));
    for (TaggerWriteMode mode :
         {TaggerWriteMode::Full, TaggerWriteMode::CommentAndUrl, TaggerWriteMode::FillEmpty}) {
        // MakeMp3 recreates the file, and the file is removed at the end of each pass, so each
        // mode starts from an mp3 without ID3v1.
        MakeMp3(path);
        ASSERT_TRUE(Id3v1Of(path).isEmpty());
        TaggerWriteOptions o = Options();
        o.commentText = QStringLiteral("only comment");
        ASSERT_TRUE(cq::WriteAudioTags(mode, path, kRow, o));
        const QByteArray v1 = Id3v1Of(path);
        switch (mode) {
        case TaggerWriteMode::Full: EXPECT_TRUE(v1.isEmpty()); break;
        case TaggerWriteMode::CommentAndUrl:
            ASSERT_FALSE(v1.isEmpty());
            // In the ID3v1 layout, the 3-byte "TAG" is followed by title, artist and album of 30
            // bytes each and a 4-byte year. These 94 bytes must all be zero when only the comment
            // is written.
            EXPECT_EQ(v1.mid(3, 30 + 30 + 30 + 4), QByteArray(94, '\0'));
            // The comment starts at 3 + 94 = 97 and has 28 bytes, because byte 126 holds the track
            // number.
            EXPECT_TRUE(v1.mid(97, 28).startsWith("only comment"));
            break;
        case TaggerWriteMode::FillEmpty:
            ASSERT_FALSE(v1.isEmpty());
            EXPECT_TRUE(v1.mid(63, 30).startsWith("\xc0\xeb\xfc\xe1\xee\xec")); // 1251 "Альбом"
            // Byte 126 holds the track taken from the row's "3".
            EXPECT_EQ(int(uchar(v1.at(126))), 3);
            break;
        }
        QFile::remove(path);
    }
}

TEST(TaggerMp3, FullUpdateRewritesAnExistingID3v1AndKeepsItsTrackForZero)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.mp3"));
    MakeMp3(path);
    // The seed's save with v1=2 also writes an ID3v1 block holding the old artist and track 7.
    Python(QLatin1String(kSeedScript), {path, QStringLiteral("mp3")});
    TaggerFields row = kRow;
    // A "0" number names no track, so both tags must keep 7.
    row.number = QStringLiteral("0");
    ASSERT_TRUE(cq::WriteTagsFull(path, row, Options()));
    const QByteArray v1 = Id3v1Of(path);
    ASSERT_FALSE(v1.isEmpty());
    // The artist field starts at 3 + 30 = 33. The row's artist is empty, so the rewritten block
    // must still hold the old one.
    EXPECT_TRUE(v1.mid(33, 30).startsWith("Old Artist"));
    EXPECT_EQ(int(uchar(v1.at(126))), 7);
    EXPECT_EQ(DumpTags(path, QStringLiteral("mp3")).value(QStringLiteral("TRACK")),
              QStringLiteral("7"));
}

TEST(TaggerMp3, FullUpdateKeepsTheLyricsOfALyrics3Block)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.mp3"));
    MakeMp3(path);
    // The seed is written with the project's own TID3v1 class, which stores the lyrics in a
    // Lyrics3 block next to the ID3v1 title.
    cq::TID3v1 seed;
    seed.SetTitle(QStringLiteral("Old"));
    seed.SetLyrics(QStringLiteral("la la la"));
    ASSERT_TRUE(seed.StoreTag(path));
    ASSERT_TRUE(cq::WriteTagsFull(path, kRow, Options()));
    cq::TID3v1 read;
    ASSERT_TRUE(read.LoadTag(path));
    EXPECT_EQ(read.Title(), kRow.title);
    EXPECT_EQ(read.Lyrics(), QStringLiteral("la la la"));
    // mp3val must exit 0 on the rewritten file.
    EXPECT_EQ(RunTool(QStringLiteral("mp3val"), {path}), 0);
}

// ---------------------------------------------------------------- refusals

TEST(TaggerWriters, RefuseMissingAndUntaggableFilesWithoutTouchingThem)
{
    QTemporaryDir dir;
    const QString wma = dir.filePath(QStringLiteral("a.wma"));
    const QString wav = dir.filePath(QStringLiteral("a.wav"));
    WriteAll(wma, FakeAudio());
    WriteAll(wav, FakeAudio());
    // In every mode, a missing path, a .wma file and a .wav file are all refused.
    for (TaggerWriteMode mode :
         {TaggerWriteMode::Full, TaggerWriteMode::FillEmpty, TaggerWriteMode::CommentAndUrl}) {
        EXPECT_FALSE(
            cq::WriteAudioTags(mode, dir.filePath(QStringLiteral("gone.mp3")), kRow, Options()));
        EXPECT_FALSE(cq::WriteAudioTags(mode, wma, kRow, Options()));
        EXPECT_FALSE(cq::WriteAudioTags(mode, wav, kRow, Options()));
    }
    // The refused files must be byte-for-byte unchanged, and the missing path must not have been
    // created.
    EXPECT_EQ(ReadAll(wma), FakeAudio());
    EXPECT_EQ(ReadAll(wav), FakeAudio());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("gone.mp3"))));

    // A file that is not what its extension says is refused, not overwritten.
    const QString fakeFlac = dir.filePath(QStringLiteral("b.flac"));
    const QString fakeOgg = dir.filePath(QStringLiteral("b.ogg"));
    // These files hold made-up bytes that are neither a FLAC nor an Ogg stream.
    WriteAll(fakeFlac, FakeAudio());
    WriteAll(fakeOgg, FakeAudio());
    EXPECT_FALSE(cq::WriteTagsFull(fakeFlac, kRow, Options()));
    EXPECT_FALSE(cq::WriteTagsFull(fakeOgg, kRow, Options()));
    EXPECT_EQ(ReadAll(fakeFlac), FakeAudio());
    EXPECT_EQ(ReadAll(fakeOgg), FakeAudio());
}

TEST(TaggerWriters, AnOggTrackKeepsNumbersAbove255)
{
    // A Vorbis comment holds any number: chapter 300 of an audiobook.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ogg"));
    audiotest::MakeAudio(path, QStringLiteral(".ogg"));
    // A default row with only the number set, so the track is the one field under test.
    TaggerFields row;
    row.number = QStringLiteral("300");
    ASSERT_TRUE(cq::WriteTagsFull(path, row, Options()));
    EXPECT_EQ(DumpTags(path, QStringLiteral("ogg")).value(QStringLiteral("TRACKNUMBER")),
              QStringLiteral("300"));
    // Reads the file back through the project's own Vorbis reader, which must turn the stored text
    // into 300.
    cq::TOggVorbis ogg;
    ASSERT_TRUE(ogg.LoadTag(path));
    EXPECT_EQ(ogg.Track(), 300);
}

TEST(TaggerWriters, TrackNumberOfTakesLeadingDigits)
{
    const struct
    {
        const char *text;
        int number;
    } cases[] = {{"", 0}, {"0", 0}, {"7", 7}, {"03/12", 3}, {"12a", 12}, {"a1", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(cq::TrackNumberOf(QLatin1String(c.text)), c.number) << c.text;
}

} // namespace
