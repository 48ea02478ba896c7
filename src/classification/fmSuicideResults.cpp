/*
 * Shows one finished test run in a modal window and prints it on request. Which run is shown
 * depends on shared state that must be set before the window is built: the key in sSurveyRunKey
 * and the current row of dtmTarvex->qrySuiSummary, which gives the header texts, the template id
 * and the high-risk flag. The constructor builds the widgets and ends with load(), which opens the
 * answers query for that key and fetches the template and the totals. The printout takes the
 * query, totals and template from the window instead of reading them again, so paper and screen
 * agree. The high-risk flag decides throughout whether flags or points are presented.
 */
#include "fmSuicideResults.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/report/Report.h"
#include "platform/ui/ContentColumns.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "recordview/fraTvxGenericGrid.h"
#include "reports/KvxReportModule.h"
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The site's closing text of the printout.
const char *const kSuicideResultsTextKey = "0KAgzCFC11kvEjQcXGg1SK";

QLabel *resLabel(QWidget *parent, const char *name, const QString &text) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Reads the summary row that is current at the moment of the call, so the query must still stand
// on the run shown. A column the query lacks gives an empty text instead of an exception.
QString runText(const char *field) {
    const db::Field *f = dtmTarvex->qrySuiSummary->findField(QLatin1String(field));
    return f ? f->displayText().trimmed() : QString();
}

// A missing column and a null both count as false, so a run without the flag is handled as a
// points run.
bool runFlag(const char *field) {
    const db::Field *f = dtmTarvex->qrySuiSummary->findField(QLatin1String(field));
    return f && !f->isNull() && f->asBoolean();
}

// The printout of one run: a report module of its own for the frame, the answers read by the
// window.
class TdmSuiResultsReport : public TKvxReportModule {
public:
    using TKvxReportModule::TKvxReportModule;
    void Print(TfrmSuicideResults &w);
};

