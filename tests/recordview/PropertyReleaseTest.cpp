// The booking module's property release operations: the receiver chosen from the name index and
// written into a record or an item, the release of a record's items, and the storage places of a
// record's items and of its location.
#include "NameIndexRows.h"
#include "RecordViewFixture.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "recordview/fraTvxInmRecView.h"
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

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

// A record counted into a location takes a place while one is free; a full location, one without
// places and one never counted stay within 0..ALLOW, with AVAILABLE in step.
TEST_P(PropertyReleaseTest, CountingARecordIntoALocationStaysWithinItsPlaces) {
    ASSERT_NO_FATAL_FAILURE(start());
    const struct {
        int allow;
        int onLoc;
        bool answer;
        int onLocAfter, availableAfter;
    } cases[] = {{2, 0, true, 1, 1}, {2, 1, true, 2, 0}, {2, 2, false, 2, 0}, {0, 0, false, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("ALLOW %1 ONLOC %2").arg(c.allow).arg(c.onLoc).toStdString());
        jail->execute(
            QStringLiteral("UPDATE CFGPROPL SET ALLOW = :A, ONLOC = :O, AVAILABLE = 1 WHERE LOCKEY = 1"),
            {{QStringLiteral("A"), c.allow}, {QStringLiteral("O"), c.onLoc}});
        EXPECT_EQ(dtmTarvex->AddToNewPropertyLocation(1), c.answer);
        EXPECT_EQ(value("CFGPROPL", "L1", "ONLOC").toInt(), c.onLocAfter);
        EXPECT_EQ(value("CFGPROPL", "L1", "AVAILABLE").toInt(), c.availableAfter);
    }
}

