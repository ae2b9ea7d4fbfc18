// The main window driven by key and mouse events, offscreen.

#include "UiTestSupport.h"

#include "core/SettingsStore.h"
#include "ui/AlbumGrid.h"
#include "ui/AlbumTableModel.h"
#include "ui/DesktopEntry.h"
#include "ui/TfmFindReplace.h"
#include "ui/SettingsPage.h"
#include "ui/TfmFreeDBSearch.h"
#include "ui/TfmMain.h"
#include "ui/TfmProgress.h"
#include "ui/WindowActions.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace cq;
using cq::test::BoxWatcher;
using cq::test::FillAlbums;
using cq::test::SendKey;

namespace {

// Each test gets an empty settings folder and a work folder; m_scans and m_edits collect what the
// stubbed scan and edit commands were asked to do.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_settingsDir.isValid());
        ASSERT_TRUE(m_work.isValid());
    }

    // Builds, without showing it, a main window whose settings are read from and saved to the
    // temporary folder, with an optional folder given as if from the command line.
    std::unique_ptr<TfmMain> Open(const QString &commandLineFolder = QString())
    {
        MainWindowOptions options;
        options.settingsFolder = m_settingsDir.path();
        options.commandLineFolder = commandLineFolder;
        auto window = std::make_unique<TfmMain>(options);
        // Commands not under test record that they ran instead of telling the
        // user they are not ready.
        for (int m = 0; m < 3; ++m) {
            // Each of the three scan slots logs its index and start folder, e.g. "0:/tmp/x" for
            // the first slot; the scan tests compare against such entries.
            window->Commands().scan[m] = [this, m](CommandContext &c) {
                m_scans << QStringLiteral("%1:%2").arg(m).arg(c.startFolder);
            };
        }
        // Logs "column,row" of the cell the edit was asked for.
        window->Commands().editRow = [this](CommandContext &c) {
            m_edits << QStringLiteral("%1,%2").arg(c.column).arg(c.row);
        };
        return window;
    }

    // EXPECT rather than ASSERT, as gtest's ASSERT macros only work in functions returning void; a
    // missing child is reported and null is returned.
    template<typename T> static T *Child(TfmMain &w, const char *name)
    {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QTemporaryDir m_settingsDir;
    QTemporaryDir m_work;
    QStringList m_scans;
    QStringList m_edits;
};

TEST_F(MainWindowTest, StartsInRenamerWithTheProgramCaptions)
{
    auto w = Open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Cadenza: Quillon v1.0.8a [build 29.12.07]"));
    EXPECT_EQ(w->minimumSize(), QSize(754, 520));
    EXPECT_EQ(w->Mode(), TableMode::Renamer);
    EXPECT_EQ(w->ModeCaption(), QStringLiteral("Mode: Renamer"));
    // Renamer's mode button starts checked.
    EXPECT_TRUE(Child<QToolButton>(*w, "sbRenameMode")->isChecked());
    EXPECT_EQ(Child<QToolButton>(*w, "btScan")->toolTip(), QStringLiteral("Сканировать"));
    EXPECT_EQ(
        Child<QToolButton>(*w, "btCorrectPathInCues")->toolTip(),
        QStringLiteral("Коррекция имени образа во всех \r\nCUE-файлах в стартовой директории."));
    // The eight tabs in order.
    const QStringList tabs {
        QStringLiteral("Сканирование"),     QStringLiteral("Ренэймер"),
        QStringLiteral("Обработка текста"), QStringLiteral("Tagger"),
        QStringLiteral("Чистка альбомов"),  QStringLiteral("Обработка CUE-файлов"),
        QStringLiteral("Обложки / Лирика"), QStringLiteral("Разное...")};
    // Collects the tab captions in order.
    QStringList shown;
    for (int i = 0; i < w->SettingsPanel()->count(); ++i)
        shown << w->SettingsPanel()->tabText(i);
    EXPECT_EQ(shown, tabs);
    EXPECT_EQ(w->SettingsPanel()->tabText(w->SettingsPanel()->currentIndex()),
              QStringLiteral("Ренэймер"));
    // Defaults: both panels hidden.
    EXPECT_FALSE(w->SettingsPanel()->isVisibleTo(w.get()));
    // isVisibleTo tells whether the panel would show once the unshown window is shown; isVisible
    // would be false for every child here.
    EXPECT_FALSE(Child<QWidget>(*w, "MicroPanel_1")->isVisibleTo(w.get()));
}

TEST_F(MainWindowTest, ModeSwitchClearsTheTableAndSetsTheCaption)
{
    auto w = Open();
    // Two albums, so the mode switch has rows to clear.
    FillAlbums(w->Table(), {2, 3}, true);
    ASSERT_FALSE(w->Table().IsEmpty());
    // Shown, then hidden and shown again by the toggle, which brings the panel up at the current
    // mode's tab; each switch below must move it to the new mode's tab.
    w->SettingsPanel()->show();
    w->ToggleSettingsPanel(); // hidden
    w->ToggleSettingsPanel(); // shown again, at the tab of the mode

    struct Case
    {
        const char *button;
        TableMode mode;
        const char *caption;
        const char *tab;
        int columns;
    };
    // Column counts per mode: Tagger 12, Cleaner 9, Renamer 13.
    const Case cases[] = {
        {"sbTaggerMode", TableMode::Tagger, "Mode: Tagger", "Tagger", 12},
        {"sbCleanMode", TableMode::Cleaner, "Mode: Cleaner", "Чистка альбомов", 9},
        {"sbRenameMode", TableMode::Renamer, "Mode: Renamer", "Ренэймер", 13},
    };
    for (const Case &c : cases) {
        // Refilled before every switch, so each switch is seen to clear the table.
        FillAlbums(w->Table(), {1, 1}, true);
        Child<QToolButton>(*w, c.button)->click();
        EXPECT_EQ(w->Mode(), c.mode) << c.button;
        EXPECT_EQ(w->ModeCaption(), QString::fromLatin1(c.caption));
        EXPECT_TRUE(w->Table().IsEmpty()) << c.button;
        // The cleared table keeps two rows, of which the grid's model shows one, and the status
        // counter reads "0".
        EXPECT_EQ(w->Table().RowCount(), 2);
        EXPECT_EQ(w->Grid()->model()->columnCount(), c.columns);
        EXPECT_EQ(w->Grid()->model()->rowCount(), 1);
        EXPECT_EQ(w->SettingsPanel()->tabText(w->SettingsPanel()->currentIndex()),
                  QString::fromUtf8(c.tab));
        EXPECT_EQ(w->StatusPanelText(0), QStringLiteral("0"));
    }
    // Only Renamer hides the Mask column.
    EXPECT_TRUE(w->Grid()->isColumnHidden(RenamerCol::Mask));
}

