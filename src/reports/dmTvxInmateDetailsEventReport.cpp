/*
 * Prints two jail forms: a booking's incident report, with one section per event, and the minor
 * infraction warning, filled in or blank. For the incident report, PrintEventFromFrame loads the
 * booking, Bind links booking, events, answers and persons into pipelines and lays the report out,
 * and PrintReport offers it for signing or shows the preview. Bind has to run before PrintReport,
 * which dereferences the report that Bind creates. Most texts are callbacks that read the
 * pipelines at print time, so the pipelines must stay alive as long as the layout is in use.
 * PrintMinorWarning keeps its module, query, pipeline and report in local variables and shares
 * only the fallback text with the incident report.
 */
#include "dmTvxInmateDetailsEventReport.h"
#include "SignedPrint.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/signin/JuvenilePersons.h"
#include "platform/report/Engine.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

// The destructor resets this pointer, so code that runs after the module is gone can test it for
// null.
TdtmTvxInmateDetailsEventReport *dtmTvxInmateDetailsEventReport = nullptr;

namespace {

const char *const kEventNoComments = "No comments available.";

// The persons of the booking's events (a copy shows its owning event's persons), in the order they
// were entered. A juvenile's name and statement leave the database as the mask text alone for a
// user without the juvenile right: an inmate judged by his own booking, a visitor by the name
// index, an officer never.
QString eventPersonsSql() {
    // MASKED is worked out once in the inner query, so the outer one can blank each column by a
    // simple test. A masked row carries the mask text in LNAME and nulls beside it, so the printed
    // name is the mask alone. BOOKNO and EVENTNO come from the event rather than the person row: a
    // copy, event 7 linked to the key of event 3, returns event 3's persons under number 7, which
    // the pipeline link on EVENTNO needs.
    return QStringLiteral(
               "SELECT Y.BOOKNO, Y.EVENTNO, Y.PERSONTYPE, "
               "CASE WHEN Y.MASKED = 1 THEN NULL ELSE Y.PERKORVID END AS PERKORVID, "
               "CASE WHEN Y.MASKED = 1 THEN 'NO ACCESS TO VIEW JUVENILE RECORDS' ELSE Y.LNAME END AS LNAME, "
               "CASE WHEN Y.MASKED = 1 THEN NULL ELSE Y.FNAME END AS FNAME, "
               "CASE WHEN Y.MASKED = 1 THEN NULL ELSE Y.MNAME END AS MNAME, "
               "CASE WHEN Y.MASKED = 1 THEN NULL ELSE Y.STATEMENT END AS STATEMENT "
               "FROM (SELECT e.BOOKNO, e.EVENTNO, p.PERSONTYPE, p.PERKORVID, p.LNAME, p.FNAME, p.MNAME, "
               "p.STATEMENT, "
               "p.ST_DATE, p.ST_TIME, p.UNIQUEKEY, CASE WHEN %1 THEN 0 ELSE 1 END AS MASKED "
               "FROM TVXEVENT e (READUNCOMMITTED) JOIN TVXEVNPER p (READUNCOMMITTED) ON p.EVNT_UNIQUEKEY = "
               "CASE WHEN "
               "e.LINK_TO_TVXEVNPER IS NULL OR e.LINK_TO_TVXEVNPER = '' THEN e.UNIQUEKEY ELSE "
               "e.LINK_TO_TVXEVNPER END "
               "WHERE e.BOOKNO = :BOOKNO) Y ORDER BY Y.EVENTNO, Y.ST_DATE, Y.ST_TIME, Y.UNIQUEKEY")
        .arg(juvenilepersons::Visible(
            QStringLiteral("p.INVOVLED_BOOKNO"),
            QStringLiteral("CASE WHEN p.PERSONTYPE = 'O' THEN NULL ELSE p.PERKORVID END")));
}

// Expects a trimmed code, since the comparison is exact. A code outside the three known ones
// prints as stored.
QString eventPersonType(const QString &code) {
    if (code == QLatin1String("I")) return QStringLiteral("Inmate");
    if (code == QLatin1String("O")) return QStringLiteral("Officer");
    if (code == QLatin1String("V")) return QStringLiteral("Visitor");
    return code;
}

// The fallback replaces a null only; a value of nothing but spaces is trimmed and prints as empty.
QString eventOrNoComments(const report::Pipeline &p, const char *field) {
    return p.isNull(QLatin1String(field)) ? QLatin1String(kEventNoComments) : p.text(QLatin1String(field)).trimmed();
}

// The box takes its state from a field of the pipeline, not from a callback as the texts do. The
// element is returned so a caller can adjust it further.
report::Element *eventCheckBox(report::Band &band, const QString &name, double x, double y, const char *field,
                          report::Pipeline *pipeline) {
    report::Element *e = band.add(report::ElementKind::CheckBox, name, {x, y, 4, 4});
    e->field = QLatin1String(field);
    e->pipeline = pipeline;
    return e;
}

// A caption with its memo below, stretching with the text; answers the y after it.
double eventAnswer(report::Band &band, report::Pipeline *p, const char *name, const char *caption, const char *field,
              double y, double w) {
    // The caption sits at y, the memo 5 lower and indented by 4, and the next block starts 11
    // lower: y = 7 puts the memo at 12 and returns 18. The returned value is a design position and
    // takes no account of stretching.
    ReportLayout::Caption(band, QStringLiteral("lbl") + QLatin1String(name), 0, y, w, QLatin1String(caption));
    // The callback keeps the field pointer itself, not a copy of the text, so callers must pass a
    // string literal or something else that outlives the report.
    report::Element *e = ReportLayout::Text(
        band, QStringLiteral("txt") + QLatin1String(name), 4, y + 5, w - 4, [p, field] { return eventOrNoComments(*p, field); },
        Qt::AlignLeft | Qt::AlignTop);
    e->wordWrap = true;
    e->stretch = true;
    e->pipeline = p;
    return y + 11;
}

} // namespace

