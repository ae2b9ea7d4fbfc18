#pragma once
// Runs the built Tonvik the ways a person or a script would: into pipes, or
// on a pseudo-terminal through util-linux "script".

#include "support/EdgeTree.h"
#include "support/QuillonRun.h"
#include "textformat/Tsv.h"

#include <QStringList>

#include <string>

namespace tonvik_test {

inline QString Tonvik()
{
    return QStringLiteral(TONVIK_BIN_DIR_PATH "/Tonvik");
}

// The whole of a run for a failure message.
inline std::string Show(const cq::test::QuillonRun &run)
{
    return QStringLiteral("exit %1\n--- out\n%2--- err\n%3")
        .arg(run.exitCode)
        .arg(run.out, run.err)
        .toStdString();
}

// Standard output and standard error each into a pipe of its own.
inline cq::test::QuillonRun RunTonvik(const QStringList &args, bool asNobody = false)
{
    return cq::test::RunProgram(Tonvik(), args, asNobody);
}

// A word for "sh -c", quoted whatever it holds.
inline QString ShellWord(QString word)
{
    return QLatin1Char('\'') + word.replace(QLatin1Char('\''), QStringLiteral("'\\''"))
        + QLatin1Char('\'');
}

// Tonvik with standard output and standard error on one pseudo-terminal; out
// holds what the terminal got (its line ends "\r\n"). shellTail is added to
// the command as it is, e.g. "> FILE" to send standard output elsewhere.
inline cq::test::QuillonRun RunTonvikOnTerminal(const QStringList &args,
                                                const QString &shellTail = QString())
{
    QStringList words {ShellWord(Tonvik())};
    for (const QString &arg : args)
        words << ShellWord(arg);
    if (!shellTail.isEmpty())
        words << shellTail;
    cq::test::QuillonRunOptions options;
    options.program = QStringLiteral("script");
    return cq::test::RunQuillon({QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"),
                                 words.join(QLatin1Char(' ')), QStringLiteral("/dev/null")},
                                options);
}

// The TSV records after the header line, each cell unescaped; header gets
// the header line's cells.
inline QList<QStringList> TsvRecords(const QString &out, QStringList *header = nullptr)
{
    QList<QStringList> records;
    QStringList lines = out.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        QStringList cells = lines[i].split(QLatin1Char('\t'));
        for (QString &cell : cells)
            cell = tsv::UnescapedField(cell);
        if (i > 0)
            records << cells;
        else if (header)
            *header = cells;
    }
    return records;
}

} // namespace tonvik_test
