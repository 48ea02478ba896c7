/*
 * Builds the bond panel of a case, with most of its boxes bound straight to the current row of the
 * Tarvex module's qryCases. A click on one of the three bond choices first enables or locks the
 * option groups, then goes through applyChoice to the module, whose answer colours the amounts.
 * CheckChosenBond does the same check for the choice already stored and sets the module's shared
 * bond flags. The type boxes start hidden and without text, so LayoutBondTypes has to run before
 * they can be used. The bond forms menu collects court details and charges just before a form
 * prints.
 */
#include "fraCaseBond.h"
#include "booking/CaseBondTerms.h"
#include "booking/dtmTarvex.h"
#include "booking/utKvxLinkDll.h"
#include "foundation/config/KvxReportList.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "foundation/signin/dtmAccess.h"
#include "frmChargeSelect.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/DialogSize.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UpperCaseValidator.h"
#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <utility>

namespace {

const QColor kInStep(0, 255, 255); // aqua
const QColor kOutOfStep(255, 0, 0);

// dtmTarvex must exist before the frame is built and for as long as it is used, since the
// constructor already binds to its datasets.
TdtmTarvex &bondModule() {
    return *dtmTarvex;
}

// A column the dataset does not have reads as empty text, and in bondCaseFlag as false, so callers
// need no check of their own.
QString bondCaseText(const char *field) {
    const db::Field *f = bondModule().qryCases->findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

bool bondCaseFlag(const char *field) {
    const db::Field *f = bondModule().qryCases->findField(QLatin1String(field));
    return f && f->asBoolean();
}

// The field name is the column in qryCases; the object name only identifies the widget.
QCheckBox *bondBox(QWidget *parent, const QString &name, const QString &caption, const char *field) {
    auto *b = new QCheckBox(caption, parent);
    b->setObjectName(name);
    ui::bindCheckBox(b, bondModule().qryCases, QLatin1String(field));
    return b;
}

// A line box for a name in capitals that is never narrower than its column's longest name: at
// least as many capitals of average width as the column holds, so the whole name shows, not its
// end. Measured in the font it shows, which the window sets as it is polished.
class WholeNameLine : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Works from the column's length. If the 26 capitals measure 260 pixels and the column holds
    // 40 characters, the text needs 260 * 40 / 26 = 400 pixels, and 404 with the inner space,
    // before margins and frame.
    QSize minimumSizeHint() const override {
        const QSize least = QLineEdit::minimumSizeHint();
        const QString capitals = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        // A box not bound to a column (no length of its own) asks no more than a line's worth.
        const int chars = std::min(maxLength(), 80);
        // The qreal keeps the fraction of the average width until the end; rounding up then avoids
        // cutting the last letter.
        const int text = qCeil(fontMetrics().horizontalAdvance(capitals) * qreal(chars) / capitals.size());
        QStyleOptionFrame o;
        initStyleOption(&o);
        const QMargins margins = textMargins() + contentsMargins();
        // The box keeps 2 pixels each side of its text inside the frame.
        const QSize inside(text + 4 + margins.left() + margins.right(), least.height());
        // The style adds its own frame to the inner size, and the result never falls below what a
        // plain line edit asks for.
        return QSize(
            std::max(least.width(), style()->sizeFromContents(QStyle::CT_LineEdit, &o, inside, this).width()),
            least.height());
    }
};

// With upper set, the box both refuses to keep small letters and grows to its column's length;
// otherwise it is an ordinary line edit.
QLineEdit *bondLine(QWidget *parent, const char *name, const char *field, bool upper) {
    auto *e = upper ? new WholeNameLine(parent) : new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (upper) e->setValidator(new ui::UpperCaseValidator(e));
    ui::bindLineEdit(e, bondModule().qryCases, QLatin1String(field));
    return e;
}

QLineEdit *bondAmount(QWidget *parent, const char *name, const char *field) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    ui::bindMoney(e, bondModule().qryCases, QLatin1String(field));
    return e;
}

} // namespace

