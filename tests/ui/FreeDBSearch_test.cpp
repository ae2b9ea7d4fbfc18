// The FreeDB search window, offscreen, against a local CDDB server: loading
// the album of the current row, search and choice of a match, Apply in both
// modes, the XMCD file, Previous / Next and the opening rules.

#include "core/AlbumTable.h"
#include "core/SettingsModel.h"
#include "core/TableLayout.h"
#include "support/ScriptedFrontend.h"
#include "ui/TfmFreeDBSearch.h"
#include "support/freedb/CddbTestServer.h"
#include "support/freedb/FreeDBTestFiles.h"
#include "ui/UiTestSupport.h"

#include <QClipboard>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace cq;
using cq::test::CddbTestServer;
using cq::test::HttpAnswer;
using cq::test::ScriptedFrontend;

namespace {

QByteArray ReadAnswer(const QByteArray &dtitle, const QList<QByteArray> &titles)
{
    QByteArray body = "210 misc 0a0b0c0d CD database entry follows (until terminating `.')\r\n"
                      "# xmcd\r\n#\r\n# Disc length: 6 seconds\r\n#\r\nDISCID=0a0b0c0d\r\n"
                      "DTITLE="
        + dtitle + "\r\nDYEAR=1999\r\nDGENRE=Pop\r\n";
    for (int i = 0; i < titles.size(); ++i)
        body += "TTITLE" + QByteArray::number(i) + "=" + titles[i] + "\r\n";
    return body + "EXTD=\r\nPLAYORDER=\r\n.\r\n";
}

class FreeDBWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        folder = work.filePath(QStringLiteral("Old Name"));
        ASSERT_TRUE(QDir().mkpath(folder));
        settings.AllowUpCase = false;
        settings.NewAlbMasks.text = QStringLiteral("%B - %Y - %A");
        settings.FreeDBServer = server.url();
    }

    QString file(const QString &name) const { return QDir(folder).filePath(name); }

    // An album row at 1 and its file rows (name, type, new name, mask) below it.
    void fillAlbum(TableMode mode, const QList<QStringList> &rows)
    {
        table.SetupColumns(mode);
        table.BeginUpdate();
        table.SetRowCount(2 + int(rows.size()));
        const int path = PathColumn(mode);
        table.SetCell(path, 1, folder);
        table.SetCell(NameColumn(mode), 1, QStringLiteral("Old Name"));
        if (mode == TableMode::Renamer)
            table.SetCell(RenamerCol::NewName, 1, QStringLiteral("Old Name"));
        table.AddCheckBox(1, false);
        for (int i = 0; i < rows.size(); ++i) {
            const int r = 2 + i;
            table.AddCheckBox(r, false);
            table.SetCell(NameColumn(mode), r, rows[i][0]);
            table.SetCell(TypeColumn(mode), r, rows[i][1]);
            table.SetCell(path, r, file(rows[i][0] + rows[i][1]));
            if (mode == TableMode::Renamer) {
                table.SetCell(RenamerCol::NewName, r, rows[i][2]);
                table.SetCell(RenamerCol::Mask, r, rows[i][3]);
            }
        }
        table.AddNode(1, 1 + int(rows.size()));
        table.EndUpdate();
        table.SetSelection(CellRect {2, 2, 2, 2});
    }

    // Two track files of three seconds each.
    void fillTracks(TableMode mode)
    {
        cq::test::WriteWav(file("01.wav"), 3);
        cq::test::WriteWav(file("02.wav"), 3);
        fillAlbum(mode, {{"01", ".wav", "01.wav", "%N - %T"}, {"02", ".wav", "02.wav", "%N - %T"}});
    }

    // Search, wait for the listing, choose the first match.
    void searchAndChoose(TfmFreeDBSearch &w)
    {
        w.search();
        QElapsedTimer clock;
        clock.start();
        while (w.resultsList()->count() == 0 && clock.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(w.resultsList()->count(), 1);
        EXPECT_EQ(w.topPanel(1), QStringLiteral("Найдено совпадений: 1"));
        w.chooseMatch(0);
    }

    QByteArray readBody = ReadAnswer("Various Artists / Hits",
                                     {"Singer A / Song One", "Singer B / Song Two"});
    CddbTestServer server {[this](const QString &target) {
        if (target.contains(QLatin1String("query")))
            return HttpAnswer {200, "200 misc 0a0b0c0d Various Artists / Hits\r\n"};
        return HttpAnswer {200, readBody};
    }};
    QTemporaryDir work;
    QString folder;
    AlbumTable table;
    SettingsModel settings;
    ScriptedFrontend frontend;
};

