/*
 * Lays out and prints the jail's paper forms: seven inmate and confinement forms, and a
 * disciplinary report in a filled and a blank version. The constructor builds all the layouts once
 * through Sheet, which places elements top-down on a band; getters hung on the elements read the
 * data when a form prints. Booking data comes from qryGeneric through ppTarvex, disciplinary data
 * from the dtmTarvex query through ppDISPLN. PrintJailFormEntry creates the shared module on first
 * use, opens the booking, logs, prints and closes the query, in that order. The two GoPrint
 * methods put the texts of questions 3 and 6 into the finished layout before it is shown.
 */
#include "frmJailForms.h"
#include "SignedPrint.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "platform/db/DataSet.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QCoreApplication>
#include <cstring>

// Null until PrintJailFormEntry first needs it; that call creates the module and later calls use
// the same one, layouts included. Code that reads it has to allow for null, as the catch block
// there does.
TfrmJailForms *frmJailForms = nullptr;

namespace {

using report::ElementKind;

// The key of the visitation rules' row of the site's custom report texts.
const char *const kVisitationRulesKey = "44Cit|DzmAqaAdiJNi76{e";

// The size goes through setPointSizeF because several forms use fractions such as 8.5 or 9.5,
// which an integer point size would lose.
QFont arial(double points, bool bold = false) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Writes a paper form top-down: captions, the data beside them, blank lines to fill in by hand.
class Sheet {
public:
    // Keeps a reference to the band, so the band must outlive the sheet. The sheet itself may go
    // out of scope once the layout is done, since the elements belong to the band. x and y count
    // from the band's left and top edges. Among the methods here only heading and next move y, so
    // several calls in a row share one line until next is called.
    Sheet(report::Band &band, double width, double top = 0) : b(band), w(width), y(top) {}
    report::Band &b;
    double w;
    double y;
    QFont font = arial(9);
    // Height of one line. Labels and texts are made row - 1 high, which leaves a gap of 1 before
    // the next line. Changing it affects later calls only, so a form can tighten one part and then
    // go back, as buildDispBlank does with 6, 5 and 6.
    double row = 6;

    // Places a caption on the current line without moving y. A positive points size wins over the
    // sheet's font; otherwise bold keeps the sheet's size in bold, and with neither the sheet's
    // font is taken as it is at this moment. Set font before adding labels, because a later change
    // does not reach those already made.
    report::Element *label(const QString &name, double x, double width, const QString &text, bool bold = false,
                           double points = 0) {
        auto *l = b.addLabel(name, {x, y, width, row - 1}, text);
        l->font = points > 0 ? arial(points, bold) : bold ? arial(font.pointSizeF(), true) : font;
        return l;
    }
    // Centres the text over the full width and steps down by itself, unlike label and text. The
    // height is half the point size: 14 points gives 7 high and moves y by 8. Callers pass an
    // empty text and hang a getter on the returned element when the caption is known only at print
    // time.
    report::Element *heading(const QString &name, const QString &text, double points = 12) {
        auto *l = b.addLabel(name, {0, y, w, points * 0.5}, text);
        l->font = arial(points, true);
        l->alignment = Qt::AlignCenter;
        y += points * 0.5 + 1;
        return l;
    }
    // Stores the getter in the element and runs it whenever the text is asked for, so one layout
    // serves one booking after another. The getter lives as long as the report and must not hold
    // references to a builder's locals. The builders capture p, itself a reference, which binds
    // the getter to the pipeline owned by the module.
    report::Element *text(const QString &name, double x, double width, std::function<QString()> get) {
        auto *t = b.add(ElementKind::Field, name, {x, y, width, row - 1});
        t->font = font;
        t->onGetText = [get = std::move(get)](report::Element &, QString &s) { s = get(); };
        return t;
    }
    // A line to write on, under the current row.
    void blank(const QString &name, double x, double width) {
        // The line lies just above the bottom of the row's text: with row 6 it is at y + 4.8 while
        // a label ends at y + 5. That lets a printed value and its line share one row.
        auto *l = b.add(ElementKind::Line, name, {x, y + row - 1.2, width, 0.3});
        l->penWidth = 0.2;
    }
    // A caption followed by a line to its right, up to `end` (0: the right edge).
    void field(const QString &name, double x, const QString &caption, double captionWidth, double end = 0) {
        // end is a position from the left edge and not a width. With x 125, caption width 13 and
        // end 170, the line starts at 138 and is 170 - 125 - 13 = 32 long. The caption and line
        // get the prefixes lbl and lin, so one name serves both and has to be unique within the
        // band.
        label(QStringLiteral("lbl") + name, x, captionWidth, caption);
        blank(QStringLiteral("lin") + name, x + captionWidth, (end > 0 ? end : w) - x - captionWidth);
    }
    report::Element *box(const QString &name, double x, const QString &caption, double captionWidth = 30) {
        // An empty square to tick by hand, 3.2 wide and set 0.8 down to sit level with the
        // caption, which starts 4.5 to the right of x. Nothing ties it to data; the filled
        // disciplinary report uses CheckBox elements for that.
        auto *r = b.add(ElementKind::Shape, QStringLiteral("shp") + name, {x, y + 0.8, 3.2, 3.2});
        r->penWidth = 0.2;
        return label(QStringLiteral("lbl") + name, x + 4.5, captionWidth, caption);
    }
    // Leaves y where it is, so the caller must follow with enough next() to clear the given
    // height. For example, a height of 10 on a sheet with row 7 needs more than one line.
    report::Element *memo(const QString &name, double x, double width, const QString &text, double height) {
        // Fixed text over several lines.
        auto *m = b.addLabel(name, {x, y, width, height}, text);
        m->font = font;
        m->wordWrap = true;
        m->alignment = Qt::AlignLeft | Qt::AlignTop;
        return m;
    }
    // Takes fractions: 0.5 adds a small gap, and values such as 1.6 leave writing room above a
    // signature line. The step is a multiple of the row height in force at the call.
    void next(double lines = 1) { y += row * lines; }
    // Must come after the last element, since it fixes the band's height from the y reached so
    // far. Content added afterwards would not be counted in the height.
    void end(double extra = 2) { b.height = y + extra; }
};

// Called from getters at print time, so it reads the record the pipeline then stands on. Each part
// is trimmed before it is put together, which keeps padding from the columns out of the printed
// name.
QString personName(const report::Pipeline &p) {
    return FormatPersonName(ReportTexts::Trimmed(p, "FNAME"), ReportTexts::Trimmed(p, "MNAME"),
                            ReportTexts::Trimmed(p, "LNAME"), ReportTexts::Trimmed(p, "TITLE"));
}

// A column of the disciplinary row; rows without it (an older table) print it empty.
bool hasColumn(const report::Pipeline &p, const char *field) {
    // The order of the tests matters: a missing data set stops the check before it is asked
    // whether it is active, and fields are looked up only in an active one. The getters of the
    // disciplinary reports rely on this to print an empty text when no row source is open.
    return p.dataSet && p.dataSet->isActive() && p.dataSet->findField(QLatin1String(field));
}

// These texts go into the transaction log entry and not onto the form, whose own titles are set by
// the builders. The switch has no default, which lets a compiler warn when a new TJailForm value
// is left out; such a value would end at the empty return below.
QString jailFormName(TJailForm form) {
    switch (form) {
    case TJailForm::InmVisitorsList: return QStringLiteral("Inmate Visitation Form");
    case TJailForm::PhysicalInfo: return QStringLiteral("Physical Information");
    case TJailForm::IntRelInfo: return QStringLiteral("Intake/Release Information");
    case TJailForm::ClassScreen: return QStringLiteral("Classification Interview");
    case TJailForm::RecieveScreen: return QStringLiteral("Medical Receiving Screening");
    case TJailForm::Protective: return QStringLiteral("Confinement Placement, Protective");
    case TJailForm::Administrative: return QStringLiteral("Confinement Placement, Administrative");
    }
    return {};
}

// Replaces the whole page setup with the default one, so a form that wants another margin has to
// change it after this call, as buildClassScreen does. It must also run before a sheet is made,
// because the sheet takes its width from the page.
void setLetter(report::Report &rpt, const QString &name) {
    rpt.name = name;
    rpt.page = report::PageSetup(); // Letter portrait, 6.35 mm margins
}

} // namespace

// Puts the number, a point and seven blanks before the text: item 3 becomes "3." followed by the
// blanks and the question. The single-digit questions written out in the layouts are spaced the
// same way, so questions 3 and 6, filled in later, line up with them.
QString DisciplinaryQuestion(int item, const QString &text) {
    return QString::number(item) + QStringLiteral(".") + QString(7, QLatin1Char(' ')) + text;
}

// The house number and quad each bring their own following blank, so a part left empty leaves no
// double blank behind: "12", "" and "MAIN ST" give "12 MAIN ST". The parts are expected to be
// trimmed already, since a part holding only blanks does not count as empty.
QString JailFormAddress(const QString &houseNo, const QString &quad, const QString &street) {
    QString s;
    if (!houseNo.isEmpty()) s += houseNo + QLatin1Char(' ');
    if (!quad.isEmpty()) s += quad + QLatin1Char(' ');
    if (!street.isEmpty()) s += street;
    return s;
}

// The order counts. The query comes before the pipeline made on it, the pipelines before the
// builders whose getters bind to them, and the signature slots before buildDispWithData, which
// copies the slot pointers. dtmTarvex may still be null here; ppDISPLN then starts without a data
// set and the GoPrint methods supply it later.
TfrmJailForms::TfrmJailForms(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("frmJailForms"));
    qryGeneric = NewModuleQuery(this, "qryGeneric", dbJail);
    qryGeneric->readOnly = true;
    ppTarvex = std::make_unique<report::Pipeline>(QStringLiteral("ppTarvex"), qryGeneric);
    ppTarvex->range = report::Pipeline::Range::CurrentRecord;
    ppDISPLN = std::make_unique<report::Pipeline>(QStringLiteral("DBPipelineTVXDISPLN"),
                                                  dtmTarvex ? dtmTarvex->qryTvxDispln : nullptr);
    ppDISPLN->range = report::Pipeline::Range::CurrentRecord;
    // The signature slots, in their order: the signature module fills them with the rows of the
    // document being signed.
    const QList<db::DataSet *> sigSlots = AddSignatureSlots(
        this, {{"dsInmateSig", 1}, {"dsReportingOfficerSig", 2}, {"dsInmateGivenSig", 1}, {"dsChairpersonSig", 7},
               {"dsCommittee1Sig", 8}, {"dsCommittee2Sig", 8}, {"dsCommanderSig", 3}});
    // Addresses of the member pointers in the same order as the seven slots listed above; the loop
    // pairs them by index. A slot added, removed or moved in one list needs the same change in the
    // other, or a signature ends up under the wrong member. The position numbers passed to
    // signature() in buildDispWithData follow this order too, counted from 1.
    db::DataSet **slotFields[] = {&dsInmateSig,      &dsReportingOfficerSig, &dsInmateGivenSig, &dsChairpersonSig,
                                  &dsCommittee1Sig, &dsCommittee2Sig,       &dsCommanderSig};
    for (int i = 0; i < sigSlots.size(); ++i)
        *slotFields[i] = sigSlots[i];

    // Each layout is built once and kept for the life of the module. Anything that can change
    // between two prints therefore has to be read in a getter or set just before printing, not
    // here.
    buildVisitorsList();
    buildPhysicalInfo();
    buildIntRelInfo();
    buildClassScreen();
    buildRecieveScreen();
    buildPlacement(rptProtective, "rptProtective", QStringLiteral("PROTECTIVE CONFINEMENT PLACEMENT FORM"), true);
    buildPlacement(rptAdministrative, "rptAdministrative",
                   QStringLiteral("ADMINISTRATIVE CONFINEMENT PLACEMENT FORM"), false);
    buildDispWithData();
    buildDispBlank();
}

