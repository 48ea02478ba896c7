/*
 * Prints a custody classification form for one assessment row and shows it, or hands it to the
 * signing route. PrintCustodyAssessment makes the module for one print and passes in the caller's
 * dataset. PrintAssessment then reads the booking row, fixes the captions that depend on the kind
 * of classification, looks up the housing name and only then builds the layout. That order
 * matters, because captions are copied into the layout as text, while column values are read
 * through the pipelines when the report prints. The finished report goes to PrintForSignatures
 * first and to the preview if that declines it.
 */
#include "dtmCustodyAssessReport.h"
#include "CustodyScoring.h"
#include "booking/dtmTarvex.h"
#include "capture/dtmSignatures.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "reports/SignedPrint.h"
#include <QCoreApplication>
#include <QRegularExpression>

// Set only for the length of one print: PrintCustodyAssessment creates the module, uses it and
// sets this back to null.
TdtmCustodyAssessReport *dtmCustodyAssessReport = nullptr;

namespace {

// Both halves of the booking query use this one list, because UNION ALL needs the same columns in
// the same order on each side. LNAME, FNAME and MNAME fill the name line, and BOOKDATE becomes the
// admission date of an initial classification.
const char *const kCustodyBookingColumns = "BOOKNO, KORVID, LNAME, FNAME, MNAME, BOOKDATE, BOOKTIMESTAMP";

using ReportTexts::Trimmed;

// One row per bed of the facility's cells (a cell without beds gives one row), in the tree's order.
const char *const kHousingSql =
    "SELECT d.FACILITYID, d.DORMCODE, c.TOWER, c.POD, c.FLOOR, c.CELLNO, b.BEDDESC, c.CELLKEY, b.BEDNO FROM "
    "CFGCELL c INNER JOIN CFGDORMS d ON d.DORMCODE = c.DORMCODE AND d.FACILITYID = c.FACILITYID LEFT OUTER "
    "JOIN CFGBED b ON b.CELLKEY = c.CELLKEY WHERE d.FACILITYID = :FACILITYID ORDER BY d.FACILITYID, "
    "d.DORMCODE, c.POD, c.FLOOR, c.CELLNO, b.BEDNO";

} // namespace

// Turns a stored housing record into a readable name by working backwards: it rebuilds the record
// of each bed row for each housing kind and returns the name of the first one equal to the input.
// The comparison is exact, so the caller trims the record first. A record that matches nothing
// comes back unchanged, so the form still shows the stored value.
QString HousingUnitName(db::Connection &jail, const QString &record) {
    // The facility is the part before the first asterisk: "F1*D2" gives "F1". With no asterisk
    // section() returns the whole text, which is why the next test also looks for one; "D2" and
    // "*D2" are both returned as they are, without a query.
    const QString facility = record.section(QLatin1Char('*'), 0, 0);
    if (facility.isEmpty() || !record.contains(QLatin1Char('*'))) return record;
    const auto rows = jail.rows(QLatin1String(kHousingSql), {{QStringLiteral("FACILITYID"), facility}});
    for (const QVariantList &r : rows) {
        // The indexes follow the column order of kHousingSql, starting at 1 because 0 is the
        // facility: dorm, tower, pod, floor, cell number, bed description. Reordering the SELECT
        // list means changing these too. A cell without beds has a null bed description, which
        // becomes an empty string here.
        const custody::HousingRow row{r.value(1).toString().trimmed(), r.value(2).toString().trimmed(),
                                      r.value(3).toString().trimmed(), r.value(4).toString().trimmed(),
                                      r.value(5).toString().trimmed(), r.value(6).toString().trimmed()};
        // Several rows can build the same record for a kind wider than a bed, such as one dorm
        // with many cells. The first match is enough, and the ORDER BY of the query decides which
        // row that is.
        for (const QString &kind : custody::HousingKinds())
            if (custody::HousingRecord(facility, row, kind) == record) return custody::HousingName(row, kind);
    }
    return record;
}

