// Visitors of a booking, on each backend: the add-visitor checks in their order with their texts,
// the warnings window, the row written from the name index, allowing and disallowing with the end
// of a restriction, the ban test over every ban row, the refresh on view, and the delete with its
// log row in one transaction.
#include "GridFit.h"
#include "InjectedFailure.h"
#include "NameIndexRows.h"
#include "RecordViewFixture.h"
#include "ScreenFit.h"
#include "SharedIniRows.h"
#include "booking/VisitorLink.h"
#include "booking/dtmJailMNI.h"
#include "booking/utKvxLinkDll.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "harness/RealButtonDialogs.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DateTimeEdit.h"
#include "recordview/fraTvxGenericGrid.h"
#include "recordview/fraTvxInmRecView.h"
#include "recordview/frmDetails.h"
#include <QAction>
#include <QGuiApplication>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace {

using namespace rvtest;

// The name index number of B1's inmate. It is a plain C string because it goes into QLatin1String
// and into the table of cases below.
const char *const kInmate = "MB1";

// Two ways lead to the code under test. onVisitorsTab() goes through the record view with its
// buttons and rights, while addDirectly() calls the add itself with the rights given as arguments.
// Both write to the same jail database, which the small readers query afterwards.
class VisitorsTest : public RecordViewFixture {
protected:
    // The base class comes first because it provides `site` and `jail`. The name index and the
    // configuration are separate databases with their own connections.
    void SetUp() override {
        RecordViewFixture::SetUp();
        mni = site->open(QStringLiteral("MNI"));
        cfg = site->open(QStringLiteral("CFG"));
        // The relationship window lists these two in this order, so row 0 is FRIEND and row 1
        // SPOUSE wherever a test picks by row number.
        for (const char *r : {"FRIEND", "SPOUSE"})
            jail->execute(QStringLiteral("INSERT INTO CfgRelationship (Relationship, UNIQUEKEY) VALUES (:R, :K)"),
                          {{QStringLiteral("R"), QLatin1String(r)}, {QStringLiteral("K"), NewUniqueKey()}});
        // The cell is copied into each added visitor row; addDirectly() passes the same two
        // values.
        jail->execute(QStringLiteral("UPDATE TARVEX SET CELLKEY = 7, CELLNO = 'A-101' WHERE BOOKNO = 'B1'"));
        tvxtest::insertPerson(*mni, {kInmate, "ADAMS", "ANN", "", QDate(1980, 5, 17), ""});
    }
    // The two extra connections are let go before the base class takes the site down, as they were
    // opened on it.
    void TearDown() override {
        TdtmTarvex::SetClock(nullptr);
        FreeLinkDlls();
        cfg.reset();
        mni.reset();
        RecordViewFixture::TearDown();
    }

    // The date of birth is the same for everyone made here, 2 January 1990. The age expected in
    // the add test is worked out from it.
    void person(const char *no, const char *last, const char *first = "PAT") {
        tvxtest::insertPerson(*mni, {QLatin1String(no), QLatin1String(last), QLatin1String(first), QString(),
                                     QDate(1990, 1, 2), QStringLiteral("123-45-6789")});
    }
    // A visitor row; `expired` invalid: none.
    void visitor(const char *key, const char *bookNo, const char *person, int status, bool allowed,
                 bool permanent = false, const QDateTime &expired = {}, bool active = false) {
        // LNAME and FNAME are "LISTED" and "LOU" whatever the person is called in the name index,
        // so a test can tell a copied name from a stored one. INM_KORVID is 'MX', not the inmate's
        // real number. STATUS is 0 for disallowed, 1 for allowed and 2 for banned. A missing end
        // is bound as a null of date type.
        jail->execute(
            QStringLiteral("INSERT INTO TVXVISIT (UNIQUEKEY, INM_BOOKNO, INM_KORVID, VKORVID, LNAME, FNAME, STATUS, "
                           "ALLOWED, PERMANENTBAN, EXPIRED, ACTIVE) VALUES (:K, :B, 'MX', :P, 'LISTED', 'LOU', :S, "
                           ":A, :PB, :E, :AC)"),
            {{QStringLiteral("K"), QLatin1String(key)},
             {QStringLiteral("B"), QLatin1String(bookNo)},
             {QStringLiteral("P"), QLatin1String(person)},
             {QStringLiteral("S"), status},
             {QStringLiteral("A"), allowed},
             {QStringLiteral("PB"), permanent},
             {QStringLiteral("E"), expired.isValid() ? QVariant(expired) : QVariant(QMetaType::fromType<QDateTime>())},
             {QStringLiteral("AC"), active}});
    }
    // Counts within booking B1 alone, so ban rows of the same person under other bookings do not
    // disturb the result.
    int visitorRows(const char *person) {
        return jail
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXVISIT WHERE INM_BOOKNO = 'B1' AND VKORVID = :P"),
                     {{QStringLiteral("P"), QLatin1String(person)}})
            .toInt();
    }
    QVariant visitorValue(const char *key, const char *column) {
        // Column names come from the tests' own fixed texts.
        return jail->scalar(QStringLiteral("SELECT %1 FROM TVXVISIT WHERE UNIQUEKEY = :K").arg(QLatin1String(column)),
                            {{QStringLiteral("K"), QLatin1String(key)}});
    }
    // B1 held as the record view holds it, its visitors open.
    void holdB1() {
        // Sets up the data module's shared state without opening a window, for tests that call its
        // methods directly. The names, the booking table in use and the mode flags must be set
        // before such a call, since they would otherwise be left from whatever ran earlier.
        TdtmTarvex *t = dtmTarvex;
        t->xsTvxNO = QStringLiteral("B1");
        t->xsTvxMNINO = QLatin1String(kInmate);
        t->xsInmateFullName = QStringLiteral("ADAMS ANN");
        TKvxMSQuery *b = t->tblTarvex;
        b->close();
        // The booking query takes both keys, so both must name the same booking before it is
        // opened.
        b->setParam(QStringLiteral("BOOKNO"), QStringLiteral("B1"));
        b->setParam(QStringLiteral("UNIQUEKEY"), QStringLiteral("KB1"));
        b->open();
        t->xsJailTableInUse = b;
        t->xbViewMode = t->xbIsRelease = false;
        // Opened last, once the booking it belongs to is in place.
        ReopenWithParam(t->qryVisit, QStringLiteral("BOOKNO"), QStringLiteral("B1"));
    }
    // Skips the name lookup and the tab's enabling rules, so the checks of the add can be met one
    // by one. By default the user may allow visitors but may not add victims.
    static TVisitorAddOutcome addDirectly(const char *person, bool canAddVictim = false, bool canAllow = true) {
        TInmateInfo inmate{QStringLiteral("B1"), QLatin1String(kInmate), QStringLiteral("ADAMS ANN"), 7,
                           QStringLiteral("A-101")};
        TUserInfo user{kUser, canAddVictim, canAllow};
        // The caller has to hand over an open name index. The guard lets a test add several people
        // one after another on the same connection.
        if (!dtmJailMNI->dbMNI->isOpen()) dtmJailMNI->dbMNI->open();
        return VisitationLink().AddInmateVisitor(inmate, {QStringLiteral("MAIN"), QStringLiteral("Main Jail")}, user,
                                          dtmJailMNI->dbMNI, dtmTarvex->dbJAIL, QLatin1String(person));
    }
    // The record view of B1 on its Visitors tab; `step` runs there, the window is closed after.
    void onVisitorsTab(const std::function<void(TfrmTvxInmRecView *, TfraTvxInmRecView *)> &step) {
        // The rights and settings a test writes must be in place before this call, as the
        // application is started and the tab's buttons are updated inside it.
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            rv->NavigateTabs(tabVisitors);
            rv->UpdateActions();
            step(rv, rv->fraTvxInmRecView1);
            // Runs even after a failed ASSERT in `step`, which returns from `step` alone, so the
            // record view does not stay open.
            w.reject();
        });
    }
    // `row` is captured by value because the step runs later, when the window opens and this
    // function has long returned.
    static void pickRelationship(ui::ModalDriver &driver, int row) {
        driver.then("lkpdlgRelationship", [row](ui::ModalWindow &w) {
            auto *grid = w.find<QTableView>(QStringLiteral("grdLookup"));
            grid->setCurrentIndex(grid->model()->index(row, 0));
            w.click(QStringLiteral("btnOK"));
        });
    }

    // Owned here and open for the whole test. TearDown() releases them.
    std::unique_ptr<db::Connection> mni, cfg;
};

// The first place takes the visitor, the second the inmate. A visitor without a middle name comes
// with a trailing space, as in "NEWMAN NED ", so the tests spell that space out.
const QString kAllowText = QStringLiteral("Allow or disallow visitor %1 to visit inmate: %2?");
// The blank before the question mark and the one after it are part of the compared text.
const QString kExpiryQuestion =
    QStringLiteral("Do you want to set an expiration time for disallowed visitation privileges ? ");

