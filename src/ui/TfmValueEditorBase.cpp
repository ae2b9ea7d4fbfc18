/*
 * The row-editor dialog shared by the Renamer and Tagger editors. A subclass constructor calls
 * BuildFields, adds its own rows at NextGridRow and then calls FinishLayout, which relies on the
 * outer layout BuildFields created. EditRow binds the dialog to a table, a row, a frontend and the
 * umlaut list, and LoadRow fills the fields. The field buttons call the virtual WriteField,
 * WriteFieldToAlbum and AutoNumber, and OK calls ApplyOk. The text buttons act on a selection kept
 * per field by the event filter, because a line edit's selection is gone once the focus moves.
 */
#include "ui/TfmValueEditorBase.h"

#include "core/AlbumTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cq {

namespace {

// Grid columns: caption, field, ">", ">>" or "№".
constexpr int kCaptionColumn = 0, kFieldColumn = 1, kWriteColumn = 2, kAlbumColumn = 3;

// Each entry pairs a text button with its caption and its object name.
struct TextButtonInfo
{
    TextButton button;
    const char *caption;
    const char *name;
};

// The order of this table gives the buttons' left-to-right order in the row.
const TextButtonInfo kTextButtons[] = {
    {TextButton::WordCase, "Ab Ab", "sbWordCase"},
    {TextButton::SentenceCase, "Ab ab", "sbSentenceCase"},
    {TextButton::Lower, "ab ab", "sbLower"},
    {TextButton::Upper, "AB AB", "sbUpper"},
    {TextButton::Umlauts, "Uml", "sbUmlauts"},
    {TextButton::Translit, "Л > L", "sbTranslit"},
    {TextButton::DeTranslit, "L > Л", "sbDeTranslit"},
};

} // namespace

TfmValueEditorBase::TfmValueEditorBase(QWidget *parent, const QString &caption,
                                       int firstSelectColumn, int lastSelectColumn)
    : QDialog(parent), m_firstSelectColumn(firstSelectColumn), m_lastSelectColumn(lastSelectColumn)
{
    setWindowTitle(caption);
    setModal(true);
}

