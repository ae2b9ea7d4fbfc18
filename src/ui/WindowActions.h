#pragma once
// The main window's actions in one table: each names its button (object
// name, caption, hint, picture, where it sits), its context menu entry, its
// keys and its command. The window builds its buttons, its context menu and
// its key handling from this table, so a command lives in one place.

#include <Qt>

#include <span>

class QButtonGroup;
class QLayout;
class QMenu;
class QWidget;

namespace cq {

class TfmMain;

// Where an action's button sits.
enum class ActionPlace {
    FolderRow,     // beside the start folder box
    WindowButtons, // the right end of the first row
    Tools,         // the second row; its groups are set apart by a gap
    ButtonRow,     // the table's button row: nothing while busy, the busy pointer while it runs
};

// Which modifiers a key wants: Ctrl means the Ctrl key is held, whatever
// other modifiers are; Plain means it is not held; CtrlNoShift and CtrlShift
// tell Ctrl+key from Ctrl+Shift+key.
enum class KeyMods { Plain, Ctrl, Any, CtrlNoShift, CtrlShift };

// When a key is the action's; otherwise it goes to the focused control.
enum class KeyWhen {
    Always,
    NotInTextBox, // an edit box keeps the key for itself
    TableFocus,   // only while the table has the focus
    Keypad,       // only the numeric keypad's key
};

struct ActionKey
{
    int key = 0; // Qt::Key, 0: none
    KeyMods mods = KeyMods::Ctrl;
    KeyWhen when = KeyWhen::Always;
};

struct WindowAction
{
    const char *name = nullptr; // object name of the button
    const char *text = "";      // caption; empty: the picture only
    const char *hint = "";
    int icon = -1; // QStyle::StandardPixmap, -1: none
    ActionPlace place = ActionPlace::Tools;
    int group = 0;        // Tools: the group the button belongs to
    int mode = -1;        // a mode button: checkable, one of the mode group, id = TableMode
    int menuPosition = 0; // 0: not in the context menu; a gap in the positions is a separator
    const char *menuText = nullptr;
    ActionKey keys[2] = {};
    bool keyWhileBusy = false; // its keys act while an operation runs
    void (*run)(TfmMain &) = nullptr;
};

std::span<const WindowAction> WindowActions();

// The buttons of one place, in table order, added to layout and connected to
// their commands; mode buttons join modes.
void AddActionButtons(TfmMain &window, ActionPlace place, QWidget *parent, QLayout *layout,
                      QButtonGroup *modes = nullptr);

// The table's context menu, in menu order.
void FillContextMenu(QMenu &menu, TfmMain &window);

// Where a key is aimed: the table, an edit box or another control.
enum class KeyFocus { Table, TextBox, Other };

// The action a key press stands for, or null when the key is not the
// window's.
const WindowAction *ActionForKey(int key, Qt::KeyboardModifiers modifiers, KeyFocus focus);

} // namespace cq
