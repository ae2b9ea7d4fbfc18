/*
 * Builds the settings tabs and ties each control to a field of SettingsModel through member
 * pointers. Each factory (Check, Choice, Edit, ComboList, ListBox) creates a control and records
 * how to show the model's value, either as a loader in m_loaders or as a binding in m_combos or
 * m_listBoxes. It also connects the control's change signal so that edits write back into the
 * model. LoadFromModel replays those records. m_loading is set while it runs, and the choice boxes
 * test it to keep a load from writing back. FlatButtonsChanged is emitted after each load and
 * whenever the flat-buttons box toggles.
 */
#include "ui/SettingsPage.h"

#include "core/Frontend.h"
#include "naming/NameTemplateLists.h"
#include "naming/SettingsLists.h"
#include "naming/TextNormaliserLists.h"
#include "naming/StringUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace cq {

namespace {

// The texts of the settings page carry Windows line ends.
QString Caption(const QString &text)
{
    QString out = text;
    // Only Windows line ends are converted. A lone "\r" stays as it is.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return out;
}

QString ListAddMessage(ListAddResult result, const QString &message)
{
    // Only a duplicate add produces a message. Any other result gives an empty string, which
    // Complain ignores.
    return result == ListAddResult::AlreadyPresent ? message : QString();
}

// The list-box adds of the Cleaner and the arrangement lists.
QString AddPlainValue(ChoiceList &list, QLineEdit *edit)
{
    // The field's text is handed to ListAddValue unchanged, and the field is not cleared.
    return ListAddMessage(ListAddValue(edit->text(), list), kValueAlreadyAdded);
}

// Removes every selected entry of a list box.
void RemoveSelectedEntries(ChoiceList &list, QListWidget *box)
{
    // The rows selected in the box are collected. When the box has no selection, the model's own
    // selected index is used instead.
    std::vector<int> rows;
    for (const QListWidgetItem *item : box->selectedItems())
        rows.push_back(box->row(item));
    if (rows.empty() && list.selected >= 0)
        rows.push_back(list.selected);
    // Rows are deleted from the highest down so that lower indices stay valid. Example: deleting
    // rows 2 and 5 in ascending order would first move row 5 to index 4.
    std::sort(rows.rbegin(), rows.rend());
    for (int row : rows) {
        if (row < 0 || row >= list.items.size())
            continue;
        // ComboDeleteSelected deletes the model's selected entry, so each row is made the
        // selection first. Indices outside the list are skipped.
        list.selected = row;
        ComboDeleteSelected(list);
    }
}

QWidget *Column(std::initializer_list<QWidget *> widgets, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    // The trailing stretch keeps the stacked widgets at the top of the column.
    layout->addStretch();
    return page;
}

QLabel *Label(const QString &text, QWidget *parent)
{
    // The caption goes through Caption, so texts written with "\r\n" break lines as intended.
    auto *label = new QLabel(Caption(text), parent);
    return label;
}

} // namespace

SettingsPage::SettingsPage(SettingsModel &model, Frontend &frontend, QWidget *parent)
    : QTabWidget(parent), m_model(model), m_frontend(frontend)
{
    setObjectName(QStringLiteral("PRenameSettings"));
    setDocumentMode(false);
    // Tabs are built in this order. BuildRenamerTab must come before BuildCueTab, because the
    // latter connects to m_addPrefix, which the former creates.
    addTab(BuildScanTab(), QStringLiteral("Сканирование"));
    addTab(BuildRenamerTab(), QStringLiteral("Ренэймер"));
    addTab(BuildTextTab(), QStringLiteral("Обработка текста"));
    addTab(BuildTaggerTab(), QStringLiteral("Tagger"));
    addTab(BuildCleanerTab(), QStringLiteral("Чистка альбомов"));
    addTab(BuildCueTab(), QStringLiteral("Обработка CUE-файлов"));
    addTab(BuildContentTab(), QStringLiteral("Обложки / Лирика"));
    addTab(BuildMiscTab(), QStringLiteral("Разное..."));
    // The factories only register loaders, so the controls stay empty until this first load.
    LoadFromModel();
}

int SettingsPage::TabOf(const QString &caption) const
{
    // The caption must match exactly. The result is -1 when no tab has it.
    for (int i = 0; i < count(); ++i) {
        if (tabText(i) == caption)
            return i;
    }
    return -1;
}

