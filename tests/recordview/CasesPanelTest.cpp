// The cases panel under the main window's list, on each backend: the bond footer's states and
// totals, the charges of sealed cases and of juveniles masked in the rows the window is given, and
// a previous booking opened by a double click.
#include "GridFit.h"
#include "RecordViewFixture.h"
#include "ScreenFit.h"
#include "booking/CaseBondTotals.h"
#include "foundation/forms/frmJail_Progress.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/GridFooter.h"
#include <QTableView>
#include <QTest>

namespace {

using db::Money;

// The helpers write rows straight into the jail database, and the panel sees them only once
// something re-reads it. A test may therefore add rows before or after start(), as long as
// showB1() or a refresh follows before it looks at the panel.
class CasesPanelTest : public rvtest::RecordViewFixture {
protected:
    // Built by position, so the order of the members is the order of the values in every brace
    // list: case number, the five flags, then the three amounts.
    struct Case {
        const char *caseNo;
        int cancel, seal, bondNone, bondLeo, bondJud;
        // Text keeps the decimal digits as written: "0.1" never passes through a double on its way
        // into the statement.
        const char *leoAmount, *judgeAmount, *fines; // money as decimal text
    };
    // ACTIVE is the opposite of cancel, so a cancelled case is stored inactive too. KORVID is the
    // booking number with an M in front, B1 giving MB1, and the totals are asked for with that
    // same pair.
    void addCase(const char *bookNo, const Case &c) {
        jail->execute(
            QStringLiteral(
                "INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, ACTIVE, CANCEL, SEAL, BONDNONE, "
                "BONDLEO, BONDJUD, BONDLEOAMOUNT, BONDJUDGEAMOUNT, TOTALFINES, UNIQUEKEY) VALUES (:B, :C, "
                ":I, :K, :A, :X, :S, :N, :L, :J, :LA, :JA, :F, :U)"),
            {{QStringLiteral("B"), QLatin1String(bookNo)},
             {QStringLiteral("C"), QLatin1String(c.caseNo)},
             {QStringLiteral("I"), ++m_caseInt},
             {QStringLiteral("K"), QStringLiteral("M%1").arg(QLatin1String(bookNo))},
             {QStringLiteral("A"), c.cancel ? 0 : 1},
             {QStringLiteral("X"), c.cancel},
             {QStringLiteral("S"), c.seal},
             {QStringLiteral("N"), c.bondNone},
             {QStringLiteral("L"), c.bondLeo},
             {QStringLiteral("J"), c.bondJud},
             {QStringLiteral("LA"), QLatin1String(c.leoAmount)},
             {QStringLiteral("JA"), QLatin1String(c.judgeAmount)},
             {QStringLiteral("F"), QLatin1String(c.fines)},
             {QStringLiteral("U"), NewUniqueKey()}});
    }
    // The statute goes in twice, plain as FSN and with a V- prefix as FCICCODEV, so 810.02 also
    // becomes V-810.02. A search for the plain statute finds either of them.
    void addCharge(const char *bookNo, const char *caseNo, const char *chargeNo, const char *statute,
                   const char *desc, const char *amount) {
        jail->execute(
            QStringLiteral(
                "INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, FSN, FCICCODEV, "
                "FSDESC, BONDCHARGEAMOUNT, UNIQUEKEY) VALUES (:B, :C, :H, :I, :K, :S, :V, :D, :A, :U)"),
            {{QStringLiteral("B"), QLatin1String(bookNo)},
             {QStringLiteral("C"), QLatin1String(caseNo)},
             {QStringLiteral("H"), QLatin1String(chargeNo)},
             {QStringLiteral("I"), ++m_chargeInt},
             {QStringLiteral("K"), QStringLiteral("M%1").arg(QLatin1String(bookNo))},
             {QStringLiteral("S"), QLatin1String(statute)},
             {QStringLiteral("V"), QStringLiteral("V-") + QLatin1String(statute)},
             {QStringLiteral("D"), QLatin1String(desc)},
             {QStringLiteral("A"), QLatin1String(amount)},
             {QStringLiteral("U"), NewUniqueKey()}});
    }
    // Empties both tables for every booking, not just B1. The two counters are not reset, so later
    // rows carry on with higher CASEINT and CHARGEINT values.
    void clearCases() {
        jail->execute(QStringLiteral("DELETE FROM TVXCHARGE"));
        jail->execute(QStringLiteral("DELETE FROM TVXCASE"));
    }
    // B1 selected in the list and the panels read for it, as the list's timer does.
    static void showB1() {
        // A failed selection leaves this function at once, before the refresh. Callers wrap
        // showB1() in the same macro, because a fatal failure in here would not stop them by
        // itself.
        ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
        // Reads the panels directly, so no test has to wait for the timer.
        dtmTarvex->RefreshDetailTablesInUse();
    }
    static ui::GridFooter *footer() { return frmTvxMainMenu->dgrCurrentCasesAndChargesFooter; }
    // Finds the footer cell through the grid's model by field name, so moving a column does not
    // break the tests. The grid's model has to be a ui::DataSetModel.
    static QString footerText(const char *field) {
        auto *m = qobject_cast<ui::DataSetModel *>(frmTvxMainMenu->dgrCurrentCasesAndCharges->model());
        return footer()->text(m->columnOf(QLatin1String(field)));
    }
    // Every value of every row of the charges the window is given, as text.
    static QStringList chargeValues() {
        // Reads the data set rather than the grid, so a value in a field that has no column on
        // screen is found as well.
        QStringList out;
        db::DataSet *d = dtmTarvex->qryInmatesCharges;
        for (int r = 0; r < d->recordCount(); ++r)
            for (int f = 0; f < d->fieldCount(); ++f)
                out << d->valueAt(r, f).toString();
        return out;
    }

