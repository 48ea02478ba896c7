#pragma once
// One entry of a zip file read whole (crash reports, spreadsheets); empty when it is missing.
#include <QByteArray>
#include <QString>

namespace tvxtest {
QByteArray zipEntry(const QString &zipFile, const char *entry);
}
