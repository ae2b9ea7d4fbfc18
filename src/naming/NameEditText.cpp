/*
 * Applies the editors' text rules as free functions over strings. Each text button maps to one
 * conversion helper, and the part variant applies it only to a selection clipped to the text. The
 * preview fills the album or track template with the fields as they stand, without the scan's
 * preparation.
 */
#include "naming/NameEditText.h"

#include "naming/NameTemplate.h"
#include "naming/StringUtils.h"
#include "naming/TextNormaliser.h"
#include "naming/Transliteration.h"

namespace cq {

const QString kEditorWordDelimiters = QStringLiteral(" _;:.,[]{}()-\\/0123456789");

QString ApplyTextButton(TextButton button, const QString &text, const QStringList &umlauts)
{
    switch (button) {
    case TextButton::WordCase: return ToWordCase(text, kEditorWordDelimiters);
    case TextButton::SentenceCase: return ToSentenceCase(text);
    case TextButton::Lower: return ToLower(text);
    case TextButton::Upper: return ToUpper(text);
    case TextButton::Umlauts: return ApplyPairs(text, umlauts);
    case TextButton::Translit: return TranslitText(text);
    case TextButton::DeTranslit: return DeTranslitText(text);
    }
    // A value outside the enumeration leaves the text unchanged.
    return text;
}

QString ApplyTextButtonToPart(TextButton button, const QString &text, int start, int length,
                              const QStringList &umlauts)
{
    if (length <= 0 || start < 0 || start >= text.size())
        return text;
    // The selection is clipped to the text: in "Hello World", start 6 with length 10 changes only
    // "World".
    length = qMin<qsizetype>(length, text.size() - start);
    return text.left(start) + ApplyTextButton(button, text.mid(start, length), umlauts)
        + text.mid(start + length);
}

QString EditorPreviewName(bool albumRow, const QString &artist, const QString &album,
                          const QString &year, const QString &number, const QString &title,
                          const QString &mask)
{
    if (albumRow)
        return BuildAlbumName(artist, album, year, mask);
    return BuildTrackName(artist, album, year, number, title, mask);
}

QString TabsToDashes(const QString &text)
{
    QString out = text;
    // replace works in place, hence the copy of the constant input.
    return out.replace(QLatin1Char('\t'), QStringLiteral(" - "));
}

QStringList YearChoices()
{
    QStringList years;
    for (int y = 1900; y <= 2100; ++y)
        years << QString::number(y);
    return years;
}

QStringList NumberChoices()
{
    QStringList numbers;
    // The list uses TrackNumberText, so it offers the same zero-padded form the editors write.
    for (int n = 1; n <= 50; ++n)
        numbers << TrackNumberText(n);
    return numbers;
}

QString TrackNumberText(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace cq
