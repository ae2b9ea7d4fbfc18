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

// Builds the body a CDDB read request gets: a 210 status line, xmcd header lines, DISCID, DTITLE
// given as "artist / album", DYEAR 1999, DGENRE Pop, one TTITLE line per title, and the lone "."
// that ends a multi-line reply, with every line ending in CRLF.
QByteArray ReadAnswer(const QByteArray &dtitle, const QList<QByteArray> &titles)
{
    QByteArray body = "210 misc 0a0b0c0d CD database entry follows (until terminating `.')\r\n"
                      "# xmcd\r\n#\r\n# Disc length: 6 seconds\r\n#\r\nDISCID=0a0b0c0d\r\n"
                      "DTITLE="
        + dtitle + "\r\nDYEAR=1999\r\nDGENRE=Pop\r\n";
    // Titles are numbered from TTITLE0, so {"One", "Two"} gives TTITLE0=One and TTITLE1=Two; a
    // title holding " / " names its own artist, which the various-artists case relies on.
    for (int i = 0; i < titles.size(); ++i)
        body += "TTITLE" + QByteArray::number(i) + "=" + titles[i] + "\r\n";
    return body + "EXTD=\r\nPLAYORDER=\r\n.\r\n";
}

// Shared by the window tests: an album folder named "Old Name" in a temporary folder, an album
// table, the settings, a frontend that records messages and questions, and a local CDDB server
// whose answer depends on the request.
class FreeDBWindowTest : public ::testing::Test
{
protected:
    // An ASSERT in SetUp ends the test before its body runs if the folder cannot be made.
    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        m_folder = m_work.filePath(QStringLiteral("Old Name"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        // The new-name mask for album rows: with artist Singer A, year 1999 and album Hits it
        // yields "Singer A - 1999 - Hits", as the Renamer apply case checks.
        m_settings.AllowUpCase = false;
        m_settings.NewAlbMasks.text = QStringLiteral("%B - %Y - %A");
        // Every search goes to the local server started with the fixture.
        m_settings.FreeDBServer = m_server.Url();
    }

    QString File(const QString &name) const { return QDir(m_folder).filePath(name); }

    // An album row at 1 and its file rows (name, type, new name, mask) below it.
    void FillAlbum(TableMode mode, const QList<QStringList> &rows)
    {
        // Columns come first, as the column numbers below depend on the mode. Row 0 is the header,
        // 1 the album and 2 onwards the files, so two files make 2 + 2 = 4 rows.
        m_table.SetupColumns(mode);
        m_table.BeginUpdate();
        m_table.SetRowCount(2 + int(rows.size()));
        const int path = PathColumn(mode);
        // The album row's path cell holds the folder, which the window later shows in its bottom
        // panel.
        m_table.SetCell(path, 1, m_folder);
        m_table.SetCell(NameColumn(mode), 1, QStringLiteral("Old Name"));
        // In Renamer the album's new name starts equal to its current name, so an Apply that
        // changes it can be told from a declined one that does not.
        if (mode == TableMode::Renamer)
            m_table.SetCell(RenamerCol::NewName, 1, QStringLiteral("Old Name"));
        // Every check box starts unchecked; an accepted Apply later checks the album row.
        m_table.AddCheckBox(1, false);
        for (int i = 0; i < rows.size(); ++i) {
            const int r = 2 + i;
            m_table.AddCheckBox(r, false);
            m_table.SetCell(NameColumn(mode), r, rows[i][0]);
            m_table.SetCell(TypeColumn(mode), r, rows[i][1]);
            // Name plus type makes the file name, e.g. "01" and ".wav" give "01.wav" inside the
            // album folder.
            m_table.SetCell(path, r, File(rows[i][0] + rows[i][1]));
            if (mode == TableMode::Renamer) {
                m_table.SetCell(RenamerCol::NewName, r, rows[i][2]);
                m_table.SetCell(RenamerCol::Mask, r, rows[i][3]);
            }
        }
        // Passes the album row and the last file row, 1 + rows.size(), e.g. 3 for two files.
        m_table.AddNode(1, 1 + int(rows.size()));
        m_table.EndUpdate();
        // Current cell on the first file row (column 2, row 2); the window loads the album that
        // holds this row.
        m_table.SetSelection(CellRect {2, 2, 2, 2});
    }

    // Two track files of three seconds each.
    void FillTracks(TableMode mode)
    {
        // Three seconds each: the grid shows "0:03" and the CDDB query carries the offsets this
        // length gives.
        cq::test::WriteWav(File("01.wav"), 3);
        cq::test::WriteWav(File("02.wav"), 3);
        FillAlbum(mode, {{"01", ".wav", "01.wav", "%N - %T"}, {"02", ".wav", "02.wav", "%N - %T"}});
    }

    // Search, wait for the listing, choose the first match.
    void SearchAndChoose(TfmFreeDBSearch &w)
    {
        // The answer arrives through the event loop, so events are processed for at most three
        // seconds until the results list fills; a stalled server makes the following ASSERT fail
        // instead of hanging.
        w.Search();
        QElapsedTimer clock;
        clock.start();
        while (w.ResultsList()->count() == 0 && clock.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The server answers a query with one exact match, hence one entry and a status naming one
        // match.
        ASSERT_EQ(w.ResultsList()->count(), 1);
        EXPECT_EQ(w.TopPanel(1), QStringLiteral("Найдено совпадений: 1"));
        // Choosing the match sends the read request whose answer, m_readBody, fills the XMCD,
        // album and file views.
        w.ChooseMatch(0);
    }

    // Read by the server each time a read request arrives, so a test that assigns it before
    // searching changes what the match holds.
    QByteArray m_readBody = ReadAnswer("Various Artists / Hits",
                                       {"Singer A / Song One", "Singer B / Song Two"});
    // Any target containing "query" gets one exact-match line with disc ID 0a0b0c0d; every other
    // target, the read, gets m_readBody. Both come with HTTP status 200.
    CddbTestServer m_server {[this](const QString &target) {
        if (target.contains(QLatin1String("query")))
            return HttpAnswer {200, "200 misc 0a0b0c0d Various Artists / Hits\r\n"};
        return HttpAnswer {200, m_readBody};
    }};
    QTemporaryDir m_work;
    QString m_folder;
    AlbumTable m_table;
    SettingsModel m_settings;
    ScriptedFrontend m_frontend;
};

TEST_F(FreeDBWindowTest, LoadsTheAlbumOfTheCurrentRow)
{
    FillTracks(TableMode::Renamer);
    TfmFreeDBSearch w(m_table, m_settings, m_frontend);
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

    // The constructor does not load; LoadAlbum reads the album of the current row (row 2, so album
    // row 1) into the file grid.
    w.LoadAlbum();
    EXPECT_EQ(w.Kind(), AlbumKind::Tracks);
    QTableWidget *grid = w.FileGrid();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->horizontalHeaderItem(TfmFreeDBSearch::ColNumber)->text(),
              QStringLiteral(" #№ "));
    EXPECT_EQ(grid->item(1, TfmFreeDBSearch::ColFile)->text(), QStringLiteral("02.wav"));
    EXPECT_EQ(grid->item(1, TfmFreeDBSearch::ColTime)->text(), QStringLiteral("0:03"));
    EXPECT_EQ(grid->item(1, TfmFreeDBSearch::ColPath)->text(), File("02.wav"));
    // The first top panel holds the computed disc ID, eight characters long; the query checked in
    // the next case must contain it.
    EXPECT_EQ(w.TopPanel(0).size(), 8);
    EXPECT_EQ(w.TopPanel(1), QStringLiteral("Ожидание..."));
    EXPECT_EQ(w.BottomPanel(0), QStringLiteral("Tracks: 2"));
    EXPECT_EQ(w.BottomPanel(1), m_folder);

    // The header row belongs to no album: the window stays empty.
    m_table.SetSelection(CellRect {2, 0, 2, 0});
    // On the header row no album is found: the grid and panels are emptied and no message is
    // shown.
    w.LoadAlbum();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_TRUE(w.TopPanel(0).isEmpty());
    EXPECT_TRUE(w.BottomPanel(1).isEmpty());
    EXPECT_TRUE(m_frontend.Messages().empty());
}

TEST_F(FreeDBWindowTest, VariousArtistsMatchAppliedInRenamerMode)
{
    FillTracks(TableMode::Renamer);
    TfmFreeDBSearch w(m_table, m_settings, m_frontend);
    w.LoadAlbum();
    SearchAndChoose(w);
    ASSERT_TRUE(m_server.targets.size() >= 2);
    // After the disc ID come 2 tracks, offsets 150 and 375, and 6 seconds. At 75 frames per second
    // the second track starts three seconds after the first, 150 + 3 × 75 = 375, and the two
    // tracks last 3 + 3 = 6 seconds.
    EXPECT_TRUE(
        m_server.targets[0].contains(QStringLiteral("query+") + w.TopPanel(0) + "+2+150+375+6"))
        << m_server.targets[0].toStdString();
    EXPECT_EQ(w.XmcdList()->item(0)->text(), QStringLiteral("# xmcd"));
    QStringList album;
    for (int i = 0; i < w.AlbumList()->count(); ++i)
        album << w.AlbumList()->item(i)->text();
    // Album lines show a track's own artist before its number and title, taken from TTITLE1
    // "Singer B / Song Two".
    EXPECT_TRUE(album.contains(QStringLiteral("Singer B / 02 - Song Two")))
        << album.join('|').toStdString();
    // The grid's title column joins the track's artist and title with " - ".
    EXPECT_EQ(w.FileGrid()->item(0, TfmFreeDBSearch::ColTitle)->text(),
              QStringLiteral("Singer A - Song One"));

    // Declined: the table stays as it was.
    m_frontend.Script({false, true});
    // The scripted answers are used in order: false declines this Apply, so the album keeps "Old
    // Name".
    w.Apply();
    EXPECT_EQ(m_table.Cell(RenamerCol::NewName, 1), QStringLiteral("Old Name"));
    // The second answer, true, lets this Apply write to the table; both calls asked the same
    // question.
    w.Apply();
    ASSERT_EQ(m_frontend.Questions().size(), 2u);
    EXPECT_EQ(m_frontend.Questions()[0].text, FreeDBApplyQuestion());

    // The album row takes the first track's artist, each track its own.
    EXPECT_EQ(m_table.Cell(RenamerCol::Artist, 1), QStringLiteral("Singer A"));
    // The album comes from the DTITLE part after " / " and the year from DYEAR.
    EXPECT_EQ(m_table.Cell(RenamerCol::Album, 1), QStringLiteral("Hits"));
    EXPECT_EQ(m_table.Cell(RenamerCol::Year, 1), QStringLiteral("1999"));
    // Mask "%B - %Y - %A" filled with Singer A, 1999 and Hits.
    EXPECT_EQ(m_table.Cell(RenamerCol::NewName, 1), QStringLiteral("Singer A - 1999 - Hits"));
    // An applied change marks the row for renaming and checks its box.
    EXPECT_EQ(m_table.Cell(RenamerCol::Status, 1), QStringLiteral("Need rename!"));
    EXPECT_TRUE(m_table.IsChecked(1));
    const QStringList artists {"Singer A", "Singer B"};
    const QStringList names {"01 - Singer A - Song One", "02 - Singer B - Song Two"};
    // Tracks sit at rows 2 and 3: each takes its own artist, a two-digit number "01" or "02", and
    // a new name built from its row's mask.
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(m_table.Cell(RenamerCol::Artist, 2 + k), artists[k]);
        EXPECT_EQ(m_table.Cell(RenamerCol::NewName, 2 + k), names[k]);
        EXPECT_EQ(m_table.Cell(RenamerCol::Number, 2 + k), QStringLiteral("0%1").arg(k + 1));
        EXPECT_EQ(m_table.Cell(RenamerCol::Status, 2 + k), QStringLiteral("Need rename!"));
        EXPECT_EQ(m_table.Background(RenamerCol::Status, 2 + k), TableColors::ToolTip);
    }
}

