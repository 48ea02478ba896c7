/*
 * Builds the custody classification dialog over one shared row, dtmTarvex->qryTvxCUSTODYASSESS,
 * scores its answers and saves the result, with the booking's observation flags if the user
 * agrees. The constructor creates the controls and binds them to columns, and the first show locks
 * the row, fills the lists and sets what the rights allow. A chosen answer writes its text and
 * points, then the totals, then the scored level; an override adds a recommended level that passes
 * through pending, approved or disapproved. Field changes lead to updateActions, which sets the
 * buttons and the level in force. SaveAndExit checks and posts, and done() is where the dialog
 * ends, whether by saving or giving up.
 */
#include "frmInitialCustody.h"
#include "booking/dtmTarvex.h"
#include "dtmCustodyAssessReport.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "frmHousingUnitSelection.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// tabChanged compares these texts with CUSTODYRESULT to leave the scored level out of the
// recommended ones, so their spelling has to match what custody::ScoredLevel returns. A differing
// spelling would let the scored level be offered as its own override.
const QStringList kLevels{QStringLiteral("MINIMUM"), QStringLiteral("MEDIUM"), QStringLiteral("MAXIMUM")};

// The parent given here owns the widget, so nothing in this dialog deletes controls by hand. A
// layout that takes the widget later may move it to another parent: the panels are created under
// their tab page and end up inside the scroll area.
template <class W> W *named(QWidget *parent, const char *name) {
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// The controls of a tab page scroll inside it, so that the window fits a 768-pixel screen with its
// buttons below the pages: answers the widget that takes them.
QWidget *scrolled(QWidget *page) {
    // Resizable lets the inner widget grow with the page; it scrolls once the page is smaller than
    // the controls need.
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    // The inner widget was made without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(inner);
    (new QVBoxLayout(page))->addWidget(scroll);
    page->layout()->setContentsMargins(0, 0, 0, 0);
    return inner;
}

// The field can still take focus and have its text copied, which a disabled one would not allow.
QLineEdit *readOnlyEdit(QWidget *parent, const char *name) {
    auto *e = named<QLineEdit>(parent, name);
    e->setReadOnly(true);
    return e;
}

// Answers an empty string when there is no data set, it is closed, it has no row or it lacks the
// column. Callers therefore need no checks of their own, but they can't tell a missing column from
// an empty one.
QString text(db::DataSet *d, const char *field) {
    if (!d || !d->isActive() || d->isEmpty()) return {};
    db::Field *f = d->findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

// The approval choice's items: 0 "Approved", 1 "Disapproved", 2 "Pending".
const char *const kApprovalValues[] = {"A", "D", "P"};

// The final level and population, and the recommended ones an approval makes final.
const char *const kFinalColumns[] = {"FINALCUSTODYLEVEL", "FINALRECOMMENDEDPOPULATIONCODE",
                                     "FINALRECOMMENDEDPOPULATIONDESC"};
// Runs parallel to kFinalColumns: followRecommendation copies entry i here to entry i there, so
// both lists must keep the same order and length. For example, index 1 takes
// RECOMMENDEDPOPULATIONCODE to FINALRECOMMENDEDPOPULATIONCODE.
const char *const kRecommendedColumns[] = {"RECOMMENDEDLEVEL", "RECOMMENDEDPOPULATIONCODE",
                                           "RECOMMENDEDPOPULATIONDESC"};

} // namespace

// Needs dtmTarvex and dtmJAILCFG to exist already, since the controls are bound to their data sets
// here. The values themselves are shown by showRecord on the first show.
TfrmInitialCustody::TfrmInitialCustody(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmInitialCustody"));
    resize(1280, 720);
    // Thresholds and the reclassification flag come before the builders, because buildAssessment
    // puts the high score into a label and picks the question captions by m_reclass.
    m_thresholds = custody::ReadThresholds();
    m_reclass = dtmTarvex->xbCustodyReClass;
    db::DataSet *r = row();
    // The FPrior values are how the row stood when the window opened; OverrideDataChanged compares
    // against them on saving. Save So Far does not renew them, so a change stored midway still
    // counts as a change at the end. A flag never set is taken as false without asking for its
    // boolean.
    FPriorOverride = text(r, "OVERRIDERECOMMENDED").isEmpty() ? false
                                                               : r->fieldByName(QStringLiteral("OVERRIDERECOMMENDED"))->asBoolean();
    FPriorSupervisorApproval = text(r, "SUPERVISORAPPROVAL");
    FPriorRecommendLevel = text(r, "RECOMMENDEDLEVEL");
    FPriorFinalCustodyLevel = text(r, "FINALCUSTODYLEVEL");
    FPriorCustodyResult = text(r, "CUSTODYRESULT");

    auto *layout = new QVBoxLayout(this);
    pgcCustody = named<QTabWidget>(this, "pgcCustody");
    layout->addWidget(pgcCustody, 1);
    // Adds a page and answers it for the builders to fill. The pages are made in the order their
    // tabs appear.
    auto page = [this](const char *name, const char *caption) {
        auto *w = named<QWidget>(pgcCustody, name);
        pgcCustody->addTab(w, QLatin1String(caption));
        return w;
    };
    tsPreAssessment = page("tsPreAssessment", "Pre-Assessment");
    tsAssessment = page("tsAssessment", "Assessment");
    tsSummary = page("tsSummary", "Summary");
    tsComments = page("tsComments", "Comments");
    buildPreAssessment();
    buildAssessment();
    buildSummary();
    buildComments();
    buildBottom();
    // Connected after the pages are built: a tab widget makes its first page current as it is
    // added, and tabChanged would then run before the controls it reads exist.
    connect(pgcCustody, &QTabWidget::currentChanged, this, &TfrmInitialCustody::tabChanged);
    // The data set belongs to dtmTarvex and outlives this dialog. Naming this as the context ends
    // the connection when the dialog is destroyed. While showRecord fills the window the updates
    // are held back, and it runs updateActions once at its end.
    connect(r, &db::DataSet::fieldChanged, this, [this] {
        if (!m_loading) updateActions();
    });
}

TfrmInitialCustody::~TfrmInitialCustody() = default;

// Reads the row, not the check box, so the answer is the same whether or not the Summary page has
// been visited.
bool TfrmInitialCustody::overrideChecked() const {
    // An override never set counts as none.
    db::Field *f = row()->findField(QStringLiteral("OVERRIDERECOMMENDED"));
    return f && !f->isNull() && f->asBoolean();
}

// The row is shared with the rest of the program, not a copy: whatever is set through it is seen
// by other users of the query even before it is posted.
db::DataSet *TfrmInitialCustody::row() const {
    return dtmTarvex->qryTvxCUSTODYASSESS;
}

// Called before writes, so that a row just posted or never opened is put into edit first. On a row
// already being edited, an insert included, it does nothing and pending changes stay.
void TfrmInitialCustody::editRow() {
    if (!row()->isEditing()) row()->edit();
}

// Lays out three caption and control pairs to a row, which makes six grid columns; the memos and
// the legal status box span all six. Controls not bound to a column here are filled by showRecord.
void TfrmInitialCustody::buildPreAssessment() {
    auto *outer = new QVBoxLayout(scrolled(tsPreAssessment));
    pnlPreAssessment = named<QWidget>(tsPreAssessment, "pnlPreAssessment");
    outer->addWidget(pnlPreAssessment);
    auto *grid = new QGridLayout(pnlPreAssessment);
    db::DataSet *r = row();
    int line = 0;
    // Pair number col takes grid columns col * 2 and col * 2 + 1, so the middle name, pair 2, sits
    // in columns 4 and 5. The caption is handed back because showRecord hides some captions
    // together with their fields.
    auto pair = [&](int col, const char *caption, QWidget *w) {
        auto *l = new QLabel(QLatin1String(caption), pnlPreAssessment);
        grid->addWidget(l, line, col * 2);
        grid->addWidget(w, line, col * 2 + 1);
        return l;
    };
    edtBookNo = readOnlyEdit(pnlPreAssessment, "edtBookNo");
    edtMNINo = readOnlyEdit(pnlPreAssessment, "edtMNINo");
    pair(0, "Book No.", edtBookNo);
    pair(1, "MNI No.", edtMNINo);
    ++line;
    edtLastName = readOnlyEdit(pnlPreAssessment, "edtLastName");
    edtFirstName = readOnlyEdit(pnlPreAssessment, "edtFirstName");
    edtMiddleName = readOnlyEdit(pnlPreAssessment, "edtMiddleName");
    pair(0, "Last Name", edtLastName);
    pair(1, "First Name", edtFirstName);
    pair(2, "Middle Name", edtMiddleName);
    ++line;
    edtAssessDateTime = readOnlyEdit(pnlPreAssessment, "edtAssessDateTime");
    pair(0, "Date/Time", edtAssessDateTime);
    edtAdmission = readOnlyEdit(pnlPreAssessment, "edtAdmission");
    lblAdmission = pair(1, "Admission Date/Time", edtAdmission);
    ++line;
    edtCurrentClassification = readOnlyEdit(pnlPreAssessment, "edtCurrentClassification");
    ui::bindLineEdit(edtCurrentClassification, r, QStringLiteral("CURRENTCLASSIFICATION"));
    lblCurrentClassification = pair(0, "Current Classification", edtCurrentClassification);
    edtLastClassification = readOnlyEdit(pnlPreAssessment, "edtLastClassification");
    lblLastClassification = pair(1, "Last Classification Date/Time:", edtLastClassification);
    ++line;
    // Uses two grid rows, caption above box, and moves line past both. The pairs fill rows 0 to 3,
    // so the first memo takes 4 and 5, the second 6 and 7, the legal status box 8 and the last
    // memo 9 and 10.
    auto memo = [&](const char *name, const char *caption, const char *field) {
        auto *m = named<QPlainTextEdit>(pnlPreAssessment, name);
        ui::bindMemo(m, r, QLatin1String(field));
        m->setMaximumHeight(70);
        grid->addWidget(new QLabel(QLatin1String(caption), pnlPreAssessment), line, 0, 1, 6);
        ++line;
        grid->addWidget(m, line, 0, 1, 6);
        ++line;
        return m;
    };
    memSeriousCurrent = memo("memSeriousCurrent", "Most Serious Current Charges/Offense:", "SERIOUSCURRENTCHARGES");
    memSeriousDetainer = memo("memSeriousDetainer", "Most Serious Detainer Charges:", "SERIOUSDETAINERCHARGES");
    auto *legal = named<QGroupBox>(pnlPreAssessment, "gbLegalStatus");
    legal->setTitle(QStringLiteral("Legal Status:"));
    auto *ll = new QHBoxLayout(legal);
    auto box = [&](const char *name, const char *caption, const char *field) {
        auto *c = named<QCheckBox>(legal, name);
        c->setText(QLatin1String(caption));
        ui::bindCheckBox(c, r, QLatin1String(field));
        ll->addWidget(c);
        return c;
    };
    chkPretrial = box("chkPretrial", "Pretrial", "PRETRIAL");
    chkSentenced = box("chkSentenced", "Sentenced", "SENTENCED");
    chkParoleViolator = box("chkParoleViolator", "Parole Violator", "PAROLEVIOLATOR");
    chkProbationViolator = box("chkProbationViolator", "Probation Violator", "PROBATIONVIOLATOR");
    chkFED = box("chkFED", "FED", "FEDERAL");
    chkDOC = box("chkDOC", "DOC", "DOC");
    // These two show their state but can't be changed here: they pass mouse clicks through and
    // take no keyboard focus. Disabling them would do the same but grey them out.
    for (QCheckBox *c : {chkFED, chkDOC})
        c->setAttribute(Qt::WA_TransparentForMouseEvents), c->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(legal, line++, 0, 1, 6);
    memOtherLegalStatus = memo("memOtherLegalStatus", "Other:", "OTHERLEGALSTATUS");
    auto *buttons = new QHBoxLayout;
    btnViewCharges = named<QPushButton>(tsPreAssessment, "btnViewCharges");
    btnViewCharges->setText(QStringLiteral("View Char&ges"));
    btnViewPriorConvictions = named<QPushButton>(tsPreAssessment, "btnViewPriorConvictions");
    btnViewPriorConvictions->setText(QStringLiteral("View &Prior Convictions"));
    buttons->addWidget(btnViewCharges);
    buttons->addWidget(btnViewPriorConvictions);
    buttons->addStretch();
    outer->addLayout(buttons);
    outer->addStretch();
    connect(btnViewCharges, &QPushButton::clicked, this, &TfrmInitialCustody::showCharges);
    connect(btnViewPriorConvictions, &QPushButton::clicked, this, &TfrmInitialCustody::showPriorConvictions);
}

// Builds the officer choice and a block of caption, answer list and points for each entry of
// custody::Items(). The lists stay empty until loadAnswerLists fills them, as their query may not
// be open yet.
void TfrmInitialCustody::buildAssessment() {
    auto *outer = new QVBoxLayout(scrolled(tsAssessment));
    db::DataSet *r = row();
    auto *officer = new QHBoxLayout;
    officer->addWidget(new QLabel(QStringLiteral("Officer Conducting Assessment:"), tsAssessment));
    lkpAssessOfficer = named<ui::LookupCombo>(tsAssessment, "lkpAssessOfficer");
    // Without dtmMastCfg the list of employees has no source; the combo is still bound, so a
    // stored name can be shown.
    if (dtmMastCfg) {
        lkpAssessOfficer->setListSource(dtmMastCfg->tblEmpMast, QStringLiteral("NAME"), QStringLiteral("NAME"));
        lkpAssessOfficer->setListColumns(
            {{QStringLiteral("NAME"), QStringLiteral("Name"), 30}, {QStringLiteral("PERNO"), QStringLiteral("PER. NO."), 10}});
    }
    ui::bindLookupCombo(lkpAssessOfficer, r, QStringLiteral("ASSESSOFFICERNAME"));
    // Keeps the officer's number in step with the name: choosing a name looks up its PERNO, and an
    // empty name, or no employee table, clears the number so that no old one stays beside it.
    connect(lkpAssessOfficer, &ui::LookupCombo::choiceMade, this, [this] {
        editRow();
        const QString name = lkpAssessOfficer->currentText().trimmed();
        db::Field *no = row()->fieldByName(QStringLiteral("ASSESSOFFICERNO"));
        if (name.isEmpty() || !dtmMastCfg)
            no->clear();
        else
            no->setValue(dtmMastCfg->tblEmpMast->lookup(QStringLiteral("NAME"), name, QStringLiteral("PERNO")));
    });
    officer->addWidget(lkpAssessOfficer, 1);
    outer->addLayout(officer);
    pnlAssessment1 = named<QWidget>(tsAssessment, "pnlAssessment1");
    pnlAssessment2 = named<QWidget>(tsAssessment, "pnlAssessment2");
    QGridLayout *grids[2] = {new QGridLayout(pnlAssessment1), new QGridLayout(pnlAssessment2)};
    const auto &items = custody::Items();
    // The first five items go to the left panel and the rest to the right, two grid rows apiece.
    // Item 7, for example, goes right with 7 % 5 = 2, so its caption is in row 4 and its answer in
    // row 5. The layout holds ten items: an eleventh would land on the rows of the sixth.
    for (int i = 0; i < int(items.size()); ++i) {
        QWidget *panel = i < 5 ? pnlAssessment1 : pnlAssessment2;
        QGridLayout *g = grids[i < 5 ? 0 : 1];
        const int at = (i % 5) * 2;
        auto *caption = new QLabel(custody::Caption(items[size_t(i)], m_reclass), panel);
        // The object names end in the item's question code, not its index, so they stay with the
        // question if the items are reordered.
        caption->setObjectName(QStringLiteral("lblQuestion%1").arg(items[size_t(i)].question));
        auto *combo = new QComboBox(panel);
        combo->setObjectName(QStringLiteral("lkpQuestion%1").arg(items[size_t(i)].question));
        combo->setMinimumWidth(480);
        auto *pts = new QLabel(panel);
        pts->setObjectName(QStringLiteral("lblPoints%1").arg(items[size_t(i)].question));
        pts->setMinimumWidth(40);
        g->addWidget(caption, at, 0, 1, 2);
        g->addWidget(combo, at + 1, 0);
        g->addWidget(pts, at + 1, 1);
        // The three lists are filled in the order of custody::Items(). answerChosen,
        // loadAnswerLists and showTotals use one index for the item, its controls and its points,
        // so an entry must be added to all of them or none.
        lkpQuestions << combo;
        lblQuestions << caption;
        lblPoints << pts;
        // activated is sent for a choice by the user, not when code sets the index, so filling the
        // lists does not rescore or edit the row. The index i is captured by value because the
        // loop variable is gone by then.
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, i] { answerChosen(i); });
    }
    lblHighCustodyScore = named<QLabel>(pnlAssessment1, "lblHighCustodyScore");
    lblHighCustodyScore->setWordWrap(true);
    // The XX in the text is replaced by the site's own threshold, so the note shown always agrees
    // with the one the alarm in showTotals uses.
    lblHighCustodyScore->setText(
        QStringLiteral("If score XX or higher, assign to maximum custody. (Complete remaining items, even if the "
                       "inmate already assigned to maximum custody)")
            .replace(QStringLiteral("XX"), QString::number(m_thresholds.highCustodyScore)));
    // Appends a caption and value below what the grid already holds, so the order of the calls is
    // the order on screen.
    auto total = [](QWidget *panel, QGridLayout *g, const char *name, const char *caption) {
        auto *l = new QLabel(QLatin1String(caption), panel);
        auto *v = named<QLabel>(panel, name);
        // A label leaves its background unpainted by default; without this the red that showTotals
        // puts in the palette would not be seen.
        v->setAutoFillBackground(true);
        v->setMinimumWidth(40);
        v->setAlignment(Qt::AlignCenter);
        const int at = g->rowCount();
        g->addWidget(l, at, 0, Qt::AlignRight);
        g->addWidget(v, at, 1);
        return v;
    };
    // The five items of the left grid fill rows 0 to 9, so the note goes to row 10 and the
    // subtotal under it to row 11. The note must be added first to stay above the total.
    grids[0]->addWidget(lblHighCustodyScore, grids[0]->rowCount(), 0, 1, 2);
    lblSubTotal1 = total(pnlAssessment1, grids[0], "lblSubTotal1", "SubTotal 1 (Items A-E):");
    lblSubTotal2 = total(pnlAssessment2, grids[1], "lblSubTotal2", "SubTotal 2 (Items F-J):");
    lblCompTotal = total(pnlAssessment2, grids[1], "lblCompTotal", "Comprehensive Total:");
    auto *panels = new QHBoxLayout;
    panels->addWidget(pnlAssessment1);
    panels->addWidget(pnlAssessment2);
    outer->addLayout(panels, 1);
}

