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

QByteArray Sheet(const char *image)
{
    return QByteArray("PERFORMER \"Band\"\r\nFILE \"") + image
        + "\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n";
}

TEST(CorrectCueCase, RewritesGenrePerformerAndTitleValuesOnly)
{
    TempTree tree;
    const QString path = tree.file("A/album.cue",
                                   "rem genre \"heavy_metal\"\n"
                                   "REM DATE \"1999 live_take\"\n"
                                   "rem comment \"ExactAudioCopy v0.99\"\n"
                                   "performer the band\n"
                                   "title \"songs for a performer who sings\"\n"
                                   "file \"x.flac\" wave\n"
                                   "  track 01 audio\n"
                                   "    title \"part_ii of it\"\n"
                                   "    PERFORMER\"glued\"\n"
                                   "    index 01 00:00:00\n");

    EXPECT_TRUE(CorrectCueCase(path));

    EXPECT_EQ(tree.read("A/album.cue"),
              "REM GENRE \"Heavy Metal\"\r\n"
              "REM DATE \"1999 live_take\"\r\n"
              "rem comment \"ExactAudioCopy v0.99\"\r\n"
              "PERFORMER \"The Band\"\r\n"
              "TITLE \"songs for a PERFORMER \"Who Sings\"\r\n"
              "FILE \"x.flac\" WAVE\r\n"
              "  TRACK 01 AUDIO\r\n"
              "    TITLE \"Part II Of It\"\r\n"
              "    PERFORMER\"glued\"\r\n"
              "    INDEX 01 00:00:00\r\n");
}

