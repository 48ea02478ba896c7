/*
 * Supplies what the jail reports have in common: the database connection and event log, range
 * prompts, headings and footers, preview and printing, and the wording of fields. A report is
 * first laid out on a report::Report, with the page setup ahead of headings and footers because
 * they take their widths from it. Many elements hold a function instead of a text; it runs during
 * generation and reads the current record through a pipeline. Whatever such functions refer to
 * therefore has to live until generation ends. RunEntry wraps a run, reporting errors and closing
 * the data sets afterwards.
 */
#include "KvxReportModule.h"
#include "SignedPrint.h"
#include "faReportPreviewer.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/forms/frmDateTimeEntry.h"
#include "foundation/signin/JailPermissionsReader.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/db/DataSet.h"
#include "platform/db/Formats.h"
#include "platform/db/Money.h"
#include "platform/report/Devices.h"
#include "platform/report/Document.h"
#include "platform/report/Engine.h"
#include "platform/report/Fonts.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <memory>

namespace {

std::function<bool()> &sealedRightOverride() {
    static std::function<bool()> f;
    return f;
}

QString errorText(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

} // namespace

bool ReportUserSeesSealed() {
    if (sealedRightOverride()) return sealedRightOverride()();
    return JailPermissionsReader::HasViewSealedFullAccess();
}

// An empty function means no override, so passing one here brings the real permission check back.
void SetReportSealedRightForTests(std::function<bool()> answer) {
    sealedRightOverride() = std::move(answer);
}

TKvxReportModule::TKvxReportModule(QObject *owner) : QObject(owner) {
    // The connection takes KvxConfigInfo and the query takes dbJail, so the three are made in this
    // order. The query's condition matches no row: opening it gives the columns without reading
    // the log.
    KvxConfigInfo = new TKvxConfigInfo(this);
    KvxConfigInfo->setObjectName(QStringLiteral("KvxConfigInfo"));
    dbJail = TKvxSQLDatabase::Create(this, QStringLiteral("dbJail"), QStringLiteral("JAIL"), KvxConfigInfo);
    qryJailTransLog = NewModuleQuery(this, "qryJailTransLog", dbJail,
                                     QStringLiteral("SELECT * FROM JAILTRANSLOG WHERE 1 = 0"));
}

TKvxReportModule::~TKvxReportModule() {
    delete FLogoPipeline;
}

void TKvxReportModule::WriteReportsTransLog(const QString &Key1, const QString &Key2, const QString &Key3,
                                            const QString &Note2, const QString &EventTable,
                                            TkvxTransEventType Event) {
    WriteTransLog(qryJailTransLog, UserTransEvent(xsTvxUserName, Key1, Key2, Key3, EventTable,
                                                  QStringLiteral("Jail Reports Module"), Note2, Event));
}

// Tries the exact formats first and then the looser db parser. If either part stays invalid, the
// user gets the message here and the caller an invalid QDateTime, which it has to test before use.
QDateTime TKvxReportModule::RangeMoment(const QString &DateText, const QString &TimeText, bool RangeEnd) {
    QDate d = QDate::fromString(DateText.trimmed(), QStringLiteral("MM/dd/yyyy"));
    if (!d.isValid()) d = db::parseDateTimeText(DateText).date();
    QTime t = QTime::fromString(TimeText.trimmed(), QStringLiteral("HH:mm"));
    if (!t.isValid()) {
        const QDateTime parsed = db::parseDateTimeText(TimeText);
        if (parsed.isValid() && !TimeText.trimmed().isEmpty()) t = parsed.time();
    }
    if (!d.isValid() || !t.isValid()) {
        ui::MessageBox::error(QStringLiteral("The date/time selected is not a valid date/time."));
        return {};
    }
    // Widens the range to whole minutes: 14:30 starts at 14:30:00.000 and ends at 14:30:59.999, so
    // records within the last minute count. Seconds in the entered time are dropped.
    t = QTime(t.hour(), t.minute(), RangeEnd ? 59 : 0, RangeEnd ? 999 : 0);
    return QDateTime(d, t);
}

// Gives the moment as a quoted literal with a blank on both sides, for joining into SQL text. The
// seconds are fixed digits in the format, so an end of 14:30 reads 14:30:59, without the
// milliseconds of RangeMoment. An invalid entry gives an empty text, the user having been told
// already.
QString TKvxReportModule::GetSQLTimeStamp(const QString &DateText, const QString &TimeText, bool RangeEnd) {
    const QDateTime m = RangeMoment(DateText, TimeText, RangeEnd);
    if (!m.isValid()) return {};
    return QStringLiteral(" '") + m.toString(RangeEnd ? QStringLiteral("yyyy-MM-dd HH:mm:59") : QStringLiteral("yyyy-MM-dd HH:mm:00")) +
           QStringLiteral("' ");
}

QString TKvxReportModule::AgencyName() {
    // A separate flag, because a blank name is a valid answer and is not looked up again. The
    // first call settles it: dtmMastCfg has to exist by then, or the name stays blank.
    if (!FAgencyNameRead) {
        FAgencyName = dtmMastCfg ? GetAgencyInfo(QStringLiteral("NAME")).trimmed() : QString();
        FAgencyNameRead = true;
    }
    return FAgencyName;
}

QString TKvxReportModule::BondByLabel() {
    // Once filled, the label is kept for the life of the module, the default included.
    if (FBondByLabel.isEmpty())
        FBondByLabel = dtmMastCfg ? dtmMastCfg->SharedIniReadString(QStringLiteral("UserStrings"),
                                                                    QStringLiteral("BondByLabel"), QStringLiteral("LEO"))
                                  : QStringLiteral("LEO");
    return FBondByLabel;
}

report::Pipeline *TKvxReportModule::ppCFGLOGO() {
    // Built when first needed, and tried again on later calls until the logo table exists. Callers
    // get null until then; the module keeps ownership and deletes it in its destructor.
    if (!FLogoPipeline && dtmMastCfg && dtmMastCfg->tblCFGLOGO) {
        FLogoPipeline = new report::Pipeline(QStringLiteral("CFGLOGO"), dtmMastCfg->tblCFGLOGO);
        FLogoPipeline->range = report::Pipeline::Range::CurrentRecord;
    }
    return FLogoPipeline;
}

void TKvxReportModule::SetLandscapeLetter(report::Report &rpt) {
    // Starts from a fresh PageSetup, so page settings made before this call are lost.
    rpt.page = report::PageSetup();
    rpt.page.setLandscape(true);
    rpt.page.marginBottom = 6.35;
}

// Lays out the heading in millimetres and returns its height, 17, without top; what follows goes
// at top plus that. The texts stay 30 from both sides to clear the logos: at a width of 200 they
// run from 30 to 170, and the right logo from 178 to 200. Without a facility or a logo table those
// parts are left out and the height stays the same.
double TKvxReportModule::AddHeading(report::Report &rpt, report::Band &band, const QString &title,
                                    report::Pipeline *facility, double top) {
    const double w = rpt.page.printableWidth();
    QFont big(QStringLiteral("Arial"), 12, QFont::Bold);
    QFont mid(QStringLiteral("Arial"), 11, QFont::Bold);
    auto *agency = band.addLabel(QStringLiteral("lblAgencyName"), {30, top, w - 60, 6}, AgencyName());
    agency->font = big;
    agency->alignment = Qt::AlignCenter;
    auto *t = band.addLabel(QStringLiteral("lblTitle"), {30, top + 6, w - 60, 5.5}, title);
    t->font = mid;
    t->alignment = Qt::AlignCenter;
    if (facility) {
        auto *f = band.addField(QStringLiteral("txtFacility"), {30, top + 11.5, w - 60, 5}, QStringLiteral("FACILITY"),
                                facility);
        f->font = QFont(QStringLiteral("Arial"), 10);
        f->alignment = Qt::AlignCenter;
    }
    if (report::Pipeline *logo = ppCFGLOGO()) {
        for (const auto &[name, x] : {std::pair{QStringLiteral("imgLogoLeft"), 0.0}, {QStringLiteral("imgLogoRight"), w - 22}}) {
            auto *img = band.add(report::ElementKind::Image, name, {x, top, 22, 17});
            img->field = QStringLiteral("AGENCYLOGO");
            img->pipeline = logo;
        }
    }
    return 17;
}

// Title and printable width are read at the call, so both have to be set before it.
void TKvxReportModule::AddRepeatedTitle(report::Report &rpt) {
    auto *title = rpt.pageHeader.addLabel(QStringLiteral("lblHeaderTitle"),
                                          {0, 0, rpt.page.printableWidth(), 5.5}, rpt.title);
    title->font = QFont(QStringLiteral("Arial"), 11, QFont::Bold);
    title->alignment = Qt::AlignCenter;
    rpt.pageHeader.height = 7;
    rpt.pageHeader.printOnFirstPage = false;
}

void TKvxReportModule::AddStandardFooter(report::Report &rpt) {
    report::Band &f = rpt.pageFooter;
    f.height = 6;
    // The time box ends at w / 2 + 30 and the user caption starts at w - 80; from a width of 220
    // mm, where both are 140, they stay clear of each other.
    const double w = rpt.page.printableWidth();
    const QFont font(QStringLiteral("Arial"), 8);
    auto *line = f.add(report::ElementKind::Line, QStringLiteral("linFooter"), {0, 0, w, 0.5});
    line->penWidth = 0.2;
    auto *page = f.add(report::ElementKind::System, QStringLiteral("sysPageSet"), {0, 1, 45, 4.5});
    page->system = report::SystemValue::PageSetDesc;
    page->font = font;
    auto *printed = f.addLabel(QStringLiteral("lblPrintedOn"), {w / 2 - 40, 1, 20, 4.5}, QStringLiteral("Printed On:"));
    printed->font = font;
    auto *when = f.add(report::ElementKind::System, QStringLiteral("sysPrintedOn"), {w / 2 - 20, 1, 50, 4.5});
    when->system = report::SystemValue::PrintDateTime;
    when->font = font;
    auto *user = f.addLabel(QStringLiteral("lblUserName"), {w - 80, 1, 20, 4.5}, QStringLiteral("User Name:"));
    user->font = font;
    auto *name = f.addLabel(QStringLiteral("txtUserName"), {w - 60, 1, 60, 4.5}, xsTvxUserName);
    name->font = font;
}

void TKvxReportModule::Preview(report::Report &rpt, bool zoomToWidth, bool wholeFirst) {
    // The first page shows as soon as it is laid out; the window generates the rest.
    report::GenerateOptions first;
    first.firstPages = wholeFirst ? 0 : 1;
    report::Document doc = report::generate(rpt, first);
    report::PreviewOptions options;
    if (doc.partial)
        options.complete = [&rpt, printedAt = first.printedAt] {
            report::GenerateOptions all;
            all.printedAt = printedAt;
            return report::generate(rpt, all);
        };
    options.zoomToWidth = zoomToWidth;
    // Asked at printing time, so a report can be viewed without a printer.
    options.beforePrint = [] { return CheckPrinterInstalled(); };
    ui::setScreenCursor(Qt::ArrowCursor);
    report::preview(doc, options, QApplication::activeWindow());
}

void TKvxReportModule::Print(report::Report &rpt) {
    report::Document doc = report::generate(rpt);
    ui::setScreenCursor(Qt::ArrowCursor);
    if (!CheckPrinterInstalled()) return;
    report::print(doc, QApplication::activeWindow());
}

bool TKvxReportModule::AskDateTimeRange(QString &DateStart, QString &TimeStart, QString &DateEnd,
                                        QString &TimeEnd, const QString &Caption) {
    ui::setScreenCursor(Qt::WaitCursor);
    TfrmDateTimeEntry prompt(QApplication::activeWindow());
    prompt.setWindowTitle(Caption.isEmpty() ? QStringLiteral("Select a Date/Time Range") : Caption);
    ui::setScreenCursor(Qt::ArrowCursor);
    // On cancel the four texts keep what the caller had in them. On acceptance they are handed
    // over as the dialog holds them; RangeMoment turns such texts into moments and checks them.
    if (prompt.exec() != QDialog::Accepted) return false;
    DateStart = prompt.xsDateStart;
    TimeStart = prompt.xsTimeStart;
    DateEnd = prompt.xsDateEnd;
    TimeEnd = prompt.xsTimeEnd;
    return true;
}

void TKvxReportModule::BindPartRanges(db::DataSet &q, const QString &faciCode, const QDateTime &start,
                                      const QDateTime &end) {
    for (const QString &n : {QStringLiteral("1"), QStringLiteral("2")}) {
        // A query may have one part or two, with numbered parameters. The presence of FaciCode1 or
        // FaciCode2 decides for the whole part, so a part that has it needs the matching
        // RangeStart and RangeEnd too.
        if (!q.params().contains(QStringLiteral("FaciCode") + n)) continue;
        q.setParam(QStringLiteral("FaciCode") + n, faciCode.trimmed());
        q.setParam(QStringLiteral("RangeStart") + n, start.isValid() ? QVariant(start) : QVariant());
        q.setParam(QStringLiteral("RangeEnd") + n, end.isValid() ? QVariant(end) : QVariant());
    }
}

void TKvxReportModule::RunEntry(const std::function<void()> &body, std::initializer_list<db::DataSet *> dataSets) {
    try {
        body();
    } catch (const std::exception &e) {
        ui::MessageBox::warning(errorText(e));
    }
    // Reached after success and after a reported error alike, so body has to be finished with the
    // data sets, preview included, when it returns.
    for (db::DataSet *d : dataSets)
        if (d) d->close();
    ui::setScreenCursor(Qt::ArrowCursor);
}

// --- shared texts -------------------------------------------------------------------------------

namespace ReportLayout {

QFont Font(bool bold) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(7.5);
    f.setBold(bold);
    return f;
}

// The label starts empty; getText supplies the text during generation, so one element serves many
// records. What it captures has to outlive the generation.
report::Element *Text(report::Band &band, const QString &name, double x, double y, double width,
                      std::function<QString()> getText, Qt::Alignment align) {
    report::Element *e = band.addLabel(name, {x, y, width, 4}, QString());
    e->font = Font();
    e->alignment = align;
    e->onGetText = [get = std::move(getText)](report::Element &, QString &t) { t = get(); };
    return e;
}

report::Element *Caption(report::Band &band, const QString &name, double x, double y, double width,
                         const QString &caption) {
    report::Element *e = band.addLabel(name, {x, y, width, 4}, caption);
    e->font = Font(true);
    return e;
}

// y is the height of the lines; images reach from 10.5 above to 0.3 above, so y needs that much
// room in the band. With y at 12 an image fills 1.5 to 11.7 and the caption starts at 13. A null
// data set leaves just the line and its caption.
void SignatureLines(report::Band &band, double y, const db::DataSet *witness, const db::DataSet *inmate,
                    const db::DataSet *officer) {
    const struct {
        const char *name, *caption;
        double x;
        const db::DataSet *slot;
        bool witness;
    } signatures[] = {{"WitnessSignature", "Witness Signature", 0, witness, true},
                      {"InmateSignature", "Inmate Signature", 70, inmate, false},
                      {"OfficerSignature", "Officer Signature", 140, officer, false}};
    for (const auto &sig : signatures) {
        const QString name = QLatin1String(sig.name);
        report::Element *line = band.add(report::ElementKind::Line, QStringLiteral("lin") + name, {sig.x, y, 60, 0.4});
        line->penWidth = 0.3;
        report::Element *label = Caption(band, QStringLiteral("lbl") + name, sig.x, y + 1, 60, QLatin1String(sig.caption));
        report::Element *image =
            sig.slot ? AddSignatureImage(band, QStringLiteral("img") + name, {sig.x, y - 10.5, 60, 10.2}, sig.slot) : nullptr;
        if (sig.witness) {
            const bool shown = !dtmTarvex || dtmTarvex->ShowWitnessSignatures();
            line->visible = shown;
            label->visible = shown;
            if (image) image->visible = shown;
        }
    }
}

report::Element *CaptionedText(report::Band &band, const QString &name, double x, double y, double captionWidth,
                               double valueWidth, const QString &caption, std::function<QString()> getText) {
    Caption(band, QStringLiteral("lbl") + name, x, y, captionWidth, caption);
    report::Element *t = Text(band, QStringLiteral("txt") + name, x + captionWidth, y, valueWidth, std::move(getText));
    // Comes last, as it wraps the handler that Text has just set.
    ShrinkToFit(*t);
    return t;
}

namespace {

// Texts are measured as the engine measures them, at its reference resolution.
const QImage &referenceDevice() {
    static const QImage reference = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(qRound(report::kReferenceDpi / 0.0254));
        img.setDotsPerMeterY(qRound(report::kReferenceDpi / 0.0254));
        return img;
    }();
    return reference;
}

} // namespace

