#pragma once
// What a printout's exports hold as text: the PDF through pdftotext, the spreadsheet's shared
// strings and the RTF file's bytes, each written to a temporary folder.
#include "platform/report/Devices.h"
#include "platform/report/Rtf.h"
#include "support/ZipEntry.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

namespace tvxtest {

inline std::map<QString, QString> exportedTexts(const report::Document &doc) {
    std::map<QString, QString> out;
    QTemporaryDir dir;
    if (report::writePdf(doc, dir.filePath("x.pdf"))) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {dir.filePath("x.pdf"), QStringLiteral("-")});
        p.waitForFinished(20000);
        out["pdf"] = QString::fromUtf8(p.readAllStandardOutput());
    }
    if (report::writeSpreadsheet(doc, dir.filePath("x.xlsx")))
        out["xlsx"] = QString::fromUtf8(zipEntry(dir.filePath("x.xlsx"), "xl/sharedStrings.xml"));
    if (report::writeRtf(doc, dir.filePath("x.rtf"))) {
        QFile f(dir.filePath("x.rtf"));
        if (f.open(QIODevice::ReadOnly)) out["rtf"] = QString::fromLatin1(f.readAll());
    }
    return out;
}

} // namespace tvxtest
