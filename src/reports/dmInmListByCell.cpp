/*
 * Prints a facility's inmates grouped by cell, either as blocks with pictures or as a landscape
 * table, with the empty beds included on request. Run asks for the cell range; PrintRange asks the
 * remaining questions, composes and opens one SQL statement, and has buildLayout make the report
 * before it is logged and previewed. Bookings and empty beds share one result set and are told
 * apart by IsInmate, which the layout tests wherever the two print differently. The functions at
 * the end create a module for each call and must fill in its settings before Run.
 */
#include "dmInmListByCell.h"
#include "HousingRosterLayout.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/frmCellNoRange.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QApplication>

namespace {

// Each booking, with the bed it lies in when that is a configured one.
QString bookingPart(bool pictures) {
    // The bed is matched on cell key and bed number, with BedNo cast to text to compare with BED.
    // The outer joins keep a booking without such a bed; c is then NULL and CellMinusBed falls
    // back to the plain CELLNO. A NULL NAMERELEAS counts as checked in, and a NULL CELLKEY becomes
    // 0. Without pictures the column is still selected, as NULL, so that the column list stays the
    // same for the UNION with emptyBedPart.
    return QStringLiteral(
               "SELECT tvx.BOOKNO, tvx.KORVID, tvx.LNAME, tvx.FNAME, tvx.MNAME, tvx.TITLE, tvx.SEX, tvx.RACE, tvx.AGE, "
               "tvx.BOOKDATE, tvx.CLASSCODEDESC, COALESCE(tvx.CLASSCODE, '') AS ClassCode, ") +
           (pictures ? QStringLiteral("tvx.INMPICTURE") : QStringLiteral("NULL AS INMPICTURE")) +
           QStringLiteral(", 1 AS IsInmate, CASE WHEN tvx.NAMERELEAS = 1 THEN 1 ELSE 0 END AS IsCheckedOut, "
                          "CASE WHEN tvx.NAMERELEAS = 1 THEN 0 ELSE 1 END AS IsCheckedIn, tvx.FACILITY AS Facility, "
                          "COALESCE(tvx.POD, '') AS Pod, COALESCE(tvx.CELLKEY, 0) AS CellKey, tvx.CELLNO AS CellNo, "
                          "CASE WHEN tvx.CELLNO LIKE '%*%' AND c.CellKey IS NOT NULL "
                          "THEN Jail.DBO.fnkvx_GetCellDescription(c.CellKey) ELSE tvx.CELLNO END AS CellMinusBed "
                          "FROM TARVEX tvx (READUNCOMMITTED) "
                          "LEFT OUTER JOIN CfgBed b (READUNCOMMITTED) ON b.CellKey = tvx.CELLKEY "
                          "AND tvx.BED = CAST(b.BedNo AS VARCHAR(15)) "
                          "LEFT OUTER JOIN CfgCell c (READUNCOMMITTED) ON c.CellKey = b.CellKey ");
}

// An empty bed's cell text: the facility, then each part of its place that is not empty.
QString composedCell(bool withBed) {
    // With facility A, no tower, dorm D1, floor 2, cell 05 and bed B the result is A*D1*2*05*B, or
    // A*D1*2*05 without the bed. A blank part drops its asterisk too. The NULL tests are needed
    // because one NULL operand would turn the whole concatenation into NULL.
    QString s = QStringLiteral("COALESCE(c.FacilityID, '')");
    QStringList parts{QStringLiteral("c.Tower"), QStringLiteral("c.DormCode"), QStringLiteral("c.Floor"),
                      QStringLiteral("c.CellNo")};
    if (withBed) parts << QStringLiteral("b.BedDesc");
    for (const QString &p : parts)
        s += QStringLiteral(" || CASE WHEN COALESCE(TRIM(%1), '') = '' THEN '' ELSE '*' || TRIM(%1) END").arg(p);
    return s;
}

// The facility's configured beds that nobody lies in.
QString emptyBedPart() {
    // The second half of a UNION ALL, matched to bookingPart by position: 21 columns in the same
    // order, named by the first half. A column added there needs its counterpart here. The three
    // zeros are IsInmate, IsCheckedOut and IsCheckedIn, so an empty bed adds nothing to a sum of
    // these flags. The text ends inside a WHERE clause, which lets PrintRange append a further
    // AND.
    return QStringLiteral("SELECT NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '', NULL, 0, 0, 0, "
                          "c.Facility, COALESCE(c.Pod, ''), c.CellKey, ") +
           composedCell(true) + QStringLiteral(", ") + composedCell(false) +
           QStringLiteral(" FROM CfgBed b (READUNCOMMITTED) JOIN CfgCell c (READUNCOMMITTED) ON c.CellKey = b.CellKey "
                          "WHERE c.FacilityID = :FACICODE AND NOT EXISTS (SELECT 1 FROM TARVEX t (READUNCOMMITTED) "
                          "WHERE t.CELLKEY = b.CellKey AND t.BED = CAST(b.BedNo AS VARCHAR(15)))");
}

} // namespace

