/*
 * The main window loads the settings, builds the folder row, mode buttons, settings page, button
 * row and album grid over one AlbumTable, and turns user actions into commands. Commands run
 * through RunCommand or ScanNow. Each builds a CommandContext from the shared table, operations,
 * progress front end and settings, and counts itself in m_commandsRunning so IsBusy refuses other
 * input. Afterwards it restores the working directory and refreshes the status bar. An
 * application-wide event filter maps keys to window actions. Settings are saved once, on
 * destruction, unless they could not be read, and the command-line folder is taken once, soon
 * after the window first appears.
 */
#include "ui/TfmMain.h"

#include "core/ProgramVersion.h"
#include "core/SettingsStore.h"
#include "naming/StringUtils.h"
#include "platform/ProgramFolder.h"
#include "platform/UnreadableNames.h"
#include "scan/FolderWalk.h"
#include "ui/AlbumGrid.h"
#include "ui/AlbumTableModel.h"
#include "ui/DesktopEntry.h"
#include "ui/FlowLayout.h"
#include "ui/GridSort.h"
#include "ui/Launchers.h"
#include "ui/SettingsPage.h"
#include "ui/TfmInfo.h"
#include "ui/TfmProgress.h"
#include "ui/TfmValueEditorCommands.h"
#include "ui/WindowActions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace cq {

namespace {

// Counts a running command for as long as it is in scope.
class CommandRunning
{
public:
    // The count goes up on construction and down on destruction, so it drops even when the command
    // returns early or throws. IsBusy reads a nonzero count as busy. Copying is deleted because a
    // copy would decrement twice.
    explicit CommandRunning(int &count) : m_count(count) { ++m_count; }
    ~CommandRunning() { --m_count; }
    CommandRunning(const CommandRunning &) = delete;
    CommandRunning &operator=(const CommandRunning &) = delete;

private:
    int &m_count;
};

// This is the caption shown after "Mode: " in the mode panel. A value outside the three cases
// gives an empty string.
QString ModeName(TableMode mode)
{
    switch (mode) {
    case TableMode::Renamer: return QStringLiteral("Renamer");
    case TableMode::Tagger: return QStringLiteral("Tagger");
    case TableMode::Cleaner: return QStringLiteral("Cleaner");
    }
    return {};
}

// The settings tab a mode turns to.
QString ModeTab(TableMode mode)
{
    switch (mode) {
    case TableMode::Renamer: return QStringLiteral("Ренэймер");
    case TableMode::Tagger: return QStringLiteral("Tagger");
    case TableMode::Cleaner: return QStringLiteral("Чистка альбомов");
    }
    return {};
}

// HandleKey uses this to map keys for the TextBox focus rather than Other, so typing keys stay
// with line and text editors.
bool IsTextInput(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget);
}

QString ProgramPath()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
}

// A native folder path without its trailing separator (a bare root keeps it).
QString FolderOf(const QString &path)
{
    return StartFolderFromText(path);
}

} // namespace

QString TfmMain::WindowCaption()
{
    return QStringLiteral("Cadenza: Quillon v") + ProgramVersionText();
}

QString TfmMain::ApplicationTitle()
{
    // This is a fixed text and does not follow ProgramVersionText, unlike WindowCaption.
    return QStringLiteral("Cadenza: Quillon v 1.0a");
}