// Lays out, from top to bottom, the scored result and housing unit, the factors, the override with
// its recommendation, and the supervisor's decision. Enabling is left to showRecord,
// overrideClicked and approvalChanged.
void TfrmInitialCustody::buildSummary() {
    auto *outer = new QVBoxLayout(scrolled(tsSummary));
    pnlSummary = named<QWidget>(tsSummary, "pnlSummary");
    outer->addWidget(pnlSummary, 1);
    db::DataSet *r = row();
    auto *sl = new QVBoxLayout(pnlSummary);
    auto *top = new QHBoxLayout;
    // Read-only because the result is computed: UpdateCustodyAssesmentLevel writes CUSTODYRESULT
    // and GoCalculateDorranQuestionary writes COMPTOTAL.
    edtCustodyResult = readOnlyEdit(pnlSummary, "edtCustodyResult");
    ui::bindLineEdit(edtCustodyResult, r, QStringLiteral("CUSTODYRESULT"));
    edtSummaryTotal = readOnlyEdit(pnlSummary, "edtSummaryTotal");
    ui::bindLineEdit(edtSummaryTotal, r, QStringLiteral("COMPTOTAL"));
    // The unit as the officer names it; the row keeps the picker's record.
    deedtHousingUnit = readOnlyEdit(pnlSummary, "deedtHousingUnit");
    btnHousingUnit = named<QPushButton>(pnlSummary, "btnHousingUnit");
    btnHousingUnit->setText(QStringLiteral("..."));
    btnHousingUnit->setMaximumWidth(30);
    top->addWidget(new QLabel(QStringLiteral("Custody level indicated by scale:"), pnlSummary));
    top->addWidget(edtCustodyResult);
    top->addWidget(new QLabel(QStringLiteral("Comprehensive Total:"), pnlSummary));
    top->addWidget(edtSummaryTotal);
    top->addWidget(new QLabel(QStringLiteral("Housing Unit:"), pnlSummary));
    top->addWidget(deedtHousingUnit, 1);
    top->addWidget(btnHousingUnit);
    sl->addLayout(top);
    connect(btnHousingUnit, &QPushButton::clicked, this, &TfrmInitialCustody::housingUnitClick);

    auto *factors = named<QGroupBox>(pnlSummary, "gbFactors");
    factors->setTitle(QStringLiteral(
        "Check All Factors that Apply to this Inmate for Purpose of Over-Riding Scored Custody Level"));
    auto *fl = new QGridLayout(factors);
    // Pairs of caption and column. Ticking a factor is only recorded in the row; nothing in this
    // dialog sets the override or the level from it. A new factor needs its column in the
    // assessment table and an entry here.
    const struct {
        const char *caption;
        std::vector<std::pair<const char *, const char *>> boxes;
    } groups[] = {
        {"Non-Discretionary - Minimum Custody Restrictions",
         {{"Sex Offender", "SEX_OFFENDER"}, {"Sentenced to DOC", "SENTENCED_TO_DOC"}}},
        {"Non-Discretionary - Min/Med Custody Restrictions",
         {{"Sentenced to 20 years or more", "SENTENCE_TO_20YEARS_OR_MORE"}}},
        {"Discretionary Over-Ride - Higher Custody",
         {{"Known Management Problem", "KNOWN_MANAGEMENT_PROB"},
          {"Current Escape threat", "ESCAPE_THREAT"},
          {"Serious violence threat", "SERIOUS_VIOLENCE_THREAT"},
          {"Prior Record More Severe Than Scored", "PRIOR_RECORD_MORE_SEVERE_THAN_SCORED"},
          {"Offense More Severe Than Scored", "OFFENSE_MORE_SEVERE_THAN_SCORED"},
          {"Felony Detainer or Warrant", "FELONY_DETAINER_OR_WARRANT"},
          {"Current Mental Status", "CURRENT_MENTAL_STATUS"},
          {"Federal Inmate", "FEDERAL_INMATE"},
          {"High Bail Amount", "HIGH_BAIL_AMOUNT"}}},
        {"Discretionary Over-Ride - Lower Custody",
         {{"Prior Good Institutional Conduct", "PRIOR_GOOD_INSTITUTIONAL_CONDUCT"},
          {"Isolated Prior Institutional Misconduct", "ISOLATED_PRIOR_INSTITUTIONAL_MISCONDUCT"},
          {"Offense Not As Serious as Scored", "OFFENSE_NOT_AS_SERIOUS_AS_SCORED"},
          {"Prior Record Less Severe Than Scored", "PRIOR_RECORD_LESS_SEVERE_THAN_SCORED"},
          {"Physical Vulnerability", "PHYSICAL_VULNERABILITY"},
          {"Emotional Vulnerability", "EMOTIONAL_VULNERABILITY"}}},
    };
    // Three columns: the two short non-discretionary groups share the first, so that the page is
    // no wider than the window.
    const struct { int row, column, rows; } places[] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 2}, {0, 2, 2}};
    // Index into places, which is parallel to groups: the third group, g = 2, goes to row 0,
    // column 1 and spans two rows. A new group needs a place of its own, or the index runs past
    // the array.
    int g = 0;
    for (const auto &grp : groups) {
        auto *box = new QGroupBox(QLatin1String(grp.caption), factors);
        box->setObjectName(QStringLiteral("gbFactorGroup%1").arg(g + 1));
        auto *bl = new QVBoxLayout(box);
        for (const auto &[caption, column] : grp.boxes) {
            auto *c = new QCheckBox(QLatin1String(caption), box);
            // The name is built from the column, as in chkSEX_OFFENDER, and is therefore unique as
            // long as no column is listed twice.
            c->setObjectName(QStringLiteral("chk") + QLatin1String(column));
            ui::bindCheckBox(c, r, QLatin1String(column));
            bl->addWidget(c);
            chkFactors << c;
        }
        // Takes up the spare height, so that a short group keeps its boxes at the top when a
        // taller neighbour stretches it.
        bl->addStretch();
        fl->addWidget(box, places[g].row, places[g].column, places[g].rows, 1);
        ++g;
    }
    // Equal stretch keeps the three columns sharing extra width evenly, whatever the length of
    // their captions.
    for (int c = 0; c < 3; ++c)
        fl->setColumnStretch(c, 1);
    sl->addWidget(factors);
    auto *other = new QHBoxLayout;
    chkOther = named<QCheckBox>(pnlSummary, "chkOther");
    chkOther->setText(QStringLiteral("Other,"));
    ui::bindCheckBox(chkOther, r, QStringLiteral("OTHER"));
    memOtherExplain = named<QPlainTextEdit>(pnlSummary, "memOtherExplain");
    memOtherExplain->setMaximumHeight(40);
    ui::bindMemo(memOtherExplain, r, QStringLiteral("OTHER_EXPLAIN"));
    other->addWidget(chkOther);
    other->addWidget(new QLabel(QStringLiteral("If other, specify:"), pnlSummary));
    other->addWidget(memOtherExplain, 1);
    sl->addLayout(other);
    // clicked reports the user's clicks and not changes made by code; the starting state of the
    // explanation is set by showRecord from the box itself.
    connect(chkOther, &QCheckBox::clicked, this, [this](bool on) { setEditable(memOtherExplain, on); });

    auto *ov = new QGridLayout;
    chkOverride = named<QCheckBox>(pnlSummary, "chkOverride");
    chkOverride->setText(QStringLiteral("Override of Scored custody level is recommended?"));
    ui::bindCheckBox(chkOverride, r, QStringLiteral("OVERRIDERECOMMENDED"));
    connect(chkOverride, &QCheckBox::clicked, this, &TfrmInitialCustody::overrideClicked);
    cboRecommendedLevel = named<QComboBox>(pnlSummary, "cboRecommendedLevel");
    // The full list is there for the first display; tabChanged rebuilds it without the scored
    // level each time the Summary page is entered.
    cboRecommendedLevel->addItems(kLevels);
    ui::bindCombo(cboRecommendedLevel, r, QStringLiteral("RECOMMENDEDLEVEL"));
    connect(cboRecommendedLevel, QOverload<int>::of(&QComboBox::activated), this,
            &TfrmInitialCustody::recommendedLevelChanged);
    // Makes a population combo with its read-only description and ties both to a pair of columns.
    // It is used twice, for the recommended and the final population, over the same list in
    // dtmJAILCFG.
    auto population = [&](QWidget *parent, const char *name, const char *descName, const char *codeField,
                          const char *descField) {
        auto *c = named<ui::LookupCombo>(parent, name);
        c->setListSource(dtmJAILCFG->qryCFGPopulationAssigment, QStringLiteral("POPULATION_ASSIGMENT_CODE"),
                         QStringLiteral("POPULATION_ASSIGMENT_CODE"));
        c->setListColumns({{QStringLiteral("POPULATION_ASSIGMENT_CODE"), QStringLiteral("Population Code"), 8},
                           {QStringLiteral("POPULATION_ASSIGMENT_DESC"), QStringLiteral("Description"), 25}});
        ui::bindLookupCombo(c, r, QLatin1String(codeField));
        // Room for the longest code beside the drop-down button.
        c->setMinimumWidth(c->fontMetrics().horizontalAdvance(QStringLiteral("WWWWW")) + 40);
        auto *desc = readOnlyEdit(parent, descName);
        ui::bindLineEdit(desc, r, QLatin1String(descField));
        // The handler outlives this call, so it captures by value. codeField and descField are
        // bare pointers and stay valid because the callers pass string literals; a temporary
        // string's data must not be passed here.
        connect(c, &ui::LookupCombo::choiceMade, this, [this, c, codeField, descField] {
            try {
                editRow();
                const QVariant key = c->keyValue();
                db::DataSet *list = dtmJAILCFG->qryCFGPopulationAssigment;
                // No key or a blank text means no assignment: code and description are cleared
                // together, so that a description never stands without its code.
                if (!key.isValid() || c->currentText().trimmed().isEmpty()) {
                    row()->fieldByName(QLatin1String(codeField))->clear();
                    row()->fieldByName(QLatin1String(descField))->clear();
                    followRecommendation();
                    return;
                }
                row()->fieldByName(QLatin1String(codeField))->setValue(key);
                row()->fieldByName(QLatin1String(descField))
                    ->setValue(list->lookup(QStringLiteral("POPULATION_ASSIGMENT_CODE"), key,
                                            QStringLiteral("POPULATION_ASSIGMENT_DESC")));
                // On an approved override the final population has to follow a changed
                // recommendation at once. In other states this call returns without doing
                // anything.
                followRecommendation();
            } catch (const std::exception &) {
                // a look-up that fails leaves the row as it was
            }
        });
        return std::pair{c, desc};
    };
    // The pair answered by the helper is split into the two members, combo first and description
    // second.
    std::tie(lkpRecommendedPopulation, edtRecommendedPopulationDesc) =
        population(pnlSummary, "lkpRecommendedPopulation", "edtRecommendedPopulationDesc",
                   "RECOMMENDEDPOPULATIONCODE", "RECOMMENDEDPOPULATIONDESC");
    memOverrideExplain = named<QPlainTextEdit>(pnlSummary, "memOverrideExplain");
    memOverrideExplain->setMaximumHeight(50);
    ui::bindMemo(memOverrideExplain, r, QStringLiteral("OVERRIDE_EXPLAIN"));
    ov->addWidget(chkOverride, 0, 0, 1, 4);
    ov->addWidget(new QLabel(QStringLiteral("Recommended Custody Level:"), pnlSummary), 1, 0);
    ov->addWidget(cboRecommendedLevel, 1, 1);
    ov->addWidget(new QLabel(QStringLiteral("Recommended Population Assignment:"), pnlSummary), 1, 2);
    auto *pop = new QHBoxLayout;
    pop->addWidget(lkpRecommendedPopulation);
    pop->addWidget(edtRecommendedPopulationDesc, 1);
    ov->addLayout(pop, 1, 3);
    ov->addWidget(new QLabel(QStringLiteral("Reason for Override (required if overriding): "), pnlSummary), 2, 0);
    ov->addWidget(memOverrideExplain, 2, 1, 1, 3);
    sl->addLayout(ov);

    pnlApproval = named<QGroupBox>(pnlSummary, "pnlApproval");
    pnlApproval->setTitle(QStringLiteral("SUPERVISOR APPROVAL OF OVERRIDE"));
    auto *al = new QGridLayout(pnlApproval);
    auto *choice = named<QGroupBox>(pnlApproval, "rgRecommendedLevel");
    choice->setTitle(QStringLiteral("Recommended Custody Level"));
    auto *cl = new QHBoxLayout(choice);
    // The ids 0, 1 and 2 given below are also the indexes into kApprovalValues and the values of
    // xiRecommendedLevelPreviousState, where -1 means none chosen. Reordering the captions means
    // reordering kApprovalValues, buttons and the states list of showRecord.
    rgRecommendedLevel = new QButtonGroup(this);
    rgRecommendedLevel->setExclusive(false); // "no item selected" is a state of its own
    const char *captions[] = {"Approved", "Disapproved", "Pending"};
    QRadioButton **buttons[] = {&rbApproved, &rbDisapproved, &rbPending};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(QLatin1String(captions[i]), choice);
        b->setObjectName(QStringLiteral("rb") + QLatin1String(captions[i]));
        // Radio buttons of one parent exclude each other by themselves, apart from any group. Both
        // mechanisms must be off before all three can be unchecked; in return, the code has to
        // uncheck the others itself when one is chosen.
        b->setAutoExclusive(false);
        rgRecommendedLevel->addButton(b, i);
        cl->addWidget(b);
        *buttons[i] = b;
    }
    // idClicked answers to clicks and not to setChecked, so showRecord and overrideClicked can set
    // the buttons without starting a decision.
    connect(rgRecommendedLevel, &QButtonGroup::idClicked, this, &TfrmInitialCustody::approvalClicked);
    cboFinalCustodyLevel = named<QComboBox>(pnlApproval, "cboFinalCustodyLevel");
    cboFinalCustodyLevel->addItems(kLevels);
    ui::bindCombo(cboFinalCustodyLevel, r, QStringLiteral("FINALCUSTODYLEVEL"));
    memApprovalExplain = named<QPlainTextEdit>(pnlApproval, "memApprovalExplain");
    memApprovalExplain->setMaximumHeight(40);
    ui::bindMemo(memApprovalExplain, r, QStringLiteral("APPROVALEXPLAIN"));
    lkpSupervisor = named<ui::LookupCombo>(pnlApproval, "lkpSupervisor");
    if (dtmMastCfg) {
        lkpSupervisor->setListSource(dtmMastCfg->tblEmpMast, QStringLiteral("NAME"), QStringLiteral("NAME"));
        lkpSupervisor->setListColumns(
            {{QStringLiteral("NAME"), QStringLiteral("Name"), 30}, {QStringLiteral("PERNO"), QStringLiteral("PER. NO."), 10}});
    }
    ui::bindLookupCombo(lkpSupervisor, r, QStringLiteral("SUPERVISORNAME"));
    // A rank and a full name, whole.
    lkpSupervisor->setMinimumWidth(lkpSupervisor->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 22 + 40);
    // As with the assessing officer, the number follows the name, and an empty name clears it.
    // SaveAndExit checks the name and not the number.
    connect(lkpSupervisor, &ui::LookupCombo::choiceMade, this, [this] {
        editRow();
        const QString name = lkpSupervisor->currentText().trimmed();
        db::Field *no = row()->fieldByName(QStringLiteral("SUPERVISORNO"));
        if (name.isEmpty() || !dtmMastCfg)
            no->clear();
        else
            no->setValue(dtmMastCfg->tblEmpMast->lookup(QStringLiteral("NAME"), name, QStringLiteral("PERNO")));
    });
    edtSupervisorNo = readOnlyEdit(pnlApproval, "edtSupervisorNo");
    ui::bindLineEdit(edtSupervisorNo, r, QStringLiteral("SUPERVISORNO"));
    // Uses the same helper as the recommendation, with the columns an approval fills by copying
    // and a disapproval leaves to the supervisor.
    std::tie(lkpFinalPopulation, edtFinalPopulationDesc) =
        population(pnlApproval, "lkpFinalPopulation", "edtFinalPopulationDesc", "FINALRECOMMENDEDPOPULATIONCODE",
                   "FINALRECOMMENDEDPOPULATIONDESC");
    al->addWidget(choice, 0, 0, 1, 2);
    al->addWidget(new QLabel(QStringLiteral("Final Custody Level:"), pnlApproval), 0, 2);
    al->addWidget(cboFinalCustodyLevel, 0, 3);
    al->addWidget(new QLabel(QStringLiteral("Explanation of Disapproval:"), pnlApproval), 1, 0);
    al->addWidget(memApprovalExplain, 1, 1, 1, 3);
    al->addWidget(new QLabel(QStringLiteral("Supervisor Conducting Review: "), pnlApproval), 2, 0);
    al->addWidget(lkpSupervisor, 2, 1);
    al->addWidget(new QLabel(QStringLiteral("Supervisor Per No."), pnlApproval), 2, 2);
    al->addWidget(edtSupervisorNo, 2, 3);
    al->addWidget(new QLabel(QStringLiteral("Final Population Assignment:"), pnlApproval), 3, 0);
    auto *fp = new QHBoxLayout;
    fp->addWidget(lkpFinalPopulation);
    fp->addWidget(edtFinalPopulationDesc, 1);
    al->addLayout(fp, 3, 1, 1, 3);
    sl->addWidget(pnlApproval);
}

