// The inmate list's operations on a generated site of 2,000 current and 250,000 released
// bookings, measured headless in one run: each tab's list query with its time windows, a name
// search and a filtered search on released bookings, and a re-query that keeps the selection,
// each as the booking module's list dataset runs it through the search frame and as the plain SQL
// that it sends (Qt SQL, every row and value fetched); then, when the program has its main window,
// start-up to the shown window through the real start-up order with a scripted sign-in, each tab
// switched through the window, the two searches through its search bar and a refresh keeping the
// selected booking; and the release of an inmate with 5 cases, 20 charges and a cell from its
// record view, from the officer's last answer to the commit. Figures are medians of several runs,
// with the ratio to plain SQL and the budget.
//
//   bench_inmate_list [--dir DIR] [--pg "Data Source=...;Port=...;User ID=..."] [--runs N]
//                     [--current N] [--released N] [--rebuild] [--release-only] [--window-only]
//                     [--backend sqlite|pg|both]
//
// --window-only measures the main window alone (start-up, tabs, searches, refresh); --backend
// picks the backends (both by default: SQLite, then PostgreSQL when a server is named).
//
// The site is built once into DIR (default ./bench-site; DIR-pg for PostgreSQL) and reused by
// later runs, which bring it up to the current schema first. PostgreSQL is measured when --pg or
// TVX_BENCH_PG names a server. TVX_BENCH_SQL=1 prints each measured statement before its row.
#include "DemoData.h"
#include "SiteBuilder.h"
#include "app/Startup.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "harness/ModalDriver.h"
#include "housing/frmTvxCellAssigment.h"
#include "mainwindow/InmateListQuery.h"
#include "mainwindow/fraTvxSearch.h"
#include "mainwindow/frmTvxMainMenu.h"
#include "platform/db/Connection.h"
#include "platform/db/Session.h"
#include "platform/db/Sql.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include "recordview/fraTvxInmRecView.h"
#include "recordview/frmTvxInmRecView.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace {

QTextStream &out() {
    static QTextStream s(stdout);
    return s;
}

// The bench signs in as this user; its password is set afresh on every run.
const QString kUser = QStringLiteral("BENCH");
const QString kPassword = QStringLiteral("Bench-Site-2000");

// Every box is answered as Escape would answer it, and kept: nothing waits on a person.
class QuietResponder : public ui::Responder {
public:
    QuietResponder() { m_previous = ui::setResponder(this); }
    ~QuietResponder() override { ui::setResponder(m_previous); }
    ui::Answer respond(const ui::Box &box) override {
        texts << box.text;
        ui::Answer a;
        a.result = box.escapeButton != ui::NoButton ? box.escapeButton
                   : box.buttons.isEmpty()          ? ui::Ok
                                                    : box.buttons.last();
        return a;
    }
    QStringList texts;

private:
    ui::Responder *m_previous = nullptr;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Figure {
    double ms = 0;
    int rows = 0;
};

// Median of `runs` timed calls of `once` (after `warmUps` untimed calls that warm the caches and
// the statement); `prepare` runs untimed before each call.
Figure measure(int runs, const std::function<int()> &once, const std::function<void()> &prepare = {},
               int warmUps = 1) {
    std::vector<double> times;
    int rows = 0;
    for (int i = 0; i < warmUps; ++i) {
        if (prepare) prepare();
        rows = once();
    }
    for (int i = 0; i < runs; ++i) {
        if (prepare) prepare();
        QElapsedTimer t;
        t.start();
        rows = once();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return {median(times), rows};
}

// With TVX_BENCH_PROFILE set, one more untimed call of an operation is watched: its time, the
// sessions it opened, and its statements summed by text, the costliest first.
void profileOnce(const QString &name, const std::function<void()> &once) {
    if (!qEnvironmentVariableIsSet("TVX_BENCH_PROFILE")) return;
    struct Sum {
        int count = 0;
        qint64 nsecs = 0;
        QString catalog;
    };
    QHash<QString, Sum> sums;
    const db::StatementObserver previous =
        db::setStatementObserver([&](const QString &sql, const QString &catalog, qint64 nsecs) {
            Sum &sum = sums[sql.simplified().left(150)];
            ++sum.count;
            sum.nsecs += nsecs;
            sum.catalog = catalog;
        });
    const db::Activity before = db::activity();
    QElapsedTimer t;
    t.start();
    once();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    db::setStatementObserver(previous);
    const db::Activity after = db::activity();
    qint64 inStatements = 0;
    QList<QPair<QString, Sum>> list;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        inStatements += it->nsecs;
        list.append({it.key(), *it});
    }
    std::sort(list.begin(), list.end(),
              [](const auto &a, const auto &b) { return a.second.nsecs > b.second.nsecs; });
    out() << QStringLiteral("  profile of %1: %2 ms, %3 statements taking %4 ms, %5 sessions opened\n")
                 .arg(name)
                 .arg(ms, 0, 'f', 1)
                 .arg(after.statementsRun - before.statementsRun)
                 .arg(double(inStatements) / 1e6, 0, 'f', 1)
                 .arg(after.linksOpened - before.linksOpened);
    for (int i = 0; i < list.size() && i < 25; ++i)
        out() << QStringLiteral("    %1 x%2 %3 ms  %4\n")
                     .arg(list[i].second.catalog, -10)
                     .arg(list[i].second.count, -3)
                     .arg(double(list[i].second.nsecs) / 1e6, 7, 'f', 2)
                     .arg(list[i].first);
    out().flush();
}

// The statement a dataset runs, as it stands now: its SQL with the list's macros put in, and its
// parameter values.
struct Statement {
    QString sql;
    db::Params params;
};

Statement statementOf(const db::DataSet &list) {
    QList<QPair<QString, QString>> macros;
    for (const char *m : {"TableName", "AdditionalFields", "UserFilter"})
        macros.append({QLatin1String(m), list.macro(QLatin1String(m))});
    return {db::expandMacros(list.sql(), macros), list.params()};
}

// Plain SQL: the translated statement through Qt SQL, every row kept with all its values.
int plainRun(db::Connection &c, const Statement &st) {
    db::Session *s = c.session();
    const db::TranslatedSql &t = s->translated(st.sql);
    QSqlQuery q(s->db);
    q.setForwardOnly(true);
    q.prepare(t.text);
    for (const QString &n : t.paramNames)
        q.addBindValue(db::Session::bindable(st.params.value(n)));
    if (!q.exec()) throw db::Error(QStringLiteral("plain SQL failed: ") + t.text);
    std::vector<QVariantList> rows;
    const int n = q.record().count();
    while (q.next()) {
        QVariantList r;
        r.reserve(n);
        for (int i = 0; i < n; ++i)
            r.append(q.value(i));
        rows.push_back(std::move(r));
    }
    return int(rows.size());
}

// The statement with its values written in, for PostgreSQL's EXPLAIN, which takes no parameters.
// Only the bench's own values go in here.
QString withValues(const db::TranslatedSql &t, const db::Params &params) {
    QString out;
    int n = 0;
    bool quoted = false;
    for (const QChar ch : t.text) {
        if (ch == QLatin1Char('\'')) quoted = !quoted;
        if (ch != QLatin1Char('?') || quoted) {
            out += ch;
            continue;
        }
        const QVariant v = db::Session::bindable(params.value(t.paramNames.value(n++)));
        if (v.isNull())
            out += QLatin1String("NULL");
        else if (v.metaType().id() == QMetaType::QDateTime)
            out += QLatin1Char('\'') + v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
                   QLatin1Char('\'');
        else if (v.metaType().id() == QMetaType::QString)
            out += QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QLatin1String("''")) +
                   QLatin1Char('\'');
        else
            out += v.toString();
    }
    return out;
}

