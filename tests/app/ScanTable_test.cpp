// The Renamer and Tagger scans, run through "--batch scan" on small trees.

#include "core/AlbumTable.h"
#include "core/ScanTableWriter.h"
#include "textformat/Tsv.h"
#include "core/SettingsModel.h"
#include "core/SettingsStore.h"
#include "core/TableLayout.h"
#include "naming/TextNormaliser.h"
#include "scan/ScanCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

using namespace cq;

namespace {

// A minimal MP3 file: a little padding and an ID3v1.1 tag.
QByteArray Mp3WithTag(const char *title, const char *artist, const char *album, const char *year,
                      int track)
{
    // QByteArray(text) stops at the first NUL, and resize pads with NULs or cuts a longer text.
    // For example, "Alb" becomes three letters followed by 27 zero bytes.
    auto field = [](const char *text, int size) {
        QByteArray b(text);
        b.resize(size, '\0');
        return b;
    };
    // This follows the ID3v1.1 layout: 3 + 30 + 30 + 30 + 4 = 127 bytes, then a 28-byte comment.
    // The zero byte after the comment marks the track byte that follows it, and 255 is the genre
    // byte that means no genre. The tag is 128 bytes in all.
    QByteArray tag = "TAG" + field(title, 30) + field(artist, 30) + field(album, 30)
        + field(year, 4) + QByteArray(28, '\0') + '\0' + char(track) + char(255);
    // The tag must be the last 128 bytes of the file, where ID3v1 readers look for it. The 256
    // zero bytes in front only give the file a body.
    return QByteArray(256, '\0') + tag;
}

// One parsed line of the program's table output, with its first two fields (Kind and Check) kept
// apart from the column cells.
struct Row
{
    QString kind;
    QString check;
    QStringList cells; // by column index; 0 and 1 empty
    // This maps a column index to the colour text from the last field. For example, "9=#FFFF00
    // 10=#FFFFE1" gives {9: "#FFFF00", 10: "#FFFFE1"}.
    QMap<int, QString> marks;

    // A column past the end of the row reads as empty instead of failing. ByPath's empty fallback
    // Row relies on this.
    QString operator[](int column) const
    {
        return column < cells.size() ? cells[column] : QString();
    }
    // "#FFFF00" is the text that WriteScanTable prints for TableColors::Yellow, as the writer test
    // below checks.
    bool Yellow(int column) const { return marks.value(column) == QLatin1String("#FFFF00"); }
};

struct ScanRun
{
    // The value -1 stays when the program does not finish within the timeout, so any test that
    // asserts code 0 fails in that case.
    int code = -1;
    QString header;
    std::vector<Row> rows;
    // This is the last non-empty line of standard error, where the scan prints its "N album
    // folders found" count.
    QString lastErrorLine;
    QString errors;

    std::vector<Row> OfKind(const char *kind) const
    {
        std::vector<Row> out;
        for (const Row &r : rows)
            if (r.kind == QLatin1String(kind))
                out.push_back(r);
        return out;
    }
    // The row whose Path ends with the given text.
    Row ByPath(int pathColumn, const QString &end) const
    {
        // The first row whose given column ends with the native form of the text is returned. A
        // leading "/" such as "/Loose" therefore matches the folder row and not "Loose/x.mp3".
        for (const Row &r : rows)
            if (r[pathColumn].endsWith(QDir::toNativeSeparators(end)))
                return r;
        // This is a non-fatal failure, so the test goes on and reads empty cells from the default
        // Row.
        ADD_FAILURE() << "no row for " << end.toStdString();
        return {};
    }
};

// Each test gets its own temporary directory. The scanned tree lives in "tree" inside it, and the
// settings file sits beside the tree so the scan never meets it.
class ScanTable : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString Root() const
    {
        return QDir::toNativeSeparators(m_dir.path() + QStringLiteral("/tree"));
    }
    // Missing parent folders are created first. The default empty content gives an empty file, so
    // such files carry no tags. The native path is returned, so it compares with the paths the
    // program prints.
    QString File(const QString &relative, const QByteArray &content = QByteArray())
    {
        const QString p = m_dir.path() + QStringLiteral("/tree/") + relative;
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return QDir::toNativeSeparators(p);
    }
    // A one-item list is passed to SetListItems. The tests use this to give a mask setting a
    // single template.
    static void Combo(ChoiceList &list, const QString &text)
    {
        SetListItems(list, {text}, false, 0);
    }

