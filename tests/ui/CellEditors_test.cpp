/*
 * Tests for the row editors (new name and value) and for the window commands that open them, run
 * against an in-memory album table filled from two albums. Dialogs opened by a command are modal,
 * so each test queues a zero-delay timer first; it fires inside the dialog's own event loop, fills
 * fields and then accepts or rejects. Messages and yes/no answers go through a scripted frontend,
 * which records what was shown and gives back scripted answers. The value editor's genre list
 * lives in a file, and its contents are checked after the editor is destroyed.
 */
#include "ui/TfmFindReplace.h"
#include "ui/TfmNewNameEditor.h"
#include "ui/TfmValueEditor.h"
#include "ui/TfmValueEditorCommands.h"

#include "core/AlbumTable.h"
#include "support/NameEditTables.h"
#include "core/OperationFrame.h"
#include "core/SettingsModel.h"
#include "platform/Codec1251.h"
#include "support/ScriptedFrontend.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace cq;
using namespace cq::test;

namespace {

// Finds the button by its object name among the dialog's children. A failed ASSERT here returns
// only from this helper, not from the calling test.
void Click(QWidget *dialog, const char *name)
{
    auto *button = dialog->findChild<QPushButton *>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

// The test passes this function itself, not its result, to the new name editor.
NameEditOptions PlainOptions()
{
    NameEditOptions o;
    o.albumTemplate = QStringLiteral("%B - %Y - %A");
    return o;
}

TEST(NewNameEditorWindow, LoadsRowPreviewsAndWrites)
{
    AlbumTable t;
    FillEditorTable(t, TableMode::Renamer, TwoAlbums());
    ScriptedFrontend front;
    // The second list holds the album and track templates; "%N - %T" is what turns number 02 and
    // title Two into "02 - Two".
    TfmNewNameEditor editor(PlainOptions,
                            {QStringLiteral("%B - %Y - %A"), QStringLiteral("%N - %T")});
    // Row 3 is a track inside the first album, so both Next and Prev are enabled.
    editor.Prepare(t, 3, front, {});
    EXPECT_EQ(editor.edPath->text(), "/m/A - 1999 - X/02 - Two.mp3");
    EXPECT_EQ(editor.edTitle->text(), "Two");
    EXPECT_EQ(editor.edExt->text(), ".mp3");
    EXPECT_EQ(editor.edNewName->text(), "02 - Two");
    EXPECT_TRUE(editor.btNext->isEnabled() && editor.btPrev->isEnabled());

    // The preview follows the fields as typed; a pasted tab becomes " - ".
    editor.edTitle->setText(QStringLiteral("two_x"));
    EXPECT_EQ(editor.edNewName->text(), "02 - two_x");
    editor.edNewName->setText(QStringLiteral("Artist\tAlbum"));
    EXPECT_EQ(editor.edNewName->text(), "Artist - Album");

    // ">" beside Title writes the cell and rebuilds the row.
    Click(&editor, "sbWriteTitle");
    EXPECT_EQ(t.Cell(RenamerCol::Title, 3), "two_x");
    EXPECT_EQ(t.Cell(RenamerCol::NewName, 3), "02 - two_x");
    EXPECT_EQ(t.Cell(RenamerCol::Status, 3), "Need rename!");

    // A selection in Title only: "AB AB" changes that part.
    editor.chbAllFields->setChecked(false);
    // Selects one character at offset 4 of "two_x", the "x", so upper case gives "two_X" and
    // Artist is left as it is.
    editor.SetFieldSelection(editor.edTitle, 4, 1);
    Click(&editor, "sbUpper");
    EXPECT_EQ(editor.edTitle->text(), "two_X");
    EXPECT_EQ(editor.edArtist->text(), "A");
    editor.chbAllFields->setChecked(true);
    Click(&editor, "sbUpper");
    EXPECT_EQ(editor.edArtist->text(), "A");
    EXPECT_EQ(editor.edTitle->text(), "TWO_X");

    // Next from the last track of album 1 lands on album 2's row.
    Click(&editor, "btNext");
    // The first Next reaches the last track of album 1, and the second crosses into album 2.
    Click(&editor, "btNext");
    EXPECT_EQ(editor.CurrentRow(), kAlbum2);
    EXPECT_TRUE(editor.IsAlbumRow());
    EXPECT_EQ(t.Selection(),
              (CellRect {RenamerCol::CurrentName, kAlbum2, RenamerCol::NewName, kAlbum2}));
    EXPECT_EQ(editor.edNewName->text(), "B - 2001 - Y");

    // OK with a backslash on an album row: the folder message, the table kept.
    editor.edNewName->setText(QStringLiteral("Artist\\Album"));
    // The first OK only cleans the text and shows one message. The second OK, with the cleaned
    // text, writes it into the table.
    Click(&editor, "btOK");
    EXPECT_EQ(editor.edNewName->text(), "Artist_Album");
    EXPECT_EQ(t.Cell(RenamerCol::NewName, kAlbum2), "B - 2001 - Y");
    ASSERT_EQ(front.Messages().size(), 1u);
    Click(&editor, "btOK");
    EXPECT_EQ(t.Cell(RenamerCol::NewName, kAlbum2), "Artist_Album");
}

TEST(ValueEditorWindow, GenresAndWrites)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString genreFile = dir.filePath(QStringLiteral("Genres.txt"));
    {
        QFile f(genreFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // CRLF line endings, because the file is compared byte for byte after the editor is gone.
        f.write("Rock\r\nJazz\r\n");
    }
    AlbumTable t;
    FillEditorTable(t, TableMode::Tagger, TwoAlbums());
    ScriptedFrontend front;
    {
        TfmValueEditor editor(genreFile);
        editor.Prepare(t, 7, front, {});
        EXPECT_EQ(editor.cbGenre->count(), 2);
        EXPECT_EQ(editor.cbGenre->currentText(), "Rock");
        EXPECT_EQ(editor.edExt->text(), ".mp3");

        // "rock" differs from "Rock" only in case. It counts as already listed: the index stays 0,
        // one message is shown and nothing is added.
        editor.cbGenre->setEditText(QStringLiteral("rock"));
        editor.AddGenre();
        EXPECT_EQ(editor.cbGenre->currentIndex(), 0);
        ASSERT_EQ(front.Messages().size(), 1u);
        editor.cbGenre->setEditText(QStringLiteral("Ska"));
        editor.AddGenre();
        EXPECT_EQ(editor.cbGenre->count(), 3);

        // ">>" with an empty genre empties the album's genres; ">" does not.
        editor.cbGenre->setEditText(QString());
        Click(&editor, "sbWriteGenre");
        EXPECT_EQ(t.Cell(TaggerCol::Genre, 7), "Rock");
        Click(&editor, "sbWriteAllGenre");
        EXPECT_EQ(t.Cell(TaggerCol::Genre, kAlbum2), "");
        EXPECT_EQ(t.Cell(TaggerCol::Genre, 8), "");

        // OK trims the spaces and writes only the current row, row 7. Row 8 keeps "2001".
        editor.cbYear->setEditText(QStringLiteral(" 1977 "));
        Click(&editor, "btOK");
        EXPECT_EQ(t.Cell(TaggerCol::Year, 7), "1977");
        EXPECT_EQ(t.Cell(TaggerCol::Year, 8), "2001");

        // The scripted "no" declines loading the standard genres, so the count stays 3.
        front.Script({false});
        Click(&editor, "sbStandardGenres");
        EXPECT_EQ(editor.cbGenre->count(), 3);
    }
    // The list goes back to the file when the window goes.
    QFile f(genreFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Rock\r\nJazz\r\nSka\r\n"));
}

// Presses the modal dialog's OK once it is shown, after prepare ran on it.
template<typename Dialog> void AcceptWhenShown(const std::function<void(Dialog &)> &prepare)
{
    // A zero-delay shot runs once the dialog's exec loop processes events, so by then the active
    // modal widget is the dialog. Accepting it ends exec and returns control to the command.
    QTimer::singleShot(0, [prepare] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        prepare(*dialog);
        dialog->accept();
    });
}

TEST(CellEditorCommands, FindReplaceAndSetValueWriteIntoTheTable)
{
    AlbumTable t;
    FillEditorTable(t, TableMode::Renamer, TwoAlbums());
    OperationState operations;
    ScriptedFrontend front;
    SettingsModel settings;
    settings.DisableConflictMess = true;
    CommandContext context {t, operations, front, settings, QString()};
    QTemporaryDir dir;
    // The temporary folder is where the dialogs look for their list files.
    CellEditorDialogs editors(nullptr, dir.path());
    WindowCommands commands = BindWindowCommands(editors, nullptr);

    // The match is case-blind: "two" finds "Two" in row 3, turning "02 - Two" into "02 - Zwei",
    // and the status follows.
    t.SetSelection({RenamerCol::NewName, 2, RenamerCol::NewName, 4});
    AcceptWhenShown<TfmFindReplace>([](TfmFindReplace &d) {
        d.edFind->setText(QStringLiteral("two"));
        d.edReplace->setText(QStringLiteral("Zwei"));
    });
    commands.findReplace(context);
    EXPECT_EQ(t.Cell(RenamerCol::NewName, 3), "02 - Zwei");
    EXPECT_EQ(t.Cell(RenamerCol::Status, 3), "Need rename!");

    t.SetSelection({RenamerCol::Title, 7, RenamerCol::Title, 7});
    // The padded value is trimmed, and NewName is rebuilt as "01 - Solo" from the track number.
    AcceptWhenShown<TfmSetValue>(
        [](TfmSetValue &d) { d.edValue->setText(QStringLiteral(" Solo ")); });
    commands.setValueForSelection(context);
    EXPECT_EQ(t.Cell(RenamerCol::Title, 7), "Solo");
    EXPECT_EQ(t.Cell(RenamerCol::NewName, 7), "01 - Solo");

    // Afterwards the duplicate checks mark names that now collide.
    t.SetSelection({RenamerCol::Number, 7, RenamerCol::Title, kLastRow});
    // Number and Title of every selected row both become "Same", so each rebuilt name is "Same -
    // Same". The duplicates are shaded yellow and unchecked.
    AcceptWhenShown<TfmSetValue>(
        [](TfmSetValue &d) { d.edValue->setText(QStringLiteral("Same")); });
    commands.setValueForSelection(context);
    EXPECT_EQ(t.Cell(RenamerCol::NewName, 7), "Same - Same");
    EXPECT_EQ(t.Cell(RenamerCol::NewName, kLastRow), "Same - Same");
    EXPECT_EQ(t.Background(RenamerCol::NewName, 7), TableColors::Yellow);
    EXPECT_FALSE(t.IsChecked(7));
    EXPECT_FALSE(t.IsChecked(kLastRow));

    // Cancel leaves the table alone.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TfmSetValue *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->edValue->setText(QStringLiteral("Other"));
        dialog->reject();
    });
    commands.setValueForSelection(context);
    EXPECT_EQ(t.Cell(RenamerCol::Title, 7), "Same");