// The memo fills its page and scrolls by itself, so this page gets its layout directly and no
// scroll area.
void TfrmInitialCustody::buildComments() {
    auto *l = new QVBoxLayout(tsComments);
    memComments = named<QPlainTextEdit>(tsComments, "memComments");
    ui::bindMemo(memComments, row(), QStringLiteral("COMMENTS"));
    l->addWidget(memComments, 1);
    btnSpellCheck = named<QPushButton>(tsComments, "btnSpellCheck");
    btnSpellCheck->setText(QStringLiteral("Spell Chec&k"));
    auto *bl = new QHBoxLayout;
    bl->addWidget(btnSpellCheck);
    bl->addStretch();
    l->addLayout(bl);
    connect(btnSpellCheck, &QPushButton::clicked, this, &TfrmInitialCustody::spellCheck);
    // Unknown words of the comments are underlined as they are typed.
    if (dtmSpellCheck) dtmSpellCheck->InitializeSpellChecker(dtmTarvex->xsTvxUserName, memComments);
}

// Puts the status, the level in force and the buttons under the pages. The four commands are
// actions with a button each, so that one enabled state governs both.
void TfrmInitialCustody::buildBottom() {
    auto *bottom = new QHBoxLayout;
    auto *status = new QLabel(QStringLiteral("Status:"), this);
    lblStatus = named<QLabel>(this, "lblStatus");
    auto *level = new QLabel(QStringLiteral("Custody Level:"), this);
    lblCustodyLevel = named<QLabel>(this, "lblCustodyLevel");
    QFont strong = lblStatus->font();
    strong.setBold(true);
    lblStatus->setFont(strong);
    lblCustodyLevel->setFont(strong);
    bottom->addWidget(status);
    bottom->addWidget(lblStatus);
    bottom->addSpacing(20);
    bottom->addWidget(level);
    bottom->addWidget(lblCustodyLevel);
    bottom->addStretch();
    auto action = [this](const char *name, const char *caption) {
        auto *a = new QAction(QLatin1String(caption), this);
        a->setObjectName(QLatin1String(name));
        addAction(a);
        return a;
    };
    // The button's click triggers the action, and the action's changed signal carries its enabled
    // state back. Code that wants to forbid a command therefore disables the action, not the
    // button.
    auto button = [this, bottom](const char *name, QAction *a) {
        auto *b = named<QPushButton>(this, name);
        b->setText(a->text());
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
        bottom->addWidget(b);
        return b;
    };
    actViewSummary = action("actViewSummary", "&View Summary");
    actSaveAndExit = action("actSaveAndExit", "Save and E&xit");
    actSaveSoFar = action("actSaveSoFar", "&Save So Far");
    actPrintAssessment = action("actPrintAssessment", "Print &Assessment");
    btnViewSummary = button("btnViewSummary", actViewSummary);
    btnSaveSoFar = button("btnSaveSoFar", actSaveSoFar);
    btnSaveAndExit = button("btnSaveAndExit", actSaveAndExit);
    btnPrintAssessment = button("btnPrintAssessment", actPrintAssessment);
    btnCancel = named<QPushButton>(this, "btnCancel");
    btnCancel->setText(QStringLiteral("&Cancel"));
    bottom->addWidget(btnCancel);
    // The constructor has already set a QVBoxLayout on the dialog, which makes the cast hold;
    // adding to it last puts this row below the pages.
    static_cast<QVBoxLayout *>(layout())->addLayout(bottom);
    // Cancel goes through reject() to done(), which asks about unsaved changes.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Switching the page this way still passes through tabChanged, so the check on answered
    // questions holds for the button as it does for a click on the tab.
    connect(actViewSummary, &QAction::triggered, this, [this] { pgcCustody->setCurrentWidget(tsSummary); });
    connect(actSaveAndExit, &QAction::triggered, this, [this] { SaveAndExit(); });
    // Stores the row and goes on working. The level is brought up to date before the post;
    // afterwards the row is read back and put into edit again, so the window holds it as it did
    // before. None of SaveAndExit's checks on the override are made here, so an unfinished
    // decision can be stored.
    connect(actSaveSoFar, &QAction::triggered, this, [this] {
        try {
            if (row()->isEditing()) {
                UpdateCustodyAssesmentLevel();
                row()->post();
            }
            row()->refresh();
            editRow();
        } catch (const std::exception &e) {
            ui::setScreenCursor(Qt::ArrowCursor);
            ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                    QStringLiteral(" / procedure: TfrmInitialCustody.actSaveSoFarExecute"));
        }
        updateActions();
    });
    connect(actPrintAssessment, &QAction::triggered, this, [] { PrintCustodyAssessment(); });
}

