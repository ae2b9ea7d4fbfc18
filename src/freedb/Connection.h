#pragma once
// Whether a FreeDB request is worth sending: the system's network state, where
// the platform can tell it.

#include <QString>

namespace cq {

// false only when the platform's network information reports no connection
// at all and the server is not on this machine (a loopback address or
// "localhost"). Where there is no backend, or it cannot tell, the request is
// simply tried.
bool ConnectionAllowsRequest(const QString &server);

// The server address names this machine.
bool IsLoopbackServer(const QString &server);

} // namespace cq