TEST_F(FreeDBWindowTest, RenamerApplyDropsTheTypeSuffixOfTheCueRow)
{
    // A DTITLE with a colon, a character file names may not hold.
    m_readBody = ReadAnswer("Band / Hits: Live", {"One", "Two"});
    cq::test::WriteWav(File("image.wav"), 6);
    // A cue sheet for the six-second image: track 2 starts at 00:03:00, three seconds in, giving
    // two tracks as in the track case.
    cq::test::WriteText(File("image.cue"),
                        "FILE \"image.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n"
                        "    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n"
                        "    INDEX 01 00:03:00\r\n");
    // Both rows share the name "image" and differ only in type; the cue row is row 3.
    FillAlbum(
        TableMode::Renamer,
        {{"image", ".wav", "image.wav", "%B - %A"}, {"image", ".cue", "image.cue", "%B - %A"}});
    TfmFreeDBSearch w(m_table, m_settings, m_frontend);
    w.LoadAlbum();
    // A .wav with its .cue makes the album an image, not tracks.
    ASSERT_EQ(w.Kind(), AlbumKind::Image);
    SearchAndChoose(w);
    m_frontend.Script(true);
    w.Apply();
    // A colon from the database never reaches a name; no suffix is added.
    EXPECT_EQ(m_table.Cell(RenamerCol::NewName, 1), QStringLiteral("Band - 1999 - Hits_ Live"));
    EXPECT_EQ(m_table.Cell(RenamerCol::NewName, 3), QStringLiteral("Band - Hits_ Live"));
    // The wav row and the cue row both get "Band - Hits_ Live" from "%B - %A"; the type stays in
    // its own column.
    EXPECT_EQ(m_table.Cell(RenamerCol::NewName, 2), QStringLiteral("Band - Hits_ Live"));
    // Kind image leaves number and title alone.
    EXPECT_TRUE(m_table.Cell(RenamerCol::Title, 3).isEmpty());
}