TdtmInmListByCell::TdtmInmListByCell(bool withPictures, QObject *owner)
    : TKvxReportModule(owner), xbWithPictures(withPictures) {
    setObjectName(withPictures ? QStringLiteral("dtmInmListByCellWithPictures")
                               : QStringLiteral("dtmInmListByCellWithoutPictures"));
    qryInmList = NewModuleQuery(this, "qryInmList", dbJail);
    ppInmList = std::make_unique<report::Pipeline>(QStringLiteral("ppInmList"), qryInmList);
}

TdtmInmListByCell::~TdtmInmListByCell() = default;

void TdtmInmListByCell::Run() {
    TfrmCellNoRange prompt(QApplication::activeWindow());
    prompt.xsFacilityID = xsFacilityID;
    try {
        // Either sign of consent is enough: the dialog's result or its xbPressok flag.
        if (prompt.exec() != QDialog::Accepted && !prompt.xbPressok) return;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(QString::fromUtf8(e.what()));
        return;
    }
    PrintRange(prompt.xbAllCells, prompt.xsCellNORangeStart, prompt.xsCellNORangeEnd);
}

void TdtmInmListByCell::PrintRange(bool AllCells, const QString &CellFrom, const QString &CellTo) {
    try {
        ui::setScreenCursor(Qt::WaitCursor);
        qryInmList->close();
        const bool checkedOut = ui::MessageBox::confirm(QStringLiteral("Include checked out inmates?"));
        // With the alphabetical sort the question is skipped and empty beds are left out.
        const bool empty = !xbSortAlpha && ui::MessageBox::confirm(QStringLiteral("Include Empty Cells?"), ui::Yes,
                                                                     ui::BoxIcon::Information);
        // Has the same NULL rule as IsCheckedOut in bookingPart: a booking with no NameReleas
        // value counts as present.
        const QString present = checkedOut ? QString() : QStringLiteral(" AND (tvx.NameReleas = 0 or tvx.NameReleas IS NULL)");
        QString sql = bookingPart(xbWithPictures);
        if (!empty)
            sql += QStringLiteral(" WHERE tvx.FaciCode = :FACICODE") + present;
        else
            sql += QStringLiteral(" WHERE (c.FacilityID  = :FACICODE OR (tvx.FaciCode = :FACICODE") + present +
                   QStringLiteral("))");
        // This AND covers the whole facility condition, because the OR in the empty-bed variant is
        // enclosed in parentheses. The comparison is one of texts, not of numbers.
        if (!AllCells) sql += QStringLiteral(" AND tvx.CellNo BETWEEN :CELLNO AND :CELLNO2");
        if (empty) {
            sql += QStringLiteral(" UNION ALL ") + emptyBedPart();
            // The range has to be repeated for the second half, since a WHERE clause reaches only
            // its own SELECT. The composed text is compared here because an empty bed has no
            // booking to take a CellNo from.
            if (!AllCells) sql += QStringLiteral(" AND ") + composedCell(true) + QStringLiteral(" BETWEEN :CELLNO AND :CELLNO2");
        }
        // Pod comes first in both orders. The alphabetical one then sorts by the cell without its
        // bed, so cellmates follow each other by name; the other sorts by the full cell text, so
        // the bed decides before the name. For beds A*1*B1 (Young) and A*1*B2 (Adams), assuming
        // the cell text is A*1 for both, the first order gives Adams, Young and the second Young,
        // Adams.
        sql += xbSortAlpha ? QStringLiteral(" ORDER BY Pod, CellMinusBed, LName, FName, MName")
                           : QStringLiteral(" ORDER BY Pod, CellNo, LName, FName, MName");
        qryInmList->setSql(sql);
        // Set once, although the statement can name :FACICODE three times. The cell parameters
        // below are set only when the text contains them.
        qryInmList->setParam(QStringLiteral("FACICODE"), xsFacilityID.trimmed());
        if (!AllCells) {
            qryInmList->setParam(QStringLiteral("CELLNO"), CellFrom.trimmed());
            qryInmList->setParam(QStringLiteral("CELLNO2"), CellTo.trimmed());
        }
        qryInmList->open();
        if (qryInmList->isEmpty()) {
            ui::setScreenCursor(Qt::ArrowCursor);
            ui::MessageBox::information(QStringLiteral("No inmates were found for the selected criteria."));
        } else {
            buildLayout(AllCells, empty, CellFrom, CellTo);
            // Reached only when there are rows and the layout was built, so an empty result leaves
            // no log entry. It is written before the preview opens.
            WriteReportsTransLog({}, {}, {},
                                 xbWithPictures ? QStringLiteral("Inmate Reports, By Cell Report with Inmate Picture ")
                                                : QStringLiteral("Inmate Reports, By Cell Report without Inmate Picture"),
                                 QStringLiteral("TARVEX"), etPrint);
            Preview(*rptInmList);
        }
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()));
    }
    // The query is closed only here because the layout's closures read its rows during Preview.
    // Failures caught above come through here as well.
    qryInmList->close();
    ui::setScreenCursor(Qt::ArrowCursor);
}

