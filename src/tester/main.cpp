#include "BatchFront.h"
#include "CInstanceLink.h"
#include "CMainWindow.h"
#include "CWorkerPool.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStyle>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("Tonvik version 1.5");
            return 0;
        }
        if (std::strcmp(argv[i], "--batch") == 0) {
            QCoreApplication app(argc, argv);
            QStringList args = app.arguments();
            args.removeFirst();
            return tonvik::BatchMain(args, stdout, stderr);
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tonvik"));
    // Only the first argument counts: one file or folder.
    const QStringList args = app.arguments();
    const QString path = args.size() > 1 ? args.at(1) : QString();

    tonvik::CInstanceLink link;
    if (link.SendToRunning(path))
        return 0;

    tonvik::CMainWindow window(tonvik::CWorkerPool::DefaultWorkerCount());
    window.setWindowIcon(app.style()->standardIcon(QStyle::SP_DriveCDIcon));
    window.resize(720, 420);
    link.Listen();
    QObject::connect(&link, &tonvik::CInstanceLink::pathReceived, &window, [&window](const QString &p) {
        window.BringToFront();
        if (!p.isEmpty())
            window.AddPaths({p});
    });
    window.show();
    if (!path.isEmpty())
        window.AddPaths({path});
    return app.exec();
}
