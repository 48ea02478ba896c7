// Shows each prompt, progress and busy window as an officer would see it and saves a PNG of each,
// so that the windows can be looked at without clicking through the program.
//
//   xvfb-run -s "-screen 0 1366x768x24" tvx-screenshots OUTPUT_FOLDER
//
// The cell-range prompt reads a small temporary site with a few cells and beds; the change-password
// dialog asks it for its user.
#include "SiteBuilder.h"
#include "app/Startup.h"
#include "foundation/BusyDisplay.h"
#include "foundation/JailLib.h"
#include "foundation/PelorinIni.h"
#include "foundation/dtmAccess.h"
#include "foundation/fraJailButton.h"
#include "foundation/frmAbout.h"
#include "foundation/frmAsOfDateTime.h"
#include "foundation/frmCellNoRange.h"
#include "foundation/frmChangePasswordDlg.h"
#include "foundation/frmDateEntry.h"
#include "foundation/frmDateRangeEntry.h"
#include "foundation/frmDateTimeEntry.h"
#include "foundation/frmDateTimeRangeEntry.h"
#include "foundation/frmJail_Progress.h"
#include "foundation/frmLoginDialog.h"
#include "foundation/frmMakeADecision.h"
#include "foundation/frmSplash.h"
#include "foundation/frmTimeStampEntry.h"
#include "foundation/frmWorkingMessageForm.h"
#include "mainwindow/frmJailLegend.h"
#include "platform/db/Connection.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/DialogResponder.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/MessageBox.h"
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>

#ifndef TVX_VERSION
#define TVX_VERSION "0.0.0"
#endif

namespace {

QString g_out;
QStringList g_saved;

// The window as it stands on the screen, with a thin frame and its caption above it (the virtual
// screen has no window manager to draw them).
void save(QWidget *w, const QString &name) {
    QCoreApplication::processEvents();
    const QPixmap body = w->grab();
    const int bar = w->windowFlags().testFlag(Qt::FramelessWindowHint) ? 0 : 24;
    const int edge = bar ? 1 : 0;
    QPixmap shot(body.width() + 2 * edge, body.height() + bar + edge);
    shot.fill(QColor(70, 90, 130));
    QPainter p(&shot);
    p.drawPixmap(edge, bar, body);
    p.setPen(Qt::white);
    QFont f = w->font();
    f.setBold(true);
    p.setFont(f);
    if (bar)
        p.drawText(QRect(8, 0, shot.width() - 16, bar), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
    p.end();
    const QString file = QDir(g_out).filePath(name + QStringLiteral(".png"));
    shot.save(file);
    g_saved << QStringLiteral("%1  %2x%3  \"%4\"")
                   .arg(file)
                   .arg(w->width())
                   .arg(w->height())
                   .arg(w->windowTitle());
}

// Opens a modal window through `open`, photographs the window on top once it shows, and closes
// it with `close` (Escape when none is given).
void shootModal(const QString &name, const std::function<void()> &open,
                const std::function<void(QWidget *)> &prepare = {}) {
    QTimer::singleShot(250, [name, prepare] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w) {
            std::fprintf(stderr, "no modal window for %s\n", qPrintable(name));
            return;
        }
        if (prepare) prepare(w);
        save(w, name);
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else
            w->close();
    });
    open();
}