// Defined in this file, where the report types are complete: a unique_ptr can delete a report or
// pipeline only where its full type is known.
TfrmJailForms::~TfrmJailForms() = default;

QString TfrmJailForms::agencyName(bool trimmed) const {
    // Read at every print: an edit of the agency shows on the next form.
    const QString name = dtmMastCfg ? GetAgencyInfo(QStringLiteral("NAME")) : QString();
    // Without the configuration module the name is empty and the heading prints blank. The
    // placement forms and the filled disciplinary report ask for the trimmed name, the visitation
    // and classification forms for the name as stored.
    return trimmed ? name.trimmed() : name;
}

// Returns a reference into the module's own layout, so changes made through it stay for the next
// print. The constructor has built all seven, so the pointers are set by the time this can be
// called.
report::Report &TfrmJailForms::Layout(TJailForm form) {
    switch (form) {
    case TJailForm::InmVisitorsList: return *rptInmVisitorsList;
    case TJailForm::PhysicalInfo: return *rptPhysicalInfo;
    case TJailForm::IntRelInfo: return *rptIntRelInfo;
    case TJailForm::ClassScreen: return *rptClassScreen;
    case TJailForm::RecieveScreen: return *rptRecieveScreen;
    case TJailForm::Protective: return *rptProtective;
    // Leaves the switch for the return at the end, which also gives a value outside the
    // enumeration a valid layout and keeps every path returning a report.
    case TJailForm::Administrative: break;
    }
    return *rptAdministrative;
}

// Looks up one booking by facility and booking number. A released booking is read from TVXHISTO
// and any other from TARVEX, except that the Physical Information form reads TARVEX in both cases.
// No match leaves an open but empty query, which PrintJailFormEntry checks before it reads KORVID.
void TfrmJailForms::OpenBooking(TJailForm form, const QString &facility, const QString &bookNo, bool released) {
    // The query is shared by all the inmate forms, so the previous booking is closed before the
    // statement and its parameters change.
    qryGeneric->close();
    // The table comes from this fixed pair; the booking travels as values.
    const QString table =
        released && form != TJailForm::PhysicalInfo ? QStringLiteral("TVXHISTO") : QStringLiteral("TARVEX");
    // The READUNCOMMITTED hint lets the print read the row without waiting for locks held by
    // someone editing the booking; in return it can show changes that are not yet committed.
    qryGeneric->setSql(QStringLiteral("SELECT * FROM ") + table +
                       QStringLiteral(" (READUNCOMMITTED) WHERE FACICODE = :FACICODE AND BOOKNO = :BOOKNO"));
    qryGeneric->setParam(QStringLiteral("FACICODE"), facility.trimmed());
    qryGeneric->setParam(QStringLiteral("BOOKNO"), bookNo);
    qryGeneric->open();
    ppTarvex->dataSet = qryGeneric;
}

void TfrmJailForms::PrintForm(TJailForm form) {
    // Opens no data itself. For the forms that print booking columns OpenBooking must have run
    // first, because the getters read ppTarvex while the report is produced.
    Preview(Layout(form), false, true);
}

// --- the inmate forms --------------------------------------------------------------------------

void TfrmJailForms::buildVisitorsList() {
    rptInmVisitorsList = std::make_unique<report::Report>();
    report::Report &rpt = *rptInmVisitorsList;
    setLetter(rpt, QStringLiteral("rptInmVisitorsList"));
    rpt.title = QStringLiteral("INMATE VISITATION FORM");
    rpt.pipeline = ppTarvex.get();
    report::Pipeline &p = *ppTarvex;
    Sheet s(rpt.detail, rpt.page.printableWidth());
    s.font = arial(10);
    // The heading is created empty and filled at print time, since this layout is built only once
    // and the agency's name can be edited afterwards.
    s.heading(QStringLiteral("lblAgencyName"), QString())->onGetText = [this](report::Element &, QString &t) {
        t = agencyName(false);
    };
    s.heading(QStringLiteral("lblTitle"), rpt.title, 14);
    s.next(0.5);
    s.label(QStringLiteral("lblDate"), 0, 14, QStringLiteral("DATE:"), true);
    s.blank(QStringLiteral("linDate"), 14, 50);
    s.next(1.3);
    s.label(QStringLiteral("lblName"), 0, 14, QStringLiteral("NAME:"), true);
    s.text(QStringLiteral("txtName"), 14, 110, [&p] { return personName(p); });
    s.label(QStringLiteral("lblMNINo"), 130, 16, QStringLiteral("MNINO:"), true);
    s.text(QStringLiteral("txtKORVID"), 146, 50, [&p] { return ReportTexts::Trimmed(p, "KORVID"); });
    s.next(1.3);
    s.label(QStringLiteral("lblCell"), 0, 32, QStringLiteral("CELL NUMBER:"), true);
    s.text(QStringLiteral("txtCELLNO"), 32, 60, [&p] { return ReportTexts::Trimmed(p, "CELLNO"); });
    s.label(QStringLiteral("lblMonth"), 130, 60, QStringLiteral("MONTH: __________"), true);
    s.next(1.6);
    // The site's visitation rules; an empty answer prints nothing.
    auto *rules = rpt.detail.add(ElementKind::RichText, QStringLiteral("rtfCustomText"), {0, s.y, s.w, 10});
    // The site's text can be of any length, so the element may grow beyond its starting height of
    // 10. For that reason it is the last thing on the band, with nothing below it to run into.
    rules->stretch = true;
    rules->onGetText = [](report::Element &, QString &t) {
        t = dtmJAILCFG ? dtmJAILCFG->GetCustomReportText(QLatin1String(kVisitationRulesKey)) : QString();
    };
    s.next(2);
    s.end();
}

void TfrmJailForms::buildPhysicalInfo() {
    rptPhysicalInfo = std::make_unique<report::Report>();
    report::Report &rpt = *rptPhysicalInfo;
    setLetter(rpt, QStringLiteral("rptPhysicalInfo"));
    rpt.title = QStringLiteral("ADDITIONAL PHYSICAL INFORMATION");
    rpt.pipeline = ppTarvex.get();
    report::Pipeline &p = *ppTarvex;
    Sheet s(rpt.detail, rpt.page.printableWidth());
    // At 7.5 a row there is room for handwriting and the form still fits on one page: two headings
    // take 14, 30.5 rows take 228.75 and end adds 2, together 244.75 of the 266.7 that Letter
    // leaves between margins of 6.35. Two more rows would fit, a third would not.
    s.row = 7.5;
    s.heading(QStringLiteral("lblTitle"), rpt.title, 14);
    s.heading(QStringLiteral("lblPleaseFillOut"), QStringLiteral("PLEASE FILL OUT"), 10);
    s.next(0.5);
    // One full row: bold caption, the stored value and a line under it, then a step down. The line
    // is drawn even when the value is present, so a missing value can be written in and a wrong
    // one corrected by hand. This helper captures the sheet by reference and is used only while
    // building.
    auto data = [&](const char *name, const QString &caption, double capW, std::function<QString()> get) {
        s.label(QStringLiteral("lbl") + QLatin1String(name), 0, capW, caption, true);
        s.text(QStringLiteral("txt") + QLatin1String(name), capW, s.w - capW, std::move(get));
        s.blank(QStringLiteral("lin") + QLatin1String(name), capW, s.w - capW);
        s.next();
    };
    // Makes a getter for one column. The inner lambda copies the pointer f, which is enough
    // because the callers pass string literals, and these live as long as the program.
    auto column = [&p](const char *f) { return [&p, f] { return ReportTexts::Trimmed(p, f); }; };
    data("Name", QStringLiteral("NAME:"), 16, [&p] { return personName(p); });
    data("Address", QStringLiteral("LOCAL ADDRESS:"), 34, [&p] {
        return JailFormAddress(ReportTexts::Trimmed(p, "HOUSENO"), ReportTexts::Trimmed(p, "QUAD"),
                               ReportTexts::Trimmed(p, "STREET"));
    });
    // Three values share this row, so it is laid out by hand instead of through data(). A single
    // line across the full width serves all three, and only then does the sheet step down.
    s.label(QStringLiteral("lblCity"), 0, 12, QStringLiteral("CITY:"), true);
    s.text(QStringLiteral("txtCITY"), 12, 60, column("CITY"));
    s.label(QStringLiteral("lblState"), 80, 16, QStringLiteral("STATE:"), true);
    s.text(QStringLiteral("txtSTATE"), 96, 20, column("STATE"));
    s.label(QStringLiteral("lblZip"), 125, 10, QStringLiteral("ZIP:"), true);
    s.text(QStringLiteral("txtZIP"), 135, 40, column("ZIP"));
    s.blank(QStringLiteral("linCityStateZip"), 0, s.w);
    s.next();
    data("Phone", QStringLiteral("TELEPHONE:"), 26, column("PHONENO"));
    data("PlaceOfBirth", QStringLiteral("CITY AND STATE OF BIRTH:"), 56, column("PLACEOFBIRTH"));
    data("Occupation", QStringLiteral("OCCUPATION:"), 28, column("OCCUPATION"));
    data("Employer", QStringLiteral("EMPLOYER:"), 24, column("EMPLOYER"));
    data("SSN", QStringLiteral("SOCIAL SECURITY NUMBER:"), 54, column("SSN"));
    data("Citizenship", QStringLiteral("CITIZENSHIP:"), 28, column("CITIZENSHIP"));
    // Questions that print no stored value: the inmate answers them in writing. The width is the
    // room the caption takes, and the writing line gets the rest of the row.
    const struct {
        const char *name, *caption;
        double width;
    } blanks[] = {{"MaritalStatus", "MARITAL STATUS:", 36},
                  {"Dependents", "NUMBER OF DEPENDENTS:", 52},
                  {"ShoeSize", "SHOE SIZE:", 24},
                  {"Handed", "RIGHT OR LEFT HANDED:", 50},
                  {"Education", "HIGHEST GRADE OF EDUCATION COMPLETED:", 84},
                  {"Glasses", "DO YOU WEAR GLASSES/CONTACTS:", 66},
                  {"Hispanic", "ARE YOU HISPANIC:", 40},
                  {"EmployerAddress", "EMPLOYER'S ADDRESS:", 46},
                  {"EmployerPhone", "EMPLOYER'S TELEPHONE:", 50},
                  {"HireDate", "MONTH AND YEAR OF HIRE:", 54}};
    for (const auto &b : blanks) {
        s.field(QLatin1String(b.name), 0, QLatin1String(b.caption), b.width);
        s.next();
    }
    s.next(0.5);
    s.label(QStringLiteral("lblEmergency"), 0, 80, QStringLiteral("EMERGENCY CONTACT"), true, 11);
    s.next();
    // Only the first entry spells out the tuple; it fixes the element type, and the other entries
    // are built as the same type.
    for (const auto &[name, caption, width] : {std::tuple{"EmergencyName", "NAME:", 16.0},
                                               {"EmergencyRelation", "RELATIONSHIP:", 32.0},
                                               {"EmergencyAddress", "ADDRESS:", 22.0},
                                               {"EmergencyPhone", "TELEPHONE:", 26.0}}) {
        s.field(QLatin1String(name), 0, QLatin1String(caption), width);
        s.next();
    }
    s.next(0.5);
    s.label(QStringLiteral("lblScars"), 0, 80, QStringLiteral("SCARS/MARKS/TATTOOS"), true, 11);
    s.next();
    for (int i = 1; i <= 4; ++i) {
        s.blank(QStringLiteral("linScars%1").arg(i), 0, s.w);
        s.next();
    }
    s.end();
}

