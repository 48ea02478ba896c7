/*
 * Builds the report's lines about the program and its Linux machine, plus one PNG, from /proc,
 * /etc/resolv.conf and Qt's own queries. The local helpers read a text and pick one value out of
 * it; staticFacts() and momentFacts() set those values under bracketed headings. A text that
 * cannot be read comes back empty, and the helpers for memory, start time and gateway then answer
 * "unknown" or "none", so the rest of the report is still made. No state is kept here between
 * calls. The parts that touch widgets belong on the GUI thread.
 */
#include "SystemFacts.h"
#include "platform/os/LoginName.h"
#include "platform/ui/Desktop.h"
#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkInterface>
#include <QPixmap>
#include <QScreen>
#include <QStorageInfo>
#include <QSysInfo>
#include <QThread>
#include <QWidget>
#include <unistd.h>

namespace crash::detail {

namespace {

// An unreadable file and an empty one both give an empty string, so callers cannot tell them
// apart.
QString readText(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Files under /proc report a size of 0, so the text is read to its end, not by size.
    return QString::fromLocal8Bit(f.readAll());
}

// "key: value" lines of /proc files (meminfo, cpuinfo).
QString procValue(const QString &text, const QString &key) {
    // The key must match whole, after the tabs that cpuinfo puts before the colon are trimmed. The
    // first match wins: cpuinfo repeats its block for each logical processor, so the model name is
    // the first one's.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const int colon = int(line.indexOf(QLatin1Char(':')));
        if (colon > 0 && line.left(colon).trimmed() == key) return line.mid(colon + 1).trimmed();
    }
    return {};
}

QString megabytes(qint64 bytes) {
    return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
}

// Parses the number before the first space: "16384256 kB" becomes "16000 MB", the remainder
// dropped. The empty text that procValue() returns for a missing key does not parse and gives
// "unknown".
QString kbToMb(const QString &kbText) {
    bool ok = false;
    const qint64 kb = kbText.section(QLatin1Char(' '), 0, 0).toLongLong(&ok);
    return ok ? megabytes(kb * 1024) : QStringLiteral("unknown");
}

// The start of this process: the kernel's boot time plus the process's start in clock ticks.
QString processStart() {
    const QString stat = readText(QStringLiteral("/proc/self/stat"));
    // The second field is the program's name in brackets and may itself hold spaces or brackets,
    // so fields are counted from the last closing bracket.
    const int close = int(stat.lastIndexOf(QLatin1Char(')')));
    // Skipping the bracket and the space makes field 3 the first element, so field 22 is at index
    // 19. On a short or empty text value() gives an empty string, which fails to parse.
    const QStringList rest = stat.mid(close + 2).split(QLatin1Char(' '));
    bool ticksOk = false, bootOk = false;
    const qint64 ticks = rest.value(19).toLongLong(&ticksOk); // field 22 of the line
    qint64 boot = 0;
    for (const QString &line : readText(QStringLiteral("/proc/stat")).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("btime "))) boot = line.mid(6).trimmed().toLongLong(&bootOk);
    const long hz = sysconf(_SC_CLK_TCK);
    if (!ticksOk || !bootOk || hz <= 0) return QStringLiteral("unknown");
    // With a boot time of 1700000000, 12345 ticks and 100 ticks a second, the start is 1700000123;
    // the fraction of a second is dropped.
    return QDateTime::fromSecsSinceEpoch(boot + ticks / hz).toString(Qt::ISODate);
}

QString defaultGateway() {
    // /proc/net/route: Iface Destination Gateway ... in little-endian hexadecimal.
    const QStringList lines = readText(QStringLiteral("/proc/net/route")).split(QLatin1Char('\n'));
    // The first line holds the column headings.
    for (const QString &line : lines.mid(1)) {
        const QStringList f = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        // A destination of all zeros marks the default route; the first such line with a readable
        // gateway is taken.
        if (f.size() < 3 || f[1] != QLatin1String("00000000")) continue;
        bool ok = false;
        const quint32 g = f[2].toUInt(&ok, 16);
        if (!ok) continue;
        // The lowest byte is the first part of the address: "0101A8C0" gives 192.168.1.1.
        return QStringLiteral("%1.%2.%3.%4 (%5)")
            .arg(g & 0xff)
            .arg((g >> 8) & 0xff)
            .arg((g >> 16) & 0xff)
            .arg((g >> 24) & 0xff)
            .arg(f[0]);
    }
    return QStringLiteral("none");
}

