#pragma once
// CQ_Quillon without a window:
//     CQ_Quillon --batch [--settings PATH] [--yes | --no] COMMAND [ARGUMENTS...]
//     CQ_Quillon --help | --version
// Runs on a QCoreApplication, so no display is needed.

namespace cq {

// The command line asks for the batch front (--batch, --help or --version).
bool IsBatchInvocation(int argc, char **argv);
// Runs the batch front; returns the process exit status (BatchExit).
int RunBatch(int argc, char **argv);

} // namespace cq
