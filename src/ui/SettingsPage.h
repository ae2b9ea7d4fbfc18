#pragma once
// The settings panel PRenameSettings: a page control with eight tabs whose
// controls are bound to one SettingsModel. Every change of a control goes
// into the model at once, so the model always holds the live values the
// scans and executors read; loadFromModel() shows a freshly loaded model.
//
// The list buttons ("+", "X", clear) run the list operations of the naming
// and settings code and show the message they report, then give the list the
// focus.

#include "core/SettingsModel.h"

#include <QTabWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace cq {

class Frontend;

class SettingsPage : public QTabWidget
{
    Q_OBJECT
public:
    SettingsPage(SettingsModel &model, Frontend &frontend, QWidget *parent = nullptr);

    // Shows every value of the model in its control.
    void loadFromModel();

    // Tab indices by caption.
    int tabOf(const QString &caption) const;

signals:
    void flatButtonsChanged(bool flat);
    void addExplorerEntry();
    void removeExplorerEntry();

private:
    struct ComboListBinding
    {
        QComboBox *box;
        ChoiceList SettingsModel::*list;
    };
    struct ListBoxBinding
    {
        QListWidget *box;
        ChoiceList SettingsModel::*list;
    };

    QWidget *buildScanTab();
    QWidget *buildRenamerTab();
    QWidget *buildTextTab();
    QWidget *buildTaggerTab();
    QWidget *buildCleanerTab();
    QWidget *buildCueTab();
    QWidget *buildContentTab();
    QWidget *buildMiscTab();

    QCheckBox *check(const QString &name, const QString &caption, bool SettingsModel::*member);
    QComboBox *choice(const QString &name, const QStringList &items, int SettingsModel::*member);
    QLineEdit *edit(const QString &name, QString SettingsModel::*member);
    // An editable combo box with "+" and "X"; add returns the message to show.
    QWidget *comboList(const QString &name, ChoiceList SettingsModel::*list,
                       const std::function<QString(ChoiceList &)> &add);
    // A list box with its edit field and "+", "X" (and a clear button when asked).
    QWidget *listBox(const QString &name, ChoiceList SettingsModel::*list,
                     const std::function<QString(ChoiceList &, QLineEdit *)> &add,
                     const std::function<void(ChoiceList &, QListWidget *)> &remove,
                     bool withClear);
    QPushButton *smallButton(const QString &name, const QString &text, const QString &hint);

    void showList(const ComboListBinding &binding);
    void showList(const ListBoxBinding &binding);
    void complain(const QString &message, QWidget *focus);

    SettingsModel &model_;
    Frontend &frontend_;
    std::vector<std::function<void()>> loaders_;
    std::vector<ComboListBinding> combos_;
    std::vector<ListBoxBinding> listBoxes_;
    QCheckBox *addPrefix_ = nullptr;
    QCheckBox *addPrefixTwin_ = nullptr;
    bool loading_ = false;
};

} // namespace cq
