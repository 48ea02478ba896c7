/*
 * Prints the inmates of a facility who are marked to be kept from others, and under each the
 * persons concerned. KeepFrom asks whether to include persons not booked here, sets the join and
 * the facility in the query, opens it, has BuildLayout fill a new report and previews it. The
 * query gives one row per keep-from entry; the group on the inmate's booking number turns these
 * into one heading with several entries. KeepFrom reads xsFacilityID, so that has to be set before
 * the call.
 */
#include "dmKeepFromRpt.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

TdtmKeepFromRpt *dtmKeepFromRpt = nullptr;

namespace {

// &JoinClause is "LEFT OUTER" (every entry) or a blank (only persons booked in this facility).
const char *const kKeepFromReportSql =
    "SELECT inmate.BOOKNO AS Inmate_BookNo, inmate.KORVID AS Inmate_KorvId, inmate.LNAME AS Inmate_LName, "
    "inmate.FNAME AS Inmate_FName, inmate.FACILITY AS Inmate_Facility, inmate.MNAME AS Inmate_MName, "
    "inmate.TITLE AS Inmate_Title, inmate.CELLNO AS Inmate_CellNo, inmate.KPFROMCOMMENTS AS "
    "Inmate_KeepFromComments, inmate.NAMERELEAS AS Inmate_IsReleased, k.KPF_BOOKNO AS enemy_BookNo, "
    "k.KPF_MNINO AS enemy_MniNo, k.LNAME AS enemy_LName, k.FNAME AS enemy_FName, k.MNAME AS enemy_MName, "
    "k.KPFROM_INM_PIC, k.COMMENTS AS KPFROM_COMMENTS, k.VIC_UPDATE, k.UNIQUEKEY, enemy.NAMERELEAS AS "
    "enemy_IsReleased, enemy.FACILITY AS enemy_Facility, enemy.CELLNO AS enemy_CellNo "
    "FROM TARVEX inmate (READUNCOMMITTED) JOIN TVXKPFROM k (nolock) ON k.BOOKNO = inmate.BOOKNO "
    "&JoinClause JOIN TARVEX enemy (nolock) ON k.KPF_BOOKNO = enemy.BOOKNO AND enemy.FACICODE = :faciCode "
    "WHERE inmate.FACICODE = :faciCode2 AND (inmate.NAMERELEAS = 0 OR inmate.NAMERELEAS IS NULL) AND "
    "inmate.KPFROM = 1 "
    "ORDER BY inmate.LNAME, inmate.FNAME, k.LNAME, k.FNAME";

// Trims before testing, so a cell number of blanks gets the phrase too. The same happens to an
// entry that the outer join leaves without a booking.
QString cellText(const report::Pipeline &p, const char *field) {
    const QString c = p.text(QLatin1String(field)).trimmed();
    return c.isEmpty() ? QStringLiteral("Cell not assigned.") : c;
}

} // namespace

TdtmKeepFromRpt::TdtmKeepFromRpt(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmKeepFromRpt"));
    // The text cannot run until KeepFrom replaces &JoinClause. Names and numbers of the other
    // person come from the entry k itself and print even when the outer join finds no booking;
    // facility, cell and release state come from the joined booking and are then null. The
    // facility test on that booking stands in the ON clause, because in WHERE it would discard
    // those entries.
    qryKeepFromReport = NewModuleQuery(this, "qryKeepFromReport", dbJail, QLatin1String(kKeepFromReportSql));
    qryKeepFromReport->readOnly = true;
    ppKeepFrom = std::make_unique<report::Pipeline>(QStringLiteral("KeepFrom"), qryKeepFromReport);
}

// Defined where Report.h is included, which gives the members' destructors the complete report
// types.
TdtmKeepFromRpt::~TdtmKeepFromRpt() = default;

