/*
 * Edits one charge of a case in a modal window whose boxes are bound to the current row of the
 * booking module's charge set, so the window keeps no copy of the data. The charge boxes start
 * disabled; the edit button opens them, and a statute picked from a list fills the code fields.
 * SaveRecord serves both save buttons and also runs before another charge is appended, after which
 * the same window goes on with the new row. A stored charge also brings the bond of its case up to
 * date when that case is the current one. Closing with Cancel drops an edit that was not posted.
 */
#include "frmTvxCharges.h"
#include "LookupChoice.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/BookingIniProvider.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/GridCellColors.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UpperCaseValidator.h"
#include "recordview/RecordViewRights.h"
#include "recordview/fraTvxGenericGrid.h"
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// ChooseStatute copies FSN, FSDESC, FCICCODEV, ChargeNum, ACL, ACD and AON from this query, so
// those columns must stay in the list. Inactive statutes are left out, and UPPER makes the order
// ignore case.
const char *const kStatutesSql =
    "SELECT REF_NUM, ChargeNum, FSN, AON, ACL, ACD, JUV, FCICCODEV, FSDESC, "
    "VIOLATIONCODE, UNIQUEKEY FROM FSS_AFIS (READUNCOMMITTED) WHERE INACTIVE = 0 "
    "ORDER BY UPPER(FSN)";

db::DataSet *charge() {
    return dtmTarvex->qryCharges;
}

// A value set by code needs the set in edit state first. A set already editing is left alone, so
// changes pending from the boxes stay in the same edit.
void editCharge() {
    if (!charge()->isEditing()) charge()->edit();
}

} // namespace

