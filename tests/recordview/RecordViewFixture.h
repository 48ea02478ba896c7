#pragma once
// The program started on a test site with a few bookings, signed in as a user whose rights the
// test sets one by one; the record view is opened from the main window's list.
#include "QtPrint.h"
#include "ScreenFit.h"
#include "SiteBuilder.h"
#include "SiteFixture.h"
#include "app/Startup.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/UniqueKey.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "mainwindow/frmTvxMainMenu.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Application.h"
#include "recordview/frmTvxInmRecView.h"
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace rvtest {

// The boxes of a window that are read-only: line edits, memos, date and number boxes.
inline QList<QWidget *> readOnlyBoxes(QWidget *window) {
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const auto *le = qobject_cast<QLineEdit *>(w);
        const auto *pe = qobject_cast<QPlainTextEdit *>(w);
        const auto *sb = qobject_cast<QAbstractSpinBox *>(w);
        if ((le && le->isReadOnly()) || (pe && pe->isReadOnly()) || (sb && sb->isReadOnly())) out << w;
    }
    return out;
}

// Drawn read-only: on the window's colour, as the program's shown values are.
inline bool looksReadOnly(const QWidget *w) {
    return w->palette().color(QPalette::Base) == w->palette().color(QPalette::Window);
}

// Whether a box shows its whole text (a line box's, or a drop-down's chosen item) in its text area.
inline testing::AssertionResult showsWholeText(QWidget *box) {
    QString text;
    QRect area;
    if (auto *e = qobject_cast<QLineEdit *>(box)) {
        QStyleOptionFrame o;
        o.initFrom(e);
        o.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e);
        // The line box keeps a margin of 2 pixels each side inside its contents.
        area = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e).adjusted(2, 0, -2, 0);
        text = e->text();
    } else if (auto *c = qobject_cast<QComboBox *>(box)) {
        QStyleOptionComboBox o;
        o.initFrom(c);
        o.editable = c->isEditable();
        area = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
        text = c->currentText();
    } else {
        return testing::AssertionFailure() << "not a line box or a drop-down";
    }
    const int need = box->fontMetrics().horizontalAdvance(text);
    if (need <= area.width()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\"" << text.toStdString() << "\" needs " << need << " px of "
                                       << area.width() << " in a box " << box->width() << " wide";
}

// In a child workstation (support/ChildWorkstation.h): booking B1 of the site TVX_RV_CHILD_CS
// names, put into edit, which takes its record lock.
struct ChildEditsB1 {
    ChildEditsB1() {
        c.setConnectionString(qEnvironmentVariable("TVX_RV_CHILD_CS"));
        q.setSql(QStringLiteral("SELECT * FROM TARVEX WHERE BOOKNO = 'B1'"));
        q.open();
        if (q.recordCount() == 1) q.edit();
    }
    db::Connection c;
    TKvxMSQuery q{nullptr, &c};
};

using tvxtest::kPassword;
using tvxtest::kPerNo;
using tvxtest::kUser;