void SettingsPage::LoadFromModel()
{
    // Setting values here fires the controls' change signals. Only the choice boxes check
    // m_loading to ignore them; the check boxes and line edits write the same value back.
    m_loading = true;
    for (const auto &load : m_loaders)
        load();
    // The list controls are refilled after the plain controls. ShowList blocks their signals, so
    // refilling does not overwrite the model's selection or text.
    for (const ComboListBinding &b : m_combos)
        ShowList(b);
    for (const ListBoxBinding &b : m_listBoxes)
        ShowList(b);
    m_loading = false;
    // Emitted after every load, because setChecked with an unchanged state emits no toggled signal
    // and listeners would otherwise miss the stored flat-button state.
    emit FlatButtonsChanged(m_model.FlatButtons);
}

// --- control factories ---

QCheckBox *SettingsPage::Check(const QString &name, const QString &caption,
                               bool SettingsModel::*member)
{
    auto *box = new QCheckBox(Caption(caption), this);
    box->setObjectName(name);
    // The loader reads the model field. Every toggle, including one caused by a load, writes the
    // new state straight back to the field.
    m_loaders.push_back([this, box, member] { box->setChecked(m_model.*member); });
    connect(box, &QCheckBox::toggled, this, [this, member](bool on) { m_model.*member = on; });
    return box;
}

QComboBox *SettingsPage::Choice(const QString &name, const QStringList &items,
                                int SettingsModel::*member)
{
    auto *box = new QComboBox(this);
    box->setObjectName(name);
    box->addItems(items);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // A stored value outside the list shows no entry and stays as it is.
    m_loaders.push_back([this, box, member] {
        const int value = m_model.*member;
        // An index of -1 clears the box.
        box->setCurrentIndex(value >= 0 && value < box->count() ? value : -1);
    });
    connect(box, &QComboBox::currentIndexChanged, this, [this, member](int index) {
        // A cleared box (index -1) and changes made during a load are not written back, so an
        // out-of-range stored value survives a load untouched.
        if (!m_loading && index >= 0)
            m_model.*member = index;
    });
    return box;
}

QLineEdit *SettingsPage::Edit(const QString &name, QString SettingsModel::*member)
{
    auto *box = new QLineEdit(this);
    box->setObjectName(name);
    // Setting the text during a load fires textChanged, which writes the same text back to the
    // model.
    m_loaders.push_back([this, box, member] { box->setText(m_model.*member); });
    connect(box, &QLineEdit::textChanged, this,
            [this, member](const QString &text) { m_model.*member = text; });
    return box;
}

QPushButton *SettingsPage::SmallButton(const QString &name, const QString &text,
                                       const QString &hint)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoDefault(false);
    const int side = button->fontMetrics().height() + 8;
    // The width is at least the font's line height plus 8, so one-character buttons come out
    // roughly square. Longer captions get their width plus 12. Example: line height 16 gives 24;
    // "+" with an advance of 8 gives 20; the button is 24 wide.
    button->setFixedWidth(std::max(side, button->fontMetrics().horizontalAdvance(text) + 12));
    return button;
}

void SettingsPage::Complain(const QString &message, QWidget *focus)
{
    // An empty message means there is nothing to report, so no dialog appears and focus stays
    // where it is.
    if (message.isEmpty())
        return;
    m_frontend.Message(CaptionAttention(), message, MessageIcon::Warning);
    if (focus)
        focus->setFocus();
}

void SettingsPage::ShowList(const ComboListBinding &b)
{
    const ChoiceList &list = m_model.*(b.list);
    // Without blocking, clear and setCurrentIndex would fire currentIndexChanged and
    // editTextChanged, writing half-built selection and text values back into the same ChoiceList.
    const QSignalBlocker blocker(b.box);
    b.box->clear();
    b.box->addItems(list.items);
    b.box->setCurrentIndex(list.selected);
    // The edit text is set after the index, because selecting an item replaces the edit text. This
    // way the box shows the typed text, which may differ from the selected item.
    b.box->setEditText(list.text);
}

