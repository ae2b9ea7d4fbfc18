// The album tags of CUE sheets: reading them for the scans and the Tagger's
// writing.

#include "fileops/CueSheet.h"
#include "fileops/CueTagLines.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Decodes each literal as UTF-8 so the Cyrillic test values arrive intact.
QStringList Lines(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *line : lines)
        out << QString::fromUtf8(line);
    return out;
}

// Joins lines with LF into a std::string, so a failing EXPECT_EQ prints the whole sheet readably.
std::string Text(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Keywords in mixed case and indentation show that matching ignores case and that each line keeps
// its own spelling and leading spaces. The track performer equals the album's, so this sheet has a
// single performer.
const QStringList kSheet = Lines({
    "rem genre Pop",
    "REM DATE 1990",
    "Rem Comment \"old\"",
    "  performer \"Old Artist\"",
    "title \"Old Album\"",
    "FILE \"a.flac\" WAVE",
    "  TRACK 01 AUDIO",
    "    TITLE \"One\"",
    "    PERFORMER \"Old Artist\"",
    "    INDEX 01 00:00:00",
});

// Gives the fields in the order artist, album, year, number, title, genre, one per line;
// "\n\n\n\n\n" means all six are empty.
std::string Fields(const cq::TTagTrackInfo &i)
{
    return Text({i.artist, i.album, i.year, i.number, i.title, i.genre});
}

TEST(CueAlbumTags, FirstGenreDateAndTitleLastFileNameAndOnePerformerCaseBlind)
{
    const QStringList sheet = Lines(
        {"REM GENRE \"Jazz\"", "REM DATE 1975", "REM GENRE \"Ignored\"", "PERFORMER \"Band\"",
         "TITLE \"The Album\"", "FILE \"The Album.flac\" WAVE", "  TRACK 01 AUDIO",
         "    TITLE \"Track one\"", "    PERFORMER \"band\"", "    INDEX 01 00:00:00"});
    // The artist is Band, since the track's "band" differs only in case. The album comes from
    // TITLE and the year from the first DATE. The number is empty. The title is the last FILE name
    // without its extension, and the genre is the first GENRE with its quotes removed.
    EXPECT_EQ(Fields(cq::ReadCueAlbumTags(sheet)), "Band\nThe Album\n1975\n\nThe Album\nJazz");

    struct Case
    {
        QStringList lines;
        QString artist;
        QString title;
    } cases[] = {
        {Lines({"PERFORMER \"A\"", "PERFORMER \"B\""}), cq::kVariousArtists, {}},
        {Lines({"FILE \"NoDot\" WAVE"}), {}, {}},
        {Lines({"FILE \"first.ape\" WAVE", "FILE \"second.v1.ape\" WAVE"}),
         {},
         QStringLiteral("second.v1")},
    };
    for (const Case &c : cases) {
        const cq::TTagTrackInfo info = cq::ReadCueAlbumTags(c.lines);
        EXPECT_EQ(info.artist, c.artist) << Text(c.lines);
        EXPECT_EQ(info.title, c.title) << Text(c.lines);
    }
}

TEST(CueAlbumTags, SheetOnDiskIsLoadedInItsEncodingAndUnreadableOneGivesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.cue"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Windows-1251: "Кино" as single bytes, lines ended by LF alone.
    file.write("PERFORMER \"\xCA\xE8\xED\xEE\"\nTITLE \"Album\"\n");
    file.close();
    // The 1251 bytes, with lines ended by LF alone, are read in their encoding. The missing file
    // and the folder path below both give all six fields empty.
    EXPECT_EQ(Fields(cq::ReadCueAlbumTags(path)), "Кино\nAlbum\n\n\n\n");
    EXPECT_EQ(Fields(cq::ReadCueAlbumTags(dir.filePath(QStringLiteral("missing.cue")))),
              "\n\n\n\n\n");
    EXPECT_EQ(Fields(cq::ReadCueAlbumTags(dir.path())), "\n\n\n\n\n");
}

TEST(CueTagLines, ReplacesEachLineKeepingItsStartAndReplacesEverySinglePerformer)
{
    QStringList lines = kSheet;
    // Arguments go lines, artist, comment, genre, year, album, then a flag. With the flag true,
    // the comment "c" is written; the second call of the next test, with false, leaves its comment
    // out.
    cq::SetCueTagLines(lines, QStringLiteral("Новый"), QStringLiteral("c"), QStringLiteral("Rock"),
                       QStringLiteral("2001"), QStringLiteral("Альбом"), true);
    // Each value is quoted, the date too, and written after the line's own keyword spelling and
    // indentation. The track PERFORMER is replaced as well because the sheet has one performer.
    EXPECT_EQ(Text(lines),
              Text(Lines({
                  "rem genre \"Rock\"",
                  "REM DATE \"2001\"",
                  "Rem Comment \"c\"",
                  "  performer \"Новый\"",
                  "title \"Альбом\"",
                  "FILE \"a.flac\" WAVE",
                  "  TRACK 01 AUDIO",
                  "    TITLE \"One\"",
                  "    PERFORMER \"Новый\"",
                  "    INDEX 01 00:00:00",
              })));
}

TEST(CueTagLines, InsertsMissingRemLinesOnTopAndLeavesEmptyValuesAlone)
{
    QStringList lines = Lines({"FILE \"a.wv\" WAVE", "  TRACK 01 AUDIO", "    TITLE \"One\""});
    cq::SetCueTagLines(lines, QString(), QStringLiteral("c"), QStringLiteral("Rock"),
                       QStringLiteral("2001"), QStringLiteral("Album"), true);
    // No header TITLE: the track's title is not the album's to take.
    EXPECT_EQ(Text(lines),
              Text(Lines({"REM DATE \"2001\"", "REM GENRE \"Rock\"", "REM COMMENT \"c\"",
                          "FILE \"a.wv\" WAVE", "  TRACK 01 AUDIO", "    TITLE \"One\""})));

    QStringList unchanged = kSheet;
    // All values empty and the flag false: every line stays as it was, the existing comment
    // included.
    cq::SetCueTagLines(unchanged, QString(), QStringLiteral("ignored"), QString(), QString(),
                       QString(), false);
    EXPECT_EQ(Text(unchanged), Text(kSheet));
}

TEST(CueTagLines, DifferentPerformersChangeOnlyTheAlbumsOwn)
{
    QStringList lines = Lines({"PERFORMER \"Various\"", "TITLE \"A\"", "TRACK 01 AUDIO",
                               "  PERFORMER \"X\"", "TRACK 02 AUDIO", "  PERFORMER \"Y\""});
    EXPECT_FALSE(cq::HasSinglePerformer(lines));
    cq::SetCueTagLines(lines, QStringLiteral("Z"), QString(), QString(), QString(), QString(),
                       false);
    EXPECT_EQ(lines[0], QStringLiteral("PERFORMER \"Z\""));
    EXPECT_EQ(lines[3], QStringLiteral("  PERFORMER \"X\""));
    EXPECT_EQ(lines[5], QStringLiteral("  PERFORMER \"Y\""));

    // Performers that differ only in letter case and trailing spaces count as one, and a sheet
    // with no PERFORMER line also counts as single.
    EXPECT_TRUE(cq::HasSinglePerformer(Lines({"performer \"A\"", "  PERFORMER \"a\"  "})));
    EXPECT_TRUE(cq::HasSinglePerformer(Lines({"TITLE \"x\""})));
}

TEST(CueTagLines, KeywordsInsideValuesAreText)
{
    // A comment about "a title sequence" is neither the album title line nor
    // a performer line; the track title holding "rem genre" is no genre.
    const QStringList sheet = Lines({"REM COMMENT \"a title sequence by the performer here\"",
                                     "PERFORMER \"Band\"", "TITLE \"Album\"",
                                     "FILE \"a.flac\" WAVE", "  TRACK 01 AUDIO",
                                     "    TITLE \"Why rem genre \"", "    PERFORMER \"Band\""});
    QStringList lines = sheet;
    cq::SetCueTagLines(lines, QStringLiteral("New"), QString(), QString(), QString(),
                       QStringLiteral("New album"), false);
    // The comment line is left alone even though its value contains "title" and "performer".
    EXPECT_EQ(lines[0], sheet[0]);
    EXPECT_EQ(lines[1], QStringLiteral("PERFORMER \"New\""));
    EXPECT_EQ(lines[2], QStringLiteral("TITLE \"New album\""));
    EXPECT_EQ(lines[6], QStringLiteral("    PERFORMER \"New\""));
    const cq::TTagTrackInfo read = cq::ReadCueAlbumTags(sheet);
    EXPECT_EQ(read.album, QStringLiteral("Album"));
    EXPECT_EQ(read.artist, QStringLiteral("Band"));
    // The only "rem genre" sits inside a track title's quotes, so no genre is read.
    EXPECT_TRUE(read.genre.isEmpty());

    // SetCueCommentLine finds the existing REM COMMENT line and replaces its value.
    cq::SetCueCommentLine(lines, QStringLiteral("c"));
    EXPECT_EQ(lines[0], QStringLiteral("REM COMMENT \"c\"")) << "its own line is the comment";
}

TEST(CueTagLines, EmptyCommentDeletesTheCommentLine)
{
    QStringList lines = kSheet;
    cq::SetCueCommentLine(lines, QString());
    // An empty comment removes the one comment line, so the sheet is one line shorter.
    EXPECT_EQ(lines.size(), kSheet.size() - 1);
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("Comment")));

    QStringList none = Lines({"TITLE \"A\""});
    // With no comment line to remove, an empty comment inserts nothing.
    cq::SetCueCommentLine(none, QString());
    EXPECT_EQ(Text(none), Text(Lines({"TITLE \"A\""})));
}

