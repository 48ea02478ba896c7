// One workstation of the load run: the program's real start-up, main window, record view and
// modules, driven the way an officer works a day: the list searched and refreshed, record views
// opened, inmates booked, housed and moved, cases with charges and bond added, property taken in,
// inmates checked out and in, released, and the roster printed to PDF.
#include "LoadRun.h"
#include "SiteBuilder.h"
#include "app/Startup.h"
#include "booking/CheckInOutInterfaces.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "harness/ModalDriver.h"
#include "housing/dtmCell.h"
#include "mainwindow/InmateListQuery.h"
#include "mainwindow/fraTvxSearch.h"
#include "mainwindow/frmTvxMainMenu.h"
#include "platform/db/Connection.h"
#include "platform/db/Money.h"
#include "platform/report/Devices.h"
#include "platform/report/Engine.h"
#include "platform/ui/MessageBox.h"
#include "recordview/fraTvxInmRecView.h"
#include "recordview/frmTvxInmRecView.h"
#include "reports/dmInmNameLongRpt.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QPointer>
#include <functional>
#include <time.h>

namespace load {
namespace {

// The database's own words for the failures the run counts.
QString kindOfText(const QString &text) {
    const QString t = text.toLower();
    if (t.contains(QLatin1String("deadlock"))) return QStringLiteral("deadlock");
    if (t.contains(QLatin1String("could not serialize")) || t.contains(QLatin1String("serialization failure")))
        return QStringLiteral("serialisation");
    if (t.contains(QLatin1String("database is locked")) || t.contains(QLatin1String("timeout")) ||
        t.contains(QLatin1String("timed out")) || t.contains(QLatin1String("canceling statement")))
        return QStringLiteral("timeout");
    return {};
}

// The program's own words for a refusal because another officer holds or changed the record.
bool isRefusal(const QString &text) {
    const QString t = text.toLower();
    return t.contains(QLatin1String("another user")) || t.contains(QLatin1String("another workstation")) ||
           t.contains(QLatin1String("locked by")) ||
           text.startsWith(TdtmCell::CellFullText()) || text.startsWith(TdtmCell::BedTakenText());
}

// Every box an operation shows is kept; the officer's questions of the day are answered Yes, every
// other as Escape would answer it.
// The CPU time of this process so far: the workstation's own work, apart from waiting.
qint64 processCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

class OfficerResponder : public ui::Responder {
public:
    OfficerResponder() { m_previous = ui::setResponder(this); }
    ~OfficerResponder() override { ui::setResponder(m_previous); }
    ui::Answer respond(const ui::Box &box) override {
        shown << box;
        ui::Answer a;
        const bool yes = box.text.startsWith(QLatin1String("Add a new Tarvex Record?")) ||
                         box.text.startsWith(QLatin1String("Add new ")) ||
                         box.text == QLatin1String("Release this inmate?  Are you sure?") ||
                         box.text.contains(QLatin1String("bond"), Qt::CaseInsensitive);
        if (yes && box.buttons.contains(ui::Yes))
            a.result = ui::Yes;
        else
            a.result = box.escapeButton != ui::NoButton ? box.escapeButton
                       : box.buttons.isEmpty()          ? ui::Ok
                                                        : box.buttons.last();
        if (box.text == QLatin1String("Release this inmate?  Are you sure?")) lastAnswer.start();
        return a;
    }
    QList<ui::Box> shown;
    QElapsedTimer lastAnswer;

private:
    ui::Responder *m_previous = nullptr;
};

// The main window as the booking module reaches it, noting the release's commit.
class CommitWatch : public IInmateListDisplay {
public:
    explicit CommitWatch(IInmateListDisplay *window) : m_window(window) {}
    void SetInmateTabCaption(int tabIndex, const QString &caption) override {
        m_window->SetInmateTabCaption(tabIndex, caption);
    }
    void SetStatusPanelText(int panel, const QString &text) override { m_window->SetStatusPanelText(panel, text); }
    void SelectInmateTab(int tabIndex) override { m_window->SelectInmateTab(tabIndex); }
    void ShowReleasedBooking(const QString &bookNo) override {
        if (onCommitted) onCommitted(bookNo);
        m_window->ShowReleasedBooking(bookNo);
    }
    std::function<void(const QString &)> onCommitted;

private:
    IInmateListDisplay *m_window;
};

struct Booking {
    QString bookNo, korvid;
    int cases = 0;
};

class Workstation {
public:
    explicit Workstation(const WorkstationOptions &o)
        : m_o(o), m_rng(o.seed * 7919 + quint64(o.index)), m_log(&m_file) {
        m_file.setFileName(o.logPath);
    }

