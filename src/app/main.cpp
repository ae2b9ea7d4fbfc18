#include "app/BatchCommand.h"
#include "app/BatchMain.h"
#include "core/ProgramVersion.h"

#include "platform/DisplayCheck.h"
#include "platform/UnreadableNames.h"
#include "ui/QtTranslations.h"
#include "ui/TfmMain.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // The batch front runs on a QCoreApplication, without a display.
    if (cq::IsBatchInvocation(argc, argv))
        return cq::RunBatch(argc, argv);

    if (!cq::DisplayAvailable()) {
        std::fputs("CQ_Quillon: no display to open the window on (DISPLAY and WAYLAND_DISPLAY "
                   "are not set); --batch runs every command without one, see CQ_Quillon "
                   "--help\n",
                   stderr);
        return cq::kExitUsage;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(cq::kProgramName));
    QApplication::setApplicationVersion(QString::fromLatin1(cq::kProgramVersion));
    cq::InstallRussianQtTranslations(app);
    // The first parameter, a folder, becomes the start folder once the window
    // is first active.
    cq::MainWindowOptions options;
    options.commandLineFolder = QApplication::arguments().value(1);
    if (argc > 1 && cq::IsUnreadableName(QByteArray(argv[1])))
        options.unreadableCommandLineFolder = QByteArray(argv[1]);
    cq::TfmMain window(options);
    window.show();
    return app.exec();
}
