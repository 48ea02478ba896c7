/*
 * Prints a facility's roster for one chosen day, with the time each inmate was checked out during
 * it. The entry function builds the module, checks the connection, asks for the day and hands it
 * to PrintForDate. That method runs two queries: the roster stays in the dataset that drives the
 * detail rows, while the absences are cut to the day and summed per booking in MinutesOut. The
 * layout's text callbacks look up the current row's booking in that hash, so it must be filled
 * before the preview starts. They also refer to local objects, which must last until the preview
 * returns.
 */
#include "RosterReportChooseDateDataModule.h"
#include "booking/BookingInterfaces.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/forms/frmDateEntry.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/report/Report.h"
#include <QBuffer>
#include <QImage>
#include <cmath>
#include <stdexcept>

namespace {

// Current and released bookings of the facility in jail on the day: booked on or before it and
// released on or after it (or not released).
const char *const kDayRosterSql =
    "SELECT BOOKNO, LNAME, FNAME, MNAME, BOOKDATE, RELDATE, KORVID, CELLNO, DOB, RACE, SEX FROM TARVEX (READUNCOMMITTED) "
    "WHERE FACICODE = :facility AND BOOKDATE <= :reportDate AND (RELDATE IS NULL OR RELDATE >= :reportDate) "
    "UNION ALL "
    "SELECT BOOKNO, LNAME, FNAME, MNAME, BOOKDATE, RELDATE, KORVID, CELLNO, DOB, RACE, SEX FROM TVXHISTO (READUNCOMMITTED) "
    "WHERE FACICODE = :facility AND BOOKDATE <= :reportDate AND (RELDATE IS NULL OR RELDATE >= :reportDate) "
    "ORDER BY LNAME, FNAME, MNAME, BOOKNO";

// The absences (a check-out with its check-in) whose dates take in the day, both reasons given.
const char *const kAbsencesSql =
    "SELECT o.BookNo, o.CheckOutTime, o.CheckInTime FROM CheckOutIn o (READUNCOMMITTED) "
    "WHERE o.CheckOutReasonCode > 0 AND o.CheckInReasonCode > 0 AND o.CheckOutTime < :dayAfter "
    "AND o.CheckInTime >= :reportDate";

// Minute boundaries crossed from `a` to `b`, as the server's minute difference counts them.
qint64 minuteBoundaries(const QDateTime &a, const QDateTime &b) {
    // Integer division truncates toward zero, so the subtraction makes it a floor for times before
    // the epoch: -1 second gives 0 - 1 = -1. Boundaries count, not elapsed seconds: 10:00:59 to
    // 10:01:00 is 1 minute, 10:00:00 to 10:00:59 is 0.
    const auto minutes = [](const QDateTime &t) { return t.toSecsSinceEpoch() / 60 - (t.toSecsSinceEpoch() % 60 < 0); };
    return minutes(b) - minutes(a);
}

} // namespace

TdmRosterReportChooseDate::TdmRosterReportChooseDate(IReportMaster *Master, IUserInformation *UserInfo,
                                                     IPrimaryAgencyInfoProvider *Provider, QObject *owner)
    : TKvxReportModule(owner), ReportMaster(Master), FUserInfo(UserInfo), PrimaryAgencyProvider(Provider) {
    setObjectName(QStringLiteral("dmRosterReportChooseDate"));
    // PrintForDate uses both without a check, so a null is refused here. A null UserInfo is
    // allowed and leaves the user name empty.
    if (!ReportMaster || !PrimaryAgencyProvider) throw std::runtime_error("Invalid arguments. RunChooseDateRosterReport");
    // Created without a connection: SetDbConnection must supply one before the query is opened.
    qryInmateRosterForDate = new db::DataSet(nullptr, this);
    qryInmateRosterForDate->setObjectName(QStringLiteral("qryInmateRosterForDate"));
    qryInmateRosterForDate->setSql(QLatin1String(kDayRosterSql));
    if (FUserInfo) {
        TUserInformation user;
        FUserInfo->GetCurrentUser(user);
        FCachedUserName = user.UserName;
    }
    xsTvxUserName = FCachedUserName;
}

TdmRosterReportChooseDate::~TdmRosterReportChooseDate() = default;

