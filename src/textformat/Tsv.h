#pragma once
// The tab-separated format of every table and list the two programs print
// for scripts: one header line, then one record a line, cells separated by a
// tab, lines ended by "\n", UTF-8. Inside a cell a backslash is written
// "\\", a tab "\t", a carriage return "\r", a line feed "\n" and every other
// control character (0x00-0x1F, 0x7F) "\xNN" with two capital hex digits;
// everything else stands as it is. A reader splits a line at its tabs and
// undoes the escapes of each cell.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

namespace tsv {

// One cell made safe for a field.
QString EscapedField(const QString &text);
// The cell back from a field; an escape it does not know stands as it is.
QString UnescapedField(const QString &field);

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
    bool Ok() const { return m_ok; }

private:
    void Append(const QStringList &cells);
    bool Flush();

    QIODevice &m_out;
    QStringList m_header;
    QByteArray m_buffer;
    bool m_headerDone = false;
    bool m_ok = true;
};

} // namespace tsv
