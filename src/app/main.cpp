#include "app/BatchMain.h"
#include "app/Version.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    // The batch front runs on a QCoreApplication, without a display.
    if (cq::IsBatchInvocation(argc, argv))
        return cq::RunBatch(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(cq::kProgramName));
    QApplication::setApplicationVersion(QString::fromLatin1(cq::kProgramVersion));
    QMainWindow window;
    window.setWindowTitle(QString::fromLatin1(cq::kProgramName));
    window.resize(1000, 700);
    window.show();
    return app.exec();
}
