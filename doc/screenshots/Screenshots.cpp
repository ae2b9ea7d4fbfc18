// Takes the manual's pictures from the real windows: the main window in each
// mode after a real scan of a sample collection, every tab of the settings
// panel, the editors, the FreeDB window (answered by a small CDDB server on
// this machine) and Tonvik after it checked the collection.
//
//     cq_screenshots OUT_FOLDER COLLECTION
//
// scripts/screenshots.sh makes the collection and runs this program offscreen.
// Any picture that cannot be taken ends the program with status 1, so a
// broken window never leaves an old picture in the manual unnoticed.

#include "core/AlbumTable.h"
#include "core/SettingsModel.h"
#include "core/TableLayout.h"
#include "scan/OptionsFromSettings.h"
#include "ui/AlbumGrid.h"
#include "ui/SettingsPage.h"
#include "ui/TfmFindReplace.h"
#include "ui/TfmFreeDBSearch.h"
#include "ui/TfmInfo.h"
#include "ui/TfmMain.h"
#include "ui/TfmNewNameEditor.h"
#include "ui/TfmValueEditor.h"

#include "CMainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace cq;

namespace {

// Pictures wider than this are scaled down to it.
constexpr int kMaxWidth = 1024;

QString g_outFolder;
bool g_failed = false;

void Fail(const QString &what)
{
    std::fprintf(stderr, "screenshots: %s\n", qPrintable(what));
    g_failed = true;
}

// Lets the windows lay themselves out and paint.
void Settle(int ms = 200)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Waits until ready() holds, at most timeoutMs.
bool WaitFor(const std::function<bool()> &ready, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void Save(QWidget *widget, const QString &name)
{
    Settle();
    QImage image = widget->grab().toImage();
    if (image.isNull() || image.width() < 50 || image.height() < 30) {
        Fail(QStringLiteral("%1: nothing to grab").arg(name));
        return;
    }
    if (image.width() > kMaxWidth)
        image = image.scaledToWidth(kMaxWidth, Qt::SmoothTransformation);
    // Screen pictures need no alpha; RGB32 keeps the files small.
    image = image.convertToFormat(QImage::Format_RGB32);
    const QString path = QDir(g_outFolder).filePath(name + QStringLiteral(".png"));
    // For PNG the lowest quality is the strongest compression; nothing is lost.
    if (!image.save(path, "PNG", 0))
        Fail(QStringLiteral("%1: cannot write").arg(path));
    else
        std::fprintf(stderr, "screenshots: %s\n", qPrintable(path));
}

// Shows a modal dialog through its own exec-based call, takes its picture and
// closes it.
void SaveModal(QDialog *dialog, const QString &name, const std::function<void()> &run)
{
    QTimer::singleShot(300, dialog, [dialog, name] {
        Save(dialog, name);
        dialog->reject();
    });
    run();
}

// Message boxes are answered with their default button and reported, so a
// question can never stop the run.
class BoxAnswerer
{
public:
    BoxAnswerer()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            std::fprintf(stderr, "screenshots: message \"%s\"\n",
                         qPrintable(box->text().simplified()));
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                yes->click();
            else if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// A CDDB server on 127.0.0.1 that finds two matches for any disc and answers
// a read with the album given to it: enough for the FreeDB window to show a
// real search.
class LocalCddb
{
public:
    LocalCddb() { m_server.listen(QHostAddress::LocalHost, 0); }

    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    bool Listening() const { return m_server.isListening(); }

    void Serve(const QString &artist, const QString &album, const QString &year,
               const QStringList &titles)
    {
        QByteArray read = "210 rock 7a0c1b10 CD database entry follows (until terminating `.')\r\n"
                          "# xmcd\r\n#\r\n# Disc length: 180 seconds\r\n#\r\n"
                          "DISCID=7a0c1b10\r\nDTITLE="
            + (artist + QStringLiteral(" / ") + album).toUtf8() + "\r\nDYEAR=" + year.toUtf8()
            + "\r\nDGENRE=Rock\r\n";
        for (int i = 0; i < titles.size(); ++i)
            read += "TTITLE" + QByteArray::number(i) + "=" + titles[i].toUtf8() + "\r\n";
        read += "EXTD=\r\nPLAYORDER=\r\n.\r\n";
        const QByteArray title = (artist + QStringLiteral(" / ") + album).toUtf8();
        const QByteArray query
            = "211 Found inexact matches, list follows (until terminating `.')\r\n"
              "rock 7a0c1b10 "
            + title + "\r\nmisc 7a0c1b11 " + title + " (Remastered)\r\n.\r\n";
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this, query, read] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, query, read] {
                    const QByteArray request = socket->peek(socket->bytesAvailable());
                    if (!request.contains("\r\n\r\n"))
                        return;
                    const QByteArray body = request.contains("query") ? query : read;
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                                  "Connection: close\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    QTcpServer m_server;
};

// The first track row of the table whose status asks for a rename, else row 2.
int TrackRowToEdit(AlbumTable &table)
{
    for (int row = 1; row < table.RowCount(); ++row) {
        if (!table.IsAlbumRow(row) && !table.Cell(RenamerCol::Path, row).isEmpty()
            && table.Cell(RenamerCol::Status, row) == QStringLiteral("Need rename!"))
            return row;
    }
    return 2;
}

// Scrolls the main window's table so that the album of the first row that
// shows what a mode is about comes first, and makes that row current.
void ShowFirstRowWhere(TfmMain &w, const std::function<bool(int row)> &wanted)
{
    AlbumTable &table = w.Table();
    for (int row = 1; row < table.RowCount(); ++row) {
        if (!wanted(row))
            continue;
        const int album = table.AlbumRowOf(row);
        w.Grid()->ScrollToTableRow(album > 0 ? album : row);
        w.Grid()->SetCurrentCell(NameColumn(table.Mode()), row);
        return;
    }
}

// The first album row of the table that holds separate tracks (two or more).
int AlbumWithTracks(AlbumTable &table)
{
    for (int row = 1; row < table.RowCount(); ++row) {
        if (table.IsAlbumRow(row) && table.AlbumSpan(row) > 3)
            return row;
    }
    return 1;
}

void ShootMainWindow(TfmMain &w, const QString &collection)
{
    w.ToggleButtonRow();
    w.SetStartFolderText(QDir::toNativeSeparators(collection));
    w.show();
    Settle(400);

    // Renamer
    w.SetMode(TableMode::Renamer);
    w.Scan();
    if (w.Table().IsEmpty())
        Fail(QStringLiteral("the Renamer scan found no album"));
    ShowFirstRowWhere(w, [&w](int row) {
        return w.Table().Cell(RenamerCol::Status, row) == QStringLiteral("Need rename!");
    });
    Save(&w, QStringLiteral("main_renamer"));

    // The settings panel, one picture per tab.
    w.ToggleSettingsPanel();
    Settle();
    SettingsPage *page = w.SettingsPanel();
    const QStringList tabs = {
        QStringLiteral("settings_scan"),    QStringLiteral("settings_renamer"),
        QStringLiteral("settings_text"),    QStringLiteral("settings_tagger"),
        QStringLiteral("settings_cleaner"), QStringLiteral("settings_cue"),
        QStringLiteral("settings_content"), QStringLiteral("settings_misc"),
    };
    if (page->count() != tabs.size())
        Fail(QStringLiteral("the settings panel has %1 tabs").arg(page->count()));
    for (int i = 0; i < page->count() && i < tabs.size(); ++i) {
        page->setCurrentIndex(i);
        Save(page, tabs[i]);
    }
    page->setCurrentIndex(page->TabOf(QStringLiteral("Ренэймер")));
    Save(&w, QStringLiteral("main_settings"));
    w.ToggleSettingsPanel();
}

void ShootRenamerDialogs(TfmMain &w)
{
    SettingsModel &settings = w.Settings();
    AlbumTable &table = w.Table();

    const QStringList masks = settings.NewAlbMasks.items + settings.NewTrkMasks.items
        + settings.NewImgMasks.items;
    SettingsModel *live = &settings;
    TfmNewNameEditor editor(
        [live] {
            return NameEditOptions {NameOptionsFrom(*live), live->NewAlbMasks.text};
        },
        masks, &w);
    editor.Prepare(table, TrackRowToEdit(table), w.Front(), {});
    editor.show();
    Save(&editor, QStringLiteral("editor_newname"));
    editor.hide();

    TfmFindReplace findReplace(&w);
    findReplace.edFind->setText(QStringLiteral("Intro"));
    findReplace.edReplace->setText(QStringLiteral("Вступление"));
    SaveModal(&findReplace, QStringLiteral("find_replace"),
              [&] { findReplace.Ask(TableMode::Renamer); });

    TfmSetValue setValue(&w);
    setValue.edValue->setText(QStringLiteral("1984"));
    SaveModal(&setValue, QStringLiteral("set_value"), [&] { setValue.Ask(); });

    TfmInfo info(&w);
    SaveModal(&info, QStringLiteral("about"), [&] { info.exec(); });

    // FreeDB: the first album of separate tracks, answered by the local server.
    LocalCddb cddb;
    if (!cddb.Listening()) {
        Fail(QStringLiteral("no local CDDB server"));
        return;
    }
    const int album = AlbumWithTracks(table);
    QStringList titles;
    for (int row = album + 1; row < album + table.AlbumSpan(album); ++row)
        titles << table.Cell(RenamerCol::Title, row);
    cddb.Serve(table.Cell(RenamerCol::Artist, album), table.Cell(RenamerCol::Album, album),
               table.Cell(RenamerCol::Year, album), titles);
    settings.FreeDBServer = cddb.Url();
    table.SetSelection(CellRect {RenamerCol::CurrentName, album, RenamerCol::CurrentName, album});
    TfmFreeDBSearch freedb(table, settings, w.Front(), &w);
    freedb.resize(808, 560);
    freedb.show();
    Settle();
    freedb.Search();
    if (!WaitFor([&] { return freedb.ResultsList()->count() > 0; }, 5000)) {
        Fail(QStringLiteral("the FreeDB window listed no match"));
    } else {
        freedb.ChooseMatch(0);
        Settle(300);
    }
    Save(&freedb, QStringLiteral("freedb"));
    freedb.hide();
}

void ShootTagger(TfmMain &w, const QString &work)
{
    w.Settings().TaggerPriority = 1; // "Тэг, Генератор": the tags' disagreements show
    w.SettingsPanel()->LoadFromModel();
    w.SetMode(TableMode::Tagger);
    w.Scan();
    if (w.Table().IsEmpty())
        Fail(QStringLiteral("the Tagger scan found no album"));
    // An album whose files disagree shows its yellow marks.
    ShowFirstRowWhere(w, [&w](int row) {
        return w.Table().IsAlbumRow(row)
            && (w.Table().Background(TaggerCol::Artist, row) == TableColors::Yellow
                || w.Table().Background(TaggerCol::Year, row) == TableColors::Yellow
                || w.Table().Background(TaggerCol::Album, row) == TableColors::Yellow);
    });
    Save(&w, QStringLiteral("main_tagger"));

    const QString genres = QDir(work).filePath(QStringLiteral("Genres.txt"));
    QFile file(genres);
    if (file.open(QIODevice::WriteOnly))
        file.write("Blues\r\nClassical\r\nJazz\r\nPop\r\nRock\r\n");
    file.close();
    TfmValueEditor editor(genres, &w);
    editor.Prepare(w.Table(), 2, w.Front(), {});
    editor.show();
    Save(&editor, QStringLiteral("editor_value"));
    editor.hide();
}

void ShootCleaner(TfmMain &w)
{
    w.SetMode(TableMode::Cleaner);
    w.Scan();
    if (w.Table().IsEmpty())
        Fail(QStringLiteral("the Cleaner found no file"));
    Save(&w, QStringLiteral("main_cleaner"));
}

void ShootTonvik(const QString &collection)
{
    tonvik::CMainWindow tester(2);
    tester.resize(760, 500);
    tester.show();
    Settle();
    tester.AddPaths({QDir::toNativeSeparators(collection)});
    const bool done = WaitFor(
        [&] { return tester.ReportBox()->toPlainText().contains(QStringLiteral("scanned in")); },
        120000);
    if (!done)
        Fail(QStringLiteral("Tonvik did not finish"));
    // The report starts at its head: the summary and the failed files.
    tester.ReportBox()->moveCursor(QTextCursor::Start);
    Save(&tester, QStringLiteral("tonvik"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QString());
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fputs("Usage: cq_screenshots OUT_FOLDER COLLECTION\n", stderr);
        return 2;
    }
    g_outFolder = args[1];
    const QString collection = QDir(args[2]).absolutePath();
    if (!QDir().mkpath(g_outFolder) || !QFileInfo(collection).isDir()) {
        std::fputs("screenshots: no output folder or no collection\n", stderr);
        return 2;
    }

    BoxAnswerer answerer;
    QTemporaryDir work; // the window's Settings.ini and the genre list
    if (!work.isValid())
        return 2;
    {
        MainWindowOptions options;
        options.settingsFolder = work.path();
        // Default settings, so the settings tabs show the defaults; the
        // answerer takes any message a scan shows.
        TfmMain w(options);
        ShootMainWindow(w, collection);
        ShootRenamerDialogs(w);
        ShootTagger(w, work.path());
        ShootCleaner(w);
        w.hide();
    }
    ShootTonvik(collection);
    return g_failed ? 1 : 0;
}
