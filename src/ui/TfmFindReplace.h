#pragma once
// The dialogs "Поиск и замена" (find and replace) and "Значение для
// выделенных ячеек" (value for the selected cells). Each is created once and
// keeps its settings and texts until the program ends; the work on the table
// is done by FindReplaceInTable and SetValueInTable.

#include "core/FindReplace.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace cq {

class TfmFindReplace : public QDialog
{
    Q_OBJECT
public:
    explicit TfmFindReplace(QWidget *parent = nullptr);

    // Shows the warning text for the mode and runs the dialog modally;
    // false for "Отмена".
    bool Ask(TableMode mode);
    FindReplaceOptions Options() const;

    QLineEdit *edFind = nullptr;
    QLineEdit *edReplace = nullptr;
    QCheckBox *chbCaseSensitive = nullptr;
    QCheckBox *chbWholeValue = nullptr;
    QRadioButton *rbProcessing[3] = {nullptr, nullptr, nullptr};
    QComboBox *cbLettCase = nullptr;
    QComboBox *cbBlanks = nullptr;
    QCheckBox *chbTranslit = nullptr;
    QCheckBox *chbDeTranslit = nullptr;
    QCheckBox *chbRoman = nullptr;
    QCheckBox *chbUmlauts = nullptr;
    QLabel *lbMessage = nullptr;
};

class TfmSetValue : public QDialog
{
    Q_OBJECT
public:
    explicit TfmSetValue(QWidget *parent = nullptr);
    bool Ask(); // false for "Отмена"
    QString Value() const;

    QLineEdit *edValue = nullptr;
};

} // namespace cq
