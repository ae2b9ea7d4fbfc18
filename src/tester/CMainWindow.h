#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tonvik {

class CTester;

// The tester's window: the report box, one progress bar per worker and the
// Stop button, laid out by hand as the client area changes. Files and
// folders dropped on it are checked.
class CMainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CMainWindow(int workers, QWidget *parent = nullptr);
    ~CMainWindow() override;

    // Checks these files and folders, joining a running batch.
    void AddPaths(const QStringList &paths);
    // Restores the window when minimised and brings it to the front.
    void BringToFront();

    QPlainTextEdit *ReportBox() const { return m_report; }
    QPushButton *StopButton() const { return m_stop; }
    const std::vector<QProgressBar *> &ProgressBars() const { return m_bars; }
    CTester &Tester() const { return *m_tester; }

    static QString AboutText() { return QStringLiteral("Tonvik version 1.5"); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void LayOut();
    void ShowReportMenu(const QPoint &at);
    void ShowAbout();
    void RefreshProgress();

    std::unique_ptr<CTester> m_tester;
    QPlainTextEdit *m_report = nullptr;
    QPushButton *m_stop = nullptr;
    std::vector<QProgressBar *> m_bars;
    QTimer m_timer;
};

} // namespace tonvik
