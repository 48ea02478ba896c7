// The arrest module's reading of the arrest tables: a person's reports as arrestee, their code
// descriptions and order, the details that follow the chosen report, the hidden report, the bond
// tests, and the booking number written back through the report dataset.
#include "details/dtmJailArrest.h"
#include "ArrestRows.h"
#include "SiteFixture.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/db/DataSet.h"
#include <gtest/gtest.h>

using namespace tvxtest;

namespace {

class JailArrestTest : public SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        arrest = site->open("ARREST");
        const struct {
            int group;
            const char *code, *desc;
        } types[] = {{1, "A", "ARREST REPORT"},
                     {1, "W", "WARRANT ARREST"},
                     {2, "S", "WARRANT SERVED"},
                     {2, "I", "WARRANT ISSUED"},
                     {3, "A", "OFFENSE TICKET"}};
        for (const auto &t : types)
            arrest->execute("INSERT INTO CfgArrType (TYPEGROUP, CODE, SHORTDESC, LONGDESC, UNIQUEKEY) VALUES "
                            "(:G, :C, :C, :D, :U)",
                            {{"G", t.group}, {"C", t.code}, {"D", t.desc}, {"U", NewUniqueKey()}});
        module = std::make_unique<TdtmJailArrest>();
        dtmJailArrest = module.get();
    }
    void TearDown() override {
        module.reset();
        arrest.reset();
        SiteFixture::TearDown();
    }
    QStringList column(db::DataSet *d, const char *field) {
        QStringList out;
        for (int r = 0; r < d->recordCount(); ++r)
            out << d->valueAt(r, d->fieldByName(field)->index()).toString().trimmed();
        return out;
    }

    std::unique_ptr<db::Connection> arrest;
    std::unique_ptr<TdtmJailArrest> module;
};

} // namespace

// Reports naming the person as arrestee only, newest first (a report without a date last), with
// their type and warrant status texts; the details follow the report chosen.
TEST_P(JailArrestTest, PersonsReportsWithDescriptionsAndFollowingDetails) {
    const QDate d(2024, 5, 10);
    insertArrestReport(*arrest, "R-OLD", d.addDays(-30), QTime(9, 0));
    insertArrestReport(*arrest, "R-NEW", d, QTime(8, 0), {{"OTTIC", 1}});
    insertArrestReport(*arrest, "R-LATE", d, QTime(22, 15), {{"ARRESTTYPE", "W"}, {"WARSTATUS", "S"}});
    insertArrestReport(*arrest, "R-NODATE", {}, {});
    insertArrestReport(*arrest, "R-OTHER", d.addDays(1), QTime(1, 0));
    insertArrestReport(*arrest, "R-VICTIM", d.addDays(2), QTime(1, 0));
    for (const char *no : {"R-OLD", "R-NEW", "R-LATE", "R-NODATE"})
        insertArrestPerson(*arrest, no, "K1", "A", "DOE", "JOHN");
    insertArrestPerson(*arrest, "R-OTHER", "K2", "A", "ROE", "RICK");
    insertArrestPerson(*arrest, "R-VICTIM", "K1", "V", "DOE", "JOHN"); // a victim there, not arrested
    insertArrestCharge(*arrest, "R-LATE", "2913.02", "THEFT");
    insertArrestCharge(*arrest, "R-LATE", "2903.13", "ASSAULT");
    insertArrestCharge(*arrest, "R-NEW", "2921.33", "RESISTING ARREST");
    insertArrestPerson(*arrest, "R-LATE", "V1", "V", "WEST", "WANDA", QDate(2010, 1, 1));
    insertArrestPerson(*arrest, "R-LATE", "V2", "V", "ABEL", "ANN", QDate(1970, 1, 1));
    insertArrestPerson(*arrest, "R-LATE", "W1", "W", "BELL", "BEN");

    module->OpenPersonReports("K1");
    db::DataSet *r = module->qryArrest;
    EXPECT_EQ(column(r, "ARRESTNO"), (QStringList{"R-LATE", "R-NEW", "R-OLD", "R-NODATE"}));
    EXPECT_EQ(column(r, "ArrTypeLongLookup"),
              (QStringList{"WARRANT ARREST", "OFFENSE TICKET", "ARREST REPORT", "ARREST REPORT"}));
    EXPECT_EQ(column(r, "WarStatusLookup"), (QStringList{"WARRANT SERVED", "", "", ""}));
    EXPECT_EQ(r->value("NameCalcReverse").toString(), "DOE, JOHN");

    EXPECT_EQ(column(module->qryArr_Afss, "FSN"), (QStringList{"2903.13", "2913.02"}));
    EXPECT_EQ(column(module->qryArr_Per, "KORVID"), (QStringList{"V2", "W1", "K1", "V1"}));
    EXPECT_EQ(column(module->qryArr_Per_Victims, "KORVID"), (QStringList{"V2", "V1"}));
    // Under the victims' age on the report's day.
    EXPECT_EQ(column(module->qryArr_Per_Victims, "IsJuvenile"), (QStringList{"false", "true"}));

    ASSERT_TRUE(r->locate("ARRESTNO", "R-NEW"));
    EXPECT_EQ(column(module->qryArr_Afss, "FSN"), QStringList{"2921.33"});
    EXPECT_TRUE(module->qryArr_Per_Victims->isEmpty());

    // The report of the case is left out, and back again.
    module->HideReport("R-NEW ");
    EXPECT_EQ(column(r, "ARRESTNO"), (QStringList{"R-LATE", "R-OLD", "R-NODATE"}));
    EXPECT_EQ(column(module->qryArr_Afss, "FSN"), (QStringList{"2903.13", "2913.02"})) << "first report's";
    module->HideReport(QString());
    EXPECT_EQ(r->recordCount(), 4);

    module->OpenPersonReports("K9");
    EXPECT_TRUE(r->isEmpty());
    EXPECT_TRUE(module->qryArr_Afss->isEmpty());
}

