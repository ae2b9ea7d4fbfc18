#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace tonvik {

// The results of one batch as the window thread keeps them, and the texts
// made from them: the running line, the summary and the title.
class CBatchReport
{
public:
    void AddQueued() { ++m_queued; }
    // Counts the result and returns the running line for it.
    QString AddResult(const QString &path, bool failed, const QString &text);
    QString Summary(float seconds) const;
    // "Tonvik - N%" while a batch runs.
    QString Title() const;
    void Reset();
    // Applied to every file name and error text as the texts are made (the
    // command-line front escapes control characters with it); none by default.
    void SetTextFilter(std::function<QString(const QString &)> filter)
    {
        m_filter = std::move(filter);
    }

    int Queued() const { return m_queued; }
    int Done() const { return m_done; }
    int FailedCount() const { return int(m_failed.size()); }
    int PassedCount() const { return int(m_passed.size()); }

private:
    QString Shown(const QString &text) const { return m_filter ? m_filter(text) : text; }

    std::function<QString(const QString &)> m_filter;
    int m_queued = 0;
    int m_done = 0;
    QStringList m_passed;
    QMap<QString, QString> m_failed; // QString orders by UTF-16 code units
};

} // namespace tonvik
