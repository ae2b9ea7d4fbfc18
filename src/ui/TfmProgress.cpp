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

QMessageBox::Icon BoxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// The texts come with Windows line ends; a box shows one break per "\r\n".
QString BoxText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return out;
}

} // namespace

QString ProgressOperationLabel(const QString &operation)
{
    return QStringLiteral("Операция: ") + operation;
}

TfmProgress::TfmProgress(OperationState &state, QWidget *owner)
    : QDialog(owner), state_(state), owner_(owner)
{
    setObjectName(QStringLiteral("fmProgress"));
    setWindowTitle(QStringLiteral("Выполнение..."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);
    setModal(false);

    lbOperation_ = new QLabel(ProgressOperationLabel(QStringLiteral("...")), this);
    lbOperation_->setObjectName(QStringLiteral("lbOperation"));
    pbProgress_ = new QProgressBar(this);
    pbProgress_->setObjectName(QStringLiteral("pbProgress"));
    pbProgress_->setRange(0, 100);
    pbProgress_->setValue(0);
    btStop_ = new QPushButton(QStringLiteral("Стоп"), this);
    btStop_->setObjectName(QStringLiteral("btStop"));
    btStop_->setToolTip(QStringLiteral("Стоп"));
    btStop_->setAutoDefault(false);
    connect(btStop_, &QPushButton::clicked, this, &TfmProgress::stop);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbOperation_);
    layout->addWidget(pbProgress_);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btStop_);
    row->addStretch();
    layout->addLayout(row);
    setMinimumWidth(360);
}

bool TfmProgress::ask(const QString &caption, const QString &text, QuestionButtons buttons,
                      MessageIcon icon)
{
    const bool okCancel = buttons == QuestionButtons::OkCancel;
    QMessageBox box(BoxIcon(icon), caption, BoxText(text),
                    okCancel ? (QMessageBox::Ok | QMessageBox::Cancel)
                             : (QMessageBox::Yes | QMessageBox::No),
                    QApplication::activeWindow() ? QApplication::activeWindow() : owner_);
    box.setDefaultButton(okCancel ? QMessageBox::Ok : QMessageBox::Yes);
    const int answer = box.exec();
    return answer == QMessageBox::Yes || answer == QMessageBox::Ok;
}

void TfmProgress::message(const QString &caption, const QString &text, MessageIcon icon)
{
    QMessageBox box(BoxIcon(icon), caption, BoxText(text), QMessageBox::Ok,
                    QApplication::activeWindow() ? QApplication::activeWindow() : owner_);
    box.exec();
}

void TfmProgress::progressOpen(const QString &operation)
{
    lbOperation_->setText(ProgressOperationLabel(operation));
    if (!cursorSet_) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        cursorSet_ = true;
    }
    show();
    raise();
    emit runningChanged(true);
}

void TfmProgress::progressSet(int percent)
{
    pbProgress_->setValue(percent);
}

void TfmProgress::progressClose()
{
    hideWindow();
    lbOperation_->setText(ProgressOperationLabel(QStringLiteral("...")));
    pbProgress_->setValue(0);
}

void TfmProgress::hideWindow()
{
    if (cursorSet_) {
        QApplication::restoreOverrideCursor();
        cursorSet_ = false;
    }
    const bool wasVisible = isVisible();
    hide();
    if (wasVisible)
        emit runningChanged(false);
}

void TfmProgress::processEvents()
{
    QApplication::processEvents();
}

void TfmProgress::stop()
{
    if (state_.running())
        state_.requestStop();
    hideWindow();
}

QString TfmProgress::operationLabel() const
{
    return lbOperation_->text();
}

int TfmProgress::percent() const
{
    return pbProgress_->value();
}

void TfmProgress::closeEvent(QCloseEvent *event)
{
    stop();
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
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        if (owner_)
            owner_->showMinimized();
    }
}

} // namespace cq
