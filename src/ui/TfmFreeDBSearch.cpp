/*
 * Finds a disc in FreeDB for the album under the main table's selection and writes the chosen
 * match back into that table. Open() hides the main window and runs the dialog modally, and every
 * show calls LoadAlbum(). LoadAlbum() fills the grid with the album's track files, maps each grid
 * row to its table row in m_gridRows, and computes m_disc from the files. Search() queries the
 * server through m_cddb, then lists the matches after a timer. A double-click calls ChooseMatch(),
 * which reads one match into the XMCD list, the album list and the grid's FreeDB columns. Apply()
 * and SaveXmcd() then use that shown data, and the previous/next buttons move the selection and
 * load another album.
 */
#include "ui/TfmFreeDBSearch.h"

#include "core/AlbumTable.h"
#include "core/Frontend.h"
#include "core/SettingsModel.h"
#include "core/TableLayout.h"
#include "freedb/Connection.h"
#include "freedb/FreeDBApply.h"
#include "freedb/FreeDBSearch.h"
#include "naming/NameTemplate.h"
#include "naming/StringUtils.h"
#include "scan/DuplicateNames.h"
#include "scan/OptionsFromSettings.h"
#include "ui/AlbumGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <cmath>

namespace cq {

// The warning that Open() shows when the table holds nothing to search for.
QString FreeDBNeedsAlbumText()
{
    return QStringLiteral("Сначала нужно выбрать режим Renamer или Tagger,\r\n"
                          "просканировать и выбрать нужный альбом!");
}

QString FreeDBApplyQuestion()
{
    return QStringLiteral("Полученные данные об альбоме будут занесены\r\n"
                          "в основную таблицу, в соответствующие ячейки.\r\nПродолжить?");
}

namespace {

const QString kWaiting = QStringLiteral("Ожидание...");
const QString kConnecting = QStringLiteral("Соединение с FreeDB...");

// Shows a wait cursor for as long as the object lives. The destructor restores the cursor even
// when a scope is left early, as ChooseMatch does for an empty reply.
class BusyPointer
{
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

// Negative values are clamped to zero, and the seconds are rounded and zero-padded. For example,
// 125.6 rounds to 126 and gives "2:06".
QString MinutesSeconds(double seconds)
{
    const int whole = int(std::lround(std::max(seconds, 0.0)));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QListWidget *MakeList(const QString &hint, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setToolTip(hint);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return list;
}

} // namespace

TfmFreeDBSearch::TfmFreeDBSearch(AlbumTable &table, SettingsModel &settings, Frontend &frontend,
                                 QWidget *parent)
    : QDialog(parent), m_table(table), m_settings(settings), m_frontend(frontend), m_cddb(frontend)
{
    setObjectName(QStringLiteral("fmFreeDBSearch"));
    setWindowTitle(QStringLiteral("Music Search"));
    // The main window is hidden while this one runs, so minimising this
    // window minimises the application.
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    setMinimumSize(500, 395);
    setMaximumSize(808, 608);
    resize(640, 480);
    // Status lines reported by the connection go to the right-hand top panel, the same place as
    // this window's own state texts.
    m_cddb.onStatus = [this](const QString &text) { SetState(text); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *topBar = new QStatusBar(this);
    topBar->setSizeGripEnabled(false);
    // Each bar has two panels. m_top[0] holds the disc ID and m_top[1] the state. m_bottom[0]
    // holds the track count and m_bottom[1] the album path.
    for (int i = 0; i < 2; ++i) {
        m_top[i] = new QLabel(this);
        m_bottom[i] = new QLabel(this);
    }
    topBar->addWidget(m_top[0]);
    topBar->addWidget(m_top[1], 1);
    layout->addWidget(topBar);

    auto *tools = new QHBoxLayout;
    // Each tool button is connected to a member slot and kept in m_buttons, so that LoadAlbum can
    // apply the flat-button setting to all of them.
    auto button = [&](const char *name, const QString &caption, const QString &hint, auto slot) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(hint);
        connect(b, &QToolButton::clicked, this, slot);
        tools->addWidget(b);
        m_buttons << b;
    };
    button("btPrevAlbum", QStringLiteral("Пред."), QStringLiteral("Предыдущий альбом"),
           &TfmFreeDBSearch::PreviousAlbum);
    button("btNextAlbum", QStringLiteral("След."), QStringLiteral("Следующий альбом"),
           &TfmFreeDBSearch::NextAlbum);
    button("sbSearchDiscID", QStringLiteral("Поиск"), QStringLiteral("Отправить запрос на FreeDB"),
           &TfmFreeDBSearch::Search);
    button("sbSetInGrid", QStringLiteral("OK"),
           QStringLiteral("Применить к полям основной таблицы"), &TfmFreeDBSearch::Apply);
    button("sbXMCDSave", QStringLiteral("XMCD"),
           QStringLiteral("Сохранить XMCD-файл в папку альбома"), &TfmFreeDBSearch::SaveXmcd);
    tools->addStretch(1);
    // Closing rejects the dialog, which ends exec() in Open() so that the main window shows again.
    button("sbCloseWindow", QString(QChar(0x2715)), QStringLiteral("Закрыть окно"),
           &TfmFreeDBSearch::reject);
    layout->addLayout(tools);

    auto *split = new QSplitter(Qt::Vertical, this);
    auto *lists = new QSplitter(Qt::Horizontal, split);
    m_results = MakeList(QStringLiteral("Найденные альбомы (даблклик что бы выбрать)"), lists);
    m_results->setObjectName(QStringLiteral("lbResults"));
    m_albumList = MakeList(QStringLiteral("Содержимое выбранного альбома"), lists);
    m_albumList->setObjectName(QStringLiteral("lbAlbum"));
    m_albumList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_albumList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_xmcd = MakeList(QStringLiteral("Содержимое XMCD- файла"), lists);
    m_xmcd->setObjectName(QStringLiteral("lbXMCD"));
    // The clicked row is used as the match index for m_cddb.Read, so the result list must stay in
    // the order ListMatches added the matches.
    connect(m_results, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { ChooseMatch(m_results->row(item)); });
    connect(m_albumList, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Копировать в буфер"), this,
                       &TfmFreeDBSearch::CopyAlbumLines);
        menu.exec(m_albumList->viewport()->mapToGlobal(at));
    });