TdtmTvxInmateDetailsEventReport::TdtmTvxInmateDetailsEventReport(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmTvxInmateDetailsEventReport"));
    // Both generic queries start without SQL; PrintEventFromFrame gives them their text on each
    // run because the table name varies.
    qryGeneric = NewModuleQuery(this, "qryGeneric", dbJail);
    qryGeneric2 = NewModuleQuery(this, "qryGeneric2", dbJail);
    qryPersons = NewModuleQuery(this, "qryPersons", dbJail, eventPersonsSql());
    // The rows are a join with computed, possibly masked columns, meant for printing and not for
    // writing back.
    qryPersons->readOnly = true;
    const QList<db::DataSet *> sigs = AddSignatureSlots(
        this, {{"dsInmateSig", sstInmate}, {"dsOfficerSig", sstOfficer}, {"dsWitnessSignature", sstWitness}});
    // The slots are picked by position, so these indexes must follow the order of the list passed
    // to AddSignatureSlots.
    dsInmateSig = sigs[0];
    dsOfficerSig = sigs[1];
    dsWitnessSignature = sigs[2];
}

TdtmTvxInmateDetailsEventReport::~TdtmTvxInmateDetailsEventReport() {
    // Only the instance the global points to clears it; destroying another one leaves the pointer
    // alone.
    if (dtmTvxInmateDetailsEventReport == this) dtmTvxInmateDetailsEventReport = nullptr;
}

// Builds the pipelines from master to detail, since each setMaster call needs its master to exist:
// booking first, then events, then answers and persons. The booking dataset must already stand on
// the wanted row, because both the range and the persons query take their booking from it.
void TdtmTvxInmateDetailsEventReport::Bind(db::DataSet *booking, db::DataSet *events, db::DataSet *eventDetails) {
    ppTarvex = std::make_unique<report::Pipeline>(QStringLiteral("Tarvex"), booking);
    // Limits the report to the booking in view, even when the dataset holds a whole list of them.
    ppTarvex->range = report::Pipeline::Range::CurrentRecord;
    ppEvent = std::make_unique<report::Pipeline>(QStringLiteral("Event"), events);
    ppEvent->setMaster(ppTarvex.get(), QStringLiteral("BOOKNO"), QStringLiteral("BOOKNO"));
    if (eventDetails && eventDetails != events) {
        // A second copy of the events: linked by the booking alone, every event would show the
        // first event's answers.
        ppEvent1 = std::make_unique<report::Pipeline>(QStringLiteral("Event1"), eventDetails);
        ppEvent1->setMaster(ppEvent.get(), QStringLiteral("BOOKNO;EVENTNO"), QStringLiteral("BOOKNO;EVENTNO"));
    } else {
        // With no separate dataset, the answers are columns of the event row itself. This pipeline
        // shares the dataset with ppEvent and stays on the current record, so it reads the event
        // being printed.
        ppEvent1 = std::make_unique<report::Pipeline>(QStringLiteral("Event1"), events);
        ppEvent1->range = report::Pipeline::Range::CurrentRecord;
    }
    // The location prints from the event's own columns: a computed one may be older than them.
    m_places.clear();
    // Keys are trimmed here, and the location callback trims its own side too, so padding in
    // either column cannot spoil the match.
    for (const QVariantList &r :
         dbJail->rows(QStringLiteral("SELECT UNIQUEKEY, DESCRIPT FROM CFGMOVE (READUNCOMMITTED)")))
        m_places.insert(r.value(0).toString().trimmed(), r.value(1).toString().trimmed());
    // The query is closed before its parameters change and reopened after both the booking number
    // and the user's juvenile right are set. The right is asked for again on every Bind, so the
    // masking follows the user's right at that moment.
    qryPersons->close();
    qryPersons->setParam(QStringLiteral("BOOKNO"), CurrentRowText(booking, "BOOKNO"));
    juvenilepersons::Bind(*qryPersons, juvenilepersons::UserSees());
    qryPersons->open();
    ppPersons = std::make_unique<report::Pipeline>(QStringLiteral("Persons"), qryPersons);
    ppPersons->setMaster(ppEvent.get(), QStringLiteral("BOOKNO;EVENTNO"), QStringLiteral("BOOKNO;EVENTNO"));
    // Comes last because the layout stores raw pointers to the pipelines made above. After a
    // second Bind, the earlier layout would still point to the replaced ones, so it has to be
    // rebuilt here.
    buildLayout();
}