void SettingsPage::ShowList(const ListBoxBinding &b)
{
    const ChoiceList &list = m_model.*(b.list);
    const QSignalBlocker blocker(b.box);
    b.box->clear();
    b.box->addItems(list.items);
    // A selection outside the list leaves the box with no current row.
    if (list.selected >= 0 && list.selected < b.box->count())
        b.box->setCurrentRow(list.selected);
}

QWidget *SettingsPage::ComboList(const QString &name, ChoiceList SettingsModel::*list,
                                 const std::function<QString(ChoiceList &)> &add)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *box = new QComboBox(row);
    box->setObjectName(name);
    box->setEditable(true);
    // NoInsert stops Enter from adding typed text as an item. Adding goes only through the +
    // button and its add function.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(18);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto *plus = SmallButton(QStringLiteral("btAdd_") + name, QStringLiteral("+"),
                             QStringLiteral("Добавить"));
    auto *del = SmallButton(QStringLiteral("btDel_") + name, QStringLiteral("X"),
                            QStringLiteral("Удалить"));
    layout->addWidget(box, 1);
    layout->addWidget(plus);
    layout->addWidget(del);
    const ComboListBinding binding {box, list};
    m_combos.push_back(binding);

    // Typing updates only the model's text; the selected index is left as it is.
    connect(box, &QComboBox::editTextChanged, this,
            [this, list](const QString &text) { (m_model.*list).text = text; });
    connect(box, &QComboBox::currentIndexChanged, this, [this, box, list](int index) {
        ChoiceList &l = m_model.*list;
        l.selected = index;
        // Choosing an item stores both its index and its text, so both follow the choice.
        l.text = box->currentText();
    });
    connect(plus, &QPushButton::clicked, this, [this, binding, add] {
        ChoiceList &l = m_model.*(binding.list);
        // The current text is copied into the model again before add runs, because add reads
        // l.text.
        l.text = binding.box->currentText();
        const QString message = add(l);
        // The box is redrawn from the model after add, then any duplicate message is shown and
        // focus returns to the box.
        ShowList(binding);
        Complain(message, binding.box);
    });
    connect(del, &QPushButton::clicked, this, [this, binding] {
        // DeleteTemplate changes only the model list; ShowList then rebuilds the box from it.
        DeleteTemplate(m_model.*(binding.list));
        ShowList(binding);
    });
    return row;
}

QWidget *SettingsPage::ListBox(const QString &name, ChoiceList SettingsModel::*list,
                               const std::function<QString(ChoiceList &, QLineEdit *)> &add,
                               const std::function<void(ChoiceList &, QListWidget *)> &remove,
                               bool withClear)
{
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    auto *box = new QListWidget(panel);
    box->setObjectName(name);
    // Multi-selection is offered only for lists with a Clear button, which use
    // RemoveSelectedEntries to delete several rows at once.
    box->setSelectionMode(withClear ? QAbstractItemView::ExtendedSelection
                                    : QAbstractItemView::SingleSelection);
    box->setMinimumWidth(110);
    // Seven lines keep the panel low enough to leave the table most of the window.
    box->setMaximumHeight(box->fontMetrics().height() * 7 + 2 * box->frameWidth());
    auto *field = new QLineEdit(panel);
    field->setObjectName(QStringLiteral("ed_") + name);
    auto *plus = SmallButton(QStringLiteral("btAdd_") + name, QStringLiteral("+"),
                             QStringLiteral("Добавить"));
    auto *del = SmallButton(QStringLiteral("btDel_") + name, QStringLiteral("X"),
                            QStringLiteral("Удалить"));
    grid->addWidget(field, 0, 0);
    grid->addWidget(plus, 0, 1);
    grid->addWidget(del, 0, 2);
    grid->addWidget(box, 1, 0, 1, withClear ? 3 : 3);
    if (withClear) {
        auto *clear = new QPushButton(QStringLiteral("Очистить"), panel);
        clear->setObjectName(QStringLiteral("btClear_") + name);
        clear->setAutoDefault(false);
        grid->addWidget(clear, 2, 0, 1, 3);
        connect(clear, &QPushButton::clicked, this, [this, box, list] {
            // Clearing asks first; answering No leaves the list untouched.
            if (!m_frontend.Ask(CaptionRequest(), QStringLiteral("ВНИМАНИЕ!\r\nОчистить список?"),
                                QuestionButtons::YesNo))
                return;
            ChoiceList &l = m_model.*list;
            l.items.clear();
            l.selected = -1;
            // After clearing, the selection is -1, so ShowList leaves the box with no current row.
            ShowList(ListBoxBinding {box, list});
        });
    }
    const ListBoxBinding binding {box, list};
    m_listBoxes.push_back(binding);
    // The current row goes straight to the model. While ShowList refills the box, its signals are
    // blocked.
    connect(box, &QListWidget::currentRowChanged, this,
            [this, list](int row) { (m_model.*list).selected = row; });
    connect(plus, &QPushButton::clicked, this, [this, binding, field, add] {
        const QString message = add(m_model.*(binding.list), field);
        ShowList(binding);
        Complain(message, binding.box);
    });
    // Pressing Enter in the field clicks the + button, so it takes the same add, redraw and
    // complain path.
    connect(field, &QLineEdit::returnPressed, plus, &QPushButton::click);
    connect(del, &QPushButton::clicked, this, [this, binding, remove] {
        // remove gets the box so it can read the selection. Some removers ignore the box and
        // delete the model's selected entry instead.
        remove(m_model.*(binding.list), binding.box);
        ShowList(binding);
    });
    return panel;
}

