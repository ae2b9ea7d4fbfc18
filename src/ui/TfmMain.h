#pragma once
// The main window: the start folder, the three modes, the tool buttons, the
// settings panel, the album table with its button row, and the status bar.
// Every command starts here; the long ones run inside the operation frame and
// reach the user through the progress window, which is also the window's
// front end.

#include "core/AlbumTable.h"
#include "core/OperationFrame.h"
#include "core/SettingsModel.h"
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
    AlbumTable &table() { return table_; }
    OperationState &operations() { return operations_; }
    SettingsModel &settings() { return settings_; }
    Frontend &frontend();
    TfmProgress *progressWindow() const { return progress_; }
    AlbumGrid *grid() const { return grid_; }
    SettingsPage *settingsPage() const { return settingsPage_; }
    TableMode mode() const { return mode_; }
    QString startFolder() const { return startFolder_; }
    QString modeCaption() const;
    WindowCommands &commands() { return commands_; }
    // An operation is on the stack: commands, table events and keys wait.
    bool isBusy() const;

    // --- commands ---
    void setMode(TableMode mode);
    // A mode button pressed: the mode switch, unless an operation runs.
    void pickMode(TableMode mode);
    // One of the commands the window starts but does not do itself.
    void runWindowCommand(WindowCommand WindowCommands::*command);
    void browse();
    void scan();
    void execute();
    void toggleSettingsPanel();
    void toggleButtonRow();
    void showInfo();
    void help();
    void openInFileManager();
    void openInTagEditor();
    void startTester();
    void addExplorerEntry();
    void removeExplorerEntry();
    void copySelection();
    void editCurrentCell();
    void setStartFolderText(const QString &text);
    // The first dropped path decides the start folder.
    void dropPaths(const QStringList &nativePaths);
    // Runs once, when the window first becomes active.
    void takeCommandLineFolder();
    // The status bar panels show the table's panel texts.
    void refreshStatusBar();
    QString statusPanelText(int index) const;

    // The program's texts.
    static QString WindowCaption();    // "Cadenza: Quillon v1.0.8a [build 29.12.07]"
    static QString ApplicationTitle(); // "Cadenza: Quillon v 1.0a"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    QWidget *buildTopPanel();
    QWidget *buildButtonRow();
    // The Scan command's steps; also run from inside Execute when it offers a scan.
    void scanNow();
    bool handleKey(QKeyEvent *key, QWidget *target);
    void runCommand(WindowCommand &command, int column = -1, int row = -1);
    void setPanelsEnabled(bool enabled);
    void applyFlatButtons(bool flat);
    void onCheckBoxClicked(int row);
    void onDoubleClick(int column, int row);
    void onContextMenu(int column, int row, const QPoint &globalPos);
    void onCaptionClicked(int column);
    void onCurrentRowChanged(int row);
    void scheduleColumnWidths();
    QString currentRowFolder() const;
    void saveSettings();

    MainWindowOptions options_;
    QString settingsFolder_;
    AlbumTable table_;
    OperationState operations_;
    SettingsModel settings_;
    WindowCommands commands_;
    std::unique_ptr<CellEditorDialogs> editors_; // the cell editors, bound into commands_
    TableMode mode_ = TableMode::Renamer;
    QString startFolder_;
    QString browserFolder_;
    bool commandLineTaken_ = false;
    bool settingsSaved_ = false;
    int sortColumn_ = -1;
    bool sortAscending_ = true;

    TfmProgress *progress_ = nullptr;
    AlbumTableModel *model_ = nullptr;
    AlbumGrid *grid_ = nullptr;
    SettingsPage *settingsPage_ = nullptr;
    QWidget *topPanel_ = nullptr;
    QWidget *buttonRow_ = nullptr;
    QLineEdit *edStartFolder_ = nullptr;
    QLabel *modePanel_ = nullptr;
    QButtonGroup *modeButtons_ = nullptr;
    QLabel *statusPanels_[3] = {nullptr, nullptr, nullptr};
    class QTimer *widthTimer_ = nullptr;
};

} // namespace cq
