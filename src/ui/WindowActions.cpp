/*
 * Holds the main window's action table and turns it into buttons, context menu entries and key
 * lookups. AddActionButtons walks kActions in order, makes a QToolButton for each action of the
 * asked place and connects its click to the action's run function. FillContextMenu sorts the
 * actions that have a menu position, and ActionForKey returns the first action with a matching
 * key. Every consumer reads the same static array, and the click and menu lambdas hold references
 * to its entries, which stay valid because it is static. Table order thus sets the button order
 * within a place and decides which action wins when two share a key.
 */
#include "ui/WindowActions.h"

#include "ui/TfmMain.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLayout>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace cq {

namespace {

// Fields left out take the WindowAction defaults: Tools place, group 0, no mode, no menu entry and
// no keys. An ActionKey wants Ctrl unless mods says otherwise and applies always, so {Qt::Key_O}
// means Ctrl+O in any focus, while KeyMods::Plain makes F2 work without Ctrl.
const WindowAction kActions[] = {
    // Beside the start folder box and at the right end of the first row.
    {.name = "btOpenDir",
     .hint = "Выбрать директорию",
     .icon = QStyle::SP_DirOpenIcon,
     .place = ActionPlace::FolderRow,
     .keys = {{Qt::Key_O}},
     .run = [](TfmMain &w) { w.Browse(); }},
    {.name = "btShowPanel",
     .hint = "Показать / спрятать панель кнопок",
     .icon = QStyle::SP_TitleBarShadeButton,
     .place = ActionPlace::WindowButtons,
     .keys = {{Qt::Key_W}},
     .run = [](TfmMain &w) { w.ToggleButtonRow(); }},
    {.name = "btRenSettings",
     .hint = "Настройки",
     .icon = QStyle::SP_FileDialogDetailedView,
     .place = ActionPlace::WindowButtons,
     .keys = {{Qt::Key_F2, KeyMods::Plain}},
     .run = [](TfmMain &w) { w.ToggleSettingsPanel(); }},
    {.name = "btInfo",
     .hint = "Информация",
     .icon = QStyle::SP_MessageBoxInformation,
     .place = ActionPlace::WindowButtons,
     .run = [](TfmMain &w) { w.ShowInfo(); }},
    {.name = "btHelp",
     .hint = "Помощь",
     .icon = QStyle::SP_DialogHelpButton,
     .place = ActionPlace::WindowButtons,
     .keys = {{Qt::Key_F1, KeyMods::Any}},
     .keyWhileBusy = true,
     .run = [](TfmMain &w) { w.Help(); }},
    {.name = "btClose",
     .hint = "Выход",
     .icon = QStyle::SP_DialogCloseButton,
     .place = ActionPlace::WindowButtons,
     .keys = {{Qt::Key_Escape, KeyMods::Plain}, {Qt::Key_Q}},
     .run = [](TfmMain &w) { w.close(); }},

    // The tool row: CUE tools, content and FreeDB; the modes; scan and
    // execute; the outside programs.
    {.name = "btCorrectCaseInCues",
     .text = "Аа",
     .hint = "Коррекция регистра содержимого всех \r\nCUE-файлов в стартовой директории",
     .run = [](TfmMain &w) { w.RunWindowCommand(&WindowCommands::correctCueCase); }},
    {.name = "btCorrectPathInCues",
     .text = "CUE",
     .hint = "Коррекция имени образа во всех \r\nCUE-файлах в стартовой директории.",
     .run = [](TfmMain &w) { w.RunWindowCommand(&WindowCommands::correctCueImages); }},
    {.name = "btCorrectContent",
     .hint = "Упорядочить обложки и лирику во всех \r\nальбомах в стартовой директории",
     .icon = QStyle::SP_FileDialogNewFolder,
     .run = [](TfmMain &w) { w.RunWindowCommand(&WindowCommands::arrangeContent); }},
    {.name = "sbDBSearch",
     .text = "FreeDB",
     .hint = "Поиск на FreeDB",
     .keys = {{Qt::Key_B}},
     .run =
         [](TfmMain &w) {
             // The mode is checked before the command runs, so both the button and Ctrl+B do
             // nothing in Cleaner mode.
             if (w.Mode() != TableMode::Cleaner)
                 w.RunWindowCommand(&WindowCommands::freeDb);
         }},
    {.name = "sbRenameMode",
     .text = "Renamer",
     .hint = "Режим переименования",
     .group = 1,
     .mode = int(TableMode::Renamer),
     .run = [](TfmMain &w) { w.PickMode(TableMode::Renamer); }},
    {.name = "sbTaggerMode",
     .text = "Tagger",
     .hint = "Режим заполнения тэгов",
     .group = 1,
     .mode = int(TableMode::Tagger),
     .run = [](TfmMain &w) { w.PickMode(TableMode::Tagger); }},
    {.name = "sbCleanMode",
     .text = "Cleaner",
     .hint = "Режим чистки альбомов",
     .group = 1,
     .mode = int(TableMode::Cleaner),
     .run = [](TfmMain &w) { w.PickMode(TableMode::Cleaner); }},
    {.name = "btScan",
     .text = "Сканировать",
     .hint = "Сканировать",
     .icon = QStyle::SP_BrowserReload,
     .group = 2,
     .keys = {{Qt::Key_F}},
     .run = [](TfmMain &w) { w.Scan(); }},
    {.name = "btAllRename",
     .text = "Выполнить",
     .hint = "Выполнить операцию",
     .icon = QStyle::SP_DialogApplyButton,
     .group = 2,
     .keys = {{Qt::Key_R}},
     .run = [](TfmMain &w) { w.Execute(); }},
    {.name = "btUndoLast",
     .text = "Отменить",
     .hint = "Отменить последнюю операцию",
     .icon = QStyle::SP_ArrowBack,
     .group = 2,
     .menuPosition = 10,
     .menuText = "Отменить последнюю операцию",
     .keys = {{Qt::Key_Z, KeyMods::CtrlNoShift, KeyWhen::NotInTextBox}},
     .run = [](TfmMain &w) { w.RunWindowCommand(&WindowCommands::undoLast); }},
    {.name = "btRedoLast",
     .text = "Вернуть",
     .hint = "Вернуть отменённую операцию",
     .icon = QStyle::SP_ArrowForward,
     .group = 2,
     .menuPosition = 11,
     .menuText = "Вернуть отменённую операцию",
     .keys = {{Qt::Key_Z, KeyMods::CtrlShift, KeyWhen::NotInTextBox},
              {Qt::Key_Y, KeyMods::Ctrl, KeyWhen::NotInTextBox}},
     .run = [](TfmMain &w) { w.RunWindowCommand(&WindowCommands::redoLast); }},
    {.name = "btOpenInExplorer",
     .hint = "Открыть в проводнике",
     .icon = QStyle::SP_DirLinkIcon,
     .group = 3,
     .keys = {{Qt::Key_E}, {Qt::Key_T}},
     .run = [](TfmMain &w) { w.OpenInFileManager(); }},
    {.name = "btOpenInTagEditior",
     .hint = "Открыть во внешнем редакторе тэгов",
     .icon = QStyle::SP_FileDialogInfoView,
     .group = 3,
     .run = [](TfmMain &w) { w.OpenInTagEditor(); }},
    {.name = "sbTonvik",
     .text = "Tonvik",
     .hint = "Тонвик",
     .icon = QStyle::SP_MediaPlay,
     .group = 3,
     .run = [](TfmMain &w) { w.StartTester(); }},

    // The table's button row, with the context menu's entries.
    {.name = "btCollapsAll",
     .text = "[−]",
     .hint = "Закрыть все альбомы",
     .place = ActionPlace::ButtonRow,
     .keys = {{Qt::Key_Minus, KeyMods::Ctrl, KeyWhen::Keypad}},
     .run = [](TfmMain &w) { w.Table().CollapseAll(); }},
    {.name = "btExpandAll",
     .text = "[+]",
     .hint = "Раскрыть все альбомы",
     .place = ActionPlace::ButtonRow,
     .keys = {{Qt::Key_Plus, KeyMods::Ctrl, KeyWhen::Keypad}},
     .run = [](TfmMain &w) { w.Table().ExpandAll(); }},
    {.name = "btChekAllAlbums",
     .text = "✔ папки",
     .hint = "Выбрать все папки",
     .place = ActionPlace::ButtonRow,
     .keys = {{Qt::Key_F5, KeyMods::Plain}},
     .run = [](TfmMain &w) { w.Table().CheckAllAlbums(); }},
    {.name = "btUncheckAllAlbums",
     .text = "✘ папки",
     .hint = "Снять выбор со всех папок",
     .place = ActionPlace::ButtonRow,
     .keys = {{Qt::Key_F6, KeyMods::Plain}},
     .run = [](TfmMain &w) { w.Table().UncheckAllAlbums(); }},
    {.name = "btCheckAllTracks",
     .text = "✔ треки",
     .hint = "Выбрать все треки",
     .place = ActionPlace::ButtonRow,
     .keys = {{Qt::Key_F7, KeyMods::Plain}},
     .run = [](TfmMain &w) { w.Table().CheckAllTracks(); }},
    {.name = "btUnCheckAllTracks",
     .text = "✘ треки",
     .hint = "Снять выбор со всех треков",
     .place = ActionPlace::ButtonRow,
     .keys = {{Qt::Key_F8, KeyMods::Plain}},
     .run = [](TfmMain &w) { w.Table().UncheckAllTracks(); }},
    {.name = "btCheckSel",
     .text = "✔ выдел.",
     .hint = "Выбрать выделенное",
     .place = ActionPlace::ButtonRow,
     .menuPosition = 2,
     .menuText = "Выбрать выделенное",
     .keys = {{Qt::Key_F3, KeyMods::Plain}},
     .run = [](TfmMain &w) { w.Table().CheckSelection(); }},
    {.name = "btUnCheckSel",
     .text = "✘ выдел.",
     .hint = "Снять выбор с выделенного",
     .place = ActionPlace::ButtonRow,
     .menuPosition = 1,
     .menuText = "Снять выбор с выделенного",
     .keys = {{Qt::Key_F4, KeyMods::Plain}},
     .run = [](TfmMain &w) { w.Table().UncheckSelection(); }},
    {.name = "btSelectAll",
     .text = "Выделить всё",
     .hint = "Выделить всё",
     .place = ActionPlace::ButtonRow,
     .menuPosition = 7,
     .menuText = "Выделить всё",
     .keys = {{Qt::Key_A, KeyMods::Ctrl, KeyWhen::NotInTextBox}},
     .run = [](TfmMain &w) { w.Table().SelectAllCells(); }},
    {.name = "btCopySelection",
     .text = "Копировать",
     .hint = "Копировать выделенное в буфер",
     .place = ActionPlace::ButtonRow,
     .menuPosition = 8,
     .menuText = "Копировать в буфер",
     .keys = {{Qt::Key_C, KeyMods::Ctrl, KeyWhen::NotInTextBox}},
     .run = [](TfmMain &w) { w.CopySelection(); }},
    {.name = "btSetValue",
     .text = "Правка",
     .hint = "Редактировать новое имя",
     .place = ActionPlace::ButtonRow,
     .menuPosition = 4,
     .menuText = "Редактировать значение",
     .keys = {{Qt::Key_V, KeyMods::Ctrl, KeyWhen::TableFocus}},
     .run = [](TfmMain &w) { w.EditCurrentCell(); }},
    {.name = "btFindReplace",
     .text = "Замена",
     .hint = "Найти и заменить",
     .place = ActionPlace::ButtonRow,
     .menuPosition = 6,
     .menuText = "Поиск - замена",
     .keys = {{Qt::Key_L}},
     .run = [](TfmMain &w) { w.RunWindowCommand(&WindowCommands::findReplace); }},
    {.name = "btSetValueForSel",
     .text = "Значение",
     .hint = "Задать значение выделенным ячейкам",
     .place = ActionPlace::ButtonRow,
     .menuPosition = 5,
     .menuText = "Задать значение для выделенных ячеек",
     .keys = {{Qt::Key_N, KeyMods::Ctrl, KeyWhen::TableFocus}},
     .run = [](TfmMain &w) { w.RunWindowCommand(&WindowCommands::setValueForSelection); }},
};

// An icon of -1 means none; a caption goes beside the icon when both are set, alone when there is
// no icon, and an empty caption leaves the picture only.
QToolButton *MakeButton(QWidget *parent, const WindowAction &action)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(action.name));
    button->setToolTip(QString::fromUtf8(action.hint));
    // The button takes no focus, so a click leaves the keyboard focus where it was, e.g. in the
    // table, and key handling by focus keeps working.
    button->setFocusPolicy(Qt::NoFocus);
    if (action.icon >= 0)
        button->setIcon(parent->style()->standardIcon(QStyle::StandardPixmap(action.icon)));
    const QString text = QString::fromUtf8(action.text);
    if (!text.isEmpty()) {
        button->setText(text);
        button->setToolButtonStyle(action.icon >= 0 ? Qt::ToolButtonTextBesideIcon
                                                    : Qt::ToolButtonTextOnly);
    }
    return button;
}

