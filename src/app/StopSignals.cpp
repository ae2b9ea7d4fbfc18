#include "app/StopSignals.h"

#include <QtGlobal>

#include <csignal>

#ifdef Q_OS_UNIX
#include <signal.h>
#endif

namespace cq {

namespace {

volatile std::sig_atomic_t g_stopSignalled = 0;

void SetBoth(void (*handler)(int))
{
#ifdef Q_OS_UNIX
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#else
    std::signal(SIGINT, handler);
    std::signal(SIGTERM, handler);
#endif
}

void OnStopSignal(int)
{
    g_stopSignalled = 1;
    // Only async-signal-safe calls here: the next signal of either kind
    // takes the default action and ends the process.
    SetBoth(SIG_DFL);
}

} // namespace

void InstallStopSignals()
{
    SetBoth(OnStopSignal);
}

bool StopSignalled()
{
    return g_stopSignalled != 0;
}

} // namespace cq