TEST_F(MainWindowTest, ScanChecksTheStartFolderFirst)
{
    auto w = Open();
    BoxWatcher boxes;
    // Three unusable start folders: empty, a path that does not exist, and a file, created next,
    // that exists but is no folder.
    const QStringList missing {QString(), m_work.filePath(QStringLiteral("gone")),
                               m_work.filePath(QStringLiteral("file.txt"))};
    QFile file(m_work.filePath(QStringLiteral("file.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString &folder : missing) {
        w->SetStartFolderText(folder);
        // Ctrl+F in the table starts a scan; each attempt must stop at the folder check with the
        // same warning.
        SendKey(w->Grid(), Qt::Key_F, Qt::ControlModifier);
    }
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    for (const auto &box : boxes.Boxes()) {
        EXPECT_EQ(box.caption, QStringLiteral("Внимание!"));
        EXPECT_EQ(box.text, QStringLiteral("Не найдена или не задана стартовая директория!"));
        EXPECT_EQ(box.icon, QMessageBox::Warning);
    }
    // No scan command was reached.
    EXPECT_TRUE(m_scans.isEmpty());

    // A folder with a trailing separator and blanks is the folder itself.
    w->SetStartFolderText(QStringLiteral("  ") + m_work.path() + QStringLiteral("/ "));
    // The button runs the same check; the blanks and the trailing separator are dropped and the
    // first slot logs the path in native separators.
    Child<QToolButton>(*w, "btScan")->click();
    EXPECT_EQ(m_scans,
              QStringList {QStringLiteral("0:") + QDir::toNativeSeparators(m_work.path())});
}

// A command is busy from its start to its end, also in steps that let events
// run after its operations ended (the checks after a scan): keys, buttons and
// the close box that would start or end something else wait for its end.
TEST_F(MainWindowTest, ACommandStaysBusyUntilItEnds)
{
    auto w = Open();
    w->SetStartFolderText(m_work.path());
    w->show();
    w->Grid()->setFocus();
    // Set inside the command to whether the window counted as busy while it ran.
    bool busyInside = false;
    w->Commands().findReplace = [&](CommandContext &) {
        busyInside = w->IsBusy();
        // Three tries to start something else while the command runs: the scan key, the scan
        // button and Ctrl+R; none of them may run.
        SendKey(w->Grid(), Qt::Key_F, Qt::ControlModifier);
        Child<QToolButton>(*w, "btScan")->click();
        SendKey(w->Grid(), Qt::Key_R, Qt::ControlModifier);
    };
    // Runs findReplace the way the window runs its commands, with the busy state around it.
    w->RunWindowCommand(&WindowCommands::findReplace);
    EXPECT_TRUE(busyInside);
    EXPECT_TRUE(m_scans.isEmpty());
    // Once the command has ended the scan key works, and only this one scan is logged, so none of
    // the earlier tries was held back and run later.
    SendKey(w->Grid(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(m_scans.size(), 1);
    w->hide();
}

// Ctrl+B and the FreeDB button open the FreeDB window in Renamer and Tagger
// (which first asks for a scanned album) and do nothing in Cleaner.
TEST_F(MainWindowTest, FreeDbKeyAndButtonOpenTheSearchOutsideTheCleaner)
{
    auto w = Open();
    w->SetStartFolderText(m_work.path());
    BoxWatcher boxes;
    // Each mode is tried with Ctrl+B and with the button; with an empty table both warn in Renamer
    // and Tagger, giving two boxes, while Cleaner shows none.
    const struct
    {
        const char *modeButton;
        std::size_t messages;
    } cases[] = {{"sbRenameMode", 2}, {"sbTaggerMode", 2}, {"sbCleanMode", 0}};
    for (const auto &c : cases) {
        Child<QToolButton>(*w, c.modeButton)->click();
        // Counted per mode as the difference from the boxes seen so far.
        const std::size_t before = boxes.Boxes().size();
        SendKey(w->Grid(), Qt::Key_B, Qt::ControlModifier);
        Child<QToolButton>(*w, "sbDBSearch")->click();
        EXPECT_EQ(boxes.Boxes().size() - before, c.messages) << c.modeButton;
    }
    for (const auto &box : boxes.Boxes()) {
        // The box shows one break per "\r\n".
        EXPECT_EQ(box.text,
                  FreeDBNeedsAlbumText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        EXPECT_EQ(box.icon, QMessageBox::Warning);
    }
}

// A table command reached by its button, its key and its context menu entry
// runs the same command on the same cell.
TEST_F(MainWindowTest, ButtonKeyAndMenuEntryRunTheSameCommand)
{
    auto w = Open();
    FillAlbums(w->Table(), {2}, true);
    QStringList ran;
    // Makes a command that logs its name and the grid's current row, e.g. "find@2".
    const auto record = [&ran, &w](const char *name) {
        return [&ran, &w, name](CommandContext &) {
            ran << QStringLiteral("%1@%2")
                       .arg(QLatin1String(name))
                       .arg(w->Grid()->CurrentTableRow());
        };
    };
    w->Commands().findReplace = record("find");
    w->Commands().setValueForSelection = record("value");
    w->Commands().editRow = record("edit");
    w->Commands().undoLast = record("undo");
    // Shows the button row that holds the buttons clicked below.
    w->ToggleButtonRow();
    w->show();
    w->Grid()->setFocus();
    // All three routes act on the NewName cell of row 2.
    w->Grid()->SetCurrentCell(RenamerCol::NewName, 2);

    // Per command: its button, its Ctrl key, its context menu entry and its logged name.
    const struct
    {
        const char *button;
        int key;
        const char *menuEntry;
        const char *command;
    } cases[] = {
        {"btFindReplace", Qt::Key_L, "Поиск - замена", "find"},
        {"btSetValueForSel", Qt::Key_N, "Задать значение для выделенных ячеек", "value"},
        {"btSetValue", Qt::Key_V, "Редактировать значение", "edit"},
        {"btUndoLast", Qt::Key_Z, "Отменить последнюю операцию", "undo"},
    };
    QStringList menuEntries;
    for (const auto &c : cases) {
        ran.clear();
        Child<QToolButton>(*w, c.button)->click();
        SendKey(w->Grid(), c.key, Qt::ControlModifier);
        // Queued before the signal that opens the menu, so it runs while the menu is the active
        // popup: it lists every entry, a separator as "-", triggers the entry of this case and
        // closes the menu.
        QTimer::singleShot(0, [&menuEntries, &c] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            menuEntries.clear();
            for (QAction *action : menu->actions()) {
                menuEntries << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (action->text() == QString::fromUtf8(c.menuEntry))
                    action->trigger();
            }
            menu->close();
        });
        // Asks for the context menu on the same cell as the key and the button.
        emit w->Grid()->ContextMenuWanted(RenamerCol::NewName, 2, w->mapToGlobal(QPoint(50, 50)));
        const QString once = QStringLiteral("%1@2").arg(QLatin1String(c.command));
        // Button, key and menu entry each ran the command once on row 2.
        EXPECT_EQ(ran, (QStringList {once, once, once})) << c.button;
    }
    // The menu is the same in every case; these are its entries as the last case saw them.
    const QStringList menuOrder {QStringLiteral("Снять выбор с выделенного"),
                                 QStringLiteral("Выбрать выделенное"),
                                 QStringLiteral("-"),
                                 QStringLiteral("Редактировать значение"),
                                 QStringLiteral("Задать значение для выделенных ячеек"),
                                 QStringLiteral("Поиск - замена"),
                                 QStringLiteral("Выделить всё"),
                                 QStringLiteral("Копировать в буфер"),
                                 QStringLiteral("-"),
                                 QStringLiteral("Отменить последнюю операцию"),
                                 QStringLiteral("Вернуть отменённую операцию")};
    EXPECT_EQ(menuEntries, menuOrder);
    w->hide();
}

TEST_F(MainWindowTest, DroppedPathDecidesTheStartFolder)
{
    auto w = Open();
    // Three drops: a plain folder, a folder whose name has a dot, and a file path inside "Album",
    // which is never created.
    const QString plain = m_work.filePath(QStringLiteral("Artist - Album"));
    const QString dotted = m_work.filePath(QStringLiteral("Artist - Vol.2"));
    const QString file = m_work.filePath(QStringLiteral("Album/01.flac"));
    ASSERT_TRUE(QDir().mkpath(plain));
    ASSERT_TRUE(QDir().mkpath(dotted));
    const struct
    {
        QString dropped;
        QString expected;
    } cases[] = {
        {plain, plain},
        // A folder name with a dot is taken for a file: its parent is used.
        {dotted, m_work.path()},
        {file, m_work.filePath(QStringLiteral("Album"))},
    };
    for (const auto &c : cases) {
        // Two paths are dropped each time; the first alone decides, whatever the second is.
        w->DropPaths({QDir::toNativeSeparators(c.dropped), QDir::toNativeSeparators(plain)});
        EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("edStartFolder"))->text(),
                  QDir::toNativeSeparators(c.expected));
        // The edit box and StartFolder both give the chosen folder in native separators.
        EXPECT_EQ(w->StartFolder(), QDir::toNativeSeparators(c.expected));
    }
}

TEST_F(MainWindowTest, CommandLineFolderScansOnlyWithRunAutoScan)
{
    for (const bool autoScan : {false, true}) {
        m_scans.clear();
        {
            SettingsModel model;
            model.RunAutoScan = autoScan;
            // Written before the window opens, so it starts with this RunAutoScan.
            ASSERT_TRUE(SaveSettings(m_settingsDir.path(), model));
        }
        auto w = Open(QDir::toNativeSeparators(m_work.path()));
        // Activated twice: the command-line folder is taken and, with RunAutoScan, scanned only on
        // the first activation.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(w.get(), &activate);
        QApplication::processEvents();
        QApplication::sendEvent(w.get(), &activate); // once per run
        QApplication::processEvents();
        // The folder reaches the edit box in both runs; only the scan depends on the setting.
        EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("edStartFolder"))->text(),
                  QDir::toNativeSeparators(m_work.path()));
        EXPECT_EQ(m_scans.size(), autoScan ? 1 : 0) << autoScan;
    }
}