    m_grid = new QTableWidget(0, ColCount, split);
    m_grid->setObjectName(QStringLiteral("sgFiles"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("#"), QStringLiteral("#"), QStringLiteral("Файл"), QStringLiteral("Время"),
         QStringLiteral(" #№ "), QStringLiteral("Track"), QStringLiteral("Artist"),
         QStringLiteral("Year"), QStringLiteral("Album"), QStringLiteral("Genre"),
         QStringLiteral("Путь")});
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One line per file; a text wider than its column ends in "…".
    m_grid->setWordWrap(false);
    m_grid->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    // Widths for a small font, widened with the grid's font as in the main
    // table.
    const double scale = ColumnScaleFor(m_grid->fontMetrics());
    const std::pair<int, int> widths[] = {{ColNode, 20},    {ColCheck, 20},  {ColFile, 150},
                                          {ColNumber, 30},  {ColYear, 30},   {ColGenre, 50},
                                          {ColArtist, 100}, {ColAlbum, 100}, {ColTitle, 100}};
    for (const auto &[column, width] : widths)
        m_grid->setColumnWidth(column, ScaledColumnWidth(width, scale));
    layout->addWidget(split, 1);

    auto *bottomBar = new QStatusBar(this);
    bottomBar->setSizeGripEnabled(false);
    bottomBar->addWidget(m_bottom[0]);
    bottomBar->addWidget(m_bottom[1], 1);
    layout->addWidget(bottomBar);
}

TfmFreeDBSearch::~TfmFreeDBSearch() = default;

// Masking with 1 keeps any index on one of the two panels. For example, 2 reads panel 0 and 3
// reads panel 1.
QString TfmFreeDBSearch::TopPanel(int index) const
{
    return m_top[index & 1]->text();
}
QString TfmFreeDBSearch::BottomPanel(int index) const
{
    return m_bottom[index & 1]->text();
}

void TfmFreeDBSearch::SetState(const QString &text)
{
    m_top[1]->setText(text);
}

// Resets every per-album field. After it, m_albumRow is -1 and m_disc is empty, so KindUsable() is
// false until an album loads.
void TfmFreeDBSearch::ClearWindow()
{
    m_results->clear();
    m_albumList->clear();
    m_xmcd->clear();
    m_grid->setRowCount(0);
    m_gridRows.clear();
    m_disc = DiscIdResult {};
    m_albumRow = -1;
    m_albumSpan = 0;
    m_top[0]->clear();
    m_bottom[0]->clear();
    m_bottom[1]->clear();
    SetState(kWaiting);
}

// Only these two kinds allow searching, choosing a match and saving the XMCD file.
bool TfmFreeDBSearch::KindUsable() const
{
    return m_disc.kind == AlbumKind::Tracks || m_disc.kind == AlbumKind::Image;
}

bool TfmFreeDBSearch::Connected() const
{
    return ConnectionAllowsRequest(m_settings.FreeDBServer);
}

QString TfmFreeDBSearch::GridText(int row, int column) const
{
    const QTableWidgetItem *item = m_grid->item(row, column);
    return item ? item->text() : QString();
}

// Because the window is reused, loading on each show makes every run start from the current table
// selection.
void TfmFreeDBSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    LoadAlbum();
}

