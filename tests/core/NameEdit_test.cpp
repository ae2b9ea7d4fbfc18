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
        FillEditorTable(m_t, TableMode::Renamer, TwoAlbums());
        m_options.albumTemplate = QStringLiteral("%B - %Y - %A");
    }
    QString Name(int row) const { return m_t.Cell(RenamerCol::NewName, row); }
    QString Status(int row) const { return m_t.Cell(RenamerCol::Status, row); }

    AlbumTable m_t;
    NameEditOptions m_options;
    ScriptedFrontend m_front;
};

TEST_F(NameEditTable, TrackRowRecomputation)
{
    // An empty number leaves no " - " before the title.
    WriteNameField(m_t, 2, EditField::Number, "  ", m_options);
    EXPECT_EQ(m_t.Cell(RenamerCol::Number, 2), "");
    EXPECT_EQ(Name(2), "One");
    EXPECT_EQ(Status(2), "Need rename!");
    EXPECT_EQ(m_t.Background(RenamerCol::Status, 2), TableColors::ToolTip);
    EXPECT_TRUE(m_t.IsChecked(2));

    // Back to the current name: status OK, box cleared.
    WriteNameField(m_t, 2, EditField::Number, " 01 ", m_options);
    EXPECT_EQ(Name(2), "01 - One");
    EXPECT_EQ(Status(2), "Name -> OK");
    EXPECT_EQ(m_t.Background(RenamerCol::Status, 2), TableColors::MoneyGreen);
    EXPECT_FALSE(m_t.IsChecked(2));

    // Normaliser on title, artist and album, not on the number; forbidden
    // characters of a field become "_" before the normaliser (which then
    // turns that "_" into a blank); the
    // replacement table and the upper-case values work on the whole name.
    m_options.name = NameOptions(
        NormaliserOptions {CaseWords, UnderscoresToBlanks, false, false, false}, true,
        {QStringLiteral("CD")}, true, {QStringLiteral("Live=LIVE")});
    m_t.SetCell(RenamerCol::Mask, 3, QStringLiteral("%N_%B - %T"));
    m_t.SetCell(RenamerCol::Artist, 3, QStringLiteral("ac/dc"));
    WriteNameField(m_t, 3, EditField::Title, "live_on cd 2", m_options);
    EXPECT_EQ(m_t.Cell(RenamerCol::Title, 3), "live_on cd 2"); // the cell keeps what was written
    EXPECT_EQ(Name(3), "02_Ac Dc - LIVE On CD 2");
}

TEST_F(NameEditTable, AlbumRowRecomputation)
{
    // The album template box decides, not the Mask cell; the year is
    // normalised; a backslash in a field makes a sub-folder, a slash does not.
    m_options.albumTemplate = QStringLiteral("%B\\%Y - %A");
    m_t.SetCell(RenamerCol::Year, kAlbum1, QStringLiteral("'99"));
    WriteNameField(m_t, kAlbum1, EditField::Artist, "Main\\Side / x ", m_options);
    EXPECT_EQ(m_t.Cell(RenamerCol::Artist, kAlbum1), "Main\\Side / x");
    EXPECT_EQ(m_t.Cell(RenamerCol::Year, kAlbum1), "'99");
    EXPECT_EQ(Name(kAlbum1), "Main\\Side _ x\\1999 - X");
    EXPECT_EQ(Status(kAlbum1), "Need rename!");

    // A template with blanks around it gives a trimmed name.
    m_options.albumTemplate = QStringLiteral(" %B - %Y - %A ");
    WriteNameField(m_t, kAlbum1, EditField::Artist, "A", m_options);
    m_t.SetCell(RenamerCol::Year, kAlbum1, QStringLiteral("1999"));
    RecomputeNameRow(m_t, kAlbum1, m_options);
    EXPECT_EQ(Name(kAlbum1), "A - 1999 - X");
    EXPECT_EQ(Status(kAlbum1), "Name -> OK");
    EXPECT_FALSE(m_t.IsChecked(kAlbum1));
}