// A command-line folder whose bytes are not UTF-8 is named as such, once,
// and neither becomes the start folder nor starts a scan.
TEST_F(MainWindowTest, CommandLineFolderThatIsNotUtf8IsNamedAsSuch)
{
    {
        SettingsModel model;
        model.RunAutoScan = true;
        ASSERT_TRUE(SaveSettings(m_settingsDir.path(), model));
    }
    MainWindowOptions options;
    options.settingsFolder = m_settingsDir.path();
    // Raw path bytes that are not valid UTF-8; their decoded form is given as well, as a caller
    // would pass both.
    options.unreadableCommandLineFolder = QByteArray("/music/\xCC\xF3\xE7");
    options.commandLineFolder = QFile::decodeName(options.unreadableCommandLineFolder);
    TfmMain w(options);
    // Only the first scan slot is stubbed, as this window is not built through Open.
    w.Commands().scan[0] = [this](CommandContext &c) { m_scans << c.startFolder; };
    BoxWatcher boxes;
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
    QApplication::processEvents();
    QApplication::sendEvent(&w, &activate);
    QApplication::processEvents();
    // Two activations, one warning.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Внимание!"));
    // The message writes the bytes that are not UTF-8 as \x escapes inside the quoted path.
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("Имя стартовой директории не в кодировке UTF-8, программа не может "
                             "с ней работать: \"/music/\\xCC\\xF3\\xE7\""));
    EXPECT_EQ(boxes.Boxes()[0].icon, QMessageBox::Warning);
    // The unreadable folder is neither put into the edit box nor scanned.
    EXPECT_TRUE(w.findChild<QLineEdit *>(QStringLiteral("edStartFolder"))->text().isEmpty());
    EXPECT_TRUE(m_scans.isEmpty());
}

