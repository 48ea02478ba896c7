// The whole road of a new booking through the real windows: New Booking on the main window, the
// record view in insert mode, the person added through the index lookup (a new person entered
// there), the fingerprint capture through the stand-in library, the save, and
// the booking in the list.
#include "../support/ListedBookings.h"
#include "../support/SharedIniRows.h"
#include "RecordViewFixture.h"
#include "booking/dtmJailMNI.h"
#include "foundation/data/TransLog.h"
#include "foundation/forms/frmJail_Progress.h"
#include "mainwindow/InmateListQuery.h"
#include "mainwindow/fraInmGrid.h"
#include "mainwindow/fraTvxSearch.h"
#include "platform/db/Formats.h"
#include "platform/os/LocalTime.h"
#include "platform/ui/GridFooter.h"
#include "recordview/fraTvxInmRecView.h"
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace rvtest;

namespace {

class NewBookingRoadTest : public RecordViewFixture {
protected:
    void SetUp() override {
        RecordViewFixture::SetUp();
        mni = site->open(QStringLiteral("MNI"));
        cfg = site->open(QStringLiteral("CFG"));
        tvxtest::StorePrimaryAgency(*cfg);
    }
    void TearDown() override {
        qunsetenv("TVX_FP_STANDIN_ANSWERS");
        cfg.reset();
        mni.reset();
        RecordViewFixture::TearDown();
    }
    void setting(const char *group, const char *key, const char *value) {
        tvxtest::StoreSetting(*cfg, QLatin1String(group), QLatin1String(key), QLatin1String(value));
    }

    void person(const char *korvid, const char *last, bool warrant = false) {
        mni->execute(QStringLiteral("INSERT INTO MNI (MNINO, KORVID, LNAME, FNAME, DOB, WARACT, UNIQUEKEY) "
                                    "VALUES (:K, :K, :L, 'PAT', :D, :W, :U)"),
                     {{QStringLiteral("K"), QLatin1String(korvid)},
                      {QStringLiteral("L"), QLatin1String(last)},
                      {QStringLiteral("D"), QDateTime(QDate(1979, 3, 4), QTime(0, 0))},
                      {QStringLiteral("W"), warrant},
                      {QStringLiteral("U"), NewUniqueKey()}});
    }
    bool inJailFlag(const char *korvid) {
        return mni
            ->scalar(QStringLiteral("SELECT TARVEX FROM MNI WHERE KORVID = :K"),
                     {{QStringLiteral("K"), QLatin1String(korvid)}})
            .toBool();
    }
    int rowsOf(const char *table, const QString &bookNo) {
        // Table names come from the tests' own fixed texts.
        return jail
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BOOKNO = :B").arg(QLatin1String(table)),
                     {{QStringLiteral("B"), bookNo}})
            .toInt();
    }
    // The add's log rows of that booking, with the person key each names.
    QStringList addLogKeys(const QString &bookNo) {
        QStringList keys;
        for (const QVariantList &r :
             jail->rows(QStringLiteral("SELECT KEY2 FROM JailTransLog WHERE KEY1 = :B AND NOTE2 = :N AND "
                                       "EVENT = :E"),
                        {{QStringLiteral("B"), bookNo},
                         {QStringLiteral("N"), QStringLiteral("Add Inmate From MNI")},
                         {QStringLiteral("E"), int(etAdd)}}))
            keys << r.value(0).toString().trimmed();
        return keys;
    }
    // The officer completes the booking's status and jurisdiction and saves.
    static void completeAndSave(TfrmTvxInmRecView *v) {
        db::DataSet *row = dtmTarvex->tblTarvex;
        if (!row->isEditing()) row->edit();
        row->fieldByName(QStringLiteral("JURISDICTION"))->setValue(QStringLiteral("HOME COUNTY"));
        row->fieldByName(QStringLiteral("INMATESTATUS"))->setValue(QStringLiteral("SE"));
        v->UpdateActions();
        ASSERT_TRUE(v->actSaveAndExit->isEnabled());
        v->actSaveAndExit->trigger();
    }
    // The person search: found by the index number and chosen.
    static ui::ModalDriver::Step choose(const char *korvid) {
        return [korvid](ui::ModalWindow &w) {
            w.setText(QStringLiteral("edtIdentifier"), QLatin1String(korvid));
            w.click(QStringLiteral("btnSearch"));
            ASSERT_EQ(w.find<QTableWidget>(QStringLiteral("grdResults"))->rowCount(), 1);
            w.click(QStringLiteral("btnSelect"));
        };
    }

