// The booking module's property release operations: the receiver chosen from the name index and
// written into a record or an item, the release of a record's items, and the storage places of a
// record's items and of its location.
#include "RecordViewFixture.h"
#include "booking/NameIndexRows.h"
#include "foundation/data/DataSetHelpers.h"

using namespace rvtest;

namespace {

class PropertyReleaseTest : public RecordViewFixture {
protected:
    void SetUp() override {
        RecordViewFixture::SetUp();
        mni = site->open(QStringLiteral("MNI"));
        tvxtest::insertPerson(*mni, {QStringLiteral("MNI000000000077"), QStringLiteral("ROE  "),
                                     QStringLiteral(" RITA"), QString(), QDate(1970, 1, 2), QString()});
        // B1's first record with three items: two in container 5 of location 1 (one with RELEASE
        // empty), one already released; its second record with one item in container 5 too.
        // Container 6 holds B2's unreleased item.
        for (const char *sql :
             {"INSERT INTO CFGPROPL (LOCKEY, LOCATIONCODE, LOCATION, ALLOW, ONLOC, AVAILABLE, UNIQUEKEY) "
              "VALUES "
              "(1, 'A', 'ROOM A', 2, 1, 1, 'L1')",
              "INSERT INTO CFGPROPC (CONTAINERID, LOCKEY, LOCATIONCODE, CONTAINER, AVAILABLE, UNIQUEKEY) "
              "VALUES "
              "(5, 1, 'A', 'BIN 5', 0, 'C5'), (6, 1, 'A', 'BIN 6', 0, 'C6')",
              "INSERT INTO TVXIPROP (BOOKNO, PROPERTYNO, PROPERTYINT, KORVID, LOCKEY, LOCATIONCODE, "
              "PROPRELEASE, UNIQUEKEY) VALUES ('B1', 'PROP0001', 1, 'MB1', 1, 'A', 0, 'P1'), ('B1', "
              "'PROP0002', "
              "2, 'MB1', 1, 'A', 0, 'P2'), ('B2', 'PROP0001', 1, 'MB2', 1, 'A', 0, 'P3')",
              "INSERT INTO TVXPITEMS (BOOKNO, PROPERTYNO, PROPITEMNO, PROPITEMINT, KORVID, LOCKEY, LOCATION, "
              "CONTAINERID, RELEASE, RELEASENAME, UNIQUEKEY) VALUES "
              "('B1', 'PROP0001', 'PROPITEM0001', 1, 'MB1', 1, 'BIN 5', 5, 0, NULL, 'I1'), "
              "('B1', 'PROP0001', 'PROPITEM0002', 2, 'MB1', 1, 'BIN 5', 5, NULL, NULL, 'I2'), "
              "('B1', 'PROP0001', 'PROPITEM0003', 3, 'MB1', 1, 'BIN 5', 5, 1, 'EARLIER', 'I3'), "
              "('B1', 'PROP0002', 'PROPITEM0001', 1, 'MB1', 1, 'BIN 6', 6, 0, NULL, 'I4'), "
              "('B2', 'PROP0001', 'PROPITEM0001', 1, 'MB2', 1, 'BIN 6', 6, 0, NULL, 'I5')"})
            jail->execute(QLatin1String(sql));
    }
    void TearDown() override {
        mni.reset();
        RecordViewFixture::TearDown();
    }
    // The booking module on B1's first record and its first item.
    void onFirstRecord() {
        TdtmTarvex *t = dtmTarvex;
        t->xsTvxNO = QStringLiteral("B1");
        ReopenWithParam(t->qryProperty, QStringLiteral("BOOKNO"), QStringLiteral("B1"));
        ASSERT_TRUE(t->qryProperty->locate(QStringLiteral("PROPERTYNO"), QStringLiteral("PROP0001")));
        ReopenWithParams({t->qryPropItems}, QStringLiteral("BookNo;PropertyNo"),
                         QVariantList{QStringLiteral("B1"), QStringLiteral("PROP0001")});
        ASSERT_TRUE(t->qryPropItems->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("I1")));
    }
    QVariant value(const char *table, const char *key, const char *column) {
        // Table and column names come from the tests' own fixed texts.
        return jail->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE UNIQUEKEY = :K")
                                .arg(QLatin1String(column), QLatin1String(table)),
                            {{QStringLiteral("K"), QLatin1String(key)}});
    }
    // Picks the receiver in the name index (or cancels) for that caller.
    void choose(const char *caller, bool pick, QString &name, QString &number) {
        ui::ModalDriver driver;
        driver.then("frmMNILookup", [pick](ui::ModalWindow &w) {
            if (!pick) {
                w.click("btnCancel");
                return;
            }
            w.setText("edtLastName", "ROE");
            w.click("btnSearch");
            w.click("btnSelect");
        });
        dtmTarvex->AddPropertyReleasePerson(QLatin1String(caller), name, number);
        driver.verify();
    }

    std::unique_ptr<db::Connection> mni;
};