// What the backend does with a statement: a plan that reads a whole booking table is reported.
QString planOf(db::Connection &c, const Statement &st) {
    db::Session *s = c.session();
    const db::TranslatedSql &t = s->translated(st.sql);
    QSqlQuery q(s->db);
    const bool lite = c.backend() == db::Backend::SQLite;
    if (lite) {
        q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + t.text);
        for (const QString &n : t.paramNames)
            q.addBindValue(db::Session::bindable(st.params.value(n)));
    }
    // PostgreSQL prepares no EXPLAIN: the statement goes as text.
    if (!(lite ? q.exec() : q.exec(QStringLiteral("EXPLAIN ") + withValues(t, st.params))))
        return QStringLiteral("(plan not read: %1)").arg(q.lastError().text().simplified().left(80));
    QStringList scans;
    while (q.next()) {
        const QString l = q.value(lite ? 3 : 0).toString().simplified();
        for (const char *table : {"TVXHISTO", "TARVEX"}) {
            const QString name = QLatin1String(table);
            if (l.contains(QStringLiteral("SCAN ") + name, Qt::CaseInsensitive) ||
                l.contains(QStringLiteral("Seq Scan on ") + name, Qt::CaseInsensitive))
                scans.append(l);
        }
    }
    return scans.isEmpty() ? QStringLiteral("index")
                           : QStringLiteral("full scan: ") + scans.join(QLatin1String("; "));
}

QString siteFolder(const QString &dir, bool pg) {
    return pg ? dir + QStringLiteral("-pg") : dir;
}

site::SiteOptions siteOptions(const QString &folder, const QString &pg) {
    return {folder, pg.isEmpty() ? QString() : pg + QStringLiteral(";Server Database=tvxbench")};
}

// Builds the generated site once; a later run finds it, upgrades it and reuses it.
void ensureSite(const QString &dir, const QString &pg, int current, int released, bool rebuild) {
    const site::SiteOptions options = siteOptions(dir, pg);
    site::loadSchemas();
    if (rebuild || !QFileInfo::exists(site::iniPath(dir))) {
        if (QFileInfo::exists(dir)) QDir(dir).removeRecursively();
        if (!pg.isEmpty()) {
            // One server database per bench site; a rebuild starts it afresh.
            db::Connection m;
            m.setConnectionString(QStringLiteral("Backend=PostgreSQL;") + pg +
                                  QStringLiteral(";Server Database=postgres"));
            m.open();
            m.execute(QStringLiteral("DROP DATABASE IF EXISTS tvxbench"));
        }
        out() << "Building the site in " << dir << "\n";
        site::createSite(options, &out());
    } else {
        // Indexes the schema gained since the site was built are added.
        site::upgradeSite(dir);
    }
    db::Connection jail;
    jail.setConnectionString(site::connectionString(options, QStringLiteral("Jail")));
    jail.open();
    if (jail.scalar(QStringLiteral("SELECT COUNT(*) FROM TVXHISTO")).toInt() > 0) {
        out() << "Reusing the site in " << dir << "\n";
    } else {
        out() << "Generating " << current << " current and " << released << " released bookings\n";
        out().flush();
        demo::DemoOptions o;
        o.currentBookings = current;
        o.releasedBookings = released;
        o.seed = 1;
        site::fillDemoData(dir, o, &out());
    }
    // The officer who signs in to the window.
    site::UserOptions u;
    u.userName = kUser;
    u.password = kPassword;
    u.fullName = QStringLiteral("BENCH MARK OFFICER");
    u.fullRights = true;
    u.mustChange = false;
    try {
        site::addUser(dir, u);
    } catch (const std::exception &) {
        site::setUserPassword(dir, kUser, kPassword, false);
    }
}

struct Row {
    QString name;
    Figure plain, measured;
    double budget = 150;
    QString plan;
};

class Report {
public:
    explicit Report(const QString &title) {
        out() << "\n" << title << "\n";
        out() << QStringLiteral("%1 %2 %3 %4 %5 %6  %7\n")
                     .arg("operation", -34)
                     .arg("rows", 7)
                     .arg("plain ms", 9)
                     .arg("list ms", 9)
                     .arg("ratio", 6)
                     .arg("budget", 7)
                     .arg("plan");
    }
    void add(const Row &r) {
        const bool over = r.measured.ms > r.budget;
        out() << QStringLiteral("%1 %2 %3 %4 %5 %6  %7\n")
                     .arg(r.name, -34)
                     .arg(r.measured.rows, 7)
                     .arg(r.plain.ms, 9, 'f', 1)
                     .arg(r.measured.ms, 9, 'f', 1)
                     .arg(r.plain.ms > 0 ? r.measured.ms / r.plain.ms : 0, 6, 'f', 2)
                     .arg(over ? QStringLiteral("OVER") : QStringLiteral("ok"), 7)
                     .arg(r.plan);
        out().flush();
    }
};

// The statement of any dataset as it stands now, with the named macros put in.
Statement statementOfDataSet(const db::DataSet &d, const QStringList &macroNames = {}) {
    QList<QPair<QString, QString>> macros;
    for (const QString &m : macroNames)
        macros.append({m, d.macro(m)});
    return {db::expandMacros(d.sql(), macros), d.params()};
}

// The plain SQL figure and the plan of the statement that the list ran last.
void addPlain(Row &r, db::Connection &jail, const db::DataSet &list, int runs) {
    const Statement st = statementOf(list);
    if (qEnvironmentVariableIsSet("TVX_BENCH_SQL")) out() << r.name << "\n" << st.sql << "\n" << Qt::flush;
    r.plain = measure(runs, [&] { return plainRun(jail, st); });
    r.plan = planOf(jail, st);
}

