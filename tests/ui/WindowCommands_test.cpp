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

// Execute on an empty table: the window asks whether to scan first (search
// first in the Cleaner) and runs the scan only on OK.
struct ScanOffer
{
    TableMode mode;
    const char *caption;
    const char *text; // the start of the question
    MessageIcon icon;
};

class WindowExecuteOnEmptyTable : public ::testing::TestWithParam<ScanOffer>
{ };

TEST_P(WindowExecuteOnEmptyTable, OffersTheScanAndRunsItOnlyOnOk)
{
    const ScanOffer offer = GetParam();
    AlbumTable table;
    OperationState operations;
    ScriptedFrontend front;
    SettingsModel settings;
    QTemporaryDir programFolder;
    CellEditorDialogs editors(nullptr, programFolder.path());
    WindowCommands commands = BindWindowCommands(editors, nullptr);
    int scans = 0;
    CommandContext context {table, operations, front, settings, QString()};
    context.scan = [&] { ++scans; };

    front.Script({false, true});
    commands.ExecuteFor(offer.mode)(context);
    ASSERT_EQ(front.Questions().size(), 1u);
    const auto question = front.Questions()[0];
    EXPECT_EQ(question.caption, QString::fromUtf8(offer.caption));
    EXPECT_TRUE(question.text.startsWith(QString::fromUtf8(offer.text)))
        << question.text.toStdString();
    EXPECT_EQ(question.buttons, QuestionButtons::OkCancel);
    EXPECT_EQ(question.icon, offer.icon);
    EXPECT_EQ(scans, 0);
    EXPECT_TRUE(front.progressOpened.isEmpty());
    if (offer.mode == TableMode::Cleaner)
        return; // its OK runs the search itself: below

    commands.ExecuteFor(offer.mode)(context);
    ASSERT_EQ(front.Questions().size(), 2u);
    EXPECT_EQ(front.Questions()[1].text, question.text);
    EXPECT_EQ(scans, 1);
    EXPECT_TRUE(front.Messages().empty());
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
TEST(WindowExecuteOnEmptyTable, CleanerSearchesThenAsksBeforeDeleting)
{
    TempTree tree;
    tree.File("a.tmp");
    AlbumTable table;
    OperationState operations;
    ScriptedFrontend front;
    SettingsModel settings;
    settings.FindIncudeExts.items = QStringList {QStringLiteral("*.tmp")};
    QTemporaryDir programFolder;
    CellEditorDialogs editors(nullptr, programFolder.path());
    WindowCommands commands = BindWindowCommands(editors, nullptr);
    CommandContext context {table, operations, front, settings, tree.Root()};

    front.Script({true, false});
    commands.ExecuteFor(TableMode::Cleaner)(context);
    EXPECT_FALSE(table.IsEmpty());
    ASSERT_EQ(front.Questions().size(), 2u);
    EXPECT_TRUE(front.Questions()[1].text.startsWith(
        QStringLiteral("ВНИМАНИЕ!\r\nВыбранные папки и файлы")));
    EXPECT_TRUE(tree.Exists("a.tmp"));
}

// The window's undo takes back the newest run after a Yes that names it,
// tells which changes it had to leave, and scans the folder afterwards.
TEST(WindowUndoLast, TakesBackTheNewestRunAndScans)
{
    QTemporaryDir state;
    const QByteArray oldState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    TempTree tree;
    tree.File("a.flac", "a");
    tree.File("b.flac", "b");
    {
        const AnchorScope anchor(tree.Root());
        const RunJournalScope journal(QStringLiteral("rename"), tree.Root());
        ASSERT_TRUE(RenameNoReplace(tree.Path("a.flac"), tree.Path("01 a.flac")));
        ASSERT_TRUE(RenameNoReplace(tree.Path("b.flac"), tree.Path("02 b.flac")));
    }
    AlbumTable table;
    OperationState operations;
    ScriptedFrontend front;
    SettingsModel settings;
    QTemporaryDir programFolder;
    CellEditorDialogs editors(nullptr, programFolder.path());
    WindowCommands commands = BindWindowCommands(editors, nullptr);
    int scans = 0;
    CommandContext context {table, operations, front, settings, tree.Root()};
    context.scan = [&] { ++scans; };

    // No: nothing changes, nothing is scanned.
    front.Script({false});
    commands.undoLast(context);
    ASSERT_EQ(front.Questions().size(), 1u);
    EXPECT_TRUE(front.Questions()[0].text.startsWith(QStringLiteral("Отменить операцию 1 (rename")))
        << front.Questions()[0].text.toStdString();
    EXPECT_TRUE(tree.Exists("01 a.flac"));
    EXPECT_EQ(scans, 0);

    // Yes, after the user renamed one of the files himself: that one stays,
    // is named in the message, and the rest is taken back.
    ASSERT_TRUE(QFile::rename(tree.Path("02 b.flac"), tree.Path("mine.flac")));
    front.Script({true});
    commands.undoLast(context);
    EXPECT_TRUE(tree.Exists("a.flac"));
    EXPECT_TRUE(tree.Exists("mine.flac"));
    EXPECT_FALSE(tree.Exists("b.flac"));
    ASSERT_EQ(front.Messages().size(), 1u);
    EXPECT_TRUE(
        front.Messages()[0].text.startsWith(QStringLiteral("Отменено изменений: 1, пропущено: 1.")))
        << front.Messages()[0].text.toStdString();
    EXPECT_TRUE(front.Messages()[0].text.contains(QStringLiteral("02 b.flac")));
    EXPECT_EQ(scans, 1);

    // The undo is a run of its own: undoing it renames a.flac forward again.
    front.Script({true});
    commands.undoLast(context);
    EXPECT_TRUE(tree.Exists("01 a.flac"));
    EXPECT_EQ(scans, 2);
    qputenv("XDG_STATE_HOME", oldState);
}

// What a scan changes on its own (the write bit given back to a read-only
// file) is a run of its own in the window, taken back like any other.
TEST(WindowUndoLast, TheChangesOfAScanAreARunOfTheirOwn)
{
    QTemporaryDir state;
    const QByteArray oldState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    TempTree tree;
    const QString track = tree.File("Artist - 2000 - Album/01 - Song.mp3", "not really audio");
    QFile::setPermissions(track, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    OperationState operations;
    ScriptedFrontend front;
    SettingsModel settings;
    QTemporaryDir programFolder;
    CellEditorDialogs editors(nullptr, programFolder.path());
    WindowCommands commands = BindWindowCommands(editors, nullptr);

    const auto writable = [&track] {
        return QFile::permissions(track).testFlag(QFileDevice::WriteOwner);
    };
    for (const TableMode mode : {TableMode::Tagger, TableMode::Renamer}) {
        SCOPED_TRACE(int(mode));
        AlbumTable table;
        CommandContext context {table, operations, front, settings, tree.Root()};
        commands.ScanFor(mode)(context);
        EXPECT_TRUE(writable());
        const std::vector<JournalRun> runs = ReadJournals();
        ASSERT_FALSE(runs.empty());
        EXPECT_TRUE(runs.back().command.startsWith(QStringLiteral("scan ")))
            << runs.back().command.toStdString();
        front.Script({true});
        commands.undoLast(context);
        EXPECT_FALSE(writable());
    }
    qputenv("XDG_STATE_HOME", oldState);
}

} // namespace
