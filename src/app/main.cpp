#include "app/BatchCommand.h"
#include "app/BatchMain.h"
#include "core/ProgramVersion.h"

#include "platform/DisplayCheck.h"
#include "textformat/KeptBytes.h"
#include "ui/QtTranslations.h"
#include "ui/TfmMain.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <optional>

namespace {

// One line on standard error, as the batch front writes its usage errors.
int WindowUsageError(const QString &text)
{
    const QByteArray line = (QStringLiteral("CQ_Quillon: ") + text
                             + QStringLiteral("; see CQ_Quillon --help\n"))
                                .toUtf8();
    std::fputs(line.constData(), stderr);
    return cq::kExitUsage;
}

} // namespace

int main(int argc, char *argv[])
{
    // The batch front runs on a QCoreApplication, without a display.
    if (cq::IsBatchInvocation(argc, argv))
        return cq::RunBatch(argc, argv);

    QString folder;
    QString error;
    if (!cq::ParseWindowArguments(cq::ProgramArguments(argc, argv), &folder, &error))
        return WindowUsageError(error);
    if (!cq::DisplayAvailable()) {
        std::fputs("CQ_Quillon: no display to open the window on (DISPLAY and WAYLAND_DISPLAY "
                   "are not set); --batch runs every command without one, see CQ_Quillon "
                   "--help\n",
                   stderr);
        return cq::kExitUsage;
    }
    // The command line is the program's own (read above), so Qt is given
    // none of it: a folder named like one of Qt's options stays a folder.
    int qtArgc = 1;
    std::optional<cq::WindowSystemGuard> guard(
        std::in_place,
        QStringLiteral("CQ_Quillon: cannot open the window (%1): no window system "
                       "answered; --batch runs every command without one, see "
                       "CQ_Quillon --help\n")
            .arg(cq::WindowSystemSettings()));
    QApplication app(qtArgc, argv);
    guard.reset();
    QApplication::setApplicationName(QString::fromLatin1(cq::kProgramName));
    QApplication::setApplicationVersion(QString::fromLatin1(cq::kProgramVersion));
    cq::InstallRussianQtTranslations(app);
    // The folder becomes the start folder once the window is first active; a
    // folder whose name is not UTF-8 is refused there, in the program's
    // spelling of its bytes.
    cq::MainWindowOptions options;
    options.commandLineFolder = folder;
    if (tsv::HoldsKeptBytes(folder)) {
        options.unreadableCommandLineFolder = tsv::BytesKeptIn(folder);
        options.commandLineFolder = QFile::decodeName(options.unreadableCommandLineFolder);
    }
    cq::TfmMain window(options);
    window.show();
    return app.exec();
}