    int run() {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return 3;
        m_opClock.start(); // start-up's statements count from here
        TPelorinIni::SetExecutablePathForSearch(site::appDir(m_o.siteDir) + QStringLiteral("/tarvex"));
        RegisterMainWindow([] { return CreateTvxMainMenu({}); });
        TProgramStartup startup;
        // Time in database statements, to tell the server's part of an operation from the
        // workstation's own.
        const db::StatementObserver previous =
            db::setStatementObserver([this, each = qEnvironmentVariableIsSet("TVX_LOAD_STATEMENTS")](
                                         const QString &sql, const QString &, qint64 nsecs) {
                m_statementNs += nsecs;
                ++m_statements;
                // Each statement on its own line, to find where an operation's time goes.
                if (each)
                    line(QStringLiteral("SQL\t%1\t%2\t%3")
                             .arg(double(m_opClock.nsecsElapsed()) / 1e6, 0, 'f', 1)
                             .arg(double(nsecs) / 1e6, 0, 'f', 2)
                             .arg(sql.simplified()));
            });
        int code = 0;
        try {
            if (!start(startup)) {
                code = 4;
            } else if (!waitForTheDay()) {
                line(QStringLiteral("FAILED\tthe day did not begin"));
                code = 6;
            } else {
                work();
            }
        } catch (const std::exception &e) {
            line(QStringLiteral("FAILED\t%1").arg(QString::fromUtf8(e.what()).simplified()));
            code = 5;
        }
        if (dtmTarvex && m_watch) dtmTarvex->SetInmateListDisplay(dynamic_cast<IInmateListDisplay *>(m_window));
        startup.FreeAll();
        db::setStatementObserver(previous);
        RegisterMainWindow(nullptr);
        line(QStringLiteral("END"));
        return code;
    }

private:
    void line(const QString &l) {
        m_log << l << '\n';
        m_log.flush();
    }
    // The database and CPU share of an operation, and the server sessions it opened, from the
    // counts at its start.
    void cost(const QString &name, qint64 statementNs, qint64 statements, qint64 cpuNs, qint64 links) {
        line(QStringLiteral("COST\t%1\t%2\t%3\t%4\t%5")
                 .arg(name)
                 .arg(double(m_statementNs - statementNs) / 1e6, 0, 'f', 1)
                 .arg(double(processCpuNs() - cpuNs) / 1e6, 0, 'f', 1)
                 .arg(m_statements - statements)
                 .arg(db::activity().linksOpened - links));
    }
    void commit(const QString &kind, const QStringList &keys) {
        line(QStringLiteral("COMMIT\t") + sitecheck::Committed{kind, keys}.line());
    }

