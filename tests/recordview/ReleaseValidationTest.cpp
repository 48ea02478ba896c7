// The release checks on B1's record view: the error rules and the warning rules as tables of
// cases, and the windows that list what failed.
#include "recordview/ReleaseValidation.h"
#include "LocalZone.h"
#include "RecordViewFixture.h"
#include "foundation/config/BookingIniProvider.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/UniqueKey.h"
#include "platform/ui/LookupCombo.h"
#include "recordview/fraTvxInmRecView.h"
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <functional>

using namespace rvtest;

namespace {

// A fixed day anchors the cases: ready() books on 4 March 2024 at 10:00 and releases on 7 March at
// 09:00. The release hour is earlier than the booking hour on purpose, so moving RELDATE alone
// back to this day puts the release an hour before the booking.
const QDate kBookDay(2024, 3, 4);

// Opens B1's record view and keeps its booking row in edit while a step changes fields and asks
// for validation. The helpers below are public because the case tables call them through a
// ReleaseValidationTest reference, and a derived test class may not reach protected non-static
// members that way.
class ReleaseValidationTest : public RecordViewFixture {
protected:
    // B1's record view, its booking row in edit with everything the error rules ask for.
    void onReadyBooking(const std::function<void(ui::ModalWindow &, TfrmTvxInmRecView *)> &step) {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            step(w, rv);
            // An ASSERT that fails inside the step returns from the step alone, so the cancel and
            // the closing click still run. The cancel drops whatever set() left unposted before
            // the window closes.
            if (dtmTarvex->tblTarvex->isEditing()) dtmTarvex->tblTarvex->cancel();
            w.click("btnCloseCancel");
        });
    }

public:
    // Changes the booking row in place without posting it; ValidateRelease() is handed this same
    // dataset and so sees the edited values. Edit mode is entered on demand, which lets a case
    // call set() several times in a row and lets ready() call it right after a cancel.
    static void set(const char *field, const QVariant &v) {
        db::DataSet *b = dtmTarvex->tblTarvex;
        if (!b->isEditing()) b->edit();
        b->fieldByName(QLatin1String(field))->setValue(v);
    }
    // Brings the booking row back to a state that passes the error rules. The cancel must come
    // first: it throws away the fields the previous case edited, such as HOLD or JURISDICTION,
    // which the calls below would not put back. The time fields carry 30 December 1899, the zero
    // day of Delphi date-times, so the day comes from the date field alone.
    static void ready() {
        db::DataSet *b = dtmTarvex->tblTarvex;
        if (b->isEditing()) b->cancel();
        set("BOOKDATE", QDateTime(kBookDay, QTime(0, 0)));
        set("BOOKTIME", QDateTime(QDate(1899, 12, 30), QTime(10, 0)));
        set("RELDATE", QDateTime(kBookDay.addDays(3), QTime(0, 0)));
        set("RELTIME", QDateTime(QDate(1899, 12, 30), QTime(9, 0)));
        set("RELTIMESERVED", true);
        set("RELSUPNAME", QStringLiteral("SUPER VISOR"));
        set("RELOFFNAME", QStringLiteral("OFF ICER"));
    }
    // Runs an insert that must name its unique key :K. It goes straight to the database and not
    // through the booking dataset, so the cancel in ready() does not take it back; clearDetails()
    // does, for the tables it lists.
    void row(const QString &sql) { jail->execute(sql, {{QStringLiteral("K"), NewUniqueKey()}}); }
    // Empties whole tables, not just B1's rows, so that a case finds only the details it adds
    // itself. Call it before the case's change runs, never after, or the rows under test are gone.
    void clearDetails() {
        for (const char *t : {"TVXCASE", "TVXVICTIM", "TVXVISIT", "TVXIPROP", "TvxIssuedProp"})
            jail->execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        site->open(QStringLiteral("MNI"))->execute(QStringLiteral("DELETE FROM MNI"));
    }
    // A case of B1 with its OBTS number, an officer bond of 500.25 and the given flags.
    void bondCase(int active, int cancel, int noBond) {
        // The OBTS number is filled in so that an active case raises "Cases Pending" without also
        // raising the OBTS warning. The officer bond is the case's whole bond, so one call makes
        // 500.25 the sum a bond-out has to reach.
        jail->execute(
            QStringLiteral("INSERT INTO TVXCASE (BOOKNO, KORVID, CASEINT, UNIQUEKEY, ACTIVE, CANCEL, "
                           "BONDNONE, OBTS, BONDLEO, BONDLEOAMOUNT) VALUES ('B1', 'MB1', :N, :K, :A, "
                           ":C, :B, 'OB1', 1, 500.25)"),
            {{QStringLiteral("N"), ++caseNo},
             {QStringLiteral("K"), NewUniqueKey()},
             {QStringLiteral("A"), active},
             {QStringLiteral("C"), cancel},
             {QStringLiteral("B"), noBond}});
    }
    // The row carries the person number MB1 and no booking number, so the warrant is tied to the
    // inmate rather than to booking B1. Its key is fixed, unlike the keys made in row(), so add it
    // once between two calls of clearDetails().
    void warrant() {
        site->open(QStringLiteral("MNI"))
            ->execute(
                QStringLiteral("INSERT INTO MNI (KORVID, WARACT, UNIQUEKEY) VALUES ('MB1', 1, 'KMB1')"));
    }
    // Numbers the cases that bondCase() adds, from 1 upwards. clearDetails() does not reset it, so
    // later cases get higher numbers.
    int caseNo = 0;
};

