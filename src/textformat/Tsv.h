#pragma once
// The tab-separated format of every table and list the two programs print
// for scripts: one header line, then one record a line, cells separated by a
// tab, lines ended by "\n", UTF-8. Inside a cell a backslash is written
// "\\", a tab "\t", a carriage return "\r", a line feed "\n" and every other
// control character (0x00-0x1F, 0x7F) "\xNN" with two capital hex digits;
// everything else stands as it is. A reader splits a line at its tabs and
// undoes the escapes of each cell.
//
// UTF-8 cannot carry a lone surrogate. Where a file name's bytes are not
// UTF-8 the tester keeps each stray byte as the lone surrogate U+DC00 + byte
// (U+DC80 to U+DCFF): such a unit is written "\xNN" with the byte, so a
// reader that undoes the escapes byte by byte gets the name's bytes exactly.
// Any other lone surrogate (and on Windows, where names are UTF-16 and carry
// no bytes, every one) is written "\uXXXX" with four capital hex digits.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

namespace tsv {

// One cell made safe for a field.
QString EscapedField(const QString &text);
// The cell back from a field; an escape it does not know stands as it is.
// "\xNN" from 80 up gives back the lone surrogate U+DC00 + NN.
QString UnescapedField(const QString &field);

// The unit that keeps the byte 0x80 to 0xFF of a name that is not UTF-8.
inline QChar KeptByteUnit(uchar byte)
{
    return QChar(char16_t(0xDC00 + byte));
}
// The byte kept by the unit at text[i], when it is such a lone surrogate
// (U+DC80 to U+DCFF, no high surrogate before it); -1 for any other unit,
// and for every unit on Windows.
int LoneSurrogateByte(const QString &text, qsizetype i);
// The text with only its lone surrogates escaped as a field writes them
// ("\xNN" for a kept byte, "\uXXXX" for any other): a file name for people.
QString EscapedLoneSurrogates(const QString &text);

// Writes the header line before the first record (or at Finish() when
// there is none), so every output starts with its column names. Records are
// buffered and written in blocks; after a refused write nothing more is
// written and Ok() stays false.
class Writer
{
public:
    Writer(QIODevice &out, QStringList header);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // A record; cells are escaped here. Fewer cells than the header are
    // completed with empty ones.
    bool Write(const QStringList &cells);
    // The header when nothing was written yet, then everything buffered.
    bool Finish();
    // Everything buffered, now (for a reader that follows the output).
    bool Flush();
    bool Ok() const { return m_ok; }

private:
    void Append(const QStringList &cells);

    QIODevice &m_out;
    QStringList m_header;
    QByteArray m_buffer;
    bool m_headerDone = false;
    bool m_ok = true;
};

} // namespace tsv