    std::unique_ptr<db::Connection> mni, cfg;
};

const char *const kFingerprintQuestion = "Do you want to capture the inmate's fingerprint?";
const char *const kCaptureAgain =
    "A fingerprint was not captured.  Do you want to try again?  \r\n\r\nClick Yes to try to capture a "
    "fingerprint again.\r\nClick No to skip fingerprint capture and continue booking.\r\nClick Cancel to "
    "stop booking the inmate.";

} // namespace

TEST_P(NewBookingRoadTest, AnOfficerBooksANewPersonEndToEnd) {
    setting("Tarvex", "CaptureFingerPrints", "TRUE");
    // The arrival prompt has a road of its own below; here the booking takes the moment of the add.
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
    boxes.expect(QLatin1String(kFingerprintQuestion), ui::Yes);
    boxes.expect(ui::BoxIcon::Question, QLatin1String(kCaptureAgain), ui::Yes);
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
        completeAndSave(v);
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
    const int listedBefore = dtmTarvex->qryTarvex_MainGrid->recordCount();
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
    // Back in the main window: the new booking is in the list, selected on the first tab, and
    // counted.
    EXPECT_EQ(frmTvxMainMenu->pgctrlInmates->currentIndex(), 0);
    db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    EXPECT_EQ(list->fieldByName(QStringLiteral("BOOKNO"))->asString().trimmed(), bookNo);
    const int rows = list->recordCount();
    EXPECT_EQ(rows, listedBefore + 1);
    QTableView *grid = frmTvxMainMenu->fraInmGrid->wwdbgrdInmates;
    ASSERT_EQ(grid->model()->rowCount(), rows);
    ASSERT_TRUE(grid->currentIndex().isValid());
    EXPECT_EQ(grid->currentIndex().row(), list->recNo());
    EXPECT_EQ(frmTvxMainMenu->fraTvxSearch->lblResultCount->text(), QString::number(rows));
}

namespace {

// Answers the add's question No, noting what the bond footer and the charges under the list show
// while it is asked.
class FooterWhileAsked : public ui::Responder {
public:
    FooterWhileAsked() : m_previous(ui::setResponder(this)) {}
    ~FooterWhileAsked() override { ui::setResponder(m_previous); }
    ui::Answer respond(const ui::Box &box) override {
        texts << box.text;
        ui::GridFooter *footer = frmTvxMainMenu->dgrCurrentCasesAndChargesFooter;
        for (int c = 0; c < frmTvxMainMenu->dgrCurrentCasesAndCharges->model()->columnCount(); ++c)
            if (!footer->text(c).isEmpty()) footerTexts << footer->text(c);
        chargeRows = frmTvxMainMenu->dgrCurrentCasesAndCharges->model()->rowCount();
        return {ui::No, {}};
    }
    QStringList texts, footerTexts;
    int chargeRows = -1;

private:
    ui::Responder *m_previous;
};

} // namespace