// A settings file that is there but cannot be read (a folder in the place of
// the replacement list) is named once when the window first shows, and no
// file is saved over when it closes: the defaults it ran on are not the
// user's settings.
TEST_F(MainWindowTest, UnreadableSettingsAreNamedAndNotSavedOver)
{
    const QString ini = m_settingsDir.filePath(QStringLiteral("Settings.ini"));
    const QString rules = QDir::toNativeSeparators(
        m_settingsDir.filePath(QStringLiteral("ReplaceStr.txt")));
    // A settings file that reads fine on its own.
    const QByteArray iniBytes = "[Controls]\r\nLettCase=3\r\n";
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(iniBytes);
    }
    // A folder where the replacement list file would be, which makes loading fail.
    ASSERT_TRUE(QDir().mkpath(rules));
    {
        // The window lives only in this block; leaving it destroys the window, the point at which
        // settings would be saved.
        auto w = Open();
        BoxWatcher boxes;
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(w.get(), &activate);
        QApplication::processEvents();
        QApplication::sendEvent(w.get(), &activate);
        QApplication::processEvents();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Внимание!"));
        EXPECT_EQ(boxes.Boxes()[0].icon, QMessageBox::Warning);
        // The message starts with the general sentence and names the offending path.
        EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(
            QStringLiteral("Файл настроек не удалось прочитать.")));
        EXPECT_TRUE(boxes.Boxes()[0].text.contains("\"" + rules + "\": it is a folder"))
            << boxes.Boxes()[0].text.toStdString();
    }
    // After the window is gone the settings file holds exactly its old bytes and the folder is
    // still there.
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), iniBytes);
    EXPECT_TRUE(QFileInfo(rules).isDir());
}