void TfrmJailForms::buildIntRelInfo() {
    rptIntRelInfo = std::make_unique<report::Report>();
    report::Report &rpt = *rptIntRelInfo;
    setLetter(rpt, QStringLiteral("rptIntRelInfo"));
    rpt.title = QStringLiteral("Intake/Release Information");
    // No pipeline is set for this report: everything on it is caption, box or line, to be filled
    // in by hand at release.
    Sheet s(rpt.detail, rpt.page.printableWidth());
    s.font = arial(8.5);
    s.field(QStringLiteral("InmateName"), 0, QStringLiteral("INMATE'S NAME:"), 30, 120);
    s.field(QStringLiteral("Date"), 125, QStringLiteral("DATE:"), 13, 170);
    // The photo frame stands outside the sheet's flow, at x 172 to 202 and down to 36. Until y has
    // passed 36 the rows beside it have to stop short of 172, which is why the date line above
    // ends at 170.
    auto *photo = rpt.detail.add(ElementKind::Shape, QStringLiteral("shpPhoto"), {172, 0, 30, 36});
    photo->penWidth = 0.3;
    auto *photoCaption = rpt.detail.addLabel(QStringLiteral("lblPhoto"), {172, 15, 30, 5}, QStringLiteral("PHOTO"));
    photoCaption->alignment = Qt::AlignCenter;
    photoCaption->font = arial(8);
    s.next(1.5);
    s.label(QStringLiteral("lblTypeOfRelease"), 0, 60, QStringLiteral("TYPE OF RELEASE"), true, 10);
    s.next();
    const char *types[] = {"CASH BOND", "SURETY BOND", "ROR",       "PROBATION",   "CARE CENTER",
                           "TIME SERVED", "DEMANDING AGENCY", "COURT ORDER", "PTR", "OTHER"};
    // Four boxes to a row, 42 apart. The last column starts at 126 and its caption ends at 126 +
    // 4.5 + 36 = 166.5, clear of the photo frame at 172.
    for (int i = 0; i < 10; ++i) {
        s.box(QStringLiteral("Release%1").arg(i + 1), (i % 4) * 42, QLatin1String(types[i]), 36);
        // Steps down after each fourth box and once more after the last, because ten boxes leave
        // the third row half full. Those three rows bring y from 15 to 33, and the half row after
        // the loop to 36, just where the photo frame ends. The blocks below can therefore use the
        // full width; fewer rows here would push them into the frame.
        if (i % 4 == 3 || i == 9) s.next();
    }
    s.next(0.5);
    // Each officer's block ends in initials and ID number lines.
    const struct {
        const char *name, *caption;
        std::initializer_list<const char *> checks;
    } blocks[] = {
        {"Clerk", "INTAKE/RELEASE CLERK",
         {"Paperwork verified", "Warrants/holds checked", "Court papers attached", "Fingerprints taken"}},
        {"Rover", "ROVER", {"Inmate escorted", "Identity verified by photo and armband"}},
        {"Unit", "UNIT/DORM OFFICER", {"Bedding and jail issue returned", "Cell inspected"}},
        {"PreTrial", "PRE-TRIAL", {"Pre-trial interview completed", "Release conditions explained"}},
        {"Property", "PROPERTY", {"Property returned and signed for", "Money returned and signed for"}},
        {"Sergeant", "INTAKE/RELEASE SERGEANT", {"Release authorized", "Computer record updated"}}};
    for (const auto &bl : blocks) {
        // The block's short name is the stem of all its element names, such as lblClerk, shpClerk1
        // and linClerkInitials, which keeps them unique although each block is built by the same
        // code.
        const QString n = QLatin1String(bl.name);
        s.label(QStringLiteral("lbl") + n, 0, 100, QLatin1String(bl.caption), true, 9.5);
        s.next();
        int i = 0;
        for (const char *c : bl.checks) {
            s.box(n + QString::number(++i), 4, QLatin1String(c), 100);
            s.next(0.9);
        }
        s.field(n + QStringLiteral("Initials"), 4, QStringLiteral("INITIALS:"), 20, 80);
        s.field(n + QStringLiteral("IDNo"), 90, QStringLiteral("ID NUMBER:"), 24, s.w);
        s.next(1.6);
    }
    s.end();
}

void TfrmJailForms::buildClassScreen() {
    rptClassScreen = std::make_unique<report::Report>();
    report::Report &rpt = *rptClassScreen;
    setLetter(rpt, QStringLiteral("rptClassScreen"));
    // Set after setLetter, which resets the page. Only the bottom margin grows; the printable
    // width used for the sheet stays the same.
    rpt.page.marginBottom = 19.05;
    rpt.title = QStringLiteral("CLASSIFICATION INTERVIEW FORM");
    rpt.pipeline = ppTarvex.get();
    report::Pipeline &p = *ppTarvex;
    Sheet s(rpt.detail, rpt.page.printableWidth());
    s.row = 7;
    s.heading(QStringLiteral("lblAgencyName"), QString())->onGetText = [this](report::Element &, QString &t) {
        t = agencyName(false);
    };
    s.heading(QStringLiteral("lblTitle"), rpt.title, 13);
    s.next(0.3);
    // The date is placed first but stands to the right on the same row as the name, because field
    // does not step down.
    s.field(QStringLiteral("Date"), 140, QStringLiteral("DATE:"), 13);
    s.label(QStringLiteral("lblName"), 0, 14, QStringLiteral("NAME:"), true);
    s.text(QStringLiteral("txtName"), 14, 120, [&p] { return personName(p); });
    s.next();
    const struct {
        const char *name, *caption;
        double x, capW;
    } facts[] = {{"DOB", "DOB:", 0, 11}, {"RACE", "RACE:", 55, 13}, {"AGE", "AGE:", 95, 11}, {"SEX", "SEX:", 135, 11}};
    for (const auto &f : facts) {
        s.label(QStringLiteral("lbl") + QLatin1String(f.name), f.x, f.capW, QLatin1String(f.caption), true);
        // Copies the pointer out of the loop so that the getter holds it by value. The facts array
        // is gone when the report prints, but the literal the pointer refers to is not.
        const char *col = f.name;
        s.text(QStringLiteral("txt") + QLatin1String(f.name), f.x + f.capW, 38, [&p, col] {
            return QLatin1String(col) == QLatin1String("DOB") ? ReportTexts::ShortDate(p.value(QStringLiteral("DOB")))
                                                              : ReportTexts::Trimmed(p, col);
        });
    }
    s.next();
    // The entry with no caption and width 0 is a second line for the charges, running over the
    // whole width.
    for (const auto &[name, caption, width] :
         {std::tuple{"AKAs", "AKA'S:", 16.0}, {"Charges", "CHARGES:", 22.0}, {"Charges2", "", 0.0},
          {"Enemies", "KNOWN ENEMIES:", 34.0}}) {
        s.field(QLatin1String(name), 0, QLatin1String(caption), width);
        s.next();
    }
    s.field(QStringLiteral("Cell"), 0, QStringLiteral("CELL:"), 13, 90);
    s.field(QStringLiteral("Unit"), 100, QStringLiteral("UNIT:"), 13);
    s.next(1.5);
    s.memo(QStringLiteral("memIDCard"), 0, s.w,
           QStringLiteral("I acknowledge that I have received my inmate identification card. I understand that I "
                          "must carry it at all times and that a lost or damaged card will be replaced at my "
                          "expense."),
           10);
    s.next(2.2);
    // Two signature lines side by side with their captions centred on the next row. The step of
    // 2.2 rows before them is 15.4, of which the declaration uses 10; the rest is room to sign.
    s.blank(QStringLiteral("linInmateSignature"), 0, 90);
    s.blank(QStringLiteral("linOfficerSignature"), 105, s.w - 105);
    s.next();
    s.label(QStringLiteral("lblInmateSignature"), 0, 90, QStringLiteral("(INMATE SIGNATURE)"))->alignment =
        Qt::AlignCenter;
    s.label(QStringLiteral("lblClassificationOfficer"), 105, s.w - 105, QStringLiteral("(CLASSIFICATION OFFICER)"))
        ->alignment = Qt::AlignCenter;
    s.next(1.5);
    s.heading(QStringLiteral("lblInmateAssessment"), QStringLiteral("INMATE ASSESSMENT"), 11);
    s.next(0.3);
    s.label(QStringLiteral("lblItemA"), 0, 50, QStringLiteral("A.  Religious Preference:"));
    s.blank(QStringLiteral("linItemA"), 50, s.w - 50);
    s.next();
    const char *questions[] = {"Would you like to attend any Church Services?",
                               "While in school did you attend any special programs?",
                               "Would you like to attend our GED or Adult Basic Skills Program?",
                               "Would you like to attend any NA or AA meetings?",
                               "Would you like to talk to someone about social problems?",
                               "Would you like to be a Trusty, if you qualify?"};
    for (int i = 0; i < 6; ++i) {
        // Turns the index into the item letter: 0 gives B and 5 gives G. Item A above and item H
        // below are written out by hand, so a question added or removed here means renaming H.
        const QString item = QString(QChar('B' + i));
        s.label(QStringLiteral("lblItem") + item, 0, 160, item + QStringLiteral(".  ") + QLatin1String(questions[i]));
        s.label(QStringLiteral("lblYesNo") + item, 165, 30, QStringLiteral("Y  /  N"), true);
        s.next();
    }
    s.label(QStringLiteral("lblItemH"), 0, 120, QStringLiteral("H.  If so, what type of work would you like to do?"));
    s.next();
    const char *work[] = {"Kitchen", "Farm", "Maintenance", "Work Truck"};
    for (int i = 0; i < 4; ++i)
        s.box(QStringLiteral("Work%1").arg(i + 1), 8 + i * 36, QLatin1String(work[i]), 28);
    s.box(QStringLiteral("WorkOther"), 152, QStringLiteral("Other:"), 14);
    s.blank(QStringLiteral("linWorkOther"), 170, s.w - 170);
    s.next();
    s.end();
}