TEST_F(FreeDBWindowTest, LoadsTheAlbumOfTheCurrentRow)
{
    fillTracks(TableMode::Renamer);
    TfmFreeDBSearch w(table, settings, frontend);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Music Search"));
    EXPECT_EQ(w.minimumSize(), QSize(500, 395));
    EXPECT_EQ(w.maximumSize(), QSize(808, 608));
    const std::pair<const char *, const char *> hints[] = {
        {"btPrevAlbum", "Предыдущий альбом"},
        {"btNextAlbum", "Следующий альбом"},
        {"sbSearchDiscID", "Отправить запрос на FreeDB"},
        {"sbSetInGrid", "Применить к полям основной таблицы"},
        {"sbXMCDSave", "Сохранить XMCD-файл в папку альбома"},
        {"sbCloseWindow", "Закрыть окно"}};
    for (const auto &[name, hint] : hints) {
        auto *button = w.findChild<QToolButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(hint)) << name;
    }

    w.loadAlbum();
    EXPECT_EQ(w.kind(), AlbumKind::Tracks);
    QTableWidget *grid = w.fileGrid();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->horizontalHeaderItem(TfmFreeDBSearch::ColNumber)->text(),
              QStringLiteral(" #№ "));
    EXPECT_EQ(grid->item(1, TfmFreeDBSearch::ColFile)->text(), QStringLiteral("02.wav"));
    EXPECT_EQ(grid->item(1, TfmFreeDBSearch::ColTime)->text(), QStringLiteral("0:03"));
    EXPECT_EQ(grid->item(1, TfmFreeDBSearch::ColPath)->text(), file("02.wav"));
    EXPECT_EQ(w.topPanel(0).size(), 8);
    EXPECT_EQ(w.topPanel(1), QStringLiteral("Ожидание..."));
    EXPECT_EQ(w.bottomPanel(0), QStringLiteral("Tracks: 2"));
    EXPECT_EQ(w.bottomPanel(1), folder);

    // The header row belongs to no album: the window stays empty.
    table.SetSelection(CellRect {2, 0, 2, 0});
    w.loadAlbum();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_TRUE(w.topPanel(0).isEmpty());
    EXPECT_TRUE(w.bottomPanel(1).isEmpty());
    EXPECT_TRUE(frontend.messages().empty());
}

TEST_F(FreeDBWindowTest, VariousArtistsMatchAppliedInRenamerMode)
{
    fillTracks(TableMode::Renamer);
    TfmFreeDBSearch w(table, settings, frontend);
    w.loadAlbum();
    searchAndChoose(w);
    ASSERT_TRUE(server.targets.size() >= 2);
    EXPECT_TRUE(
        server.targets[0].contains(QStringLiteral("query+") + w.topPanel(0) + "+2+150+375+6"))
        << server.targets[0].toStdString();
    EXPECT_EQ(w.xmcdList()->item(0)->text(), QStringLiteral("# xmcd"));
    QStringList album;
    for (int i = 0; i < w.albumList()->count(); ++i)
        album << w.albumList()->item(i)->text();
    EXPECT_TRUE(album.contains(QStringLiteral("Singer B / 02 - Song Two")))
        << album.join('|').toStdString();
    EXPECT_EQ(w.fileGrid()->item(0, TfmFreeDBSearch::ColTitle)->text(),
              QStringLiteral("Singer A - Song One"));

    // Declined: the table stays as it was.
    frontend.script({false, true});
    w.apply();
    EXPECT_EQ(table.cell(RenamerCol::NewName, 1), QStringLiteral("Old Name"));
    w.apply();
    ASSERT_EQ(frontend.questions().size(), 2u);
    EXPECT_EQ(frontend.questions()[0].text, FreeDBApplyQuestion());

    // The album row takes the first track's artist, each track its own.
    EXPECT_EQ(table.cell(RenamerCol::Artist, 1), QStringLiteral("Singer A"));
    EXPECT_EQ(table.cell(RenamerCol::Album, 1), QStringLiteral("Hits"));
    EXPECT_EQ(table.cell(RenamerCol::Year, 1), QStringLiteral("1999"));
    EXPECT_EQ(table.cell(RenamerCol::NewName, 1), QStringLiteral("Singer A - 1999 - Hits"));
    EXPECT_EQ(table.cell(RenamerCol::Status, 1), QStringLiteral("Need rename!"));
    EXPECT_TRUE(table.isChecked(1));
    const QStringList artists {"Singer A", "Singer B"};
    const QStringList names {"01 - Singer A - Song One", "02 - Singer B - Song Two"};
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(table.cell(RenamerCol::Artist, 2 + k), artists[k]);
        EXPECT_EQ(table.cell(RenamerCol::NewName, 2 + k), names[k]);
        EXPECT_EQ(table.cell(RenamerCol::Number, 2 + k), QStringLiteral("0%1").arg(k + 1));
        EXPECT_EQ(table.cell(RenamerCol::Status, 2 + k), QStringLiteral("Need rename!"));
        EXPECT_EQ(table.background(RenamerCol::Status, 2 + k), TableColors::ToolTip);
    }
}

