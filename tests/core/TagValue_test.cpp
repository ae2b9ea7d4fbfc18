/*
 * Tests how tag text is written into an album table and how a genre list is edited, asked about,
 * saved and loaded. The fixture builds a two-album tagger table, then checks that single fields,
 * whole fields of an album and track numbering change only the cells meant. The genre tests drive
 * a scripted frontend, which records each message and question and answers questions from a preset
 * script. The file tests use a temporary folder to check the list's on-disk form and its refusals.
 */
#include "core/GenreList.h"
#include "core/TagValueRules.h"

#include "support/NameEditTables.h"
#include "core/AlbumTable.h"
#include "platform/Codec1251.h"
#include "support/ScriptedFrontend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cq;
using namespace cq::test;

namespace {

// Row 3 gets a status text and a checked box before each test, so the tests can show that tag
// writes leave both alone.
class TagValueTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FillEditorTable(m_t, TableMode::Tagger, TwoAlbums());
        m_t.SetCell(TaggerCol::Status, 3, QStringLiteral("Tagged!"));
        m_t.SetChecked(3, true);
    }
    QString Cell(int column, int row) const { return m_t.Cell(column, row); }

    AlbumTable m_t;
};

TEST_F(TagValueTable, SingleFieldsAndOk)
{
    // Spaces around the value are trimmed before it is stored.
    WriteTagField(m_t, 3, EditField::Title, "  Deux  ");
    EXPECT_EQ(Cell(TaggerCol::Title, 3), "Deux");
    // An empty genre leaves the cell as it was.
    WriteTagField(m_t, 3, EditField::Genre, "   ");
    EXPECT_EQ(Cell(TaggerCol::Genre, 3), "Rock");

    // The six values go to artist, album, year, number, title and genre in that order, each
    // trimmed; the empty genre keeps "Rock".
    WriteTagFields(m_t, 3, {" Art ", "Alb", "2010", "7", "T", ""});
    EXPECT_EQ(Cell(TaggerCol::Artist, 3), "Art");
    EXPECT_EQ(Cell(TaggerCol::Album, 3), "Alb");
    EXPECT_EQ(Cell(TaggerCol::Year, 3), "2010");
    EXPECT_EQ(Cell(TaggerCol::Number, 3), "7");
    EXPECT_EQ(Cell(TaggerCol::Title, 3), "T");
    EXPECT_EQ(Cell(TaggerCol::Genre, 3), "Rock");
    WriteTagFields(m_t, 3, {"Art", "Alb", "2010", "7", "T", "Jazz"});
    EXPECT_EQ(Cell(TaggerCol::Genre, 3), "Jazz");

    // Only cells: the status and the box stay.
    EXPECT_EQ(Cell(TaggerCol::Status, 3), "Tagged!");
    EXPECT_TRUE(m_t.IsChecked(3));
    EXPECT_EQ(Cell(TaggerCol::Artist, 2), "A"); // other rows untouched
}

TEST_F(TagValueTable, WholeAlbumAndNumbering)
{
    // The albums are collapsed first to show that writing to an album expands it again.
    m_t.CollapseAll();
    // Row 2 is a track of the first album, and the year goes to every row from that album's row to
    // its last track.
    ASSERT_TRUE(WriteTagFieldToAlbum(m_t, 2, EditField::Year, " 1987 "));
    EXPECT_FALSE(m_t.IsCollapsed(kAlbum1));
    for (int r = kAlbum1; r <= kLastTrack1; ++r)
        EXPECT_EQ(Cell(TaggerCol::Year, r), "1987") << r; // the album row too
    EXPECT_EQ(Cell(TaggerCol::Year, kAlbum2), "2001");

    // ">>" with an empty genre empties the album's genres.
    ASSERT_TRUE(WriteTagFieldToAlbum(m_t, kAlbum2, EditField::Genre, " "));
    for (int r = kAlbum2; r <= kLastRow; ++r)
        EXPECT_EQ(Cell(TaggerCol::Genre, r), "") << r;
    EXPECT_EQ(Cell(TaggerCol::Genre, kAlbum1), "Rock");

    // The album row's number is set to "x" so the check below can show that numbering skips the
    // album row.
    m_t.SetCell(TaggerCol::Number, kAlbum2, QStringLiteral("x"));
    // Any row of the second album picks that album, and its tracks are numbered in order with two
    // digits: 01, 02.
    ASSERT_TRUE(NumberTagAlbum(m_t, kLastRow));
    EXPECT_EQ(Cell(TaggerCol::Number, kAlbum2), "x");
    EXPECT_EQ(Cell(TaggerCol::Number, 7), "01");
    EXPECT_EQ(Cell(TaggerCol::Number, 8), "02");
    EXPECT_EQ(Cell(TaggerCol::Status, 3), "Tagged!");

    // The separator belongs to no album, so the write is refused and its cell stays empty.
    EXPECT_FALSE(WriteTagFieldToAlbum(m_t, kSeparator, EditField::Genre, "Pop"));
    EXPECT_EQ(Cell(TaggerCol::Genre, kSeparator), "");
}

