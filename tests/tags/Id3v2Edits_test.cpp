// StoreEdits on the tags real files hold: what an edit does not set stays as
// it was, frame for frame, whatever form the tag had (made by mutagen, version
// 2.2, unsynchronised, with an extended header); what it cannot keep makes it
// refuse with a reason. mutagen reads every result back.

#include "Id3v2TestBytes.h"
#include "TagTestSupport.h"
#include "support/NamingTestPrint.h"
#include "support/PeerFixtures.h"

#include "platform/Codec1251.h"
#include "tags/TID3v2.h"
#include "tags/TagWriteNote.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace tagtest;
using namespace id3test;
using cq::TID3v2;

namespace {

// mutagen's view of a tag: a line with its version, and one line a frame,
// its key and its repr as stored (translate=False).
const char *const kMutagenFrames = R"(import sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1], translate=False)
print('version', t.version[1])
for k, f in t.items():
    print('%s|%r' % (k, f))
)";

// A tag as tag editors and iTunes leave it, made by mutagen as version
// sys.argv[2] with 3000 bytes of padding.
const char *const kRealTag = R"(import sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TRCK, TDRC, TCON, TPE2, TPOS, TBPM, TCMP, \
    TSOP, TCOM, TENC, TCOP, TLAN, COMM, WXXX, APIC, USLT, TXXX, POPM, UFID, PRIV
t = ID3()
t.add(TIT2(encoding=3, text='Старое'))
t.add(TPE1(encoding=1, text='Artist'))
t.add(TALB(encoding=0, text='Album'))
t.add(TRCK(encoding=0, text='3/12'))
t.add(TDRC(encoding=0, text='1999'))
t.add(TCON(encoding=0, text='(17)'))
t.add(TPE2(encoding=3, text='Album Artist'))
t.add(TPOS(encoding=0, text='1/2'))
t.add(TBPM(encoding=0, text='120'))
t.add(TCMP(encoding=0, text='1'))
t.add(TSOP(encoding=0, text='Artist, The'))
t.add(TCOM(encoding=0, text='Composer'))
t.add(TENC(encoding=0, text='Encoder'))
t.add(TCOP(encoding=0, text='2001 Label'))
t.add(TLAN(encoding=0, text='eng'))
t.add(COMM(encoding=0, lang='eng', desc='', text='old comment'))
t.add(COMM(encoding=0, lang='eng', desc='iTunNORM', text=' 0000044E 00000061'))
t.add(COMM(encoding=1, lang='rus', desc='', text='Русский'))
t.add(COMM(encoding=0, lang='eng', desc='note', text='described'))
t.add(WXXX(encoding=0, desc='', url='http://old.example'))
t.add(WXXX(encoding=0, desc='shop', url='http://shop.example'))
t.add(APIC(encoding=0, mime='image/png', type=3, desc='cover', data=b'\x89PNG\xff\xe0' + bytes(200)))
t.add(USLT(encoding=1, lang='eng', desc='', text='Слова'))
t.add(TXXX(encoding=0, desc='REPLAYGAIN_TRACK_GAIN', text='-3.10 dB'))
t.add(POPM(email='a@b', rating=196, count=3))
t.add(UFID(owner='http://musicbrainz.org', data=b'1234'))
t.add(PRIV(owner='WM/MediaClassPrimaryID', data=b'\x00\xff'))
t.save(sys.argv[1], v2_version=int(sys.argv[2]), padding=lambda info: 3000)
)";

// Sorted, one line a frame, to compare with AfterEdit.
std::string MutagenFrames(const QString &path)
{
    // Runs the mutagen script on the file and splits its output, skipping empty lines. Sorting
    // makes the result independent of frame order in the tag; the version line sorts in with the
    // frames.
    QStringList lines = Python(QString::fromUtf8(kMutagenFrames), {path})
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    return lines.join(QLatin1Char('\n')).toStdString();
}

// What mutagen should show after an edit of a tag it showed as before: the
// frames of the keys gone replaced by those added, a 2.2 tag as 2.3 with the
// texts changed as replaced says.
std::string AfterEdit(const std::string &frames, const QStringList &gone, const QStringList &added,
                      const QList<std::pair<QString, QString>> &replaced = {})
{
    // A 2.2 tag is rewritten as 2.3, so "version 2" becomes "version 3". A "version 4" line is
    // left alone.
    QStringList before = QString::fromStdString(frames).split(QLatin1Char('\n'));
    before.replaceInStrings(QStringLiteral("version 2"), QStringLiteral("version 3"));
    // Each pair is replaced as a substring in every line. For example, mime='JPG' from a 2.2
    // picture becomes mime='image/jpeg'.
    for (const auto &[from, to] : replaced)
        before.replaceInStrings(from, to);
    QStringList after;
    for (const QString &line : before) {
        // The key is the text before the first '|'. For "COMM::eng|COMM(...)" it is "COMM::eng".
        // The version line has no '|', so its key is the whole line, which no test lists as gone.
        if (!gone.contains(line.section(QLatin1Char('|'), 0, 0)))
            after << line;
    }
    // The added lines are appended and everything is sorted again, so the result compares directly
    // with MutagenFrames.
    after << added;
    after.sort();
    return after.join(QLatin1Char('\n')).toStdString();
}

