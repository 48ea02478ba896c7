/*
 * Prints the inmates of a facility who have chosen special requirements, grouped by dorm and then
 * by booking. One function does it all: it takes the options from a dialog, completes the SQL with
 * them, runs the query and builds the layout over the open dataset. Nothing is previewed when no
 * options come back, no requirement is selected or no row matches. The row order of the query and
 * the two groups of the layout depend on each other and must be changed together.
 */
#include "SpecialRequirementsByDormReport.h"
#include "KvxReportModule.h"
#include "SpecialRequirementsReportOptionsDialog.h"
#include "booking/BookingInterfaces.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/StringDateHelpers.h"
#include "platform/db/DataSet.h"
#include "platform/report/Report.h"
#include "platform/ui/MessageBox.h"
#include <QBuffer>
#include <QImage>
#include <memory>

namespace {

// Gives one row for each requirement of a booking. The outer joins keep inmates without a cell or
// dorm, whose DormDesc becomes an empty text. DormDesc leads the sort because a group starts anew
// whenever its field changes: unsorted rows would repeat the dorm headings. The two macros are
// filled in before the query opens.
const char *const kByDormSql =
    "SELECT T.LNAME, T.FNAME, T.MNAME, T.BOOKNO, T.SEX, T.RACE, T.CELLNO, cfg.Description, sr.StartDate, sr.EndDate, "
    "COALESCE(d.DORMDESC, '') AS DormDesc "
    "FROM TARVEX T (READUNCOMMITTED) "
    "JOIN TvxSpecialRequirements sr (READUNCOMMITTED) ON sr.FK_TvxUniqueKey = T.UNIQUEKEY "
    "JOIN CfgSpecialRequirements cfg (READUNCOMMITTED) ON cfg.UniqueKey = sr.FK_SRUniqueKey "
    "LEFT OUTER JOIN CfgCell cc (READUNCOMMITTED) ON cc.CellKey = T.CELLKEY "
    "LEFT OUTER JOIN CFGDORMS d (READUNCOMMITTED) ON d.DORMCODE = cc.DormCode AND d.FACILITYID = cc.FacilityID "
    "WHERE T.FACICODE = :facility &DateMacro &Where "
    "ORDER BY DormDesc, T.LNAME, T.FNAME, T.MNAME, cfg.Description";

// Answers empty bytes for a missing or null image, so the caller can assign the result without a
// test.
QByteArray pngOf(const QImage *image) {
    QByteArray bytes;
    if (!image || image->isNull()) return bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image->save(&b, "PNG");
    return bytes;
}

} // namespace