TdtmCustodyAssessReport::TdtmCustodyAssessReport(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmCustodyAssessReport"));
    const QString cols = QLatin1String(kCustodyBookingColumns);
    // The booking may be in the current table or in the history table, so both are searched by the
    // same number. A single arg() call replaces both %1 marks with the column list. The history
    // half reads without waiting for locks, so it can see rows that are not yet committed.
    qryTarvex = NewModuleQuery(this, "qryTarvex", dbJail,
                               QStringLiteral("SELECT %1 FROM TARVEX WHERE BOOKNO = :BOOKNO\nUNION ALL\n"
                                              "SELECT %1 FROM TVXHISTO (READUNCOMMITTED) WHERE BOOKNO = :BOOKNO")
                                   .arg(cols));
    qryTarvex->readOnly = true;
    // Cells join their dorm within the facility: a dorm code used by two facilities lists each
    // facility's own cells only.
    qryHousingUnit = NewModuleQuery(this, "qryHousingUnit", dbJail, QLatin1String(kHousingSql));
    qryHousingUnit->readOnly = true;
    // The three signature datasets start without any SQL. They are opened in PrintAssessment only
    // if the registration below succeeded, so on a site without the signature module they stay
    // closed.
    dsInmateSig = NewModuleQuery(this, "dsInmateSig", dbJail, {});
    dsSupervisorSig = NewModuleQuery(this, "dsSupervisorSig", dbJail, {});
    dsCaseWorkerSignature = NewModuleQuery(this, "dsCaseWorkerSignature", dbJail, {});
    ppTarvex = std::make_unique<report::Pipeline>(QStringLiteral("ppTarvex"), qryTarvex);
    // This pipeline has no dataset yet, because the assessment belongs to the caller;
    // PrintAssessment attaches it before anything is read. The range is limited to the current
    // record so that one form prints for the row the caller stands on, not one for each assessment
    // in the dataset.
    ppCustodyAssess = std::make_unique<report::Pipeline>(QStringLiteral("ppCustodyAssess"), nullptr);
    ppCustodyAssess->range = report::Pipeline::Range::CurrentRecord;
    ppInmateSig = std::make_unique<report::Pipeline>(QStringLiteral("ppInmateSig"), dsInmateSig);
    ppSupervisorSig = std::make_unique<report::Pipeline>(QStringLiteral("ppSupervisorSig"), dsSupervisorSig);
    ppCaseWorkerSignature =
        std::make_unique<report::Pipeline>(QStringLiteral("ppCaseWorkerSignature"), dsCaseWorkerSignature);
    // Each dataset is paired with the kind of signer whose signature it is to carry. The result is
    // kept because both opening the datasets and taking them back in the destructor depend on it.
    if (dtmSignatures)
        m_signaturesRegistered = dtmSignatures->AddSignatureDataSets(
            {{dsInmateSig, stInmate}, {dsSupervisorSig, stSupervisor}, {dsCaseWorkerSignature, stCaseWorker}});
}

TdtmCustodyAssessReport::~TdtmCustodyAssessReport() {
    // The signature module must not keep datasets that go with this module.
    if (m_signaturesRegistered && dtmSignatures)
        dtmSignatures->RemoveSignatureDataSets({dsInmateSig, dsSupervisorSig, dsCaseWorkerSignature});
}

// Fills the captions that differ between a reclassification and an initial one. The same score
// columns serve both forms, so these texts decide what a score means: question 7 prints as the
// most severe disciplinary report on one and as age on the other. It must run before BuildLayout,
// which copies the texts.
void TdtmCustodyAssessReport::SetKindTexts(const QString &type, const QString &assessedAt, const QString &current,
                                           const QString &lastClassified, const QString &bookDate) {
    // Only trailing white space is ignored and case counts: "IM  " is a modified initial
    // classification, but " I" and "im" are not recognised. Whatever is not recognised, an empty
    // kind included, is printed as a reclassification.
    const QString t = type;
    // A kind stored with trailing blanks is still that kind.
    const QString trimmedEnd = QString(t).remove(QRegularExpression(QStringLiteral("\\s+$")));
    if (trimmedEnd != QLatin1String("I") && trimmedEnd != QLatin1String("IM")) {
        // The member letters run one behind the printed ones: xsLetterF holds item G and xsLetterI
        // holds item J. Item F has the same wording on both forms and is written directly in
        // BuildLayout.
        xsLetterF = QStringLiteral("G.  Number of Disciplinary Reports (in the Past 12 months)");
        xsLetterG = QStringLiteral(
            "H.  Most Severe Disciplinary Report (in the past 12 months - if no disciplinary reports, enter 0)");
        xsLetterH = QStringLiteral("I.  Age");
        xsLetterI = QStringLiteral("J.  Program Participation/Work Performance");
        xsTitleFirst = QStringLiteral("Date: ") + assessedAt;
        xsTitleMiddle = QStringLiteral("Current Classification: ") + current;
        xsTitleLast = QStringLiteral("Date of Last Classification: ") + lastClassified;
        xsRptDesc = QStringLiteral("RECLASSIFICATION");
        return;
    }
    xsLetterF = QStringLiteral("G.  Drug/Alcohol History (in the past 5 years)");
    xsLetterG = QStringLiteral("H.  Age");
    xsLetterH = QStringLiteral("I.  Education");
    xsLetterI = QStringLiteral("J.  Employment");
    xsTitleFirst = QStringLiteral("Date:  ") + assessedAt;
    // Only "I" and "IM" get this far, so anything other than "I" is the modified form.
    xsRptDesc = t.trimmed() == QLatin1String("I") ? QStringLiteral("INITIAL CUSTODY CLASSIFICATION")
                                                  : QStringLiteral("MODIFIED INITIAL CUSTODY CLASSIFICATION");
    // An initial classification has no earlier one to quote, so the current level and the last
    // date passed in are ignored. The admission date takes the middle title line, and the last
    // line is set to a blank so that no text from a reclassification remains there.
    xsTitleMiddle = QStringLiteral("Admission Date:   ") + bookDate;
    xsTitleLast = QStringLiteral(" ");
}