class RecordViewFixture : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        addUser(kUser, true);
        // Rights the tests change take effect at once, as on a site without permission caching.
        QFile ini(site->iniPath());
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(ini.readAll());
        ini.close();
        ASSERT_TRUE(text.contains(QLatin1String("PermissionCaching=1")));
        text.replace(QLatin1String("PermissionCaching=1"), QLatin1String("PermissionCaching=0"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text.toUtf8());
        ini.close();
        jail = site->open(QStringLiteral("JAIL"));
        userAccess = site->open(QStringLiteral("UserAccess"));
        jail->execute(
            QStringLiteral("INSERT INTO CFGFACI (FACILITYID, FACILITYDESC, UNIQUEKEY) VALUES ('MAIN', "
                           "'Main Jail', 'FACIMAIN')"));
        addBookings();
    }
    void TearDown() override {
        if (startup) startup->FreeAll();
        startup.reset();
        SetProgramArguments({});
        RegisterMainWindow(nullptr);
        ui::resetApplicationTerminated();
        userAccess.reset();
        jail.reset();
        SiteFixture::TearDown();
    }

    void setRight(const char *module, const char *section, const char *level, const char *suite = "JAIL") {
        const db::Params p{{QStringLiteral("P"), kPerNo},
                           {QStringLiteral("S"), QLatin1String(suite)},
                           {QStringLiteral("M"), QLatin1String(module)},
                           {QStringLiteral("C"), QLatin1String(section)},
                           {QStringLiteral("L"), QLatin1String(level)},
                           {QStringLiteral("K"), NewUniqueKey()}};
        if (userAccess->execute(
                QStringLiteral("UPDATE AccessV4 SET Level = :L WHERE PerNo = :P AND Suite = :S AND "
                               "Module = :M AND Section = :C"),
                p) == 0)
            userAccess->execute(
                QStringLiteral("INSERT INTO AccessV4 (PerNo, Suite, Module, Section, Level, UNIQUEKEY) "
                               "VALUES (:P, :S, :M, :C, :L, :K)"),
                p);
    }

    // B1 booked and checked in, with jurisdiction and status; B2 checked out; H1 released.
    void addBookings() {
        const QDateTime now = QDateTime::currentDateTime();
        struct B {
            const char *no, *last, *first;
            int out;
        };
        for (const B &b : {B{"B1", "ADAMS", "ANN", 0}, B{"B2", "BAKER", "BOB", 1}}) {
            const QDateTime at = now.addSecs(-7200);
            jail->execute(
                QStringLiteral(
                    "INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, SEX, ADULT, FACICODE, "
                    "FACILITY, BOOKDATE, BOOKTIME, BOOKTIMESTAMP, NAMERELEAS, CHECKEDIN, JURISDICTION, "
                    "INMATESTATUS, DOB, ALLOWVISIT) VALUES (:NO, :KEY, :MNI, :L, :F, 'M', 1, 'MAIN', "
                    "'Main Jail', :BD, :BT, :TS, :OUT, :IN, 'HOME COUNTY', 'SE', :DOB, 1)"),
                {{QStringLiteral("NO"), QLatin1String(b.no)},
                 {QStringLiteral("KEY"), QStringLiteral("K%1").arg(QLatin1String(b.no))},
                 {QStringLiteral("MNI"), QStringLiteral("M%1").arg(QLatin1String(b.no))},
                 {QStringLiteral("L"), QLatin1String(b.last)},
                 {QStringLiteral("F"), QLatin1String(b.first)},
                 {QStringLiteral("BD"), QDateTime(at.date(), QTime(0, 0))},
                 {QStringLiteral("BT"), QDateTime(QDate(1899, 12, 30), at.time())},
                 {QStringLiteral("TS"), at},
                 {QStringLiteral("OUT"), b.out},
                 {QStringLiteral("IN"), b.out ? 0 : 1},
                 {QStringLiteral("DOB"), QDateTime(QDate(1980, 5, 17), QTime(0, 0))}});
        }
        const QDateTime rel = now.addSecs(-3600);
        jail->execute(QStringLiteral(
                          "INSERT INTO TVXHISTO (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, SEX, ADULT, "
                          "FACICODE, BOOKDATE, NAMERELEAS, CHECKEDIN, RELDATE, RELTIME, JURISDICTION) VALUES "
                          "('H1', 'KH1', 'MH1', 'HILL', 'HAL', 'M', 1, 'MAIN', :BD, 1, 0, :RD, :RT, 'X')"),
                      {{QStringLiteral("BD"), QDateTime(rel.date().addDays(-20), QTime(0, 0))},
                       {QStringLiteral("RD"), QDateTime(rel.date(), QTime(0, 0))},
                       {QStringLiteral("RT"), QDateTime(QDate(1899, 12, 30), rel.time())}});
    }

    // Signed in on the one facility.
    void start() {
        ui::ModalDriver driver;
        driver.then("frmLoginDialog", tvxtest::signInStep());
        startup = std::make_unique<TProgramStartup>();
        ASSERT_EQ(startup->Start(), TProgramStartup::Outcome::Ready);
        driver.verify();
        ASSERT_NE(frmTvxMainMenu, nullptr);
        if (atWorkstation) {
            ASSERT_NO_FATAL_FAILURE(mainWindowAtWorkstation());
        }
    }

    // Signed in, B1 held as the record view holds it for its case record: the booking in use,
    // the case rights cached in full, its cases open.
    void holdCasesOfB1() {
        ASSERT_NO_FATAL_FAILURE(start());
        TdtmTarvex *t = dtmTarvex;
        t->xsTvxNO = QStringLiteral("B1");
        t->xsTvxMNINO = QStringLiteral("MB1");
        t->xsInmateFullName = QStringLiteral("ADAMS ANN");
        TKvxMSQuery *b = t->tblTarvex;
        b->close();
        b->setParam(QStringLiteral("BOOKNO"), QStringLiteral("B1"));
        b->setParam(QStringLiteral("UNIQUEKEY"), QStringLiteral("KB1"));
        b->open();
        t->xsJailTableInUse = b;
        t->xbViewMode = t->xbIsRelease = false;
        for (QString *level : {&t->xsTvxAccessLevel, &t->xsAdd_EditCasesAccess, &t->xsAdd_EditChargesAccess,
                               &t->xsDeleteChargesAccess})
            *level = QStringLiteral("FA");
        ReopenWithParam(t->qryCases, QStringLiteral("BookNo"), QStringLiteral("B1"));
    }

    // The main window as the workstation's screen (1366x768) holds it, maximised: the record view and
    // the record windows open over it. Set `atWorkstation` for start() to do it.
    static void mainWindowAtWorkstation() {
        frmTvxMainMenu->showNormal();
        frmTvxMainMenu->resize(tvxtest::kWorkstationClient);
        QApplication::processEvents();
        ASSERT_EQ(frmTvxMainMenu->size(), tvxtest::kWorkstationClient);
    }

    // Selects the booking in the list of that tab.
    static void select(int tab, const char *bookNo) {
        frmTvxMainMenu->pgctrlInmates->setCurrentIndex(tab);
        ASSERT_TRUE(dtmTarvex->qryTarvex_MainGrid->locate(QStringLiteral("BOOKNO"), QLatin1String(bookNo)));
        frmTvxMainMenu->UpdateActions();
    }

    // View/Modify on the selected booking; `step` runs on the record view, which it must close.
    static void viewSelected(ui::ModalDriver::Step step) {
        ui::ModalDriver driver;
        driver.then("frmTvxInmRecView", std::move(step));
        ASSERT_TRUE(frmTvxMainMenu->actViewInmate->isEnabled());
        frmTvxMainMenu->actViewInmate->trigger();
        driver.verify();
    }
    static TfrmTvxInmRecView *recordView(ui::ModalWindow &w) {
        return qobject_cast<TfrmTvxInmRecView *>(w.widget());
    }

    int auditRows(const QString &action, int event = -1) {
        QString sql = QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = :A");
        db::Params p{{QStringLiteral("A"), action}};
        if (event >= 0) {
            sql += QStringLiteral(" AND EVENT = :E");
            p.set(QStringLiteral("E"), event);
        }
        return jail->scalar(sql, p).toInt();
    }
    QVariant bookingValue(const char *bookNo, const char *column) {
        // Column names come from the tests' own fixed texts.
        return jail->scalar(
            QStringLiteral("SELECT %1 FROM TARVEX WHERE BOOKNO = :B").arg(QLatin1String(column)),
            {{QStringLiteral("B"), QLatin1String(bookNo)}});
    }

    std::unique_ptr<db::Connection> jail, userAccess;
    std::unique_ptr<TProgramStartup> startup;
    bool atWorkstation = false; // start() shows the main window as on the workstation's screen
};

} // namespace rvtest
