#include "ui/TfmMain.h"

#include "ui/TfmFreeDBSearch.h"

#include "core/SettingsStore.h"
#include "naming/StringUtils.h"
#include "platform/DesktopServices.h"
#include "platform/ProgramFolder.h"
#include "platform/UnreadableNames.h"
#include "scan/FolderWalk.h"
#include "ui/AlbumGrid.h"
#include "ui/AlbumTableModel.h"
#include "ui/DesktopEntry.h"
#include "ui/GridSort.h"
#include "ui/SettingsPage.h"
#include "ui/TfmInfo.h"
#include "ui/TfmProgress.h"
#include "ui/TfmValueEditorCommands.h"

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
    case TableMode::Renamer:
        return QStringLiteral("Renamer");
    case TableMode::Tagger:
        return QStringLiteral("Tagger");
    case TableMode::Cleaner:
        return QStringLiteral("Cleaner");
    }
    return {};
}

// The settings tab a mode turns to.
QString ModeTab(TableMode mode)
{
    switch (mode) {
    case TableMode::Renamer:
        return QStringLiteral("Ренэймер");
    case TableMode::Tagger:
        return QStringLiteral("Tagger");
    case TableMode::Cleaner:
        return QStringLiteral("Чистка альбомов");
    }
    return {};
}

bool IsTextInput(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget);
}

QString TesterPath()
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("Tonvik.exe");
#else
    const QString name = QStringLiteral("Tonvik");
