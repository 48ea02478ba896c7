#pragma once
// Rows of the name and business index for the booking tests, written straight to the site.
#include "foundation/data/UniqueKey.h"
#include "platform/db/Connection.h"
#include <QDateTime>

namespace tvxtest {

struct PersonRow {
    QString korvid, lname, fname, mname;
    QDate dob;
    QString ssn;
    bool univPre = false;
};

inline void insertPerson(db::Connection &mni, const PersonRow &p) {
    mni.execute("INSERT INTO MNI (MNINO, KORVID, LNAME, FNAME, MNAME, DOB, SSN, I_UNIVPRE, UNIQUEKEY) "
                "VALUES (:KORVID, :KORVID, :LNAME, :FNAME, :MNAME, :DOB, :SSN, :UNIVPRE, :KEY)",
                {{"KORVID", p.korvid},
                 {"LNAME", p.lname},
                 {"FNAME", p.fname},
                 {"MNAME", p.mname},
                 {"DOB", p.dob.isValid() ? QVariant(QDateTime(p.dob, QTime(0, 0)))
                                         : QVariant(QMetaType::fromType<QDateTime>())},
                 {"SSN", p.ssn},
                 {"UNIVPRE", p.univPre},
                 {"KEY", NewUniqueKey()}});
}

inline void insertBusiness(db::Connection &mbi, const QString &key, const QString &name,
                           const QString &typeKey) {
    mbi.execute("INSERT INTO MBI (KORVBID, NAME, BusinessTypeKey, UNIQUEKEY) VALUES (:K, :N, :T, :U)",
                {{"K", key}, {"N", name}, {"T", typeKey}, {"U", NewUniqueKey()}});
}

// The business type the case editor's bond-company lookup names; the site set-up seeds it.
inline const char *const kBondCompanyType = "1YqusiiAv0qxze3SxjUgOQ";

} // namespace tvxtest