    // GoogleTest builds a new fixture object for each test, so both counts start again at 0. They
    // are raised before use, which makes the first number 1.
    int m_caseInt = 0, m_chargeInt = 0;
};

TEST_P(CasesPanelTest, BondTotalsLeaveOutCancelledAndSealedCasesAndAddExactly) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Amounts that a binary double does not hold exactly; the judge amount of CASE0003 counts
    // only where the flags are not asked.
    addCase("B1", {"CASE0001", 0, 0, 0, 1, 1, "0.1", "0.2", "10.05"});
    // The judge flag is 0 although a judge amount of 0.35 is present. This case tells the totals
    // that ask the flag from the one that does not.
    addCase("B1", {"CASE0002", 0, 0, 0, 1, 0, "1000000.7", "0.35", "0.1"});
    addCase("B1", {"CASE0003", 1, 0, 0, 1, 1, "500", "500", "7"});   // cancelled
    addCase("B1", {"CASE0004", 0, 1, 0, 1, 1, "900", "900", "0.2"}); // sealed
    addCase("B2", {"CASE0001", 0, 0, 0, 1, 1, "3", "4", "5"});       // another booking
    const QString b = QStringLiteral("B1"), m = QStringLiteral("MB1");
    // A unit is a ten-thousandth, so the exact sum 1000001 is 10000010000 units. The 0.35 of
    // CASE0002 stays out here because its judge flag is 0.
    EXPECT_EQ(CalculateBondTotal(b, m), Money::fromUnits(10000010000)); // 0.1 + 0.2 + 1000000.7
    // 0.1 + 1000000.7 = 1000000.8, from the two cases that are neither cancelled nor sealed.
    EXPECT_EQ(CalculateLEOBondTotal(b, m), Money::fromUnits(10000008000));
    // 0.2 + 0.35 = 0.55: the judge total takes the amount of CASE0002 without regard to its flag.
    EXPECT_EQ(CalculateJUDGEBondTotal(b, m), Money::fromUnits(5500));
    // 10.05 + 0.1 + 0.2 = 10.35, with only the 7 of the cancelled case left out.
    EXPECT_EQ(CalculateFineTotal(b, m), Money::fromUnits(103500)); // the sealed case's fines count
    // B1 has cases, but not under MB2: booking number and KORVID must both match, and no match
    // gives zero.
    EXPECT_EQ(CalculateBondTotal(b, QStringLiteral("MB2")), Money());
}