TfrmTvxCharges::TfrmTvxCharges(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmTvxCharges"));
    TdtmTarvex &t = *dtmTarvex;
    db::DataSet *c = charge();
    resize(1024, 740);
    setWindowTitle(QStringLiteral("Charge # [") + t.xsTvxCHARGENO.trimmed() + QStringLiteral("] / ") +
                   QStringLiteral("Inmate: [") + t.xsInmateFullName + QStringLiteral("] Book No # [") +
                   t.xsTvxNO + QStringLiteral(" ]"));
    // Only prepared here. ChooseStatute opens it at the first pick, so the window itself opens
    // without loading the statutes, and it then stays open for later picks.
    qryStatutes = NewModuleQuery(this, "qryStatutes", dtmJAILCFG->dbCFG, QLatin1String(kStatutesSql));
    qryStatutes->readOnly = true;
    // These two lists belong to the configuration module and may already be open; a refresh then
    // brings in codes changed since they were loaded. The window does not close them afterwards.
    for (db::DataSet *code : {static_cast<db::DataSet *>(dtmJAILCFG->tblCFGCHRST),
                              static_cast<db::DataSet *>(dtmJAILCFG->tblCFGGOC)}) {
        if (code->isActive())
            code->refresh();
        else
            code->open();
    }

    auto *outer = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    outer->addLayout(left, 1);
    auto *info = new QGroupBox(QStringLiteral("Charge Info"), this);
    info->setObjectName(QStringLiteral("gbChargeInfo"));
    // Disabling the group box disables all controls inside it, so one switch opens or locks the
    // whole charge. Entry starts with the edit button or with AddAnotherCharge.
    info->setEnabled(false);
    gbChargeInfo = info;
    auto *form = new QFormLayout(info);
    auto line = [info, c](const char *name, const char *field, bool readOnly) {
        auto *e = new QLineEdit(info);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        ui::bindLineEdit(e, c, QLatin1String(field));
        return e;
    };
    auto money = [info, c](const char *name, const char *field) {
        auto *e = new QLineEdit(info);
        e->setObjectName(QLatin1String(name));
        ui::bindMoney(e, c, QLatin1String(field));
        return e;
    };
    btnSelectCharge = new QPushButton(QStringLiteral("Select Charge"), info);
    btnSelectCharge->setObjectName(QStringLiteral("btnSelectCharge"));
    // Ctrl+S picks a statute here and does not save. While the group box is disabled, the shortcut
    // does nothing either.
    btnSelectCharge->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    // The three code boxes are read-only and get their values together from ChooseStatute, so they
    // keep describing one statute.
    edtFSN = line("edtFSN", "FSN", true);
    edtChargeCode = line("edtChargeCode", "FCICCODEV", true);
    edtFSDesc = line("edtFSDesc", "FSDESC", true);
    edtCounts = new QLineEdit(info);
    edtCounts->setObjectName(QStringLiteral("edtCounts"));
    // The binder is kept as a member so that SaveRecord can have the typed text taken, whether or
    // not the box has lost the focus by then.
    countsEntry =
        ui::bindWholeNumber(edtCounts, c, QStringLiteral("COUNTS"), QStringLiteral("count"), 1, 9999);
    // Watched for the loss of focus, which takes away the yellow that SaveRecord sets when counts
    // are missing.
    edtCounts->installEventFilter(this);
    edtOBTS = line("edtOBTS", "OBTS", false);
    edtOBTS->setValidator(new ui::UpperCaseValidator(edtOBTS));
    edtBondAmount = money("edtBondAmount", "BONDCHARGEAMOUNT");
    // After the box's binder: a refused amount is put back before this compares.
    connect(edtBondAmount, &QLineEdit::editingFinished, this, [this] {
        // Enter also sends editingFinished while the focus stays in the box. Nothing is compared
        // then; only leaving the box leads to the warning.
        if (!edtBondAmount->hasFocus()) warnIfBondDecreased();
    });
    edtFine = money("edtFine", "FINE");
    cbStatus = new ui::LookupCombo(info);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->setListSource(dtmJAILCFG->tblCFGCHRST, QStringLiteral("CHARGE_STATUS_CODE"),
                            QStringLiteral("DESCRIPT"));
    ui::bindLookupCombo(cbStatus, c, QStringLiteral("CHRGDISPO"));
    cbGOC = new ui::LookupCombo(info);
    cbGOC->setObjectName(QStringLiteral("cbGOC"));
    cbGOC->setListSource(dtmJAILCFG->tblCFGGOC, QStringLiteral("GOC"), QStringLiteral("DESCRIPT"));
    ui::bindLookupCombo(cbGOC, c, QStringLiteral("GOC"));
    auto box = [info, c](const char *name, const char *caption, const char *field) {
        auto *b = new QCheckBox(QLatin1String(caption), info);
        b->setObjectName(QLatin1String(name));
        ui::bindCheckBox(b, c, QLatin1String(field));
        return b;
    };
    chkDV = box("chkDV", "Domestic Violence", "DV");
    chkHC = box("chkHC", "Hate Crime", "HC");
    chkExcludeLiveScan = box("chkExcludeLiveScan", "Exclude from Livescan", "ExcludeFromLiveScan");
    form->addRow(btnSelectCharge);
    form->addRow(QStringLiteral("Charge #"), edtFSN);
    form->addRow(QStringLiteral("Charge Code"), edtChargeCode);
    form->addRow(QStringLiteral("Description"), edtFSDesc);
    form->addRow(QStringLiteral("Counts"), edtCounts);
    form->addRow(QStringLiteral("Status"), cbStatus);
    form->addRow(QStringLiteral("General Offense Code"), cbGOC);
    form->addRow(QStringLiteral("OBTS"), edtOBTS);
    form->addRow(QStringLiteral("Bond Amount"), edtBondAmount);
    form->addRow(QStringLiteral("Fine"), edtFine);
    auto *flags = new QHBoxLayout;
    for (QCheckBox *b : {chkDV, chkHC, chkExcludeLiveScan})
        flags->addWidget(b);
    form->addRow(flags);
    memComments = new QPlainTextEdit(info);
    memComments->setObjectName(QStringLiteral("memComments"));
    memComments->installEventFilter(this); // Escape there does not cancel the dialog
    ui::bindMemo(memComments, c, QStringLiteral("COMMENTS"));
    form->addRow(QStringLiteral("Comments"), memComments);
    // Tab goes down the form as it reads.
    const QList<QWidget *> order = {
        btnSelectCharge, edtFSN,        edtChargeCode, edtFSDesc, edtCounts, cbStatus,           cbGOC,
        edtOBTS,         edtBondAmount, edtFine,       chkDV,     chkHC,     chkExcludeLiveScan, memComments};
    // Starts at 1 because each step links a widget with the one before it: the 14 entries give 13
    // links. They are made from front to back, since Qt builds the tab chain pair by pair.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    left->addWidget(info);
    lblPublicRecord = new QLabel(this);
    lblPublicRecord->setObjectName(QStringLiteral("lblPublicRecord"));
    lblPublicRecord->setAlignment(Qt::AlignCenter);
    lblPublicRecord->setEnabled(false);
    // A label sends no clicked signal, so its double click is caught in eventFilter. It stands
    // outside the group box, so updateActions alone decides whether it is enabled.
    lblPublicRecord->installEventFilter(this);
    left->addWidget(lblPublicRecord);
    auto *caption = new QLabel(QStringLiteral(" You Can View Items While You Add Them Above"), this);
    left->addWidget(caption);
    const int ch = fontMetrics().averageCharWidth();
    auto *grid = new TfraTvxGenericGrid(this, "fraChargeList", c,
                                        {{"PublicRecord", "Public", 6 * ch},
                                         {"FSN", "Statute", 12 * ch},
                                         {"FCICCODEV", "Charge Code", 12 * ch},
                                         {"FSDESC", "Description", 34 * ch},
                                         {"DV", "DV", 4 * ch},
                                         {"HC", "HC", 4 * ch},
                                         {"COUNTS", "Counts", 6 * ch}});
    grid->SetRule([](const QString &column, const TRowValue &value, bool) {
        TRecCellColors colors;
        // Colours only the public record cell and leaves the rest of the row as it is.
        if (column.compare(QLatin1String("PublicRecord"), Qt::CaseInsensitive) == 0 &&
            ui::gridFlag(value(column)))
            colors.Brush = QColor(Qt::green);
        return colors;
    });
    grid->setEnabled(false); // read-only: the row is the one being edited
    left->addWidget(grid, 1);

    auto *side = new QVBoxLayout;
    auto button = [this, side](const char *name, const char *text) {
        auto *b = new QPushButton(QLatin1String(text), this);
        b->setObjectName(QLatin1String(name));
        side->addWidget(b);
        return b;
    };
    btnEditCharge = button("btnEditCharge", "&Edit Charge Record");
    btnSaveSoFar = button("btnSaveSoFar", "&Save So Far");
    btnSaveAndExit = button("btnSaveAndExit", "Save And E&xit");
    btnAddAnotherCharge = button("btnAddAnotherCharge", "Add Another Charge");
    btnSpellCheck = button("btnSpellCheck", "Spell Chec&k");
    // Buttons enter the column in the order of these calls, so the stretch sets Cancel apart at
    // the bottom.
    side->addStretch();
    btnCancel = button("btnCancel", "Cancel");
    outer->addLayout(side);

    // Opens the boxes without putting the set into edit state, so leaving again without a change
    // leaves nothing to cancel.
    connect(btnEditCharge, &QPushButton::clicked, this, [this] {
        gbChargeInfo->setEnabled(true);
        btnSelectCharge->setFocus();
    });
    connect(btnSelectCharge, &QPushButton::clicked, this, [this] {
        try {
            ChooseStatute();
        } catch (const std::exception &e) {
            fail(e, "btnSelectChargeClick");
        }
    });
    connect(btnSaveSoFar, &QPushButton::clicked, this, [this] { SaveRecord(); });
    connect(btnSaveAndExit, &QPushButton::clicked, this, [this] {
        // A refused or failed save leaves the window open with the charge still in it.
        if (SaveRecord()) done(ui::Ok);
    });
    connect(btnAddAnotherCharge, &QPushButton::clicked, this, &TfrmTvxCharges::AddAnotherCharge);
    connect(btnSpellCheck, &QPushButton::clicked, this, [this] {
        try {
            SpellCheckMemo(memComments, dtmTarvex->xsTvxUserName);
        } catch (const std::exception &e) {
            fail(e, "btnSpellCheckClick");
        }
    });
    // The spell check button depends on the edit state, so the buttons are set again at each
    // change of it. With the window as receiver, the connection ends when the window is destroyed,
    // though the charge set lives on.
    connect(c, &db::DataSet::stateChanged, this, &TfrmTvxCharges::updateActions);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(ui::Cancel); });
    // The bound box stores the status code, and the charge holds the description beside it. Each
    // choice copies the description too, or the old text would stay next to the new code. The
    // offense code below works the same way.
    connect(cbStatus, &ui::LookupCombo::choiceMade, this, [this] {
        try {
            CopyLookupChoice(cbStatus, charge(), "STATUSDESC", "DESCRIPT");
        } catch (const std::exception &e) {
            fail(e, "cbStatusCloseUp");
        }
    });
    connect(cbGOC, &ui::LookupCombo::choiceMade, this, [this] {
        try {
            CopyLookupChoice(cbGOC, charge(), "GOCDESC", "DESCRIPT");
        } catch (const std::exception &e) {
            fail(e, "cbGOCCloseUp");
        }
    });
    // Uses clicked and not toggled: clicked comes from the user, so the binder showing a stored
    // value does not touch the case's flag.
    connect(chkExcludeLiveScan, &QCheckBox::clicked, this, [this] {
        // A charge's exclusion changed by hand leaves the case no longer wholly excluded; the case
        // is saved with the case record.
        try {
            db::DataSet *cases = dtmTarvex->qryCases;
            if (!cases->isEditing()) cases->edit();
            cases->fieldByName(QStringLiteral("ExcludeFromLiveScan"))->setValue(false);
        } catch (const std::exception &e) {
            fail(e, "chkExcludeLiveScanClick");
        }
    });
    // Both are called once by hand, as the signals connected above report only later changes.
    showPublicRecord();
    updateActions();
}

