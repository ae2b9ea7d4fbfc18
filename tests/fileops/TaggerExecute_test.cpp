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

// `create` false puts a path in the table without making the file. `content` defaults to 4000
// bytes that no tag reader accepts as its own format.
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
        // The table gets rows plus 2 rows. Row 1 is the album row and files start at row 2, so a
        // file's Number cell is its row minus 1; for example, g.mpc at row 9 gets track 8.
        m_table.SetupColumns(cq::TableMode::Tagger);
        m_table.SetRowCount(int(rows.size()) + 2);
        // The album node spans from row 1 to the last file row.
        m_table.AddNode(1, int(rows.size()) + 1);
        m_table.AddCheckBox(1, true);
        m_table.SetCell(Path, 1, m_tree.Root());
        for (size_t i = 0; i < rows.size(); ++i) {
            const int row = int(i) + 2;
            const QString name = QLatin1String(rows[i].name);
            m_table.AddCheckBox(row, rows[i].checked);
            m_table.SetCell(
                Path, row, rows[i].create ? m_tree.File(name, rows[i].content) : m_tree.Path(name));
            m_table.SetCell(cq::TaggerCol::Artist, row, QStringLiteral("Artist"));
            m_table.SetCell(cq::TaggerCol::Title, row, QStringLiteral("Title ") + name);
            m_table.SetCell(cq::TaggerCol::Number, row, QString::number(row - 1));
        }
    }
    // A comment text is set so that written files gain a comment, as seen in the cue sheet
    // starting with "REM COMMENT".
    void SetUp() override { m_options.commentText = QStringLiteral("c"); }
    cq::TaggerExecuteOptions Execute(cq::TaggerWriteMode mode = cq::TaggerWriteMode::Full) const
    {
        cq::TaggerExecuteOptions execute;
        execute.startFolder = m_tree.Root();
        execute.mode = mode;
        execute.write = m_options;
        return execute;
    }
    // This calls `WriteCheckedTags` directly, so unlike `RunTaggerExecute` it asks no question
    // before writing.
    cq::Outcome Run(cq::TaggerWriteMode mode = cq::TaggerWriteMode::Full)
    {
        return cq::WriteCheckedTags(m_context, Execute(mode));
    }
    // An untouched row is still ticked and has an empty Status cell with no background colour.
    void ExpectUntouched(int row)
    {
        EXPECT_TRUE(m_table.IsChecked(row)) << row;
        EXPECT_TRUE(m_table.Cell(Status, row).isEmpty()) << row;
        EXPECT_TRUE(m_table.Background(Status, row).IsNone()) << row;
    }

    cq::test::TempTree m_tree;
    AlbumTable m_table;
    cq::OperationState m_state;
    cq::test::ScriptedFrontend m_front;
    cq::OperationContext m_context {m_table, m_state, m_front};
    cq::TaggerWriteOptions m_options;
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
    // Of the eight file rows, rows 2, 7 and 9 (a.mp3, e.cue and g.mpc) are written. Row 3 fails.
    // The wav, the wma and the missing ogg are left as they were, and the unticked f.ape is
    // skipped, which gives 3 done and 1 failed.
    const cq::Outcome summary = Run();
    EXPECT_EQ(summary.done, 3);
    EXPECT_EQ(summary.failed, 1);
    EXPECT_NE(summary.result, cq::Outcome::Stopped);

    for (int row : {2, 7, 9}) {
        EXPECT_FALSE(m_table.IsChecked(row)) << row;
        EXPECT_EQ(m_table.Cell(Status, row), QStringLiteral("Tagged!")) << row;
        EXPECT_EQ(m_table.Background(Status, row), cq::CellColor::Rgb(192, 220, 192)) << row;
    }
    // A failed row also loses its tick. Its Status cell says "Error!" on the tool-tip background,
    // not the green of a written row.
    EXPECT_FALSE(m_table.IsChecked(3));
    EXPECT_EQ(m_table.Cell(Status, 3), QStringLiteral("Error!"));
    EXPECT_TRUE(m_table.Background(Status, 3).IsToolTipBackground());
    // Why it failed is the Status cell's note; a written row has none.
    EXPECT_EQ(m_table.CellNote(Status, 3), QStringLiteral("not a valid FLAC file"));
    EXPECT_TRUE(m_table.CellNote(Status, 2).isEmpty());
    for (int row : {4, 5, 6})
        ExpectUntouched(row);
    EXPECT_FALSE(m_table.IsChecked(8));
    EXPECT_TRUE(m_table.Cell(Status, 8).isEmpty());
    EXPECT_TRUE(m_table.IsChecked(1)) << "the album row is not a file";
    EXPECT_TRUE(m_table.Cell(Status, 1).isEmpty());

    // The failed file keeps its original bytes.
    EXPECT_EQ(m_tree.Read(QStringLiteral("b.flac")), QByteArray(4000, 'a'));
    EXPECT_TRUE(m_tree.Read(QStringLiteral("a.mp3")).startsWith("ID3"));
    cq::TAPETag ape;
    ASSERT_TRUE(ape.LoadTag(m_tree.Path(QStringLiteral("g.mpc"))));
    EXPECT_EQ(ape.ItemValue("Title"), QByteArray("Title g.mpc"));
    EXPECT_EQ(ape.ItemValue("Track"), QByteArray("8"));
    EXPECT_TRUE(m_tree.Read(QStringLiteral("e.cue")).startsWith("REM COMMENT"));

    // One progress window is opened, under a single caption, and it is closed by the end of the
    // run.
    EXPECT_EQ(m_front.progressOpened, QStringList {QStringLiteral("Запись тэгов файлов...")});
    EXPECT_FALSE(m_front.progressIsOpen);
    // The reported percentages never go down, and the last one is at least 80.
    EXPECT_TRUE(std::is_sorted(m_front.percents.begin(), m_front.percents.end()));
    EXPECT_GE(m_front.percents.back(), 80);
    EXPECT_FALSE(m_state.Busy());
    EXPECT_EQ(m_front.Lines(),
              QStringList {QStringLiteral("Внимание!: Внимание!\r\nВ некоторые файлы не удалось "
                                          "записать тэги!\r\nПроверьте подсвеченные ячейки в "
                                          "колонке статуса тэгов!")});
}