// Throws on a null or closed connection, so a caller that gets past it can go on using the same
// pointer, as PrintForDate does for the absences.
void TdmRosterReportChooseDate::SetDbConnection(db::Connection *Connection) {
    if (!Connection || !Connection->isOpen())
        throw std::runtime_error("Invalid arguments.  TdmRosterReportChooseDate.SetDbConnection");
    qryInmateRosterForDate->setConnection(Connection);
}

// Expects a valid day, which the entry function has checked. It can run again on the same module,
// because the connection, the parameters and the minutes are set afresh each time.
void TdmRosterReportChooseDate::PrintForDate(const QDate &Day) {
    FReportDate = Day;
    db::Connection *c = ReportMaster->GetDatabaseConnection();
    SetDbConnection(c);
    TFacilityInformation facility;
    ReportMaster->GetFacility(facility);
    const QDateTime dayStart(Day, QTime(0, 0)), dayEnd(Day, QTime(23, 59, 59));
    qryInmateRosterForDate->setParam(QStringLiteral("reportDate"), dayStart);
    qryInmateRosterForDate->setParam(QStringLiteral("facility"), facility.FacilityId);
    qryInmateRosterForDate->open();
    // The loop below adds to what is there, so minutes left from an earlier day would be counted
    // again.
    MinutesOut.clear();
    for (const QVariantList &r : c->rows(QLatin1String(kAbsencesSql),
                                         {{QStringLiteral("reportDate"), dayStart},
                                          {QStringLiteral("dayAfter"), QDateTime(Day.addDays(1), QTime(0, 0))}})) {
        // Cuts the absence to the day before measuring it. Out at 22:00 the evening before and
        // back at 01:30 counts from 00:00, so 90 minutes. An absence covering the whole day ends
        // at 23:59:59 and gives 1439 minutes, which still rounds to 24 hours.
        const QDateTime out = std::max(r[1].toDateTime(), dayStart), in = std::min(r[2].toDateTime(), dayEnd);
        // Several absences of one booking add up, and a check-in before its check-out counts 0
        // instead of lowering the sum. The query does not filter by facility, so the hash may hold
        // bookings that are not on this roster; they are simply not looked up.
        MinutesOut[r[0].toString().trimmed()] += int(std::max<qint64>(0, minuteBoundaries(out, in)));
    }

    report::Pipeline pp(QStringLiteral("ppInmateRosterForDate"), qryInmateRosterForDate);
    report::Report rpt;
    rpt.name = QStringLiteral("rptInmateRosterForDate");
    rpt.pipeline = &pp;
    const QString day = ReportTexts::ShortDate(dayStart);
    rpt.title = QStringLiteral("Inmate Roster Report for ") + day;
    SetLandscapeLetter(rpt);
    const double w = rpt.page.printableWidth();
    report::Band &ph = rpt.pageHeader;
    // The box starts at 30 and ends 30 before the right edge, which leaves 8 clear beside the
    // logos, each 22 wide.
    const auto centred = [&](const QString &name, double y, const QString &text, int size, bool bold) {
        auto *e = ph.addLabel(name, {30, y, w - 60, 5.5}, text);
        e->font = QFont(QStringLiteral("Arial"), size, bold ? QFont::Bold : QFont::Normal);
        e->alignment = Qt::AlignCenter;
    };
    centred(QStringLiteral("lblTitle"), 0, rpt.title, 12, true);
    centred(QStringLiteral("lblForDate"), 6, QStringLiteral("For [") + day + QStringLiteral("]"), 10, false);
    centred(QStringLiteral("lblFacility"), 11.5, facility.FacilityName, 10, false);
    centred(QStringLiteral("lblNote"), 17, QStringLiteral("(*Note: Inmates in Bold/Italic were checked out for some portion of the day)"),
            8, false);
    // Without a logo the bytes stay empty; both image elements are placed all the same.
    QByteArray logo;
    if (const QImage *image = PrimaryAgencyProvider->GetLogoAsJpeg(); image && !image->isNull()) {
        QBuffer b(&logo);
        b.open(QIODevice::WriteOnly);
        image->save(&b, "PNG");
    }
    for (const auto &[name, x] : {std::pair{QStringLiteral("imgLogoLeft"), 0.0}, {QStringLiteral("imgLogoRight"), w - 22}}) {
        auto *img = ph.add(report::ElementKind::Image, name, {x, 0, 22, 17});
        img->imageData = logo;
    }
    ReportLayout::Caption(ph, QStringLiteral("lblTotalInmates"), 0, 23, 25, QStringLiteral("Total Inmates:"));
    // Counted once, after the query is open, and captured as text, so the page header does not
    // need the dataset for it.
    const QString total = QString::number(qryInmateRosterForDate->recordCount());
    ReportLayout::Text(ph, QStringLiteral("txtTotalInmates"), 25, 23, 20, [total] { return total; })->font = ReportLayout::Font(true);
    // The booking number is trimmed just as the hash keys were, or padded values would not match.
    // A booking without absences gives 0.
    const auto minutes = [this, &pp] { return MinutesOut.value(pp.text(QStringLiteral("BOOKNO")).trimmed()); };
    struct Col {
        const char *name, *caption;
        double x, w;
        std::function<QString()> text;
    };
    // Each column starts 1 after the end of the one before (Name ends at 55, CellNo starts at 56),
    // so a change of one width moves all that follow. The last takes what is left of the printable
    // width.
    const Col cols[] = {
        {"Name", "Name", 0, 55, [&pp] {
             return FormatPersonName(pp.text(QStringLiteral("FNAME")).trimmed(), pp.text(QStringLiteral("MNAME")).trimmed(),
                                     pp.text(QStringLiteral("LNAME")).trimmed(), QString());
         }},
        {"CellNo", "Cell Assigned", 56, 32, [&pp] { return pp.text(QStringLiteral("CELLNO")); }},
        {"Korvid", "MNI No", 89, 28, [&pp] { return pp.text(QStringLiteral("KORVID")); }},
        {"DOB", "DOB", 118, 18, [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("DOB"))); }},
        {"BookNo", "Booking No", 137, 28, [&pp] { return pp.text(QStringLiteral("BOOKNO")); }},
        {"BookDate", "Booking Date", 166, 20, [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("BOOKDATE"))); }},
        {"Race", "Race", 187, 9, [&pp] { return pp.text(QStringLiteral("RACE")); }},
        {"Sex", "Sex", 197, 8, [&pp] { return pp.text(QStringLiteral("SEX")); }},
        {"RelDate", "Release Date", 206, 20, [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("RELDATE"))); }},
        // Hours to the nearest whole number, halves to the even one; none when that is 0.
        {"HoursOut", "Total Hours Checked Out", 227, w - 227, [minutes] {
             // 90 minutes are 1.5 and print as 2; 150 are 2.5 and also print as 2. 30 minutes are
             // 0.5 and print nothing, although the name is still shown bold and italic.
             const double hours = std::nearbyint(minutes() / 60.0);
             return hours == 0 ? QString() : QString::number(qint64(hours));
         }},
    };
    for (const Col &c : cols) {
        ReportLayout::ShrinkToFit(*ReportLayout::Caption(ph, QStringLiteral("lbl") + QLatin1String(c.name), c.x, 29, c.w,
                                                         QLatin1String(c.caption)));
        auto *t = ReportLayout::Text(rpt.detail, QStringLiteral("txt") + QLatin1String(c.name), c.x, 0.3, c.w, c.text);
        // One element serves all rows, so both font flags are set for each row, also back to
        // false; otherwise the style would carry over to inmates who were not out. The handler
        // fetches the name itself through its copy of the column's function.
        if (qstrcmp(c.name, "Name") == 0)
            t->onGetText = [minutes, get = c.text](report::Element &e, QString &text) {
                text = get();
                e.font.setBold(minutes() > 0);
                e.font.setItalic(minutes() > 0);
            };
    }
    ph.height = 34;
    rpt.detail.height = 4.6;
    AddStandardFooter(rpt);
    Preview(rpt);
    // Closed only now, because the preview goes on reading rows while its window is open.
    qryInmateRosterForDate->close();
}

void RunChooseDateRosterReport(IReportMaster *Master, IUserInformation *UserInfo, IPrimaryAgencyInfoProvider *Provider) {
    TdmRosterReportChooseDate m(Master, UserInfo, Provider);
    // The constructor has already thrown for a null Master. Checking the connection here makes a
    // closed one fail before the user is asked for a day.
    m.SetDbConnection(Master->GetDatabaseConnection());
    const QDate day = EnterDate(QStringLiteral("Roster Report for Specific Day"), QStringLiteral("Choose a date for the report:"),
                                QDate::currentDate());
    if (!day.isValid()) return;
    m.PrintForDate(day);
}
