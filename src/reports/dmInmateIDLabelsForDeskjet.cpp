/*
 * Lays out and previews identification labels on sheets whose geometry comes from a configured
 * stock. The constructor builds a default three-column layout with the label content;
 * ReadLabelStock loads a stock in inches, and SetupFromStock overwrites the geometry in
 * millimetres without touching the content. PrintReport then checks that the page can hold the
 * labels. The pipeline starts without a data set, so the caller must bind one before printing.
 */
#include "dmInmateIDLabelsForDeskjet.h"
#include "IDPrintCommon.h"
#include "foundation/config/dtmSharedINI.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QRegularExpression>

TdtmInmateIDLabelsForDeskJet *dtmInmateIDLabelsForDeskJet = nullptr;

namespace {

// In millimetres, exactly one inch. The skip calculation relies on this by counting one inch per
// used label.
constexpr double kLabelHeight = 25.4;

} // namespace

// Returns false without changing stock when the key has no row. Null measurements become 0, not
// the defaults of the struct.
bool ReadLabelStock(db::Connection &jail, const QString &uniqueKey, TLabelStock &stock) {
    // Values are read by position below, so the column order here and the indexes 0 to 11 must
    // change together.
    const QList<QVariantList> rows = jail.rows(
        QStringLiteral("SELECT UniqueKey, Description, PageWidth, PageHeight, MarginTop, MarginBottom, MarginLeft, "
                       "MarginRight, ColumnCount, RowSpacing, Portrait, ColumnPositions FROM CfgLabelPrinters "
                       "(READUNCOMMITTED) WHERE UniqueKey = :UniqueKey"),
        {{QStringLiteral("UniqueKey"), uniqueKey}});
    if (rows.isEmpty()) return false;
    const QVariantList &r = rows.first();
    auto number = [&r](int i, double fallback) { return r.value(i).isNull() ? fallback : r.value(i).toDouble(); };
    stock.UniqueKey = r.value(0).toString().trimmed();
    stock.Description = r.value(1).toString().trimmed();
    stock.PageWidth = number(2, 0);
    stock.PageHeight = number(3, 0);
    stock.MarginTop = number(4, 0);
    stock.MarginBottom = number(5, 0);
    stock.MarginLeft = number(6, 0);
    stock.MarginRight = number(7, 0);
    // A null column count means one column, and a null Portrait below means portrait.
    stock.ColumnCount = r.value(8).isNull() ? 1 : r.value(8).toInt();
    stock.RowSpacing = number(9, 0);
    stock.Portrait = r.value(10).isNull() || r.value(10).toBool();
    stock.ColumnPositions = r.value(11).toString().trimmed();
    return true;
}

TdtmInmateIDLabelsForDeskJet::TdtmInmateIDLabelsForDeskJet(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmInmateIDLabelsForDeskJet"));
    ppTarvex = std::make_unique<report::Pipeline>(QStringLiteral("Tarvex"), nullptr);
    ppTarvex->range = report::Pipeline::Range::CurrentRecord;
    rptIDLabels = std::make_unique<report::Report>();
    // Must come last, since it uses both the report and the pipeline created above.
    buildLayout();
}

TdtmInmateIDLabelsForDeskJet::~TdtmInmateIDLabelsForDeskJet() {
    // Clears the global pointer only if it refers to this object, so destroying a second instance
    // leaves the first one reachable.
    if (dtmInmateIDLabelsForDeskJet == this) dtmInmateIDLabelsForDeskJet = nullptr;
}

void TdtmInmateIDLabelsForDeskJet::buildLayout() {
    report::Report &r = *rptIDLabels;
    r.name = QStringLiteral("rptIDLabels");
    r.title = QStringLiteral("Inmate ID Labels");
    r.pipeline = ppTarvex.get();
    // Letter portrait, three labels of 69.85 mm across.
    r.page = report::PageSetup{};
    r.page.marginTop = 12.7;
    r.page.marginLeft = 4.826;
    r.page.marginRight = 0;
    r.page.marginBottom = 6.35;
    r.columns = 3;
    r.columnWidth = 69.85;
    // Each position is the previous one plus the label width: 4.826 + 69.85 = 74.676, and again
    // 144.526.
    r.columnPositions = {4.826, 74.676, 144.526};
    report::Band &d = r.detail;
    d.height = kLabelHeight;
    IDPrint::AddLabelContent(d, *ppTarvex, IDPrint::LabelKind::Sheet);
    // Applies the wrist band settings again before a label band prints, so they are not fixed at
    // construction.
    d.beforePrint = [this](report::Band &) { rptIDLabelsBeforePrint(); };
}