void TfrmJailForms::buildRecieveScreen() {
    rptRecieveScreen = std::make_unique<report::Report>();
    report::Report &rpt = *rptRecieveScreen;
    setLetter(rpt, QStringLiteral("rptRecieveScreen"));
    rpt.title = QStringLiteral("RECEIVING SCREENING");
    rpt.pipeline = ppTarvex.get();
    report::Pipeline &p = *ppTarvex;
    // The header on the title band; the questions run on in the detail and the summary (a band
    // never spans pages).
    Sheet h(rpt.titleBand, rpt.page.printableWidth());
    // The header has its own sheet on the title band, with its own row height and position. The
    // sheets for the questions below start again at 0 on their bands.
    h.font = arial(8.5);
    h.row = 5.5;
    h.heading(QStringLiteral("lblTitle"), rpt.title, 13);
    h.label(QStringLiteral("lblName"), 0, 13, QStringLiteral("NAME:"), true);
    h.text(QStringLiteral("txtName"), 13, 90, [&p] { return personName(p); });
    h.label(QStringLiteral("lblMNINo"), 110, 16, QStringLiteral("MNI No"), true);
    h.text(QStringLiteral("txtKORVID"), 126, 40, [&p] { return ReportTexts::Trimmed(p, "KORVID"); });
    h.next();
    h.label(QStringLiteral("lblSSN"), 0, 10, QStringLiteral("SSN:"), true);
    h.text(QStringLiteral("txtSSN"), 10, 40, [&p] { return ReportTexts::Trimmed(p, "SSN"); });
    h.label(QStringLiteral("lblSex"), 60, 10, QStringLiteral("SEX:"), true);
    h.text(QStringLiteral("txtSEX"), 70, 20, [&p] { return ReportTexts::Trimmed(p, "SEX"); });
    h.label(QStringLiteral("lblDOB"), 110, 10, QStringLiteral("DOB:"), true);
    h.text(QStringLiteral("txtDOB"), 120, 40, [&p] { return ReportTexts::ShortDate(p.value(QStringLiteral("DOB"))); });
    h.next();
    h.field(QStringLiteral("Date"), 0, QStringLiteral("DATE:"), 12, 60);
    h.field(QStringLiteral("Time"), 70, QStringLiteral("TIME:"), 12, 120);
    h.field(QStringLiteral("Interviewer"), 125, QStringLiteral("INTERVIEWER:"), 26);
    h.next();
    h.field(QStringLiteral("PreviousLockup"), 0, QStringLiteral("PREVIOUS LOCKUP:"), 34, 100);
    h.field(QStringLiteral("MedicalCoverage"), 105, QStringLiteral("MEDICAL COVERAGE:"), 36);
    h.next();
    h.end(1);

    // Two sheets, because the questions are split over two bands: 1 to 11 go on the detail and 12
    // to 21, with everything after them, on the summary. Each keeps its own y, while font and row
    // are set alike so that the questions look continuous.
    Sheet first(rpt.detail, rpt.page.printableWidth());
    Sheet second(rpt.summary, rpt.page.printableWidth());
    for (Sheet *sheet : {&first, &second}) {
        sheet->font = arial(8);
        sheet->row = 5;
    }
    const char *questions[] = {
        "Is inmate unconscious or showing visible signs of illness, injury, bleeding, pain or other symptoms "
        "suggesting the need for immediate emergency medical referral?",
        "Are there any visible signs of fever, jaundice, skin lesions, rash or infections; cuts, bruises, or minor "
        "injuries; needle, body vermin?",
        "Does the inmate exhibit any signs that suggest the risk of suicide, assault, or abnormal behavior?",
        "Does the inmate appear to be under the influence of, or withdrawing from drugs or alcohol?",
        "Is the inmate's mobility restricted in any way due to deformity, cast, injury, etc.?",
        "Have you had or been treated for (circle as appropriate) asthma, diabetes, epilepsy, heart condition, high "
        "blood pressure, mental health problems, seizures, ulcers or other conditions?",
        "Have you taken or are you taking any medication(s) prescribed to you by a physician?",
        "Are you allergic to any medications, foods, plants, etc.?",
        "Have you fainted or had a head injury within the last 72 hours?",
        "Do you have or have you been exposed to AIDS, hepatitis, TB, VD, or other communicable diseases?",
        "Have you been hospitalized by a physician or psychiatrist within the last year?",
        "Have you ever considered or attempted suicide?",
        "Do you have a painful dental condition?",
        "Are you on a specific diet prescribed by a physician?",
        "Do you use drugs?  How often?",
        "Do you use alcohol? How often?",
        "Are you pregnant, recently delivered or aborted; on birth control pills; having abdominal pain or "
        "discharge?",
        "Do you suffer from: Shortness of breath, cough, abdominal pains, chest pains?",
        "Have you been lethargic recently?",
        "Have you noticed an increase or decrease in weight recently?  How many pounds?",
        "Are you now or have you in the past experienced feelings of hopelessness? Do you feel like there is no way "
        "out?"};
    for (int i = 1; i <= 21; ++i) {
        // The detail band gets its height here, after the follow-up line of question 11 and before
        // the first question on the summary. Moving the split means changing this 12 and the one
        // in the next line together.
        if (i == 12) first.end(1);
        Sheet &s = i < 12 ? first : second;
        if (i == 1) {
            s.label(QStringLiteral("lblVisualObservation"), 0, 100, QStringLiteral("VISUAL OBSERVATION"), true, 10);
            s.next();
        } else if (i == 6) {
            s.label(QStringLiteral("lblInmateQuestionnaire"), 0, 100, QStringLiteral("INMATE QUESTIONNAIRE"), true, 10);
            s.next();
        }
        // This line belongs to question 17 but is printed above it, so it comes before the
        // question's number and text are placed.
        if (i == 17) {
            s.label(QStringLiteral("lblQuestion17Females"), 8, 40, QStringLiteral("Females:  LMP"));
            s.blank(QStringLiteral("linLMP"), 30, 30);
            s.next();
        }
        s.label(QStringLiteral("lblNo%1").arg(i), 0, 8, QString::number(i) + QLatin1Char('.'), true);
        auto *q = s.memo(QStringLiteral("lblQuestion%1").arg(i), 8, 168, QLatin1String(questions[i - 1]), 4.5);
        // The height is judged from the length of the text and not measured: above 105 characters
        // the question gets 8.5 and a step of 1.8 rows, which is 9; otherwise it gets 4.5 and a
        // step of 5. Question 1 takes two lines, question 13 takes one. A different font size or
        // column width would call for a different limit.
        const bool twoLines = std::strlen(questions[i - 1]) > 105;
        q->rect.setHeight(twoLines ? 8.5 : 4.5);
        s.label(QStringLiteral("lblYN%1").arg(i), 180, 16, QStringLiteral("Y  /  N"), true);
        s.next(twoLines ? 1.8 : 1);
        // Chooses the lines that follow the answer. Questions 15 and 16 ask for last time, kind
        // and amount, 6 has its own "If other", 21 gets three lines to explain, and the rest up to
        // 14 as well as 17 get "If yes". Questions 18 to 20 have none. The test for 6 must stay
        // ahead of the one for up to 14, which would take it as well.
        if (i == 15 || i == 16) {
            s.field(QStringLiteral("LastTime%1").arg(i), 8, QStringLiteral("Last time?"), 20, 70);
            s.field(QStringLiteral("WhatKind%1").arg(i), 75, QStringLiteral("What kind?"), 20, 140);
            s.field(QStringLiteral("HowMuch%1").arg(i), 145, QStringLiteral("How much?"), 20);
            s.next();
        } else if (i == 6) {
            s.field(QStringLiteral("IfOther6"), 8, QStringLiteral("If other,"), 16);
            s.next();
        } else if (i == 21) {
            s.label(QStringLiteral("lblNo21a"), 0, 8, QStringLiteral("21a."), true);
            s.label(QStringLiteral("lblQuestion21a"), 8, 20, QStringLiteral("Explain:"));
            s.next();
            for (int l = 1; l <= 3; ++l) {
                s.blank(QStringLiteral("linExplain%1").arg(l), 8, s.w - 8);
                s.next();
            }
        } else if (i <= 14 || i == 17) {
            s.field(QStringLiteral("IfYes%1").arg(i), 8, QStringLiteral("If yes,"), 14);
            s.next();
        }
    }
    Sheet &s = second;
    s.next(0.5);
    s.label(QStringLiteral("lblPlacement"), 0, 100, QStringLiteral("PLACEMENT RECOMMENDATION"), true, 10);
    s.next();
    const char *placements[] = {"EMERGENCY ROOM", "GENERAL POPULATION", "INFIRMARY",
                                "ISOLATION",      "OBSERVATION",        "NEXT SICK CALL"};
    for (int i = 0; i < 6; ++i) {
        s.box(QStringLiteral("Placement%1").arg(i + 1), (i % 3) * 65, QLatin1String(placements[i]), 55);
        // Six boxes fill two rows of three exactly, so the last one already steps down. With a
        // count that is not a multiple of three the last row would need a step of its own, as in
        // the release types of buildIntRelInfo.
        if (i % 3 == 2) s.next();
    }
    s.field(QStringLiteral("Remarks"), 0, QStringLiteral("REMARKS:"), 20);
    s.next();
    s.blank(QStringLiteral("linRemarks2"), 0, s.w);
    s.next(1.3);
    s.memo(QStringLiteral("memDeclaration"), 0, s.w,
           QStringLiteral("I declare that the answers I have given are true to the best of my knowledge, and that I "
                          "have been told how to ask for medical care while in custody."),
           8);
    s.next(2);
    s.field(QStringLiteral("InmateSignature"), 0, QStringLiteral("INMATE SIGNATURE:"), 36, 120);
    s.field(QStringLiteral("SignatureDate"), 125, QStringLiteral("DATE:"), 12);
    s.next(1.4);
    const char *vitals[] = {"RESPIRATION", "PULSE", "TEMPERATURE", "BLOOD PRESSURE"};
    // Four equal frames across the page: 203.2 / 4 = 50.8 each at the default margins. They are
    // drawn 12 high with the caption in the upper part and the rest free for the reading. The step
    // of 2.6 rows after them is 13, which clears the frames.
    const double bw = s.w / 4;
    for (int i = 0; i < 4; ++i) {
        auto *r = rpt.summary.add(ElementKind::Shape, QStringLiteral("shpVital%1").arg(i + 1),
                                  {i * bw, s.y, bw, 12});
        r->penWidth = 0.25;
        s.label(QStringLiteral("lblVital%1").arg(i + 1), i * bw + 1.5, bw - 3, QLatin1String(vitals[i]), true);
    }
    s.next(2.6);
    s.end();
}

void TfrmJailForms::buildPlacement(std::unique_ptr<report::Report> &out, const char *name, const QString &title,
                                   bool protective) {
    // Fills whichever member the caller passes, so both placement forms share this code and differ
    // only in name, title and the protective branches. The report has no pipeline; the agency's
    // name and logo are the only things read from configuration.
    out = std::make_unique<report::Report>();
    report::Report &rpt = *out;
    setLetter(rpt, QLatin1String(name));
    rpt.title = title;
    Sheet s(rpt.detail, rpt.page.printableWidth());
    s.font = arial(10);
    s.row = 8;
    auto *agency = s.heading(QStringLiteral("lblAgencyName"), QString(), 13);
    agency->onGetText = [this](report::Element &, QString &t) { t = agencyName(true); };
    // Asked once, while the layout is built: without a logo pipeline the form has no picture
    // elements for as long as the module lives. The two pictures stand at the left and right edges
    // from the top of the band, 20 high. The headings and the gap after them bring y to 31.3, so
    // the text below starts clear of them.
    if (report::Pipeline *logo = ppCFGLOGO())
        for (const auto &[img, x] : {std::pair{QStringLiteral("imgLogoLeft"), 0.0}, {QStringLiteral("imgLogoRight"), s.w - 24}}) {
            auto *e = rpt.detail.add(ElementKind::Image, img, {x, 0, 24, 20});
            e->field = QStringLiteral("AGENCYLOGO");
            e->pipeline = logo;
        }
    s.next(0.6);
    s.heading(QStringLiteral("lblTitle"), title, 12);
    s.next(1.5);
    // The protective form opens with the inmate's own request, reason and signature; the
    // administrative one has staff name the inmate and give the reason. Both branches use the
    // names InmateNumber and linReason, which cannot clash because only one branch runs for a
    // report.
    if (protective) {
        s.memo(QStringLiteral("memRequest"), 0, s.w,
               QStringLiteral("I, ______________________________________, hereby request to be placed in "
                              "protective confinement for my own safety. I understand that while in protective "
                              "confinement my movement and privileges may be restricted."),
               15);
        s.next(2.2);
        s.label(QStringLiteral("lblReason"), 0, 100, QStringLiteral("Reason for the request:"), true);
        s.next();
        for (int i = 1; i <= 4; ++i) {
            s.blank(QStringLiteral("linReason%1").arg(i), 0, s.w);
            s.next();
        }
        s.field(QStringLiteral("InmateSignature"), 0, QStringLiteral("Inmate Signature:"), 34, 125);
        s.field(QStringLiteral("InmateDate"), 130, QStringLiteral("Date:"), 12);
        s.next();
        s.field(QStringLiteral("InmateNumber"), 0, QStringLiteral("Inmate Number:"), 32, 125);
        s.next();
    } else {
        s.field(QStringLiteral("InmateName"), 0, QStringLiteral("Inmate Name:"), 26, 125);
        s.field(QStringLiteral("InmateNumber"), 130, QStringLiteral("Inmate No.:"), 24);
        s.next();
        s.field(QStringLiteral("IFD"), 0, QStringLiteral("IFD #"), 14, 80);
        s.next();
        s.label(QStringLiteral("lblReason"), 0, 150, QStringLiteral("Reason for administrative confinement:"), true);
        s.next();
        for (int i = 1; i <= 3; ++i) {
            s.blank(QStringLiteral("linReason%1").arg(i), 0, s.w);
            s.next();
        }
    }
    s.field(QStringLiteral("FromCell"), 0, QStringLiteral("From Cell:"), 22, 95);
    s.field(QStringLiteral("ToCell"), 100, QStringLiteral("To Cell:"), 18);
    s.next();
    s.label(QStringLiteral("lblRosterComments"), 0, 50, QStringLiteral("Roster Comments:"), true);
    s.blank(QStringLiteral("linRosterComments1"), 36, s.w - 36);
    s.next();
    s.blank(QStringLiteral("linRosterComments2"), 0, s.w);
    s.next();
    // Release instructions belong to the administrative form only. Cell, roster comments,
    // authorizing signature and checklist around this part are common to both.
    if (!protective) {
        s.label(QStringLiteral("lblReleaseInstructions"), 0, 60, QStringLiteral("Release Instructions:"), true);
        s.blank(QStringLiteral("linReleaseInstructions1"), 44, s.w - 44);
        s.next();
        s.blank(QStringLiteral("linReleaseInstructions2"), 0, s.w);
        s.next();
    }
    s.next(0.5);
    s.field(QStringLiteral("Authorized"), 0, QStringLiteral("Authorizing Signature:"), 44, 125);
    s.field(QStringLiteral("AuthorizedDate"), 130, QStringLiteral("Date:"), 12);
    s.next(1.8);
    s.label(QStringLiteral("lblChecklist"), 0, 100, QStringLiteral("Checklist for above operation:"), true);
    s.next();
    const char *checks[] = {"Booking notified", "New cell given", "Roster comment instructions given",
                            "Copies distributed"};
    for (int i = 0; i < 4; ++i) {
        s.box(QStringLiteral("Checklist%1").arg(i + 1), 4, QLatin1String(checks[i]), 100);
        s.next(0.9);
    }
    s.end();
}