// A record moved to another location gives its place back and takes one there; releasing it and
// undoing the release leave both counts alone. The release frees the containers its items leave;
// undoing it puts the items back with their containers in use and the record's return fields empty.
TEST_P(PropertyReleaseTest, MoveReleaseAndUnreleaseKeepCountsAndContainersInStep) {
    jail->execute(
        QStringLiteral("INSERT INTO CFGPROPL (LOCKEY, LOCATIONCODE, LOCATION, ALLOW, ONLOC, AVAILABLE, "
                       "UNIQUEKEY) VALUES (2, 'B', 'ROOM B', 1, 0, 1, 'L2')"));
    jail->execute(QStringLiteral("UPDATE TVXPITEMS SET RELEASE = 0 WHERE UNIQUEKEY = 'I2'"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(onFirstRecord());
    TdtmTarvex *t = dtmTarvex;
    t->qryProperty->edit();
    t->qryProperty->fieldByName(QStringLiteral("LOCKEY"))->setValue(2);
    t->qryProperty->fieldByName(QStringLiteral("LOCATIONCODE"))->setValue(QStringLiteral("B"));
    t->PostPropertyRec();
    t->ClearAsignContainersFromPropItems();
    EXPECT_EQ(value("CFGPROPL", "L1", "ONLOC").toInt(), 0);
    EXPECT_EQ(value("CFGPROPL", "L1", "AVAILABLE").toInt(), 1);
    EXPECT_EQ(value("CFGPROPL", "L2", "ONLOC").toInt(), 1);
    EXPECT_EQ(value("CFGPROPL", "L2", "AVAILABLE").toInt(), 0);
    EXPECT_EQ(value("CFGPROPC", "C5", "AVAILABLE").toInt(), 1) << "the moved items left it";

    // Back in container 5, then released with the record and undone.
    jail->execute(
        QStringLiteral("UPDATE TVXPITEMS SET LOCKEY = 1, CONTAINERID = 5 WHERE PROPERTYNO = 'PROP0001' AND "
                       "BOOKNO = 'B1'"));
    jail->execute(QStringLiteral("UPDATE CFGPROPC SET AVAILABLE = 0 WHERE UNIQUEKEY = 'C5'"));
    jail->execute(
        QStringLiteral("UPDATE TVXIPROP SET PROPRELEASE = 1, RETOFFNO = '0100', RETOFFNAME = 'DOE', "
                       "RELEASETONAME = 'ROE RITA', RETDATE = :D WHERE UNIQUEKEY = 'P1'"),
        {{QStringLiteral("D"), QDateTime::currentDateTime()}});
    t->GoReleasePropertyItems(QStringLiteral("B1"), QStringLiteral("PROP0001"), QStringLiteral("ROE RITA"),
                              QString());
    TdtmTarvex::FreeBookingContainers(QStringLiteral("B1"), *t->dbJAIL);
    EXPECT_EQ(value("CFGPROPC", "C5", "AVAILABLE").toInt(), 1);
    t->GoUnreleasePropertyItems(QStringLiteral("B1"), QStringLiteral("PROP0001"));
    for (const char *key : {"I1", "I2", "I3"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(value("TVXPITEMS", key, "RELEASE").toInt(), 0);
        EXPECT_EQ(value("TVXPITEMS", key, "RELEASENAME").toString(), "");
        EXPECT_TRUE(value("TVXPITEMS", key, "ReleasedDateTime").isNull());
    }
    EXPECT_EQ(value("TVXIPROP", "P1", "PROPRELEASE").toInt(), 0);
    EXPECT_TRUE(value("TVXIPROP", "P1", "RETDATE").isNull());
    EXPECT_EQ(value("TVXIPROP", "P1", "RELEASETONAME").toString(), "");
    EXPECT_EQ(value("CFGPROPC", "C5", "AVAILABLE").toInt(), 0) << "the items are back in it";
    EXPECT_EQ(value("CFGPROPL", "L1", "ONLOC").toInt(), 0);
    EXPECT_EQ(value("CFGPROPL", "L2", "ONLOC").toInt(), 1);
}

class RecordViewPropertyReleaseTest : public PropertyReleaseTest {
protected:
    // B1's record view on its first property record, complete for a release.
    void onFirstRecordView(const std::function<void(TfrmTvxInmRecView *)> &step) {
        jail->execute(
            QStringLiteral("UPDATE TVXIPROP SET RECDATE = :D, RECTIME = :T, RECOFFNO = '0100', RECOFFNAME = "
                           "'DOE' WHERE UNIQUEKEY = 'P1'"),
            {{QStringLiteral("D"), QDateTime(QDate::currentDate(), QTime(0, 0))},
             {QStringLiteral("T"), QDateTime(QDate(1899, 12, 30), QTime(9, 0))}});
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            rv->NavigateTabs(tabProperty);
            ASSERT_TRUE(
                dtmTarvex->qryProperty->locate(QStringLiteral("PROPERTYNO"), QStringLiteral("PROP0001")));
            rv->UpdateActions();
            step(rv);
            w.click("btnCloseCancel");
        });
    }
    int releaseLogRows(const char *number) {
        return jail
            ->scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Release Property' AND EVENT = :E "
                         "AND KEY1 = 'B1' AND KEY2 = 'PROP0001' AND COALESCE(KEY3, '') = :K AND "
                         "EVENT_TABLE = 'TVXIPROP'"),
                     {{QStringLiteral("E"), int(etUpdate)}, {QStringLiteral("K"), QLatin1String(number)}})
            .toInt();
    }
};