    // The row editor opens on the row it is given.
    context.row = kLastTrack1;
    int shownRow = -1;
    // shownRow is captured by reference, so the test can read it after the dialog closes.
    QTimer::singleShot(0, [&] {
        auto *editor = qobject_cast<TfmNewNameEditor *>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        shownRow = editor->CurrentRow();
        editor->reject();
    });
    commands.editRow(context);
    EXPECT_EQ(shownRow, kLastTrack1);
}

// List files that are there but cannot be read (folders in their places) are
// named, each in one message, the first time an editor meets them; the
// editor still opens, and the genre list is not written over them.
TEST(CellEditorCommands, UnreadableListFilesAreNamedOnce)
{
    AlbumTable t;
    FillEditorTable(t, TableMode::Tagger, TwoAlbums());
    OperationState operations;
    ScriptedFrontend front;
    SettingsModel settings;
    CommandContext context {t, operations, front, settings, QString()};
    QTemporaryDir dir;
    // Paths are converted to native separators because the messages quote them that way.
    const QString genres = QDir::toNativeSeparators(dir.filePath(QStringLiteral("Genres.txt")));
    const QString umlauts = QDir::toNativeSeparators(
        dir.filePath(QStringLiteral("ReplUmlauts.txt")));
    // Folders made at the list file paths make the files exist but unreadable.
    ASSERT_TRUE(QDir().mkpath(genres));
    ASSERT_TRUE(QDir().mkpath(umlauts));
    {
        CellEditorDialogs editors(nullptr, dir.path());
        WindowCommands commands = BindWindowCommands(editors, nullptr);
        context.row = 7;
        // The editor is opened twice, yet exactly two messages arrive (one per file), so each file
        // is reported only on the first opening.
        for (int i = 0; i < 2; ++i) {
            bool shown = false;
            QTimer::singleShot(0, [&shown] {
                auto *editor = qobject_cast<TfmValueEditor *>(QApplication::activeModalWidget());
                ASSERT_NE(editor, nullptr);
                shown = true;
                editor->reject();
            });
            commands.editRow(context);
            EXPECT_TRUE(shown);
        }
    }
    ASSERT_EQ(front.Messages().size(), 2u);
    EXPECT_EQ(front.Messages()[0].caption, "Внимание!");
    EXPECT_TRUE(front.Messages()[0].text.startsWith("Список жанров не удалось прочитать"));
    EXPECT_TRUE(front.Messages()[0].text.endsWith("\"" + genres + "\": it is a folder"));
    EXPECT_TRUE(front.Messages()[1].text.startsWith("Таблицу замены умлаутов не удалось"));
    EXPECT_TRUE(front.Messages()[1].text.endsWith("\"" + umlauts + "\": it is a folder"));
    // The genre path is still a folder, so the editor's teardown did not write the list over it.
    EXPECT_TRUE(QFileInfo(genres).isDir());
}

} // namespace
