/*
 * Builds SQL conditions that tell juveniles from other persons and hide them from a user without
 * the right. Juvenile is the base: Visible adds the user's right to it, ShownJoin puts Visible
 * into a join, and SelectList reads the columns through that join and adds the flag that RowMasked
 * later looks up. The texts hold named parameters, so each statement made from them needs Bind
 * before it runs.
 */
#include "foundation/signin/JuvenilePersons.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Params.h"
#include <QDate>
#include <QDateTime>

namespace juvenilepersons {

namespace {

QDateTime bornAfterNow() {
    return QDateTime(BornAfter(QDate::currentDate()), QTime(0, 0));
}

} // namespace

QString Juvenile(const QString &bookNo, const QString &personNo) {
    const QString byBirth = QStringLiteral("EXISTS (SELECT 1 FROM MNI.dbo.MNI JVM (READUNCOMMITTED) WHERE "
                                           "JVM.KORVID = %1 AND JVM.DOB > :JUVBORNAFTER)")
                                .arg(personNo);
    if (bookNo.isEmpty()) return QLatin1Char('(') + byBirth + QLatin1Char(')');
    // A booking number lives in one of the two booking tables: current, or released.
    const QString booking =
        QStringLiteral("EXISTS (SELECT 1 FROM %1 JVB (READUNCOMMITTED) WHERE JVB.BOOKNO = %2%3)");
    auto in = [&](const char *table, const QString &more) {
        return booking.arg(QLatin1String(table), bookNo, more);
    };
    const QString flagged = QStringLiteral(" AND JVB.JUVENILE = 1");
    // The flag decides wherever the booking is found in either table: a person with an unflagged
    // booking is no juvenile even if young by birth date. The birth date counts only when both
    // tables lack the booking, which includes a NULL booking number. A person missing from the
    // name index, or without a birth date there, is then no juvenile.
    return QStringLiteral("(%1 OR %2 OR (NOT %3 AND NOT %4 AND %5))")
        .arg(in("TARVEX", flagged), in("TVXHISTO", flagged), in("TARVEX", QString()),
             in("TVXHISTO", QString()), byBirth);
}

QString Visible(const QString &bookNo, const QString &personNo) {
    return QStringLiteral("(:SEESJUVENILE = 1 OR NOT %1)").arg(Juvenile(bookNo, personNo));
}

QString ShownJoin(const QString &table, const QString &row, const QString &shown, const QString &bookNo,
                  const QString &personNo) {
    // The condition belongs in the ON part: a masked person's row stays in the list with `shown`
    // all NULL, where a WHERE would drop the row.
    return QStringLiteral("LEFT OUTER JOIN %1 %3 (READUNCOMMITTED) ON %3.UNIQUEKEY = %2.UNIQUEKEY AND %4")
        .arg(table, row, shown, Visible(bookNo, personNo));
}

QString SelectList(const TPersonColumns &columns, const QString &row, const QString &shown) {
    QStringList out;
    for (const QString &p : columns.plain)
        out << row + QLatin1Char('.') + p;
    for (const QString &e : columns.empty)
        out << shown + QLatin1Char('.') + e;
    // A NULL UNIQUEKEY in `shown` means the join found no visible row. Testing the key rather than
    // the column keeps a visible person's empty value from being shown as masked.
    for (const QString &m : columns.masked)
        out << QStringLiteral("CASE WHEN %1.UNIQUEKEY IS NULL THEN '%3' ELSE %1.%2 END AS %2")
                   .arg(shown, m, QLatin1String(kMaskText));
    out << QStringLiteral("CASE WHEN %1.UNIQUEKEY IS NULL THEN 1 ELSE 0 END AS %2")
               .arg(shown, QLatin1String(kMaskedColumn));
    return out.join(QStringLiteral(", "));
}

bool RowMasked(const db::DataSet &list, int row) {
    if (!list.isActive() || list.isEmpty()) return false;
    const db::Field *f = list.findField(QLatin1String(kMaskedColumn));
    if (!f) return false;
    const QVariant v = row < 0 ? f->value() : list.valueAt(row, f->index());
    return !v.isNull() && v.toInt() == 1;
}

bool UserSees() {
    if (!dtmAccess) return false;
    const QString user = dtmAccess->UserName();
    if (user.trimmed().isEmpty()) return false;
    return dtmAccess
               ->GetAccessLevel(user, QStringLiteral("JAIL"), QStringLiteral("ALL_APPS"),
                                QStringLiteral("VIEWJUV"))
               .trimmed()
               .toUpper() != QLatin1String("XX");
}

void Bind(db::DataSet &d, bool sees) {
    d.setParam(QLatin1String(kParam), sees ? 1 : 0);
    // Worked out at each binding, so the age limit follows the current date.
    d.setParam(QLatin1String(kBornAfterParam), bornAfterNow());
}

void Bind(db::Params &p, bool sees) {
    p.set(QLatin1String(kParam), sees ? 1 : 0);
    p.set(QLatin1String(kBornAfterParam), bornAfterNow());
}

bool Reads(const QString &sql) {
    // Either name is enough, since a statement built on Juvenile alone carries the birth date but
    // not the right.
    return sql.contains(QLatin1Char(':') + QLatin1String(kParam), Qt::CaseInsensitive) ||
           sql.contains(QLatin1Char(':') + QLatin1String(kBornAfterParam), Qt::CaseInsensitive);
}

bool IsJuvenile(db::Connection &connection, const QString &bookNo, const QString &personNo) {
    db::Params p{{QStringLiteral("JVBOOKNO"), bookNo}, {QStringLiteral("JVPERSONNO"), personNo}};
    // The right passed here does not affect the answer, as Juvenile does not read it; the call is
    // needed for the birth date.
    Bind(p, false);
    return connection
               .scalar(QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END")
                           .arg(Juvenile(bookNo.isEmpty() ? QString() : QStringLiteral(":JVBOOKNO"),
                                         QStringLiteral(":JVPERSONNO"))),
                       p)
               .toInt() == 1;
}

QDate BornAfter(const QDate &today) {
    // With age 18 on 2026-02-03 this gives 2008-02-03. The comparison is strict, so a person born
    // that day is no longer a juvenile and one born on 2008-02-04 still is.
    return today.addYears(-(dtmMastCfg ? dtmMastCfg->JuvenileSuspectAge() : 18));
}

} // namespace juvenilepersons