    // yes: with --yes, so the scan's own changes (duplicate sheets deleted,
    // read-only files made writable) are made.
    ScanRun Scan(const char *mode, const std::function<void(SettingsModel &)> &edit,
                 bool yes = false)
    {
        // Each run starts from the same base: letter case as is, CorrRoma off, conflict messages
        // on. The test's edit is applied after this, so it can override any of the three.
        SettingsModel settings;
        settings.LettCase = CaseAsIs;
        settings.CorrRoma = false;
        settings.DisableConflictMess = false;
        edit(settings);
        // The file is written again before every run, so settings from an earlier Scan call never
        // carry over.
        const QString ini = m_dir.path() + QStringLiteral("/Settings.ini");
        EXPECT_TRUE(SaveSettingsFile(ini, settings));

        QProcess process;
        // All options go before "scan", the mode and the root.
        QStringList args {QStringLiteral("--batch"), QStringLiteral("--settings"), ini};
        if (yes)
            args << QStringLiteral("--yes");
        process.start(
            QStringLiteral(CQ_BIN_DIR "/CQ_Quillon"),
            args + QStringList {QStringLiteral("scan"), QString::fromLatin1(mode), Root()});
        ScanRun run;
        // On timeout the run is returned with code -1 and no rows, header or errors.
        if (!process.waitForFinished(60000))
            return run;
        run.code = process.exitCode();
        run.errors = QString::fromUtf8(process.readAllStandardError());
        const QStringList errorLines = run.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        run.lastErrorLine = errorLines.isEmpty() ? QString() : errorLines.last();
        // Empty lines are skipped, so the trailing newline adds no row. The first remaining line
        // is the column header.
        QStringList lines = QString::fromUtf8(process.readAllStandardOutput())
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.isEmpty())
            return run;
        run.header = lines.takeFirst();
        for (const QString &line : lines) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            Row row;
            row.kind = fields.value(0);
            row.check = fields.value(1);
            // Every field except the last (the marks) is kept, so cells[i] lines up with header
            // column i. Cells 0 and 1 are cleared so that column lookups never return Kind or
            // Check, which are read into kind and check instead.
            row.cells = fields.mid(0, fields.size() - 1);
            row.cells[0].clear();
            row.cells[1].clear();
            // Marks are space-separated "column=colour" pairs. The part before the first '=' is
            // the column, and everything after it is the colour.
            for (const QString &mark : fields.last().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                row.marks.insert(mark.section(QLatin1Char('='), 0, 0).toInt(),
                                 mark.section(QLatin1Char('='), 1));
            run.rows.push_back(row);
        }
        return run;
    }

    QTemporaryDir m_dir;
};

// The writer is exercised directly, with no process, so escaping and mark output are checked
// without a tree.
TEST(ScanTableWriter, EscapesCellsAndListsColouredCells)
{
    // Each field is paired with its expected text. Backslashes are doubled so that a written "\t"
    // stays apart from an escaped tab.
    const struct
    {
        const char *cell, *printed;
    } fields[] = {
        {"plain", "plain"},
        {"a\\tb", "a\\\\tb"},          // a backslash and a "t" stay apart from a tab
        {"x\ty\r\nz", "x\\ty\\r\\nz"}, // tab, CR, LF
        {"C:\\Music\\", "C:\\\\Music\\\\"},
        {"\x1b]0;t\a\x7f", "\\x1B]0;t\\x07\\x7F"}, // any other control character as \xNN
    };
    for (const auto &f : fields)
        EXPECT_EQ(tsv::EscapedField(QString::fromUtf8(f.cell)), QString::fromUtf8(f.printed))
            << f.cell;

    // Rows 1 and 2 are printed but row 0, left unset, is not: the output has the header and two
    // rows.
    AlbumTable table;
    table.SetupColumns(TableMode::Tagger);
    table.SetRowCount(3);
    table.SetCell(TaggerCol::Path, 1, QStringLiteral("/a"));
    table.SetRowBackground(1, TableColors::AlbumRow);
    table.SetBackground(TaggerCol::Genre, 1, TableColors::Yellow);
    table.SetBackground(TaggerCol::Status, 1, TableColors::ToolTip);
    table.SetCell(TaggerCol::Title, 2, QStringLiteral("two\nlines"));
    table.AddCheckBox(2, true);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // WriteScanTable writes into any QIODevice, here an in-memory buffer.
    ASSERT_TRUE(WriteScanTable(table, buffer));
    const QStringList lines = QString::fromUtf8(buffer.data()).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4); // the header, two rows, the empty rest after the last "\n"
    // Row 1 has no check box, so its check prints "-". Its AlbumRow background appears nowhere,
    // while the cell backgrounds of Genre (column 9) and Status (column 10) are listed as marks.
    EXPECT_EQ(lines[1], QStringLiteral("file\t-\t\t\t\t\t\t\t\t\t\t/a\t9=#FFFF00 10=#FFFFE1"));
    // The checked box prints "1" and the newline in the title is escaped. With no marks, the last
    // field is empty, so the line ends in a tab.
    EXPECT_EQ(lines[2], QStringLiteral("file\t1\t\t\t\ttwo\\nlines\t\t\t\t\t\t\t"));
}

