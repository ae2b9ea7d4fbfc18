#pragma once
// CQ_Quillon without a window:
//     CQ_Quillon --batch [--settings PATH] [--yes | --no] COMMAND [ARGUMENTS...]
//     CQ_Quillon --help | --version
// Runs on a QCoreApplication, so no display is needed. The window's own
// command line, "CQ_Quillon [--] [FOLDER]", is read here too.

#include "app/BatchCommand.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace cq {

// The hidden option that prints the shell completion script ("bash" or "zsh").
inline constexpr char kCompletionOption[] = "--completion";

// The program's own options, as the batch front takes them.
std::vector<BatchOption> ProgramOptions();

// The command line asks for the batch front (--batch, --help, --version or
// --completion before any "--").
bool IsBatchInvocation(int argc, char **argv);
// The window's command line (ProgramArguments): "[--] [FOLDER]". false on
// bad usage, with the reason in error (an option, a second folder).
bool ParseWindowArguments(const QStringList &arguments, QString *folder, QString *error);
// Runs the batch front; returns the process exit status (BatchExit).
int RunBatch(int argc, char **argv);

} // namespace cq