TEST(GenreList, AddRemoveAndRestore)
{
    ScriptedFrontend front;
    GenreList list;
    list.SetItems({"Rock", "Jazz", "Blues"});

    // The duplicate check ignores case, so "rock" is refused with one warning and the list stays
    // at three.
    EXPECT_FALSE(list.Add("rock", front));
    EXPECT_EQ(list.Items().size(), 3);
    EXPECT_EQ(list.SelectedGenre(), "Rock");
    ASSERT_EQ(front.Messages().size(), 1u);
    EXPECT_EQ(front.Messages()[0].text, QString::fromUtf8("Такой жанр уже имеется!"));

    // The new genre is trimmed, appended and selected, so the selection becomes its index, 3.
    EXPECT_TRUE(list.Add(" Ска ", front));
    EXPECT_EQ(list.Items().last(), QString::fromUtf8("Ска"));
    EXPECT_EQ(list.Selected(), 3);
    EXPECT_FALSE(list.Add(QString::fromUtf8("СКА"), front)); // Cyrillic case too
    EXPECT_EQ(list.Selected(), 3);
    EXPECT_FALSE(list.Add("  ", front)); // nothing to add, nothing to say
    EXPECT_EQ(front.Messages().size(), 2u);

    list.Select(1);
    // After removing index 1 the selection moves to index 0.
    list.RemoveSelected();
    EXPECT_EQ(list.Items(), (QStringList {"Rock", "Blues", QString::fromUtf8("Ска")}));
    EXPECT_EQ(list.Selected(), 0);
    list.SetItems({"Only"});
    list.RemoveSelected(); // a list of one is emptied, selected or not
    EXPECT_TRUE(list.Items().isEmpty());
    EXPECT_EQ(list.Selected(), -1);

    // "0" answered no keeps the list; yes replaces it.
    list.SetItems({"Mine"});
    // The script answers the two questions in turn: no, then yes.
    front.Script({false, true});
    EXPECT_FALSE(list.RestoreStandard({"Blues", "Classic Rock"}, front));
    EXPECT_EQ(list.Items(), QStringList {"Mine"});
    ASSERT_EQ(front.Questions().size(), 1u);
    EXPECT_EQ(front.Questions()[0].caption, QString::fromUtf8("Внимание!"));
    EXPECT_EQ(front.Questions()[0].text,
              QString::fromUtf8(
                  "Список жанров будет очищен и заполнен стандартными значениями.\r\nПродолжить?"));
    EXPECT_EQ(front.Questions()[0].buttons, QuestionButtons::YesNo);
    EXPECT_TRUE(list.RestoreStandard({"Blues", "Classic Rock"}, front));
    EXPECT_EQ(list.Items(), (QStringList {"Blues", "Classic Rock"}));
}

TEST(GenreList, FileLoadAndSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(kGenreFileName);

    GenreList list;
    list.SetItems({"x"});
    EXPECT_FALSE(list.Load(path)); // missing: empty
    EXPECT_TRUE(list.Items().isEmpty());

    // The newline inside an item becomes a space, and the file is written in CP1251 with CRLF
    // after each line.
    list.SetItems({"Rock", QString::fromUtf8("Шансон"), "Two\nLines"});
    ASSERT_TRUE(list.Save(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), EncodeCp1251(QString::fromUtf8("Rock\r\nШансон\r\nTwo Lines\r\n")));
    f.close();
    EXPECT_FALSE(QFile::exists(path + QLatin1Char('~'))); // no temporary left

    GenreList back;
    ASSERT_TRUE(back.Load(path));
    EXPECT_EQ(back.Items(), (QStringList {"Rock", QString::fromUtf8("Шансон"), "Two Lines"}));

    // Blank lines of a hand-edited file are no genres.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("Pop\n\n  \nFunk");
    f.close();
    ASSERT_TRUE(back.Load(path));
    EXPECT_EQ(back.Items(), (QStringList {"Pop", "Funk"}));

    // A read-only list, and anything the load could not read, are kept.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    EXPECT_FALSE(list.Save(path));
    ASSERT_TRUE(back.Load(path));
    EXPECT_EQ(back.Items(), (QStringList {"Pop", "Funk"}));
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    // Loading a folder fails, and the path and reason are kept for the caller to report.
    EXPECT_FALSE(back.Load(folder));
    EXPECT_EQ(back.Unreadable().path, folder); // named for the window to tell
    EXPECT_EQ(back.Unreadable().reason, "it is a folder");
    EXPECT_FALSE(back.Save(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // A load of a missing file clears the earlier unreadable record.
    EXPECT_FALSE(back.Load(dir.filePath("none.txt")));
    EXPECT_TRUE(back.Unreadable().path.isEmpty()) << "a missing list is no unreadable one";

    // A folder that is not there: the save fails and says so.
    QString error;
    EXPECT_FALSE(list.Save(dir.filePath("none/Genres.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