// --- tabs ---

QWidget *SettingsPage::BuildScanTab()
{
    auto *page = new QWidget(this);
    auto *layout = new QGridLayout(page);
    layout->addWidget(Label(QStringLiteral("Шаблоны генератора:"), page), 0, 0);
    // The generator's template list. Add goes through AddGenMask, which returns a message only
    // when something needs reporting.
    layout->addWidget(ComboList(QStringLiteral("cbGenMasks"), &SettingsModel::GenMasks,
                                [](ChoiceList &l) { return AddGenMask(l); }),
                      0, 1);
    layout->addWidget(Check(QStringLiteral("chbGenAuto"), QStringLiteral("Автоподбор шаблонов"),
                            &SettingsModel::GenAuto),
                      1, 1);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(2, 1);
    return page;
}

QWidget *SettingsPage::BuildRenamerTab()
{
    auto *page = new QWidget(this);
    auto *layout = new QGridLayout(page);
    layout->addWidget(Label(QStringLiteral("Приоритет:"), page), 0, 0);
    layout->addWidget(
        Choice(QStringLiteral("cbPriority"), PriorityChoices(), &SettingsModel::Priority), 0, 1);
    layout->addWidget(Label(QStringLiteral("Шаблон папки альбома:"), page), 1, 0);
    layout->addWidget(ComboList(QStringLiteral("cbNewAlbMasks"), &SettingsModel::NewAlbMasks,
                                [](ChoiceList &l) { return AddAlbumTemplate(l); }),
                      1, 1);
    layout->addWidget(Label(QStringLiteral("Шаблон трека:"), page), 2, 0);
    layout->addWidget(ComboList(QStringLiteral("cbNewTrkMasks"), &SettingsModel::NewTrkMasks,
                                [](ChoiceList &l) { return AddTrackTemplate(l); }),
                      2, 1);
    layout->addWidget(Label(QStringLiteral("Шаблон образа CD:"), page), 3, 0);
    layout->addWidget(ComboList(QStringLiteral("cbNewImgMasks"), &SettingsModel::NewImgMasks,
                                [](ChoiceList &l) { return AddImageTemplate(l); }),
                      3, 1);
    // m_addPrefix is kept so that BuildCueTab can tie its twin box to it.
    m_addPrefix = Check(QStringLiteral("chbAddPrefix"),
                        QStringLiteral("Префикс типа образа к имени CUE"),
                        &SettingsModel::AddPrefix);
    layout->addWidget(m_addPrefix, 4, 1);
    layout->addWidget(Check(QStringLiteral("chbDelDoubleCUEs"),
                            QStringLiteral("Удалить дубликаты CUE-файлов"),
                            &SettingsModel::DelDoubleCUEs),
                      5, 1);
    auto *note = Label(QStringLiteral("Примечание: Имя cue-файла будет таким, как у образа"), page);
    note->setObjectName(QStringLiteral("lbCueNote"));
    layout->addWidget(note, 6, 0, 1, 2);
    // Label turns the "\r\n" separators into line breaks, so the key shows one placeholder per
    // line.
    auto *key = Label(QStringLiteral("  %B = Artist\r\n  %A = Album\r\n  %Y = Year\r\n"
                                     "  %N = Track Number\r\n  %T = Track Title\r\n"
                                     "  Any text = Any text"),
                      page);
    key->setObjectName(QStringLiteral("lbMaskKey"));
    key->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The key spans rows 0 to 6 of column 2, beside all the template rows.
    layout->addWidget(key, 0, 2, 7, 1);
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(7, 1);
    return page;
}