// The order matters: the widgets come first, then SetEditable, which touches nearly all of them,
// then the click handlers, and last the forms menu, which fills a button made further up.
TfraCaseBond::TfraCaseBond(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fraCaseBond"));
    db::DataSet *c = bondModule().qryCases;
    auto *layout = new QVBoxLayout(this);

    // The three choices; the officer's and the judge's groups side by side, the officer's as wide as
    // the longest name of its authority asks; the plain boxes and the payer below them.
    auto *choices = new QHBoxLayout;
    chkBondLeo = bondBox(this, QStringLiteral("chkBondLeo"), QStringLiteral("Bond By LEO"), "BONDLEO");
    chkBondJudge = bondBox(this, QStringLiteral("chkBondJudge"), QStringLiteral("Bond By Judge"), "BONDJUD");
    chkNoBond = bondBox(this, QStringLiteral("chkNoBond"), QStringLiteral("No Bond"), "BONDNONE");
    // Lets eventFilter see the space bar before the box turns it into a click.
    chkNoBond->installEventFilter(this);
    for (QCheckBox *b : {chkBondLeo, chkBondJudge, chkNoBond})
        choices->addWidget(b);
    choices->addStretch();
    edtBondAmount = bondAmount(this, "edtBondAmount", "BONDAMOUNT");
    // Shows BONDAMOUNT but takes no entry; amounts are typed in the officer's and the judge's
    // boxes.
    edtBondAmount->setReadOnly(true);
    choices->addWidget(new QLabel(QStringLiteral("Total Bond"), this));
    choices->addWidget(edtBondAmount);
    layout->addLayout(choices);

    auto *kinds = new QHBoxLayout;
    auto typeGroup = [this](QWidget *parent, const char *name, const char *caption) {
        auto *g = new QGroupBox(QLatin1String(caption), parent);
        g->setObjectName(QLatin1String(name));
        return g;
    };
    gbLeoOptions = typeGroup(this, "gbLeoOptions", "BOND LEO OPTIONS");
    auto *leo = new QFormLayout(gbLeoOptions);
    lblLeoAuthority = new QLabel(QStringLiteral("LEO Bond Authority"), gbLeoOptions);
    lblLeoAuthority->setObjectName(QStringLiteral("lblLeoAuthority"));
    edtBondLEOAuth = bondLine(gbLeoOptions, "edtBondLEOAuth", "BONDLEOAUTH", true);
    edtBondLEOAmount = bondAmount(gbLeoOptions, "edtBondLEOAmount", "BONDLEOAMOUNT");
    gbLeoTypes = typeGroup(gbLeoOptions, "gbLeoTypes", "Type of LEO Bond");
    leo->addRow(lblLeoAuthority, edtBondLEOAuth);
    leo->addRow(QStringLiteral("Amount"), edtBondLEOAmount);
    leo->addRow(gbLeoTypes);
    kinds->addWidget(gbLeoOptions, 1);

    gbJudgeOptions = typeGroup(this, "gbJudgeOptions", "BOND JUDGE OPTIONS");
    auto *judge = new QFormLayout(gbJudgeOptions);
    cbJudgeName = new ui::LookupCombo(gbJudgeOptions);
    cbJudgeName->setObjectName(QStringLiteral("cbJudgeName"));
    // Without the configuration module the combo has no list, but it is still bound to the case's
    // column.
    cbJudgeName->setListSource(dtmJAILCFG ? dtmJAILCFG->tblCFGJUDGE : nullptr, QStringLiteral("JUDGE"),
                               QStringLiteral("JUDGE"));
    ui::bindLookupCombo(cbJudgeName, c, QStringLiteral("BONJUDNAME"));
    edtBondJudgeAmount = bondAmount(gbJudgeOptions, "edtBondJudgeAmount", "BONDJUDGEAMOUNT");
    gbJudgeTypes = typeGroup(gbJudgeOptions, "gbJudgeTypes", "Type of Judge Bond");
    judge->addRow(QStringLiteral("Judge Name"), cbJudgeName);
    judge->addRow(QStringLiteral("Amount"), edtBondJudgeAmount);
    judge->addRow(gbJudgeTypes);
    kinds->addWidget(gbJudgeOptions, 1);
    // The type boxes one below the other inside their group's frame, whatever the title's font.
    QVBoxLayout *typeRows[2];
    // Index 0 is the officer's list and 1 the judge's; the loop below and LayoutBondTypes use the
    // same numbering.
    for (int judgeKind : {0, 1}) {
        typeRows[judgeKind] = new QVBoxLayout(judgeKind ? gbJudgeTypes : gbLeoTypes);
        typeRows[judgeKind]->setContentsMargins(8, 2, 8, 4);
        typeRows[judgeKind]->setSpacing(1);
    }
    // m_typeBoxes gets one box per entry, in the order of CaseBondTypes(). LayoutBondTypes pairs
    // the two by index, so no entry may be skipped here.
    for (const TCaseBondType &type : CaseBondTypes()) {
        QCheckBox *b = bondBox(type.Judge ? gbJudgeTypes : gbLeoTypes,
                               QStringLiteral("chk") + QLatin1String(type.Column), QString(), type.Column);
        // A widget hidden explicitly stays hidden when its parent is shown, so a type without a
        // caption never appears as an empty box.
        b->hide();
        typeRows[type.Judge ? 1 : 0]->addWidget(b);
        m_typeBoxes << b;
    }
    // The stretch takes the spare height when LayoutBondTypes makes the shorter group as tall as
    // the longer one.
    for (QVBoxLayout *rows : typeRows)
        rows->addStretch();

    layout->addLayout(kinds);

    // Plain boxes, and who posted the bond.
    auto *plain = new QHBoxLayout;
    chkPurge = bondBox(this, QStringLiteral("chkPurge"), QStringLiteral("Purge"), "BONDPURGE");
    chkSurety = bondBox(this, QStringLiteral("chkSurety"), QStringLiteral("Surety"), "BONDSURETY");
    chkBondSatisfied =
        bondBox(this, QStringLiteral("chkBondSatisfied"), QStringLiteral("Bond Satisfied"), "BONDSATISFIED");
    for (QCheckBox *b : {chkPurge, chkSurety, chkBondSatisfied})
        plain->addWidget(b);
    gbBondPostedBy = new QGroupBox(QStringLiteral("Bond Posted By"), this);
    gbBondPostedBy->setObjectName(QStringLiteral("gbBondPostedBy"));
    auto *payer = new QHBoxLayout(gbBondPostedBy);
    // Not bound to a column, because its text depends on two of them; showPayer fills it.
    edtBondPaidBy = new QLineEdit(gbBondPostedBy);
    edtBondPaidBy->setObjectName(QStringLiteral("edtBondPaidBy"));
    edtBondPaidBy->setReadOnly(true);
    edtBondPaidBy->setMinimumWidth(28 * fontMetrics().averageCharWidth());
    btnPickPayer = new QToolButton(gbBondPostedBy);
    btnPickPayer->setObjectName(QStringLiteral("btnPickPayer"));
    btnPickPayer->setText(QStringLiteral("Pick"));
    // The button has no action of its own, so a click opens the menu at once.
    btnPickPayer->setPopupMode(QToolButton::InstantPopup);
    mnuPickPayer = new QMenu(btnPickPayer);
    mnuPickPayer->setObjectName(QStringLiteral("mnuPickPayer"));
    QAction *company = mnuPickPayer->addAction(QStringLiteral("Bond Company"));
    company->setObjectName(QStringLiteral("actPickBondCompany"));
    QAction *person = mnuPickPayer->addAction(QStringLiteral("Person"));
    person->setObjectName(QStringLiteral("actPickBondPerson"));
    btnPickPayer->setMenu(mnuPickPayer);
    btnDeletePayer = new QPushButton(QStringLiteral("Delete"), gbBondPostedBy);
    btnDeletePayer->setObjectName(QStringLiteral("btnDeletePayer"));
    payer->addWidget(edtBondPaidBy, 1);
    payer->addWidget(btnPickPayer);
    payer->addWidget(btnDeletePayer);
    plain->addWidget(gbBondPostedBy, 1);
    layout->addLayout(plain);

    gbBondConditions = new QGroupBox(QStringLiteral("Bond Conditions"), this);
    gbBondConditions->setObjectName(QStringLiteral("gbBondConditions"));
    auto *conditions = new QGridLayout(gbBondConditions);
    int i = 0;
    for (const TCaseBondCondition &condition : CaseBondConditions()) {
        QCheckBox *b = bondBox(gbBondConditions, QStringLiteral("chk") + QLatin1String(condition.Column),
                               QLatin1String(condition.Caption), condition.Column);
        // Fills the grid downwards, five to a column: i = 3 goes to row 3 of column 0, i = 7 to
        // row 2 of column 1.
        conditions->addWidget(b, i % 5, i / 5);
        ++i;
    }
    memBondCondComments = new QPlainTextEdit(gbBondConditions);
    memBondCondComments->setObjectName(QStringLiteral("memBondCondComments"));
    // Room for three lines of text, plus 8 pixels for the frame.
    memBondCondComments->setMaximumHeight(3 * fontMetrics().lineSpacing() + 8);
    ui::bindMemo(memBondCondComments, c, QStringLiteral("BONDCONDCOMMENTS"));
    // This is the cell a tenth condition (i = 9) would take, so the list has to stay at nine
    // entries or fewer unless this box moves.
    conditions->addWidget(memBondCondComments, 4, 1);
    layout->addWidget(gbBondConditions);
    layout->addStretch();

    btnBondForms = new QPushButton(QStringLiteral("&Bond Forms"), this);
    btnBondForms->setObjectName(QStringLiteral("btnBondForms"));
    mnuBondForms = new QMenu(btnBondForms);
    mnuBondForms->setObjectName(QStringLiteral("mnuBondForms"));
    btnBondForms->setMenu(mnuBondForms);
    // Stays hidden unless the setting read at the end of the constructor turns the forms on.
    btnBondForms->hide();

    // Shown, not edited, the bond still reads: greyed texts stay dark enough to read.
    QPalette shown = palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        shown.setColor(QPalette::Disabled, role, QColor(80, 80, 80));
    // Set on the frame, the palette passes to its child widgets.
    setPalette(shown);

    // Starts locked. The call also reads the case's stored choice, so it has to be repeated when
    // another case is shown or editing begins.
    SetEditable(false);

    // The box's new state decides; the space bar on "No Bond" first applies it either way.
    connect(chkBondLeo, &QCheckBox::clicked, this, &TfraCaseBond::HandleBondByLeoSelection);
    // Qt does not emit clicked for setChecked, so a box ticked from code does not apply a choice;
    // toggled would.
    connect(chkBondJudge, &QCheckBox::clicked, this, &TfraCaseBond::HandleBondByJudgeSelection);
    // The exchange reads the mark and clears it in one step, so one key press counts for one
    // click. A space that unticks the box thus runs the handler with true and then with false; a
    // mouse click runs it once.
    connect(chkNoBond, &QCheckBox::clicked, this, [this](bool on) {
        if (std::exchange(m_spaceOnNoBond, false)) HandleNoBondSelection(true);
        HandleNoBondSelection(on);
    });
    connect(company, &QAction::triggered, this, [this] { pickPayer(true); });
    connect(person, &QAction::triggered, this, [this] { pickPayer(false); });
    connect(btnDeletePayer, &QPushButton::clicked, this, &TfraCaseBond::deletePayer);

    // Off when the setting is absent or there is no settings module.
    if (dtmSharedINI && dtmSharedINI->GetBooleanValue(QStringLiteral("JailReports"),
                                                      QStringLiteral("EnableCaseBondFormsButton"), false))
        buildBondForms();
}

