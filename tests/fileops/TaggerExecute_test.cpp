// The Tagger's run over the ticked rows: which rows are written, skipped or
// marked, the progress, the stop request, the summaries and the command's
// questions.

#include "core/AlbumTable.h"
#include "core/OperationFrame.h"
#include "fileops/TaggerExecute.h"
#include "support/TempTree.h"
#include "support/ScriptedFrontend.h"
#include "tags/TAPETag.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using cq::AlbumTable;
using cq::TaggerCol::Path;
using cq::TaggerCol::Status;

struct RowSpec
{
    const char *name; // nullptr for the album row
    bool checked;
    bool create = true;
    QByteArray content = QByteArray(4000, 'a');
};

class TaggerRun : public ::testing::Test
{
protected:
    // One album: row 1 is the album row, then one row per file.
    void Fill(const std::vector<RowSpec> &rows)
    {
        table.SetupColumns(cq::TableMode::Tagger);
        table.SetRowCount(int(rows.size()) + 2);
        table.AddNode(1, int(rows.size()) + 1);
        table.AddCheckBox(1, true);
        table.SetCell(Path, 1, tree.root());
        for (size_t i = 0; i < rows.size(); ++i) {
            const int row = int(i) + 2;
            const QString name = QLatin1String(rows[i].name);
            table.AddCheckBox(row, rows[i].checked);
            table.SetCell(Path, row,
                          rows[i].create ? tree.file(name, rows[i].content) : tree.path(name));
            table.SetCell(cq::TaggerCol::Artist, row, QStringLiteral("Artist"));
            table.SetCell(cq::TaggerCol::Title, row, QStringLiteral("Title ") + name);
            table.SetCell(cq::TaggerCol::Number, row, QString::number(row - 1));
        }
    }
    void SetUp() override { options.commentText = QStringLiteral("c"); }
    cq::TaggerExecuteOptions Execute(cq::TaggerWriteMode mode = cq::TaggerWriteMode::Full) const
    {
        cq::TaggerExecuteOptions execute;
        execute.startFolder = tree.root();
        execute.mode = mode;
        execute.write = options;
        return execute;
    }
    cq::Outcome Run(cq::TaggerWriteMode mode = cq::TaggerWriteMode::Full)
    {
        return cq::WriteCheckedTags(context, Execute(mode));
    }
    void ExpectUntouched(int row)
    {
        EXPECT_TRUE(table.isChecked(row)) << row;
        EXPECT_TRUE(table.cell(Status, row).isEmpty()) << row;
        EXPECT_TRUE(table.background(Status, row).isNone()) << row;
    }

    cq::test::TempTree tree;
    AlbumTable table;
    cq::OperationState state;
    cq::test::ScriptedFrontend front;
    cq::OperationContext context {table, state, front};
    cq::TaggerWriteOptions options;
};

TEST_F(TaggerRun, WritesTickedRowsMarksFailuresAndSkipsTheRest)
{
    Fill({{"a.mp3", true},
          {"b.flac", true}, // not a FLAC file: cannot be read
          {"c.wav", true},
          {"d.wma", true},
          {"gone.ogg", true, false},
          {"e.cue", true, true, "FILE \"x.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n"},
          {"f.ape", false},
          {"g.mpc", true}});
    const cq::Outcome summary = Run();
    EXPECT_EQ(summary.done, 3);
    EXPECT_EQ(summary.failed, 1);
    EXPECT_NE(summary.result, cq::Outcome::Stopped);

    for (int row : {2, 7, 9}) {
        EXPECT_FALSE(table.isChecked(row)) << row;
        EXPECT_EQ(table.cell(Status, row), QStringLiteral("Tagged!")) << row;
        EXPECT_EQ(table.background(Status, row), cq::CellColor::rgb(192, 220, 192)) << row;
    }
    EXPECT_FALSE(table.isChecked(3));
    EXPECT_EQ(table.cell(Status, 3), QStringLiteral("Error!"));
    EXPECT_TRUE(table.background(Status, 3).isToolTipBackground());
    for (int row : {4, 5, 6})
        ExpectUntouched(row);
    EXPECT_FALSE(table.isChecked(8));
    EXPECT_TRUE(table.cell(Status, 8).isEmpty());
    EXPECT_TRUE(table.isChecked(1)) << "the album row is not a file";
    EXPECT_TRUE(table.cell(Status, 1).isEmpty());

    EXPECT_EQ(tree.read(QStringLiteral("b.flac")), QByteArray(4000, 'a'));
    EXPECT_TRUE(tree.read(QStringLiteral("a.mp3")).startsWith("ID3"));
    cq::TAPETag ape;
    ASSERT_TRUE(ape.LoadTag(tree.path(QStringLiteral("g.mpc"))));
    EXPECT_EQ(ape.ItemValue("Title"), QByteArray("Title g.mpc"));
    EXPECT_EQ(ape.ItemValue("Track"), QByteArray("8"));
    EXPECT_TRUE(tree.read(QStringLiteral("e.cue")).startsWith("REM COMMENT"));

    EXPECT_EQ(front.progressOpened, QStringList {QStringLiteral("Запись тэгов файлов...")});
    EXPECT_FALSE(front.progressIsOpen);
    EXPECT_TRUE(std::is_sorted(front.percents.begin(), front.percents.end()));
    EXPECT_GE(front.percents.back(), 80);
    EXPECT_FALSE(state.busy());
    EXPECT_EQ(front.lines(),
              QStringList {QStringLiteral("Внимание!: Внимание!\r\nВ некоторые файлы не удалось "
                                          "записать тэги!\r\nПроверьте подсвеченные ячейки в "
                                          "колонке статуса тэгов!")});
}

