// Row statuses and marks: the status cell of each layout, the Renamer's
// name status with its box, and the Tagger's yellow marks.

#include "core/AlbumTable.h"
#include "core/RowRules.h"
#include "core/TableLayout.h"

#include <gtest/gtest.h>

using namespace cq;

namespace {

// The status column sits at a different index in each layout, so one rule is checked against all
// three. SetRowStatus must write its text and background into that layout's own status column and
// leave the ticked box of row 1 as it was.
TEST(RowStatus, GoesIntoTheStatusColumnOfTheLayoutAndLeavesTheBox)
{
    const std::pair<TableMode, int> layouts[] = {{TableMode::Renamer, RenamerCol::Status},
                                                 {TableMode::Tagger, TaggerCol::Status},
                                                 {TableMode::Cleaner, CleanerCol::Status}};
    for (const auto &[mode, column] : layouts) {
        AlbumTable t;
        t.SetupColumns(mode);
        t.SetRowCount(3);
        t.AddCheckBox(1, true);
        SetRowStatus(t, 1, QStringLiteral("Done"), RenameColors::Renamed);
        EXPECT_EQ(t.Cell(column, 1), "Done") << int(mode);
        EXPECT_EQ(t.Background(column, 1), RenameColors::Renamed) << int(mode);
        EXPECT_TRUE(t.IsChecked(1)) << int(mode);
        // Columns 0 and 1 are left out of this check. Every later column other than the status one
        // must still be empty, which catches a status written into a wrong column.
        for (int c = 2; c < t.ColumnCount(); ++c) {
            if (c != column) {
                EXPECT_TRUE(t.Cell(c, 1).isEmpty()) << int(mode) << " column " << c;
            }
        }
    }
}

TEST(NameStatus, ExactComparisonSetsTextColourAndBox)
{
    AlbumTable t;
    t.SetRowCount(5);
    // Each row pairs a current name with a new one. The row is ok only where the two are equal
    // character for character, so two empty names pass, while a change of letter case alone needs
    // a rename.
    const struct
    {
        const char *current, *newName;
        bool ok;
    } rows[] = {{"01 - Intro", "01 - Intro", true},
                {"01 - intro", "01 - Intro", false}, // letter case counts
                {"", "", true},
                {"Old", "", false}};
    for (int i = 0; i < 4; ++i) {
        const int row = 1 + i;
        t.AddCheckBox(row, !rows[i].ok); // the opposite of what it will be
        t.SetCell(RenamerCol::CurrentName, row, QString::fromUtf8(rows[i].current));
        t.SetCell(RenamerCol::NewName, row, QString::fromUtf8(rows[i].newName));
        SetNameStatusFromCells(t, row);
        EXPECT_EQ(t.Cell(RenamerCol::Status, row), rows[i].ok ? "Name -> OK" : "Need rename!")
            << row;
        EXPECT_EQ(t.Background(RenamerCol::Status, row),
                  rows[i].ok ? TableColors::MoneyGreen : TableColors::ToolTip)
            << row;
        EXPECT_EQ(t.IsChecked(row), !rows[i].ok) << row;
    }

    // A refused row is unticked; a row without a box gets none.
    SetRefusedStatus(t, 4);
    // Row 4 holds the "Old" case and was left ticked as needing a rename; the refused status
    // replaces its text and colour and unticks it.
    EXPECT_EQ(t.Cell(RenamerCol::Status, 4), "ERROR!");
    EXPECT_EQ(t.Background(RenamerCol::Status, 4), RenameColors::Failed);
    EXPECT_FALSE(t.IsChecked(4));
    // Growing the table adds row 5 without a box, and setting a name status on it must not make
    // one.
    t.SetRowCount(6);
    SetNameStatus(t, 5, false);
    EXPECT_FALSE(t.HasCheckBox(5));
}

TEST(TagMarks, EmptyOrMixedValuesOfTheSixValueColumns)
{
    // Marks depend on the column: Artist marks empty and exactly "Various Artists", Album only
    // "Various Album", Year "MIX", Genre "MIX" or empty, Title only empty, and Number "0" or empty
    // but not "00". The status and file columns stay unmarked for an empty value.
    const struct
    {
        int column;
        const char *value;
        bool marked;
    } cases[] = {
        {TaggerCol::Artist, "", true},
        {TaggerCol::Artist, "Various Artists", true},
        {TaggerCol::Artist, "various artists", false},
        {TaggerCol::Artist, "Various Album", false},
        {TaggerCol::Album, "Various Album", true},
        {TaggerCol::Album, "Various Artists", false},
        {TaggerCol::Year, "MIX", true},
        {TaggerCol::Year, "1999", false},
        {TaggerCol::Genre, "MIX", true},
        {TaggerCol::Genre, "", true},
        {TaggerCol::Title, "", true},
        {TaggerCol::Title, "MIX", false},
        {TaggerCol::Number, "0", true},
        {TaggerCol::Number, "00", false},
        {TaggerCol::Number, "", true},
        {TaggerCol::Status, "", false},
        {TaggerCol::File, "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsTagValueMarked(c.column, QString::fromUtf8(c.value)), c.marked)
            << c.column << " '" << c.value << "'";
}

TEST(TagMarks, FineValuesKeepOrClearTheirBackground)
{
    AlbumTable t;
    t.SetupColumns(TableMode::Tagger);
    t.SetRowCount(2);
    // Row 1 gets the album-row colour first, so the test can tell a fine value that leaves the
    // background alone from one that resets it.
    t.SetRowBackground(1, TableColors::AlbumRow);

    SetTagValueCell(t, TaggerCol::Artist, 1, QStringLiteral("Band"));
    EXPECT_EQ(t.Cell(TaggerCol::Artist, 1), "Band");
    EXPECT_EQ(t.Background(TaggerCol::Artist, 1), TableColors::AlbumRow);

    SetTagValueCell(t, TaggerCol::Year, 1, kMixedValue);
    EXPECT_EQ(t.Background(TaggerCol::Year, 1), TableColors::Yellow);
    // A mark goes only when the caller asks for white.
    SetTagValueCell(t, TaggerCol::Year, 1, QStringLiteral("1999"));
    EXPECT_EQ(t.Background(TaggerCol::Year, 1), TableColors::Yellow);
    SetTagValueCell(t, TaggerCol::Year, 1, QStringLiteral("1999"), FineValueCell::ClearBackground);
    // With ClearBackground the mark is removed and the cell has no background of its own; the
    // row's album colour is not put back.
    EXPECT_TRUE(t.Background(TaggerCol::Year, 1).IsNone());
}

} // namespace