TfmMain::TfmMain(const MainWindowOptions &options, QWidget *parent)
    : QMainWindow(parent), m_options(options), m_editors(std::make_unique<CellEditorDialogs>(this))
{
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(WindowCaption());
    setMinimumSize(754, 520);

    // The progress window is created first because the settings page, the commands' contexts and
    // every message go through it.
    m_progress = new TfmProgress(m_operations, this);
    m_commands = BindWindowCommands(*m_editors, this);
    // An empty settings folder in the options falls back to SettingsFolder(). LoadSettings records
    // the files it could not read in m_unreadableSettings, which later stops SaveSettings and
    // triggers a warning.
    m_settingsFolder = m_options.settingsFolder.isEmpty() ? SettingsFolder()
                                                          : m_options.settingsFolder;
    LoadSettings(m_settingsFolder, m_settings, &m_unreadableSettings);

    m_model = new AlbumTableModel(m_table, this);
    m_model->SetIcons({style()->standardIcon(QStyle::SP_DirIcon),
                       style()->standardIcon(QStyle::SP_MediaVolume),
                       style()->standardIcon(QStyle::SP_FileIcon),
                       style()->standardIcon(QStyle::SP_DialogDiscardButton)});
    m_model->SetToolTipColor(QApplication::palette().color(QPalette::ToolTipBase));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_topPanel = BuildTopPanel();
    layout->addWidget(m_topPanel);
    m_settingsPage = new SettingsPage(m_settings, *m_progress, central);
    m_settingsPage->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(m_settingsPage);
    m_buttonRow = BuildButtonRow();
    layout->addWidget(m_buttonRow);
    m_grid = new AlbumGrid(m_model, central);
    m_grid->SetBusyTest([this] { return IsBusy(); });
    layout->addWidget(m_grid, 1);
    setCentralWidget(central);

    // There are three status panels. The first two keep at least 60 pixels and the third stretches
    // over the rest. RefreshStatusBar fills them from the table's StatusPanel(0..2).
    for (int i = 0; i < 3; ++i) {
        m_statusPanels[i] = new QLabel(statusBar());
        m_statusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_statusPanels[i]->setMinimumWidth(i == 2 ? 0 : 60);
        statusBar()->addWidget(m_statusPanels[i], i == 2 ? 1 : 0);
    }

    // Each grid resize restarts this single-shot 40 ms timer. A burst of Resized signals therefore
    // ends in one metrics update and one column-width pass after the resizing stops.
    m_widthTimer = new QTimer(this);
    m_widthTimer->setSingleShot(true);
    m_widthTimer->setInterval(40);
    connect(m_widthTimer, &QTimer::timeout, this, [this] {
        m_grid->UpdateViewMetrics();
        m_table.ApplyColumnWidths();
    });

    // While the progress window runs, only the panels are disabled. The grid stays enabled and
    // relies on its busy test and the IsBusy checks in the handlers.
    connect(m_progress, &TfmProgress::RunningChanged, this,
            [this](bool open) { SetPanelsEnabled(!open); });
    connect(m_settingsPage, &SettingsPage::FlatButtonsChanged, this, &TfmMain::ApplyFlatButtons);
    connect(m_settingsPage, &SettingsPage::AddExplorerEntry, this, &TfmMain::AddExplorerEntry);
    connect(m_settingsPage, &SettingsPage::RemoveExplorerEntry, this,
            &TfmMain::RemoveExplorerEntry);
    connect(m_grid, &AlbumGrid::CheckBoxClicked, this, &TfmMain::OnCheckBoxClicked);
    connect(m_grid, &AlbumGrid::CellDoubleClicked, this, &TfmMain::OnDoubleClick);
    connect(m_grid, &AlbumGrid::ContextMenuWanted, this, &TfmMain::OnContextMenu);
    // Selecting a column by its caption, and selecting all cells from the top-left corner, are
    // both ignored while busy.
    connect(m_grid, &AlbumGrid::HeaderRightClicked, this, [this](int column) {
        if (!IsBusy())
            m_table.SelectColumnByCaption(column);
    });
    connect(m_grid, &AlbumGrid::TopLeftClicked, this, [this] {
        if (!IsBusy())
            m_table.SelectAllCells();
    });
    connect(m_grid, &AlbumGrid::CaptionClicked, this, &TfmMain::OnCaptionClicked);
    connect(m_grid, &AlbumGrid::CurrentRowChanged, this, &TfmMain::OnCurrentRowChanged);
    connect(m_grid, &AlbumGrid::Resized, this, &TfmMain::ScheduleColumnWidths);
    connect(m_grid, &AlbumGrid::FilesDropped, this, &TfmMain::DropPaths);
    connect(m_model, &AlbumTableModel::StructureReset, this, &TfmMain::RefreshStatusBar);

    // The settings go into their controls; then the mode switch for the
    // pressed mode and the "Ренэймер" tab.
    m_settingsPage->LoadFromModel();
    // setText normally reaches SetStartFolderText through textChanged. The direct call sets
    // m_startFolder and the tooltip even when no signal comes because the text did not change.
    m_edStartFolder->setText(m_settings.LastFolder);
    SetStartFolderText(m_settings.LastFolder);
    m_settingsPage->setVisible(m_settings.ShowSettings);
    m_buttonRow->setVisible(m_settings.ShowButtonPanel);
    ApplyFlatButtons(m_settings.FlatButtons);
    // SetMode turns the settings tab only when the page is visible, so the next line turns it here
    // in case the page starts hidden.
    SetMode(TableMode::Renamer);
    m_settingsPage->setCurrentIndex(m_settingsPage->TabOf(ModeTab(TableMode::Renamer)));

    // The window opens at no less than 1000 by 680 pixels and is centred on the primary screen's
    // available area.
    resize(std::max(minimumWidth(), 1000), std::max(minimumHeight(), 680));
    if (const QScreen *screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    // The filter sees key events for the whole application. eventFilter keeps only those aimed at
    // this window or at the progress window.
    qApp->installEventFilter(this);
}

TfmMain::~TfmMain()
{
    // The filter is removed first, so no key reaches a window that is being torn down. Settings
    // are then saved while the folder edit still exists.
    qApp->removeEventFilter(this);
    SaveSettings();
    // The grid and its model read the table, which goes before the widgets.
    delete m_grid;
    m_grid = nullptr;
    delete m_model;
    m_model = nullptr;
    m_editors.reset();
    // As after every command, the working directory is put back to the program folder. An empty
    // ProgramFolder leaves it as it is.
    const QString home = ProgramFolder();
    if (!home.isEmpty())
        QDir::setCurrent(home);
}

void TfmMain::SaveSettings()
{
    // This runs at most once. The flag is set before the unreadable check, so after a refused save
    // later calls also do nothing.
    if (m_settingsSaved)
        return;
    m_settingsSaved = true;
    // Defaults written over settings that could not be read would lose them.
    if (!m_unreadableSettings.isEmpty())
        return;
    // The raw edit text is stored, not the m_startFolder that was derived from it.
    m_settings.LastFolder = m_edStartFolder->text();
    // The call is qualified so it reaches the namespace function rather than this member of the
    // same name.
    cq::SaveSettings(m_settingsFolder, m_settings);
}

Frontend &TfmMain::Front()
{
    return *m_progress;
}

bool TfmMain::IsBusy() const
{
    // Besides the operations' own Busy and Running states, any command still inside RunCommand or
    // ScanNow counts as busy.
    return m_operations.Busy() || m_operations.Running() || m_commandsRunning > 0;
}

QString TfmMain::ModeCaption() const
{
    return m_modePanel->text();
}

// --- building ---

QWidget *TfmMain::BuildTopPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("TopPanel"));
    auto *rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);

    auto *first = new QHBoxLayout;
    m_edStartFolder = new QLineEdit(panel);
    m_edStartFolder->setObjectName(QStringLiteral("edStartFolder"));
    connect(m_edStartFolder, &QLineEdit::textChanged, this, &TfmMain::SetStartFolderText);
    m_modePanel = new QLabel(panel);
    m_modePanel->setObjectName(QStringLiteral("ModePanel"));
    m_modePanel->setStyleSheet(QStringLiteral("QLabel { color: green; font-weight: bold; }"));
    m_modePanel->setMinimumWidth(
        m_modePanel->fontMetrics().horizontalAdvance(QStringLiteral("Mode: Renamer")) + 24);
    first->addWidget(m_edStartFolder, 1);
    AddActionButtons(*this, ActionPlace::FolderRow, panel, first);
    first->addSpacing(8);
    first->addWidget(m_modePanel);
    first->addSpacing(8);
    AddActionButtons(*this, ActionPlace::WindowButtons, panel, first);
    rows->addLayout(first);

    auto *second = new FlowLayout(nullptr, 4);
    // The mode tool buttons join this exclusive group inside AddActionButtons. SetMode and
    // PickMode look them up by int(mode).
    m_modeButtons = new QButtonGroup(this);
    m_modeButtons->setExclusive(true);
    AddActionButtons(*this, ActionPlace::Tools, panel, second, m_modeButtons);
    rows->addLayout(second);
    return panel;
}

