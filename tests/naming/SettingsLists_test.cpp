// The settings-page list helpers as model operations.

#include "support/NamingTestPrint.h"
#include "naming/SettingsLists.h"

#include <gtest/gtest.h>

using namespace cq;

namespace {

// Builds a QStringList from UTF-8 literals, so Cyrillic items read as written.
QStringList L(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *s : items)
        out << QString::fromUtf8(s);
    return out;
}

TEST(SettingsLists, SortByLengthDescReversesEqualLengthsAndDropsEmpties)
{
    QStringList items = L({"%B", "%B - %Y - %A", "", "%A\\%F", "%Y\\%F", "%B\\%Y - %A"});
    // Longer items come first. Items of equal length come out in the reverse of their input order,
    // so "%Y\\%F" moves ahead of "%A\\%F", and the empty item is dropped.
    SortByLengthDesc(items);
    EXPECT_EQ(items, L({"%B - %Y - %A", "%B\\%Y - %A", "%Y\\%F", "%A\\%F", "%B"}));

    // The automatic mask order built from the default masks.
    QStringList masks = L({"%B - %Y - %A\\%F", "%B - %Y - %A", "%B\\%Y - %A\\%F", "%B\\%Y - %A"});
    SortByLengthDesc(masks);
    EXPECT_EQ(masks, L({"%B - %Y - %A\\%F", "%B\\%Y - %A\\%F", "%B - %Y - %A", "%B\\%Y - %A"}));
}

TEST(SettingsLists, ComboAddValueTrimsRefusesDuplicatesAndSelectsTheNewItem)
{
    ChoiceList list;
    list.items = L({"%N - %T", "%N. %T"});
    list.selected = 0;

    // The input loses backslashes, underscores and blanks at both ends, leaving "%B - %A". That is
    // as long as "%N - %T", so as the later arrival it sorts before it at index 0, and the box
    // text follows the selection.
    EXPECT_EQ(ComboAddValue(QStringLiteral("\\_ %B - %A _\\"), list), ListAddResult::Added);
    EXPECT_EQ(list.items, L({"%B - %A", "%N - %T", "%N. %T"})); // equal lengths: the later first
    EXPECT_EQ(list.selected, 0);
    EXPECT_EQ(list.text, QStringLiteral("%B - %A"));

    // The duplicate check is case-blind. Instead of adding, the existing item is selected.
    EXPECT_EQ(ComboAddValue(QStringLiteral("%n - %t"), list), ListAddResult::AlreadyPresent);
    EXPECT_EQ(list.items.size(), 3);
    EXPECT_EQ(list.items[list.selected], QStringLiteral("%N - %T"));
    EXPECT_EQ(kTemplateAlreadyAdded, QString::fromUtf8("Такой шаблон уже был добавлен!"));

    // Text that trims to nothing is ignored and the list is untouched.
    EXPECT_EQ(ComboAddValue(QStringLiteral(" _\\ "), list), ListAddResult::Ignored);
    EXPECT_EQ(ComboAddValue(QStringLiteral("   "), list), ListAddResult::Ignored);
    EXPECT_EQ(list.items.size(), 3);
}

TEST(SettingsLists, ComboDeleteSelected)
{
    ChoiceList list;
    list.items = L({"a", "b", "c"});
    list.selected = 1;
    ComboDeleteSelected(list);
    EXPECT_EQ(list.items, L({"a", "c"}));
    // After deleting index 1 the selection moves to the previous item, and the box shows it.
    EXPECT_EQ(list.selected, 0);
    EXPECT_EQ(list.text, QStringLiteral("a"));

    list.items = L({"only"});
    list.selected = -1; // a single item goes whatever is selected
    ComboDeleteSelected(list);
    EXPECT_TRUE(list.items.isEmpty());
    // Emptying the list leaves the selection at -1.
    EXPECT_EQ(list.selected, -1);
}

TEST(SettingsLists, ListAddValueAppendsThenSwitchesToSortedOnADuplicate)
{
    ChoiceList list;
    list.items = L({"MP3", "CD"});
    EXPECT_EQ(ListAddValue(QStringLiteral("  "), list), ListAddResult::Ignored);
    // Outside sorted mode, the trimmed value is appended at the end and selected there.
    EXPECT_EQ(ListAddValue(QStringLiteral(" DVD "), list), ListAddResult::Added);
    EXPECT_EQ(list.items, L({"MP3", "CD", "DVD"}));
    EXPECT_EQ(list.selected, 2);
    EXPECT_FALSE(list.keepSorted);

    // A duplicate turns on keepSorted, sorts the items case-blind and selects the existing "MP3".
    EXPECT_EQ(ListAddValue(QStringLiteral("mp3"), list), ListAddResult::AlreadyPresent);
    EXPECT_EQ(kValueAlreadyAdded, QString::fromUtf8("Такое значение уже было добавлено!"));
    EXPECT_TRUE(list.keepSorted);
    EXPECT_EQ(list.items, L({"CD", "DVD", "MP3"}));
    EXPECT_EQ(list.items[list.selected], QStringLiteral("MP3"));

    // From now on new values go to their alphabetical place.
    EXPECT_EQ(ListAddValue(QString::fromUtf8("ёлка"), list), ListAddResult::Added);
    EXPECT_EQ(ListAddValue(QStringLiteral("ape"), list), ListAddResult::Added);
    // In sorted mode "ape" goes before "CD" ignoring case, and the Cyrillic "ёлка" comes after
    // every Latin item.
    EXPECT_EQ(list.items, L({"ape", "CD", "DVD", "MP3", "ёлка"}));
    EXPECT_EQ(list.items[list.selected], QStringLiteral("ape"));
}

} // namespace