// A re-query with a row in the middle of the list selected, which must stay selected.
Row keepingSelection(const QString &name, db::DataSet &list, db::Connection &jail, int runs,
                     const std::function<void()> &requery) {
    list.setRecNo(list.recordCount() / 2);
    const QString key = list.fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
    Row r;
    r.name = name;
    // A short operation on a shared machine: three warm-ups and the median of at least 15 runs,
    // so that one slow run (another process, the allocator) does not move the figure.
    r.measured = measure(
        qMax(15, 3 * runs),
        [&] {
            requery();
            return list.recordCount();
        },
        {}, 3);
    if (list.fieldByName(QStringLiteral("UNIQUEKEY"))->asString() != key)
        out() << "  (" << name << " lost the selected row)\n";
    addPlain(r, jail, list, qMax(15, 3 * runs));
    // At most 100 ms, and little more than the statement itself.
    r.budget = qMin(100.0, 1.3 * r.plain.ms + 20);
    return r;
}

// The time window's items as the window captions them, shortened.
const char *const kWindowNames[] = {"24 h", "48 h", "7 days", "14 days", "all"};

// The search bar's two searches on released bookings: a last name as typed, and several filters
// at once (last and first name, booking date range) in the advanced search.
void nameSearch(TfraTvxSearch &s) {
    s.ClearAll();
    s.edtLastName->setText(QStringLiteral("JOHN"));
}

void filteredSearch(TfraTvxSearch &s, const QDate &today) {
    s.ClearAll();
    if (!s.AdvancedSearchEnabled()) s.ckAdvancedSearchEnabled->click();
    s.pcSearch->setCurrentWidget(s.tsNameSearch);
    s.edtLastName->setText(QStringLiteral("S"));
    s.edtFirstName->setText(QStringLiteral("J"));
    s.pcSearch->setCurrentWidget(s.tsBookingSearch);
    s.dtpBookFromDate->setValue(today.addYears(-3).startOfDay());
    s.dtpBookToDate->setValue(today.startOfDay());
}

void leaveAdvanced(TfraTvxSearch &s) {
    if (s.AdvancedSearchEnabled()) s.ckAdvancedSearchEnabled->click();
    s.pcSearch->setCurrentWidget(s.tsNameSearch);
    s.ClearAll();
}

// The list as the booking module holds it, searched through the search frame the way the main
// window's MainMenuFilter does: the tab's query into the list's macros, then the frame's search.
void benchList(db::Connection &jail, const QString &faci, const QString &agency, int runs, Report &report) {
    TdtmSharedINI settings;
    dtmSharedINI = &settings;
    TdtmTarvex module;
    dtmTarvex = &module;
    module.xsFacilityID = faci;
    db::DataSet &list = *module.qryTarvex_MainGrid;
    TfraTvxSearch search(nullptr, &list, module.dbJAIL);
    search.FacilityID = faci;
    search.UpdateFACIChange();
    search.resize(778, 134);
    QuietResponder boxes;

    const QDateTime now = QDateTime::currentDateTime();
    auto choose = [&](int tab, int window) {
        TInmateListChoice c;
        c.Tab = tab;
        c.TimeWindowItem = window;
        c.FacilityID = faci;
        c.AgencyAbbrev = agency;
        c.Now = now;
        const TInmateListQuery q = BuildInmateListQuery(c);
        list.close();
        ApplyInmateListQuery(list, q);
        search.FilterList()->ResultsLimit = q.ResultsLimit;
    };
    auto run = [&] {
        search.actApplyExecute();
        return list.recordCount();
    };
    auto row = [&](const QString &name, const std::function<void()> &prepare) {
        Row r;
        r.name = name;
        r.measured = measure(runs, run, prepare);
        addPlain(r, jail, list, runs);
        report.add(r);
    };

    for (int tab = 0; tab < 5; ++tab)
        for (int w = 0; w < 5; ++w)
            row(QStringLiteral("tab %1, %2").arg(tab).arg(QLatin1String(kWindowNames[w])),
                [&, tab, w] { choose(tab, w); });
    row(QStringLiteral("released: name search"), [&] {
        choose(itReleased, kTimeWindowAll);
        nameSearch(search);
    });
    row(QStringLiteral("released: filtered search"), [&] {
        choose(itReleased, kTimeWindowAll);
        filteredSearch(search, now.date());
    });
    leaveAdvanced(search);

    // A re-query keeping the selection, as MainMenuFilter does it: the list is open on all
    // current bookings, the search runs again and the selected row is found again by its key.
    choose(itAllInmates, kTimeWindowAll);
    run();
    report.add(keepingSelection(QStringLiteral("re-query keeping selection"), list, jail, runs, [&] {
        const QVariant key = list.fieldByName(QStringLiteral("UNIQUEKEY"))->value();
        run();
        list.locate(QStringLiteral("UNIQUEKEY"), key);
    }));
    list.close();
    dtmTarvex = nullptr;
    dtmSharedINI = nullptr;
}

// ---- the main window ------------------------------------------------------------------------

template <class T> T *child(QWidget *w, const char *name) {
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c) throw db::Error(QStringLiteral("The main window has no %1.").arg(QLatin1String(name)));
    return c;
}

// Runs the real start-up order with a scripted sign-in; answers the shown main window or nullptr.
// `signInShown` receives the milliseconds of `clock` when the sign-in dialog stood ready.
QWidget *startProgram(TProgramStartup &startup, QuietResponder &boxes, const QElapsedTimer *clock = nullptr,
                      double *signInShown = nullptr) {
    // A window nobody expected is told and closed, and start-up goes on without it.
    ui::ModalDriver driver([](const QString &m) { out() << "  start-up window: " << m << "\n"; });
    driver.then(QStringLiteral("frmLoginDialog"), [=](ui::ModalWindow &w) {
        if (clock && signInShown) *signInShown = double(clock->nsecsElapsed()) / 1e6;
        w.setText(QStringLiteral("edtUserName"), kUser);
        w.setText(QStringLiteral("edtPassword"), kPassword);
        w.click(QStringLiteral("btnLogin"));
    });
    const int before = int(boxes.texts.size());
    if (startup.Start() != TProgramStartup::Outcome::Ready || !MainWindow()) {
        for (qsizetype i = before; i < boxes.texts.size(); ++i)
            out() << "  start-up said: " << QString(boxes.texts[i]).replace(QLatin1String("\r\n"), " ")
                  << "\n";
        startup.FreeAll();
        return nullptr;
    }
    QApplication::processEvents(); // the first paint
    return MainWindow();
}

// ---- the record view ------------------------------------------------------------------------