QWidget *TfmMain::BuildButtonRow()
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("MicroPanel_1"));
    // At the window's smallest width the buttons take two lines.
    auto *layout = new FlowLayout(row, 1);
    AddActionButtons(*this, ActionPlace::ButtonRow, row, layout);
    return row;
}

// --- state shown ---

void TfmMain::SetPanelsEnabled(bool enabled)
{
    m_topPanel->setEnabled(enabled);
    m_buttonRow->setEnabled(enabled);
    m_settingsPage->setEnabled(enabled);
}

void TfmMain::ApplyFlatButtons(bool flat)
{
    for (QToolButton *button : findChildren<QToolButton *>()) {
        // Only tool buttons whose direct parent is the top panel or the button row change their
        // look.
        if (button->parentWidget() == m_topPanel || button->parentWidget() == m_buttonRow)
            button->setAutoRaise(flat);
    }
}

void TfmMain::RefreshStatusBar()
{
    for (int i = 0; i < 3; ++i)
        m_statusPanels[i]->setText(m_table.StatusPanel(i));
}

QString TfmMain::StatusPanelText(int index) const
{
    // An index outside 0..2 gives an empty string.
    return index >= 0 && index < 3 ? m_statusPanels[index]->text() : QString();
}

void TfmMain::ScheduleColumnWidths()
{
    m_widthTimer->start();
}

