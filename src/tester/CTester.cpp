#include "CTester.h"

#include "FilePaths.h"

#include <QDir>

namespace tonvik {

CTester::CTester(int workers, std::unique_ptr<CDecoders> decoders, QObject *parent)
    : QObject(parent), m_decoders(decoders ? std::move(decoders) : std::make_unique<CDecoders>()),
      m_pool(*m_decoders, workers)
{
    connect(&m_pool, &CWorkerPool::FileStarted, this, &CTester::FileStarted);
    connect(&m_pool, &CWorkerPool::FileChecked, this, &CTester::OnFileChecked);
    connect(&m_pool, &CWorkerPool::BatchComplete, this, &CTester::OnBatchComplete);
}

CTester::~CTester() = default;

void CTester::AddPaths(const QStringList &paths)
{
    for (const QString &path : paths)
        AddPath(path);
    if (!m_pool.IsRunning())
        m_started.start();
    m_pool.Wake();
    emit RunningChanged(true);
    emit TitleChanged(m_report.Title());
}

void CTester::Stop()
{
    m_pool.ClearQueue();
}

void CTester::AddPath(const QString &path)
{
    const FileKind kind = KindOf(path);
    // A path that names nothing yields nothing, as an empty folder would (the
    // command-line front refuses one before it comes here).
    if (kind == FileKind::Folder)
        CollectFolder(AbsolutePath(path));
    else if (kind != FileKind::Missing && m_decoders->Claims(path))
        Enqueue(AbsolutePath(path));
}

// Every entry named like audio is queued, whatever it is: what cannot be
// read as a file (a FIFO, a dangling link) fails at opening, where the report
// names it, instead of missing from the report. A folder that cannot be
// listed (no read permission, a listing that breaks off) may hold files that
// would never be seen: it is queued itself and fails with the read error.
void CTester::CollectFolder(const QString &folder)
{
    bool readable = true;
    const std::vector<FolderEntry> entries = ListFolder(folder, &readable);
    if (!readable)
        Enqueue(folder, QStringLiteral("I/O READ ERROR"));
    // Folder order as the file system gives it, sub-folders where they are met.
    for (const FolderEntry &entry : entries) {
        if (entry.kind == FileKind::Folder) {
            // Linked folders are not followed: a link to a parent would never end.
            if (!entry.name.startsWith(QLatin1Char('.')) && !entry.link)
                CollectFolder(entry.path);
        } else if (m_decoders->Claims(entry.name)) {
            Enqueue(entry.path);
        }
    }
}

void CTester::Enqueue(const QString &path, const QString &failure)
{
    m_pool.Enqueue(QDir::toNativeSeparators(path), failure);
    m_report.AddQueued();
}

void CTester::OnFileChecked(const QString &path, bool failed, const QString &text)
{
    const QString line = m_report.AddResult(path, failed, text);
    emit FileChecked(path, failed, text);
    emit ReportChanged(line);
    emit TitleChanged(m_report.Title());
}

void CTester::OnBatchComplete()
{
    const float seconds = float(m_started.elapsed()) / 1000.0f;
    const int failed = m_report.FailedCount();
    const int passed = m_report.PassedCount();
    const QString summary = m_report.Summary(seconds);
    emit SummaryReady(summary);
    emit ReportChanged(summary);
    m_report.Reset();
    emit RunningChanged(false);
    emit TitleChanged(QStringLiteral("Tonvik"));
    emit BatchFinished(failed, passed);
}

} // namespace tonvik