// Builds mutagen's line for a Latin-1 text frame. LatinText("TCON", "Jazz") gives
// TCON|TCON(encoding=<Encoding.LATIN1: 0>, text=['Jazz']).
QString LatinText(const char *id, const char *text)
{
    return QStringLiteral("%1|%1(encoding=<Encoding.LATIN1: 0>, text=['%2'])")
        .arg(QLatin1String(id), QLatin1String(text));
}

class Id3v2EditsTest : public ::testing::Test
{
protected:
    // The generated sine.mp3 is kept as the audio that every test puts behind its tag. Taking the
    // write-failure note clears any leftover, so each refusal check reads only its own reason.
    void SetUp() override
    {
        MakeMp3(Path("sine.mp3"));
        m_mp3 = ReadAll(Path("sine.mp3"));
        cq::TakeTagWriteFailure();
    }
    QString Path(const char *name = "a.mp3") const { return m_dir.filePath(QLatin1String(name)); }
    // The audio after the tag is the same, and mp3val finds nothing wrong.
    void ExpectSoundFile(const QString &path, const QByteArray &audio) const
    {
        // Loading the tag back gives its size. The bytes past it must equal the audio, mp3val must
        // exit with 0, and its output must hold no WARNING.
        TID3v2 back;
        ASSERT_TRUE(back.LoadTag(path));
        EXPECT_EQ(ReadAll(path).mid(back.TagSize()), audio);
        QString check;
        EXPECT_EQ(RunTool(QStringLiteral("mp3val"), {path}, &check), 0);
        EXPECT_FALSE(check.contains(QStringLiteral("WARNING"))) << check.toStdString();
    }

    QTemporaryDir m_dir;
    QByteArray m_mp3;
};

} // namespace

TEST_F(Id3v2EditsTest, MutagenTagsKeepEveryFrameAnEditDoesNotSet)
{
    // In mutagen's keys, a comment with an empty description in English is "COMM::eng", and a link
    // with an empty description is "WXXX:".
    const QString comment = QStringLiteral("COMM::eng");
    const QString link = QStringLiteral("WXXX:");
    const struct
    {
        const char *name;
        std::function<void(TID3v2 &)> set;
        QStringList gone;  // mutagen keys whose frames give way ("%Y": the year's)
        QStringList added; // mutagen lines of the new frames
    } edits[] = {
        {"comment",
         [](TID3v2 &t) { t.SetComment(QStringLiteral("new")); },
         {comment},
         {comment
          + QStringLiteral("|COMM(encoding=<Encoding.LATIN1: 0>, lang='eng', desc='', "
                           "text=['new'])")}},
        {"comment in Cyrillic",
         [](TID3v2 &t) { t.SetComment(QStringLiteral("Новый")); },
         {comment},
         {comment
          + QStringLiteral("|COMM(encoding=<Encoding.UTF16: 1>, lang='eng', desc='', "
                           "text=['Новый'])")}},
        {"emptied comment", [](TID3v2 &t) { t.SetComment(QString()); }, {comment}, {}},
        {"link",
         [](TID3v2 &t) { t.SetLink(QStringLiteral("http://new.example")); },
         {link},
         {link
          + QStringLiteral("|WXXX(encoding=<Encoding.LATIN1: 0>, desc='', "
                           "url='http://new.example')")}},
        {"fields",
         [](TID3v2 &t) {
             t.SetTitle(QStringLiteral("Новое"));
             t.SetGenre(QStringLiteral("Jazz"));
             t.SetYear(QStringLiteral("2001"));
             t.SetTrack(QStringLiteral("7"));
         },
         {QStringLiteral("TIT2"), QStringLiteral("TCON"), QStringLiteral("%Y"),
          QStringLiteral("TRCK")},
         {QStringLiteral("TIT2|TIT2(encoding=<Encoding.UTF16: 1>, text=['Новое'])"),
          LatinText("TCON", "Jazz"), LatinText("%Y", "2001"), LatinText("TRCK", "7")}},
        {"nothing", [](TID3v2 &) {}, {}, {}},
    };
    // Both 2.3 and 2.4 tags are built. The year frame's key becomes TYER in 2.3 and TDRC in 2.4,
    // and it stands in for "%Y" in the edits.
    for (int version : {3, 4}) {
        const QString year = QLatin1String(version == 4 ? "TDRC" : "TYER");
        const QString base = Path("base.mp3");
        WriteAll(base, m_mp3);
        // The real tag is built once per version. Mutagen's view of it is taken once and shared by
        // all edits.
        Python(QString::fromUtf8(kRealTag), {base, QString::number(version)});
        const std::string before = MutagenFrames(base);
        for (const auto &edit : edits) {
            SCOPED_TRACE(
                QStringLiteral("2.%1 %2").arg(version).arg(QLatin1String(edit.name)).toStdString());
            // Each edit starts from a fresh copy of the base file, so earlier edits leave no
            // trace.
            WriteAll(Path(), ReadAll(base));
            TID3v2 tag;
            ASSERT_TRUE(tag.LoadTag(Path()));
            // The untouched undescribed English comment must be found among the iTunNORM, Russian
            // and described comments. The stored genre "(17)" must read as the ID3v1 genre Rock.
            EXPECT_EQ(tag.Comment(), QStringLiteral("old comment"));
            EXPECT_EQ(tag.Link(), QStringLiteral("http://old.example"));
            EXPECT_EQ(tag.Genre(), QStringLiteral("Rock"));
            edit.set(tag);
            ASSERT_TRUE(tag.StoreEdits(Path())) << cq::TakeTagWriteFailure().toStdString();
            // The year's placeholder is swapped for this version's key in both lists before
            // comparing.
            QStringList gone = edit.gone, added = edit.added;
            gone.replaceInStrings(QStringLiteral("%Y"), year);
            added.replaceInStrings(QStringLiteral("%Y"), year);
            // Mutagen must see the frames from before, minus those of the keys gone and plus the
            // new ones. All other frames, such as the picture, POPM, PRIV, UFID and the other
            // comments, must be exactly as mutagen saw them.
            EXPECT_EQ(MutagenFrames(Path()), AfterEdit(before, gone, added));
            ExpectSoundFile(Path(), m_mp3);
        }
    }
}