// Must run once, first: it installs the dialog's outer layout, which FinishLayout later takes back
// with layout().
void TfmValueEditorBase::BuildFields()
{
    auto *outer = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    outer->addLayout(m_grid);
    const auto addRow = [&](int row, const QString &caption, QWidget *field) {
        m_grid->addWidget(new QLabel(caption, this), row, kCaptionColumn);
        m_grid->addWidget(field, row, kFieldColumn);
    };
    const auto line = [&](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    const auto combo = [&](const char *name, const QStringList &items) {
        auto *box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setEditable(true);
        box->addItems(items);
        return box;
    };
    edPath = line("edPath");
    edPath->setReadOnly(true);
    edArtist = line("edArtist");
    edAlbum = line("edAlbum");
    edTitle = line("edTitle");
    // Year and number are editable combo boxes, so a value not in the choices can still be typed.
    cbYear = combo("cbYear", YearChoices());
    cbNumber = combo("cbNumber", NumberChoices());
    // The filter is installed only on artist, album and title, the fields the text buttons act on;
    // only their selections are recorded.
    for (QLineEdit *edit : {edArtist, edAlbum, edTitle})
        edit->installEventFilter(this);

    // The path takes grid row 0; the five field rows follow in rows 1 to 5.
    addRow(0, QStringLiteral("Путь:"), edPath);
    struct FieldRow
    {
        EditField field;
        const char *caption;
        QWidget *widget;
        const char *name;
        const char *hint;
        // For the Number row the second button numbers the album instead of writing to all rows.
        const char *albumHint; // nullptr: the "№" button
    };
    const FieldRow rows[] = {
        {EditField::Artist, "Artist:", edArtist, "Artist", "Записать в поле Artist",
         "Записать во все поля Artist"},
        {EditField::Album, "Album:", edAlbum, "Album", "Записать в поле Album",
         "Записать во все поля Album"},
        {EditField::Year, "Year:", cbYear, "Year", "Записать в поле Year",
         "Записать во все поля Year"},
        {EditField::Number, "#№:", cbNumber, "Number", "Записать в поле Track Number", nullptr},
        {EditField::Title, "Title:", edTitle, "Title", "Записать в поле Title",
         "Записать во все поля Title"},
    };
    int gridRow = 1;
    for (const FieldRow &r : rows) {
        addRow(gridRow, QString::fromUtf8(r.caption), r.widget);
        // Copied into a local so each lambda captures its own row's field by value.
        const EditField field = r.field;
        connect(FieldButton(gridRow, kWriteColumn,
                            QStringLiteral("sbWrite") + QLatin1String(r.name), QStringLiteral(">"),
                            QString::fromUtf8(r.hint)),
                &QPushButton::clicked, this, [this, field] { WriteField(field); });
        // Rows with an album hint get ">>", which writes the field to every row of the album; the
        // Number row gets "№", which calls AutoNumber.
        if (r.albumHint) {
            connect(FieldButton(gridRow, kAlbumColumn,
                                QStringLiteral("sbWriteAll") + QLatin1String(r.name),
                                QStringLiteral(">>"), QString::fromUtf8(r.albumHint)),
                    &QPushButton::clicked, this, [this, field] { WriteFieldToAlbum(field); });
        } else {
            sbAutoNumber = FieldButton(gridRow, kAlbumColumn, QStringLiteral("sbAutoNumber"),
                                       QStringLiteral("№"),
                                       QStringLiteral("Автонумерация поля Track Number"));
            connect(sbAutoNumber, &QPushButton::clicked, this, [this] { AutoNumber(); });
        }
        ++gridRow;
    }
}

void TfmValueEditorBase::FinishLayout(QWidget *extra)
{
    // Requires BuildFields to have run; the cast takes the QVBoxLayout that BuildFields installed.
    auto *outer = static_cast<QVBoxLayout *>(layout());
    auto *buttons = new QHBoxLayout;
    chbAllFields = new QCheckBox(QStringLiteral("Все поля"), this);
    chbAllFields->setObjectName(QStringLiteral("chbAllFields"));
    buttons->addWidget(chbAllFields);
    for (const TextButtonInfo &info : kTextButtons) {
        auto *button = new QPushButton(QString::fromUtf8(info.caption), this);
        button->setObjectName(QString::fromLatin1(info.name));
        // With no focus, a click leaves the edited field focused and its selection intact for the
        // button to use.
        button->setFocusPolicy(Qt::NoFocus); // the fields keep their selections
        const TextButton which = info.button;
        connect(button, &QPushButton::clicked, this, [this, which] { ApplyTextButton(which); });
        buttons->addWidget(button);
    }
    outer->addLayout(buttons);
    // An optional widget goes between the text buttons and the bottom row.
    if (extra)
        outer->addWidget(extra);

    auto *bottom = new QHBoxLayout;
    const auto button = [&](const char *name, const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        // Auto-default is off on every bottom button, so only btOK, made the default below, is
        // pressed by Enter.
        b->setAutoDefault(false);
        bottom->addWidget(b);
        return b;
    };
    btNext = button("btNext", QStringLiteral("Следующ."), QStringLiteral("Следующая позиция"));
    btPrev = button("btPrev", QStringLiteral("Предыдущ."), QStringLiteral("Предыдущая позиция"));
    btOK = button("btOK", QStringLiteral("OK"), QString());
    btOK->setDefault(true);
    btClose = button("btClose", QStringLiteral("Закрыть"), QStringLiteral("Закрыть окно"));
    outer->addLayout(bottom);
    connect(btNext, &QPushButton::clicked, this, [this] { Step(1); });
    connect(btPrev, &QPushButton::clicked, this, [this] { Step(-1); });
    connect(btOK, &QPushButton::clicked, this, [this] { ApplyOk(); });
    // Close rejects the dialog, which ends the exec call in EditRow.
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
}

int TfmValueEditorBase::NextGridRow() const
{
    // The first free grid row: 6 after BuildFields (the path row plus five field rows), and one
    // more for each row a subclass has added.
    return m_grid->rowCount();
}

QPushButton *TfmValueEditorBase::FieldButton(int gridRow, int column, const QString &name,
                                             const QString &text, const QString &hint)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    // Like the text buttons, these take no focus, so writing a field leaves the focus where it
    // was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMaximumWidth(36);
    m_grid->addWidget(b, gridRow, column);
    return b;
}

QString TfmValueEditorBase::FieldText(EditField field) const
{
    switch (field) {
    case EditField::Artist: return edArtist->text();
    case EditField::Album: return edAlbum->text();
    case EditField::Year: return cbYear->currentText();
    case EditField::Number: return cbNumber->currentText();
    case EditField::Title: return edTitle->text();
    // Genre has no base field; the Tagger editor reads it from its own combo box.
    case EditField::Genre: return QString();
    }
    return QString();
}

