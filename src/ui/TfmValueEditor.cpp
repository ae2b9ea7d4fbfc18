/*
 * The Tagger's row editor. It adds an extension box beside the path and a genre row with write
 * buttons, plus buttons to add, delete and restore the standard genres. The genre list is loaded
 * from the given file in the constructor and saved in the destructor when a path was given. Each
 * change goes through GenreList, and ShowGenres then refills the combo box. The genre is taken
 * from the combo box's text, the other fields from the base class. Album-wide writes and numbering
 * reload the row when they return true.
 */
#include "ui/TfmValueEditor.h"

#include "core/AlbumTable.h"
#include "core/TagValueRules.h"
#include "tags/ID3Genres.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cq {

QStringList StandardGenres()
{
    // One name for each index from 0 to kID3GenreCount - 1, in index order.
    QStringList names;
    for (int i = 0; i < kID3GenreCount; ++i)
        names << ID3GenreName(i);
    return names;
}

// File..Type is the column range the base class passes to MoveEditRow when stepping between rows.
TfmValueEditor::TfmValueEditor(const QString &genreFile, QWidget *parent)
    : TfmValueEditorBase(parent, QStringLiteral("Редактор значения полей тэга"), TaggerCol::File,
                         TaggerCol::Type),
      m_genreFile(genreFile)
{
    setObjectName(QStringLiteral("TfmValueEditor"));
    BuildFields();
    edExt = new QLineEdit(this);
    edExt->setObjectName(QStringLiteral("edExt"));
    edExt->setReadOnly(true);
    edExt->setMaximumWidth(60);
    // Placed in row 0, next to the read-only path field, spanning the ">" and ">>" columns.
    Grid()->addWidget(edExt, 0, 2, 1, 2);

    // The genre row goes below the base class's rows.
    const int row = NextGridRow();
    Grid()->addWidget(new QLabel(QStringLiteral("Genre:"), this), row, 0);
    cbGenre = new QComboBox(this);
    cbGenre->setObjectName(QStringLiteral("cbGenre"));
    cbGenre->setEditable(true);
    cbGenre->setInsertPolicy(QComboBox::NoInsert);
    Grid()->addWidget(cbGenre, row, 1);
    connect(FieldButton(row, 2, QStringLiteral("sbWriteGenre"), QStringLiteral(">"),
                        QStringLiteral("Записать в поле Genre")),
            &QPushButton::clicked, this, [this] { WriteField(EditField::Genre); });
    connect(FieldButton(row, 3, QStringLiteral("sbWriteAllGenre"), QStringLiteral(">>"),
                        QStringLiteral("Записать во все поля Genre")),
            &QPushButton::clicked, this, [this] { WriteFieldToAlbum(EditField::Genre); });
    // Add, delete and restore take columns 4 to 6, to the right of the write buttons.
    sbAddGenre = FieldButton(row, 4, QStringLiteral("sbAddGenre"), QStringLiteral("+"), QString());
    sbDeleteGenre = FieldButton(row, 5, QStringLiteral("sbDeleteGenre"), QStringLiteral("X"),
                                QString());
    sbStandardGenres = FieldButton(row, 6, QStringLiteral("sbStandardGenres"), QStringLiteral("0"),
                                   QString());
    connect(sbAddGenre, &QPushButton::clicked, this, &TfmValueEditor::AddGenre);
    connect(sbDeleteGenre, &QPushButton::clicked, this, &TfmValueEditor::DeleteGenre);
    connect(sbStandardGenres, &QPushButton::clicked, this, &TfmValueEditor::RestoreGenres);
    FinishLayout();
    btOK->setText(QStringLiteral("ОК"));

    m_genres.Load(m_genreFile); // a missing file leaves the list empty
    ShowGenres();
    // The combo box starts with empty text even if the loaded list marks an item as selected.
    cbGenre->setEditText(QString());
}

TfmValueEditor::~TfmValueEditor()
{
    // An editor built with an empty path never writes a genre file.
    if (!m_genreFile.isEmpty())
        m_genres.Save(m_genreFile);
}

QString TfmValueEditor::GenreText() const
{
    return cbGenre->currentText();
}

void TfmValueEditor::ShowGenres()
{
    const QString text = cbGenre->currentText();
    // Signals are blocked so that clearing and refilling the list fires no change signals while
    // the list is rebuilt.
    cbGenre->blockSignals(true);
    cbGenre->clear();
    cbGenre->addItems(m_genres.Items());
    cbGenre->setCurrentIndex(m_genres.Selected());
    // With no selected item, the text that was typed before the refill is put back. For example,
    // if "Ska" was typed and Selected() is -1, the box shows "Ska" again.
    if (m_genres.Selected() < 0)
        cbGenre->setEditText(text);
    cbGenre->blockSignals(false);
}

void TfmValueEditor::AddGenre()
{
    if (!m_frontend)
        return;
    // When Add fails, the list is redrawn and the focus returns to the box so the text can be
    // corrected.
    if (!m_genres.Add(GenreText(), *m_frontend)) {
        ShowGenres();
        cbGenre->setFocus();
        return;
    }
    ShowGenres();
}

void TfmValueEditor::DeleteGenre()
{
    // The combo box's current index is passed to the list before RemoveSelected, so the item on
    // screen is the one removed.
    m_genres.Select(cbGenre->currentIndex());
    m_genres.RemoveSelected();
    ShowGenres();
}

void TfmValueEditor::RestoreGenres()
{
    // The list is only replaced when a frontend is bound and RestoreStandard returns true;
    // otherwise nothing is redrawn.
    if (!m_frontend || !m_genres.RestoreStandard(StandardGenres(), *m_frontend))
        return;
    ShowGenres();
    // After a restore the edit text is cleared, as it is at construction.
    cbGenre->setEditText(QString());
}

void TfmValueEditor::LoadRow()
{
    TfmValueEditorBase::LoadRow();
    edExt->setText(m_table->Cell(TaggerCol::Type, m_row));
    // The Genre cell is shown as edit text, so a genre not in the list still appears.
    cbGenre->setEditText(m_table->Cell(TaggerCol::Genre, m_row));
}

void TfmValueEditor::WriteField(EditField field)
{
    // The base class's FieldText returns an empty string for Genre, so the genre is read from the
    // combo box here.
    WriteTagField(*m_table, m_row, field,
                  field == EditField::Genre ? GenreText() : FieldText(field));
}

void TfmValueEditor::WriteFieldToAlbum(EditField field)
{
    const QString text = field == EditField::Genre ? GenreText() : FieldText(field);
    if (WriteTagFieldToAlbum(*m_table, m_row, field, text))
        LoadRow();
}

void TfmValueEditor::AutoNumber()
{
    if (NumberTagAlbum(*m_table, m_row))
        LoadRow();
}

void TfmValueEditor::ApplyOk()
{
    // OK writes all six fields together, in the order artist, album, year, number, title, genre.
    WriteTagFields(*m_table, m_row,
                   {edArtist->text(), edAlbum->text(), cbYear->currentText(),
                    cbNumber->currentText(), edTitle->text(), GenreText()});
}

} // namespace cq