// The record takes "LAST FIRST " with the blank of the missing middle name and is marked released;
// the item takes the same name without it, its release flag and time. A cancelled lookup changes
// neither the row nor the name and answers no number.
TEST_P(PropertyReleaseTest, ReceiverFromTheNameIndexIntoRecordAndItem) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(onFirstRecord());
    QString name = QStringLiteral("unchanged"), number = QStringLiteral("x");
    choose("PROPRELTO", false, name, number);
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(number, "");
    EXPECT_EQ(value("TVXIPROP", "P1", "PROPRELEASE").toInt(), 0);

    choose("PROPRELTO", true, name, number);
    EXPECT_EQ(number, "MNI000000000077");
    EXPECT_EQ(name, "ROE RITA ");
    EXPECT_EQ(value("TVXIPROP", "P1", "RELEASETONAME").toString(), "ROE RITA ");
    EXPECT_EQ(value("TVXIPROP", "P1", "RELEASETOMNINO").toString(), "MNI000000000077");
    EXPECT_EQ(value("TVXIPROP", "P1", "PROPRELEASE").toInt(), 1);

    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    choose("PROPITEMRELTO", true, name, number);
    EXPECT_EQ(name, "ROE RITA");
    EXPECT_EQ(value("TVXPITEMS", "I1", "RELEASENAME").toString(), "ROE RITA");
    EXPECT_EQ(value("TVXPITEMS", "I1", "RELEASETOMNI").toString(), "MNI000000000077");
    EXPECT_EQ(value("TVXPITEMS", "I1", "RELEASE").toInt(), 1);
    EXPECT_GE(value("TVXPITEMS", "I1", "ReleasedDateTime").toDateTime(), before);
    EXPECT_EQ(value("TVXPITEMS", "I2", "RELEASE").toInt(), 0) << "only the current item";
}

// The record's items still in the jail (RELEASE false or empty) go to the first receiver; a second
// release to someone else finds none; other records keep theirs.
TEST_P(PropertyReleaseTest, ReleasingARecordsItemsTwiceChangesOnlyUnreleasedOnes) {
    ASSERT_NO_FATAL_FAILURE(start());
    dtmTarvex->GoReleasePropertyItems(QStringLiteral("B1"), QStringLiteral("PROP0001"),
                                      QStringLiteral("ROE RITA"), QStringLiteral("MNI000000000077"));
    dtmTarvex->GoReleasePropertyItems(QStringLiteral("B1"), QStringLiteral("PROP0001"),
                                      QStringLiteral("DOE JON"), QStringLiteral("MNI000000000099"));
    for (const char *key : {"I1", "I2"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(value("TVXPITEMS", key, "RELEASE").toInt(), 1);
        EXPECT_EQ(value("TVXPITEMS", key, "RELEASENAME").toString(), "ROE RITA");
        EXPECT_EQ(value("TVXPITEMS", key, "RELEASETOMNI").toString(), "MNI000000000077");
        EXPECT_FALSE(value("TVXPITEMS", key, "ReleasedDateTime").isNull());
    }
    EXPECT_EQ(value("TVXPITEMS", "I3", "RELEASENAME").toString(), "EARLIER");
    EXPECT_EQ(value("TVXPITEMS", "I4", "RELEASE").toInt(), 0);
}

// Every item of the current record loses its place, whatever it was; the container they leave is
// free again once nothing unreleased of any booking lies in it, one still used stays in use.
TEST_P(PropertyReleaseTest, ClearingTheItemsPlacesFreesTheContainersTheyLeave) {
    ASSERT_NO_FATAL_FAILURE(start());
    jail->execute(QStringLiteral("UPDATE TVXPITEMS SET LOCKEY = 1, CONTAINERID = 6, LOCATION = 'BIN 6' WHERE "
                                 "UNIQUEKEY = 'I2'"));
    ASSERT_NO_FATAL_FAILURE(onFirstRecord());
    dtmTarvex->ClearAsignContainersFromPropItems();
    for (const char *key : {"I1", "I2", "I3"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(value("TVXPITEMS", key, "LOCKEY").toInt(), 0);
        EXPECT_EQ(value("TVXPITEMS", key, "CONTAINERID").toInt(), 0);
        EXPECT_EQ(value("TVXPITEMS", key, "LOCATION").toString(), "");
    }
    EXPECT_EQ(value("TVXPITEMS", "I4", "CONTAINERID").toInt(), 6) << "the other record's item stays";
    EXPECT_EQ(value("CFGPROPC", "C5", "AVAILABLE").toInt(), 1);
    EXPECT_EQ(value("CFGPROPC", "C6", "AVAILABLE").toInt(), 0) << "B1's second record and B2 still use it";
}

INSTANTIATE_TEST_SUITE_P(Backends, PropertyReleaseTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