TEST_F(TaggerRun, CueSheetsStayAloneWhenNotWrittenAndSuccessSaysDone)
{
    options.writeTagInCue = false;
    Fill({{"a.cue", true, true, "TITLE \"x\"\r\n"}, {"b.ape", true}});
    const cq::Outcome summary = Run(cq::TaggerWriteMode::FillEmpty);
    EXPECT_EQ(summary.done, 1);
    ExpectUntouched(2);
    EXPECT_EQ(tree.read(QStringLiteral("a.cue")), QByteArray("TITLE \"x\"\r\n"));
    ASSERT_EQ(front.messages().size(), 1u);
    EXPECT_EQ(front.messages()[0].caption, QStringLiteral("Информация!"));
    EXPECT_EQ(front.messages()[0].text,
              QStringLiteral("Выполнено!\r\nТэги в выбранные файлы записаны!"));
}

TEST_F(TaggerRun, EveryFailureStillEndsWithTheWarningAndNothingDoneSaysNothing)
{
    Fill({{"a.flac", true}, {"b.ogg", true}});
    EXPECT_EQ(Run().failed, 2);
    ASSERT_EQ(front.messages().size(), 1u);
    EXPECT_EQ(front.messages()[0].icon, cq::MessageIcon::Warning);

    cq::test::ScriptedFrontend quiet;
    cq::OperationContext quietContext {table, state, quiet};
    EXPECT_EQ(cq::WriteCheckedTags(quietContext, Execute()).done, 0);
    EXPECT_TRUE(quiet.messages().empty());
}

TEST_F(TaggerRun, StopEndsTheRunAfterTheCurrentRow)
{
    Fill({{"a.ape", true}, {"b.ape", true}, {"c.ape", true}});
    front.onProcessEvents = [&] {
        if (table.cell(Status, 2) == QStringLiteral("Tagged!"))
            state.requestStop();
    };
    const cq::Outcome summary = Run();
    EXPECT_EQ(summary.result, cq::Outcome::Stopped);
    EXPECT_EQ(summary.done, 1);
    ExpectUntouched(3);
    ExpectUntouched(4);
    EXPECT_FALSE(state.busy());
    EXPECT_FALSE(front.progressIsOpen);
}

TEST_F(TaggerRun, CommandHasNothingToDoOnAnEmptyTableAndAsksBeforeWriting)
{
    // An empty table: nothing asked (the window offers the scan).
    EXPECT_EQ(cq::RunTaggerExecute(context, Execute()).result, cq::Outcome::NothingToDo);
    EXPECT_TRUE(front.questions().empty());

    Fill({{"a.ape", true}});
    front.script({false});
    EXPECT_EQ(cq::RunTaggerExecute(context, Execute()).result, cq::Outcome::Declined);
    ExpectUntouched(2);
    EXPECT_EQ(tree.read(QStringLiteral("a.ape")), QByteArray(4000, 'a'));

    front.script({true});
    const cq::Outcome summary = cq::RunTaggerExecute(context, Execute());
    EXPECT_EQ(summary.result, cq::Outcome::Done);
    EXPECT_EQ(summary.done, 1);
}

} // namespace