// The table's buttons do nothing while busy and show the busy pointer while
// their command runs.
void RunFromButtonRow(TfmMain &window, const WindowAction &action)
{
    // A click while an operation runs is dropped; otherwise the wait cursor is set before run and
    // restored after it returns.
    if (window.IsBusy())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    action.run(window);
    QApplication::restoreOverrideCursor();
}

bool KeyMatches(const ActionKey &k, int key, Qt::KeyboardModifiers modifiers, KeyFocus focus)
{
    // A key of 0 is an unused slot of keys[2], so it never matches anything.
    if (k.key == 0 || k.key != key)
        return false;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    // Plain fails with Ctrl held; every mode but Plain and Any needs Ctrl; CtrlNoShift fails with
    // Shift and CtrlShift needs it. Plain and Ctrl ignore Shift, so Shift+F5 still matches F5.
    // Example: Ctrl+Shift+Z fails the undo key (CtrlNoShift) on Shift and passes the redo key
    // (CtrlShift).
    if ((k.mods == KeyMods::Plain && ctrl)
        || (k.mods != KeyMods::Plain && k.mods != KeyMods::Any && !ctrl)
        || (k.mods == KeyMods::CtrlNoShift && shift) || (k.mods == KeyMods::CtrlShift && !shift))
        return false;
    switch (k.when) {
    case KeyWhen::Always: return true;
    case KeyWhen::NotInTextBox: return focus != KeyFocus::TextBox;
    case KeyWhen::TableFocus: return focus == KeyFocus::Table;
    // Keypad keys need the keypad modifier, so Ctrl with the main keyboard's minus or plus does
    // not collapse or expand the albums.
    case KeyWhen::Keypad: return modifiers & Qt::KeypadModifier;
    }
    // Reached only for a KeyWhen value outside the four handled above.
    return false;
}

} // namespace

