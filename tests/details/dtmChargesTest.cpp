// The statute catalogue module on its own configuration connection: the active statutes in order,
// the code list and violation types, the cross references and categories following the current
// statute of the module's catalogue or of another master, a cross reference written through, and
// the SQL login of a module configuration file laid over the connection without being shown.
#include "details/dtmCharges.h"
#include "SiteFixture.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/DataSet.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tvxtest;

namespace {

class ChargesModuleTest : public SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        cfg = site->open("CFG");
        const struct {
            int chargeNum;
            const char *fsn, *acl, *desc;
            int inactive;
        } statutes[] = {{10, "2913.02", "M1", "THEFT", 0},
                        {11, "2913.02", "F5", "THEFT OF A VEHICLE", 0},
                        {20, "2903.13", "M1", "ASSAULT", 0},
                        {30, "2901.01", "F1", "REPEALED", 1}};
        for (const auto &s : statutes)
            cfg->execute("INSERT INTO FSS_AFIS (ChargeNum, FSN, ACL, FSDESC, INACTIVE, UNIQUEKEY) VALUES "
                         "(:N, :F, :A, :D, :I, :K)",
                         {{"N", s.chargeNum},
                          {"F", s.fsn},
                          {"A", s.acl},
                          {"D", s.desc},
                          {"I", s.inactive},
                          {"K", NewUniqueKey()}});
        theft = code(1, "23C", "SHOPLIFTING");
        assault = code(1, "08", "OTHER ASSAULTS");
        nibrsTheft = code(2, "23H", "ALL OTHER LARCENY");
        xref(10, 1, theft);
        xref(10, 1, 999); // a code no longer in the list
        xref(10, 2, nibrsTheft);
        xref(20, 1, assault);
        cfg->execute("INSERT INTO CfgChoices (GroupID, ChoiceID, LongDescr, UniqueKey) VALUES (40, 'P', "
                     "'PROPERTY CRIME', 'CHOICEAAAAAAAAAAAAAAA1')");
        cfg->execute("INSERT INTO FSS_Category (ChargeNum, CategoryFKey, UNIQUEKEY) VALUES (10, "
                     "'CHOICEAAAAAAAAAAAAAAA1', :K)",
                     {{"K", NewUniqueKey()}});
        cfg->execute("INSERT INTO CfgViolationTypes (Description, Include, SortOrder, UniqueKey) VALUES "
                     "('MISDEMEANOR', 1, 2, :A), ('FELONY', 0, 1, :B)",
                     {{"A", NewUniqueKey()}, {"B", NewUniqueKey()}});
    }
    void TearDown() override {
        module.reset();
        cfg.reset();
        SiteFixture::TearDown();
    }
    int code(int type, const char *code, const char *description) {
        cfg->execute(
            "INSERT INTO CfgUcrNibrsChoices (TypeID, Code, Description, UniqueKey) VALUES (:T, :C, :D, "
            ":K)",
            {{"T", type}, {"C", code}, {"D", description}, {"K", NewUniqueKey()}});
        return cfg->scalar("SELECT CodeID FROM CfgUcrNibrsChoices WHERE Code = :C", {{"C", code}}).toInt();
    }
    void xref(int chargeNum, int type, int codeId) {
        cfg->execute(
            "INSERT INTO FssUcrNibrsXref (ChargeNum, TypeID, CodeID, UNIQUEKEY) VALUES (:N, :T, :C, :K)",
            {{"N", chargeNum}, {"T", type}, {"C", codeId}, {"K", NewUniqueKey()}});
    }
    static QString column(db::DataSet *d, const char *field, bool sorted = false) {
        QStringList out;
        if (d->isActive())
            for (int r = 0; r < d->recordCount(); ++r)
                out << d->valueAt(r, d->fieldByName(QLatin1String(field))->index()).toString().trimmed();
        if (sorted) out.sort();
        return out.join('|');
    }
    // The details as they stand: UCR rows, coded UCR rows, NIBRS rows, categories.
    QString details() const {
        TdtmCharges *m = module.get();
        return column(m->tblFssUcrXref, "UcrCodeDescr", true) + " / " +
               column(m->qryFssUcrXref, "CodeDescrCalc") + " / " + column(m->tblFssNibrsXref, "NibrsCode") +
               " / " + column(m->tblFSS_Category, "ChoiceDescription");
    }

    std::unique_ptr<db::Connection> cfg;
    std::unique_ptr<TdtmCharges> module;
    int theft = 0, assault = 0, nibrsTheft = 0;
};

} // namespace

