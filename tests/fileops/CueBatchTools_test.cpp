// The two CUE tools over a start folder: the letter-case correction of one
// sheet and of a tree, and the image-name correction in both modes, with
// their refusals, questions, progress and summaries.

#include "core/AlbumTable.h"
#include "core/OperationFrame.h"
#include "fileops/CueBatchTools.h"
#include "fileops/RenameExecutorTree.h"
#include "support/ScriptedFrontend.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace cq;
using cq::test::FilesOf;
using cq::test::ScriptedFrontend;
using cq::test::TempTree;

namespace {

// Builds a minimal CRLF sheet whose only FILE line names the given image, so an expected result is
// simply Sheet(newName).
QByteArray Sheet(const char *image)
{
    return QByteArray("PERFORMER \"Band\"\r\nFILE \"") + image
        + "\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n";
}

// The expected text shows which values change: GENRE, PERFORMER and TITLE values are title-cased
// with underscores turned into blanks and unquoted values quoted. DATE, comment and FILE values
// keep their letters, a PERFORMER glued to its quote is left as is, and every line ending becomes
// CRLF.
TEST(CorrectCueCase, RewritesGenrePerformerAndTitleValuesOnly)
{
    TempTree tree;
    const QString path = tree.File("A/album.cue",
                                   "rem genre \"heavy_metal\"\n"
                                   "REM DATE \"1999 live_take\"\n"
                                   "rem comment \"ExactAudioCopy v0.99\"\n"
                                   "rem comment \"a title for the performer\"\n"
                                   "performer the band\n"
                                   "title \"songs for a performer who sings\"\n"
                                   "file \"main title theme.flac\" wave\n"
                                   "  track 01 audio\n"
                                   "    title \"part_ii of it\"\n"
                                   "    PERFORMER\"glued\"\n"
                                   "    index 01 00:00:00\n");

    EXPECT_TRUE(CorrectCueCase(path));

    EXPECT_EQ(tree.Read("A/album.cue"),
              "REM GENRE \"Heavy Metal\"\r\n"
              "REM DATE \"1999 live_take\"\r\n"
              "rem comment \"ExactAudioCopy v0.99\"\r\n"
              "rem comment \"a title for the performer\"\r\n"
              "PERFORMER \"The Band\"\r\n"
              "TITLE \"Songs For A Performer Who Sings\"\r\n"
              "FILE \"main title theme.flac\" WAVE\r\n"
              "  TRACK 01 AUDIO\r\n"
              "    TITLE \"Part II Of It\"\r\n"
              "    PERFORMER\"glued\"\r\n"
              "    INDEX 01 00:00:00\r\n");
}

// A missing path and a folder whose name ends in .cue both return false.
TEST(CorrectCueCase, MissingOrUnsavableSheetsAreNotCounted)
{
    TempTree tree;
    EXPECT_FALSE(CorrectCueCase(tree.Path("missing.cue")));
    EXPECT_FALSE(CorrectCueCase(tree.Folder("folder.cue")));

    const QString path = tree.File("A/a.cue", "title x\r\n");
    // A file at the sheet's name plus "~" blocks the save: the call fails with a non-empty error,
    // and both the sheet and that file keep their contents.
    tree.File("A/a.cue~", "a file of the user's in the way of the temporary");
    QString error;
    EXPECT_FALSE(CorrectCueCase(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(tree.Read("A/a.cue"), "title x\r\n");
    EXPECT_EQ(tree.Read("A/a.cue~"), "a file of the user's in the way of the temporary");
}

// One OperationContext ties both tools to the scripted frontend, the shared operation state and
// the album table, and each test gets its own temporary tree.
class CueToolsTest : public ::testing::Test
{
protected:
    // The lambda reads m_onCd when it is called, so a test can flip it between runs without
    // rebuilding the options.
    CdVolumeCheck Cd()
    {
        return [this](const QString &) { return m_onCd; };
    }
    CueToolOptions Tool(const QString &start, bool interactive = true, bool addPrefix = false,
                        bool create2Cue = false)
    {
        CueToolOptions options;
        options.startFolder = start;
        options.interactive = interactive;
        options.addPrefix = addPrefix;
        options.create2Cue = create2Cue;
        options.isCdVolume = Cd();
        return options;
    }
    // The tree case pass always gets interactive options.
    Outcome CaseTree(const QString &start) { return CorrectCueCaseInTree(m_context, Tool(start)); }
    Outcome Images(const QString &start, bool interactive, bool addPrefix = false,
                   bool create2Cue = false)
    {
        return CorrectCueImageNames(m_context, Tool(start, interactive, addPrefix, create2Cue));
    }

    TempTree m_tree;
    OperationState m_state;
    ScriptedFrontend m_front;
    AlbumTable m_table;
    // The context refers to the members declared above it, which are built first because members
    // are initialised in declaration order.
    OperationContext m_context {m_table, m_state, m_front};
    bool m_onCd = false;
};

// Every case runs both tools in both modes. Even a silent run reports its refusal, so each pass
// yields exactly two equal warning lines. Nothing is asked, no progress opens and the tree is
// unchanged.
TEST_F(CueToolsTest, BothToolsRefuseACdVolumeAndAMissingStartFolder)
{
    m_tree.File("A/a.cue", "title x\r\n");
    const QMap<QString, QByteArray> before = FilesOf(m_tree);
    struct Case
    {
        bool onCd;
        QString start;
        QString message;
    } cases[] = {
        {true, m_tree.Root(),
         "Внимание!: Операция недоступна!\r\nСкопируйте альбомы на жёсткий диск."},
        {false, m_tree.Path("missing"),
         "Внимание!: Не найдена или не задана стартовая директория!"},
        {false, QString(), "Внимание!: Не найдена или не задана стартовая директория!"},
    };
    for (const Case &c : cases) {
        m_onCd = c.onCd;
        for (bool interactive : {true, false}) {
            // Resetting the frontend on each pass keeps Lines() to just this pass's two messages.
            m_front = ScriptedFrontend();
            // Two yes answers are scripted, so a refusal cannot come from a declined question.
            m_front.Script({true, true});
            EXPECT_EQ(Images(c.start, interactive).result, Outcome::Refused);
            EXPECT_EQ(CaseTree(c.start).result, Outcome::Refused);
            EXPECT_EQ(m_front.Lines(), (QStringList {c.message, c.message}));
            EXPECT_EQ(m_front.Entries()[0].icon, MessageIcon::Warning);
            EXPECT_TRUE(m_front.progressOpened.isEmpty());
        }
    }
    EXPECT_EQ(FilesOf(m_tree), before);
}

// Sheets are found by extension without regard to case, so b.CUE counts. notes.txt and a folder
// named folder.cue do not, which gives done == 2.
TEST_F(CueToolsTest, CaseCorrectionOverTheTree)
{
    m_tree.File("A/a.cue", "title \"one\"\r\n");
    m_tree.File("A/B/b.CUE", "performer two_words\r\n");
    m_tree.File("A/notes.txt", "title \"not a sheet\"\r\n");
    m_tree.Folder("C/folder.cue");

    // A declined question returns Declined and rewrites nothing. The test also pins the question's
    // exact text and its Yes/No buttons.
    m_front.Script(false);
    EXPECT_EQ(CaseTree(m_tree.Root()).result, Outcome::Declined);
    EXPECT_EQ(m_tree.Read("A/a.cue"), "title \"one\"\r\n");
    EXPECT_EQ(m_front.Questions().back().text,
              "Обработать регистр букв содержимого CUE-файлов?\r\n(Будут обработаны все "
              "CUE-файлы в стартовой директории...)\r\nЗакройте все приложения, использующие "
              "файлы в этой директории!");
    EXPECT_EQ(m_front.Questions().back().buttons, QuestionButtons::YesNo);

    m_front.Script(true);
    const Outcome outcome = CaseTree(m_tree.Root());
    EXPECT_EQ(outcome.done, 2);
    EXPECT_EQ(m_tree.Read("A/a.cue"), "TITLE \"One\"\r\n");
    EXPECT_EQ(m_tree.Read("A/B/b.CUE"), "PERFORMER \"Two Words\"\r\n");
    EXPECT_EQ(m_tree.Read("A/notes.txt"), "title \"not a sheet\"\r\n");
    // Exactly one progress window with this title is opened and closed by the end, and the
    // operation state is no longer busy.
    EXPECT_EQ(m_front.progressOpened, (QStringList {"Обработка регистра CUE-файлов..."}));
    EXPECT_FALSE(m_front.progressIsOpen);
    EXPECT_FALSE(m_state.Busy());
    EXPECT_EQ(m_front.Lines().last(), "Информация!: Выполнено!\r\nОбработано 2 CUE-файлов");
    EXPECT_EQ(m_front.Messages().back().icon, MessageIcon::Information);
}

TEST_F(CueToolsTest, CaseCorrectionWithoutSheetsStopsAndSaveFailures)
{
    m_tree.Folder("Empty");
    m_front.Script(true);
    // An empty start folder gives NothingToDo and a warning, and the progress window is still
    // closed once.
    EXPECT_EQ(CaseTree(m_tree.Path("Empty")).result, Outcome::NothingToDo);
    EXPECT_EQ(m_front.Lines().last(), "Внимание!: Не найдено ни одного CUE-файла!");
    EXPECT_EQ(m_front.progressCloses, 1);

    // A stop after the first sheet leaves the second as it was.
    m_tree.File("S/1/a.cue", "title a\r\n");
    m_tree.File("S/2/b.cue", "title b\r\n");
    // Every event-processing call asks to stop. The run ends Stopped after one sheet, and the
    // summary still reports that count.
    m_front.onProcessEvents = [&] { m_state.RequestStop(); };
    m_front.Script(true);
    Outcome outcome = CaseTree(m_tree.Path("S"));
    EXPECT_EQ(outcome.result, Outcome::Stopped);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_EQ(m_front.Lines().last(), "Информация!: Выполнено!\r\nОбработано 1 CUE-файлов");
    // Cleared so that the later part of the test is not stopped.
    m_front.onProcessEvents = nullptr;

    // A sheet that cannot be saved ends the run and says so.
    m_tree.File("F/a.cue", "title a\r\n");
    // As in the single-sheet test, the "~" file blocks the save: failed is 1, done is 0, the last
    // message starts with the save warning and the sheet is unchanged.
    m_tree.File("F/a.cue~", "in the way");
    m_front.Script(true);
    outcome = CaseTree(m_tree.Path("F"));
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(outcome.done, 0);
    EXPECT_TRUE(m_front.Lines().last().startsWith("Внимание!: Не удалось сохранить CUE-файл!"));
    EXPECT_EQ(m_tree.Read("F/a.cue"), "title a\r\n");
}

// Album has one sheet and one image to repoint. Tracks has one sheet but two audio files, the case
// the question says is skipped.
TEST_F(CueToolsTest, ImageNamesInteractive)
{
    m_tree.File("Album/Artist - Album.flac", "image");
    m_tree.File("Album/CDImage.cue", Sheet("CDImage.flac"));
    m_tree.File("Tracks/01.mp3", "1");
    m_tree.File("Tracks/02.mp3", "2");
    m_tree.File("Tracks/album.cue", Sheet("old.wav")); // one sheet, two images: left alone

    m_front.Script(false);
    // Declining leaves the Album sheet unchanged. The question text spells out the one-sheet,
    // many-images exception.
    EXPECT_EQ(Images(m_tree.Root(), true).result, Outcome::Declined);
    EXPECT_EQ(m_front.Questions().back().text,
              "Проверить и исправить имена в CUE-файлах?\r\n(Будут обработаны все CUE-файлы в "
              "стартовой директории,\r\nкроме случаев, когда имеется один CUE-файл и более "
              "одного образа...)\r\nЗакройте все приложения, использующие файлы в этой "
              "директории!");
    EXPECT_EQ(m_tree.Read("Album/CDImage.cue"), Sheet("CDImage.flac"));

    m_front.Script(true);
    // With the prefix and second-sheet options the sheet is replaced by CDImage_flac.cue and
    // CDImage_wav.cue, pointing at the folder's image and at that name with .wav. done and the
    // summary both give 2 although the Tracks sheet is untouched.
    const Outcome outcome = Images(m_tree.Root(), true, true, true);
    EXPECT_EQ(outcome.done, 2);
    EXPECT_EQ(m_tree.Names("Album"),
              (QStringList {"Artist - Album.flac", "CDImage_flac.cue", "CDImage_wav.cue"}));
    EXPECT_EQ(m_tree.Read("Album/CDImage_flac.cue"), Sheet("Artist - Album.flac"));
    EXPECT_EQ(m_tree.Read("Album/CDImage_wav.cue"), Sheet("Artist - Album.wav"));
    EXPECT_EQ(m_tree.Read("Tracks/album.cue"), Sheet("old.wav"));
    EXPECT_EQ(m_front.progressOpened, (QStringList {"Коррекция имён образов в CUE-файлах..."}));
    EXPECT_EQ(m_front.Lines().last(),
              "Информация!: Выполнено!\r\nОбработаны  CUE-файлы в 2 альбомах");

    // A second run finds everything in place and changes nothing.
    const QMap<QString, QByteArray> after = FilesOf(m_tree);
    m_front.Script(true);
    Images(m_tree.Root(), true, true, true);
    EXPECT_EQ(FilesOf(m_tree), after);
}

TEST_F(CueToolsTest, ImageNamesSilentAsksAndComplainsAboutNothing)
{
    m_tree.Folder("Empty");
    // A silent run over an empty folder gives NothingToDo with no message or question at all, yet
    // still closes the progress window once.
    EXPECT_EQ(Images(m_tree.Path("Empty"), false).result, Outcome::NothingToDo);
    EXPECT_TRUE(m_front.Entries().empty());
    EXPECT_EQ(m_front.progressCloses, 1);

    // A second frontend that answers yes shares m_table and m_state. With Tool's default
    // interactive mode, the same empty folder now produces the warning.
    ScriptedFrontend interactive;
    interactive.Script(true);
    OperationContext asking {m_table, m_state, interactive};
    EXPECT_EQ(CorrectCueImageNames(asking, Tool(m_tree.Path("Empty"))).result,
              Outcome::NothingToDo);
    EXPECT_EQ(interactive.Lines().last(), "Внимание!: Не найдено ни одного CUE-файла!");

    // Silent over a folder whose image was renamed: no question, the summary.
    m_tree.File("A/New.ape", "image");
    m_tree.File("A/Old.cue", Sheet("Old.ape"));
    // Silent mode repoints the sheet at the folder's only image without asking, and the summary is
    // its only message.
    Images(m_tree.Path("A"), false);
    EXPECT_TRUE(m_front.Questions().empty());
    EXPECT_EQ(m_tree.Read("A/Old.cue"), Sheet("New.ape"));
    EXPECT_EQ(m_front.Lines(),
              QStringList {"Информация!: Выполнено!\r\nОбработаны  CUE-файлы в 1 альбомах"});
}

} // namespace