TfrmTvxCharges::~TfrmTvxCharges() = default;

// The arrow cursor is put back first, in case the failed step left a wait cursor over the window.
void TfrmTvxCharges::fail(const std::exception &e, const char *procedure) {
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: TfrmTvxCharges.") +
                            QLatin1String(procedure));
}

// View mode rules out changes whatever the rights are. Otherwise both the charge right and the
// general level must be full, and a released inmate needs one more. With both full, xbIsRelease
// set and xsEditReleasedInmate not full, the answer is false.
bool TfrmTvxCharges::editable() const {
    const TdtmTarvex &t = *dtmTarvex;
    if (t.xbViewMode || !IsFull(t.xsAdd_EditChargesAccess) || !IsFull(t.xsTvxAccessLevel)) return false;
    return !t.xbIsRelease || IsFull(t.xsEditReleasedInmate);
}

// Needs the buttons, the label and an existing charge set, so the constructor calls it only after
// everything is built.
void TfrmTvxCharges::updateActions() {
    const bool may = editable();
    btnEditCharge->setEnabled(may);
    btnSaveSoFar->setEnabled(may);
    btnSaveAndExit->setEnabled(may);
    btnAddAnotherCharge->setEnabled(may); // the right that adds charges on the case record
    btnSpellCheck->setEnabled(charge()->isEditing());
    // The public record flag has a right of its own, which is needed on top of what editable asks.
    // It is looked up again at each call, with every change of the edit state.
    const QString level =
        dtmAccess ? dtmAccess->GetAccessLevel(dtmTarvex->xsTvxUserName, QStringLiteral("JAIL"),
                                              QStringLiteral("TARVEX"), QStringLiteral("PUBLICRECORD"))
                  : QString();
    lblPublicRecord->setEnabled(may && IsFull(level));
}