TEST_P(ChargesModuleTest, OpensTheCatalogueAndItsDetailsFollowTheCurrentStatute) {
    module = std::make_unique<TdtmCharges>();
    TdtmCharges *m = module.get();
    EXPECT_EQ(m->dbCFG->databaseName().toUpper(), "CFG");
    EXPECT_EQ(m->dbCFG->parent(), m) << "a connection of its own";
    EXPECT_EQ(column(m->tblFSS_AFIS, "FSN") + " " + column(m->tblFSS_AFIS, "ACL"),
              "2903.13|2913.02|2913.02 M1|M1|F5")
        << "active statutes by number, the higher class first";
    EXPECT_EQ(column(m->tblCfgUcrNibrsChoices, "Code"), "08|23C|23H");
    EXPECT_EQ(column(m->qryViolationTypes, "Description"), "FELONY|MISDEMEANOR");

    // The first statute is current once the catalogue is open.
    EXPECT_EQ(details(), "08 - OTHER ASSAULTS / 08 - OTHER ASSAULTS /  / ");
    m->tblFSS_AFIS->next();
    EXPECT_EQ(details(), "|23C - SHOPLIFTING / 23C - SHOPLIFTING / 23H / PROPERTY CRIME")
        << "a code gone from the list shows empty in the full list only";
    m->tblFSS_AFIS->next();
    EXPECT_EQ(details(), " /  /  / ");

    // Another master: its own handler still runs, after the details follow it; binding back
    // gives it its handler alone again.
    TKvxMSQuery charges(nullptr, cfg.get());
    charges.setSql("SELECT ChargeNum AS CHARGECATNUM, FSN FROM FSS_AFIS ORDER BY ChargeNum");
    int ownScrolls = 0;
    charges.afterScroll = [&](db::DataSet &) { ++ownScrolls; };
    charges.open();
    m->SetChargesMasterDetail(&charges, "CHARGECATNUM");
    EXPECT_EQ(details(), "|23C - SHOPLIFTING / 23C - SHOPLIFTING / 23H / PROPERTY CRIME") << "ChargeNum 10";
    const int before = ownScrolls;
    ASSERT_TRUE(charges.locate("CHARGECATNUM", 20));
    EXPECT_EQ(details(), "08 - OTHER ASSAULTS / 08 - OTHER ASSAULTS /  / ");
    EXPECT_GT(ownScrolls, before);
    m->SetChargesMasterDetail(m->tblFSS_AFIS, "ChargeNum");
    m->tblFSS_AFIS->first();
    EXPECT_EQ(details(), "08 - OTHER ASSAULTS / 08 - OTHER ASSAULTS /  / ");
    const int afterRebind = ownScrolls;
    ASSERT_TRUE(charges.locate("CHARGECATNUM", 10));
    EXPECT_EQ(details(), "08 - OTHER ASSAULTS / 08 - OTHER ASSAULTS /  / ")
        << "the old master no longer leads";
    EXPECT_GT(ownScrolls, afterRebind);
}

// A NIBRS reference added for the current statute gets its type and key, is written to the
// cross-reference table and is read back with its code.
TEST_P(ChargesModuleTest, ACrossReferenceIsWrittenThroughWithItsType) {
    module = std::make_unique<TdtmCharges>();
    db::DataSet *nibrs = module->tblFssNibrsXref;
    ASSERT_EQ(nibrs->recordCount(), 0) << "statute 20 has no NIBRS code";
    nibrs->append();
    EXPECT_EQ(nibrs->fieldByName("TypeID")->asInteger(), 2);
    EXPECT_EQ(nibrs->fieldByName("UNIQUEKEY")->asString().size(), 22);
    nibrs->fieldByName("ChargeNum")->setValue(20);
    nibrs->fieldByName("CodeID")->setValue(nibrsTheft);
    nibrs->post();
    EXPECT_EQ(
        cfg->scalar(
               "SELECT COUNT(*) FROM FssUcrNibrsXref WHERE ChargeNum = 20 AND TypeID = 2 AND CodeID = :C",
               {{"C", nibrsTheft}})
            .toInt(),
        1);
    EXPECT_EQ(column(nibrs, "NibrsCodeDescr"), "23H - ALL OTHER LARCENY");
}

// A module made with a configuration file of its own signs in with that file's SQL login; the
// password is neither logged nor shown.
TEST_P(ChargesModuleTest, ConfigurationFileLoginIsLaidOverAndNeverShown) {
    // PostgreSQL: the test server's own account (it asks for no password); SQLite keeps none.
    const QString user = GetParam() == db::Backend::PostgreSQL
                             ? db::cstr::value(pgServer(), QStringLiteral("User ID"))
                             : QStringLiteral("JAILREADER");
    const QString password = QStringLiteral("Sw0rdf1sh-not-shown");
    QTemporaryDir dir;
    const QString file = dir.filePath("charges.ini");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[SQL]\r\nUsername=%1\r\nPassword=%2\r\n").arg(user, password).toUtf8());
    }
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { logged << m; });
    ui::ScriptedResponder boxes; // none expected
    try {
        module = std::make_unique<TdtmCharges>(nullptr, file);
    } catch (const std::exception &e) {
        ADD_FAILURE() << e.what();
    }
    qInstallMessageHandler(previous);
    boxes.verify();
    ASSERT_TRUE(module);
    EXPECT_TRUE(module->dbCFG->connectionString().contains(QStringLiteral("User ID=") + user))
        << "the file's login is laid over";
    EXPECT_TRUE(module->tblFSS_AFIS->isActive());
    for (const QString &line : logged)
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, ChargesModuleTest, ::testing::ValuesIn(backends()), backendName);
