/*
 * Adding, deleting and reordering the items of a ChoiceList for the settings page, with a
 * case-blind duplicate check done by IndexOfCI before any add. Combo lists are reordered longest
 * first after each add. List boxes keep insertion order until a duplicate is offered; then
 * keepSorted is set and later adds are inserted in case-blind order. Select keeps selected and
 * text in step.
 */
#include "naming/SettingsLists.h"

#include "naming/StringUtils.h"

#include <algorithm>

namespace cq {

const QString kTemplateAlreadyAdded = QStringLiteral("Такой шаблон уже был добавлен!");
const QString kValueAlreadyAdded = QStringLiteral("Такое значение уже было добавлено!");

namespace {

// Linear scan; the first case-blind equal item wins, -1 when none.
int IndexOfCI(const QStringList &items, const QString &value)
{
    for (int i = 0; i < items.size(); ++i)
        if (EqualCI(items[i], value))
            return i;
    return -1;
}

bool LessCI(const QString &a, const QString &b)
{
    return CompareCI(a, b) < 0;
}

// An index outside the items, such as -1, or 0 on an empty list, clears both the selection and the
// text.
void Select(ChoiceList &list, int index)
{
    list.selected = (index >= 0 && index < list.items.size()) ? index : -1;
    list.text = list.selected >= 0 ? list.items[list.selected] : QString();
}

} // namespace

void SortByLengthDesc(QStringList &items)
{
    QStringList out;
    out.reserve(items.size());
    // Reversed and then stably ordered by length: of equally long items the
    // one that stood last comes first.
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        if (!it->isEmpty())
            out.append(*it);
    std::stable_sort(out.begin(), out.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    items = out;
}

void SortByLengthDesc(ChoiceList &list)
{
    // The selected text is taken before sorting because its index moves; an empty selected item is
    // dropped by the sort, so nothing stays selected.
    const QString selected = list.selected >= 0 && list.selected < list.items.size()
        ? list.items[list.selected]
        : QString();
    SortByLengthDesc(list.items);
    const int at = selected.isEmpty() ? -1 : int(list.items.indexOf(selected));
    list.selected = at;
    if (at >= 0)
        list.text = list.items[at];
}

void SortCaseBlind(QStringList &items)
{
    std::stable_sort(items.begin(), items.end(), LessCI);
}

void ComboDeleteSelected(ChoiceList &list)
{
    // A one-item list is emptied even when nothing is selected.
    if (list.items.size() == 1)
        list.items.clear();
    else if (list.selected >= 0 && list.selected < list.items.size())
        list.items.removeAt(list.selected);
    Select(list, 0);
}

bool ListDeleteSelected(ChoiceList &list)
{
    if (list.selected < 0 || list.selected >= list.items.size())
        return false;
    list.items.removeAt(list.selected);
    list.selected = -1;
    return true;
}

ListAddResult ComboAddValue(const QString &value, ChoiceList &list)
{
    const QString v = TrimSetBoth(value, QStringLiteral("_ \\"));
    // A blank value would be dropped by the length ordering anyway.
    if (TrimBlanks(v).isEmpty())
        return ListAddResult::Ignored;
    const int existing = IndexOfCI(list.items, v);
    if (existing >= 0) {
        Select(list, existing);
        return ListAddResult::AlreadyPresent;
    }
    list.items.append(v);
    SortByLengthDesc(list.items);
    // The sort may move the new item. Example: items "abc", "de", "xy" reverse to "xy", "de",
    // "abc"; the stable length sort gives "abc", "xy", "de", so "xy" is selected at 1.
    Select(list, int(list.items.indexOf(v)));
    return ListAddResult::Added;
}

ListAddResult ListAddValue(const QString &value, ChoiceList &list)
{
    const QString v = TrimSetBoth(value, QStringLiteral(" "));
    if (TrimBlanks(v).isEmpty())
        return ListAddResult::Ignored;
    const int existing = IndexOfCI(list.items, v);
    if (existing >= 0) {
        // The text is kept rather than the index, since the sort below can move it.
        const QString found = list.items[existing];
        if (!list.keepSorted) {
            list.keepSorted = true;
            SortCaseBlind(list.items);
        }
        Select(list, int(list.items.indexOf(found)));
        return ListAddResult::AlreadyPresent;
    }
    int at = int(list.items.size());
    if (list.keepSorted) {
        // The binary search needs the items already in LessCI order, which SortCaseBlind
        // establishes when keepSorted is first set.
        const auto pos = std::upper_bound(list.items.begin(), list.items.end(), v, LessCI);
        at = int(pos - list.items.begin());
    }
    list.items.insert(at, v);
    Select(list, at);
    return ListAddResult::Added;
}

} // namespace cq