TfraCaseBond::~TfraCaseBond() = default;

// The arrow comes back first, so that the message does not appear under a waiting cursor. The
// procedure name is whatever text the caller passes and need not be the name of a method here:
// pickPayer passes "BondCompany1Click" or "Person1Click".
void TfraCaseBond::fail(const std::exception &e, const char *procedure) {
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: TfraCases.") +
                            QLatin1String(procedure));
}

// Only notes the key and lets the event through, so the check box still toggles itself and sends
// the click that uses up the mark.
bool TfraCaseBond::eventFilter(QObject *watched, QEvent *event) {
    if (watched == chkNoBond && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space)
        m_spaceOnNoBond = true;
    return QWidget::eventFilter(watched, event);
}

// --- layout and captions ----------------------------------------------------------------------------

void TfraCaseBond::LayoutBondTypes() {
    int shown[2] = {0, 0};
    for (size_t i = 0; i < CaseBondTypes().size(); ++i) {
        const TCaseBondType &type = CaseBondTypes()[i];
        // An empty caption means that the type is not configured. It is asked for on each call, so
        // another call picks up changed captions.
        const QString caption = CaseBondTypeCaption(type);
        QCheckBox *b = m_typeBoxes[int(i)];
        b->setText(caption);
        b->setVisible(!caption.isEmpty());
        if (!caption.isEmpty()) ++shown[type.Judge ? 1 : 0];
    }
    int height = 0;
    for (QGroupBox *g : {gbLeoTypes, gbJudgeTypes}) {
        // A kind without a configured type shows no empty box to tick.
        g->setVisible(shown[g == gbJudgeTypes ? 1 : 0] > 0);
        // Drops the size the layout may have kept from before boxes were shown or hidden;
        // otherwise the height could be that of the old list.
        g->layout()->invalidate();
        // With three officer types and five judge types, both groups get the height needed for
        // five.
        height = std::max(height, g->sizeHint().height());
    }
    // Both groups as tall as the longer list, their boxes from the top.
    for (QGroupBox *g : {gbLeoTypes, gbJudgeTypes})
        g->setMinimumHeight(height);
}