// Wraps the element's text handler and keeps the font it has now, so font and handler have to be
// set before the call; a font set later is overwritten when the text is fetched.
void ShrinkToFit(report::Element &element, double smallest) {
    auto get = std::move(element.onGetText);
    const QFont full = element.font;
    // Most texts fit at the full size: its measure is made once for them all.
    const auto fullMetrics = std::make_shared<const QFontMetricsF>(full, &referenceDevice());
    element.onGetText = [get, full, fullMetrics, smallest](report::Element &e, QString &t) {
        if (get) get(e, t);
        // Starts at the full size for each text, as the element is reused and a long text in one
        // record must not leave the next one small.
        QFont f = full;
        const double width = e.rect.width() * report::kReferenceDpi / 25.4;
        // With a blank after it, so that it never runs into the text of the next box.
        const QString spaced = t + QLatin1Char(' ');
        if (fullMetrics->horizontalAdvance(spaced) > width) {
            // Goes down by quarter points and stops at the first size that fits. From 7.5 with
            // smallest at 7 it tries 7.25 and 7; if 7 is too wide as well, the text keeps that
            // size and is not shortened.
            while (f.pointSizeF() - 0.25 >= smallest) {
                f.setPointSizeF(f.pointSizeF() - 0.25);
                if (QFontMetricsF(f, &referenceDevice()).horizontalAdvance(spaced) <= width) break;
            }
        }
        e.font = f;
    };
}