// Each check of the add, in its order: the first that applies speaks; a refusal adds nothing,
// the warnings window lists the warnings that apply.
TEST_P(VisitorsTest, TheChecksRefuseOrWarnInTheirOrderWithTheirTexts) {
    ASSERT_NO_FATAL_FAILURE(start());
    const QDateTime now = QDateTime::currentDateTime();
    // Puts a warrant on the inmate's own record. The case where he is his own visitor then shows
    // that the warrant notice comes first and does not end the checks.
    mni->execute(QStringLiteral("UPDATE MNI SET WARACT = 1 WHERE KORVID = :K"), {{QStringLiteral("K"), QLatin1String(kInmate)}});
    person("PLIST", "LISTED");
    // PLIST is on the list and also gets an open booking below, so two refusals apply to him and
    // the order decides which is told.
    visitor("VL1", "B1", "PLIST", 1, true);
    // Listed and in jail: the list speaks first.
    jail->execute(QStringLiteral("INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, KORVID, LNAME, NAMERELEAS, FACICODE) VALUES "
                                 "('B7', 'KB7', 'PLIST', 'LISTED', 0, 'MAIN')"));
    person("PJAIL", "JAILED");
    jail->execute(QStringLiteral("INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, KORVID, LNAME, NAMERELEAS, FACICODE) VALUES "
                                 "('B9', 'KB9', 'PJAIL', 'JAILED', 0, 'MAIN')"));
    person("POUT", "CHECKEDOUT"); // a checked-out booking is not "in jail"
    jail->execute(QStringLiteral("INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, KORVID, LNAME, NAMERELEAS, FACICODE) VALUES "
                                 "('B8', 'KB8', 'POUT', 'CHECKEDOUT', 1, 'MAIN')"));
    // Two people on the keep-from list, one of them also a victim. PVIC therefore meets either
    // rule, depending on the setting and the user's right.
    person("PKEEP", "KEEPER");
    person("PVIC", "VICTIM");
    for (const char *p : {"PKEEP", "PVIC"}) // PVIC is a victim and kept away: the keep-from speaks first
        jail->execute(QStringLiteral("INSERT INTO TVXKPFROM (BOOKNO, KORVID, KPF_MNINO, UNIQUEKEY) VALUES ('B1', :I, "
                                     ":P, :K)"),
                      {{QStringLiteral("I"), QLatin1String(kInmate)},
                       {QStringLiteral("P"), QLatin1String(p)},
                       {QStringLiteral("K"), NewUniqueKey()}});
    jail->execute(QStringLiteral("INSERT INTO TVXVICTIM (BOOKNO, KORVID, VICKORVID, UNIQUEKEY) VALUES ('B1', :I, "
                                 "'PVIC', 'VV1')"),
                  {{QStringLiteral("I"), QLatin1String(kInmate)}});
    person("PBAN", "BANNED");
    // The permanent ban carries an end thirty days ago. The warning is still expected, because a
    // permanent ban does not look at its end.
    visitor("VB1", "B2", "PBAN", 2, false, true, now.addDays(-30));
    person("PHIST", "FORMER");
    // He has a row in the history table and none among current bookings, which makes for a warning
    // and not the refusal a current inmate gets.
    jail->execute(QStringLiteral("INSERT INTO TVXHISTO (BOOKNO, UNIQUEKEY, KORVID, LNAME, NAMERELEAS) VALUES "
                                 "('H7', 'KH7', 'PHIST', 'FORMER', 1)"));

    const QString refuseKeep = QStringLiteral("Visitor currently on Keep From list of Inmate. Visitation not allowed.");
    const QString refuseVictim = QStringLiteral(
        "This person is or was a victim on one of the inmates cases. You do not have access to add the victim!");
    // `passes` comes last and has a default, so that the rows that do not reach the relationship
    // window can leave it out. An empty `panels` with no boxes and no `passes` would describe a
    // case in which nothing happens.
    struct Case {
        const char *person;
        bool keepFromAllowed, canAddVictim;
        QStringList boxes;     // in order
        const char *panels;    // the warning window's panels, "" when it must not show
        bool passes = false;   // the checks pass: the relationship is asked (and cancelled here)
    } cases[] = {
        {kInmate, false, false,
         {QStringLiteral("VISITOR ADAMS ANN  HAS A WARRANT PENDING!!!"), QStringLiteral("Inmate can't visit himself.")},
         ""},
        {"PLIST", false, false, {QStringLiteral("This person is already on the visitors list.")}, ""},
        {"PJAIL", false, false,
         {QStringLiteral("The person you selected is currently an inmate and cannot be added as a visitor.")}, ""},
        {"PKEEP", false, false, {refuseKeep}, ""},
        {"PVIC", false, true, {refuseKeep}, ""},
        {"PVIC", true, false, {refuseVictim}, ""},
        {"PKEEP", true, false, {}, "pnlKeepFrom"},
        {"PVIC", true, true, {}, "pnlKeepFrom pnlVictim"},
        {"PBAN", false, false, {}, "pnlBanned"},
        {"PHIST", false, false, {}, "pnlWasInJail"},
        {"POUT", false, false, {}, "", true},
    };
    // The cases share one database and run in turn. This works because no case adds a visitor,
    // which the row count at the end of each pass confirms.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.person) + (c.keepFromAllowed ? " keep-from allowed" : "") +
                     (c.canAddVictim ? " may add victims" : ""));
        // Written for every case, so none inherits the setting of the one before. With it off a
        // keep-from entry refuses; with it on the same entry becomes a panel in the warnings
        // window.
        tvxtest::StoreSetting(*cfg, QStringLiteral("Booking"), QStringLiteral("AllowKeepFromPeopleOnVisitorList"),
                              c.keepFromAllowed ? QStringLiteral("True") : QStringLiteral("False"));
        ui::ScriptedResponder boxes;
        for (const QString &text : c.boxes)
            boxes.expect(text);
        ui::ModalDriver driver;
        QStringList shown;
        // Tests the first character: an empty string means the window must not open, so no step is
        // scripted for it.
        if (*c.panels)
            driver.then("frmAddVisitor", [&](ui::ModalWindow &w) {
                EXPECT_EQ(w.title(), "Adding Visitor");
                // The panels are collected in this fixed order, and a case has to name them in the
                // same order, as "pnlKeepFrom pnlVictim" does for PVIC.
                for (const char *p : {"pnlKeepFrom", "pnlVictim", "pnlBanned", "pnlWasInJail"})
                    if (w.has(QLatin1String(p))) shown << QLatin1String(p);
                EXPECT_EQ(w.find<QPushButton>(QStringLiteral("btnContinueAdding"))->text(), "Continue Adding  Visitor");
                w.click(QStringLiteral("btnCancelAdding"));
            });
        // POUT passes every check and reaches the relationship window. Leaving that window ends
        // the add as declined, without a row.
        if (c.passes) driver.then("lkpdlgRelationship", [](ui::ModalWindow &w) { w.reject(); });
        // Counts the whole table and not B1's rows alone, so a row written under another booking
        // would be noticed too.
        const int before = jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXVISIT")).toInt();
        // A check's refusal is told in a box; a warning or the relationship given up is declined.
        EXPECT_EQ(addDirectly(c.person, c.canAddVictim),
                  c.boxes.isEmpty() ? TVisitorAddOutcome::Declined : TVisitorAddOutcome::Refused);
        driver.verify();
        boxes.verify();
        // When the window was not expected `shown` stays empty and joins to "", which matches the
        // empty `panels` of such a case.
        EXPECT_EQ(shown.join(QLatin1Char(' ')), QLatin1String(c.panels));
        // The else belongs to this if: the googletest macros are written to stand as a single
        // statement. The warrant notice warns and lets the checks go on, hence its different icon.
        for (const auto &r : boxes.shown())
            if (r.box.text.startsWith(QLatin1String("VISITOR"))) EXPECT_EQ(r.box.icon, ui::BoxIcon::Warning);
            else EXPECT_EQ(r.box.icon, ui::BoxIcon::Question) << "a refusal is a confirmation box with OK";
        EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXVISIT")).toInt(), before);
    }

    // Missing inputs and an unknown person are raised for the caller to show.
    auto raised = [](const std::function<void()> &f) {
        // Turns an exception into its text so that it can be compared. When nothing is thrown the
        // result is an empty string, which matches neither message below.
        try {
            f();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    // An empty number is caught as a bad argument; an unknown one passes that test and fails when
    // the person is looked up.
    EXPECT_EQ(raised([] { addDirectly(""); }), "Invalid arguments");
    EXPECT_EQ(raised([] { addDirectly("NOBODY"); }), "Problems finding Visitor MNI.");
}

// The officer adds a visitor from the Visitors tab: the person picked in the name index, the
// relationship, disallowed until a day that must lie ahead; the row carries the person's data.
TEST_P(VisitorsTest, AVisitorIsAddedFromTheTabAndDisallowedUntilAFutureDay) {
    person("PNEW", "NEWMAN", "NED");
    // Gives each copied column a value of its own, so that a mix-up of two columns shows. The two
    // Henry parts are to be joined as "12/34".
    mni->execute(QStringLiteral("UPDATE MNI SET HENRY_TOP = '12', HENRY_BOT = '34', B_COUNTY = 'LAMAR', IDNO = "
                                "'D123', FBI = 'F9', WEIGHT = 180 WHERE KORVID = 'PNEW'"));
    // The quadrant is stored with a trailing blank. The expected address "12 N ELM ST PARIS TX
    // 75460" has single spaces, so the parts must be trimmed before they are joined.
    mni->execute(QStringLiteral("INSERT INTO MNI_Add (KORVID, HouseNu, Quad, Street, City, State, Zip, CurrentAdd, "
                                "Date, UniqueKey) VALUES ('PNEW', '12', 'N ', 'ELM ST', 'PARIS', 'TX', '75460', 1, "
                                ":D, 'AD1')"),
                 {{QStringLiteral("D"), QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
    // The picture is a few plain bytes. They are compared as they are and need not form an image.
    mni->execute(QStringLiteral("INSERT INTO MNI_Mug (KORVID, DATE, TIME, IMAGE01, IMAGE_TYPE, UniqueKey) VALUES "
                                "('PNEW', :D, :D, :I, 'F', 'MG1')"),
                 {{QStringLiteral("D"), QDateTime(QDate(2021, 1, 1), QTime(0, 0))},
                  {QStringLiteral("I"), QByteArray("JPEGDATA")}});
    // Both rights are set before the view opens: the first lets the officer add, and the second
    // brings the allow question in place of the notice given to those without it.
    for (const char *r : {"ADD_VISITORS", "ALLOW_DISALLOW"})
        setRight("JAILVISIT", r, "FA");
    const QDate today = QDate::currentDate();
    onVisitorsTab([&](TfrmTvxInmRecView *, TfraTvxInmRecView *f) {
        ASSERT_TRUE(f->btnAddVisitor->isEnabled());
        EXPECT_FALSE(f->btnDeleteVisitor->isEnabled()) << "no visitor yet";
        ui::ModalDriver driver;
        // First of three windows, scripted in the order in which the add opens them: the name
        // lookup, the relationship and the end of the restriction.
        driver.then("frmMNILookup", [](ui::ModalWindow &m) {
            EXPECT_TRUE(m.text(QStringLiteral("lblCaller")).contains(QLatin1String("Jail Visitation List")));
            m.setText(QStringLiteral("edtLastName"), QStringLiteral("NEWMAN"));
            m.click(QStringLiteral("btnSearch"));
            m.click(QStringLiteral("btnSelect"));
        });
        // Row 1 is SPOUSE, which is checked in the stored row below.
        pickRelationship(driver, 1);
        // The window stays open through two refusals. The first OK carries the proposed date of
        // today, the second a good date without a time, and the third both.
        driver.then("frmJVDisallowedExpiration", [&](ui::ModalWindow &d) {
            EXPECT_EQ(d.title(), "Disallowed Visitation Expiration");
            EXPECT_EQ(d.find<ui::DateTimeEdit>(QStringLiteral("dtpExpirationDate"))->dateValue(), today);
            d.click(QStringLiteral("btnOk")); // today is refused
            // The time is emptied before a good date is set, so the second refusal can be about
            // the missing time alone.
            d.find<ui::DateTimeEdit>(QStringLiteral("dtpExpirationTime"))->setNull();
            d.setDate(QStringLiteral("dtpExpirationDate"), today.addDays(3));
            d.click(QStringLiteral("btnOk")); // no time
            d.setTime(QStringLiteral("dtpExpirationTime"), QTime(14, 30));
            d.setText(QStringLiteral("reComment"), QStringLiteral("FIGHT IN LOBBY"));
            d.click(QStringLiteral("btnOk"));
        });
        // The answer 2 to the first question is the disallow button. The yes/no question about an
        // end follows from it, and the two warnings match the two refused OK clicks.
        ui::ScriptedResponder boxes;
        boxes.expect(kAllowText.arg(QStringLiteral("NEWMAN NED "), QStringLiteral("ADAMS ANN")), 2)
            .expect(ui::BoxIcon::Information, kExpiryQuestion, ui::Yes)
            .expect(ui::BoxIcon::Warning, QStringLiteral("Expiration Date must be set to a date in the future."))
            .expect(ui::BoxIcon::Warning, QStringLiteral("Expiration Date and Time must be entered."));
        f->btnAddVisitor->click();
        driver.verify();
        boxes.verify();
        // The tab's list must hold the new row without being reopened here, and the delete button
        // must have come on with it.
        ASSERT_EQ(dtmTarvex->qryVisit->recordCount(), 1);
        EXPECT_TRUE(f->btnDeleteVisitor->isEnabled());
    });
    // The key is generated during the add, so the row is found by the person and then read by its
    // key.
    const QString key = jail->scalar(QStringLiteral("SELECT UNIQUEKEY FROM TVXVISIT WHERE VKORVID = 'PNEW'")).toString();
    // The values are checked by position, so a column added here has to go after the others, or
    // every index below shifts.
    const QList<QVariantList> r = jail->rows(
        QStringLiteral("SELECT INM_BOOKNO, INM_KORVID, LNAME, FNAME, PLACEOFBIRTH, DRIVERLICENSENO, FBI_ID, HENRY, "
                       "AGE, PHYSICALADDRESS, CITY, ZIP, RELATIONSHIP, STATUS, ALLOWED, DisAllowedExpirationDate, "
                       "DisAllowedComment, DisAllowedBy, CELLKEY, CELLASSIGN, FACICODE, FACILITY, USERNAME, VPICTURE, "
                       "DATE, WEIGHT FROM TVXVISIT WHERE UNIQUEKEY = :K"),
        {{QStringLiteral("K"), key}});
    ASSERT_EQ(r.size(), 1);
    const QVariantList &v = r[0];
    QStringList texts;
    // The first fifteen columns, INM_BOOKNO to ALLOWED, are compared as trimmed text in one go.
    // The rest need types of their own.
    for (int i = 0; i < 15; ++i)
        texts << v[i].toString().trimmed();
    // The age takes one off before the birthday on 2 January. On 1 January 2030 it gives 2030 -
    // 1990 - 1 = 39, and a day later 40. The two last values are STATUS and ALLOWED, both 0 for a
    // disallowed visitor.
    EXPECT_EQ(texts, (QStringList{"B1", kInmate, "NEWMAN", "NED", "LAMAR", "D123", "F9", "12/34",
                                  QString::number(today.year() - 1990 - (today < QDate(today.year(), 1, 2) ? 1 : 0)),
                                  "12 N ELM ST PARIS TX 75460", "PARIS", "75460", "SPOUSE", "0", "0"}));
    EXPECT_EQ(v[15].toDateTime(), QDateTime(today.addDays(3), QTime(14, 30)));
    EXPECT_EQ(v[16].toString(), "FIGHT IN LOBBY");
    EXPECT_EQ(v[17].toString(), kUser);
    // Cell and facility are those of the inmate's booking, not data of the visitor.
    EXPECT_EQ(v[18].toInt(), 7);
    EXPECT_EQ(v[19].toString(), "A-101");
    EXPECT_EQ(v[20].toString(), "MAIN");
    EXPECT_EQ(v[21].toString(), "Main Jail");
    EXPECT_EQ(v[22].toString(), kUser);
    EXPECT_EQ(v[23].toByteArray(), QByteArray("JPEGDATA"));
    EXPECT_EQ(v[24].toDateTime().date(), today);
    EXPECT_EQ(v[25].toInt(), 180);
    // The refused OK clicks belong to the same add, so a single audit row is expected.
    EXPECT_EQ(auditRows(QStringLiteral("Add Visitor Record"), etAdd), 1);
}

// A visitor added through the tab stores its time of day in TIME, as the list's other rows hold it,
// and the list shows every row's Time as a time (one stored with its day too, as earlier versions
// did, included); on the workstation's screen the numbers and names beside it show whole.
TEST_P(VisitorsTest, AVisitorAddedNowKeepsItsTimeOfDay) {
    // The seconds are not zero, so a time cut to the minute would be noticed.
    const QDateTime now(QDate(2026, 3, 4), QTime(14, 25, 36));
    TdtmTarvex::SetClock([now] { return now; });
    person("HCSO26MNI001711", "MCDANIEL", "LUIS");
    person("HCSO26MNI000811", "WARD", "CODY");
    // The visitor helper leaves DATE and TIME empty; the update below fills them, with the day
    // kept inside TIME.
    visitor("VDAY", "B1", "HCSO26MNI000811", 1, true);
    jail->execute(QStringLiteral("UPDATE TVXVISIT SET RELATIONSHIP = 'BROTHER', DATE = :D, TIME = :T WHERE "
                                 "UNIQUEKEY = 'VDAY'"),
                  {{QStringLiteral("D"), QDateTime(QDate(2026, 3, 1), QTime(0, 0))},
                   {QStringLiteral("T"), QDateTime(QDate(2026, 3, 1), QTime(9, 5))}});
    for (const char *r : {"ADD_VISITORS", "ALLOW_DISALLOW"})
        setRight("JAILVISIT", r, "FA");
    // Has to be set before the view is opened by the next call, because the fit of the columns is
    // judged on the workstation's screen.
    atWorkstation = true;
    onVisitorsTab([&](TfrmTvxInmRecView *, TfraTvxInmRecView *f) {
        ASSERT_TRUE(f->btnAddVisitor->isEnabled());
        ui::ModalDriver driver;
        driver.then("frmMNILookup", [](ui::ModalWindow &m) {
            m.setText(QStringLiteral("edtLastName"), QStringLiteral("MCDANIEL"));
            m.click(QStringLiteral("btnSearch"));
            m.click(QStringLiteral("btnSelect"));
        });
        pickRelationship(driver, 0);
        ui::ScriptedResponder boxes;
        // The answer 1 is the allow button. An allowed visitor has no end to set, so no second
        // question is scripted.
        boxes.expect(kAllowText.arg(QStringLiteral("MCDANIEL LUIS "), QStringLiteral("ADAMS ANN")), 1);
        QTest::mouseClick(f->btnAddVisitor, Qt::LeftButton);
        driver.verify();
        boxes.verify();

        QTableView *grid = f->fraVisitors->wwDBGrid1;
        const ui::DataSetModel *m = f->fraVisitors->Model();
        ASSERT_EQ(m->rowCount(), 2);
        // Columns are found by field name and not by position, so the test does not depend on
        // their order in the grid.
        const int time = m->columnOf(QStringLiteral("TIME")), mni = m->columnOf(QStringLiteral("VKORVID"));
        ASSERT_GE(time, 0);
        QStringList shown;
        for (int r = 0; r < m->rowCount(); ++r)
            shown << m->index(r, mni).data().toString() + QLatin1Char(' ') +
                         m->index(r, time).data().toString();
        // Stored with two different days, both times still read as plain hours, minutes and
        // seconds. The row seeded earlier comes first.
        EXPECT_EQ(shown, (QStringList{"HCSO26MNI000811 09:05:00", "HCSO26MNI001711 14:25:36"}));
        EXPECT_EQ(tvxtest::fitFaults(grid), QStringList());
        EXPECT_EQ(tvxtest::cutColumns(grid), QStringList());
    });
    const QList<QVariantList> r =
        jail->rows(QStringLiteral("SELECT DATE, TIME FROM TVXVISIT WHERE VKORVID = 'HCSO26MNI001711'"));
    ASSERT_EQ(r.size(), 1);
    // The moment is split over two columns: DATE holds the day at midnight, and TIME holds
    // 14:25:36 on 30 December 1899, the zero day of OLE dates, so its day carries no meaning.
    EXPECT_EQ(r[0][0].toDateTime(), QDateTime(now.date(), QTime(0, 0)));
    EXPECT_EQ(r[0][1].toDateTime(), QDateTime(QDate(1899, 12, 30), now.time()));
}

// Enter in the allow or disallow question disallows: a visitor is let in only by a deliberate
// choice.
TEST_P(VisitorsTest, EnterInTheAllowQuestionDisallows) {
    ASSERT_NO_FATAL_FAILURE(start());
    person("PE", "ENTERED");
    ui::ModalDriver driver;
    pickRelationship(driver, 0);
    // Noted inside the step and compared after it, because the dialog and its buttons no longer
    // exist by then.
    QString focused;
    driver.then("ButtonDialog", [&](ui::ModalWindow &w) {
        EXPECT_EQ(w.title(), "Tarvex Visitors List");
        // focusWidget() may be null. The name then stays empty and the comparison below fails in
        // the normal way, not by a crash.
        focused = w.widget()->focusWidget() ? w.widget()->focusWidget()->objectName() : QString();
        w.key(Qt::Key_Return);
    });
    ui::ScriptedResponder boxes;
    // This box follows only from a disallow, so its arrival already shows which button Enter has
    // pressed.
    boxes.expect(ui::BoxIcon::Information, kExpiryQuestion, ui::No);
    // While this object lives the allow question opens as a real window that the driver can send a
    // key to. In the other tests a scripted number answers it.
    ui::RealButtonDialogs buttons;
    EXPECT_EQ(addDirectly("PE"), TVisitorAddOutcome::Added);
    driver.verify();
    boxes.verify();
    EXPECT_EQ(focused, "Button2") << "\" Disallow Visitor \"";
    // Added does not mean allowed: the row exists, with STATUS 0 and ALLOWED off.
    const QList<QVariantList> r = jail->rows(
        QStringLiteral("SELECT STATUS, ALLOWED FROM TVXVISIT WHERE INM_BOOKNO = 'B1' AND VKORVID = 'PE'"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0][0].toInt(), 0);
    EXPECT_FALSE(r[0][1].toBool());
}

// Allowed by a user with the right; without it disallowed with the notice; a banned person gets
// status 2 and the ban's flags, without the question; cancelling the relationship adds nothing.
TEST_P(VisitorsTest, AllowedDisallowedOrBannedWhenAdded) {
    ASSERT_NO_FATAL_FAILURE(start());
    person("PA", "ALLOWME");
    person("PD", "NORIGHT");
    person("PB", "BANNED");
    person("PC", "CANCELLED");
    // Ten days ahead at midnight. The same value is expected in the new row, so it has to come
    // from the ban that still holds.
    const QDateTime ahead(QDate::currentDate().addDays(10), QTime(0, 0));
    // Two bans under two other bookings, the one that ended long ago first. Code that looked at
    // the first row alone would find no ban in force or copy the wrong end.
    visitor("OLD", "B2", "PB", 2, false, false, QDateTime(QDate::currentDate().addDays(-400), QTime(0, 0)));
    visitor("NEW", "H1", "PB", 2, false, false, ahead);
    {
        ui::ModalDriver driver;
        pickRelationship(driver, 0);
        ui::ScriptedResponder boxes;
        // The scope around each case gives it a driver and boxes of its own, so nothing scripted
        // for one person can be used up by the next.
        boxes.expect(kAllowText.arg(QStringLiteral("ALLOWME PAT "), QStringLiteral("ADAMS ANN")), 1);
        addDirectly("PA");
        driver.verify();
        boxes.verify();
    }
    {
        ui::ModalDriver driver;
        pickRelationship(driver, 0);
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Information,
                     QStringLiteral("You do not have access to allow or disallow visitors, therefore this visitor will "
                                    "be marked as Disallowed. If this visitor should be allowed to visit, please "
                                    "contact your supervisor."));
        // The last argument takes away the right to allow. The notice then stands in for the
        // question, and the visitor is added as disallowed.
        addDirectly("PD", false, false);
        driver.verify();
        boxes.verify();
    }
    {
        ui::ModalDriver driver;
        // The ban warns and does not refuse. Once the officer continues, the relationship is asked
        // as for anyone else.
        driver.then("frmAddVisitor", [](ui::ModalWindow &w) {
            EXPECT_TRUE(w.has(QStringLiteral("pnlBanned")));
            w.click(QStringLiteral("btnContinueAdding"));
        });
        pickRelationship(driver, 0);
        ui::ScriptedResponder boxes; // no allow question for a banned person
        addDirectly("PB");
        driver.verify();
        boxes.verify();
    }
    {
        ui::ModalDriver driver;
        // Leaving the relationship window ends the add before the allow question, so no box may
        // appear.
        driver.then("lkpdlgRelationship", [](ui::ModalWindow &w) { w.reject(); });
        ui::ScriptedResponder boxes;
        addDirectly("PC");
        driver.verify();
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
    // value(0) gives an empty row when nothing was found, and value() on that gives an invalid
    // variant, so a missing row does not index out of range.
    const auto row = [this](const char *p) {
        const QList<QVariantList> r = jail->rows(
            QStringLiteral("SELECT STATUS, ALLOWED, PERMANENTBAN, EXPIRED, RELATIONSHIP FROM TVXVISIT WHERE "
                           "INM_BOOKNO = 'B1' AND VKORVID = :P"),
            {{QStringLiteral("P"), QLatin1String(p)}});
        return r.value(0);
    };
    // Allowed means both STATUS 1 and ALLOWED on; the two columns have to agree.
    EXPECT_EQ(row("PA").value(0).toInt(), 1);
    EXPECT_TRUE(row("PA").value(1).toBool());
    EXPECT_EQ(row("PA").value(4).toString(), "FRIEND");
    EXPECT_EQ(row("PD").value(0).toInt(), 0);
    EXPECT_FALSE(row("PD").value(1).toBool());
    // Banned is STATUS 2 with ALLOWED off. PERMANENTBAN stays off because the ban in force has an
    // end.
    EXPECT_EQ(row("PB").value(0).toInt(), 2);
    EXPECT_FALSE(row("PB").value(1).toBool());
    EXPECT_FALSE(row("PB").value(2).toBool());
    EXPECT_EQ(row("PB").value(3).toDateTime(), ahead) << "the ban that still holds, not the first row";
    EXPECT_EQ(visitorRows("PC"), 0);
}

// The relationship pick reads whole: its title beside the program's name, and of a longer list
// five rows, none cut, the rest a scroll away.
TEST_P(VisitorsTest, TheRelationshipPickShowsItsWholeTitleAndWholeRows) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Six more beside FRIEND and SPOUSE make eight, more than the five rows the window is meant to
    // show.
    for (const char *r : {"ATTORNEY", "BROTHER", "CLERGY", "MOTHER", "SISTER", "UNCLE"})
        jail->execute(QStringLiteral("INSERT INTO CfgRelationship (Relationship, UNIQUEKEY) VALUES (:R, :K)"),
                      {{QStringLiteral("R"), QLatin1String(r)}, {QStringLiteral("K"), NewUniqueKey()}});
    person("PC", "CANCELLED");
    // The display name belongs to the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const QString program = QGuiApplication::applicationDisplayName();
    // Qt adds this name to window titles on some platforms, so the title bar needs more room than
    // the window's own title suggests.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tarvex Module"));
    ui::ModalDriver driver;
    driver.then("lkpdlgRelationship", [](ui::ModalWindow &w) {
        EXPECT_GE(w.widget()->width(), tvxtest::titleBarNeeds(w.widget())) << "the title shows whole";
        auto *grid = w.find<QTableView>(QStringLiteral("grdLookup"));
        ASSERT_EQ(grid->model()->rowCount(), 8);
        // Exact equality is meant: a little more height would show part of a sixth row, a little
        // less would cut the fifth.
        EXPECT_EQ(grid->viewport()->height(), 5 * grid->rowHeight(0)) << "five rows, each whole";
        w.reject();
    });
    addDirectly("PC");
    driver.verify();
    // Reached even if an ASSERT in the window's step fails, since that returns from the step
    // alone.
    QGuiApplication::setApplicationDisplayName(program);
}

// The ban test: every ban row of the person counts while it holds; a permanent one always,
// one that ends today or earlier never.
TEST_P(VisitorsTest, TheBanTestReadsEveryBanRow) {
    ASSERT_NO_FATAL_FAILURE(start());
    const QDate today = QDate::currentDate();
    // Whole days at midnight, counted from a `today` taken once, so all cases share the same
    // boundary.
    auto day = [&](int d) { return QDateTime(today.addDays(d), QTime(0, 0)); };
    // `none` is kept apart from `days` because 0 is itself a case: an end that falls today.
    struct Row {
        bool permanent;
        int days; // 0 with `none`: no expiry
        bool none;
    };
    struct Case {
        const char *person;
        QList<Row> rows;
        bool banned;
    } cases[] = {
        {"N0", {}, false},
        {"N1", {{true, -30, false}}, true},               // permanent, whatever EXPIRED holds
        {"N2", {{false, -1, false}}, false},              // ended yesterday
        {"N3", {{false, 0, false}}, false},               // ends today
        {"N4", {{false, 1, false}}, true},                // ends tomorrow
        {"N5", {{false, 0, true}}, false},                // neither permanent nor an end
        {"N6", {{false, -5, false}, {false, 20, false}}, true}, // an old ban first, a live one later
        {"N7", {{false, -5, false}, {true, 0, true}}, true},
    };
    // Numbers the ban rows over all cases to give each a unique key, from BN1 to BN9.
    int n = 0;
    for (const Case &c : cases)
        for (const Row &r : c.rows) {
            ++n;
            // A named variable, because visitor() takes a bare pointer and the bytes must outlive
            // the call.
            const QByteArray key = "BN" + QByteArray::number(n);
            // Odd rows go to booking B2 and even ones to H1. The two rows of N6, numbers 6 and 7,
            // thus lie under different bookings and still have to be read together.
            visitor(key.constData(), n % 2 ? "B2" : "H1", c.person, 2, false, r.permanent,
                    r.none ? QDateTime() : day(r.days));
        }
    // A status other than 2 is no ban.
    visitor("NB9", "B2", "N0", 1, true, true, day(9));
    // A second pass after every row is stored, so each person is judged with the others' bans in
    // the table and must not pick up any of them.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.person);
        ui::ScriptedResponder boxes;
        // The rule is checked twice: here through the database by the person's number, and below
        // on the same rows handed to EvaluateBans(). Both have to give the same answer.
        EXPECT_EQ(TdtmTarvex::VisitorIsBanned(QLatin1String(c.person)), c.banned);
        QList<TBanRow> rows;
        for (const Row &r : c.rows)
            rows << TBanRow{r.permanent, r.none ? QDateTime() : day(r.days)};
        EXPECT_EQ(EvaluateBans(rows, today).Banned, c.banned);
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
    // A banned visitor is neither allowed nor disallowed.
    visitor("VB", "B1", "N1", 2, false, true);
    // No window is open in this part, so the module's held booking is set by hand before its
    // method is called.
    holdB1();
    ASSERT_TRUE(dtmTarvex->qryVisit->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("VB")));
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Warning,
                 QStringLiteral(" Visitor is already Banned, allow/disallow visitation is not allowed"));
    // The warning comes from the method itself and not from a disabled menu entry, so it also
    // holds for callers that do not go through the tab.
    dtmTarvex->AllowOrDisallowVisitor(0);
    boxes.verify();
    EXPECT_EQ(visitorValue("VB", "STATUS").toInt(), 2);
}

// Allow and disallow from the grid's popup: the end of a restriction, the override question,
// cancelling the expiry window, and the rules that enable the two entries.
TEST_P(VisitorsTest, AllowAndDisallowWithTheEndOfARestriction) {
    setRight("JAILVISIT", "ALLOW_DISALLOW", "FA");
    visitor("V1", "B1", "P1", 1, true);
    const QDate today = QDate::currentDate();
    onVisitorsTab([&](TfrmTvxInmRecView *rv, TfraTvxInmRecView *f) {
        // For a visitor with STATUS 1 just the opposite action is offered. The pair swaps after
        // each change below.
        EXPECT_FALSE(f->actAllowVisitor->isEnabled());
        ASSERT_TRUE(f->actDisallowVisitor->isEnabled());
        {
            // Disallowed until a day ahead, with a comment.
            ui::ModalDriver driver;
            // Unlike the window in the add, which proposes today, this one opens with no date.
            driver.then("frmJVDisallowedExpiration", [&](ui::ModalWindow &d) {
                EXPECT_TRUE(d.find<ui::DateTimeEdit>(QStringLiteral("dtpExpirationDate"))->isNull());
                d.setDate(QStringLiteral("dtpExpirationDate"), today.addDays(1));
                d.setTime(QStringLiteral("dtpExpirationTime"), QTime(9, 0));
                d.setText(QStringLiteral("reComment"), QStringLiteral("CONTRABAND"));
                d.click(QStringLiteral("btnOk"));
            });
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Information, kExpiryQuestion, ui::Yes);
            f->actDisallowVisitor->trigger();
            driver.verify();
            boxes.verify();
        }
        EXPECT_EQ(visitorValue("V1", "STATUS").toInt(), 0);
        EXPECT_EQ(visitorValue("V1", "DisAllowedExpirationDate").toDateTime(), QDateTime(today.addDays(1), QTime(9, 0)));
        // UpdateActions() is not called here, so the disallow itself must have left both entries
        // up to date.
        EXPECT_TRUE(f->actAllowVisitor->isEnabled());
        EXPECT_FALSE(f->actDisallowVisitor->isEnabled());
        // Built from what was just stored: the end's date without its time, the user who
        // disallowed and his comment. The line breaks are CR LF, as in the message.
        const QString override = QStringLiteral("This Inmate has been placed on visitation restrictions until ") +
                                 today.addDays(1).toString(QStringLiteral("MM/dd/yyyy")) +
                                 QStringLiteral("\r\nBy: ") + kUser +
                                 QStringLiteral("\r\nComments: CONTRABAND\r\n\r\n Do you wish to override? ");
        {
            // Before its end, allowing asks; No leaves it disallowed.
            ui::ScriptedResponder boxes;
            // The end lies a day ahead, so allowing has to ask first. A No changes nothing, and
            // the next block can put the same question again.
            boxes.expect(ui::BoxIcon::Information, override, ui::No);
            f->actAllowVisitor->trigger();
            boxes.verify();
            EXPECT_EQ(visitorValue("V1", "STATUS").toInt(), 0);
        }
        {
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Information, override, ui::Yes);
            f->actAllowVisitor->trigger();
            boxes.verify();
            // Overriding also clears the end and the officer. Were the end left in place, the next
            // allow would ask about a restriction that no longer exists.
            EXPECT_EQ(visitorValue("V1", "STATUS").toInt(), 1);
            EXPECT_TRUE(visitorValue("V1", "ALLOWED").toBool());
            EXPECT_TRUE(visitorValue("V1", "DisAllowedExpirationDate").isNull());
            // Trimmed because the column may come back padded with blanks.
            EXPECT_EQ(visitorValue("V1", "DisAllowedBy").toString().trimmed(), "");
        }
        {
            // Cancelling the expiry window leaves the visitor allowed.
            ui::ModalDriver driver;
            // The question has already been answered with Yes, yet the visitor is still allowed.
            // The status may be written only once the window is confirmed.
            driver.then("frmJVDisallowedExpiration", [](ui::ModalWindow &d) { d.click(QStringLiteral("btnCancel")); });
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Information, kExpiryQuestion, ui::Yes);
            f->actDisallowVisitor->trigger();
            driver.verify();
            boxes.verify();
            EXPECT_EQ(visitorValue("V1", "STATUS").toInt(), 1);
        }
        {
            // No to the question: disallowed without end, an earlier end, comment and officer cleared.
            jail->execute(QStringLiteral("UPDATE TVXVISIT SET DisAllowedExpirationDate = :D, DisAllowedComment = "
                                         "'OLD', DisAllowedBy = 'SOMEONE' WHERE UNIQUEKEY = 'V1'"),
                          {{QStringLiteral("D"), QDateTime(today.addDays(-3), QTime(8, 0))}});
            // The old end was written past the list, so it is read again and the disallow starts
            // from these values.
            ReopenKeepPosition(dtmTarvex->qryVisit);
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Information, kExpiryQuestion, ui::No);
            f->actDisallowVisitor->trigger();
            boxes.verify();
            // The earlier end, comment and officer would describe a different restriction, so a
            // disallow without an end has to empty them and not keep them.
            EXPECT_EQ(visitorValue("V1", "STATUS").toInt(), 0);
            EXPECT_TRUE(visitorValue("V1", "DisAllowedExpirationDate").isNull());
            EXPECT_EQ(visitorValue("V1", "DisAllowedComment").toString(), "");
            EXPECT_EQ(visitorValue("V1", "DisAllowedBy").toString(), "");
        }
        {
            // With no end, allowing asks nothing.
            ui::ScriptedResponder boxes;
            // The block before left no end date, so there is nothing to override and the empty
            // script must stay unused.
            f->actAllowVisitor->trigger();
            EXPECT_TRUE(boxes.shown().isEmpty());
            EXPECT_EQ(visitorValue("V1", "STATUS").toInt(), 1);
        }
        // A visitor visiting now is neither allowed nor disallowed nor deleted.
        jail->execute(QStringLiteral("UPDATE TVXVISIT SET ACTIVE = 1 WHERE UNIQUEKEY = 'V1'"));
        // ACTIVE was set by direct SQL. The list has to be read again and the actions updated
        // before their state means anything.
        ReopenKeepPosition(dtmTarvex->qryVisit);
        rv->UpdateActions();
        EXPECT_FALSE(f->actAllowVisitor->isEnabled());
        EXPECT_FALSE(f->actDisallowVisitor->isEnabled());
        EXPECT_FALSE(f->btnDeleteVisitor->isEnabled());
    });
}

