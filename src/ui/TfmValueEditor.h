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

    const GenreList &genres() const { return genres_; }

    QComboBox *cbGenre = nullptr;
    QPushButton *sbAddGenre = nullptr;
    QPushButton *sbDeleteGenre = nullptr;
    QPushButton *sbStandardGenres = nullptr;

    void addGenre();
    void deleteGenre();
    void restoreGenres();

protected:
    void loadRow() override;
    void writeField(EditField field) override;
    void writeFieldToAlbum(EditField field) override;
    void autoNumber() override;
    void applyOk() override;

private:
    QString genreText() const;
    void showGenres();

    QString genreFile_;
    GenreList genres_;
};

// The 148 names of the ID3v1 genre table, in index order.
QStringList StandardGenres();

} // namespace cq
