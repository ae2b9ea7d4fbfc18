#include "ui/TfmMain.h"

#include "core/SettingsStore.h"
#include "naming/StringUtils.h"
#include "platform/ProgramFolder.h"
#include "platform/UnreadableNames.h"
#include "scan/FolderWalk.h"
#include "ui/AlbumGrid.h"
#include "ui/AlbumTableModel.h"
#include "ui/DesktopEntry.h"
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
    return QStringLiteral("Cadenza: Quillon v1.0.8a [build 29.12.07]");
}

QString TfmMain::ApplicationTitle()
{
    return QStringLiteral("Cadenza: Quillon v 1.0a");
}

TfmMain::TfmMain(const MainWindowOptions &options, QWidget *parent)
    : QMainWindow(parent), options_(options), editors_(std::make_unique<CellEditorDialogs>(this))
{
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(WindowCaption());
    setMinimumSize(754, 520);

    progress_ = new TfmProgress(operations_, this);
    commands_ = BindWindowCommands(*editors_, this);
    settingsFolder_ = options_.settingsFolder.isEmpty() ? SettingsFolder()
                                                        : options_.settingsFolder;
    LoadSettings(settingsFolder_, settings_);

    model_ = new AlbumTableModel(table_, this);
    model_->setIcons({style()->standardIcon(QStyle::SP_DirIcon),
                      style()->standardIcon(QStyle::SP_MediaVolume),
                      style()->standardIcon(QStyle::SP_FileIcon),
                      style()->standardIcon(QStyle::SP_DialogDiscardButton)});
    model_->setToolTipColor(QApplication::palette().color(QPalette::ToolTipBase));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    topPanel_ = buildTopPanel();
    layout->addWidget(topPanel_);
    settingsPage_ = new SettingsPage(settings_, *progress_, central);
    settingsPage_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(settingsPage_);
    buttonRow_ = buildButtonRow();
    layout->addWidget(buttonRow_);
    grid_ = new AlbumGrid(model_, central);
    grid_->setBusyTest([this] { return isBusy(); });
    layout->addWidget(grid_, 1);
    setCentralWidget(central);

    for (int i = 0; i < 3; ++i) {
        statusPanels_[i] = new QLabel(statusBar());
        statusPanels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        statusPanels_[i]->setMinimumWidth(i == 2 ? 0 : 60);
        statusBar()->addWidget(statusPanels_[i], i == 2 ? 1 : 0);
    }

    widthTimer_ = new QTimer(this);
    widthTimer_->setSingleShot(true);
    widthTimer_->setInterval(40);
    connect(widthTimer_, &QTimer::timeout, this, [this] {
        grid_->updateViewMetrics();
        table_.ApplyColumnWidths();
    });

    connect(progress_, &TfmProgress::runningChanged, this,
            [this](bool open) { setPanelsEnabled(!open); });
    connect(settingsPage_, &SettingsPage::flatButtonsChanged, this, &TfmMain::applyFlatButtons);
    connect(settingsPage_, &SettingsPage::addExplorerEntry, this, &TfmMain::addExplorerEntry);
    connect(settingsPage_, &SettingsPage::removeExplorerEntry, this, &TfmMain::removeExplorerEntry);
    connect(grid_, &AlbumGrid::checkBoxClicked, this, &TfmMain::onCheckBoxClicked);
    connect(grid_, &AlbumGrid::cellDoubleClicked, this, &TfmMain::onDoubleClick);
    connect(grid_, &AlbumGrid::contextMenuWanted, this, &TfmMain::onContextMenu);
    connect(grid_, &AlbumGrid::headerRightClicked, this, [this](int column) {
        if (!isBusy())
            table_.SelectColumnByCaption(column);
    });
    connect(grid_, &AlbumGrid::topLeftClicked, this, [this] {
        if (!isBusy())
            table_.SelectAllCells();
    });
    connect(grid_, &AlbumGrid::captionClicked, this, &TfmMain::onCaptionClicked);
    connect(grid_, &AlbumGrid::currentRowChanged, this, &TfmMain::onCurrentRowChanged);
    connect(grid_, &AlbumGrid::resized, this, &TfmMain::scheduleColumnWidths);
    connect(grid_, &AlbumGrid::filesDropped, this, &TfmMain::dropPaths);
    connect(model_, &AlbumTableModel::structureReset, this, &TfmMain::refreshStatusBar);

    // The settings go into their controls; then the mode switch for the
    // pressed mode and the "Ренэймер" tab.
    settingsPage_->loadFromModel();
    edStartFolder_->setText(settings_.LastFolder);
    setStartFolderText(settings_.LastFolder);
    settingsPage_->setVisible(settings_.ShowSettings);
    buttonRow_->setVisible(settings_.ShowButtonPanel);
    applyFlatButtons(settings_.FlatButtons);
    setMode(TableMode::Renamer);
    settingsPage_->setCurrentIndex(settingsPage_->tabOf(ModeTab(TableMode::Renamer)));

    resize(std::max(minimumWidth(), 1000), std::max(minimumHeight(), 680));
    if (const QScreen *screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    qApp->installEventFilter(this);
}

TfmMain::~TfmMain()
{
    qApp->removeEventFilter(this);
    saveSettings();
    // The grid and its model read the table, which goes before the widgets.
    delete grid_;
    grid_ = nullptr;
    delete model_;
    model_ = nullptr;
    editors_.reset();
    const QString home = ProgramFolder();
    if (!home.isEmpty())
        QDir::setCurrent(home);
}

void TfmMain::saveSettings()
{
    if (settingsSaved_)
        return;
    settingsSaved_ = true;
    settings_.LastFolder = edStartFolder_->text();
    SaveSettings(settingsFolder_, settings_);
}

Frontend &TfmMain::frontend()
{
    return *progress_;
}

bool TfmMain::isBusy() const
{
    return operations_.busy() || operations_.running();
}

QString TfmMain::modeCaption() const
{
    return modePanel_->text();
}

// --- building ---

QWidget *TfmMain::buildTopPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("TopPanel"));
    auto *rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);

    auto *first = new QHBoxLayout;
    edStartFolder_ = new QLineEdit(panel);
    edStartFolder_->setObjectName(QStringLiteral("edStartFolder"));
    connect(edStartFolder_, &QLineEdit::textChanged, this, &TfmMain::setStartFolderText);
    modePanel_ = new QLabel(panel);
    modePanel_->setObjectName(QStringLiteral("ModePanel"));
    modePanel_->setStyleSheet(QStringLiteral("QLabel { color: green; font-weight: bold; }"));
    modePanel_->setMinimumWidth(
        modePanel_->fontMetrics().horizontalAdvance(QStringLiteral("Mode: Renamer")) + 24);
    first->addWidget(edStartFolder_, 1);
    AddActionButtons(*this, ActionPlace::FolderRow, panel, first);
    first->addSpacing(8);
    first->addWidget(modePanel_);
    first->addSpacing(8);
    AddActionButtons(*this, ActionPlace::WindowButtons, panel, first);
    rows->addLayout(first);

    auto *second = new QHBoxLayout;
    modeButtons_ = new QButtonGroup(this);
    modeButtons_->setExclusive(true);
    AddActionButtons(*this, ActionPlace::Tools, panel, second, modeButtons_);
    second->addStretch();
    rows->addLayout(second);
    return panel;
}