// The add is offered only with both rights at full access and visits allowed for the booking.
TEST_P(VisitorsTest, AddIsOfferedOnlyWithTheRightsAndVisitsAllowed) {
    // The first case has everything and is offered; each of the other two takes away one
    // condition. "LA" is a lesser level than the "FA" the add asks for.
    struct Case {
        const char *addRight;
        bool allowVisit;
        bool enabled;
    } cases[] = {{"FA", true, true}, {"LA", true, false}, {"FA", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.addRight) + (c.allowVisit ? " visits allowed" : " no visits"));
        // The right and the flag are written before the application starts in this pass, so the
        // view opens with the new values.
        setRight("JAILVISIT", "ADD_VISITORS", c.addRight);
        jail->execute(QStringLiteral("UPDATE TARVEX SET ALLOWVISIT = :A WHERE BOOKNO = 'B1'"),
                      {{QStringLiteral("A"), c.allowVisit}});
        onVisitorsTab([&](TfrmTvxInmRecView *, TfraTvxInmRecView *f) {
            EXPECT_EQ(f->btnAddVisitor->isEnabled(), c.enabled);
        });
        // Takes the running application down, since onVisitorsTab() starts one on each pass.
        startup->FreeAll();
        startup.reset();
    }
}

// Deleting: refused for a visitor with visits in the log; otherwise the log row and the delete
// go together: a failure of either leaves both undone.
TEST_P(VisitorsTest, DeleteWritesItsLogRowInTheSameTransaction) {
    setRight("JAILVISIT", "DELETE_VISITORS", "FA");
    visitor("V1", "B1", "P1", 1, true);
    // V1 has no visits in the log and V2 gets one below, so V2 is the visitor who cannot be
    // deleted and V1 the one who can.
    visitor("V2", "B1", "P2", 1, true);
    jail->execute(QStringLiteral("INSERT INTO TVXVSTLOG (BOOKNO, VKORVID, UNIQUEKEY) VALUES ('B1', 'P2', 'L1')"));
    const QString removed = QStringLiteral("Delete Visitor Record");
    onVisitorsTab([&](TfrmTvxInmRecView *rv, TfraTvxInmRecView *f) {
        db::DataSet *v = dtmTarvex->qryVisit;
        // Two moves make sure that the current row changes, whichever row the list opened on. The
        // visit log has to follow to V2, whose single visit is counted below.
        ASSERT_TRUE(v->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("V1")));
        ASSERT_TRUE(v->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("V2")));
        // Moving in the list reads the booking's visit log.
        ASSERT_TRUE(dtmTarvex->qryVstLog->isActive());
        EXPECT_EQ(dtmTarvex->qryVstLog->recordCount(), 1);
        rv->UpdateActions();
        ASSERT_TRUE(f->btnDeleteVisitor->isEnabled());
        {
            // No "Are You Sure?" is scripted: past visits refuse the delete before it is
            // confirmed.
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Information,
                         QStringLiteral("This visitor has visited in the past and can't be deleted due to historical "
                                        "logs."));
            f->btnDeleteVisitor->click();
            boxes.verify();
        }
        ASSERT_TRUE(v->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("V1")));
        {
            // The delete fails: no log row stays.
            tvxtest::InjectedFailure failure(*jail, QStringLiteral("TVXVISIT"), QStringLiteral("DELETE"));
            // The officer confirms first, then the error arrives with the name of the procedure
            // appended. The injected text is checked separately, as it stands earlier in the same
            // message.
            ui::ScriptedResponder boxes;
            boxes.expect(QStringLiteral("Are You Sure?"), ui::Yes)
                .expectContaining(QStringLiteral(" / Procedure : TdtmTarvex.DeleteVisitorRec"));
            f->btnDeleteVisitor->click();
            boxes.verify();
            EXPECT_TRUE(boxes.last().box.text.contains(QLatin1String("injected failure")));
        }
        // Three places must agree after the failure: the visitor's row is there, no log row claims
        // a delete, and the list still holds both visitors.
        EXPECT_EQ(visitorRows("P1"), 1);
        EXPECT_EQ(auditRows(removed), 0);
        EXPECT_EQ(v->recordCount(), 2) << "the list shows the visitor still there";
        // Later steps act on the current row, so V1 is looked up anew after each attempt and not
        // taken to be still selected.
        ASSERT_TRUE(v->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("V1")));
        {
            // The log row fails: the visitor stays.
            tvxtest::InjectedFailure failure(*jail, QStringLiteral("JailTransLog"), QStringLiteral("INSERT"));
            // The mirror case: the table of visitors can be written but the log cannot. The
            // wording of the error does not matter here, so any box will do.
            ui::ScriptedResponder boxes;
            boxes.expect(QStringLiteral("Are You Sure?"), ui::Yes).expectAny();
            f->btnDeleteVisitor->click();
            boxes.verify();
        }
        // With no log row the delete must be undone too, or a visitor would vanish without a trace
        // in the audit.
        EXPECT_EQ(visitorRows("P1"), 1);
        EXPECT_EQ(auditRows(removed), 0);
        ASSERT_TRUE(v->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("V1")));
        {
            ui::ScriptedResponder boxes;
            boxes.expect(QStringLiteral("Are You Sure?"), ui::No);
            f->btnDeleteVisitor->click();
            boxes.verify();
            EXPECT_EQ(visitorRows("P1"), 1);
        }
        ASSERT_TRUE(v->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("V1")));
        {
            // With both failures gone the same click succeeds, which shows that the earlier
            // attempts left no transaction open or row locked.
            ui::ScriptedResponder boxes;
            boxes.expect(QStringLiteral("Are You Sure?"), ui::Yes);
            f->btnDeleteVisitor->click();
            boxes.verify();
        }
        EXPECT_EQ(visitorRows("P1"), 0);
        EXPECT_EQ(v->recordCount(), 1);
    });
    // Exactly one row after four attempts on V1. KEY2 is MB1, the number of the inmate being
    // viewed, although the visitor's own row says MX.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = :N AND KEY1 = 'B1' AND "
                                          "KEY2 = 'MB1' AND KEY3 = 'P1' AND EVENT_TABLE = 'TVXVISIT' AND EVENT = :E"),
                           {{QStringLiteral("N"), removed}, {QStringLiteral("E"), int(etDelete)}})
                  .toInt(),
              1);
    // A visitor visiting now is not deleted.
    jail->execute(QStringLiteral("UPDATE TVXVISIT SET ACTIVE = 1 WHERE UNIQUEKEY = 'V2'"));
    // The window is closed by now. Holding B1 by hand lets the method be called while the button
    // would be disabled.
    holdB1();
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Question, QStringLiteral("Visitor is visiting at this moment. Can't be deleted."));
    // The result is false and no confirmation is asked. The check in the method backs up the
    // disabled button seen in the allow and disallow test.
    EXPECT_FALSE(dtmTarvex->DeleteVisitorRec());
    boxes.verify();
    EXPECT_EQ(visitorRows("P2"), 1);
}