// --- showing the record ---------------------------------------------------------------------

void TfrmInitialCustody::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    // A show event comes again when the window is hidden and shown or restored; reading the record
    // a second time would reset the page and the controls in the middle of the work.
    if (m_shown) return;
    // Set before the record is read, since showRecord can open message boxes, during which further
    // events arrive.
    m_shown = true;
    showRecord();
}

// Takes the row into edit, fills the unbound controls and lists, then settles what may be changed.
// m_loading is on for the whole run, so tabChanged, approvalClicked and the field handler don't
// act on values that are merely being shown. A failure is reported and still reaches the end,
// where m_loading is cleared.
void TfrmInitialCustody::showRecord() {
    m_loading = true;
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *r = row();
    try {
        // The row is held for this window (its record lock) until it is saved or given up.
        if (!r->isEditing()) r->edit();
        // The later test wins: a reclassification keeps its own title even when
        // xbNewAssessmentModify is set too.
        QString lead = QStringLiteral("Initial Custody Classification For Inmate: [");
        if (t->xbNewAssessmentModify) lead = QStringLiteral("Modified Initial Custody Classification For Inmate: [");
        if (m_reclass) lead = QStringLiteral("Custody Reclassification For Inmate: [");
        setWindowTitle(lead + t->xsInmateFullName + QStringLiteral("] Book No # [") + t->xsTvxNO +
                       QStringLiteral(" ]"));
        // A reclassification shows the earlier classification and its date; an initial one shows
        // the admission date in their stead.
        for (QWidget *w : {static_cast<QWidget *>(lblCurrentClassification), static_cast<QWidget *>(edtCurrentClassification),
                           static_cast<QWidget *>(lblLastClassification), static_cast<QWidget *>(edtLastClassification)})
            w->setVisible(m_reclass);
        lblAdmission->setVisible(!m_reclass);
        edtAdmission->setVisible(!m_reclass);
        // The booking may be absent, closed or empty. text() then gives blanks for the names, and
        // the admission date makes the same tests itself because it needs the field's display
        // text.
        db::DataSet *b = t->xsJailTableInUse;
        edtBookNo->setText(text(r, "BOOKNO"));
        edtMNINo->setText(text(r, "MNINO"));
        edtLastName->setText(text(b, "LNAME"));
        edtFirstName->setText(text(b, "FNAME"));
        edtMiddleName->setText(text(b, "MNAME"));
        edtAdmission->setText(b && b->isActive() && !b->isEmpty() && b->findField(QStringLiteral("BOOKTIMESTAMP"))
                                  ? b->fieldByName(QStringLiteral("BOOKTIMESTAMP"))->displayText()
                                  : QString());
        edtAssessDateTime->setText(r->fieldByName(QStringLiteral("CUSTASSESSDATETIME"))->displayText());
        edtLastClassification->setText(r->fieldByName(QStringLiteral("LASTCLASSIFICATIONDATETIME"))->displayText());
        showHousingUnit();
        // Status and approval choice.
        const QString approval = text(r, "SUPERVISORAPPROVAL");
        const QStringList states{QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("P")};
        // An approval of "F" or none at all is not in states and gives -1, which matches no button
        // id, so all three end up unchecked. "D" gives 1 and checks Disapproved alone.
        const int index = int(states.indexOf(approval));
        for (QAbstractButton *b2 : rgRecommendedLevel->buttons())
            b2->setChecked(rgRecommendedLevel->id(b2) == index);
        if (approval == QLatin1String("F"))
            lblStatus->setText(QStringLiteral("Finished"));
        else
            lblStatus->setText(index == 0 ? QStringLiteral("Approved")
                                          : index == 1 ? QStringLiteral("Disapproved")
                                                       : index == 2 ? QStringLiteral("Pending") : QString());
        // approvalClicked compares the next click with this; it must agree with the buttons just
        // set.
        xiRecommendedLevelPreviousState = index;
        // Both queries must be open before the lists are used: loadAnswerLists walks the points,
        // and the population combos look up their descriptions. done() closes them again.
        if (!dtmJAILCFG->qryCustAssessPoints->isActive()) dtmJAILCFG->qryCustAssessPoints->open();
        if (!dtmJAILCFG->qryCFGPopulationAssigment->isActive()) dtmJAILCFG->qryCFGPopulationAssigment->open();
        if (dtmMastCfg) {
            // A table already open is read again, so that employees entered since then can be
            // chosen.
            if (dtmMastCfg->tblEmpMast->isActive())
                dtmMastCfg->tblEmpMast->refresh();
            else
                dtmMastCfg->tblEmpMast->open();
        }
        loadAnswerLists();
        showTotals();
        // m_loading keeps tabChanged from seeing this switch, which is why m_oldTab is set by
        // hand.
        pgcCustody->setCurrentWidget(tsPreAssessment);
        m_oldTab = pgcCustody->currentIndex();
        // Editability by the rights.
        if (t->xbViewMode)
            m_editable = false;
        else if (t->xbIsRelease)
            m_editable = t->xsAddEditCustodyAssess == QLatin1String("FA") && t->xsEditReleasedInmate == QLatin1String("FA");
        else
            m_editable = t->xsAddEditCustodyAssess == QLatin1String("FA");
        // The panels come first and the single controls after them. A disabled panel disables
        // whatever it contains, and enabling it does not reopen a control that was disabled
        // itself, so the finer settings below hold either way.
        for (QWidget *w : {pnlPreAssessment, pnlAssessment1, pnlAssessment2, pnlSummary,
                           static_cast<QWidget *>(pnlApproval), static_cast<QWidget *>(memComments)})
            w->setEnabled(m_editable);
        lkpAssessOfficer->setEnabled(m_editable);
        // What starts disabled, and what the override already enables.
        const bool overridden = overrideChecked();
        const bool approver = t->xsApproveDisapproveOverride == QLatin1String("FA");
        setEditable(memOtherExplain, chkOther->isChecked());
        for (QWidget *w : {static_cast<QWidget *>(memOverrideExplain), static_cast<QWidget *>(cboRecommendedLevel),
                           static_cast<QWidget *>(lkpRecommendedPopulation)})
            setEditable(w, overridden);
        setEditable(pnlApproval, overridden && approver);
        const bool disapproved = approval == QLatin1String("D");
        for (QWidget *w : {static_cast<QWidget *>(memApprovalExplain), static_cast<QWidget *>(cboFinalCustodyLevel),
                           static_cast<QWidget *>(lkpFinalPopulation)})
            setEditable(w, overridden && disapproved);
        setEditable(lkpSupervisor, overridden && (disapproved || approval == QLatin1String("A")));
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: TfrmInitialCustody.FormShow"));
    }
    // Cleared before the warning and updateActions, so that the handlers work normally from here
    // on.
    m_loading = false;
    // Shown just to users who can edit, since to others a level that is not recalculated makes no
    // difference.
    if (m_editable && !m_thresholds.configured())
        ui::MessageBox::warning(QStringLiteral(
            "The custody score thresholds are not set up for this site, so the custody level will not be "
            "calculated. Please ask your system administrator to set them."));
    updateActions();
}