// Tags in the forms mutagen does not write, built byte for byte, each edited
// the same way: the title and the program's comment set. The result is known
// to the byte: a 2.3 tag of the 2.2 frames' counterparts, frames without
// their unsynchronisation, no extended header. mutagen sees the frames kept
// as it saw them before.
TEST_F(Id3v2EditsTest, EveryFormOfTagIsCarriedOver)
{
    // These are the two frames every case expects first. The comment data is encoding 0, "eng", an
    // empty description with its terminator, and "new": 8 bytes, with the length given because of
    // the zero bytes.
    const QByteArray edited = Frame("TIT2", Text("New"))
        + Frame("COMM", QByteArray("\0eng\0new", 8));
    // This is the same pair written as 2.4 frames, since a 2.4 tag stays 2.4.
    const QByteArray edited24 = Frame("TIT2", Text("New"), 4)
        + Frame("COMM", QByteArray("\0eng\0new", 8), 4);
    // Bytes unsynchronisation changes: 0xFF 0xFF in Windows-1251, a JPEG's start.
    const QByteArray artist = Text(cq::EncodeCp1251(QStringLiteral("Группа яя")));
    // The picture header is encoding 0, "image/jpeg" with its terminator, picture type 3 and an
    // empty description, 14 bytes in all.
    const QByteArray picture = QByteArray("\0image/jpeg\0\3\0", 14)
        + QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\xFF", 11) + AudioBytes(100);
    const QByteArray oldComment = QByteArray("\0eng\0old", 8);
    // The title and comment are replaced by the edit. Only the artist and picture remain, in their
    // original order after the new frames, as kept23 holds them.
    const QByteArray frames23 = Frame("TIT2", Text("Old")) + Frame("TPE1", artist)
        + Frame("COMM", oldComment) + Frame("APIC", picture);
    const QByteArray kept23 = Frame("TPE1", artist) + Frame("APIC", picture);
    // A 2.3 extended header: size 10, the CRC-present flag, padding size 0 and four bytes of CRC.
    // None of it appears in the expected result.
    const QByteArray ext23 = BE(10) + QByteArray("\x80\0", 2) + BE(0) + BE(0x12345678);
    // A 2.4 extended header: synchsafe size 6, one flag byte, and that flag byte zero.
    const QByteArray ext24 = Synchsafe(6) + QByteArray("\x01\0", 2);

    // The 2.2 frames tag editors and iTunes write, each with its 2.3
    // counterpart: the data changes for a picture and a link only.
    const QByteArray picture22 = QByteArray("\0JPG\3cover\0", 11) + AudioBytes(50);
    // The lower-case "bmp" format with type 4 and an empty description must become image/bmp.
    const QByteArray bitmap22 = QByteArray("\0bmp\4\0", 6) + AudioBytes(20);
    // When data23 is left null, the 2.3 frame carries the 2.2 data unchanged. Only pictures and
    // the LNK link, whose linked ID grows from TT2 to TIT2, set it.
    const struct
    {
        const char *v22, *v23;
        QByteArray data;
        QByteArray data23 = QByteArray(); // when it is not data
    } mapped[] = {
        {"TP1", "TPE1", Text("Band")},
        {"TP2", "TPE2", Text("Album Artist")},
        {"TAL", "TALB", Text("Album")},
        {"TRK", "TRCK", Text("3/12")},
        {"TPA", "TPOS", Text("1/2")},
        {"TBP", "TBPM", Text("120")},
        {"TCP", "TCMP", Text("1")},
        {"TS2", "TSO2", Text("Sort AA")},
        {"TSA", "TSOA", Text("Sort Album")},
        {"TSC", "TSOC", Text("Sort Composer")},
        {"TSP", "TSOP", Text("Sort Artist")},
        {"TST", "TSOT", Text("Sort Title")},
        {"TCO", "TCON", Text("(17)")},
        {"TYE", "TYER", Text("2004")},
        {"TCM", "TCOM", Text("Composer")},
        {"TEN", "TENC", Text("iTunes v4.6")},
        {"COM", "COMM", QByteArray("\0engiTunNORM\0 0000044E", 22)},
        {"ULT", "USLT", QByteArray("\0eng\0words", 10)},
        {"PIC", "APIC", picture22, QByteArray("\0image/jpeg\0", 12) + picture22.mid(4)},
        {"PIC", "APIC", bitmap22, QByteArray("\0image/bmp\0", 11) + bitmap22.mid(4)},
        {"TXX", "TXXX", QByteArray("\0REPLAYGAIN_TRACK_GAIN\0-3 dB", 28)},
        {"WXX", "WXXX", QByteArray("\0\0http://band.example", 21)},
        {"WAR", "WOAR", "http://artist.example"},
        {"UFI", "UFID",
         QByteArray("http://musicbrainz.org\0"
                    "1234",
                    27)},
        {"CNT", "PCNT", BE(17)},
        {"POP", "POPM", QByteArray("a@b\0\xC4", 5) + BE(3)},
        {"LNK", "LINK", QByteArray("TT2http://x.example\0id", 22),
         QByteArray("TIT2http://x.example\0id", 23)},
    };
    // TT2 and COM come first because the edit replaces them. Every mapped frame follows, with
    // carried22 collecting the expected 2.3 frames in the same order.
    QByteArray frames22 = Frame22("TT2", Text("Old")) + Frame22("COM", oldComment);
    QByteArray carried22;
    for (const auto &m : mapped) {
        frames22 += Frame22(m.v22, m.data);
        carried22 += Frame(m.v23, m.data23.isNull() ? m.data : m.data23);
    }

    // A frame that cannot be carried does not stop an edit that replaces it.
    const QByteArray packedTitle = Frame("TIT2", Unsynchronise(BE(4) + "x\x9c\xff\xff"), 4, 0x0B);
    // Flag 0x01 alone gives this frame a synchsafe data length of 5 before its 5 bytes. It is
    // expected back byte for byte.
    const QByteArray lengthOnly = Frame("TXXX", Synchsafe(5) + QByteArray("\0a\0b\xFF", 5), 4,
                                        0x01);
    // A group byte 0x90 precedes the data length. With frame flags 0x43, the expected result keeps
    // only the grouping flag 0x40 and the group byte, dropping the data length and the
    // unsynchronisation.
    const QByteArray grouped = QByteArray("\x90", 1) + Synchsafe(5) + QByteArray("\0c\0d\xFF", 5);

    // The third argument to Tag is the size kept through the edit: 2048 or 1024. The fourth holds
    // header flags: 0x80 for unsynchronisation and 0x40 for an extended header, 0xC0 for both.
    const struct
    {
        const char *name;
        QByteArray before, after;
        bool mutagen; // mutagen reads the tag before the edit right
    } cases[] = {
        {"2.2", Tag(2, frames22, 2048), Tag(3, edited + carried22, 2048), true},
        {"2.2 unsynchronised", Tag(2, Unsynchronise(frames22), 2048, char(0x80)),
         Tag(3, edited + carried22, 2048), true},
        {"2.3 unsynchronised", Tag(3, Unsynchronise(frames23), 1024, char(0x80)),
         Tag(3, edited + kept23, 1024), true},
        // mutagen reads as many bytes past the tag as its extended header
        // holds; the audio's 0xFF 0xFB there makes it read the tag as not
        // unsynchronised.
        {"2.3 unsynchronised with extended header",
         Tag(3, Unsynchronise(ext23 + frames23), 1024, char(0xC0)), Tag(3, edited + kept23, 1024),
         false},
        {"2.3 extended header, comments in English of either case",
         Tag(3, ext23 + frames23 + Frame("COMM", QByteArray("\0ENG\0upper", 10)), 1024, 0x40),
         Tag(3, edited + kept23, 1024), true},
        {"2.4 extended header",
         Tag(4, ext24 + Frame("TIT2", Text("Old"), 4) + Frame("APIC", picture, 4), 1024, 0x40),
         Tag(4, edited24 + Frame("APIC", picture, 4), 1024), true},
        {"2.4 unsynchronised frames, one with a data length",
         Tag(4,
             Frame("TIT2", Text("Old"), 4) + Frame("TPE1", Unsynchronise(artist), 4, 0x02)
                 + Frame("APIC", Unsynchronise(Synchsafe(picture.size()) + picture), 4, 0x03)
                 + lengthOnly,
             1024),
         Tag(4, edited24 + Frame("TPE1", artist, 4) + Frame("APIC", picture, 4) + lengthOnly, 1024),
         true},
        {"2.4 unsynchronised tag",
         Tag(4,
             Frame("COMM", Unsynchronise(oldComment), 4) + Frame("TPE1", Unsynchronise(artist), 4)
                 + Frame("APIC", Unsynchronise(picture), 4),
             1024, char(0x80)),
         Tag(4, edited24 + Frame("TPE1", artist, 4) + Frame("APIC", picture, 4), 1024), true},
        {"2.4 unsynchronised compressed title",
         Tag(4, packedTitle + Frame("TPE1", artist, 4), 1024),
         Tag(4, edited24 + Frame("TPE1", artist, 4), 1024), true},
        {"2.4 unsynchronised grouped frame with a data length",
         Tag(4, Frame("TXXX", Unsynchronise(grouped), 4, 0x43), 1024),
         Tag(4, edited24 + Frame("TXXX", QByteArray("\x90\0c\0d\xFF", 6), 4, 0x40), 1024), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path(), c.before + m_mp3);
        // Mutagen's view is taken of the file as built, before it is edited.
        const std::string before = MutagenFrames(Path());
        TID3v2 tag;
        ASSERT_TRUE(tag.LoadTag(Path()));
        tag.SetTitle(QStringLiteral("New"));
        tag.SetComment(QStringLiteral("new"));
        ASSERT_TRUE(tag.StoreEdits(Path())) << cq::TakeTagWriteFailure().toStdString();
        // The whole file must match to the byte: the expected tag followed by the untouched audio.
        EXPECT_EQ(ReadAll(Path()), c.after + m_mp3);
        ExpectSoundFile(Path(), m_mp3);
        // Where mutagen misreads the tag before the edit, there is no view to compare with.
        if (!c.mutagen)
            continue;
        const QStringList added = {
            LatinText("TIT2", "New"),
            QStringLiteral("COMM::eng|COMM(encoding=<Encoding.LATIN1: 0>, lang='eng', desc='', "
                           "text=['new'])")};
        // COMM::ENG is listed as gone for the case whose upper-case English comment gives way to
        // the new one. The mime pairs turn the 2.2 formats mutagen showed before into the MIME
        // types written now.
        EXPECT_EQ(MutagenFrames(Path()),
                  AfterEdit(before,
                            {QStringLiteral("TIT2"), QStringLiteral("COMM::eng"),
                             QStringLiteral("COMM::ENG")},
                            added,
                            {{QStringLiteral("mime='JPG'"), QStringLiteral("mime='image/jpeg'")},
                             {QStringLiteral("mime='bmp'"), QStringLiteral("mime='image/bmp'")}}));
    }
}

