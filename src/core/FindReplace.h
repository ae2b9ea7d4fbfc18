#pragma once
// Find and replace over the selected cells of the album table: in Renamer
// mode over the New name cells of the selected rows (statuses follow), in
// Tagger mode over the selected tag field cells. An optional pass of the
// text normaliser works on the inserted text only or on whole values.

#include "core/TableLayout.h"
#include "naming/TextNormaliser.h"

#include <QString>
#include <QStringList>

namespace cq {

class AlbumTable;

// "Отключено", "Только найденное", "Всё выделенное".
enum class FindProcessing { Off = 0, FoundOnly = 1, AllSelected = 2 };

// The dialog's settings; the defaults are the dialog's first state.
struct FindReplaceOptions
{
    QString find;        // "Что:" as typed (trimmed when used)
    QString replacement; // "Чем:" as typed
    bool caseSensitive = false;
    bool wholeValue = false;
    FindProcessing processing = FindProcessing::Off;
    NormaliserOptions normaliser = {CaseWords, UnderscoresToBlanks, true, false, false};
    bool umlauts = false; // Renamer mode only
};

// The dialog's warning text for the mode.
QString FindReplaceMessage(TableMode mode);

// One value through the rules; replacement is the running replacement (the
// "Только найденное" pass keeps its normalised form for the following
// values). An empty result means "leave the cell as it was".
QString FindReplaceValue(const QString &value, const QString &find, QString &replacement,
                         const FindReplaceOptions &options, const QStringList &umlauts);

// The command's pass over the table's selection; umlauts is the table the
// editors read last (ignored in Tagger mode). Returns the number of cells
// changed. Nothing happens on an empty table or in Cleaner mode.
int FindReplaceInTable(AlbumTable &table, const FindReplaceOptions &options,
                       const QStringList &umlauts);

} // namespace cq
