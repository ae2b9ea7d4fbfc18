#include "platform/DisplayCheck.h"

#include <cstdlib>

namespace cq {

namespace {

bool IsSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

} // namespace

bool DisplayAvailable()
{
#if defined(_WIN32) || defined(__APPLE__)
    return true; // the desktop is always there
#else
    return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
#endif
}

} // namespace cq
