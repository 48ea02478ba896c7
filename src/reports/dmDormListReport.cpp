/*
 * Lists a facility's inmates by dorm in three forms: with pictures, by dorm and cell, and by dorm
 * alone. The public methods differ only in the kind they pass to run, which composes the SQL,
 * opens the query, asks about page breaks, builds the layout and previews it. One query and one
 * pipeline serve all the forms, while the report object is built anew for each run. The text
 * functions in the layout read the pipeline's current row, so the query stays open until the
 * preview returns.
 */
#include "dmDormListReport.h"
#include "HousingRosterLayout.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

TdtmDormListReport *dtmDormListReport = nullptr;

namespace {

// Without pictures the INMPICTURE column is still there but null, so the column set is the same
// for each form and no image data is fetched. A NAMERELEAS of 0 or null falls to the ELSE branches
// and counts as checked in, so IsCheckedOut and IsCheckedIn add up to IsInmate on each row, which
// lets the counts be plain sums.
QString dormColumns(bool pictures) {
    return QStringLiteral(
               "SELECT BOOKNO, KORVID, COALESCE(TRIM(POD), '') AS POD, LNAME, FNAME, MNAME, "
               "dbo.JustTheDate(BOOKDATE) AS BOOKDATE, TITLE, COALESCE(CELLNO, '') AS CELLNO, CLASSCODEDESC, "
               "CLASSCODE, SEX, RACE, FACILITY, ") +
           (pictures ? QStringLiteral("INMPICTURE") : QStringLiteral("NULL AS INMPICTURE")) +
           QStringLiteral(", COALESCE(CELLKEY, 0) AS CELLKEY, AGE, 1 AS IsInmate, "
                          "CASE WHEN NAMERELEAS = 1 THEN 1 ELSE 0 END AS IsCheckedOut, "
                          "CASE WHEN NAMERELEAS = 1 THEN 0 ELSE 1 END AS IsCheckedIn");
}

const QString kDormIncludeCheckedOut = QStringLiteral("Include checked out inmates?");

} // namespace

// The pipeline is tied to the query once, here; run only replaces the query's SQL, so the pipeline
// must not be dropped between runs.
TdtmDormListReport::TdtmDormListReport(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmDormListReport"));
    qryListByDorms = NewModuleQuery(this, "qryListByDorms", dbJail);
    ppListByDorms = std::make_unique<report::Pipeline>(QStringLiteral("ppListByDorms"), qryListByDorms);
}

TdtmDormListReport::~TdtmDormListReport() = default;

void TdtmDormListReport::DormListWithPictures() {
    run(Kind::Pictures, "DormListWithPictures");
}

void TdtmDormListReport::DormListWithGroup() {
    run(Kind::DormAndCell, "DormListWithGroup");
}

void TdtmDormListReport::DormListWithNoCell() {
    run(Kind::DormOnly, "DormListWithNoCell");
}

// The procedure name serves only the warning text, which ends for example in "/ procedure:
// TdtmDormListReport.DormListWithGroup;". Failures derived from std::exception stop here and don't
// reach the caller.
void TdtmDormListReport::run(Kind kind, const char *procedure) {
    try {
        ui::setScreenCursor(Qt::WaitCursor);
        qryListByDorms->close();
        QString sql = dormColumns(kind == Kind::Pictures);
        // The picture list reads the current inmates whatever xbActive says; the other two switch
        // to TVXHISTO when it is false.
        const bool current = kind == Kind::Pictures || xbActive;
        sql += current ? QStringLiteral(" FROM TARVEX (READUNCOMMITTED) WHERE FACICODE = :FACICODE")
                       : QStringLiteral(" FROM TVXHISTO (READUNCOMMITTED) WHERE (NAMERELEAS = 1) AND FACICODE = :FACICODE");
        // Asked only for current inmates, since the TVXHISTO query already limits itself to
        // released ones. The null test matters: NAMERELEAS = 0 alone would drop rows that
        // dormColumns counts as checked in.
        if (current && !ui::MessageBox::confirm(kDormIncludeCheckedOut))
            sql += QStringLiteral(" AND (NAMERELEAS = 0 or NAMERELEAS IS NULL)");
        // POD leads each order because the dorm group breaks when it changes; unsorted rows would
        // print the same dorm several times.
        sql += kind == Kind::Pictures      ? QStringLiteral(" ORDER BY POD, CELLKEY, CELLNO, LNAME, FNAME, MNAME")
               : kind == Kind::DormAndCell ? QStringLiteral(" ORDER BY POD, CELLNO, LNAME, FNAME, MNAME")
                                           : QStringLiteral(" ORDER BY POD, LNAME, FNAME, MNAME");
        qryListByDorms->setSql(sql);
        qryListByDorms->setParam(QStringLiteral("FACICODE"), xsFacilityID.trimmed());
        qryListByDorms->open();
        const bool newPage = ui::MessageBox::confirm(
            QStringLiteral("Would you like the report to make a new page after a group is printed?"));
        buildLayout(kind, newPage);
        Preview(*rptInmDorm);
    } catch (const std::exception &e) {
        // The query is closed and the arrow restored before the box opens, so the user doesn't
        // answer it under a wait cursor.
        qryListByDorms->close();
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: TdtmDormListReport.") +
                                QLatin1String(procedure) + QLatin1Char(';'));
        return;
    }
    qryListByDorms->close();
    ui::setScreenCursor(Qt::ArrowCursor);
}