// Prints the row the given dataset stands on. The dataset stays the caller's and must keep its
// place until printing ends, since the layout reads from it as it prints. Exceptions are not
// caught here; they reach PrintCustodyAssessment, which shows them.
void TdtmCustodyAssessReport::PrintAssessment(db::DataSet *custody, const QString &userName, bool currentBooking) {
    ppCustodyAssess->dataSet = custody;
    xsTvxUserName = userName;
    const QString bookNo = custody->fieldByName(QStringLiteral("BOOKNO"))->asString();
    // The booking has to be open before SetKindTexts is called, because the admission date is
    // taken from its row.
    ReopenWithParam(qryTarvex, QStringLiteral("BOOKNO"), bookNo);
    auto text = [custody](const char *f) { return ReportTexts::ShortDateTime(custody->value(QLatin1String(f))); };
    SetKindTexts(custody->fieldByName(QStringLiteral("CLASSIFICATIONTYPE"))->asString(),
                 text("CUSTASSESSDATETIME"), custody->fieldByName(QStringLiteral("CURRENTCLASSIFICATION"))->asString(),
                 text("LASTCLASSIFICATIONDATETIME"), ReportTexts::ShortDate(qryTarvex->value(QStringLiteral("BOOKDATE"))));
    // The signature images of the document being signed (none before it is).
    if (m_signaturesRegistered && dtmSignatures->Connection())
        for (db::DataSet *d : {static_cast<db::DataSet *>(dsInmateSig), static_cast<db::DataSet *>(dsSupervisorSig),
                               static_cast<db::DataSet *>(dsCaseWorkerSignature)})
            if (!d->isActive()) d->open();
    // The stored unit is trimmed because HousingUnitName compares whole records exactly, and one
    // trailing blank would stop it from finding the name.
    xsHousingUnitName =
        HousingUnitName(*dbJail, custody->fieldByName(QStringLiteral("HOUSINGUNIT"))->asString().trimmed());
    // Everything the layout copies as plain text, meaning the title, the dates and the lettered
    // captions, must be final by now. A later change to those members would not reach the report
    // already built.
    BuildLayout();
    // Waiting window events are handled here, between building and printing, so other handlers of
    // the application can run at this point. The column values are read after it.
    QCoreApplication::processEvents();
    // The report is offered for signing under report key "39". A true answer means the print has
    // been dealt with, so no preview follows; false leads to the ordinary preview.
    if (PrintForSignatures(QStringLiteral("39"), bookNo, currentBooking, *rptCustodyAssess)) return;
    Preview(*rptCustodyAssess, false, true);
}