TEST_F(NameEditTable, WriteToWholeAlbumAndAutoNumbering)
{
    m_t.CollapseAll();
    ASSERT_TRUE(WriteNameFieldToAlbum(m_t, 3, EditField::Year, " 2005 ", m_options));
    EXPECT_FALSE(m_t.IsCollapsed(kAlbum1));
    for (int r = kAlbum1; r <= kLastTrack1; ++r)
        EXPECT_EQ(m_t.Cell(RenamerCol::Year, r), "2005") << r;
    EXPECT_EQ(Name(kAlbum1), "A - 2005 - X"); // the album row is recomputed too
    EXPECT_EQ(Status(kAlbum1), "Need rename!");
    EXPECT_EQ(m_t.Cell(RenamerCol::Year, kAlbum2), "2001"); // other albums untouched
    EXPECT_EQ(m_t.Cell(RenamerCol::Year, kSeparator), "");

    // "№" renumbers the tracks only.
    m_t.SetCell(RenamerCol::Number, kAlbum1, QStringLiteral("keep"));
    for (int r = 2; r <= kLastTrack1; ++r)
        m_t.SetCell(RenamerCol::Number, r, QStringLiteral("7"));
    ASSERT_TRUE(NumberNameAlbum(m_t, kAlbum1, m_options));
    EXPECT_EQ(m_t.Cell(RenamerCol::Number, kAlbum1), "keep");
    EXPECT_EQ(m_t.Cell(RenamerCol::Number, 2), "01");
    EXPECT_EQ(m_t.Cell(RenamerCol::Number, 3), "02");
    EXPECT_EQ(m_t.Cell(RenamerCol::Number, 4), "03");
    EXPECT_EQ(Name(4), "03 - Three");
    EXPECT_EQ(Status(4), "Name -> OK");

    // No album: nothing happens.
    EXPECT_FALSE(WriteNameFieldToAlbum(m_t, kSeparator, EditField::Year, "1", m_options));
    EXPECT_FALSE(NumberNameAlbum(m_t, kSeparator, m_options));
    EXPECT_EQ(m_t.Cell(RenamerCol::Year, kSeparator), "");
}

TEST_F(NameEditTable, TypedNameChecks)
{
    // A backslash is refused on an album row, with the folder message.
    TypedNameResult r = ApplyTypedName(m_t, kAlbum1, true, "Artist\\Album", m_front);
    EXPECT_FALSE(r.applied);
    EXPECT_EQ(r.field, "Artist_Album");
    EXPECT_EQ(Name(kAlbum1), "A - 1999 - X");
    ASSERT_EQ(m_front.Messages().size(), 1u);
    EXPECT_EQ(m_front.Messages()[0].text, FolderNameCharsMessage());
    EXPECT_EQ(FolderNameCharsMessage(),
              QString::fromUtf8("Символы / : * ? \" < > | недопустимы в имени папки!"));

    // On a track row the characters are removed and the file message shown.
    r = ApplyTypedName(m_t, 2, false, " a/b:c?<d> ", m_front);
    EXPECT_FALSE(r.applied);
    EXPECT_EQ(r.field, "abcd");
    EXPECT_EQ(Name(2), "01 - One");
    ASSERT_EQ(m_front.Messages().size(), 2u);
    EXPECT_EQ(m_front.Messages()[1].text,
              QString::fromUtf8("Символы / : \\ * ? \" < > | запрещены в имени файла!"));

    // A valid name goes in trimmed, with its status.
    r = ApplyTypedName(m_t, 2, false, "  New One ", m_front);
    EXPECT_TRUE(r.applied);
    EXPECT_EQ(Name(2), "New One");
    EXPECT_EQ(Status(2), "Need rename!");
    EXPECT_TRUE(m_t.IsChecked(2));
    r = ApplyTypedName(m_t, 2, false, "01 - One", m_front);
    EXPECT_EQ(Status(2), "Name -> OK");
    EXPECT_FALSE(m_t.IsChecked(2));

    // A blank name is never taken: it would rename the file to ".mp3".
    r = ApplyTypedName(m_t, 2, false, "   ", m_front);
    EXPECT_FALSE(r.applied);
    EXPECT_EQ(Name(2), "01 - One");
    EXPECT_EQ(m_front.Messages().size(), 2u);
}

TEST_F(NameEditTable, NextAndPreviousSkipSeparators)
{
    EXPECT_EQ(SteppedEditRow(m_t, kLastTrack1, 1), kAlbum2);
    EXPECT_EQ(SteppedEditRow(m_t, kAlbum2, -1), kLastTrack1);
    EXPECT_EQ(SteppedEditRow(m_t, 2, 1), 3);
    EXPECT_EQ(SteppedEditRow(m_t, kLastRow, 1), kLastRow);
    EXPECT_EQ(SteppedEditRow(m_t, 1, -1), 1);

    EXPECT_EQ(MoveEditRow(m_t, kLastTrack1, 1, RenamerCol::CurrentName, RenamerCol::NewName),
              kAlbum2);
    EXPECT_EQ(m_t.Selection(),
              (CellRect {RenamerCol::CurrentName, kAlbum2, RenamerCol::NewName, kAlbum2}));

    const EditNavigation first = NavigationAt(m_t, 1);
    EXPECT_FALSE(first.previousEnabled);
    EXPECT_TRUE(first.nextEnabled);
    const EditNavigation last = NavigationAt(m_t, kLastRow);
    EXPECT_TRUE(last.previousEnabled);
    EXPECT_FALSE(last.nextEnabled);
    const EditNavigation middle = NavigationAt(m_t, 3);
    EXPECT_TRUE(middle.previousEnabled && middle.nextEnabled);
}

} // namespace
