// tvx-site: creates and upgrades Tarvex sites and manages their users.
#include "SiteBuilder.h"
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads one line from the terminal with echo off; false when standard input is no terminal.
bool readPasswordFromTerminal(const QString &prompt, QString *password) {
    if (!isatty(STDIN_FILENO)) return false;
    termios old{};
    if (tcgetattr(STDIN_FILENO, &old) != 0) return false;
    termios quiet = old;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) return false;
    std::string line;
    int c;
    while ((c = std::getchar()) != EOF && c != '\n')
        line.push_back(char(c));
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    std::fputc('\n', stderr);
    *password = QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
    // The copy of the typed text is overwritten before it is released.
    std::fill(line.begin(), line.end(), '\0');
    return c != EOF || !password->isEmpty();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    site::setPasswordReader(readPasswordFromTerminal);
    return site::runCommand(app.arguments().mid(1), out, err);
}