void TdtmDormListReport::buildLayout(Kind kind, bool newPagePerDorm) {
    using namespace HousingRoster;
    report::Pipeline &pp = *ppListByDorms;
    // A new report each time, so bands and groups of an earlier kind can't remain in the layout.
    rptInmDorm = std::make_unique<report::Report>();
    report::Report &rpt = *rptInmDorm;
    rpt.name = kind == Kind::Pictures   ? QStringLiteral("rptInmDormPicture")
               : kind == Kind::DormOnly ? QStringLiteral("rptInmDormNoCell")
                                        : QStringLiteral("rptInmDorm");
    rpt.pipeline = &pp;
    rpt.title = QStringLiteral("Inmate Listing by Dorm");
    // Has to come before the width is read: the columns of the lists without pictures run past 224
    // and size the last one from w.
    if (kind != Kind::Pictures) SetLandscapeLetter(rpt);
    const double w = rpt.page.printableWidth();
    const double h = AddHeading(rpt, rpt.titleBand, rpt.title, &pp);
    // IsInmate is 1 on each row, so its sum is the number of rows listed: 40 rows print 40.
    AddCount(rpt.titleBand, QStringLiteral("TotalInmates"), 0, h + 1, kind == Kind::Pictures ? 25 : 33,
             kind == Kind::Pictures ? QStringLiteral("Total Inmates:") : QStringLiteral("Total Inmates In Jail:"),
             FlagSum(rpt, QStringLiteral("sumTitleTotal"), pp, QStringLiteral("IsInmate"), nullptr), true);
    rpt.titleBand.height = h + 6;
    AddRepeatedTitle(rpt);
    AddStandardFooter(rpt);
    AddCheckedOutNote(rpt);

    report::Group *dorm = rpt.addGroup(QStringLiteral("POD"), &pp, QStringLiteral("POD"));
    // The user's answer applies to the dorm group only; the cell group isn't given it.
    dorm->newPage = newPagePerDorm;
    ReportLayout::Caption(dorm->header, QStringLiteral("lblDorm"), 0, 1, 12, QStringLiteral("Dorm: "));
    ReportLayout::Text(dorm->header, QStringLiteral("txtDorm"), 12, 1, 60, [&pp] { return pp.text(QStringLiteral("POD")); })
        ->font = ReportLayout::Font(true);
    dorm->header.height = 6;
    const bool pictures = kind == Kind::Pictures;

    // Column rows of the lists without pictures.
    const std::vector<Column> cols = {
        {"Name", "Name", 0, 50, {}},
        {"BookNo", "Booking  No", 52, 28, [&pp] { return pp.text(QStringLiteral("BOOKNO")); }},
        {"Korvid", "MNI No", 82, 28, [&pp] { return pp.text(QStringLiteral("KORVID")); }},
        {"ClassDesc", "Description", 112, 38,
         [&pp, kind] {
             const QString d = pp.text(QStringLiteral("CLASSCODEDESC")).trimmed();
             // The fallback wording depends on the kind: "Not Applicable" in the list by dorm
             // alone, "N/A" in the one by dorm and cell.
             return d.isEmpty() ? (kind == Kind::DormOnly ? QStringLiteral("Not Applicable") : QStringLiteral("N/A")) : d;
         }},
        {"Sex", "Gender", 152, 12, [&pp] { return pp.text(QStringLiteral("SEX")); }},
        {"Race", "Race", 165, 9, [&pp] { return pp.text(QStringLiteral("RACE")); }},
        {"Age", "Age", 175, 8, [&pp] { return pp.text(QStringLiteral("AGE")); }},
        {"CellNo", "Cell Assigned", 184, 38, [&pp] { return ReportTexts::Cell(pp); }},
        {"ClassCode", "Classification", 224, w - 224, [&pp] { return pp.text(QStringLiteral("CLASSCODE")); }},
    };

    // Stays null for the list by dorm alone, so later uses test it first.
    report::Group *cell = nullptr;
    if (kind != Kind::DormOnly) {
        cell = rpt.addGroup(QStringLiteral("CELLKEY"), &pp, QStringLiteral("CELLKEY"));
        ReportLayout::Caption(cell->header, QStringLiteral("lblCellHeader"), 4, 1, 15, QStringLiteral("Cell No:"));
        ReportLayout::Text(cell->header, QStringLiteral("txtCellHeader"), 19, 1, 60, [&pp] { return CellHeaderText(pp); })
            ->font = ReportLayout::Font(true);
        cell->header.height = 6;
    }
    // Column captions go into the innermost header above the rows: the cell's where there is one,
    // otherwise the dorm's. Either is 6 high at this point, so the captions start at 6 and the
    // header grows to 11.
    report::Band &heads = cell && !pictures ? cell->header : dorm->header;
    if (!pictures) {
        AddColumns(&heads, heads.height, rpt.detail, 0.3, cols);
        heads.height += 5;
        // The Name column has no text function in cols; the name is placed here, at that column's
        // position and width.
        AddName(rpt.detail, QStringLiteral("txtName"), 0, 0.3, 50, pp);
        rpt.detail.height = 4.6;
    } else {
        report::Group *booking = rpt.addGroup(QStringLiteral("BOOKNO"), &pp, QStringLiteral("BOOKNO"));
        booking->keepTogether = true;
        report::Band &d = rpt.detail;
        auto *pic = d.add(report::ElementKind::Image, QStringLiteral("imgInmPicture"), {0, 1, 30, 36});
        pic->field = QStringLiteral("INMPICTURE");
        auto *bar = d.add(report::ElementKind::Barcode, QStringLiteral("bcBookNo"), {34, 1, 45, 9});
        bar->field = QStringLiteral("BOOKNO");
        bar->showText = false;
        const double cx = 34, vx = 95;
        double y = 12;
        // Prints a caption with its value and moves y down by 4.3. It captures y by reference, so
        // the order of the calls is the order on the page.
        const auto line = [&](const char *name, const char *caption, std::function<QString()> text) {
            ReportLayout::Caption(d, QStringLiteral("lbl") + QLatin1String(name), cx, y, vx - cx, QLatin1String(caption));
            ReportLayout::ShrinkToFit(
                *ReportLayout::Text(d, QStringLiteral("txt") + QLatin1String(name), vx, y, w - vx, std::move(text)));
            y += 4.3;
        };
        ReportLayout::Caption(d, QStringLiteral("lblName"), cx, y, vx - cx, QStringLiteral("Name:"));
        AddName(d, QStringLiteral("txtName"), vx, y, w - vx, pp);
        y += 4.3;
        line("BookNo", "Booking No:", [&pp] { return pp.text(QStringLiteral("BOOKNO")); });
        line("CellNo", "Cell Assigned", [&pp] { return ReportTexts::Cell(pp); });
        // Without a description the code is left out too. With code "3" and description "Medium"
        // the line reads "3 Medium".
        line("Class", "Classification Code/Description: ", [&pp] {
            const QString desc = pp.text(QStringLiteral("CLASSCODEDESC")).trimmed();
            return (desc.isEmpty() ? QStringLiteral("Not Applicable") : pp.text(QStringLiteral("CLASSCODE")).trimmed()) +
                   QStringLiteral(" ") + desc;
        });
        line("Sex", "Gender:", [&pp] { return pp.text(QStringLiteral("SEX")); });
        line("Race", "Race:", [&pp] { return pp.text(QStringLiteral("RACE")); });
        line("Age", "Age:", [&pp] { return pp.text(QStringLiteral("AGE")); });
        line("BookDate", "Book Date:", [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("BOOKDATE"))); });
        // The name and seven lines take y from 12 to 46.4, giving a height of 47.4. The lower
        // bound of 38 keeps room for the picture, which ends at 37, should lines be removed.
        d.height = std::max(y, 38.0) + 1;
    }
    // Cell counts appear only in the picture list; the list by dorm and cell has cell headers but
    // counts per dorm.
    if (cell && pictures)
        AddCounts(rpt, cell->footer, pp, cell, QStringLiteral("Cell"), QStringLiteral("Inmates Checked Out of Cell:"),
                  QStringLiteral("Inmates In Cell:"));
    AddCounts(rpt, dorm->footer, pp, dorm, QStringLiteral("Dorm"),
              pictures ? QStringLiteral("Inmates Checked Out of Dorm:") : QStringLiteral("Inmates Checked Out:"),
              QStringLiteral("Inmates In Dorm:"));
    // No group is passed here, unlike the cell and dorm counts above, as these totals belong to
    // the report's summary.
    AddCounts(rpt, rpt.summary, pp, nullptr, QStringLiteral("Summary"), QStringLiteral("Inmates Checked Out:"),
              QStringLiteral("Inmates In Cell:"), QStringLiteral("Total Inmates:"));
}