TEST_F(FreeDBWindowTest, RenamerApplyDropsTheTypeSuffixOfTheCueRow)
{
    readBody = ReadAnswer("Band / Hits: Live", {"One", "Two"});
    cq::test::WriteWav(file("image.wav"), 6);
    cq::test::WriteText(file("image.cue"),
                        "FILE \"image.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n"
                        "    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n"
                        "    INDEX 01 00:03:00\r\n");
    fillAlbum(
        TableMode::Renamer,
        {{"image", ".wav", "image.wav", "%B - %A"}, {"image", ".cue", "image.cue", "%B - %A"}});
    TfmFreeDBSearch w(table, settings, frontend);
    w.loadAlbum();
    ASSERT_EQ(w.kind(), AlbumKind::Image);
    searchAndChoose(w);
    frontend.script(true);
    w.apply();
    // A colon from the database never reaches a name; no suffix is added.
    EXPECT_EQ(table.cell(RenamerCol::NewName, 1), QStringLiteral("Band - 1999 - Hits_ Live"));
    EXPECT_EQ(table.cell(RenamerCol::NewName, 3), QStringLiteral("Band - Hits_ Live"));
    EXPECT_EQ(table.cell(RenamerCol::NewName, 2), QStringLiteral("Band - Hits_ Live"));
    // Kind image leaves number and title alone.
    EXPECT_TRUE(table.cell(RenamerCol::Title, 3).isEmpty());
}

TEST_F(FreeDBWindowTest, TaggerApplyMarksWhatIsStillMissing)
{
    readBody = ReadAnswer("Band / Hits", {"One"}); // one FreeDB track for two files
    fillTracks(TableMode::Tagger);
    table.SetBackground(TaggerCol::Artist, 1, TableColors::MoneyGreen);
    TfmFreeDBSearch w(table, settings, frontend);
    w.loadAlbum();
    searchAndChoose(w);
    frontend.script(true);
    w.apply();
    EXPECT_EQ(table.cell(TaggerCol::Artist, 1), QStringLiteral("Band"));
    EXPECT_EQ(table.cell(TaggerCol::Genre, 1), QStringLiteral("Pop"));
    // A fine album value keeps its background.
    EXPECT_EQ(table.background(TaggerCol::Artist, 1), TableColors::MoneyGreen);
    EXPECT_EQ(table.cell(TaggerCol::Title, 2), QStringLiteral("One"));
    EXPECT_EQ(table.cell(TaggerCol::Number, 2), QStringLiteral("01"));
    EXPECT_NE(table.background(TaggerCol::Title, 2), TableColors::Yellow);
    // The second file has no FreeDB track: every value is empty and yellow.
    for (int column : {TaggerCol::Number, TaggerCol::Title, TaggerCol::Artist, TaggerCol::Album,
                       TaggerCol::Year, TaggerCol::Genre}) {
        EXPECT_TRUE(table.cell(column, 3).isEmpty()) << column;
        EXPECT_EQ(table.background(column, 3), TableColors::Yellow) << column;
    }
}

TEST_F(FreeDBWindowTest, SavingTheXmcdTwiceNumbersTheSecondFile)
{
    fillTracks(TableMode::Renamer);
    TfmFreeDBSearch w(table, settings, frontend);
    w.loadAlbum();
    // Nothing read yet: nothing saved, nothing said.
    w.saveXmcd();
    EXPECT_FALSE(QFile::exists(file("FreeDB.xmcd")));
    EXPECT_TRUE(frontend.messages().empty());

    searchAndChoose(w);
    w.saveXmcd();
    w.saveXmcd();
    for (const char *name : {"FreeDB.xmcd", "FreeDB (2).xmcd"}) {
        QFile saved(file(QString::fromLatin1(name)));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(saved.readAll().toStdString(),
                  (CutXmcd(QString::fromLatin1(readBody)) + "\r\n").toStdString())
            << name;
    }
    ASSERT_EQ(frontend.messages().size(), 2u);
    EXPECT_EQ(frontend.messages()[1].text, QStringLiteral("XMCD-файл сохранён в папке альбома!"));
}