// Converts from device dots back to millimetres, so the result can be used as the width of a box.
double TextWidth(const QFont &font, const QString &text) {
    return QFontMetricsF(report::printFont(font), &referenceDevice()).horizontalAdvance(text) * 25.4 /
           report::kReferenceDpi;
}

// Replaces the header's beforePrint and chooses between three states per record: no CASENO hides
// the band, a sealed case without the right shows the cover alone, and any other case shows the
// elements. The returned test lets other bands hide details of the same case. Both hold pp by
// reference, so it has to outlive the generation; header.height is read here and has to be set
// before.
std::function<bool()> GuardSealedCase(report::Band &header, const report::Pipeline &pp, double left,
                                      double width, std::function<void(report::Band &)> more) {
    auto *cover = header.addLabel(QStringLiteral("lblSealedCase"), {left, 0, width, header.height},
                                  QStringLiteral("Sealed Case"));
    cover->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    cover->alignment = Qt::AlignCenter;
    cover->transparent = false;
    cover->background = QColor(225, 225, 225);
    cover->visible = false;
    // The right is asked once for the layout, not for each record.
    const bool seesSealed = ReportUserSeesSealed();
    auto masked = [&pp, seesSealed] {
        return !seesSealed && ReportTexts::IsTrue(pp, QStringLiteral("SEAL"));
    };
    header.beforePrint = [&pp, masked, cover, more = std::move(more)](report::Band &b) {
        const bool hasCase = !pp.isNull(QStringLiteral("CASENO"));
        const bool hide = hasCase && masked();
        // The elements include the cover, so its own visibility has to be set after this loop. The
        // loop also turns back on what was hidden earlier; hiding single elements belongs in more,
        // which runs afterwards.
        for (auto &e : b.elements)
            e->visible = hasCase && !hide;
        cover->visible = hide;
        if (hasCase && !hide && more) more(b);
        b.visible = hasCase;
    };
    return masked;
}

} // namespace ReportLayout

