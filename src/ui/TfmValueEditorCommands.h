#pragma once
// The window commands of the cell editors: the row editor of the mode (a
// double click, "Редактировать значение", "Редактировать новое имя"), find
// and replace, and set value. The dialogs are created the first time they
// are needed and kept, with their settings, until this object goes; the tag
// value editor then writes the genre list to Genres.txt. A list file that is
// there but cannot be read (ReplUmlauts.txt, Genres.txt) is named in a
// message the first time an editor meets it, never taken for an empty list
// in silence.
//
// The main window keeps one CellEditorDialogs; BindWindowCommands() binds it
// into the window's commands.

#include "ui/WindowCommands.h"

#include <QSet>
#include <QStringList>

#include <memory>

class QWidget;

namespace cq {

class TfmFindReplace;
class TfmNewNameEditor;
class TfmSetValue;
class TfmValueEditor;
struct SettingsModel;
struct UnreadablePath;

class CellEditorDialogs
{
public:
    // programFolder holds ReplUmlauts.txt and Genres.txt; empty: the
    // settings folder (UserListFile).
    explicit CellEditorDialogs(QWidget *parent, const QString &programFolder = QString());
    ~CellEditorDialogs();

    void EditRow(CommandContext &context);
    void FindReplace(CommandContext &context);
    void SetValue(CommandContext &context);

    // The dialogs, created on first use.
    TfmNewNameEditor &NewNameEditor(SettingsModel &settings);
    TfmValueEditor &ValueEditor();
    TfmFindReplace &FindReplaceDialog();
    TfmSetValue &SetValueDialog();
    // The umlaut table the editors read last (empty before either was shown).
    const QStringList &Umlauts() const { return m_umlauts; }

private:
    // Reads the umlaut table; a file that is there but cannot be read is
    // named once.
    void ReadUmlauts(Frontend &frontend);
    // lead and the file, in one message, the first time the file is met.
    void TellUnreadableList(const QString &lead, const UnreadablePath &file, Frontend &frontend);
    QString ListFile(const QString &name) const;

    QWidget *m_parent;
    QString m_folder;
    QStringList m_umlauts;
    QSet<QString> m_toldLists; // list files named as unreadable
    std::unique_ptr<TfmNewNameEditor> m_newName;
    std::unique_ptr<TfmValueEditor> m_value;
    std::unique_ptr<TfmFindReplace> m_findReplace;
    std::unique_ptr<TfmSetValue> m_setValue;
};

} // namespace cq
