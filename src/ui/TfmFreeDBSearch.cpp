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

class BusyPointer
{
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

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
    : QDialog(parent), table_(table), settings_(settings), frontend_(frontend), cddb_(frontend)
{
    setObjectName(QStringLiteral("fmFreeDBSearch"));
    setWindowTitle(QStringLiteral("Music Search"));
    // The main window is hidden while this one runs, so minimising this
    // window minimises the application.
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    setMinimumSize(500, 395);
    setMaximumSize(808, 608);
    resize(640, 480);
    cddb_.onStatus = [this](const QString &text) { setState(text); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *topBar = new QStatusBar(this);
    topBar->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        top_[i] = new QLabel(this);
        bottom_[i] = new QLabel(this);
    }
    topBar->addWidget(top_[0]);
    topBar->addWidget(top_[1], 1);
    layout->addWidget(topBar);

    auto *tools = new QHBoxLayout;
    auto button = [&](const char *name, const QString &caption, const QString &hint, auto slot) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(hint);
        connect(b, &QToolButton::clicked, this, slot);
        tools->addWidget(b);
        buttons_ << b;
    };
    button("btPrevAlbum", QStringLiteral("Пред."), QStringLiteral("Предыдущий альбом"),
           &TfmFreeDBSearch::previousAlbum);
    button("btNextAlbum", QStringLiteral("След."), QStringLiteral("Следующий альбом"),
           &TfmFreeDBSearch::nextAlbum);
    button("sbSearchDiscID", QStringLiteral("Поиск"), QStringLiteral("Отправить запрос на FreeDB"),
           &TfmFreeDBSearch::search);
    button("sbSetInGrid", QStringLiteral("OK"),
           QStringLiteral("Применить к полям основной таблицы"), &TfmFreeDBSearch::apply);
    button("sbXMCDSave", QStringLiteral("XMCD"),
           QStringLiteral("Сохранить XMCD-файл в папку альбома"), &TfmFreeDBSearch::saveXmcd);
    tools->addStretch(1);
    button("sbCloseWindow", QString(QChar(0x2715)), QStringLiteral("Закрыть окно"),
           &TfmFreeDBSearch::reject);
    layout->addLayout(tools);

    auto *split = new QSplitter(Qt::Vertical, this);
    auto *lists = new QSplitter(Qt::Horizontal, split);
    results_ = MakeList(QStringLiteral("Найденные альбомы (даблклик что бы выбрать)"), lists);
    results_->setObjectName(QStringLiteral("lbResults"));
    albumList_ = MakeList(QStringLiteral("Содержимое выбранного альбома"), lists);
    albumList_->setObjectName(QStringLiteral("lbAlbum"));
    albumList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    albumList_->setContextMenuPolicy(Qt::CustomContextMenu);
    xmcd_ = MakeList(QStringLiteral("Содержимое XMCD- файла"), lists);
    xmcd_->setObjectName(QStringLiteral("lbXMCD"));
    connect(results_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { chooseMatch(results_->row(item)); });
    connect(albumList_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Копировать в буфер"), this,
                       &TfmFreeDBSearch::copyAlbumLines);
        menu.exec(albumList_->viewport()->mapToGlobal(at));
    });

    grid_ = new QTableWidget(0, ColCount, split);
    grid_->setObjectName(QStringLiteral("sgFiles"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("#"), QStringLiteral("#"), QStringLiteral("Файл"), QStringLiteral("Время"),
         QStringLiteral(" #№ "), QStringLiteral("Track"), QStringLiteral("Artist"),
         QStringLiteral("Year"), QStringLiteral("Album"), QStringLiteral("Genre"),
         QStringLiteral("Путь")});
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const std::pair<int, int> widths[] = {{ColNode, 20},    {ColCheck, 20},  {ColFile, 150},
                                          {ColNumber, 30},  {ColYear, 30},   {ColGenre, 50},
                                          {ColArtist, 100}, {ColAlbum, 100}, {ColTitle, 100}};
    for (const auto &[column, width] : widths)
        grid_->setColumnWidth(column, width);
    layout->addWidget(split, 1);

    auto *bottomBar = new QStatusBar(this);
    bottomBar->setSizeGripEnabled(false);
    bottomBar->addWidget(bottom_[0]);
    bottomBar->addWidget(bottom_[1], 1);
    layout->addWidget(bottomBar);
}

TfmFreeDBSearch::~TfmFreeDBSearch() = default;

QString TfmFreeDBSearch::topPanel(int index) const
{
    return top_[index & 1]->text();
}
QString TfmFreeDBSearch::bottomPanel(int index) const
{
    return bottom_[index & 1]->text();
}