// iTunes wrote 2.4 tags with plain frame sizes. Each is read whole, whether
// its sizes also read as (wrong) synchsafe ones or have a high bit set, and
// every edit keeps every frame whole, now with a synchsafe size as the
// frames written beside them have.
TEST_F(Id3v2EditsTest, Version24TagWithPlainFrameSizesKeepsEveryFrame)
{
    using Frames = QList<std::pair<QByteArray, QByteArray>>;
    // Builds picture data of exactly the given size: a 14-byte header, the four-byte "\x89PNG",
    // and size - 18 audio-like bytes.
    auto picture = [](int size) {
        return QByteArray("\0image/png\0\3\0", 14) + "\x89PNG" + AudioBytes(size - 18);
    };
    // 300 bytes: 00 00 01 2C read as synchsafe is 172.
    const Frames synchsafeLooking = {
        {"TIT2", Text("Old")},    {"APIC", picture(300)},
        {"TPE1", Text("Artist")}, {"COMM", QByteArray("\0eng\0old", 8)},
        {"TALB", Text("Album")},  {"TCOM", Text("Composer")}};
    // 200 and 130 bytes: 00 00 00 C8 and 00 00 00 82.
    const Frames highBits = {{"TIT2", Text("Old")},
                             {"APIC", picture(200)},
                             {"TXXX", QByteArray("\0note\0", 6) + QByteArray(124, 'n')},
                             {"TPE1", Text("Artist")},
                             {"TCOM", Text("Composer")}};
    // A totalSize of 0 builds a tag with no padding, so any edit that makes the frames longer
    // cannot fit in place.
    const struct
    {
        const char *name;
        Frames frames;
        int totalSize; // 0: no padding
    } tags[] = {
        {"sizes that read as synchsafe too", synchsafeLooking, 1024},
        {"sizes that read as synchsafe too, no padding", synchsafeLooking, 0},
        {"sizes with a high bit set", highBits, 1024},
    };
    const QString comment = QStringLiteral("COMM::eng");
    // composed is the frames the edit writes, in 2.4 form. The ids name the frames they replace,
    // which are left out of the expected result.
    const struct
    {
        const char *name;
        std::function<void(TID3v2 &)> set;
        QByteArray composed;   // the frames written, synchsafe
        QList<QByteArray> ids; // of the frames they replace
        QStringList gone, added;
    } edits[] = {
        {"comment",
         [](TID3v2 &t) { t.SetComment(QStringLiteral("new")); },
         Frame("COMM", QByteArray("\0eng\0new", 8), 4),
         {"COMM"},
         {comment},
         {comment
          + QStringLiteral("|COMM(encoding=<Encoding.LATIN1: 0>, lang='eng', desc='', "
                           "text=['new'])")}},
        {"title and album",
         [](TID3v2 &t) {
             t.SetTitle(QStringLiteral("New"));
             t.SetAlbum(QStringLiteral("New album"));
         },
         Frame("TIT2", Text("New"), 4) + Frame("TALB", Text("New album"), 4),
         {"TIT2", "TALB"},
         {QStringLiteral("TIT2"), QStringLiteral("TALB")},
         {LatinText("TIT2", "New"), LatinText("TALB", "New album")}},
        {"emptied artist",
         [](TID3v2 &t) { t.SetArtist(QString()); },
         QByteArray(),
         {"TPE1"},
         {QStringLiteral("TPE1")},
         {}},
        {"nothing", [](TID3v2 &) {}, QByteArray(), {}, {}, {}},
    };
    // Each frame is written with a version 3 size, a plain one, yet placed in a version 4 tag.
    // This builds the sizes iTunes wrote.
    for (const auto &t : tags) {
        QByteArray plain;
        for (const auto &[id, data] : t.frames)
            plain += Frame(id, data, 3);
        const QByteArray before = Tag(4, plain, t.totalSize);
        for (const auto &edit : edits) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(QLatin1String(t.name), QLatin1String(edit.name))
                             .toStdString());
            WriteAll(Path(), before + m_mp3);
            const std::string frames = MutagenFrames(Path());
            TID3v2 tag;
            ASSERT_TRUE(tag.LoadTag(Path()));
            // The composer frame comes after the picture in both lists. Reading it shows the
            // picture was stepped over by its plain size.
            EXPECT_EQ(tag.Title(), QStringLiteral("Old"));
            EXPECT_EQ(tag.Composer(), QStringLiteral("Composer"));
            edit.set(tag);
            ASSERT_TRUE(tag.StoreEdits(Path())) << cq::TakeTagWriteFailure().toStdString();
            // The written frames come first. Every original frame not replaced follows in its
            // order, rewritten with a synchsafe size.
            QByteArray expected = edit.composed;
            for (const auto &[id, data] : t.frames) {
                if (!edit.ids.contains(id))
                    expected += Frame(id, data, 4);
            }
            // In place when the frames fit, else in a tag padded anew.
            const int size = expected.size() + 10 <= before.size() ? before.size() : 4096;
            EXPECT_EQ(ReadAll(Path()), Tag(4, expected, size) + m_mp3);
            EXPECT_EQ(MutagenFrames(Path()), AfterEdit(frames, edit.gone, edit.added));
            ExpectSoundFile(Path(), m_mp3);
        }
    }
}