// Fills the report passed in without opening data. The functions stored in it read the module's
// pipeline, so the module must exist as long as the report is used.
void TdtmKeepFromRpt::BuildLayout(report::Report &rpt) {
    using report::ElementKind;
    report::Pipeline &pp = *ppKeepFrom;
    rpt.pipeline = &pp;
    rpt.title = QStringLiteral("Inmate Keep From Report");
    AddStandardFooter(rpt);
    const double w = rpt.page.printableWidth();
    const QFont bold = ReportLayout::Font(true);
    // AddHeading answers the height it took; 2 more separate it from the first inmate.
    rpt.titleBand.height = AddHeading(rpt, rpt.titleBand, rpt.title, nullptr) + 2;
    AddRepeatedTitle(rpt);

    // Places a caption and, right behind it, a value that shrinks to fit. It returns the value
    // element so that a caller can go on styling it, as the inmate's name does for its bold font.
    // A caption at 95 with width 20 puts its value at 115.
    auto pair = [](report::Band &band, const char *name, double x, double y, double capW, double valW,
                   const QString &caption, std::function<QString()> text) {
        ReportLayout::Caption(band, QStringLiteral("lbl") + QLatin1String(name), x, y, capW, caption);
        auto *t = ReportLayout::Text(band, QStringLiteral("txt") + QLatin1String(name), x + capW, y, valW,
                                     std::move(text));
        ReportLayout::ShrinkToFit(*t);
        return t;
    };

    // The inmate.
    report::Group *inmate = rpt.addGroup(QStringLiteral("Inmate"), &pp, QStringLiteral("Inmate_BookNo"));
    inmate->keepTogether = true;
    report::Band &ih = inmate->header;
    ih.height = 17;
    auto *sep = ih.add(ElementKind::Line, QStringLiteral("linInmate"), {0, 0.5, w, 0.5});
    sep->penWidth = 0.3;
    pair(ih, "InmateName", 0, 2, 12, 80, QStringLiteral("Name:"), [&pp] {
        return FormatPersonName(pp.text(QStringLiteral("Inmate_FName")).trimmed(),
                                pp.text(QStringLiteral("Inmate_MName")).trimmed(),
                                pp.text(QStringLiteral("Inmate_LName")).trimmed(),
                                pp.text(QStringLiteral("Inmate_Title")).trimmed());
    })->font = bold;
    pair(ih, "InmateBookNo", 95, 2, 20, 30, QStringLiteral("Booking No:"),
         [&pp] { return pp.text(QStringLiteral("Inmate_BookNo")).trimmed(); });
    // The value starts at 148 + 14 = 162, so w - 162 carries it to the right edge.
    pair(ih, "InmateKorvId", 148, 2, 14, w - 162, QStringLiteral("MNI No:"),
         [&pp] { return pp.text(QStringLiteral("Inmate_KorvId")).trimmed(); });
    pair(ih, "InmateCellNo", 0, 6.5, 12, 80, QStringLiteral("Cell No:"),
         [&pp] { return cellText(pp, "Inmate_CellNo"); });
    auto *caption =
        ReportLayout::Caption(ih, QStringLiteral("lblKeepFrom"), 6, 12, 40, QStringLiteral("Keep From"));
    caption->font.setUnderline(true);

    // One keep-from entry.
    report::Band &d = rpt.detail;
    d.height = 14;
    const double x = 10;
    // The last argument is empty because the query selects no title for the other person.
    pair(d, "EnemyName", x, 0.5, 12, 70, QStringLiteral("Name:"), [&pp] {
        return FormatPersonName(pp.text(QStringLiteral("enemy_FName")).trimmed(),
                                pp.text(QStringLiteral("enemy_MName")).trimmed(),
                                pp.text(QStringLiteral("enemy_LName")).trimmed(), QString());
    });
    pair(d, "EnemyBookNo", x + 85, 0.5, 20, 30, QStringLiteral("Booking No:"),
         [&pp] { return pp.text(QStringLiteral("enemy_BookNo")).trimmed(); });
    // Here the value starts at x + 152, and w - x - 152 again reaches the right edge.
    pair(d, "EnemyMniNo", x + 138, 0.5, 14, w - x - 152, QStringLiteral("MNI No:"),
         [&pp] { return pp.text(QStringLiteral("enemy_MniNo")).trimmed(); });
    pair(d, "EnemyFacility", x, 5, 16, 66, QStringLiteral("Facility:"),
         [&pp] { return pp.text(QStringLiteral("enemy_Facility")).trimmed(); });
    pair(d, "EnemyCellNo", x + 85, 5, 24, 26, QStringLiteral("Cell Assigned:"),
         [&pp] { return cellText(pp, "enemy_CellNo"); });
    // Bound to the joined booking, so the field is null for an entry without one.
    auto *released =
        d.add(ElementKind::CheckBox, QStringLiteral("chkEnemyReleased"), {x + 138, 5.3, 3.5, 3.5});
    released->field = QStringLiteral("enemy_IsReleased");
    ReportLayout::Caption(d, QStringLiteral("lblEnemyReleased"), x + 143, 5, 20, QStringLiteral("Released"));
    ReportLayout::Caption(d, QStringLiteral("lblComments"), x, 9.5, 18, QStringLiteral("Comments:"));
    // Starts 4 high, ending at 13.5 within the band's 14; stretch lets a long comment grow beyond
    // that.
    auto *comments =
        d.add(ElementKind::Memo, QStringLiteral("txtKpFromComments"), {x + 18, 9.5, w - x - 18, 4});
    comments->field = QStringLiteral("KPFROM_COMMENTS");
    comments->font = ReportLayout::Font();
    comments->stretch = true;
    comments->alignment = Qt::AlignLeft | Qt::AlignTop;
}

void TdtmKeepFromRpt::KeepFrom() {
    // Closes the query and restores the arrow on every way out. There is no catch here, so an
    // exception travels on to the caller after this cleanup.
    struct Finally {
        TKvxMSQuery *q;
        ~Finally() {
            q->close();
            ui::setScreenCursor(Qt::ArrowCursor);
        }
    } finally{qryKeepFromReport};
    ui::setScreenCursor(Qt::WaitCursor);
    const bool everyone = ui::MessageBox::confirm(
        QStringLiteral("Do you want to include Keep From's that are not currently in Jail?"), ui::Yes,
        ui::BoxIcon::Question);
    qryKeepFromReport->close();
    // Only these two texts ever reach the statement.
    qryKeepFromReport->setMacro(QStringLiteral("JoinClause"),
                                everyone ? QStringLiteral("LEFT OUTER") : QStringLiteral(" "));
    // The facility is bound twice under two names: once for the other person's booking in the
    // join, once for the inmate in WHERE.
    qryKeepFromReport->setParam(QStringLiteral("faciCode"), xsFacilityID.trimmed());
    qryKeepFromReport->setParam(QStringLiteral("faciCode2"), xsFacilityID.trimmed());
    qryKeepFromReport->open();
    if (qryKeepFromReport->isEmpty()) {
        // The guard would restore the arrow only on return, which is after the message has been
        // shown.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::message(
            QStringLiteral("No Active inmates have been identified on the keep from list."));
        return;
    }
    // Held in a member, so the report remains after this method returns, and a second run releases
    // the earlier one at this assignment.
    rptKeepFrom = std::make_unique<report::Report>();
    rptKeepFrom->name = QStringLiteral("rptKeepFrom");
    BuildLayout(*rptKeepFrom);
    Preview(*rptKeepFrom);
}