// --- the disciplinary report -----------------------------------------------------------------

void TfrmJailForms::buildDispWithData() {
    rptDispReptWithData = std::make_unique<report::Report>();
    report::Report &rpt = *rptDispReptWithData;
    setLetter(rpt, QStringLiteral("rptDispReptWithData"));
    rpt.title = QStringLiteral("Inmate Disciplinary Report");
    rpt.pipeline = ppDISPLN.get();
    report::Pipeline &p = *ppDISPLN;
    const double w = rpt.page.printableWidth();
    // col, date and time make getters that first look for the column in the open row. A column the
    // table lacks prints as an empty text instead of failing. The check runs at each print,
    // because the data set may be supplied or reopened after the layout is built.
    auto col = [&p](const char *f) {
        return [&p, f] { return hasColumn(p, f) ? ReportTexts::Trimmed(p, f) : QString(); };
    };
    auto date = [&p](const char *f) {
        return [&p, f] { return hasColumn(p, f) ? ReportTexts::ShortDate(p.value(QLatin1String(f))) : QString(); };
    };
    auto time = [&p](const char *f) {
        return [&p, f] { return hasColumn(p, f) ? ReportTexts::ShortTime(p.value(QLatin1String(f))) : QString(); };
    };

    // Title: the agency, its logo twice, the report's name.
    {
        Sheet s(rpt.titleBand, w);
        s.heading(QStringLiteral("lblAgencyName"), QString(), 13)->onGetText =
            [this](report::Element &, QString &t) { t = agencyName(true); };
        s.heading(QStringLiteral("lblTitle"), rpt.title, 12);
        if (report::Pipeline *logo = ppCFGLOGO())
            for (const auto &[img, x] :
                 {std::pair{QStringLiteral("imgLogoLeft"), 0.0}, {QStringLiteral("imgLogoRight"), w - 22}}) {
                auto *e = rpt.titleBand.add(ElementKind::Image, img, {x, 0, 22, 17});
                e->field = QStringLiteral("AGENCYLOGO");
                e->pipeline = logo;
            }
        // The two headings end at 14.5 but the logos reach down to 17, so the band has to be at
        // least 18 before the closing 1 is added. The height is the same whether or not there is a
        // logo.
        s.y = std::max(s.y, 18.0);
        s.end(1);
    }
    // Page header: who the report is about (the row of the report, current in its dataset).
    auto current = [&p](const char *f) {
        // Reads the field from the data set itself. hasColumn comes first and guards the two later
        // uses of p.dataSet; an empty data set gives no field and so an empty text.
        return [&p, f] {
            db::Field *field = hasColumn(p, f) && !p.dataSet->isEmpty() ? p.dataSet->findField(QLatin1String(f)) : nullptr;
            return field ? field->asString().trimmed() : QString();
        };
    };
    {
        Sheet s(rpt.pageHeader, w);
        s.font = arial(8);
        s.row = 5;
        // The name on a line of its own; the numbers below it, each with room for its column's 15
        // characters of the widest letter.
        const double caption = 20,
                     number = ReportLayout::TextWidth(s.font, QString(15, QLatin1Char('W'))) + 1;
        // Caption and value of the name share the first row with the page number: the name ends at
        // w - 24 and the page number starts at w - 22.
        s.label(QStringLiteral("lblHdrInmateName"), 0, caption, QStringLiteral("Inmate Name"), true);
        s.text(QStringLiteral("txtHdrINMATE_NAME"), caption, w - 24 - caption, current("INMATE_NAME"));
        auto *d = rpt.pageHeader.add(ElementKind::System, QStringLiteral("sysPageSetDesc"), {w - 22, 0, 22, 4});
        d->system = report::SystemValue::PageSetDesc;
        d->font = arial(7);
        d->alignment = Qt::AlignRight | Qt::AlignVCenter;
        s.next();
        s.label(QStringLiteral("lblHdrBookNo"), 0, caption, QStringLiteral("Booking No."), true);
        s.text(QStringLiteral("txtHdrBOOKNO"), caption, number, current("BOOKNO"));
        // The second number starts after the measured room for the first plus a gap of 4, so a
        // booking number of fifteen wide letters does not run into its caption. A different header
        // font moves it by itself.
        const double mni = caption + number + 4;
        s.label(QStringLiteral("lblHdrMNINo"), mni, 14, QStringLiteral("MNI No."), true);
        s.text(QStringLiteral("txtHdrMNINO"), mni + 14, number, current("MNINO"));
        s.next();
        auto *l = rpt.pageHeader.add(ElementKind::Line, QStringLiteral("linHeader"), {0, s.y - 0.5, w, 0.3});
        l->penWidth = 0.3;
        s.end(0.5);
    }
    // A section on its own band (a band is never split across pages); each prints once per report.
    int sectionNo = 0;
    auto section = [&]() -> report::Band & {
        // Each section is the header of its own group, named Section1, Section2 and so on,
        // breaking on BOOKNO. The pipeline covers the current record only, so the value does not
        // change and each header comes once. The blocks below call this in the order in which the
        // sections are read, and GoPrintDispReptWithData walks the same groups to find questions 3
        // and 6.
        report::Group *g =
            rpt.addGroup(QStringLiteral("Section%1").arg(++sectionNo), &p, QStringLiteral("BOOKNO"));
        return g->header;
    };
    // A memo of the row that prints nothing and takes no room when its column is null.
    auto memo = [&p](Sheet &s, const char *name, const char *field) {
        auto *m = s.b.add(ElementKind::Memo, QStringLiteral("mem") + QLatin1String(name), {0, s.y, s.w, 4.5});
        m->font = s.font;
        m->stretch = true;
        m->onGetText = [&p, field](report::Element &, QString &t) { t = ReportTexts::Trimmed(p, field); };
        // The memo ends its band: a hidden one gives its room back.
        s.b.beforePrint = [m, &p, field, full = -1.0, previous = s.b.beforePrint](report::Band &b) mutable {
            // A band has only one beforePrint, and a section may hold a memo, check boxes and
            // signatures that all need it. Each helper keeps the handler it finds and runs it
            // first; without this the last one added would silence the others.
            if (previous) previous(b);
            // The full height is taken at the first print and not while building, because end()
            // sets it only after the memo has been placed. -1 means not taken yet. Keeping it lets
            // a hidden memo come back at full height for the next record.
            if (full < 0) full = b.height;
            // In the inmate statement section the caption row is 5.5, the memo is 4.5 and the band
            // 10.9; with a null column the band shrinks to 6.4, leaving the caption and a small
            // gap. A missing column counts as null.
            m->visible = hasColumn(p, field) && !p.isNull(QLatin1String(field));
            b.height = m->visible ? full : full - m->rect.height();
        };
        s.next(0.8);
    };
    auto value = [](Sheet &s, const char *name, double x, double capW, double valW, const QString &caption,
                    std::function<QString()> get) {
        s.label(QStringLiteral("lbl") + QLatin1String(name), x, capW, caption, true);
        s.text(QStringLiteral("txt") + QLatin1String(name), x + capW, valW, std::move(get));
    };
    auto check = [&p](Sheet &s, const char *field, double x, const QString &caption) {
        auto *c = s.b.add(ElementKind::CheckBox, QStringLiteral("chk") + QLatin1String(field), {x, s.y + 0.5, 4, 4});
        // The tick is set each time the band is about to print, so it follows the current row. A
        // column that is missing leaves the box empty, the same as a false value.
        s.b.beforePrint = [c, &p, field, previous = s.b.beforePrint](report::Band &b) {
            if (previous) previous(b);
            c->checked = hasColumn(p, field) && ReportTexts::IsTrue(p, QLatin1String(field));
        };
        // The caption takes the room it needs ("Disapproved", "Charge Dismissed").
        s.label(QStringLiteral("lbl") + QLatin1String(field), x + 4.5,
                std::max(16.0, ReportLayout::TextWidth(s.font, caption) + 1), caption);
    };
    auto signature = [](Sheet &s, const char *name, db::DataSet *slot, int pos, double x, double width) {
        // The picture starts 3 above the row and is 9 high, so a signature runs over its line.
        // Callers step down by more than one row beforehand, otherwise it would cover the text
        // above.
        auto *img = s.b.add(ElementKind::Image, QStringLiteral("img") + QLatin1String(name), {x, s.y - 3, width, 9});
        img->keepAspect = false; // stretched over the line
        s.blank(QStringLiteral("lin") + QLatin1String(name), x, width);
        // The slot's row at its position, when the signature module has it open.
        s.b.beforePrint = [img, slot, pos, previous = s.b.beforePrint](report::Band &b) {
            // The slot pointer is copied when the layout is built, so the constructor must have
            // filled the members by then. The data set is read only now, since its rows change
            // with the document being signed. pos is the slot's place in the constructor's list,
            // counted from 1: the reporting officer is 2, the commander 7.
            if (previous) previous(b);
            img->imageData = SignatureImageAt(*slot, pos);
        };
    };

    // 1. The incident.
    {
        Sheet s(section(), w);
        s.font = arial(8.5);
        s.row = 5.5;
        value(s, "INMATE_NAME", 0, 28, 80, QStringLiteral("INMATE NAME"), col("INMATE_NAME"));
        value(s, "CELLNO", 112, 40, 45, QStringLiteral("HOUSING ASSIGNMENT"), col("CELLNO"));
        s.next();
        // Date and time are separate columns and separate elements; the time is placed at 72,
        // exactly where the date's field ends, so the two read as one value.
        value(s, "INCIDENT_DATE", 0, 50, 22, QStringLiteral("INCIDENT DATE AND TIME "), date("INCIDENT_DATE"));
        s.text(QStringLiteral("txtINCIDENT_TIME"), 72, 18, time("INCIDENT_TIME"));
        value(s, "EVENTNO", 112, 16, 30, QStringLiteral("EVENT #"), col("EVENTNO"));
        s.next();
        value(s, "BOOKNO", 0, 28, 40, QStringLiteral("BOOKING NO"), col("BOOKNO"));
        value(s, "MNINO", 112, 16, 40, QStringLiteral("MNI NO"), col("MNINO"));
        s.next(1.3);
        s.label(QStringLiteral("lblCharge"), 0, w,
                QStringLiteral("Charge and Category - from the Current Edition of Inmate Rules and Regulations Booklet"),
                true);
        s.next();
        s.text(QStringLiteral("txtRULE_NUM"), 0, 30, col("RULE_NUM"));
        s.text(QStringLiteral("txtRULE_CHARGE"), 32, w - 32, col("RULE_CHARGE"));
        s.next(1.2);
        s.label(QStringLiteral("lblStmtOfFacts"), 0, 60, QStringLiteral("Statement of Facts:"), true);
        s.next();
        // Stands last in the section because it may grow with its text and because a hidden memo
        // takes its room from the bottom of the band. Anything placed under it would be cut into
        // when the band shrinks.
        memo(s, "STMT_OF_FACTS", "STMT_OF_FACTS");
        s.end(1);
    }
    // 2. Reporting and delivering.
    {
        Sheet s(section(), w);
        s.font = arial(8.5);
        s.row = 6;
        s.label(QStringLiteral("lblReportingOfficer"), 0, w, QStringLiteral("REPORTING OFFICER OR STAFF MEMBER:"), true);
        s.next();
        value(s, "REPT_BY", 0, 24, 70, QStringLiteral("Reported By"), col("REPT_BY"));
        value(s, "REPT_BY_PERNO", 100, 20, 30, QStringLiteral("Officer ID"), col("REPT_BY_PERNO"));
        s.next(1.6);
        // The signature and its line are placed on one row and the caption on the next. The step
        // of 1.6 rows before it gives the picture the 3 it needs above the row.
        signature(s, "ReportingOfficerSig", dsReportingOfficerSig, 2, 0, 90);
        s.next();
        s.label(QStringLiteral("lblReportingOfficerSig"), 0, 90, QStringLiteral("Reporting Officer Signature"));
        s.next(1.2);
        value(s, "DELIV_BY_OFFNAME", 0, 30, 64, QStringLiteral("Delivered By"), col("DELIV_BY_OFFNAME"));
        value(s, "DELIV_DATE", 100, 20, 22, QStringLiteral("Delivered"), date("DELIV_DATE"));
        s.text(QStringLiteral("txtDELIV_TIME"), 144, 20, time("DELIV_TIME"));
        s.next(1.6);
        signature(s, "InmateSig", dsInmateSig, 1, 0, 90);
        s.label(QStringLiteral("lblDateTimeSigned"), 100, 60, QStringLiteral("Date and Time Signed"));
        s.blank(QStringLiteral("linDateTimeSigned"), 140, w - 140);
        s.next();
        s.label(QStringLiteral("lblInmateSig"), 0, 90, QStringLiteral("Inmate Signature"));
        s.next(1.2);
        value(s, "INVESTIGATE_DATE_BEGAN", 0, 40, 22, QStringLiteral("Investigation Began"),
              date("INVESTIGATE_DATE_BEGAN"));
        s.text(QStringLiteral("txtINVESTIGATE_TIME_BEGAN"), 64, 20, time("INVESTIGATE_TIME_BEGAN"));
        s.next();
        s.end(1);
    }
    // 3. and 4. The inmate's statement, the other facts.
    for (const auto &[name, caption] : {std::pair{"INMATE_STATEMENT", "Inmate Statement and Attitude:"},
                                        {"OTHER_FACTS", "Other Facts about the Incident:"}}) {
        Sheet s(section(), w);
        s.font = arial(8.5);
        s.row = 5.5;
        s.label(QStringLiteral("lblCap") + QLatin1String(name), 0, w, QLatin1String(caption), true);
        s.next();
        // The same string serves as element name and as column name, so the caption label above
        // takes the prefix lblCap to stay apart.
        memo(s, name, name);
        s.end(1);
    }
    // 5. The investigation and its checklist.
    {
        Sheet s(section(), w);
        s.font = arial(8);
        s.row = 5;
        value(s, "INVESTIGATED_BY", 0, 32, 70, QStringLiteral("Investigated By"), col("INVESTIGATED_BY"));
        value(s, "INVESTIGATE_DATE_COMP", 110, 22, 22, QStringLiteral("Completed"), date("INVESTIGATE_DATE_COMP"));
        s.text(QStringLiteral("txtINVESTIGATE_TIME_COMP"), 156, 20, time("INVESTIGATE_TIME_COMP"));
        s.next(1.3);
        s.label(QStringLiteral("lblChecklist"), 0, w, QStringLiteral("DISCIPLINARY REPORT CHECKLIST:"), true);
        s.next();
        // Yes, no and not applicable are separate columns, each behind a box of its own. Nothing
        // here makes them exclude one another: the boxes show just what the row holds, and with
        // none set all stay empty. A null last column means the question has no N/A box.
        const struct {
            const char *label, *question, *yes, *no, *na;
        } items[] = {
            {"lblDisciplinaryQuestion1",
             "1.       Is any member of the disciplinary committee a witness to, or was involved in the "
             "disciplinary action?",
             "MEMBER_COMM_INVOLVED", "MEMBER_COMM_INVOLVED_NO", nullptr},
            {"lblDisciplinaryQuestion2",
             "2.       Has 24 hours expired since the inmate received, and signed for, their copy of the "
             "disciplinary report?",
             "EXPIRED_24HRS", "EXPIRED_24HRS_NO", nullptr},
            {"lblDisciplinaryQuestion3", "", "HEARING_WITHIN5", "HEARING_WITHIN5_NO", nullptr},
            {"lblDisciplinaryQuestion4", "4.       Has the inmate signed for their copy of the disciplinary report?",
             "SIGNED_COPY", "SIGNED_COPY_NO", nullptr},
            {"lblDisciplinaryQuestion5", "5.       If refused, was their refusal witnessed by a staff member?",
             "REFUSAL_WITNESSED", "REFUSAL_WITNESSED_NO", nullptr},
            {"lblDisciplinaryQuestion6", "", "INVESTIGATE_WITHIN24HRS", "INVESTIGATE_WITHIN24HRS_NO", nullptr},
            {"lblDisciplinaryQuestion7", "7.       Is there only one charge per disciplinary report?",
             "ONECHARGE_PERRPT", "ONECHARGE_PERRPT_NO", nullptr},
            {"lblDisciplinaryQuestion8",
             "8.       If the inmate is not present, was their presence waived in writing, or did the inmate refuse "
             "to attend, or was their behavior such that they were restricted?",
             "INMATE_PRESENT", "INMATE_PRESENT_NO", "INMATE_PRESENT_NA"},
            {"lblDisciplinaryQuestion9", "9.       Has the charge and statement of facts been read to the inmate?",
             "CHARGE_READ_INMATE", "CHARGE_READ_INMATE_NO", nullptr},
            {"lblDisciplinaryQuestion10",
             "10.     Does the inmate need, or request staff assistance to understand the process?",
             "INMATE_ASSISTANCE", "INMATE_ASSISTANCE_NO", nullptr},
            {"lblDisciplinaryQuestion11", "11.     Are witnesses being requested?", "WITNESS_REQUESTED",
             "WITNESS_REQUESTED_NO", nullptr},
            {"lblDisciplinaryQuestion12", "12.     Is any information being restricted?", "INFO_RESTRICTED",
             "INFO_RESTRICTED_NO", nullptr},
            {"lblDisciplinaryQuestion13", "13.     Is the hearing being postponed?", "HEARING_POSTPONED",
             "HEARING_POSTPONED_NO", nullptr},
            {"lblDisciplinaryQuestion14", "14.     Has the inmate been informed of the decision to postpone?",
             "HEARING_POSTPONED_INMATE", "HEARING_POSTPONED_INMATE_NO", "HEARING_POSTPONED_INMATE_NA"},
            {"lblDisciplinaryQuestion15",
             "15.     Has the inmate signed for a completed copy of the disciplinary report?",
             "INMATE_SIGNED_COMPCOPY", "INMATE_SIGNED_COMPCOPY_NO", nullptr}};
        for (const auto &it : items) {
            auto *q = s.memo(QLatin1String(it.label), 0, 140, QLatin1String(it.question), 4.5);
            // The height is fixed from the text known while building. Questions 3 and 6 are still
            // empty at this point and get the height of one line; GoPrintDispReptWithData later
            // changes their text but not their height. Question 8 is an example that gets two
            // lines, 8 high with a step of 8.5.
            const bool two = std::strlen(it.question) > 110;
            q->rect.setHeight(two ? 8 : 4.5);
            check(s, it.yes, 142, QStringLiteral("Yes"));
            check(s, it.no, 160, QStringLiteral("No"));
            if (it.na) check(s, it.na, 178, QStringLiteral("N/A"));
            s.next(two ? 1.7 : 1);
            const QString name = QLatin1String(it.label);
            // The extra lines after questions 10, 12 and 13 hang on the end of the label's name.
            // Renumbering or renaming an item therefore has to be carried over to these tests, or
            // its follow-up disappears from the report.
            if (name.endsWith(QLatin1String("Question10"))) {
                value(s, "INMATE_ASSISTANCE_WHO", 10, 24, 100, QStringLiteral("Assisted by:"),
                      col("INMATE_ASSISTANCE_WHO"));
                s.next();
            } else if (name.endsWith(QLatin1String("Question12"))) {
                value(s, "INFO_RESTRICTED_REASONS", 10, 20, w - 30, QStringLiteral("Reasons:"),
                      col("INFO_RESTRICTED_REASONS"));
                s.next();
            } else if (name.endsWith(QLatin1String("Question13"))) {
                s.label(QStringLiteral("lblIfYesWhy"), 10, 24, QStringLiteral("If yes, why?"));
                s.next();
                // The caption is passed empty because check() places it directly beside the box
                // with the width it measures; these captions are set as labels of their own at
                // fixed places, so the row keeps its columns.
                check(s, "HEARING_FURTHER_REVIEW", 14, QString());
                s.label(QStringLiteral("lblFurtherReview"), 19, 90,
                        QStringLiteral("The incident was set aside for further review"));
                check(s, "HEARING_INVESTIGATION", 110, QString());
                s.label(QStringLiteral("lblHearingInvestigation"), 115, 30, QStringLiteral("Investigation"));
                check(s, "HEARING_CORRECTION", 150, QString());
                s.label(QStringLiteral("lblHearingCorrection"), 155, 30, QStringLiteral("Correction"));
                s.next();
                check(s, "HEARING_INMATE_UNAVAIL", 14, QString());
                s.label(QStringLiteral("lblInmateUnavailable"), 19, 60, QStringLiteral("Inmate unavailable"));
                s.next();
            }
        }
        s.end(1);
    }
    // 6. The committee.
    {
        Sheet s(section(), w);
        s.font = arial(8.5);
        s.row = 5.5;
        s.label(QStringLiteral("lblCommitteeActions"), 0, w, QStringLiteral("COMMITTEE ACTION(S)"), true, 10);
        s.next();
        s.label(QStringLiteral("lblInmateCmts"), 0, w, QStringLiteral("Inmate comments to Committee regarding the Incident:"),
                true);
        s.next();
        memo(s, "INMATE_CMTS_TOCOMM", "INMATE_CMTS_TOCOMM");
        s.end(1);
    }
    // 7. Plea and findings.
    {
        Sheet s(section(), w);
        s.font = arial(8.5);
        s.row = 5.5;
        s.label(QStringLiteral("lblPlea"), 0, 30, QStringLiteral("INMATE'S PLEA:"), true);
        // Plea and findings are shown from one flag column per choice. The two rows use the same x
        // positions, which puts Guilty and Not Guilty under each other.
        check(s, "INMATE_PLEA_GUILTY", 40, QStringLiteral("Guilty"));
        check(s, "INMATE_PLEA_NOTGUILTY", 70, QStringLiteral("Not Guilty"));
        check(s, "INMATE_PLEA_NOCONTEST", 100, QStringLiteral("No Contest"));
        s.next();
        s.label(QStringLiteral("lblFindings"), 0, 40, QStringLiteral("COMMITTEE FINDINGS:"), true);
        check(s, "COMMITTEE_FIND_GUILTY", 40, QStringLiteral("Guilty"));
        check(s, "COMMITTEE_FIND_NOTGUILTY", 70, QStringLiteral("Not Guilty"));
        check(s, "COMMITTEE_FIND_CHARGEDISMISSED", 100, QStringLiteral("Charge Dismissed"));
        s.next();
        s.label(QStringLiteral("lblFindingsBasis"), 0, w,
                QStringLiteral("Committee Findings are based on the following information:"), true);
        s.next();
        memo(s, "COMMITTEE_FINDINGS", "COMMITTEE_FINDINGS");
        s.end(1);
    }
    // 8. Corrective actions.
    {
        Sheet s(section(), w);
        s.font = arial(8.5);
        s.row = 5.5;
        s.label(QStringLiteral("lblCorrective"), 0, w, QStringLiteral("CORRECTIVE ACTION(S)"), true, 10);
        s.next();
        value(s, "ACTIONS_PRIVILEGESUSP", 0, 40, 90, QStringLiteral("Privileges Suspended:"),
              col("ACTIONS_PRIVILEGESUSP"));
        value(s, "ACTIONS_PRIVILEGESUSPDAYS", 140, 14, 20, QStringLiteral("Days:"), col("ACTIONS_PRIVILEGESUSPDAYS"));
        s.next();
        value(s, "ACTIONS_DISCIPLCONFINEDAYS", 0, 60, 20, QStringLiteral("Disciplinary Confinement Days:"),
              col("ACTIONS_DISCIPLCONFINEDAYS"));
        value(s, "ACTIONS_DISCIPLCONFINECREDITDAYS", 100, 30, 20, QStringLiteral("Credit Days:"),
              col("ACTIONS_DISCIPLCONFINECREDITDAYS"));
        s.next();
        value(s, "DOJSENTINM_GAINTIMEDAYS", 0, 40, 20, QStringLiteral("Gain Time Days:"),
              col("DOJSENTINM_GAINTIMEDAYS"));
        // Column names are looked up exactly as written. A name the row does not have prints empty
        // without an error, so a changed spelling here would blank the value quietly.
        value(s, "DOJSENTINM_GAINTIME_FORTEITED", 100, 30, 30, QStringLiteral("Forfeited:"),
              col("DOJSENTINM_GAINTIME_FORTEITED"));
        s.next();
        s.label(QStringLiteral("lblAdditionalCmts"), 0, 50, QStringLiteral("Additional Comments: "), true);
        s.next();
        memo(s, "ADDITIONAL_CMTS", "ADDITIONAL_CMTS");
        s.end(1);
    }
    // 9. The director, the completed copy, the inmate's absence and the preparation period.
    {
        Sheet s(section(), w);
        s.font = arial(8.5);
        s.row = 5.5;
        s.label(QStringLiteral("lblDirector"), 0, 100, QStringLiteral("Director's approval of gain time forfeiture:"), true);
        check(s, "DIRECTOR_GAINTIMEFORT_APPROVED", 110, QStringLiteral("Approved"));
        check(s, "DIRECTOR_GAINTIMEFORT_NOTAPPROVED", 140, QStringLiteral("Not Approved"));
        s.next();
        value(s, "DIRECTOR_GAINTIMEFORT_CMTS", 0, 22, w - 22, QStringLiteral("Comments:"),
              col("DIRECTOR_GAINTIMEFORT_CMTS"));
        s.next(1.2);
        value(s, "SERV_DATE", 0, 70, 24, QStringLiteral("Completed report given to the inmate on"), date("SERV_DATE"));
        s.next(1.6);
        // This is the inmate's second signature, for the completed copy, with its own slot and
        // position 3. The first, for the delivered report, is position 1 in the second section.
        signature(s, "InmateGivenSig", dsInmateGivenSig, 3, 0, 90);
        s.next();
        s.label(QStringLiteral("lblInmateGivenSig"), 0, 90, QStringLiteral("Inmate Signature"));
        s.next(1.2);
        s.label(QStringLiteral("lblNotPresent"), 0, 60, QStringLiteral("Inmate was not present:"), true);
        check(s, "REFUSED", 60, QStringLiteral("Refused"));
        check(s, "WAIVED", 90, QStringLiteral("Waived"));
        check(s, "UNRULY", 120, QStringLiteral("Unruly"));
        s.next(1.2);
        s.memo(QStringLiteral("memPreparation"), 0, w,
               QStringLiteral("You are entitled to twenty four hours to prepare for your hearing before the "
                              "disciplinary committee."),
               4.5);
        s.next();
        s.label(QStringLiteral("lblWaive24"), 0, 120,
                QStringLiteral("Do you wish to waive your twenty four hour preparatory period?"));
        check(s, "INMATE_WAIVE_24HRS", 130, QStringLiteral("Yes"));
        check(s, "INMATE_WAIVE_24HRS_NO", 150, QStringLiteral("No"));
        s.next();
        s.end(1);
    }
    // 10. The committee's and the shift commander's review.
    {
        Sheet s(section(), w);
        s.font = arial(8.5);
        s.row = 5.5;
        s.label(QStringLiteral("lblCommitteeReview"), 0, w, QStringLiteral("COMMITTEE DR PROCESS REVIEW:"), true, 10);
        s.next(1.6);
        // One entry per signer ties together name column, slot, position and date column. The
        // getters and the signature helper copy the pointers they need, so this local array may go
        // when the builder ends.
        const struct {
            const char *slotName, *name, *date, *caption;
            db::DataSet *slot;
            int pos;
        } signers[] = {{"ChairpersonSig", "CHAIRPERSON_NAME", "CHAIRPERSON_DATE", "Chairperson's Signature",
                        dsChairpersonSig, 4},
                       {"Committee1Sig", "COMMITTEEMEMBER_NAME", "COMMITTEEMEMBER_DATE",
                        "Committee Member's Signature", dsCommittee1Sig, 5},
                       {"Committee2Sig", "COMMITTEEMEMBER2_NAME", "COMMITTEEMEMBER2_DATE",
                        "Committee Member's Signature", dsCommittee2Sig, 6}};
        for (const auto &g : signers) {
            s.text(QStringLiteral("txt") + QLatin1String(g.name), 0, 60, col(g.name));
            signature(s, g.slotName, g.slot, g.pos, 65, 80);
            s.text(QStringLiteral("txt") + QLatin1String(g.date), 150, 30, date(g.date));
            s.next();
            s.label(QStringLiteral("lbl") + QLatin1String(g.slotName), 65, 80, QLatin1String(g.caption));
            // The step of 1.6 rows is 8.8. The caption above is 4.5 high and the next signature
            // reaches 3 above its row, so it begins at 5.8 and stays clear of the caption.
            s.next(1.6);
        }
        s.label(QStringLiteral("lblShiftReview"), 0, 90, QStringLiteral("SHIFT COMMANDER DR PROCESS REVIEW:"), true);
        check(s, "SHIFTCOMMREVIEW_DISAPPROVED", 90, QStringLiteral("Disapproved"));
        check(s, "SHIFTCOMMREVIEW_MODIFIED", 125, QStringLiteral("Modified"));
        check(s, "SHIFTCOMMREVIEW_APPROVED", 160, QStringLiteral("Approved"));
        s.next();
        s.label(QStringLiteral("lblShiftComments"), 0, 30, QStringLiteral("Comments:"), true);
        s.next();
        memo(s, "SHIFTCOMMREVIEW_CMTS", "SHIFTCOMMREVIEW_CMTS");
        s.end(1);
    }
    // 11. The shift commander.
    {
        Sheet s(section(), w);
        s.font = arial(8.5);
        s.row = 5.5;
        // Moves the first row down by 3.3. The signature picture starts 3 above its row, so
        // without this gap its top would lie outside the band.
        s.next(0.6);
        s.text(QStringLiteral("txtSHIFTCOMMREVIEW_NAME"), 0, 60, col("SHIFTCOMMREVIEW_NAME"));
        signature(s, "CommanderSig", dsCommanderSig, 7, 65, 80);
        s.text(QStringLiteral("txtSHIFTCOMMREVIEW_DATE"), 150, 30, date("SHIFTCOMMREVIEW_DATE"));
        s.next();
        s.label(QStringLiteral("lblCommanderSig"), 65, 80, QStringLiteral("Shift Commander Signature"));
        s.next();
        s.end(1);
    }
}