// Every change of a control's editability goes through here, so that m_editable can't be bypassed:
// in a read-only window a request to open a control closes it. The cyan background marks what can
// be filled in; otherwise the dialog's button colour is used.
void TfrmInitialCustody::setEditable(QWidget *w, bool on) {
    if (!m_editable) on = false;
    w->setEnabled(on);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, on ? QColor(Qt::cyan) : palette().color(QPalette::Button));
    w->setPalette(p);
}

// Walks the whole points query once per item and keeps the rows whose QUESTION equals the item's
// code, with their points as item data. It then selects the stored answer by its text. The query's
// position is moved, so nothing else should rely on its current row.
void TfrmInitialCustody::loadAnswerLists() {
    // Each item lists its own code's answers, lowest points first (the query's order).
    db::DataSet *list = dtmJAILCFG->qryCustAssessPoints;
    const auto &items = custody::Items();
    for (int i = 0; i < int(items.size()); ++i) {
        QComboBox *c = lkpQuestions[i];
        c->clear();
        // The code depends on m_reclass, so an initial classification and a reclassification can
        // offer different answers for the same item.
        const QString code = custody::AnswerCode(items[size_t(i)], m_reclass);
        for (list->first(); !list->eof(); list->next())
            if (list->fieldByName(QStringLiteral("QUESTION"))->asString().trimmed() == code)
                c->addItem(list->fieldByName(QStringLiteral("ANSWER"))->asString(),
                           list->fieldByName(QStringLiteral("POINTS"))->asInteger());
        const QString stored = text(row(), custody::AnswerColumn(items[size_t(i)]).toLatin1().constData());
        int at = stored.isEmpty() ? -1 : c->findText(stored);
        // An answer no longer configured still shows as it was stored.
        if (!stored.isEmpty() && at < 0) {
            // Added without points as data. answerChosen sees the missing data and leaves the
            // points column alone when this entry is picked.
            c->addItem(stored);
            at = c->count() - 1;
        }
        // Needed even for -1: a combo selects its first entry when filled from empty, and an
        // unanswered question would look answered and pass AllQuestionsAnswered.
        c->setCurrentIndex(at);
    }
}