// A label "Officer" gives "Bond By OFFICER" and "BOND OFFICER OPTIONS", but "Officer Bond
// Authority" and "Type of Officer Bond". The captions set in the constructor stand only until this
// runs; the judge's texts do not change.
void TfraCaseBond::SetBondCaptions() {
    const QString label = CaseBondByLabel();
    chkBondLeo->setText(QStringLiteral("Bond By ") + label.toUpper());
    gbLeoOptions->setTitle(QStringLiteral("BOND ") + label.toUpper() + QStringLiteral(" OPTIONS"));
    lblLeoAuthority->setText(label + QStringLiteral(" Bond Authority"));
    gbLeoTypes->setTitle(QStringLiteral("Type of ") + label + QStringLiteral(" Bond"));
}

// --- the bond check and the choices -------------------------------------------------------------

void TfraCaseBond::colour(QLineEdit *amount, bool inStep) {
    // Black text goes with the background, so the amount reads on either colour even when the box
    // is disabled.
    const QString style = QStringLiteral("QLineEdit { background: %1; color: black; }")
                              .arg((inStep ? kInStep : kOutOfStep).name());
    // Setting a style sheet makes Qt restyle the widget, so an unchanged one is not set again.
    if (amount->styleSheet() != style) amount->setStyleSheet(style);
}

