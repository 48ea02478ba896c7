/*
 * Queries one booking's WorkLog rows between two dates and previews them as a five-column list of
 * dates, with identifying labels above and a row count below. The constructor only prepares the
 * query. PrintDaysWorked then binds, opens and checks it before building a report from local
 * objects, so each call starts from fresh data.
 */
#include "fmInMateDaysWorked.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/frmDateTimeEntry.h"
#include "platform/db/DataSet.h"
#include "platform/report/Report.h"
#include "platform/ui/MessageBox.h"

TfrmInMateDaysWorked::TfrmInMateDaysWorked(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("frmInMateDaysWorked"));
    qryWorkLog = NewModuleQuery(this, "qryWorkLog", dbJail,
                                QStringLiteral("SELECT * FROM WorkLog (READUNCOMMITTED) WHERE BookNo = :BOOKNO AND "
                                               "dbo.JustTheDate(WORKLOGDATE) BETWEEN :StartDate AND :EndDate ORDER BY "
                                               "WORKLOGDATE"));
    qryWorkLog->readOnly = true;
}

TfrmInMateDaysWorked::~TfrmInMateDaysWorked() {
    qryWorkLog->close();
}

bool TfrmInMateDaysWorked::PrintDaysWorked(const Labels &w, const QString &dateStart, const QString &dateEnd) {
    // Closed first so that a repeated call binds its own values and reads the rows again.
    qryWorkLog->close();
    qryWorkLog->setParam(QStringLiteral("BOOKNO"), w.BookNo);
    // Both bounds are midnights and BETWEEN includes both ends, so 03/01 to 03/03 covers three
    // dates.
    qryWorkLog->setParam(QStringLiteral("StartDate"), TfrmDateTimeEntry::ParseRangeDate(dateStart).startOfDay());
    qryWorkLog->setParam(QStringLiteral("EndDate"), TfrmDateTimeEntry::ParseRangeDate(dateEnd).startOfDay());
    qryWorkLog->open();
    if (qryWorkLog->isEmpty()) {
        ui::MessageBox::warning(QStringLiteral("No work days found for Book Number ") + w.BookNo);
        // The query stays open here; the next call or the destructor closes it.
        return false;
    }
    // The detail text below reads pp by reference, so it must not be called after this function
    // returns.
    report::Pipeline pp(QStringLiteral("ppHrsWrk"), qryWorkLog);
    report::Report rpt;
    rpt.name = QStringLiteral("ppDaysWorked");
    rpt.title = QStringLiteral("Total Days Worked");
    rpt.pipeline = &pp;
    AddStandardFooter(rpt);
    const double width = rpt.page.printableWidth();
    report::Band &t = rpt.titleBand;
    // The returned offset is where the labels start; their rows follow in steps of 5.
    const double top = AddHeading(rpt, t, rpt.title, nullptr);
    const struct {
        const char *name, *caption;
        QString value;
        double x, y;
    } labels[] = {{"Name", "Name:", w.Name, 0, top},
                  {"BookNo", "Book Number:", w.BookNo, 0, top + 5},
                  {"InsNo", "MNI:", w.PersonNo, 100, top + 5},
                  {"CellNo", "Cell No:", w.CellNo, 0, top + 10},
                  {"lblCategory", "Trusty Status:", w.Category, 100, top + 10},
                  {"lblDescription", "Trusty Status Desc:", w.Description, 0, top + 15}};
    for (const auto &l : labels) {
        ReportLayout::Caption(t, QStringLiteral("lblCap") + QLatin1String(l.name), l.x, l.y, 34, QLatin1String(l.caption));
        // Each text function holds its own copy of the value.
        const QString value = l.value;
        ReportLayout::Text(t, QStringLiteral("pp") + QLatin1String(l.name), l.x + 34, l.y, 60, [value] { return value; });
    }
    t.height = top + 22;
    rpt.columns = 5;
    rpt.detail.height = 5;
    // With a printable width of 190, each column is 38 wide and its text 36, leaving a gap of 2.
    ReportLayout::Text(rpt.detail, QStringLiteral("txtWorkLogDate"), 0, 0, width / 5 - 2,
                       [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("WorkLogDate"))); });
    // One is counted for each row returned.
    const int total = int(qryWorkLog->recordCount());
    ReportLayout::Caption(rpt.summary, QStringLiteral("lblTotalDaysWorked"), 0, 2, 40, QStringLiteral("Total Days Worked:"));
    ReportLayout::Text(rpt.summary, QStringLiteral("txtTotalDaysWorked"), 40, 2, 30, [total] { return QString::number(total); });
    rpt.summary.height = 8;
    Preview(rpt, false, true);
    return true;
}