void TfrmJailForms::buildDispBlank() {
    // The version to be completed by hand: inmate, incident and report numbers are printed from
    // the current disciplinary row, while the rest is lines and empty boxes. All of it stands on
    // the detail band, apart from the user name in the footer.
    rptDispRptBlank = std::make_unique<report::Report>();
    report::Report &rpt = *rptDispRptBlank;
    setLetter(rpt, QStringLiteral("rptDispRptBlank"));
    rpt.title = QStringLiteral("Inmate Disciplinary Report Form");
    rpt.pipeline = ppDISPLN.get();
    report::Pipeline &p = *ppDISPLN;
    const double w = rpt.page.printableWidth();
    auto col = [&p](const char *f) {
        return [&p, f] { return hasColumn(p, f) ? ReportTexts::Trimmed(p, f) : QString(); };
    };
    // The footer: who printed it.
    {
        auto *u = rpt.pageFooter.addLabel(QStringLiteral("lblUserName"), {0, 0, 80, 4}, QString());
        u->font = arial(7);
        // Read at print time, because the user name belongs to another module and this layout is
        // kept between prints. Without that module the footer stays empty.
        u->onGetText = [](report::Element &, QString &t) { t = dtmTarvex ? dtmTarvex->xsTvxUserName : QString(); };
        rpt.pageFooter.height = 5;
    }
    Sheet s(rpt.detail, w);
    s.font = arial(8.5);
    s.row = 6;
    s.heading(QStringLiteral("lblTitle"), rpt.title, 13);
    s.next(0.3);
    auto value = [&](const char *name, double x, double capW, double valW, const QString &caption,
                     std::function<QString()> get) {
        s.label(QStringLiteral("lbl") + QLatin1String(name), x, capW, caption, true);
        s.text(QStringLiteral("txt") + QLatin1String(name), x + capW, valW, std::move(get));
    };
    value("INMATE_NAME", 0, 28, 80, QStringLiteral("INMATE NAME"), col("INMATE_NAME"));
    value("CELLNO", 112, 40, 45, QStringLiteral("HOUSING ASSIGNMENT"), col("CELLNO"));
    s.next();
    value("INCIDENT_DATE", 0, 50, 22, QStringLiteral("INCIDENT DATE AND TIME "),
          [&p] { return hasColumn(p, "INCIDENT_DATE") ? ReportTexts::ShortDate(p.value(QStringLiteral("INCIDENT_DATE"))) : QString(); });
    s.text(QStringLiteral("txtINCIDENT_TIME"), 72, 18,
           [&p] { return hasColumn(p, "INCIDENT_TIME") ? ReportTexts::ShortTime(p.value(QStringLiteral("INCIDENT_TIME"))) : QString(); });
    value("DISPLNNO", 112, 24, 30, QStringLiteral("REPORT NO."), col("DISPLNNO"));
    s.next();
    value("EVENTNO", 0, 28, 40, QStringLiteral("EVENT #"), col("EVENTNO"));
    value("BOOKNO", 70, 24, 35, QStringLiteral("BOOKING NO"), col("BOOKNO"));
    value("MNINO", 132, 16, 40, QStringLiteral("MNI NO"), col("MNINO"));
    s.next(1.3);
    s.label(QStringLiteral("lblCharge"), 0, w,
            QStringLiteral("Charge and Category - from the Current Edition of Inmate Rules and Regulations Booklet"),
            true);
    s.next();
    for (int i = 1; i <= 2; ++i) {
        s.blank(QStringLiteral("linCharge%1").arg(i), 0, w);
        s.next();
    }
    s.label(QStringLiteral("lblStmtOfFacts"), 0, 60, QStringLiteral("Statement of Facts:"), true);
    s.next();
    for (int i = 1; i <= 5; ++i) {
        s.blank(QStringLiteral("linFacts%1").arg(i), 0, w);
        s.next();
    }
    s.field(QStringLiteral("ReportingOfficer"), 0, QStringLiteral("Reporting Officer Signature:"), 52, 130);
    s.field(QStringLiteral("ReportingOfficerID"), 135, QStringLiteral("ID:"), 8);
    s.next();
    s.field(QStringLiteral("DeliveringOfficer"), 0, QStringLiteral("Delivering Officer:"), 36, 130);
    s.field(QStringLiteral("DeliveredDate"), 135, QStringLiteral("Date/Time:"), 20);
    s.next();
    s.field(QStringLiteral("InmateSignature"), 0, QStringLiteral("Inmate Signature:"), 34, 130);
    s.field(QStringLiteral("InmateSignedDate"), 135, QStringLiteral("Date/Time:"), 20);
    s.next();
    s.field(QStringLiteral("InvestigatedBy"), 0, QStringLiteral("Investigation By:"), 34, 130);
    s.field(QStringLiteral("InvestigatedDate"), 135, QStringLiteral("Date/Time:"), 20);
    s.next(1.3);
    s.label(QStringLiteral("lblChecklist"), 0, w, QStringLiteral("DISCIPLINARY REPORT CHECKLIST:"), true);
    s.next();
    // Null marks questions 3 and 6, whose texts are passed in at print time. The loop tests for
    // null before it measures or converts an entry. The numbers are part of the texts, so the
    // entries must keep their order.
    const char *questions[] = {
        "1.       Is any member of the disciplinary committee a witness to, or was involved in the disciplinary "
        "action?",
        "2.       Has 24 hours expired since the inmate received, and signed for, their copy of the disciplinary "
        "report?",
        nullptr,
        "4.       Has the inmate signed for their copy of the disciplinary report?",
        "5.       If refused, was their refusal witnessed by a staff member?",
        nullptr,
        "7.       Is there only one charge per disciplinary report?",
        "8.       If the inmate is not present, was their presence waived in writing, or did the inmate refuse to "
        "attend, or was their behavior such that they were restricted?",
        "9.       Has the charge and statement of facts been read to the inmate?",
        "10.     Does the inmate need, or request staff assistance to understand the process?",
        "11.     Are witnesses being requested?",
        "12.     Is any information being restricted?",
        "13.     Is the hearing being postponed?  If yes, why?",
        "14.     Has the inmate been informed of the decision to postpone?",
        "15.     Has the inmate signed for a completed copy of the disciplinary report?"};
    // A tighter row for the fifteen questions; it goes back to 6 after the loop for the parts that
    // are filled in by hand.
    s.row = 5;
    for (int i = 0; i < 15; ++i) {
        // Index 2 is question 3 and index 5 is question 6. They get names of their own because
        // GoPrintDispRptBlank looks them up by these names; the strings there and here must stay
        // the same.
        const QString label = i == 2   ? QStringLiteral("lblDisciplinaryQuestion3Blank")
                              : i == 5 ? QStringLiteral("lblDisciplinaryQuestion6Blank")
                                       : QStringLiteral("lblBlankQuestion%1").arg(i + 1);
        auto *q = s.memo(label, 0, 150, questions[i] ? QLatin1String(questions[i]) : QString(), 4.5);
        // The limit is 115 characters here against 110 in the filled report, whose question column
        // is 140 wide instead of 150. Question 8 is the long one that gets two lines. Questions 3
        // and 6 always get one, whatever text is passed later.
        const bool two = questions[i] && std::strlen(questions[i]) > 115;
        q->rect.setHeight(two ? 8 : 4.5);
        s.box(QStringLiteral("Yes%1").arg(i + 1), 155, QStringLiteral("Yes"), 10);
        s.box(QStringLiteral("No%1").arg(i + 1), 175, QStringLiteral("No"), 10);
        s.next(two ? 1.7 : 1);
    }
    s.row = 6;
    s.next(0.5);
    s.label(QStringLiteral("lblCommitteeActions"), 0, w, QStringLiteral("COMMITTEE ACTION(S)"), true, 10);
    s.next();
    s.label(QStringLiteral("lblInmateCmts"), 0, w, QStringLiteral("Inmate comments to Committee regarding the Incident:"));
    s.next();
    for (int i = 1; i <= 3; ++i) {
        s.blank(QStringLiteral("linInmateCmts%1").arg(i), 0, w);
        s.next();
    }
    s.label(QStringLiteral("lblPlea"), 0, 30, QStringLiteral("INMATE'S PLEA:"), true);
    s.box(QStringLiteral("PleaGuilty"), 40, QStringLiteral("Guilty"), 20);
    s.box(QStringLiteral("PleaNotGuilty"), 70, QStringLiteral("Not Guilty"), 20);
    s.box(QStringLiteral("PleaNoContest"), 100, QStringLiteral("No Contest"), 20);
    s.next();
    s.label(QStringLiteral("lblFindings"), 0, 40, QStringLiteral("COMMITTEE FINDINGS:"), true);
    s.box(QStringLiteral("FindGuilty"), 40, QStringLiteral("Guilty"), 20);
    s.box(QStringLiteral("FindNotGuilty"), 70, QStringLiteral("Not Guilty"), 20);
    s.box(QStringLiteral("FindDismissed"), 100, QStringLiteral("Charge Dismissed"), 30);
    s.next();
    for (int i = 1; i <= 2; ++i) {
        s.blank(QStringLiteral("linFindings%1").arg(i), 0, w);
        s.next();
    }
    s.end();
}

