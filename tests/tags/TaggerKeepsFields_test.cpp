// The Tagger run through the built program on files tagged by outside tools
// and read back by mutagen: the fill-empty and comment-only modes change the
// fields they write and leave every other one exactly as it was (value, frame,
// encoding, repeated values, fallback frames), however long its value; a full
// update writes Ogg files the other modes refuse; the fields shown keep
// letters that only look like a byte-order mark.

#include "AudioFixtures.h"
#include "TagTestSupport.h"

#include "support/QuillonRun.h"
#include "support/TsvRecords.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tagtest;

namespace {

// Tags one file the way another program would. argv: path, case name.
const char *kSeedScript = R"PY(
import sys
p, case = sys.argv[1], sys.argv[2]
long_ru = ('Длинное название ' * 40)[:300]
if case == 'ogg':
    import mutagen
    f = mutagen.File(p)
    f['TITLE'] = long_ru
    f['TRACKNUMBER'] = '5/12'
    f['ARTIST'] = ['A1', 'A2']
    f['DATE'] = '1977-01-02'
    f.save()
elif case in ('mp3v23', 'mp3v24', 'mp3fallback'):
    from mutagen.id3 import ID3, TIT2, TPE1, TRCK, TCON, TDRC, TALB, TIT1, TOPE, TOAL, TXXX
    t = ID3()
    if case == 'mp3v23':
        t.add(TIT2(encoding=0, text='x' * 697 + 'end'))
        t.add(TPE1(encoding=0, text=['A1', 'A2']))
        t.add(TRCK(encoding=0, text='5/12'))
        t.add(TCON(encoding=0, text='(17)'))
        t.add(TDRC(encoding=0, text='1999'))
        t.save(p, v1=0, v2_version=3)
    elif case == 'mp3v24':
        t.add(TIT2(encoding=1, text=long_ru + 'я' * 20))
        t.add(TPE1(encoding=3, text=['A1', 'A2']))
        t.add(TALB(encoding=3, text='Five Album'))
        t.add(TRCK(encoding=0, text='5'))
        t.add(TCON(encoding=0, text='(17)'))
        t.add(TDRC(encoding=0, text='1977-01-02'))
        t.add(TXXX(encoding=3, desc='MINE', text='kept'))
        t.save(p, v1=0, v2_version=4)
    else:
        t.add(TIT1(encoding=1, text='Group'))
        t.add(TOPE(encoding=1, text='Original Artist'))
        t.add(TOAL(encoding=1, text='Original Album'))
        t.add(TRCK(encoding=0, text='6'))
        t.add(TDRC(encoding=0, text='1999'))
        t.save(p, v1=0, v2_version=3)
elif case == 'ape':
    from mutagen.apev2 import APEv2
    t = APEv2()
    t['Title'] = long_ru
    t['Artist'] = ['A1', 'A2']
    t['Track'] = '5/12'
    t['Year'] = '1977-01-02'
    t['Conductor'] = 'Kept'
    t.save(p)
)PY";

// Every field of a file as "KEY<tab>repr" lines, keys upper-cased: ID3v2
// frames untranslated with their encoding, Vorbis comments and APE items with
// all their values in order.
const char *kDumpScript = R"PY(
import sys
p = sys.argv[1]
ext = p.rsplit('.', 1)[1].lower()
out = {}
if ext == 'mp3':
    from mutagen.id3 import ID3
    t = ID3(p, translate=False, load_v1=False)
    out['_VERSION'] = repr(t.version)
    for f in t.values():
        out[f.HashKey.upper()] = repr(f)
elif ext == 'ape':
    from mutagen.apev2 import APEv2
    t = APEv2(p)
    for k in t.keys():
        out[k.upper()] = repr(t[k])
else:
    import mutagen
    f = mutagen.File(p)
    for k, v in f.tags:
        out.setdefault(k.upper(), []).append(v)
    out = {k: repr(v) for k, v in out.items()}
for k in sorted(out):
    print(k + '\t' + out[k])
)PY";