// One started window goes through all the rows of the table, so each row also checks that the
// footer drops the text and colour of the row before it.
TEST_P(CasesPanelTest, TheFooterShowsTheBondStateOfTheSelectedBooking) {
    ASSERT_NO_FATAL_FAILURE(start());
    const QColor red(255, 0, 0), orange(242, 79, 0), black(0, 0, 0);
    struct Row {
        const char *name;
        QList<Case> cases;
        // The level given for VIEW_SEALED: the rows expect "FA" to show the footer and "LA" to
        // black it out when a case is sealed.
        const char *sealedRight;
        QString bond, state;
        QColor colour; // invalid: the information-tip colour
    };
    // The bond total and the state are separate results: a booking marked "No Bond" still shows
    // the $20.00 of its third case. A sealed case's 70 stays out of the total even for a user who
    // may see it.
    const Row rows[] = {
        {"complete bonds",
         {{"CASE0001", 0, 0, 0, 1, 0, "100.25", "0", "0"}, {"CASE0002", 0, 0, 0, 0, 1, "0", "50", "0"}},
         "FA",
         "Cases Bond Total = $150.25",
         "",
         QColor()},
        // A no-bond case wins over one without bond information.
        {"no bond",
         {{"CASE0001", 0, 0, 1, 0, 0, "0", "0", "0"},
          {"CASE0002", 0, 0, 0, 0, 0, "0", "0", "0"},
          {"CASE0003", 0, 0, 0, 1, 0, "20", "0", "0"}},
         "FA",
         "Cases Bond Total = $20.00",
         "No Bond",
         red},
        {"incomplete",
         {{"CASE0001", 0, 0, 0, 0, 0, "0", "0", "0"}, {"CASE0002", 0, 0, 0, 1, 0, "20", "0", "0"}},
         "FA",
         "Cases Bond Total = $20.00",
         "Incomplete Bond Info",
         orange},
        // Cancelled cases say nothing about the bond.
        {"cancelled without bond",
         {{"CASE0001", 1, 0, 1, 0, 0, "0", "0", "0"},
          {"CASE0002", 1, 0, 0, 0, 0, "0", "0", "0"},
          {"CASE0003", 0, 0, 0, 1, 0, "5", "0", "0"}},
         "FA",
         "Cases Bond Total = $5.00",
         "",
         QColor()},
        {"sealed, seen with the right",
         {{"CASE0001", 0, 1, 0, 1, 0, "70", "0", "0"}, {"CASE0002", 0, 0, 0, 1, 0, "5", "0", "0"}},
         "FA",
         "Cases Bond Total = $5.00",
         "",
         QColor()},
        // Without the right the footer turns black and shows nothing.
        {"sealed, without the right",
         {{"CASE0001", 0, 1, 1, 0, 0, "70", "0", "0"}, {"CASE0002", 0, 0, 0, 1, 0, "5", "0", "0"}},
         "LA",
         "",
         "",
         black},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        clearCases();
        // The window is already running, so the new level has to take effect through the refresh
        // in showB1().
        setRight("TARVEX", "VIEW_SEALED", r.sealedRight);
        for (const Case &c : r.cases) {
            addCase("B1", c);
            // The 10 on each charge must not reach the footer: the first row has two such charges
            // and still expects 100.25 + 50 = 150.25, from the case amounts alone.
            addCharge("B1", c.caseNo, "CHRG0001", "810.02", "BURGLARY", "10");
        }
        ASSERT_NO_FATAL_FAILURE(showB1());
        // The footer has no cells of its own for these texts: the total stands under the FCICCODEV
        // column and the state under FSDESC.
        EXPECT_EQ(footerText("FCICCODEV"), r.bond);
        EXPECT_EQ(footerText("FSDESC"), r.state);
        // Two default QColor values compare equal, so the rows with QColor() check that no colour
        // of its own was set on the footer.
        EXPECT_EQ(footer()->colour(), r.colour);
    }
}

// On the workstation's screen a charge's long description gives way in the panel: the bond amount
// beside it shows whole and in view.
TEST_P(CasesPanelTest, ALongDescriptionLeavesTheBondInView) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Comes before the resize, because a maximised or full-screen window would not keep the size
    // given to it.
    frmTvxMainMenu->showNormal();
    frmTvxMainMenu->resize(tvxtest::kWorkstationClient);
    addCase("B1", {"CASE0001", 0, 0, 0, 1, 0, "158450", "0", "0"});
    addCharge(
        "B1", "CASE0001", "CHRG0001", "2907.05",
        "POSSESSION OF A CONTROLLED SUBSTANCE WITH INTENT TO SELL, MANUFACTURE OR DELIVER WITHIN 1000 FEET "
        "OF A SCHOOL",
        "131000");
    addCharge("B1", "CASE0001", "CHRG0002", "2923.12", "CARRYING CONCEALED WEAPON", "27450.5");
    ASSERT_NO_FATAL_FAILURE(showB1());
    // An empty list means the fit check found nothing to report for this grid.
    EXPECT_EQ(tvxtest::fitFaults(frmTvxMainMenu->dgrCurrentCasesAndCharges), QStringList());
}

