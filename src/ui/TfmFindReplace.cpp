/*
 * Builds the find-and-replace and set-value dialogs and reads their state back. Each constructor
 * creates its widgets with preset choices and gives every widget an object name. Ask() runs the
 * dialog modally and tells whether it was accepted. Only after that should the caller read
 * Options() or Value(). The widgets keep their state between calls on the same object, so the next
 * Ask() starts from the last choices.
 */
#include "ui/TfmFindReplace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cq {

namespace {

// The OK button is the default button, so Enter accepts the dialog. Both buttons end exec() with
// the matching result, and the box is parented to the dialog.
QDialogButtonBox *OkCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *ok = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Returning the same typed pointer lets a widget be created, named and stored in one expression.
template<typename W> W *Named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TfmFindReplace::TfmFindReplace(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfmFindReplace"));
    setWindowTitle(QStringLiteral("Поиск и замена"));
    auto *layout = new QVBoxLayout(this);

    auto *texts = new QFormLayout;
    edFind = Named(new QLineEdit(this), "edFind");
    edReplace = Named(new QLineEdit(this), "edReplace");
    texts->addRow(QStringLiteral("Что:"), edFind);
    texts->addRow(QStringLiteral("Чем:"), edReplace);
    layout->addLayout(texts);
    chbCaseSensitive = Named(new QCheckBox(QStringLiteral("С учётом регистра"), this),
                             "chbCaseSensitive");
    chbWholeValue = Named(new QCheckBox(QStringLiteral("Значение целиком"), this), "chbWholeValue");
    layout->addWidget(chbCaseSensitive);
    layout->addWidget(chbWholeValue);

    auto *processing = new QGroupBox(QStringLiteral("Обработка"), this);
    auto *processingLayout = new QVBoxLayout(processing);
    const char *const choices[] = {"Отключено", "Только найденное", "Всё выделенное"};
    // The three radio buttons share one group box, so Qt makes them mutually exclusive. Checking
    // index 0 afterwards makes sure that exactly one is checked when the dialog first opens.
    for (int i = 0; i < 3; ++i) {
        rbProcessing[i] = new QRadioButton(QString::fromUtf8(choices[i]), processing);
        rbProcessing[i]->setObjectName(QStringLiteral("rbProcessing%1").arg(i));
        processingLayout->addWidget(rbProcessing[i]);
    }
    rbProcessing[0]->setChecked(true);
    layout->addWidget(processing);

    auto *normaliser = new QFormLayout;
    cbLettCase = Named(new QComboBox(this), "cbLettCase");
    cbLettCase->addItems({QStringLiteral("Как есть"), QStringLiteral("все прописные"),
                          QStringLiteral("ВСЕ ЗАГЛАВНЫЕ"),
                          QStringLiteral("Каждая Первая - Заглавная"),
                          QStringLiteral("Только первая - заглавная")});
    // The start choice is an index into the item list above. Options() passes the raw index on as
    // caseMode, so the order of these items must match what the normaliser expects. The same holds
    // for cbBlanks and blankMode.
    cbLettCase->setCurrentIndex(CaseWords);
    cbBlanks = Named(new QComboBox(this), "cbBlanks");
    cbBlanks->addItems({QStringLiteral("Как есть"), QStringLiteral("Заменять _ на пробелы"),
                        QStringLiteral("Заменять пробелы на _")});
    cbBlanks->setCurrentIndex(UnderscoresToBlanks);
    normaliser->addRow(QStringLiteral("Регистр"), cbLettCase);
    normaliser->addRow(QStringLiteral("Пробелы"), cbBlanks);
    layout->addLayout(normaliser);
    chbTranslit = Named(new QCheckBox(QStringLiteral("Транслитерация"), this), "chbTranslit");
    chbDeTranslit = Named(new QCheckBox(QStringLiteral("Де-транслитерация"), this),
                          "chbDeTranslit");
    chbRoman = Named(new QCheckBox(QStringLiteral("Коррекция римских цифр"), this), "chbRoman");
    chbRoman->setChecked(true);
    chbUmlauts = Named(new QCheckBox(QStringLiteral("Коррекция \"умляутов\""), this), "chbUmlauts");
    for (QCheckBox *box : {chbTranslit, chbDeTranslit, chbRoman, chbUmlauts})
        layout->addWidget(box);

    auto *attention = new QLabel(QStringLiteral("ВНИМАНИЕ!"), this);
    attention->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    layout->addWidget(attention);
    lbMessage = Named(new QLabel(this), "lbMessage");
    lbMessage->setWordWrap(true);
    layout->addWidget(lbMessage);
    layout->addWidget(OkCancel(this));
}

// The message is set again on every call because it depends on the mode. Focus goes to the find
// field so that typing starts there.
bool TfmFindReplace::Ask(TableMode mode)
{
    lbMessage->setText(FindReplaceMessage(mode));
    edFind->setFocus();
    return exec() == QDialog::Accepted;
}

FindReplaceOptions TfmFindReplace::Options() const
{
    FindReplaceOptions o;
    o.find = edFind->text();
    o.replacement = edReplace->text();
    o.caseSensitive = chbCaseSensitive->isChecked();
    o.wholeValue = chbWholeValue->isChecked();
    // The buttons are checked from the last to the first. Because they are exclusive, at most one
    // can match, and Off is only the fallback when none is checked.
    o.processing = rbProcessing[2]->isChecked() ? FindProcessing::AllSelected
        : rbProcessing[1]->isChecked()          ? FindProcessing::FoundOnly
                                                : FindProcessing::Off;
    o.normaliser.caseMode = cbLettCase->currentIndex();
    o.normaliser.blankMode = cbBlanks->currentIndex();
    o.normaliser.roman = chbRoman->isChecked();
    o.normaliser.translit = chbTranslit->isChecked();
    o.normaliser.detranslit = chbDeTranslit->isChecked();
    o.umlauts = chbUmlauts->isChecked();
    return o;
}

TfmSetValue::TfmSetValue(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfmSetValue"));
    setWindowTitle(QStringLiteral("Значение для выделенных ячеек"));
    auto *layout = new QFormLayout(this);
    edValue = Named(new QLineEdit(this), "edValue");
    layout->addRow(QStringLiteral("Значение:"), edValue);
    layout->addRow(OkCancel(this));
    // The window frame shows the caption in a bold face beside its own
    // buttons; a dialog only as wide as its field would cut it.
    QFont captionFont = font();
    captionFont.setBold(true);
    // The minimum width is the bold title's advance plus 160 pixels for the frame's own buttons.
    // For example, a title 250 pixels wide gives a minimum width of 410.
    setMinimumWidth(QFontMetrics(captionFont).horizontalAdvance(windowTitle()) + 160);
}

bool TfmSetValue::Ask()
{
    // selectAll() means that typing replaces the value left from the previous call instead of
    // adding to it.
    edValue->setFocus();
    edValue->selectAll();
    return exec() == QDialog::Accepted;
}

QString TfmSetValue::Value() const
{
    return edValue->text();
}

} // namespace cq
