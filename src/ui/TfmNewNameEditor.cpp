/*
 * The Renamer's row editor. It builds on the base editor's fields and adds a new-name line, a
 * read-only type box and an editable mask list. The new-name line is a live preview of the name
 * built from the fields and the mask. While LoadRow fills the fields, m_loading holds the preview
 * back, so that only one rebuild runs, at the end. Writes made with ">", ">>" and "№" get the
 * options callback's values at the moment of each write. After an album-wide write or a numbering
 * call returns true, the row is reloaded.
 */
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

// CurrentName..NewName is the column range the base class passes to MoveEditRow when Next and
// Previous step through the rows.
TfmNewNameEditor::TfmNewNameEditor(std::function<NameEditOptions()> options,
                                   const QStringList &masks, QWidget *parent)
    : TfmValueEditorBase(parent, QStringLiteral("Редактор значения нового имени"),
                         RenamerCol::CurrentName, RenamerCol::NewName),
      m_options(std::move(options))
{
    setObjectName(QStringLiteral("TfmNewNameEditor"));
    BuildFields();
    // The grid's row count after BuildFields is the first free row, so the new-name row sits just
    // under the Title row.
    int row = NextGridRow();
    Grid()->addWidget(new QLabel(QStringLiteral("Новое имя:"), this), row, 0);
    edNewName = new QLineEdit(this);
    edNewName->setObjectName(QStringLiteral("edNewName"));
    edNewName->installEventFilter(this);
    Grid()->addWidget(edNewName, row, 1);
    edExt = new QLineEdit(this);
    edExt->setObjectName(QStringLiteral("edExt"));
    edExt->setReadOnly(true);
    edExt->setMaximumWidth(60);
    // The type box spans grid columns 2 and 3, where the field rows have their ">" and ">>"
    // buttons.
    Grid()->addWidget(edExt, row, 2, 1, 2);
    ++row;
    Grid()->addWidget(new QLabel(QStringLiteral("Mask:"), this), row, 0);
    cbMask = new QComboBox(this);
    cbMask->setObjectName(QStringLiteral("cbMask"));
    cbMask->setEditable(true);
    // A typed mask only sets the edit text; it is never added to the list of templates.
    cbMask->setInsertPolicy(QComboBox::NoInsert);
    cbMask->addItems(masks);
    Grid()->addWidget(cbMask, row, 1);
    FinishLayout();
    btOK->setToolTip(QStringLiteral("Применить (занести в таблицу) новое имя"));

    // Every input of the name refreshes the preview. edNewName itself is not connected here, so
    // setting the preview never feeds back into it.
    for (QLineEdit *edit : {edArtist, edAlbum, edTitle})
        connect(edit, &QLineEdit::textChanged, this, &TfmNewNameEditor::UpdatePreview);
    for (QComboBox *box : {cbYear, cbNumber, cbMask})
        connect(box, &QComboBox::editTextChanged, this, &TfmNewNameEditor::UpdatePreview);
    connect(edNewName, &QLineEdit::textChanged, this, &TfmNewNameEditor::OnNewNameEdited);
}

void TfmNewNameEditor::UpdatePreview()
{
    // LoadRow sets the fields one at a time and each one fires a change; skipping here avoids
    // building the preview from a half-loaded row.
    if (m_loading)
        return;
    edNewName->setText(EditorPreviewName(m_albumRow, edArtist->text(), edAlbum->text(),
                                         cbYear->currentText(), cbNumber->currentText(),
                                         edTitle->text(), cbMask->currentText()));
}

void TfmNewNameEditor::OnNewNameEdited(const QString &text)
{
    // Typed or pasted text without tabs is left alone.
    if (!text.contains(QLatin1Char('\t')))
        return;
    const int cursor = edNewName->cursorPosition();
    // The cursor moves two places for each tab before it, so each tab is taken to grow by two
    // characters. For example, "a\tb" with the cursor at 3 has one tab before the cursor, so the
    // cursor goes to 5.
    const int before = int(text.left(cursor).count(QLatin1Char('\t')));
    // Without the blocker, the setText below would call this slot again.
    const QSignalBlocker block(edNewName);
    edNewName->setText(TabsToDashes(text));
    edNewName->setCursorPosition(cursor + 2 * before);
}

void TfmNewNameEditor::LoadRow()
{
    m_loading = true;
    // Read before the fields are filled, because the preview built at the end depends on it.
    m_albumRow = m_table->IsAlbumRow(m_row);
    TfmValueEditorBase::LoadRow();
    cbMask->setEditText(m_table->Cell(RenamerCol::Mask, m_row));
    edExt->setText(m_table->Cell(RenamerCol::Type, m_row));
    m_loading = false;
    // One preview, built once every field holds the row's values.
    UpdatePreview();
}

void TfmNewNameEditor::WriteField(EditField field)
{
    // m_options() is called at each write, so a change made on the settings panel while the editor
    // is open takes effect.
    WriteNameField(*m_table, m_row, field, FieldText(field), m_options());
}

void TfmNewNameEditor::WriteFieldToAlbum(EditField field)
{
    // A true result means the album rows were rewritten, so the fields are reloaded to show the
    // table's values.
    if (WriteNameFieldToAlbum(*m_table, m_row, field, FieldText(field), m_options()))
        LoadRow();
}

void TfmNewNameEditor::AutoNumber()
{
    if (NumberNameAlbum(*m_table, m_row, m_options()))
        LoadRow();
}

void TfmNewNameEditor::ApplyOk()
{
    // m_frontend is set only by Prepare; before that, OK does nothing.
    if (!m_frontend)
        return;
    const TypedNameResult result = ApplyTypedName(*m_table, m_row, m_albumRow, edNewName->text(),
                                                  *m_frontend);
    // ApplyTypedName may hand back a different text. The field is set only when the text differs,
    // so an unchanged name fires no extra change.
    if (result.field != edNewName->text())
        edNewName->setText(result.field);
}

void TfmNewNameEditor::TextButtonExtra(TextButton button)
{
    // The base class applies the buttons to artist, album and title only. Umlauts applied to part
    // of the text also reach the new-name field, using the selection the event filter recorded for
    // it, or (0, 0) when none was recorded.
    if (button != TextButton::Umlauts || chbAllFields->isChecked())
        return;
    const QPair<int, int> sel = FieldSelection(edNewName);
    edNewName->setText(
        ApplyTextButtonToPart(button, edNewName->text(), sel.first, sel.second, m_umlauts));
}

} // namespace cq