QMap<QString, QString> Dump(const QString &path)
{
    QMap<QString, QString> fields;
    for (const QString &line :
         Python(QLatin1String(kDumpScript), {path}).split(QLatin1Char('\n'))) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab > 0)
            fields.insert(line.left(tab), line.mid(tab + 1));
    }
    return fields;
}

// The fields a mode writes whatever the file holds: the comment and the link.
bool WrittenByEveryMode(const QString &key)
{
    return key.startsWith(QLatin1String("COMM")) || key.startsWith(QLatin1String("WXXX"))
        || key == QLatin1String("COMMENT") || key == QLatin1String("URL")
        || key == QLatin1String("LINK");
}

QMap<QString, QString> WithoutCommentAndLink(QMap<QString, QString> fields)
{
    for (auto it = fields.begin(); it != fields.end();)
        it = WrittenByEveryMode(it.key()) ? fields.erase(it) : std::next(it);
    return fields;
}

const QByteArray kSettings = "[Controls]\r\nWriteComment=1\r\nWriteURL=1\r\n"
                             "CommentText=Checked\r\nURLText=http://example.org/\r\n";

class TaggerKeepsFields : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_album = m_dir.filePath(QStringLiteral("col/Artist - 1999 - Album"));
        ASSERT_TRUE(QDir().mkpath(m_album));
        m_settings = m_dir.filePath(QStringLiteral("Settings.ini"));
        WriteAll(m_settings, kSettings);
    }
    QString Track(const QString &name) const { return m_album + QLatin1Char('/') + name; }
    cq::test::QuillonRun Tag(const QString &mode) const
    {
        return cq::test::RunQuillon({QStringLiteral("--batch"), QStringLiteral("--settings"),
                                     m_settings, QStringLiteral("--yes"), QStringLiteral("tag"),
                                     m_dir.filePath(QStringLiteral("col")),
                                     QStringLiteral("--mode"), mode});
    }
    // The status the printed table gives the file.
    static QString StatusOf(const cq::test::QuillonRun &run, const QString &path)
    {
        const QStringList lines = run.out.split(QLatin1Char('\n'));
        const qsizetype status
            = lines.value(0).split(QLatin1Char('\t')).indexOf(QStringLiteral("Status"));
        for (const QString &line : lines) {
            const QStringList cells = line.split(QLatin1Char('\t'));
            if (cells.contains(path))
                return cells.value(status);
        }
        return QStringLiteral("<no row>");
    }

    QTemporaryDir m_dir;
    QString m_album;
    QString m_settings;
};

// Each file lies in "Artist - 1999 - Album", so the row offers artist, year,
// album, number and title from the path, and no genre. A fill writes only
// what the file lacks: here the album where there is none.
struct KeepCase
{
    const char *file;
    const char *seed;      // case of the seed script, or "vorbiscomment" / "metaflac"
    const char *filledKey; // the field a fill adds; empty when none
};

const KeepCase kKeepCases[] = {
    // 300-character title, 5/12, two artists, a full date; no album.
    {"01 - One.ogg", "ogg", "ALBUM"},
    // TRACKNUMBER=300 and PERFORMER without ARTIST; nothing to fill.
    {"02 - Two.ogg", "vorbiscomment", ""},
    // 300-character title, two artists, 5/12, PERFORMER; no album.
    {"03 - Three.flac", "metaflac", "ALBUM"},
    // ID3v2.3: 700-character title, "A1/A2", 5/12, genre (17); no album.
    {"04 - Four.mp3", "mp3v23", "TALB"},
    // ID3v2.4: 320-character UTF-16 title, two UTF-8 artists, 1977-01-02, (17).
    {"05 - Five.mp3", "mp3v24", ""},
    // Only the fallback frames TIT1, TOPE, TOAL: nothing is empty.
    {"06 - Six.mp3", "mp3fallback", ""},
    // APEv2: 300-character title, two artists in one item; no album.
    {"07 - Seven.ape", "ape", "ALBUM"},
};

