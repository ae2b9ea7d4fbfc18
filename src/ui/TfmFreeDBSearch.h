#pragma once
// The FreeDB search window: the album of the main table's current row, its
// files with their lengths, the disc query and its matches, the chosen
// match's album data and XMCD text, and the commands that carry the result
// into the album table (Renamer and Tagger mode) or save the XMCD text into
// the album folder.

#include "freedb/DiscId.h"
#include "freedb/FreeDBSearch.h"
#include "freedb/Tcddbinfo.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTableWidget;
class QToolButton;

namespace cq {

class AlbumTable;
class Frontend;
struct SettingsModel;

class TfmFreeDBSearch : public QDialog
{
public:
    // File grid columns.
    enum GridCol : int {
        ColNode = 0,
        ColCheck,
        ColFile,
        ColTime,
        ColNumber,
        ColTitle,
        ColArtist,
        ColYear,
        ColAlbum,
        ColGenre,
        ColPath,
        ColCount
    };

    TfmFreeDBSearch(AlbumTable &table, SettingsModel &settings, Frontend &frontend,
                    QWidget *parent = nullptr);
    ~TfmFreeDBSearch() override;

    // Loads the album of the main table's current row (the selection's top row).
    void loadAlbum();
    // The commands of the buttons and lists.
    void search();
    void chooseMatch(int index);
    void apply();
    void saveXmcd();
    void previousAlbum();
    void nextAlbum();
    void copyAlbumLines();

    // What the window shows.
    QTableWidget *fileGrid() const { return grid_; }
    QListWidget *resultsList() const { return results_; }
    QListWidget *albumList() const { return albumList_; }
    QListWidget *xmcdList() const { return xmcd_; }
    QString topPanel(int index) const;
    QString bottomPanel(int index) const;
    AlbumKind kind() const { return disc_.kind; }
    int albumRow() const { return albumRow_; }
    QString albumFolder() const { return bottomPanel(1); }

    // The opening command: the checks, the main window hidden while this
    // window runs modally, and the duplicate checks after it closed.
    static void Open(std::unique_ptr<TfmFreeDBSearch> &window, AlbumTable &table,
                     SettingsModel &settings, Frontend &frontend, QWidget *mainWindow);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void clearWindow();
    void setState(const QString &text);
    bool kindUsable() const;
    bool connected() const;
    void listMatches();
    void moveToAlbum(int step);
    QString gridText(int row, int column) const;
    std::vector<FreeDBGridValues> gridValues() const;

    AlbumTable &table_;
    SettingsModel &settings_;
    Frontend &frontend_;
    Tcddbinfo cddb_;
    DiscIdResult disc_;
    int albumRow_ = -1;
    int albumSpan_ = 0;
    std::vector<int> gridRows_; // main table row of each file grid row

    QListWidget *results_ = nullptr;
    QListWidget *albumList_ = nullptr;
    QListWidget *xmcd_ = nullptr;
    QTableWidget *grid_ = nullptr;
    QLabel *top_[2] = {};
    QLabel *bottom_[2] = {};
    QList<QToolButton *> buttons_;
};

// "Сначала нужно выбрать режим Renamer или Tagger,\r\nпросканировать и выбрать нужный альбом!"
QString FreeDBNeedsAlbumText();
// The question before Apply.
QString FreeDBApplyQuestion();

} // namespace cq
