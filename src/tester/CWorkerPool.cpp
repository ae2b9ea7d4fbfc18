/*
 * A fixed set of worker threads takes files from one shared queue, each opening its file's decoder
 * under the pool's lock and decoding outside it. Results, start notices and idle notices are
 * posted as queued calls to the pool's own thread. There, OnWorkerIdle ends the batch once the
 * queue is empty, no worker is busy and every file taken has been reported. m_lock guards the
 * queue, m_work, m_taken and each worker's busy flag.
 */
#include "CWorkerPool.h"

#include "CDecoders.h"
#include "CStream.h"

#include <QThread>

#include <algorithm>
#include <climits>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace tonvik {

namespace {

constexpr int kMaxWorkers = 16;

// Best effort: the return value of the affinity call is ignored, and other platforms leave the
// thread unpinned.
void PinToProcessor(std::thread &thread, int processor)
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    pthread_setaffinity_np(thread.native_handle(), sizeof(set), &set);
#elif defined(_WIN32)
    SetThreadAffinityMask(thread.native_handle(), DWORD_PTR(1) << processor);
#else
    (void)thread;
    (void)processor;
#endif
}

int ProgressUnits(uint64_t units)
{
    // Progress is kept in units of 256 so that 64-bit decoder positions fit an int. For example,
    // 2,646,000 samples become 10,335 units, and anything past INT_MAX stays at INT_MAX.
    return int(std::min<uint64_t>(units >> 8, INT_MAX));
}

} // namespace

int CWorkerPool::DefaultWorkerCount()
{
    return std::clamp(QThread::idealThreadCount(), 1, kMaxWorkers);
}

CWorkerPool::CWorkerPool(const CDecoders &decoders, int workers, QObject *parent)
    : QObject(parent), m_decoders(decoders)
{
    workers = std::max(workers, 1);
    // The stream switch is process-wide, so the last pool built decides preloading for every
    // stream.
    CStream::SetPreloading(workers > 1 ? CStream::Preload::Uncached : CStream::Preload::Off);
    const int processors = std::max(QThread::idealThreadCount(), 1);
    for (int i = 0; i < workers; ++i)
        m_workers.push_back(std::make_unique<Worker>());
    for (int i = 0; i < workers; ++i) {
        // Every Worker is created before any thread starts, because Run indexes m_workers from the
        // new thread.
        m_workers[i]->thread = std::thread([this, i] { Run(i); });
        if (workers > 1)
            PinToProcessor(m_workers[i]->thread, i % processors);
    }
}

CWorkerPool::~CWorkerPool()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Set under the lock so that a worker between its predicate check and its wait cannot miss
        // the notify that follows.
        m_quit = true;
    }
    m_wake.notify_all();
    for (auto &worker : m_workers)
        worker->thread.join();
}

void CWorkerPool::Enqueue(const QString &path, const QString &failure)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_queue.push_back({path, failure});
}

void CWorkerPool::Wake()
{
    m_running = true;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_work = true;
    }
    m_wake.notify_all();
}

void CWorkerPool::ClearQueue()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_queue.clear();
}

int CWorkerPool::Progress(int worker) const
{
    return m_workers[worker]->progress;
}
int CWorkerPool::Range(int worker) const
{
    return m_workers[worker]->range;
}

void CWorkerPool::Run(int index)
{
    Worker &self = *m_workers[index];
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        // m_work stays set while the queue may hold files, so a Wake issued before a worker first
        // waits is not lost.
        m_wake.wait(lock, [this] { return m_quit || m_work; });
        if (m_quit)
            return;
        // Marked busy under the same lock that shows work, so the window
        // thread never sees every worker idle while one is about to start.
        self.busy = true;
        while (!m_quit) {
            if (m_queue.empty()) {
                // Cleared while holding the lock: a file queued now finds
                // the signal set again by the Wake that follows it.
                m_work = false;
                break;
            }
            const Queued item = m_queue.front();
            m_queue.pop_front();
            ++m_taken;
            // Check returns with the lock held again, ready for the next pop.
            Check(index, item, lock);
        }
        self.busy = false;
        self.progress = 0;
        if (m_quit)
            return;
        lock.unlock();
        // Posted after this worker's own FileChecked calls, so they arrive first. Results of other
        // workers may still be pending, which is why OnWorkerIdle also compares counts.
        QMetaObject::invokeMethod(
            this, [this] { OnWorkerIdle(); }, Qt::QueuedConnection);
        lock.lock();
    }
}

// Called with the lock held; opens under it and decodes outside it.
void CWorkerPool::Check(int index, const Queued &item, std::unique_lock<std::mutex> &lock)
{
    Worker &self = *m_workers[index];
    const QString &path = item.path;
    // Posted before the result's own call, so it always arrives first.
    QMetaObject::invokeMethod(
        this, [this, path] { emit FileStarted(path); }, Qt::QueuedConnection);
    // A queued failure text skips the decoder lookup. Both lookup and opening run under m_lock, so
    // only one worker opens a file at a time.
    const CDecoder *prototype = item.failure.isEmpty() ? m_decoders.Find(path) : nullptr;
    std::unique_ptr<CDecoder> decoder = prototype ? prototype->Open(path) : nullptr;
    lock.unlock();

    bool failed = true;
    QString text;
    bool interrupted = false;
    if (!item.failure.isEmpty()) {
        text = item.failure;
    } else if (decoder) {
        const uint64_t length = decoder->GetLength();
        // A decoder that reports no length gets 16,777,215 units, which makes a range of 65,535.
        // The range never drops below 1.
        self.range = std::max(ProgressUnits(length ? length : 16777215), 1);
        uint64_t position = 0;
        int64_t r = 1;
        // m_quit is polled between steps, so the destructor interrupts a long decode after at most
        // one more step.
        while (!(interrupted = m_quit.load(std::memory_order_relaxed))
               && (r = decoder->Step()) > 0) {
            position += uint64_t(r);
            self.progress = ProgressUnits(position);
        }
        // Step returns 0 at a clean end and a negative value on failure. The loop can also stop on
        // m_quit with r still positive.
        failed = r < 0;
        if (failed)
            text = decoder->GetErrorText();
        decoder.reset();
    } else {
        text = QStringLiteral("UNABLE TO OPEN DECODER");
    }
    // An interrupted file posts no result, so m_delivered never reaches m_taken again; this only
    // happens while the pool is being destroyed.
    if (!interrupted) {
        QMetaObject::invokeMethod(
            this,
            [this, path, failed, text] {
                ++m_delivered;
                emit FileChecked(path, failed, text);
            },
            Qt::QueuedConnection);
    }
    lock.lock();
}

void CWorkerPool::OnWorkerIdle()
{
    // Several idle notices can arrive for one batch. Only the first that finds everything settled
    // emits BatchComplete.
    if (!m_running)
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_delivered != m_taken)
            return;
        for (const auto &worker : m_workers) {
            if (worker->busy)
                return;
        }
        if (!m_queue.empty())
            return;
    }
    m_running = false;
    emit BatchComplete();
}

} // namespace tonvik
