// Program entry; the start-up order lands with the foundation modules.
#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvex Module"));
    return 0;
}
