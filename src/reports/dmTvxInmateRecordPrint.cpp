/*
 * Prints one booking's record, either the complete form or just its cases and charges. A request
 * arrives as a map of values, is turned into a kind, a table choice and a device, and is handed to
 * a print module built for that one call. The module reads the booking, cases, charges and
 * dispositions into four queries, and master-detail pipelines over them feed a layout built
 * afterwards. The layout goes to signing when asked for and accepted, otherwise to the preview,
 * the printer or a PDF. The facility and user name must be set on the module before it prints.
 */
#include "dmTvxInmateRecordPrint.h"
#include "SignedPrint.h"
#include "booking/dtmTarvex.h"
#include "dmTvxInmateDetailsReleaseReport.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/ReportParams.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/signin/SealedCases.h"
#include "platform/db/Connection.h"
#include "platform/report/Devices.h"
#include "platform/report/Engine.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

namespace {

using ReportTexts::Trimmed;

} // namespace

TdtmTvxInmateRecordPrint::TdtmTvxInmateRecordPrint(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmTvxInmateRecordPrint"));
    qryBooking = NewModuleQuery(this, "qryBooking", dbJail);
    qryCases = NewModuleQuery(this, "qryCases", dbJail);
    qryCharges = NewModuleQuery(this, "qryCharges", dbJail);
    qryDispo = NewModuleQuery(this, "qryDispo", dbJail);
    ppTarvex = std::make_unique<report::Pipeline>(QStringLiteral("ppTarvex"), qryBooking);
    // The booking pipeline stays on the row its dataset stands on, so the report body is laid out
    // for one booking.
    ppTarvex->range = report::Pipeline::Range::CurrentRecord;
    ppCases = std::make_unique<report::Pipeline>(QStringLiteral("ppCases"), qryCases);
    ppCases->setMaster(ppTarvex.get(), QStringLiteral("BOOKNO"), QStringLiteral("BOOKNO"));
    ppCharges = std::make_unique<report::Pipeline>(QStringLiteral("ppCharges"), qryCharges);
    // Charges hang from the case, not the booking, and link on both columns: with cases 1 and 2
    // under one booking, a charge with CASENO 2 comes out only under case 2. Dispositions link the
    // same way.
    ppCharges->setMaster(ppCases.get(), QStringLiteral("BOOKNO;CASENO"), QStringLiteral("BOOKNO;CASENO"));
    ppTvxDispo = std::make_unique<report::Pipeline>(QStringLiteral("ppTvxDispo"), qryDispo);
    ppTvxDispo->setMaster(ppCases.get(), QStringLiteral("BOOKNO;CASENO"), QStringLiteral("BOOKNO;CASENO"));
}

// Defaulted here, where the pipeline and report types are complete, because a unique_ptr needs the
// full type of what it owns to destroy it.
TdtmTvxInmateRecordPrint::~TdtmTvxInmateRecordPrint() = default;