// The album row comes from the top of the selection. Only rows of kind Track inside its span go
// into the grid. For example, an album row 10 with a span of 4 examines rows 11 to 13. The file
// name in the grid is the name cell plus the type cell, and the path cells feed ComputeDiscId in
// grid order.
void TfmFreeDBSearch::LoadAlbum()
{
    for (QToolButton *b : m_buttons)
        b->setAutoRaise(m_settings.FlatButtons);
    ClearWindow();
    if (m_table.IsEmpty())
        return;
    const int album = m_table.AlbumRowOf(m_table.Selection().top);
    if (album < 0)
        return;
    m_albumRow = album;
    m_albumSpan = m_table.AlbumSpan(album);
    const TableMode mode = m_table.Mode();
    const int nameCol = NameColumn(mode);
    const int typeCol = TypeColumn(mode);
    const int pathCol = PathColumn(mode);
    QStringList files;
    for (int r = album + 1; r < album + m_albumSpan; ++r) {
        if (m_table.RowKindOf(r) != RowKind::Track)
            continue;
        const int g = m_grid->rowCount();
        m_grid->insertRow(g);
        m_gridRows.push_back(r);
        m_grid->setItem(g, ColFile,
                        new QTableWidgetItem(m_table.Cell(nameCol, r) + m_table.Cell(typeCol, r)));
        m_grid->setItem(g, ColPath, new QTableWidgetItem(m_table.Cell(pathCol, r)));
        files << m_table.Cell(pathCol, r);
    }
    m_disc = ComputeDiscId(files, &m_frontend);
    // An album whose files give no usable disc result is cleared again, so no file of it stays in
    // the grid.
    if (m_disc.kind == AlbumKind::Missing || m_disc.kind == AlbumKind::Unknown) {
        ClearWindow();
        return;
    }
    // Times are shown only for separate track files. The loop stops at whichever is shorter, the
    // grid or the list of durations.
    if (m_disc.kind == AlbumKind::Tracks)
        for (int g = 0; g < m_grid->rowCount() && std::size_t(g) < m_disc.fileSeconds.size(); ++g)
            m_grid->setItem(
                g, ColTime,
                new QTableWidgetItem(MinutesSeconds(m_disc.fileSeconds[std::size_t(g)])));
    m_grid->resizeColumnToContents(ColTime);
    m_grid->resizeColumnToContents(ColPath);
    // The disc ID and album path appear only for usable kinds, while the track count is always
    // shown.
    if (KindUsable()) {
        m_top[0]->setText(m_disc.discId);
        m_bottom[1]->setText(m_table.Cell(pathCol, album));
    }
    m_bottom[0]->setText(QStringLiteral("Tracks: ") + QString::number(m_disc.trackCount));
}