// Viewing a visitor shows the person in the name index and copies the person's current data.
TEST_P(VisitorsTest, ViewRefreshesTheVisitorFromTheNameIndex) {
    person("P1", "CHANGED", "CARL");
    // Only the upper Henry part is set, so the copied value shows how a missing lower part is
    // written.
    mni->execute(QStringLiteral("UPDATE MNI SET DOB = :D, HENRY_TOP = 'T' WHERE KORVID = 'P1'"),
                 {{QStringLiteral("D"), QDateTime(QDate(2000, 1, 1), QTime(0, 0))}});
    // The stored name is the helper's LISTED LOU. CHANGED CARL in the row afterwards can come only
    // from the name index.
    visitor("V1", "B1", "P1", 1, true);
    onVisitorsTab([&](TfrmTvxInmRecView *, TfraTvxInmRecView *f) {
        ASSERT_TRUE(f->btnViewVisitor->isEnabled());
        ui::ModalDriver driver;
        driver.then("frmMNILookup", [](ui::ModalWindow &m) {
            EXPECT_TRUE(m.text(QStringLiteral("lblCaller")).contains(QLatin1String("Jail Visitor Record")));
            // The lookup is left with Cancel and the row is refreshed all the same: viewing does
            // not depend on a selection.
            m.click(QStringLiteral("btnCancel"));
        });
        ui::ScriptedResponder boxes;
        f->btnViewVisitor->click();
        driver.verify();
        EXPECT_TRUE(boxes.shown().isEmpty());
    });
    EXPECT_EQ(visitorValue("V1", "LNAME").toString(), "CHANGED");
    EXPECT_EQ(visitorValue("V1", "FNAME").toString(), "CARL");
    // The slash is written even when the lower part is empty, hence "T/".
    EXPECT_EQ(visitorValue("V1", "HENRY").toString(), "T/");
    // Born on 1 January, so the difference of the years is the right age on every day of the year.
    EXPECT_EQ(visitorValue("V1", "AGE").toInt(), QDate::currentDate().year() - 2000);
    EXPECT_EQ(visitorValue("V1", "PHYSICALADDRESS").toString(), "") << "no current address";
    EXPECT_EQ(auditRows(QStringLiteral("View Visitor Record"), etView), 1);
}