QWidget *TfmMain::buildButtonRow()
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("MicroPanel_1"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    AddActionButtons(*this, ActionPlace::ButtonRow, row, layout);
    layout->addStretch();
    return row;
}

// --- state shown ---

void TfmMain::setPanelsEnabled(bool enabled)
{
    topPanel_->setEnabled(enabled);
    buttonRow_->setEnabled(enabled);
    settingsPage_->setEnabled(enabled);
}

void TfmMain::applyFlatButtons(bool flat)
{
    for (QToolButton *button : findChildren<QToolButton *>()) {
        if (button->parentWidget() == topPanel_ || button->parentWidget() == buttonRow_)
            button->setAutoRaise(flat);
    }
}

void TfmMain::refreshStatusBar()
{
    for (int i = 0; i < 3; ++i)
        statusPanels_[i]->setText(table_.statusPanel(i));
}

QString TfmMain::statusPanelText(int index) const
{
    return index >= 0 && index < 3 ? statusPanels_[index]->text() : QString();
}

void TfmMain::scheduleColumnWidths()
{
    widthTimer_->start();
}

// --- commands ---

void TfmMain::setMode(TableMode mode)
{
    mode_ = mode;
    grid_->updateViewMetrics();
    table_.SetupColumns(mode);
    sortColumn_ = -1;
    if (settingsPage_->isVisibleTo(this))
        settingsPage_->setCurrentIndex(settingsPage_->tabOf(ModeTab(mode)));
    modePanel_->setText(QStringLiteral("Mode: ") + ModeName(mode));
    if (QAbstractButton *button = modeButtons_->button(int(mode)))
        button->setChecked(true);
    refreshStatusBar();
}

void TfmMain::pickMode(TableMode mode)
{
    if (!isBusy())
        setMode(mode);
    else
        modeButtons_->button(int(mode_))->setChecked(true);
}

void TfmMain::setStartFolderText(const QString &text)
{
    if (edStartFolder_->text() != text) {
        edStartFolder_->setText(text); // comes back through textChanged
        return;
    }
    startFolder_ = StartFolderFromText(text);
    if (!startFolder_.isEmpty() && QFileInfo(startFolder_).isDir())
        browserFolder_ = startFolder_;
    edStartFolder_->setToolTip(text);
}