QStringList nameServers() {
    QStringList out;
    for (const QString &line : readText(QStringLiteral("/etc/resolv.conf")).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        // 10 is the length of "nameserver"; the order of the file is kept, and momentFacts() shows
        // the first two.
        if (t.startsWith(QLatin1String("nameserver"))) out << t.mid(10).trimmed();
    }
    return out;
}

// Gives the class name, then the object name and, for a window, its caption where these are set.
// Null gives "none", as when no window is active or no control has the focus.
QString describeWidget(const QWidget *w) {
    if (!w) return QStringLiteral("none");
    QString s = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) s += QStringLiteral(" \"%1\"").arg(w->objectName());
    if (w->isWindow() && !w->windowTitle().isEmpty())
        s += QStringLiteral(", caption \"%1\"").arg(w->windowTitle());
    return s;
}

} // namespace

QString computerName() {
    const QString n = QSysInfo::machineHostName();
    return n.isEmpty() ? QStringLiteral("unknown") : n;
}

QString loginName() {
    const QString n = os::processLoginName();
    return n.isEmpty() ? QStringLiteral("unknown") : n;
}

QStringList staticFacts() {
    QStringList out;
    const QString exe = QCoreApplication::applicationFilePath();
    QStringList params = QCoreApplication::arguments();
    // The first argument is the program itself, already given as the path.
    if (!params.isEmpty()) params.removeFirst();
    out << QStringLiteral("[Application]");
    out << QStringLiteral("Name: %1").arg(QFileInfo(exe).completeBaseName());
    out << QStringLiteral("Path: %1").arg(exe);
    out << QStringLiteral("Version: %1").arg(QCoreApplication::applicationVersion());
    out << QStringLiteral("Parameters: %1").arg(params.join(QLatin1Char(' ')));
    // This is the executable's modification time, so copying the file without keeping its times
    // changes the date.
    out << QStringLiteral("Build date: %1").arg(QFileInfo(exe).lastModified().toString(Qt::ISODate));
    out << QStringLiteral("Start date: %1").arg(processStart());
    out << QStringLiteral("Qt: %1").arg(QString::fromLatin1(qVersion()));
    out << QStringLiteral("[Computer]");
    out << QStringLiteral("Computer name: %1").arg(computerName());
    out << QStringLiteral("User name: %1").arg(loginName());
    const QString cpu = readText(QStringLiteral("/proc/cpuinfo"));
    QString model = procValue(cpu, QStringLiteral("model name"));
    // The kernel gives no "model name" on some architectures; the architecture's name then stands
    // in.
    if (model.isEmpty()) model = QSysInfo::currentCpuArchitecture();
    out << QStringLiteral("Processor: %1, %2 threads").arg(model).arg(QThread::idealThreadCount());
    out << QStringLiteral("[Operating system]");
    out << QStringLiteral("Type: %1").arg(QSysInfo::prettyProductName());
    out << QStringLiteral("Build: %1 %2").arg(QSysInfo::kernelType(), QSysInfo::kernelVersion());
    out << QStringLiteral("Language: %1").arg(QLocale::system().name());
    return out;
}

