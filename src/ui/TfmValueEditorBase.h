#pragma once
// What the new-name editor and the tag value editor share: the Path, Artist,
// Album, Year, "#№" and Title fields with their ">" / ">>" / "№" buttons,
// "Все поля" with the text buttons, and the row buttons "Следующ.",
// "Предыдущ.", OK and "Закрыть". The table work is done by the rules of
// core/NameEditRules.h and core/TagValueRules.h.

#include "core/NameEditRules.h"
#include "naming/NameEditText.h"

#include <QDialog>
#include <QHash>
#include <QPair>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace cq {

class AlbumTable;
class Frontend;

class TfmValueEditorBase : public QDialog
{
    Q_OBJECT
public:
    // Shows the window modally for row of table; umlauts is the table just
    // read from ReplUmlauts.txt.
    void editRow(AlbumTable &table, int row, Frontend &frontend, const QStringList &umlauts);
    // The same without showing the window: binds it to the row and loads it.
    void prepare(AlbumTable &table, int row, Frontend &frontend, const QStringList &umlauts);
    int currentRow() const { return row_; }

    QLineEdit *edPath = nullptr;
    QLineEdit *edArtist = nullptr;
    QLineEdit *edAlbum = nullptr;
    QLineEdit *edTitle = nullptr;
    QLineEdit *edExt = nullptr;
    QComboBox *cbYear = nullptr;
    QComboBox *cbNumber = nullptr;
    QCheckBox *chbAllFields = nullptr;
    QPushButton *btNext = nullptr;
    QPushButton *btPrev = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btClose = nullptr;
    QPushButton *sbAutoNumber = nullptr;

    // Applies a text button to Artist, Album and Title (whole fields with
    // "Все поля", their selected parts otherwise).
    void applyTextButton(TextButton button);
    // The part of a field selected last while it had the focus.
    QPair<int, int> fieldSelection(QLineEdit *field) const;
    void setFieldSelection(QLineEdit *field, int start, int length);

protected:
    TfmValueEditorBase(QWidget *parent, const QString &caption, int firstSelectColumn,
                       int lastSelectColumn);
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Builds the shared rows; the subclass adds its own rows at nextGridRow()
    // and then calls finishLayout().
    void buildFields();
    void finishLayout(QWidget *extra = nullptr);
    int nextGridRow() const;
    QGridLayout *grid() const { return grid_; }
    // A ">" or ">>" button at (row, column) of the grid.
    QPushButton *fieldButton(int gridRow, int column, const QString &name, const QString &text,
                             const QString &hint);
    QString fieldText(EditField field) const;

    // Fills the fields from the current row; the subclass adds its own.
    virtual void loadRow();
    virtual void writeField(EditField field) = 0;
    virtual void writeFieldToAlbum(EditField field) = 0;
    virtual void autoNumber() = 0;
    virtual void applyOk() = 0;
    virtual void textButtonExtra(TextButton) { }

    AlbumTable *table_ = nullptr;
    Frontend *frontend_ = nullptr;
    int row_ = 1;
    QStringList umlauts_;

private:
    void step(int direction);
    void updateNavigation();

    QGridLayout *grid_ = nullptr;
    int firstSelectColumn_;
    int lastSelectColumn_;
    QHash<QLineEdit *, QPair<int, int>> selections_;
};

} // namespace cq
