#include "core/NameEditRules.h"

#include "support/NameEditTables.h"
#include "support/ScriptedFrontend.h"
#include "core/AlbumTable.h"
#include "naming/NameEditText.h"

#include <gtest/gtest.h>

using namespace cq;
using namespace cq::test;

namespace {

struct ButtonCase
{
    TextButton button;
    const char *text;
    int start, length; // length -1: the whole text
    const char *expected;
};

TEST(NameEditText, TextButtonsOnWholeTextsAndOnSelections)
{
    const QStringList umlauts = {QStringLiteral("ä=ae"), QStringLiteral("ö=oe")};
    const ButtonCase cases[] = {
        {TextButton::Upper, "very lOUD song", 5, 4, "very LOUD song"},
        {TextButton::Upper, "very lOUD song", -1, -1, "VERY LOUD SONG"},
        {TextButton::Upper, "very lOUD song", 0, 0, "very lOUD song"}, // no selection
        {TextButton::WordCase, "3rd live", -1, -1, "3Rd Live"},
        {TextButton::WordCase, "a:b/c\\d(e)", -1, -1, "A:B/C\\D(E)"},
        {TextButton::WordCase, "one TWO three", 4, 3, "one Two three"},
        {TextButton::SentenceCase, "HELLO World", -1, -1, "Hello world"},
        {TextButton::Lower, "ЖУК Beetle", -1, -1, "жук beetle"},
        {TextButton::Umlauts, "Mötley Crüe Bär", -1, -1, "Moetley Crüe Baer"},
        {TextButton::Umlauts, "Bär Bär", 4, 3, "Bär Baer"},
        {TextButton::Translit, "Жук", -1, -1, "Zhuk"},
        {TextButton::DeTranslit, "Zhuk", -1, -1, "Жук"},
        {TextButton::Upper, "abc", 2, 10, "abC"}, // a selection past the end is cut
    };
    for (const ButtonCase &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString got = c.length < 0
            ? ApplyTextButton(c.button, text, umlauts)
            : ApplyTextButtonToPart(c.button, text, c.start, c.length, umlauts);
        EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.text << " button " << int(c.button);
    }
}

TEST(NameEditText, PreviewTabsAndChoiceLists)
{
    EXPECT_EQ(EditorPreviewName(true, "Art", "Alb", "1999", "01", "T", "%B - %Y - %A"),
              "Art - 1999 - Alb");
    // The preview takes the fields as typed: no trimming of an empty number.
    EXPECT_EQ(EditorPreviewName(false, "Art", "Alb", "1999", "", "song", "%N - %T"), " - song");
    EXPECT_EQ(TabsToDashes("Artist\tAlbum"), "Artist - Album");
    EXPECT_EQ(TabsToDashes("a\tb\tc"), "a - b - c");

    const QStringList years = YearChoices();
    ASSERT_EQ(years.size(), 201);
    EXPECT_EQ(years.first(), "1900");
    EXPECT_EQ(years.last(), "2100");
    const QStringList numbers = NumberChoices();
    ASSERT_EQ(numbers.size(), 50);
    EXPECT_EQ(numbers.at(0), "01");
    EXPECT_EQ(numbers.at(8), "09");
    EXPECT_EQ(numbers.at(9), "10");
    EXPECT_EQ(numbers.last(), "50");
    EXPECT_EQ(TrackNumberText(104), "104");
}

class NameEditTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FillEditorTable(t, TableMode::Renamer, TwoAlbums());
        options.albumTemplate = QStringLiteral("%B - %Y - %A");
    }
    QString name(int row) const { return t.cell(RenamerCol::NewName, row); }
    QString status(int row) const { return t.cell(RenamerCol::Status, row); }

    AlbumTable t;
    NameEditOptions options;
    ScriptedFrontend front;
};

