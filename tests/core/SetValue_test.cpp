/*
 * Checks SetValueInTable on editor tables built by FillEditorTable. The value goes only into the
 * selected cells of the layout's value fields, and the returned count says how many cells took it.
 * In the Renamer, each touched row also gets its new name rebuilt from the masks, with its status
 * and box set again.
 */
#include "core/SetValue.h"

#include "support/NameEditTables.h"
#include "core/AlbumTable.h"

#include <gtest/gtest.h>

using namespace cq;
using namespace cq::test;

namespace {

TEST(SetValue, RenamerYearIsTakenAsTyped)
{
    AlbumTable t;
    FillEditorTable(t, TableMode::Renamer, TwoAlbums(), QStringLiteral("%B - %Y - %A"),
                    QStringLiteral("%Y %N - %T"));
    t.SetCell(RenamerCol::Title, 3, QStringLiteral("two_lower"));
    t.SetSelection({RenamerCol::Year, kAlbum1, RenamerCol::Year, kLastTrack1});
    // The selection is the year column from the first album row through its last track, four
    // cells. The blanks around the value are trimmed, while the apostrophe is kept as typed.
    EXPECT_EQ(SetValueInTable(t, " '99 "), 4);
    EXPECT_EQ(t.Cell(RenamerCol::Year, kAlbum1), "'99");
    EXPECT_EQ(t.Cell(RenamerCol::NewName, kAlbum1), "A - '99 - X");  // no NormalizeYear
    EXPECT_EQ(t.Cell(RenamerCol::NewName, 3), "'99 02 - two_lower"); // no normaliser
    EXPECT_EQ(t.Cell(RenamerCol::Status, 3), "Need rename!");
    EXPECT_TRUE(t.IsChecked(3));
    EXPECT_EQ(t.Cell(RenamerCol::Year, kAlbum2), "2001");

    // A value that rebuilds the current name gives the OK status.
    t.SetSelection({RenamerCol::Year, kAlbum1, RenamerCol::Year, kAlbum1});
    // Rebuilding with 1999 gives back the album's current name, so the status turns OK and the box
    // is unticked.
    EXPECT_EQ(SetValueInTable(t, "1999"), 1);
    EXPECT_EQ(t.Cell(RenamerCol::Status, kAlbum1), "Name -> OK");
    EXPECT_FALSE(t.IsChecked(kAlbum1));
}

TEST(SetValue, RenamerSelectionWithoutFieldsKeepsNames)
{
    AlbumTable t;
    FillEditorTable(t, TableMode::Renamer, TwoAlbums());
    t.SetCell(RenamerCol::NewName, 2, QStringLiteral("Typed by hand"));
    t.SetSelection({RenamerCol::CurrentName, 1, RenamerCol::Status, kLastRow});
    // The selection spans from the current-name column to the status column, yet takes no value,
    // so nothing is written and a hand-typed new name survives.
    EXPECT_EQ(SetValueInTable(t, "x"), 0);
    EXPECT_EQ(t.Cell(RenamerCol::NewName, 2), "Typed by hand");
    EXPECT_EQ(t.Cell(RenamerCol::CurrentName, 2), "01 - One");
    EXPECT_EQ(t.Cell(RenamerCol::Status, 2), "Name -> OK");
}

TEST(SetValue, TaggerOnlyTagFields)
{
    AlbumTable t;
    FillEditorTable(t, TableMode::Tagger, TwoAlbums());
    t.SetCell(TaggerCol::Status, 2, QStringLiteral("Tagged!"));
    t.SelectAllCells();
    EXPECT_EQ(SetValueInTable(t, " V "), 7);
    for (int column = TaggerCol::Number; column <= TaggerCol::Genre; ++column) {
        EXPECT_EQ(t.Cell(column, 2), "V") << column;
        EXPECT_EQ(t.Cell(column, kSeparator), "") << column;
    }
    EXPECT_EQ(t.Cell(TaggerCol::File, 2), "01 - One");
    EXPECT_EQ(t.Cell(TaggerCol::Type, 2), ".mp3");
    EXPECT_EQ(t.Cell(TaggerCol::Status, 2), "Tagged!");
    EXPECT_EQ(t.Cell(TaggerCol::Path, 2), "/m/A - 1999 - X/01 - One.mp3");
    EXPECT_FALSE(t.IsChecked(2));
}

} // namespace