TEST_F(TaggerRun, AFieldCellEmptiedAfterTheScanCountsAsClearedByTheUser)
{
    Fill({{"a.mp3", true}, {"b.mp3", true}});
    // Row 2 as the scan filled it, then the user empties its Artist and
    // Genre cells; row 3 was never marked: its empty cells supply nothing.
    m_table.SetCell(cq::TaggerCol::Genre, 2, QStringLiteral("Rock"));
    // Marking records the row's current cells as the scan's values. A cell emptied after that
    // counts as cleared by the user and sets its bit in `cleared`.
    m_table.MarkScannedCells(2);
    m_table.SetCell(cq::TaggerCol::Artist, 2, QString());
    m_table.SetCell(cq::TaggerCol::Genre, 2, QString());
    m_table.SetCell(cq::TaggerCol::Artist, 3, QString());
    EXPECT_EQ(cq::RowFields(m_table, 2).cleared, cq::kClearedArtist | cq::kClearedGenre);
    EXPECT_EQ(cq::RowFields(m_table, 3).cleared, 0);
    // A new scan of the row forgets what the user emptied before.
    m_table.MarkScannedCells(2);
    EXPECT_EQ(cq::RowFields(m_table, 2).cleared, 0);
}

TEST_F(TaggerRun, CueSheetsStayAloneWhenNotWrittenAndSuccessSaysDone)
{
    // With cue writing off, the ticked cue row is left untouched and its bytes stay the same,
    // while the ape file is still tagged in fill-empty mode.
    m_options.writeTagInCue = false;
    Fill({{"a.cue", true, true, "TITLE \"x\"\r\n"}, {"b.ape", true}});
    const cq::Outcome summary = Run(cq::TaggerWriteMode::FillEmpty);
    EXPECT_EQ(summary.done, 1);
    ExpectUntouched(2);
    EXPECT_EQ(m_tree.Read(QStringLiteral("a.cue")), QByteArray("TITLE \"x\"\r\n"));
    // A run with no failure ends with exactly one message, whose information caption and text are
    // checked here.
    ASSERT_EQ(m_front.Messages().size(), 1u);
    EXPECT_EQ(m_front.Messages()[0].caption, QStringLiteral("Информация!"));
    EXPECT_EQ(m_front.Messages()[0].text,
              QStringLiteral("Выполнено!\r\nТэги в выбранные файлы записаны!"));
}

TEST_F(TaggerRun, EveryFailureStillEndsWithTheWarningAndNothingDoneSaysNothing)
{
    Fill({{"a.flac", true}, {"b.ogg", true}});
    // Both files hold the default filler bytes, so both writes fail, and the single message is a
    // warning.
    EXPECT_EQ(Run().failed, 2);
    ASSERT_EQ(m_front.Messages().size(), 1u);
    EXPECT_EQ(m_front.Messages()[0].icon, cq::MessageIcon::Warning);

    // The failed rows were unticked by the first run, so a second run on the same table does
    // nothing and shows no message.
    cq::test::ScriptedFrontend quiet;
    cq::OperationContext quietContext {m_table, m_state, quiet};
    EXPECT_EQ(cq::WriteCheckedTags(quietContext, Execute()).done, 0);
    EXPECT_TRUE(quiet.Messages().empty());
}

TEST_F(TaggerRun, StopEndsTheRunAfterTheCurrentRow)
{
    Fill({{"a.ape", true}, {"b.ape", true}, {"c.ape", true}});
    // The hook runs while the frontend processes events. It asks to stop once row 2 reads
    // "Tagged!", so rows 3 and 4 must stay untouched.
    m_front.onProcessEvents = [&] {
        if (m_table.Cell(Status, 2) == QStringLiteral("Tagged!"))
            m_state.RequestStop();
    };
    const cq::Outcome summary = Run();
    EXPECT_EQ(summary.result, cq::Outcome::Stopped);
    EXPECT_EQ(summary.done, 1);
    ExpectUntouched(3);
    ExpectUntouched(4);
    EXPECT_FALSE(m_state.Busy());
    EXPECT_FALSE(m_front.progressIsOpen);
}

TEST_F(TaggerRun, CommandHasNothingToDoOnAnEmptyTableAndAsksBeforeWriting)
{
    // An empty table: nothing asked (the window offers the scan).
    EXPECT_EQ(cq::RunTaggerExecute(m_context, Execute()).result, cq::Outcome::NothingToDo);
    EXPECT_TRUE(m_front.Questions().empty());

    Fill({{"a.ape", true}});
    // The scripted frontend answers the confirmation with "no". The run is `Declined`, and the
    // file stays as it was.
    m_front.Script({false});
    EXPECT_EQ(cq::RunTaggerExecute(m_context, Execute()).result, cq::Outcome::Declined);
    ExpectUntouched(2);
    EXPECT_EQ(m_tree.Read(QStringLiteral("a.ape")), QByteArray(4000, 'a'));

    // This time the answer is "yes", so the same row is written and the run reports `Done` with
    // one file.
    m_front.Script({true});
    const cq::Outcome summary = cq::RunTaggerExecute(m_context, Execute());
    EXPECT_EQ(summary.result, cq::Outcome::Done);
    EXPECT_EQ(summary.done, 1);
}

} // namespace