TEST_F(NameEditTable, TrackRowRecomputation)
{
    // An empty number leaves no " - " before the title.
    WriteNameField(t, 2, EditField::Number, "  ", options);
    EXPECT_EQ(t.cell(RenamerCol::Number, 2), "");
    EXPECT_EQ(name(2), "One");
    EXPECT_EQ(status(2), "Need rename!");
    EXPECT_EQ(t.background(RenamerCol::Status, 2), TableColors::ToolTip);
    EXPECT_TRUE(t.isChecked(2));

    // Back to the current name: status OK, box cleared.
    WriteNameField(t, 2, EditField::Number, " 01 ", options);
    EXPECT_EQ(name(2), "01 - One");
    EXPECT_EQ(status(2), "Name -> OK");
    EXPECT_EQ(t.background(RenamerCol::Status, 2), TableColors::MoneyGreen);
    EXPECT_FALSE(t.isChecked(2));

    // Normaliser on title, artist and album, not on the number; forbidden
    // characters of a field become "_" before the normaliser (which then
    // turns that "_" into a blank); the
    // replacement table and the upper-case values work on the whole name.
    options.name = NameOptions(
        NormaliserOptions {CaseWords, UnderscoresToBlanks, false, false, false}, true,
        {QStringLiteral("CD")}, true, {QStringLiteral("Live=LIVE")});
    t.SetCell(RenamerCol::Mask, 3, QStringLiteral("%N_%B - %T"));
    t.SetCell(RenamerCol::Artist, 3, QStringLiteral("ac/dc"));
    WriteNameField(t, 3, EditField::Title, "live_on cd 2", options);
    EXPECT_EQ(t.cell(RenamerCol::Title, 3), "live_on cd 2"); // the cell keeps what was written
    EXPECT_EQ(name(3), "02_Ac Dc - LIVE On CD 2");
}

TEST_F(NameEditTable, AlbumRowRecomputation)
{
    // The album template box decides, not the Mask cell; the year is
    // normalised; a backslash in a field makes a sub-folder, a slash does not.
    options.albumTemplate = QStringLiteral("%B\\%Y - %A");
    t.SetCell(RenamerCol::Year, kAlbum1, QStringLiteral("'99"));
    WriteNameField(t, kAlbum1, EditField::Artist, "Main\\Side / x ", options);
    EXPECT_EQ(t.cell(RenamerCol::Artist, kAlbum1), "Main\\Side / x");
    EXPECT_EQ(t.cell(RenamerCol::Year, kAlbum1), "'99");
    EXPECT_EQ(name(kAlbum1), "Main\\Side _ x\\1999 - X");
    EXPECT_EQ(status(kAlbum1), "Need rename!");

    // A template with blanks around it gives a trimmed name.
    options.albumTemplate = QStringLiteral(" %B - %Y - %A ");
    WriteNameField(t, kAlbum1, EditField::Artist, "A", options);
    t.SetCell(RenamerCol::Year, kAlbum1, QStringLiteral("1999"));
    RecomputeNameRow(t, kAlbum1, options);
    EXPECT_EQ(name(kAlbum1), "A - 1999 - X");
    EXPECT_EQ(status(kAlbum1), "Name -> OK");
    EXPECT_FALSE(t.isChecked(kAlbum1));
}

TEST_F(NameEditTable, WriteToWholeAlbumAndAutoNumbering)
{
    t.CollapseAll();
    ASSERT_TRUE(WriteNameFieldToAlbum(t, 3, EditField::Year, " 2005 ", options));
    EXPECT_FALSE(t.isCollapsed(kAlbum1));
    for (int r = kAlbum1; r <= kLastTrack1; ++r)
        EXPECT_EQ(t.cell(RenamerCol::Year, r), "2005") << r;
    EXPECT_EQ(name(kAlbum1), "A - 2005 - X"); // the album row is recomputed too
    EXPECT_EQ(status(kAlbum1), "Need rename!");
    EXPECT_EQ(t.cell(RenamerCol::Year, kAlbum2), "2001"); // other albums untouched
    EXPECT_EQ(t.cell(RenamerCol::Year, kSeparator), "");

    // "№" renumbers the tracks only.
    t.SetCell(RenamerCol::Number, kAlbum1, QStringLiteral("keep"));
    for (int r = 2; r <= kLastTrack1; ++r)
        t.SetCell(RenamerCol::Number, r, QStringLiteral("7"));
    ASSERT_TRUE(NumberNameAlbum(t, kAlbum1, options));
    EXPECT_EQ(t.cell(RenamerCol::Number, kAlbum1), "keep");
    EXPECT_EQ(t.cell(RenamerCol::Number, 2), "01");
    EXPECT_EQ(t.cell(RenamerCol::Number, 3), "02");
    EXPECT_EQ(t.cell(RenamerCol::Number, 4), "03");
    EXPECT_EQ(name(4), "03 - Three");
    EXPECT_EQ(status(4), "Name -> OK");

    // No album: nothing happens.
    EXPECT_FALSE(WriteNameFieldToAlbum(t, kSeparator, EditField::Year, "1", options));
    EXPECT_FALSE(NumberNameAlbum(t, kSeparator, options));
    EXPECT_EQ(t.cell(RenamerCol::Year, kSeparator), "");
}