// One row of the error table. The change runs after ready(), so it states only what differs from a
// releasable booking; the errors are compared as a whole list, order included, and an empty list
// means the rules must pass.
struct ErrorCase {
    const char *what;
    std::function<void(ReleaseValidationTest &)> change;
    QStringList errors;
};

} // namespace

// Calls ValidateRelease() directly, without the windows, and runs the whole table inside one open
// record view. That makes the resets at the top of the loop essential, since rows, settings and
// edited fields would otherwise carry over from one case to the next.
TEST_P(ReleaseValidationTest, ErrorRules) {
    using T = ReleaseValidationTest;
    // Midnight on the zero day; adding 10 * 3600 seconds gives 10:00, exactly the BOOKTIME that
    // ready() sets.
    const QDateTime t0(QDate(1899, 12, 30), QTime(0, 0));
    const QList<ErrorCase> cases{
        {"all filled in", [](T &) {}, {}},
        {"no jurisdiction", [](T &) { T::set("JURISDICTION", QVariant()); }, {"Jurisdiction Not Set"}},
        {"no jurisdiction, not mandatory",
         [](T &) {
             // The setting is held by the provider and not by the booking row, so cancelling the
             // edit does not restore it. The loop sets it to true again before the next case.
             BookingIniProvider::SetJurisdicitonIsRequired(false);
             T::set("JURISDICTION", QVariant());
         },
         {}},
        {"no status", [](T &) { T::set("INMATESTATUS", QVariant()); }, {"Inmate Status Not Set"}},
        {"no status, not mandatory",
         [](T &) {
             BookingIniProvider::SetInmateStatusIsRequired(false);
             T::set("INMATESTATUS", QVariant());
         },
         {}},
        {"no reason", [](T &) { T::set("RELTIMESERVED", false); }, {"Release Reason Not Set"}},
        {"furlough is a reason",
         [](T &) {
             // The reason set by ready() has to go first, or the case would pass on time served
             // whether or not a furlough counted.
             T::set("RELTIMESERVED", false);
             T::set("RELFUR", true);
         },
         {}},
        {"do not release", [](T &) { T::set("DONOTREL", true); }, {"Do Not Release Set"}},
        {"no release date", [](T &) { T::set("RELDATE", QVariant()); }, {"Release Date Not Set"}},
        {"no release time", [](T &) { T::set("RELTIME", QVariant()); }, {"Release Time Not Set"}},
        {"earlier on the booking day",
         [](T &) { T::set("RELDATE", QDateTime(kBookDay, QTime(0, 0))); },
         {"Release Before Booking"}},
        {"same time on the booking day",
         [t0](T &) {
             // Booking and release both fall on 4 March at 10:00. An equal moment is accepted;
             // only an earlier one is an error.
             T::set("RELDATE", QDateTime(kBookDay, QTime(0, 0)));
             T::set("RELTIME", t0.addSecs(10 * 3600));
         },
         {}},
        {"no supervisor", [](T &) { T::set("RELSUPNAME", QVariant()); }, {"Supervisor Not Set"}},
        {"no officer", [](T &) { T::set("RELOFFNAME", QVariant()); }, {"Releasing Officer Name Not Set"}},
        {"on hold", [](T &) { T::set("HOLD", true); }, {"Hold on Inmate"}},
        {"a no-bond case", [](T &t) { t.bondCase(1, 0, 1); }, {"No Bond Cases"}},
        {"a cancelled no-bond case", [](T &t) { t.bondCase(1, 1, 1); }, {}},
        {"bond out without amount",
         [](T &t) {
             // The amount is left unset, which gives an error of its own instead of being treated
             // as zero and reported as insufficient.
             t.bondCase(1, 0, 0);
             T::set("BONDOUT", true);
         },
         {"Empty Bond Amount"}},
        {"bond out covering the bond",
         [](T &t) {
             t.bondCase(1, 0, 0);
             T::set("BONDOUT", true);
             T::set("BONDOUTAMOUNT", 500.25);
         },
         {}},
        {"bond out a cent short",
         [](T &t) {
             // Together with the case above this pins the boundary: 500.25 against a bond of
             // 500.25 passes, 500.24 does not, so the comparison has to hold to the cent.
             t.bondCase(1, 0, 0);
             T::set("BONDOUT", true);
             T::set("BONDOUTAMOUNT", 500.24);
         },
         {"Insufficient Bond Amount"}},
        {"extradited nowhere", [](T &) { T::set("RELEXT", true); }, {"No Destination for Extradition"}},
        {"extradited somewhere",
         [](T &) {
             T::set("RELEXT", true);
             T::set("RELEXTTO", QStringLiteral("TEXAS"));
         },
         {}},
        {"demanding agency unnamed", [](T &) { T::set("RELDEMANDAGENCY", true); }, {"No Demanding Agency"}},
        {"extradition hold without place",
         [](T &) { T::set("HOLDEXT", true); },
         {"No Destination for Extradition Hold"}},
        {"extradition hold with demanding agency",
         [](T &) {
             // The agency's description is enough here: neither a place nor the RELDEMANDAGENCY
             // flag is set by this case.
             T::set("HOLDEXT", true);
             T::set("RELDEMANDAGNCYDESC", QStringLiteral("FBI"));
         },
         {}},
        {"several at once, in rule order",
         [](T &) {
             // The fields are set in the reverse of the expected order, so the list has to follow
             // the rules and not the order of the changes. The missing date is reported once, with
             // no "Release Before Booking" beside it.
             T::set("HOLD", true);
             T::set("RELDATE", QVariant());
             T::set("JURISDICTION", QVariant());
         },
         {"Jurisdiction Not Set", "Release Date Not Set", "Hold on Inmate"}},
    };
    onReadyBooking([&](ui::ModalWindow &, TfrmTvxInmRecView *) {
        for (const ErrorCase &c : cases) {
            clearDetails();
            // Both settings are put back because two cases switch them off; without this, the
            // cases after them would run with optional fields.
            BookingIniProvider::SetJurisdicitonIsRequired(true);
            BookingIniProvider::SetInmateStatusIsRequired(true);
            ready();
            c.change(*this);
            const TReleaseValidation v = ValidateRelease(*dtmTarvex->tblTarvex);
            EXPECT_EQ(v.Errors, c.errors) << c.what;
            // Errors must suppress the warnings: the no-bond case is also an active case, which
            // would otherwise give "Cases Pending". Cases without errors are left out of this
            // check because some do warn, such as the bond-out of 500.25 on an active case.
            if (!c.errors.isEmpty()) {
                EXPECT_TRUE(v.Warnings.isEmpty()) << c.what;
            }
        }
    });
}

