#pragma once

#include <QStringList>

#include <cstdio>

namespace tonvik {

// "Tonvik --batch [--jobs N] [--tsv] [--quiet] PATH..." checks the paths
// without a window. On a terminal it prints the running lines and the
// summary. Into a pipe or a file (or with --tsv) it prints TSV instead, one
// record a checked file in the order the files were done, with the columns
// Path (the path as it was checked; a byte of a name that is not UTF-8 as
// "\xNN", see ShownPath), Result ("passed" or "failed") and Error
// (the damage the decoder met first; it stops there, so there is never more
// than one; empty when the file passed), and the summary goes to standard
// error. A terminal's standard error shows a progress line unless --quiet.
// Every message on standard error starts with "Tonvik: "; the summary is the
// report's own block, as the window shows it.
// Exit status: 0 every file passed, 1 some file failed, 2 bad usage.
struct BatchOptions
{
    QStringList paths;
    int jobs = 0;       // 0: one per processor
    bool tsv = false;   // TSV on a terminal too
    bool quiet = false; // no progress line
};

enum BatchExit { kBatchPassed = 0, kBatchFailed = 1, kBatchUsage = 2 };

// A file name or error text as the batch front prints it: every control
// character (0x00-0x1F, 0x7F; tabs and line breaks too, which would pass
// for the report's own) and every byte of a name that is not UTF-8 (see
// ShownPath) as "\xNN", the rest as it is, so the terminal never gets one
// raw and a Windows path keeps its single backslashes.
QString EscapedReportText(const QString &text);

// True when the arguments (without the program name) ask for the batch front.
bool WantsBatch(const QStringList &args);
// Fills options from the arguments; false (with a message in error) on bad usage.
bool ParseBatchArguments(const QStringList &args, BatchOptions &options, QString &error);
// The progress line's text: percent, files done of all, the time since the
// start (m:ss) and the file in hand with its control characters escaped,
// its beginning cut off ("...") so the whole keeps within width characters.
QString ProgressText(int done, int total, qint64 elapsedMs, const QString &file, int width);
// Runs one batch in a local event loop; needs a Qt application object. TSV
// and the progress line follow from what out and err are (see BatchOptions).
int RunBatch(const BatchOptions &options, FILE *out, FILE *err);
// Parses and runs; usage problems go to err.
int BatchMain(const QStringList &args, FILE *out, FILE *err);

} // namespace tonvik
