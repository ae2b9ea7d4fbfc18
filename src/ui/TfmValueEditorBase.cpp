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

struct TextButtonInfo
{
    TextButton button;
    const char *caption;
    const char *name;
};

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
    : QDialog(parent), firstSelectColumn_(firstSelectColumn), lastSelectColumn_(lastSelectColumn)
{
    setWindowTitle(caption);
    setModal(true);
}

void TfmValueEditorBase::buildFields()
{
    auto *outer = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    outer->addLayout(grid_);
    const auto addRow = [&](int row, const QString &caption, QWidget *field) {
        grid_->addWidget(new QLabel(caption, this), row, kCaptionColumn);
        grid_->addWidget(field, row, kFieldColumn);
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
    cbYear = combo("cbYear", YearChoices());
    cbNumber = combo("cbNumber", NumberChoices());
    for (QLineEdit *edit : {edArtist, edAlbum, edTitle})
        edit->installEventFilter(this);

    addRow(0, QStringLiteral("Путь:"), edPath);
    struct FieldRow
    {
        EditField field;
        const char *caption;
        QWidget *widget;
        const char *name;
        const char *hint;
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
        const EditField field = r.field;
        connect(fieldButton(gridRow, kWriteColumn,
                            QStringLiteral("sbWrite") + QLatin1String(r.name), QStringLiteral(">"),
                            QString::fromUtf8(r.hint)),
                &QPushButton::clicked, this, [this, field] { writeField(field); });
        if (r.albumHint) {
            connect(fieldButton(gridRow, kAlbumColumn,
                                QStringLiteral("sbWriteAll") + QLatin1String(r.name),
                                QStringLiteral(">>"), QString::fromUtf8(r.albumHint)),
                    &QPushButton::clicked, this, [this, field] { writeFieldToAlbum(field); });
        } else {
            sbAutoNumber = fieldButton(gridRow, kAlbumColumn, QStringLiteral("sbAutoNumber"),
                                       QStringLiteral("№"),
                                       QStringLiteral("Автонумерация поля Track Number"));
            connect(sbAutoNumber, &QPushButton::clicked, this, [this] { autoNumber(); });
        }
        ++gridRow;
    }
}

void TfmValueEditorBase::finishLayout(QWidget *extra)
{
    auto *outer = static_cast<QVBoxLayout *>(layout());
    auto *buttons = new QHBoxLayout;
    chbAllFields = new QCheckBox(QStringLiteral("Все поля"), this);
    chbAllFields->setObjectName(QStringLiteral("chbAllFields"));
    buttons->addWidget(chbAllFields);
    for (const TextButtonInfo &info : kTextButtons) {
        auto *button = new QPushButton(QString::fromUtf8(info.caption), this);
        button->setObjectName(QString::fromLatin1(info.name));
        button->setFocusPolicy(Qt::NoFocus); // the fields keep their selections
        const TextButton which = info.button;
        connect(button, &QPushButton::clicked, this, [this, which] { applyTextButton(which); });
        buttons->addWidget(button);
    }
    outer->addLayout(buttons);
    if (extra)
        outer->addWidget(extra);

    auto *bottom = new QHBoxLayout;
    const auto button = [&](const char *name, const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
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
    connect(btNext, &QPushButton::clicked, this, [this] { step(1); });
    connect(btPrev, &QPushButton::clicked, this, [this] { step(-1); });
    connect(btOK, &QPushButton::clicked, this, [this] { applyOk(); });
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
}

int TfmValueEditorBase::nextGridRow() const
{
    return grid_->rowCount();
}

QPushButton *TfmValueEditorBase::fieldButton(int gridRow, int column, const QString &name,
                                             const QString &text, const QString &hint)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMaximumWidth(36);
    grid_->addWidget(b, gridRow, column);
    return b;
}

QString TfmValueEditorBase::fieldText(EditField field) const
{
    switch (field) {
    case EditField::Artist: return edArtist->text();
    case EditField::Album: return edAlbum->text();
    case EditField::Year: return cbYear->currentText();
    case EditField::Number: return cbNumber->currentText();
    case EditField::Title: return edTitle->text();
    case EditField::Genre: return QString();
    }
    return QString();
}

void TfmValueEditorBase::editRow(AlbumTable &table, int row, Frontend &frontend,
                                 const QStringList &umlauts)
{
    prepare(table, row, frontend, umlauts);
    exec();
}

void TfmValueEditorBase::prepare(AlbumTable &table, int row, Frontend &frontend,
                                 const QStringList &umlauts)
{
    table_ = &table;
    frontend_ = &frontend;
    row_ = row;
    umlauts_ = umlauts;
    loadRow();
}

void TfmValueEditorBase::loadRow()
{
    const TableMode mode = table_->mode();
    const auto cell = [&](EditField field) {
        return table_->cell(EditFieldColumn(mode, field), row_);
    };
    selections_.clear();
    edPath->setText(table_->cell(PathColumn(mode), row_));
    edArtist->setText(cell(EditField::Artist));
    edAlbum->setText(cell(EditField::Album));
    cbYear->setEditText(cell(EditField::Year));
    cbNumber->setEditText(cell(EditField::Number));
    edTitle->setText(cell(EditField::Title));
    updateNavigation();
}

void TfmValueEditorBase::updateNavigation()
{
    const EditNavigation nav = NavigationAt(*table_, row_);
    btNext->setEnabled(nav.nextEnabled);
    btPrev->setEnabled(nav.previousEnabled);
}

void TfmValueEditorBase::step(int direction)
{
    const int reached = MoveEditRow(*table_, row_, direction, firstSelectColumn_,
                                    lastSelectColumn_);
    if (reached == row_) {
        updateNavigation();
        return;
    }
    row_ = reached;
    loadRow();
}

QPair<int, int> TfmValueEditorBase::fieldSelection(QLineEdit *field) const
{
    return selections_.value(field, {0, 0});
}

void TfmValueEditorBase::setFieldSelection(QLineEdit *field, int start, int length)
{
    field->setSelection(start, length);
    selections_.insert(field, {start, length});
}

void TfmValueEditorBase::applyTextButton(TextButton button)
{
    const bool whole = chbAllFields->isChecked();
    for (QLineEdit *field : {edArtist, edAlbum, edTitle}) {
        const QPair<int, int> sel = fieldSelection(field);
        const QString text = whole
            ? ApplyTextButton(button, field->text(), umlauts_)
            : ApplyTextButtonToPart(button, field->text(), sel.first, sel.second, umlauts_);
        // An unchanged field stays as it is (the new-name preview included).
        if (text == field->text())
            continue;
        field->setText(text);
        if (!whole && sel.second > 0)
            setFieldSelection(field, sel.first, sel.second);
    }
    textButtonExtra(button);
}

bool TfmValueEditorBase::eventFilter(QObject *watched, QEvent *event)
{
    // A line edit drops its selection when it loses the focus: remember it
    // first, so that each field keeps its own selection for the buttons.
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (field
        && (event->type() == QEvent::FocusOut || event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::KeyRelease)) {
        if (field->hasSelectedText())
            selections_.insert(field, {field->selectionStart(), int(field->selectedText().size())});
        else if (event->type() != QEvent::FocusOut)
            selections_.remove(field);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace cq