// Builds the bands in code and previews the result. Several callbacks hold the local pipeline by
// reference and read it row by row, so the report must not outlive this call; Preview is therefore
// the last step, while the pipeline still exists.
void TdmSuiResultsReport::Print(TfrmSuicideResults &w) {
    using ReportLayout::Caption;
    using ReportLayout::Text;
    TdtmTarvex *t = dtmTarvex;
    const bool highRisk = w.HighRiskRun();
    const TSuicideTotals totals = w.Totals();
    const TSuicideTemplate tmpl = w.Template();
    // Without the configuration module the closing text is simply empty and the rest of the report
    // still prints.
    const QString closing = dtmJAILCFG ? dtmJAILCFG->GetCustomReportText(QLatin1String(kSuicideResultsTextKey)) : QString();
    report::Pipeline answers(QStringLiteral("ppAnswers"), w.qryRunAnswers);
    report::Report rpt;
    rpt.name = QStringLiteral("rptSuiResults");
    rpt.title = highRisk ? QStringLiteral("Suicide Test - High Risk") : QStringLiteral("Suicide Test - Based On Points");
    rpt.pipeline = &answers;
    const double pw = rpt.page.printableWidth();

    report::Band &title = rpt.titleBand;
    // AddHeading returns the height at which the next line may start. From there y is moved by
    // hand: the name is 6 high and takes a step of 7, then the row of times is 5 high and the band
    // ends 7 below its top.
    double y = AddHeading(rpt, title, rpt.title, nullptr);
    report::Element *name = title.addLabel(QStringLiteral("lblInmateName"), {30, y, pw - 60, 6}, t->xsInmateFullName);
    name->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    name->alignment = Qt::AlignCenter;
    y += 7;
    // Each pair is a caption 22 wide and a value 40 wide, so the pair at 0 ends at 62 and the one
    // at 65 ends at 127, which leaves 3 before the next. A wider value needs new x positions.
    const struct {
        const char *label, *caption, *field;
        double x;
    } times[] = {{"lblSurveyDate", "Survey Date:", "SURVEYDATE", 0},
                 {"lblStartTime", "Start Time:", "SURVEYTIMESTART", 65},
                 {"lblEndTime", "End Time:", "SURVEYTIMEEND", 130}};
    for (const auto &tm : times) {
        Caption(title, QLatin1String(tm.label), tm.x, y, 22, QLatin1String(tm.caption));
        title.addLabel(QStringLiteral("txt") + QLatin1String(tm.field), {tm.x + 22, y, 40, 5}, runText(tm.field));
    }
    title.height = y + 7;

    report::Band &h = rpt.pageHeader;
    Caption(h, QStringLiteral("lblBookNo"), 0, 1, 22, QStringLiteral("Booking No:"));
    h.addLabel(QStringLiteral("txtBookNo"), {22, 1, 40, 5}, runText("BOOKNO"));
    Caption(h, QStringLiteral("lblMniNo"), 70, 1, 16, QStringLiteral("MNI No:"));
    h.addLabel(QStringLiteral("txtMniNo"), {86, 1, 40, 5}, runText("KORVID"));
    h.add(report::ElementKind::Line, QStringLiteral("linHeader"), {0, 6.5, pw, 0.4})->penWidth = 0.3;
    h.height = 8;

    report::Band &d = rpt.detail;
    // The position in the run, from the row printed (both passes give the same number).
    Text(d, QStringLiteral("txtQuestionNo"), 0, 1, 30, [&answers] { return QStringLiteral("Question ") + QString::number(answers.row() + 1); })
        ->font = ReportLayout::Font(true);
    report::Element *q = Text(d, QStringLiteral("txtQuestion"), 30, 1, pw - 30,
                              [&answers] { return ReportTexts::Trimmed(answers, "QUESTDESC"); }, Qt::AlignLeft | Qt::AlignTop);
    q->wordWrap = true;
    q->stretch = true;
    Caption(d, QStringLiteral("lblAnswer"), 0, 7, 16, QStringLiteral("Answer:"));
    report::Element *yes = d.add(report::ElementKind::CheckBox, QStringLiteral("chkYes"), {16, 7.5, 4, 4});
    // The callback sets the check mark for the row being printed and leaves the text alone.
    // Together with the No box it shows three states: true ticks Yes, false ticks No, and a null
    // answer leaves both boxes empty, which is why each callback tests for null first.
    yes->onGetText = [&answers](report::Element &e, QString &) {
        e.checked = !answers.isNull(QStringLiteral("ANSWER")) && ReportTexts::IsTrue(answers, QStringLiteral("ANSWER"));
    };
    Caption(d, QStringLiteral("lblYes"), 21, 7, 8, QStringLiteral("Yes"));
    report::Element *no = d.add(report::ElementKind::CheckBox, QStringLiteral("chkNo"), {30, 7.5, 4, 4});
    no->onGetText = [&answers](report::Element &e, QString &) {
        e.checked = !answers.isNull(QStringLiteral("ANSWER")) && !ReportTexts::IsTrue(answers, QStringLiteral("ANSWER"));
    };
    Caption(d, QStringLiteral("lblNo"), 35, 7, 8, QStringLiteral("No"));
    // A high-risk run prints words, and just for a row whose CORRECT and HIGHRISK flags are both
    // true; other rows stay blank. A points run prints the number in POINTS, where a null comes
    // out as 0.
    Text(d, QStringLiteral("txtScore"), 50, 7, 60, [&answers, highRisk] {
        if (highRisk)
            return ReportTexts::IsTrue(answers, QStringLiteral("CORRECT")) && ReportTexts::IsTrue(answers, QStringLiteral("HIGHRISK"))
                       ? QStringLiteral("High Risk")
                       : QString();
        return QStringLiteral("Point Value: ") + QString::number(answers.value(QStringLiteral("POINTS")).toInt());
    });
    Caption(d, QStringLiteral("lblComment"), 0, 12, 18, QStringLiteral("Comment:"));
    report::Element *comment = Text(
        d, QStringLiteral("txtComment"), 18, 12, pw - 18,
        [&answers] {
            // The replacement text stands in for a null only. A comment stored as an empty string
            // prints as an empty line.
            return answers.isNull(QStringLiteral("COMMENTS")) ? QStringLiteral("No Comment Entered.")
                                                              : answers.text(QStringLiteral("COMMENTS"));
        },
        Qt::AlignLeft | Qt::AlignTop);
    comment->wordWrap = true;
    comment->stretch = true;
    d.add(report::ElementKind::Line, QStringLiteral("linAnswer"), {0, 17.5, pw, 0.3})->penWidth = 0.2;
    d.height = 18;

    report::Band &s = rpt.summary;
    s.addLabel(QStringLiteral("txtTotalQuestions"), {0, 2, pw, 5},
               QStringLiteral("Total Questions: ") + QString::number(totals.Questions));
    s.addLabel(QStringLiteral("txtTriggerAnswered"), {0, 7, pw, 5},
               QStringLiteral("Total of Trigger Questions Answered: ") + QString::number(totals.Triggered));
    // The score is printed beside the template's range and is not compared with it; the reader
    // judges. With 12 points and a range of 10 to 20 the line starts "Score: 12." and then names
    // 10 to 20. For a high-risk run the number is the same Triggered count as on the line above.
    const QString result =
        highRisk ? QStringLiteral("Total of High Risk Questions Triggered: ") + QString::number(totals.Triggered)
                 : QStringLiteral("Score: ") + QString::number(totals.Points) + QStringLiteral(".  Scores with the range of ") +
                       QString::number(tmpl.LowRange) + QStringLiteral(" to ") + QString::number(tmpl.HighRange) +
                       QStringLiteral(" indicate Suicidal Tendencies");
    report::Element *res = s.addLabel(QStringLiteral("txtResult"), {0, 12, pw, 5}, result);
    res->font = ReportLayout::Font(true);
    report::Element *closingText = s.add(report::ElementKind::RichText, QStringLiteral("rtClosingText"), {0, 19, pw, 8});
    closingText->stretch = true;
    closingText->onGetText = [closing](report::Element &, QString &text) { text = closing; };
    s.height = 28;

    // The standard footer has to be added first, because its height is the position of the extra
    // line. If it is 10 high, the label sits from 10 to 14.5 and the band grows to 15; without the
    // added 5 the label would lie outside the band.
    AddStandardFooter(rpt);
    report::Band &f = rpt.pageFooter;
    f.addLabel(QStringLiteral("lblCompletedBy"), {0, f.height, pw, 4.5},
               QStringLiteral("Completed By: ") + runText("FullName"))
        ->font = QFont(QStringLiteral("Arial"), 8);
    f.height += 5;
    Preview(rpt, false, true);
}

} // namespace

