// The window's table at collection size: a Renamer scan fills the grid (the
// model and both views attached, the way the window holds them), then 50
// repaints while scrolling through it, Collapse All and Expand All, and the
// duplicate-name checks that follow an edit of a new name. Prints each step,
// the slowest single repaint, the longest stretch the scan and the checks
// went without letting events run, and the peak memory next to the batch
// scan's (run before the window fills). Any of them over a second is marked:
// the window would stand still.
//
//     bench_window_table START [PROGRAM]
//
// START: a collection (bench/make_big_collection.py makes one of 240,000
// files); PROGRAM: CQ_Quillon, whose batch scan of START gives the memory to
// compare with (default: the one built beside this benchmark's build).

#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/Operation.h"
#include "core/OperationFrame.h"
#include "core/SettingsModel.h"
#include "scan/DuplicateNames.h"
#include "scan/OptionsFromSettings.h"
#include "scan/RenamerScan.h"
#include "ui/AlbumGrid.h"
#include "ui/AlbumTableModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScrollBar>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace cq;

namespace {

// Says nothing and answers every question No; lets the view repaint while
// the scan runs, as the window does, and keeps the longest stretch the scan
// went without letting it (the window would not answer meanwhile).
class SilentFrontend : public Frontend
{
public:
    SilentFrontend() { m_sinceEvents.start(); }
    // The longest stretch since Restart, the one still open included.
    double LongestWithoutEventsMs() const
    {
        return std::max(m_longest, double(m_sinceEvents.nsecsElapsed()) / 1e6);
    }
    void Restart()
    {
        m_longest = 0;
        m_sinceEvents.restart();
    }

    bool Ask(const QString &, const QString &, QuestionButtons, MessageIcon) override
    {
        return false;
    }
    void Message(const QString &, const QString &, MessageIcon) override { }
    void ProgressOpen(const QString &) override { }
    void ProgressSet(int) override { }
    void ProgressClose() override { }
    void ProcessEvents() override
    {
        m_longest = std::max(m_longest, double(m_sinceEvents.nsecsElapsed()) / 1e6);
        QApplication::processEvents();
        m_sinceEvents.restart();
    }
    bool AllowSideChange(SideChange, const QString &) override { return false; }

private:
    QElapsedTimer m_sinceEvents;
    double m_longest = 0;
};

double g_slowest = 0;

void Report(const char *step, QElapsedTimer &timer)
{
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    g_slowest = std::max(g_slowest, ms);
    std::printf("%-34s %9.1f ms%s\n", step, ms, ms > 1000 ? "   OVER A SECOND" : "");
    std::fflush(stdout);
    timer.restart();
}

long PeakKilobytes(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_window_table START [PROGRAM]\n");
        return 2;
    }
    const QString start = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString program = argc > 2
        ? QString::fromLocal8Bit(argv[2])
        : QApplication::applicationDirPath() + QStringLiteral("/../bin/CQ_Quillon");

    // The batch scan runs first: a child started later would count the
    // pages of the filled window it was forked from as its own.
    long batchPeak = 0;
    {
        QProcess batch;
        batch.setStandardOutputFile(QProcess::nullDevice());
        batch.start(program,
                    {QStringLiteral("--batch"), QStringLiteral("--quiet"), QStringLiteral("scan"),
                     QStringLiteral("renamer"), start});
        if (batch.waitForFinished(-1) && batch.exitCode() == 0)
            batchPeak = PeakKilobytes(RUSAGE_CHILDREN);
    }

    AlbumTable table;
    table.SetupColumns(TableMode::Renamer);
    AlbumTableModel model(table);
    AlbumGrid grid(&model);
    grid.resize(1200, 800);
    grid.show();
    QApplication::processEvents();

    SettingsModel settings;
    OperationState state;
    SilentFrontend frontend;
    OperationContext context {table, state, frontend};
    QElapsedTimer timer;
    timer.start();
    const Outcome scan = RunRenamerScan(context, RenamerScanOptionsFrom(settings, start));
    const double scanLongest = frontend.LongestWithoutEventsMs();
    QApplication::processEvents();
    std::printf("%-34s %9.1f ms\n", "fill from a Renamer scan", double(timer.nsecsElapsed()) / 1e6);
    timer.restart();
    std::printf("%d albums, %d rows\n", scan.done, table.RowCount());
    // The scan is long by nature; what must stay short is each stretch
    // between two chances for the window to answer.
    g_slowest = scanLongest;
    std::printf("%-34s %9.1f ms%s\n", "  longest without events", g_slowest,
                g_slowest > 1000 ? "   OVER A SECOND" : "");

    double slowestRepaint = 0;
    QScrollBar *bar = grid.verticalScrollBar();
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer one;
        one.start();
        bar->setValue(int(qint64(bar->maximum()) * i / 49));
        grid.viewport()->repaint();
        grid.FixedPart()->viewport()->repaint();
        slowestRepaint = std::max(slowestRepaint, double(one.nsecsElapsed()) / 1e6);
    }
    Report("50 repaints while scrolling", timer);
    std::printf("%-34s %9.1f ms\n", "  slowest repaint", slowestRepaint);

    table.CollapseAll();
    QApplication::processEvents();
    Report("Collapse All", timer);
    table.ExpandAll();
    QApplication::processEvents();
    Report("Expand All", timer);

    const int row = std::min(table.LastRow(), 2);
    table.SetCell(RenamerCol::NewName, row, QStringLiteral("01 - Edited"));
    frontend.Restart();
    CheckDuplicateNames(table, frontend, true);
    const double checksLongest = frontend.LongestWithoutEventsMs();
    QApplication::processEvents();
    // The checks let events run as they go; their whole time is no stretch
    // the window stands still.
    std::printf("%-34s %9.1f ms\n", "duplicate checks after an edit",
                double(timer.nsecsElapsed()) / 1e6);
    std::printf("%-34s %9.1f ms%s\n", "  longest without events", checksLongest,
                checksLongest > 1000 ? "   OVER A SECOND" : "");
    g_slowest = std::max(g_slowest, checksLongest);
    timer.restart();

    const long window = PeakKilobytes(RUSAGE_SELF);
    std::printf("peak memory: window %ld MB, batch scan %s\n", window / 1024,
                batchPeak > 0 ? qPrintable(QString::number(batchPeak / 1024) + " MB") : "not run");
    std::printf("slowest step: %.1f ms\n", g_slowest);
    return 0;
}