// Takes the points from the row, not from the lists, so the score rests on what will be stored. An
// unanswered item stays unset, which is different from an answer worth 0 points.
custody::Points TfrmInitialCustody::points() const {
    custody::Points p;
    const auto &items = custody::Items();
    for (size_t i = 0; i < items.size(); ++i) {
        db::Field *f = row()->fieldByName(custody::PointsColumn(items[i]));
        if (!f->isNull()) p[i] = int(f->asInteger());
    }
    return p;
}

// The order matters: answer and points go into the row first, then the totals are added from the
// row, then the level is scored. A blank answer writes nothing, but the totals and level are still
// worked out.
void TfrmInitialCustody::answerChosen(int item) {
    const auto &it = custody::Items()[size_t(item)];
    QComboBox *c = lkpQuestions[item];
    const QString answer = c->currentText().trimmed();
    try {
        if (!answer.isEmpty()) {
            editRow();
            row()->fieldByName(custody::AnswerColumn(it))->setValue(answer);
            const QVariant pts = c->currentData();
            // An answer without points data leaves the column as it is; writing the empty value
            // would turn the item into an unscored one.
            if (pts.isValid()) row()->fieldByName(custody::PointsColumn(it))->setValue(pts);
        }
        GoCalculateDorranQuestionary();
        UpdateCustodyAssesmentLevel();
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TfrmInitialCustody.lkpQuestionCloseUp"));
    }
    updateActions();
}

// Adds up the points of the row and stores both subtotals and the total. It does not touch the
// level, so callers follow it with UpdateCustodyAssesmentLevel.
void TfrmInitialCustody::GoCalculateDorranQuestionary() {
    const custody::Totals t = custody::Add(points());
    editRow();
    auto store = [this](const char *column, int v) {
        db::Field *f = row()->fieldByName(QLatin1String(column));
        // A column is written when it is null or differs, so recounting the same answers sets no
        // field and sends no change. Null is tested apart from the number: a first total of 0 is
        // still stored as 0.
        if (f->isNull() || f->asInteger() != v) f->setValue(v);
    };
    store("SUBTOTAL1", t.subtotal1);
    store("SUBTOTAL2", t.subtotal2);
    store("COMPTOTAL", t.total);
    showTotals();
}