// Only the exact text "Leo" means the officer's bond; anything else checks the judge's. False
// means either that the amount is out of step or that the check failed, and after a failure the
// colour stays as it was.
bool TfraCaseBond::CheckAndSetCaseBond(const QString &sKind) {
    TdtmTarvex &t = bondModule();
    const bool leo = sKind == QLatin1String("Leo");
    try {
        const bool inStep =
            t.CaseBondInStep(leo ? TdtmTarvex::TCaseBondKind::Leo : TdtmTarvex::TCaseBondKind::Judge);
        colour(leo ? edtBondLEOAmount : edtBondJudgeAmount, inStep);
        return inStep;
    } catch (const std::exception &e) {
        // Closed here so that a check that stops half way does not leave the module's query open;
        // this comes before the message, which waits for the user.
        t.qryGeneric->close();
        fail(e, "CheckAndSetCaseBond");
        return false;
    }
}

void TfraCaseBond::CheckChosenBond() {
    TdtmTarvex &t = bondModule();
    // CaseBondInStep is told only the kind of bond, so the module's case number is brought up to
    // date first.
    t.xsTvxCASENO = bondCaseText("CASENO");
    // The officer's flag is looked at first and wins if both are set. A case with neither gets no
    // check and no new colour.
    if (bondCaseFlag("BONDLEO")) {
        t.xbCaseBond = CheckAndSetCaseBond(QStringLiteral("Leo"));
        t.xbLeoBond = true;
        t.xbJudgeBond = false;
        // Opens the group only while editing; a case that is merely shown stays locked.
        if (m_editable) gbLeoOptions->setEnabled(true);
    } else if (bondCaseFlag("BONDJUD")) {
        t.xbCaseBond = CheckAndSetCaseBond(QStringLiteral("Judge"));
        t.xbJudgeBond = true;
        t.xbLeoBond = false;
        if (m_editable) gbJudgeOptions->setEnabled(true);
    }
}