// To the inmate: the return fields from the signed-in officer, every item still in the jail to the
// inmate, the container the items left free again, one log row; a second release is refused.
TEST_P(RecordViewPropertyReleaseTest, ReleaseToInmateStampsTheOfficerAndFreesTheContainer) {
    onFirstRecordView([&](TfrmTvxInmRecView *rv) {
        ASSERT_TRUE(rv->actReleaseToInmate->isEnabled());
        ui::ScriptedResponder boxes;
        boxes.expect(QStringLiteral("Are you sure you want to release this Property Record?"), ui::Yes);
        rv->actReleaseToInmate->trigger();
        boxes.expect(ui::BoxIcon::Warning, QStringLiteral("Selected Property record is already release"));
        rv->actReleaseToInmate->trigger();
        boxes.verify();
    });
    EXPECT_EQ(value("TVXIPROP", "P1", "PROPRELEASE").toInt(), 1);
    EXPECT_EQ(value("TVXIPROP", "P1", "RETOFFNO").toString(), kPerNo);
    EXPECT_EQ(value("TVXIPROP", "P1", "RETDATE").toDate(), QDate::currentDate());
    EXPECT_TRUE(value("TVXIPROP", "P1", "RELEASETONAME").toString().isEmpty())
        << "the items carry the receiver";
    for (const char *key : {"I1", "I2"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(value("TVXPITEMS", key, "RELEASE").toInt(), 1);
        EXPECT_EQ(value("TVXPITEMS", key, "RELEASENAME").toString(), "ADAMS, ANN");
        EXPECT_EQ(value("TVXPITEMS", key, "RELEASETOMNI").toString(), "MB1");
    }
    EXPECT_EQ(value("TVXPITEMS", "I3", "RELEASENAME").toString(), "EARLIER");
    EXPECT_EQ(value("CFGPROPC", "C5", "AVAILABLE").toInt(), 1);
    EXPECT_EQ(value("CFGPROPC", "C6", "AVAILABLE").toInt(), 0) << "the second record's item is still in it";
    EXPECT_EQ(value("CFGPROPL", "L1", "ONLOC").toInt(), 1) << "the record keeps its place";
    EXPECT_EQ(releaseLogRows("MB1"), 1);
}

// To a relative: the dialog lists cash and released items under "Can't Be Released"; a person
// picked in the name index and then a name typed over it releases to the typed name without a
// number. An incomplete record is refused before anything is asked.
TEST_P(RecordViewPropertyReleaseTest, ReleaseToARelativeThroughTheRecipientDialog) {
    jail->execute(QStringLiteral("UPDATE TVXPITEMS SET CASH = 1, CASHAMOUNT = 5 WHERE UNIQUEKEY = 'I2'"));
    onFirstRecordView([&](TfrmTvxInmRecView *rv) {
        ASSERT_TRUE(rv->actReleasePropertyToReleative->isEnabled());
        ui::ScriptedResponder boxes;
        boxes.expect(QStringLiteral("Are you sure you want to release this Property Record?"), ui::Yes);
        ui::ModalDriver driver;
        driver.then("frmPropertyRelease", [](ui::ModalWindow &w) {
            EXPECT_EQ(w.text("lblInmateName"), "ADAMS, ANN");
            EXPECT_EQ(w.find<QListWidget>("lstItems")->count(), 1);
            EXPECT_EQ(w.find<QListWidget>("lstErrors")->count(), 4)
                << "cash and released item, two lines each";
            EXPECT_EQ(w.text("lblItemCount"), "1 item will be released.");
            EXPECT_FALSE(w.find<QPushButton>("btnReleaseProperty")->isEnabled());
            w.click("btnPick");
        });
        driver.then("frmMNILookup", [](ui::ModalWindow &w) {
            w.setText("edtLastName", "ROE");
            w.click("btnSearch");
            w.click("btnSelect");
        });
        driver.then("frmPropertyRelease", [](ui::ModalWindow &w) {
            EXPECT_EQ(w.text("edtName"), "ROE, RITA");
            EXPECT_EQ(w.text("lblMniNumber"), "MNI000000000077");
            w.setText("edtName", "jane roe");
            EXPECT_EQ(w.text("lblMniNumber"), "<No MNI Number>");
            w.click("btnReleaseProperty");
        });
        rv->actReleasePropertyToReleative->trigger();
        driver.verify();
        boxes.verify();
    });
    EXPECT_EQ(value("TVXIPROP", "P1", "PROPRELEASE").toInt(), 1);
    EXPECT_EQ(value("TVXPITEMS", "I1", "RELEASENAME").toString(), "JANE ROE");
    EXPECT_EQ(value("TVXPITEMS", "I1", "RELEASETOMNI").toString(), "");
    EXPECT_EQ(releaseLogRows(""), 1);
}

TEST_P(RecordViewPropertyReleaseTest, AnIncompleteRecordIsRefused) {
    onFirstRecordView([&](TfrmTvxInmRecView *rv) {
        jail->execute(QStringLiteral("UPDATE TVXIPROP SET RECOFFNAME = NULL WHERE UNIQUEKEY = 'P1'"));
        dtmTarvex->qryProperty->refreshRecord();
        ui::ScriptedResponder boxes;
        boxes.expect(
            ui::BoxIcon::Warning,
            QStringLiteral("Cannot release or return property from an incomplete record.\r\n\r\nPossible "
                           "causes are Receive Date, Receive Time, Receiving Officer Name or Personnel No "
                           "have not been filled in."));
        rv->actReleaseToInmate->trigger();
        boxes.verify();
    });
    EXPECT_EQ(value("TVXIPROP", "P1", "PROPRELEASE").toInt(), 0);
    EXPECT_EQ(value("TVXPITEMS", "I1", "RELEASE").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordViewPropertyReleaseTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

INSTANTIATE_TEST_SUITE_P(Backends, PropertyReleaseTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