// The order is booking, events, answers. QList::value gives null past the end, so a list of two
// takes the branch in which the answers are read from the event rows.
void TdtmTvxInmateDetailsEventReport::Bind(const QList<db::DataSet *> &data) {
    Bind(data.value(0), data.value(1), data.value(2));
}

// An empty currentBookNo stands for a booking that is no longer current, and the third argument to
// PrintForSignatures is then false. The preview opens only when that call answers false.
void TdtmTvxInmateDetailsEventReport::PrintReport(const QString &currentBookNo) {
    // The rows may be scratch datasets that idle updates reuse once the preview takes events: the
    // whole report is laid out before it opens.
    if (!PrintForSignatures(QStringLiteral("5"), currentBookNo, !currentBookNo.isEmpty(), *rptEvent))
        Preview(*rptEvent, false, true);
}

// Creates a new report and fills it band by band: title, page header, a group per event, a detail
// with two subreports, and the summary with the signature lines. Positions are fixed numbers, so
// moving one row means checking the rows below it and the band height.
void TdtmTvxInmateDetailsEventReport::buildLayout() {
    using ReportLayout::Caption;
    using ReportLayout::Text;
    rptEvent = std::make_unique<report::Report>();
    report::Report &rpt = *rptEvent;
    rpt.name = QStringLiteral("rptEvent");
    rpt.title = QStringLiteral("Incident Report");
    rpt.pipeline = ppEvent.get();
    const double w = rpt.page.printableWidth();
    report::Pipeline *booking = ppTarvex.get();
    report::Pipeline *event = ppEvent.get();
    // Makes a callback for one event field. The pointer is captured by value because the local
    // variable is gone by the time the callback runs, while the pipeline it points to is still
    // held by the module.
    auto eventText = [event](const char *field) { return [event, field] { return eventOrNoComments(*event, field); }; };

    // Title: agency, title, logos, the inmate's name with his title.
    report::Band &t = rpt.titleBand;
    // AddHeading returns the y below the heading, so the name and the band height follow from it.
    const double y = AddHeading(rpt, t, rpt.title, nullptr);
    report::Element *name = Text(
        t, QStringLiteral("txtInmateName"), 30, y, w - 60, [booking] { return ReportTexts::InmateName(*booking); },
        Qt::AlignCenter);
    name->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    name->pipeline = booking;
    t.height = y + 7;

    // Page header: the booking.
    report::Band &h = rpt.pageHeader;
    h.height = 7;
    auto bookingText = [booking](const char *field) { return [booking, field] { return ReportTexts::Trimmed(*booking, field); }; };
    Caption(h, QStringLiteral("lblBookNo"), 0, 1, 20, QStringLiteral("Booking No:"));
    Text(h, QStringLiteral("txtBookNo"), 20, 1, 40, bookingText("BOOKNO"));
    Caption(h, QStringLiteral("lblMniNo"), 64, 1, 14, QStringLiteral("MNI No:"));
    Text(h, QStringLiteral("txtMniNo"), 78, 1, 40, bookingText("KORVID"));
    Caption(h, QStringLiteral("lblCellNo"), 122, 1, 15, QStringLiteral("Cell No:"));
    Text(h, QStringLiteral("txtCellNo"), 137, 1, w - 137, bookingText("CELLNO"));
    h.add(report::ElementKind::Line, QStringLiteral("linHeader"), {0, 6, w, 0.4})->penWidth = 0.3;
    // The report itself runs over the events, so elements showing booking data must name the
    // booking pipeline. The loop reaches only elements already in the band; one added after it
    // would need its pipeline set separately.
    for (const auto &e : h.elements)
        e->pipeline = booking;

    // One group per event.
    report::Group *g = rpt.addGroup(QStringLiteral("Event"), event, QStringLiteral("EVENTNO"));
    report::Band &gh = g->header;
    Caption(gh, QStringLiteral("lblEventNo"), 0, 2, 32, QStringLiteral("Incident Number:"));
    Text(gh, QStringLiteral("txtEventNo"), 32, 2, 40, [event] { return ReportTexts::Trimmed(*event, "EVENTNO"); });
    Caption(gh, QStringLiteral("lblUseOfForce"), 110, 2, 22, QStringLiteral("Use of Force"));
    eventCheckBox(gh, QStringLiteral("chkUseOfForce"), 132, 2.25, "USEOFFORCE", event);
    Caption(gh, QStringLiteral("lblOccurrence"), 0, 7, 34, QStringLiteral("Occurrence Dates"));
    Caption(gh, QStringLiteral("lblFrom"), 34, 7, 10, QStringLiteral("From:"));
    Text(gh, QStringLiteral("txtOccurFrom"), 44, 7, 24,
         [event] { return ReportTexts::ShortDate(event->value(QStringLiteral("OCCURFROMD"))); });
    Caption(gh, QStringLiteral("lblTo"), 70, 7, 8, QStringLiteral("To:"));
    Text(gh, QStringLiteral("txtOccurTo"), 78, 7, 24,
         [event] { return ReportTexts::ShortDate(event->value(QStringLiteral("OCCURTOD"))); });
    Caption(gh, QStringLiteral("lblReportDate"), 110, 7, 24, QStringLiteral("Report Date:"));
    Text(gh, QStringLiteral("txtReportDate"), 134, 7, w - 134,
         [event] { return ReportTexts::ShortDate(event->value(QStringLiteral("REPORTDATE"))); });
    Caption(gh, QStringLiteral("lblRepOfficer"), 0, 12, 40, QStringLiteral("Reporting Officer"));
    Caption(gh, QStringLiteral("lblRepOffName"), 40, 12, 12, QStringLiteral("Name:"));
    Text(gh, QStringLiteral("txtRepOffName"), 52, 12, 70, eventText("REPOFFNAME"));
    Caption(gh, QStringLiteral("lblRepOffNo"), 124, 12, 16, QStringLiteral("Number:"));
    Text(gh, QStringLiteral("txtRepOffNo"), 140, 12, w - 140, eventText("REPOFFNO"));
    Caption(gh, QStringLiteral("lblSupOfficer"), 0, 17, 40, QStringLiteral("Supervising Officer"));
    Caption(gh, QStringLiteral("lblSupOffName"), 40, 17, 12, QStringLiteral("Name:"));
    Text(gh, QStringLiteral("txtSupOffName"), 52, 17, 70, eventText("SUPOFFNAME"));
    Caption(gh, QStringLiteral("lblSupOffNo"), 124, 17, 16, QStringLiteral("Number:"));
    Text(gh, QStringLiteral("txtSupOffNo"), 140, 17, w - 140, eventText("SUPOFFNO"));
    Caption(gh, QStringLiteral("lblLocation"), 0, 22, 22, QStringLiteral("Location:"));
    // The callback captures this to reach m_places, so the module must outlive the layout. A
    // stored key wins over the LOCATION column: key K1 listed as Yard prints Yard whatever
    // LOCATION holds. An empty key prints LOCATION, and a key absent from the list prints nothing.
    Text(gh, QStringLiteral("txtLocation"), 22, 22, w - 22, [this, event] {
        const QString place = ReportTexts::Trimmed(*event, "FK_CFGMOVE");
        return place.isEmpty() ? ReportTexts::Trimmed(*event, "LOCATION") : m_places.value(place);
    });
    Caption(gh, QStringLiteral("lblComments"), 0, 27, 22, QStringLiteral("Comments:"));
    report::Element *comments = Text(gh, QStringLiteral("txtComments"), 22, 27, w - 22, eventText("COMMENTS"),
                                     Qt::AlignLeft | Qt::AlignTop);
    comments->wordWrap = true;
    comments->stretch = true;
    gh.height = 33;
    g->footer.add(report::ElementKind::Line, QStringLiteral("linEventEnd"), {0, 1, w, 0.4})->penWidth = 0.3;
    g->footer.height = 3;

    // Detail: the use-of-force answers of an event whose box is checked, then the persons involved.
    report::Band &d = rpt.detail;
    report::Report *force = rpt.addSubReport(d, QStringLiteral("srUseOfForce"), {0, 0, w, 10});
    force->pipeline = ppEvent1.get();
    report::Report *persons = rpt.addSubReport(d, QStringLiteral("srPersons"), {0, 0, w, 10});
    persons->pipeline = ppPersons.get();
    d.height = 0;
    // The choice is made at print time because one layout serves all the events: the answers
    // subreport is hidden for an event whose USEOFFORCE is not true, while the persons subreport
    // is left as it is.
    d.beforePrint = [event](report::Band &band) {
        band.find(QStringLiteral("srUseOfForce"))->visible = ReportTexts::IsTrue(*event, "USEOFFORCE");
    };
    report::Pipeline *who = ppPersons.get();
    report::Element *personsTitle = Caption(persons->titleBand, QStringLiteral("lblPersonsInvolved"), 0, 1, w,
                                            QStringLiteral("Persons Involved"));
    personsTitle->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    persons->titleBand.height = 7;
    report::Band &pd = persons->detail;
    Text(pd, QStringLiteral("txtPersonType"), 4, 0, 20,
         [who] { return eventPersonType(ReportTexts::Trimmed(*who, "PERSONTYPE")); });
    // Joins the parts without stray punctuation: ROE, ANN and an empty middle name give "ROE,
    // ANN", the trim dropping the space left by the missing part. With no first or middle name, as
    // in a masked row, no comma is added.
    Text(pd, QStringLiteral("txtPersonName"), 26, 0, 100, [who] {
        QString name = ReportTexts::Trimmed(*who, "LNAME");
        const QString rest =
            (ReportTexts::Trimmed(*who, "FNAME") + QLatin1Char(' ') + ReportTexts::Trimmed(*who, "MNAME"))
                .trimmed();
        if (!rest.isEmpty()) name += QStringLiteral(", ") + rest;
        return name;
    });
    Caption(pd, QStringLiteral("lblPersonNo"), 128, 0, 16, QStringLiteral("MNI No:"));
    Text(pd, QStringLiteral("txtPersonNo"), 144, 0, w - 144,
         [who] { return ReportTexts::Trimmed(*who, "PERKORVID"); });
    Caption(pd, QStringLiteral("lblStatement"), 8, 5, 20, QStringLiteral("Statement:"));
    // Null and blank statements print the same sentence. A masked juvenile's statement arrives as
    // null from the query, so it reads the same as one never given.
    report::Element *statement = Text(
        pd, QStringLiteral("txtStatement"), 28, 5, w - 28,
        [who] {
            const QString text = who->isNull(QStringLiteral("STATEMENT"))
                                     ? QString()
                                     : who->text(QStringLiteral("STATEMENT")).trimmed();
            return text.isEmpty() ? QStringLiteral("No statement given.") : text;
        },
        Qt::AlignLeft | Qt::AlignTop);
    statement->wordWrap = true;
    statement->stretch = true;
    // Must stay after the last element added to this band, so that each of them is tied to the
    // persons pipeline.
    for (const auto &e : pd.elements)
        e->pipeline = who;
    pd.height = 11;
    report::Pipeline *e1 = ppEvent1.get();
    report::Band &fd = force->detail;
    report::Element *title = Caption(fd, QStringLiteral("lblUseOfForceDetails"), 0, 1, w, QStringLiteral("Use Of Force Details"));
    title->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    // fy is the running top of the next block. The first three answers take it from 7 to 40, the
    // treatment text to 51, the row of boxes to 57 and the last four answers to 101, which makes
    // the band 103 high. A new block only has to advance fy for the rest to follow.
    double fy = 7;
    fy = eventAnswer(fd, e1, "StaffInjuries", "Injuries Suffered by Staff", "STAFFINJURIES", fy, w);
    fy = eventAnswer(fd, e1, "InmateInjuries", "Injuries Sustained by Inmate", "INMATEINJURIES", fy, w);
    fy = eventAnswer(fd, e1, "PriorInjuries", "Injuries Noted on Inmate Prior to Use of Force", "PRIORINMATEINJURIES", fy, w);
    Caption(fd, QStringLiteral("lblTreatmentOffered"), 0, fy, w, QStringLiteral("Medical Treatment Offered to Inmate"));
    Caption(fd, QStringLiteral("lblTreatmentOfferedText"), 4, fy + 5, 34, QStringLiteral("Treatment Offered:"));
    // Unlike the answers made by eventAnswer, a null here prints as empty beside its caption,
    // without the fallback sentence.
    report::Element *offered = Text(
        fd, QStringLiteral("txtTreatmentOffered"), 38, fy + 5, w - 38,
        [e1] { return e1->isNull(QStringLiteral("MEDICALTREATMENTOFFERED")) ? QString() : e1->text(QStringLiteral("MEDICALTREATMENTOFFERED")).trimmed(); },
        Qt::AlignLeft | Qt::AlignTop);
    offered->wordWrap = true;
    offered->stretch = true;
    offered->pipeline = e1;
    fy += 11;
    Caption(fd, QStringLiteral("lblPlaceOfTreatment"), 4, fy, 34, QStringLiteral("Place of Treatment:"));
    const struct {
        const char *name, *caption, *field;
    } places[] = {{"JailHospital", "Jail Hospital", "JAILHOSPITAL"},
                  {"HospitalER", "Hospital ER", "HOSPITAL_ER"},
                  {"MedicalClinic", "Medical Clinic", "MEDICALCLINIC"},
                  {"EMS", "EMS", "EMS"}};
    // The boxes start at 40, 76, 112 and 148. Each caption begins 5 after its box and is 28 wide,
    // so the first ends at 73, just short of the next box; a wider caption needs a larger step.
    double px = 40;
    for (const auto &p : places) {
        eventCheckBox(fd, QStringLiteral("chk") + QLatin1String(p.name), px, fy + 0.25, p.field, e1);
        Caption(fd, QStringLiteral("lbl") + QLatin1String(p.name), px + 5, fy, 28, QLatin1String(p.caption));
        px += 36;
    }
    fy += 6;
    fy = eventAnswer(fd, e1, "TreatmentType", "Type of Medical Treatment Offered to Inmate", "MEDICALTREATMENTTYPE", fy, w);
    fy = eventAnswer(fd, e1, "TreatmentPersonal", "List of Medical Personnel Administering Treatment", "TREATMENTPERSONAL", fy, w);
    fy = eventAnswer(fd, e1, "Justification", "Justification for Use of Force", "USEOFFORCEJUSTIF", fy, w);
    fy = eventAnswer(fd, e1, "Interview", "Interview with Inmate Involved", "INMATEINTERVIEW", fy, w);
    fd.height = fy + 2;

    // Summary: the signature lines (the witness's when the site shows it).
    report::Band &s = rpt.summary;
    ReportLayout::SignatureLines(s, 22, dsWitnessSignature, dsInmateSig, dsOfficerSig);
    s.height = 30;
    AddStandardFooter(rpt);
}

