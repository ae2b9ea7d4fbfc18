/*
 * Each function edits a ChoiceList's items and selection: upper-case values and the upper-case
 * delete go through the shared ListAddValue and ListDeleteSelected, while replacement lines are
 * checked and added here.
 */
#include "naming/TextNormaliserLists.h"

#include "naming/NameTemplateLists.h"
#include "naming/SettingsLists.h"
#include "naming/StringUtils.h"

namespace cq {

QString AddUpCaseValue(ChoiceList &values, const QString &value)
{
    return ListAddValue(ToUpper(value), values) == ListAddResult::AlreadyPresent
        ? kValueAlreadyAdded
        : QString();
}

bool DeleteUpCaseValue(ChoiceList &values)
{
    // With fewer than two items ListDeleteSelected is never called.
    return values.items.size() >= 2 && ListDeleteSelected(values);
}

QString AddReplaceLine(ChoiceList &table, QString &boxText)
{
    if (!boxText.contains(QLatin1Char('=')))
        return QString();
    if (!IsValidName(boxText)) {
        boxText = ReplaceInvalidNameChars(boxText, QString());
        return kNameCharsForbidden;
    }
    for (qsizetype i = 0; i < table.items.size(); ++i) {
        // A case-blind match, so "A=b" is refused and the existing line selected when "a=B" is in
        // the table.
        if (EqualCI(table.items[i], boxText)) {
            table.selected = int(i);
            return kValueAlreadyAdded;
        }
    }
    table.items << boxText;
    table.selected = int(table.items.size() - 1);
    return QString();
}

bool DeleteReplaceLine(ChoiceList &table)
{
    return ListDeleteSelected(table);
}

} // namespace cq