TEST_F(FreeDBWindowTest, TaggerApplyMarksWhatIsStillMissing)
{
    m_readBody = ReadAnswer("Band / Hits", {"One"}); // one FreeDB track for two files
    FillTracks(TableMode::Tagger);
    // A background set before Apply, to tell whether Apply repaints album cells whose value it
    // fills.
    m_table.SetBackground(TaggerCol::Artist, 1, TableColors::MoneyGreen);
    TfmFreeDBSearch w(m_table, m_settings, m_frontend);
    w.LoadAlbum();
    SearchAndChoose(w);
    m_frontend.Script(true);
    w.Apply();
    // In Tagger the album row takes its artist from DTITLE and its genre from DGENRE.
    EXPECT_EQ(m_table.Cell(TaggerCol::Artist, 1), QStringLiteral("Band"));
    EXPECT_EQ(m_table.Cell(TaggerCol::Genre, 1), QStringLiteral("Pop"));
    // A fine album value keeps its background.
    EXPECT_EQ(m_table.Background(TaggerCol::Artist, 1), TableColors::MoneyGreen);
    // The first file row gets TTITLE0 and number "01" and is not marked yellow.
    EXPECT_EQ(m_table.Cell(TaggerCol::Title, 2), QStringLiteral("One"));
    EXPECT_EQ(m_table.Cell(TaggerCol::Number, 2), QStringLiteral("01"));
    EXPECT_NE(m_table.Background(TaggerCol::Title, 2), TableColors::Yellow);
    // The second file has no FreeDB track: every value is empty and yellow.
    for (int column : {TaggerCol::Number, TaggerCol::Title, TaggerCol::Artist, TaggerCol::Album,
                       TaggerCol::Year, TaggerCol::Genre}) {
        EXPECT_TRUE(m_table.Cell(column, 3).isEmpty()) << column;
        EXPECT_EQ(m_table.Background(column, 3), TableColors::Yellow) << column;
    }
}