void TdtmInmListByCell::buildLayout(bool allCells, bool emptyBeds, const QString &from, const QString &to) {
    using namespace HousingRoster;
    report::Pipeline &pp = *ppInmList;
    // A fresh report each time, so that bands and groups of an earlier print are not added to
    // again.
    rptInmList = std::make_unique<report::Report>();
    report::Report &rpt = *rptInmList;
    rpt.name = xbWithPictures ? QStringLiteral("rptInmListByCellWithPictures")
                              : QStringLiteral("rptInmListByCellWithoutPictures");
    rpt.pipeline = &pp;
    const QString suffix = emptyBeds ? QStringLiteral(" - Empty Beds Included") : QString();
    QString pageTitle;
    if (xbWithPictures) {
        rpt.title = (allCells ? QStringLiteral("Listing by All Cells with Inmate Picture")
                              : QStringLiteral("Listing by Specified Cells with Inmate Picture")) + suffix;
        pageTitle = allCells ? rpt.title : QStringLiteral("Listing by Specified Cells with Picture Inmate") + suffix;
    } else {
        // Must come before printableWidth is read below: the column positions depend on w, and the
        // last column takes what is left after 234.
        SetLandscapeLetter(rpt);
        rpt.title = (allCells ? QStringLiteral("Listing by All Cells") : QStringLiteral("Listing by Specified Cells")) + suffix;
        pageTitle = rpt.title;
    }
    const double w = rpt.page.printableWidth();
    report::Band &t = rpt.titleBand;
    const double h = AddHeading(rpt, t, rpt.title, &pp);
    // Sums IsInmate instead of counting rows, so empty beds do not raise the total.
    AddCount(t, QStringLiteral("TitleTotal"), 0, h + 1, 25, QStringLiteral("Total Inmates:"),
             FlagSum(rpt, QStringLiteral("sumTitleTotal"), pp, QStringLiteral("IsInmate"), nullptr), true);
    if (!allCells) {
        ReportLayout::Caption(t, QStringLiteral("lblFromCell"), w / 2 - 50, h + 1, 18, QStringLiteral("From Cell:"));
        // The closure takes its own copy of the text, because the parameter is a reference that
        // may be gone when the report is rendered.
        ReportLayout::Text(t, QStringLiteral("txtFromCell"), w / 2 - 32, h + 1, 30, [from] { return from; });
        ReportLayout::Caption(t, QStringLiteral("lblToCell"), w / 2 + 2, h + 1, 14, QStringLiteral("To Cell:"));
        ReportLayout::Text(t, QStringLiteral("txtToCell"), w / 2 + 16, h + 1, 30, [to] { return to; });
    }
    t.height = h + 6;
    auto *again = rpt.pageHeader.addLabel(QStringLiteral("lblHeaderTitle"), {0, 0, w, 5.5}, pageTitle);
    again->font = QFont(QStringLiteral("Arial"), 11, QFont::Bold);
    again->alignment = Qt::AlignCenter;
    rpt.pageHeader.height = 7;
    // The first page already has the heading in the title band.
    rpt.pageHeader.printOnFirstPage = false;
    AddStandardFooter(rpt);
    AddCheckedOutNote(rpt);

    const auto isInmate = [&pp] { return pp.value(QStringLiteral("IsInmate")).toInt() == 1; };
    // Tests CellNo but prints CellMinusBed, so the header names the cell and not the bed of its
    // first row.
    const auto cellHeader = [&pp] {
        return pp.text(QStringLiteral("CellNo")).trimmed().isEmpty() ? QStringLiteral("Cell not assigned.")
                                                                      : pp.text(QStringLiteral("CellMinusBed")).trimmed();
    };
    // Code 3 with description Medium prints "3 Medium"; without a code the text starts with "Not
    // assigned." and the description, if there is one, still follows.
    const auto classText = [&pp] {
        if (pp.value(QStringLiteral("IsInmate")).toInt() != 1) return QString(); // an empty bed
        const QString code = pp.text(QStringLiteral("ClassCode")).trimmed();
        return (code.isEmpty() ? QStringLiteral("Not assigned.") : code) + QStringLiteral(" ") +
               pp.text(QStringLiteral("CLASSCODEDESC")).trimmed();
    };
    // Declared outside the branches because both layouts create this group in their own place, and
    // the shared code after them adds the counts to its footer.
    report::Group *cell = nullptr;
    if (xbWithPictures) {
        cell = rpt.addGroup(QStringLiteral("CELLKEY"), &pp, QStringLiteral("CellKey"));
        ReportLayout::Caption(cell->header, QStringLiteral("lblCellHeader"), 0, 1, 15, QStringLiteral("Cell No:"));
        ReportLayout::Text(cell->header, QStringLiteral("txtCellHeader"), 15, 1, 90, cellHeader)->font =
            ReportLayout::Font(true);
        cell->header.height = 6;
        rpt.addGroup(QStringLiteral("POD"), &pp, QStringLiteral("Pod"));
        report::Group *booking = rpt.addGroup(QStringLiteral("BOOKNO"), &pp, QString());
        // Empty beds have no booking number, so the number alone would put neighbouring ones into
        // a single group. Adding the cell text gives keys such as "|A*D1*2*05*B", one for each
        // bed.
        booking->key = [&pp] { return QVariant(pp.text(QStringLiteral("BOOKNO")) + '|' + pp.text(QStringLiteral("CellNo"))); };
        booking->keepTogether = true;
        report::Band &d = rpt.detail;
        auto *pic = d.add(report::ElementKind::Image, QStringLiteral("imgInmPicture"), {0, 1, 30, 36});
        pic->field = QStringLiteral("INMPICTURE");
        auto *bar = d.add(report::ElementKind::Barcode, QStringLiteral("bcBookNo"), {34, 1, 45, 9});
        bar->field = QStringLiteral("BOOKNO");
        bar->showText = false;
        const double cx = 34, vx = 70;
        double y = 12;
        // Captures y by reference and moves it down 4.3 after each row, so the order of the calls
        // below is the order on the page.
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
        line("CellNo", "Cell Assigned:", [&pp] { return ReportTexts::Cell(pp); });
        line("Class", "Classification:", classText);
        line("Sex", "Gender:", [&pp] { return pp.text(QStringLiteral("SEX")); });
        line("Race", "Race:", [&pp] { return pp.text(QStringLiteral("RACE")); });
        line("Age", "Age:", [&pp] { return pp.text(QStringLiteral("AGE")); });
        line("BookDate", "BookDate:", [&pp] { return BookDate(pp); });
        d.height = std::max(y, 38.0) + 1;
        // An empty bed: its cell text in place of the inmate.
        ReportLayout::Caption(d, QStringLiteral("lblEmptyBed"), 0, 1, 34, QStringLiteral("Cell Not Assigned: "));
        ReportLayout::Text(d, QStringLiteral("txtEmptyBed"), 34, 1, w - 34, [&pp] { return pp.text(QStringLiteral("CellNo")); });
        // Inmate and empty-bed elements lie on top of each other in the same band, and this shows
        // one set per row.
        d.beforePrint = [isInmate](report::Band &b) {
            const bool inmate = isInmate();
            // The element name decides: one containing "EmptyBed" shows only for an empty bed, all
            // others only for an inmate. An element added to this band must be named accordingly.
            for (auto &e : b.elements) e->visible = inmate == !e->name.contains(QLatin1String("EmptyBed"));
            b.height = inmate ? 39 : 5.5;
        };
    } else {
        // The table nests cells inside pods, following the sort order, and each pod ends with its
        // own counts.
        report::Group *pod = rpt.addGroup(QStringLiteral("POD"), &pp, QStringLiteral("Pod"));
        ReportLayout::Caption(pod->header, QStringLiteral("lblPod"), 0, 1, 10, QStringLiteral("POD:"));
        ReportLayout::Text(pod->header, QStringLiteral("txtPod"), 10, 1, 60, [&pp] { return pp.text(QStringLiteral("Pod")); })
            ->font = ReportLayout::Font(true);
        pod->header.height = 6;
        AddCounts(rpt, pod->footer, pp, pod, QStringLiteral("Pod"), QStringLiteral("Inmates Checked Out:"),
                  QStringLiteral("Inmates In Pod:"));
        cell = rpt.addGroup(QStringLiteral("CELLKEY"), &pp, QStringLiteral("CellKey"));
        ReportLayout::Caption(cell->header, QStringLiteral("lblCellHeader"), 4, 1, 15, QStringLiteral("Cell No:"));
        ReportLayout::Text(cell->header, QStringLiteral("txtCellHeader"), 19, 1, 90, cellHeader)->font =
            ReportLayout::Font(true);
        // Each column starts where the one before ends, for example 27 + 58 = 85 for the cell.
        // Name and CellNo have no text function here because their detail elements are added
        // separately below; a change to their position or width has to be made in both places.
        const std::vector<Column> cols = {
            {"BookNo", "Booking  No", 0, 27, [&pp] { return pp.text(QStringLiteral("BOOKNO")); }},
            {"Name", "Name", 27, 58, {}},
            {"CellNo", "Cell Assigned", 85, 42, {}},
            {"Sex", "Gender", 127, 13, [&pp] { return pp.text(QStringLiteral("SEX")); }},
            {"Race", "Race", 140, 10, [&pp] { return pp.text(QStringLiteral("RACE")); }},
            {"Age", "Age", 150, 9, [&pp] { return pp.text(QStringLiteral("AGE")); }},
            {"Class", "Classification Code/Description", 159, 75, classText},
            {"BookDate", "Book Date", 234, w - 234, [&pp] { return BookDate(pp); }},
        };
        AddColumns(&cell->header, 6, rpt.detail, 0.3, cols);
        cell->header.height = 11;
        AddName(rpt.detail, QStringLiteral("txtName"), 27, 0.3, 58, pp);
        // The cell: bold for an inmate, plain for an empty bed.
        auto *c = ReportLayout::Text(rpt.detail, QStringLiteral("txtCellNo"), 85, 0.3, 42, [] { return QString(); });
        // The same element serves every row, so the weight is set both ways; setting only bold
        // would leave it on for the empty beds that follow.
        c->onGetText = [&pp](report::Element &e, QString &t) {
            const bool inmate = pp.value(QStringLiteral("IsInmate")).toInt() == 1;
            e.font.setBold(inmate);
            t = inmate ? ReportTexts::Cell(pp) : pp.text(QStringLiteral("CellNo"));
        };
        rpt.detail.height = 4.6;
    }
    AddCounts(rpt, cell->footer, pp, cell, QStringLiteral("Cell"), QStringLiteral("Inmates Checked Out:"),
              QStringLiteral("Inmates In Cell:"));
    // The null group makes these counts run over the whole report instead of restarting with each
    // cell.
    AddCounts(rpt, rpt.summary, pp, nullptr, QStringLiteral("Summary"), QStringLiteral("Inmates Checked Out:"),
              QStringLiteral("Inmates In Cell:"), QStringLiteral("Total Inmates:"));
}

namespace {
// The module exists only for this call, together with its query and report. The facility and the
// sort flag have to be set before Run, which passes the first to the prompt and uses both for the
// SQL.
void printByCell(bool pictures, const QString &user, const QString &facility, bool sortAlpha) {
    TdtmInmListByCell m(pictures);
    m.xsTvxUserName = user;
    m.xsFacilityID = facility;
    m.xbSortAlpha = sortAlpha;
    m.Run();
    ui::setScreenCursor(Qt::ArrowCursor);
}
} // namespace

// SortAlpha does more than change the order: it also rules out the empty beds.
void PrintInmListByCellWithPictures(const QString &UserName, const QString &FacilityID, bool SortAlpha) {
    printByCell(true, UserName, FacilityID, SortAlpha);
}

void PrintInmListByCellWithoutPictures(const QString &UserName, const QString &FacilityID, bool SortAlpha) {
    printByCell(false, UserName, FacilityID, SortAlpha);
}