// Prints the incidents of the booking in view. A booking not found for this facility ends the run
// silently, while a booking without events gives a message; neither case reaches the log or the
// printer.
void TdtmTvxInmateDetailsEventReport::PrintEventFromFrame() {
    TdtmTarvex *t = dtmTarvex;
    // Closes both queries and restores the cursor on every way out, early returns included. It is
    // declared outside the try block, so it runs after the catch handler, not before it. ppTarvex
    // still refers to qryGeneric afterwards, so a later print needs a new Bind on an open query.
    struct Finally {
        TdtmTvxInmateDetailsEventReport *m;
        ~Finally() {
            m->qryGeneric->close();
            m->qryGeneric2->close();
            ui::setScreenCursor(Qt::ArrowCursor);
        }
    } finally{this};
    try {
        ui::setScreenCursor(Qt::WaitCursor);
        // The data source in use, not a column of the row, decides whether the booking is read
        // from the history table or the current one.
        const bool released = t->xsJailDataSourceInUse == t->dtsJailHistory;
        const QString table = released ? QStringLiteral("TVXHISTO") : QStringLiteral("TARVEX");
        const QString bookNo = CurrentRowText(t->xsJailTableInUse, "BOOKNO");
        qryGeneric->close();
        qryGeneric->setSql(QStringLiteral("SELECT * FROM %1 (READUNCOMMITTED) WHERE  FACICODE = :FACICODE AND BOOKNO "
                                          "= :BOOKNO")
                               .arg(table));
        qryGeneric->setParam(QStringLiteral("FACICODE"), t->xsFacilityID.trimmed());
        qryGeneric->setParam(QStringLiteral("BOOKNO"), bookNo);
        qryGeneric->open();
        if (qryGeneric->isEmpty()) return;
        qryGeneric2->close();
        // Serves only to learn whether the booking has any events; its rows are not printed.
        qryGeneric2->setSql(
            QStringLiteral("SELECT e.EVENTNO, e.BOOKNO FROM TVXEVENT e LEFT OUTER JOIN CFGMOVE CM ON e.FK_CFGMOVE = "
                           "CM.UNIQUEKEY WHERE e.BOOKNO IN (SELECT j.BOOKNO FROM %1 j WHERE j.BOOKNO = :BOOKNO) ORDER "
                           "BY e.EVENTNO")
                .arg(table));
        qryGeneric2->setParam(QStringLiteral("BOOKNO"), bookNo);
        qryGeneric2->open();
        if (qryGeneric2->isEmpty()) {
            // The guard above would restore the cursor only after the message is dismissed, so it
            // is set here first.
            ui::setScreenCursor(Qt::ArrowCursor);
            ui::MessageBox::information(QStringLiteral("No events were found for this inmate."));
            return;
        }
        // The events print from the booking module's list, which holds the booking in view.
        Bind(qryGeneric, t->qryEvent);
        // Logged before printing, so the entry does not depend on what the user then does in the
        // preview.
        t->WriteTarvexTransLog(bookNo, CurrentRowText(qryGeneric, "KORVID"), QString(),
                               QStringLiteral("Inmate Reports, Incidents"), QStringLiteral("TVXINCIDE"), etPrint);
        // A released booking passes an empty number, which PrintReport hands on as not current.
        PrintReport(released ? QString() : bookNo);
    } catch (const std::exception &e) {
        // The guard has not run yet at this point, so the arrow is restored before the warning
        // appears.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: TfraEvents.actPrintEventExecute"));
    }
}

