/*
 * Checks templates typed into a settings list box and stores them. A text with forbidden
 * characters is refused and shown cleaned in the box; a valid one is added unless it is already
 * present.
 */
#include "naming/NameTemplateLists.h"

#include "naming/SettingsLists.h"
#include "naming/StringUtils.h"

namespace cq {

const QString kPathCharsForbidden = QStringLiteral("Символы / : * ? \" < > | запрещены!");
const QString kNameCharsForbidden = QStringLiteral("Символы \\ / : * ? \" < > | запрещены!");

namespace {

QString AddChecked(ChoiceList &list, bool valid, const QString &cleaned, const QString &refusal)
{
    if (!valid) {
        // Cleaning replaces each forbidden character with an empty string, so the box shows the
        // text without those characters.
        list.text = cleaned;
        return refusal;
    }
    const QString value = list.text;
    return ComboAddValue(value, list) == ListAddResult::AlreadyPresent ? kTemplateAlreadyAdded
                                                                       : QString();
}

} // namespace

QString AddPathTemplate(ChoiceList &list)
{
    return AddChecked(list, IsValidPath(list.text), ReplaceInvalidPathChars(list.text, QString()),
                      kPathCharsForbidden);
}

QString AddNameTemplate(ChoiceList &list)
{
    return AddChecked(list, IsValidName(list.text), ReplaceInvalidNameChars(list.text, QString()),
                      kNameCharsForbidden);
}

bool DeleteTemplate(ChoiceList &list)
{
    // A list holding a single item keeps it, so a list that has a mask or template never loses its
    // last one.
    if (list.items.size() <= 1)
        return false;
    ComboDeleteSelected(list);
    return true;
}

} // namespace cq