// An edit that cannot keep every frame to keep leaves the file as it was and
// notes why.
TEST_F(Id3v2EditsTest, EditsThatCannotKeepAFrameAreRefusedWithTheirReason)
{
    const QByteArray title = Frame("TIT2", Text("Title"));
    // This is a four-byte data length followed by four bytes the frames below mark compressed or
    // encrypted.
    const QByteArray packed = BE(4) + QByteArray("x\x9c\xff\xe0", 4);
    const struct
    {
        const char *name;
        QByteArray tag;
        const char *reason;
    } cases[] = {
        {"2.2 frame without counterpart",
         Tag(2, Frame22("TT2", Text("T")) + Frame22("CRM", QByteArray("o\0e\0data", 9)), 512),
         "ID3v2.2 frame CRM has no ID3v2.3 counterpart"},
        {"unknown 2.2 frame", Tag(2, Frame22("XYZ", "data"), 512),
         "ID3v2.2 frame XYZ has no ID3v2.3 counterpart"},
        {"2.2 link to a frame without counterpart",
         Tag(2, Frame22("LNK", QByteArray("CRMhttp://x\0", 12)), 512),
         "ID3v2.2 frame LNK links a frame that has no ID3v2.3 counterpart"},
        {"damaged 2.2 picture", Tag(2, Frame22("PIC", QByteArray("\0JPG", 4)), 512),
         "unsupported tag feature: damaged ID3v2.2 frame PIC"},
        {"compressed 2.2 tag", Tag(2, Frame22("TT2", Text("T")), 512, 0x40),
         "unsupported tag feature: compressed ID3v2.2 tag"},
        {"2.4 frame unsynchronised and compressed",
         Tag(4, Frame("APIC", Unsynchronise(packed), 4, 0x0B), 512),
         "unsupported tag feature: unsynchronised compressed or encrypted ID3v2 frame APIC"},
        {"2.4 frame unsynchronised and encrypted",
         Tag(4, Frame("PRIV", Unsynchronise('\x81' + packed), 4, 0x06), 512),
         "unsupported tag feature: unsynchronised compressed or encrypted ID3v2 frame PRIV"},
        {"2.3 unsynchronised tag with a compressed frame",
         Tag(3, Unsynchronise(title + Frame("APIC", packed, 3, char(0x80))), 512, char(0x80)),
         "unsupported tag feature: unsynchronised compressed or encrypted ID3v2 frame APIC"},
        {"2.4 frame that says unsynchronised but is not",
         Tag(4, Frame("APIC", QByteArray("\0image/jpeg\0\3\0\xFF\xD8\xFF\xE0", 18), 4, 0x02), 512),
         "unsupported tag feature: ID3v2 frame APIC marked unsynchronised but not "
         "unsynchronised"},
        {"2.3 tag that says unsynchronised but is not",
         Tag(3, Frame("APIC", QByteArray("\0image/jpeg\0\3\0\xFF\xD8\xFF\xE0", 18)), 512,
             char(0x80)),
         "unsupported tag feature: ID3v2 tag marked unsynchronised but not unsynchronised"},
        {"unknown tag flag", Tag(3, title, 512, 0x01),
         "unsupported tag feature: unknown ID3v2 tag flags"},
        {"version 2.5", Tag(5, title, 512), "unsupported tag feature: ID3v2.5 tag"},
        {"damaged extended header", Tag(3, BE(5000) + title, 512, 0x40),
         "unsupported tag feature: damaged ID3v2 extended header"},
        {"frame past the end of the tag", Tag(3, title + Frame("TXXX", QByteArray(600, 'x')), 512),
         "unsupported tag feature: ID3v2 frame TXXX runs past the end of the tag"},
        {"frame with an invalid name", Tag(3, title + Frame("TX\1X", "data"), 512),
         "unsupported tag feature: ID3v2 frame with an invalid name"},
        // What follows the frames is no padding: a frame the walk cannot
        // read, or a size that ends a frame before its data does.
        {"data after the frames", Tag(3, title + QByteArray("\0\0\0\0\x7F", 5), 512),
         "unsupported tag feature: unreadable data after ID3v2 frame TIT2"},
        {"frame name in lower case", Tag(3, title + Frame("txxx", "data"), 512),
         "unsupported tag feature: unreadable data after ID3v2 frame TIT2"},
        {"2.4 frame shorter than its data",
         Tag(4,
             Frame("TIT2", Text("T"), 4) + QByteArray("TXXX", 4) + Synchsafe(4) + "\0\0"
                 + QByteArray("\0a\0bcdefgh", 11),
             512),
         "unsupported tag feature: unreadable data after ID3v2 frame TXXX"},
        {"data before any frame", Tag(4, QByteArray("\x01\x02TIT2", 6), 512),
         "unsupported tag feature: unreadable data at the start of the ID3v2 frames"},
        {"2.4 frame running into the footer",
         Tag(4, Frame("TIT2", Text("T"), 4) + Frame("TXXX", QByteArray(80, 'x'), 4), 100, 0x10)
             + QByteArray("3DI\4\0\x10", 6) + Synchsafe(90),
         "unsupported tag feature: ID3v2 frame TXXX runs past the end of the tag"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first 512 bytes of each built tag are put in front of the audio.
        const QByteArray file = c.tag.left(512) + m_mp3;
        WriteAll(Path(), file);
        TID3v2 tag;
        // Loading succeeds for every one of these tags. The refusal comes only at StoreEdits,
        // which must leave the file byte for byte as it was.
        ASSERT_TRUE(tag.LoadTag(Path()));
        tag.SetComment(QStringLiteral("new"));
        EXPECT_FALSE(tag.StoreEdits(Path()));
        // The reason must match the text exactly, and taking it also clears it for the next case.
        EXPECT_EQ(cq::TakeTagWriteFailure(), QString::fromLatin1(c.reason));
        EXPECT_EQ(ReadAll(Path()), file);
    }
}

// A file changed between the read and the write is not written with frames
// that are no longer there.
TEST_F(Id3v2EditsTest, FileChangedAfterLoadingIsNotWritten)
{
    const QByteArray frames = Frame("TIT2", Text("Title")) + Frame("TXXX", QByteArray("\0a\0b", 4));
    const struct
    {
        const char *name;
        QByteArray loaded, changed;
    } cases[] = {
        {"tag of another size", Tag(3, frames, 512), Tag(3, frames, 1024)},
        {"frame moved", Tag(3, frames, 512), Tag(3, Frame("TALB", Text("A")) + frames, 512)},
        {"unsynchronised tag changed after its first frame",
         Tag(3, Unsynchronise(frames), 512, char(0x80)),
         Tag(3,
             Unsynchronise(Frame("TIT2", Text("Title")) + Frame("TXXX", QByteArray("\0a\0c", 4))),
             512, char(0x80))},
        {"tag added", QByteArray(), Tag(3, frames, 512)},
    };
    // The file is overwritten between LoadTag and StoreEdits. In "tag added", the loaded file had
    // no tag at all.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path(), c.loaded + m_mp3);
        TID3v2 tag;
        ASSERT_TRUE(tag.LoadTag(Path()));
        // The changed bytes must survive the refused write untouched.
        WriteAll(Path(), c.changed + m_mp3);
        tag.SetComment(QStringLiteral("new"));
        EXPECT_FALSE(tag.StoreEdits(Path()));
        EXPECT_EQ(cq::TakeTagWriteFailure(), QStringLiteral("file changed during the run"));
        EXPECT_EQ(ReadAll(Path()), c.changed + m_mp3);
    }
}