void TfmValueEditorBase::EditRow(AlbumTable &table, int row, Frontend &frontend,
                                 const QStringList &umlauts)
{
    Prepare(table, row, frontend, umlauts);
    // Blocks until the dialog is closed; each write takes effect in the table at once, not when
    // the dialog closes.
    exec();
}

void TfmValueEditorBase::Prepare(AlbumTable &table, int row, Frontend &frontend,
                                 const QStringList &umlauts)
{
    m_table = &table;
    m_frontend = &frontend;
    m_row = row;
    m_umlauts = umlauts;
    // LoadRow is virtual, so the subclass's fields are filled along with the base ones.
    LoadRow();
}

void TfmValueEditorBase::LoadRow()
{
    const TableMode mode = m_table->Mode();
    const auto cell = [&](EditField field) {
        // Which column feeds each field depends on the table's current mode.
        return m_table->Cell(EditFieldColumn(mode, field), m_row);
    };
    // The recorded selections belong to the previous row's text, so they are dropped.
    m_selections.clear();
    edPath->setText(m_table->Cell(PathColumn(mode), m_row));
    edArtist->setText(cell(EditField::Artist));
    edAlbum->setText(cell(EditField::Album));
    cbYear->setEditText(cell(EditField::Year));
    cbNumber->setEditText(cell(EditField::Number));
    edTitle->setText(cell(EditField::Title));
    UpdateNavigation();
}

void TfmValueEditorBase::UpdateNavigation()
{
    const EditNavigation nav = NavigationAt(*m_table, m_row);
    btNext->setEnabled(nav.nextEnabled);
    btPrev->setEnabled(nav.previousEnabled);
}

void TfmValueEditorBase::Step(int direction)
{
    // MoveEditRow returns the row it reached within the selection column range; the current row
    // comes back when there is nowhere to move.
    const int reached = MoveEditRow(*m_table, m_row, direction, m_firstSelectColumn,
                                    m_lastSelectColumn);
    // When the row did not move, the fields keep any typed text; only the Next and Previous
    // buttons are updated.
    if (reached == m_row) {
        UpdateNavigation();
        return;
    }
    m_row = reached;
    LoadRow();
}

QPair<int, int> TfmValueEditorBase::FieldSelection(QLineEdit *field) const
{
    // (0, 0) when nothing was recorded for the field.
    return m_selections.value(field, {0, 0});
}

void TfmValueEditorBase::SetFieldSelection(QLineEdit *field, int start, int length)
{
    field->setSelection(start, length);
    // The range is recorded as well, because the selection shown in the field is lost once the
    // focus leaves it.
    m_selections.insert(field, {start, length});
}

void TfmValueEditorBase::ApplyTextButton(TextButton button)
{
    // With "All fields" checked, each field's whole text is converted; otherwise only the recorded
    // part. For example, a recorded (4, 7) hands start 4 and length 7 to ApplyTextButtonToPart.
    const bool whole = chbAllFields->isChecked();
    for (QLineEdit *field : {edArtist, edAlbum, edTitle}) {
        const QPair<int, int> sel = FieldSelection(field);
        const QString text = whole
            ? cq::ApplyTextButton(button, field->text(), m_umlauts)
            : ApplyTextButtonToPart(button, field->text(), sel.first, sel.second, m_umlauts);
        // An unchanged field stays as it is (the new-name preview included).
        if (text == field->text())
            continue;
        field->setText(text);
        // setText clears the selection, so the converted part is selected again and recorded once
        // more for the next button.
        if (!whole && sel.second > 0)
            SetFieldSelection(field, sel.first, sel.second);
    }
    // Runs after all three fields, whether or not any of them changed.
    TextButtonExtra(button);
}

bool TfmValueEditorBase::eventFilter(QObject *watched, QEvent *event)
{
    // A line edit drops its selection when it loses the focus: remember it
    // first, so that each field keeps its own selection for the buttons.
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (field
        && (event->type() == QEvent::FocusOut || event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::KeyRelease)) {
        // On any of these events a live selection is recorded. Clicks and keys that leave no
        // selection clear the record, but losing the focus keeps it, since the selection may
        // already be gone by then.
        if (field->hasSelectedText())
            m_selections.insert(field,
                                {field->selectionStart(), int(field->selectedText().size())});
        else if (event->type() != QEvent::FocusOut)
            m_selections.remove(field);
    }
    // The event is passed on, not consumed, so the field still handles it.
    return QDialog::eventFilter(watched, event);
}

} // namespace cq
