#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tonvik {

class CDecoders;

// The file queue and the worker threads that check the queued files. It
// lives on the window thread; workers hand every result back to that thread
// as a queued call carrying its own copies of the texts.
class CWorkerPool : public QObject
{
    Q_OBJECT
public:
    // One worker per processor, at most 16.
    static int DefaultWorkerCount();

    // With more than one worker each is pinned to its own processor and
    // files are preloaded whole.
    CWorkerPool(const CDecoders &decoders, int workers, QObject *parent = nullptr);
    ~CWorkerPool() override;

    int WorkerCount() const { return int(m_workers.size()); }

    // Appends one file to the queue. With a failure text the path is not
    // opened: its turn reports it failed with that text (what the collector
    // could not look into, such as a folder it may not list, is reported in
    // the batch's order and counts like any file).
    void Enqueue(const QString &path, const QString &failure = QString());
    // Wakes the workers; files queued later join the running batch.
    void Wake();
    // Drops every file not yet taken; files being checked run to their end.
    void ClearQueue();
    // True from Wake until batchComplete.
    bool IsRunning() const { return m_running; }

    // A worker's progress in units of 256 of its decoder, and its range.
    int Progress(int worker) const;
    int Range(int worker) const;

signals:
    // A worker took the file from the queue; its FileChecked follows.
    void FileStarted(const QString &path);
    void FileChecked(const QString &path, bool failed, const QString &text);
    // Every worker is idle and every file taken from the queue was reported.
    void BatchComplete();

private:
    struct Worker
    {
        std::thread thread;
        std::atomic<int> progress {0};
        std::atomic<int> range {1};
        bool busy = false; // guarded by m_lock
    };

    struct Queued
    {
        QString path;
        QString failure; // set: fails with it unopened
    };

    void Run(int index);
    void Check(int index, const Queued &item, std::unique_lock<std::mutex> &lock);
    void OnWorkerIdle();

    const CDecoders &m_decoders;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Queued> m_queue;
    std::atomic<bool> m_quit {false}; // written under m_lock, read freely between steps
    bool m_work = false;              // there may be queued files; guarded by m_lock
    uint64_t m_taken = 0;             // files taken from the queue, guarded by m_lock
    uint64_t m_delivered = 0;         // results received on the window thread
    bool m_running = false;
    std::vector<std::unique_ptr<Worker>> m_workers;
};

} // namespace tonvik