// Where the clock goes back (11/01/2026 02:00 CDT is 01:00 CST), a release at 01:10 typed in the
// second pass follows a booking at 01:50 of the first; typed in the first pass, it precedes it.
TEST_P(ReleaseValidationTest, AReleaseInTheRepeatedHourIsComparedAsTheMomentMeant) {
    // Must stand before the times below, because toLocalTime() converts with the zone in force
    // when it is called.
    tvxtest::LocalZone zone("America/Chicago");
    const QDate day(2026, 11, 1);
    const QDateTime firstPass = QDateTime(day, QTime(6, 55), Qt::UTC).toLocalTime(); // 01:55 CDT
    const QDateTime secondPass = QDateTime(day, QTime(7, 15), Qt::UTC).toLocalTime(); // 01:15 CST
    // The row is the same in both cases and holds no mark of the pass, so the clock alone decides.
    // The booking is at 01:50 CDT, 06:50 UTC. Typed at 01:15 CST, a release at 01:10 means 07:10
    // UTC, 20 minutes after it; typed at 01:55 CDT it means 06:10 UTC, 40 minutes before it.
    const struct {
        const char *what;
        QDateTime now;
        QStringList errors;
    } cases[] = {{"typed at 01:15 CST", secondPass, {}},
                 {"typed at 01:55 CDT", firstPass, {"Release Before Booking"}}};
    onReadyBooking([&](ui::ModalWindow &, TfrmTvxInmRecView *) {
        // The clock is set on the class, not on this test's objects, so it would leak into later
        // tests. The guard puts it back however the step ends.
        const auto realClock = qScopeGuard([] { TdtmTarvex::SetClock(nullptr); });
        for (const auto &c : cases) {
            clearDetails();
            ready();
            set("BOOKDATE", QDateTime(day, QTime(0, 0)));
            set("BOOKTIME", QDateTime(QDate(1899, 12, 30), QTime(1, 50)));
            set("RELDATE", QDateTime(day, QTime(0, 0)));
            set("RELTIME", QDateTime(QDate(1899, 12, 30), QTime(1, 10)));
            // The clock function stays installed after this pass of the loop, so it captures its
            // own copy of the time and not a reference into the table.
            const QDateTime now = c.now;
            TdtmTarvex::SetClock([now] { return now; });
            EXPECT_EQ(ValidateRelease(*dtmTarvex->tblTarvex).Errors, c.errors) << c.what;
        }
    });
}

