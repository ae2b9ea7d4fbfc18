#pragma once
// The main window: the start folder, the three modes, the tool buttons, the
// settings panel, the album table with its button row, and the status bar.
// Every command starts here; the long ones run inside the operation frame and
// reach the user through the progress window, which is also the window's
// front end.

#include "core/AlbumTable.h"
#include "core/OperationFrame.h"
#include "core/SettingsModel.h"
#include "platform/UnreadablePaths.h"
#include "ui/WindowCommands.h"

#include <QByteArray>
#include <QMainWindow>

#include <memory>

class QButtonGroup;
class QLabel;
class QLineEdit;

namespace cq {

class AlbumGrid;
class CellEditorDialogs;
class AlbumTableModel;
class SettingsPage;
class TfmProgress;

struct MainWindowOptions
{
    // Where Settings.ini and ReplaceStr.txt live; empty: SettingsFolder().
    QString settingsFolder;
    // The first command-line parameter (a folder), empty when none.
    QString commandLineFolder;
    // Its bytes when they are not valid UTF-8 (no folder can then be reached
    // by the decoded name): the window says so instead of taking it.
    QByteArray unreadableCommandLineFolder;
};

class TfmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfmMain(const MainWindowOptions &options = {}, QWidget *parent = nullptr);
    ~TfmMain() override;

    // --- state ---
    AlbumTable &Table() { return m_table; }
    OperationState &Operations() { return m_operations; }
    SettingsModel &Settings() { return m_settings; }
    Frontend &Front();
    TfmProgress *ProgressWindow() const { return m_progress; }
    AlbumGrid *Grid() const { return m_grid; }
    SettingsPage *SettingsPanel() const { return m_settingsPage; }
    TableMode Mode() const { return m_mode; }
    QString StartFolder() const { return m_startFolder; }
    QString ModeCaption() const;
    WindowCommands &Commands() { return m_commands; }
    // An operation is on the stack: commands, table events and keys wait.
    bool IsBusy() const;

    // --- commands ---
    void SetMode(TableMode mode);
    // A mode button pressed: the mode switch, unless an operation runs.
    void PickMode(TableMode mode);
    // One of the commands the window starts but does not do itself.
    void RunWindowCommand(WindowCommand WindowCommands::*command);
    void Browse();
    void Scan();
    void Execute();
    void ToggleSettingsPanel();
    void ToggleButtonRow();
    void ShowInfo();
    void Help();
    void OpenInFileManager();
    void OpenInTagEditor();
    void StartTester();
    void AddExplorerEntry();
    void RemoveExplorerEntry();
    void CopySelection();
    void EditCurrentCell();
    void SetStartFolderText(const QString &text);
    // The first dropped path decides the start folder.
    void DropPaths(const QStringList &nativePaths);
    // Runs once, when the window first becomes active: names the settings
    // files it could not read, then takes the command-line folder.
    void TakeCommandLineFolder();
    // The status bar panels show the table's panel texts.
    void RefreshStatusBar();
    QString StatusPanelText(int index) const;

    // The program's texts.
    static QString WindowCaption();    // "Cadenza: Quillon v1.0.8a [build 29.12.07]"
    static QString ApplicationTitle(); // "Cadenza: Quillon v 1.0a"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    QWidget *BuildTopPanel();
    QWidget *BuildButtonRow();
    // The Scan command's steps; also run from inside Execute when it offers a scan.
    void ScanNow();
    bool HandleKey(QKeyEvent *key, QWidget *target);
    void RunCommand(WindowCommand &command, int column = -1, int row = -1);
    void SetPanelsEnabled(bool enabled);
    void ApplyFlatButtons(bool flat);
    void OnCheckBoxClicked(int row);
    void OnDoubleClick(int column, int row);
    void OnContextMenu(int column, int row, const QPoint &globalPos);
    void OnCaptionClicked(int column);
    void OnCurrentRowChanged(int row);
    void ScheduleColumnWidths();
    QString CurrentRowFolder() const;
    void SaveSettings();

    MainWindowOptions m_options;
    QString m_settingsFolder;
    // Settings files there but unreadable: named at the start, never saved over.
    QList<UnreadablePath> m_unreadableSettings;
    AlbumTable m_table;
    OperationState m_operations;
    SettingsModel m_settings;
    WindowCommands m_commands;
    std::unique_ptr<CellEditorDialogs> m_editors; // the cell editors, bound into commands_
    TableMode m_mode = TableMode::Renamer;
    QString m_startFolder;
    // Commands running now: a command is busy from its start to its end, also
    // in the steps after its operations (the checks after a scan let events
    // run too), so no key or click starts a second one meanwhile.
    int m_commandsRunning = 0;
    QString m_browserFolder;
    bool m_commandLineTaken = false;
    bool m_settingsSaved = false;
    int m_sortColumn = -1;
    bool m_sortAscending = true;

    TfmProgress *m_progress = nullptr;
    AlbumTableModel *m_model = nullptr;
    AlbumGrid *m_grid = nullptr;
    SettingsPage *m_settingsPage = nullptr;
    QWidget *m_topPanel = nullptr;
    QWidget *m_buttonRow = nullptr;
    QLineEdit *m_edStartFolder = nullptr;
    QLabel *m_modePanel = nullptr;
    QButtonGroup *m_modeButtons = nullptr;
    QLabel *m_statusPanels[3] = {nullptr, nullptr, nullptr};
    class QTimer *m_widthTimer = nullptr;
};

} // namespace cq