void TfraCaseBond::SetEditable(bool editable) {
    // Kept for CheckChosenBond, which may open a group later and must know whether that is
    // allowed.
    m_editable = editable;
    for (QWidget *w : {static_cast<QWidget *>(chkBondLeo), static_cast<QWidget *>(chkBondJudge),
                       static_cast<QWidget *>(chkNoBond), static_cast<QWidget *>(chkPurge),
                       static_cast<QWidget *>(chkSurety), static_cast<QWidget *>(chkBondSatisfied),
                       static_cast<QWidget *>(gbBondConditions), static_cast<QWidget *>(gbBondPostedBy)})
        w->setEnabled(editable);
    // Taken from the case's row, not from the boxes, so the result fits the stored choice. With No
    // Bond stored, the judge's side is open and the officer's is not.
    const bool leo = bondCaseFlag("BONDLEO"), judge = bondCaseFlag("BONDJUD"),
               none = bondCaseFlag("BONDNONE");
    gbLeoOptions->setEnabled(editable && leo);
    gbJudgeOptions->setEnabled(editable && (judge || none));
    // The name and the amount sit inside the judge's group, but the handlers below also disable
    // them one by one. A child disabled that way stays so when its group is enabled, so each has
    // to be switched on itself.
    cbJudgeName->setEnabled(editable && (judge || none));
    edtBondJudgeAmount->setEnabled(editable && (judge || none));
}

// The choice is a TCaseBondChoice passed as an int. The callers set the enabled state before this
// runs, and a failure here does not take that back.
void TfraCaseBond::applyChoice(int choice, bool on, const char *procedure) {
    try {
        const TdtmTarvex::TCaseBondBoxes boxes =
            bondModule().ApplyCaseBondChoice(TdtmTarvex::TCaseBondChoice(choice), on);
        // A side the module gives no answer for keeps its colour; otherwise the value says whether
        // that amount is in step.
        if (boxes.Leo) colour(edtBondLEOAmount, *boxes.Leo);
        if (boxes.Judge) colour(edtBondJudgeAmount, *boxes.Judge);
    } catch (const std::exception &e) {
        fail(e, procedure);
    }
}

void TfraCaseBond::HandleBondByLeoSelection(bool on) {
    gbLeoOptions->setEnabled(on);
    // Ticking also locks the judge's side, while unticking closes only the officer's own group.
    if (on)
        for (QWidget *w : {static_cast<QWidget *>(gbJudgeOptions), static_cast<QWidget *>(cbJudgeName),
                           static_cast<QWidget *>(edtBondJudgeAmount)})
            w->setEnabled(false);
    applyChoice(int(TdtmTarvex::TCaseBondChoice::Leo), on, "HandleBondByLeoSelection");
}

void TfraCaseBond::HandleBondByJudgeSelection(bool on) {
    for (QWidget *w : {static_cast<QWidget *>(gbJudgeOptions), static_cast<QWidget *>(cbJudgeName),
                       static_cast<QWidget *>(edtBondJudgeAmount)})
        w->setEnabled(on);
    // The mirror of the officer's handler: only ticking touches the other side.
    if (on) gbLeoOptions->setEnabled(false);
    applyChoice(int(TdtmTarvex::TCaseBondChoice::Judge), on, "HandleBondByJudgeSelection");
}

void TfraCaseBond::HandleNoBondSelection(bool on) {
    // Ticking opens both sides; unticking locks the judge's name and amount but leaves the two
    // groups as they are.
    if (on) {
        for (QWidget *w : {static_cast<QWidget *>(gbLeoOptions), static_cast<QWidget *>(gbJudgeOptions),
                           static_cast<QWidget *>(cbJudgeName), static_cast<QWidget *>(edtBondJudgeAmount)})
            w->setEnabled(true);
    } else {
        edtBondJudgeAmount->setEnabled(false);
        cbJudgeName->setEnabled(false);
    }
    applyChoice(int(TdtmTarvex::TCaseBondChoice::NoBond), on, "HandleNoBondSelection");
}

// --- who posted the bond ------------------------------------------------------------------------

void TfraCaseBond::showPayer() {
    // The number decides, not the name: once BondPaidByNo is empty nothing is shown, even if
    // BondPaidBy still holds a name.
    const QString text =
        bondCaseText("BondPaidByNo").trimmed().isEmpty() ? QString() : bondCaseText("BondPaidBy").toUpper();
    // UpdateActions comes through here each time it runs; returning early keeps the user's cursor
    // and selection in the box.
    if (edtBondPaidBy->text() == text) return;
    edtBondPaidBy->setText(text);
    edtBondPaidBy->setCursorPosition(0); // the name's start, however long
}