// One row of the warning table. Its change must leave the error rules satisfied, since an error
// empties the warning list.
struct WarningCase {
    const char *what;
    std::function<void(ReleaseValidationTest &)> change;
    QStringList warnings;
};

TEST_P(ReleaseValidationTest, WarningRules) {
    using T = ReleaseValidationTest;
    // Rows are inserted with just the columns a rule needs, and the flags keep the other rules
    // quiet. The cases without OBTS have ACTIVE 0, for example, so that "Cases Pending" does not
    // appear next to the OBTS warning.
    const QList<WarningCase> cases{
        {"nothing outstanding", [](T &) {}, {}},
        {"a cancelled case without OBTS",
         [](T &t) {
             t.row(QStringLiteral(
                 "INSERT INTO TVXCASE (BOOKNO, CASEINT, UNIQUEKEY, ACTIVE, CANCEL) VALUES ('B1', "
                 "1, :K, 0, 1)"));
         },
         {"OBTS"}},
        {"the same with verification off",
         [](T &t) {
             // Inserts the same row as the case above, so the switched-off setting is the one
             // thing that can remove the warning.
             BookingIniProvider::SetVerifyObts(false);
             t.row(QStringLiteral(
                 "INSERT INTO TVXCASE (BOOKNO, CASEINT, UNIQUEKEY, ACTIVE, CANCEL) VALUES ('B1', "
                 "1, :K, 0, 1)"));
         },
         {}},
        {"the site's label",
         [](T &t) {
             // The warning's text is the site's label from the shared settings, so the same rule
             // now reports "SID". The case is not cancelled here, which shows that the rule covers
             // both kinds.
             dtmSharedINI->WriteStringValue(QStringLiteral("UserStrings"), QStringLiteral("FingerPrintLabel"),
                                            QStringLiteral("SID"));
             t.row(QStringLiteral(
                 "INSERT INTO TVXCASE (BOOKNO, CASEINT, UNIQUEKEY, ACTIVE, CANCEL) VALUES ('B1', "
                 "1, :K, 0, 0)"));
         },
         {"SID"}},
        {"a warrant", [](T &t) { t.warrant(); }, {"Pending Warrants"}},
        {"a victim to tell",
         [](T &t) {
             t.row(QStringLiteral(
                 "INSERT INTO TVXVICTIM (BOOKNO, NOTIFYOFREL, UNIQUEKEY) VALUES ('B1', 1, :K)"));
         },
         {"Notify Victims"}},
        {"a visitor in the room",
         [](T &t) {
             // Visits hold the booking number in INM_BOOKNO, unlike the other detail tables here,
             // which use BOOKNO.
             t.row(
                 QStringLiteral("INSERT INTO TVXVISIT (INM_BOOKNO, ACTIVE, UNIQUEKEY) VALUES ('B1', 1, :K)"));
         },
         {"Current Visitors"}},
        {"an active case", [](T &t) { t.bondCase(1, 0, 0); }, {"Cases Pending"}},
        {"property not released",
         [](T &t) {
             t.row(QStringLiteral(
                 "INSERT INTO TVXIPROP (BOOKNO, PROPRELEASE, UNIQUEKEY) VALUES ('B1', 0, :K)"));
         },
         {"Inmate Property"}},
        {"issued property out",
         [](T &t) {
             t.row(QStringLiteral(
                 "INSERT INTO TvxIssuedProp (BookNo, Returned, UNIQUEKEY) VALUES ('B1', 0, :K)"));
         },
         {"Issued Property"}},
        {"all at once, in rule order",
         [](T &t) {
             // Inserted as case, issued property, victim, but expected as victim, case, issued
             // property: the rules set the order. The OBTS number from bondCase() keeps a fourth
             // warning out.
             t.bondCase(1, 0, 0);
             t.row(QStringLiteral(
                 "INSERT INTO TvxIssuedProp (BookNo, Returned, UNIQUEKEY) VALUES ('B1', 0, :K)"));
             t.row(QStringLiteral(
                 "INSERT INTO TVXVICTIM (BOOKNO, NOTIFYOFREL, UNIQUEKEY) VALUES ('B1', 1, :K)"));
         },
         {"Notify Victims", "Cases Pending", "Issued Property"}},
    };
    onReadyBooking([&](ui::ModalWindow &, TfrmTvxInmRecView *) {
        for (const WarningCase &c : cases) {
            clearDetails();
            BookingIniProvider::SetVerifyObts(true);
            // The label is stored outside the booking row and one case changes it to SID, so it is
            // written anew for each case.
            dtmSharedINI->WriteStringValue(QStringLiteral("UserStrings"), QStringLiteral("FingerPrintLabel"),
                                           QStringLiteral("OBTS"));
            ready();
            c.change(*this);
            const TReleaseValidation v = ValidateRelease(*dtmTarvex->tblTarvex);
            // Checked before the warnings because an error would empty their list, and a case that
            // expects none would then pass for the wrong reason.
            EXPECT_TRUE(v.Errors.isEmpty()) << c.what << ": " << v.Errors.join(", ").toStdString();
            EXPECT_EQ(v.Warnings, c.warnings) << c.what;
            EXPECT_EQ(v.Go(), c.warnings.isEmpty()) << c.what;
        }
    });
}

