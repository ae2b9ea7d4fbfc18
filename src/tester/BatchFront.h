#pragma once

#include <QStringList>

#include <cstdio>

namespace tonvik {

// "Tonvik --batch [--jobs N] PATH..." checks the paths without a window and
// prints the running lines and the summary. Exit status: 0 every file
// passed, 1 some file failed, 2 bad usage.
struct BatchOptions
{
    QStringList paths;
    int jobs = 0; // 0: one per processor
};

enum BatchExit { kBatchPassed = 0, kBatchFailed = 1, kBatchUsage = 2 };

// A file name or error text as the batch front prints it: every control
// character (0x00-0x1F, 0x7F; tabs and line breaks too, which would pass
// for the report's own) as "\xNN", the rest as it is, so the terminal never
// gets one raw and a Windows path keeps its single backslashes.
QString EscapedReportText(const QString &text);

// True when the arguments (without the program name) ask for the batch front.
bool WantsBatch(const QStringList &args);
// Fills options from the arguments; false (with a message in error) on bad usage.
bool ParseBatchArguments(const QStringList &args, BatchOptions &options, QString &error);
// Runs one batch in a local event loop; needs a Qt application object.
int RunBatch(const BatchOptions &options, FILE *out);
// Parses and runs; usage problems go to err.
int BatchMain(const QStringList &args, FILE *out, FILE *err);

} // namespace tonvik
