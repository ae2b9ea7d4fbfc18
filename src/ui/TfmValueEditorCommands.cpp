#include "ui/TfmValueEditorCommands.h"

#include "core/AlbumTable.h"
#include "core/GenreList.h"
#include "core/SetValue.h"
#include "core/SettingsModel.h"
#include "platform/ProgramFolder.h"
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
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

// After an edit of new names: the marks are reset and both duplicate checks
// run, with their messages unless they are switched off.
void CheckNamesAfterEdit(CommandContext &c)
{
    if (c.table.mode() == TableMode::Renamer)
        CheckDuplicateNames(c.table, c.frontend, c.settings.DisableConflictMess);
}

} // namespace

CellEditorDialogs::CellEditorDialogs(QWidget *parent, const QString &programFolder)
    : parent_(parent), folder_(programFolder.isEmpty() ? ProgramFolder() : programFolder)
{ }

CellEditorDialogs::~CellEditorDialogs() = default;

void CellEditorDialogs::readUmlauts()
{
    umlauts_ = LoadUmlautTable(QDir(folder_).filePath(kUmlautFileName));
}

TfmNewNameEditor &CellEditorDialogs::newNameEditor(SettingsModel &settings)
{
    if (!newName_) {
        // The Mask list takes the templates as they are now, once.
        const QStringList masks = settings.NewAlbMasks.items + settings.NewTrkMasks.items
            + settings.NewImgMasks.items;
        SettingsModel *live = &settings;
        newName_ = std::make_unique<TfmNewNameEditor>(
            [live] {
                return NameEditOptions {NameOptionsFrom(*live), live->NewAlbMasks.text};
            },
            masks, parent_);
    }
    return *newName_;
}

TfmValueEditor &CellEditorDialogs::valueEditor()
{
    if (!value_)
        value_ = std::make_unique<TfmValueEditor>(QDir(folder_).filePath(kGenreFileName), parent_);
    return *value_;
}

TfmFindReplace &CellEditorDialogs::findReplaceDialog()
{
    if (!findReplace_)
        findReplace_ = std::make_unique<TfmFindReplace>(parent_);
    return *findReplace_;
}

TfmSetValue &CellEditorDialogs::setValueDialog()
{
    if (!setValue_)
        setValue_ = std::make_unique<TfmSetValue>(parent_);
    return *setValue_;
}

void CellEditorDialogs::editRow(CommandContext &c)
{
    const int row = c.row >= 1 ? c.row : c.table.selection().top;
    if (c.table.isEmpty() || row < 1 || row > c.table.lastRow()
        || c.table.rowKind(row) == RowKind::Separator
        || c.table.cell(PathColumn(c.table.mode()), row).isEmpty())
        return;
    if (c.table.mode() == TableMode::Renamer) {
        TfmNewNameEditor &editor = newNameEditor(c.settings);
        readUmlauts();
        editor.editRow(c.table, row, c.frontend, umlauts_);
        CheckNamesAfterEdit(c);
    } else if (c.table.mode() == TableMode::Tagger) {
        TfmValueEditor &editor = valueEditor();
        readUmlauts();
        editor.editRow(c.table, row, c.frontend, umlauts_);
    }
}

void CellEditorDialogs::findReplace(CommandContext &c)
{
    if (c.table.isEmpty() || c.table.mode() == TableMode::Cleaner)
        return;
    TfmFindReplace &dialog = findReplaceDialog();
    if (!dialog.ask(c.table.mode()))
        return;
    {
        const BusyPointer busy;
        FindReplaceInTable(c.table, dialog.options(), umlauts_);
    }
    CheckNamesAfterEdit(c);
}

void CellEditorDialogs::setValue(CommandContext &c)
{
    if (c.table.isEmpty() || c.table.mode() == TableMode::Cleaner)
        return;
    TfmSetValue &dialog = setValueDialog();
    if (!dialog.ask())
        return;
    {
        const BusyPointer busy;
        SetValueInTable(c.table, dialog.value());
    }
    CheckNamesAfterEdit(c);
}

} // namespace cq
