#pragma once
// The window commands of the cell editors: the row editor of the mode (a
// double click, "Редактировать значение", "Редактировать новое имя"), find
// and replace, and set value. The dialogs are created the first time they
// are needed and kept, with their settings, until this object goes; the tag
// value editor then writes the genre list to Genres.txt.
//
// The main window keeps one CellEditorDialogs; BindWindowCommands() binds it
// into the window's commands.

#include "ui/WindowCommands.h"

#include <QStringList>

#include <memory>

class QWidget;

namespace cq {

class TfmFindReplace;
class TfmNewNameEditor;
class TfmSetValue;
class TfmValueEditor;
struct SettingsModel;

class CellEditorDialogs
{
public:
    // programFolder holds ReplUmlauts.txt and Genres.txt; empty: the
    // program's own folder.
    explicit CellEditorDialogs(QWidget *parent, const QString &programFolder = QString());
    ~CellEditorDialogs();

    void editRow(CommandContext &context);
    void findReplace(CommandContext &context);
    void setValue(CommandContext &context);

    // The dialogs, created on first use.
    TfmNewNameEditor &newNameEditor(SettingsModel &settings);
    TfmValueEditor &valueEditor();
    TfmFindReplace &findReplaceDialog();
    TfmSetValue &setValueDialog();
    // The umlaut table the editors read last (empty before either was shown).
    const QStringList &umlauts() const { return umlauts_; }

private:
    void readUmlauts();

    QWidget *parent_;
    QString folder_;
    QStringList umlauts_;
    std::unique_ptr<TfmNewNameEditor> newName_;
    std::unique_ptr<TfmValueEditor> value_;
    std::unique_ptr<TfmFindReplace> findReplace_;
    std::unique_ptr<TfmSetValue> setValue_;
};

} // namespace cq