// Errors: the window lists them with their count, the release date is marked, and the officer is
// told the inmate was not released.
TEST_P(ReleaseValidationTest, ErrorWindowStopsTheRelease) {
    onReadyBooking([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        ready();
        set("RELDATE", QVariant());
        set("HOLD", true);
        // The trailing space belongs to the name: it separates the first name from a middle name,
        // which is empty here. The texts expected below therefore keep it.
        dtmTarvex->xsInmateName = QStringLiteral("ADAMS, ANN ");
        auto *relDate = rv->findChild<QWidget *>(QStringLiteral("edtReleaseDate"));
        ASSERT_NE(relDate, nullptr);
        // Remembered so that the last check can show the field was not yellow already, which would
        // make the mark below prove nothing.
        const QColor before = relDate->palette().color(QPalette::Base);
        // The answers and the window's step are lined up before InmateCanBeReleased() is called,
        // because that call does not return until its windows are closed.
        ui::ScriptedResponder boxes;
        boxes.expect(QStringLiteral("Inmate [ADAMS, ANN ] was not released."));
        ui::ModalDriver driver;
        driver.then("frmReleaseValidationErrors", [](ui::ModalWindow &e) {
            EXPECT_EQ(e.title(), QStringLiteral("Inmate Release Validation Errors"));
            EXPECT_EQ(e.text("lblFailureCount"), QStringLiteral("2 Errors Releasing Inmate"));
            EXPECT_EQ(e.text("lblInmateName"), QStringLiteral("ADAMS, ANN "));
            EXPECT_EQ(e.text("lblFailureCaption"), QStringLiteral("Release Date Not Set"));
            EXPECT_EQ(e.text("lblFailureCaption_2"), QStringLiteral("Hold on Inmate"));
            EXPECT_EQ(e.text("lblFailureMessage_2"),
                      QStringLiteral("This inmate is checked to be kept on hold. Uncheck to release."));
            auto *first = e.find<QWidget>(QStringLiteral("pnlFailureDisplay"));
            auto *second = e.find<QWidget>(QStringLiteral("pnlFailureDisplay_2"));
            // Each failure gets its own panel, 15 pixels below the previous one. The first keeps
            // the plain control names and the second adds _2, so the absence of _3 confirms that
            // two failures gave two panels.
            EXPECT_EQ(second->y(), first->y() + first->height() + 15);
            EXPECT_FALSE(e.has(QStringLiteral("pnlFailureDisplay_3")));
            e.click("btnOK");
        });
        EXPECT_FALSE(rv->InmateCanBeReleased());
        driver.verify();
        boxes.verify();
        EXPECT_EQ(relDate->palette().color(QPalette::Base), QColor(Qt::yellow));
        EXPECT_NE(before, QColor(Qt::yellow));
    });
}