TEST_F(NameEditTable, TypedNameChecks)
{
    // A backslash is refused on an album row, with the folder message.
    TypedNameResult r = ApplyTypedName(t, kAlbum1, true, "Artist\\Album", front);
    EXPECT_FALSE(r.applied);
    EXPECT_EQ(r.field, "Artist_Album");
    EXPECT_EQ(name(kAlbum1), "A - 1999 - X");
    ASSERT_EQ(front.messages().size(), 1u);
    EXPECT_EQ(front.messages()[0].text, FolderNameCharsMessage());
    EXPECT_EQ(FolderNameCharsMessage(),
              QString::fromUtf8("Символы / : * ? \" < > | недопустимы в имени папки!"));

    // On a track row the characters are removed and the file message shown.
    r = ApplyTypedName(t, 2, false, " a/b:c?<d> ", front);
    EXPECT_FALSE(r.applied);
    EXPECT_EQ(r.field, "abcd");
    EXPECT_EQ(name(2), "01 - One");
    ASSERT_EQ(front.messages().size(), 2u);
    EXPECT_EQ(front.messages()[1].text,
              QString::fromUtf8("Символы / : \\ * ? \" < > | запрещены в имени файла!"));

    // A valid name goes in trimmed, with its status.
    r = ApplyTypedName(t, 2, false, "  New One ", front);
    EXPECT_TRUE(r.applied);
    EXPECT_EQ(name(2), "New One");
    EXPECT_EQ(status(2), "Need rename!");
    EXPECT_TRUE(t.isChecked(2));
    r = ApplyTypedName(t, 2, false, "01 - One", front);
    EXPECT_EQ(status(2), "Name -> OK");
    EXPECT_FALSE(t.isChecked(2));

    // A blank name is never taken: it would rename the file to ".mp3".
    r = ApplyTypedName(t, 2, false, "   ", front);
    EXPECT_FALSE(r.applied);
    EXPECT_EQ(name(2), "01 - One");
    EXPECT_EQ(front.messages().size(), 2u);
}

TEST_F(NameEditTable, NextAndPreviousSkipSeparators)
{
    EXPECT_EQ(SteppedEditRow(t, kLastTrack1, 1), kAlbum2);
    EXPECT_EQ(SteppedEditRow(t, kAlbum2, -1), kLastTrack1);
    EXPECT_EQ(SteppedEditRow(t, 2, 1), 3);
    EXPECT_EQ(SteppedEditRow(t, kLastRow, 1), kLastRow);
    EXPECT_EQ(SteppedEditRow(t, 1, -1), 1);

    EXPECT_EQ(MoveEditRow(t, kLastTrack1, 1, RenamerCol::CurrentName, RenamerCol::NewName),
              kAlbum2);
    EXPECT_EQ(t.selection(),
              (CellRect {RenamerCol::CurrentName, kAlbum2, RenamerCol::NewName, kAlbum2}));

    const EditNavigation first = NavigationAt(t, 1);
    EXPECT_FALSE(first.previousEnabled);
    EXPECT_TRUE(first.nextEnabled);
    const EditNavigation last = NavigationAt(t, kLastRow);
    EXPECT_TRUE(last.previousEnabled);
    EXPECT_FALSE(last.nextEnabled);
    const EditNavigation middle = NavigationAt(t, 3);
    EXPECT_TRUE(middle.previousEnabled && middle.nextEnabled);
}

} // namespace
