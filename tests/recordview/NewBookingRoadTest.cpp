// The whole road of a new booking through the real windows: New Booking on the main window, the
// record view in insert mode, the person added through the index lookup (a new person entered
// there), the fingerprint capture through the stand-in library, the save, and
// the booking in the list.
#include "RecordViewFixture.h"
#include "booking/dtmJailMNI.h"
#include "foundation/data/TransLog.h"
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace rvtest;

namespace {

class NewBookingRoadTest : public RecordViewFixture {
protected:
    void SetUp() override {
        RecordViewFixture::SetUp();
        mni = site->open(QStringLiteral("MNI"));
        cfg = site->open(QStringLiteral("CFG"));
        if (cfg->scalar(QStringLiteral("SELECT COUNT(*) FROM CFGAGNCY")).toInt() == 0)
            cfg->execute(
                QStringLiteral("INSERT INTO CFGAGNCY (ORG_ABBREV, ORG, IS_PRIMARY, UNIQUEKEY) VALUES "
                               "('LCSO', 'County', 1, 'AGENCYAAAAAAAAAAAAAAA1')"));
    }
    void TearDown() override {
        qunsetenv("TVX_FP_STANDIN_ANSWERS");
        cfg.reset();
        mni.reset();
        RecordViewFixture::TearDown();
    }
    void setting(const char *group, const char *key, const char *value) {
        // The site set-up may have stored the key already.
        cfg->execute(
            QStringLiteral("DELETE FROM SharedIni WHERE VariableGroup = :G AND VariableId = :K"),
            {{QStringLiteral("G"), QLatin1String(group)}, {QStringLiteral("K"), QLatin1String(key)}});
        cfg->execute(
            QStringLiteral("INSERT INTO SharedIni (VariableGroup, VariableId, VariableValue, UniqueKey) "
                           "VALUES (:G, :K, :V, :U)"),
            {{QStringLiteral("G"), QLatin1String(group)},
             {QStringLiteral("K"), QLatin1String(key)},
             {QStringLiteral("V"), QLatin1String(value)},
             {QStringLiteral("U"), NewUniqueKey()}});
    }

    std::unique_ptr<db::Connection> mni, cfg;
};

} // namespace