void Seed(const QString &path, const QString &seed)
{
    const QString long300 = QStringLiteral("Длинное название ").repeated(40).left(300);
    if (seed == QLatin1String("vorbiscomment")) {
        QString out;
        ASSERT_EQ(RunTool(QStringLiteral("vorbiscomment"),
                          {QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("TITLE=Two"),
                           QStringLiteral("-t"), QStringLiteral("TRACKNUMBER=300"),
                           QStringLiteral("-t"), QStringLiteral("PERFORMER=Solo"),
                           QStringLiteral("-t"), QStringLiteral("ALBUM=Two Album"),
                           QStringLiteral("-t"), QStringLiteral("DATE=1999"), path},
                          &out),
                  0)
            << out.toStdString();
    } else if (seed == QLatin1String("metaflac")) {
        QString out;
        ASSERT_EQ(
            RunTool(QStringLiteral("metaflac"),
                    {QStringLiteral("--remove-all-tags"),
                     QStringLiteral("--set-tag=TITLE=") + long300,
                     QStringLiteral("--set-tag=ARTIST=A1"), QStringLiteral("--set-tag=ARTIST=A2"),
                     QStringLiteral("--set-tag=TRACKNUMBER=5/12"),
                     QStringLiteral("--set-tag=DATE=1977-01-02"),
                     QStringLiteral("--set-tag=PERFORMER=P"), path},
                    &out),
            0)
            << out.toStdString();
    } else {
        Python(QLatin1String(kSeedScript), {path, seed});
    }
}

void MakeFile(const QString &path)
{
    if (path.endsWith(QLatin1String(".mp3")))
        MakeMp3(path);
    else if (path.endsWith(QLatin1String(".ape")))
        WriteAll(path, QByteArray("MAC \x96\x0f", 6) + QByteArray(4096, '\0'));
    else
        audiotest::MakeAudio(path, path.mid(path.lastIndexOf(QLatin1Char('.'))));
}

TEST_F(TaggerKeepsFields, FillAndCommentModesChangeOnlyTheFieldsTheyWrite)
{
    for (const char *mode : {"fill", "comment"}) {
        SCOPED_TRACE(mode);
        QMap<QString, QMap<QString, QString>> before;
        for (const KeepCase &c : kKeepCases) {
            const QString path = Track(QLatin1String(c.file));
            MakeFile(path);
            Seed(path, QLatin1String(c.seed));
            before[path] = Dump(path);
            ASSERT_FALSE(before[path].isEmpty()) << c.file;
        }

        const cq::test::QuillonRun run = Tag(QLatin1String(mode));
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();

        const bool fill = QLatin1String(mode) == QLatin1String("fill");
        for (const KeepCase &c : kKeepCases) {
            SCOPED_TRACE(c.file);
            const QString path = Track(QLatin1String(c.file));
            EXPECT_EQ(StatusOf(run, path), QStringLiteral("Tagged!"));
            const QMap<QString, QString> after = Dump(path);
            QMap<QString, QString> expected = WithoutCommentAndLink(before[path]);
            const QString filled = QLatin1String(c.filledKey);
            if (fill && !filled.isEmpty()) {
                ASSERT_TRUE(after.contains(filled)) << after.keys().join(' ').toStdString();
                EXPECT_TRUE(after.value(filled).contains(QLatin1String("'Album'")))
                    << after.value(filled).toStdString();
                expected.insert(filled, after.value(filled));
            }
            EXPECT_EQ(WithoutCommentAndLink(after), expected);
            // The comment the mode writes is there.
            bool comment = false;
            for (auto it = after.begin(); it != after.end(); ++it)
                comment = comment
                    || (WrittenByEveryMode(it.key())
                        && it.value().contains(QLatin1String("Checked")));
            EXPECT_TRUE(comment);
        }
    }
}