// --- commands ---

void TfmMain::SetMode(TableMode mode)
{
    m_mode = mode;
    m_grid->UpdateViewMetrics();
    // Switching the mode rebuilds the table's columns and forgets the sort column, so the next
    // caption click sorts ascending.
    m_table.SetupColumns(mode);
    m_sortColumn = -1;
    if (m_settingsPage->isVisibleTo(this))
        m_settingsPage->setCurrentIndex(m_settingsPage->TabOf(ModeTab(mode)));
    m_modePanel->setText(QStringLiteral("Mode: ") + ModeName(mode));
    if (QAbstractButton *button = m_modeButtons->button(int(mode)))
        button->setChecked(true);
    RefreshStatusBar();
}

void TfmMain::PickMode(TableMode mode)
{
    // When busy, the press is undone by checking the active mode's button again, so the group
    // keeps showing the mode in use.
    if (!IsBusy())
        SetMode(mode);
    else
        m_modeButtons->button(int(m_mode))->setChecked(true);
}

void TfmMain::SetStartFolderText(const QString &text)
{
    // A different text only goes into the edit. textChanged then calls back with matching text, so
    // a typed text and a set text both end in the single update below.
    if (m_edStartFolder->text() != text) {
        m_edStartFolder->setText(text); // comes back through textChanged
        return;
    }
    m_startFolder = StartFolderFromText(text);
    // m_browserFolder follows only folders that exist, so Browse opens at the last existing start
    // folder.
    if (!m_startFolder.isEmpty() && QFileInfo(m_startFolder).isDir())
        m_browserFolder = m_startFolder;
    m_edStartFolder->setToolTip(text);
}

void TfmMain::Browse()
{
    if (IsBusy())
        return;
    // The dialog starts at the last existing start folder, or at the file system root. A cancelled
    // dialog returns an empty string, which leaves the start folder unchanged.
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Выбери директорию с альбомами:"),
        m_browserFolder.isEmpty() ? QDir::rootPath() : m_browserFolder);
    if (!chosen.isEmpty())
        SetStartFolderText(QDir::toNativeSeparators(chosen));
}

void TfmMain::RunCommand(WindowCommand &command, int column, int row)
{
    // A command slot that is empty does nothing. StartRun is called before the context is built
    // and the command runs.
    if (IsBusy() || !command)
        return;
    m_operations.StartRun();
    CommandContext context {m_table,       m_operations, *m_progress, m_settings,
                            m_startFolder, column,       row};
    // The callbacks call ScanNow, not Scan, because Scan would refuse while this command is being
    // counted. scanFolder first points the start folder at the given folder.
    context.scan = [this] { ScanNow(); };
    context.scanFolder = [this](const QString &folder) {
        SetStartFolderText(folder);
        ScanNow();
    };
    // This shows the settings page, records that in the settings, turns to the named tab and
    // focuses the control with the given object name when one is found.
    context.showSettings = [this](const QString &tab, const QString &control) {
        m_settings.ShowSettings = true;
        m_settingsPage->setVisible(true);
        m_settingsPage->setCurrentIndex(m_settingsPage->TabOf(tab));
        if (QWidget *target = m_settingsPage->findChild<QWidget *>(control))
            target->setFocus();
    };
    {
        // The count is held only while the command runs. After that, the working directory is put
        // back and the status bar is refreshed.
        const CommandRunning running(m_commandsRunning);
        command(context);
    }
    const QString home = ProgramFolder();
    if (!home.isEmpty())
        QDir::setCurrent(home);
    RefreshStatusBar();
}

