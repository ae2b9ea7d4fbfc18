/*
 * Applies the find-and-replace dialog's settings to the selected cells of an album table.
 * FindReplaceInTable picks the cells by mode: New name in Renamer, the tag columns in Tagger. It
 * passes each cell through FindReplaceValue and writes the result back through Store, so only
 * cells that really change are counted. One replacement string is carried across all cells, so the
 * FoundOnly pass keeps its normalised form from one value to the next.
 */
#include "core/FindReplace.h"

#include "core/AlbumTable.h"
#include "core/NameEditRules.h"
#include "naming/StringUtils.h"

namespace cq {

namespace {

// The tag field columns the Tagger pass may change: Number .. Genre.
constexpr int kFirstTagColumn = TaggerCol::Number;
constexpr int kLastTagColumn = TaggerCol::Genre;

bool Equal(const QString &a, const QString &b, bool caseSensitive)
{
    return caseSensitive ? EqualCS(a, b) : EqualCI(a, b);
}

QString ReplaceAll(const QString &s, const QString &find, const QString &repl, bool caseSensitive)
{
    return caseSensitive ? ReplaceAllCS(s, find, repl) : ReplaceAllCI(s, find, repl);
}

// Writes the result unless it is empty; true when the cell changed.
bool Store(AlbumTable &table, int column, int row, const QString &value)
{
    // An empty result and an unchanged value both return false, so the caller's count adds only
    // real writes.
    if (value.isEmpty() || value == table.Cell(column, row))
        return false;
    table.SetCell(column, row, value);
    return true;
}

} // namespace

QString FindReplaceMessage(TableMode mode)
{
    if (mode == TableMode::Tagger)
        return QStringLiteral(
            "Поиск и замена производятся только в выделенных ячейках колонок полей тэгов!");
    return QStringLiteral(
        "Поиск и замена производятся только в выделенных ячейках колонки нового имени!");
}

QString FindReplaceValue(const QString &value, const QString &find, QString &replacement,
                         const FindReplaceOptions &o, const QStringList &umlauts)
{
    const auto norm = [&](const QString &x) { return NormalizeText(x, o.normaliser); };
    const auto uml = [&](const QString &x) { return o.umlauts ? ApplyPairs(x, umlauts) : x; };
    switch (o.processing) {
    case FindProcessing::Off:
        // Whole value: a cell is replaced only when all of it equals find. With case off, find
        // "rock" matches "Rock" but not "Rock n Roll", which stays as it was.
        if (o.wholeValue)
            return Equal(value, find, o.caseSensitive) ? replacement : value;
        return ReplaceAll(value, find, replacement, o.caseSensitive);
    case FindProcessing::FoundOnly:
        if (o.wholeValue)
            return Equal(value, find, o.caseSensitive) ? uml(norm(replacement)) : value;
        // The normalised replacement is written back to the caller's variable. The umlaut pairs
        // then go over the whole resulting value, not just the inserted text.
        replacement = norm(replacement);
        return uml(ReplaceAll(value, find, replacement, o.caseSensitive));
    // Find is not used here: each selected value is normalised and given the umlaut pairs as a
    // whole.
    case FindProcessing::AllSelected: return uml(norm(value));
    }
    return value;
}

int FindReplaceInTable(AlbumTable &table, const FindReplaceOptions &options,
                       const QStringList &umlauts)
{
    if (table.IsEmpty() || table.Mode() == TableMode::Cleaner)
        return 0;
    const CellRect sel = table.Selection();
    const QString find = TrimChar(options.find, QLatin1Char(' '));
    QString replacement = options.replacement;
    // The pass starts at row 1, so row 0 is never touched even when the selection includes it.
    const int top = qMax(sel.top, 1);
    int changed = 0;

    if (table.Mode() == TableMode::Renamer) {
        for (int row = top; row <= sel.bottom; ++row) {
            if (table.RowKindOf(row) == RowKind::Separator)
                continue;
            const QString value = FindReplaceValue(table.Cell(RenamerCol::NewName, row), find,
                                                   replacement, options, umlauts);
            changed += Store(table, RenamerCol::NewName, row, value);
            SetNameStatusFromCells(table, row);
        }
        return changed;
    }

    FindReplaceOptions tagOptions = options;
    tagOptions.umlauts = false; // no umlaut step on tag values
    // The selected columns are clamped to Number..Genre. A selection wider than that reaches only
    // the tag columns inside it, and a selection wholly outside that range reaches none.
    for (int column = qMax(sel.left, kFirstTagColumn); column <= qMin(sel.right, kLastTagColumn);
         ++column) {
        for (int row = top; row <= sel.bottom; ++row) {
            if (table.RowKindOf(row) == RowKind::Separator)
                continue;
            const QString value = FindReplaceValue(table.Cell(column, row), find, replacement,
                                                   tagOptions, umlauts);
            changed += Store(table, column, row, value);
        }
    }
    return changed;
}

} // namespace cq