bool TdtmTvxInmateRecordPrint::PrintInmateRecord(Kind kind, const QString &bookNo, bool released,
                                                 bool sealedAccess, bool useSignature, Device device,
                                                 const QString &fileName) {
    // Closes the four queries on every way out, including the early return for a missing booking
    // and a thrown error. The layout draws on these datasets, so it has to be printed before this
    // function returns.
    struct Close {
        TdtmTvxInmateRecordPrint *m;
        ~Close() {
            for (TKvxMSQuery *q : {m->qryBooking, m->qryCases, m->qryCharges, m->qryDispo})
                q->close();
        }
    } close{this};
    ui::WaitCursor wait;
    // Identifiers from this fixed pair only; the booking travels as a bound value. Cases sealed from
    // the officer are left out with their charges and dispositions.
    const QString table = released ? QStringLiteral("TVXHISTO") : QStringLiteral("TARVEX");
    // The alias j is the one each subselect below gives to the chosen booking table; a query that
    // reuses this text must keep that alias.
    const QString inBooking = QStringLiteral("WHERE j.BOOKNO = :BOOKNO");
    const struct {
        TKvxMSQuery *q;
        QString sql;
    } reads[] = {
        {qryBooking,
         QStringLiteral("SELECT j.* FROM %1 j (READUNCOMMITTED) WHERE j.FACICODE = :FACICODE AND j.BOOKNO = "
                        ":BOOKNO")
             .arg(table)},
        {qryCases,
         QStringLiteral("SELECT c.* FROM TVXCASE c (READUNCOMMITTED) WHERE c.BOOKNO IN (SELECT j.BOOKNO FROM "
                        "%1 j (READUNCOMMITTED) %2) AND %3 ORDER BY c.CASENO")
             .arg(table, inBooking, sealedcases::CaseVisible(QStringLiteral("c")))},
        {qryCharges,
         QStringLiteral("SELECT ch.* FROM TVXCHARGE ch (READUNCOMMITTED) WHERE ch.BOOKNO IN (SELECT j.BOOKNO "
                        "FROM %1 j (READUNCOMMITTED) %2) AND %3 ORDER BY ch.CASENO, ch.CHARGENO")
             .arg(table, inBooking, sealedcases::OfCaseVisible(QStringLiteral("ch")))},
        {qryDispo, QStringLiteral(
                       "SELECT d.* FROM TVXDISPO d (READUNCOMMITTED) WHERE d.BOOKNO IN (SELECT j.BOOKNO FROM "
                       "%1 j (READUNCOMMITTED) %2) AND %3 ORDER BY d.CASENO")
                       .arg(table, inBooking, sealedcases::OfCaseVisible(QStringLiteral("d")))}};
    // The order matters: the booking is read first, and the other three are opened only once it is
    // found.
    for (const auto &r : reads) {
        r.q->close();
        r.q->setSql(r.sql);
        // Only the booking query filters by facility. The case, charge and disposition queries go
        // by booking number alone, so they rely on the booking check below having passed.
        if (r.q == qryBooking) r.q->setParam(QStringLiteral("FACICODE"), xsFacilityID.trimmed());
        r.q->setParam(QStringLiteral("BOOKNO"), bookNo);
        // The booking query carries no sealed-case condition, so the access value is bound only to
        // the three queries whose SQL includes one.
        if (r.q != qryBooking) sealedcases::Bind(*r.q, sealedAccess);
        r.q->open();
        // No row for this number in this facility and table: answers false without building a
        // layout or showing a message.
        if (r.q == qryBooking && r.q->isEmpty()) return false;
    }
    buildLayout(kind, released);
    const QString key = kind == Kind::FullDetails ? QStringLiteral("15") : QStringLiteral("2");
    // A true answer means the signing path took the report, so the device is ignored; on false the
    // report carries on to the requested device. The third argument is true for a booking that is
    // still current.
    if (useSignature && PrintForSignatures(key, bookNo, !released, *Layout)) return true;
    switch (device) {
    case Device::Preview:
        Preview(*Layout, false, true);
        return true;
    case Device::Print:
        Print(*Layout);
        return true;
    case Device::PDF: {
        QString error;
        // A failed write becomes an exception carrying the writer's message, so the caller can
        // tell it from the plain false of a booking not found.
        if (!report::writePdf(report::generate(*Layout), fileName, &error)) throw db::Error(error);
        return true;
    }
    }
    // Reached only for a device value that none of the cases handles.
    return false;
}