void TdtmInmateIDLabelsForDeskJet::rptIDLabelsBeforePrint() {
    IDPrint::ApplyWristBandSettings(rptIDLabels->detail, *ppTarvex, IDPrint::LabelKind::Sheet);
}

// Call before PrintReport, which uses the page and skip values set here. Three used labels give a
// start of 3.5 inches, or 88.9 mm.
void TdtmInmateIDLabelsForDeskJet::SetupFromStock(const TLabelStock &stock, int labelsToSkip, int numLabels) {
    report::Report &r = *rptIDLabels;
    iLabelsToSkip = labelsToSkip;
    iNumLabels = numLabels;
    iFirstRecordBands = numLabels + labelsToSkip;
    // The used labels of the sheet: the first label starts that many labels (and the half inch of
    // the sheet's top edge) down the page.
    r.detail.printPosition = labelsToSkip > 0 ? (labelsToSkip + 0.5) * IDPrint::kMmPerInch : 0;
    // Prints the same record once per label asked for; zero or less still gives one.
    r.detail.bandsPerRecord = std::max(1, numLabels);
    // Positions are appended below, so those of the default layout or an earlier stock have to go
    // first.
    r.columnPositions.clear();
    r.page.width = stock.PageWidth * IDPrint::kMmPerInch;
    r.page.height = stock.PageHeight * IDPrint::kMmPerInch;
    r.page.marginTop = stock.MarginTop * IDPrint::kMmPerInch;
    r.page.marginBottom = stock.MarginBottom * IDPrint::kMmPerInch;
    r.page.marginLeft = stock.MarginLeft * IDPrint::kMmPerInch;
    r.page.marginRight = stock.MarginRight * IDPrint::kMmPerInch;
    r.columns = std::max(1, stock.ColumnCount);
    // The space between two labels of a column follows each label.
    r.detail.height = kLabelHeight + stock.RowSpacing * IDPrint::kMmPerInch;
    // The stock's width and height are the page as it lies in the printer.
    const bool landscape = r.page.width > r.page.height;
    // Swaps when the sides contradict the orientation: 11 x 8.5 marked portrait becomes 8.5 x 11,
    // and 8.5 x 11 marked landscape becomes 11 x 8.5. This precedes the column width, which
    // depends on the final page width.
    if (stock.Portrait == landscape) std::swap(r.page.width, r.page.height);
    if (r.columns > 1) {
        // "0.19, 2.94; 5.69" gives 4.826, 74.676 and 144.526 mm. A comma separates entries, so
        // decimals need a point; an entry that is not a number is left out and later ones move up
        // a column.
        for (const QString &p : stock.ColumnPositions.split(QRegularExpression(QStringLiteral("[,;\\s]+")),
                                                           Qt::SkipEmptyParts)) {
            bool ok = false;
            const double v = p.toDouble(&ok);
            if (ok) r.columnPositions.push_back(v * IDPrint::kMmPerInch);
        }
        // Columns without a position fall in between the margins.
        r.columnWidth = (r.page.width - r.page.marginLeft - r.page.marginRight) / r.columns;
    }
}

bool TdtmInmateIDLabelsForDeskJet::PrintReport() {
    report::Report &r = *rptIDLabels;
    // The page must reach below the used labels, and hold one label.
    const double needed = std::max(r.detail.printPosition, r.page.marginTop + kLabelHeight + r.page.marginBottom);
    // The first test is strict: eight used labels start at 8.5 inches, so a page exactly 8.5
    // inches high is refused because nothing would fit below them.
    if (r.page.height > r.detail.printPosition && r.page.height >= needed) {
        ui::setScreenCursor(Qt::ArrowCursor);
        Preview(r, false, true);
        return true;
    }
    ui::setScreenCursor(Qt::ArrowCursor);
    // One failed check, two texts: skipping fewer labels is only suggested when some are skipped.
    ui::MessageBox::information(
        iLabelsToSkip > 0
            ? QStringLiteral("The number of labels to skip is invalid with this printer setup.  Either increase the "
                             "height of the page or reduce the number of labels to skip.")
            : QStringLiteral("The configured height of the page is too short for the size of the document to "
                             "print."));
    return false;
}
