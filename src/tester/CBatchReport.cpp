/*
 * Collects one batch's outcomes: each result is counted against the queued total, failures are
 * kept keyed by path with their texts, and passes are kept in arrival order. From these it builds
 * the running line, the closing summary and the window title, sending every path and error text
 * through Shown so the filter applies to all output.
 */
#include "CBatchReport.h"

namespace tonvik {

namespace {
QString Files(qsizetype count)
{
    return count == 1 ? QStringLiteral("file") : QStringLiteral("files");
}
} // namespace

QString CBatchReport::AddResult(const QString &path, bool failed, const QString &text)
{
    ++m_done;
    // Failures are keyed by path, so a second failure of the same path replaces its text, while
    // m_done counts both.
    if (failed)
        m_failed.insert(path, text);
    else
        m_passed.append(path);
    return QString::asprintf("[%d/%d]\t%s\t", m_done, m_queued, failed ? "FAIL" : "OK")
        + Shown(path) + QStringLiteral("\r\n");
}

QString CBatchReport::Summary(float seconds) const
{
    if (m_done == 0)
        seconds = 0;
    QString out = QString::asprintf("%d ", m_done) + Files(m_done)
        + QString::asprintf(" scanned in %.2f seconds", double(seconds));
    out += QString::asprintf("\r\n---\r\n%d ", int(m_failed.size())) + Files(m_failed.size())
        + QStringLiteral(" failed");
    for (auto it = m_failed.cbegin(); it != m_failed.cend(); ++it) {
        out += QStringLiteral("\r\n") + Shown(it.key());
        if (!it.value().isEmpty())
            out += QStringLiteral("\t(") + Shown(it.value()) + QLatin1Char(')');
    }
    out += QString::asprintf("\r\n---\r\n%d ", int(m_passed.size())) + Files(m_passed.size())
        + QStringLiteral(" passed");
    for (const QString &path : m_passed)
        out += QStringLiteral("\r\n") + Shown(path);
    out += QStringLiteral("\r\n");
    return out;
}

QString CBatchReport::Title() const
{
    // The percent is an integer rounded down: 2 done of 3 queued gives 66, and with nothing queued
    // it shows 0 rather than dividing by zero.
    const qint64 percent = m_queued ? qint64(m_done) * 100 / m_queued : 0;
    return QStringLiteral("Tonvik - %1%").arg(percent);
}

void CBatchReport::Reset()
{
    m_queued = 0;
    m_done = 0;
    m_passed.clear();
    m_failed.clear();
}

} // namespace tonvik