#endif
    return QDir::toNativeSeparators(ProgramFolder() + QStringLiteral("/Tools/tonvik/") + name);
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
    : QMainWindow(parent), options_(options), commands_(DefaultWindowCommands())
{
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(WindowCaption());
    setMinimumSize(754, 520);

    progress_ = new TfmProgress(operations_, this);
    editors_ = std::make_unique<CellEditorDialogs>(this);
    editors_->bind(commands_);
    // The FreeDB window is created on first use and kept with the commands.
    auto freeDbWindow = std::make_shared<std::unique_ptr<TfmFreeDBSearch>>();
    commands_.freeDb = [this, freeDbWindow](CommandContext &c) {
        TfmFreeDBSearch::Open(*freeDbWindow, c.table, c.settings, c.frontend, this);
    };
    settingsFolder_ =
        options_.settingsFolder.isEmpty() ? SettingsFolder() : options_.settingsFolder;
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
    connect(settingsPage_, &SettingsPage::removeExplorerEntry, this,
            &TfmMain::removeExplorerEntry);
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

QToolButton *TfmMain::toolButton(QWidget *parent, const QString &name, const QString &hint,
                                 const QString &text, int icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    if (icon >= 0)
        button->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    if (!text.isEmpty()) {
        button->setText(text);
        button->setToolButtonStyle(icon >= 0 ? Qt::ToolButtonTextBesideIcon
                                             : Qt::ToolButtonTextOnly);
    }
    return button;
}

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
    auto *btOpenDir = toolButton(panel, QStringLiteral("btOpenDir"),
                                 QStringLiteral("Выбрать директорию"), QString(),
                                 QStyle::SP_DirOpenIcon);
    connect(btOpenDir, &QToolButton::clicked, this, &TfmMain::browse);
    modePanel_ = new QLabel(panel);
    modePanel_->setObjectName(QStringLiteral("ModePanel"));
    modePanel_->setStyleSheet(QStringLiteral("QLabel { color: green; font-weight: bold; }"));
    modePanel_->setMinimumWidth(modePanel_->fontMetrics().horizontalAdvance(
                                    QStringLiteral("Mode: Renamer"))
                                + 24);
    first->addWidget(edStartFolder_, 1);
    first->addWidget(btOpenDir);
    first->addSpacing(8);
    first->addWidget(modePanel_);
    first->addSpacing(8);
    const auto right = [&](const QString &name, const QString &hint, int icon,
                           const std::function<void()> &action) {
        auto *button = toolButton(panel, name, hint, QString(), icon);
        connect(button, &QToolButton::clicked, this, action);
        first->addWidget(button);
    };
    right(QStringLiteral("btShowPanel"), QStringLiteral("Показать / спрятать панель кнопок"),
          QStyle::SP_TitleBarShadeButton, [this] { toggleButtonRow(); });
    right(QStringLiteral("btRenSettings"), QStringLiteral("Настройки"),
          QStyle::SP_FileDialogDetailedView, [this] { toggleSettingsPanel(); });
    right(QStringLiteral("btInfo"), QStringLiteral("Информация"),
          QStyle::SP_MessageBoxInformation, [this] { showInfo(); });
    right(QStringLiteral("btHelp"), QStringLiteral("Помощь"), QStyle::SP_DialogHelpButton,
          [this] { help(); });
    right(QStringLiteral("btClose"), QStringLiteral("Выход"), QStyle::SP_DialogCloseButton,
          [this] { close(); });
    rows->addLayout(first);

    auto *second = new QHBoxLayout;
    const auto tool = [&](const QString &name, const QString &hint, const QString &text, int icon,
                          const std::function<void()> &action) {
        auto *button = toolButton(panel, name, hint, text, icon);
        connect(button, &QToolButton::clicked, this, action);
        second->addWidget(button);
        return button;
    };
    tool(QStringLiteral("btCorrectCaseInCues"),
         QStringLiteral("Коррекция регистра содержимого всех \r\nCUE-файлов в стартовой директории"),
         QStringLiteral("Аа"), -1, [this] { runCommand(commands_.correctCueCase); });
    tool(QStringLiteral("btCorrectPathInCues"),
         QStringLiteral("Коррекция имени образа во всех \r\nCUE-файлах в стартовой директории."),
         QStringLiteral("CUE"), -1, [this] { runCommand(commands_.correctCueImages); });
    tool(QStringLiteral("btCorrectContent"),
         QStringLiteral("Упорядочить обложки и лирику во всех \r\nальбомах в стартовой директории"),
         QString(), QStyle::SP_FileDialogNewFolder,
         [this] { runCommand(commands_.arrangeContent); });
    tool(QStringLiteral("sbDBSearch"), QStringLiteral("Поиск на FreeDB"), QStringLiteral("FreeDB"),
         -1, [this] {
             if (mode_ != TableMode::Cleaner)
                 runCommand(commands_.freeDb);
         });
    second->addSpacing(12);
    modeButtons_ = new QButtonGroup(this);
    modeButtons_->setExclusive(true);
    const auto modeButton = [&](const QString &name, const QString &hint, TableMode mode) {
        QToolButton *button = tool(name, hint, ModeName(mode), -1, [this, mode] {
            if (!isBusy())
                setMode(mode);
            else
                modeButtons_->button(int(mode_))->setChecked(true);
        });
        button->setCheckable(true);
        modeButtons_->addButton(button, int(mode));
    };
    modeButton(QStringLiteral("sbRenameMode"), QStringLiteral("Режим переименования"),
               TableMode::Renamer);
    modeButton(QStringLiteral("sbTaggerMode"), QStringLiteral("Режим заполнения тэгов"),
               TableMode::Tagger);
    modeButton(QStringLiteral("sbCleanMode"), QStringLiteral("Режим чистки альбомов"),
               TableMode::Cleaner);
    second->addSpacing(12);
    tool(QStringLiteral("btScan"), QStringLiteral("Сканировать"), QStringLiteral("Сканировать"),
         QStyle::SP_BrowserReload, [this] { scan(); });
    tool(QStringLiteral("btAllRename"), QStringLiteral("Выполнить операцию"),
         QStringLiteral("Выполнить"), QStyle::SP_DialogApplyButton, [this] { execute(); });
    second->addSpacing(12);
    tool(QStringLiteral("btOpenInExplorer"), QStringLiteral("Открыть в проводнике"), QString(),
         QStyle::SP_DirLinkIcon, [this] { openInFileManager(); });
    tool(QStringLiteral("btOpenInTagEditior"), QStringLiteral("Открыть во внешнем редакторе тэгов"),
         QString(), QStyle::SP_FileDialogInfoView, [this] { openInTagEditor(); });
    tool(QStringLiteral("sbTonvik"), QStringLiteral("Тонвик"), QStringLiteral("Tonvik"),
         QStyle::SP_MediaPlay, [this] { startTester(); });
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
    struct Button
    {
        const char *name;
        const char *hint;
        const char *text;
        std::function<void()> action;
    };
    const Button buttons[] = {
        {"btCollapsAll", "Закрыть все альбомы", "[−]", [this] { table_.CollapseAll(); }},
        {"btExpandAll", "Раскрыть все альбомы", "[+]", [this] { table_.ExpandAll(); }},
        {"btChekAllAlbums", "Выбрать все папки", "✔ папки", [this] { table_.CheckAllAlbums(); }},
        {"btUncheckAllAlbums", "Снять выбор со всех папок", "✘ папки",
         [this] { table_.UncheckAllAlbums(); }},
        {"btCheckAllTracks", "Выбрать все треки", "✔ треки", [this] { table_.CheckAllTracks(); }},
        {"btUnCheckAllTracks", "Снять выбор со всех треков", "✘ треки",
         [this] { table_.UncheckAllTracks(); }},
        {"btCheckSel", "Выбрать выделенное", "✔ выдел.", [this] { table_.CheckSelection(); }},
        {"btUnCheckSel", "Снять выбор с выделенного", "✘ выдел.",
         [this] { table_.UncheckSelection(); }},
        {"btSelectAll", "Выделить всё", "Выделить всё", [this] { table_.SelectAllCells(); }},
        {"btCopySelection", "Копировать выделенное в буфер", "Копировать",
         [this] { copySelection(); }},
        {"btSetValue", "Редактировать новое имя", "Правка", [this] { editCurrentCell(); }},
        {"btFindReplace", "Найти и заменить", "Замена",
         [this] { runCommand(commands_.findReplace); }},
        {"btSetValueForSel", "Задать значение выделенным ячейкам", "Значение",
         [this] { runCommand(commands_.setValueForSelection); }},
    };
    for (const Button &b : buttons) {
        auto *button = toolButton(row, QString::fromUtf8(b.name), QString::fromUtf8(b.hint),
                                  QString::fromUtf8(b.text), -1);
        const std::function<void()> action = b.action;
        connect(button, &QToolButton::clicked, this, [this, action] {
            if (isBusy())
                return;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            action();
            QApplication::restoreOverrideCursor();
        });
        layout->addWidget(button);
    }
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
    CommandContext context{table_, operations_, *progress_, settings_, startFolder_, cueCount_,
                           column, row};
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
    CommandContext context{table_, operations_, *progress_, settings_, startFolder_, cueCount_};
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
    const QString path = QDir::toNativeSeparators(ProgramFolder() + QStringLiteral("/help.chm"));
    if (QFileInfo(path).isFile()) {
        OpenWithDesktop(path);
        return;
    }
    progress_->message(CaptionMessage(),
                       QStringLiteral("Файл справки [") + path + QStringLiteral("] не найден!"),
                       MessageIcon::Warning);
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

void TfmMain::openFolderInFileManager(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QString program = settings_.AltExplorer;
    if (!program.isEmpty() && QFileInfo(program).isFile()) {
        QStringList arguments;
        if (ToLower(QFileInfo(program).fileName()) == QStringLiteral("totalcmd.exe"))
            arguments << QStringLiteral("/O");
        arguments << folder;
        StartDetached(program, arguments);
        return;
    }
    OpenWithDesktop(folder);
}

void TfmMain::openInFileManager()
{
    if (isBusy())
        return;
    openFolderInFileManager(currentRowFolder());
}

void TfmMain::openInTagEditor()
{
    if (isBusy())
        return;
    const QString folder = currentRowFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        progress_->message(CaptionAttention(),
                           QStringLiteral("Не найден путь, который нужно открыть!"),
                           MessageIcon::Warning);
        return;
    }
    const QString program = settings_.TagEditor;
    if (program.isEmpty() || !QFileInfo(program).isFile()) {
        progress_->message(CaptionAttention(),
                           QStringLiteral("Не указан или не найден внешний редактор тэгов!"),
                           MessageIcon::Warning);
        return;
    }
    StartDetached(program, {folder});
}

