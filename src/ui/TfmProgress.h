#pragma once
// The progress window and the window's front end: every operation below the
// window reaches the user through this one object. Message boxes carry the
// program's captions and the standard icons; the progress window shows the
// operation text, a bar and the Stop button. Stop, the window's close box and
// Space in the main window set the stop request. Minimising the progress
// window minimises the application.

#include "core/Frontend.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace cq {

class OperationState;

class TfmProgress : public QDialog, public Frontend
{
    Q_OBJECT
public:
    TfmProgress(OperationState &state, QWidget *owner);

    // Frontend
    bool Ask(const QString &caption, const QString &text, QuestionButtons buttons,
             MessageIcon icon = MessageIcon::Question) override;
    void Message(const QString &caption, const QString &text,
                 MessageIcon icon = MessageIcon::Information) override;
    void ProgressOpen(const QString &operation) override;
    void ProgressSet(int percent) override;
    void ProgressClose() override;
    void ProcessEvents() override;

    // What Stop, the close box and Space do: the stop request is set, the
    // window closes and the main window's panels come back.
    void Stop();

    QString OperationLabel() const;
    int Percent() const;
    QPushButton *StopButton() const { return m_btStop; }

signals:
    // The progress window opened (true) or closed (false): the main window
    // disables or enables its panels.
    void RunningChanged(bool open);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void reject() override;

private:
    void HideWindow();

    OperationState &m_state;
    QWidget *m_owner;
    QLabel *m_lbOperation;
    QProgressBar *m_pbProgress;
    QPushButton *m_btStop;
    bool m_cursorSet = false;
};

// The label text for an operation.
QString ProgressOperationLabel(const QString &operation);

} // namespace cq