TEST_P(CasesPanelTest, SealedAndJuvenileChargesNeverReachTheWindowOfAUserWithoutTheRight) {
    addCase("B1", {"CASE0001", 0, 0, 0, 1, 0, "10", "0", "0"});
    // The amount is chosen so that its digits occur nowhere else in the test data, which lets the
    // search below look for "777" alone.
    addCase("B1", {"CASE0002", 0, 1, 0, 1, 0, "777.77", "0", "0"});
    addCharge("B1", "CASE0001", "CHRG0001", "810.02", "BURGLARY", "10");
    addCharge("B1", "CASE0002", "CHRG0007", "SECRET.1", "SEALED MATTER", "777.77");
    setRight("TARVEX", "VIEW_SEALED", "LA");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(showB1());
    db::DataSet *d = dtmTarvex->qryInmatesCharges;
    // A sealed charge keeps its row and is masked in it. Dropping the row would give 1 here.
    ASSERT_EQ(d->recordCount(), 2);
    // The separator stops the end of one value and the start of the next from forming a text that
    // neither holds.
    const QString all = chargeValues().join(QLatin1Char('|'));
    // "777" without its decimals catches the amount in whatever number format it might come out.
    for (const char *secret : {"CASE0002", "CHRG0007", "SECRET.1", "SEALED MATTER", "777"})
        EXPECT_FALSE(all.contains(QLatin1String(secret))) << secret << " in " << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("No Access to Sealed Cases")));
    EXPECT_TRUE(all.contains(QLatin1String("BURGLARY")));
    // The grid shows the mask in the description and blanks elsewhere.
    QAbstractItemModel *m = frmTvxMainMenu->dgrCurrentCasesAndCharges->model();
    QStringList shown;
    // Row 1 is the second charge, the one of the sealed CASE0002.
    for (int c = 0; c < m->columnCount(); ++c)
        shown << m->index(1, c).data().toString();
    EXPECT_EQ(shown, (QStringList{"", "", "No Access to Sealed Cases", "", "", ""}));

    // With the right every charge shows.
    setRight("TARVEX", "VIEW_SEALED", "FA");
    // No restart is needed: the raised level shows its effect on the next read of the panels.
    dtmTarvex->RefreshDetailTablesInUse();
    EXPECT_TRUE(chargeValues().join(QLatin1Char('|')).contains(QLatin1String("SEALED MATTER")));

    // A juvenile's charges are masked whole for a user without the juvenile right.
    jail->execute(QStringLiteral("UPDATE TARVEX SET JUVENILE = 1 WHERE BOOKNO = 'B1'"));
    // Set on the data module itself, since the window has already started. VIEW_SEALED is still
    // "FA" from the step above, so what is hidden from here on is hidden by the juvenile rule
    // alone.
    dtmTarvex->xsTvxViewJuvenileInfoAccessLevel = QStringLiteral("XX");
    // The list still holds the row as read before the UPDATE. It is read again first, so that the
    // selected booking carries JUVENILE = 1 when the panels are filled.
    dtmTarvex->qryTarvex_MainGrid->refresh();
    ASSERT_NO_FATAL_FAILURE(showB1());
    const QString juvenile = chargeValues().join(QLatin1Char('|'));
    for (const char *secret : {"BURGLARY", "810.02", "CASE0001", "SEALED MATTER"})
        EXPECT_FALSE(juvenile.contains(QLatin1String(secret))) << secret;
    // Two charges, two messages: each row stays and the text stands in one field of it.
    EXPECT_EQ(juvenile.count(QLatin1String("NO ACCESS TO VIEW JUVENILE RECORDS")), 2);
    // The same black, empty footer that a sealed case gives a user without the right.
    EXPECT_EQ(footer()->colour(), QColor(0, 0, 0));
    EXPECT_EQ(footerText("FCICCODEV"), QString());
}

