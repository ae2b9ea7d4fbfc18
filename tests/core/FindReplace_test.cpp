/*
 * Tests the find-and-replace core: FindReplaceValue on single strings, and FindReplaceInTable on
 * an album table filled from the shared test albums. The value cases cover case sensitivity,
 * whole-value matching, empty results and the three processing choices. Off only substitutes,
 * AllSelected normalises the whole value whatever the find text, and FoundOnly normalises just the
 * inserted replacement. The table cases check which columns each mode writes, that separators and
 * cells outside the selection stay, and that renamer statuses and check boxes follow each new
 * name.
 */
#include "core/FindReplace.h"

#include "support/NameEditTables.h"
#include "core/AlbumTable.h"

#include <gtest/gtest.h>

using namespace cq;
using namespace cq::test;

namespace {

// Builds options from UTF-8 literals, defaulting to case-blind substring matching. The normaliser
// keeps its defaults, so each test sets the case mode it relies on.
FindReplaceOptions Options(const char *find, const char *repl, FindProcessing processing,
                           bool caseSensitive = false, bool wholeValue = false)
{
    FindReplaceOptions o;
    o.find = QString::fromUtf8(find);
    o.replacement = QString::fromUtf8(repl);
    o.processing = processing;
    o.caseSensitive = caseSensitive;
    o.wholeValue = wholeValue;
    return o;
}

// One row of the table-driven value test; `what` labels the failing case in the assertion message.
struct ValueCase
{
    const char *what;
    FindReplaceOptions options;
    const char *value;
    const char *expected; // "" : the cell stays
};

TEST(FindReplaceValue, ProcessingChoicesAndOptions)
{
    FindReplaceOptions upper = Options("ignored", "", FindProcessing::AllSelected);
    upper.normaliser.caseMode = CaseUpper;
    FindReplaceOptions foundWords = Options("live", "at the live", FindProcessing::FoundOnly);
    foundWords.normaliser.caseMode = CaseWords;
    FindReplaceOptions foundWhole = Options("intro", "the_intro", FindProcessing::FoundOnly, false,
                                            true);

    const ValueCase cases[] = {
        {"feat, case-blind", Options("feat", "ft", FindProcessing::Off), "Song Feat. X",
         "Song ft. X"},
        {"case-sensitive miss", Options("feat", "ft", FindProcessing::Off, true), "Song Feat. X",
         "Song Feat. X"},
        {"Cyrillic case-blind", Options("ЖУК", "Жуки", FindProcessing::Off), "жук и жук",
         "Жуки и Жуки"},
        {"whole value, blind", Options("intro", "Start", FindProcessing::Off, false, true), "Intro",
         "Start"},
        {"whole value, sensitive", Options("intro", "Start", FindProcessing::Off, true, true),
         "Intro", "Intro"},
        {"whole value needs all", Options("intro", "Start", FindProcessing::Off, false, true),
         "Intro 2", "Intro 2"},
        {"empty result", Options("Live", "", FindProcessing::Off), "Live", ""},
        {"everything selected", upper, "some name", "SOME NAME"},
        {"only the inserted text", foundWords, "concert live", "concert At The Live"},
        {"whole value normalised", foundWhole, "Intro", "The Intro"},
        {"whole value no match", foundWhole, "Outro", "Outro"},
    };
    for (const ValueCase &c : cases) {
        // The replacement goes through a local copy, so the options stored in the case table stay
        // exactly as built.
        QString repl = c.options.replacement;
        EXPECT_EQ(FindReplaceValue(QString::fromUtf8(c.value), c.options.find, repl, c.options, {}),
                  QString::fromUtf8(c.expected))
            << c.what;
    }
}

TEST(FindReplaceValue, UmlautStepFollowsTheOption)
{
    const QStringList umlauts = {QStringLiteral("ü=ue")};
    FindReplaceOptions o = Options("x", "Grün", FindProcessing::FoundOnly);
    // CaseAsIs stops the case step from altering the text, so only the umlaut step shows in the
    // results.
    o.normaliser.caseMode = CaseAsIs;
    QString repl = o.replacement;
    EXPECT_EQ(FindReplaceValue("x and Müll", "x", repl, o, umlauts),
              QString::fromUtf8("Grün and Müll"));
    // With the option on, the table rewrites the whole result, "Müll" outside the match included,
    // not just the inserted "Grün".
    o.umlauts = true;
    repl = o.replacement;
    EXPECT_EQ(FindReplaceValue("x and Müll", "x", repl, o, umlauts), "Gruen and Muell");
    // Processing off never applies it.
    o.processing = FindProcessing::Off;
    repl = o.replacement;
    EXPECT_EQ(FindReplaceValue("x", "x", repl, o, umlauts), QString::fromUtf8("Grün"));
}

TEST(FindReplaceTable, RenamerNewNamesAndStatuses)
{
    AlbumTable t;
    FillEditorTable(t, TableMode::Renamer, TwoAlbums());
    // Row 2 is given a name without " - ", so it lies inside the selection yet has nothing to
    // replace.
    t.SetCell(RenamerCol::NewName, 2, QStringLiteral("Live"));
    // From track 2 of album 1 to track 1 of album 2, over the separator; the
    // selection sits in the Artist column: the New name cells are changed.
    t.SetSelection({RenamerCol::Artist, 2, RenamerCol::Artist, 7});
    // "Что:" is trimmed, "Чем:" taken as typed.
    EXPECT_EQ(FindReplaceInTable(t, Options(" - ", "+", FindProcessing::Off), {}), 4);
    EXPECT_EQ(t.Cell(RenamerCol::NewName, 2), "Live");
    EXPECT_EQ(t.Cell(RenamerCol::NewName, 3), "02 + Two");
    EXPECT_EQ(t.Cell(RenamerCol::Status, 3), "Need rename!");
    EXPECT_TRUE(t.IsChecked(3));
    EXPECT_EQ(t.Cell(RenamerCol::NewName, kAlbum2), "B + 2001 + Y");
    EXPECT_EQ(t.Cell(RenamerCol::NewName, 7), "01 + Uno");
    EXPECT_EQ(t.Cell(RenamerCol::NewName, kSeparator), "");
    EXPECT_EQ(t.Cell(RenamerCol::NewName, kLastRow), "02 - Due"); // outside the selection
    EXPECT_EQ(t.Cell(RenamerCol::Artist, 3), "A");

    // An empty result is not written; the status follows the cell as it stands.
    t.SetSelection({RenamerCol::NewName, 2, RenamerCol::NewName, 2});
    // Replacing "Live" with "" gives an empty name, which is not written, so the count is 0 and
    // the old status remains.
    EXPECT_EQ(FindReplaceInTable(t, Options("Live", "", FindProcessing::Off), {}), 0);
    EXPECT_EQ(t.Cell(RenamerCol::NewName, 2), "Live");
    EXPECT_EQ(t.Cell(RenamerCol::Status, 2), "Need rename!");

    // Everything selected with case mode 2, whatever "find" holds; a name
    // that comes back to the current one is OK again.
    t.SetCell(RenamerCol::NewName, 2, QStringLiteral("01 - one"));
    // The current name is set to the upper-cased form of the new name, so the AllSelected pass
    // below brings the two back into agreement.
    t.SetCell(RenamerCol::CurrentName, 2, QStringLiteral("01 - ONE"));
    FindReplaceOptions upper = Options("nothing", "", FindProcessing::AllSelected);
    upper.normaliser.caseMode = CaseUpper;
    t.SetSelection({RenamerCol::NewName, 2, RenamerCol::NewName, 3});
    // Both selected cells are rewritten; row 3 still holds the "+" from the first pass, which
    // upper-casing keeps.
    EXPECT_EQ(FindReplaceInTable(t, upper, {}), 2);
    EXPECT_EQ(t.Cell(RenamerCol::NewName, 2), "01 - ONE");
    // "01 - one" upper-cased equals the current name "01 - ONE", so the row returns to OK and its
    // box is cleared.
    EXPECT_EQ(t.Cell(RenamerCol::Status, 2), "Name -> OK");
    EXPECT_FALSE(t.IsChecked(2));
    EXPECT_EQ(t.Cell(RenamerCol::NewName, 3), "02 + TWO");
}

TEST(FindReplaceTable, TaggerOnlyTagFields)
{
    AlbumTable t;
    FillEditorTable(t, TableMode::Tagger, TwoAlbums());
    t.SetCell(TaggerCol::Status, 2, QStringLiteral("Rock Tagged!"));
    t.SelectAllCells(); // File .. Path, separator included
    FindReplaceOptions o = Options("Rock", "Pop", FindProcessing::Off);
    o.umlauts = true; // no effect on tag values
    // The umlaut table "o=0" is passed with umlauts on, yet Genre becomes "Pop", not "P0p": tagger
    // replacement does not apply it.
    EXPECT_EQ(FindReplaceInTable(t, o, {QStringLiteral("o=0")}), 7);
    for (int r = 1; r <= kLastRow; ++r) {
        if (r == kSeparator)
            continue;
        EXPECT_EQ(t.Cell(TaggerCol::Genre, r), "Pop") << r;
    }
    // The Status cell holds "Rock" but lies outside Number .. Genre, so it is left as it is.
    EXPECT_EQ(t.Cell(TaggerCol::Status, 2), "Rock Tagged!");
    EXPECT_EQ(t.Cell(TaggerCol::Path, kAlbum1), "/m/A - 1999 - X");

    // Columns outside Number .. Genre are never searched.
    t.SetSelection({TaggerCol::Status, 1, TaggerCol::Path, kLastRow});
    // Path cells contain "m", but a selection made only of Status .. Path columns gives nothing to
    // search.
    EXPECT_EQ(FindReplaceInTable(t, Options("m", "M", FindProcessing::Off), {}), 0);
    EXPECT_EQ(t.Cell(TaggerCol::Path, 2), "/m/A - 1999 - X/01 - One.mp3");
}

TEST(FindReplaceTable, EmptyTableDoesNothing)
{
    AlbumTable t;
    // Only the columns are set up and no albums are filled, so even with a cell written and
    // everything selected the call changes nothing and returns 0.
    t.SetupColumns(TableMode::Renamer);
    t.SetCell(RenamerCol::NewName, 1, QStringLiteral("x"));
    t.SelectAllCells();
    EXPECT_EQ(FindReplaceInTable(t, Options("x", "y", FindProcessing::Off), {}), 0);
    EXPECT_EQ(t.Cell(RenamerCol::NewName, 1), "x");
}

} // namespace