// Builds a fresh layout in place of any earlier one. The text callbacks keep a reference to the
// booking pipeline and read it when called, so the pipeline must outlive the layout.
void TdtmTvxInmateRecordPrint::buildLayout(Kind kind, bool released) {
    using ReportLayout::Caption;
    using ReportLayout::Text;
    Layout = std::make_unique<report::Report>();
    report::Report &rpt = *Layout;
    report::Pipeline &pb = *ppTarvex;
    const bool full = kind == Kind::FullDetails;
    rpt.name = full ? QStringLiteral("rptFullDetails") : QStringLiteral("rptInmateCases");
    rpt.title = full ? QStringLiteral("Complete Inmate Record") : QStringLiteral("Cases and Charges");
    rpt.pipeline = &pb;
    rpt.page.marginBottom = 12;
    AddStandardFooter(rpt);
    AddRepeatedTitle(rpt);
    const double w = rpt.page.printableWidth();
    // The title band takes the height the heading used plus 2 units of space; the title must
    // already be set, as it is passed to the heading.
    rpt.titleBand.height = AddHeading(rpt, rpt.titleBand, rpt.title, &pb) + 2;

    report::Band &h = rpt.detail;
    auto field = [&pb](const char *f) { return [&pb, f] { return Trimmed(pb, f); }; };
    auto pair = [&](const char *name, double x, double y, double capW, double valW, const QString &caption,
                    std::function<QString()> text) {
        return ReportLayout::CaptionedText(h, QLatin1String(name), x, y, capW, valW, caption,
                                           std::move(text));
    };
    // The helper answers the value's element, which lets the name alone be given a different font.
    pair("InmateName", 0, 0, 14, 90, QStringLiteral("Name:"), [&pb] {
        return ReportTexts::InmateName(pb);
    })->font = ReportLayout::Font(true);
    pair("Korvid", 110, 0, 16, 40, QStringLiteral("MNI No:"), field("KORVID"));
    pair("BookNo", 0, 5, 22, 40, QStringLiteral("Booking No:"), field("BOOKNO"));
    pair("BookDateTime", 66, 5, 32, 40, QStringLiteral("Booking Date/Time:"),
         [&pb] { return DateAndTimeText(pb, "BOOKDATE", "BOOKTIME"); });
    double y = 10;
    if (full) {
        pair("DOB", 0, y, 12, 30, QStringLiteral("DOB:"),
             [&pb] { return ReportTexts::ShortDate(pb.value(QStringLiteral("DOB"))); });
        pair("Race", 44, y, 11, 12, QStringLiteral("Race:"), field("RACE"));
        pair("Sex", 68, y, 8, 12, QStringLiteral("Sex:"), field("SEX"));
        pair("SSN", 90, y, 10, 30, QStringLiteral("SSN:"), field("SSN"));
        pair("Cell", 0, y + 5, 22, 40, QStringLiteral("Cell:"), [&pb] { return ReportTexts::Cell(pb); });
        // The value fills the rest of the line: it starts at 66 + 32 = 98, so a width of w - 98
        // ends at the printable edge.
        pair("Jurisdiction", 66, y + 5, 32, w - 98, QStringLiteral("Jurisdiction:"), field("JURISDICTION"));
        pair("Status", 0, y + 10, 22, 40, QStringLiteral("Status:"),
             [released] { return released ? QStringLiteral("Released") : QStringLiteral("In custody"); });
        pair("RelDateTime", 66, y + 10, 32, 40, QStringLiteral("Release Date/Time:"),
             [&pb] { return DateAndTimeText(pb, "RELDATE", "RELTIME"); });
        Caption(h, QStringLiteral("lblKeepFromComments"), 0, y + 15, 40,
                QStringLiteral("Keep From Comments:"));
        auto *kf = h.add(report::ElementKind::Memo, QStringLiteral("txtKeepFromComments"),
                         {40, y + 15, w - 40, 4.5});
        kf->field = QStringLiteral("KPFROMCOMMENTS");
        kf->font = ReportLayout::Font();
        kf->alignment = Qt::AlignLeft | Qt::AlignTop;
        // Lets the memo grow past its 4.5 units when the comments run over one line.
        kf->stretch = true;
        kf->pipeline = &pb;
        // The full form adds rows at 10, 15, 20 and 25. The memo at 25 is 4.5 high and ends at
        // 29.5, so moving y from 10 to 31 leaves a small gap before the cases. The short form
        // stays at 10.
        y += 21;
    }
    h.height = y;
    AddCaseSubReports(rpt, h, y, *ppCases, *ppCharges, *ppTvxDispo);
}

TReportLibraryHost::TReportLibraryHost(QObject *parent) : QObject(parent) {
    setObjectName(QLatin1String(ReportLibraryHost::kObjectName));
}

// Answers false both when the booking is not found, silently, and when an exception was caught,
// after a warning.
bool TReportLibraryHost::PrintReport(const QVariantMap &request) {
    namespace K = ReportLibraryHost;
    const QString report = request.value(QLatin1String(K::kReport)).toString();
    const QString device = request.value(QLatin1String(K::kDevice)).toString();
    try {
        TdtmTvxInmateRecordPrint m;
        m.xsTvxUserName = request.value(QLatin1String(K::kUserName)).toString();
        // The facility comes from the booking module, not from the request; if that module does
        // not exist the code is left empty.
        m.xsFacilityID = dtmTarvex ? dtmTarvex->xsFacilityID : QString();
        // Any report name other than FullDetails gives the cases form, and below any device name
        // other than Print or PDF gives the preview, so a missing or misspelt value raises no
        // error.
        const auto kind = report == QLatin1String("FullDetails")
                              ? TdtmTvxInmateRecordPrint::Kind::FullDetails
                              : TdtmTvxInmateRecordPrint::Kind::InmateCases;
        const auto dev = device == QLatin1String("Print")
                             ? TdtmTvxInmateRecordPrint::Device::Print
                             : (device == QLatin1String("PDF") ? TdtmTvxInmateRecordPrint::Device::PDF
                                                               : TdtmTvxInmateRecordPrint::Device::Preview);
        // The request's report number is the booking number, and its report type decides whether
        // the released table is read.
        return m.PrintInmateRecord(kind, request.value(QLatin1String(K::kReportNumber)).toString(),
                                   request.value(QLatin1String(K::kReportType)).toInt() == jrInactiveInmates,
                                   request.value(QLatin1String(K::kSealedAccess)).toBool(),
                                   request.value(QLatin1String(K::kUseSignature)).toBool(), dev,
                                   request.value(QLatin1String(K::kFileName)).toString());
    } catch (const std::exception &e) {
        // Puts the arrow cursor back before the warning opens, so the user does not face a message
        // box under a wait cursor.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()));
        return false;
    }
}