TEST_F(FreeDBWindowTest, SavingTheXmcdTwiceNumbersTheSecondFile)
{
    FillTracks(TableMode::Renamer);
    TfmFreeDBSearch w(m_table, m_settings, m_frontend);
    w.LoadAlbum();
    // Nothing read yet: nothing saved, nothing said.
    w.SaveXmcd();
    // Saving before any match was read writes no file and shows nothing.
    EXPECT_FALSE(QFile::exists(File("FreeDB.xmcd")));
    EXPECT_TRUE(m_frontend.Messages().empty());

    SearchAndChoose(w);
    w.SaveXmcd();
    // The second save finds FreeDB.xmcd taken and writes "FreeDB (2).xmcd" beside it.
    w.SaveXmcd();
    for (const char *name : {"FreeDB.xmcd", "FreeDB (2).xmcd"}) {
        QFile saved(File(QString::fromLatin1(name)));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << name;
        // Both files hold the read answer as CutXmcd leaves it, with one CRLF appended.
        EXPECT_EQ(saved.readAll().toStdString(),
                  (CutXmcd(QString::fromLatin1(m_readBody)) + "\r\n").toStdString())
            << name;
    }
    // One message per save; the second confirms the save to the album folder.
    ASSERT_EQ(m_frontend.Messages().size(), 2u);
    EXPECT_EQ(m_frontend.Messages()[1].text, QStringLiteral("XMCD-файл сохранён в папке альбома!"));
}