    bool start(TProgramStartup &startup) {
        OfficerResponder boxes;
        ui::ModalDriver driver([this](const QString &m) { line(QStringLiteral("FAILED\tstart-up window: ") + m); });
        driver.then(QStringLiteral("frmLoginDialog"), [this](ui::ModalWindow &w) {
            w.setText(QStringLiteral("edtUserName"), userName(m_o.index));
            w.setText(QStringLiteral("edtPassword"), password());
            w.click(QStringLiteral("btnLogin"));
        });
        const qint64 cpuNs = processCpuNs(), links = db::activity().linksOpened;
        QElapsedTimer t;
        t.start();
        if (startup.Start() != TProgramStartup::Outcome::Ready || !MainWindow()) {
            QStringList said;
            for (const ui::Box &b : boxes.shown)
                said << b.text.simplified();
            line(QStringLiteral("FAILED\tstart-up: %1").arg(said.join(QLatin1String(" | "))));
            return false;
        }
        QApplication::processEvents();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        cost(QStringLiteral("start-up"), 0, 0, cpuNs, links);
        line(QStringLiteral("OP\tstart-up\t%1\tok").arg(ms, 0, 'f', 1));
        m_window = MainWindow();
        m_tabs = child<QTabWidget>("pgctrlInmates");
        m_search = child<TfraTvxSearch>("fraTvxSearch");
        m_refresh = child<QAction>("actRefreshInfo");
        m_view = child<QAction>("actViewInmate");
        m_newBooking = child<QAction>("actNewBooking");
        m_all = child<QRadioButton>(QStringLiteral("rgLastXTime%1").arg(kTimeWindowAll).toLatin1().constData());
        if (auto *display = dynamic_cast<IInmateListDisplay *>(m_window)) {
            m_watch = std::make_unique<CommitWatch>(display);
            dtmTarvex->SetInmateListDisplay(m_watch.get());
        }
        // The new booking's record view: the officer picks the person from the name index.
        TdtmTarvex::SetNewBookingRecordView([this] {
            // The booking's time as the site lets the officer enter it: now.
            ui::ModalDriver driver([](const QString &) {});
            driver.then(QStringLiteral("frmTimeStampEntry"), [](ui::ModalWindow &w) {
                w.setDateTime(QStringLiteral("dtpDateTime"), QDateTime::currentDateTime());
                w.click(QStringLiteral("btnOK"));
            });
            if (!dtmTarvex->AppendInmateFromMNI(m_person)) return 2;
            // What the officer fills in before the record view lets the new booking go.
            db::DataSet *b = dtmTarvex->tblTarvex;
            if (b->state() == db::DataSetState::Browse) b->edit();
            b->fieldByName(QStringLiteral("JURISDICTION"))->setValue(QStringLiteral("HOME"));
            b->fieldByName(QStringLiteral("INMATESTATUS"))->setValue(QStringLiteral("SE"));
            b->post();
            return 1;
        });
        m_jail = dtmTarvex->dbJAIL;
        m_faci = dtmTarvex->xsFacilityID.trimmed();
        // People of the index free to book: a slice of its own for each workstation.
        const auto people = m_jail->rows(
            QStringLiteral("SELECT TOP 4000 M.KORVID FROM MNI..MNI M WHERE M.TARVEX = 0 AND M.DOB IS NOT NULL "
                           "ORDER BY M.KORVID"));
        for (qsizetype i = m_o.index - 1; i < people.size(); i += qMax(1, m_o.workstations))
            m_people << people[i].value(0).toString().trimmed();
        return true;
    }

    template <class T> T *child(const char *name) {
        T *c = m_window->findChild<T *>(QLatin1String(name));
        if (!c) throw db::Error(QStringLiteral("The main window has no %1.").arg(QLatin1String(name)));
        return c;
    }

    void settle() { QApplication::processEvents(); }

    bool waitForTheDay() {
        if (m_o.startSignal.isEmpty()) return true;
        line(QStringLiteral("READY"));
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(m_o.startSignal)) {
            if (t.elapsed() > 600000) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(50);
        }
        return true;
    }

    // The officer's pause: the program keeps running its timers meanwhile.
    void think() {
        if (m_o.thinkMs <= 0) return;
        QEventLoop loop;
        QTimer::singleShot(int(m_rng.bounded(2 * m_o.thinkMs + 1)), &loop, &QEventLoop::quit);
        loop.exec();
    }