// Write puts the given bytes in a.cue inside a temporary folder that QTemporaryDir removes after
// each test. Read returns empty bytes for a file it cannot open, so a missing file compares as
// empty.
class CueTagFiles : public ::testing::Test
{
protected:
    QString Write(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("a.cue"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QByteArray Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

TEST_F(CueTagFiles, WriteCueTagsNormalisesKeywordsAndKeeps1251)
{
    // "Альбом" in Windows-1251.
    const QString path = Write("title \"\xc0\xeb\xfc\xe1\xee\xec\"\r\nfile \"a.ape\" wave\r\n"
                               "  track 01 audio\r\n    index 01 00:00:00\r\n");
    ASSERT_TRUE(cq::WriteCueTags(path, QStringLiteral("Исполнитель"), QString(), QString(),
                                 QStringLiteral("1999"), QString(), true));
    // Keywords on every line are upper-cased, REM DATE is inserted on top, and the title's 1251
    // bytes come back unchanged. No PERFORMER line is added for the artist, since the sheet had
    // none to replace.
    EXPECT_EQ(Read(path),
              QByteArray("REM DATE \"1999\"\r\nTITLE \"\xc0\xeb\xfc\xe1\xee\xec\"\r\n"
                         "FILE \"a.ape\" WAVE\r\n  TRACK 01 AUDIO\r\n"
                         "    INDEX 01 00:00:00\r\n"));
}

// The Tagger's write upper-cases keywords only: neither the values it writes
// nor those it leaves are recased.
TEST_F(CueTagFiles, WriteCueTagsLeavesTheLetterCaseOfValues)
{
    const QString path = Write("rem comment \"ripped: title, performer, index\"\r\n"
                               "performer \"The Band\"\r\n"
                               "title \"Main title theme\"\r\n"
                               "file \"main title theme.wav\" wave\r\n"
                               "  track 01 audio\r\n"
                               "    title \"Rem date of the track\"\r\n"
                               "    index 01 00:00:00\r\n");
    ASSERT_TRUE(cq::WriteCueTags(path, QStringLiteral("a performer of title"), QString(),
                                 QStringLiteral("rem genre"), QString(), QString(), false));
    // REM GENRE is inserted on top. The "rem comment" line keeps its lower case because the flag
    // is false and the comment is not written, while TITLE, FILE, TRACK and INDEX are upper-cased.
    EXPECT_EQ(Read(path),
              QByteArray("REM GENRE \"rem genre\"\r\n"
                         "rem comment \"ripped: title, performer, index\"\r\n"
                         "PERFORMER \"a performer of title\"\r\n"
                         "TITLE \"Main title theme\"\r\n"
                         "FILE \"main title theme.wav\" WAVE\r\n"
                         "  TRACK 01 AUDIO\r\n"
                         "    TITLE \"Rem date of the track\"\r\n"
                         "    INDEX 01 00:00:00\r\n"));
}

TEST_F(CueTagFiles, WriteCueCommentTouchesNothingElse)
{
    const QString path = Write("REM COMMENT \"x\"\r\nfile \"a.ape\" wave\r\n");
    ASSERT_TRUE(cq::WriteCueComment(path, QStringLiteral("new")));
    // Unlike WriteCueTags, WriteCueComment leaves the lower-case "file ... wave" line as it was.
    // The empty comment below removes the comment line.
    EXPECT_EQ(Read(path), QByteArray("REM COMMENT \"new\"\r\nfile \"a.ape\" wave\r\n"));
    ASSERT_TRUE(cq::WriteCueComment(path, QString()));
    EXPECT_EQ(Read(path), QByteArray("file \"a.ape\" wave\r\n"));

    // Both writers fail on a missing sheet, and the last check shows that neither creates it.
    EXPECT_FALSE(
        cq::WriteCueComment(m_dir.filePath(QStringLiteral("gone.cue")), QStringLiteral("c")));
    EXPECT_FALSE(cq::WriteCueTags(m_dir.filePath(QStringLiteral("gone.cue")), QString(),
                                  QStringLiteral("c"), QString(), QString(), QString(), true));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("gone.cue"))));
}

} // namespace
