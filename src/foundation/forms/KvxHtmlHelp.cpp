#include "foundation/forms/KvxHtmlHelp.h"
#include "foundation/data/JailLib.h"
#include "platform/desktop/OpenFile.h"
#include "platform/ui/MessageBox.h"
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TKvxHtmlHelp *KvxHtmlHelp = nullptr;

namespace {

QString &applicationHelpFile() {
    static QString s;
    return s;
}

ApplicationHelpHandler &applicationHelpHandler() {
    static ApplicationHelpHandler h;
    return h;
}

bool isSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// The full path of a help file. A share path (two leading slashes or backslashes) keeps its two
// leading slashes, which the usual cleaning would fold into one.
QString expandHelpPath(const QString &name) {
    const QString n = name.trimmed();
    if (n.size() >= 2 && isSeparator(n[0]) && isSeparator(n[1])) {
        QString rest = n.mid(2);
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return QStringLiteral("//") + QDir::cleanPath(rest);
    }
    return QFileInfo(n).absoluteFilePath();
}

QString quotedLiteral(QString s) {
    return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// A file name of plain characters only, for the copies in the temporary folder.
QString safeFileName(const QString &name) {
    QString out;
    for (const QChar c : name)
        out += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('.') ||
                       c == QLatin1Char('-') || c == QLatin1Char('_')
                   ? c
                   : QLatin1Char('_');
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    return out.isEmpty() ? QStringLiteral("help.chm") : out;
}

// The pages a site installs instead of a compiled help file: the same name ending in ".html"
// (or ".htm") in the same folder, which the desktop opens in its browser. Empty when there are none.
QString htmlPagesFor(const QString &full) {
    const QFileInfo fi(full);
    if (fi.suffix().compare(QLatin1String("CHM"), Qt::CaseInsensitive) != 0) return {};
    for (const char *ext : {".html", ".htm"}) {
        const QString page = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QLatin1String(ext);
        if (QFileInfo(page).isFile()) return page;
    }
    return {};
}

} // namespace

// ---------------------------------------------------------------------------------------------

TKvxHtmlHelp::TKvxHtmlHelp() = default;

TKvxHtmlHelp::~TKvxHtmlHelp() {
    // The desktop's viewer is another program whose window we cannot close; it keeps its open file
    // after the copy is deleted.
    for (const TKvxTempHelpInfo &info : std::as_const(slTempFiles))
        QFile::remove(info.TempFileName);
    slTempFiles.clear();
}

QString TKvxHtmlHelp::tempFolder() const {
    return TempFolder.isEmpty() ? GetTempDirectory(false) : TempFolder;
}

void TKvxHtmlHelp::view(const QString &file) {
    // The viewer's errors are not the program's concern.
    desktop::openFile(file);
}

bool TKvxHtmlHelp::ApplicationOnHelp(int command, qintptr data, bool &callHelp) {
    const QString file = ApplicationHelpFile();
    if (QFileInfo(file).suffix().compare(QLatin1String("HLP"), Qt::CaseInsensitive) == 0) {
        callHelp = true;
        return true;
    }
    callHelp = false;
    OpenHTMLHelpFile(QApplication::activeWindow(), file,
                     command == HELP_CONTEXT ? HH_DISPLAY_TOPIC : HH_DISPLAY_TOC, data);
    return true;
}

void TKvxHtmlHelp::OpenHTMLHelpFile(QWidget *, const QString &fileName, int, qintptr) {
    // The desktop opens the file as a whole: the viewer command and topic have no road there.
    const QString full = expandHelpPath(fileName);
    if (!QFileInfo::exists(full)) {
        const QString pages = htmlPagesFor(full);
        if (!pages.isEmpty()) {
            view(pages);
            return;
        }
        // The officer needs the file's name; the folders of this machine are for the administrator.
        ui::MessageBox::error(QStringLiteral("Help file ") + quotedLiteral(QFileInfo(full).fileName()) +
                              QStringLiteral(" not found."));
        return;
    }
    const auto known = slTempFiles.find(full);
    if (known != slTempFiles.end()) {
        if (QFileInfo::exists(known->TempFileName)) {
            view(known->TempFileName);
            return;
        }
        slTempFiles.erase(known);
    }
    if (QFileInfo(full).suffix().compare(QLatin1String("CHM"), Qt::CaseInsensitive) == 0 &&
        desktop::isNetworkPath(full)) {
        const QString folder = tempFolder();
        if (!folder.isEmpty()) {
            const QString name = safeFileName(QFileInfo(full).fileName());
            const QString base = QFileInfo(name).completeBaseName();
            QString copy = folder + QLatin1Char('/') + name;
            for (int i = 0; QFileInfo::exists(copy) || QFileInfo(copy).isSymLink(); ++i)
                copy = folder + QLatin1Char('/') + base + QString::number(i) + QStringLiteral(".CHM");
            if (CopyFileWithDate(full, copy) == 0) {
                view(copy);
                slTempFiles.insert(full, TKvxTempHelpInfo{copy, 0});
                return;
            }
        }
    }
    view(full);
}

// ---------------------------------------------------------------------------------------------

int CopyFileWithDate(const QString &source, const QString &destination) {
    const QFileInfo si(source);
    if (!si.exists() || !si.isFile()) return 1;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return 1;
    QFile out(destination);
    // Never into an existing file (or a link planted under the name).
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return 2;
    auto fail = [&](int code) {
        out.close();
        QFile::remove(destination);
        return code;
    };
    char block[4096];
    for (;;) {
        const qint64 n = in.read(block, sizeof block);
        if (n < 0) return fail(3);
        if (n > 0 && out.write(block, n) != n) return fail(4);
        if (n < qint64(sizeof block)) break;
    }
    if (!out.flush()) return fail(4);
    const QDateTime modified = si.lastModified();
    if (!modified.isValid() || !out.setFileTime(modified, QFileDevice::FileModificationTime)) return fail(5);
    out.close();
    if (!QFile::setPermissions(destination, si.permissions())) return fail(5);
    return 0;
}

QString GetTempDirectory(bool trailingDelimiter) {
    QString d = desktop::userTempFolder();
    if (!d.isEmpty() && trailingDelimiter && !d.endsWith(QLatin1Char('/'))) d += QLatin1Char('/');
    return d;
}

QString ApplicationHelpFile() {
    return applicationHelpFile();
}
void SetApplicationHelpFile(const QString &fileName) {
    applicationHelpFile() = fileName;
}
void SetApplicationHelpHandler(ApplicationHelpHandler handler) {
    applicationHelpHandler() = std::move(handler);
}

bool ApplicationHelpCommand(int command, qintptr data) {
    bool callHelp = true;
    bool handled = false;
    if (applicationHelpHandler()) handled = applicationHelpHandler()(command, data, callHelp);
    if (!callHelp) return handled;
    // The platform's own help: the desktop opens the file.
    const QString file = ApplicationHelpFile();
    if (file.isEmpty() || !QFileInfo::exists(file)) return false;
    return desktop::openFile(file);
}

void InitializeHtmlHelp() {
    if (!KvxHtmlHelp) KvxHtmlHelp = new TKvxHtmlHelp;
    SetApplicationHelpHandler([](int command, qintptr data, bool &callHelp) {
        return KvxHtmlHelp ? KvxHtmlHelp->ApplicationOnHelp(command, data, callHelp) : false;
    });
    SetHelpContentsHandler([](const QString &helpFile) {
        SetApplicationHelpFile(helpFile);
        ApplicationHelpCommand(HELP_CONTENTS, 0);
    });
}

void FinalizeHtmlHelp() {
    SetHelpContentsHandler({});
    SetApplicationHelpHandler({});
    delete KvxHtmlHelp;
    KvxHtmlHelp = nullptr;
}