TEST_F(MainWindowTest, CtrlVEditsOnlyFromTheTable)
{
    auto w = Open();
    FillAlbums(w->Table(), {2}, true);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    auto *box = w->findChild<QLineEdit *>(QStringLiteral("edStartFolder"));
    box->clear();
    w->show();
    box->setFocus();
    // Ctrl+V in the start folder box belongs to the box; the edit command does not run.
    SendKey(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(m_edits.isEmpty());

    w->Grid()->setFocus();
    w->Grid()->SetCurrentCell(RenamerCol::NewName, 2);
    SendKey(w->Grid(), Qt::Key_V, Qt::ControlModifier);
    // From the table it edits the current cell, logged as "column,2".
    EXPECT_EQ(m_edits, QStringList {QStringLiteral("%1,2").arg(RenamerCol::NewName)});
    w->hide();
}

TEST_F(MainWindowTest, BusyWindowIgnoresKeysButHelpAndStop)
{
    auto w = Open();
    // Albums with unchecked boxes, so a check made by F5 would be visible.
    FillAlbums(w->Table(), {2, 2}, false);
    auto *row = w->findChild<QWidget *>(QStringLiteral("MicroPanel_1"));
    BoxWatcher boxes;
    bool closed = false;
    w->Commands().scan[0] = [&](CommandContext &c) {
        // The frame keeps an operation running while it exists; every check in this command runs
        // inside it.
        OperationFrame frame(c.operations, c.frontend, QStringLiteral("Сканирование альбомов..."));
        EXPECT_TRUE(w->ProgressWindow()->isVisible());
        EXPECT_FALSE(w->findChild<QWidget *>(QStringLiteral("TopPanel"))->isEnabled());
        EXPECT_FALSE(row->isEnabled());
        EXPECT_FALSE(w->SettingsPanel()->isEnabled());
        // Keys that would show the button row, check all albums and start a second scan; all of
        // them are ignored while busy.
        SendKey(w->Grid(), Qt::Key_W, Qt::ControlModifier); // button row
        SendKey(w->Grid(), Qt::Key_F5);                     // check all albums
        SendKey(w->Grid(), Qt::Key_F, Qt::ControlModifier); // a second scan
        EXPECT_FALSE(row->isVisibleTo(w.get()));
        EXPECT_FALSE(w->Table().IsChecked(1));
        // Closing is refused while busy; the result is checked after the scan.
        closed = w->close();
        // F1 still answers; its message is checked after the scan.
        SendKey(w->Grid(), Qt::Key_F1); // help answers even now
        EXPECT_FALSE(frame.StopRequested());
        // Space, sent with its text, requests a stop; the progress window then hides and the
        // button row is enabled again.
        SendKey(w->Grid(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        EXPECT_TRUE(frame.StopRequested());
        EXPECT_FALSE(w->ProgressWindow()->isVisible());
        EXPECT_TRUE(row->isEnabled());
        m_scans << QStringLiteral("ran");
    };
    w->SetStartFolderText(m_work.path());
    // Runs scan[0] and returns after it ends.
    w->Scan();
    EXPECT_EQ(m_scans, QStringList {QStringLiteral("ran")});
    EXPECT_FALSE(closed);
    // The only box is the help message from F1.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(QStringLiteral("Файл справки [")));
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Сообщение"));
    // Afterwards the keys work again.
    SendKey(w->Grid(), Qt::Key_F5);
    // F5 now checks the first album.
    EXPECT_TRUE(w->Table().IsChecked(1));
    SendKey(w->Grid(), Qt::Key_W, Qt::ControlModifier);
    // Ctrl+W now shows the button row.
    EXPECT_TRUE(row->isVisibleTo(w.get()));
}

TEST_F(MainWindowTest, CopySelectionQuotesACellWithALineBreak)
{
    auto w = Open();
    FillAlbums(w->Table(), {1}, true);
    AlbumTable &t = w->Table();
    t.SetCell(RenamerCol::NewName, 1, QStringLiteral("two\r\nlines"));
    t.SetCell(RenamerCol::NewName, 2, QStringLiteral("plain"));
    // Columns CurrentName to NewName, rows 1 and 2.
    t.SetSelection(CellRect {RenamerCol::CurrentName, 1, RenamerCol::NewName, 2});
    w->Grid()->setFocus();
    SendKey(w->Grid(), Qt::Key_C, Qt::ControlModifier);
    // Cells are joined by tabs and each row ends in CRLF; the cell holding CRLF is quoted, the
    // plain one is not. Row 1 gives "A0", an empty middle cell and the quoted text.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("A0\t\t\"two\r\nlines\"\r\n0\t\tplain\r\n"));
}

TEST_F(MainWindowTest, SettingsSurviveACloseAndAStart)
{
    {
        auto w = Open();
        // Each change below must reach the settings file when the window closes: RunAutoScan, the
        // second prefix box, letter case index 3, a comment, a new mask, the start folder and the
        // button row.
        w->findChild<QCheckBox *>(QStringLiteral("chbRunAutoScan"))->click();
        w->findChild<QCheckBox *>(QStringLiteral("chbAddPrefix2"))->click();
        w->findChild<QComboBox *>(QStringLiteral("cbLettCase"))->setCurrentIndex(3);
        w->findChild<QLineEdit *>(QStringLiteral("edCommentText"))->setText(QStringLiteral("Мой"));
        auto *masks = w->findChild<QComboBox *>(QStringLiteral("cbGenMasks"));
        masks->setEditText(QStringLiteral("%B - %A (%Y)"));
        w->findChild<QPushButton *>(QStringLiteral("btAdd_cbGenMasks"))->click();
        w->SetStartFolderText(m_work.path());
        w->ToggleButtonRow();
        // Checking the second prefix box also checks the first, and both are saved.
        EXPECT_TRUE(w->findChild<QCheckBox *>(QStringLiteral("chbAddPrefix"))->isChecked());
        // A close that is accepted returns true; the settings are written then.
        EXPECT_TRUE(w->close());
    }
    auto w = Open();
    EXPECT_TRUE(w->Settings().RunAutoScan);
    EXPECT_TRUE(w->findChild<QCheckBox *>(QStringLiteral("chbRunAutoScan"))->isChecked());
    EXPECT_TRUE(w->findChild<QCheckBox *>(QStringLiteral("chbAddPrefix"))->isChecked());
    EXPECT_TRUE(w->findChild<QCheckBox *>(QStringLiteral("chbAddPrefix2"))->isChecked());
    EXPECT_EQ(w->findChild<QComboBox *>(QStringLiteral("cbLettCase"))->currentIndex(), 3);
    EXPECT_EQ(w->Settings().CommentText, QStringLiteral("Мой"));
    auto *masks = w->findChild<QComboBox *>(QStringLiteral("cbGenMasks"));
    EXPECT_EQ(masks->currentText(), QStringLiteral("%B - %A (%Y)"));
    // Two masks plus the one added, the same two that remain in the list-button case after two
    // refused additions.
    EXPECT_EQ(masks->count(), 3);
    // The folder comes back as typed, and the button row as it was left.
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("edStartFolder"))->text(), m_work.path());
    EXPECT_TRUE(w->findChild<QWidget *>(QStringLiteral("MicroPanel_1"))->isVisibleTo(w.get()));
}

TEST_F(MainWindowTest, ListButtonsShowTheirMessagesAndKeepTheLastTemplate)
{
    auto w = Open();
    BoxWatcher boxes;
    auto *masks = w->findChild<QComboBox *>(QStringLiteral("cbGenMasks"));
    auto *add = w->findChild<QPushButton *>(QStringLiteral("btAdd_cbGenMasks"));
    masks->setEditText(QStringLiteral("%b - %y - %a"));
    // Refused because it matches an existing mask when case is ignored.
    add->click(); // case-blind duplicate
    masks->setEditText(QStringLiteral("%B:%A"));
    // Refused for the colon; the edit text keeps the mask with the colon removed, "%B%A".
    add->click(); // forbidden character
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Такой шаблон уже был добавлен!"));
    EXPECT_EQ(boxes.Boxes()[1].text, QStringLiteral("Символы / : * ? \" < > | запрещены!"));
    EXPECT_EQ(masks->currentText(), QStringLiteral("%B%A"));
    // Neither refused mask joined the list of two.
    EXPECT_EQ(w->Settings().GenMasks.items.size(), 2);

    auto *del = w->findChild<QPushButton *>(QStringLiteral("btDel_cbGenMasks"));
    del->click();
    // The second delete is refused, as one mask must remain.
    del->click(); // the last mask stays
    EXPECT_EQ(w->Settings().GenMasks.items.size(), 1);

    // The Cleaner's clear button asks first.
    boxes.Answer(false);
    boxes.Answer(true);
    auto *clear = w->findChild<QPushButton *>(QStringLiteral("btClear_lbFindExcudeExts"));
    // The first clear gets the false answer and keeps the list; the second gets true and empties
    // it.
    clear->click();
    EXPECT_FALSE(w->Settings().FindExcudeExts.items.isEmpty());
    clear->click();
    EXPECT_TRUE(w->Settings().FindExcudeExts.items.isEmpty());
    // The question's caption and text are those of the last box.
    EXPECT_EQ(boxes.Boxes().back().caption, QStringLiteral("Запрос"));
    EXPECT_EQ(boxes.Boxes().back().text, QStringLiteral("ВНИМАНИЕ!\nОчистить список?"));
}

TEST_F(MainWindowTest, OutsideProgramsReportWhatIsMissing)
{
    auto w = Open();
    BoxWatcher boxes;
    w->SetStartFolderText(m_work.filePath(QStringLiteral("gone")));
    // The tool button needs the start folder, which does not exist.
    Child<QToolButton>(*w, "sbTonvik")->click();
    // With no current row there is nothing to open.
    w->OpenInTagEditor(); // no current row
    FillAlbums(w->Table(), {1}, true, m_work.path());
    // Creates the album's folder under the work folder, so only the missing tag editor is left to
    // report.
    ASSERT_TRUE(QDir(m_work.path()).mkpath(QStringLiteral("A0")));
    w->Grid()->SetCurrentCell(RenamerCol::NewName, 1);
    w->OpenInTagEditor(); // the folder is there, the editor is not
    // Three boxes, one per attempt in order, each a warning.
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Не найдена стартовая директория!"));
    EXPECT_EQ(boxes.Boxes()[1].text, QStringLiteral("Не найден путь, который нужно открыть!"));
    EXPECT_EQ(boxes.Boxes()[2].text,
              QStringLiteral("Не указан или не найден внешний редактор тэгов!"));
    for (const auto &box : boxes.Boxes())
        EXPECT_EQ(box.icon, QMessageBox::Warning);
}

} // namespace

