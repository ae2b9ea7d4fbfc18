#pragma once
// Ctrl+C and termination in batch mode. The first SIGINT or SIGTERM only
// sets a flag; the console front turns it into the operation's stop request
// (the one the progress window's Stop sets), so the run ends after the item
// in hand and puts back what a stop puts back. A second signal ends the
// process at once, by the signal's default action.

namespace cq {

void InstallStopSignals();
// A stop signal arrived since InstallStopSignals().
bool StopSignalled();

} // namespace cq
