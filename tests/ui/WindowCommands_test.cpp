#include "ui/TfmValueEditorCommands.h"
#include "ui/WindowCommands.h"

#include "core/AlbumTable.h"
#include "core/OperationFrame.h"
#include "core/SettingsModel.h"
#include "fileops/RunJournal.h"
#include "platform/RenameNoReplace.h"
#include "platform/TreeAnchor.h"
#include "support/ScriptedFrontend.h"
#include "support/TempTree.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace cq;
using namespace cq::test;

namespace {

// The window's commands over an empty table, a front end that answers as
// scripted and default settings.
class WindowCommandsTest : public ::testing::Test
{
protected:
    // A context on the start folder whose Scan command only counts.
    CommandContext CountingScans(const QString &startFolder = QString())
    {
        CommandContext context {m_table, m_operations, m_front, m_settings, startFolder};
        context.scan = [this] { ++m_scans; };
        context.scanFolder = [this](const QString &folder) {
            m_scannedFolders << folder;
            ++m_scans;
        };
        return context;
    }

    AlbumTable m_table;
    QStringList m_scannedFolders;
    OperationState m_operations;
    ScriptedFrontend m_front;
    SettingsModel m_settings;
    QTemporaryDir m_programFolder;
    CellEditorDialogs m_editors {nullptr, m_programFolder.path()};
    WindowCommands m_commands = BindWindowCommands(m_editors, nullptr);
    int m_scans = 0;
};

// Execute on an empty table: the window asks whether to scan first (search
// first in the Cleaner) and runs the scan only on OK.
struct ScanOffer
{
    TableMode mode;
    const char *caption;
    const char *text; // the start of the question
    MessageIcon icon;
};

class WindowExecuteOnEmptyTable : public WindowCommandsTest,
                                  public ::testing::WithParamInterface<ScanOffer>
{ };

TEST_P(WindowExecuteOnEmptyTable, OffersTheScanAndRunsItOnlyOnOk)
{
    const ScanOffer offer = GetParam();
    CommandContext context = CountingScans();

    m_front.Script({false, true});
    m_commands.ExecuteFor(offer.mode)(context);
    ASSERT_EQ(m_front.Questions().size(), 1u);
    const auto question = m_front.Questions()[0];
    EXPECT_EQ(question.caption, QString::fromUtf8(offer.caption));
    EXPECT_TRUE(question.text.startsWith(QString::fromUtf8(offer.text)))
        << question.text.toStdString();
    EXPECT_EQ(question.buttons, QuestionButtons::OkCancel);
    EXPECT_EQ(question.icon, offer.icon);
    EXPECT_EQ(m_scans, 0);
    EXPECT_TRUE(m_front.progressOpened.isEmpty());
    if (offer.mode == TableMode::Cleaner)
        return; // its OK runs the search itself: below

    m_commands.ExecuteFor(offer.mode)(context);
    ASSERT_EQ(m_front.Questions().size(), 2u);
    EXPECT_EQ(m_front.Questions()[1].text, question.text);
    EXPECT_EQ(m_scans, 1);
    EXPECT_TRUE(m_front.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, WindowExecuteOnEmptyTable,
    ::testing::Values(ScanOffer {TableMode::Renamer, "Внимание!",
                                 "Необходимо сначала просканировать!\r\nВыполнить сканирование?",
                                 MessageIcon::Information},
                      ScanOffer {TableMode::Tagger, "Запрос",
                                 "Необходимо сначала просканировать!\r\nВыполнить сканирование?",
                                 MessageIcon::Information},
                      ScanOffer {TableMode::Cleaner, "Внимание!",
                                 "Необходимо сначала выполнить поиск", MessageIcon::Question}),
    [](const ::testing::TestParamInfo<ScanOffer> &info) {
        return std::string(info.param.mode == TableMode::Renamer      ? "Renamer"
                               : info.param.mode == TableMode::Tagger ? "Tagger"
                                                                      : "Cleaner");
    });

// In the Cleaner the offered search runs at once, and the deletion it finds
// work for asks before anything goes.
TEST_F(WindowExecuteOnEmptyTable, CleanerSearchesThenAsksBeforeDeleting)
{
    TempTree tree;
    tree.File("a.tmp");
    m_settings.FindIncudeExts.items = QStringList {QStringLiteral("*.tmp")};
    CommandContext context {m_table, m_operations, m_front, m_settings, tree.Root()};

    m_front.Script({true, false});
    m_commands.ExecuteFor(TableMode::Cleaner)(context);
    EXPECT_FALSE(m_table.IsEmpty());
    ASSERT_EQ(m_front.Questions().size(), 2u);
    EXPECT_TRUE(m_front.Questions()[1].text.startsWith(
        QStringLiteral("ВНИМАНИЕ!\r\nВыбранные папки и файлы")));
    EXPECT_TRUE(tree.Exists("a.tmp"));
}

// The journals of the runs a case makes go to a state folder of its own, so
// the newest run the undo finds is the case's.
class WindowUndoLast : public WindowCommandsTest
{
protected:
    WindowUndoLast() { qputenv("XDG_STATE_HOME", m_state.path().toUtf8()); }
    ~WindowUndoLast() override { qputenv("XDG_STATE_HOME", m_oldState); }

private:
    QTemporaryDir m_state;
    QByteArray m_oldState = qgetenv("XDG_STATE_HOME");
};

// The window's undo takes back the newest run after a Yes that names it,
// tells which changes it had to leave, and scans the folder afterwards.
TEST_F(WindowUndoLast, TakesBackTheNewestRunAndScans)
{
    TempTree tree;
    tree.File("a.flac", "a");
    tree.File("b.flac", "b");
    {
        const AnchorScope anchor(tree.Root());
        const RunJournalScope journal(QStringLiteral("rename"), tree.Root());
        ASSERT_TRUE(RenameNoReplace(tree.Path("a.flac"), tree.Path("01 a.flac")));
        ASSERT_TRUE(RenameNoReplace(tree.Path("b.flac"), tree.Path("02 b.flac")));
    }
    CommandContext context = CountingScans(tree.Root());

    // No: nothing changes, nothing is scanned.
    m_front.Script({false});
    m_commands.undoLast(context);
    ASSERT_EQ(m_front.Questions().size(), 1u);
    EXPECT_TRUE(m_front.Questions()[0].text.startsWith(
        QStringLiteral("Отменить операцию 1 «Переименование» (")))
        << m_front.Questions()[0].text.toStdString();
    EXPECT_TRUE(tree.Exists("01 a.flac"));
    EXPECT_EQ(m_scans, 0);

    // Yes, after the user renamed one of the files himself: that one stays,
    // is named in the message, and the rest is taken back.
    ASSERT_TRUE(QFile::rename(tree.Path("02 b.flac"), tree.Path("mine.flac")));
    m_front.Script({true});
    m_commands.undoLast(context);
    EXPECT_TRUE(tree.Exists("a.flac"));
    EXPECT_TRUE(tree.Exists("mine.flac"));
    EXPECT_FALSE(tree.Exists("b.flac"));
    ASSERT_EQ(m_front.Messages().size(), 1u);
    EXPECT_TRUE(m_front.Messages()[0].text.startsWith(
        QStringLiteral("Отменено изменений: 1, пропущено: 1.")))
        << m_front.Messages()[0].text.toStdString();
    EXPECT_TRUE(m_front.Messages()[0].text.contains(QStringLiteral("02 b.flac")));
    // The folder of the run is scanned, whatever the window shows.
    EXPECT_EQ(m_scannedFolders, QStringList {tree.Root()});

    // Undo again: no run is left to take back; redo renames a.flac forward again.
    m_front.Script({true});
    m_commands.undoLast(context);
    EXPECT_TRUE(m_front.Messages().back().text.startsWith(
        QStringLiteral("Нет операций, которые можно отменить.")));
    m_front.Script({true});
    m_commands.redoLast(context);
    EXPECT_TRUE(tree.Exists("01 a.flac"));
    EXPECT_TRUE(m_front.Messages().back().text.startsWith(
        QStringLiteral("Отменено изменений: 1, пропущено: 0.")));
    EXPECT_EQ(m_scans, 2);
}

// What a scan changes on its own (the write bit given back to a read-only
// file) is a run of its own in the window, taken back like any other.
TEST_F(WindowUndoLast, TheChangesOfAScanAreARunOfTheirOwn)
{
    TempTree tree;
    const QString track = tree.File("Artist - 2000 - Album/01 - Song.mp3", "not really audio");
    QFile::setPermissions(track, QFileDevice::ReadOwner | QFileDevice::ReadGroup);

    const auto writable = [&track] {
        return QFile::permissions(track).testFlag(QFileDevice::WriteOwner);
    };
    for (const TableMode mode : {TableMode::Tagger, TableMode::Renamer}) {
        SCOPED_TRACE(int(mode));
        AlbumTable modeTable; // each mode scans into a table of its own
        CommandContext context {modeTable, m_operations, m_front, m_settings, tree.Root()};
        m_commands.ScanFor(mode)(context);
        EXPECT_TRUE(writable());
        const std::vector<JournalRun> runs = ReadJournals();
        ASSERT_FALSE(runs.empty());
        EXPECT_TRUE(runs.back().command.startsWith(QStringLiteral("scan ")))
            << runs.back().command.toStdString();
        m_front.Script({true});
        m_commands.undoLast(context);
        EXPECT_FALSE(writable());
    }
}

} // namespace