// The label is not bound to the data, so this has to be called after each change of the row or of
// its flag. A set without the field shows as not public.
void TfrmTvxCharges::showPublicRecord() {
    const db::Field *f = charge()->findField(QStringLiteral("PublicRecord"));
    const bool isPublic = f && f->asBoolean();
    lblPublicRecord->setText(isPublic ? QStringLiteral("Public Record")
                                      : QStringLiteral("Not Public Record"));
    lblPublicRecord->setStyleSheet(
        isPublic ? QStringLiteral("QLabel { background: lime; color: black; font-size: 10pt; }")
                 : QStringLiteral("QLabel { background: silver; color: black; font-size: 10pt; }"));
}

// Answers false and leaves the charge untouched when the list is cancelled or empty, or when the
// statute is refused as a duplicate. Errors go on to the caller, which has to catch them.
bool TfrmTvxCharges::ChooseStatute() {
    TdtmTarvex &t = *dtmTarvex;
    if (!qryStatutes->isActive()) qryStatutes->open();
    ui::LookupDialog pick(qryStatutes, QStringLiteral("Select A Charge"),
                          {{QStringLiteral("FSN"), QStringLiteral("Charge #"), 14},
                           {QStringLiteral("FCICCODEV"), QStringLiteral("Charge Code"), 14},
                           {QStringLiteral("FSDESC"), QStringLiteral("Charge Description"), 50}},
                          false, this);
    pick.setObjectName(QStringLiteral("dlstSelectCharge"));
    pick.setChoiceRequired(true);
    // The query stays open between picks and keeps its position, so it is put back to the start
    // each time.
    qryStatutes->first();
    // The pick is the query's own current row after the dialog was accepted. The test for an empty
    // query covers an accepted dialog with no row to read.
    if (pick.exec() != QDialog::Accepted || qryStatutes->isEmpty()) return false;
    const QString fsn = qryStatutes->fieldByName(QStringLiteral("FSN"))->asString();
    // Duplicates are allowed when the settings module is absent; otherwise the setting decides.
    const bool duplicatesAllowed =
        !dtmSharedINI || dtmSharedINI->GetBooleanValue(QStringLiteral("Booking"),
                                                       QStringLiteral("AllowDuplicateChargesOnCase"), true);
    if (!duplicatesAllowed) {
        // Counts stored charges with this FSN in the same booking and case, so the same statute in
        // another case of the booking is no obstacle. The charge in hand is not excepted: picking
        // the FSN it is already stored with counts 1 and is refused.
        const qint64 already =
            t.dbJAIL
                ->scalar(
                    QStringLiteral("Select Count(*) from TvxCharge where BookNo = :bookNo and CaseNo = "
                                   ":caseNo and FSN = :fsn"),
                    {{QStringLiteral("bookNo"), t.xsTvxNO},
                     {QStringLiteral("caseNo"), charge()->fieldByName(QStringLiteral("CASENO"))->asString()},
                     {QStringLiteral("fsn"), fsn}})
                .toLongLong();
        if (already > 0) {
            ui::MessageBox::warning(QStringLiteral(
                "This Charge has already been added to this Case.\r\nPlease choose another Charge."));
            return false;
        }
    }
    // Edit state begins only after the checks, so a refused pick does not leave a pending edit
    // behind.
    editCharge();
    // Each pair is the charge's field and then the statute's. The names differ in one of them,
    // where ChargeNum goes into CHARGECATNUM.
    for (auto [to, from] : {std::pair{"FSN", "FSN"}, std::pair{"FSDESC", "FSDESC"},
                            std::pair{"FCICCODEV", "FCICCODEV"}, std::pair{"CHARGECATNUM", "ChargeNum"},
                            std::pair{"ACL", "ACL"}, std::pair{"ACD", "ACD"}, std::pair{"AON", "AON"}})
        charge()
            ->fieldByName(QLatin1String(to))
            ->setValue(qryStatutes->fieldByName(QLatin1String(from))->value());
    return true;
}