// --- printing ----------------------------------------------------------------------------------

void TfrmJailForms::GoPrintDispReptWithData(const QString &sQuestion3, const QString &sQuestion6) {
    report::Report &rpt = *rptDispReptWithData;
    // The questions sit on the header band of one of the section groups, so every group is
    // searched and bands without them are passed over. The texts go into the kept layout and are
    // overwritten on each call. The tuple carries pointers to the two parameters, which avoids
    // copying the strings.
    for (const auto &g : rpt.groups())
        for (auto [name, item, text] : {std::tuple{"lblDisciplinaryQuestion3", 3, &sQuestion3},
                                        std::tuple{"lblDisciplinaryQuestion6", 6, &sQuestion6}})
            if (report::Element *e = g->header.find(QLatin1String(name))) e->text = DisciplinaryQuestion(item, *text);
    // Catches up when the module was created before dtmTarvex: the pipeline then has no data set
    // yet. One that is already set is left alone.
    if (dtmTarvex && ppDISPLN->dataSet == nullptr) ppDISPLN->dataSet = dtmTarvex->qryTvxDispln;
    const bool current = dtmTarvex && dtmTarvex->xsJailDataSourceInUse == dtmTarvex->dtsTarvex;
    // A true result ends the method, so the plain preview opens only when PrintForSignatures
    // returns false. The question texts and the data set have to be in place before this call,
    // because it is given the same report.
    if (PrintForSignatures(QStringLiteral("42"), dtmTarvex ? dtmTarvex->xsTvxNO : QString(), current, rpt)) return;
    Preview(rpt, false, true);
}

