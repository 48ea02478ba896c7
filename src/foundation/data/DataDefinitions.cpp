/*
 * Reads the *.schema resources compiled in under :/schema, registers the database each one
 * describes, then registers the server functions and the sign-in and numbering procedures.
 * LoadDataDefinitions runs these steps in that order and fills the name list behind
 * ShippedDatabaseNames, which is empty until then. The loaded flag is set last, so a load that
 * throws is tried again in full by the next call.
 */
#include "DataDefinitions.h"
#include "foundation/procedures/NumberingProcedure.h"
#include "foundation/procedures/ServerFunctions.h"
#include "foundation/signin/SignInProcedures.h"
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"
#include <QDir>
#include <QFile>

void tvxSchemaResourcesAnchor();

namespace {

QStringList &shippedNames() {
    static QStringList names;
    return names;
}

void loadSchemaFiles() {
    tvxSchemaResourcesAnchor();
    const QFileInfoList files =
        QDir(QStringLiteral(":/schema")).entryInfoList({QStringLiteral("*.schema")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) throw db::Error(QStringLiteral("No schema files are compiled into this program."));
    // All files are read before any is registered: a faulty one leaves nothing half loaded.
    QList<db::DatabaseDef> defs;
    QStringList names;
    for (const QFileInfo &fi : files) {
        QFile f(fi.filePath());
        if (!f.open(QIODevice::ReadOnly))
            throw db::Error(QStringLiteral("Cannot read %1").arg(fi.filePath()));
        defs.append(db::parseSchema(QString::fromUtf8(f.readAll()), fi.fileName()));
        // Letter case does not count: files that define Jail and JAIL stop the load before either
        // is registered.
        if (names.contains(defs.last().name, Qt::CaseInsensitive))
            throw db::Error(QStringLiteral("%1: database %2 is defined by another schema file too.")
                                .arg(fi.fileName(), defs.last().name));
        names.append(defs.last().name);
    }
    for (const auto &d : defs)
        db::registerSchema(d);
    // Set after the last registration, so a failed load reports no names.
    shippedNames() = names;
}

} // namespace

void LoadDataDefinitions() {
    static bool loaded = false;
    if (loaded) return;
    loadSchemaFiles();
    RegisterServerFunctions();
    RegisterSignInProcedures();
    RegisterNumberingProcedure();
    loaded = true;
}

QStringList ShippedDatabaseNames() {
    return shippedNames();
}