// The 2.2 tag iTunes wrote: every frame carried into 2.3, the described
// comments (iTunNORM, CDDB) kept.
TEST_F(Id3v2EditsTest, PeerVersion22TagIsEdited)
{
    // The test is skipped without the peer fixtures. The iTunes-written file is copied into the
    // test's folder, so the fixture itself is never edited.
    CQ_SKIP_WITHOUT_PEER_FIXTURES();
    const QString path = CopyPeer(QStringLiteral("mutagen/id3v22-test.mp3"), m_dir.path());
    const std::string before = MutagenFrames(path);
    QString checkBefore;
    // mp3val's report before the edit is kept, since this file's own audio makes it warn. The
    // check after the edit compares the two reports rather than requiring none.
    RunTool(QStringLiteral("mp3val"), {path}, &checkBefore);
    TID3v2 tag;
    ASSERT_TRUE(tag.LoadTag(path));
    // The audio after the original 2.2 tag must equal the bytes after the rewritten tag.
    const QByteArray audio = ReadAll(path).mid(tag.TagSize());
    EXPECT_EQ(tag.Title(), QStringLiteral("cosmic american"));
    EXPECT_EQ(tag.Track(), QStringLiteral("3/11"));
    EXPECT_EQ(tag.Comment(), QStringLiteral("Waterbug Records, www.anaismitchell.com"));
    tag.SetComment(QStringLiteral("new"));
    tag.SetAlbum(QStringLiteral("Альбом"));
    ASSERT_TRUE(tag.StoreEdits(path)) << cq::TakeTagWriteFailure().toStdString();
    // Only the undescribed English comment and the album give way. The new album in Cyrillic is
    // stored as UTF-16, while iTunNORM, CDDB and every other frame stay as mutagen saw them.
    EXPECT_EQ(MutagenFrames(path),
              AfterEdit(before, {QStringLiteral("COMM::eng"), QStringLiteral("TALB")},
                        {QStringLiteral("COMM::eng|COMM(encoding=<Encoding.LATIN1: 0>, "
                                        "lang='eng', desc='', text=['new'])"),
                         QStringLiteral("TALB|TALB(encoding=<Encoding.UTF16: 1>, "
                                        "text=['Альбом'])")}));
    TID3v2 back;
    ASSERT_TRUE(back.LoadTag(path));
    EXPECT_EQ(ReadAll(path).mid(back.TagSize()), audio);
    // The file's own audio makes mp3val warn: the warnings are the same.
    QString checkAfter;
    RunTool(QStringLiteral("mp3val"), {path}, &checkAfter);
    EXPECT_EQ(checkAfter, checkBefore);
}
