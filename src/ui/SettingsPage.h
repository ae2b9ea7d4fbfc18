#pragma once
// The settings panel PRenameSettings: a page control with eight tabs whose
// controls are bound to one SettingsModel. Every change of a control goes
// into the model at once, so the model always holds the live values the
// scans and executors read; LoadFromModel() shows a freshly loaded model.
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
    void LoadFromModel();

    // Tab indices by caption.
    int TabOf(const QString &caption) const;

signals:
    void FlatButtonsChanged(bool flat);
    void AddExplorerEntry();
    void RemoveExplorerEntry();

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

    QWidget *BuildScanTab();
    QWidget *BuildRenamerTab();
    QWidget *BuildTextTab();
    QWidget *BuildTaggerTab();
    QWidget *BuildCleanerTab();
    QWidget *BuildCueTab();
    QWidget *BuildContentTab();
    QWidget *BuildMiscTab();

    QCheckBox *Check(const QString &name, const QString &caption, bool SettingsModel::*member);
    QComboBox *Choice(const QString &name, const QStringList &items, int SettingsModel::*member);
    QLineEdit *Edit(const QString &name, QString SettingsModel::*member);
    // An editable combo box with "+" and "X"; add returns the message to show.
    QWidget *ComboList(const QString &name, ChoiceList SettingsModel::*list,
                       const std::function<QString(ChoiceList &)> &add);
    // A list box with its edit field and "+", "X" (and a clear button when asked).
    QWidget *ListBox(const QString &name, ChoiceList SettingsModel::*list,
                     const std::function<QString(ChoiceList &, QLineEdit *)> &add,
                     const std::function<void(ChoiceList &, QListWidget *)> &remove,
                     bool withClear);
    QPushButton *SmallButton(const QString &name, const QString &text, const QString &hint);

    void ShowList(const ComboListBinding &binding);
    void ShowList(const ListBoxBinding &binding);
    void Complain(const QString &message, QWidget *focus);

    SettingsModel &m_model;
    Frontend &m_frontend;
    std::vector<std::function<void()>> m_loaders;
    std::vector<ComboListBinding> m_combos;
    std::vector<ListBoxBinding> m_listBoxes;
    QCheckBox *m_addPrefix = nullptr;
    QCheckBox *m_addPrefixTwin = nullptr;
    bool m_loading = false;
};

} // namespace cq