TEST_P(NewBookingRoadTest, AnOfficerBooksANewPersonEndToEnd) {
    setting("Tarvex", "CaptureFingerPrints", "TRUE");
    // The arrival prompt's rules are the booking module's tests; here the booking takes the moment of
    // the add (a driver step after the lookup could meet the record view between the two windows).
    setting("Booking", "AllowUserEntryOfBookTime", "FALSE");
    qputenv("TVX_FP_STANDIN_ANSWERS", "0,1"); // the first capture fails, the second succeeds
    // A commissary vendor synchronising through the stand-in library.
    QTemporaryDir vendorFolder;
    ASSERT_TRUE(vendorFolder.isValid());
    jail->execute(
        QStringLiteral("INSERT INTO CFGVENDOR (VENDORNO, ACTIVE, INTERFACETYPE, INTERFACE_DLL, FILEPATH, "
                       "UNIQUEKEY) VALUES ('V1', 1, 'Synch', 'KvxCommissaryVendor.dll', :P, 'V1')"),
        {{QStringLiteral("P"), vendorFolder.path()}});
    ASSERT_NO_FATAL_FAILURE(start());
    frmTvxMainMenu->UpdateActions();
    ASSERT_TRUE(frmTvxMainMenu->actNewBooking->isEnabled());

    ui::ScriptedResponder boxes;
    boxes.expect(QStringLiteral("Add a new Tarvex Record?"), ui::Yes);
    boxes.expect(QStringLiteral("Do you want to capture the inmate's fingerprint?"), ui::Yes);
    boxes.expect(
        ui::BoxIcon::Question,
        QStringLiteral("A fingerprint was not captured.  Do you want to try again?  \r\n\r\nClick Yes to "
                       "try to capture a fingerprint again.\r\nClick No to skip fingerprint capture and "
                       "continue booking.\r\nClick Cancel to stop booking the inmate."),
        ui::Yes);
    QString bookNo;
    ui::ModalDriver driver;
    driver.then("frmTvxInmRecView", [&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *v = recordView(w);
        bookNo = dtmTarvex->xsTvxNO;
        EXPECT_EQ(w.title(), QStringLiteral("Inmate Record [Book No # ") + bookNo + QStringLiteral(" ]"));
        EXPECT_TRUE(dtmTarvex->xbInsertMode);
        v->UpdateActions();
        ASSERT_TRUE(v->acAddInmate->isEnabled());
        EXPECT_FALSE(v->acViewInmate->isEnabled()) << "no person yet";
        EXPECT_FALSE(v->actSaveAndExit->isEnabled()) << "nothing to save before the person";
        v->acAddInmate->trigger();
        EXPECT_FALSE(dtmTarvex->xbInsertMode);
        EXPECT_EQ(w.title(), QStringLiteral("Inmate Record [Booking No # ") + bookNo + QStringLiteral(" ]"));
        v->UpdateActions();
        EXPECT_FALSE(v->acAddInmate->isEnabled());
        EXPECT_TRUE(v->acViewInmate->isEnabled());
        // The officer completes the booking's status and jurisdiction and saves.
        db::DataSet *row = dtmTarvex->tblTarvex;
        row->edit();
        row->fieldByName(QStringLiteral("JURISDICTION"))->setValue(QStringLiteral("HOME COUNTY"));
        row->fieldByName(QStringLiteral("INMATESTATUS"))->setValue(QStringLiteral("SE"));
        v->UpdateActions();
        ASSERT_TRUE(v->actSaveAndExit->isEnabled());
        v->actSaveAndExit->trigger();
    });
    // The search finds no one: the officer enters the new person.
    driver.then("frmMNILookup", [](ui::ModalWindow &w) {
        w.setText(QStringLiteral("edtLastName"), QStringLiteral("Newman"));
        w.click(QStringLiteral("btnSearch"));
        EXPECT_EQ(w.find<QTableWidget>(QStringLiteral("grdResults"))->rowCount(), 0);
        w.click(QStringLiteral("btnAddNew"));
    });
    driver.then("frmMNIAddPerson", [](ui::ModalWindow &w) {
        w.setText(QStringLiteral("edtNewFirstName"), QStringLiteral("Alfred"));
        w.setText(QStringLiteral("edtNewDOB"), QStringLiteral("02/29/1988"));
        w.selectItem(QStringLiteral("cbNewSex"), QStringLiteral("M"));
        w.selectItem(QStringLiteral("cbNewRace"), QStringLiteral("W"));
        w.setText(QStringLiteral("edtNewHouseNo"), QStringLiteral("12"));
        w.setText(QStringLiteral("edtNewStreet"), QStringLiteral("Elm St"));
        w.setText(QStringLiteral("edtNewCity"), QStringLiteral("Paris"));
        w.setText(QStringLiteral("edtNewState"), QStringLiteral("TX"));
        w.setText(QStringLiteral("edtNewZip"), QStringLiteral("75460"));
        w.click(QStringLiteral("btnOK"));
    });
    driver.then("frmMNILookup", [](ui::ModalWindow &w) { w.click(QStringLiteral("btnSelect")); });
    frmTvxMainMenu->actNewBooking->trigger();
    driver.verify();
    boxes.verify();

    ASSERT_FALSE(bookNo.isEmpty());
    const QByteArray b = bookNo.toLatin1();
    EXPECT_EQ(bookingValue(b, "LNAME").toString(), QStringLiteral("NEWMAN"));
    EXPECT_EQ(bookingValue(b, "RACE").toString(), QStringLiteral("W"));
    EXPECT_EQ(bookingValue(b, "PHYSICALADDRESS").toString(), QStringLiteral("12  ELM ST PARIS TX 75460"));
    EXPECT_EQ(bookingValue(b, "DOB").toDateTime().date(), QDate(1988, 2, 29));
    EXPECT_TRUE(bookingValue(b, "ADULT").toBool());
    EXPECT_LE(qAbs(bookingValue(b, "BOOKTIMESTAMP").toDateTime().secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_EQ(bookingValue(b, "BOOKEDBYNO").toString(), kPerNo);
    const QString korvid = bookingValue(b, "KORVID").toString();
    EXPECT_TRUE(mni->scalar(QStringLiteral("SELECT TARVEX FROM MNI WHERE KORVID = :K"),
                            {{QStringLiteral("K"), korvid}})
                    .toBool());
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM CheckInOut WHERE BookNo = :B"),
                           {{QStringLiteral("B"), bookNo}})
                  .toInt(),
              1);
    EXPECT_EQ(auditRows(QStringLiteral("Add Inmate From MNI"), etAdd), 1);
    // The vendor was handed the new inmate once, not as a check-out.
    QFile vendorFile(vendorFolder.filePath(QStringLiteral("VendorInmates.txt")));
    ASSERT_TRUE(vendorFile.open(QIODevice::ReadOnly));
    const QStringList sent = QString::fromUtf8(vendorFile.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].startsWith(korvid + '\t' + korvid + QStringLiteral("\tNEWMAN\tALFRED")))
        << sent[0].toStdString();
    EXPECT_TRUE(sent[0].endsWith(QStringLiteral("\t0")));
    // Back in the main window: the new booking is selected on the first tab.
    EXPECT_EQ(frmTvxMainMenu->pgctrlInmates->currentIndex(), 0);
    EXPECT_EQ(dtmTarvex->qryTarvex_MainGrid->fieldByName(QStringLiteral("BOOKNO"))->asString().trimmed(),
              bookNo);
}

INSTANTIATE_TEST_SUITE_P(Backends, NewBookingRoadTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