// A failure's caption takes the officer to its field: the window closes, the officer hears the
// inmate was not released, and the tab and page holding the field show with the focus on it.
TEST_P(ReleaseValidationTest, ACaptionTakesTheOfficerToItsField) {
    jail->execute(QStringLiteral("INSERT INTO CFGINMATESTATUS (CODE, DESCRIPT, UNIQUEKEY) VALUES ('PT', "
                                 "'Pre-Trial', 'ISPT')"));
    onReadyBooking([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        // Built inside the step because the controls exist only while the window is open. Each
        // entry breaks one rule: clearing RELTIMESERVED removes the sole reason for release, for
        // instance, and the focus is then expected on chkRelEscape.
        const struct {
            const char *field;
            QVariant value;
            QWidget *control;
            int tab;
        } cases[] = {
            {"JURISDICTION", QVariant(), f->btnJurisdiction, tabInfo},
            {"INMATESTATUS", QVariant(), f->lkplstInmateStatus, tabClassification},
            {"RELDATE", QVariant(), f->findChild<QWidget *>(QStringLiteral("edtReleaseDate")), tabRelease},
            {"RELTIMESERVED", false, f->chkRelEscape, tabRelease},
            {"HOLD", true, f->chkHold, tabRelease}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.field);
            ASSERT_NE(c.control, nullptr);
            // Starts from a tab that none of the cases expects, so the index checked below can be
            // right only if the caption moved the view there.
            rv->NavigateTabs(tabOfficerLog);
            ready();
            set(c.field, c.value);
            dtmTarvex->xsInmateName = QStringLiteral("ADAMS, ANN ");
            ui::ScriptedResponder boxes;
            boxes.expect(QStringLiteral("Inmate [ADAMS, ANN ] was not released."));
            ui::ModalDriver driver;
            driver.then("frmReleaseValidationErrors", [](ui::ModalWindow &e) {
                // No button is pressed: the click on the caption has to close the window by
                // itself, or InmateCanBeReleased() would not return.
                QTest::mouseClick(e.find<QLabel>(QStringLiteral("lblFailureCaption")), Qt::LeftButton);
            });
            EXPECT_FALSE(rv->InmateCanBeReleased());
            driver.verify();
            boxes.verify();
            EXPECT_EQ(f->pgctrlInmateRecView->currentIndex(), c.tab);
            // The tab index alone would not show that a page nested inside the tab is open as
            // well, so visibility is checked up to the record view. focusWidget() gives the child
            // that last took the focus within the view, which holds even if the window is not the
            // active one.
            EXPECT_TRUE(c.control->isVisibleTo(rv));
            EXPECT_EQ(rv->focusWidget(), c.control);
        }
        // The status list says what each code means.
        const QAbstractItemModel *statuses = f->lkplstInmateStatus->model();
        // The single row is the one inserted at the start of the test, with its code in column 0
        // and its description in column 1.
        ASSERT_EQ(statuses->rowCount(), 1);
        EXPECT_EQ(statuses->index(0, 0).data().toString(), QStringLiteral("PT"));
        EXPECT_EQ(statuses->index(0, 1).data().toString(), QStringLiteral("Pre-Trial"));
    });
}