// Both searches hand back the chosen key in the same variable, so everything after them is the
// same for a company and a person.
void TfraCaseBond::pickPayer(bool business) {
    TdtmTarvex &t = bondModule();
    try {
        QString key;
        if (business)
            CallMasterBusinessIndexLinkedByType(QString(), t.xsTvxUserName,
                                                QStringLiteral("Case Bond Company"),
                                                QLatin1String(kBondCompanyTypeKey), false, key);
        else
            CallMasterNameIndexLinked(QString(), t.xsTvxUserName, QStringLiteral("Case Bond Person"), false,
                                      key);
        // A failed search answers "ERROR": that is no key.
        if (key.trimmed().compare(QLatin1String("ERROR"), Qt::CaseInsensitive) == 0) return;
        // No key means nothing was chosen, so neither the case nor the log changes.
        if (key.trimmed().isEmpty()) return;
        // The payer is set before the log entry is written, so a failure while setting it leaves
        // no entry for a change that did not happen.
        t.SetCaseBondPayer(key);
        t.WriteTarvexTransLog(t.xsTvxNO, t.xsTvxMNINO, bondCaseText("CASENO"),
                              QStringLiteral("Case Bond Posted By"), QStringLiteral("TVXCASE"), etUpdate);
    } catch (const std::exception &e) {
        fail(e, business ? "BondCompany1Click" : "Person1Click");
    }
    // Also reached after a failure, so the box and buttons show what the case holds now.
    showPayer();
    UpdateActions();
}

void TfraCaseBond::deletePayer() {
    try {
        if (bondCaseText("BondPaidByNo").trimmed().isEmpty()) return;
        if (!ui::MessageBox::confirm(QStringLiteral("Are you sure you want to remove the bond company?")))
            return;
        db::DataSet *c = bondModule().qryCases;
        // A field can be changed only while its dataset is being edited, and a second edit() is
        // avoided if the user has already begun one.
        if (!c->isEditing()) c->edit();
        // Clearing the number is enough, as showPayer goes by it. The change stays in the row
        // being edited; nothing is posted here.
        c->fieldByName(QStringLiteral("BondPaidByNo"))->clear();
    } catch (const std::exception &e) {
        fail(e, "btnDeletePayerClick");
    }
    showPayer();
    UpdateActions();
}

void TfraCaseBond::UpdateActions() {
    showPayer();
    const bool payer = !bondCaseText("BondPaidByNo").trimmed().isEmpty();
    btnDeletePayer->setEnabled(payer);
    const db::DataSet *charges = bondModule().qryCharges;
    // Needs all of these: forms turned on, an open charge list with at least one charge, and a
    // payer.
    btnBondForms->setEnabled(m_formsShown && charges->isActive() && !charges->isEmpty() && payer);
}

// --- bond forms -----------------------------------------------------------------------------------

void TfraCaseBond::buildBondForms() {
    m_formsShown = true;
    btnBondForms->show();
    if (!dtmJAILCFG || !dtmJAILCFG->dbCFG) return;
    // The key of the case at the time the menu is built; beforeBondForm puts the then current key
    // into the values at each print.
    const QString caseKey = bondCaseText("UNIQUEKEY");
    // The first member is a reference to the global pointer, so assigning to it below sets
    // KvxStateBondRpt or KvxSuperiorBondRpt itself. The lists belong to this frame and go with it.
    const struct {
        TKvxReportList *&list;
        const char *type;
        bool state;
    } lists[] = {{KvxStateBondRpt, "STATEBONDFORM", true}, {KvxSuperiorBondRpt, "SUPERIORBONDFORM", false}};
    for (const auto &l : lists) {
        l.list = new TKvxReportList(this);
        l.list->SetReportNum(caseKey);
        l.list->BuildReportsMenu(*dtmJAILCFG->dbCFG, QStringLiteral("JAIL"), {QLatin1String(l.type)},
                                 mnuBondForms, rkAll);
        // Copied into the handler by value, because the handler outlives the local array that l
        // refers to.
        const bool state = l.state;
        l.list->BeforePrint = [this, state](TKvxReportInfo &report, bool &cancel) {
            beforeBondForm(state, report, cancel);
        };
    }
}

