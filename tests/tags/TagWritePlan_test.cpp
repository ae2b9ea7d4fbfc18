// Which fields each Tagger mode sets in a tag, from the row's values and what
// the tag shows: the one policy every format's writer applies.

#include "tags/TagWritePlan.h"

#include <gtest/gtest.h>

namespace {

using cq::RowField;
using cq::TaggerWriteMode;

// Short names for the two modes the field cases use most.
constexpr auto Full = TaggerWriteMode::Full;
constexpr auto Fill = TaggerWriteMode::FillEmpty;

// A tag that shows one field; holds: it has text for it, shown or not.
cq::ShownTag Showing(RowField field, const QString &shown, bool holds = true)
{
    // Only the one field's slots are filled; every other field shows nothing and holds no text.
    cq::ShownTag tag;
    tag.shown[int(field)] = shown;
    tag.holdsText[int(field)] = holds;
    return tag;
}

// cleared is a bitmask of kCleared flags and may name a field other than the one given a value.
cq::TaggerFields Row(RowField field, const QString &value, quint8 cleared = 0)
{
    cq::TaggerFields fields;
    switch (field) {
    case RowField::Artist: fields.artist = value; break;
    case RowField::Album: fields.album = value; break;
    case RowField::Year: fields.year = value; break;
    case RowField::Title: fields.title = value; break;
    case RowField::Number: fields.number = value; break;
    case RowField::Genre: fields.genre = value; break;
    }
    fields.cleared = cleared;
    return fields;
}

// One row of the table: what is the failure message, cell the row's value, shown and holds
// describe the tag, set and written the expected plan for that field.
struct FieldCase
{
    const char *what;
    TaggerWriteMode mode;
    RowField field;
    const char *cell;
    quint8 cleared;
    const char *shown;
    bool holds;
    bool set;
    const char *written;
};

class PlanField : public ::testing::TestWithParam<FieldCase>
{ };

// The row and the tag fill only the case's field, so the plan may set that field alone.
TEST_P(PlanField, SetsOnlyWhatTheModeWrites)
{
    const FieldCase &c = GetParam();
    const cq::TagWritePlan plan = cq::PlanTagWrite(
        c.mode, Row(c.field, QString::fromUtf8(c.cell), c.cleared), {},
        Showing(c.field, QString::fromUtf8(c.shown), c.holds));
    const cq::FieldChange &change = plan.Field(c.field);
    EXPECT_EQ(change.set, c.set) << c.what;
    if (c.set) {
        EXPECT_EQ(change.value, QString::fromUtf8(c.written)) << c.what;
    }
    // Each other field must stay unset; any set one means the plan reacted to empty input.
    for (int i = 0; i < cq::kRowFieldCount; ++i) {
        if (RowField(i) != c.field) {
            EXPECT_FALSE(plan.fields[i].set) << c.what << ": field " << i;
        }
    }
}

// Track numbers compare by number: "05" matches a shown "5/12" and changes nothing, while "0"
// never names a track and leaves it in either mode.
INSTANTIATE_TEST_SUITE_P(
    Modes, PlanField,
    ::testing::Values(
        // Full update.
        FieldCase {"a new value replaces", Full, RowField::Artist, "New", 0, "Old", true, true,
                   "New"},
        FieldCase {"a cell holding what the file shows leaves the field whole", Full,
                   RowField::Album, "Cut display valu", 0, "Cut display valu", true, false, ""},
        FieldCase {"a track shown as 05 stands for 5/12", Full, RowField::Number, "05", 0, "5/12",
                   true, false, ""},
        FieldCase {"another track number replaces", Full, RowField::Number, "06", 0, "5/12", true,
                   true, "06"},
        FieldCase {"a number 0 keeps the track", Full, RowField::Number, "0", 0, "5", true, false,
                   ""},
        FieldCase {"nothing supplied keeps the value", Full, RowField::Title, "", 0, "Old", true,
                   false, ""},
        FieldCase {"nothing supplied keeps a genre the reader names", Full, RowField::Genre, "", 0,
                   "Rock", true, false, ""},
        FieldCase {"a cell the user emptied clears", Full, RowField::Genre, "", cq::kClearedGenre,
                   "Rock", true, true, ""},
        FieldCase {"a cleared cell of another field clears nothing here", Full, RowField::Genre, "",
                   cq::kClearedArtist, "Rock", true, false, ""},
        FieldCase {"a cleared cell of an empty field changes nothing", Full, RowField::Year, "",
                   cq::kClearedYear, "", false, false, ""},
        // Fill empty fields.
        FieldCase {"an empty field is filled", Fill, RowField::Title, "New", 0, "", false, true,
                   "New"},
        FieldCase {"a field with a value stays", Fill, RowField::Title, "New", 0, "Old", true,
                   false, ""},
        FieldCase {"text the reader does not show counts as a value", Fill, RowField::Genre, "Rock",
                   0, "", true, false, ""},
        FieldCase {"an empty new value fills nothing", Fill, RowField::Year, "", 0, "", false,
                   false, ""},
        FieldCase {"a number 0 fills nothing", Fill, RowField::Number, "0", 0, "", false, false,
                   ""},
        FieldCase {"a user's cleared cell does not clear in fill mode", Fill, RowField::Artist, "",
                   cq::kClearedArtist, "Old", true, false, ""},
        // Comment and URL only.
        FieldCase {"no field in comment mode", TaggerWriteMode::CommentAndUrl, RowField::Artist,
                   "New", 0, "Old", true, false, ""}));

// Full and CommentAndUrl write comment and link whatever the check boxes say; FillEmpty writes
// them only when its box is on.
TEST(PlanCommentAndLink, EachModeAndItsCheckBoxes)
{
    cq::TaggerWriteOptions options;
    options.commentText = QStringLiteral("c");
    options.urlText = QStringLiteral("u");
    options.writeComment = false;
    options.writeURL = false;
    for (const TaggerWriteMode mode : {Full, TaggerWriteMode::CommentAndUrl}) {
        // The row and the shown tag are empty here, so only comment and link can be set.
        const cq::TagWritePlan plan = cq::PlanTagWrite(mode, {}, options, {});
        EXPECT_TRUE(plan.comment.set && plan.comment.value == QLatin1String("c"));
        EXPECT_TRUE(plan.link.set && plan.link.value == QLatin1String("u"));
        // A false fifth argument plans for a tag that has no link, so no mode sets one.
        EXPECT_FALSE(cq::PlanTagWrite(mode, {}, options, {}, false).link.set)
            << "a tag without a link";
    }
    EXPECT_FALSE(cq::PlanTagWrite(Fill, {}, options, {}).comment.set);
    EXPECT_FALSE(cq::PlanTagWrite(Fill, {}, options, {}).link.set);
    options.writeComment = true;
    options.writeURL = true;
    options.commentText.clear();
    // An empty comment text is still set, and setting it empty removes the comment.
    const cq::TagWritePlan fill = cq::PlanTagWrite(Fill, {}, options, {});
    EXPECT_TRUE(fill.comment.set && fill.comment.value.isEmpty()) << "an empty text removes it";
    EXPECT_TRUE(fill.link.set);
    // An empty or blank link text (the default) is no link: no mode touches
    // the file's own.
    for (const QString &none : {QString(), QStringLiteral("  ")}) {
        // Both the empty and the blank link text must leave the link unset in every mode.
        options.urlText = none;
        for (const TaggerWriteMode mode : {Full, Fill, TaggerWriteMode::CommentAndUrl})
            EXPECT_FALSE(cq::PlanTagWrite(mode, {}, options, {}).link.set)
                << int(mode) << " '" << qPrintable(none) << "'";
    }
}

} // namespace

namespace {

// The row is compared with the value the table scanned, not with what this tag shows.
TEST(PlanField, ACellHoldingWhatAnotherTagShowedLeavesTheFieldInThisOne)
{
    // The table showed the ID3v2 artist; the ID3v1 tag holds another one.
    cq::ShownTag v1 = Showing(RowField::Artist, QStringLiteral("Other"));
    // scanned holds what another tag showed for the field; "Other" is what this tag shows.
    v1.scanned[int(RowField::Artist)] = QStringLiteral("Long artist");
    const cq::TaggerFields row = Row(RowField::Artist, QStringLiteral("Long artist"));
    // The cell equals the scanned value, so the artist stays "Other".
    EXPECT_FALSE(cq::PlanTagWrite(Full, row, {}, v1).Field(RowField::Artist).set);
    const cq::TaggerFields edited = Row(RowField::Artist, QStringLiteral("Edited"));
    // An edited cell differs from both values and replaces the artist.
    EXPECT_TRUE(cq::PlanTagWrite(Full, edited, {}, v1).Field(RowField::Artist).set);
}

} // namespace
