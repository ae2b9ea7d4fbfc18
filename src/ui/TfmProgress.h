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
    bool ask(const QString &caption, const QString &text, QuestionButtons buttons,
             MessageIcon icon = MessageIcon::Question) override;
    void message(const QString &caption, const QString &text,
                 MessageIcon icon = MessageIcon::Information) override;
    void progressOpen(const QString &operation) override;
    void progressSet(int percent) override;
    void progressClose() override;
    void processEvents() override;

    // What Stop, the close box and Space do: the stop request is set, the
    // window closes and the main window's panels come back.
    void stop();

    QString operationLabel() const;
    int percent() const;
    QPushButton *stopButton() const { return btStop_; }

signals:
    // The progress window opened (true) or closed (false): the main window
    // disables or enables its panels.
    void runningChanged(bool open);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void reject() override;

private:
    void hideWindow();

    OperationState &state_;
    QWidget *owner_;
    QLabel *lbOperation_;
    QProgressBar *pbProgress_;
    QPushButton *btStop_;
    bool cursorSet_ = false;
};

// The label text for an operation.
QString ProgressOperationLabel(const QString &operation);

} // namespace cq