// While the add is asked, the bond footer still totals the selected inmate, whose charges the
// grid shows: before, it totalled the first booking of the table.
TEST_P(NewBookingRoadTest, WhileTheAddIsAskedNoOtherInmatesBondsShow) {
    struct Case {
        const char *bookNo, *caseNo;
        int bond;
    };
    for (const Case &c : {Case{"B1", "CASE0001", 113800}, Case{"B2", "CASE0001", 5500}}) {
        const db::Params p{{QStringLiteral("B"), QLatin1String(c.bookNo)},
                           {QStringLiteral("K"), QStringLiteral("M") + QLatin1String(c.bookNo)},
                           {QStringLiteral("C"), QLatin1String(c.caseNo)},
                           {QStringLiteral("A"), c.bond},
                           {QStringLiteral("U"), NewUniqueKey()},
                           {QStringLiteral("V"), NewUniqueKey()}};
        jail->execute(QStringLiteral("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, ACTIVE, CANCEL, "
                                     "SEAL, BONDJUD, BONDJUDGEAMOUNT, BONDAMOUNT, UNIQUEKEY) VALUES (:B, :C, "
                                     "1, :K, 1, 0, 0, 1, :A, :A, :U)"),
                      p);
        jail->execute(QStringLiteral("INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, "
                                     "FSDESC, UNIQUEKEY) VALUES (:B, :C, 'CHRG0001', 1, :K, 'THEFT', :V)"),
                      p);
    }
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B2"));
    frmTvxMainMenu->dgrCurrentCasesAndChargesUpdateFooter();
    ui::GridFooter *footer = frmTvxMainMenu->dgrCurrentCasesAndChargesFooter;
    QStringList before;
    for (int c = 0; c < frmTvxMainMenu->dgrCurrentCasesAndCharges->model()->columnCount(); ++c)
        if (!footer->text(c).isEmpty()) before << footer->text(c);
    ASSERT_EQ(before, QStringList{QStringLiteral("Cases Bond Total = $5,500.00")});

    FooterWhileAsked asked;
    frmTvxMainMenu->actNewBooking->trigger();
    ASSERT_EQ(asked.texts, QStringList{QStringLiteral("Add a new Tarvex Record?")});
    // The selected inmate's charges and total stay under the list.
    EXPECT_EQ(asked.footerTexts, QStringList{QStringLiteral("Cases Bond Total = $5,500.00")});
    EXPECT_EQ(asked.chargeRows, 1);
    // Refused: the list keeps B2 selected, with its own total.
    EXPECT_EQ(dtmTarvex->qryTarvex_MainGrid->fieldByName(QStringLiteral("BOOKNO"))->asString().trimmed(),
              QStringLiteral("B2"));
    // The add's log row names no other inmate's booking.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COALESCE(KEY1, '') FROM JailTransLog WHERE NOTE2 = 'Add "
                                          "Booking Record'"))
                  .toString()
                  .trimmed(),
              QString());
}