// Each bond test over the report's flags; officer and judge information are told apart, and a
// report that is not there has none.
TEST_P(JailArrestTest, BondTests) {
    const struct {
        const char *flag;
        bool leo, judge, none;
    } cases[] = {{"", false, false, false},          {"LEO_NONE", true, false, true},
                 {"LEO_ROR", true, false, false},    {"LEO_OPTION10", true, false, false},
                 {"JUDNONE", false, true, true},     {"JUDCASH", false, true, false},
                 {"JUDOPTION9", false, true, false}, {"LJBONDFLAG", false, true, false}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flag);
        const QString no = QString("B%1").arg(++n);
        QList<QPair<QString, QVariant>> values;
        if (*c.flag) values << qMakePair(QString(c.flag), QVariant(1));
        insertArrestReport(*arrest, no, QDate(2024, 1, 1), QTime(1, 0), values);
        EXPECT_EQ(module->HasLEOBondInfo(no), c.leo);
        EXPECT_EQ(module->HasJudgeBondInfo(no), c.judge);
        EXPECT_EQ(module->HasNoBond(no), c.none);
    }
    EXPECT_FALSE(module->HasLEOBondInfo("MISSING"));
    EXPECT_FALSE(module->qryBondInfo->isActive());
}

// The import writes the booking number through the report dataset: that report's row alone.
TEST_P(JailArrestTest, BookingNumberWrittenBackToTheReportOnly) {
    insertArrestReport(*arrest, "R1", QDate(2024, 1, 2), QTime(1, 0));
    insertArrestReport(*arrest, "R2", QDate(2024, 1, 1), QTime(1, 0));
    for (const char *no : {"R1", "R2"})
        insertArrestPerson(*arrest, no, "K1", "A", "DOE", "JOHN");
    module->OpenPersonReports("K1");
    db::DataSet *r = module->ArrestReport();
    ASSERT_TRUE(r->locate("ARRESTNO", "R1"));
    r->edit();
    r->fieldByName("TarvexNo")->setValue("B77");
    r->post();
    r->refresh();
    EXPECT_EQ(r->value("TARVEXNO").toString(), "B77");
    EXPECT_EQ(arrest->scalar("SELECT TARVEXNO FROM Arrest WHERE ARRESTNO = 'R1'").toString(), "B77");
    EXPECT_TRUE(arrest->scalar("SELECT TARVEXNO FROM Arrest WHERE ARRESTNO = 'R2'").isNull());
    EXPECT_EQ(arrest->scalar("SELECT LNAME FROM Arr_Per WHERE ARRESTNO = 'R1'").toString(), "DOE");
}

INSTANTIATE_TEST_SUITE_P(Backends, JailArrestTest, ::testing::ValuesIn(backends()), backendName);