namespace ReportTexts {

bool IsTrue(const report::Pipeline &p, const QString &field) {
    const QVariant v = p.value(field);
    if (v.isNull()) return false;
    // Text is compared by hand because QVariant::toBool takes a non-empty string other than 0 and
    // false as true, so N would count as yes. Here Y and t are true, while N, YES and blank are
    // false.
    if (v.metaType().id() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toUpper();
        return t == QLatin1String("1") || t == QLatin1String("TRUE") || t == QLatin1String("T") || t == QLatin1String("Y");
    }
    return v.toBool();
}

namespace {
QString trimmed(const report::Pipeline &p, const QString &field) {
    const QVariant v = p.value(field);
    return v.isNull() ? QString() : v.toString().trimmed();
}
} // namespace

QString Trimmed(const report::Pipeline &p, const char *field) {
    return p.text(QLatin1String(field)).trimmed();
}

QString InmateName(const report::Pipeline &p, int width) {
    return FormatPersonName(trimmed(p, QStringLiteral("FNAME")), trimmed(p, QStringLiteral("MNAME")),
                            trimmed(p, QStringLiteral("LNAME")), trimmed(p, QStringLiteral("TITLE")), width);
}

QString Cell(const report::Pipeline &p) {
    const QString c = trimmed(p, QStringLiteral("CELLNO"));
    // Tested after trimming, so a cell of blanks counts as unassigned too. The functions from
    // ClassCode to CaseComments test for null instead, and there a blank value prints as blank.
    return c.isEmpty() ? QStringLiteral("Cell not assigned.") : c;
}

QString ClassCode(const report::Pipeline &p) {
    return p.isNull(QStringLiteral("CLASSCODE")) ? QStringLiteral("Not assigned.") : trimmed(p, QStringLiteral("CLASSCODE"));
}

QString ClassCodeDesc(const report::Pipeline &p) {
    return p.isNull(QStringLiteral("CLASSCODEDESC")) ? QStringLiteral("Not Applicable")
                                                     : trimmed(p, QStringLiteral("CLASSCODEDESC"));
}

QString OrNotAvailable(const report::Pipeline &p, const QString &field) {
    return p.isNull(field) ? QStringLiteral("N/A") : trimmed(p, field);
}

QString Court(const report::Pipeline &p, const QString &field) {
    return p.isNull(field) ? QStringLiteral("No court assigned.") : trimmed(p, field);
}

QString CaseComments(const report::Pipeline &p, const QString &field) {
    return p.isNull(field) ? QStringLiteral("No comments available.") : trimmed(p, field);
}

// The flags are tested in the same order as in BondAmount; with both set, name and amount both
// come from the BondLeo fields. Changing one order alone would pair a name with the other bond's
// amount.
QString BondGivenBy(const report::Pipeline &p) {
    if (IsTrue(p, QStringLiteral("BondLeo"))) return trimmed(p, QStringLiteral("BondLeoAuth"));
    if (IsTrue(p, QStringLiteral("BondJud"))) return trimmed(p, QStringLiteral("BonJudName"));
    return QStringLiteral("No Bond");
}

db::Money BondAmount(const report::Pipeline &p) {
    if (IsTrue(p, QStringLiteral("BondLeo"))) return db::Money::fromVariant(p.value(QStringLiteral("BondLeoAmount")));
    if (IsTrue(p, QStringLiteral("BondJud"))) return db::Money::fromVariant(p.value(QStringLiteral("BondJudgeAmount")));
    return {};
}

QString BondAmountText(const report::Pipeline &p) {
    return BondAmount(p).toCurrencyText();
}

QString ChargeBondAmount(const report::Pipeline &p) {
    return db::Money::fromVariant(p.value(QStringLiteral("BONDCHARGEAMOUNT"))).toCurrencyText();
}

QString Attorney(const report::Pipeline &p) {
    // The first flag that is true decides. An attorney retained or assigned wins over the
    // statements below, even if the name is blank.
    if (IsTrue(p, QStringLiteral("RetainPrivateAttorney")) || IsTrue(p, QStringLiteral("PublicDefenderAssigned")))
        return trimmed(p, QStringLiteral("AttorneyName"));
    if (IsTrue(p, QStringLiteral("GivesUpAttorney"))) return QStringLiteral("Gives up Attorney");
    if (IsTrue(p, QStringLiteral("StatesUnableAffordAttor"))) return QStringLiteral("Stated Unable to Afford Attorney");
    if (IsTrue(p, QStringLiteral("NotQualifyForAttorn"))) return QStringLiteral("Does not qualify for Attorney");
    if (IsTrue(p, QStringLiteral("UnDecidedOnAttorn"))) return QStringLiteral("Undecided on Attorney");
    return QStringLiteral("N/A");
}

QString HoldForAgency(const report::Pipeline &p) {
    // Finds the word anywhere in the status, in upper or lower case: On hold counts as well as
    // HOLD.
    return trimmed(p, QStringLiteral("Status")).contains(QLatin1String("HOLD"), Qt::CaseInsensitive)
               ? QStringLiteral("*** Hold For Another Agency ***")
               : QString();
}

QString ShortDate(const QVariant &v) {
    if (v.isNull()) return {};
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? db::formatDateTime(db::displayFormats().shortDateFormat, dt) : QString();
}

QString ShortTime(const QVariant &v) {
    if (v.isNull()) return {};
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? db::formatDateTime(db::displayFormats().shortTimeFormat, dt) : QString();
}

QString ShortDateTime(const QVariant &v) {
    // Without this test a null would come out as a lone blank, the separator between two empty
    // texts.
    if (v.isNull()) return {};
    return ShortDate(v) + QLatin1Char(' ') + ShortTime(v);
}

} // namespace ReportTexts