void TdtmCustodyAssessReport::BuildLayout() {
    using report::ElementKind;
    using ReportLayout::Caption;
    using ReportLayout::Text;
    rptCustodyAssess = std::make_unique<report::Report>();
    report::Report &rpt = *rptCustodyAssess;
    report::Pipeline &pc = *ppCustodyAssess, &pt = *ppTarvex;
    rpt.name = QStringLiteral("rptCustodyAssess");
    rpt.title = xsRptDesc;
    rpt.pipeline = &pc;
    rpt.page.marginBottom = 12;
    AddStandardFooter(rpt);
    const double w = rpt.page.printableWidth();
    const QFont section(QStringLiteral("Arial"), 10, QFont::Bold);
    const QFont bold = ReportLayout::Font(true);
    // Returns a function, not a value: the column is read each time the element is printed. The
    // pipeline is captured by reference and the column name as a pointer, so the name must be a
    // string literal or otherwise outlive the report.
    auto field = [](report::Pipeline &p, const char *f) { return [&p, f] { return Trimmed(p, f); }; };
    auto heading = [&](report::Band &b, const char *name, double y, const char *number, const char *caption) {
        auto *n = b.addLabel(QStringLiteral("lblSection") + QLatin1String(name), {0, y, 10, 5}, QLatin1String(number));
        n->font = section;
        auto *c = b.addLabel(QStringLiteral("lbl") + QLatin1String(name), {10, y, w - 10, 5}, QLatin1String(caption));
        c->font = section;
        b.add(ElementKind::Line, QStringLiteral("lin") + QLatin1String(name), {0, y + 5.2, w, 0.3})->penWidth = 0.25;
    };
    // Binds a check box to a column and sets its caption 4.5 to the right, clear of the 3.5 wide
    // box. The caption area is 70 wide whatever the text, so it can reach under the next box on
    // the same line.
    auto box = [&](report::Band &b, const char *name, double x, double y, const char *caption, const char *column) {
        auto *c = b.add(ElementKind::CheckBox, QStringLiteral("chk") + QLatin1String(name), {x, y + 0.5, 3.5, 3.5});
        c->field = QLatin1String(column);
        c->pipeline = &pc;
        Caption(b, QStringLiteral("lblChk") + QLatin1String(name), x + 4.5, y, 70, QLatin1String(caption))->font =
            ReportLayout::Font();
    };
    // For free text of unknown length. The element starts one line high and is allowed to stretch,
    // and it is aligned to the top so that the first line stays level with its caption as the text
    // grows.
    auto memo = [&](report::Band &b, const char *name, double x, double y, double width, const char *column) {
        auto *m = b.add(ElementKind::Memo, QStringLiteral("txt") + QLatin1String(name), {x, y, width, 4.5});
        m->field = QLatin1String(column);
        m->pipeline = &pc;
        m->font = ReportLayout::Font();
        m->alignment = Qt::AlignLeft | Qt::AlignTop;
        m->stretch = true;
        return m;
    };

    // Title: the agency, the kind of classification and its dates.
    report::Band &tb = rpt.titleBand;
    AddHeading(rpt, tb, xsRptDesc, nullptr);
    auto centred = [&](const char *name, double y, const QString &text) {
        auto *l = tb.addLabel(QLatin1String(name), {30, y, w - 60, 4.5}, text);
        l->alignment = Qt::AlignCenter;
        l->font = QFont(QStringLiteral("Arial"), 9);
        return l;
    };
    centred("lblDepartment", 12, QStringLiteral("Department of the Jail"))->font = bold;
    centred("lblTitleFirst", 17, xsTitleFirst);
    centred("lblTitleMiddle", 21.5, xsTitleMiddle);
    centred("lblTitleLast", 26, xsTitleLast);
    tb.height = 32;

    // I. Identification and II. Custody evaluation.
    report::Band &d = rpt.detail;
    heading(d, "Identification", 0, "I.", "IDENTIFICATION");
    Caption(d, QStringLiteral("lblInmateName"), 0, 7, 24, QStringLiteral("Inmate Name"));
    const struct {
        const char *name, *caption, *column;
        double x, width;
    } names[] = {{"Last", "LAST", "LNAME", 24, 50}, {"First", "FIRST", "FNAME", 76, 40}, {"MI", "M.I.", "MNAME", 118, 30}};
    // The three name parts come from the booking row, while nearly everything else on the form
    // comes from the assessment row. Each part has its small caption 4 below it.
    for (const auto &n : names) {
        auto *t = Text(d, QStringLiteral("txt") + QLatin1String(n.name), n.x, 7, n.width, field(pt, n.column));
        t->font = bold;
        t->pipeline = &pt; // the booking row is read beside the classification's
        Caption(d, QStringLiteral("lbl") + QLatin1String(n.name), n.x, 11, n.width, QLatin1String(n.caption))->font =
            ReportLayout::Font();
    }
    Caption(d, QStringLiteral("lblMNINO"), 150, 7, 14, QStringLiteral("MNI #:"));
    Text(d, QStringLiteral("txtMNINO"), 164, 7, w - 164, field(pc, "MNINO"));
    Caption(d, QStringLiteral("lblSeriousCurrent"), 0, 16, 62, QStringLiteral("Most Serious Current Charges/Offenses: "));
    memo(d, "SeriousCurrent", 62, 16, w - 62, "SERIOUSCURRENTCHARGES");
    Caption(d, QStringLiteral("lblSeriousDetainer"), 0, 22, 62, QStringLiteral("Most Serious Detainer/Charges: "));
    memo(d, "SeriousDetainer", 62, 22, w - 62, "SERIOUSDETAINERCHARGES");
    Caption(d, QStringLiteral("lblLegalStatus"), 0, 28, 24, QStringLiteral("Legal Status:    "));
    box(d, "Pretrial", 24, 28, "Pretrial", "PRETRIAL");
    box(d, "Sentenced", 50, 28, "Sentenced: ", "SENTENCED");
    box(d, "Parole", 78, 28, "Parole Violator", "PAROLEVIOLATOR");
    box(d, "Probation", 110, 28, "Probation Violator", "PROBATIONVIOLATOR");
    box(d, "Feds", 146, 28, "Feds", "FEDERAL");
    box(d, "DOC", 166, 28, "DOC  ", "DOC");
    Caption(d, QStringLiteral("lblOtherList"), 0, 33, 24, QStringLiteral("Other(List):"));
    memo(d, "OtherLegalStatus", 24, 33, w - 24, "OTHERLEGALSTATUS");

    heading(d, "CustodyEvaluation", 41, "II.", "CUSTODY EVALUATION");
    auto *scoreCaption = Caption(d, QStringLiteral("lblScore"), w - 20, 41, 20, QStringLiteral("SCORE"));
    scoreCaption->alignment = Qt::AlignRight | Qt::AlignVCenter;
    double y = 48;
    // Adds one score line at y and moves y down, so the order of the calls is the order on paper.
    // A plain line takes 6; a note adds 4.5 and pulls the score down beside it. From 48, item A
    // moves y to 54, and item B, with its note, moves it to 64.5.
    auto scoreLine = [&](const char *name, const QString &caption, std::function<QString()> score, bool strong = false,
                         const QString &note = {}) {
        auto *c = Caption(d, QStringLiteral("lbl") + QLatin1String(name), 4, y, w - 30, caption);
        c->font = strong ? bold : ReportLayout::Font();
        if (!note.isEmpty()) {
            y += 4.5;
            Caption(d, QStringLiteral("lblNote") + QLatin1String(name), 8, y, w - 34, note)->font = ReportLayout::Font();
        }
        auto *s = Text(d, QStringLiteral("txt") + QLatin1String(name), w - 20, y, 20, std::move(score),
                       Qt::AlignRight | Qt::AlignVCenter);
        s->font = bold;
        d.add(ElementKind::Line, QStringLiteral("linScore") + QLatin1String(name), {w - 20, y + 4.5, 20, 0.2})->penWidth =
            0.15;
        y += 6;
    };
    auto points = [&pc](const char *column) { return [&pc, column] { return Trimmed(pc, column); }; };
    scoreLine("Q1", QStringLiteral("A.  Severity of Current Offense"), points("POINTSQUESTION1"));
    scoreLine("Q2", QStringLiteral("B.  Severity of Prior Criminal Convictions"), points("POINTSQUESTION2"), false,
              QStringLiteral("(Score the most severe prior conviction in the past 10 years )"));
    scoreLine("Q3", QStringLiteral("C.  History of Escape or Attempts to Escape"), points("POINTSQUESTION3"));
    scoreLine("Q4", QStringLiteral("D.  History of Institutional Violence"), points("POINTSQUESTION4"));
    // Item E reads question 55, not 5; question 5 is item F further down. From there the question
    // numbers and letters run on in step, up to question 9 for item J.
    scoreLine("Q55", QStringLiteral("E. Inmate Sexual Assault Risk Assessment"), points("POINTSQUESTION55"));
    scoreLine("SubTotal1", QStringLiteral("SUBTOTAL SCORE (ADD ITEMS A - E)"), points("SUBTOTAL1"), true);
    // The note carries the site's high custody score when it prints.
    const int high = dtmSharedINI ? dtmSharedINI->GetIntegerValue(QStringLiteral("CustodyAssesment"),
                                                                  QStringLiteral("HighCustodyScore"), 0)
                                  : 0;
    // Repeats the first subtotal, items A to E, beside the site's limit so that the two can be
    // compared. The limit is put into the note as text while the layout is built; without the
    // settings module it reads 0. No comparison is made here, and the result is not marked on the
    // form.
    scoreLine("HighCustody", QStringLiteral("HIGH CUSTODY SCORE (Add items A - E.  Enter score at right)"),
              points("SUBTOTAL1"), true,
              QStringLiteral("(If score is XX or higher. inmate should be assigned to Maximun Custody.)")
                  .replace(QStringLiteral("XX"), QString::number(high)));
    scoreLine("Q5", QStringLiteral("F.  Prior Felony Convictions - Adult or Juvenile - ( In the past 10 years) "),
              points("POINTSQUESTION5"));
    scoreLine("Q6", xsLetterF, points("POINTSQUESTION6"));
    scoreLine("Q7", xsLetterG, points("POINTSQUESTION7"));
    scoreLine("Q8", xsLetterH, points("POINTSQUESTION8"));
    scoreLine("Q9", xsLetterI, points("POINTSQUESTION9"));
    scoreLine("SubTotal2", QStringLiteral("SUBTOTAL SCORE (ADD ITEMS F - J)"), points("SUBTOTAL2"), true);
    scoreLine("CompTotal", QStringLiteral("TOTAL CUSTODY SCORE (ADD ITEMS A - J)"), points("COMPTOTAL"), true);
    // After the last score line y is 141, so the band is 143 high and the subreport below starts
    // exactly at its lower edge. A score line added above moves both along.
    d.height = y + 2;

    // III. Custody scale and recommendations, on a page of its own.
    report::Report *scale = rpt.addSubReport(d, QStringLiteral("subCustodyScale"), {0, y + 2, w, 0});
    // The subreport uses the same pipeline, so parts III and IV describe the same assessment row
    // as the first page.
    scale->pipeline = &pc;
    report::Band &s = scale->detail;
    heading(s, "CustodyScale", 0, "III.", "CUSTODY SCALE AND RECOMMENDATIONS");
    Caption(s, QStringLiteral("lblTotalScore"), 0, 7, 60, QStringLiteral("Total Custody Score"));
    Caption(s, QStringLiteral("lblFromFirstPage"), 0, 11, 60, QStringLiteral("(from first page)"))->font =
        ReportLayout::Font();
    Text(s, QStringLiteral("txtTotalScore"), 60, 7, 20, points("COMPTOTAL"))->font = bold;
    Caption(s, QStringLiteral("lblCustodyLevel"), 90, 7, 30, QStringLiteral("Custody level"));
    Text(s, QStringLiteral("txtCustodyLevel"), 120, 7, 40, points("CUSTODYRESULT"))->font = bold;
    auto *factors = Caption(s, QStringLiteral("lblFactors"), 0, 16, w,
                            QStringLiteral("Check All Factors that Apply to this Inmate for Purpose of Over-Riding "
                                           "Scored Custody Level"));
    factors->font = bold;
    const struct Group {
        const char *caption;
        std::vector<std::pair<const char *, const char *>> boxes;
    } groups[] = {
        {"Non-Discretionary - Minimum Custody Restrictions",
         {{"Sex Offender", "SEX_OFFENDER"}, {"Sentenced to DOC", "SENTENCED_TO_DOC"}}},
        {"Non-Discretionary - Min/Med Custody Restrictions",
         {{"Sentenced to 20 years or more", "SENTENCE_TO_20YEARS_OR_MORE"}}},
        {"Discretionary Over-Ride - Higher Custody ",
         {{"Known Management Problem", "KNOWN_MANAGEMENT_PROB"},
          {"Current Escape threat", "ESCAPE_THREAT"},
          {"Serious violence threat", "SERIOUS_VIOLENCE_THREAT"},
          {"Prior Record More Severe Than Scored", "PRIOR_RECORD_MORE_SEVERE_THAN_SCORED"},
          {"Offense More Severe Than Scored", "OFFENSE_MORE_SEVERE_THAN_SCORED"},
          {"Felony Detainer or Warrant", "FELONY_DETAINER_OR_WARRANT"},
          {"Current Mental Status", "CURRENT_MENTAL_STATUS"},
          {"Federal Inmate", "FEDERAL_INMATE"},
          {"High Bail Amount", "HIGH_BAIL_AMOUNT"}}},
        {"Discretionary/Over-Ride - Lower Custody ",
         {{"Prior Good Institutional Conduct", "PRIOR_GOOD_INSTITUTIONAL_CONDUCT"},
          {"Isolated Prior Institutional Misconduct", "ISOLATED_PRIOR_INSTITUTIONAL_MISCONDUCT"},
          {"Offense Not As Serious as Scored", "OFFENSE_NOT_AS_SERIOUS_AS_SCORED"},
          {"Prior Record Less Severe Than Scored", "PRIOR_RECORD_LESS_SEVERE_THAN_SCORED"},
          {"Physical Vulnerability", "PHYSICAL_VULNERABILITY"},
          {"Emotional Vulnerability", "EMOTIONAL_VULNERABILITY"}}},
    };
    // Two groups a column, each box on a line of its own.
    double gy[2] = {21, 21};
    // Groups 1 and 2 go to the left column and the later ones to the right, each column with its
    // own running height. A heading takes 5, each box 4.5 and the gap after a group 1.5. The left
    // column ends at 47.5 and the right at 101.5, so the text below starts at 103.5, under the
    // longer one.
    int g = 0;
    for (const Group &grp : groups) {
        const int col = g < 2 ? 0 : 1;
        const double x = col == 0 ? 0 : w / 2;
        Caption(s, QStringLiteral("lblGroup%1").arg(g + 1), x, gy[col], w / 2 - 2, QLatin1String(grp.caption))->font =
            bold;
        gy[col] += 5;
        for (const auto &[caption, column] : grp.boxes) {
            // The column name also serves as the element name, which keeps the names apart as long
            // as no column is listed twice.
            box(s, column, x + 2, gy[col], caption, column);
            gy[col] += 4.5;
        }
        gy[col] += 1.5;
        ++g;
    }
    double sy = std::max(gy[0], gy[1]) + 2;
    Caption(s, QStringLiteral("lblOverride"), 0, sy, 75, QStringLiteral("Is Over-Ride of Scored Custody Level Recommended? "));
    auto *yes = s.add(ElementKind::CheckBox, QStringLiteral("chkOverrideYes"), {76, sy + 0.5, 3.5, 3.5});
    yes->field = QStringLiteral("OVERRIDERECOMMENDED");
    yes->pipeline = &pc;
    Caption(s, QStringLiteral("lblOverrideYes"), 80.5, sy, 10, QStringLiteral("Yes"));
    auto *no = s.add(ElementKind::CheckBox, QStringLiteral("chkOverrideNo"), {92, sy + 0.5, 3.5, 3.5});
    no->pipeline = &pc;
    Caption(s, QStringLiteral("lblOverrideNo"), 96.5, sy, 10, QStringLiteral("No"));
    // Only the Yes box is bound to the column. No has no column of its own, so it is set to the
    // opposite just before the band prints; a value that does not count as true therefore ticks
    // No.
    s.beforePrint = [no, &pc](report::Band &) { no->checked = !ReportTexts::IsTrue(pc, QStringLiteral("OVERRIDERECOMMENDED")); };
    sy += 6;
    Caption(s, QStringLiteral("lblRationale"), 0, sy, 55, QStringLiteral("If yes, give rationale (required)"));
    memo(s, "OverrideExplain", 55, sy, w - 55, "OVERRIDE_EXPLAIN");
    sy += 7;
    Caption(s, QStringLiteral("lblRecommend"), 0, sy, 80, QStringLiteral("Recommend Population Assignment and Custody Level"));
    // Code, description and level are joined with three blanks, and the outer trim removes those
    // left by an empty first or last part. An empty middle part leaves six blanks between the
    // others, and with all three empty the line is blank.
    Text(s, QStringLiteral("txtRecommend"), 80, sy, w - 80, [&pc] {
        return QStringList{Trimmed(pc, "RECOMMENDEDPOPULATIONCODE"), Trimmed(pc, "RECOMMENDEDPOPULATIONDESC"),
                           Trimmed(pc, "RECOMMENDEDLEVEL")}
            .join(QStringLiteral("   "))
            .trimmed();
    })->font = bold;
    sy += 6;
    Caption(s, QStringLiteral("lblOtherSpecify"), 0, sy, 40, QStringLiteral("Other, If other, specify"));
    memo(s, "OtherExplain", 40, sy, w - 40, "OTHER_EXPLAIN");
    sy += 7;
    Caption(s, QStringLiteral("lblOfficer"), 0, sy, 40, QStringLiteral("Assessing Officer"));
    Text(s, QStringLiteral("txtOfficer"), 40, sy, 80, field(pc, "ASSESSOFFICERNAME"))->font = bold;
    Caption(s, QStringLiteral("lblOfficerNo"), 122, sy, 20, QStringLiteral("Per No."));
    Text(s, QStringLiteral("txtOfficerNo"), 142, sy, w - 142, field(pc, "ASSESSOFFICERNO"));
    sy += 8;
    // Signature lines with the images captured for them.
    auto signatureLine = [&](report::Band &b, const char *name, double at, const char *caption, report::Pipeline &sig) {
        Caption(b, QStringLiteral("lblSig") + QLatin1String(name), 0, at + 9, 45, QLatin1String(caption));
        b.add(ElementKind::Line, QStringLiteral("linSig") + QLatin1String(name), {45, at + 13, 80, 0.3})->penWidth = 0.2;
        auto *img = b.add(ElementKind::Image, QStringLiteral("imgSig") + QLatin1String(name), {45, at, 80, 12.5});
        img->field = QStringLiteral("SIGNATUREIMAGE");
        img->pipeline = &sig;
        Caption(b, QStringLiteral("lblSigDate") + QLatin1String(name), 130, at + 9, 10, QStringLiteral("Date"));
        b.add(ElementKind::Line, QStringLiteral("linSigDate") + QLatin1String(name), {140, at + 13, 40, 0.3})->penWidth =
            0.2;
    };
    signatureLine(s, "Inmate", sy, "Inmate's Signature", *ppInmateSig);
    sy += 15;
    signatureLine(s, "CaseWorker", sy, "Case Worker Signature", *ppCaseWorkerSignature);
    sy += 17;

    // IV. Supervisor approval of the override.
    heading(s, "SupervisorApproval", sy, "IV.", "SUPERVISOR APPROVAL OF OVER-RIDE");
    sy += 7;
    Caption(s, QStringLiteral("lblApprove"), 0, sy, 80, QStringLiteral("Approve Recommended Population and Custody Level?"));
    Text(s, QStringLiteral("txtStatus"), 80, sy, 40, field(pc, "Status"))->font = bold;
    sy += 6;
    Caption(s, QStringLiteral("lblNoRationale"), 0, sy, 55, QStringLiteral("If no, give rationale: (required)"));
    memo(s, "ApprovalExplain", 55, sy, w - 55, "APPROVALEXPLAIN");
    sy += 7;
    Caption(s, QStringLiteral("lblFinal"), 0, sy, 80, QStringLiteral("Final Population Assignment and Custody Level"));
    Text(s, QStringLiteral("txtFinal"), 80, sy, w - 80, [&pc] {
        return QStringList{Trimmed(pc, "FINALRECOMMENDEDPOPULATIONCODE"), Trimmed(pc, "FINALRECOMMENDEDPOPULATIONDESC"),
                           Trimmed(pc, "FINALCUSTODYLEVEL")}
            .join(QStringLiteral("   "))
            .trimmed();
    })->font = bold;
    sy += 6;
    Caption(s, QStringLiteral("lblHousingUnit"), 0, sy, 30, QStringLiteral("Housing Unit"));
    // The name was worked out in PrintAssessment, and this reads the member at print time, so the
    // module must still exist while the report prints.
    Text(s, QStringLiteral("txtHousingUnit"), 30, sy, w - 30, [this] { return xsHousingUnitName; })->font =
        bold;
    sy += 6;
    Caption(s, QStringLiteral("lblSupervisor"), 0, sy, 40, QStringLiteral("Supervisor"));
    Text(s, QStringLiteral("txtSupervisor"), 40, sy, 80, field(pc, "SUPERVISORNAME"))->font = bold;
    Caption(s, QStringLiteral("lblSupervisorNo"), 122, sy, 20, QStringLiteral("Per No."));
    Text(s, QStringLiteral("txtSupervisorNo"), 142, sy, w - 142, field(pc, "SUPERVISORNO"));
    sy += 6;
    signatureLine(s, "Supervisor", sy, "Supervisor Signature", *ppSupervisorSig);
    sy += 17;
    // The band ends at the height reached so far, 224.5 with the present spacing, and the comments
    // subreport starts there. Rows added above must move sy on, or they overlap what follows.
    s.height = sy;

    // The comments below, as long as they run.
    report::Report *comments = scale->addSubReport(s, QStringLiteral("subComments"), {0, sy, w, 0});
    comments->pipeline = &pc;
    report::Band &ct = comments->titleBand;
    ct.height = 6;
    ct.addLabel(QStringLiteral("lblComments"), {0, 0, w, 5}, QStringLiteral("COMMENTS"))->font = section;
    // The comments have a band of their own with a stretching memo, so long text extends below the
    // fixed part of the form and does not run over it.
    report::Band &cd = comments->detail;
    cd.height = 6;
    memo(cd, "Comments", 0, 0, w, "COMMENTS");
}

