#include <QApplication>
#include <QLabel>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("Tonvik 0.1");
            return 0;
        }
    }
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Tonvik"));
    window.setWindowTitle(QStringLiteral("Tonvik"));
    window.resize(480, 240);
    window.show();
    return app.exec();
}