// Also answers true when nothing was pending, so Save And Exit closes an unchanged charge. False
// tells the caller not to go on: the counts were refused or missing, or the save threw.
bool TfrmTvxCharges::SaveRecord() {
    try {
        db::DataSet *c = charge();
        // Counts typed that make no count are refused first, for what they are.
        if (!countsEntry->commit()) return false;
        // Must follow the commit above, as a count typed but not yet taken would still read as
        // null here.
        if (BookingIniProvider::GetChargeCountsAreMandatory() &&
            c->fieldByName(QStringLiteral("COUNTS"))->isNull()) {
            ui::MessageBox::warning(QStringLiteral("Charge counts are mandatory."));
            edtCounts->setStyleSheet(QStringLiteral("QLineEdit { background: yellow; }"));
            edtCounts->setFocus();
            return false;
        }
        if (c->isEditing()) {
            c->post();
            // Keeping the position matters, because the CASENO compared below has to be that of
            // the charge just saved.
            ReopenKeepPosition(c);
            // The case's bond follows its charges.
            db::DataSet *cases = dtmTarvex->qryCases;
            // The case set may be closed, empty or on another case. Comparing the numbers keeps
            // this charge's save from changing the bond of a case it does not belong to.
            if (cases->isActive() && !cases->isEmpty() &&
                cases->fieldByName(QStringLiteral("CASENO"))->asString() ==
                    c->fieldByName(QStringLiteral("CASENO"))->asString())
                dtmTarvex->CaseBondAfterChargeSaved();
        }
        showPublicRecord();
        return true;
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: SaveRecord"));
        return false;
    }
}