TEST_F(ScanTable, OutputFormatHeaderKindsChecksAndCount)
{
    File(QStringLiteral("Band - 2001 - First/01 - One.mp3"));
    File(QStringLiteral("Band - 2001 - First/02 - Two.mp3"));
    File(QStringLiteral("Band - 2002 - Second/01 - Three.mp3"));
    // GeneratorOnly takes the fields from folder and file names alone, so empty files are enough
    // here.
    const ScanRun run = Scan("renamer", [](SettingsModel &s) { s.Priority = GeneratorOnly; });
    ASSERT_EQ(run.code, 0) << run.errors.toStdString();
    EXPECT_EQ(run.header,
              QStringLiteral("Kind\tCheck\tName\tExt\tNewName\tStatus\tNumber"
                             "\tTitle\tArtist\tYear\tAlbum\tPath\tMask\tMarks"));
    QStringList kinds;
    for (const Row &r : run.rows)
        kinds << r.kind + QLatin1Char(':') + r.check;
    // A separator row, with check "-", stands between the two album folders. Album and track rows
    // are unchecked here.
    EXPECT_EQ(kinds.join(QLatin1Char(' ')),
              QStringLiteral("album:0 track:0 track:0 separator:- album:0 track:0"));
    // The count goes to standard error, so standard output holds only the table.
    EXPECT_EQ(run.lastErrorLine, QStringLiteral("CQ_Quillon: scan: 2 album folders found"));
    // The hidden Mask column is printed; the grey album background is not a mark.
    EXPECT_EQ(run.rows[0][RenamerCol::Mask], QStringLiteral("%B - %Y - %A"));
    // The Status cell's colour is the only mark on the first album row.
    EXPECT_EQ(run.rows[0].marks,
              (QMap<int, QString> {{RenamerCol::Status, QStringLiteral("#C0DCC0")}}));
    // Row 3 is the separator, which carries no marks.
    EXPECT_TRUE(run.rows[3].marks.isEmpty());
}

// A tree with no audio still prints the Tagger header, which differs from the Renamer's: it has
// Genre and no NewName or Mask.
TEST_F(ScanTable, EmptyTreePrintsTheHeaderAlone)
{
    File(QStringLiteral("notes.txt"));
    const ScanRun run = Scan("tagger", [](SettingsModel &) {});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.rows.empty());
    EXPECT_EQ(run.header,
              QStringLiteral("Kind\tCheck\tName\tExt\tNumber\tTitle\tArtist\tYear"
                             "\tAlbum\tGenre\tStatus\tPath\tMarks"));
    EXPECT_EQ(run.lastErrorLine, QStringLiteral("CQ_Quillon: scan: 0 album folders found"));
}