// The record view opened through View/Modify on a booking of the list, to its shown Info tab; then
// each tab entered from the Info tab. Beside each, the plain SQL of the statements it runs.
void benchRecordView(QWidget *w, db::Connection &jail, int runs, Report &report) {
    db::DataSet &list = *dtmTarvex->qryTarvex_MainGrid;
    auto *view = child<QAction>(w, "actViewInmate");
    if (list.isEmpty()) return;
    list.setRecNo(list.recordCount() / 2);
    std::vector<double> opens;
    std::vector<std::vector<double>> tabTimes(15);
    std::vector<Statement> openStatements;
    std::vector<std::vector<Statement>> tabStatements(15);
    QStringList tabNames;
    auto settle = [] { QApplication::processEvents(); };
    for (int i = 0; i <= runs; ++i) {
        const bool last = i == runs;
        QElapsedTimer t;
        // Runs once the record view's modal loop has started, i.e. the window stands shown (a
        // call that comes earlier, from a step that lets events through, tries again).
        std::function<void()> shown;
        shown = [&, i, last] {
            auto *rv = qobject_cast<TfrmTvxInmRecView *>(QApplication::activeModalWidget());
            if (!rv) {
                QTimer::singleShot(0, shown);
                return;
            }
            settle();
            const double ms = double(t.nsecsElapsed()) / 1e6;
            if (i > 0) opens.push_back(ms);
            if (last) {
                TdtmTarvex *d = dtmTarvex;
                for (int tab = 0; tab < 15; ++tab)
                    tabNames << rv->fraTvxInmRecView1->pgctrlInmateRecView->tabText(tab);
                openStatements = {statementOfDataSet(*d->tblTarvex), statementOfDataSet(*d->qryInmateSkills),
                                  statementOfDataSet(*d->qryInmateAvailibleSkills)};
                for (int round = 0; round <= runs; ++round)
                    for (int tab = 1; tab < 15; ++tab) {
                        rv->NavigateTabs(tabInfo);
                        settle();
                        QElapsedTimer tt;
                        // The sentencing library's window (the site's stand-in) is closed as soon
                        // as it shows; its showing counts in the tab's time.
                        bool entering = true;
                        std::function<void()> closeSentence;
                        closeSentence = [&closeSentence, &entering] {
                            QWidget *m = QApplication::activeModalWidget();
                            if (m && m->objectName() == QLatin1String("frmSentence"))
                                m->close();
                            else if (entering)
                                QTimer::singleShot(0, closeSentence);
                        };
                        if (tab == tabSentence) QTimer::singleShot(0, closeSentence);
                        tt.start();
                        rv->NavigateTabs(tab);
                        entering = false;
                        settle();
                        if (round > 0) tabTimes[size_t(tab)].push_back(double(tt.nsecsElapsed()) / 1e6);
                    }
                auto st = [](db::DataSet *ds, const QStringList &m = {}) {
                    return statementOfDataSet(*ds, m);
                };
                tabStatements[1] = {st(d->qryProperty), st(d->qryTvxIssuedProp)};
                tabStatements[2] = {st(d->qryMedical)};
                tabStatements[3] = {st(d->qryKpFrom), st(d->qryDeletedKeepFrom), st(d->qryTvxWatchLog),
                                    st(d->qryTvxVisitRestrictionLog)};
                tabStatements[4] = {st(d->qryVisit)};
                tabStatements[5] = {st(d->qryCases)};
                tabStatements[6] = {st(d->qryCases)};
                tabStatements[7] = {st(d->qryEvent)};
                tabStatements[8] = {st(d->qryTvxMove)};
                tabStatements[10] = {st(d->qryJL_TVX_XRef)};
                tabStatements[11] = {st(rv->qryAttachments)};
                tabStatements[12] = {st(d->qryVictims, {QStringLiteral("Where")})};
                tabStatements[13] = {st(d->qrySpecialRequirements)};
                tabStatements[14] = {st(rv->qryMainGridIncidents,
                                        {QStringLiteral("TarvexFilter"), QStringLiteral("UserFilter")})};
            }
            // Leave without the close-time questions: they are not part of opening.
            if (dtmTarvex->xsJailTableInUse->isEditing()) dtmTarvex->xsJailTableInUse->cancel();
            dtmTarvex->xbViewMode = true;
            rv->reject();
        };
        auto open = [&] {
            QTimer::singleShot(0, shown);
            t.start();
            view->trigger();
            settle();
        };
        // The untimed first open is the one profiled.
        if (i == 0 && qEnvironmentVariableIsSet("TVX_BENCH_PROFILE"))
            profileOnce(QStringLiteral("record view open"), open);
        else
            open();
    }
    auto plainOf = [&](const std::vector<Statement> &sts) {
        return measure(runs, [&] {
            int n = 0;
            for (const Statement &st : sts)
                n += plainRun(jail, st);
            return n;
        });
    };
    Row open;
    open.name = QStringLiteral("record view: open to Info tab");
    open.measured = {median(opens), 1};
    open.plain = plainOf(openStatements);
    open.budget = 250;
    open.plan = QStringLiteral("(booking row and skills)");
    report.add(open);
    for (int tab = 1; tab < 15; ++tab) {
        Row r;
        r.name = QStringLiteral("record view: tab %1").arg(tabNames.value(tab));
        r.measured = {median(tabTimes[size_t(tab)]), 0};
        if (!tabStatements[size_t(tab)].empty()) r.plain = plainOf(tabStatements[size_t(tab)]);
        r.measured.rows = r.plain.rows;
        if (qEnvironmentVariableIsSet("TVX_BENCH_SQL"))
            for (const Statement &st : tabStatements[size_t(tab)])
                out() << r.name << "\n" << st.sql << "\n";
        report.add(r);
    }
}

// ---- housing --------------------------------------------------------------------------------

const int kBenchDorms = 8, kBenchCellsPerDorm = 50, kBenchBedsPerCell = 5;