void TfmMain::browse()
{
    if (isBusy())
        return;
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Выбери директорию с альбомами:"),
        browserFolder_.isEmpty() ? QDir::rootPath() : browserFolder_);
    if (!chosen.isEmpty())
        setStartFolderText(QDir::toNativeSeparators(chosen));
}

void TfmMain::runCommand(WindowCommand &command, int column, int row)
{
    if (isBusy() || !command)
        return;
    operations_.startRun();
    CommandContext context {table_, operations_, *progress_, settings_, startFolder_, column, row};
    context.scan = [this] { scanNow(); };
    context.showSettings = [this](const QString &tab, const QString &control) {
        settings_.ShowSettings = true;
        settingsPage_->setVisible(true);
        settingsPage_->setCurrentIndex(settingsPage_->tabOf(tab));
        if (QWidget *target = settingsPage_->findChild<QWidget *>(control))
            target->setFocus();
    };
    command(context);
    const QString home = ProgramFolder();
    if (!home.isEmpty())
        QDir::setCurrent(home);
    refreshStatusBar();
}

void TfmMain::runWindowCommand(WindowCommand WindowCommands::*command)
{
    runCommand(commands_.*command);
}

void TfmMain::scan()
{
    if (isBusy())
        return;
    operations_.startRun();
    scanNow();
}

void TfmMain::scanNow()
{
    if (startFolder_.isEmpty() || !QFileInfo(startFolder_).isDir()) {
        progress_->message(CaptionAttention(),
                           QStringLiteral("Не найдена или не задана стартовая директория!"),
                           MessageIcon::Warning);
        return;
    }
    WindowCommand &command = commands_.scanFor(mode_);
    if (!command)
        return;
    CommandContext context {table_, operations_, *progress_, settings_, startFolder_};
    command(context);
    const QString home = ProgramFolder();
    if (!home.isEmpty())
        QDir::setCurrent(home);
    refreshStatusBar();
    grid_->setFocus();
}

void TfmMain::execute()
{
    if (isBusy())
        return;
    const int top = grid_->firstVisibleTableRow();
    runCommand(commands_.executeFor(mode_));
    if (top >= 0)
        grid_->scrollToTableRow(top);
}

void TfmMain::toggleSettingsPanel()
{
    const bool show = !settingsPage_->isVisibleTo(this);
    settings_.ShowSettings = show;
    if (show)
        settingsPage_->setCurrentIndex(settingsPage_->tabOf(ModeTab(mode_)));
    settingsPage_->setVisible(show);
}

void TfmMain::toggleButtonRow()
{
    const bool show = !buttonRow_->isVisibleTo(this);
    settings_.ShowButtonPanel = show;
    buttonRow_->setVisible(show);
}

void TfmMain::showInfo()
{
    TfmInfo info(this);
    info.exec();
}

void TfmMain::help()
{
    OpenHelp(*progress_);
}