std::span<const WindowAction> WindowActions()
{
    // The static array converts to a span of its full length that stays valid for the whole run.
    return kActions;
}

void AddActionButtons(TfmMain &window, ActionPlace place, QWidget *parent, QLayout *layout,
                      QButtonGroup *modes)
{
    const WindowAction *previous = nullptr;
    for (const WindowAction &action : kActions) {
        if (action.place != place)
            continue;
        // previous is the last action placed here, so a gap goes in only between two Tools buttons
        // of different groups, never before the first; e.g. after the FreeDB button (group 0)
        // comes a gap before the Renamer button (group 1).
        if (place == ActionPlace::Tools && previous && previous->group != action.group)
            layout->addItem(new QSpacerItem(12, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
        previous = &action;
        QToolButton *button = MakeButton(parent, action);
        // ButtonRow actions go through RunFromButtonRow for the busy check and pointer; buttons of
        // the other places run their command directly, even while busy.
        if (place == ActionPlace::ButtonRow) {
            // The action is captured by reference, which is sound because kActions is static;
            // window as the context object ends the connection when the window is destroyed.
            QObject::connect(button, &QToolButton::clicked, &window,
                             [&window, &action] { RunFromButtonRow(window, action); });
        } else {
            QObject::connect(button, &QToolButton::clicked, &window,
                             [&window, &action] { action.run(window); });
        }
        // A mode button joins the group only when one is given; its id is the TableMode value, so
        // the group's checked id names the mode.
        if (action.mode >= 0 && modes) {
            button->setCheckable(true);
            modes->addButton(button, action.mode);
        }
        layout->addWidget(button);
    }
}

void FillContextMenu(QMenu &menu, TfmMain &window)
{
    // Only actions with a positive menuPosition get an entry; 0 keeps an action out of the menu.
    std::vector<const WindowAction *> entries;
    for (const WindowAction &action : kActions) {
        if (action.menuPosition > 0)
            entries.push_back(&action);
    }
    // Entries with equal positions come in an unspecified order, since std::sort is not stable.
    std::sort(entries.begin(), entries.end(), [](const WindowAction *a, const WindowAction *b) {
        return a->menuPosition < b->menuPosition;
    });
    int position = 0;
    for (const WindowAction *action : entries) {
        // position starts at 0, so no separator comes first; a jump of more than one adds one. The
        // table's positions 1, 2, 4, 5, 6, 7, 8, 10, 11 give separators before 4 and before 10.
        if (position > 0 && action->menuPosition > position + 1)
            menu.addSeparator();
        position = action->menuPosition;
        menu.addAction(QString::fromUtf8(action->menuText), &window,
                       [&window, action] { action->run(window); });
    }
}

const WindowAction *ActionForKey(int key, Qt::KeyboardModifiers modifiers, KeyFocus focus)
{
    // The first match in table order wins; keyWhileBusy is not read here.
    for (const WindowAction &action : kActions) {
        for (const ActionKey &k : action.keys) {
            if (KeyMatches(k, key, modifiers, focus))
                return &action;
        }
    }
    return nullptr;
}

} // namespace cq
