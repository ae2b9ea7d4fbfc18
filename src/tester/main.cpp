#include "BatchFront.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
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
    QLabel window(QStringLiteral("Tonvik"));
    window.setWindowTitle(QStringLiteral("Tonvik"));
    window.resize(480, 240);
    window.show();
    return app.exec();
}
