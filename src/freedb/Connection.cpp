/*
 * Decides whether a request is worth sending. A loopback server always passes; otherwise the
 * platform reachability backend, loaded on first use, blocks only an explicit Disconnected.
 */
#include "freedb/Connection.h"

#include <QHostAddress>
#include <QNetworkInformation>
#include <QUrl>

namespace cq {

bool IsLoopbackServer(const QString &server)
{
    QString text = server.trimmed();
    // A scheme is prepended so that QUrl reads a bare "host" or "host:port" as the host, not as a
    // path.
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("http://"));
    const QString host = QUrl(text).host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool ConnectionAllowsRequest(const QString &server)
{
    if (IsLoopbackServer(server))
        return true;
    // If loading fails the instance stays null, and the next check lets the request through.
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation *info = QNetworkInformation::instance();
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability))
        return true;
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

} // namespace cq