// Each way the add stops short: the booking stays personless and in insert mode, so the add can be
// run again, and closing the record view leaves nothing of the booking behind.
TEST_P(NewBookingRoadTest, EveryRefusalLeavesAPersonlessBookingThatClosesWithoutTrace) {
    person("MB1", "ADAMS");                   // B1's person, booked now
    person("MNIWARRANT0001", "WARREN", true); // an active warrant
    person("MNIPLAIN000001", "PLAIN");
    setting("Booking", "AllowUserEntryOfBookTime", "TRUE");
    ASSERT_NO_FATAL_FAILURE(start());
    struct Box {
        ui::BoxIcon icon;
        QString text;
        int answer;
    };
    struct Case {
        const char *what;
        bool nameAlreadyOnRow; // the row already names a person (an earlier add that half failed)
        const char *chosen;    // the person chosen in the search; null: the search is cancelled
        bool fingerprints;     // capture offered
        QList<Box> boxes;      // after the search
        bool arrivalCancelled; // the arrival prompt comes and is cancelled
        bool logged;           // the add's log row is written, with no person key
    };
    const QList<Case> cases = {
        {"a person already on the booking",
         true,
         nullptr,
         false,
         {{ui::BoxIcon::Warning, QStringLiteral("An inmate is already assigned to this Booking Record."),
           ui::Ok}},
         false,
         true},
        {"the search cancelled", false, nullptr, false, {}, false, true},
        // Refused before the fingerprint question, which is on.
        {"a person already in jail",
         false,
         "MB1",
         true,
         {{ui::BoxIcon::Warning, QStringLiteral("This person is already in jail."), ui::Ok}},
         false,
         true},
        {"pending warrants answered No",
         false,
         "MNIWARRANT0001",
         false,
         {{ui::BoxIcon::Question,
           QStringLiteral("This inmate has pending warrants. Do you want to continue?"), ui::No}},
         false,
         false},
        {"the fingerprint capture cancelled",
         false,
         "MNIPLAIN000001",
         true,
         {{ui::BoxIcon::Question, QLatin1String(kFingerprintQuestion), ui::Yes},
          {ui::BoxIcon::Question, QLatin1String(kCaptureAgain), ui::Cancel}},
         false,
         false},
        {"the arrival time not given", false, "MNIPLAIN000001", false, {}, true, true},
    };
    const int bookingsBefore = jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TARVEX")).toInt();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setting("Tarvex", "CaptureFingerPrints", c.fingerprints ? "TRUE" : "FALSE");
        qputenv("TVX_FP_STANDIN_ANSWERS", "0"); // no capture ever succeeds
        ui::ScriptedResponder boxes;
        boxes.expect(QStringLiteral("Add a new Tarvex Record?"), ui::Yes);
        for (const Box &b : c.boxes)
            boxes.expect(b.icon, b.text, b.answer);
        QString bookNo;
        ui::ModalDriver driver;
        driver.then("frmTvxInmRecView", [&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *v = recordView(w);
            bookNo = dtmTarvex->xsTvxNO;
            db::DataSet *row = dtmTarvex->tblTarvex;
            // No person yet: none of the warning lights is on.
            const TfraTvxInmRecView *f = v->fraTvxInmRecView1;
            for (const QLabel *l : {f->lblSuicidalRisk, f->lblEscapeRisk, f->lblSexualOffender,
                                    f->lblSexualPredator, f->lblViolent})
                EXPECT_FALSE(l->isVisibleTo(v)) << l->objectName().toStdString();
            if (c.nameAlreadyOnRow)
                row->fieldByName(QStringLiteral("FNAME"))->setValue(QStringLiteral("ANN"));
            v->UpdateActions();
            ASSERT_TRUE(v->acAddInmate->isEnabled());
            v->acAddInmate->trigger();
            EXPECT_TRUE(dtmTarvex->xbInsertMode);
            EXPECT_TRUE(row->isEditing()) << "the row is still unposted";
            EXPECT_TRUE(row->fieldByName(QStringLiteral("KORVID"))->asString().trimmed().isEmpty());
            EXPECT_EQ(w.title(), QStringLiteral("Inmate Record [Book No # ") + bookNo + QStringLiteral(" ]"));
            v->UpdateActions();
            EXPECT_TRUE(v->acAddInmate->isEnabled()) << "the add can be run again";
            v->actInmateRecordCancel->trigger();
        });
        if (!c.nameAlreadyOnRow) {
            if (c.chosen)
                driver.then("frmMNILookup", choose(c.chosen));
            else
                driver.then("frmMNILookup", [](ui::ModalWindow &w) { w.click(QStringLiteral("btnCancel")); });
        }
        if (c.arrivalCancelled)
            driver.then("frmTimeStampEntry",
                        [](ui::ModalWindow &w) { w.click(QStringLiteral("btnCancel")); });
        frmTvxMainMenu->UpdateActions();
        ASSERT_TRUE(frmTvxMainMenu->actNewBooking->isEnabled());
        frmTvxMainMenu->actNewBooking->trigger();
        driver.verify();
        boxes.verify();

        ASSERT_FALSE(bookNo.isEmpty());
        EXPECT_EQ(rowsOf("TARVEX", bookNo), 0);
        EXPECT_EQ(rowsOf("CheckInOut", bookNo), 0);
        EXPECT_EQ(rowsOf("TvxVisitRestrictionLog", bookNo), 0);
        EXPECT_EQ(addLogKeys(bookNo), c.logged ? QStringList{QString()} : QStringList{});
        if (c.chosen) {
            EXPECT_FALSE(inJailFlag(c.chosen));
        }
    }
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TARVEX")).toInt(), bookingsBefore);
}