// The full update writes every Ogg Vorbis file; the other modes keep
// refusing files whose stream does not look sound (4 channels, under 0.1 s).
TEST_F(TaggerKeepsFields, FullUpdateWritesOggFilesTheOtherModesRefuse)
{
    struct Made
    {
        const char *file;
        QStringList ffmpeg; // source and channel options
    };
    const Made files[] = {
        {"01 - Quad.ogg", {"-f", "lavfi", "-i", "sine=d=1", "-ac", "4"}},
        {"02 - Short.ogg", {"-f", "lavfi", "-i", "sine=d=0.05", "-ac", "1"}},
        {"03 - Stereo.ogg", {"-f", "lavfi", "-i", "sine=d=1", "-ac", "2"}},
    };
    const struct
    {
        const char *mode;
        const char *statuses[3];
    } cases[] = {
        {"fill", {"Error!", "Error!", "Tagged!"}},
        {"comment", {"Error!", "Error!", "Tagged!"}},
        {"full", {"Tagged!", "Tagged!", "Tagged!"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        for (const Made &m : files) {
            const QString path = Track(QLatin1String(m.file));
            QFile::remove(path);
            QString out;
            ASSERT_EQ(
                RunTool(
                    QStringLiteral("ffmpeg"),
                    QStringList {QStringLiteral("-loglevel"), QStringLiteral("error")} + m.ffmpeg
                        + QStringList {QStringLiteral("-c:a"), QStringLiteral("libvorbis"), path},
                    &out),
                0)
                << out.toStdString();
        }
        const cq::test::QuillonRun run = Tag(QLatin1String(c.mode));
        for (int i = 0; i < 3; ++i) {
            const QString path = Track(QLatin1String(files[i].file));
            EXPECT_EQ(StatusOf(run, path), QLatin1String(c.statuses[i])) << files[i].file;
            if (QLatin1String(c.mode) == QLatin1String("full")) {
                const QMap<QString, QString> tags = Dump(path);
                EXPECT_EQ(tags.value(QStringLiteral("ARTIST")), QStringLiteral("['Artist']"));
                EXPECT_EQ(tags.value(QStringLiteral("ALBUM")), QStringLiteral("['Album']"));
                EXPECT_EQ(RunTool(QStringLiteral("ogginfo"), {path}), 0) << files[i].file;
            }
        }
    }
}

// The fields the scans show: a byte-order mark read as single-byte text goes
// where it can stand, at the start; the same letters inside a word stay.
TEST_F(TaggerKeepsFields, ShownFieldsKeepLettersThatLookLikeAMark)
{
    const QString mp3 = Track(QStringLiteral("01 - One.mp3"));
    MakeMp3(mp3);
    // An ID3v1 tag in Windows-1251 whose title and album begin with the marks
    // of UTF-16 and UTF-8, and an artist that holds "яю" as a word does.
    auto field = [](const QByteArray &bytes) {
        return bytes + QByteArray(30 - bytes.size(), '\0');
    };
    const QByteArray v1 = "TAG" + field("\xFF\xFETitle") + field("\xDF \xF1\xE8\xFF\xFE")
        + field("\xEF\xBB\xBF"
                "Album")
        + "1999" + QByteArray(30, '\0') + '\xFF';
    WriteAll(mp3, ReadAll(mp3) + v1);
    const QString ogg = Track(QStringLiteral("02 - Two.ogg"));
    audiotest::MakeAudio(ogg, QStringLiteral(".ogg"));
    QString out;
    ASSERT_EQ(RunTool(QStringLiteral("vorbiscomment"),
                      {QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("TITLE=Я сияю"),
                       QStringLiteral("-t"),
                       QString::fromUtf8("ARTIST=\xEF\xBB\xBF"
                                         "Artist"),
                       QStringLiteral("-t"), QStringLiteral("GENRE=Сияю яю"), ogg},
                      &out),
              0)
        << out.toStdString();

    const struct
    {
        QString file;
        QStringList lines;
    } cases[] = {
        {mp3, {"Artist=Я сияю", "Album=Album", "Title=Title"}},
        {ogg, {"Artist=Artist", "Title=Я сияю", "Genre=Сияю яю"}},
    };
    for (const auto &c : cases) {
        const cq::test::QuillonRun run = cq::test::RunQuillon(
            {QStringLiteral("--batch"), QStringLiteral("tags"), c.file});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QList<cq::test::TsvRecord> printed = cq::test::TsvRecords(run.out);
        ASSERT_EQ(printed.size(), 1) << run.out.toStdString();
        for (const QString &line : c.lines)
            EXPECT_EQ(printed[0].value(line.section(QLatin1Char('='), 0, 0)),
                      line.section(QLatin1Char('='), 1))
                << line.toStdString() << "\n"
                << run.out.toStdString();
    }
}

} // namespace