// Stores what is pending, checks the current charge and the case, asks the user, and only then
// appends. Each check returns before the append, so a refusal leaves the window on the charge it
// had.
void TfrmTvxCharges::AddAnotherCharge() {
    TdtmTarvex &t = *dtmTarvex;
    try {
        db::DataSet *c = charge();
        // The state is asked again after a successful save, so no new row is appended while the
        // old one is still pending.
        if (c->isEditing() && (!SaveRecord() || c->isEditing())) return;
        const QString chargeNo = c->fieldByName(QStringLiteral("CHARGENO"))->asString();
        // A charge without a statute holds back the next one, so empty charges do not pile up in a
        // case.
        if (c->fieldByName(QStringLiteral("FSN"))->asString().trimmed().isEmpty()) {
            ui::MessageBox::information(QStringLiteral("You must enter a Charge for this \r\nCharge # : ") +
                                        chargeNo + QStringLiteral(" before entering another."));
            return;
        }
        // The case frame's own rule for new charges holds here too.
        if (t.CaseRefusesChanges()) return;
        if (!ui::MessageBox::confirm(
                QStringLiteral("Add new $ record?").replace('$', QStringLiteral("CHARGE")), ui::Yes,
                ui::BoxIcon::Warning))
            return;
        // A failed append has its own message and cancels the half-made row, so the set is not
        // left editing it. The outer catch then deals with the steps around the append.
        try {
            if (!t.AppendCharge()) return;
        } catch (const std::exception &) {
            if (c->isEditing()) c->cancel();
            ui::MessageBox::warning(QStringLiteral("Error adding record. Please try again."));
            return;
        }
        t.WriteTarvexTransLog(t.xsTvxNO, t.xsTvxMNINO, t.xsTvxCHARGENO, QStringLiteral("Add Charge Record"),
                              QStringLiteral("TVXCHARGE"), etAdd);
        setWindowTitle(QStringLiteral("CHARGE # ") + t.xsTvxCHARGENO);
        showPublicRecord();
        // The new charge is opened for entry at once, without the edit button, if the rights allow
        // it.
        gbChargeInfo->setEnabled(editable());
        // The answer is not needed: after a cancelled pick the new row simply has no statute yet,
        // and the FSN check above stops a further charge.
        ChooseStatute();
    } catch (const std::exception &e) {
        fail(e, "btnAddAnotherChargeClick");
    }
}

// Compares with the amount the field had before this edit, not with the last one typed. With 500
// stored, 400 warns, a following 450 warns again and 600 does not. A charge with no earlier amount
// gives no warning, and the amount typed is kept either way.
void TfrmTvxCharges::warnIfBondDecreased() {
    const db::Field *bond = charge()->findField(QStringLiteral("BONDCHARGEAMOUNT"));
    if (bond && charge()->isEditing() && !bond->oldValue().isNull() &&
        bond->asMoney().units() < db::Money::fromVariant(bond->oldValue()).units())
        ui::MessageBox::warning(QStringLiteral("Bond amount has been decreased."));
}

bool TfrmTvxCharges::eventFilter(QObject *watched, QEvent *event) {
    if (watched == memComments && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        return true;
    // Does not return here, so the focus event still reaches the box and its binder.
    if (watched == edtCounts && event->type() == QEvent::FocusOut) edtCounts->setStyleSheet(QString());
    if (watched == lblPublicRecord && event->type() == QEvent::MouseButtonDblClick &&
        lblPublicRecord->isEnabled()) {
        try {
            editCharge();
            db::Field *f = charge()->fieldByName(QStringLiteral("PublicRecord"));
            f->setValue(!f->asBoolean());
            // Stored at once, without waiting for a save button. The post takes the whole row, so
            // other changes pending in the charge are stored along with the flag.
            charge()->post();
            showPublicRecord();
        } catch (const std::exception &e) {
            fail(e, "lblPublicRecordDblClick");
        }
        return true;
    }
    return TVtxThemeForm::eventFilter(watched, event);
}

// Only Cancel drops a pending edit; Save And Exit comes here with Ok after its save succeeded. An
// error while cancelling is shown, and the window closes all the same.
void TfrmTvxCharges::done(int r) {
    try {
        if (r == ui::Cancel && charge()->isEditing()) charge()->cancel();
    } catch (const std::exception &e) {
        ui::MessageBox::warning(QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: CancelRecord"));
    }
    TVtxThemeForm::done(r);
}

// Works on the charge current in the module's set, so the caller has to position or append it
// first. Answers the dialog's result, or 3 after an error, which includes one thrown while the
// window was being built.
int ViewCharges() {
    try {
        TfrmTvxCharges dialog;
        return dialog.exec();
    } catch (const std::exception &e) {
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TfrmTvxCharges.ViewCharges"));
        return 3;
    }
}