// The facility's housing laid out as the cell dialog's measure wants it: its current bookings in
// 400 cells of five beds (eight dorms of 50), a tenth of the beds reserved. Done once per site.
void ensureHousing(db::Connection &jail, const QString &faci) {
    const int cells =
        jail.scalar(
                QStringLiteral("SELECT COUNT(*) FROM CfgCell WHERE FacilityID = :F AND DormCode LIKE 'HB%'"),
                {{QStringLiteral("F"), faci}})
            .toInt();
    if (cells == kBenchDorms * kBenchCellsPerDorm) return;
    out() << "Laying out " << kBenchDorms * kBenchCellsPerDorm << " cells for the facility's inmates\n";
    out().flush();
    const db::Params f{{QStringLiteral("F"), faci}};
    db::inTransaction(jail, [&] {
        jail.execute(QStringLiteral("DELETE FROM CfgBed WHERE CellKey IN (SELECT CellKey FROM CfgCell WHERE "
                                    "FacilityID = :F)"),
                     f);
        jail.execute(QStringLiteral("DELETE FROM CfgCell WHERE FacilityID = :F"), f);
        jail.execute(QStringLiteral("DELETE FROM CFGDORMS WHERE FACILITYID = :F"), f);
        const QString desc =
            jail.scalar(QStringLiteral("SELECT FACILITYDESC FROM CFGFACI WHERE FACILITYID = :F"), f)
                .toString();
        for (int d = 1; d <= kBenchDorms; ++d) {
            const QString dorm = QStringLiteral("HB%1").arg(d);
            jail.execute(
                QStringLiteral("INSERT INTO CFGDORMS (FACILITYID, DORMCODE, DORMDESC, UNIQUEKEY) VALUES "
                               "(:F, :D, :DESC, :K)"),
                {{QStringLiteral("F"), faci},
                 {QStringLiteral("D"), dorm},
                 {QStringLiteral("DESC"), QStringLiteral("Housing Block %1").arg(d)},
                 {QStringLiteral("K"), QStringLiteral("BENCHDORM%1").arg(d)}});
            for (int c = 1; c <= kBenchCellsPerDorm; ++c)
                jail.execute(
                    QStringLiteral("INSERT INTO CfgCell (FacilityID, Facility, DormCode, Pod, CellNo, "
                                   "CellType, Allow, AllowMany, OnCell, Available, UNIQUEKEY) VALUES (:F, "
                                   ":FD, :D, :P, :C, 'Cell', :A, 0, 0, 1, :K)"),
                    {{QStringLiteral("F"), faci},
                     {QStringLiteral("FD"), desc},
                     {QStringLiteral("D"), dorm},
                     {QStringLiteral("P"), QStringLiteral("P%1").arg(1 + c / 25)},
                     {QStringLiteral("C"), QStringLiteral("%1-%2").arg(d).arg(c, 3, 10, QLatin1Char('0'))},
                     {QStringLiteral("A"), kBenchBedsPerCell},
                     {QStringLiteral("K"), QStringLiteral("BENCHCELL%1-%2").arg(d).arg(c)}});
        }
        jail.execute(
            QStringLiteral("INSERT INTO CfgBed (CellKey, CellNo, BedDesc, Available, UniqueKey) SELECT "
                           "C.CellKey, C.CellNo, :B, 1, C.UNIQUEKEY || :B FROM CfgCell C WHERE "
                           "C.FacilityID = :F"),
            {{QStringLiteral("F"), faci}, {QStringLiteral("B"), QStringLiteral("A")}});
        for (const char *b : {"B", "C", "D", "E"})
            jail.execute(
                QStringLiteral("INSERT INTO CfgBed (CellKey, CellNo, BedDesc, Available, UniqueKey) SELECT "
                               "C.CellKey, C.CellNo, :B, 1, C.UNIQUEKEY || :B FROM CfgCell C WHERE "
                               "C.FacilityID = :F"),
                {{QStringLiteral("F"), faci}, {QStringLiteral("B"), QLatin1String(b)}});
        const auto beds =
            jail.rows(QStringLiteral("SELECT B.BedNo, B.CellKey, C.DormCode, C.CellNo, B.BedDesc, "
                                     "B.UniqueKey FROM CfgBed B JOIN CfgCell C ON C.CellKey = "
                                     "B.CellKey WHERE C.FacilityID = :F ORDER BY C.CellNo, B.BedDesc"),
                      f);
        const auto bookings = jail.rows(
            QStringLiteral("SELECT BOOKNO, UNIQUEKEY FROM TARVEX WHERE FACICODE = :F ORDER BY BOOKNO"), f);
        for (int i = 0; i < bookings.size() && i < beds.size(); ++i) {
            const QVariantList &b = beds[i];
            const QString text = b.value(2).toString() + QLatin1Char('-') + b.value(3).toString() +
                                 QLatin1Char('*') + b.value(4).toString();
            jail.execute(
                QStringLiteral("UPDATE TARVEX SET CELLKEY = :C, BED = :B, CELLNO = :T, CELLLOCATION = :T "
                               "WHERE BOOKNO = :N"),
                {{QStringLiteral("C"), b.value(1)},
                 {QStringLiteral("B"), b.value(0).toString()},
                 {QStringLiteral("T"), text},
                 {QStringLiteral("N"), bookings[i].value(0)}});
            jail.execute(QStringLiteral("UPDATE CfgBed SET Available = 0 WHERE BedNo = :B"),
                         {{QStringLiteral("B"), b.value(0)}});
            // Every tenth inmate has another bed reserved.
            if (i % 10 == 0 && i + 7 < beds.size())
                jail.execute(
                    QStringLiteral("UPDATE CfgBed SET ReserveBookFKey = :K, ReserveDateTime = :AT WHERE "
                                   "BedNo = :B"),
                    {{QStringLiteral("K"), bookings[i].value(1)},
                     {QStringLiteral("AT"), QDateTime::currentDateTime()},
                     {QStringLiteral("B"), beds[i + 7].value(0)}});
        }
        jail.execute(
            QStringLiteral("UPDATE CfgCell SET OnCell = (SELECT COUNT(*) FROM TARVEX T WHERE T.CELLKEY = "
                           "CfgCell.CellKey) WHERE FacilityID = :F"),
            f);
    });
}

// The cell dialog opened for an inmate of the list, shown and closed, and the plain SQL of the
// three lists it reads on opening.
void benchCellDialog(db::Connection &jail, int runs, Report &report) {
    const QVariant bookNo = jail.scalar(
        QStringLiteral("SELECT MIN(BOOKNO) FROM TARVEX WHERE FACICODE = :F AND CELLKEY IS NOT NULL"),
        {{QStringLiteral("F"), dtmTarvex->xsFacilityID.trimmed()}});
    if (bookNo.isNull()) return;
    dtmTarvex->xsTvxNO = bookNo.toString();
    Row r;
    r.name = QStringLiteral("housing: cell dialog open");
    r.budget = 250;
    r.measured = measure(runs, [] {
        QTimer::singleShot(0, [] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) d->reject();
        });
        ViewCellAssignmentForAssign();
        return 0;
    });
    TfrmTvxCellAssigment dlg;
    dlg.OpenDataSets();
    r.measured.rows =
        dlg.qryCfgDorms->recordCount() + dlg.QryCfgCell->recordCount() + dlg.qryCfgBed->recordCount();
    const Statement lists[] = {statementOfDataSet(*dlg.qryCfgDorms), statementOfDataSet(*dlg.QryCfgCell),
                               statementOfDataSet(*dlg.qryCfgBed)};
    r.plain = measure(runs, [&] {
        int rows = 0;
        for (const Statement &st : lists)
            rows += plainRun(jail, st);
        return rows;
    });
    r.plan =
        QStringLiteral("(%1 cells in the facility, %2 inmates housed)")
            .arg(jail.scalar(QStringLiteral("SELECT COUNT(*) FROM CfgCell WHERE FacilityID = :F"),
                             {{QStringLiteral("F"), dtmTarvex->xsFacilityID.trimmed()}})
                     .toInt())
            .arg(jail.scalar(QStringLiteral("SELECT COUNT(*) FROM TARVEX WHERE FACICODE = :F AND CELLKEY IS "
                                            "NOT NULL"),
                             {{QStringLiteral("F"), dtmTarvex->xsFacilityID.trimmed()}})
                     .toInt());
    report.add(r);
}