QWidget *SettingsPage::BuildTextTab()
{
    auto *page = new QWidget(this);
    auto *layout = new QHBoxLayout(page);
    auto *left = new QWidget(page);
    auto *form = new QGridLayout(left);
    form->setContentsMargins(0, 0, 0, 0);
    form->addWidget(Label(QStringLiteral("Регистр букв:"), left), 0, 0);
    form->addWidget(
        Choice(QStringLiteral("cbLettCase"), LettCaseChoices(), &SettingsModel::LettCase), 0, 1);
    form->addWidget(Label(QStringLiteral("Пробелы:"), left), 1, 0);
    form->addWidget(Choice(QStringLiteral("cbSpaces"), SpacesChoices(), &SettingsModel::Spaces), 1,
                    1);
    form->addWidget(Check(QStringLiteral("chbExtLowCase"),
                          QStringLiteral("Расширения - в нижнем регистре"),
                          &SettingsModel::ExtLowCase),
                    2, 0, 1, 2);
    form->addWidget(Check(QStringLiteral("chbNumLeadZero"),
                          QStringLiteral("Номера треков - с ведущим 0"),
                          &SettingsModel::NumLeadZero),
                    3, 0, 1, 2);
    form->addWidget(Check(QStringLiteral("chbTranslit"), QStringLiteral("Транслитерация"),
                          &SettingsModel::Translit),
                    4, 0);
    form->addWidget(Check(QStringLiteral("chbDeTranslit"), QStringLiteral("Де-транслитерация"),
                          &SettingsModel::DeTranslit),
                    4, 1);
    form->addWidget(Check(QStringLiteral("chbCorrRoma"), QStringLiteral("Коррекция римских цифр"),
                          &SettingsModel::CorrRoma),
                    5, 0, 1, 2);
    form->setRowStretch(6, 1);
    layout->addWidget(left);

    layout->addWidget(
        Column({Check(QStringLiteral("chbAllowUpCase"), QStringLiteral("Всегда в верхнем регистре"),
                      &SettingsModel::AllowUpCase),
                ListBox(
                    QStringLiteral("lbUpCaseValues"), &SettingsModel::UpCaseValues,
                    [](ChoiceList &l, QLineEdit *e) { return AddUpCaseValue(l, e->text()); },
                    [](ChoiceList &l, QListWidget *) { DeleteUpCaseValue(l); }, false)},
               page));
    layout->addWidget(
        Column({Check(QStringLiteral("chbReplaceValues"), QStringLiteral("Подмена\r\nчто=на что"),
                      &SettingsModel::ReplaceValues),
                ListBox(
                    QStringLiteral("lbReplaceStr"), &SettingsModel::ReplaceStr,
                    [](ChoiceList &l, QLineEdit *e) {
                        QString text = e->text();
                        // AddReplaceLine gets the text by reference. The field then shows the text
                        // as AddReplaceLine left it.
                        const QString message = AddReplaceLine(l, text);
                        e->setText(text);
                        return message;
                    },
                    [](ChoiceList &l, QListWidget *) { DeleteReplaceLine(l); }, false)},
               page));
    layout->addStretch();
    return page;
}

