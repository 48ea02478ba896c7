// Program entry. The start-up order (splash, process-wide modules, sign-in, main window) is not
// built yet: say so plainly instead of pretending to run.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvex Module"));
    const QString text = QStringLiteral("This build of Tarvex has no start-up or main window yet; the site, its "
                                        "databases and its users can be managed with tvx-site.");
    std::fprintf(stderr, "%s\n", qPrintable(text));
    QMessageBox::information(nullptr, QStringLiteral("Tarvex Module"), text);
    return 1;
}