// Which source fills the album and track fields, by priority: the folder
// "Gen - 1990 - GenAlbum" against tags saying TagArt / TagAlb / 1987.
TEST_F(ScanTable, RenamerPriorityChoosesGeneratorOrTags)
{
    // The tag says track 3 while the file name says 05, so the Number column shows which source
    // won.
    File(QStringLiteral("Gen - 1990 - GenAlbum/05 - Name Title.mp3"),
         Mp3WithTag("TagTitle", "TagArt", "TagAlb", "1987", 3));
    // The folder "Loose" fits no album mask, and its tag has an empty album and year.
    File(QStringLiteral("Loose/x.mp3"), Mp3WithTag("LooseTitle", "LooseArt", "", "", 0));
    struct Case
    {
        int priority;
        const char *albumArtist, *trackArtist, *trackYear, *trackNumber, *trackTitle;
        const char *looseAlbumArtist, *looseTitle, *looseStatus;
    } cases[] = {
        {GeneratorThenTag, "Gen", "Gen", "1990", "05", "Name Title", "LooseArt", "x",
         "Need rename!"},
        {TagThenGenerator, "TagArt", "TagArt", "1987", "03", "TagTitle", "LooseArt", "LooseTitle",
         "Need rename!"},
        // Generator only: no tag is read, a folder no mask fits gives
        // nothing, and a name of nothing is refused.
        {GeneratorOnly, "Gen", "Gen", "1990", "05", "Name Title", "", "x", "ERROR!"},
        {TagOnly, "TagArt", "TagArt", "1987", "03", "TagTitle", "LooseArt", "LooseTitle",
         "Need rename!"},
    };
    // Each case writes a fresh settings file and runs a full scan.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.priority);
        const ScanRun run = Scan("renamer", [&](SettingsModel &s) {
            s.Priority = c.priority;
            Combo(s.NewAlbMasks, QStringLiteral("%B - %Y - %A"));
            Combo(s.NewTrkMasks, QStringLiteral("%N - %T"));
        });
        ASSERT_EQ(run.code, 0) << run.errors.toStdString();
        const Row album = run.ByPath(RenamerCol::Path, QStringLiteral("Gen - 1990 - GenAlbum"));
        const Row track = run.ByPath(RenamerCol::Path, QStringLiteral("05 - Name Title.mp3"));
        // The leading slash selects the folder row rather than its track row.
        const Row loose = run.ByPath(RenamerCol::Path, QStringLiteral("/Loose"));
        const Row looseTrack = run.ByPath(RenamerCol::Path, QStringLiteral("Loose/x.mp3"));
        EXPECT_EQ(album[RenamerCol::Artist], QLatin1String(c.albumArtist));
        EXPECT_EQ(track[RenamerCol::Artist], QLatin1String(c.trackArtist));
        EXPECT_EQ(track[RenamerCol::Year], QLatin1String(c.trackYear));
        EXPECT_EQ(track[RenamerCol::Number], QLatin1String(c.trackNumber));
        EXPECT_EQ(track[RenamerCol::Title], QLatin1String(c.trackTitle));
        EXPECT_EQ(loose[RenamerCol::Artist], QLatin1String(c.looseAlbumArtist));
        EXPECT_EQ(looseTrack[RenamerCol::Title], QLatin1String(c.looseTitle));
        // A folder no mask fits keeps its own name but compares the new name
        // with an empty text.
        EXPECT_EQ(loose[RenamerCol::CurrentName], QStringLiteral("Loose"));
        EXPECT_EQ(loose[RenamerCol::Status], QLatin1String(c.looseStatus));
        // Only the refused name leaves the folder unchecked; "Need rename!" checks it.
        EXPECT_EQ(loose.check, c.looseStatus == std::string("ERROR!") ? "0" : "1");
    }
}

// The folder "Loose" fits no mask, so under GeneratorOnly the album fields stay empty even though
// the tag holds them.
TEST_F(ScanTable, RenamerGeneratorOnlyLeavesTheTemplateLiteral)
{
    File(QStringLiteral("Loose/01 - A.mp3"), Mp3WithTag("T", "TagArt", "TagAlb", "1999", 1));
    const ScanRun run = Scan("renamer", [](SettingsModel &s) {
        s.Priority = GeneratorOnly;
        Combo(s.NewAlbMasks, QStringLiteral("%B - %Y - %A"));
    });
    ASSERT_EQ(run.code, 0);
    const Row album = run.rows.at(0);
    EXPECT_EQ(album[RenamerCol::Artist], QString());
    EXPECT_EQ(album[RenamerCol::Album], QString());
    EXPECT_EQ(album[RenamerCol::Year], QString());
    // Every field of "%B - %Y - %A" is empty, so only the literal text is left: "" + " - " + "" +
    // " - " + "" gives " -  - ".
    EXPECT_EQ(album[RenamerCol::NewName], QStringLiteral(" -  - "));
}

// NumLeadZero is on for every case; only the extension case setting changes between them.
TEST_F(ScanTable, RenamerStatusesExtensionsAndTrims)
{
    File(QStringLiteral("Band - 2001 - Album/01 - Song.FLAC"));
    File(QStringLiteral("Band - 2001 - Album/Intro.mp3"));     // no number: " - Intro" trimmed
    File(QStringLiteral("Band - 2001 - Album/3 - Third.mp3")); // number gets its zero
    struct Case
    {
        bool extLowCase;
        const char *flacType;
    } cases[] = {{true, ".flac"}, {false, ".FLAC"}};
    for (const Case &c : cases) {
        const ScanRun run = Scan("renamer", [&](SettingsModel &s) {
            s.Priority = GeneratorOnly;
            s.ExtLowCase = c.extLowCase;
            s.NumLeadZero = true;
            Combo(s.NewTrkMasks, QStringLiteral("%N - %T"));
        });
        ASSERT_EQ(run.code, 0);
        const Row song = run.ByPath(RenamerCol::Path, QStringLiteral("01 - Song.FLAC"));
        EXPECT_EQ(song[RenamerCol::Type], QLatin1String(c.flacType));
        EXPECT_EQ(song[RenamerCol::CurrentName], QStringLiteral("01 - Song"));
        EXPECT_EQ(song[RenamerCol::NewName], QStringLiteral("01 - Song"));
        // The extension is not part of the compared names, so "01 - Song" is unchanged and the
        // track stays unchecked whichever case the type is shown in.
        EXPECT_EQ(song[RenamerCol::Status], QStringLiteral("Name -> OK"));
        EXPECT_EQ(song.check, QStringLiteral("0"));

        const Row intro = run.ByPath(RenamerCol::Path, QStringLiteral("Intro.mp3"));
        EXPECT_EQ(intro[RenamerCol::NewName], QStringLiteral("Intro"));
        EXPECT_EQ(intro[RenamerCol::Status], QStringLiteral("Name -> OK"));

        const Row third = run.ByPath(RenamerCol::Path, QStringLiteral("3 - Third.mp3"));
        // With NumLeadZero on, "3" becomes "03", so the name changes and the row is checked.
        EXPECT_EQ(third[RenamerCol::NewName], QStringLiteral("03 - Third"));
        EXPECT_EQ(third[RenamerCol::Status], QStringLiteral("Need rename!"));
        EXPECT_EQ(third.check, QStringLiteral("1"));
        // "#FFFFE1" is the text printed for TableColors::ToolTip, as the writer test shows.
        EXPECT_EQ(third.marks.value(RenamerCol::Status), QStringLiteral("#FFFFE1"));
    }
}

