#pragma once
// The records of a program's TSV output, each as column name -> cell with
// the escapes undone: what a script reading the output gets.

#include "textformat/Tsv.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace cq::test {

using TsvRecord = QMap<QString, QString>;

inline QList<TsvRecord> TsvRecords(const QString &output)
{
    QStringList lines = output.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<TsvRecord> records;
    if (lines.isEmpty())
        return records;
    const QStringList header = lines.takeFirst().split(QLatin1Char('\t'));
    for (const QString &line : lines) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        TsvRecord record;
        for (qsizetype c = 0; c < header.size(); ++c)
            record[header[c]] = tsv::UnescapedField(cells.value(c));
        records << record;
    }
    return records;
}

} // namespace cq::test
