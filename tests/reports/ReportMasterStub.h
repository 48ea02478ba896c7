#pragma once
// The booking module's report interfaces as the interface-based reports use them: a connection,
// the facility MAIN ("Main Jail"), the user JDOE and an agency without a logo.
#include "booking/BookingInterfaces.h"
#include "foundation/config/dtmMastCfg.h"

struct ReportMasterStub : IReportMaster, IUserInformation, IPrimaryAgencyInfoProvider {
    db::Connection *c = nullptr;
    db::Connection *GetDatabaseConnection() override { return c; }
    void GetFacility(TFacilityInformation &f) override { f = {QStringLiteral("Main Jail"), QStringLiteral("MAIN")}; }
    void GetCurrentUser(TUserInformation &u) override { u.UserName = QStringLiteral("JDOE"); }
    const QImage *GetLogoAsJpeg() override { return nullptr; }
    QString GetAgencyName() override { return QStringLiteral("Test County"); }
};
