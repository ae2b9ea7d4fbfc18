/*
 * Starts outside programs and opens the manual. Each function first checks that its folder or
 * program file exists. When something is missing it warns through the Frontend; otherwise it hands
 * off to StartDetached or to the desktop's opener without waiting. HelpPathIn works out where the
 * manual is from the program folder, so the same code serves a build folder and an installed
 * package.
 */
#include "ui/Launchers.h"

#include "core/Frontend.h"
#include "core/SettingsStore.h"
#include "naming/StringUtils.h"
#include "platform/DesktopServices.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace cq {

namespace {

bool IsFolder(const QString &path)
{
    // An empty path counts as no folder without asking the file system.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

void Warn(Frontend &frontend, const QString &text)
{
    frontend.Message(CaptionAttention(), text, MessageIcon::Warning);
}

} // namespace

QString TesterPath()
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("Tonvik.exe");
#else
    const QString name = QStringLiteral("Tonvik");
#endif
    return QDir::toNativeSeparators(ProgramFolder() + QStringLiteral("/Tools/tonvik/") + name);
}

QString HelpPathIn(const QString &programFolder)
{
    const QString folder = QDir::fromNativeSeparators(programFolder);
    const QString beside = folder + QStringLiteral("/manual/index.html");
    // The package location is found from the program folder. Example: "/usr/lib/cq-quillon" cleans
    // to "/usr/share/doc/cq-quillon/manual/index.html".
    const QString installed = QDir::cleanPath(
        folder + QStringLiteral("/../../share/doc/cq-quillon/manual/index.html"));
    // The marker file beside the program tells an installed copy from a build folder. It only
    // decides which path is reported when neither file exists.
    const bool installedCopy = QFileInfo::exists(folder + QLatin1Char('/') + kInstalledMarkerName);
    QString path = installedCopy ? installed : beside;
    // A file that exists wins, and the path beside the program is checked first. So a build folder
    // that has its own manual uses it, even when an installed manual is also present.
    for (const QString &candidate : {beside, installed})
        if (QFileInfo(candidate).isFile()) {
            path = candidate;
            break;
        }
    return QDir::toNativeSeparators(path);
}

QString HelpPath()
{
    return HelpPathIn(ProgramFolder());
}

void OpenHelp(Frontend &frontend)
{
    OpenHelp(HelpPath(), frontend);
}

void OpenHelp(const QString &helpPath, Frontend &frontend)
{
    // The message shows the path that was checked, so the user sees where the manual was expected.
    if (!QFileInfo(helpPath).isFile()) {
        frontend.Message(CaptionMessage(),
                         QStringLiteral("Файл справки [") + helpPath
                             + QStringLiteral("] не найден!"),
                         MessageIcon::Warning);
        return;
    }
    // The desktop is used only when it knows a handler for HTML pages. If it knows none, or
    // opening fails, the user is told the path to open by hand.
    if (DesktopKnowsHandlerFor(QStringLiteral("text/html")) && OpenWithDesktop(helpPath))
        return;
    frontend.Message(CaptionMessage(),
                     QStringLiteral("Не найдена программа для просмотра справки (веб-браузер).\n"
                                    "Откройте в браузере файл:\n")
                         + helpPath,
                     MessageIcon::Information);
}

void OpenFolderInFileManager(const QString &folder, const QString &altExplorer)
{
    if (!IsFolder(folder))
        return;
    if (!altExplorer.isEmpty() && QFileInfo(altExplorer).isFile()) {
        QStringList arguments;
        // The file name is lower-cased before comparing, so "TOTALCMD.EXE" also gets "/O" before
        // the folder.
        if (ToLower(QFileInfo(altExplorer).fileName()) == QStringLiteral("totalcmd.exe"))
            arguments << QStringLiteral("/O");
        arguments << folder;
        StartDetached(altExplorer, arguments);
        return;
    }
    // With no usable alternative file manager, the desktop's own opener is given the folder.
    OpenWithDesktop(folder);
}

void OpenInTagEditor(const QString &folder, const QString &tagEditor, Frontend &frontend)
{
    if (!IsFolder(folder)) {
        Warn(frontend, QStringLiteral("Не найден путь, который нужно открыть!"));
        return;
    }
    if (tagEditor.isEmpty() || !QFileInfo(tagEditor).isFile()) {
        Warn(frontend, QStringLiteral("Не указан или не найден внешний редактор тэгов!"));
        return;
    }
    StartDetached(tagEditor, {folder});
}

void StartTester(const QString &startFolder, Frontend &frontend)
{
    if (!IsFolder(startFolder)) {
        Warn(frontend, QStringLiteral("Не найдена стартовая директория!"));
        return;
    }
    const QString tester = TesterPath();
    if (!QFileInfo(tester).isFile()) {
        Warn(frontend, QStringLiteral("Не найден Tonvik!"));
        return;
    }
    StartDetached(tester, {startFolder});
}

} // namespace cq