// A visitor who is a juvenile by the name index's date of birth reaches a user whose juvenile-view
// level is "XX" only as "[JUVENILE]" in every cell and every value the tab is given; he is not
// looked up in the name index and the Visitor List leaves him out. What is done with him by his row
// (the delete's check of his visits) still reads his own number. Another level shows him.
TEST_P(VisitorsTest, AJuvenileVisitorReachesAUserWithoutTheJuvenileRightOnlyMasked) {
    setRight("JAILVISIT", "DELETE_VISITORS", "FA");
    person("P1", "ELDER", "EVE");
    // Exactly fifteen today, so he is a juvenile whenever the test is run.
    tvxtest::insertPerson(*mni, {"PJ", "KIDD", "KIM", "", QDate::currentDate().addYears(-15), "555-55-5555"});
    visitor("V1", "B1", "P1", 1, true);
    visitor("V2", "B1", "PJ", 1, true);
    jail->execute(
        QStringLiteral("UPDATE TVXVISIT SET LNAME = 'ELDER', FNAME = 'EVE' WHERE UNIQUEKEY = 'V1'"));
    jail->execute(QStringLiteral("UPDATE TVXVISIT SET LNAME = 'KIDD', FNAME = 'KIM', SSN = '555-55-5555', "
                                 "RELATIONSHIP = 'DAUGHTER', STREET = 'ELM ST' WHERE UNIQUEKEY = 'V2'"));
    // One past visit under his real number. The delete can be refused for it only if the check
    // reads that number and not the mask.
    jail->execute(
        QStringLiteral("INSERT INTO TVXVSTLOG (BOOKNO, VKORVID, UNIQUEKEY) VALUES ('B1', 'PJ', 'L1')"));
    // Every text that could give him away: number, name, social security number, relationship and
    // street.
    const QStringList secrets{"PJ", "KIDD", "KIM", "555-55-5555", "DAUGHTER", "ELM ST"};
    std::vector<report::Document> printed;
    // The handler catches the printed list in place of a preview window. It is set for the whole
    // process and refers to `printed`, so it has to be put back before this test ends.
    const report::PreviewHandler previous = report::setPreviewHandler(
        [&printed](const report::Document &d, const report::PreviewOptions &) { printed.push_back(d); });
    // "XX" has to run first. The other level's lookup refreshes his row from the name index, after
    // which the street seeded above would no longer be there to hide.
    for (const char *level : {"XX", "LA"}) {
        SCOPED_TRACE(level);
        const bool masked = QLatin1String(level) == QLatin1String("XX");
        setRight("ALL_APPS", "VIEWJUV", level);
        // Emptied for each level, so the count of one document below belongs to this pass.
        printed.clear();
        onVisitorsTab([&](TfrmTvxInmRecView *rv, TfraTvxInmRecView *f) {
            db::DataSet *v = dtmTarvex->qryVisit;
            const ui::DataSetModel *m = f->fraVisitors->Model();
            QTableView *grid = f->fraVisitors->wwDBGrid1;
            ASSERT_EQ(m->rowCount(), 2);
            for (int r = 0; r < m->rowCount(); ++r) {
                const QString key =
                    v->valueAt(r, v->fieldByName(QStringLiteral("UNIQUEKEY"))->index()).toString();
                // The row is recognised by its UNIQUEKEY, which stays readable so that code can
                // still find the record behind a masked row.
                const bool hidden = masked && key == QLatin1String("V2");
                QStringList values;
                // Goes through every field of the dataset and not only the columns of the grid,
                // since a hidden field could still reach other parts of the tab.
                for (int c = 0; c < v->fieldCount(); ++c)
                    values << v->valueAt(r, c).toString();
                if (hidden) {
                    for (const QString &secret : secrets)
                        EXPECT_FALSE(values.join('|').contains(secret)) << secret.toStdString();
                }
                for (int c = 0; c < m->columnCount(); ++c) {
                    // A hidden row shows the mask in all its cells, empty ones included, so a
                    // blank cell does not give anything away either. The other rows must not show
                    // it at all.
                    const QString cell = m->index(r, c).data().toString();
                    if (hidden)
                        EXPECT_EQ(cell, "[JUVENILE]") << "column " << c;
                    else
                        EXPECT_NE(cell, "[JUVENILE]") << key.toStdString() << " column " << c;
                }
                // A real click moves the dataset's current row. The key is checked next, so the
                // button's state below is known to be about this visitor.
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(m->index(r, 1)).center());
                ASSERT_EQ(CurrentRowText(v, "UNIQUEKEY"), key);
                rv->UpdateActions();
                EXPECT_EQ(f->btnViewVisitor->isEnabled(), !hidden) << key.toStdString();
            }
            ASSERT_TRUE(v->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("V2")));
            rv->UpdateActions();
            if (masked) {
                // A double click on him does nothing; the look-up itself refuses him.
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                                   grid->visualRect(m->index(v->recNo(), 1)).center());
                // Created after the double click, which is expected to raise nothing, so this box
                // can only answer the direct call below.
                ui::ScriptedResponder boxes;
                boxes.expect(
                    ui::BoxIcon::Information,
                    QStringLiteral("Only users with appropriate security rights can view juvenile records."));
                // Called past the disabled button, to show that the refusal lies in the lookup
                // itself and not in the button alone.
                ViewDetails(tabVisitors, false);
                boxes.verify();
            } else {
                ui::ModalDriver lookup;
                lookup.then("frmMNILookup", [](ui::ModalWindow &l) { l.click(QStringLiteral("btnCancel")); });
                f->btnViewVisitor->click();
                lookup.verify();
            }
            // His visits are found by his own number: he stays.
            ui::ScriptedResponder boxes;
            // The same refusal is expected at both levels, which shows that masking does not cut
            // the link between him and his visits.
            boxes.expect(
                ui::BoxIcon::Information,
                QStringLiteral("This visitor has visited in the past and can't be deleted due to historical "
                               "logs."));
            f->btnDeleteVisitor->click();
            boxes.verify();
            // Prints the Visitor List into `printed` through the handler set above.
            rv->findChild<QAction *>(QStringLiteral("VisitorsList1"))->trigger();
        });
        EXPECT_EQ(visitorRows("PJ"), 1);
        // The audit keeps his real number in KEY3 even when he was masked. A refused look is noted
        // as refused, so the two levels leave one row each under different notes.
        EXPECT_EQ(
            jail->scalar(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = :N AND KEY3 = 'PJ'"),
                         {{QStringLiteral("N"), masked ? QStringLiteral("View Visitor Record (refused)")
                                                       : QStringLiteral("View Visitor Record")}})
                .toInt(),
            1);
        ASSERT_EQ(printed.size(), 1u);
        const QString listing = report::textListing(printed[0]);
        // The adult is printed at both levels, so the missing juvenile cannot be explained by an
        // empty list.
        EXPECT_TRUE(listing.contains(QStringLiteral("ELDER")));
        // (The look-up of the other level has refreshed his row from the name index, which knows no address.)
        for (const QString &secret :
             {QStringLiteral("KIDD"), QStringLiteral("DAUGHTER"), QStringLiteral("PJ")})
            EXPECT_EQ(listing.contains(secret), !masked) << secret.toStdString();
        // The next level needs a fresh start of the application, which onVisitorsTab() makes.
        startup->FreeAll();
        startup.reset();
    }
    // The handler above refers to a local variable, so the earlier one is restored before that
    // variable goes.
    report::setPreviewHandler(previous);
}

