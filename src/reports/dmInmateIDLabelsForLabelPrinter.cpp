/*
 * Previews identification labels one across on a landscape letter page, with a fixed layout
 * instead of a configured stock. The constructor takes the data set of the booking module if there
 * is one, and Bind can replace it before PrintReport.
 */
#include "dmInmateIDLabelsForLabelPrinter.h"
#include "IDPrintCommon.h"
#include "booking/dtmTarvex.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"

TdtmInmateIDLabelsForLabelPrinter *dtmInmateIDLabelsForLabelPrinter = nullptr;

TdtmInmateIDLabelsForLabelPrinter::TdtmInmateIDLabelsForLabelPrinter(QObject *owner)
    : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmInmateIDLabelsForLabelPrinter"));
    // Read once, at construction; a data set assigned to the source later is not followed. Null
    // when the booking module or its source is absent, in which case Bind has to supply the rows.
    db::DataSet *current = dtmTarvex && dtmTarvex->dtsTarvex ? dtmTarvex->dtsTarvex->dataSet() : nullptr;
    ppTarvex = std::make_unique<report::Pipeline>(QStringLiteral("Tarvex"), current);
    ppTarvex->range = report::Pipeline::Range::CurrentRecord;
    rptIDLabelsForLabelPrinter = std::make_unique<report::Report>();
    buildLayout();
}

TdtmInmateIDLabelsForLabelPrinter::~TdtmInmateIDLabelsForLabelPrinter() {
    if (dtmInmateIDLabelsForLabelPrinter == this) dtmInmateIDLabelsForLabelPrinter = nullptr;
}

// The layout refers to the pipeline and not to the data set, so nothing needs rebuilding. Only the
// pointer is stored; the rows must outlive the printing.
void TdtmInmateIDLabelsForLabelPrinter::Bind(db::DataSet *rows) {
    ppTarvex->dataSet = rows;
}

void TdtmInmateIDLabelsForLabelPrinter::buildLayout() {
    report::Report &r = *rptIDLabelsForLabelPrinter;
    r.name = QStringLiteral("rptIDLabelsForLabelPrinter");
    r.title = QStringLiteral("Inmate ID Labels");
    r.pipeline = ppTarvex.get();
    // Letter landscape, one label of 274.575 mm across, the sheet labels' margins.
    r.page = report::PageSetup{};
    // Comes after the fresh PageSetup, whose assignment would reset the orientation and margins.
    r.page.setLandscape(true);
    r.page.marginTop = 12.7;
    r.page.marginLeft = 4.826;
    r.page.marginRight = 0;
    r.page.marginBottom = 6.35;
    r.columns = 1;
    r.columnWidth = 274.575;
    report::Band &d = r.detail;
    d.height = 25.4;
    IDPrint::AddLabelContent(d, *ppTarvex, IDPrint::LabelKind::LabelPrinter);
    d.beforePrint = [this](report::Band &band) {
        IDPrint::ApplyWristBandSettings(band, *ppTarvex, IDPrint::LabelKind::LabelPrinter);
    };
}

void TdtmInmateIDLabelsForLabelPrinter::PrintReport() {
    ui::setScreenCursor(Qt::ArrowCursor);
    Preview(*rptIDLabelsForLabelPrinter, false, true);
}