// Warnings: "Cancel Release" and No to the last question stop the release; Yes lets it go on.
// Without warnings nothing is asked.
TEST_P(ReleaseValidationTest, WarningWindowLetsTheOfficerChoose) {
    onReadyBooking([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        ready();
        dtmTarvex->xsInmateName = QStringLiteral("ADAMS, ANN ");
        {
            // With no expected box and no window step, a silent pass is the only good outcome.
            // This relies on the fixture giving B1 nothing to warn about, since clearDetails() is
            // not called here; a detail row added to the fixture can break it.
            ui::ScriptedResponder boxes;
            EXPECT_TRUE(rv->InmateCanBeReleased());
            EXPECT_TRUE(boxes.shown().isEmpty());
        }
        row(QStringLiteral("INSERT INTO TvxIssuedProp (BookNo, Returned, UNIQUEKEY) VALUES ('B1', 0, :K)"));
        // The issued property stays in place for all three choices. Cancelling shows just the
        // closing box; releasing and answering No shows the question and then the closing box;
        // answering Yes shows the question alone and returns true.
        const struct {
            const char *button;
            int answer; // to the last question; -1: not asked
            bool released;
        } choices[] = {{"btnCancelRelease", -1, false},
                       {"btnReleaseInmate", ui::No, false},
                       {"btnReleaseInmate", ui::Yes, true}};
        for (const auto &c : choices) {
            ui::ScriptedResponder boxes;
            if (c.answer >= 0) boxes.expect(QStringLiteral("Release this inmate?  Are you sure?"), c.answer);
            if (!c.released) boxes.expect(QStringLiteral("Inmate [ADAMS, ANN ] was not released."));
            ui::ModalDriver driver;
            driver.then("frmReleaseValidationWarnings", [&](ui::ModalWindow &e) {
                EXPECT_EQ(e.title(), QStringLiteral("Release Validation Warnings"));
                EXPECT_EQ(e.text("lblFailureCount"), QStringLiteral("1 Warning Releasing Inmate"));
                EXPECT_EQ(e.text("lblFailureCaption"), QStringLiteral("Issued Property"));
                e.click(QLatin1String(c.button));
            });
            EXPECT_EQ(rv->InmateCanBeReleased(), c.released) << c.button << c.answer;
            driver.verify();
            boxes.verify();
        }
    });
}

// Both windows and the closing box name the inmate of the row being released, last name, first
// and middle name, whatever the booking module held before (here the booking number).
TEST_P(ReleaseValidationTest, TheWindowsNameTheInmate) {
    onReadyBooking([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        ready();
        set("MNAME", QStringLiteral("CAROL"));
        row(QStringLiteral("INSERT INTO TvxIssuedProp (BookNo, Returned, UNIQUEKEY) VALUES ('B1', 0, :K)"));
        const QString name = QStringLiteral("ADAMS, ANN CAROL");
        // The issued property is there in both rounds. With HOLD set the error window comes up and
        // hides the warning; with HOLD cleared the error is gone and the warning window takes its
        // place, so ready() need not run again.
        for (bool error : {true, false}) {
            SCOPED_TRACE(error ? "errors" : "warnings");
            set("HOLD", error);
            // Overwritten in both rounds, so the name built in the first cannot satisfy the
            // second. The check at the end shows that the module is left holding the rebuilt name.
            dtmTarvex->xsInmateName = dtmTarvex->xsTvxNO;
            ui::ScriptedResponder boxes;
            boxes.expect(QStringLiteral("Inmate [") + name + QStringLiteral("] was not released."));
            ui::ModalDriver driver;
            driver.then(error ? "frmReleaseValidationErrors" : "frmReleaseValidationWarnings",
                        [&](ui::ModalWindow &e) {
                            EXPECT_EQ(e.text("lblInmate"), QStringLiteral("Inmate:"));
                            EXPECT_EQ(e.text("lblInmateName"), name);
                            e.click(error ? "btnOK" : "btnCancelRelease");
                        });
            EXPECT_FALSE(rv->InmateCanBeReleased());
            driver.verify();
            boxes.verify();
            EXPECT_EQ(dtmTarvex->xsInmateName, name);
        }
    });
}

// Runs each test above once for every database backend the test support offers, with the backend's
// name in the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, ReleaseValidationTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
