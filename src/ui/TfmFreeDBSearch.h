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
    void LoadAlbum();
    // The commands of the buttons and lists.
    void Search();
    void ChooseMatch(int index);
    void Apply();
    void SaveXmcd();
    void PreviousAlbum();
    void NextAlbum();
    void CopyAlbumLines();

    // What the window shows.
    QTableWidget *FileGrid() const { return m_grid; }
    QListWidget *ResultsList() const { return m_results; }
    QListWidget *AlbumList() const { return m_albumList; }
    QListWidget *XmcdList() const { return m_xmcd; }
    QString TopPanel(int index) const;
    QString BottomPanel(int index) const;
    AlbumKind Kind() const { return m_disc.kind; }
    int AlbumRow() const { return m_albumRow; }
    QString AlbumFolder() const { return BottomPanel(1); }

    // The opening command: the checks, the main window hidden while this
    // window runs modally, and the duplicate checks after it closed.
    static void Open(std::unique_ptr<TfmFreeDBSearch> &window, AlbumTable &table,
                     SettingsModel &settings, Frontend &frontend, QWidget *mainWindow);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ClearWindow();
    void SetState(const QString &text);
    bool KindUsable() const;
    bool Connected() const;
    void ListMatches();
    void MoveToAlbum(int step);
    QString GridText(int row, int column) const;
    std::vector<FreeDBGridValues> GridValues() const;

    AlbumTable &m_table;
    SettingsModel &m_settings;
    Frontend &m_frontend;
    Tcddbinfo m_cddb;
    DiscIdResult m_disc;
    int m_albumRow = -1;
    int m_albumSpan = 0;
    std::vector<int> m_gridRows; // main table row of each file grid row

    QListWidget *m_results = nullptr;
    QListWidget *m_albumList = nullptr;
    QListWidget *m_xmcd = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_top[2] = {};
    QLabel *m_bottom[2] = {};
    QList<QToolButton *> m_buttons;
};

// "Сначала нужно выбрать режим Renamer или Tagger,\r\nпросканировать и выбрать нужный альбом!"
QString FreeDBNeedsAlbumText();
// The question before Apply.
QString FreeDBApplyQuestion();

} // namespace cq