TEST_F(FreeDBWindowTest, NoMatchListsNothing)
{
    FillTracks(TableMode::Renamer);
    TfmFreeDBSearch w(m_table, m_settings, m_frontend);
    w.LoadAlbum();
    // Two failing answers: a 202 "no match" line and an empty body.
    for (const QByteArray &answer : {QByteArray("202 No match found\r\n"), QByteArray()}) {
        // A fresh server per answer; the settings point the next search at it, and its lambda
        // returns the answer of the current pass.
        CddbTestServer quiet {[&](const QString &) { return HttpAnswer {200, answer}; }};
        m_settings.FreeDBServer = quiet.Url();
        // The failure status is checked as soon as Search returns, then again after 300 ms of
        // processed events, by which time it shows waiting again.
        w.Search();
        EXPECT_EQ(w.TopPanel(1), QStringLiteral("Не найдено или ошибка...")) << answer.constData();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(w.TopPanel(1), QStringLiteral("Ожидание...")) << answer.constData();
        EXPECT_EQ(w.ResultsList()->count(), 0);
        // Nothing chosen, so Apply asks nothing and changes nothing.
        w.Apply();
        EXPECT_TRUE(m_frontend.Questions().empty());
    }
}

TEST_F(FreeDBWindowTest, CopyPutsTheSelectedAlbumLinesOnTheClipboard)
{
    FillTracks(TableMode::Renamer);
    TfmFreeDBSearch w(m_table, m_settings, m_frontend);
    w.LoadAlbum();
    SearchAndChoose(w);
    ASSERT_GT(w.AlbumList()->count(), 2);
    w.AlbumList()->item(0)->setSelected(true);
    w.AlbumList()->item(2)->setSelected(true);
    w.CopyAlbumLines();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Artist:  Various Artists\r\nYear:    1999\r\n"));
}

TEST_F(FreeDBWindowTest, PreviousAndNextWalkTheAlbums)
{
    m_table.SetupColumns(TableMode::Renamer);
    // With the row after each album's last track a separator, the second album lands at 1 + 1 + 2
    // + 1 = 5 and the third at 5 + 1 + 1 + 1 = 8.
    cq::test::FillAlbums(m_table, {2, 1, 1}, false, m_work.path()); // albums at rows 1, 5, 8
    m_table.SetSelection(CellRect {2, 2, 2, 2});
    TfmFreeDBSearch w(m_table, m_settings, m_frontend);
    w.PreviousAlbum(); // the first album: nothing moves
    EXPECT_EQ(m_table.Selection().top, 2);
    w.NextAlbum();
    EXPECT_EQ(m_table.Selection().top, 5);
    w.NextAlbum();
    EXPECT_EQ(m_table.Selection().top, 8);
    w.NextAlbum(); // the last album: the selection ends on the last row
    EXPECT_EQ(m_table.Selection().top, m_table.LastRow());
    // From the last row, inside the album at 8, Previous goes to the album before it, at 5.
    w.PreviousAlbum();
    EXPECT_EQ(m_table.Selection().top, 5);
}