TEST_P(CasesPanelTest, APreviousBookingOpensFromItsRow) {
    // MB1 was booked before as H9 and as H8, whose history row is gone by the time it is opened.
    const QDateTime rel = QDateTime::currentDateTime().addDays(-30);
    // A release is stored in two parts: RELDATE is the day at midnight, and RELTIME is the time of
    // day on 30 December 1899, day zero of Delphi date values. KORVID MB1 ties both rows to the
    // person booked as B1.
    for (const char *no : {"H9", "H8"})
        jail->execute(
            QStringLiteral("INSERT INTO TVXHISTO (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, SEX, ADULT, "
                           "FACICODE, BOOKDATE, NAMERELEAS, CHECKEDIN, RELDATE, RELTIME) VALUES (:NO, :K, "
                           "'MB1', 'ADAMS', 'ANN', 'M', 1, 'MAIN', :BD, 1, 0, :RD, :RT)"),
            {{QStringLiteral("NO"), QLatin1String(no)},
             {QStringLiteral("K"), QStringLiteral("K") + QLatin1String(no)},
             {QStringLiteral("BD"), QDateTime(rel.date().addDays(-5), QTime(0, 0))},
             {QStringLiteral("RD"), QDateTime(rel.date(), QTime(0, 0))},
             {QStringLiteral("RT"), QDateTime(QDate(1899, 12, 30), rel.time())}});
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(showB1());
    db::DataSet *prev = dtmTarvex->qryPrevBookings;
    ASSERT_EQ(prev->recordCount(), 2);

    // The opened booking is the data set's current record, so it is moved to H9 first. recNo()
    // then serves as the grid row below.
    ASSERT_TRUE(prev->locate(QStringLiteral("BOOKNO"), QStringLiteral("H9")));
    {
        ui::ScriptedResponder boxes;
        boxes.expect(
            QStringLiteral("Only users with appropriate security rights can make post release changes."));
        QString opened;
        ui::ModalDriver driver;
        // Queued before the double click, because the record view is modal and the emit does not
        // return until it is closed. This step runs while it is open and closes it.
        driver.then("frmTvxInmRecView", [&](ui::ModalWindow &w) {
            // Has to be read in here: once the record view is closed, xsJailTableInUse points at
            // the main list again.
            opened = dtmTarvex->xsJailTableInUse->fieldByName(QStringLiteral("BOOKNO"))->asString();
            w.click("btnCloseCancel");
        });
        QTableView *grid = frmTvxMainMenu->dgrPreviousBookingInfo;
        const QModelIndex row = grid->model()->index(prev->recNo(), 0);
        emit grid->doubleClicked(row); // as a double click on that row
        driver.verify();
        boxes.verify();
        EXPECT_EQ(opened, "H9");
        // Opening H9 writes one audit row. The same count is expected at the end of the test, so
        // neither refused opening below may add another.
        EXPECT_EQ(auditRows(QStringLiteral("View Booking Record")), 1);
        // Back in list mode, without the history row or its lock.
        EXPECT_EQ(dtmTarvex->xsJailTableInUse, dtmTarvex->qryTarvex_MainGrid);
        EXPECT_FALSE(dtmTarvex->qryTvxHisto->isActive());
    }

    jail->execute(QStringLiteral("DELETE FROM TVXHISTO WHERE BOOKNO = 'H8'"));
    // Still found, because the panel's rows were read before the DELETE and have not been
    // refreshed.
    ASSERT_TRUE(prev->locate(QStringLiteral("BOOKNO"), QStringLiteral("H8")));
    {
        ui::ScriptedResponder boxes;
        boxes.expect(QStringLiteral("No historical information available to show"));
        frmTvxMainMenu->dgrPreviousBookingInfoDblClick();
        boxes.verify();
        // The refusal must not leave the progress form behind.
        EXPECT_EQ(frmJail_Progress, nullptr);
    }

    // A juvenile's previous bookings stay shut to a user without the juvenile right.
    jail->execute(QStringLiteral("UPDATE TARVEX SET JUVENILE = 1 WHERE BOOKNO = 'B1'"));
    dtmTarvex->qryTarvex_MainGrid->refresh();
    // The panels are filled before the level drops to "XX", so the refusal has to come from the
    // double-click handler's own check.
    ASSERT_NO_FATAL_FAILURE(showB1());
    dtmTarvex->xsTvxViewJuvenileInfoAccessLevel = QStringLiteral("XX");
    {
        ui::ScriptedResponder boxes;
        boxes.expect(
            QStringLiteral("Only users with appropriate security rights can view juvenile records."));
        frmTvxMainMenu->dgrPreviousBookingInfoDblClick();
        boxes.verify();
    }
    EXPECT_EQ(auditRows(QStringLiteral("View Booking Record")), 1);
}

