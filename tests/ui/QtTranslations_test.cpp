// Qt's own texts in the window speak Russian like the rest of it.

#include "ui/QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

TEST(QtTranslations, StandardButtonsSpeakRussian)
{
    // A null return means no Russian catalogue for Qt was found, so the assert stops the test
    // before any button text is compared.
    QTranslator *russian = cq::InstallRussianQtTranslations(*QCoreApplication::instance());
    ASSERT_NE(russian, nullptr) << "qtbase_ru.qm not found in "
                                << QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString();
    // All four standard buttons go on one box so each can be looked up by its role in the loop
    // below.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Запрос"), QStringLiteral("Продолжить?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    const struct
    {
        QMessageBox::StandardButton button;
        const char *text;
    } cases[] = {{QMessageBox::Yes, "Да"},
                 {QMessageBox::No, "Нет"},
                 {QMessageBox::Ok, "OK"},
                 {QMessageBox::Cancel, "Отмена"}};
    for (const auto &c : cases) {
        QString text = box.button(c.button)->text();
        // Qt marks a keyboard accelerator with an ampersand, so removing it compares the visible
        // words whatever letter carries the shortcut.
        text.remove(QLatin1Char('&'));
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
    // Open is not among the message box's buttons, so a dialog button box checks its translation.
    QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text().remove(QLatin1Char('&')),
              QStringLiteral("Открыть"));
    // The other tests of this program see Qt's own texts.
    QCoreApplication::removeTranslator(russian);
    // The translator is deleted only after the application has stopped using it.
    delete russian;
}