void TfraCaseBond::beforeBondForm(bool state, TKvxReportInfo &report, bool &cancel) {
    TdtmTarvex &t = bondModule();
    // Cancelled until proven otherwise: each early return and each exception below stops the
    // print, and only the last step allows it.
    cancel = true;
    try {
        // The case is saved before anything is asked. Without a SaveCase function the print goes
        // on; one that answers false ends it.
        if (SaveCase && !SaveCase()) return;
        // Only the state form has a court date among its values, so the superior form skips the
        // question.
        const QString courtDateTime = state ? AskStateBondCourtDateTime() : QString();
        // The user's primary agency in capitals is the text proposed for the county; the prompt
        // works on the same variable.
        QString county = dtmAccess ? dtmAccess->GetPrimaryAgency().toUpper() : QString();
        ui::MessageBox::prompt(QStringLiteral("[Type] Bond Form Court County")
                                   .replace(QStringLiteral("[Type]"),
                                            state ? QStringLiteral("State") : QStringLiteral("Superior")),
                               QStringLiteral("County Court Name:"), county);
        TfrmChargeSelect select(this, bondCaseText("CASENO"), t.xsTvxNO);
        select.exec();
        // Without a chosen charge there is nothing to print, and cancel is still true.
        if (select.ChargeKeys.isEmpty()) return;
        QString keys;
        // Each key is followed by a comma, the last one too: 12 and 15 become "12,15,".
        for (const QString &k : select.ChargeKeys)
            keys += k + QLatin1Char(',');
        // The form gets its values by position, so their order must not change: four for the state
        // form, with the court date second, and three for the superior form.
        const QString caseKey = bondCaseText("UNIQUEKEY");
        // The values go to the form about to print.
        report.ParamValues =
            state ? QVariantList{caseKey, courtDateTime, county, keys} : QVariantList{caseKey, county, keys};
        cancel = false;
    } catch (const std::exception &e) {
        fail(e, "BondFormsBeforePrint");
    }
}

// Answers either the entered time as text or the word "DEFAULT", never an empty string, so the
// caller can pass it on unchecked.
QString AskStateBondCourtDateTime() {
    QDialog dlg;
    dlg.setObjectName(QStringLiteral("dlgStateBondCourtDateTime"));
    dlg.setWindowTitle(QStringLiteral("State Bond Form Court Date and Time"));
    auto *layout = new QVBoxLayout(&dlg);
    auto *text =
        new QLabel(QStringLiteral("Do you want to enter the court date and time or use the default text to "
                                  "print on the form?"),
                   &dlg);
    text->setObjectName(QStringLiteral("lblText"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *picker = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::DateTime, &dlg);
    picker->setObjectName(QStringLiteral("dtpCourtDateTime"));
    // The next full hour.
    const QDateTime now = TdtmTarvex::Now().addSecs(3600);
    // Adding the hour first and then dropping the minutes turns 14:20 into 15:00. Date and hour
    // both come from the shifted time, so 23:30 becomes 00:00 of the next day.
    picker->setValue(QDateTime(now.date(), QTime(now.time().hour(), 0)));
    layout->addWidget(picker);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *entered = new QPushButton(QStringLiteral("Use Entered Date/Time"), &dlg);
    entered->setObjectName(QStringLiteral("btnUseEntered"));
    auto *standard = new QPushButton(QStringLiteral("    Use Default Text     "), &dlg);
    standard->setObjectName(QStringLiteral("btnUseDefault"));
    buttons->addWidget(entered);
    buttons->addWidget(standard);
    layout->addLayout(buttons);
    // The codes 1 and 2 tell the buttons apart; closing the dialog in another way gives 0.
    QObject::connect(entered, &QPushButton::clicked, &dlg, [&dlg] { dlg.done(1); });
    QObject::connect(standard, &QPushButton::clicked, &dlg, [&dlg] { dlg.done(2); });
    ui::fixDialogSize(&dlg);
    // Only the first button with a valid time uses the entry. The second button, a closed dialog
    // and an invalid time all end in the default text.
    if (dlg.exec() == 1 && picker->value().isValid())
        return picker->value().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    return QStringLiteral("DEFAULT");
}