void TfmFreeDBSearch::setState(const QString &text)
{
    top_[1]->setText(text);
}

void TfmFreeDBSearch::clearWindow()
{
    results_->clear();
    albumList_->clear();
    xmcd_->clear();
    grid_->setRowCount(0);
    gridRows_.clear();
    disc_ = DiscIdResult {};
    albumRow_ = -1;
    albumSpan_ = 0;
    top_[0]->clear();
    bottom_[0]->clear();
    bottom_[1]->clear();
    setState(kWaiting);
}

bool TfmFreeDBSearch::kindUsable() const
{
    return disc_.kind == AlbumKind::Tracks || disc_.kind == AlbumKind::Image;
}

bool TfmFreeDBSearch::connected() const
{
    return ConnectionAllowsRequest(settings_.FreeDBServer);
}

QString TfmFreeDBSearch::gridText(int row, int column) const
{
    const QTableWidgetItem *item = grid_->item(row, column);
    return item ? item->text() : QString();
}

void TfmFreeDBSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    loadAlbum();
}

void TfmFreeDBSearch::loadAlbum()
{
    for (QToolButton *b : buttons_)
        b->setAutoRaise(settings_.FlatButtons);
    clearWindow();
    if (table_.isEmpty())
        return;
    const int album = table_.AlbumRowOf(table_.selection().top);
    if (album < 0)
        return;
    albumRow_ = album;
    albumSpan_ = table_.albumSpan(album);
    const TableMode mode = table_.mode();
    const int nameCol = NameColumn(mode);
    const int typeCol = TypeColumn(mode);
    const int pathCol = PathColumn(mode);
    QStringList files;
    for (int r = album + 1; r < album + albumSpan_; ++r) {
        if (table_.rowKind(r) != RowKind::Track)
            continue;
        const int g = grid_->rowCount();
        grid_->insertRow(g);
        gridRows_.push_back(r);
        grid_->setItem(g, ColFile,
                       new QTableWidgetItem(table_.cell(nameCol, r) + table_.cell(typeCol, r)));
        grid_->setItem(g, ColPath, new QTableWidgetItem(table_.cell(pathCol, r)));
        files << table_.cell(pathCol, r);
    }
    disc_ = ComputeDiscId(files, &frontend_);
    if (disc_.kind == AlbumKind::Missing || disc_.kind == AlbumKind::Unknown) {
        clearWindow();
        return;
    }
    if (disc_.kind == AlbumKind::Tracks)
        for (int g = 0; g < grid_->rowCount() && std::size_t(g) < disc_.fileSeconds.size(); ++g)
            grid_->setItem(g, ColTime,
                           new QTableWidgetItem(MinutesSeconds(disc_.fileSeconds[std::size_t(g)])));
    grid_->resizeColumnToContents(ColTime);
    grid_->resizeColumnToContents(ColPath);
    if (kindUsable()) {
        top_[0]->setText(disc_.discId);
        bottom_[1]->setText(table_.cell(pathCol, album));
    }
    bottom_[0]->setText(QStringLiteral("Tracks: ") + QString::number(disc_.trackCount));
}

void TfmFreeDBSearch::search()
{
    if (!kindUsable() || !connected())
        return;
    setState(kConnecting);
    results_->clear();
    albumList_->clear();
    xmcd_->clear();
    QString code;
    {
        BusyPointer busy;
        code = cddb_.Query(settings_.FreeDBServer, CddbQueryText(disc_), settings_.FreeDBUser);
    }
    if (code == QLatin1String("200") || code == QLatin1String("210")
        || code == QLatin1String("211"))
        setState(QStringLiteral("Найдено, загружаю..."));
    else
        setState(QStringLiteral("Не найдено или ошибка..."));
    // The matches belong to this album: a walk to another album before the
    // timer fires leaves them out.
    const int album = albumRow_;
    QTimer::singleShot(100, this, [this, album] {
        if (album == albumRow_)
            listMatches();
    });
}