TEST_F(ScanTable, RenamerCueSheetTakesTheImageTypeSuffix)
{
    File(QStringLiteral("Band - 2001 - Live/Disc.ape"));
    // This sheet names Disc.ape as its image file.
    File(QStringLiteral("Band - 2001 - Live/Disc.cue"),
         "PERFORMER \"Band\"\r\nFILE \"Disc.ape\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 "
         "00:00:00\r\n");
    File(QStringLiteral("Other - 2002 - Lost/Lost.flac"));
    // This sheet names no image file.
    File(QStringLiteral("Other - 2002 - Lost/Lost.cue"), "REM nothing\r\n");
    // AddPrefix only changes the sheet rows; the image's new name stays the same in both runs.
    for (bool addPrefix : {true, false}) {
        const ScanRun run = Scan("renamer", [&](SettingsModel &s) {
            s.Priority = GeneratorOnly;
            s.AddPrefix = addPrefix;
            Combo(s.NewImgMasks, QStringLiteral("%B - %A"));
        });
        ASSERT_EQ(run.code, 0) << run.errors.toStdString();
        const Row cue = run.ByPath(RenamerCol::Path, QStringLiteral("Live/Disc.cue"));
        const Row image = run.ByPath(RenamerCol::Path, QStringLiteral("Live/Disc.ape"));
        const Row lost = run.ByPath(RenamerCol::Path, QStringLiteral("Lost/Lost.cue"));
        // With AddPrefix, the sheet name gets "_" plus the type of the image it names, without the
        // dot: ".ape" gives "_ape".
        EXPECT_EQ(cue[RenamerCol::NewName],
                  addPrefix ? QStringLiteral("Band - Live_ape") : QStringLiteral("Band - Live"));
        // A sheet naming no image still gets the "_", with nothing after it.
        EXPECT_EQ(lost[RenamerCol::NewName],
                  addPrefix ? QStringLiteral("Other - Lost_") : QStringLiteral("Other - Lost"));
        EXPECT_EQ(image[RenamerCol::NewName], QStringLiteral("Band - Live"));
        EXPECT_EQ(cue[RenamerCol::Mask], QStringLiteral("%B - %A"));
        EXPECT_EQ(image[RenamerCol::Mask], QStringLiteral("%B - %A"));
        // Image and sheet differ by their type, so they do not collide.
        EXPECT_FALSE(image.Yellow(RenamerCol::NewName));
        EXPECT_FALSE(cue.Yellow(RenamerCol::NewName));
    }
}

