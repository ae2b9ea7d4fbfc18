/*
 * The progress dialog doubles as the Frontend through which operations ask questions, show
 * messages, report progress and let events run. ProgressOpen sets a busy cursor once, shows the
 * window and emits RunningChanged(true). ProgressClose and Stop both go through HideWindow, which
 * restores the cursor and emits RunningChanged(false) only if the window was showing. Stop sets
 * the shared OperationState's stop request only while an operation is running. Esc is ignored, and
 * minimising the dialog minimises its owner instead.
 */
#include "ui/TfmProgress.h"

#include "core/OperationFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace cq {

namespace {

// Maps the program's icon kinds to the message box's icons; Error is shown as Critical.
QMessageBox::Icon BoxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    }
    // Reached only for a value outside the listed enumerators; such a box has no icon.
    return QMessageBox::NoIcon;
}

// The texts come with Windows line ends; a box shows one break per "\r\n".
QString BoxText(const QString &text)
{
    // For example, "line1\r\nline2" becomes "line1\nline2".
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return out;
}

} // namespace

QString ProgressOperationLabel(const QString &operation)
{
    // The same prefix is used for the idle label "..." and for each running operation.
    return QStringLiteral("Операция: ") + operation;
}

TfmProgress::TfmProgress(OperationState &state, QWidget *owner)
    : QDialog(owner), m_state(state), m_owner(owner)
{
    setObjectName(QStringLiteral("fmProgress"));
    setWindowTitle(QStringLiteral("Выполнение..."));
    // The title bar gets close and minimise buttons; the close button goes through closeEvent, and
    // minimising goes through changeEvent.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);
    // The dialog is modeless, so show() returns at once and the operation keeps running in its
    // caller, which calls ProcessEvents to let Stop be clicked.
    setModal(false);

    m_lbOperation = new QLabel(ProgressOperationLabel(QStringLiteral("...")), this);
    m_lbOperation->setObjectName(QStringLiteral("lbOperation"));
    m_pbProgress = new QProgressBar(this);
    m_pbProgress->setObjectName(QStringLiteral("pbProgress"));
    m_pbProgress->setRange(0, 100);
    m_pbProgress->setValue(0);
    m_btStop = new QPushButton(QStringLiteral("Стоп"), this);
    m_btStop->setObjectName(QStringLiteral("btStop"));
    m_btStop->setToolTip(QStringLiteral("Стоп"));
    // Turning off auto-default keeps the Stop button from becoming the default button when it
    // takes focus.
    m_btStop->setAutoDefault(false);
    connect(m_btStop, &QPushButton::clicked, this, &TfmProgress::Stop);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lbOperation);
    layout->addWidget(m_pbProgress);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_btStop);
    row->addStretch();
    layout->addLayout(row);
    setMinimumWidth(360);
}

bool TfmProgress::Ask(const QString &caption, const QString &text, QuestionButtons buttons,
                      MessageIcon icon)
{
    const bool okCancel = buttons == QuestionButtons::OkCancel;
    // The box's parent is the active window when there is one, such as an open editor, so the box
    // stacks above it; otherwise the owner is used.
    QMessageBox box(BoxIcon(icon), caption, BoxText(text),
                    okCancel ? (QMessageBox::Ok | QMessageBox::Cancel)
                             : (QMessageBox::Yes | QMessageBox::No),
                    QApplication::activeWindow() ? QApplication::activeWindow() : m_owner);
    box.setDefaultButton(okCancel ? QMessageBox::Ok : QMessageBox::Yes);
    const int answer = box.exec();
    // Only Yes or OK count as consent; No, Cancel and any other way of closing the box give false.
    return answer == QMessageBox::Yes || answer == QMessageBox::Ok;
}

void TfmProgress::Message(const QString &caption, const QString &text, MessageIcon icon)
{
    QMessageBox box(BoxIcon(icon), caption, BoxText(text), QMessageBox::Ok,
                    QApplication::activeWindow() ? QApplication::activeWindow() : m_owner);
    box.exec();
}

void TfmProgress::ProgressOpen(const QString &operation)
{
    m_lbOperation->setText(ProgressOperationLabel(operation));
    // Repeated opens without a close push only one override cursor, matching the single restore in
    // HideWindow.
    if (!m_cursorSet) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_cursorSet = true;
    }
    show();
    raise();
    // Emitted on every open, even when the window was already showing.
    emit RunningChanged(true);
}

void TfmProgress::ProgressSet(int percent)
{
    m_pbProgress->setValue(percent);
}

void TfmProgress::ProgressClose()
{
    HideWindow();
    // The label and bar are reset, so the next open does not show the last operation's text or
    // percent.
    m_lbOperation->setText(ProgressOperationLabel(QStringLiteral("...")));
    m_pbProgress->setValue(0);
}

void TfmProgress::HideWindow()
{
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    // For example, Stop followed by ProgressClose hides the window twice but emits false only
    // once.
    const bool wasVisible = isVisible();
    hide();
    if (wasVisible)
        emit RunningChanged(false);
}

void TfmProgress::ProcessEvents()
{
    // Lets queued clicks and keys, such as the Stop button, be handled in the middle of an
    // operation.
    QApplication::processEvents();
}

void TfmProgress::Stop()
{
    // When no operation is running, no stop request is set; the window is still hidden.
    if (m_state.Running())
        m_state.RequestStop();
    HideWindow();
}

QString TfmProgress::OperationLabel() const
{
    return m_lbOperation->text();
}

int TfmProgress::Percent() const
{
    return m_pbProgress->value();
}

void TfmProgress::closeEvent(QCloseEvent *event)
{
    // The close box acts exactly like the Stop button.
    Stop();
    event->accept();
}

void TfmProgress::reject()
{
    // Esc lands here. While an operation runs only F1 and Space act: Esc
    // neither stops it nor closes anything. The close box and the Stop
    // button stop it (closeEvent, stop()).
}

void TfmProgress::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The dialog's own minimise is undone and the owner is minimised instead. When there is no
    // owner, the dialog simply stays up.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        if (m_owner)
            m_owner->showMinimized();
    }
}

} // namespace cq
