#pragma once
// Adding a person of the name index to an inmate's visitor list: the checks in their order
// (warrant, the inmate himself, already listed, in jail, keep-from, victim, former inmate, ban),
// the warnings, the relationship, allowed or disallowed, and the visitor row.
#include "booking/VisitorLink.h"
#include <QObject>

class TKvxMSQuery;

class TdmAddVisitor : public QObject {
    Q_OBJECT
public:
    TdmAddVisitor(db::Connection *mniConnection, db::Connection *jailConnection);

    TKvxMSQuery *qryIsInmate = nullptr, *qryWasInmate = nullptr, *qryOnVisitorsList = nullptr,
                *qryOnKeepFrom = nullptr, *qryOnVictimsList = nullptr, *qryMni = nullptr,
                *qryMniAddress = nullptr, *qryMniMug = nullptr, *qryRelationships = nullptr;

    // The checks and, when they pass, the row. Refusals are shown; failures raised.
    TVisitorAddOutcome Run(const TInmateInfo &Inmate, const TFacilityInfo &Facility, const TUserInfo &User,
             const QString &sVisitorMni);

private:
    TVisitorAddOutcome Checks(const TInmateInfo &Inmate, const TUserInfo &User, const QString &visitor);
    // False when the officer gave the relationship up.
    bool AddRow(const TInmateInfo &Inmate, const TFacilityInfo &Facility, const TUserInfo &User);
    QString VisitorFullName() const;

    db::Connection *m_jail;
    int FStatus = 0;
    QDateTime FBanExpirationDate;
    bool FIsPermanentBan = false;
};

TVisitorAddOutcome AddInmateVisitor(const TInmateInfo &Inmate, const TFacilityInfo &Facility, const TUserInfo &User,
                      db::Connection *aMniConnection, db::Connection *aJailConnection, const QString &sVisitorMni);

// The keep-from setting the checks read: shared settings group "Booking".
extern const char *const kAllowKeepFromOnVisitorList; // "AllowKeepFromPeopleOnVisitorList"
