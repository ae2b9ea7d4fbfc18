#pragma once

#include "CBatchReport.h"
#include "CDecoders.h"
#include "CWorkerPool.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <memory>

namespace tonvik {

// The tester without its window: the decoder registry, the queue and its
// workers, and the report of the running batch. The window and the
// command-line front both drive it and show what it announces.
class CTester : public QObject
{
    Q_OBJECT
public:
    // Without a registry of its own it checks the standard formats.
    explicit CTester(int workers = CWorkerPool::DefaultWorkerCount(),
                     std::unique_ptr<CDecoders> decoders = nullptr, QObject *parent = nullptr);
    ~CTester() override;

    // Queues every checkable file under each path, then starts (or joins)
    // a batch.
    void AddPaths(const QStringList &paths);
    // Drops the files not yet taken; the summary follows the last worker.
    void Stop();

    bool IsRunning() const { return m_pool.IsRunning(); }
    const CWorkerPool &Pool() const { return m_pool; }
    const CDecoders &Decoders() const { return *m_decoders; }
    const CBatchReport &Report() const { return m_report; }
    // See CBatchReport::SetTextFilter.
    void SetReportTextFilter(std::function<QString(const QString &)> filter)
    {
        m_report.SetTextFilter(std::move(filter));
    }

signals:
    // The report box's new text: a running line or the summary.
    void ReportChanged(const QString &text);
    // A worker took the file and checks it now.
    void FileStarted(const QString &path);
    // One result as the worker gave it, before any text filter; the report
    // has counted it already and its running line follows.
    void FileChecked(const QString &path, bool failed, const QString &text);
    // The summary alone, just before ReportChanged carries it too.
    void SummaryReady(const QString &text);
    void TitleChanged(const QString &title);
    void RunningChanged(bool running);
    // Carries the counts of the batch that just ended (the report is reset).
    void BatchFinished(int failed, int passed);

private:
    void AddPath(const QString &path);
    void CollectFolder(const QString &folder);
    void Enqueue(const QString &path, const QString &failure = QString());
    void OnFileChecked(const QString &path, bool failed, const QString &text);
    void OnBatchComplete();

    std::unique_ptr<CDecoders> m_decoders;
    CWorkerPool m_pool;
    CBatchReport m_report;
    QElapsedTimer m_started;
};

} // namespace tonvik
