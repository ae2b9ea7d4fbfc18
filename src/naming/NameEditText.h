#pragma once
// Text rules of the two cell editors (new name and tag values) that need no
// table: the letter-case, umlaut and transliteration buttons, the new-name
// preview, the tab rule of the new-name field and the choice lists of the
// Year and Number boxes.

#include <QString>
#include <QStringList>

namespace cq {

// The editors' text buttons: "Ab Ab", "Ab ab", "ab ab", "AB AB", "Uml",
// "Л > L", "L > Л".
enum class TextButton { WordCase, SentenceCase, Lower, Upper, Umlauts, Translit, DeTranslit };

// Word delimiters of the editors' "Ab Ab": unlike the normaliser's set,
// digits, the colon and the slash start a word too (" _;:.,[]{}()-\\/0123456789").
extern const QString kEditorWordDelimiters;

// The button's change of a whole text; umlauts is the what=with umlaut table.
QString ApplyTextButton(TextButton button, const QString &text, const QStringList &umlauts);
// The same on the selected part only (0-based start, length characters);
// a text without a selection (length <= 0) comes back unchanged.
QString ApplyTextButtonToPart(TextButton button, const QString &text, int start, int length,
                              const QStringList &umlauts);

// The new-name field's preview from the fields exactly as typed: the album
// template for an album row, the track template for any other row.
QString EditorPreviewName(bool albumRow, const QString &artist, const QString &album,
                          const QString &year, const QString &number, const QString &title,
                          const QString &mask);

// Every tab of the new-name field becomes " - " (a row pasted from the
// table's tab-separated copy reads "a - b").
QString TabsToDashes(const QString &text);

// "1900" .. "2100".
QStringList YearChoices();
// "01" .. "09", "10" .. "50".
QStringList NumberChoices();
// A track number of at least two digits: 1 -> "01", 12 -> "12", 104 -> "104".
QString TrackNumberText(int n);

} // namespace cq