TEST_F(FreeDBWindowTest, NoMatchListsNothing)
{
    fillTracks(TableMode::Renamer);
    TfmFreeDBSearch w(table, settings, frontend);
    w.loadAlbum();
    for (const QByteArray &answer : {QByteArray("202 No match found\r\n"), QByteArray()}) {
        CddbTestServer quiet {[&](const QString &) { return HttpAnswer {200, answer}; }};
        settings.FreeDBServer = quiet.url();
        w.search();
        EXPECT_EQ(w.topPanel(1), QStringLiteral("Не найдено или ошибка...")) << answer.constData();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(w.topPanel(1), QStringLiteral("Ожидание...")) << answer.constData();
        EXPECT_EQ(w.resultsList()->count(), 0);
        // Nothing chosen, so Apply asks nothing and changes nothing.
        w.apply();
        EXPECT_TRUE(frontend.questions().empty());
    }
}

TEST_F(FreeDBWindowTest, CopyPutsTheSelectedAlbumLinesOnTheClipboard)
{
    fillTracks(TableMode::Renamer);
    TfmFreeDBSearch w(table, settings, frontend);
    w.loadAlbum();
    searchAndChoose(w);
    ASSERT_GT(w.albumList()->count(), 2);
    w.albumList()->item(0)->setSelected(true);
    w.albumList()->item(2)->setSelected(true);
    w.copyAlbumLines();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Artist:  Various Artists\r\nYear:    1999\r\n"));
}

TEST_F(FreeDBWindowTest, PreviousAndNextWalkTheAlbums)
{
    table.SetupColumns(TableMode::Renamer);
    cq::test::FillAlbums(table, {2, 1, 1}, false, work.path()); // albums at rows 1, 5, 8
    table.SetSelection(CellRect {2, 2, 2, 2});
    TfmFreeDBSearch w(table, settings, frontend);
    w.previousAlbum(); // the first album: nothing moves
    EXPECT_EQ(table.selection().top, 2);
    w.nextAlbum();
    EXPECT_EQ(table.selection().top, 5);
    w.nextAlbum();
    EXPECT_EQ(table.selection().top, 8);
    w.nextAlbum(); // the last album: the selection ends on the last row
    EXPECT_EQ(table.selection().top, table.lastRow());
    w.previousAlbum();
    EXPECT_EQ(table.selection().top, 5);
}

TEST_F(FreeDBWindowTest, OpensOnlyWithAnAlbumTableInRenamerOrTagger)
{
    std::unique_ptr<TfmFreeDBSearch> window;
    table.SetupColumns(TableMode::Cleaner);
    TfmFreeDBSearch::Open(window, table, settings, frontend, nullptr);
    EXPECT_TRUE(frontend.entries().empty());
    table.SetupColumns(TableMode::Tagger);
    TfmFreeDBSearch::Open(window, table, settings, frontend, nullptr);
    ASSERT_EQ(frontend.messages().size(), 1u);
    EXPECT_EQ(frontend.messages()[0].caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(frontend.messages()[0].text, FreeDBNeedsAlbumText());
    EXPECT_EQ(frontend.messages()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(window, nullptr);
}

TEST_F(FreeDBWindowTest, ClosingInRenamerModeRunsTheDuplicateChecks)
{
    cq::test::WriteWav(file("a.wav"), 3);
    cq::test::WriteWav(file("b.wav"), 3);
    // Two tracks that would get the same new name.
    fillAlbum(TableMode::Renamer, {{"a", ".wav", "same", "%T"}, {"b", ".wav", "same", "%T"}});
    table.ToggleAlbum(1);
    ASSERT_TRUE(table.isCollapsed(1));
    settings.DisableConflictMess = true;
    QWidget main;
    main.show();
    bool mainHidden = false;
    QString shownFolder;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *w = dynamic_cast<TfmFreeDBSearch *>(QApplication::activeModalWidget())) {
            mainHidden = !main.isVisible();
            shownFolder = w->albumFolder();
            w->reject();
        }
    });
    closer.start();
    std::unique_ptr<TfmFreeDBSearch> window;
    TfmFreeDBSearch::Open(window, table, settings, frontend, &main);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(mainHidden);
    EXPECT_EQ(shownFolder, folder);
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(table.isCollapsed(1));
    for (int row : {2, 3})
        EXPECT_EQ(table.background(RenamerCol::NewName, row), TableColors::Yellow) << row;
    EXPECT_TRUE(frontend.messages().empty());
}

} // namespace