QWidget *SettingsPage::BuildTaggerTab()
{
    auto *page = new QWidget(this);
    auto *layout = new QGridLayout(page);
    layout->addWidget(Label(QStringLiteral("Приоритет:"), page), 0, 0);
    layout->addWidget(Choice(QStringLiteral("cbTaggerPriority"), PriorityChoices(),
                             &SettingsModel::TaggerPriority),
                      0, 1);
    layout->addWidget(Label(QStringLiteral("Режим записи:"), page), 1, 0);
    layout->addWidget(
        Choice(QStringLiteral("cbTaggerMode"), TaggerModeChoices(), &SettingsModel::TaggerMode), 1,
        1);
    layout->addWidget(Check(QStringLiteral("chbWriteTagInCue"),
                            QStringLiteral("ПисАть в CUE-файл как в тэг"),
                            &SettingsModel::WriteTagInCue),
                      2, 0, 1, 2);
    layout->addWidget(Check(QStringLiteral("chbWriteComment"), QStringLiteral("Comment:"),
                            &SettingsModel::WriteComment),
                      3, 0);
    layout->addWidget(Edit(QStringLiteral("edCommentText"), &SettingsModel::CommentText), 3, 1);
    layout->addWidget(Check(QStringLiteral("chbWriteURL"), QStringLiteral("URL / Link:"),
                            &SettingsModel::WriteURL),
                      4, 0);
    layout->addWidget(Edit(QStringLiteral("edURLText"), &SettingsModel::URLText), 4, 1);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(5, 1);
    return page;
}

QWidget *SettingsPage::BuildCleanerTab()
{
    auto *page = new QWidget(this);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(
        Column({Label(QStringLiteral("Искать:"), page),
                ListBox(QStringLiteral("lbFindIncudeExts"), &SettingsModel::FindIncudeExts,
                        AddPlainValue, RemoveSelectedEntries, true)},
               page));
    layout->addWidget(Column({Check(QStringLiteral("chbAndExcluded"), QStringLiteral("...кроме >"),
                                    &SettingsModel::AndExcluded)},
                             page));
    layout->addWidget(
        Column({Label(QStringLiteral("Оставить:"), page),
                ListBox(QStringLiteral("lbFindExcudeExts"), &SettingsModel::FindExcudeExts,
                        AddPlainValue, RemoveSelectedEntries, true)},
               page));
    layout->addWidget(
        Column({Check(QStringLiteral("chbFindBlankFolders"), QStringLiteral("Удалять пустые папки"),
                      &SettingsModel::FindBlankFolders),
                Check(QStringLiteral("chbDelToRecycle"), QStringLiteral("Удалять в \"корзину\""),
                      &SettingsModel::DelToRecycle),
                Check(QStringLiteral("chbSizeInBytes"),
                      QStringLiteral("Показывать размер в байтах"), &SettingsModel::SizeInBytes)},
               page));
    layout->addStretch();
    return page;
}

QWidget *SettingsPage::BuildCueTab()
{
    // A second box bound to the same AddPrefix field, so that setting appears on both tabs.
    m_addPrefixTwin = Check(QStringLiteral("chbAddPrefix2"),
                            QStringLiteral("Префикс типа образа к имени CUE"),
                            &SettingsModel::AddPrefix);
    // The two AddPrefix boxes always show the same state.
    connect(m_addPrefix, &QCheckBox::toggled, m_addPrefixTwin, &QCheckBox::setChecked);
    // setChecked with the state a box already has emits no toggled signal, so the cross-connection
    // stops after one round. Each box also writes the model through its own Check connection.
    connect(m_addPrefixTwin, &QCheckBox::toggled, m_addPrefix, &QCheckBox::setChecked);
    return Column({Check(QStringLiteral("chbCreate2Cue"),
                         QStringLiteral("Создавать 2-й CUE-файл для образа с расшир. wav"),
                         &SettingsModel::Create2Cue),
                   m_addPrefixTwin},
                  this);
}

QWidget *SettingsPage::BuildContentTab()
{
    auto *page = new QWidget(this);
    auto *layout = new QHBoxLayout(page);
    // One row per content kind, with member pointers to its switch, its folder name and its list
    // of masks.
    struct Kind
    {
        const char *suffix;
        bool SettingsModel::*on;
        QString SettingsModel::*folder;
        ChoiceList SettingsModel::*masks;
    };
    const Kind kinds[] = {
        {"Covers", &SettingsModel::Covers, &SettingsModel::CoverFold, &SettingsModel::CoverExts},
        {"Lyrics", &SettingsModel::Lyrics, &SettingsModel::LyricsFold, &SettingsModel::LyricsExts},
        {"Data", &SettingsModel::Data, &SettingsModel::DataFold, &SettingsModel::DataExts},
    };
    for (const Kind &k : kinds) {
        // Object names are built from the suffix. Example: "Covers" gives chbCovers, edCoversFold
        // and lbCoversExts.
        const QString suffix = QString::fromLatin1(k.suffix);
        layout->addWidget(
            Column({Check(QStringLiteral("chb") + suffix,
                          QStringLiteral("Упорядочить эти типы файлов в папку с именем"), k.on),
                    Edit(QStringLiteral("ed") + suffix + QStringLiteral("Fold"), k.folder),
                    ListBox(QStringLiteral("lb") + suffix + QStringLiteral("Exts"), k.masks,
                            AddPlainValue, RemoveSelectedEntries, false)},
                   page));
    }
    layout->addStretch();
    return page;
}