// Scores the row's points against the thresholds and stores the outcome in CUSTODYRESULT, with no
// level kept as null. It reports its own errors and does not pass them on, so callers continue
// after a failure with the former result.
void TfrmInitialCustody::UpdateCustodyAssesmentLevel() {
    try {
        const QString level = custody::ScoredLevel(custody::Add(points()), m_thresholds);
        db::Field *f = row()->fieldByName(QStringLiteral("CUSTODYRESULT"));
        // Leaves before editRow, so an unchanged level doesn't put the row into edit. A null
        // column reads as empty and equals having no level.
        if (f->asString() == level) return;
        editRow();
        if (level.isEmpty())
            f->clear();
        else
            f->setValue(level);
    } catch (const std::exception &e) {
        ui::MessageBox::message(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / Procedure : TfrmInitialCustody.UpdateCustodyAssesmentLevel"));
    }
}

// Works from the item points and not from the stored totals, so it can also be used on loading,
// before anything has been recalculated.
void TfrmInitialCustody::showTotals() {
    const custody::Points p = points();
    const custody::Totals t = custody::Add(p);
    for (int i = 0; i < lblPoints.size(); ++i)
        lblPoints[i]->setText(p[size_t(i)] ? QString::number(*p[size_t(i)]) : QString());
    lblSubTotal1->setText(QString::number(t.subtotal1));
    lblSubTotal2->setText(QString::number(t.subtotal2));
    lblCompTotal->setText(QString::number(t.total));
    // The colours are set in both cases, so the red goes away again when a changed answer brings
    // the subtotal down. The alarm property carries the same state as the colours.
    const bool alarm = custody::Subtotal1Alarm(p, t, m_thresholds);
    QPalette pal = lblSubTotal1->palette();
    pal.setColor(QPalette::Window, alarm ? QColor(Qt::red) : palette().color(QPalette::Button));
    pal.setColor(QPalette::WindowText, alarm ? QColor(Qt::white) : QColor(Qt::black));
    lblSubTotal1->setPalette(pal);
    lblSubTotal1->setProperty("alarm", alarm);
}

// Besides an answer for each item this also asks for the assessing officer's name. It guards the
// Summary page and its button. It looks at the text shown, so a stored answer that is no longer
// configured counts as given.
bool TfrmInitialCustody::AllQuestionsAnswered() const {
    for (QComboBox *c : lkpQuestions)
        if (c->currentText().trimmed().isEmpty()) return false;
    return !row()->fieldByName(QStringLiteral("ASSESSOFFICERNAME"))->isNull() &&
           !row()->fieldByName(QStringLiteral("ASSESSOFFICERNAME"))->asString().isEmpty();
}

// Collects the columns the rule needs and leaves the choice to custody::FinalCustodyResult. The
// override is passed in so that SaveAndExit can use the state it read at its start. Call it after
// the score and any copied recommendation are in the row, since it reads both from there.
QString TfrmInitialCustody::GetFinalCustodyResult(bool overrideChecked) const {
    return custody::FinalCustodyResult(overrideChecked, text(row(), "SUPERVISORAPPROVAL"), text(row(), "CUSTODYRESULT"),
                                       text(row(), "RECOMMENDEDLEVEL"), text(row(), "FINALCUSTODYLEVEL"));
}

// Decides whether SaveAndExit may offer to change the booking. Without the approver's right the
// answer is no, whatever was changed; with it, a new record always counts as changed. Otherwise a
// difference in the override, the decision or one of the three levels is enough.
bool TfrmInitialCustody::OverrideDataChanged() const {
    if (dtmTarvex->xsApproveDisapproveOverride != QLatin1String("FA")) return false;
    if (FNewRecord || overrideChecked() != FPriorOverride) return true;
    return text(row(), "SUPERVISORAPPROVAL") != FPriorSupervisorApproval ||
           text(row(), "RECOMMENDEDLEVEL") != FPriorRecommendLevel ||
           text(row(), "FINALCUSTODYLEVEL") != FPriorFinalCustodyLevel ||
           text(row(), "CUSTODYRESULT") != FPriorCustodyResult;
}

// Runs on field changes while the window is in use, so it must not write to the row itself: that
// would call it again. It is cheap enough to be called freely, and the handlers call it once more
// at their end.
void TfrmInitialCustody::updateActions() {
    TdtmTarvex *t = dtmTarvex;
    actViewSummary->setEnabled(AllQuestionsAnswered());
    // Stricter than Save and Exit in one way: the row must be in edit at that moment. A released
    // inmate's record can't be stored midway even by a user who may edit it.
    actSaveSoFar->setEnabled(row()->isEditing() && !t->xbIsRelease && !t->xbViewMode);
    actSaveAndExit->setEnabled(m_editable);
    btnViewSummary->setEnabled(actViewSummary->isEnabled());
    btnSaveSoFar->setEnabled(actSaveSoFar->isEnabled());
    btnSaveAndExit->setEnabled(actSaveAndExit->isEnabled());
    // Shows the level in force, which may be the scored, the recommended or the final one, and so
    // can differ from the scale's result on the Summary page.
    lblCustodyLevel->setText(GetFinalCustodyResult(overrideChecked()));
}

// --- tabs and the override cycle ------------------------------------------------------------

void TfrmInitialCustody::tabChanged(int index) {
    // The signal comes after the page has changed, so a refusal below means switching back.
    if (m_loading) return;
    if (pgcCustody->widget(index) == tsSummary && !AllQuestionsAnswered()) {
        // Blocked because going back would send the signal again and run this handler a second
        // time. m_oldTab still holds the page the user came from, as it is updated only after this
        // test.
        const QSignalBlocker block(pgcCustody);
        pgcCustody->setCurrentIndex(m_oldTab);
        ui::MessageBox::information(
            QStringLiteral("All questions on the Assessment tab must be answered before viewing summary."));
        return;
    }
    m_oldTab = index;
    if (pgcCustody->widget(index) != tsSummary) return;
    try {
        TdtmTarvex *t = dtmTarvex;
        // The recommended level is one the scale did not give.
        const QString scored = text(row(), "CUSTODYRESULT");
        const QString current = text(row(), "RECOMMENDEDLEVEL");
        {
            // Clearing and refilling would otherwise report changes of the choice that the user
            // did not make. If the stored recommendation is empty or now equals the score,
            // findText gives -1 and nothing is selected.
            const QSignalBlocker block(cboRecommendedLevel);
            cboRecommendedLevel->clear();
            for (const QString &l : kLevels)
                if (l != scored) cboRecommendedLevel->addItem(l);
            cboRecommendedLevel->setCurrentIndex(cboRecommendedLevel->findText(current));
        }
        // Just takes the box away from users without this right; it never enables it, as the panel
        // already rules whether the page can be edited.
        if (t->xsOverrideRecommendedCustodyLevel != QLatin1String("FA")) chkOverride->setEnabled(false);
        if (overrideChecked() && t->xsApproveDisapproveOverride == QLatin1String("FA")) {
            const QString approval = text(row(), "SUPERVISORAPPROVAL");
            if (approval == QLatin1String("P")) setEditable(cboFinalCustodyLevel, true);
            if (approval == QLatin1String("D")) setEditable(deedtHousingUnit, true);
        }
    } catch (const std::exception &e) {
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TfrmInitialCustody.pgcCustodyChange"));
    }
}

// Starts or withdraws an override. Ticking opens the reason and recommendation and sets the
// decision to pending; unticking closes the whole section and clears the recommendation. It does
// nothing while done() is cancelling or the record is loading.
void TfrmInitialCustody::overrideClicked(bool checked) {
    if (FCanceling || m_loading) return;
    const bool approver = dtmTarvex->xsApproveDisapproveOverride == QLatin1String("FA");
    if (checked) {
        for (QWidget *w : {static_cast<QWidget *>(memOverrideExplain), static_cast<QWidget *>(cboRecommendedLevel),
                           static_cast<QWidget *>(lkpRecommendedPopulation)})
            setEditable(w, true);
        // Others may propose an override, but the decision panel opens just for an approver.
        if (approver) setEditable(pnlApproval, true);
        // The buttons don't exclude each other, so all three are set. The previous state follows
        // them by hand, because setChecked does not pass through approvalClicked; a later click on
        // Pending is then seen as no change.
        rbPending->setChecked(true);
        rbApproved->setChecked(false);
        rbDisapproved->setChecked(false);
        xiRecommendedLevelPreviousState = 2;
        // Writes "P" to the row, clears the supervisor and sets the status text, as a click on
        // Pending would.
        approvalChanged(QStringLiteral("P"));
    } else {
        for (QWidget *w : {static_cast<QWidget *>(memOverrideExplain), static_cast<QWidget *>(cboRecommendedLevel),
                           static_cast<QWidget *>(lkpRecommendedPopulation), static_cast<QWidget *>(pnlApproval),
                           static_cast<QWidget *>(memApprovalExplain), static_cast<QWidget *>(cboFinalCustodyLevel),
                           static_cast<QWidget *>(lkpFinalPopulation), static_cast<QWidget *>(lkpSupervisor)})
            setEditable(w, false);
        editRow();
        // The recommendation goes together with its reason. SUPERVISORAPPROVAL is not cleared
        // here; SaveAndExit sets it to "F" when there is no override.
        for (const char *f : {"RECOMMENDEDLEVEL", "RECOMMENDEDPOPULATIONCODE", "RECOMMENDEDPOPULATIONDESC", "OVERRIDE_EXPLAIN"})
            row()->fieldByName(QLatin1String(f))->clear();
        for (QAbstractButton *b : rgRecommendedLevel->buttons())
            b->setChecked(false);
        xiRecommendedLevelPreviousState = -1;
    }
    updateActions();
}

// Handles the supervisor's click: it confirms the loss of a finished disapproval, sets the buttons
// and passes the new state to approvalChanged. id is 0, 1 or 2, as given in buildSummary.
void TfrmInitialCustody::approvalClicked(int id) {
    if (m_loading) return;
    // The click is looked at before the value changes: leaving a complete disapproval clears it.
    const int previous = xiRecommendedLevelPreviousState;
    auto select = [this](int which) {
        for (QAbstractButton *b : rgRecommendedLevel->buttons())
            b->setChecked(rgRecommendedLevel->id(b) == which);
    };
    // A click on the button already chosen unchecks it, as nothing enforces exclusion; it is
    // checked again and the row stays untouched.
    if (id == previous) {
        select(id);
        return;
    }
    // Asks only when a disapproval has its explanation, final level and supervisor name. If one of
    // them is missing, the state changes without a question and this block clears nothing.
    if (overrideChecked() && previous == 1 && !text(row(), "APPROVALEXPLAIN").isEmpty() &&
        !text(row(), "FINALCUSTODYLEVEL").isEmpty() && !text(row(), "SUPERVISORNAME").isEmpty()) {
        if (!ui::MessageBox::confirm(QStringLiteral("Changing the Status will clear the Explanation of Disapproval, "
                                                    "Final Custody Level, and Supervisor Name. Continue?"),
                                     ui::No)) {
            // The clicked button has already changed its look, so declining must restore the
            // former one. previous is 1 here, so the button fetched for the focus exists.
            select(previous);
            rgRecommendedLevel->button(previous)->setFocus();
            return;
        }
        editRow();
        for (const char *f : {"APPROVALEXPLAIN", "FINALCUSTODYLEVEL", "SUPERVISORNAME", "SUPERVISORNO"})
            row()->fieldByName(QLatin1String(f))->clear();
    }
    select(id);
    // Updated once the change is certain; after a refusal it must keep the old value.
    xiRecommendedLevelPreviousState = id;
    approvalChanged(QLatin1String(kApprovalValues[id]));
}

// Stores the decision and brings the dependent columns, controls and status text into line with
// it. value is "A", "D" or "P"; anything else is stored without changing the controls.
void TfrmInitialCustody::approvalChanged(const QString &value) {
    editRow();
    // Read before the column is overwritten, as the clearing below depends on the former decision.
    const bool wasApproved = text(row(), "SUPERVISORAPPROVAL") == QLatin1String("A");
    row()->fieldByName(QStringLiteral("SUPERVISORAPPROVAL"))->setValue(value);
    // followRecommendation checks that the row says "A", so it has to come after the value is set.
    // Going from "A" to "D" clears the copied final level and population, so the supervisor has to
    // enter a decision instead of inheriting the rejected one.
    if (value == QLatin1String("A"))
        followRecommendation();
    else if (wasApproved)
        // What the approval made final was the recommendation; the next decision sets its own.
        for (const char *f : kFinalColumns)
            row()->fieldByName(QLatin1String(f))->clear();
    // The first flag rules the explanation, final level and final population together, the second
    // the supervisor. Approved is (false, true), pending (false, false) and disapproved (true,
    // true).
    auto enable = [this](bool explain, bool supervisor) {
        for (QWidget *w : {static_cast<QWidget *>(memApprovalExplain), static_cast<QWidget *>(cboFinalCustodyLevel),
                           static_cast<QWidget *>(lkpFinalPopulation)})
            setEditable(w, explain);
        setEditable(lkpSupervisor, supervisor);
    };
    if (value == QLatin1String("A")) {
        enable(false, true);
        lblStatus->setText(QStringLiteral("Approved"));
    } else if (value == QLatin1String("P")) {
        enable(false, false);
        // A pending override has no decision yet, so no supervisor may be on record for it.
        row()->fieldByName(QStringLiteral("SUPERVISORNAME"))->clear();
        row()->fieldByName(QStringLiteral("SUPERVISORNO"))->clear();
        lblStatus->setText(QStringLiteral("Pending"));
    } else if (value == QLatin1String("D")) {
        enable(true, true);
        lblStatus->setText(QStringLiteral("Disapproved"));
    }
    updateActions();
}

// Copies the recommended level, population code and description to the final columns while an
// override is approved; in other states it does nothing, so callers needn't check. It runs when
// either side changes and once more in SaveAndExit, so an approved row is stored with both sides
// equal.
void TfrmInitialCustody::followRecommendation() {
    if (!overrideChecked() || text(row(), "SUPERVISORAPPROVAL") != QLatin1String("A")) return;
    editRow();
    for (int i = 0; i < 3; ++i) {
        db::Field *final = row()->fieldByName(QLatin1String(kFinalColumns[i]));
        const db::Field *recommended = row()->fieldByName(QLatin1String(kRecommendedColumns[i]));
        // Null and empty text can read the same as strings, so null is compared as well. Equal
        // columns are not written, which spares needless change signals.
        if (final->asString() != recommended->asString() || final->isNull() != recommended->isNull())
            final->setValue(recommended->value());
    }
}

// Outside an approval, a final level was entered by hand against the old recommendation. It is
// cleared after a confirmation, so that it must be chosen again; with none entered there is
// nothing to ask.
void TfrmInitialCustody::recommendedLevelChanged() {
    // An approved override makes the recommendation final as it stands.
    if (text(row(), "SUPERVISORAPPROVAL") == QLatin1String("A")) {
        followRecommendation();
        return;
    }
    if (text(row(), "FINALCUSTODYLEVEL").isEmpty()) return;
    if (!ui::MessageBox::confirm(QStringLiteral("Changing the Recommended Level will clear the Final Custody Level "
                                                "and you will have to re-enter it. Continue?")))
        return;
    editRow();
    row()->fieldByName(QStringLiteral("FINALCUSTODYLEVEL"))->clear();
    // Adding the first entry to an empty combo selects it. With signals blocked that selection
    // stays inside the combo, and -1 then leaves it without a choice, matching the cleared column.
    const QSignalBlocker block(cboFinalCustodyLevel);
    cboFinalCustodyLevel->clear();
    cboFinalCustodyLevel->addItems(kLevels);
    cboFinalCustodyLevel->setCurrentIndex(-1);
}

// The picker hands its result over in dtmTarvex->xsHousingUnit and not through its return value.
// An empty one is stored as null, and the name shown is then renewed from the row.
void TfrmInitialCustody::housingUnitClick() {
    try {
        ViewHousingUnitSelection();
        editRow();
        db::Field *f = row()->fieldByName(QStringLiteral("HOUSINGUNIT"));
        if (dtmTarvex->xsHousingUnit.isEmpty())
            f->clear();
        else
            f->setValue(dtmTarvex->xsHousingUnit);
        showHousingUnit();
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TfrmiInitailCustody.deedtHousingUnitButtonClick"));
    }
}

void TfrmInitialCustody::showHousingUnit() {
    const QString record = text(row(), "HOUSINGUNIT").trimmed();
    // The row holds the picker's record, which is turned into a readable name with the help of the
    // database. No record means no look-up.
    deedtHousingUnit->setText(record.isEmpty() ? QString() : HousingUnitName(*dtmTarvex->dbJAIL, record));
    // Setting the text leaves the cursor at its end, so a long name would show its tail; this
    // brings the beginning into view.
    deedtHousingUnit->setCursorPosition(0);
}

// --- lists of the Pre-Assessment tab --------------------------------------------------------

void TfrmInitialCustody::showCharges() {
    try {
        db::DataSet *q = dtmTarvex->qryAllCurrentCharges;
        // A query that is not open is treated like one without rows, so the user gets the same
        // message in both cases.
        if (!q->isActive() || q->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("No Current Charges have been entered for this inmate"));
            return;
        }
        ui::LookupDialog dlg(q, QStringLiteral("Current Charges"),
                             {{QStringLiteral("CHARGENO"), QStringLiteral("Charge No."), 10},
                              {QStringLiteral("FSN"), QStringLiteral("Statute"), 14},
                              {QStringLiteral("FSDESC"), QStringLiteral("Charge Description"), 40},
                              {QStringLiteral("GOC"), QStringLiteral("Charge Code"), 10}},
                             false, this);
        dlg.setObjectName(QStringLiteral("frmCurrentCharges"));
        // The list is for looking at: the dialog's result is not used and the assessment row is
        // not touched.
        dlg.exec();
    } catch (const std::exception &e) {
        ui::MessageBox::error(QString::fromUtf8(e.what()) + QStringLiteral(" / Procedure: TfrmInitialCustody.btnViewChargesClick"));
    }
}