// The pointer to member picks one WindowCommand field of m_commands, so actions can name a command
// without the window having a method for each one.
void TfmMain::RunWindowCommand(WindowCommand WindowCommands::*command)
{
    RunCommand(m_commands.*command);
}

void TfmMain::Scan()
{
    // ScanNow does not check IsBusy itself. Scan guards the user's entry point, while commands
    // call ScanNow directly.
    if (IsBusy())
        return;
    m_operations.StartRun();
    ScanNow();
}

void TfmMain::ScanNow()
{
    // An empty start folder, or one that is not a directory, gives a warning and no scan.
    if (m_startFolder.isEmpty() || !QFileInfo(m_startFolder).isDir()) {
        m_progress->Message(CaptionAttention(),
                            QStringLiteral("Не найдена или не задана стартовая директория!"),
                            MessageIcon::Warning);
        return;
    }
    // This is the scan command of the current mode. A mode whose slot is empty does nothing.
    WindowCommand &command = m_commands.ScanFor(m_mode);
    if (!command)
        return;
    CommandContext context {m_table, m_operations, *m_progress, m_settings, m_startFolder};
    {
        const CommandRunning running(m_commandsRunning);
        command(context);
    }
    const QString home = ProgramFolder();
    if (!home.isEmpty())
        QDir::setCurrent(home);
    // The scan made row 1 current while it was busy, when the grid's row
    // changes do not reach the status bar (and none comes when row 1 was
    // current before): the current row is shown now, also when the scan ran
    // inside another command.
    m_table.ShowRowInStatus(m_grid->CurrentTableRow());
    RefreshStatusBar();
    m_grid->setFocus();
}

void TfmMain::Execute()
{
    if (IsBusy())
        return;
    // The top visible row is remembered before the command and scrolled back to afterwards, so the
    // view stays in place after the table changes. A negative row means there is nothing to
    // restore.
    const int top = m_grid->FirstVisibleTableRow();
    RunCommand(m_commands.ExecuteFor(m_mode));
    if (top >= 0)
        m_grid->ScrollToTableRow(top);
}

void TfmMain::ToggleSettingsPanel()
{
    // The visibility is stored in the settings so the next start restores it. When the page is
    // shown, its tab follows the current mode.
    const bool show = !m_settingsPage->isVisibleTo(this);
    m_settings.ShowSettings = show;
    if (show)
        m_settingsPage->setCurrentIndex(m_settingsPage->TabOf(ModeTab(m_mode)));
    m_settingsPage->setVisible(show);
}

void TfmMain::ToggleButtonRow()
{
    const bool show = !m_buttonRow->isVisibleTo(this);
    m_settings.ShowButtonPanel = show;
    m_buttonRow->setVisible(show);
}

void TfmMain::ShowInfo()
{
    TfmInfo info(this);
    info.exec();
}

void TfmMain::Help()
{
    OpenHelp(*m_progress);
}