QWidget *SettingsPage::BuildMiscTab()
{
    auto *page = new QWidget(this);
    auto *layout = new QHBoxLayout(page);

    auto *explorer = new QGroupBox(QStringLiteral("Интеграция в проводник"), page);
    auto *ex = new QVBoxLayout(explorer);
    auto *add = new QPushButton(QStringLiteral("Добавить"), explorer);
    add->setObjectName(QStringLiteral("btAddToExplorer"));
    auto *remove = new QPushButton(QStringLiteral("Удалить"), explorer);
    remove->setObjectName(QStringLiteral("btRemoveFromExplorer"));
    add->setAutoDefault(false);
    remove->setAutoDefault(false);
    ex->addWidget(add);
    ex->addWidget(remove);
    ex->addStretch();
    connect(add, &QPushButton::clicked, this, &SettingsPage::AddExplorerEntry);
    connect(remove, &QPushButton::clicked, this, &SettingsPage::RemoveExplorerEntry);
    layout->addWidget(explorer);

    auto *flat = Check(QStringLiteral("chbFlatButtons"), QStringLiteral("Плоские кнопки"),
                       &SettingsModel::FlatButtons);
    // Besides writing the model, each toggle is passed on as FlatButtonsChanged, so the window can
    // restyle its buttons at once.
    connect(flat, &QCheckBox::toggled, this, &SettingsPage::FlatButtonsChanged);
    layout->addWidget(Column({Check(QStringLiteral("chbDisableConflictMess"),
                                    QStringLiteral("Отключить предупреждения о дубликатах"),
                                    &SettingsModel::DisableConflictMess),
                              Check(QStringLiteral("chbRunAutoScan"),
                                    QStringLiteral("Сканировать сразу, при запуске из проводника"),
                                    &SettingsModel::RunAutoScan),
                              flat},
                             page));

    auto *programs = new QWidget(page);
    auto *grid = new QGridLayout(programs);
    // Each program takes two grid rows: the caption on row*2, and the field with its "..." button
    // on row*2 + 1. Example: row 1 uses grid rows 2 and 3.
    const auto programRow = [this, programs, grid](int row, const QString &caption,
                                                   const QString &name,
                                                   QString SettingsModel::*member) {
        grid->addWidget(Label(caption, programs), row * 2, 0, 1, 2);
        QLineEdit *field = Edit(name, member);
        field->setMinimumWidth(220);
        auto *pick = new QToolButton(programs);
        pick->setText(QStringLiteral("..."));
        // The first two characters of the name are dropped. Example: "edAltExplorer" gives
        // "btAltExplorer".
        pick->setObjectName(QStringLiteral("bt") + name.mid(2));
        grid->addWidget(field, row * 2 + 1, 0);
        grid->addWidget(pick, row * 2 + 1, 1);
        connect(pick, &QToolButton::clicked, this, [this, field, caption] {
            // The dialog starts from the field's current text. Cancelling returns an empty string
            // and leaves the field as it was.
            const QString file = QFileDialog::getOpenFileName(this, caption, field->text());
            if (!file.isEmpty())
                field->setText(QDir::toNativeSeparators(file));
        });
    };
    programRow(0, QStringLiteral("Альтернативный файловый менеджер:"),
               QStringLiteral("edAltExplorer"), &SettingsModel::AltExplorer);
    programRow(1, QStringLiteral("Внешний редактор тэгов:"), QStringLiteral("edTagEditor"),
               &SettingsModel::TagEditor);
    // The stretch row comes after the two program rows (grid rows 0 to 3) and pushes them to the
    // top.
    grid->setRowStretch(4, 1);
    layout->addWidget(programs);
    layout->addStretch();
    return page;
}

} // namespace cq