// Prints the assessment on which the booking module's custody dataset stands. That module must
// exist, as it is used without a test. The booking counts as current only when a data source is in
// use and it is the one for current bookings; having none counts as not current.
void PrintCustodyAssessment() {
    try {
        // Creating the module inside the try means that a failure in its constructor is shown in
        // the same warning box. The global is then still null, and the delete at the end does
        // nothing.
        if (!dtmCustodyAssessReport) dtmCustodyAssessReport = new TdtmCustodyAssessReport();
        dtmCustodyAssessReport->PrintAssessment(dtmTarvex->qryTvxCUSTODYASSESS, dtmTarvex->xsTvxUserName,
                                                dtmTarvex->xsJailDataSourceInUse &&
                                                    dtmTarvex->xsJailDataSourceInUse == dtmTarvex->dtsTarvex);
    } catch (const std::exception &e) {
        // The cursor is set back before the box opens, so the user does not face a busy cursor
        // while the message waits for an answer.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TfrmInitialCustody.actPrintAssessmentExecute"));
    }
    // Runs after success and after a reported failure alike, so the next print starts with new
    // queries and no leftover texts. The report and its pipelines go with the module, so nothing
    // may still be using them once PrintAssessment has returned.
    delete dtmCustodyAssessReport;
    dtmCustodyAssessReport = nullptr;
}