TEST_F(FreeDBWindowTest, OpensOnlyWithAnAlbumTableInRenamerOrTagger)
{
    std::unique_ptr<TfmFreeDBSearch> window;
    // In Cleaner mode Open does nothing at all: no message, question or other frontend entry.
    m_table.SetupColumns(TableMode::Cleaner);
    TfmFreeDBSearch::Open(window, m_table, m_settings, m_frontend, nullptr);
    EXPECT_TRUE(m_frontend.Entries().empty());
    m_table.SetupColumns(TableMode::Tagger);
    // In Tagger an empty table has no album: Open warns once and leaves the window pointer null.
    TfmFreeDBSearch::Open(window, m_table, m_settings, m_frontend, nullptr);
    ASSERT_EQ(m_frontend.Messages().size(), 1u);
    EXPECT_EQ(m_frontend.Messages()[0].caption, QStringLiteral("Внимание!"));
    EXPECT_EQ(m_frontend.Messages()[0].text, FreeDBNeedsAlbumText());
    EXPECT_EQ(m_frontend.Messages()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(window, nullptr);
}

TEST_F(FreeDBWindowTest, ClosingInRenamerModeRunsTheDuplicateChecks)
{
    cq::test::WriteWav(File("a.wav"), 3);
    cq::test::WriteWav(File("b.wav"), 3);
    // Two tracks that would get the same new name.
    FillAlbum(TableMode::Renamer, {{"a", ".wav", "same", "%T"}, {"b", ".wav", "same", "%T"}});
    // Collapsed before opening, so that closing can be seen to expand it again.
    m_table.ToggleAlbum(1);
    ASSERT_TRUE(m_table.IsCollapsed(1));
    // With conflict messages off, the duplicate check only marks cells and no message box appears.
    m_settings.DisableConflictMess = true;
    QWidget main;
    main.show();
    bool mainHidden = false;
    QString shownFolder;
    // Open runs the window modally and returns only when it closes; this timer fires inside that
    // loop every 10 ms, records what it sees while the window is up and rejects it.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *w = dynamic_cast<TfmFreeDBSearch *>(QApplication::activeModalWidget())) {
            mainHidden = !main.isVisible();
            shownFolder = w->AlbumFolder();
            w->reject();
        }
    });
    closer.start();
    std::unique_ptr<TfmFreeDBSearch> window;
    // Returns once the timer has rejected the window; the window object stays in window.
    TfmFreeDBSearch::Open(window, m_table, m_settings, m_frontend, &main);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(mainHidden);
    EXPECT_EQ(shownFolder, m_folder);
    // After closing, main is shown again, the album is expanded and both tracks' equal new names
    // are marked yellow.
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(m_table.IsCollapsed(1));
    for (int row : {2, 3})
        EXPECT_EQ(m_table.Background(RenamerCol::NewName, row), TableColors::Yellow) << row;
    EXPECT_TRUE(m_frontend.Messages().empty());
}

} // namespace

namespace {

// In a small and in a large font the file grid shows a four-digit year whole
// and a long title on one line, cut short with an ellipsis.
TEST_F(FreeDBWindowTest, YearAndLongTitleFitTheirFont)
{
    // The application font is changed per pass and put back at the end.
    const QFont original = QApplication::font();
    m_readBody = ReadAnswer("Singer / Hits",
                            {"A Title Far Too Long For Its Column (Extended Mix)", "Two"});
    FillTracks(TableMode::Tagger);
    for (const int points : {8, 12}) {
        QFont font = original;
        font.setPointSize(points);
        // Set before the window is made, so its layout uses this size.
        QApplication::setFont(font);
        TfmFreeDBSearch w(m_table, m_settings, m_frontend);
        w.LoadAlbum();
        SearchAndChoose(w);
        QTableWidget *grid = w.FileGrid();
        ASSERT_EQ(grid->item(0, TfmFreeDBSearch::ColYear)->text(), QStringLiteral("1999"));
        const QAbstractItemView *view = grid;
        // The year column is at least as wide as its widest text needs, so "1999" shows whole.
        EXPECT_GE(grid->columnWidth(TfmFreeDBSearch::ColYear),
                  view->sizeHintForColumn(TfmFreeDBSearch::ColYear))
            << points;
        // The title column is narrower than the long title needs; with no word wrap and right
        // eliding it shows on one line ending in an ellipsis.
        EXPECT_LT(grid->columnWidth(TfmFreeDBSearch::ColTitle),
                  view->sizeHintForColumn(TfmFreeDBSearch::ColTitle))
            << points;
        EXPECT_FALSE(grid->wordWrap());
        EXPECT_EQ(grid->textElideMode(), Qt::ElideRight);
    }
    QApplication::setFont(original);
}

} // namespace
