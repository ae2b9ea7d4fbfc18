/*
 * Tests the settings-page template lists: adding an album mask, an album, track or image template
 * to a ChoiceList, and deleting one. Each add helper reads the typed entry from the list's text
 * field. It returns an empty message on success or a fixed message text on refusal. It leaves
 * items, selected and text changed, and the tests check all three. The delete helpers work on the
 * selected item and report with a bool whether anything went.
 */
#include "naming/NameTemplateLists.h"

#include "naming/SettingsLists.h"

#include "support/NamingTestPrint.h"

#include <gtest/gtest.h>

using namespace cq;

namespace {

// Gives each test the same two-mask list, with the first mask selected and shown in the box.
ChoiceList Masks()
{
    ChoiceList l;
    l.items = {QStringLiteral("%B - %Y - %A"), QStringLiteral("%B\\%Y - %A")};
    l.selected = 0;
    l.text = l.items[0];
    return l;
}

} // namespace

TEST(TemplateLists, AddMaskOrAlbumTemplate)
{
    ChoiceList l = Masks();
    l.text = QStringLiteral(" %B - %A_");
    // " %B - %A_" loses its leading blank and trailing underscore before it is stored and
    // selected. An empty message means it was added.
    EXPECT_EQ(AddGenMask(l), QString());
    EXPECT_TRUE(l.items.contains(QStringLiteral("%B - %A")));
    EXPECT_EQ(l.items[l.selected], QStringLiteral("%B - %A"));

    // a case-blind duplicate is refused and selected
    l.text = QStringLiteral("%b - %y - %a");
    EXPECT_EQ(AddAlbumTemplate(l), kTemplateAlreadyAdded);
    // Three items are the two starting masks plus "%B - %A" from the first add, so the refused
    // duplicate added nothing.
    EXPECT_EQ(l.items.size(), 3);
    EXPECT_EQ(l.items[l.selected], QStringLiteral("%B - %Y - %A"));

    // forbidden path characters: refused, the box keeps the text without them
    l.text = QStringLiteral("%B: %A");
    EXPECT_EQ(AddGenMask(l), kPathCharsForbidden);
    // The colon is dropped rather than replaced, so "%B: %A" shrinks to "%B %A" in the box. The
    // list keeps its three items.
    EXPECT_EQ(l.text, QStringLiteral("%B %A"));
    EXPECT_EQ(l.items.size(), 3);

    // backslashes are folder levels here, but not at the ends
    l.text = QStringLiteral("\\%B\\%A\\");
    EXPECT_EQ(AddAlbumTemplate(l), QString());
    EXPECT_TRUE(l.items.contains(QStringLiteral("%B\\%A")));
}

TEST(TemplateLists, AddTrackOrImageTemplateRefusesBackslash)
{
    ChoiceList l;
    l.items = {QStringLiteral("%N - %T")};
    l.selected = 0;
    l.text = QStringLiteral("%N\\%T?");
    // A track template may not hold a backslash. Both the backslash and the "?" are removed from
    // "%N\\%T?", giving "%N%T" in the box, and the list stays as it was.
    EXPECT_EQ(AddTrackTemplate(l), kNameCharsForbidden);
    EXPECT_EQ(l.text, QStringLiteral("%N%T"));
    EXPECT_EQ(l.items, QStringList {QStringLiteral("%N - %T")});

    l.text = QStringLiteral("CDImage");
    // "CDImage" holds no field code, yet it is accepted as an image template and appended, making
    // two items.
    EXPECT_EQ(AddImageTemplate(l), QString());
    EXPECT_EQ(l.items.size(), 2);
}

TEST(TemplateLists, LastTemplateCannotBeDeleted)
{
    ChoiceList l = Masks();
    l.selected = 1;
    // With item 1 selected, the second mask goes and the first is left. The next DeleteTemplate
    // then finds a single item and refuses, returning false.
    EXPECT_TRUE(DeleteGenMask(l));
    EXPECT_EQ(l.items, QStringList {QStringLiteral("%B - %Y - %A")});
    EXPECT_FALSE(DeleteTemplate(l));
    EXPECT_EQ(l.items, QStringList {QStringLiteral("%B - %Y - %A")});
}
