#pragma once
// The settings page's rules for the upper-case value list and the replacement
// table, as model operations over ChoiceList. Each add returns the message the
// window shows (empty when none).

#include "naming/ChoiceList.h"

#include <QString>

namespace cq {

// The value in capitals, trimmed, added unless empty or already present
// ("Такое значение уже было добавлено!").
QString AddUpCaseValue(ChoiceList &values, const QString &value);
// The selected value is removed when at least two remain; the last value stays.
bool DeleteUpCaseValue(ChoiceList &values);

// A what=with line from the text box. Nothing happens without "="; a text with
// forbidden name characters is refused and the box keeps it without them; a
// line already in the table (case-blind) is selected and refused.
QString AddReplaceLine(ChoiceList &table, QString &boxText);
// The selected line is removed; the table may become empty.
bool DeleteReplaceLine(ChoiceList &table);

} // namespace cq