// ---- the release -----------------------------------------------------------------------------

const char *const kReleaseConfirm = "Release this inmate?  Are you sure?";

// Answers the release's last question with Yes and notes when; every other box as Escape would.
class ReleaseResponder : public QuietResponder {
public:
    ui::Answer respond(const ui::Box &box) override {
        if (box.text != QLatin1String(kReleaseConfirm)) return QuietResponder::respond(box);
        texts << box.text;
        lastAnswer.start();
        ui::Answer a;
        a.result = ui::Yes;
        return a;
    }
    QElapsedTimer lastAnswer;
};

// The main window as the booking module reaches it, noting when the release has committed (the
// module turns to the list only then).
class CommitClock : public IInmateListDisplay {
public:
    explicit CommitClock(IInmateListDisplay *window) : m_window(window) {}
    void SetInmateTabCaption(int tabIndex, const QString &caption) override {
        m_window->SetInmateTabCaption(tabIndex, caption);
    }
    void SetStatusPanelText(int panel, const QString &text) override {
        m_window->SetStatusPanelText(panel, text);
    }
    void SelectInmateTab(int tabIndex) override { m_window->SelectInmateTab(tabIndex); }
    void ShowReleasedBooking(const QString &bookNo) override {
        if (onCommitted) onCommitted();
        m_window->ShowReleasedBooking(bookNo);
    }
    std::function<void()> onCommitted;

private:
    IInmateListDisplay *m_window;
};

// A housed inmate of the facility made ready for release: exactly 5 open cases of 4 charges each,
// the release data filled in. Answers its booking number (empty when none is left).
QString prepareRelease(db::Connection &jail, const QString &faci) {
    const auto rows =
        jail.rows(QStringLiteral("SELECT TOP 1 BOOKNO, KORVID FROM TARVEX WHERE FACICODE = :F AND "
                                 "CELLKEY IS NOT NULL AND NAMERELEAS = 0 ORDER BY BOOKNO"),
                  {{QStringLiteral("F"), faci}});
    if (rows.isEmpty()) return {};
    const QString bookNo = rows[0].value(0).toString(), korvid = rows[0].value(1).toString();
    const QDateTime now = QDateTime::currentDateTime();
    db::inTransaction(jail, [&] {
        const db::Params b{{QStringLiteral("B"), bookNo}};
        jail.execute(QStringLiteral("DELETE FROM TVXCHARGE WHERE BOOKNO = :B"), b);
        jail.execute(QStringLiteral("DELETE FROM TVXCASE WHERE BOOKNO = :B"), b);
        for (int c = 1; c <= 5; ++c) {
            const QString caseNo = QStringLiteral("R%1-%2").arg(bookNo).arg(c);
            jail.execute(
                QStringLiteral("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, ACTIVE, CANCEL, "
                               "BONDNONE, UNIQUEKEY) VALUES (:B, :C, :N, :K, 1, 0, 0, :U)"),
                {{QStringLiteral("B"), bookNo},
                 {QStringLiteral("C"), caseNo},
                 {QStringLiteral("N"), c},
                 {QStringLiteral("K"), korvid},
                 {QStringLiteral("U"), NewUniqueKey()}});
            for (int g = 1; g <= 4; ++g)
                jail.execute(
                    QStringLiteral("INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, "
                                   "UNIQUEKEY) VALUES (:B, :C, :G, :N, :K, :U)"),
                    {{QStringLiteral("B"), bookNo},
                     {QStringLiteral("C"), caseNo},
                     {QStringLiteral("G"), QString::number(g)},
                     {QStringLiteral("N"), g},
                     {QStringLiteral("K"), korvid},
                     {QStringLiteral("U"), NewUniqueKey()}});
        }
        jail.execute(
            QStringLiteral("UPDATE TARVEX SET RELDATE = :D, RELTIME = :T, RELTIMESERVED = 1, RELSUPNAME = "
                           "'BENCH SUPERVISOR', RELOFFNAME = 'BENCH OFFICER', RELOFFNO = '1', DONOTREL = 0, "
                           "HOLD = 0, HOLDEXT = 0, BONDOUT = 0, JURISDICTION = COALESCE(JURISDICTION, "
                           "'HOME'), INMATESTATUS = COALESCE(INMATESTATUS, 'SE'), BOOKDATE = :BD, "
                           "BOOKTIME = :BT WHERE BOOKNO = :B"),
            {{QStringLiteral("D"), QDateTime(now.date(), QTime(0, 0))},
             {QStringLiteral("T"), QDateTime(QDate(1899, 12, 30), now.time())},
             {QStringLiteral("BD"), QDateTime(now.date().addDays(-3), QTime(0, 0))},
             {QStringLiteral("BT"), QDateTime(QDate(1899, 12, 30), QTime(8, 0))},
             {QStringLiteral("B"), bookNo}});
    });
    return bookNo;
}

// The release's own writes as plain statements in one transaction, rolled back: what the database
// needs for them without the program's layers.
double plainRelease(db::Connection &jail, const QString &bookNo) {
    const db::Params b{{QStringLiteral("B"), bookNo}};
    const QString history = jail.tableColumns(QStringLiteral("TVXHISTO")).join(QLatin1Char(','));
    QStringList common;
    for (const QString &c : jail.tableColumns(QStringLiteral("TARVEX")))
        if (history.split(QLatin1Char(',')).contains(c, Qt::CaseInsensitive)) common << c;
    QElapsedTimer t;
    t.start();
    jail.startTransaction();
    for (const char *sql :
         {"UPDATE TVXMOVE SET RELEASED = 1 WHERE BOOKNO = :B",
          "UPDATE TvxWatchLog SET Complete = 1 WHERE BookNo = :B",
          "UPDATE TvxVisit SET Active = 0 WHERE Inm_BookNo = :B",
          "UPDATE TvxVstLog SET Active = 0 WHERE BookNo = :B",
          "UPDATE CfgCell SET OnCell = OnCell - 1 WHERE CellKey = (SELECT CELLKEY FROM TARVEX WHERE BOOKNO = "
          ":B)",
          "UPDATE CheckInOut SET CheckOutReasonCode = -2 WHERE BookNo = :B AND CheckOutTime IS NULL",
          "UPDATE TvxIssuedProp SET Returned = 1 WHERE BookNo = :B",
          "UPDATE TARVEX SET CHECKEDIN = 0 WHERE BOOKNO = :B"})
        jail.execute(QLatin1String(sql), b);
    // The column names come from the schema itself.
    jail.execute(QStringLiteral("INSERT INTO TVXHISTO (%1) SELECT %1 FROM TARVEX WHERE BOOKNO = :B")
                     .arg(common.join(QLatin1Char(','))),
                 b);
    jail.execute(QStringLiteral("DELETE FROM TARVEX WHERE BOOKNO = :B"), b);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    jail.rollback();
    return ms;
}