TEST_F(ScanTable, RenamerDuplicateNamesAreMarkedInPairs)
{
    // Album template %B: "Band" and "BAND" collide, "Solo" does not.
    File(QStringLiteral("Band - 2001 - One/01 - Intro.flac"));
    File(QStringLiteral("Band - 2001 - One/01 - intro.mp3")); // other type: no collision
    File(QStringLiteral("BAND - 2002 - Two/01 - Song.FLAC"));
    File(QStringLiteral("BAND - 2002 - Two/01 - song.flac")); // same type but for case
    File(QStringLiteral("BAND - 2002 - Two/02 - Other.flac"));
    File(QStringLiteral("Solo - 2003 - Three/01 - A.mp3"));
    // DisableConflictMess changes only the warnings on standard error; the marks and checks must
    // be the same in both runs.
    for (bool quiet : {false, true}) {
        const ScanRun run = Scan("renamer", [&](SettingsModel &s) {
            s.Priority = GeneratorOnly;
            s.ExtLowCase = false;
            s.DisableConflictMess = quiet;
            Combo(s.NewAlbMasks, QStringLiteral("%B"));
        });
        ASSERT_EQ(run.code, 0);
        std::map<QString, std::pair<bool, QString>> seen; // path end -> (yellow, check)
        for (const char *end :
             {"/Band - 2001 - One", "/BAND - 2002 - Two", "/Solo - 2003 - Three", "01 - Intro.flac",
              "01 - intro.mp3", "01 - Song.FLAC", "01 - song.flac", "02 - Other.flac"}) {
            const Row r = run.ByPath(RenamerCol::Path, QLatin1String(end));
            seen[QLatin1String(end)] = {r.Yellow(RenamerCol::NewName), r.check};
        }
        using P = std::pair<bool, QString>;
        const QString on = QStringLiteral("1"), off = QStringLiteral("0");
        EXPECT_EQ(seen[QStringLiteral("/Band - 2001 - One")], P(true, off));
        EXPECT_EQ(seen[QStringLiteral("/BAND - 2002 - Two")], P(true, off));
        // "Solo" is unique, and its new name differs from the folder's name, so the folder is
        // checked.
        EXPECT_EQ(seen[QStringLiteral("/Solo - 2003 - Three")], P(false, on));
        EXPECT_EQ(seen[QStringLiteral("01 - Intro.flac")], P(false, off));
        EXPECT_EQ(seen[QStringLiteral("01 - intro.mp3")], P(false, off));
        // These two differ only by the case of name and type, and they collide although ExtLowCase
        // is off. A colliding pair is marked yellow on both rows and left unchecked.
        EXPECT_EQ(seen[QStringLiteral("01 - Song.FLAC")], P(true, off));
        EXPECT_EQ(seen[QStringLiteral("01 - song.flac")], P(true, off));
        EXPECT_EQ(seen[QStringLiteral("02 - Other.flac")], P(false, off));

        // The two warnings are looked for as fixed Russian texts, one for album folders and one
        // for tracks within an album.
        const bool albumMessage = run.errors.contains(
            QStringLiteral("Найдены одинаковые новые имена папок альбомов!"));
        const bool trackMessage = run.errors.contains(
            QStringLiteral("Найдены одинаковые новые имена треков в пределах альбома!"));
        EXPECT_EQ(albumMessage, !quiet);
        EXPECT_EQ(trackMessage, !quiet);
        EXPECT_EQ(run.lastErrorLine, QStringLiteral("CQ_Quillon: scan: 3 album folders found"));
    }
}

