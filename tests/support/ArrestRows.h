#pragma once
// Rows of the arrest database for the arrest import tests, written straight to the site: a
// report with its own column values over the defaults, its charges and its persons.
#include "foundation/data/UniqueKey.h"
#include "platform/db/Connection.h"
#include <QDateTime>
#include <QStringList>

namespace tvxtest {

// A finished arrest report (type "A") of that number on `day` at `time`.
inline void insertArrestReport(db::Connection &arrest, const QString &no, const QDate &day, const QTime &time,
                               const QList<QPair<QString, QVariant>> &values = {}) {
    QStringList cols{"ARRESTNO",  "ARRESTTYPE", "FINISHED", "OFFENSENO",
                     "COURTCASE", "ARR_DATE",   "ARR_TIME", "UNIQUEKEY"};
    db::Params p{{"ARRESTNO", no},
                 {"ARRESTTYPE", "A"},
                 {"FINISHED", "X"},
                 {"OFFENSENO", "OFF-" + no},
                 {"COURTCASE", "CC-" + no},
                 {"ARR_DATE", day.isValid() ? QVariant(QDateTime(day, QTime(0, 0)))
                                            : QVariant(QMetaType::fromType<QDateTime>())},
                 {"ARR_TIME", time.isValid() ? QVariant(QDateTime(QDate(1899, 12, 30), time))
                                             : QVariant(QMetaType::fromType<QDateTime>())},
                 {"UNIQUEKEY", NewUniqueKey()}};
    for (const auto &[c, v] : values) {
        if (!cols.contains(c)) cols << c;
        p.set(c, v);
    }
    QStringList marks;
    for (const QString &c : cols)
        marks << ":" + c;
    // The column names are the tests' own.
    arrest.execute(QString("INSERT INTO Arrest (%1) VALUES (%2)").arg(cols.join(", "), marks.join(", ")), p);
}

inline void insertArrestCharge(db::Connection &arrest, const QString &no, const QString &fsn,
                               const QString &desc, const QVariant &bond = {}) {
    arrest.execute(
        "INSERT INTO Arr_Afss (ARRESTNO, CHARGENUM, FSN, FSDESC, COUNTS, BONDAMT, UNIQUEKEY) VALUES "
        "(:N, :C, :F, :D, 1, :B, :U)",
        {{"N", no}, {"C", "CAT-" + fsn}, {"F", fsn}, {"D", desc}, {"B", bond}, {"U", NewUniqueKey()}});
}

// A person of a report: code "A" the arrestee, "V" a victim.
inline void insertArrestPerson(db::Connection &arrest, const QString &no, const QString &korvid,
                               const QString &code, const QString &last, const QString &first,
                               const QDate &dob = {}) {
    arrest.execute(
        "INSERT INTO Arr_Per (ARRESTNO, KORVID, CODE, LNAME, FNAME, DOB, UNIQUEKEY) VALUES (:N, :K, "
        ":C, :L, :F, :D, :U)",
        {{"N", no},
         {"K", korvid},
         {"C", code},
         {"L", last},
         {"F", first},
         {"D",
          dob.isValid() ? QVariant(QDateTime(dob, QTime(0, 0))) : QVariant(QMetaType::fromType<QDateTime>())},
         {"U", NewUniqueKey()}});
}

} // namespace tvxtest