    // Runs one operation, timed, and logs its outcome; answers whether it succeeded.
    bool op(const QString &name, const std::function<bool()> &body) {
        OfficerResponder boxes;
        m_boxes = &boxes;
        QStringList unexpected;
        ui::ModalDriver driver([&](const QString &m) { unexpected << m; });
        // A last resort for a window nobody drives: the operation's own drivers act first.
        driver.setPatience(20000);
        // Where a workstation that never ends its day stood.
        line(QStringLiteral("BEGIN\t") + name);
        const qint64 statementNs = m_statementNs, statements = m_statements, cpuNs = processCpuNs(),
                     links = db::activity().linksOpened;
        m_opClock.start();
        bool ok = false;
        QString error, kind;
        try {
            ok = body();
        } catch (const db::Abort &) {
            ok = false;
        } catch (const std::exception &e) {
            // Nothing caught it before the program's last handler: the officer reads it as it is.
            error = QString::fromUtf8(e.what()).simplified();
            kind = kindOfText(error);
            kind = kind.isEmpty() ? (isRefusal(error) ? QStringLiteral("lock") : QStringLiteral("other"))
                                  : QStringLiteral("raw-") + kind;
        }
        m_boxes = nullptr;
        const double ms = m_measured >= 0 ? m_measured : double(m_opClock.nsecsElapsed()) / 1e6;
        m_measured = -1;
        // What the officer was told.
        for (const ui::Box &b : boxes.shown) {
            if (b.icon != ui::BoxIcon::Warning && b.icon != ui::BoxIcon::Error) continue;
            const QString text = b.text.simplified();
            const QString k = kindOfText(text);
            if (!k.isEmpty()) {
                kind = QStringLiteral("raw-") + k;
                error = text;
            } else if (kind.isEmpty()) {
                kind = isRefusal(text) ? QStringLiteral("lock") : QStringLiteral("other");
                error = text;
            }
        }
        if (kind.isEmpty() && !unexpected.isEmpty()) {
            kind = QStringLiteral("other");
            error = unexpected.join(QLatin1String(" | "));
        }
        if (kind.isEmpty() && !ok) {
            // A refusal may come as information too (a booking gone from the list meanwhile).
            QStringList said;
            bool refused = false;
            for (const ui::Box &b : boxes.shown) {
                said << b.text.simplified();
                refused = refused || isRefusal(said.last());
            }
            kind = refused ? QStringLiteral("lock") : QStringLiteral("other");
            if (refused)
                error = said.join(QLatin1String(" | "));
            else
                error = QStringLiteral("not done") +
                        (said.isEmpty() ? QString()
                                        : QStringLiteral(" after: ") + said.join(QLatin1String(" | ")));
        }
        cost(name, statementNs, statements, cpuNs, links);
        line(QStringLiteral("OP\t%1\t%2\t%3\t%4")
                 .arg(name)
                 .arg(ms, 0, 'f', 1)
                 .arg(kind.isEmpty() ? QStringLiteral("ok") : kind, error.left(300)));
        return kind.isEmpty();
    }

    // Every current booking in the list, whenever booked.
    void listAll() {
        if (m_tabs->currentIndex() != itAllInmates) {
            m_tabs->setCurrentIndex(itAllInmates);
            settle();
        }
        if (!m_all->isChecked()) {
            m_all->click();
            settle();
        }
    }
    bool locate(const QString &bookNo) {
        listAll();
        db::DataSet &list = *dtmTarvex->qryTarvex_MainGrid;
        if (list.locate(QStringLiteral("BOOKNO"), bookNo)) return true;
        m_refresh->trigger();
        settle();
        return list.locate(QStringLiteral("BOOKNO"), bookNo);
    }

    // --- the day's operations ----------------------------------------------------------------

    // Back on the current bookings' tab, every one of them shown: after a release the window shows
    // the released booking on its own tab, over the last day. Two clicks, each timed on its own:
    // the tab, then the time window.
    bool backToCurrentTab() {
        m_tabs->setCurrentIndex(itAllInmates);
        settle();
        return dtmTarvex->qryTarvex_MainGrid->isActive();
    }
    bool backToAllTimes() {
        m_all->click();
        settle();
        return dtmTarvex->qryTarvex_MainGrid->isActive();
    }

    // A search by a last name's first letter, and then the search cleared: each one click.
    bool searchList() {
        listAll();
        m_search->ClearAll();
        m_search->edtLastName->setText(QString(QLatin1Char(char('A' + m_rng.bounded(26)))));
        m_search->btnApply->click();
        settle();
        return dtmTarvex->qryTarvex_MainGrid->isActive();
    }
    bool clearSearch() {
        m_search->ClearAll();
        m_search->btnApply->click();
        settle();
        return dtmTarvex->qryTarvex_MainGrid->isActive();
    }