void RunSpecialRequirementsByDormReport(IReportMaster *ReportMaster, IUserInformation *UserInfo,
                                        IPrimaryAgencyInfoProvider *Provider) {
    TKvxReportModule form;
    form.setObjectName(QStringLiteral("frmSpecialRequirementsByDorm"));
    db::DataSet qry(ReportMaster ? ReportMaster->GetDatabaseConnection() : nullptr);
    qry.setObjectName(QStringLiteral("qryInmatesWithRequirements"));
    std::unique_ptr<TSrReportParameters> options(
        SetupSpecialRequirements(ReportMaster, Provider, QStringLiteral("Special Requirements By Dorm")));
    if (!options) return;
    // Must come before the statement is built: an empty selection would produce "in ()", which is
    // not valid SQL.
    if (options->SelectedRequirements.isEmpty()) {
        ui::MessageBox::error(QStringLiteral("You must select at least one Special Requirement for the report."));
        return;
    }
    // The chosen requirements travel as bound values.
    qry.setSql(QLatin1String(kByDormSql));
    // Builds one named parameter for each selected key. Two keys give the marks ":req0,:req1" and
    // the condition " and cfg.UniqueKey in (:req0,:req1)", so only the marks become part of the
    // SQL text.
    QStringList marks;
    for (int i = 0; i < options->SelectedRequirements.size(); ++i) {
        marks << QStringLiteral(":req%1").arg(i);
        qry.setParam(QStringLiteral("req%1").arg(i), options->SelectedRequirements[i]);
    }
    qry.setMacro(QStringLiteral("Where"), QStringLiteral(" and cfg.UniqueKey in (") + marks.join(QLatin1Char(',')) +
                                              QStringLiteral(")"));
    qry.setMacro(QStringLiteral("DateMacro"), RequirementDateCondition(options->RequirementStatus));
    TFacilityInformation facility;
    ReportMaster->GetFacility(facility);
    qry.setParam(QStringLiteral("facility"), facility.FacilityId);
    qry.open();
    if (qry.recordCount() < 1) {
        ui::MessageBox::information(QStringLiteral("There are no inmates that match the report criteria."));
        return;
    }
    TUserInformation user;
    // Without user information the name stays empty and the report still prints.
    if (UserInfo) UserInfo->GetCurrentUser(user);
    form.xsTvxUserName = user.UserName;

    report::Pipeline pp(QStringLiteral("ppInmatesWithRequirements"), &qry);
    report::Report rpt;
    rpt.name = QStringLiteral("rptRequirementsByDorm");
    rpt.pipeline = &pp;
    rpt.title = QStringLiteral("Special Requirements Report");
    const double w = rpt.page.printableWidth();
    report::Band &t = rpt.titleBand;
    // Same frame as the logos need: 30 is left free at both sides for images 22 wide.
    const auto centred = [&](const QString &name, double y, const QString &text, int size, bool bold) {
        auto *e = t.addLabel(name, {30, y, w - 60, 5.5}, text);
        e->font = QFont(QStringLiteral("Arial"), size, bold ? QFont::Bold : QFont::Normal);
        e->alignment = Qt::AlignCenter;
    };
    centred(QStringLiteral("lblTitle"), 0, rpt.title, 12, true);
    centred(QStringLiteral("lblSubTitle"), 6, QStringLiteral("For Selected Requirements, By Dorm"), 10, true);
    centred(QStringLiteral("lblAgencyName"), 11.5, Provider->GetAgencyName(), 10, false);
    centred(QStringLiteral("lblFacility"), 17, facility.FacilityName, 10, false);
    const QByteArray logo = pngOf(Provider->GetLogoAsJpeg());
    for (const auto &[name, x] : {std::pair{QStringLiteral("imgLogoLeft"), 0.0}, {QStringLiteral("imgLogoRight"), w - 22}}) {
        auto *img = t.add(report::ElementKind::Image, name, {x, 0, 22, 17});
        img->imageData = logo;
    }
    t.height = 24;
    form.AddStandardFooter(rpt);

    // The dorm group is added first and encloses the booking group. The inmate's data stands in
    // the booking header and so prints once, while the detail band prints for each requirement.
    report::Group *dorm = rpt.addGroup(QStringLiteral("DormDesc"), &pp, QStringLiteral("DormDesc"));
    ReportLayout::Text(dorm->header, QStringLiteral("txtDormDesc"), 0, 1, 120, [&pp] {
        // The query turns a missing dorm into an empty text; such inmates share one group, which
        // gets this heading instead of a blank one.
        const QString d = pp.text(QStringLiteral("DormDesc")).trimmed();
        return d.isEmpty() ? QStringLiteral("<Dorm not assigned.>") : d;
    })->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    dorm->header.height = 6.5;
    report::Group *booking = rpt.addGroup(QStringLiteral("BOOKNO"), &pp, QStringLiteral("BOOKNO"));
    report::Band &bh = booking->header;
    // Places a caption and its value side by side, the value starting where the caption's width
    // ends. CellNo at 66 with a caption of 15 puts its value at 81, and its 30 end at 111, just
    // before BookNo at 112. An empty caption with width 0, as for Name, leaves the value alone at
    // `x`. Values too long for their width are made smaller.
    const auto pair = [](report::Band &b, const QString &name, double x, double y, double capW, double valW,
                         const QString &caption, std::function<QString()> text) {
        if (!caption.isEmpty()) ReportLayout::Caption(b, QStringLiteral("lbl") + name, x, y, capW, caption);
        ReportLayout::ShrinkToFit(*ReportLayout::Text(b, QStringLiteral("txt") + name, x + capW, y, valW, std::move(text)));
    };
    // The callbacks hold a reference to the pipeline and read its current row when the band
    // prints, not when the layout is built.
    pair(bh, QStringLiteral("Name"), 4, 0.5, 0, 60, QString(), [&pp] {
        return FormatPersonName(pp.text(QStringLiteral("FNAME")).trimmed(), pp.text(QStringLiteral("MNAME")).trimmed(),
                                pp.text(QStringLiteral("LNAME")).trimmed(), QString());
    });
    pair(bh, QStringLiteral("CellNo"), 66, 0.5, 15, 30, QStringLiteral("Cell No:  "), [&pp] { return ReportTexts::Cell(pp); });
    pair(bh, QStringLiteral("BookNo"), 112, 0.5, 22, 26, QStringLiteral("Booking No:  "), [&pp] { return pp.text(QStringLiteral("BOOKNO")); });
    pair(bh, QStringLiteral("Sex"), 162, 0.5, 9, 7, QStringLiteral("Sex: "), [&pp] { return pp.text(QStringLiteral("SEX")); });
    pair(bh, QStringLiteral("Race"), 180, 0.5, 10, 7, QStringLiteral("Race: "), [&pp] { return pp.text(QStringLiteral("RACE")); });
    bh.height = 5;
    report::Band &d = rpt.detail;
    pair(d, QStringLiteral("Description"), 12, 0.2, 0, 60, QString(), [&pp] { return pp.text(QStringLiteral("Description")); });
    pair(d, QStringLiteral("StartDate"), 80, 0.2, 20, 25, QStringLiteral("Start Date: "),
         [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("StartDate"))); });
    pair(d, QStringLiteral("EndDate"), 130, 0.2, 18, 25, QStringLiteral("End Date: "),
         [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("EndDate"))); });
    d.height = 4.4;
    // The preview may still generate pages while its window is open, so the dataset is closed
    // after it, and the pipeline and report stay in scope until then.
    form.Preview(rpt);
    qry.close();
}