void TfmMain::startTester()
{
    if (isBusy())
        return;
    const QString folder = startFolder_;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        progress_->message(CaptionAttention(), QStringLiteral("Не найдена стартовая директория!"),
                           MessageIcon::Warning);
        return;
    }
    const QString tester = TesterPath();
    if (!QFileInfo(tester).isFile()) {
        progress_->message(CaptionAttention(), QStringLiteral("Не найден Tonvik!"),
                           MessageIcon::Warning);
        return;
    }
    StartDetached(tester, {folder});
}

void TfmMain::addExplorerEntry()
{
    if (AddFolderEntry(ProgramPath())) {
        progress_->message(QStringLiteral("Сообщение!"), QStringLiteral("Запись в реестр добавлена!"),
                           MessageIcon::Information);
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
        progress_->message(QStringLiteral("Сообщение!"), QStringLiteral("Запись из реестра удалена!"),
                           MessageIcon::Information);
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
    case DoubleClickAction::None:
        return;
    case DoubleClickAction::ToggleAlbum:
        table_.ToggleAlbum(row);
        return;
    case DoubleClickAction::EditName:
    case DoubleClickAction::EditTags:
        runCommand(commands_.editRow, column, row);
        return;
    case DoubleClickAction::OpenFolder:
        openFolderInFileManager(FolderOf(table_.cell(PathColumn(mode_), row)));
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
    menu.addAction(QStringLiteral("Снять выбор с выделенного"), this,
                   [this] { table_.UncheckSelection(); });
    menu.addAction(QStringLiteral("Выбрать выделенное"), this, [this] { table_.CheckSelection(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Редактировать значение"), this, [this] { editCurrentCell(); });
    menu.addAction(QStringLiteral("Задать значение для выделенных ячеек"), this,
                   [this] { runCommand(commands_.setValueForSelection); });
    menu.addAction(QStringLiteral("Поиск - замена"), this,
                   [this] { runCommand(commands_.findReplace); });
    menu.addAction(QStringLiteral("Выделить всё"), this, [this] { table_.SelectAllCells(); });
    menu.addAction(QStringLiteral("Копировать в буфер"), this, [this] { copySelection(); });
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
    const int k = key->key();
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    if (k == Qt::Key_F1) {
        help();
        return true;
    }
    if (k == Qt::Key_Space && !ctrl) {
        if (!operations_.running())
            return false; // an ordinary blank for the focused control
        progress_->stop();
        return true;
    }
    if (isBusy())
        return true; // every other key waits for the operation's end
    // The key goes to the focused control: the event's receiver.
    QWidget *focus = target;
    const bool gridFocus = focus && (focus == grid_ || grid_->isAncestorOf(focus));
    const bool textFocus = IsTextInput(focus);
    if (!ctrl) {
        switch (k) {
        case Qt::Key_Escape:
            close();
            return true;
        case Qt::Key_F2:
            toggleSettingsPanel();
            return true;
        case Qt::Key_F3:
            table_.CheckSelection();
            return true;
        case Qt::Key_F4:
            table_.UncheckSelection();
            return true;
        case Qt::Key_F5:
            table_.CheckAllAlbums();
            return true;
        case Qt::Key_F6:
            table_.UncheckAllAlbums();
            return true;
        case Qt::Key_F7:
            table_.CheckAllTracks();
            return true;
        case Qt::Key_F8:
            table_.UncheckAllTracks();
            return true;
        default:
            return false;
        }
    }
    const bool keypad = key->modifiers() & Qt::KeypadModifier;
    switch (k) {
    case Qt::Key_B:
        if (mode_ != TableMode::Cleaner)
            runCommand(commands_.freeDb);
        return true;
    case Qt::Key_Q:
        close();
        return true;
    case Qt::Key_O:
        browse();
        return true;
    case Qt::Key_R:
        execute();
        return true;
    case Qt::Key_C:
        if (textFocus)
            return false; // the edit box copies its own text
        copySelection();
        return true;
    case Qt::Key_A:
        if (textFocus)
            return false;
        table_.SelectAllCells();
        return true;
    case Qt::Key_E:
    case Qt::Key_T:
        openInFileManager();
        return true;
    case Qt::Key_F:
        scan();
        return true;
    case Qt::Key_L:
        runCommand(commands_.findReplace);
        return true;
    case Qt::Key_V:
        if (!gridFocus)
            return false;
        editCurrentCell();
        return true;
    case Qt::Key_N:
        if (!gridFocus)
            return false;
        runCommand(commands_.setValueForSelection);
        return true;
    case Qt::Key_Plus:
        if (!keypad)
            return false;
        table_.ExpandAll();
        return true;
    case Qt::Key_Minus:
        if (!keypad)
            return false;
        table_.CollapseAll();
        return true;
    case Qt::Key_W:
        toggleButtonRow();
        return true;
    default:
        return false;
    }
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
