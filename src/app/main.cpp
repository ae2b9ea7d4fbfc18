#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("CQ_Quillon"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("CQ_Quillon"));
    window.resize(1000, 700);
    window.show();
    return app.exec();
}