QString TfmMain::CurrentRowFolder() const
{
    const int row = m_grid->CurrentTableRow();
    // Rows below 1 give an empty folder, as does an empty path cell.
    if (row < 1)
        return {};
    const QString path = m_table.Cell(PathColumn(m_mode), row);
    if (path.isEmpty())
        return {};
    // For an album row, and in Cleaner mode, the path cell already names a folder and only loses
    // its trailing separator. For a file row in the other modes, the file's directory is taken.
    if (m_table.IsAlbumRow(row))
        return FolderOf(path);
    if (m_mode == TableMode::Cleaner) // Path holds the file's folder already
        return FolderOf(path);
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

void TfmMain::OpenInFileManager()
{
    if (IsBusy())
        return;
    OpenFolderInFileManager(CurrentRowFolder(), m_settings.AltExplorer);
}

void TfmMain::OpenInTagEditor()
{
    if (IsBusy())
        return;
    cq::OpenInTagEditor(CurrentRowFolder(), m_settings.TagEditor, *m_progress);
}

void TfmMain::StartTester()
{
    if (IsBusy())
        return;
    cq::StartTester(m_startFolder, *m_progress);
}

void TfmMain::AddExplorerEntry()
{
    // The entry is made for this program's own executable path. On failure, the message names the
    // file from FolderEntryPath.
    if (AddFolderEntry(ProgramPath())) {
        m_progress->Message(QStringLiteral("Сообщение!"),
                            QStringLiteral("Запись в реестр добавлена!"), MessageIcon::Information);
    } else {
        m_progress->Message(CaptionAttention(),
                            QStringLiteral("Не удалось записать файл [") + FolderEntryPath()
                                + QStringLiteral("]!"),
                            MessageIcon::Warning);
    }
}

void TfmMain::RemoveExplorerEntry()
{
    if (RemoveFolderEntry()) {
        m_progress->Message(QStringLiteral("Сообщение!"),
                            QStringLiteral("Запись из реестра удалена!"), MessageIcon::Information);
    } else {
        m_progress->Message(CaptionAttention(),
                            QStringLiteral("Не удалось удалить файл [") + FolderEntryPath()
                                + QStringLiteral("]!"),
                            MessageIcon::Warning);
    }
}

void TfmMain::CopySelection()
{
    QApplication::clipboard()->setText(m_table.CopySelection());
}

void TfmMain::EditCurrentCell()
{
    OnDoubleClick(m_grid->CurrentColumn(), m_grid->CurrentTableRow());
}

void TfmMain::DropPaths(const QStringList &nativePaths)
{
    if (IsBusy() || nativePaths.isEmpty())
        return;
    // Only the first dropped path counts. For example, dropping D:\Music\Album\01.mp3 gives the
    // start folder D:\Music\Album, while dropping the folder D:\Music\Album sets it as it is.
    const QFileInfo first(nativePaths.front());
    // A name with an extension is taken as a file, a folder named with a dot
    // among them: its folder becomes the start folder.
    const QString folder = ExtractExt(first.fileName()).isEmpty()
        ? nativePaths.front()
        : QDir::toNativeSeparators(first.absolutePath());
    SetStartFolderText(folder);
}

void TfmMain::TakeCommandLineFolder()
{
    // Both timers in event() can call this, and the flag makes the second call do nothing.
    if (m_commandLineTaken)
        return;
    m_commandLineTaken = true;
    // The settings warning comes first. An unreadable command-line folder is then reported and
    // ends the method, so no folder is set and no scan runs.
    if (!m_unreadableSettings.isEmpty())
        m_progress->Message(
            CaptionAttention(),
            UnreadableFilesText(QStringLiteral("Файл настроек не удалось прочитать. Программа "
                                               "работает с настройками по умолчанию и не "
                                               "перезапишет его при выходе:"),
                                m_unreadableSettings),
            MessageIcon::Warning);
    if (!m_options.unreadableCommandLineFolder.isEmpty()) {
        m_progress->Message(CaptionAttention(),
                            UnreadableStartFolderText(m_options.unreadableCommandLineFolder),
                            MessageIcon::Warning);
        return;
    }
    if (m_options.commandLineFolder.isEmpty())
        return;
    SetStartFolderText(m_options.commandLineFolder);
    // The scan goes through Scan, so it still refuses if something is busy at that moment.
    if (m_settings.RunAutoScan)
        Scan();
}

// --- table events ---

void TfmMain::OnCheckBoxClicked(int row)
{
    if (!IsBusy())
        m_table.ClickCheckBox(row);
}

void TfmMain::OnDoubleClick(int column, int row)
{
    if (IsBusy())
        return;
    // EditName and EditTags both run editRow with the clicked column and row. OpenFolder opens the
    // folder from the row's path cell for the current mode.
    switch (m_table.DoubleClickActionAt(column, row)) {
    case DoubleClickAction::None: return;
    case DoubleClickAction::ToggleAlbum: m_table.ToggleAlbum(row); return;
    case DoubleClickAction::EditName:
    case DoubleClickAction::EditTags: RunCommand(m_commands.editRow, column, row); return;
    case DoubleClickAction::OpenFolder:
        OpenFolderInFileManager(FolderOf(m_table.Cell(PathColumn(m_mode), row)),
                                m_settings.AltExplorer);
        return;
    }
}

void TfmMain::OnContextMenu(int column, int row, const QPoint &globalPos)
{
    // An empty table and rows below 1 get no menu.
    if (IsBusy() || m_table.IsEmpty() || row < 1)
        return;
    // A right click on a cell outside the selection makes it the current cell.
    const CellRect s = m_table.Selection();
    // A negative column leaves the current cell and the selection as they are.
    if (column >= 0 && (row < s.top || row > s.bottom || column < s.left || column > s.right))
        m_grid->SetCurrentCell(column, row);
    QMenu menu(this);
    FillContextMenu(menu, *this);
    menu.exec(globalPos);
}

void TfmMain::OnCaptionClicked(int column)
{
    if (IsBusy() || !m_table.IsSortableByCaption())
        return;
    // Clicking the same caption again flips the order, and a new column starts ascending. For
    // example, clicking column 3 sorts ascending, clicking it again sorts descending, and clicking
    // column 4 next sorts ascending.
    m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
    m_sortColumn = column;
    SortRowsByColumn(m_table, column, m_sortAscending);
}

void TfmMain::OnCurrentRowChanged(int row)
{
    // While busy, row changes are not shown. ScanNow shows the current row itself once the scan is
    // done.
    if (IsBusy())
        return;
    m_table.ShowRowInStatus(row);
    RefreshStatusBar();
}

// --- keys and window events ---

bool TfmMain::HandleKey(QKeyEvent *key, QWidget *target)
{
    // Space without Ctrl stops a running operation through the progress window and is consumed.
    // Otherwise it passes on to the focused control.
    if (key->key() == Qt::Key_Space && !(key->modifiers() & Qt::ControlModifier)) {
        if (!m_operations.Running())
            return false; // an ordinary blank for the focused control
        m_progress->Stop();
        return true;
    }
    // The key goes to the focused control: the event's receiver.
    const KeyFocus focus = target && (target == m_grid || m_grid->isAncestorOf(target))
        ? KeyFocus::Table
        : IsTextInput(target) ? KeyFocus::TextBox
                              : KeyFocus::Other;
    const WindowAction *action = ActionForKey(key->key(), key->modifiers(), focus);
    // While busy, every key is consumed, and only actions marked keyWhileBusy run. A true result
    // tells eventFilter that the key was handled.
    if (IsBusy()) {
        // Every other key waits for the operation's end.
        if (action && action->keyWhileBusy)
            action->run(*this);
        return true;
    }
    if (!action)
        return false;
    action->run(*this);
    return true;
}

bool TfmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Only keys aimed at this window; dialogs it opens keep their own keys.
        if (widget && widget->window() == m_progress && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1) {
            Help();
            return true;
        }
        if (widget && widget->window() == this) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (event->type() == QEvent::ShortcutOverride) {
                // Keep the focused control's own shortcuts from taking our keys.
                return false;
            }
            if (HandleKey(key, widget))
                return true;
        }
    }
    // Keys for widgets of other windows, and keys HandleKey declined, continue through the base
    // class.
    return QMainWindow::eventFilter(watched, event);
}

bool TfmMain::event(QEvent *event)
{
    // m_commandLineTaken is set only inside TakeCommandLineFolder, so both timers may be queued.
    // The flag turns the later one into a no-op.
    if (event->type() == QEvent::WindowActivate && !m_commandLineTaken) {
        // After the activation has been handled, so a message box or a scan
        // opens over a shown window.
        QTimer::singleShot(0, this, &TfmMain::TakeCommandLineFolder);
    }
    if (event->type() == QEvent::Show && !m_commandLineTaken) {
        // A display without a window manager never activates the window; the
        // folder is taken a moment after the first show all the same.
        QTimer::singleShot(1500, this, &TfmMain::TakeCommandLineFolder);
    }
    return QMainWindow::event(event);
}

void TfmMain::closeEvent(QCloseEvent *event)
{
    // Closing is refused while busy, so the window is not destroyed under a running command or
    // scan.
    if (IsBusy()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace cq