TEST_F(ScanTable, RenamerDeletesDuplicateCueSheetsFirstWhenAsked)
{
    const QByteArray sheet = "PERFORMER \"Band\"\r\nFILE \"Disc.ape\" WAVE\r\n";
    File(QStringLiteral("Band - 2001 - Live/Disc.ape"));
    File(QStringLiteral("Band - 2001 - Live/Disc.cue"), sheet);
    const QString copy = File(QStringLiteral("Band - 2001 - Live/Disc2.cue"), sheet);
    // Both sheets have the same content. Without deletion, the image and the two sheets make three
    // track rows.
    ScanRun run = Scan("renamer", [](SettingsModel &s) { s.DelDoubleCUEs = false; });
    EXPECT_EQ(run.OfKind("track").size(), 3u);
    EXPECT_TRUE(QFileInfo::exists(copy));
    // The setting alone deletes nothing: changes on disk need --yes as well.
    run = Scan("renamer", [](SettingsModel &s) { s.DelDoubleCUEs = true; });
    EXPECT_EQ(run.OfKind("track").size(), 3u); // not without --yes
    EXPECT_TRUE(QFileInfo::exists(copy));
    // With the setting and --yes, the duplicate is deleted before the table is built, so only the
    // image and one sheet are listed.
    run = Scan(
        "renamer", [](SettingsModel &s) { s.DelDoubleCUEs = true; }, true);
    EXPECT_EQ(run.OfKind("track").size(), 2u);
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST_F(ScanTable, RenamerMakesListedFilesWritable)
{
    const QString path = File(QStringLiteral("Band - 2001 - Album/01 - A.mp3"));
    // The owner and group can read but nobody can write.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    ScanRun run = Scan("renamer", [](SettingsModel &) {});
    ASSERT_EQ(run.code, 0);
    EXPECT_FALSE(QFileInfo(path).permissions() & QFileDevice::WriteOwner); // not without --yes
    // Only with --yes does the scan add owner write permission to the listed file.
    run = Scan(
        "renamer", [](SettingsModel &) {}, true);
    ASSERT_EQ(run.code, 0);
    EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
}

// The first tag has artist "Art" and year 1987. The second has no artist and year 1988, so the
// tags disagree on year, and the second also lacks the artist.
TEST_F(ScanTable, TaggerMarksMissingAndMixedValues)
{
    File(QStringLiteral("Gen - 1990 - GenAlbum/01 - One.mp3"),
         Mp3WithTag("One", "Art", "Alb", "1987", 1));
    File(QStringLiteral("Gen - 1990 - GenAlbum/02 - Two.mp3"),
         Mp3WithTag("Two", "", "Alb", "1988", 2));
    struct Case
    {
        int priority;
        const char *albumArtist, *albumYear, *secondArtist, *secondYear;
        bool albumYearYellow, secondArtistYellow;
    } cases[] = {
        {GeneratorThenTag, "Gen", "1990", "Gen", "1990", false, false},
        // Tag first: the album decides per field; a file without the field
        // keeps its own empty value instead of the generator's.
        {TagThenGenerator, "Art", "MIX", "", "1988", true, true},
        {TagOnly, "Art", "MIX", "", "1988", true, true},
    };
    // Each case writes a fresh settings file and runs a full scan.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.priority);
        const ScanRun run = Scan("tagger",
                                 [&](SettingsModel &s) { s.TaggerPriority = c.priority; });
        ASSERT_EQ(run.code, 0) << run.errors.toStdString();
        // The first row is the album row.
        const Row album = run.rows.at(0);
        const Row second = run.ByPath(TaggerCol::Path, QStringLiteral("02 - Two.mp3"));
        EXPECT_EQ(album[TaggerCol::Artist], QLatin1String(c.albumArtist));
        EXPECT_EQ(album[TaggerCol::Year], QLatin1String(c.albumYear));
        EXPECT_EQ(album.Yellow(TaggerCol::Year), c.albumYearYellow);
        EXPECT_EQ(second[TaggerCol::Artist], QLatin1String(c.secondArtist));
        EXPECT_EQ(second[TaggerCol::Year], QLatin1String(c.secondYear));
        EXPECT_EQ(second.Yellow(TaggerCol::Artist), c.secondArtistYellow);
        // The tags carry no genre (255): empty and yellow.
        EXPECT_EQ(second[TaggerCol::Genre], QString());
        // The missing genre is marked on the track and on the album row alike.
        EXPECT_TRUE(second.Yellow(TaggerCol::Genre));
        EXPECT_TRUE(album.Yellow(TaggerCol::Genre));
        EXPECT_EQ(second[TaggerCol::Type], QStringLiteral(".mp3"));
        EXPECT_EQ(second[TaggerCol::Status], QString());
    }
}

TEST_F(ScanTable, TaggerGeneratorOnlyNumbersAndCheckBoxes)
{
    // The tag is present but must be ignored under GeneratorOnly.
    File(QStringLiteral("Gen - 1990 - GenAlbum/0 - Zero.MP3"),
         Mp3WithTag("T", "A", "B", "2000", 1));
    File(QStringLiteral("Gen - 1990 - GenAlbum/00 - Double.mp3"));
    File(QStringLiteral("Gen - 1990 - GenAlbum/No number.mp3"));
    File(QStringLiteral("Other/x.flac"));
    const ScanRun run = Scan("tagger", [](SettingsModel &s) {
        s.TaggerPriority = GeneratorOnly;
        s.NumLeadZero = false;
    });
    ASSERT_EQ(run.code, 0);
    const Row zero = run.ByPath(TaggerCol::Path, QStringLiteral("0 - Zero.MP3"));
    const Row doubleZero = run.ByPath(TaggerCol::Path, QStringLiteral("00 - Double.mp3"));
    const Row none = run.ByPath(TaggerCol::Path, QStringLiteral("No number.mp3"));
    // With NumLeadZero off, the number is taken as written. "0" is marked yellow and "00" is not;
    // a name without a number is marked yellow too.
    EXPECT_EQ(zero[TaggerCol::Number], QStringLiteral("0"));
    EXPECT_TRUE(zero.Yellow(TaggerCol::Number));
    EXPECT_EQ(doubleZero[TaggerCol::Number], QStringLiteral("00"));
    EXPECT_FALSE(doubleZero.Yellow(TaggerCol::Number));
    EXPECT_TRUE(none.Yellow(TaggerCol::Number));
    EXPECT_EQ(zero[TaggerCol::Type], QStringLiteral(".mp3"));
    EXPECT_EQ(zero[TaggerCol::Artist], QStringLiteral("Gen")); // the tag is not read
    EXPECT_EQ(zero[TaggerCol::File], QStringLiteral("0 - Zero"));
    // Under GeneratorOnly no file or folder row is checked and no genre is filled, so every
    // non-separator row has an empty, yellow Genre.
    for (const Row &r : run.rows) {
        if (r.kind == QLatin1String("separator")) {
            EXPECT_EQ(r.check, QStringLiteral("-"));
            continue;
        }
        EXPECT_EQ(r.check, QStringLiteral("0")) << r[TaggerCol::Path].toStdString();
        EXPECT_EQ(r[TaggerCol::Genre], QString());
        EXPECT_TRUE(r.Yellow(TaggerCol::Genre));
    }
    // "Other" fits no album mask: it keeps its name as File, and its artist, album and year are
    // all marked yellow.
    const Row other = run.ByPath(TaggerCol::Path, QStringLiteral("/Other"));
    EXPECT_EQ(other[TaggerCol::File], QStringLiteral("Other"));
    EXPECT_TRUE(other.Yellow(TaggerCol::Artist));
    EXPECT_TRUE(other.Yellow(TaggerCol::Album));
    EXPECT_TRUE(other.Yellow(TaggerCol::Year));
}