void TfrmJailForms::GoPrintDispRptBlank(const QString &sQuestion3, const QString &sQuestion6) {
    report::Report &rpt = *rptDispRptBlank;
    // The lookups depend on the two names set in buildDispBlank: the result of find is used
    // directly, so both elements must be on the detail band. The text set here stays in the layout
    // until the next call replaces it.
    rpt.detail.find(QStringLiteral("lblDisciplinaryQuestion3Blank"))->text = DisciplinaryQuestion(3, sQuestion3);
    rpt.detail.find(QStringLiteral("lblDisciplinaryQuestion6Blank"))->text = DisciplinaryQuestion(6, sQuestion6);
    if (dtmTarvex && ppDISPLN->dataSet == nullptr) ppDISPLN->dataSet = dtmTarvex->qryTvxDispln;
    Preview(rpt, false, true);
}

const QList<QPair<QString, TJailForm>> &JailFormEntries() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. Each entry pairs a handler name with its form, and the names are used as plain
    // keys, with their spelling as it stands.
    static const QList<QPair<QString, TJailForm>> entries{
        {QStringLiteral("ClassificationInterview1Click"), TJailForm::ClassScreen},
        {QStringLiteral("InmateVisitorsForm1Click"), TJailForm::InmVisitorsList},
        {QStringLiteral("PhisicalInfoForms1Click"), TJailForm::PhysicalInfo},
        {QStringLiteral("MedicalReceivingScreening1Click"), TJailForm::RecieveScreen},
        {QStringLiteral("IntakeReleaseInformation1Click"), TJailForm::IntRelInfo},
        {QStringLiteral("Protective1Click"), TJailForm::Protective},
        {QStringLiteral("Administrative1Click"), TJailForm::Administrative}};
    return entries;
}

void PrintJailFormEntry(TJailForm form, const QString &facility, const QString &bookNo, bool released,
                        const QString &handler) {
    try {
        ui::setScreenCursor(Qt::WaitCursor);
        // Assigned only after the constructor has finished. If that throws, the pointer stays
        // null, the catch block skips the query, and the next call tries again. The application
        // object is passed as owner, so the module is kept between calls.
        if (!frmJailForms) frmJailForms = new TfrmJailForms(QCoreApplication::instance());
        const bool placement = form == TJailForm::Protective || form == TJailForm::Administrative;
        // With an empty booking number nothing is opened and the log entry carries no booking,
        // only the form's name. The layout is then printed with whatever its getters find in the
        // closed query.
        if (bookNo.isEmpty()) {
            // The main window's blank placement sheets: no booking.
            if (dtmTarvex)
                dtmTarvex->WriteTarvexTransLog(QString(), QString(), QString(),
                                               QStringLiteral("Jail Reports, Forms, ") + jailFormName(form) +
                                                   QLatin1Char(' '),
                                               QStringLiteral("TARVEX"), etPrint);
        } else {
            QString korvid;
            // The placement forms print no booking columns, so the query is not opened for them
            // and the log entry is written with an empty KORVID. The other five forms open the
            // booking first, because KORVID is taken from its row.
            if (!placement) {
                frmJailForms->OpenBooking(form, facility, bookNo, released);
                // An empty result is not an error here: the log entry gets an empty KORVID and the
                // form is printed all the same.
                korvid = frmJailForms->qryGeneric->isEmpty()
                             ? QString()
                             : frmJailForms->qryGeneric->value(QStringLiteral("KORVID")).toString().trimmed();
            }
            if (dtmTarvex)
                dtmTarvex->WriteTarvexTransLog(bookNo, korvid, QString(),
                                               QStringLiteral("Inmate Reports, Forms, ") + jailFormName(form),
                                               QStringLiteral("TARVEX"), etPrint);
        }
        // The query must still be open here, since the getters read it while the form is produced.
        // It is closed straight afterwards, which leaves no booking behind for the next form.
        frmJailForms->PrintForm(form);
        frmJailForms->qryGeneric->close();
        ui::setScreenCursor(Qt::ArrowCursor);
    } catch (const std::exception &e) {
        // Repeats the clean-up of the normal path, which the exception skipped. The module may be
        // null when creating it was what failed.
        if (frmJailForms) frmJailForms->qryGeneric->close();
        LogError(QStringLiteral("N/A"), messageOf(e) + QStringLiteral(" / procedure : TfrmJailForms.") + handler);
        // The cursor is set back before the message box opens, so the user does not meet the box
        // with a wait cursor. The exception ends here: the caller gets no sign of the failure,
        // only the log and the user do.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmJailForms.") + handler);
    }
}