namespace {

TEST_F(MainWindowTest, DesktopEntryIsAddedAndRemoved)
{
    // Kept for restoring afterwards; a null value means the variable was unset.
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // The entry is written under XDG_DATA_HOME, here the work folder, in its applications
    // subfolder; the user's associations go under XDG_CONFIG_HOME.
    qputenv("XDG_DATA_HOME", m_work.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_work.filePath(QStringLiteral("config")).toUtf8());
    auto w = Open();
    BoxWatcher boxes;
    w->findChild<QPushButton *>(QStringLiteral("btAddToExplorer"))->click();
    QFile entry(m_work.filePath(QStringLiteral("applications/cq_quillon-open-folder.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    entry.close();
    EXPECT_TRUE(text.contains(QStringLiteral("Name=Open with CQ_Quillon\n")));
    // Offered for folders through the user's associations, never declared
    // here: a declared type would make it the folder handler.
    EXPECT_FALSE(text.contains(QStringLiteral("MimeType=")));
    // Exec runs this program, quoted, with %f for the one folder opened.
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"") + QCoreApplication::applicationFilePath()
                              + QStringLiteral("\" %f\n")))
        << text.toStdString();
    w->findChild<QPushButton *>(QStringLiteral("btRemoveFromExplorer"))->click();
    // Removing deletes the entry file.
    EXPECT_FALSE(entry.exists());
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Сообщение!"));
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Запись в реестр добавлена!"));
    EXPECT_EQ(boxes.Boxes()[1].text, QStringLiteral("Запись из реестра удалена!"));
    EXPECT_EQ(boxes.Boxes()[1].icon, QMessageBox::Information);
    // Restores each variable, unsetting it where it was unset before.
    if (oldHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldHome);
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}

// Traced: $x becomes \\$x, the double quote becomes \\" and % becomes %%, while the blank needs no
// escape inside the quotes.
TEST(DesktopEntryText, QuotesAProgramPathForTheExecKey)
{
    // Inside the quotes the Exec key escapes " ` $ \ with a backslash and
    // doubles %; the key file escapes each backslash once more.
    EXPECT_TRUE(FolderEntryText(QStringLiteral("/opt/a b/$x\"%.bin"))
                    .contains(QStringLiteral("Exec=\"/opt/a b/\\\\$x\\\\\"%%.bin\" %f\n")));
}

// Esc is no stop: neither in the progress window nor in the main window does
// it end the operation, and the window stays open after it.
TEST_F(MainWindowTest, EscWhileBusyLeavesTheOperationRunningAndTheWindowOpen)
{
    auto w = Open();
    w->show();
    bool ran = false;
    w->Commands().scan[0] = [&](CommandContext &c) {
        OperationFrame frame(c.operations, c.frontend, QStringLiteral("Сканирование альбомов..."));
        TfmProgress *progress = w->ProgressWindow();
        ASSERT_TRUE(progress->isVisible());
        // Esc is sent straight to the progress window, its stop button, the table and the main
        // window in turn.
        const std::vector<QWidget *> targets {progress, progress->StopButton(), w->Grid(), w.get()};
        for (QWidget *target : targets) {
            SendKey(target, Qt::Key_Escape);
            // Lets the key's events run before the checks.
            frame.ProcessEvents();
            EXPECT_FALSE(frame.StopRequested()) << target->objectName().toStdString();
            EXPECT_TRUE(progress->isVisible()) << target->objectName().toStdString();
            EXPECT_TRUE(w->Operations().Busy());
        }
        // As a keyboard delivers it: to the active window, twice.
        for (QWidget *active :
             {static_cast<QWidget *>(progress), static_cast<QWidget *>(w.get())}) {
            QApplication::setActiveWindow(active);
            for (int i = 0; i < 2; ++i) {
                // Sent to the native window, the way a key press reaches the active window.
                SendKey(active->windowHandle(), Qt::Key_Escape);
                frame.ProcessEvents();
            }
            EXPECT_FALSE(frame.StopRequested()) << active->objectName().toStdString();
            EXPECT_TRUE(progress->isVisible());
            EXPECT_TRUE(w->isVisible());
        }
        // The close box stops it.
        progress->close();
        // Closing the progress window requests the stop and leaves the main window open.
        EXPECT_TRUE(frame.StopRequested());
        EXPECT_TRUE(w->isVisible());
        ran = true;
    };
    w->SetStartFolderText(m_work.path());
    w->Scan();
    // Lets the events queued during the scan run.
    QApplication::processEvents();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(w->isVisible());
    // No operation remains running.
    EXPECT_FALSE(w->Operations().Running());
    // Once idle, Esc is Exit again.
    SendKey(w->Grid(), Qt::Key_Escape);
    // Esc in the idle table closes the main window.
    EXPECT_FALSE(w->isVisible());
}

TEST_F(MainWindowTest, ProgressWindowStopAndMinimise)
{
    auto w = Open();
    w->show();
    TfmProgress *progress = w->ProgressWindow();
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("Выполнение..."));
    EXPECT_EQ(progress->StopButton()->toolTip(), QStringLiteral("Стоп"));
    {
        // The frame shows the progress window for this operation until the block ends.
        OperationFrame frame(w->Operations(), w->Front(),
                             QStringLiteral("Сканирование альбомов..."));
        frame.SetPercent(40);
        // The label shows the caption after "Операция: " and the bar the 40 percent just set.
        EXPECT_EQ(progress->OperationLabel(), QStringLiteral("Операция: Сканирование альбомов..."));
        EXPECT_EQ(progress->Percent(), 40);
        // Minimising the progress window minimises the main window along with it.
        progress->setWindowState(Qt::WindowMinimized);
        QApplication::processEvents();
        EXPECT_TRUE(w->windowState() & Qt::WindowMinimized);
        w->setWindowState(Qt::WindowNoState);
        // Stop requests the end: the window is no longer busy, but the operation runs until it
        // next asks whether to stop.
        progress->StopButton()->click();
        EXPECT_TRUE(frame.StopRequested());
        EXPECT_FALSE(w->Operations().Busy());
        EXPECT_TRUE(w->Operations().Running()); // the operation ends at its next test
        // Closing is refused while the operation still runs.
        EXPECT_FALSE(w->close());
    }
    // With the frame gone the label falls back to "Операция: ..." and the top panel is enabled
    // again.
    EXPECT_EQ(progress->OperationLabel(), QStringLiteral("Операция: ..."));
    EXPECT_TRUE(w->findChild<QWidget *>(QStringLiteral("TopPanel"))->isEnabled());
    w->hide();
}

} // namespace