QString TfmMain::currentRowFolder() const
{
    const int row = grid_->currentTableRow();
    if (row < 1)
        return {};
    const QString path = table_.cell(PathColumn(mode_), row);
    if (path.isEmpty())
        return {};
    if (table_.IsAlbumRow(row))
        return FolderOf(path);
    if (mode_ == TableMode::Cleaner) // Path holds the file's folder already
        return FolderOf(path);
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

void TfmMain::openInFileManager()
{
    if (isBusy())
        return;
    OpenFolderInFileManager(currentRowFolder(), settings_.AltExplorer);
}

void TfmMain::openInTagEditor()
{
    if (isBusy())
        return;
    OpenInTagEditor(currentRowFolder(), settings_.TagEditor, *progress_);
}

void TfmMain::startTester()
{
    if (isBusy())
        return;
    StartTester(startFolder_, *progress_);
}

void TfmMain::addExplorerEntry()
{
    if (AddFolderEntry(ProgramPath())) {
        progress_->message(QStringLiteral("Сообщение!"),
                           QStringLiteral("Запись в реестр добавлена!"), MessageIcon::Information);
    } else {
        progress_->message(CaptionAttention(),
                           QStringLiteral("Не удалось записать файл [") + FolderEntryPath()
                               + QStringLiteral("]!"),
                           MessageIcon::Warning);
    }
}

void TfmMain::removeExplorerEntry()
{
    if (RemoveFolderEntry()) {
        progress_->message(QStringLiteral("Сообщение!"),
                           QStringLiteral("Запись из реестра удалена!"), MessageIcon::Information);
    } else {
        progress_->message(CaptionAttention(),
                           QStringLiteral("Не удалось удалить файл [") + FolderEntryPath()
                               + QStringLiteral("]!"),
                           MessageIcon::Warning);
    }
}

void TfmMain::copySelection()
{
    QApplication::clipboard()->setText(table_.CopySelection());
}

void TfmMain::editCurrentCell()
{
    onDoubleClick(grid_->currentColumn(), grid_->currentTableRow());
}

void TfmMain::dropPaths(const QStringList &nativePaths)
{
    if (isBusy() || nativePaths.isEmpty())
        return;
    const QFileInfo first(nativePaths.front());
    // A name with an extension is taken as a file, a folder named with a dot
    // among them: its folder becomes the start folder.
    const QString folder = ExtractExt(first.fileName()).isEmpty()
        ? nativePaths.front()
        : QDir::toNativeSeparators(first.absolutePath());
    setStartFolderText(folder);
}

void TfmMain::takeCommandLineFolder()
{
    if (commandLineTaken_)
        return;
    commandLineTaken_ = true;
    if (!options_.unreadableCommandLineFolder.isEmpty()) {
        progress_->message(CaptionAttention(),
                           UnreadableStartFolderText(options_.unreadableCommandLineFolder),
                           MessageIcon::Warning);
        return;
    }
    if (options_.commandLineFolder.isEmpty())
        return;
    setStartFolderText(options_.commandLineFolder);
    if (settings_.RunAutoScan)
        scan();
}

// --- table events ---

void TfmMain::onCheckBoxClicked(int row)
{
    if (!isBusy())
        table_.ClickCheckBox(row);
}

void TfmMain::onDoubleClick(int column, int row)
{
    if (isBusy())
        return;
    switch (table_.doubleClickAction(column, row)) {
    case DoubleClickAction::None: return;
    case DoubleClickAction::ToggleAlbum: table_.ToggleAlbum(row); return;
    case DoubleClickAction::EditName:
    case DoubleClickAction::EditTags: runCommand(commands_.editRow, column, row); return;
    case DoubleClickAction::OpenFolder:
        OpenFolderInFileManager(FolderOf(table_.cell(PathColumn(mode_), row)),
                                settings_.AltExplorer);
        return;
    }
}

void TfmMain::onContextMenu(int column, int row, const QPoint &globalPos)
{
    if (isBusy() || table_.isEmpty() || row < 1)
        return;
    // A right click on a cell outside the selection makes it the current cell.
    const CellRect s = table_.selection();
    if (column >= 0 && (row < s.top || row > s.bottom || column < s.left || column > s.right))
        grid_->setCurrentCell(column, row);
    QMenu menu(this);
    FillContextMenu(menu, *this);
    menu.exec(globalPos);
}

void TfmMain::onCaptionClicked(int column)
{
    if (isBusy() || !table_.isSortableByCaption())
        return;
    sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
    sortColumn_ = column;
    SortRowsByColumn(table_, column, sortAscending_);
}

void TfmMain::onCurrentRowChanged(int row)
{
    if (isBusy())
        return;
    table_.ShowRowInStatus(row);
    refreshStatusBar();
}

// --- keys and window events ---

bool TfmMain::handleKey(QKeyEvent *key, QWidget *target)
{
    if (key->key() == Qt::Key_Space && !(key->modifiers() & Qt::ControlModifier)) {
        if (!operations_.running())
            return false; // an ordinary blank for the focused control
        progress_->stop();
        return true;
    }
    // The key goes to the focused control: the event's receiver.
    const KeyFocus focus = target && (target == grid_ || grid_->isAncestorOf(target))
        ? KeyFocus::Table
        : IsTextInput(target) ? KeyFocus::TextBox
                              : KeyFocus::Other;
    const WindowAction *action = ActionForKey(key->key(), key->modifiers(), focus);
    if (isBusy()) {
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
        if (widget && widget->window() == progress_ && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1) {
            help();
            return true;
        }
        if (widget && widget->window() == this) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (event->type() == QEvent::ShortcutOverride) {
                // Keep the focused control's own shortcuts from taking our keys.
                return false;
            }
            if (handleKey(key, widget))
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TfmMain::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && !commandLineTaken_) {
        // After the activation has been handled, so a message box or a scan
        // opens over a shown window.
        QTimer::singleShot(0, this, &TfmMain::takeCommandLineFolder);
    }
    if (event->type() == QEvent::Show && !commandLineTaken_) {
        // A display without a window manager never activates the window; the
        // folder is taken a moment after the first show all the same.
        QTimer::singleShot(1500, this, &TfmMain::takeCommandLineFolder);
    }
    return QMainWindow::event(event);
}

void TfmMain::closeEvent(QCloseEvent *event)
{
    if (isBusy()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace cq
