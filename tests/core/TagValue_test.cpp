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

class TagValueTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FillEditorTable(t, TableMode::Tagger, TwoAlbums());
        t.SetCell(TaggerCol::Status, 3, QStringLiteral("Tagged!"));
        t.SetChecked(3, true);
    }
    QString cell(int column, int row) const { return t.cell(column, row); }

    AlbumTable t;
};

TEST_F(TagValueTable, SingleFieldsAndOk)
{
    WriteTagField(t, 3, EditField::Title, "  Deux  ");
    EXPECT_EQ(cell(TaggerCol::Title, 3), "Deux");
    // An empty genre leaves the cell as it was.
    WriteTagField(t, 3, EditField::Genre, "   ");
    EXPECT_EQ(cell(TaggerCol::Genre, 3), "Rock");

    WriteTagFields(t, 3, {" Art ", "Alb", "2010", "7", "T", ""});
    EXPECT_EQ(cell(TaggerCol::Artist, 3), "Art");
    EXPECT_EQ(cell(TaggerCol::Album, 3), "Alb");
    EXPECT_EQ(cell(TaggerCol::Year, 3), "2010");
    EXPECT_EQ(cell(TaggerCol::Number, 3), "7");
    EXPECT_EQ(cell(TaggerCol::Title, 3), "T");
    EXPECT_EQ(cell(TaggerCol::Genre, 3), "Rock");
    WriteTagFields(t, 3, {"Art", "Alb", "2010", "7", "T", "Jazz"});
    EXPECT_EQ(cell(TaggerCol::Genre, 3), "Jazz");

    // Only cells: the status and the box stay.
    EXPECT_EQ(cell(TaggerCol::Status, 3), "Tagged!");
    EXPECT_TRUE(t.isChecked(3));
    EXPECT_EQ(cell(TaggerCol::Artist, 2), "A"); // other rows untouched
}

TEST_F(TagValueTable, WholeAlbumAndNumbering)
{
    t.CollapseAll();
    ASSERT_TRUE(WriteTagFieldToAlbum(t, 2, EditField::Year, " 1987 "));
    EXPECT_FALSE(t.isCollapsed(kAlbum1));
    for (int r = kAlbum1; r <= kLastTrack1; ++r)
        EXPECT_EQ(cell(TaggerCol::Year, r), "1987") << r; // the album row too
    EXPECT_EQ(cell(TaggerCol::Year, kAlbum2), "2001");

    // ">>" with an empty genre empties the album's genres.
    ASSERT_TRUE(WriteTagFieldToAlbum(t, kAlbum2, EditField::Genre, " "));
    for (int r = kAlbum2; r <= kLastRow; ++r)
        EXPECT_EQ(cell(TaggerCol::Genre, r), "") << r;
    EXPECT_EQ(cell(TaggerCol::Genre, kAlbum1), "Rock");

    t.SetCell(TaggerCol::Number, kAlbum2, QStringLiteral("x"));
    ASSERT_TRUE(NumberTagAlbum(t, kLastRow));
    EXPECT_EQ(cell(TaggerCol::Number, kAlbum2), "x");
    EXPECT_EQ(cell(TaggerCol::Number, 7), "01");
    EXPECT_EQ(cell(TaggerCol::Number, 8), "02");
    EXPECT_EQ(cell(TaggerCol::Status, 3), "Tagged!");

    EXPECT_FALSE(WriteTagFieldToAlbum(t, kSeparator, EditField::Genre, "Pop"));
    EXPECT_EQ(cell(TaggerCol::Genre, kSeparator), "");
}

TEST(GenreList, AddRemoveAndRestore)
{
    ScriptedFrontend front;
    GenreList list;
    list.setItems({"Rock", "Jazz", "Blues"});

    EXPECT_FALSE(list.add("rock", front));
    EXPECT_EQ(list.items().size(), 3);
    EXPECT_EQ(list.selectedGenre(), "Rock");
    ASSERT_EQ(front.messages().size(), 1u);
    EXPECT_EQ(front.messages()[0].text, QString::fromUtf8("Такой жанр уже имеется!"));

    EXPECT_TRUE(list.add(" Ска ", front));
    EXPECT_EQ(list.items().last(), QString::fromUtf8("Ска"));
    EXPECT_EQ(list.selected(), 3);
    EXPECT_FALSE(list.add(QString::fromUtf8("СКА"), front)); // Cyrillic case too
    EXPECT_EQ(list.selected(), 3);
    EXPECT_FALSE(list.add("  ", front)); // nothing to add, nothing to say
    EXPECT_EQ(front.messages().size(), 2u);

    list.select(1);
    list.removeSelected();
    EXPECT_EQ(list.items(), (QStringList {"Rock", "Blues", QString::fromUtf8("Ска")}));
    EXPECT_EQ(list.selected(), 0);
    list.setItems({"Only"});
    list.removeSelected(); // a list of one is emptied, selected or not
    EXPECT_TRUE(list.items().isEmpty());
    EXPECT_EQ(list.selected(), -1);

    // "0" answered no keeps the list; yes replaces it.
    list.setItems({"Mine"});
    front.script({false, true});
    EXPECT_FALSE(list.restoreStandard({"Blues", "Classic Rock"}, front));
    EXPECT_EQ(list.items(), QStringList {"Mine"});
    ASSERT_EQ(front.questions().size(), 1u);
    EXPECT_EQ(front.questions()[0].caption, QString::fromUtf8("Внимание!"));
    EXPECT_EQ(front.questions()[0].text,
              QString::fromUtf8(
                  "Список жанров будет очищен и заполнен стандартными значениями.\r\nПродолжить?"));
    EXPECT_EQ(front.questions()[0].buttons, QuestionButtons::YesNo);
    EXPECT_TRUE(list.restoreStandard({"Blues", "Classic Rock"}, front));
    EXPECT_EQ(list.items(), (QStringList {"Blues", "Classic Rock"}));
}

TEST(GenreList, FileLoadAndSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(kGenreFileName);

    GenreList list;
    list.setItems({"x"});
    EXPECT_FALSE(list.load(path)); // missing: empty
    EXPECT_TRUE(list.items().isEmpty());

    list.setItems({"Rock", QString::fromUtf8("Шансон"), "Two\nLines"});
    ASSERT_TRUE(list.save(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), EncodeCp1251(QString::fromUtf8("Rock\r\nШансон\r\nTwo Lines\r\n")));
    f.close();
    EXPECT_FALSE(QFile::exists(path + QLatin1Char('~'))); // no temporary left

    GenreList back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.items(), (QStringList {"Rock", QString::fromUtf8("Шансон"), "Two Lines"}));

    // Blank lines of a hand-edited file are no genres.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("Pop\n\n  \nFunk");
    f.close();
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.items(), (QStringList {"Pop", "Funk"}));

    // A read-only list, and anything the load could not read, are kept.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    EXPECT_FALSE(list.save(path));
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.items(), (QStringList {"Pop", "Funk"}));
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_FALSE(back.load(folder));
    EXPECT_FALSE(back.save(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A folder that is not there: the save fails and says so.
    QString error;
    EXPECT_FALSE(list.save(dir.filePath("none/Genres.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