void TfmFreeDBSearch::Search()
{
    if (!KindUsable() || !Connected())
        return;
    SetState(kConnecting);
    m_results->clear();
    m_albumList->clear();
    m_xmcd->clear();
    QString code;
    {
        // The query blocks until it returns, so the busy cursor covers the whole call.
        BusyPointer busy;
        code = m_cddb.Query(m_settings.FreeDBServer, CddbQueryText(m_disc), m_settings.FreeDBUser);
    }
    // Only these three reply codes count as found; any other code shows the failure text.
    if (code == QLatin1String("200") || code == QLatin1String("210")
        || code == QLatin1String("211"))
        SetState(QStringLiteral("Найдено, загружаю..."));
    else
        SetState(QStringLiteral("Не найдено или ошибка..."));
    // The matches belong to this album: a walk to another album before the
    // timer fires leaves them out.
    const int album = m_albumRow;
    // ListMatches later reads the outcome of this query from m_cddb, after the 100 ms delay.
    QTimer::singleShot(100, this, [this, album] {
        if (album == m_albumRow)
            ListMatches();
    });
}

void TfmFreeDBSearch::ListMatches()
{
    const int count = m_cddb.MatchCount();
    // With no matches, the state goes back to waiting and the result list stays empty.
    if (count <= 0) {
        SetState(kWaiting);
        return;
    }
    const QFontMetrics metrics(m_results->font());
    int widest = 0;
    for (int i = 0; i < count; ++i) {
        SetState(QStringLiteral("Загружаю [") + QString::number(i + 1) + QStringLiteral("]..."));
        const QString text = m_cddb.Match(i);
        m_results->addItem(text);
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    // The horizontal range is set from the widest match text plus 2 pixels, so the whole line of
    // the longest match can be scrolled into view.
    m_results->horizontalScrollBar()->setRange(0, widest + 2);
    SetState(QStringLiteral("Найдено совпадений: ") + QString::number(count));
}

void TfmFreeDBSearch::ChooseMatch(int index)
{
    // The index is checked against the shown list before it is used as a match number.
    if (!Connected() || index < 0 || index >= m_results->count() || !KindUsable())
        return;
    SetState(kConnecting);
    m_albumList->clear();
    m_xmcd->clear();
    // Clears the six FreeDB columns in every grid row and keeps the file, time and path columns. A
    // shorter match therefore leaves no values from the previous one. takeItem hands the item
    // over, and delete frees it.
    for (int g = 0; g < m_grid->rowCount(); ++g)
        for (int c : {ColNumber, ColTitle, ColArtist, ColYear, ColAlbum, ColGenre})
            delete m_grid->takeItem(g, c);
    TCDDBAlbum album;
    {
        BusyPointer busy;
        const QString body = m_cddb.Read(index);
        QString text = CutXmcd(body);
        // Line ends are normalised and a final line end is dropped. For example, "a\r\nb\r\n"
        // becomes "a\nb" and gives two lines rather than three.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1); // the last line's end makes no empty line of its own
        if (!text.isEmpty())
            m_xmcd->addItems(text.split(QLatin1Char('\n')));
        SetState(QStringLiteral("Завершено..."));
        // An empty reply leaves the album list and the FreeDB columns empty. Apply() passes that
        // empty album list on to FreeDBApplicable.
        if (body.isEmpty())
            return;
        album = m_cddb.ParseAlbum();
    }
    m_albumList->addItems(AlbumSummaryLines(album));
    // One set of values is built per grid row, in the same order as the rows, so row g matches
    // table row m_gridRows[g].
    const std::vector<FreeDBGridValues> rows = FreeDBGridRows(album, m_disc.kind,
                                                              m_grid->rowCount());
    for (int g = 0; g < int(rows.size()); ++g) {
        const FreeDBGridValues &v = rows[std::size_t(g)];
        const std::pair<int, const QString *> cells[] = {
            {ColNumber, &v.Number}, {ColTitle, &v.Title}, {ColArtist, &v.Artist},
            {ColYear, &v.Year},     {ColAlbum, &v.Album}, {ColGenre, &v.Genre}};
        for (const auto &[column, text] : cells)
            m_grid->setItem(g, column, new QTableWidgetItem(*text));
    }
}

// Reads the grid as it is now, with an empty string for any cell that has no item.
std::vector<FreeDBGridValues> TfmFreeDBSearch::GridValues() const
{
    std::vector<FreeDBGridValues> values;
    for (int g = 0; g < m_grid->rowCount(); ++g)
        values.push_back({GridText(g, ColNumber), GridText(g, ColTitle), GridText(g, ColArtist),
                          GridText(g, ColYear), GridText(g, ColAlbum), GridText(g, ColGenre)});
    return values;
}

// Nothing is written unless FreeDBApplicable accepts the kind, the album list and the values, and
// the user answers yes. The table rows are reached through m_albumRow and the m_gridRows mapping
// built in LoadAlbum.
void TfmFreeDBSearch::Apply()
{
    const std::vector<FreeDBGridValues> values = GridValues();
    if (!FreeDBApplicable(m_disc.kind, m_albumList->count() > 0, values))
        return;
    if (!m_frontend.Ask(CaptionAttention(), FreeDBApplyQuestion(), QuestionButtons::YesNo))
        return;
    ApplyFreeDBMatch(m_table, FreeDBApplyTarget {m_albumRow, m_gridRows, m_disc.kind}, values,
                     FreeDBApplyOptions {NameOptionsFrom(m_settings), m_settings.NewAlbMasks.text});
}

void TfmFreeDBSearch::SaveXmcd()
{
    if (!KindUsable())
        return;
    QStringList lines;
    for (int i = 0; i < m_xmcd->count(); ++i)
        lines << m_xmcd->item(i)->text();
    // The lines are saved exactly as shown in the XMCD list.
    cq::SaveXmcd(AlbumFolder(), lines, m_frontend);
}

// Starts from the album row of the selection, not from the selected row, so the current album is
// never found again. Each step moves a one-row selection, keeping the selected columns, and the
// first album row found is loaded. Rows below 1 and past LastRow() end the walk. If no album is
// found, the selection stays on the last row visited and the window is not reloaded.
void TfmFreeDBSearch::MoveToAlbum(int step)
{
    if (m_table.IsEmpty())
        return;
    const int start = m_table.AlbumRowOf(m_table.Selection().top);
    if (start < 0)
        return;
    const int left = m_table.Selection().left;
    const int right = m_table.Selection().right;
    int row = start;
    while (true) {
        const int next = row + step;
        if (next < 1 || next > m_table.LastRow())
            break;
        row = next;
        m_table.SetSelection(CellRect {left, row, right, row});
        if (m_table.IsAlbumRow(row)) {
            LoadAlbum();
            return;
        }
    }
}

void TfmFreeDBSearch::PreviousAlbum()
{
    MoveToAlbum(-1);
}
void TfmFreeDBSearch::NextAlbum()
{
    MoveToAlbum(+1);
}

void TfmFreeDBSearch::CopyAlbumLines()
{
    QStringList lines;
    for (int i = 0; i < m_albumList->count(); ++i)
        if (m_albumList->item(i)->isSelected())
            lines << m_albumList->item(i)->text();
    // The selected lines are collected in list order, not in the order they were clicked.
    QApplication::clipboard()->setText(AlbumListClipboardText(lines));
}

// Works only in the Renamer and Tagger modes, and shows a warning when the table is empty. The
// window is created on the first call and kept in the caller's pointer for later calls. The table
// is expanded before the dialog reads album spans. After the dialog closes, duplicate names are
// checked in Renamer mode.
void TfmFreeDBSearch::Open(std::unique_ptr<TfmFreeDBSearch> &window, AlbumTable &table,
                           SettingsModel &settings, Frontend &frontend, QWidget *mainWindow)
{
    const TableMode mode = table.Mode();
    if (mode != TableMode::Renamer && mode != TableMode::Tagger)
        return;
    if (table.IsEmpty()) {
        frontend.Message(CaptionAttention(), FreeDBNeedsAlbumText(), MessageIcon::Warning);
        return;
    }
    if (!window)
        window = std::make_unique<TfmFreeDBSearch>(table, settings, frontend, mainWindow);
    table.ExpandAll();
    if (mainWindow)
        mainWindow->hide();
    window->exec();
    if (mainWindow)
        mainWindow->show();
    if (table.Mode() == TableMode::Renamer && !table.IsEmpty())
        CheckDuplicateNames(table, frontend, settings.DisableConflictMess);
}

} // namespace cq
