#pragma once
// A list of texts with one selected entry and the text of its box: the model
// of the settings page's template, mask and extension lists. The settings store
// loads and saves it; the settings-list helpers (SettingsLists.h) edit it; the
// window only shows it.

#include <QString>
#include <QStringList>

namespace cq {

struct ChoiceList
{
    QStringList items;
    int selected = -1;       // -1: no selection
    QString text;            // text of the box (combo lists); the selected item after a load
    bool keepSorted = false; // kept in case-blind alphabetical order (list boxes)
};

} // namespace cq
