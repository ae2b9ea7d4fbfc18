#pragma once
// "Редактор значения полей тэга": the Tagger's row editor with the genre
// list. The genre list is read from Genres.txt when the window is created
// and written back when it is destroyed at the end of the program.

#include "core/GenreList.h"
#include "ui/TfmValueEditorBase.h"

namespace cq {

class TfmValueEditor : public TfmValueEditorBase
{
    Q_OBJECT
public:
    // genreFile: the native path of Genres.txt.
    explicit TfmValueEditor(const QString &genreFile, QWidget *parent = nullptr);
    ~TfmValueEditor() override;

    const GenreList &Genres() const { return m_genres; }

    QComboBox *cbGenre = nullptr;
    QPushButton *sbAddGenre = nullptr;
    QPushButton *sbDeleteGenre = nullptr;
    QPushButton *sbStandardGenres = nullptr;

    void AddGenre();
    void DeleteGenre();
    void RestoreGenres();

protected:
    void LoadRow() override;
    void WriteField(EditField field) override;
    void WriteFieldToAlbum(EditField field) override;
    void AutoNumber() override;
    void ApplyOk() override;

private:
    QString GenreText() const;
    void ShowGenres();

    QString m_genreFile;
    GenreList m_genres;
};

// The 148 names of the ID3v1 genre table, in index order.
QStringList StandardGenres();

} // namespace cq
