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
    QStringList names;
    for (int i = 0; i < kID3GenreCount; ++i)
        names << ID3GenreName(i);
    return names;
}

TfmValueEditor::TfmValueEditor(const QString &genreFile, QWidget *parent)
    : TfmValueEditorBase(parent, QStringLiteral("Редактор значения полей тэга"), TaggerCol::File,
                         TaggerCol::Type),
      genreFile_(genreFile)
{
    setObjectName(QStringLiteral("TfmValueEditor"));
    buildFields();
    edExt = new QLineEdit(this);
    edExt->setObjectName(QStringLiteral("edExt"));
    edExt->setReadOnly(true);
    edExt->setMaximumWidth(60);
    grid()->addWidget(edExt, 0, 2, 1, 2);

    const int row = nextGridRow();
    grid()->addWidget(new QLabel(QStringLiteral("Genre:"), this), row, 0);
    cbGenre = new QComboBox(this);
    cbGenre->setObjectName(QStringLiteral("cbGenre"));
    cbGenre->setEditable(true);
    cbGenre->setInsertPolicy(QComboBox::NoInsert);
    grid()->addWidget(cbGenre, row, 1);
    connect(fieldButton(row, 2, QStringLiteral("sbWriteGenre"), QStringLiteral(">"),
                        QStringLiteral("Записать в поле Genre")),
            &QPushButton::clicked, this, [this] { writeField(EditField::Genre); });
    connect(fieldButton(row, 3, QStringLiteral("sbWriteAllGenre"), QStringLiteral(">>"),
                        QStringLiteral("Записать во все поля Genre")),
            &QPushButton::clicked, this, [this] { writeFieldToAlbum(EditField::Genre); });
    sbAddGenre = fieldButton(row, 4, QStringLiteral("sbAddGenre"), QStringLiteral("+"), QString());
    sbDeleteGenre = fieldButton(row, 5, QStringLiteral("sbDeleteGenre"), QStringLiteral("X"),
                                QString());
    sbStandardGenres = fieldButton(row, 6, QStringLiteral("sbStandardGenres"), QStringLiteral("0"),
                                   QString());
    connect(sbAddGenre, &QPushButton::clicked, this, &TfmValueEditor::addGenre);
    connect(sbDeleteGenre, &QPushButton::clicked, this, &TfmValueEditor::deleteGenre);
    connect(sbStandardGenres, &QPushButton::clicked, this, &TfmValueEditor::restoreGenres);
    finishLayout();
    btOK->setText(QStringLiteral("ОК"));

    genres_.load(genreFile_); // a missing file leaves the list empty
    showGenres();
    cbGenre->setEditText(QString());
}

TfmValueEditor::~TfmValueEditor()
{
    if (!genreFile_.isEmpty())
        genres_.save(genreFile_);
}

QString TfmValueEditor::genreText() const
{
    return cbGenre->currentText();
}

void TfmValueEditor::showGenres()
{
    const QString text = cbGenre->currentText();
    cbGenre->blockSignals(true);
    cbGenre->clear();
    cbGenre->addItems(genres_.items());
    cbGenre->setCurrentIndex(genres_.selected());
    if (genres_.selected() < 0)
        cbGenre->setEditText(text);
    cbGenre->blockSignals(false);
}

void TfmValueEditor::addGenre()
{
    if (!frontend_)
        return;
    if (!genres_.add(genreText(), *frontend_)) {
        showGenres();
        cbGenre->setFocus();
        return;
    }
    showGenres();
}

void TfmValueEditor::deleteGenre()
{
    genres_.select(cbGenre->currentIndex());
    genres_.removeSelected();
    showGenres();
}

void TfmValueEditor::restoreGenres()
{
    if (!frontend_ || !genres_.restoreStandard(StandardGenres(), *frontend_))
        return;
    showGenres();
    cbGenre->setEditText(QString());
}

void TfmValueEditor::loadRow()
{
    TfmValueEditorBase::loadRow();
    edExt->setText(table_->cell(TaggerCol::Type, row_));
    cbGenre->setEditText(table_->cell(TaggerCol::Genre, row_));
}

void TfmValueEditor::writeField(EditField field)
{
    WriteTagField(*table_, row_, field, field == EditField::Genre ? genreText() : fieldText(field));
}

void TfmValueEditor::writeFieldToAlbum(EditField field)
{
    const QString text = field == EditField::Genre ? genreText() : fieldText(field);
    if (WriteTagFieldToAlbum(*table_, row_, field, text))
        loadRow();
}

void TfmValueEditor::autoNumber()
{
    if (NumberTagAlbum(*table_, row_))
        loadRow();
}

void TfmValueEditor::applyOk()
{
    WriteTagFields(*table_, row_,
                   {edArtist->text(), edAlbum->text(), cbYear->currentText(),
                    cbNumber->currentText(), edTitle->text(), genreText()});
}

} // namespace cq