// An adult's previous booking that was a juvenile booking stays shut to a user whose juvenile-view
// level is "XX": the booking that would open decides, not the adult selected in the list. His adult
// booking opens; another level opens both.
TEST_P(CasesPanelTest, AnAdultsJuvenileBookingStaysShutToAUserWithoutTheJuvenileRight) {
    const QDateTime rel = QDateTime::currentDateTime().addDays(-30);
    // The days come on top of the 30 above: H7 was released 430 days ago and booked 435 days ago,
    // H6 40 and 45. ADULT is written as the opposite of juvenile.
    const struct {
        const char *no;
        int juvenile, daysBefore;
    } bookings[] = {{"H7", 1, 400}, {"H6", 0, 10}};
    for (const auto &b : bookings)
        jail->execute(
            QStringLiteral(
                "INSERT INTO TVXHISTO (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, SEX, ADULT, JUVENILE, "
                "FACICODE, BOOKDATE, NAMERELEAS, CHECKEDIN, RELDATE, RELTIME) VALUES (:NO, :K, "
                "'MB1', 'ADAMS', 'ANN', 'M', :A, :J, 'MAIN', :BD, 1, 0, :RD, :RT)"),
            {{QStringLiteral("NO"), QLatin1String(b.no)},
             {QStringLiteral("K"), QStringLiteral("K") + QLatin1String(b.no)},
             {QStringLiteral("A"), 1 - b.juvenile},
             {QStringLiteral("J"), b.juvenile},
             {QStringLiteral("BD"), QDateTime(rel.date().addDays(-b.daysBefore - 5), QTime(0, 0))},
             {QStringLiteral("RD"), QDateTime(rel.date().addDays(-b.daysBefore), QTime(0, 0))},
             {QStringLiteral("RT"), QDateTime(QDate(1899, 12, 30), rel.time())}});
    // The history rows are inserted once, before this loop, and serve both levels.
    for (const char *level : {"XX", "LA"}) {
        SCOPED_TRACE(level);
        const bool shut = QLatin1String(level) == QLatin1String("XX");
        // Set before start(), so that each pass starts the program with its own level, where the
        // test above changes the level in a running one.
        setRight("ALL_APPS", "VIEWJUV", level);
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(showB1());
        db::DataSet *prev = dtmTarvex->qryPrevBookings;
        ASSERT_EQ(prev->recordCount(), 2);
        // On screen, so that the officer's double click reaches the row.
        frmTvxMainMenu->resize(1366, 768);
        frmTvxMainMenu->show();
        // Real mouse events need a window that is laid out and exposed, otherwise the row
        // rectangle taken below may not be where the clicks land.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frmTvxMainMenu));
        QTableView *grid = frmTvxMainMenu->dgrPreviousBookingInfo;
        for (const auto &b : bookings) {
            SCOPED_TRACE(b.no);
            ASSERT_TRUE(prev->locate(QStringLiteral("BOOKNO"), QLatin1String(b.no)));
            // visualRect() answers in viewport coordinates, which is why the clicks go to
            // grid->viewport() and not to the grid.
            const QRect at = grid->visualRect(grid->model()->index(prev->recNo(), 0));
            ui::ScriptedResponder boxes;
            ui::ModalDriver driver;
            QString opened;
            // Of the four combinations only "XX" with H7 is refused. No step is queued for the
            // record view then, and opened stays empty.
            if (shut && b.juvenile) {
                boxes.expect(
                    ui::BoxIcon::Information,
                    QStringLiteral("Only users with appropriate security rights can view juvenile records."));
            } else {
                // This box belongs to a successful opening: it tells the user that the released
                // booking cannot be changed.
                boxes.expect(QStringLiteral(
                    "Only users with appropriate security rights can make post release changes."));
                driver.then("frmTvxInmRecView", [&](ui::ModalWindow &w) {
                    opened = dtmTarvex->xsJailTableInUse->fieldByName(QStringLiteral("BOOKNO"))->asString();
                    w.click("btnCloseCancel");
                });
            }
            // As the officer's mouse does it: the first click, then the second one of a double click.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at.center());
            driver.verify();
            boxes.verify();
            EXPECT_EQ(opened, shut && b.juvenile ? QString() : QLatin1String(b.no));
        }
        // Takes down this pass's forms and data modules before the startup object goes, so that
        // start() can build everything anew for the next level.
        startup->FreeAll();
        startup.reset();
    }
}

// Runs each test above once for every backend in the list, with the backend's name in the test
// name.
INSTANTIATE_TEST_SUITE_P(Backends, CasesPanelTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
