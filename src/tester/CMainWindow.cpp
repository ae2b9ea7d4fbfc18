/*
 * Builds the tester's window by hand and keeps it in step with the CTester it owns. The tester's
 * signals set the report text, the title and whether Stop is enabled. A 20 ms timer polls the
 * worker pool for each bar's range and progress. Dropped local files feed AddPaths, and both
 * context menus offer the About box.
 */
#include "CMainWindow.h"

#include "CTester.h"
#include "FilePaths.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextOption>
#include <QUrl>

namespace tonvik {

namespace {

// Space around the report box; LayOut uses the same 12 pixels between bars and edges.
constexpr int kMargin = 12;
// Progress is polled rather than signalled, fifty times a second.
constexpr int kTimerMs = 20;
// Tab stops of the report box, in dialog units (a quarter of the average
// character width).
constexpr int kTabStops[] = {56, 80};

QString Printable(QString text)
{
    // The report uses CR LF line ends; the box wants plain new lines.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

CMainWindow::CMainWindow(int workers, QWidget *parent)
    : QWidget(parent), m_tester(std::make_unique<CTester>(workers))
{
    setWindowTitle(QStringLiteral("Tonvik"));
    setAcceptDrops(true);
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));

    m_report = new QPlainTextEdit(this);
    m_report->setReadOnly(true);
    m_report->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_report->setFrameShape(QFrame::Box);
    m_report->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_report->setPlainText(QStringLiteral("Drop files/folders here"));
    m_report->setAcceptDrops(false); // drops go to the window
    m_report->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_report, &QWidget::customContextMenuRequested, this, &CMainWindow::ShowReportMenu);
    {
        // One dialog unit is a quarter of the average character width, so a stop of 56 is 14
        // characters in.
        const qreal unit = QFontMetricsF(m_report->font()).averageCharWidth() / 4.0;
        QTextOption option = m_report->document()->defaultTextOption();
        QList<QTextOption::Tab> tabs;
        for (int stop : kTabStops)
            tabs << QTextOption::Tab(stop * unit, QTextOption::LeftTab);
        option.setTabs(tabs);
        m_report->document()->setDefaultTextOption(option);
    }

    m_stop = new QPushButton(QStringLiteral("Stop"), this);
    m_stop->setEnabled(false);
    connect(m_stop, &QPushButton::clicked, this, [this] {
        m_tester->Stop();
        // Disabled at once, without waiting for RunningChanged.
        m_stop->setEnabled(false);
    });

    for (int i = 0; i < m_tester->Pool().WorkerCount(); ++i) {
        auto *bar = new QProgressBar(this);
        bar->setTextVisible(false);
        // A range of 0 to 1 at 0 shows an empty bar until RefreshProgress reads the pool.
        bar->setRange(0, 1);
        bar->setValue(0);
        m_bars.push_back(bar);
    }

    // A name that is not UTF-8 shows its odd bytes as "\xNN".
    m_tester->SetReportTextFilter(ShownPath);
    connect(m_tester.get(), &CTester::ReportChanged, this,
            [this](const QString &text) { m_report->setPlainText(Printable(text)); });
    connect(m_tester.get(), &CTester::TitleChanged, this, &QWidget::setWindowTitle);
    connect(m_tester.get(), &CTester::RunningChanged, this, [this](bool running) {
        m_stop->setEnabled(running);
        // Bars are emptied when a batch ends, whatever the pool last held.
        if (!running) {
            for (QProgressBar *bar : m_bars)
                bar->setValue(0);
        }
    });

    connect(&m_timer, &QTimer::timeout, this, &CMainWindow::RefreshProgress);
    m_timer.start(kTimerMs);
    LayOut();
}

CMainWindow::~CMainWindow() = default;

void CMainWindow::AddPaths(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    // CTester::AddPaths runs on this thread, so the wait cursor covers the whole call.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_tester->AddPaths(paths);
    QApplication::restoreOverrideCursor();
}

void CMainWindow::BringToFront()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void CMainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!isMinimized())
        LayOut();
}

void CMainWindow::LayOut()
{
    const int w = width();
    const int h = height();
    // Stop sits 12 pixels from the right and bottom edges, 80 by 24.
    m_stop->setGeometry(w - 92, h - 36, 80, 24);
    m_report->setGeometry(kMargin, kMargin, w - 24, h - 60);
    const int n = int(m_bars.size());
    if (n == 0)
        return;
    // The bars share the bottom row left of Stop, 12 pixels apart: at width 600 with 4 bars each
    // is (600 - 48 - 104) / 4 = 112, the last ending at 496, left of Stop at 508.
    const int barWidth = (w - n * 12 - 104) / n;
    for (int i = 0; i < n; ++i)
        m_bars[i]->setGeometry(i * (barWidth + 12) + 12, h - 36, barWidth, 24);
}

void CMainWindow::RefreshProgress()
{
    const CWorkerPool &pool = m_tester->Pool();
    for (int i = 0; i < int(m_bars.size()); ++i) {
        QProgressBar *bar = m_bars[i];
        const int range = pool.Range(i);
        // Each bar is touched only when its range or value changed, sparing repaints on every
        // tick.
        if (bar->maximum() != range)
            bar->setRange(0, range);
        // Progress past the range is clamped so the bar never passes full.
        const int value = std::min(pool.Progress(i), range);
        if (bar->value() != value)
            bar->setValue(value);
    }
}

void CMainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Any drag carrying URLs is taken; non-local ones are passed over in dropEvent.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainWindow::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
#if defined(_WIN32)
        paths << QDir::toNativeSeparators(
            url.toLocalFile()); // whole: a cut path would name nothing
#else
        // From the bytes the address carries: a name that is not UTF-8 keeps them.
        paths << PathFromNative(
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
#endif
    }
    // Accepted even when no local path was found; AddPaths ignores an empty list.
    event->acceptProposedAction();
    AddPaths(paths);
}

void CMainWindow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("About Tonvik"), this, &CMainWindow::ShowAbout);
    menu.exec(event->globalPos());
}

// The report box keeps its own commands, with "About Tonvik" on top.
void CMainWindow::ShowReportMenu(const QPoint &at)
{
    // The menu is owned here and deleted on return; the About action, parented to it, goes with
    // it.
    std::unique_ptr<QMenu> menu(m_report->createStandardContextMenu(at));
    QAction *first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    auto *about = new QAction(QStringLiteral("About Tonvik"), menu.get());
    connect(about, &QAction::triggered, this, &CMainWindow::ShowAbout);
    // With no standard actions, first is null and the About item and separator are appended.
    menu->insertAction(first, about);
    menu->insertSeparator(first);
    menu->exec(m_report->mapToGlobal(at));
}

void CMainWindow::ShowAbout()
{
    QMessageBox::information(this, QStringLiteral("Tonvik"), AboutText());
}

void CMainWindow::closeEvent(QCloseEvent *event)
{
    // Polling of the pool stops once the window closes.
    m_timer.stop();
    QWidget::closeEvent(event);
}

} // namespace tonvik