// The order matters here: the query exists before the grid that shows it, the high-risk flag is
// read before the grid columns are chosen, and load() comes last because it writes to the labels
// and the grid.
TfrmSuicideResults::TfrmSuicideResults(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmSuicideResults"));
    TdtmTarvex *t = dtmTarvex;
    ui::WaitCursor wait;
    setWindowTitle(QStringLiteral("Suicide Results For Inmate: [") + t->xsInmateFullName + QStringLiteral("] Book No # [") +
                   t->xsTvxNO + QStringLiteral(" ]"));
    // Created closed, with RUNKEY still unset; load() supplies the key. The ordering by QUESTION
    // is also what makes the printed "Question n" right, since the printout numbers the rows by
    // position.
    qryRunAnswers = NewModuleQuery(this, "qryRunAnswers", t->dbJAIL,
                                   QStringLiteral("SELECT * FROM TVXSURRES WHERE RUNKEY = :RUNKEY ORDER BY QUESTION"));
    qryRunAnswers->readOnly = true;
    auto *l = new QVBoxLayout(this);
    auto *record = new QGroupBox(this);
    record->setObjectName(QStringLiteral("pnlRun"));
    auto *rl = new QFormLayout(record);
    const struct {
        const char *name, *caption, *field;
    } runFields[] = {{"txtRunBookNo", "Book No", "BOOKNO"},
                     {"txtRunMniNo", "MNI No", "KORVID"},
                     {"txtRunDate", "Survey Date", "SURVEYDATE"},
                     {"txtRunStart", "Start Time", "SURVEYTIMESTART"},
                     {"txtRunEnd", "End Time", "SURVEYTIMEEND"}};
    // These are plain texts taken once from the summary row. They do not follow the query if it
    // moves later.
    for (const auto &f : runFields)
        rl->addRow(QLatin1String(f.caption), resLabel(record, f.name, runText(f.field)));
    rl->addRow(QStringLiteral("High Risk Test Type?"),
               resLabel(record, "txtRunHighRisk", runFlag("HIGH_RISK") ? QStringLiteral("Yes") : QStringLiteral("No")));
    auto *top = new QHBoxLayout;
    top->addWidget(record);
    auto *counts = new QVBoxLayout;
    Label1 = resLabel(this, "Label1", QStringLiteral("Test Type [ ]"));
    counts->addWidget(Label1);
    auto *n = new QFormLayout;
    lblTotQuestions = resLabel(this, "lblTotQuestions", QStringLiteral("0"));
    lblCorrAnswer = resLabel(this, "lblCorrAnswer", QStringLiteral("0"));
    n->addRow(QStringLiteral("Number of Questions:"), lblTotQuestions);
    n->addRow(QStringLiteral("Total Of Trigger Question Answered:"), lblCorrAnswer);
    counts->addLayout(n);
    gbHighRisk = new QGroupBox(QStringLiteral("If test based on high risk"), this);
    gbHighRisk->setObjectName(QStringLiteral("gbHighRisk"));
    auto *hl = new QFormLayout(gbHighRisk);
    lblHighRisk = resLabel(gbHighRisk, "lblHighRisk", QStringLiteral("0"));
    lblHighRiskCorr = resLabel(gbHighRisk, "lblHighRiskCorr", QStringLiteral("0"));
    hl->addRow(QStringLiteral("Total of High Risk Questions :"), lblHighRisk);
    // This label is in no layout, so if it were visible it would be drawn over the group's top
    // left corner. load() still fills it.
    lblHighRiskCorr->hide();
    gbPoints = new QGroupBox(QStringLiteral("If test based on points"), this);
    gbPoints->setObjectName(QStringLiteral("gbPoints"));
    auto *pl = new QFormLayout(gbPoints);
    auto *range = new QHBoxLayout;
    lblLowRange = resLabel(gbPoints, "lblLowRange", QStringLiteral("0"));
    lblHighRange = resLabel(gbPoints, "lblHighRange", QStringLiteral("0"));
    range->addWidget(lblLowRange);
    range->addWidget(resLabel(gbPoints, "lblTo", QStringLiteral("to")));
    range->addWidget(lblHighRange);
    range->addStretch();
    pl->addRow(QStringLiteral("Scores within this range indicate Suicidal tendencies :"), range);
    lblTotPts = resLabel(gbPoints, "lblTotPts", QStringLiteral("0"));
    pl->addRow(QStringLiteral("Test Results :"), lblTotPts);
    counts->addWidget(gbHighRisk);
    counts->addWidget(gbPoints);
    top->addLayout(counts, 1);
    l->addLayout(top);
    m_highRisk = runFlag("HIGH_RISK");
    QList<ui::DataSetModel::Column> columns{{QStringLiteral("QUESTDESC"), QStringLiteral("Question"), 500},
                                            {QStringLiteral("ANSWER"), QStringLiteral("Yes?"), 50}};
    // The third column follows the kind of run: the flag for a high-risk run, the points
    // otherwise.
    if (m_highRisk)
        columns << ui::DataSetModel::Column{QStringLiteral("HIGHRISK"), QStringLiteral("High Risk"), 60};
    else
        columns << ui::DataSetModel::Column{QStringLiteral("POINTS"), QStringLiteral("Points"), 60};
    grdAnswers = new TfraTvxGenericGrid(this, "grdAnswers", qryRunAnswers, columns);
    // Lime for a Yes, red for a true high-risk or correct flag; the points read black on white.
    grdAnswers->SetRule([](const QString &column, const TRowValue &value, bool) {
        TRecCellColors c;
        // The answer and the flags are different columns, so this test and the loop below cannot
        // both color the same cell.
        if (ui::sameField(column, "ANSWER") && ui::gridFlag(value(QStringLiteral("ANSWER")))) c.Brush = ui::gridcolor::Lime;
        for (const char *f : {"HIGHRISK", "CORRECT"})
            if (ui::sameField(column, f) && ui::gridFlag(value(QLatin1String(f)))) {
                c.Brush = ui::gridcolor::Red;
                c.Font = ui::gridcolor::White;
            }
        return c;
    });
    l->addWidget(grdAnswers, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnPrint = new QPushButton(QStringLiteral("&Print"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnClose);
    l->addLayout(buttons);
    resize(868, 625);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmSuicideResults::btnPrintClick);
    load();
}

TfrmSuicideResults::~TfrmSuicideResults() = default;

// Expects m_highRisk to be set already, as both the totals and the choice of labels use it. The
// query is closed before the key is changed, so that it opens again with the new key.
void TfrmSuicideResults::load() {
    TdtmTarvex *t = dtmTarvex;
    qryRunAnswers->close();
    qryRunAnswers->setParam(QStringLiteral("RUNKEY"), sSurveyRunKey);
    qryRunAnswers->open();
    // The template is looked up through SUIC_ID of the summary row, while answers and totals go by
    // the run key. The two must therefore point to the same run.
    SuicideRunTemplate(*t->dbJAIL, t->qrySuiSummary->value(QStringLiteral("SUIC_ID")), m_template);
    m_totals = SuicideRunTotals(*t->dbJAIL, sSurveyRunKey, m_highRisk);
    lblTotQuestions->setText(QString::number(m_totals.Questions));
    lblCorrAnswer->setText(QString::number(m_totals.Triggered));
    // Only the labels of the group that applies are filled. Those of the other group keep the "0"
    // they were created with, and that group is disabled below.
    if (m_highRisk) {
        Label1->setText(QStringLiteral("Results For Test Type [ High Risk ]"));
        lblHighRisk->setText(QString::number(m_totals.HighRiskQuestions));
        lblHighRiskCorr->setText(QString::number(m_totals.Triggered));
    } else {
        Label1->setText(QStringLiteral("Test Type [ Based On Points ]"));
        lblTotPts->setText(QString::number(m_totals.Points));
        lblLowRange->setText(QString::number(m_template.LowRange));
        lblHighRange->setText(QString::number(m_template.HighRange));
    }
    gbHighRisk->setEnabled(m_highRisk);
    gbPoints->setEnabled(!m_highRisk);
    // The question takes the room the check columns leave.
    grdAnswers->ColumnFit()->setFillColumn(0);
}

// Makes a fresh report module for every printout, so the user name and the facility have to be
// copied into it before Print is called. Errors are caught here because an exception must not
// leave a Qt slot.
void TfrmSuicideResults::btnPrintClick() {
    try {
        TdmSuiResultsReport m;
        m.xsTvxUserName = dtmTarvex->xsTvxUserName;
        m.xsFacilityID = dtmTarvex->xsFacilityID;
        m.Print(*this);
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmSuicideResults.btnPrintClick"));
    }
}

// Returns the dialog's own result, 1 after Close and 0 after Escape, or 2 when building or running
// the window threw. The 2 lets a caller tell a failure from either way of closing. The constructor
// runs inside the try block, so a query that fails to open ends in this message.
int ViewSuicideResults() {
    try {
        TfrmSuicideResults w;
        return w.exec();
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmSuicideResults.FormCreate"));
        return 2;
    }
}