// --- minor infraction warning ---------------------------------------------------------------------

void PrintMinorWarning(bool blankForm) {
    TdtmTarvex *t = dtmTarvex;
    // The module owns the query and the signature slots, and the callbacks below hold references
    // to it and to the pipeline. All are locals, so the layout has to be finished before the
    // function returns. Exceptions are not caught here and pass to the caller.
    TKvxReportModule module;
    // A fresh module does not know the session, so the user and facility are copied from the
    // booking module.
    module.xsTvxUserName = t->xsTvxUserName;
    module.xsFacilityID = t->xsFacilityID;
    TKvxMSQuery *q = NewModuleQuery(&module, "qryTicket", module.dbJail);
    if (!blankForm) {
        // The warning as stored: edits not saved do not print.
        q->setSql(QStringLiteral("SELECT * FROM TVXTICKET (READUNCOMMITTED) WHERE UNIQUEKEY = :UNIQUEKEY"));
        q->setParam(QStringLiteral("UNIQUEKEY"), CurrentRowText(t->qryTvxTickets, "UNIQUEKEY"));
        q->open();
        // A warning with no stored row, such as one not saved yet, prints nothing and shows no
        // message.
        if (q->isEmpty()) return;
    }
    report::Pipeline pp(QStringLiteral("Ticket"), q);
    pp.range = report::Pipeline::Range::CurrentRecord;
    report::Report rpt;
    rpt.name = blankForm ? QStringLiteral("rptBlankMinorWarning") : QStringLiteral("rptMinorWarning");
    rpt.title = QStringLiteral("MINOR INFRACTION WARNING");
    const double w = rpt.page.printableWidth();
    // The blank form has no pipeline and so no record to drive a detail band; it goes into the
    // title band instead. Both forms share the layout code below through d.
    report::Band &d = blankForm ? rpt.titleBand : rpt.detail;
    if (!blankForm) rpt.pipeline = &pp;
    using ReportLayout::Caption;
    using ReportLayout::Text;
    // blankForm is tested before the pipeline is touched, because the blank form's query has no
    // SQL and is never opened. Any new callback needs the same test.
    auto value = [&pp, blankForm](const char *field) {
        return [&pp, blankForm, field] { return blankForm ? QString() : ReportTexts::Trimmed(pp, field); };
    };
    report::Element *agency = Text(d, QStringLiteral("txtAgency"), 0, 0, w, [&module] { return module.AgencyName(); }, Qt::AlignCenter);
    agency->font = QFont(QStringLiteral("Arial"), 12, QFont::Bold);
    report::Element *title = Caption(d, QStringLiteral("lblTitle"), 0, 7, w, rpt.title);
    title->alignment = Qt::AlignCenter;
    double y = 16;
    if (blankForm) {
        Caption(d, QStringLiteral("lblPrintAll"), 0, y, w, QStringLiteral("PRINT ALL INFORMATION"));
        y += 7;
    }
    // Writes one caption with its ruled line and moves y on by 9 through the captured reference,
    // so the order of the calls is the order on the page. The filled form starts at 16, 25, 34;
    // the blank one starts at 23, after its extra instruction.
    auto line = [&](const char *name, const char *caption, std::function<QString()> text) {
        Caption(d, QStringLiteral("lbl") + QLatin1String(name), 0, y, 70, QLatin1String(caption));
        Text(d, QStringLiteral("txt") + QLatin1String(name), 72, y, w - 72, std::move(text));
        d.add(report::ElementKind::Line, QStringLiteral("lin") + QLatin1String(name), {72, y + 5, w - 72, 0.3})->penWidth = 0.2;
        y += 9;
    };
    line("Institution", "INSTITUTION:", value("FACILITY"));
    if (blankForm) {
        // The site's first three facility codes as tick boxes.
        QStringList codes;
        // Codes are cut to two characters, and rows after the third are read but dropped. The sort
        // by FACILITYID decides which three appear.
        for (const QVariantList &r : module.dbJail->rows(QStringLiteral("SELECT FACILITYID FROM CFGFACI ORDER BY FACILITYID")))
            if (codes.size() < 3) codes << r.value(0).toString().trimmed().left(2);
        // Boxes stand at 72, 100 and 128; a caption runs from 5 to 25 past its box, leaving 3
        // before the next one.
        double x = 72;
        for (const QString &c : codes) {
            report::Element *box = d.add(report::ElementKind::CheckBox, QStringLiteral("chkFacility") + c, {x, y, 4, 4});
            // Left empty to be ticked by hand.
            box->checked = false;
            Caption(d, QStringLiteral("lblFacility") + c, x + 5, y, 20, c);
            x += 28;
        }
        y += 8;
    }
    line("InmateName",
         blankForm ? "INMATE'S NAME(LAST,FIRST,M.I.)" : "INMATE'S NAME   (LAST,   FIRST  MIDDLE)",
         [&pp, blankForm] {
             if (blankForm) return QString();
             QString name = ReportTexts::Trimmed(pp, "LNAME");
             const QString rest = (ReportTexts::Trimmed(pp, "FNAME") + QLatin1Char(' ') + ReportTexts::Trimmed(pp, "MNAME")).trimmed();
             if (!rest.isEmpty()) name += QStringLiteral(", ") + rest;
             return name;
         });
    line("Housing", "HOUSING ASSIGNMENT:", value("CELLNO"));
    line("ViolationNo", "VIOLATION NUMBER:", value("TICKETNO"));
    line("Date", "DATE:", [&pp, blankForm] { return blankForm ? QString() : ReportTexts::ShortDate(pp.value(QStringLiteral("DATE"))); });
    line("Time", "TIME:", [&pp, blankForm] { return blankForm ? QString() : ReportTexts::ShortTime(pp.value(QStringLiteral("TIME"))); });
    line("Location", "LOCATION OF VIOLATION:", value("LOCATION"));
    Caption(d, QStringLiteral("lblRemarks"), 0, y, 70, QStringLiteral("REMARKS:"));
    // Here both null and blank remarks give the fallback sentence, while the blank form leaves the
    // space free for writing. The text wraps but is not set to stretch; the 40 added to y is the
    // room kept for caption and remarks.
    report::Element *remarks = Text(
        d, QStringLiteral("txtRemarks"), 0, y + 5, w,
        [&pp, blankForm] {
            if (blankForm) return QString();
            return pp.isNull(QStringLiteral("COMMENTS")) || pp.text(QStringLiteral("COMMENTS")).trimmed().isEmpty()
                       ? QString::fromLatin1(kEventNoComments)
                       : pp.text(QStringLiteral("COMMENTS")).trimmed();
        },
        Qt::AlignLeft | Qt::AlignTop);
    remarks->wordWrap = true;
    y += 40;
    report::Element *rule = Text(
        d, QStringLiteral("txtRule"), 0, y, w,
        [] {
            return QStringLiteral(
                "I understand that three or more minor infraction warnings will result in a Disciplinary Report for "
                "violation of Rule 6-3 (Repeatedly and knowingly violating institution rules and regulations). Failure "
                "to sign this warning will result in a Disciplinary Report.");
        },
        Qt::AlignLeft | Qt::AlignTop);
    rule->wordWrap = true;
    rule->rect.setHeight(14);
    // The rule text takes 14 of these 30, leaving 16 above the signature line for the signature
    // itself.
    y += 30;
    if (!blankForm) {
        // The warning being signed shows its inmate's and officer's signatures over their lines.
        const QList<db::DataSet *> sigs =
            AddSignatureSlots(&module, {{"dsInmateSig", sstInmate}, {"dsOfficerSig", sstOfficer}});
        // Each image starts 12.5 above the line and is 12.2 high, so it ends 0.3 short of the
        // line. That fits in the 16 left free under the rule text.
        AddSignatureImage(d, QStringLiteral("imgInmateSignature"), {0, y - 12.5, 85, 12.2}, sigs[0]);
        AddSignatureImage(d, QStringLiteral("imgOfficerSignature"), {w - 95, y - 12.5, 95, 12.2}, sigs[1]);
    }
    d.add(report::ElementKind::Line, QStringLiteral("linInmateSignature"), {0, y, 85, 0.3})->penWidth = 0.2;
    Caption(d, QStringLiteral("lblInmateSignature"), 0, y + 1, 85, QStringLiteral("INMATE'S SIGNATURE"));
    d.add(report::ElementKind::Line, QStringLiteral("linOfficerSignature"), {w - 95, y, 95, 0.3})->penWidth = 0.2;
    Caption(d, QStringLiteral("lblOfficerSignature"), w - 95, y + 1, 95,
            QStringLiteral("ISSUING OFFICER'S SIGNATURE AND I.D. #"));
    // The signature line falls at 149 on the filled form and 164 on the blank one, giving heights
    // of 157 and 172; the 8 covers the captions under the lines.
    d.height = y + 8;
    const QString bookNo = CurrentRowText(q, "BOOKNO");
    // A warning opened from the history list is passed on as not current, the same distinction
    // PrintEventFromFrame makes.
    const bool current = t->xsJailDataSourceInUse != t->dtsJailHistory;
    // The blank form skips the signing step altogether, since blankForm is tested first. A filled
    // warning reaches the preview only when PrintForSignatures answers false.
    if (blankForm || !PrintForSignatures(QStringLiteral("14"), bookNo, current, rpt)) {
        ui::WaitCursor wait;
        module.Preview(rpt);
    }
}