// The arrival prompt on the road: a time in the future and one long ago are asked again, a recent
// one is the booking's; and the ICE flag set from the country code the officer typed first.
TEST_P(NewBookingRoadTest, TheArrivalPromptAsksUntilATimeIsAcceptable) {
    person("MNIARRIVE00001", "ARRIVAL");
    cfg->execute(QStringLiteral("INSERT INTO CFGSTATE (CODE, DESCRIPT, UNIQUEKEY, CountryFKey) VALUES "
                                "('MX', 'Mexico', 'STATEMX', NULL), ('SO', 'Sonora', 'STATESO', 'STATEMX')"));
    setting("Booking", "AllowUserEntryOfBookTime", "TRUE");
    setting("Tarvex", "CaptureFingerPrints", "FALSE");
    ASSERT_NO_FATAL_FAILURE(start());
    const QDateTime minute = os::startOfMinute(QDateTime::currentDateTime());
    const QDateTime future = minute.addDays(1), longAgo = minute.addDays(-3), arrival = minute.addSecs(-3600);
    // A row keeps the clock's reading, which in the hour the clock repeats names two moments.
    const auto reading = [](const QVariant &v) { return v.toDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz"); };

    ui::ScriptedResponder boxes;
    boxes.expect(QStringLiteral("Add a new Tarvex Record?"), ui::Yes);
    boxes.expect(ui::BoxIcon::Warning,
                 QStringLiteral("You entered ") + db::dateTimeToString(future) +
                     QStringLiteral("\r\nThe booking Date and Time may not be set in the future."));
    boxes.expect(
        ui::BoxIcon::Warning,
        QStringLiteral("You entered ") + db::dateTimeToString(longAgo) +
            QStringLiteral(".  The date and time entered is more then 2 \r\ndays past.  Continue with "
                           "this Date and Time?\r\n\r\nClick Yes to continue.\r\nClick No to re-enter."),
        ui::No);
    QString bookNo;
    ui::ModalDriver driver;
    driver.then("frmTvxInmRecView", [&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *v = recordView(w);
        bookNo = dtmTarvex->xsTvxNO;
        db::DataSet *row = dtmTarvex->tblTarvex;
        row->fieldByName(QStringLiteral("INSCOUNTRYCODE"))->setValue(QStringLiteral("SO"));
        v->acAddInmate->trigger();
        ASSERT_FALSE(dtmTarvex->xbInsertMode);
        EXPECT_TRUE(row->fieldByName(QStringLiteral("INS"))->asBoolean());
        completeAndSave(v);
    });
    driver.then("frmMNILookup", choose("MNIARRIVE00001"));
    auto enter = [](const QDateTime &t) {
        return [t](ui::ModalWindow &w) {
            EXPECT_EQ(w.title(), QStringLiteral("New Booking"));
            EXPECT_EQ(w.text(QStringLiteral("lblInstructions")),
                      QStringLiteral("Set Arrival Time of Inmate."));
            EXPECT_TRUE(!frmJail_Progress || !frmJail_Progress->isVisible())
                << "no progress window over the prompt";
            w.setDateTime(QStringLiteral("dtpDateTime"), t);
            w.click(QStringLiteral("btnOK"));
        };
    };
    driver.then("frmTimeStampEntry", enter(future));
    driver.then("frmTimeStampEntry", enter(longAgo));
    driver.then("frmTimeStampEntry", enter(arrival));
    frmTvxMainMenu->UpdateActions();
    frmTvxMainMenu->actNewBooking->trigger();
    driver.verify();
    boxes.verify();

    ASSERT_FALSE(bookNo.isEmpty());
    const QByteArray b = bookNo.toLatin1();
    EXPECT_EQ(reading(bookingValue(b, "BOOKTIMESTAMP")), reading(arrival));
    // The date and the time of day apart, the time on the zero date as every booking keeps it.
    EXPECT_EQ(bookingValue(b, "BOOKDATE").toDateTime(), QDateTime(arrival.date(), QTime(0, 0)));
    EXPECT_EQ(bookingValue(b, "BOOKTIME").toDateTime(), QDateTime(QDate(1899, 12, 30), arrival.time()));
    EXPECT_TRUE(bookingValue(b, "INS").toBool());
    EXPECT_EQ(reading(jail->scalar(QStringLiteral("SELECT CheckInTime FROM CheckInOut WHERE BookNo = :B"),
                                   {{QStringLiteral("B"), bookNo}})),
              reading(arrival));
    EXPECT_EQ(addLogKeys(bookNo), QStringList{QStringLiteral("MNIARRIVE00001")});
}

// The skills of the person's earlier bookings come along once each when the site says so; with
// the fingerprint interface off its action reads "N/A" and stays off.
TEST_P(NewBookingRoadTest, SkillsOfEarlierBookingsComeAlongOnce) {
    person("MNISKILLED0001", "SKILLED");
    person("MNISKILLED0002", "ALSOSKILLED");
    struct Earlier {
        const char *bookNo, *key, *person;
        QList<int> skills;
    };
    const Earlier earlier[] = {{"HS1", "KHS1", "MNISKILLED0001", {5, 7}},
                               {"HS2", "KHS2", "MNISKILLED0001", {5}},
                               {"HS3", "KHS3", "MNISKILLED0002", {9}},
                               {"HS4", "KHS4", "MNIOTHER000001", {11}}};
    int n = 0;
    for (const Earlier &e : earlier) {
        jail->execute(
            QStringLiteral("INSERT INTO TVXHISTO (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, SEX, ADULT, "
                           "FACICODE, NAMERELEAS, CHECKEDIN) VALUES (:B, :K, :P, 'X', 'Y', 'M', 1, "
                           "'MAIN', 1, 0)"),
            {{QStringLiteral("B"), QLatin1String(e.bookNo)},
             {QStringLiteral("K"), QLatin1String(e.key)},
             {QStringLiteral("P"), QLatin1String(e.person)}});
        for (int skill : e.skills)
            jail->execute(
                QStringLiteral("INSERT INTO InmateSkillsXRef (UniqueKey, SkillFKey, InmateFKey) VALUES "
                               "(:U, :S, :K)"),
                {{QStringLiteral("U"), QStringLiteral("SKILL%1").arg(++n)},
                 {QStringLiteral("S"), skill},
                 {QStringLiteral("K"), QLatin1String(e.key)}});
    }
    setting("Booking", "AllowUserEntryOfBookTime", "FALSE");
    setting("Tarvex", "CaptureFingerPrints", "FALSE");
    setting("FingerPrintInterface", "FingerPrintEnabled", "FALSE");
    ASSERT_NO_FATAL_FAILURE(start());
    const struct {
        const char *what, *person, *setting;
        QList<int> skills;
    } cases[] = {{"skills brought forward", "MNISKILLED0001", "TRUE", {5, 7}},
                 {"skills left behind", "MNISKILLED0002", "FALSE", {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setting("Booking", "BringInmateSkillsFowardOnFutureIncarceration", c.setting);
        ui::ScriptedResponder boxes;
        boxes.expect(QStringLiteral("Add a new Tarvex Record?"), ui::Yes);
        QString bookNo;
        ui::ModalDriver driver;
        driver.then("frmTvxInmRecView", [&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *v = recordView(w);
            bookNo = dtmTarvex->xsTvxNO;
            v->UpdateActions();
            EXPECT_EQ(v->actFingerPrintInterface->text(), QStringLiteral("N/A"));
            EXPECT_FALSE(v->actFingerPrintInterface->isEnabled());
            v->acAddInmate->trigger();
            ASSERT_FALSE(dtmTarvex->xbInsertMode);
            completeAndSave(v);
        });
        driver.then("frmMNILookup", choose(c.person));
        frmTvxMainMenu->UpdateActions();
        frmTvxMainMenu->actNewBooking->trigger();
        driver.verify();
        boxes.verify();
        QList<int> skills;
        for (const QVariantList &r : jail->rows(
                 QStringLiteral("SELECT X.SkillFKey FROM InmateSkillsXRef X JOIN TARVEX T ON T.UNIQUEKEY = "
                                "X.InmateFKey WHERE T.BOOKNO = :B ORDER BY X.SkillFKey"),
                 {{QStringLiteral("B"), bookNo}}))
            skills << r.value(0).toInt();
        EXPECT_EQ(skills, c.skills);
    }
}

// A booking released in the record view that booked it: back in the main window the list is on
// the released tab, searched for that booking, as after the release of a listed booking; on the
// first tab, which the officer then picks, a name search finds the inmates in custody.
TEST_P(NewBookingRoadTest, ABookingReleasedWhereItWasBookedLeavesTheTabAndTheListAgreeing) {
    person("MNIADAMS000001", "ADAMS"); // another ADAMS than B1's, not in jail
    setRight("TARVEX", "AUTH_RELEASE", "FA");
    setting("Booking", "AllowUserEntryOfBookTime", "FALSE");
    setting("Booking", "PrintReleaseSheet", "1");
    setting("Tarvex", "CaptureFingerPrints", "FALSE");
    ASSERT_NO_FATAL_FAILURE(start());
    // The whole history in view, as the officer had it.
    QTest::mouseClick(frmTvxMainMenu->findChild<QRadioButton *>(QStringLiteral("rgLastXTime4")),
                      Qt::LeftButton);
    ASSERT_EQ(frmTvxMainMenu->pgctrlInmates->currentIndex(), 0);

    ui::ScriptedResponder boxes;
    boxes.expect(QStringLiteral("Add a new Tarvex Record?"), ui::Yes);
    QString bookNo;
    bool released = false;
    ui::ModalDriver driver;
    driver.then("frmTvxInmRecView", [&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *v = recordView(w);
        bookNo = dtmTarvex->xsTvxNO;
        v->acAddInmate->trigger();
        ASSERT_FALSE(dtmTarvex->xbInsertMode);
        // The booking completed and its release filled in, then released at once.
        db::DataSet *row = dtmTarvex->tblTarvex;
        if (!row->isEditing()) row->edit();
        const QDateTime now = QDateTime::currentDateTime();
        const std::pair<const char *, QVariant> values[] = {
            {"JURISDICTION", QStringLiteral("HOME COUNTY")},
            {"INMATESTATUS", QStringLiteral("SE")},
            {"RELDATE", QDateTime(now.date(), QTime(0, 0))},
            {"RELTIME", QDateTime(QDate(1899, 12, 30), now.time())},
            {"RELTIMESERVED", true},
            {"RELSUPNAME", QStringLiteral("SUPER VISOR")},
            {"RELOFFNAME", QStringLiteral("OFF ICER")},
            {"RELOFFNO", QStringLiteral("77")}};
        for (const auto &[field, value] : values)
            row->fieldByName(QLatin1String(field))->setValue(value);
        row->post();
        v->NavigateTabs(tabRelease);
        v->UpdateActions();
        ASSERT_TRUE(v->acReleaseInmate->isEnabled());
        w.click(QStringLiteral("bbReleaseInmate"));
        released = !v->isVisible();
    });
    driver.then("frmMNILookup", choose("MNIADAMS000001"));
    frmTvxMainMenu->UpdateActions();
    frmTvxMainMenu->actNewBooking->trigger();
    driver.verify();
    boxes.verify();
    ASSERT_TRUE(released);
    ASSERT_EQ(rowsOf("TVXHISTO", bookNo), 1);

    // The released tab, listing the released booking alone, selected.
    const auto listed = [] {
        QStringList out = tvxtest::listedBookNos();
        out.sort();
        return out;
    };
    QTabWidget *tabs = frmTvxMainMenu->pgctrlInmates;
    EXPECT_EQ(tabs->currentIndex(), int(itReleased));
    EXPECT_EQ(listed(), QStringList{bookNo});
    EXPECT_EQ(dtmTarvex->qryTarvex_MainGrid->fieldByName(QStringLiteral("BOOKNO"))->asString().trimmed(),
              bookNo);

    // The officer picks the first tab and searches a name there: the ADAMS in custody.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
    ASSERT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("B1"), QStringLiteral("B2")}));
    auto *name = frmTvxMainMenu->fraTvxSearch->findChild<QLineEdit *>(QStringLiteral("edtLastName"));
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(name->isVisibleTo(frmTvxMainMenu)) << "the search is back on its name page";
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("ADAMS"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("B1")});
}

INSTANTIATE_TEST_SUITE_P(Backends, NewBookingRoadTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
