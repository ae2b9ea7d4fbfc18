#include "ui/TfmNewNameEditor.h"

#include "core/AlbumTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace cq {

TfmNewNameEditor::TfmNewNameEditor(std::function<NameEditOptions()> options,
                                   const QStringList &masks, QWidget *parent)
    : TfmValueEditorBase(parent, QStringLiteral("Редактор значения нового имени"),
                         RenamerCol::CurrentName, RenamerCol::NewName),
      options_(std::move(options))
{
    setObjectName(QStringLiteral("TfmNewNameEditor"));
    buildFields();
    int row = nextGridRow();
    grid()->addWidget(new QLabel(QStringLiteral("Новое имя:"), this), row, 0);
    edNewName = new QLineEdit(this);
    edNewName->setObjectName(QStringLiteral("edNewName"));
    edNewName->installEventFilter(this);
    grid()->addWidget(edNewName, row, 1);
    edExt = new QLineEdit(this);
    edExt->setObjectName(QStringLiteral("edExt"));
    edExt->setReadOnly(true);
    edExt->setMaximumWidth(60);
    grid()->addWidget(edExt, row, 2, 1, 2);
    ++row;
    grid()->addWidget(new QLabel(QStringLiteral("Mask:"), this), row, 0);
    cbMask = new QComboBox(this);
    cbMask->setObjectName(QStringLiteral("cbMask"));
    cbMask->setEditable(true);
    cbMask->setInsertPolicy(QComboBox::NoInsert);
    cbMask->addItems(masks);
    grid()->addWidget(cbMask, row, 1);
    finishLayout();
    btOK->setToolTip(QStringLiteral("Применить (занести в таблицу) новое имя"));

    for (QLineEdit *edit : {edArtist, edAlbum, edTitle})
        connect(edit, &QLineEdit::textChanged, this, &TfmNewNameEditor::updatePreview);
    for (QComboBox *box : {cbYear, cbNumber, cbMask})
        connect(box, &QComboBox::editTextChanged, this, &TfmNewNameEditor::updatePreview);
    connect(edNewName, &QLineEdit::textChanged, this, &TfmNewNameEditor::onNewNameEdited);
}

void TfmNewNameEditor::updatePreview()
{
    if (loading_)
        return;
    edNewName->setText(EditorPreviewName(albumRow_, edArtist->text(), edAlbum->text(),
                                         cbYear->currentText(), cbNumber->currentText(),
                                         edTitle->text(), cbMask->currentText()));
}

void TfmNewNameEditor::onNewNameEdited(const QString &text)
{
    if (!text.contains(QLatin1Char('\t')))
        return;
    const int cursor = edNewName->cursorPosition();
    const int before = int(text.left(cursor).count(QLatin1Char('\t')));
    const QSignalBlocker block(edNewName);
    edNewName->setText(TabsToDashes(text));
    edNewName->setCursorPosition(cursor + 2 * before);
}

void TfmNewNameEditor::loadRow()
{
    loading_ = true;
    albumRow_ = table_->IsAlbumRow(row_);
    TfmValueEditorBase::loadRow();
    cbMask->setEditText(table_->cell(RenamerCol::Mask, row_));
    edExt->setText(table_->cell(RenamerCol::Type, row_));
    loading_ = false;
    updatePreview();
}

void TfmNewNameEditor::writeField(EditField field)
{
    WriteNameField(*table_, row_, field, fieldText(field), options_());
}

void TfmNewNameEditor::writeFieldToAlbum(EditField field)
{
    if (WriteNameFieldToAlbum(*table_, row_, field, fieldText(field), options_()))
        loadRow();
}

void TfmNewNameEditor::autoNumber()
{
    if (NumberNameAlbum(*table_, row_, options_()))
        loadRow();
}

void TfmNewNameEditor::applyOk()
{
    if (!frontend_)
        return;
    const TypedNameResult result = ApplyTypedName(*table_, row_, albumRow_, edNewName->text(),
                                                  *frontend_);
    if (result.field != edNewName->text())
        edNewName->setText(result.field);
}

void TfmNewNameEditor::textButtonExtra(TextButton button)
{
    if (button != TextButton::Umlauts || chbAllFields->isChecked())
        return;
    const QPair<int, int> sel = fieldSelection(edNewName);
    edNewName->setText(
        ApplyTextButtonToPart(button, edNewName->text(), sel.first, sel.second, umlauts_));
}

} // namespace cq
