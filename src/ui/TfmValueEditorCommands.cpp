/*
 * Carries out the cell editor commands for a CommandContext. EditRow picks the row editor of the
 * table's mode, while FindReplace and SetValue ask their dialog and then change the whole table
 * under a busy pointer. Each dialog is made by its accessor on first call and kept in a unique_ptr
 * member, so its settings last between calls. An unreadable list file is reported through
 * TellUnreadableList once per path, and after Renamer edits CheckNamesAfterEdit runs the duplicate
 * name checks.
 */
#include "ui/TfmValueEditorCommands.h"

#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/GenreList.h"
#include "core/SetValue.h"
#include "core/SettingsModel.h"
#include "core/SettingsStore.h"
#include "naming/TextNormaliser.h"
#include "scan/DuplicateNames.h"
#include "scan/OptionsFromSettings.h"
#include "scan/ScanCommand.h"
#include "ui/TfmFindReplace.h"
#include "ui/TfmNewNameEditor.h"
#include "ui/TfmValueEditor.h"

#include <QApplication>
#include <QDir>

namespace cq {

namespace {

// The busy pointer while a command changes the table.
class BusyPointer
{
public:
    // The override cursor is pushed in the constructor and popped in the destructor, so leaving
    // the scope by any path, an exception included, restores it.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

// After an edit of new names: the marks are reset and both duplicate checks
// run, with their messages unless they are switched off.
void CheckNamesAfterEdit(CommandContext &c)
{
    // Only a Renamer table has new names to check; in other modes this does nothing. The third
    // argument is the setting that switches the conflict messages off.
    if (c.table.Mode() == TableMode::Renamer)
        CheckDuplicateNames(c.table, c.frontend, c.settings.DisableConflictMess);
}

} // namespace

CellEditorDialogs::CellEditorDialogs(QWidget *parent, const QString &programFolder)
    : m_parent(parent), m_folder(programFolder)
{ }

QString CellEditorDialogs::ListFile(const QString &name) const
{
    // An empty program folder sends the name to UserListFile; otherwise the name is joined to the
    // folder, e.g. folder C:/App and name X.txt give C:/App/X.txt.
    return m_folder.isEmpty() ? UserListFile(name) : QDir(m_folder).filePath(name);
}

CellEditorDialogs::~CellEditorDialogs() = default;

void CellEditorDialogs::TellUnreadableList(const QString &lead, const UnreadablePath &file,
                                           Frontend &frontend)
{
    // A file with no path, or one already named, gives no message, so a list that stays unreadable
    // is reported once for the life of this object.
    if (file.path.isEmpty() || m_toldLists.contains(file.path))
        return;
    m_toldLists.insert(file.path);
    frontend.Message(CaptionAttention(), UnreadableFilesText(lead, {file}), MessageIcon::Warning);
}

void CellEditorDialogs::ReadUmlauts(Frontend &frontend)
{
    // The table is read afresh at every call, so a changed file is used the next time a row editor
    // opens; on failure reason is filled and m_umlauts keeps whatever LoadUmlautTable returned.
    const QString path = QDir::toNativeSeparators(ListFile(kUmlautFileName));
    QString reason;
    m_umlauts = LoadUmlautTable(path, &reason);
    if (!reason.isEmpty())
        TellUnreadableList(
            QStringLiteral("Таблицу замены умлаутов не удалось прочитать, замены не выполняются:"),
            UnreadablePath {path, reason}, frontend);
}

TfmNewNameEditor &CellEditorDialogs::NewNameEditor(SettingsModel &settings)
{
    if (!m_newName) {
        // The Mask list takes the templates as they are now, once.
        const QStringList masks = settings.NewAlbMasks.items + settings.NewTrkMasks.items
            + settings.NewImgMasks.items;
        // The lambda keeps a pointer to settings and reads the options each time it is called,
        // while the masks list is fixed when the editor is made; settings must outlive the editor.
        SettingsModel *live = &settings;
        m_newName = std::make_unique<TfmNewNameEditor>(
            [live] {
                return NameEditOptions {NameOptionsFrom(*live), live->NewAlbMasks.text};
            },
            masks, m_parent);
    }
    return *m_newName;
}

TfmValueEditor &CellEditorDialogs::ValueEditor()
{
    if (!m_value)
        m_value = std::make_unique<TfmValueEditor>(
            QDir::toNativeSeparators(ListFile(kGenreFileName)), m_parent);
    return *m_value;
}

TfmFindReplace &CellEditorDialogs::FindReplaceDialog()
{
    if (!m_findReplace)
        m_findReplace = std::make_unique<TfmFindReplace>(m_parent);
    return *m_findReplace;
}

TfmSetValue &CellEditorDialogs::SetValueDialog()
{
    if (!m_setValue)
        m_setValue = std::make_unique<TfmSetValue>(m_parent);
    return *m_setValue;
}

void CellEditorDialogs::EditRow(CommandContext &c)
{
    // A row given in the context wins; a value below 1 falls back to the top row of the table's
    // selection.
    const int row = c.row >= 1 ? c.row : c.table.Selection().top;
    // Nothing opens on an empty table, a row outside 1..LastRow, a separator row or a row whose
    // path cell is empty.
    if (c.table.IsEmpty() || row < 1 || row > c.table.LastRow()
        || c.table.RowKindOf(row) == RowKind::Separator
        || c.table.Cell(PathColumn(c.table.Mode()), row).isEmpty())
        return;
    if (c.table.Mode() == TableMode::Renamer) {
        TfmNewNameEditor &editor = NewNameEditor(c.settings);
        ReadUmlauts(c.frontend);
        editor.EditRow(c.table, row, c.frontend, m_umlauts);
        CheckNamesAfterEdit(c);
    } else if (c.table.Mode() == TableMode::Tagger) {
        TfmValueEditor &editor = ValueEditor();
        // The genre list's read state is checked before the editor shows, and its message is given
        // once per file path.
        TellUnreadableList(QStringLiteral("Список жанров не удалось прочитать, он пуст, и файл "
                                          "не будет перезаписан:"),
                           editor.Genres().Unreadable(), c.frontend);
        ReadUmlauts(c.frontend);
        editor.EditRow(c.table, row, c.frontend, m_umlauts);
    }
}

void CellEditorDialogs::FindReplace(CommandContext &c)
{
    if (c.table.IsEmpty() || c.table.Mode() == TableMode::Cleaner)
        return;
    TfmFindReplace &dialog = FindReplaceDialog();
    // A cancelled dialog leaves the table untouched and skips the name check.
    if (!dialog.Ask(c.table.Mode()))
        return;
    {
        // The busy pointer covers only the table change, so it is gone before CheckNamesAfterEdit
        // may show its messages.
        const BusyPointer busy;
        // m_umlauts is the table read when a row editor last opened; it is empty if none has been
        // shown yet.
        FindReplaceInTable(c.table, dialog.Options(), m_umlauts);
    }
    CheckNamesAfterEdit(c);
}

void CellEditorDialogs::SetValue(CommandContext &c)
{
    if (c.table.IsEmpty() || c.table.Mode() == TableMode::Cleaner)
        return;
    TfmSetValue &dialog = SetValueDialog();
    if (!dialog.Ask())
        return;
    {
        const BusyPointer busy;
        SetValueInTable(c.table, dialog.Value());
    }
    CheckNamesAfterEdit(c);
}

} // namespace cq
