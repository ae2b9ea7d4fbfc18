#pragma once
// The commands the main window starts but does not do itself: the scan and
// the execute command of each mode, the CUE tools, the content arrangement,
// the FreeDB window and the cell editors. Each is a function over the
// window's state; BindWindowCommands() binds every one of them.

#include "core/TableLayout.h"

#include <QString>

#include <functional>

class QWidget;

namespace cq {

class AlbumTable;
class CellEditorDialogs;
class Frontend;
class OperationState;
struct SettingsModel;

struct CommandContext
{
    AlbumTable &table;
    OperationState &operations;
    Frontend &frontend;
    SettingsModel &settings;
    QString startFolder; // native path, as the start folder box gives it
    int column = -1;     // the cell a cell command works on
    int row = -1;
    // The window's Scan command (start folder check included).
    std::function<void()> scan = {};
    // Opens a folder in the start folder box and scans it.
    std::function<void(const QString &folder)> scanFolder = {};
    // Shows the settings panel on a tab and gives the named control the focus.
    std::function<void(const QString &tab, const QString &control)> showSettings = {};
};

using WindowCommand = std::function<void(CommandContext &)>;

struct WindowCommands
{
    WindowCommand scan[3];    // by TableMode
    WindowCommand execute[3]; // by TableMode
    WindowCommand correctCueCase;
    WindowCommand correctCueImages;
    WindowCommand arrangeContent;
    WindowCommand freeDb;
    WindowCommand editRow; // new-name editor (Renamer) or tag value editor (Tagger)
    WindowCommand setValueForSelection;
    WindowCommand findReplace;
    WindowCommand undoLast; // takes back the newest run not undone yet, then scans its folder
    WindowCommand redoLast; // takes back the newest undo not taken back yet, likewise

    WindowCommand &ScanFor(TableMode mode) { return scan[int(mode)]; }
    WindowCommand &ExecuteFor(TableMode mode) { return execute[int(mode)]; }
};

// The commands of the window. The cell editor commands open the dialogs
// kept by editors; the FreeDB window is created on first use and kept with
// the commands, the window hidden while it runs (window may be null).
WindowCommands BindWindowCommands(CellEditorDialogs &editors, QWidget *window);

} // namespace cq