TEST(CorrectCueCase, MissingOrUnsavableSheetsAreNotCounted)
{
    TempTree tree;
    EXPECT_FALSE(CorrectCueCase(tree.path("missing.cue")));
    EXPECT_FALSE(CorrectCueCase(tree.folder("folder.cue")));

    const QString path = tree.file("A/a.cue", "title x\r\n");
    tree.file("A/a.cue~", "a file of the user's in the way of the temporary");
    QString error;
    EXPECT_FALSE(CorrectCueCase(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(tree.read("A/a.cue"), "title x\r\n");
    EXPECT_EQ(tree.read("A/a.cue~"), "a file of the user's in the way of the temporary");
}

class CueToolsTest : public ::testing::Test
{
protected:
    CdVolumeCheck Cd()
    {
        return [this](const QString &) { return onCd; };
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
    Outcome CaseTree(const QString &start) { return CorrectCueCaseInTree(context, Tool(start)); }
    Outcome Images(const QString &start, bool interactive, bool addPrefix = false,
                   bool create2Cue = false)
    {
        return CorrectCueImageNames(context, Tool(start, interactive, addPrefix, create2Cue));
    }

    TempTree tree;
    OperationState state;
    ScriptedFrontend front;
    AlbumTable table;
    OperationContext context {table, state, front};
    bool onCd = false;
};

TEST_F(CueToolsTest, BothToolsRefuseACdVolumeAndAMissingStartFolder)
{
    tree.file("A/a.cue", "title x\r\n");
    const QMap<QString, QByteArray> before = FilesOf(tree);
    struct Case
    {
        bool onCd;
        QString start;
        QString message;
    } cases[] = {
        {true, tree.root(),
         "Внимание!: Операция недоступна!\r\nСкопируйте альбомы на жёсткий диск."},
        {false, tree.path("missing"), "Внимание!: Не найдена или не задана стартовая директория!"},
        {false, QString(), "Внимание!: Не найдена или не задана стартовая директория!"},
    };
    for (const Case &c : cases) {
        onCd = c.onCd;
        for (bool interactive : {true, false}) {
            front = ScriptedFrontend();
            front.script({true, true});
            EXPECT_EQ(Images(c.start, interactive).result, Outcome::Refused);
            EXPECT_EQ(CaseTree(c.start).result, Outcome::Refused);
            EXPECT_EQ(front.lines(), (QStringList {c.message, c.message}));
            EXPECT_EQ(front.entries()[0].icon, MessageIcon::Warning);
            EXPECT_TRUE(front.progressOpened.isEmpty());
        }
    }
    EXPECT_EQ(FilesOf(tree), before);
}

TEST_F(CueToolsTest, CaseCorrectionOverTheTree)
{
    tree.file("A/a.cue", "title \"one\"\r\n");
    tree.file("A/B/b.CUE", "performer two_words\r\n");
    tree.file("A/notes.txt", "title \"not a sheet\"\r\n");
    tree.folder("C/folder.cue");

    front.script(false);
    EXPECT_EQ(CaseTree(tree.root()).result, Outcome::Declined);
    EXPECT_EQ(tree.read("A/a.cue"), "title \"one\"\r\n");
    EXPECT_EQ(front.questions().back().text,
              "Обработать регистр букв содержимого CUE-файлов?\r\n(Будут обработаны все "
              "CUE-файлы в стартовой директории...)\r\nЗакройте все приложения, использующие "
              "файлы в этой директории!");
    EXPECT_EQ(front.questions().back().buttons, QuestionButtons::YesNo);

    front.script(true);
    const Outcome outcome = CaseTree(tree.root());
    EXPECT_EQ(outcome.done, 2);
    EXPECT_EQ(tree.read("A/a.cue"), "TITLE \"One\"\r\n");
    EXPECT_EQ(tree.read("A/B/b.CUE"), "PERFORMER \"Two Words\"\r\n");
    EXPECT_EQ(tree.read("A/notes.txt"), "title \"not a sheet\"\r\n");
    EXPECT_EQ(front.progressOpened, (QStringList {"Обработка регистра CUE-файлов..."}));
    EXPECT_FALSE(front.progressIsOpen);
    EXPECT_FALSE(state.busy());
    EXPECT_EQ(front.lines().last(), "Информация!: Выполнено!\r\nОбработано 2 CUE-файлов");
    EXPECT_EQ(front.messages().back().icon, MessageIcon::Information);
}

TEST_F(CueToolsTest, CaseCorrectionWithoutSheetsStopsAndSaveFailures)
{
    tree.folder("Empty");
    front.script(true);
    EXPECT_EQ(CaseTree(tree.path("Empty")).result, Outcome::NothingToDo);
    EXPECT_EQ(front.lines().last(), "Внимание!: Не найдено ни одного CUE-файла!");
    EXPECT_EQ(front.progressCloses, 1);

    // A stop after the first sheet leaves the second as it was.
    tree.file("S/1/a.cue", "title a\r\n");
    tree.file("S/2/b.cue", "title b\r\n");
    front.onProcessEvents = [&] { state.requestStop(); };
    front.script(true);
    Outcome outcome = CaseTree(tree.path("S"));
    EXPECT_EQ(outcome.result, Outcome::Stopped);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_EQ(front.lines().last(), "Информация!: Выполнено!\r\nОбработано 1 CUE-файлов");
    front.onProcessEvents = nullptr;

    // A sheet that cannot be saved ends the run and says so.
    tree.file("F/a.cue", "title a\r\n");
    tree.file("F/a.cue~", "in the way");
    front.script(true);
    outcome = CaseTree(tree.path("F"));
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(outcome.done, 0);
    EXPECT_TRUE(front.lines().last().startsWith("Внимание!: Не удалось сохранить CUE-файл!"));
    EXPECT_EQ(tree.read("F/a.cue"), "title a\r\n");
}

TEST_F(CueToolsTest, ImageNamesInteractive)
{
    tree.file("Album/Artist - Album.flac", "image");
    tree.file("Album/CDImage.cue", Sheet("CDImage.flac"));
    tree.file("Tracks/01.mp3", "1");
    tree.file("Tracks/02.mp3", "2");
    tree.file("Tracks/album.cue", Sheet("old.wav")); // one sheet, two images: left alone

    front.script(false);
    EXPECT_EQ(Images(tree.root(), true).result, Outcome::Declined);
    EXPECT_EQ(front.questions().back().text,
              "Проверить и исправить имена в CUE-файлах?\r\n(Будут обработаны все CUE-файлы в "
              "стартовой директории,\r\nкроме случаев, когда имеется один CUE-файл и более "
              "одного образа...)\r\nЗакройте все приложения, использующие файлы в этой "
              "директории!");
    EXPECT_EQ(tree.read("Album/CDImage.cue"), Sheet("CDImage.flac"));

    front.script(true);
    const Outcome outcome = Images(tree.root(), true, true, true);
    EXPECT_EQ(outcome.done, 2);
    EXPECT_EQ(tree.names("Album"),
              (QStringList {"Artist - Album.flac", "CDImage_flac.cue", "CDImage_wav.cue"}));
    EXPECT_EQ(tree.read("Album/CDImage_flac.cue"), Sheet("Artist - Album.flac"));
    EXPECT_EQ(tree.read("Album/CDImage_wav.cue"), Sheet("Artist - Album.wav"));
    EXPECT_EQ(tree.read("Tracks/album.cue"), Sheet("old.wav"));
    EXPECT_EQ(front.progressOpened, (QStringList {"Коррекция имён образов в CUE-файлах..."}));
    EXPECT_EQ(front.lines().last(),
              "Информация!: Выполнено!\r\nОбработаны  CUE-файлы в 2 альбомах");

    // A second run finds everything in place and changes nothing.
    const QMap<QString, QByteArray> after = FilesOf(tree);
    front.script(true);
    Images(tree.root(), true, true, true);
    EXPECT_EQ(FilesOf(tree), after);
}

TEST_F(CueToolsTest, ImageNamesSilentAsksAndComplainsAboutNothing)
{
    tree.folder("Empty");
    EXPECT_EQ(Images(tree.path("Empty"), false).result, Outcome::NothingToDo);
    EXPECT_TRUE(front.entries().empty());
    EXPECT_EQ(front.progressCloses, 1);

    ScriptedFrontend interactive;
    interactive.script(true);
    OperationContext asking {table, state, interactive};
    EXPECT_EQ(CorrectCueImageNames(asking, Tool(tree.path("Empty"))).result, Outcome::NothingToDo);
    EXPECT_EQ(interactive.lines().last(), "Внимание!: Не найдено ни одного CUE-файла!");

    // Silent over a folder whose image was renamed: no question, the summary.
    tree.file("A/New.ape", "image");
    tree.file("A/Old.cue", Sheet("Old.ape"));
    Images(tree.path("A"), false);
    EXPECT_TRUE(front.questions().empty());
    EXPECT_EQ(tree.read("A/Old.cue"), Sheet("New.ape"));
    EXPECT_EQ(front.lines(),
              QStringList {"Информация!: Выполнено!\r\nОбработаны  CUE-файлы в 1 альбомах"});
}

} // namespace