void fillSite(const site::SiteOptions &options) {
    db::Connection jail;
    jail.setConnectionString(site::programConnectionString(options, QStringLiteral("JAIL")));
    jail.open();
    struct Cell {
        const char *key, *dorm, *pod, *no;
        QStringList beds;
    };
    const QList<Cell> cells = {{"C1", "A", "1", "101", {"A", "B"}},
                               {"C2", "A", "1", "102", {"A", "B"}},
                               {"C3", "B", "2", "201", {}},
                               {"C4", "MED", "", "M1", {"1"}}};
    int bed = 0;
    for (const Cell &c : cells) {
        jail.execute(
            QStringLiteral("INSERT INTO CfgCell (FacilityID, DormCode, Pod, CellNo, UniqueKey) VALUES "
                           "('MAIN', :D, :P, :N, :K)"),
            {{QStringLiteral("D"), c.dorm},
             {QStringLiteral("P"), c.pod},
             {QStringLiteral("N"), c.no},
             {QStringLiteral("K"), c.key}});
        const QVariant key = jail.scalar(QStringLiteral("SELECT CellKey FROM CfgCell WHERE UniqueKey = :K"),
                                         {{QStringLiteral("K"), c.key}});
        for (const QString &b : c.beds)
            jail.execute(
                QStringLiteral("INSERT INTO CfgBed (CellKey, BedDesc, UniqueKey) VALUES (:C, :B, :K)"),
                {{QStringLiteral("C"), key},
                 {QStringLiteral("B"), b},
                 {QStringLiteral("K"), QStringLiteral("BED%1").arg(++bed)}});
    }
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvex Module"));
    QApplication::setApplicationVersion(QStringLiteral(TVX_VERSION));
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(g_out);

    // A temporary SQLite site for the cell-range prompt.
    QTemporaryDir siteDir;
    site::SiteOptions options;
    options.siteDir = siteDir.path();
    try {
        RegisterCellDescriptionFunction();
        site::loadSchemas();
        site::createSite(options);
        fillSite(options);
        site::UserOptions u;
        u.userName = QStringLiteral("JDOE");
        u.password = QStringLiteral("Corn-Field-42");
        u.fullName = QStringLiteral("John Quincy Doe");
        site::addUser(options.siteDir, u);
        TPelorinIni::SetExecutablePathForSearch(site::appDir(options.siteDir) + QStringLiteral("/tarvex"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "site: %s\n", e.what());
        return 1;
    }
    SetProgramConnectionFactory([&options](const QString &programId) {
        auto c = std::make_unique<db::Connection>();
        c->setConnectionString(site::programConnectionString(options, programId));
        return c;
    });

    const QDateTime now(QDate(2024, 3, 14), QTime(9, 41));

    shootModal(QStringLiteral("01-TimeStampEntry"), [&] {
        QDateTime dt;
        EnterTimeStampEx(QStringLiteral("Check Inmate In"),
                         QStringLiteral("Enter the date and time the inmate returned to the facility."), dt,
                         now, false);
    });
    shootModal(QStringLiteral("02-DateEntry"), [] {
        EnterDate(QStringLiteral("Projected Release Date"),
                  QStringLiteral("Enter the projected release date."), QDate(2024, 4, 2));
    });
    shootModal(QStringLiteral("03-DateRangeEntry"), [] {
        QDate s(2024, 3, 1), e(2024, 3, 31);
        EnterDateRange(QStringLiteral("Booking Roster"), QStringLiteral("Bookings between:"), s, e);
    });
    shootModal(QStringLiteral("04-DateRangeEntry-long"), [] {
        QDate s(2024, 3, 1), e(2024, 3, 31);
        EnterDateRange(
            QStringLiteral("Released Inmates"),
            QStringLiteral("Enter the first and the last release date of the report. Inmates released "
                           "on either date are included. The report lists every release of the "
                           "facility in that range, with the release type and the officer."),
            s, e);
    });
    shootModal(QStringLiteral("05-DateTimeRangeEntry"), [] {
        QDateTime s, e;
        EnterDateTimeRange(QStringLiteral("Check-Out Log"),
                           QStringLiteral("Enter the range of check-outs to print."), s, e);
    });
    shootModal(
        QStringLiteral("06-DateTimeEntry"),
        [] {
            TfrmDateTimeEntry frm;
            frm.exec();
        },
        [](QWidget *w) {
            auto *f = static_cast<TfrmDateTimeEntry *>(w);
            f->edtFromDate->setValue(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
            f->edtToDate->setValue(QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
            f->edtFromTime->setValue(QDateTime(QDate(1899, 12, 30), QTime(6, 0)));
            f->edtToTime->setValue(QDateTime(QDate(1899, 12, 30), QTime(18, 0)));
        });
    shootModal(QStringLiteral("07-DateTimeEntry-datesonly"), [] {
        TfrmDateTimeEntry frm;
        frm.SetDatesOnly(true);
        frm.exec();
    });
    shootModal(
        QStringLiteral("08-AsOfDateTime"),
        [] {
            TfrmAsOfDateTime frm;
            frm.exec();
        },
        [](QWidget *w) {
            auto *f = static_cast<TfrmAsOfDateTime *>(w);
            f->edtFromDate->setValue(QDateTime(QDate(2024, 3, 14), QTime(0, 0)));
            f->edtFromTime->setValue(QDateTime(QDate(1899, 12, 30), QTime(23, 59)));
        });
    shootModal(
        QStringLiteral("09-CellNoRange"),
        [] {
            TfrmCellNoRange frm;
            frm.xsFacilityID = QStringLiteral("MAIN");
            frm.exec();
        },
        [](QWidget *w) {
            auto *f = static_cast<TfrmCellNoRange *>(w);
            f->edCellFrom->setCurrentIndex(0);
            f->edCellTo->setCurrentIndex(f->edCellTo->count() - 1);
        });
    shootModal(QStringLiteral("10-MakeADecision"), [] {
        MakeADecision(QStringLiteral("Release Property"),
                      QStringLiteral("Release the property to the inmate or to a relative?"),
                      QStringLiteral("&Inmate"), QStringLiteral("&Relative"));
    });
    shootModal(QStringLiteral("11-About"), [] { ShowAboutBox(); });
    shootModal(
        QStringLiteral("12-About-FileVersions"), [] { ShowAboutBox(); },
        [](QWidget *w) { static_cast<TfrmAbout *>(w)->btnFileVersions->click(); });

    // The message facade's own windows.
    shootModal(QStringLiteral("13-Warning"),
               [] { ui::MessageBox::warning(QStringLiteral("Range of days must be entered.")); });
    shootModal(QStringLiteral("14-Confirm"), [] {
        ui::MessageBox::confirm(QStringLiteral("Do you want to input an Inmate Booking Date and Time range?"),
                                ui::No);
    });
    shootModal(QStringLiteral("15-ButtonDialog"), [] {
        ui::MessageBox::buttonRow(QStringLiteral("Tarvex Cell Assigment"),
                                  QStringLiteral("Link: MAIN Dorm A Pod 1 Cell 101 Bed B to: SMITH, JOHN A?"),
                                  {QStringLiteral(" Cancel Link && E&xit Cell Assigment"),
                                   QStringLiteral(" Cancel Link && &Resume "),
                                   QStringLiteral(" &Assign Cell to Inmate SMITH, JOHN A")});
    });
    shootModal(QStringLiteral("16-ButtonColumnDialog"), [] {
        ui::MessageBox::buttonColumn(QStringLiteral("Print"),
                                     QStringLiteral("Which form do you want to print?"),
                                     {QStringLiteral("Booking Sheet"), QStringLiteral("Property Receipt"),
                                      QStringLiteral("Medical Screening")});
    });
    shootModal(QStringLiteral("17-TextPrompt"), [] {
        QString name = QStringLiteral("Weekend crew");
        ui::MessageBox::prompt(QStringLiteral("Save Search"), QStringLiteral("Search name:"), name);
    });

    shootModal(QStringLiteral("17b-JailLegend"), [] {
        TfrmJailLegend legend;
        legend.exec();
    });

    // Modeless windows.
    {
        ui::Box b;
        b.type = ui::Box::Type::Notice;
        b.caption = QStringLiteral("Sign In");
        b.text = QStringLiteral("Your password will expire in 5 days. Please change it before then.");
        QDialog *notice = ui::DialogResponder::createNotice(b);
        notice->show();
        save(notice, QStringLiteral("18-TimedMessage"));
        delete notice;
    }
    {
        TfrmJail_Progress progress;
        progress.setWindowTitle(QStringLiteral("Please wait while facility settings are loading."));
        progress.lblProcess->setText(QStringLiteral("Loading the cells of MAIN..."));
        progress.show();
        save(&progress, QStringLiteral("19-Jail_Progress"));
    }
    {
        QWidget owner;
        owner.resize(400, 200);
        owner.show();
        TBusyDisplay busy(&owner);
        busy.Show();
        save(busy.window(), QStringLiteral("20-WorkingMessage"));
    }
    {
        QDialog host;
        host.setWindowTitle(QStringLiteral("Case Details"));
        auto *layout = new QHBoxLayout(&host);
        auto *close = new TfraJailButton(&host);
        auto *cancel = new TfraJailButton(&host);
        cancel->SetButtonType(btCancel);
        auto *disabled = new TfraJailButton(&host);
        disabled->setEnabled(false);
        layout->addWidget(close);
        layout->addWidget(cancel);
        layout->addWidget(disabled);
        host.resize(300, 80);
        host.show();
        save(&host, QStringLiteral("21-JailButton"));
    }

    // Start-up and sign-in.
    {
        TfrmSplash splash;
        splash.ShowProgress();
        splash.show();
        // Part-way through start-up, as an officer sees it most of the time.
        for (const TStartupStep &step : StartupModules()) {
            if (step.Caption.isEmpty()) continue;
            splash.PrimaryStepIt(kStartupMaxSteps, step.Caption);
            if (step.Global == QLatin1String("dtmJailArrest")) break;
        }
        save(&splash, QStringLiteral("22-Splash"));
    }
    shootModal(
        QStringLiteral("23-LoginDialog"),
        [] {
            QString user, password;
            bool change = false;
            ShowLoginDialog(QStringLiteral("Jail Management"), true, user, password, change);
        },
        [](QWidget *w) {
            static_cast<TfrmLoginDialog *>(w)->edtUserName->setText(QStringLiteral("JDOE"));
            static_cast<TfrmLoginDialog *>(w)->edtPassword->setText(QStringLiteral("SECRET"));
        });
    shootModal(
        QStringLiteral("24-ChangePassword-expired"),
        [] {
            ShowChangePasswordDialog(QStringLiteral("JDOE"), false,
                                     QStringLiteral("Your password has expired and must be changed."));
        },
        [](QWidget *w) {
            static_cast<TfrmChangePasswordDlg *>(w)->edtNewPassword->setText(QStringLiteral("ABCDEFGH"));
        });
    shootModal(QStringLiteral("25-ChangePassword"),
               [] { ShowChangePasswordDialog(QStringLiteral("JDOE"), true, QString()); });

    QTextStream out(stdout);
    for (const QString &s : g_saved)
        out << s << '\n';
    return 0;
}