// Releases `runs` + 1 inmates through their record views (the first untimed).
void benchRelease(QWidget *w, db::Connection &jail, int runs, Report &report) {
    TdtmTarvex *t = dtmTarvex;
    const QString faci = t->xsFacilityID.trimmed();
    auto *tabs = child<QTabWidget>(w, "pgctrlInmates");
    auto *view = child<QAction>(w, "actViewInmate");
    auto *all =
        child<QRadioButton>(w, QStringLiteral("rgLastXTime%1").arg(kTimeWindowAll).toLatin1().constData());
    auto *window = dynamic_cast<IInmateListDisplay *>(w);
    if (!window) return;
    CommitClock clock(window);
    t->SetInmateListDisplay(&clock);
    dtmSharedINI->WriteIntegerValue(QStringLiteral("Booking"), QStringLiteral("PrintReleaseSheet"), 1);
    std::vector<double> times, plain;
    int released = 0;
    for (int i = 0; i <= runs; ++i) {
        const QString bookNo = prepareRelease(jail, faci);
        if (bookNo.isEmpty()) break;
        if (i > 0) plain.push_back(plainRelease(jail, bookNo));
        // Every current booking listed, whenever it was booked (leaving the released tab after a
        // release sets the list back to its default window).
        tabs->setCurrentIndex(itAllInmates);
        all->click();
        QApplication::processEvents();
        if (!t->qryTarvex_MainGrid->locate(QStringLiteral("BOOKNO"), bookNo)) {
            out() << "  " << bookNo << " is not in the list\n";
            break;
        }
        ReleaseResponder boxes;
        double ms = -1;
        clock.onCommitted = [&] { ms = double(boxes.lastAnswer.nsecsElapsed()) / 1e6; };
        ui::ModalDriver driver([](const QString &m) { out() << "  release window: " << m << "\n"; });
        driver.then(QStringLiteral("frmTvxInmRecView"), [](ui::ModalWindow &m) {
            auto *rv = qobject_cast<TfrmTvxInmRecView *>(m.widget());
            rv->NavigateTabs(tabRelease);
            ui::ModalDriver warnings(
                [](const QString &msg) { out() << "  release window: " << msg << "\n"; });
            warnings.then(QStringLiteral("frmReleaseValidationWarnings"),
                          [](ui::ModalWindow &v) { v.click(QStringLiteral("btnReleaseInmate")); });
            rv->acReleaseInmate->trigger();
            if (rv->isVisible()) m.click(QStringLiteral("btnCloseCancel"));
        });
        view->trigger();
        if (ms < 0) {
            out() << "  the release of " << bookNo << " did not commit:";
            for (const QString &text : boxes.texts)
                out() << " [" << QString(text).replace(QLatin1String("\r\n"), QLatin1String(" ")) << "]";
            out() << "\n";
            break;
        }
        ++released;
        if (i > 0) times.push_back(ms);
    }
    t->SetInmateListDisplay(window);
    Row r;
    r.name = QStringLiteral("release: 5 cases, 20 charges, cell");
    r.budget = 500;
    r.measured = {median(times), released};
    r.plain = {median(plain), 0};
    r.plan = QStringLiteral("(last answer to commit; plain: the writes alone, rolled back)");
    report.add(r);
}

// The main window as the officer drives it: start-up, tabs, searches, refresh.
void benchWindow(db::Connection &jail, int runs, Report &report, bool windowOnly) {
    QuietResponder boxes;
    // Step 20 of start-up creates the program's main window, as the program does.
    RegisterMainWindow([] { return CreateTvxMainMenu({}); });
    struct Unregister {
        ~Unregister() { RegisterMainWindow(nullptr); }
    } unregister;
    {
        // Start-up to the shown main window, sign-in included.
        std::vector<double> times, beforeSignIn;
        // The first start-up of the process loads plugins, fonts and the site's files: untimed.
        for (int i = -1; i < qMax(5, runs); ++i) {
            TProgramStartup startup;
            QElapsedTimer t;
            t.start();
            double signIn = 0;
            QWidget *w = startProgram(startup, boxes, &t, &signIn);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            if (i >= 0) beforeSignIn.push_back(signIn);
            if (!w) {
                out() << "Start-up ends before a main window: the window measures are left out.\n";
                return;
            }
            if (i >= 0) times.push_back(ms);
            startup.FreeAll();
            // A program starts on a server that is not still ending the last run's sessions.
            QThread::msleep(300);
        }
        profileOnce(QStringLiteral("start-up"), [&] {
            TProgramStartup startup;
            if (startProgram(startup, boxes)) startup.FreeAll();
        });
        Row r;
        r.name = QStringLiteral("start-up to shown main window");
        r.measured = {median(times), 0};
        r.budget = 500;
        // The sign-in dialog opens after the modules; the rest is the window after the sign-in.
        r.plan =
            QStringLiteral("(modules until the sign-in dialog: %1 ms)").arg(median(beforeSignIn), 0, 'f', 0);
        report.add(r);
    }

    TProgramStartup startup;
    QWidget *w = startProgram(startup, boxes);
    if (!w) return;
    // The officer reads the list before the first click: what the window starts once it stands
    // is done before anything is timed.
    {
        QEventLoop idle;
        QTimer::singleShot(1000, &idle, &QEventLoop::quit);
        idle.exec();
    }
    db::DataSet &list = *dtmTarvex->qryTarvex_MainGrid;
    auto *tabs = child<QTabWidget>(w, "pgctrlInmates");
    auto *search = child<TfraTvxSearch>(w, "fraTvxSearch");
    QList<QRadioButton *> windowItems;
    for (int i = 0; i < 5; ++i)
        windowItems << child<QRadioButton>(w, QStringLiteral("rgLastXTime%1").arg(i).toLatin1().constData());
    auto *refresh = child<QAction>(w, "actRefreshInfo");
    auto settle = [] { QApplication::processEvents(); };

    // Each tab, switched through the tab control, with the default window (24 hours) and with all.
    for (int item : {0, kTimeWindowAll}) {
        windowItems[item]->click();
        settle();
        for (int tab = 0; tab < 5; ++tab) {
            Row r;
            r.name = QStringLiteral("window: tab %1, %2").arg(tab).arg(QLatin1String(kWindowNames[item]));
            // Each timed switch comes from another tab.
            r.measured = measure(
                runs,
                [&] {
                    tabs->setCurrentIndex(tab);
                    settle();
                    return list.recordCount();
                },
                [&] {
                    tabs->setCurrentIndex(tab == 0 ? 1 : 0);
                    settle();
                });
            addPlain(r, jail, list, runs);
            report.add(r);
            if (tab == 0 && item == kTimeWindowAll) {
                tabs->setCurrentIndex(1);
                settle();
                profileOnce(r.name, [&] {
                    tabs->setCurrentIndex(0);
                    settle();
                });
            }
        }
    }

    // The two searches on the released tab, through the window's search bar.
    tabs->setCurrentIndex(itReleased);
    settle();
    auto searchRow = [&](const QString &name, const std::function<void()> &fill) {
        Row r;
        r.name = name;
        r.measured = measure(
            runs,
            [&] {
                search->btnApply->click();
                settle();
                return list.recordCount();
            },
            fill);
        addPlain(r, jail, list, runs);
        report.add(r);
    };
    searchRow(QStringLiteral("window: released name search"), [&] { nameSearch(*search); });
    searchRow(QStringLiteral("window: released filtered search"),
              [&] { filteredSearch(*search, QDate::currentDate()); });
    leaveAdvanced(*search);

    // A refresh on all current bookings keeps the selected booking.
    tabs->setCurrentIndex(itAllInmates);
    settle();
    report.add(keepingSelection(QStringLiteral("window: refresh keeping selection"), list, jail, runs, [&] {
        refresh->trigger();
        settle();
    }));
    profileOnce(QStringLiteral("refresh keeping selection"), [&] {
        refresh->trigger();
        settle();
    });
    // The next booking selected, until the panels under the list have followed it.
    profileOnce(QStringLiteral("next row and its panels"), [&] {
        list.next();
        while (dtmTarvex->tmrMasterDetailRefresh->isActive())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        settle();
    });

    // The text of every cell of every row of the list, as the grid asks for it when it draws them
    // (the fields' display handlers included): the part of drawing that the screen's size hides.
    const QAbstractItemModel *cells = child<QTableView>(w, "wwdbgrdInmates")->model();
    Row texts;
    texts.name = QStringLiteral("window: every cell's text");
    texts.measured = measure(runs, [&] {
        qsizetype chars = 0;
        for (int r = 0; r < cells->rowCount(); ++r)
            for (int c = 0; c < cells->columnCount(); ++c)
                chars += cells->data(cells->index(r, c)).toString().size();
        return chars > 0 ? cells->rowCount() : 0;
    });
    report.add(texts);
    if (!windowOnly) {
        benchRecordView(w, jail, runs, report);
        benchCellDialog(jail, runs, report);
        benchRelease(w, jail, runs, report);
    }
    startup.FreeAll();
}