void TfrmInitialCustody::showPriorConvictions() {
    try {
        db::DataSet *q = dtmTarvex->qryPriorConvictions;
        // The same rule as for the charges: closed and empty both read as no prior convictions.
        if (!q->isActive() || q->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("Inmate has no prior convictions"));
            return;
        }
        ui::LookupDialog dlg(q, QStringLiteral("Prior Convictions"),
                             {{QStringLiteral("BOOKDATE"), QStringLiteral("Booking Date"), 10},
                              {QStringLiteral("RELDATE"), QStringLiteral("Release Date"), 10},
                              {QStringLiteral("CASENO"), QStringLiteral("Case No."), 10},
                              {QStringLiteral("CHARGENO"), QStringLiteral("Charge No."), 10},
                              {QStringLiteral("CHARGECODE"), QStringLiteral("Charge Code"), 10},
                              {QStringLiteral("FSDESC"), QStringLiteral("Charge Description"), 36},
                              {QStringLiteral("FSN"), QStringLiteral("Statute"), 12}},
                             false, this);
        dlg.setObjectName(QStringLiteral("frmPriorConvictions"));
        // Modal, and the dialog lives on the stack, so it is gone when this returns; the choice
        // made in it is ignored here too.
        dlg.exec();
    } catch (const std::exception &e) {
        ui::MessageBox::error(QString::fromUtf8(e.what()) +
                              QStringLiteral(" / Procedure: TfrmInitialCustody.btnViewPriorConvictionsClick"));
    }
}

void TfrmInitialCustody::spellCheck() {
    // Works on the memo that is bound to COMMENTS, with the user name that buildComments also
    // gives to the checker.
    SpellCheckMemo(memComments, dtmTarvex->xsTvxUserName);
}

// --- saving and closing ---------------------------------------------------------------------

bool TfrmInitialCustody::refuse(const QString &text, QWidget *tab, QWidget *focus) {
    ui::MessageBox::information(text);
    {
        // Blocked because tabChanged might itself refuse the Summary page, with a second message,
        // when questions are unanswered. As it doesn't run, m_oldTab is set here.
        const QSignalBlocker block(pgcCustody);
        pgcCustody->setCurrentWidget(tab);
        m_oldTab = pgcCustody->currentIndex();
    }
    // After the page is switched, so that the control is on the visible page when it gets the
    // focus.
    focus->setFocus();
    // The result is false in every case, so that SaveAndExit can report, move the user and leave
    // in one statement.
    return false;
}

// Checks the override, recalculates, offers to update the booking, then stores and closes. Answers
// true once stored; a refusal or an error answers false and leaves the window open with the
// entries as typed. The override state is read once at the start and used throughout.
bool TfrmInitialCustody::SaveAndExit() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *r = row();
    try {
        const bool overridden = overrideChecked();
        // Blanks count as missing, so a reason made of spaces does not pass.
        auto isNull = [r](const char *f) { return r->fieldByName(QLatin1String(f))->asString().trimmed().isEmpty(); };
        if (overridden && isNull("ASSESSOFFICERNAME"))
            return refuse(QStringLiteral("You must enter an Officer for this assessment!"), tsAssessment, lkpAssessOfficer);
        // Without an override there is nothing to approve, so the record is finished at once. This
        // must come before the approval is read below.
        if (!overridden) {
            editRow();
            r->fieldByName(QStringLiteral("SUPERVISORAPPROVAL"))->setValue(QStringLiteral("F"));
        }
        const QString approval = text(r, "SUPERVISORAPPROVAL");
        if (overridden && (isNull("OVERRIDE_EXPLAIN") || isNull("RECOMMENDEDLEVEL")))
            return refuse(QStringLiteral("You have selected to override the custody level.  You must enter a reason for "
                                         "the override and a recommended custody level!"),
                          tsSummary, memOverrideExplain);
        // A disapproval must give both its reason and a level of its own. The focus goes to the
        // first that is missing: with the explanation given and no level, it is the final level.
        if (overridden && approval == QLatin1String("D") && (isNull("APPROVALEXPLAIN") || isNull("FINALCUSTODYLEVEL")))
            return refuse(QStringLiteral("You have selected to Disapprove the override of custody level.  You must "
                                         "enter a reason for the disapproval AND a Final Custody Level!"),
                          tsSummary, isNull("APPROVALEXPLAIN") ? static_cast<QWidget *>(memApprovalExplain)
                                                               : static_cast<QWidget *>(cboFinalCustodyLevel));
        if (overridden && approval == QLatin1String("D") && isNull("SUPERVISORNAME"))
            return refuse(QStringLiteral("You have selected to Disapprove the override of custody level.  You must "
                                         "select a Supervisor Name!"),
                          tsSummary, lkpSupervisor);
        if (overridden && approval == QLatin1String("A") && isNull("SUPERVISORNAME"))
            return refuse(QStringLiteral("You have selected to Approve the override of custody level.  You must select "
                                         "Supervisor Name!"),
                          tsSummary, lkpSupervisor);
        // Must precede the reading of the level below, which may come from the final columns this
        // fills.
        followRecommendation();
        // The level as the answers score it now.
        GoCalculateDorranQuestionary();
        // The score goes before GetFinalCustodyResult, which reads CUSTODYRESULT.
        UpdateCustodyAssesmentLevel();
        const QString level = GetFinalCustodyResult(overridden);
        // The booking's observation flags may follow the level in force.
        db::DataSet *booking = t->xsJailTableInUse;
        bool updateBooking = false;
        // The name of the booking's column that stands for this level; an empty name means that
        // the level has none, and the booking is then left alone.
        const QString flag = custody::ObservationFlag(level);
        // Asks only if there is something to do: the decision changed, the level has a flag, there
        // is a booking row and its flag is not set already. The tests on the booking come before
        // the field is read, as there may be no booking at all.
        if (OverrideDataChanged() && !flag.isEmpty() && booking && booking->isActive() && !booking->isEmpty() &&
            !booking->fieldByName(flag)->asBoolean())
            updateBooking = ui::MessageBox::confirm(
                QStringLiteral("Would you like to update the Security Housing level in Tarvex to correspond with "
                               "this assessment result [") +
                level + QStringLiteral("]?"),
                ui::Yes);
        // The classification and the booking's flags are stored together or not at all.
        try {
            // The question was asked before this point, so the transaction does not stay open
            // while a message box waits for the user.
            db::inTransaction(*t->dbJAIL, [&] {
                if (updateBooking) {
                    if (!booking->isEditing()) booking->edit();
                    // Sets the flag of the level and clears the others, so that the booking never
                    // keeps the flag of an earlier level beside the new one.
                    for (const QString &f : custody::ObservationFlags())
                        booking->fieldByName(f)->setValue(f == flag);
                    booking->post();
                }
                if (r->isEditing()) r->post();
            });
        } catch (...) {
            // The booking shows what is stored; the classification stays as typed, to be saved again.
            if (updateBooking) {
                // A failure while restoring the booking is dropped on purpose: the rethrow after
                // it then still reports the error that stopped the saving.
                try {
                    if (booking->isEditing()) booking->cancel();
                    booking->refresh();
                } catch (...) {
                }
            }
            throw;
        }
        if (updateBooking) ui::MessageBox::information(QStringLiteral("Update completed."));
        // Reset only after the transaction has succeeded, so that a failed save still counts as a
        // new assessment.
        t->xbNewAssessment = false;
        r->refresh();
        // Leads to done(). The row has been posted by now, so no question about unsaved changes is
        // expected there.
        accept();
        return true;
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TfrmInitialCustody.actSaveAndExitExecute"));
        return false;
    }
}

// accept() and reject() both end here, the latter also when the window is closed by its frame.
// Returning without calling the base keeps the dialog open, which is how a refused exit works.
void TfrmInitialCustody::done(int result) {
    db::DataSet *r = row();
    if (r->isEditing()) {
        // A row opened and left as it was is let go without a question.
        if (r->state() == db::DataSetState::Insert || r->modified()) {
            if (!ui::MessageBox::confirm(QStringLiteral("Are you sure you want to exit without saving? Any changes you "
                                                        "made will not be saved."),
                                         ui::No))
                return;
        }
        // Set before the cancel, so that overrideClicked ignores anything the controls report
        // while the row goes back to its stored values.
        FCanceling = true;
        r->cancel();
    }
    // The lists opened by showRecord are closed, so the next window reads them afresh. The
    // employee table is left open, as showRecord refreshes it if it is.
    for (db::DataSet *q : {static_cast<db::DataSet *>(dtmJAILCFG->qryCustAssessPoints),
                           static_cast<db::DataSet *>(dtmJAILCFG->qryCFGPopulationAssigment)})
        if (q->isActive()) q->close();
    TVtxThemeForm::done(result);
}

// Opens the assessment already in the query. FNewRecord is off, so OverrideDataChanged compares
// with the values held at opening. The caller must have positioned dtmTarvex's query on the row.
int ViewInitialCustody() {
    try {
        TfrmInitialCustody dlg;
        dlg.FNewRecord = false;
        return dlg.exec();
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: ViewInitialCustody"));
        // Neither QDialog::Accepted (1) nor QDialog::Rejected (0), so a caller can tell a failure
        // from a normal end.
        return 3;
    }
}

// FNewRecord keeps the value the class gives it, and the row is expected to be prepared by the
// caller. There is no handler here, so an exception from building the dialog goes on to the
// caller.
int ViewNewCustody() {
    TfrmInitialCustody dlg;
    return dlg.exec();
}
