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
    void EditRow(AlbumTable &table, int row, Frontend &frontend, const QStringList &umlauts);
    // The same without showing the window: binds it to the row and loads it.
    void Prepare(AlbumTable &table, int row, Frontend &frontend, const QStringList &umlauts);
    int CurrentRow() const { return m_row; }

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
    void ApplyTextButton(TextButton button);
    // The part of a field selected last while it had the focus.
    QPair<int, int> FieldSelection(QLineEdit *field) const;
    void SetFieldSelection(QLineEdit *field, int start, int length);

protected:
    TfmValueEditorBase(QWidget *parent, const QString &caption, int firstSelectColumn,
                       int lastSelectColumn);
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Builds the shared rows; the subclass adds its own rows at NextGridRow()
    // and then calls FinishLayout().
    void BuildFields();
    void FinishLayout(QWidget *extra = nullptr);
    int NextGridRow() const;
    QGridLayout *Grid() const { return m_grid; }
    // A ">" or ">>" button at (row, column) of the grid.
    QPushButton *FieldButton(int gridRow, int column, const QString &name, const QString &text,
                             const QString &hint);
    QString FieldText(EditField field) const;

    // Fills the fields from the current row; the subclass adds its own.
    virtual void LoadRow();
    virtual void WriteField(EditField field) = 0;
    virtual void WriteFieldToAlbum(EditField field) = 0;
    virtual void AutoNumber() = 0;
    virtual void ApplyOk() = 0;
    virtual void TextButtonExtra(TextButton) { }

    AlbumTable *m_table = nullptr;
    Frontend *m_frontend = nullptr;
    int m_row = 1;
    QStringList m_umlauts;

private:
    void Step(int direction);
    void UpdateNavigation();

    QGridLayout *m_grid = nullptr;
    int m_firstSelectColumn;
    int m_lastSelectColumn;
    QHash<QLineEdit *, QPair<int, int>> m_selections;
};

} // namespace cq