// The release alone, through a started program.
void benchReleaseOnly(db::Connection &jail, int runs, Report &report) {
    QuietResponder boxes;
    RegisterMainWindow([] { return CreateTvxMainMenu({}); });
    struct Unregister {
        ~Unregister() { RegisterMainWindow(nullptr); }
    } unregister;
    TProgramStartup startup;
    if (QWidget *w = startProgram(startup, boxes)) benchRelease(w, jail, runs, report);
    startup.FreeAll();
}

void runBackend(const QString &dir, const QString &pg, int runs, int current, int released, bool rebuild,
                bool releaseOnly, bool windowOnly) {
    const QString folder = siteFolder(dir, !pg.isEmpty());
    ensureSite(folder, pg, current, released, rebuild);
    const site::SiteOptions options = siteOptions(folder, pg);
    db::Connection jail;
    jail.setConnectionString(site::connectionString(options, QStringLiteral("Jail")));
    jail.open();
    const QString faci = jail.scalar(QStringLiteral("SELECT TOP 1 FACICODE FROM TARVEX")).toString();
    const QString agency =
        jail.scalar(QStringLiteral("SELECT TOP 1 ORG_ABBREV FROM Cfg..CFGAGNCY WHERE IS_PRIMARY = 1"))
            .toString();
    // The program finds the site's configuration as if it ran from the site's program folder.
    TPelorinIni::SetExecutablePathForSearch(site::appDir(folder) + QStringLiteral("/tarvex"));

    Report report(QStringLiteral("%1 — %2 (%3 current, %4 released bookings)")
                      .arg(pg.isEmpty() ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"), folder)
                      .arg(jail.scalar(QStringLiteral("SELECT COUNT(*) FROM TARVEX")).toInt())
                      .arg(jail.scalar(QStringLiteral("SELECT COUNT(*) FROM TVXHISTO")).toInt()));
    ensureHousing(jail, faci);
    if (releaseOnly) {
        benchReleaseOnly(jail, runs, report);
    } else {
        if (!windowOnly) benchList(jail, faci, agency, runs, report);
        benchWindow(jail, runs, report, windowOnly);
    }
    TPelorinIni::SetExecutablePathForSearch(QString());
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The headless platform says this of every window it sizes; it tells nothing here.
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (text.contains(QLatin1String("propagateSizeHints"))) return;
        if (previous)
            previous(type, context, text);
        else
            QTextStream(stderr) << text << "\n";
    });
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvex Module"));
    QString dir = QDir::current().absoluteFilePath(QStringLiteral("bench-site"));
    QString pg = qEnvironmentVariable("TVX_BENCH_PG");
    int runs = 7, current = 2000, released = 250000;
    bool rebuild = false, releaseOnly = false, windowOnly = false;
    QString backends = QStringLiteral("both");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool v = i + 1 < args.size();
        if (a == "--dir" && v)
            dir = QDir::current().absoluteFilePath(args[++i]);
        else if (a == "--pg" && v)
            pg = args[++i];
        else if (a == "--runs" && v)
            runs = qMax(1, args[++i].toInt());
        else if (a == "--current" && v)
            current = args[++i].toInt();
        else if (a == "--released" && v)
            released = args[++i].toInt();
        else if (a == "--rebuild")
            rebuild = true;
        else if (a == "--release-only")
            releaseOnly = true;
        else if (a == "--window-only")
            windowOnly = true;
        else if (a == "--backend" && v && QStringList{"sqlite", "pg", "both"}.contains(args[i + 1]))
            backends = args[++i];
        else {
            QTextStream(stderr)
                << "usage: bench_inmate_list [--dir DIR] [--pg CONNECTION] [--runs N] [--current N] "
                   "[--released N] [--rebuild] [--release-only] [--window-only] [--backend sqlite|pg|both]\n";
            return 2;
        }
    }
    try {
        if (backends != QLatin1String("pg"))
            runBackend(dir, QString(), runs, current, released, rebuild, releaseOnly, windowOnly);
        if (backends != QLatin1String("sqlite") && !pg.isEmpty())
            runBackend(dir, pg, runs, current, released, rebuild, releaseOnly, windowOnly);
        else if (backends == QLatin1String("pg"))
            QTextStream(stderr) << "bench_inmate_list: --backend pg needs --pg or TVX_BENCH_PG\n";
    } catch (const std::exception &e) {
        QTextStream(stderr) << "bench_inmate_list: " << e.what() << "\n";
        return 1;
    }
    db::closeAllSessions();
    return 0;
}