// A small generated collection of real FLAC, MP3, Ogg and WavPack files and
// a CUE image album: the Tagger reads every format's tags and the summary
// markers appear where the generator made the tags disagree.
TEST_F(ScanTable, GeneratedCollectionReadsTagsOfEveryFormat)
{
    // The generator is run with the python3 at /usr/bin, the tree root, 8 albums and 2 jobs. It is
    // given up to 120 seconds.
    QProcess generator;
    generator.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(CQ_SOURCE_DIR "/bench/make_collection.py"), Root(),
                     QStringLiteral("8"), QStringLiteral("--jobs"), QStringLiteral("2")});
    ASSERT_TRUE(generator.waitForFinished(120000));
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();

    const ScanRun run = Scan("tagger", [](SettingsModel &s) { s.TaggerPriority = TagOnly; });
    ASSERT_EQ(run.code, 0) << run.errors.toStdString();
    EXPECT_EQ(run.lastErrorLine, QStringLiteral("CQ_Quillon: scan: 8 album folders found"));
    QMap<QString, int> typesWithTitle;
    // A type counts only when one of its track rows has title, artist and genre all filled. Each
    // of the five types must have at least one such row.
    for (const Row &r : run.OfKind("track")) {
        if (!r[TaggerCol::Title].isEmpty() && !r[TaggerCol::Artist].isEmpty()
            && !r[TaggerCol::Genre].isEmpty())
            ++typesWithTitle[r[TaggerCol::Type]];
    }
    for (const char *type : {".flac", ".mp3", ".ogg", ".wv", ".cue"})
        EXPECT_GT(typesWithTitle.value(QLatin1String(type)), 0) << type;

    // The folder names come from the generator script. The checks show "MIX" for years that
    // differ, "Various Artists" for artists that differ, and no marks where the tags agree.
    const Row mixedYear = run.ByPath(TaggerCol::Path,
                                     QStringLiteral("/Blue Harbour - 1984 - Signals 3"));
    EXPECT_EQ(mixedYear[TaggerCol::Year], QStringLiteral("MIX"));
    EXPECT_TRUE(mixedYear.Yellow(TaggerCol::Year));
    const Row mixedArtist = run.ByPath(TaggerCol::Path, QStringLiteral("/Сплин/2005 - Город 6"));
    EXPECT_EQ(mixedArtist[TaggerCol::Artist], QStringLiteral("Various Artists"));
    EXPECT_TRUE(mixedArtist.Yellow(TaggerCol::Artist));
    const Row plain = run.ByPath(TaggerCol::Path, QStringLiteral("/Кино/1977 - Лето 2"));
    EXPECT_EQ(plain[TaggerCol::Artist], QStringLiteral("Кино"));
    EXPECT_EQ(plain[TaggerCol::Year], QStringLiteral("1977"));
    EXPECT_TRUE(plain.marks.isEmpty());
}

TEST_F(ScanTable, BadArgumentsAreRefused)
{
    File(QStringLiteral("A/1.mp3"));
    QProcess process;
    // The cases are: no root, an unknown mode, and a root that does not exist. Each must give exit
    // code 2 and no table. The one QProcess is restarted for each case.
    for (const QStringList &args :
         {QStringList {QStringLiteral("scan"), QStringLiteral("renamer")},
          QStringList {QStringLiteral("scan"), QStringLiteral("painter"), Root()},
          QStringList {QStringLiteral("scan"), QStringLiteral("renamer"),
                       Root() + QStringLiteral("/missing")}}) {
        process.start(QStringLiteral(CQ_BIN_DIR "/CQ_Quillon"),
                      QStringList {QStringLiteral("--batch")} + args);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    }
}

} // namespace
