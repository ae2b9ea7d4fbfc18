#pragma once
// Editing the settings page's lists (templates, masks, extensions, values) as
// model operations over ChoiceList. They report which message applies; the
// window shows it and gives the list the focus.

#include "naming/ChoiceList.h"

#include <QString>
#include <QStringList>

namespace cq {

enum class ListAddResult {
    Added,          // the value was added and is selected
    AlreadyPresent, // a case-blind equal item exists and is selected; show the message
    Ignored,        // nothing to add (empty value)
};

// Messages for ListAddResult::AlreadyPresent.
extern const QString kTemplateAlreadyAdded; // ComboAddValue
extern const QString kValueAlreadyAdded;    // ListAddValue

// Removes the selected item (a list of one item is emptied), then selects the
// first item.
void ComboDeleteSelected(ChoiceList &list);

// Removes the selected item of a list box and leaves nothing selected; false
// when nothing is selected.
bool ListDeleteSelected(ChoiceList &list);

// Adds a template or mask: the value is trimmed of underscores, blanks and
// backslashes at both ends; a case-blind duplicate is selected instead
// (kTemplateAlreadyAdded); otherwise the value is added, the list ordered by
// SortByLengthDesc and the new item selected.
ListAddResult ComboAddValue(const QString &value, ChoiceList &list);

// Adds a value to a list box: trimmed of blanks; an empty value is ignored;
// a case-blind duplicate is selected instead (kValueAlreadyAdded) and the list
// keeps its items in case-blind alphabetical order from then on; otherwise the
// value is appended (or inserted in order when the list keeps it) and selected.
ListAddResult ListAddValue(const QString &value, ChoiceList &list);

// Longest items first; items of equal length in the reverse of their former
// order; empty items dropped.
void SortByLengthDesc(QStringList &items);
// The same on a choice list; the previously selected text stays selected.
void SortByLengthDesc(ChoiceList &list);

// Case-blind alphabetical order (the order of a sorted list box), stable.
void SortCaseBlind(QStringList &items);

} // namespace cq