// "Can Visit?" and "Victim?" are yes/no columns like "Visiting?" beside them, drawn as boxes.
TEST_P(VisitorsTest, TheGridsYesNoColumnsAreYesNoFields) {
    visitor("V1", "B1", "P1", 1, true);  // may visit, a victim of the inmate
    visitor("V2", "B1", "P2", 0, false); // disallowed
    visitor("V3", "B1", "P3", 2, true);  // banned
    // The inmate is given as MX, the number the visitor helper writes into INM_KORVID, so V1
    // matches as his victim.
    jail->execute(
        QStringLiteral("INSERT INTO TVXVICTIM (BOOKNO, KORVID, VICKORVID, CASENO, UNIQUEKEY) VALUES "
                       "('B1', 'MX', 'P1', 'CASE0001', 'VIC1')"));
    onVisitorsTab([&](TfrmTvxInmRecView *, TfraTvxInmRecView *f) {
        const ui::DataSetModel *m = f->fraVisitors->Model();
        db::DataSet *v = dtmTarvex->qryVisit;
        const struct {
            const char *key;
            // The banned V3 was stored with ALLOWED on and still may not visit, so the column has
            // to weigh the status and not just copy the flag.
            bool canVisit, victim;
        } rows[] = {{"V1", true, true}, {"V2", false, false}, {"V3", false, false}};
        for (const char *field : {"CanVisit", "ACTIVE", "ISVICTIM"}) {
            const int column = m->columnOf(QLatin1String(field));
            ASSERT_GE(column, 0) << field;
            // The field's type is what is tested here: text such as "Yes" could carry the same
            // meaning but would not be a yes/no field.
            EXPECT_EQ(m->fieldAt(column)->type(), db::FieldType::Boolean) << field;
        }
        for (const auto &r : rows) {
            ASSERT_TRUE(v->locate(QStringLiteral("UNIQUEKEY"), QLatin1String(r.key)));
            // recNo() serves as the model's row number, so the located record and the grid row are
            // the same one.
            const int row = v->recNo();
            // The edit role gives the value behind the cell, so the check does not depend on how
            // the box is drawn.
            EXPECT_EQ(m->index(row, m->columnOf(QStringLiteral("CanVisit"))).data(Qt::EditRole).toBool(),
                      r.canVisit)
                << r.key;
            EXPECT_EQ(m->index(row, m->columnOf(QStringLiteral("ISVICTIM"))).data(Qt::EditRole).toBool(),
                      r.victim)
                << r.key;
        }
    });
}