QStringList momentFacts(bool onGuiThread) {
    QStringList out;
    out << QStringLiteral("[Memory and disk]");
    const QString mem = readText(QStringLiteral("/proc/meminfo"));
    out << QStringLiteral("Total memory: %1").arg(kbToMb(procValue(mem, QStringLiteral("MemTotal"))));
    // MemAvailable is the kernel's estimate of what programs can still get without swapping,
    // reclaimable caches included, so it is usually well above MemFree.
    out << QStringLiteral("Free memory: %1").arg(kbToMb(procValue(mem, QStringLiteral("MemAvailable"))));
    const QStorageInfo disk(QCoreApplication::applicationDirPath());
    out << QStringLiteral("Total disk: %1 (%2)").arg(megabytes(disk.bytesTotal()), disk.rootPath());
    out << QStringLiteral("Free disk: %1").arg(megabytes(disk.bytesAvailable()));
    const double up = readText(QStringLiteral("/proc/uptime")).section(QLatin1Char(' '), 0, 0).toDouble();
    // Whole seconds are split by remainders: 93784 gives 1 d 2 h 3 min.
    const qint64 s = qint64(up);
    out << QStringLiteral("System up-time: %1 d %2 h %3 min")
               .arg(s / 86400)
               .arg(s % 86400 / 3600)
               .arg(s % 3600 / 60);

    // Widgets may be touched only on the GUI thread, and a program without a QApplication has
    // none; in either case the whole section is left out.
    if (onGuiThread && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        out << QStringLiteral("[Display and windows]");
        if (const QScreen *sc = QGuiApplication::primaryScreen())
            out << QStringLiteral("Display mode: %1x%2, %3 bits, scale %4, %5 screen(s)")
                       .arg(sc->geometry().width())
                       .arg(sc->geometry().height())
                       .arg(sc->depth())
                       .arg(sc->devicePixelRatio())
                       .arg(QGuiApplication::screens().size());
        out << QStringLiteral("Active form: %1").arg(describeWidget(QApplication::activeWindow()));
        out << QStringLiteral("Active control: %1").arg(describeWidget(QApplication::focusWidget()));
    }

    out << QStringLiteral("[Network]");
    for (const QNetworkInterface &ni : QNetworkInterface::allInterfaces()) {
        // Interfaces that are down and the loopback are skipped; an interface with several
        // addresses gives a line for each.
        if (!(ni.flags() & QNetworkInterface::IsUp) || (ni.flags() & QNetworkInterface::IsLoopBack)) continue;
        for (const QNetworkAddressEntry &a : ni.addressEntries())
            out << QStringLiteral("Address: %1 mask %2 (%3)")
                       .arg(a.ip().toString(), a.netmask().toString(), ni.humanReadableName());
    }
    out << QStringLiteral("Gateway: %1").arg(defaultGateway());
    const QStringList dns = nameServers();
    out << QStringLiteral("Name server 1: %1").arg(dns.value(0, QStringLiteral("none")));
    out << QStringLiteral("Name server 2: %1").arg(dns.value(1, QStringLiteral("none")));
    return out;
}

// The three texts go into one arg() call, so a percent sign in a name or path is not taken for a
// placeholder. An empty version becomes "-" to keep the columns in place.
QStringList moduleLines() {
    QStringList out;
    for (const ui::LoadedModule &m : ui::loadedModules())
        out << QStringLiteral("%1 %2 %3")
                   .arg(m.name, m.version.isEmpty() ? QStringLiteral("-") : m.version, m.path);
    return out;
}

QStringList processLines() {
    QStringList out;
    const uint me = uint(geteuid());
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &e : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        // Only the directories with a numeric name are processes.
        const int pid = e.toInt(&ok);
        if (!ok) continue;
        // Only this user's own processes: other people's programs are none of the report's business.
        if (QFileInfo(proc.filePath(e)).ownerId() != me) continue;
        // The kernel cuts comm to 15 characters. A process that ends before this read leaves its
        // number with an empty name.
        out << QStringLiteral("%1 %2").arg(pid).arg(
            readText(proc.filePath(e) + QStringLiteral("/comm")).trimmed());
        // Bounds the report's length; entryList() sorts by name, so the numbers come in text
        // order, 10 before 2.
        if (out.size() >= 500) break;
    }
    return out;
}

// Must be called on the GUI thread, which is not checked here, unlike in momentFacts(). Each
// failure gives an empty array.
QByteArray screenshotPng() {
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return {};
    QWidget *w = QApplication::activeWindow();
    if (!w) {
        const QWidgetList tops = QApplication::topLevelWidgets();
        for (auto it = tops.crbegin(); it != tops.crend(); ++it)
            if ((*it)->isVisible()) {
                w = *it;
                break;
            }
    }
    if (!w) return {};
    // grab() has the widget paint itself into the pixmap, so other windows lying over it are not
    // in the picture.
    const QPixmap shot = w->grab();
    if (shot.isNull()) return {};
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    if (!shot.save(&buf, "PNG")) return {};
    return png;
}

} // namespace crash::detail