namespace {

TEST_F(MainWindowTest, KeyboardTableRunsTheTableCommands)
{
    auto w = Open();
    AlbumTable &t = w->Table();
    FillAlbums(t, {2, 2}, false);
    // Rows: 1 album, 2-3 tracks, 4 separator, 5 album, 6-7 tracks.
    const auto checked = [&t] {
        QString marks;
        for (int r = 1; r < t.RowCount(); ++r)
            marks += t.HasCheckBox(r) ? (t.IsChecked(r) ? QLatin1Char('x') : QLatin1Char('.'))
                                      : QLatin1Char('-');
        return marks;
    };
    struct Step
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *checks;
        bool collapsed;
    };
    // Each key's effect on the marks and on album 1: F5 checks the album rows, Ctrl with keypad
    // minus collapses, F7 expands and checks all, F6 gives ".xx-.xx", F8 clears all, and Ctrl with
    // the main keyboard minus does nothing.
    const Step steps[] = {
        {Qt::Key_F5, Qt::NoModifier, "x..-x..", false},
        {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, "x..-x..", true},
        {Qt::Key_F7, Qt::NoModifier, "xxx-xxx", false}, // expands first
        {Qt::Key_F6, Qt::NoModifier, ".xx-.xx", false},
        {Qt::Key_F8, Qt::NoModifier, "...-...", false},
        {Qt::Key_Minus, Qt::ControlModifier, "...-...", false}, // not the keypad key
    };
    w->Grid()->setFocus();
    for (const Step &s : steps) {
        SendKey(w->Grid(), s.key, s.modifiers);
        EXPECT_EQ(checked(), QString::fromLatin1(s.checks)) << s.key;
        EXPECT_EQ(t.IsCollapsed(1), s.collapsed) << s.key;
    }
    // Collapsing and then expanding by keypad keys leaves album 5 expanded.
    SendKey(w->Grid(), Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    SendKey(w->Grid(), Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_FALSE(t.IsCollapsed(5));

    // Selection in column 2, rows 2 to 5: F3 checks the selected rows that have boxes, 2, 3 and 5,
    // giving ".xx-x.."; F4 then unchecks them.
    t.SetSelection(CellRect {2, 2, 2, 5});
    SendKey(w->Grid(), Qt::Key_F3);
    EXPECT_EQ(checked(), QStringLiteral(".xx-x.."));
    SendKey(w->Grid(), Qt::Key_F4);
    EXPECT_EQ(checked(), QStringLiteral("...-..."));
    SendKey(w->Grid(), Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A selects rows 1 to 7 and columns 2 to the last.
    EXPECT_EQ(t.Selection(), (CellRect {2, 1, RenamerCol::Count - 1, 7}));

    // F2 shows the settings panel and stores that in ShowSettings.
    SendKey(w->Grid(), Qt::Key_F2);
    EXPECT_TRUE(w->SettingsPanel()->isVisibleTo(w.get()));
    EXPECT_TRUE(w->Settings().ShowSettings);
    SendKey(w->Grid(), Qt::Key_W,
            Qt::ControlModifier | Qt::ShiftModifier); // other modifiers ignored
    EXPECT_TRUE(w->Settings().ShowButtonPanel);
}

} // namespace

namespace {

// Which action a key stands for, by modifiers and by where the key is aimed;
// null: the key belongs to the focused control.
TEST(WindowActionKeys, KeysFindTheirActionOnlyWithTheirModifiersAndFocus)
{
    // Each case gives a key, its modifiers, the focus and the expected action name.
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        KeyFocus focus;
        const char *button; // null: no action
    } cases[] = {
        {Qt::Key_F1, none, KeyFocus::TextBox, "btHelp"},
        {Qt::Key_F1, ctrl, KeyFocus::Other, "btHelp"},
        {Qt::Key_Escape, none, KeyFocus::TextBox, "btClose"},
        {Qt::Key_Escape, ctrl, KeyFocus::Table, nullptr},
        {Qt::Key_Q, ctrl | Qt::AltModifier, KeyFocus::TextBox, "btClose"},
        {Qt::Key_Q, none, KeyFocus::Table, nullptr},
        {Qt::Key_F5, none, KeyFocus::Table, "btChekAllAlbums"},
        {Qt::Key_F5, ctrl, KeyFocus::Table, nullptr},
        {Qt::Key_E, ctrl, KeyFocus::Other, "btOpenInExplorer"},
        {Qt::Key_T, ctrl, KeyFocus::Other, "btOpenInExplorer"},
        {Qt::Key_C, ctrl, KeyFocus::Table, "btCopySelection"},
        {Qt::Key_C, ctrl, KeyFocus::TextBox, nullptr},
        {Qt::Key_A, ctrl, KeyFocus::Other, "btSelectAll"},
        {Qt::Key_A, ctrl, KeyFocus::TextBox, nullptr},
        {Qt::Key_V, ctrl, KeyFocus::Table, "btSetValue"},
        {Qt::Key_V, ctrl, KeyFocus::Other, nullptr},
        {Qt::Key_N, ctrl, KeyFocus::Table, "btSetValueForSel"},
        {Qt::Key_N, ctrl, KeyFocus::TextBox, nullptr},
        {Qt::Key_Plus, ctrl | Qt::KeypadModifier, KeyFocus::Other, "btExpandAll"},
        {Qt::Key_Plus, ctrl, KeyFocus::Table, nullptr},
        {Qt::Key_Minus, Qt::KeypadModifier, KeyFocus::Table, nullptr},
        {Qt::Key_Space, none, KeyFocus::Table, nullptr},
        {Qt::Key_Z, ctrl, KeyFocus::Table, "btUndoLast"},
        {Qt::Key_Z, ctrl | Qt::ShiftModifier, KeyFocus::Table, "btRedoLast"},
        {Qt::Key_Y, ctrl, KeyFocus::Other, "btRedoLast"},
        {Qt::Key_Z, ctrl | Qt::ShiftModifier, KeyFocus::TextBox, nullptr},
    };
    // F1 acts with or without Ctrl in any focus, Esc only without Ctrl; Ctrl+C, Ctrl+A and Ctrl+N
    // act outside a text box, while Ctrl+V acts only in the table.
    for (const auto &c : cases) {
        // Returns the matching action of the table, or null when the key belongs to the focused
        // control.
        const WindowAction *action = ActionForKey(c.key, c.modifiers, c.focus);
        const char *found = action ? action->name : nullptr;
        EXPECT_STREQ(found, c.button) << "key " << c.key << " focus " << int(c.focus);
    }
}

// Every action that has a key is found by it: no key of the table is taken
// twice, so none silently hides another.
TEST(WindowActionKeys, NoKeyIsTakenTwice)
{
    for (const WindowAction &action : WindowActions()) {
        for (const ActionKey &k : action.keys) {
            // Entries with key 0 are skipped.
            if (k.key == 0)
                continue;
            // Rebuilds the modifiers the entry asks for: Plain means none and anything else Ctrl;
            // Keypad adds the keypad flag and CtrlShift adds Shift.
            Qt::KeyboardModifiers modifiers = k.mods == KeyMods::Plain ? Qt::NoModifier
                                                                       : Qt::ControlModifier;
            if (k.when == KeyWhen::Keypad)
                modifiers |= Qt::KeypadModifier;
            if (k.mods == KeyMods::CtrlShift)
                modifiers |= Qt::ShiftModifier;
            // Always keys are tried from a control that is neither table nor text box, all others
            // from the table.
            const KeyFocus focus = k.when == KeyWhen::Always ? KeyFocus::Other : KeyFocus::Table;
            // Compared by address: if an earlier action took the same key, ActionForKey returns
            // that one and the check fails for this action.
            EXPECT_EQ(ActionForKey(k.key, modifiers, focus), &action) << action.name;
        }
    }
}

} // namespace

namespace {

// At the window's smallest size, in a small and in a large desktop font, no
// button of the top panel or the table's button row is narrower than its
// caption needs, and the set-value dialog is wide enough for its caption in
// the bold face of a window frame.
TEST_F(MainWindowTest, CaptionsFitAtTheSmallestSize)
{
    const QFont original = QApplication::font();
    // Two desktop font sizes, each with a fresh window.
    for (const int points : {9, 11}) {
        QFont font = original;
        font.setPointSize(points);
        QApplication::setFont(font);
        auto w = Open();
        // Shows the button row so that MicroPanel_1's buttons are laid out and measured.
        w->ToggleButtonRow();
        w->resize(w->minimumSize());
        w->show();
        QApplication::processEvents();
        // The window is resized to its minimum width of 754.
        ASSERT_EQ(w->width(), 754);
        for (const char *panel : {"TopPanel", "MicroPanel_1"}) {
            for (const QToolButton *b : Child<QWidget>(*w, panel)->findChildren<QToolButton *>()) {
                // Each button is at least its size hint wide, so its caption is not cut.
                EXPECT_GE(b->width(), b->sizeHint().width())
                    << points << "pt " << b->objectName().toStdString();
                // Each button lies wholly within the window.
                EXPECT_TRUE(w->rect().contains(QRect(b->mapTo(w.get(), QPoint(0, 0)), b->size())))
                    << points << "pt " << b->objectName().toStdString();
            }
        }
        TfmSetValue dialog(w.get());
        QFont bold = dialog.font();
        bold.setBold(true);
        // The minimum width must exceed the caption measured in bold, the face a window frame uses
        // here.
        EXPECT_GT(
            dialog.minimumWidth(),
            QFontMetrics(bold).horizontalAdvance(QStringLiteral("Значение для выделенных ячеек")));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Значение для выделенных ячеек"));
        w->hide();
    }
    // Restores the font for the tests that follow.
    QApplication::setFont(original);
}

} // namespace