void TfmFreeDBSearch::listMatches()
{
    const int count = cddb_.MatchCount();
    if (count <= 0) {
        setState(kWaiting);
        return;
    }
    const QFontMetrics metrics(results_->font());
    int widest = 0;
    for (int i = 0; i < count; ++i) {
        setState(QStringLiteral("Загружаю [") + QString::number(i + 1) + QStringLiteral("]..."));
        const QString text = cddb_.Match(i);
        results_->addItem(text);
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    results_->horizontalScrollBar()->setRange(0, widest + 2);
    setState(QStringLiteral("Найдено совпадений: ") + QString::number(count));
}

void TfmFreeDBSearch::chooseMatch(int index)
{
    if (!connected() || index < 0 || index >= results_->count() || !kindUsable())
        return;
    setState(kConnecting);
    albumList_->clear();
    xmcd_->clear();
    for (int g = 0; g < grid_->rowCount(); ++g)
        for (int c : {ColNumber, ColTitle, ColArtist, ColYear, ColAlbum, ColGenre})
            delete grid_->takeItem(g, c);
    TCDDBAlbum album;
    {
        BusyPointer busy;
        const QString body = cddb_.Read(index);
        QString text = CutXmcd(body);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1); // the last line's end makes no empty line of its own
        if (!text.isEmpty())
            xmcd_->addItems(text.split(QLatin1Char('\n')));
        setState(QStringLiteral("Завершено..."));
        if (body.isEmpty())
            return;
        album = cddb_.ParseAlbum();
    }
    albumList_->addItems(AlbumSummaryLines(album));
    const std::vector<FreeDBGridValues> rows = FreeDBGridRows(album, disc_.kind, grid_->rowCount());
    for (int g = 0; g < int(rows.size()); ++g) {
        const FreeDBGridValues &v = rows[std::size_t(g)];
        const std::pair<int, const QString *> cells[] = {
            {ColNumber, &v.Number}, {ColTitle, &v.Title}, {ColArtist, &v.Artist},
            {ColYear, &v.Year},     {ColAlbum, &v.Album}, {ColGenre, &v.Genre}};
        for (const auto &[column, text] : cells)
            grid_->setItem(g, column, new QTableWidgetItem(*text));
    }
}

std::vector<FreeDBGridValues> TfmFreeDBSearch::gridValues() const
{
    std::vector<FreeDBGridValues> values;
    for (int g = 0; g < grid_->rowCount(); ++g)
        values.push_back({gridText(g, ColNumber), gridText(g, ColTitle), gridText(g, ColArtist),
                          gridText(g, ColYear), gridText(g, ColAlbum), gridText(g, ColGenre)});
    return values;
}

void TfmFreeDBSearch::apply()
{
    const std::vector<FreeDBGridValues> values = gridValues();
    if (!FreeDBApplicable(disc_.kind, albumList_->count() > 0, values))
        return;
    if (!frontend_.ask(CaptionAttention(), FreeDBApplyQuestion(), QuestionButtons::YesNo))
        return;
    ApplyFreeDBMatch(table_, FreeDBApplyTarget {albumRow_, gridRows_, disc_.kind}, values,
                     FreeDBApplyOptions {NameOptionsFrom(settings_), settings_.NewAlbMasks.text});
}

void TfmFreeDBSearch::saveXmcd()
{
    if (!kindUsable())
        return;
    QStringList lines;
    for (int i = 0; i < xmcd_->count(); ++i)
        lines << xmcd_->item(i)->text();
    SaveXmcd(albumFolder(), lines, frontend_);
}

void TfmFreeDBSearch::moveToAlbum(int step)
{
    if (table_.isEmpty())
        return;
    const int start = table_.AlbumRowOf(table_.selection().top);
    if (start < 0)
        return;
    const int left = table_.selection().left;
    const int right = table_.selection().right;
    int row = start;
    while (true) {
        const int next = row + step;
        if (next < 1 || next > table_.lastRow())
            break;
        row = next;
        table_.SetSelection(CellRect {left, row, right, row});
        if (table_.IsAlbumRow(row)) {
            loadAlbum();
            return;
        }
    }
}

void TfmFreeDBSearch::previousAlbum()
{
    moveToAlbum(-1);
}
void TfmFreeDBSearch::nextAlbum()
{
    moveToAlbum(+1);
}

void TfmFreeDBSearch::copyAlbumLines()
{
    QStringList lines;
    for (int i = 0; i < albumList_->count(); ++i)
        if (albumList_->item(i)->isSelected())
            lines << albumList_->item(i)->text();
    QApplication::clipboard()->setText(AlbumListClipboardText(lines));
}

void TfmFreeDBSearch::Open(std::unique_ptr<TfmFreeDBSearch> &window, AlbumTable &table,
                           SettingsModel &settings, Frontend &frontend, QWidget *mainWindow)
{
    const TableMode mode = table.mode();
    if (mode != TableMode::Renamer && mode != TableMode::Tagger)
        return;
    if (table.isEmpty()) {
        frontend.message(CaptionAttention(), FreeDBNeedsAlbumText(), MessageIcon::Warning);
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
    if (table.mode() == TableMode::Renamer && !table.isEmpty())
        CheckDuplicateNames(table, frontend, settings.DisableConflictMess);
}

} // namespace cq
