/*
 * Builds the about window: a bold version line, a word-wrapped description and an OK button
 * stacked in one column. The two texts are also static functions, so they can be read without
 * creating the window.
 */
#include "ui/TfmInfo.h"

#include "core/ProgramVersion.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace cq {

QString TfmInfo::VersionText()
{
    // The version comes from ProgramVersionText, so this line needs no edit when the program's
    // version changes.
    return QStringLiteral("Cadenza: Quillon v ") + ProgramVersionText();
}

QString TfmInfo::AboutText()
{
    return QStringLiteral("Программа для изменения структуры каталогов музыкальных альбомов , "
                          "а также других операций по приведению альбомов  в порядок.");
}

TfmInfo::TfmInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmInfo"));
    setWindowTitle(QStringLiteral("Info"));
    auto *layout = new QVBoxLayout(this);
    auto *version = new QLabel(VersionText(), this);
    version->setObjectName(QStringLiteral("lbVersion"));
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    auto *about = new QLabel(AboutText(), this);
    about->setObjectName(QStringLiteral("lbAbout"));
    about->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(version);
    layout->addWidget(about);
    layout->addWidget(buttons);
    // The minimum width keeps the wrapped description from being squeezed into a tall, narrow
    // column.
    setMinimumWidth(420);
}

} // namespace cq