// A visitor's next scheduled visit reads on the Visitors tab in the site's formats.
TEST_P(VisitorsTest, TheNextScheduledVisitReadsInTheSitesFormat) {
    visitor("V1", "B1", "P1", 1, true);
    // The expected visit, three days ahead. S0 is a day earlier but carries a log key, and S2 is
    // two days later, so neither a plain minimum nor the last row gives the right answer.
    const QDateTime at(QDate::currentDate().addDays(3), QTime(14, 0));
    // The next one not yet logged: a later one and one already logged are passed over.
    for (const auto &[key, when, log] :
         {std::tuple{"S1", at, ""}, {"S2", at.addDays(2), ""}, {"S0", at.addDays(-1), "L1"}})
        jail->execute(QStringLiteral("INSERT INTO TvxVisitScheduled (UniqueKey, TvxVisitFKey, TvxVSTLogFKey, "
                                     "ScheduledDateTime, ConfirmedNoShow) VALUES (:K, 'V1', :L, :D, 0)"),
                      {{QStringLiteral("K"), QLatin1String(key)},
                       {QStringLiteral("L"),
                        *log ? QVariant(QLatin1String(log)) : QVariant(QMetaType::fromType<QString>())},
                       {QStringLiteral("D"), when}});
    onVisitorsTab([&](TfrmTvxInmRecView *, TfraTvxInmRecView *f) {
        const ui::DataSetModel *m = f->fraVisitors->Model();
        const int column = m->columnOf(QStringLiteral("ScheduledDateTime"));
        ASSERT_GE(column, 0);
        EXPECT_EQ(m->headerData(column, Qt::Horizontal).toString(), "Scheduled Date/Time");
        // Three scheduled visits must still give one row: the next visit is looked up for the
        // visitor and does not multiply him.
        ASSERT_EQ(m->rowCount(), 1);
        // The text is shown with seconds and in 24-hour form, so 14:00 reads as "14:00:00".
        EXPECT_EQ(m->index(0, column).data().toString(), at.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")));
    });
}

// An add that wrote no visitor is audited as declined (the look-up left) or refused (a check),
// never as an added visitor.
TEST_P(VisitorsTest, AnAddThatWroteNoVisitorIsAuditedAsSuch) {
    // Only the right to add is granted. The add is left at the lookup, before the question of
    // allowing could come up.
    setRight("JAILVISIT", "ADD_VISITORS", "FA");
    onVisitorsTab([&](TfrmTvxInmRecView *, TfraTvxInmRecView *f) {
        ASSERT_TRUE(f->btnAddVisitor->isEnabled());
        ui::ModalDriver driver;
        // Cancelling the lookup means that no person was chosen, which is the declined outcome.
        driver.then("frmMNILookup", [](ui::ModalWindow &m) { m.click(QStringLiteral("btnCancel")); });
        f->btnAddVisitor->click();
        driver.verify();
    });
    // Both counts ask for the same event type, etAdd. The note alone separates an add that was
    // given up from one that wrote a row.
    EXPECT_EQ(auditRows(QStringLiteral("Add Visitor Record (declined)"), etAdd), 1);
    EXPECT_EQ(auditRows(QStringLiteral("Add Visitor Record"), etAdd), 0);
}

// Every test of the class runs once per backend, so the SQL written in the tests has to be
// understood by each of them.
INSTANTIATE_TEST_SUITE_P(Backends, VisitorsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