    bool refreshList() {
        listAll();
        m_refresh->trigger();
        settle();
        return dtmTarvex->qryTarvex_MainGrid->isActive();
    }

    // Any booking of the list, opened and closed again; the time is to the shown window.
    bool openRecordView() {
        listAll();
        db::DataSet &list = *dtmTarvex->qryTarvex_MainGrid;
        if (list.isEmpty()) return false;
        list.setRecNo(1 + int(m_rng.bounded(list.recordCount())));
        return viewRecord([](TfrmTvxInmRecView *, ui::ModalWindow &m) { m.click(QStringLiteral("btnCloseCancel")); });
    }

    // The record view of the list's current booking, with `inView` run on it once its modal loop
    // runs (the window may show, and let events through, before: closing it then would be lost
    // when its loop starts).
    bool viewRecord(const std::function<void(TfrmTvxInmRecView *, ui::ModalWindow &)> &inView,
                    bool timeToShown = true) {
        QElapsedTimer t;
        t.start();
        bool shown = false;
        const int base = QThread::currentThread()->loopLevel();
        auto fail = [this](const QString &m) { line(QStringLiteral("NOTE\trecord view: ") + m); };
        int closeTries = 0;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TfrmTvxInmRecView *rv = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *v = qobject_cast<TfrmTvxInmRecView *>(w); v && v->isVisible()) rv = v;
            if (!rv || QThread::currentThread()->loopLevel() <= base) return;
            if (QWidget *top = QApplication::activeModalWidget(); top && top != rv) {
                // Something stands over the record view as it opens: told, and closed.
                line(QStringLiteral("NOTE\trecord view: %1 over it").arg(top->objectName()));
                top->close();
                return;
            }
            if (shown) {
                // Still open after the officer's work in it: closed again, and what it said told.
                if (++closeTries % 100 == 0) {
                    QStringList said;
                    if (m_boxes)
                        for (const ui::Box &b : m_boxes->shown)
                            said << b.text.simplified();
                    line(QStringLiteral("NOTE\trecord view stays open after: ") + said.join(QLatin1String(" | ")));
                    // A booking whose officer has not yet given (or could not store) its
                    // jurisdiction and status cannot be closed without them: filled in as the
                    // booking officer fills them.
                    completeBooking();
                    rv->reject();
                }
                return;
            }
            if (timeToShown) m_measured = double(t.nsecsElapsed()) / 1e6;
            shown = true;
            ui::ModalWindow m(rv, fail);
            try {
                inView(rv, m);
            } catch (const ui::ModalStepError &) {
            }
        });
        poll.start();
        m_view->trigger();
        settle();
        return shown;
    }

    // The booking's mandatory entries, as the booking road gives them, where they are missing.
    void completeBooking() {
        db::DataSet *b = dtmTarvex->tblTarvex;
        if (!b || !b->isActive() || b->isEmpty()) return;
        try {
            for (const auto &[field, value] : {std::pair{"JURISDICTION", "HOME"}, std::pair{"INMATESTATUS", "SE"}}) {
                db::Field *f = b->fieldByName(QLatin1String(field));
                if (!f || !f->asString().trimmed().isEmpty()) continue;
                if (b->state() == db::DataSetState::Browse) b->edit();
                f->setValue(QLatin1String(value));
            }
            if (b->state() != db::DataSetState::Browse) b->post();
        } catch (const std::exception &e) {
            line(QStringLiteral("NOTE\trecord view: its booking could not be completed: ") +
                 QString::fromUtf8(e.what()).simplified().left(200));
        }
    }

    bool book() {
        // The officer's road refuses a person already in jail before the booking starts; the
        // slices of the workstations overlap, so another one may hold this person now.
        bool free = false;
        for (qsizetype tries = m_people.size(); tries > 0 && !free; --tries) {
            free = !dtmTarvex->ExistOnInmatesList(m_people.first());
            if (!free) m_people.append(m_people.takeFirst());
        }
        if (!free) return false;
        m_person = m_people.takeFirst();
        const QString before = dtmTarvex->xsTvxNO;
        m_newBooking->trigger();
        settle();
        // The officer's wait ends here: the check below is the run's own.
        m_measured = double(m_opClock.nsecsElapsed()) / 1e6;
        const QString bookNo = dtmTarvex->xsTvxNO.trimmed();
        if (bookNo.isEmpty() || bookNo == before ||
            m_jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TARVEX WHERE BOOKNO = :B AND KORVID = :K"),
                           {{QStringLiteral("B"), bookNo}, {QStringLiteral("K"), m_person}})
                    .toInt() != 1)
            return false;
        commit(QStringLiteral("booking"), {bookNo});
        m_mine.append({bookNo, m_person, 0});
        return true;
    }

    // A free bed of the facility, picked as the cell dialog shows them.
    bool freeBed(int &cell, int &bed) {
        const auto beds = m_jail->rows(
            QStringLiteral("SELECT TOP 30 B.CellKey, B.BedNo FROM CfgBed B JOIN CfgCell C ON C.CellKey = "
                           "B.CellKey WHERE C.FacilityID = :F AND B.Available = 1 AND (C.Allow = 0 OR C.AllowMany "
                           "= 1 OR C.OnCell < C.Allow) AND B.ReserveBookFKey IS NULL ORDER BY B.BedNo"),
            {{QStringLiteral("F"), m_faci}});
        if (beds.isEmpty()) return false;
        const QVariantList &b = beds[int(m_rng.bounded(int(beds.size())))];
        cell = b.value(0).toInt();
        bed = b.value(1).toInt();
        return true;
    }

    bool assignCell(const Booking &b) {
        int cell = 0, bed = 0;
        if (!freeBed(cell, bed)) return false;
        dtmTarvex->xsTvxNO = b.bookNo;
        return dtmCell->AssignInmateToCell(b.bookNo, cell, bed);
    }

    bool moveCell(const Booking &b) {
        int cell = 0, bed = 0;
        if (!freeBed(cell, bed)) return false;
        dtmTarvex->xsTvxNO = b.bookNo;
        try {
            dtmCell->MoveInmateToCell(b.bookNo, cell, bed);
        } catch (const ECellTaken &e) {
            // The cell dialog tells the officer so.
            ui::MessageBox::warning(e.text());
            return false;
        }
        commit(QStringLiteral("cell"), {b.bookNo, QString::number(cell)});
        return true;
    }

    void onBooking(const Booking &b) {
        dtmTarvex->xsTvxNO = b.bookNo;
        dtmTarvex->xsTvxMNINO = b.korvid;
    }

    // A case with two charges, each with a bond amount, and the officer's bond set from them.
    bool addCase(Booking &b) {
        TdtmTarvex *t = dtmTarvex;
        onBooking(b);
        ReopenWithParam(t->qryCases, QStringLiteral("BookNo"), b.bookNo);
        if (!t->AddCaseRec()) return false;
        t->qryCases->fieldByName(QStringLiteral("OBTS"))->setValue(QStringLiteral("LOAD-%1").arg(m_o.index));
        t->qryCases->post();
        const QString caseNo = t->qryCases->fieldByName(QStringLiteral("CASENO"))->asString().trimmed();
        commit(QStringLiteral("case"), {b.bookNo, caseNo});
        ++b.cases;
        t->xsTvxCASENO = caseNo;
        t->ApplyCaseBondChoice(TdtmTarvex::TCaseBondChoice::Leo, true);
        if (t->qryCases->isEditing()) t->qryCases->post();
        for (int i = 0; i < 2; ++i) {
            if (!t->AppendCharge()) return false;
            t->qryCharges->fieldByName(QStringLiteral("BONDCHARGEAMOUNT"))
                ->setMoney(db::Money::fromUnits((500 + 250 * i) * 10000));
            t->qryCharges->post();
            commit(QStringLiteral("charge"),
                   {b.bookNo, caseNo, t->qryCharges->fieldByName(QStringLiteral("CHARGENO"))->asString().trimmed()});
            t->CaseBondAfterChargeSaved();
        }
        return true;
    }

    bool addProperty(const Booking &b) {
        TdtmTarvex *t = dtmTarvex;
        onBooking(b);
        ReopenWithParam(t->qryProperty, QStringLiteral("BOOKNO"), b.bookNo);
        if (!t->AddPropertyRec()) return false;
        t->PostPropertyRec();
        const QString propNo = t->qryProperty->fieldByName(QStringLiteral("PROPERTYNO"))->asString().trimmed();
        commit(QStringLiteral("property"), {b.bookNo, propNo});
        t->xsPROPERTYNO = propNo;
        if (!t->AddPropItems(false)) return false;
        t->qryPropItems->fieldByName(QStringLiteral("QTY"))->setValue(1);
        t->qryPropItems->fieldByName(QStringLiteral("DESCRIPTION"))->setValue(QStringLiteral("WALLET, BROWN"));
        t->qryPropItems->fieldByName(QStringLiteral("KeptByInmate"))->setValue(true);
        t->qryPropItems->post();
        commit(QStringLiteral("item"),
               {b.bookNo, propNo, t->qryPropItems->fieldByName(QStringLiteral("PROPITEMNO"))->asString().trimmed()});
        return true;
    }

    bool checkOutAndIn(const Booking &b, bool out) {
        if (!locate(b.bookNo)) return false;
        onBooking(b);
        std::unique_ptr<ICheckInOut> m = CheckInOutLink().NewModule();
        TReasonInfo reason;
        reason.ReasonCode = 1;
        reason.Reason = QStringLiteral("COURT");
        // Every other time the inmate gives up the cell (a hospital stay) instead of keeping it.
        reason.KeepCell = m_rng.bounded(2) == 0;
        const bool done = out ? m->CheckOutInmate(dtmTarvex->qryTarvex_MainGrid, reason,
                                                   QDateTime::currentDateTime(), false)
                              : m->CheckInInmate(dtmTarvex->qryTarvex_MainGrid, reason, QDateTime::currentDateTime());
        if (done) commit(out ? QStringLiteral("checkout") : QStringLiteral("checkin"), {b.bookNo});
        return done;
    }

    // The release tab filled in as the officer fills it, then Release from the record view.
    bool release(const Booking &b) {
        const QDateTime now = QDateTime::currentDateTime();
        m_jail->execute(
            QStringLiteral("UPDATE TARVEX SET RELDATE = :D, RELTIME = :T, RELTIMESERVED = 1, RELSUPNAME = 'LOAD "
                           "SUPERVISOR', RELOFFNAME = 'LOAD OFFICER', RELOFFNO = '1', DONOTREL = 0, HOLD = 0, "
                           "HOLDEXT = 0, BONDOUT = 0, JURISDICTION = COALESCE(JURISDICTION, 'HOME'), INMATESTATUS = "
                           "COALESCE(INMATESTATUS, 'SE') WHERE BOOKNO = :B"),
            {{QStringLiteral("D"), QDateTime(now.date(), QTime(0, 0))},
             {QStringLiteral("T"), QDateTime(QDate(1899, 12, 30), now.time())},
             {QStringLiteral("B"), b.bookNo}});
        if (!locate(b.bookNo)) return false;
        bool committed = false;
        QElapsedTimer *answered = nullptr;
        OfficerResponder boxes;
        answered = &boxes.lastAnswer;
        m_watch->onCommitted = [&](const QString &bookNo) {
            if (bookNo.trimmed() != b.bookNo) return;
            committed = true;
            m_measured = double(answered->nsecsElapsed()) / 1e6;
        };
        viewRecord(
            [this](TfrmTvxInmRecView *rv, ui::ModalWindow &m) {
                rv->NavigateTabs(tabRelease);
                ui::ModalDriver warnings(
                    [this](const QString &msg) { line(QStringLiteral("NOTE\trelease: ") + msg); });
                warnings.then(QStringLiteral("frmReleaseValidationWarnings"),
                              [](ui::ModalWindow &v) { v.click(QStringLiteral("btnReleaseInmate")); });
                rv->acReleaseInmate->trigger();
                if (rv->isVisible()) m.click(QStringLiteral("btnCloseCancel"));
            },
            false);
        m_watch->onCommitted = nullptr;
        // The boxes of the release count as the operation's.
        for (const ui::Box &box : boxes.shown)
            if (box.icon == ui::BoxIcon::Warning || box.icon == ui::BoxIcon::Error) ui::MessageBox::warning(box.text);
        if (committed) commit(QStringLiteral("release"), {b.bookNo});
        return committed;
    }

    bool roster() {
        TdtmInmNameLongRpt m;
        m.xsTvxUserName = userName(m_o.index);
        db::Params p;
        p.set(QStringLiteral("FaciCode1"), m_faci);
        m.OpenInmateLong(false, QStringLiteral("AND ( FaciCode = :FaciCode1)"), p, true);
        const report::Document doc = report::generate(m.BuildInmateLong(false));
        return report::writePdf(doc, m_tmp.filePath(QStringLiteral("roster.pdf")));
    }

    void work() {
        QElapsedTimer day;
        day.start();
        const qint64 end = qint64(m_o.seconds) * 1000;
        int round = 0;
        auto go = [&](const char *name, const std::function<bool()> &body) {
            if (day.elapsed() >= end) return false;
            const bool ok = op(QLatin1String(name), body);
            think();
            return ok;
        };
        // Officers do not all begin at one instant.
        think();
        while (day.elapsed() < end) {
            ++round;
            if (m_tabs->currentIndex() != itAllInmates)
                go("list current tab", [this] { return backToCurrentTab(); });
            if (!m_all->isChecked()) go("list all times", [this] { return backToAllTimes(); });
            if (go("list search", [this] { return searchList(); }))
                go("list search cleared", [this] { return clearSearch(); });
            go("record view open", [this] { return openRecordView(); });
            if (go("booking", [this] { return book(); })) {
                Booking &b = m_mine.last();
                go("cell assign", [this, &b] { return assignCell(b); });
                go("case with charges", [this, &b] { return addCase(b); });
                go("property in", [this, &b] { return addProperty(b); });
            }
            go("list refresh", [this] { return refreshList(); });
            if (!m_mine.isEmpty()) {
                Booking b = m_mine[int(m_rng.bounded(int(m_mine.size())))];
                go("cell move", [this, &b] { return moveCell(b); });
                if (go("check out", [this, &b] { return checkOutAndIn(b, true); }))
                    go("check in", [this, &b] { return checkOutAndIn(b, false); });
            }
            go("record view open", [this] { return openRecordView(); });
            // The oldest of the officer's bookings goes home, one booking kept back.
            if (m_mine.size() > 1) {
                const Booking b = m_mine.first();
                if (go("release", [this, &b] { return release(b); })) {
                    m_mine.removeFirst();
                    m_people << b.korvid; // free to be booked again
                }
            }
            // Every fourth round, the workstations a round apart: fifty officers do not all print
            // the whole roster in the same minute.
            if ((round + m_o.index) % 4 == 0) go("roster to PDF", [this] { return roster(); });
        }
    }

    WorkstationOptions m_o;
    QRandomGenerator m_rng;
    QFile m_file;
    QTextStream m_log;
    QTemporaryDir m_tmp;
    QWidget *m_window = nullptr;
    QTabWidget *m_tabs = nullptr;
    TfraTvxSearch *m_search = nullptr;
    QAction *m_refresh = nullptr, *m_view = nullptr, *m_newBooking = nullptr;
    QRadioButton *m_all = nullptr;
    std::unique_ptr<CommitWatch> m_watch;
    db::Connection *m_jail = nullptr;
    QString m_faci, m_person;
    QStringList m_people;
    QList<Booking> m_mine;
    double m_measured = -1;  // an operation's own figure (to the shown window, from the last answer)
    QElapsedTimer m_opClock; // since the running operation began
    qint64 m_statementNs = 0, m_statements = 0;
    OfficerResponder *m_boxes = nullptr; // the running operation's
};

} // namespace

int runWorkstation(const WorkstationOptions &options) {
    Workstation w(options);
    return w.run();
}

} // namespace load
