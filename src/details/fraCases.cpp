/*
 * Runs the case record editor: six tabs over the booking module's case, charge, disposition and
 * victim queries, with the rules for editing, saving, sealing and sending a case to the court.
 * OnContainerSetup loads the rows and rights, OnContainerCloseQuery posts or cancels open edits,
 * and OnContainerAfterHide closes the child queries. Unsaved work lives in the datasets' edit
 * state, which pending() reads and UpdateActions turns into enabled buttons after signals, after
 * actions and on a timer. SaveCaseRecord is the common save path, and caseLevelRefused stops the
 * user from leaving or saving a case that has charges but no required level.
 */
#include "fraCases.h"
#include "CaseGrids.h"
#include "DetailButtonColumn.h"
#include "LookupChoice.h"
#include "booking/dtmTarvex.h"
#include "dtmJailArrest.h"
#include "foundation/config/BookingIniProvider.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "foundation/forms/fraJailButton.h"
#include "foundation/signin/JailPermissionsReader.h"
#include "foundation/signin/dtmAccess.h"
#include "fraCaseBond.h"
#include "fraCaseVictims.h"
#include "frmTvxCharges.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/GridCellColors.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UpperCaseValidator.h"
#include "recordview/RecordViewGridColors.h"
#include "recordview/RecordViewRights.h"
#include "recordview/fraTvxGenericGrid.h"
#include "recordview/frmDetails.h"
#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char *const kCaseLevelText =
    "If you have added charges, Case Level is required. Please enter info under CASE RECORD tab.";
const char *const kDispoOfficerText =
    "Officer Name is Needed for a disposition, please enter info under Disposition tab.";

// Held in a function-local static, so it is created on first use and a registration made during
// start-up does not depend on the order in which files are initialised. Until something is
// registered it is empty, and UpdateActions keeps the view button off.
TChargeViewer &chargeViewer() {
    static TChargeViewer v;
    return v;
}

TdtmTarvex &tvx() {
    return *dtmTarvex;
}

// The active test comes first so that a closed dataset simply counts as not being edited. The
// pending and cancel rules rely on this, because child queries are closed when the frame is
// hidden.
bool editing(const db::DataSet *d) {
    return d->isActive() && d->isEditing();
}

bool rows(const db::DataSet *d) {
    return d->isActive() && !d->isEmpty();
}

// A column missing from the query reads as an empty string instead of raising an error, so callers
// treat "no such column" and "blank" alike.
QString caseField(const char *field) {
    const db::Field *f = tvx().qryCases->findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

// Starts an edit only if none is open, so several changes in a row gather in one edit until a save
// posts them or a cancel drops them.
void editCase() {
    if (!tvx().qryCases->isEditing()) tvx().qryCases->edit();
}

} // namespace

void RegisterChargeViewer(TChargeViewer viewer) {
    chargeViewer() = std::move(viewer);
}

// Builds every page and binding before the signal connections are made, so filling the widgets
// here does not run the handlers. The datasets need not be open yet; OnContainerSetup opens them
// and reloads the lists.
TfraCases::TfraCases(QWidget *owner) : QFrame(owner) {
    setObjectName(QStringLiteral("fraCases"));
    TdtmTarvex &t = tvx();
    db::DataSet *c = t.qryCases;
    const int ch = fontMetrics().averageCharWidth();

    auto *outer = new QHBoxLayout(this);
    pgCases = new QTabWidget(this);
    pgCases->setObjectName(QStringLiteral("pgCases"));
    outer->addWidget(pgCases, 1);
    // Pages get their index from the order of these calls, and that index is compared with
    // tsCaseRecord, tsBondOptions and the others throughout the class. A page added or moved here
    // needs the same change in those constants.
    auto page = [this](const char *name, const char *caption) {
        auto *p = new QWidget;
        p->setObjectName(QLatin1String(name));
        pgCases->addTab(p, QLatin1String(caption));
        return p;
    };
    auto group = [](QWidget *parent, const char *name, const char *caption) {
        auto *g = new QGroupBox(QLatin1String(caption), parent);
        g->setObjectName(QLatin1String(name));
        g->setEnabled(false); // until "Edit Case Record"
        return g;
    };
    // Typed text is upper-cased unless the caller passes false, as the read-only boxes below do.
    auto line = [](QWidget *parent, const char *name, db::DataSet *d, const char *field, bool upper = true) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        if (upper) e->setValidator(new ui::UpperCaseValidator(e));
        ui::bindLineEdit(e, d, QLatin1String(field));
        return e;
    };
    auto shown = [&line](QWidget *parent, const char *name, db::DataSet *d, const char *field) {
        QLineEdit *e = line(parent, name, d, field, false);
        e->setReadOnly(true);
        return e;
    };
    auto date = [](QWidget *parent, const char *name, ui::DateTimeEdit::Kind kind, db::DataSet *d,
                   const char *field) {
        auto *e = new ui::DateTimeEdit(kind, parent);
        e->setObjectName(QLatin1String(name));
        ui::bindDateTime(e, d, QLatin1String(field));
        return e;
    };
    // The list, its key and its display column are set before the combo is bound to the case
    // field. Where a table keeps the name itself, as with officers, key and display are the same
    // column and the name is what gets stored.
    auto lookup = [](QWidget *parent, const char *name, db::DataSet *list, const char *key,
                     const char *display, db::DataSet *d, const char *field) {
        auto *l = new ui::LookupCombo(parent);
        l->setObjectName(QLatin1String(name));
        l->setListSource(list, QLatin1String(key), QLatin1String(display));
        ui::bindLookupCombo(l, d, QLatin1String(field));
        return l;
    };
    auto box = [](QWidget *parent, const char *name, const char *caption, db::DataSet *d, const char *field) {
        auto *b = new QCheckBox(QLatin1String(caption), parent);
        b->setObjectName(QLatin1String(name));
        ui::bindCheckBox(b, d, QLatin1String(field));
        return b;
    };
    auto pair = [](QWidget *a, QWidget *b) {
        auto *h = new QHBoxLayout;
        h->addWidget(a, 1);
        h->addWidget(b, 1);
        return h;
    };

    // 0 "Case Record": general information, level, and the charges.
    QWidget *record = page("tsCaseRecord", "Case Record");
    auto *recordLayout = new QVBoxLayout(record);
    auto *top = new QHBoxLayout;
    gbGeneral = group(record, "gbGeneral", "General Information");
    auto *general = new QFormLayout(gbGeneral);
    edtCourtCaseNum = line(gbGeneral, "edtCourtCaseNum", c, "COURTCASENUM");
    edtOffenseNo = line(gbGeneral, "edtOffenseNo", c, "OFFENSENO");
    edtArrestNo = line(gbGeneral, "edtArrestNo", c, "ARRESTNO");
    edtOBTS = line(gbGeneral, "edtOBTS", c, "OBTS");
    lblOBTS = new QLabel(QStringLiteral("OBTS"), gbGeneral);
    lblOBTS->setObjectName(QStringLiteral("lblOBTS"));
    dtpArrDate = date(gbGeneral, "dtpArrDate", ui::DateTimeEdit::Kind::Date, c, "ARR_DATE");
    dtpArrTime = date(gbGeneral, "dtpArrTime", ui::DateTimeEdit::Kind::Time, c, "ARR_TIME");
    // Null when the master configuration module is absent, which leaves the officer boxes without
    // a list source; officerChosen allows for that.
    TKvxMSTable *employees = dtmMastCfg ? dtmMastCfg->tblEmpMast : nullptr;
    cbAgency = lookup(gbGeneral, "cbAgency", dtmMastCfg ? dtmMastCfg->tblCFGAGNCY : nullptr, "ORG", "ORG", c,
                      "AGENCYNAME");
    edtAgencyNo = line(gbGeneral, "edtAgencyNo", c, "AGENCYNO");
    cbArrOfficer = lookup(gbGeneral, "cbArrOfficer", employees, "NAME", "NAME", c, "ARROFFNAME");
    cbAddBy = lookup(gbGeneral, "cbAddBy", employees, "NAME", "NAME", c, "ADDBY");
    cbPrintBy = lookup(gbGeneral, "cbPrintBy", employees, "NAME", "NAME", c, "PRINTBY");
    general->addRow(QStringLiteral("Court Case #"), edtCourtCaseNum);
    general->addRow(QStringLiteral("Offense #"), pair(edtOffenseNo, edtArrestNo));
    general->addRow(lblOBTS, edtOBTS);
    general->addRow(QStringLiteral("Arrest Date / Time"), pair(dtpArrDate, dtpArrTime));
    general->addRow(QStringLiteral("Arresting Agency"), pair(cbAgency, edtAgencyNo));
    general->addRow(QStringLiteral("Arresting Officer"), cbArrOfficer);
    general->addRow(QStringLiteral("Added By"), cbAddBy);
    general->addRow(QStringLiteral("Printed By"), cbPrintBy);
    top->addWidget(gbGeneral, 3);

    auto *rightColumn = new QVBoxLayout;
    gbCaseLevel = group(record, "gbCaseLevel", "Case Level");
    auto *level = new QFormLayout(gbCaseLevel);
    cbCaseLevel = lookup(gbCaseLevel, "cbCaseLevel", dtmJAILCFG ? dtmJAILCFG->tblCFGCASST : nullptr,
                         "CASE_STATUS_CODE", "DESCRIPT", c, "STATUS");
    chkCivil = box(gbCaseLevel, "chkCivil", "Civil", c, "CaseCivilFlag");
    chkExcludeLiveScan =
        box(gbCaseLevel, "chkExcludeLiveScan", "Exclude From Livescan", c, "ExcludeFromLiveScan");
    edtFingerPrintDevice = shown(gbCaseLevel, "edtFingerPrintDevice", c, "FingerPrintDeviceRecordNumber");
    level->addRow(QStringLiteral("Level"), cbCaseLevel);
    level->addRow(chkCivil);
    level->addRow(chkExcludeLiveScan);
    level->addRow(QStringLiteral("Device Record #"), edtFingerPrintDevice);
    rightColumn->addWidget(gbCaseLevel);
    auto *transmit = new QHBoxLayout;
    lblTransmitStatus = new QLabel(QStringLiteral("Court Transmission"), record);
    lblTransmitStatus->setObjectName(QStringLiteral("lblTransmitStatus"));
    edtTransmitStatus = shown(record, "edtTransmitStatus", c, "TransmitStatusKeyDescription");
    transmit->addWidget(lblTransmitStatus);
    transmit->addWidget(edtTransmitStatus, 1);
    rightColumn->addLayout(transmit);
    rightColumn->addStretch();
    top->addLayout(rightColumn, 2);
    recordLayout->addLayout(top);

    fraCharges = new TfraTvxGenericGrid(record, "fraCharges", t.qryCharges,
                                        {{"CHARGENO", "Charge #", 9 * ch},
                                         {"FSN", "Statute", 12 * ch},
                                         {"FSDESC", "Description", 34 * ch},
                                         {"COUNTS", "Counts", 6 * ch},
                                         {"STATUSDESC", "Status", 14 * ch},
                                         {"BONDCHARGEAMOUNT", "Bond", 11 * ch},
                                         {"DV", "DV", 4 * ch},
                                         {"HC", "HC", 4 * ch},
                                         {"PublicRecord", "Public", 6 * ch},
                                         {"ExcludeFromLiveScan", "Exclude From LiveScan", 10 * ch}});
    // Column names are upper-cased because the grid mixes styles: "PublicRecord" has to match
    // "PUBLICRECORD". DV, HC and public record cells are coloured only when their flag is set,
    // while the statute and count columns carry their colours on every row.
    fraCharges->SetRule([](const QString &column, const TRowValue &value, bool) {
        TRecCellColors colors;
        const QString col = column.toUpper();
        if ((col == QLatin1String("DV") || col == QLatin1String("HC")) && ui::gridFlag(value(column))) {
            colors.Brush = QColor(Qt::red);
        } else if (col == QLatin1String("PUBLICRECORD") && ui::gridFlag(value(column))) {
            colors.Brush = QColor(Qt::green);
        } else if (col == QLatin1String("FSN")) {
            colors.Brush = QColor(0, 128, 128);
            colors.Font = QColor(Qt::white);
        } else if (col == QLatin1String("COUNTS")) {
            colors.Brush = QColor(128, 0, 128);
            colors.Font = QColor(Qt::white);
        }
        return colors;
    });
    recordLayout->addWidget(fraCharges, 1);
    auto *chargeButtons = new QHBoxLayout;
    // Also used for the disposition buttons further down. The button starts as a child of the
    // frame and moves to the page's widget when its row layout is added to that page.
    auto rowButton = [this](QHBoxLayout *row, const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
        return b;
    };
    btnViewCharge = rowButton(chargeButtons, "btnViewCharge", "&View Charge");
    btnAddCharge = rowButton(chargeButtons, "btnAddCharge", "&Add Charge");
    btnDeleteCharge = rowButton(chargeButtons, "btnDeleteCharge", "&Delete Charge");
    chargeButtons->addStretch();
    recordLayout->addLayout(chargeButtons);

    // 1 "Bond Options": the bond and who posted it.
    QWidget *bond = page("tsBondOptions", "Bond Options");
    auto *bondLayout = new QVBoxLayout(bond);
    fraBond = new TfraCaseBond(bond);
    // Lets the bond part save through the same path as the save buttons. The answer is false if
    // saving fails or if an open disposition has no officer yet, and then the form is not printed.
    fraBond->SaveCase = [this] { return SaveCaseRecord(); };
    bondLayout->addWidget(fraBond);
    // These four are second pointers to widgets that belong to the bond part; they are not
    // separate boxes and must not be deleted through this class.
    gbBond = fraBond->gbLeoOptions;
    edtBondLEOAmount = fraBond->edtBondLEOAmount;
    edtBondJudgeAmount = fraBond->edtBondJudgeAmount;
    edtBondAmount = fraBond->edtBondAmount;

    // 2 "First Appearance".
    QWidget *first = page("tsFirstAppearance", "First Appearance");
    auto *firstLayout = new QVBoxLayout(first);
    gbFirstAppearance = group(first, "gbFirstAppearance", "First Appearance");
    auto *fa = new QFormLayout(gbFirstAppearance);
    chkGivesUpAttorney =
        box(gbFirstAppearance, "chkGivesUpAttorney", "Gives up right to attorney", c, "GIVESUPATTORNEY");
    chkRetainPrivate = box(gbFirstAppearance, "chkRetainPrivate", "Will Retain Private Attorney", c,
                           "RETAINPRIVATEATTORNEY");
    chkPublicDefender =
        box(gbFirstAppearance, "chkPublicDefender", "Public Defender Assigned", c, "PUBLICDEFENDERASSIGNED");
    chkUnableAfford = box(gbFirstAppearance, "chkUnableAfford", "States unable to afford attorney", c,
                          "STATESUNABLEAFFORDATTOR");
    chkUndecided = box(gbFirstAppearance, "chkUndecided", "Undecided on attorney", c, "UNDECIDEDONATTORN");
    chkNotQualify =
        box(gbFirstAppearance, "chkNotQualify", "Does not qualify for attorney", c, "NOTQUALIFYFORATTORN");
    lblAttorneyName = new QLabel(QStringLiteral("Attorney Name"), gbFirstAppearance);
    lblAttorneyName->setObjectName(QStringLiteral("lblAttorneyName"));
    edtAttorneyName = line(gbFirstAppearance, "edtAttorneyName", c, "ATTORNEYNAME");
    chkProbableCause = box(gbFirstAppearance, "chkProbableCause", "Probable cause", c, "PROBABLECAUSE");
    chkNoProbableCause =
        box(gbFirstAppearance, "chkNoProbableCause", "No probable cause", c, "NOPROBABLECAUSE");
    chkArraigCounty =
        box(gbFirstAppearance, "chkArraigCounty", "Arraignment in County Court", c, "ARRAIGCOUNTYCOURT");
    chkArraigCircuit =
        box(gbFirstAppearance, "chkArraigCircuit", "Arraignment in Circuit Court", c, "ARRAIGCIRCUITCOURT");
    auto *countyWhen = pair(date(gbFirstAppearance, "dtpArraigCountyDate", ui::DateTimeEdit::Kind::Date, c,
                                 "ARRAIGCOUNTYCOURTDATE"),
                            date(gbFirstAppearance, "dtpArraigCountyTime", ui::DateTimeEdit::Kind::Time, c,
                                 "ARRAIGCOUNTYCOURTTIME"));
    auto *circuitWhen = pair(date(gbFirstAppearance, "dtpArraigCircuitDate", ui::DateTimeEdit::Kind::Date, c,
                                  "ARRAIGCIRCUITCOURTDATE"),
                             date(gbFirstAppearance, "dtpArraigCircuitTime", ui::DateTimeEdit::Kind::Time, c,
                                  "ARRAIGCIRCUITCOURTTIME"));
    for (QCheckBox *b : {chkGivesUpAttorney, chkRetainPrivate, chkPublicDefender, chkUnableAfford,
                         chkUndecided, chkNotQualify})
        fa->addRow(b);
    fa->addRow(lblAttorneyName, edtAttorneyName);
    fa->addRow(pair(chkProbableCause, chkNoProbableCause));
    fa->addRow(chkArraigCounty, countyWhen);
    fa->addRow(chkArraigCircuit, circuitWhen);
    firstLayout->addWidget(gbFirstAppearance);
    // Placed outside the group box, so opening the case for editing does not enable it. Its own
    // rule in InitializeCaseSecurity does, and it can be used without pressing the edit button.
    chkFAD = box(first, "chkFAD", "FAD (First Appearance Done)", c, "FIRSTAPPEARANCEDONE");
    chkFAD->setEnabled(false);
    firstLayout->addWidget(chkFAD);
    firstLayout->addStretch();

    // 3 "Disposition".
    db::DataSet *d = t.qryTvxDispo;
    QWidget *dispo = page("tsDisposition", "Disposition");
    auto *dispoLayout = new QVBoxLayout(dispo);
    fraDispo = new TfraTvxGenericGrid(dispo, "fraDispo", d,
                                      {{"DISPODESC", "Disposition Instructions", 20 * ch},
                                       {"ENTRYDATE", "Entry Date", 10 * ch},
                                       {"ENTRYTIME", "Entry Time", 10 * ch},
                                       {"NEXTDISPODAY", "Next Disposition", 11 * ch},
                                       {"NEXTDISPOTIME", "Time", 8 * ch},
                                       {"DISPOCODE", "Code", 6 * ch},
                                       {"DISPOCODEDESC", "Code Description", 18 * ch},
                                       {"ENTRYBYOFF", "Entry Officer", 18 * ch},
                                       {"OFFICERNO", "Officer #", 8 * ch}});
    dispoLayout->addWidget(fraDispo, 1);
    // Made directly and not with the group helper, because it does not wait for the edit button:
    // UpdateActions enables it from the case right and the presence of a disposition.
    gbDispoRecord = new QGroupBox(QStringLiteral("Disposition"), dispo);
    gbDispoRecord->setObjectName(QStringLiteral("gbDispoRecord"));
    auto *dispoForm = new QFormLayout(gbDispoRecord);
    edtDispoDesc = line(gbDispoRecord, "edtDispoDesc", d, "DISPODESC");
    dtpNextDispoDay = date(gbDispoRecord, "dtpNextDispoDay", ui::DateTimeEdit::Kind::Date, d, "NEXTDISPODAY");
    dtpNextDispoTime =
        date(gbDispoRecord, "dtpNextDispoTime", ui::DateTimeEdit::Kind::Time, d, "NEXTDISPOTIME");
    cbDispoOfficer = lookup(gbDispoRecord, "cbDispoOfficer", employees, "NAME", "NAME", d, "ENTRYBYOFF");
    edtDispoOfficerNo = shown(gbDispoRecord, "edtDispoOfficerNo", d, "OFFICERNO");
    cbDispoCode = lookup(gbDispoRecord, "cbDispoCode", dtmJAILCFG ? dtmJAILCFG->tblCFGDispoCodes : nullptr,
                         "DISPOCODE", "DISPOCODE", d, "DISPOCODE");
    // The open list says what each code means; the box keeps the code.
    cbDispoCode->setListColumns({{QStringLiteral("DISPOCODE"), QStringLiteral("Code"), 6},
                                 {QStringLiteral("DESCRIPT"), QStringLiteral("Description"), 30}});
    edtDispoCodeDesc = shown(gbDispoRecord, "edtDispoCodeDesc", d, "DISPOCODEDESC");
    edtDispoEntryDate = shown(gbDispoRecord, "edtDispoEntryDate", d, "ENTRYDATE");
    edtDispoEntryTime = shown(gbDispoRecord, "edtDispoEntryTime", d, "ENTRYTIME");
    memDispoComments = new QPlainTextEdit(gbDispoRecord);
    memDispoComments->setObjectName(QStringLiteral("memDispoComments"));
    memDispoComments->setMaximumHeight(5 * fontMetrics().lineSpacing());
    ui::bindMemo(memDispoComments, d, QStringLiteral("DISPOCOMMENTS"));
    dispoForm->addRow(QStringLiteral("Short Disposition Description"), edtDispoDesc);
    dispoForm->addRow(QStringLiteral("Next Disposition"), pair(dtpNextDispoDay, dtpNextDispoTime));
    dispoForm->addRow(QStringLiteral("Officer"), pair(cbDispoOfficer, edtDispoOfficerNo));
    dispoForm->addRow(QStringLiteral("Code"), pair(cbDispoCode, edtDispoCodeDesc));
    dispoForm->addRow(QStringLiteral("Entered"), pair(edtDispoEntryDate, edtDispoEntryTime));
    dispoForm->addRow(QStringLiteral("Comments"), memDispoComments);
    dispoLayout->addWidget(gbDispoRecord);
    auto *dispoButtons = new QHBoxLayout;
    bbAddDispo = rowButton(dispoButtons, "bbAddDispo", "Add New Disposition");
    bbSaveDispo = rowButton(dispoButtons, "bbSaveDispo", "Save So Far");
    bbDeleteDispo = rowButton(dispoButtons, "bbDeleteDispo", "Delete Disposition");
    bbSortDispo = rowButton(dispoButtons, "bbSortDispo", "Sort");
    FGridSorter = SetUpDispositionSort(this, fraDispo->wwDBGrid1, bbSortDispo).Sorter;
    bbCancelDispo = rowButton(dispoButtons, "bbCancelDispo", "Cancel Disposition");
    dispoButtons->addStretch();
    dispoLayout->addLayout(dispoButtons);

    // 4 "Victims List": the case's victims as the victims part keeps them.
    QWidget *victims = page("tsVictims", "Victims List");
    auto *victimsLayout = new QVBoxLayout(victims);
    fraVictims = new TfraCaseVictims(victims);
    // Replaces the victims part's default rule with the one used across this frame, which also
    // asks for full access to the booking itself. The levels are read at each call, so rights
    // loaded later by InitializeCaseSecurity take effect.
    fraVictims->EditableFor = [this](const QString &right) {
        const TdtmTarvex &m = *dtmTarvex;
        return editableFor(right == QLatin1String("DELETE_VICTIM") ? m.xsDeleteVictimAccessLevel
                                                                   : m.xsAddVictimAccessLevel);
    };
    victimsLayout->addWidget(fraVictims, 1);

    // 5 "Comments".
    QWidget *comments = page("tsComments", "Comments");
    auto *commentsLayout = new QVBoxLayout(comments);
    memComments = new QPlainTextEdit(comments);
    memComments->setObjectName(QStringLiteral("memComments"));
    // Opened by SetCasesEdit. Being read-only and not disabled, long comments can be scrolled and
    // copied before that.
    memComments->setReadOnly(true);
    ui::bindMemo(memComments, c, QStringLiteral("COMMENTS"));
    commentsLayout->addWidget(memComments);

    // The buttons at the right; the frame closes the host itself.
    auto *side = new TDetailButtonColumn(this, outer);
    btnEditCase = side->Button("btnEditCase", "&Edit Case Record");
    btnImportArrestCharges = side->Button("btnImportArrestCharges", "&Import Arrest Charges");
    btnScanArrestReports = side->Button("btnScanArrestReports", "Scan &Arrest Reports");
    btnScanArrestReports->setShortcut(QKeySequence()); // Alt+A is Add Charge (Add Victim on its tab)
    btnSealCase = side->Button("btnSealCase", "Seal Case");
    btnSpellCheck = side->Button("btnSpellCheck", "Spell Chec&k");
    // The bond part creates and drives this button, but it is shown here among the other case
    // actions.
    side->addWidget(fraBond->btnBondForms);
    btnTransmit = side->Button("btnTransmit", "Transmit To Court");
    btnSaveSoFar = side->Button("btnSaveSoFar", "&Save So Far");
    btnSaveAndExit = side->Button("btnSaveAndExit", "Save And E&xit");
    lblSealed = new QLabel(QStringLiteral("Sealed"), this);
    lblSealed->setObjectName(QStringLiteral("lblSealed"));
    lblSealed->setStyleSheet(
        QStringLiteral("QLabel { color: #c00000; font-weight: bold; font-size: 14pt; }"));
    lblSealed->setAlignment(Qt::AlignCenter);
    lblSealed->hide();
    side->addWidget(lblSealed);
    fraJailButton1 = side->CloseButton();

    // Settings read once per showing.
    xbCourtInterfaceEnable = !dtmSharedINI || dtmSharedINI->GetBooleanValue(QStringLiteral("CourtInterface"),
                                                                            QStringLiteral("Enabled"), true);
    // The button, its label and the status box appear or vanish together. Without the settings
    // module the court interface counts as enabled.
    for (QWidget *w : {static_cast<QWidget *>(btnTransmit), static_cast<QWidget *>(lblTransmitStatus),
                       static_cast<QWidget *>(edtTransmitStatus)})
        w->setVisible(xbCourtInterfaceEnable);
    setUpArrestActions();

    connect(btnEditCase, &QPushButton::clicked, this, &TfraCases::SetCasesEdit);
    connect(btnSealCase, &QPushButton::clicked, this, &TfraCases::sealCase);
    connect(btnSpellCheck, &QPushButton::clicked, this, &TfraCases::spellCheck);
    connect(btnTransmit, &QPushButton::clicked, this, &TfraCases::transmitToCourt);
    // The level check runs first and moves the user to the level box if it is missing, in which
    // case nothing is saved.
    connect(btnSaveSoFar, &QPushButton::clicked, this, [this] {
        if (!caseLevelRefused(true)) SaveCaseRecord();
        UpdateActions();
    });
    connect(btnSaveAndExit, &QPushButton::clicked, this, &TfraCases::saveAndExit);
    connect(fraJailButton1->bbButton, &QToolButton::clicked, this, &TfraCases::closeButton);
    connect(btnViewCharge, &QPushButton::clicked, this, &TfraCases::viewCharge);
    connect(btnAddCharge, &QPushButton::clicked, this, &TfraCases::addCharge);
    connect(btnDeleteCharge, &QPushButton::clicked, this, &TfraCases::deleteCharge);
    // Double-click follows the button's state, so it cannot open a charge when the button would
    // refuse to.
    fraCharges->OnDblClick = [this] {
        if (btnViewCharge->isEnabled()) viewCharge();
    };
    // The permission is passed as a function and not as a value, so it can be judged at the moment
    // of use, after rights, charges or the release state have changed.
    new TChargeLiveScanColumn(
        fraCharges->wwDBGrid1, [this] { return mayChangeChargeGrid(); },
        [this](const std::exception &e) {
            fail(e, "fraChargesMouseUp");
            UpdateActions();
        });
    connect(bbAddDispo, &QPushButton::clicked, this, &TfraCases::addDisposition);
    connect(bbSaveDispo, &QPushButton::clicked, this, [this] {
        try {
            SaveDisposition();
        } catch (const std::exception &e) {
            fail(e, "bbSaveDispoClick");
        }
        UpdateActions();
    });
    connect(bbDeleteDispo, &QPushButton::clicked, this, &TfraCases::deleteDisposition);
    connect(bbCancelDispo, &QPushButton::clicked, this, &TfraCases::cancelDisposition);
    connect(cbCaseLevel, &ui::LookupCombo::choiceMade, this, &TfraCases::caseLevelChosen);
    // Ties each officer name box to the column that holds that officer's number, so choosing a
    // name keeps the pair in step. The plain copies are what the handler captures.
    for (auto [combo, number] : {std::pair{cbArrOfficer, "ARROFFNO"}, std::pair{cbAddBy, "ADDBYNO"},
                                 std::pair{cbPrintBy, "PRINTBYNO"}}) {
        ui::LookupCombo *box = combo;
        const char *field = number;
        connect(box, &ui::LookupCombo::choiceMade, this, [this, box, field] { officerChosen(box, field); });
    }
    connect(cbAgency, &ui::LookupCombo::choiceMade, this, [this] {
        try {
            CopyLookupChoice(cbAgency, tvx().qryCases, "AGENCY", "ORG_ABBREV");
        } catch (const std::exception &e) {
            fail(e, "cbAgencyCloseUp");
        }
    });
    connect(cbDispoOfficer, &ui::LookupCombo::choiceMade, this, [this] {
        try {
            CopyLookupChoice(cbDispoOfficer, tvx().qryTvxDispo, "OFFICERNO", "PERNO");
        } catch (const std::exception &e) {
            fail(e, "cbDispoOfficerCloseUp");
        }
    });
    connect(cbDispoCode, &ui::LookupCombo::choiceMade, this, [this] {
        try {
            CopyLookupChoice(cbDispoCode, tvx().qryTvxDispo, "DISPOCODEDESC", "DESCRIPT");
        } catch (const std::exception &e) {
            fail(e, "cbDispoCodeCloseUp");
        }
    });
    // Each box of a pair gets its own connection with the roles swapped, so the one just clicked
    // stays set and its partner is cleared.
    connect(chkProbableCause, &QCheckBox::clicked, this,
            [this] { exclusiveBox(chkProbableCause, chkNoProbableCause, "NOPROBABLECAUSE"); });
    connect(chkNoProbableCause, &QCheckBox::clicked, this,
            [this] { exclusiveBox(chkNoProbableCause, chkProbableCause, "PROBABLECAUSE"); });
    connect(chkPublicDefender, &QCheckBox::clicked, this,
            [this] { exclusiveBox(chkPublicDefender, chkRetainPrivate, "RETAINPRIVATEATTORNEY"); });
    connect(chkRetainPrivate, &QCheckBox::clicked, this,
            [this] { exclusiveBox(chkRetainPrivate, chkPublicDefender, "PUBLICDEFENDERASSIGNED"); });
    connect(chkFAD, &QCheckBox::clicked, this, &TfraCases::firstAppearanceDone);
    connect(chkExcludeLiveScan, &QCheckBox::clicked, this, &TfraCases::excludeFromLiveScan);
    // Qt reports the change after the new tab is already showing, so m_lastTab is needed to know
    // which tab is being left.
    connect(pgCases, &QTabWidget::currentChanged, this, [this](int index) {
        // Leaving the case record with charges but no level, or a disposition without its officer,
        // is refused.
        if (index != m_lastTab) {
            // Only a disposition being added or edited is checked; browsing stored ones without an
            // officer does not hold the user on the tab.
            if (m_lastTab == tsDisposition && editing(tvx().qryTvxDispo) &&
                tvx()
                    .qryTvxDispo->fieldByName(QStringLiteral("ENTRYBYOFF"))
                    ->asString()
                    .trimmed()
                    .isEmpty()) {
                ui::MessageBox::information(QLatin1String(kDispoOfficerText));
                // Going back to the tab would otherwise run this handler again. m_lastTab still
                // names the disposition tab at this point, so it needs no change.
                QSignalBlocker block(pgCases);
                pgCases->setCurrentIndex(tsDisposition);
                cbDispoOfficer->setFocus();
                return;
            }
            // On refusal that method has already switched the tab and set m_lastTab, so nothing
            // else may be updated here.
            if (caseLevelRefused(true)) return;
            m_lastTab = index;
            // Other module methods work on the case number kept in the module, so it is brought in
            // line with the current row when entering either of these tabs.
            if (index == tsCaseRecord || index == tsBondOptions) tvx().xsTvxCASENO = caseField("CASENO");
            if (index == tsBondOptions && !tvx().xbCaseBond) fraBond->CheckChosenBond();
        }
        UpdateActions();
    });
    // The rules follow the datasets' states; an idle pass catches what no signal reports.
    for (db::DataSet *data :
         {static_cast<db::DataSet *>(t.qryCases), static_cast<db::DataSet *>(t.qryCharges),
          static_cast<db::DataSet *>(t.qryTvxDispo), static_cast<db::DataSet *>(t.qryVictims)}) {
        // UpdateActions may therefore run in the middle of another method, for example as soon as
        // a post changes the state. It must only read state and set widgets, and must not start an
        // edit.
        connect(data, &db::DataSet::stateChanged, this, &TfraCases::UpdateActions);
        connect(data, &db::DataSet::opened, this, &TfraCases::UpdateActions);
        connect(data, &db::DataSet::rowRemoved, this, &TfraCases::UpdateActions);
    }
    auto *idle = new QTimer(this);
    // UpdateActions runs four times a second while the frame exists, so it has to stay cheap and
    // must not open message boxes.
    idle->setInterval(250);
    connect(idle, &QTimer::timeout, this, &TfraCases::UpdateActions);
    idle->start();
}

TfraCases::~TfraCases() = default;

// Puts the normal cursor back before the message, since a failure can come from work done under
// the wait cursor. The procedure text is the handler's label, which in places differs from the
// method's name here.
void TfraCases::fail(const std::exception &e, const char *procedure) {
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: TfraCases.") +
                            QLatin1String(procedure));
}

// --- the host's slots -----------------------------------------------------------------------------

void TfraCases::OnContainerSetup(QWidget *aParentForm) {
    // The order matters. The case number is set before the child queries are opened with it, the
    // tables are open before the lists are reloaded, and the rights are read before OpenForCase,
    // whose UpdateActions depends on the victim levels. An error is shown and the remaining steps
    // are skipped.
    TdtmTarvex &t = tvx();
    m_host = aParentForm;
    if (auto *host = qobject_cast<TfrmDetails *>(aParentForm)) host->ParentFrame(this);
    try {
        // Two separate conditions: the site setting decides whether the button exists for the user
        // at all, the sealed-record permission whether it can be pressed.
        btnSealCase->setVisible(BookingIniProvider::GetAllowSealCase());
        btnSealCase->setEnabled(JailPermissionsReader::HasSetSealedFullAccess());
        t.xsTvxCASENO = caseField("CASENO");
        // The charges and dispositions of this case; the values travel bound.
        ReopenWithParams({t.qryCharges, t.qryTvxDispo}, QStringLiteral("BookNo;CaseNo"),
                         QVariantList{t.xsTvxNO, t.xsTvxCASENO});
        if (dtmMastCfg) {
            SetTableOrderFields(dtmMastCfg->tblCFGAGNCY, QStringLiteral("ORG"));
            if (!dtmMastCfg->tblCFGAGNCY->isActive()) dtmMastCfg->tblCFGAGNCY->open();
            // The employee table may already be open from elsewhere; refreshing it brings in
            // officers added since then.
            if (dtmMastCfg->tblEmpMast->isActive())
                dtmMastCfg->tblEmpMast->refresh();
            else
                dtmMastCfg->tblEmpMast->open();
        }
        if (dtmJAILCFG) {
            for (db::DataSet *code : {static_cast<db::DataSet *>(dtmJAILCFG->tblCFGCASST),
                                      static_cast<db::DataSet *>(dtmJAILCFG->tblCFGDispoCodes),
                                      static_cast<db::DataSet *>(dtmJAILCFG->tblCfgRelationship)})
                if (!code->isActive()) code->open();
        }
        // Done after the tables have been opened, because the lists were attached in the
        // constructor, when those tables could still be closed.
        for (ui::LookupCombo *l :
             {cbAgency, cbArrOfficer, cbAddBy, cbPrintBy, cbCaseLevel, cbDispoOfficer, cbDispoCode})
            l->reload();
        InitializeCaseSecurity();
        fraBond->LayoutBondTypes();
        fraBond->SetBondCaptions();
        fraBond->CheckChosenBond();
        fraVictims->OpenForCase(t.xsTvxNO, t.xsTvxCASENO);
        showSeal();
        showTransmitStatus();
        // Sites may call this number by another name. The label's text is reused in the message
        // transmitToCourt gives when the number is missing, so screen and message agree.
        xsOBTSCustomCaption = dtmSharedINI ? dtmSharedINI->GetStringValue(QStringLiteral("UserStrings"),
                                                                          QStringLiteral("FingerPrintLabel"),
                                                                          QStringLiteral("OBTS"))
                                           : QStringLiteral("OBTS");
        lblOBTS->setText(xsOBTSCustomCaption);
        if (m_host) {
            m_host->setWindowTitle(DetailCaption(QStringLiteral("Case Record # ["), t.xsTvxCASENO));
            CaptionFollowsNumber(m_host, t.qryCases, QStringLiteral("Case Record # ["),
                                 QStringLiteral("CASENO"));
        }
    } catch (const std::exception &e) {
        fail(e, "OnContainerSetup");
    }
    // Outside the try block, so the buttons are set to match the data even when the set-up stopped
    // halfway.
    UpdateActions();
}

void TfraCases::OnContainerShow(bool inAddMode) {
    // A new case opens ready for input, without the user having to press the edit button.
    if (inAddMode) SetCasesEdit();
}

// Answers whether the dialog may close. The level rule is tested before the result is looked at,
// so it applies to Cancel as well as OK. An error while posting is shown and keeps the dialog
// open, so the user does not lose the entry.
bool TfraCases::OnContainerCloseQuery(int ContainerModalResult) {
    TdtmTarvex &t = tvx();
    try {
        if (!IsCaseLevelOk() && hasCharges()) {
            ui::MessageBox::information(QLatin1String(kCaseLevelText));
            return false;
        }
        // The case row goes first, ahead of the victims and dispositions that belong to it.
        // Charges are absent because they are changed through their own viewer and do not count as
        // pending here.
        for (db::DataSet *d :
             {static_cast<db::DataSet *>(t.qryCases), static_cast<db::DataSet *>(t.qryVictims),
              static_cast<db::DataSet *>(t.qryTvxDispo)}) {
            if (!editing(d)) continue;
            if (ContainerModalResult == ui::Cancel)
                d->cancel();
            else
                d->post();
        }
    } catch (const std::exception &e) {
        fail(e, "OnContainerCloseQuery");
        return false;
    }
    return true;
}

// Reopens the case query at its place after closing the child queries, so a list based on it shows
// what was changed here. The arrest module is optional and is skipped when absent.
void TfraCases::OnContainerAfterHide() {
    TdtmTarvex &t = tvx();
    try {
        t.CheckIfCasesPending();
        t.qryVictims->close();
        t.qryTvxDispo->close();
        if (dtmJailArrest) dtmJailArrest->CloseReports();
        OpenKeepPosition(t.qryCases, true);
    } catch (const std::exception &e) {
        fail(e, "OnContainerAfterHide");
    }
}

// --- rules ------------------------------------------------------------------------------------------

bool TfraCases::editableFor(const QString &right) const {
    // The common test behind most buttons: not in view mode, the given right full, and full access
    // to the booking. For a released booking the released-inmate right is needed too, so a user
    // with full case rights but without that one can only look.
    const TdtmTarvex &t = *dtmTarvex;
    if (t.xbViewMode || !IsFull(right) || !IsFull(t.xsTvxAccessLevel)) return false;
    return !t.xbIsRelease || IsFull(t.xsEditReleasedInmate);
}

// True if the case, a disposition or a victim is open for editing. Charges are left out, so a
// change made to a charge alone does not light the save buttons or turn Close into Cancel.
bool TfraCases::pending() const {
    const TdtmTarvex &t = *dtmTarvex;
    return editing(t.qryCases) || editing(t.qryTvxDispo) || editing(t.qryVictims);
}

// One rule for two actions, deleting a charge and changing its live scan flag in the grid. Both
// depend on the delete right, not on the add or edit right.
bool TfraCases::mayChangeChargeGrid() const {
    const TdtmTarvex &t = *dtmTarvex;
    return !t.xbViewMode && hasCharges() && editableFor(t.xsDeleteChargesAccess);
}

bool TfraCases::hasCharges() const {
    return rows(dtmTarvex->qryCharges);
}

// A blank level is acceptable where the site does not make it mandatory. Whether there are charges
// is not considered here; callers combine the two tests.
bool TfraCases::IsCaseLevelOk() {
    return !caseField("STATUS").trimmed().isEmpty() || !BookingIniProvider::GetCaseLevelMandatory(true);
}

// A query without the SEAL column is treated as not sealed.
bool TfraCases::IsCaseSealed() {
    const db::Field *seal = tvx().qryCases->findField(QStringLiteral("SEAL"));
    return seal && seal->asBoolean();
}

// Answers true if the caller must stop. It also acts: the user is taken to the case record tab,
// the panes are opened and the level box gets the focus. Pass false for tellUser when the host's
// close query will show the message, so that it does not appear twice.
bool TfraCases::caseLevelRefused(bool tellUser) {
    if (IsCaseLevelOk() || !hasCharges()) return false;
    if (tellUser) ui::MessageBox::information(QLatin1String(kCaseLevelText));
    {
        // With its signals blocked the tab handler does not run, so m_lastTab has to be set by
        // hand. Left stale, the next tab change would be judged as if another tab were being left.
        QSignalBlocker block(pgCases);
        pgCases->setCurrentIndex(tsCaseRecord);
        m_lastTab = tsCaseRecord;
    }
    SetCasesEdit();
    cbCaseLevel->setFocus();
    return true;
}

// Works everything out from current state on each run and keeps nothing between runs, so it can be
// called at any time and in any number.
void TfraCases::UpdateActions() {
    try {
        TdtmTarvex &t = tvx();
        const bool caseRight = editableFor(t.xsAdd_EditCasesAccess);
        btnEditCase->setEnabled(caseRight);
        const bool isPending = pending();
        btnSaveSoFar->setEnabled(isPending);
        btnSaveAndExit->setEnabled(isPending);
        // The button's type is more than its look: closeButton reads it to choose between dropping
        // the edits and saving.
        fraJailButton1->SetButtonType(isPending ? btCancel : btClose);
        btnViewCharge->setEnabled(hasCharges() && bool(chargeViewer()));
        btnAddCharge->setEnabled(editableFor(t.xsAdd_EditChargesAccess));
        btnDeleteCharge->setEnabled(mayChangeChargeGrid());
        // The disposition actions follow the case right alone.
        const bool dispoRight = IsFull(t.xsAdd_EditCasesAccess);
        const bool dispoPending = editing(t.qryTvxDispo);
        // Only one disposition can be open at a time, so adding, deleting and sorting wait until
        // the current one is saved or cancelled.
        bbAddDispo->setEnabled(dispoRight && !dispoPending);
        bbDeleteDispo->setEnabled(dispoRight && rows(t.qryTvxDispo) && !dispoPending);
        bbSaveDispo->setEnabled(dispoPending);
        bbCancelDispo->setEnabled(dispoPending);
        bbSortDispo->setEnabled(rows(t.qryTvxDispo) && !dispoPending);
        gbDispoRecord->setEnabled(dispoRight && rows(t.qryTvxDispo));
        // Transmission: never read-only; a released booking only for an unsent case with charges.
        const int status = int(t.qryCases->fieldByName(QStringLiteral("TransmitStatusKey"))->asInteger());
        // Written out instead of using editableFor because a released booking has further
        // conditions. Status 0 or 1 counts as unsent: a released case at status 2 is refused here,
        // while the same case on an open booking can still be offered for sending again.
        bool transmit = !t.xbViewMode && IsFull(t.xsAdd_EditCasesAccess) && IsFull(t.xsTvxAccessLevel);
        if (t.xbIsRelease)
            transmit =
                transmit && IsFull(t.xsEditReleasedInmate) && (status == 1 || status == 0) && hasCharges();
        btnTransmit->setEnabled(transmit);
        const int tab = pgCases->currentIndex();
        // On the bond and comments tabs the case must already be in edit, and on the victims tab a
        // victim must be. The disposition tab allows it at any time.
        btnSpellCheck->setEnabled(((tab == tsBondOptions || tab == tsComments) && editing(t.qryCases)) ||
                                  tab == tsDisposition || (tab == tsVictims && editing(t.qryVictims)));
        const bool attorney = chkPublicDefender->isChecked() || chkRetainPrivate->isChecked();
        edtAttorneyName->setEnabled(attorney);
        lblAttorneyName->setEnabled(attorney);
        showSeal();
        showTransmitStatus();
        updateArrestActions();
        fraBond->UpdateActions();
    } catch (const std::exception &) {
        // An idle rule that cannot be evaluated leaves the buttons as they were.
    }
}

// Brings the form back to its first tab and reads the rights that apply to this user. m_lastTab is
// set together with the tab so that the first tab change is judged from the right place.
void TfraCases::InitializeCaseSecurity() {
    TdtmTarvex &t = tvx();
    pgCases->setCurrentIndex(tsCaseRecord);
    m_lastTab = tsCaseRecord;
    chkFAD->setEnabled(IsFull(t.xsTvxAccessLevel) && !t.xbIsRelease && !t.xbViewMode &&
                       IsFull(t.xsAdd_EditCasesAccess));
    // Without the access module the level is empty, which is not full access, so adding and
    // deleting victims stay off.
    auto level = [&t](const char *module, const char *section) {
        return dtmAccess ? dtmAccess->GetAccessLevel(t.xsTvxUserName, QStringLiteral("JAIL"),
                                                     QLatin1String(module), QLatin1String(section))
                         : QString();
    };
    t.xsViewVictimAccessLevel = level("TARVEX", "VIEW_VICTIM");
    t.xsAddVictimAccessLevel = level("TARVEX", "ADD_VICTIM");
    t.xsDeleteVictimAccessLevel = level("TARVEX", "DELETE_VICTIM");
    t.xsTvxViewJuvenileInfoAccessLevel = level("ALL_APPS", "VIEWJUV");
    // Forgets the charge last worked on, so that a number left from another case is not taken for
    // one of this case.
    t.xsTvxCHARGENO.clear();
    if (IsFull(t.xsTvxAccessLevel) && !t.xbIsRelease && !t.xbViewMode)
        CheckIfAnyArrestReport(QStringLiteral("OUT"));
}

// Opens the panes for input and puts the focus where the current tab starts. It does not call
// edit() on the case query itself. It does nothing without the case right and can be repeated, as
// happens each time caseLevelRefused sends the user back.
void TfraCases::SetCasesEdit() {
    try {
        if (!IsFull(tvx().xsAdd_EditCasesAccess)) return;
        m_editMode = true;
        for (QWidget *w : {static_cast<QWidget *>(gbGeneral), static_cast<QWidget *>(gbCaseLevel),
                           static_cast<QWidget *>(gbFirstAppearance)})
            w->setEnabled(true);
        fraBond->SetEditable(true);
        memComments->setReadOnly(false);
        fraVictims->SetPanelEnabled(true);
        switch (pgCases->currentIndex()) {
        case tsCaseRecord:
            edtCourtCaseNum->setFocus();
            break;
        case tsBondOptions:
            fraBond->CheckChosenBond();
            break;
        case tsFirstAppearance:
            chkGivesUpAttorney->setFocus();
            break;
        case tsDisposition:
            fraDispo->wwDBGrid1->setFocus();
            break;
        case tsVictims:
            fraVictims->grdVictims->wwDBGrid1->setFocus();
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        fail(e, "actEditCaseExecute");
    }
}

// Skips any query being edited, since refreshing it could disturb the user's unsaved entry.
void TfraCases::RefreshCaseInfo() {
    TdtmTarvex &t = tvx();
    for (db::DataSet *d : {static_cast<db::DataSet *>(t.qryCharges), static_cast<db::DataSet *>(t.qryVictims),
                           static_cast<db::DataSet *>(t.qryTvxDispo)})
        if (d->isActive() && !d->isEditing()) d->refresh();
}

// --- saving -----------------------------------------------------------------------------------------

bool TfraCases::SaveCaseRecord() {
    // Saves the case, then the victims, then the disposition. The case row is put in edit before
    // the sums and defaults are worked out, so all of them land in the same post. The answer is
    // true only if everything was stored; after an error the user has been told and the edits may
    // still be open.
    TdtmTarvex &t = tvx();
    ui::WaitCursor wait;
    try {
        editCase();
        t.SumCaseBonds();
        // The result is not used, so an amount out of step with its charges marks the box but does
        // not stop the save. Any case without the Leo flag is checked as "Judge", including one
        // with no bond.
        fraBond->CheckAndSetCaseBond(t.qryCases->fieldByName(QStringLiteral("BONDLEO"))->asBoolean()
                                         ? QStringLiteral("Leo")
                                         : QStringLiteral("Judge"));
        db::DataSet *c = t.qryCases;
        if (dtmSharedINI && !dtmSharedINI->GetBooleanValue(QStringLiteral("CaseOptions"),
                                                           QStringLiteral("BondFineEditable"), true)) {
            // When the site does not let totals be typed in, they are worked out again from the
            // case at each save and replace what the row holds.
            db::Money fines, bonds;
            t.GetCaseTotalFinesAndBonds(t.xsTvxNO, caseField("CASENO"), fines, bonds);
            c->fieldByName(QStringLiteral("TOTALFINES"))->setMoney(fines);
            c->fieldByName(QStringLiteral("TOTALBONDS"))->setMoney(bonds);
        }
        // A blank court case number is stored as "000-0000", so code that reads it later should
        // expect that text as well as a blank.
        if (caseField("COURTCASENUM").trimmed().isEmpty())
            c->fieldByName(QStringLiteral("COURTCASENUM"))->setValue(QStringLiteral("000-0000"));
        // If a name has been emptied, its number is cleared too; otherwise the row would keep the
        // number of an officer it no longer names.
        for (auto [name, number] : {std::pair{"ARROFFNAME", "ARROFFNO"}, std::pair{"ADDBY", "ADDBYNO"},
                                    std::pair{"PRINTBY", "PRINTBYNO"}})
            if (caseField(name).trimmed().isEmpty()) c->fieldByName(QLatin1String(number))->clear();
        c->post();
        if (editing(t.qryVictims)) t.qryVictims->post();
        if (editing(t.qryTvxDispo)) SaveDisposition();
        ReopenKeepPosition(c);
        // SaveDisposition leaves the query in edit when the officer is missing, so this test turns
        // that refusal into false. The case row is already stored by then; only the disposition is
        // still waiting.
        return !editing(t.qryTvxDispo);
    } catch (const std::exception &e) {
        fail(e, "SaveCaseRecord");
        return false;
    }
}

// Stores the open disposition and keeps its movement record in step. With no disposition at all
// there is nothing to do and the answer is true. The officer is required before anything is
// posted, and on refusal the user is taken to that box with the entry still open.
bool TfraCases::SaveDisposition() {
    TdtmTarvex &t = tvx();
    db::DataSet *d = t.qryTvxDispo;
    if (!rows(d) && !d->isEditing()) return true;
    if (d->fieldByName(QStringLiteral("ENTRYBYOFF"))->asString().trimmed().isEmpty()) {
        ui::MessageBox::information(QLatin1String(kDispoOfficerText));
        QSignalBlocker block(pgCases);
        pgCases->setCurrentIndex(tsDisposition);
        m_lastTab = tsDisposition;
        cbDispoOfficer->setFocus();
        return false;
    }
    if (d->isEditing()) {
        d->post();
        ReopenKeepPosition(d);
    }
    // Read after the post and the reopen, so the key belongs to the row as it is stored and not to
    // one still being entered.
    const QString key = d->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
    // A disposition that already has a movement gets it updated, so saving twice does not add a
    // second one. The notice appears only when a movement was created. This step also runs when
    // the current row was not being edited.
    if (t.DispositionHasMove(key))
        t.EditDispositionMove(key);
    else if (t.AddDispositionMove(t.xsTvxNO, t.xsTvxMNINO))
        ui::MessageBox::information(
            QStringLiteral("A movement record has been created for this disposition.\r\n\r\n"
                           "NOTE: You can see it on the Inmate Record - Move / "
                           "Transportation tab."));
    return true;
}

// Leaves only after a complete save: a failed save or a disposition without its officer keeps the
// dialog open. The question about the court comes after the save, so the case is stored whatever
// the answer.
void TfraCases::saveAndExit() {
    if (caseLevelRefused(false)) {
        // The host's close query tells the user.
        if (m_host) qobject_cast<QDialog *>(m_host)->done(ui::Ok);
        return;
    }
    if (!SaveCaseRecord()) return;
    askToTransmit();
    if (auto *dlg = qobject_cast<QDialog *>(window())) dlg->done(ui::Ok);
}

// One button with two meanings. As Cancel it ends the dialog with that result, and
// OnContainerCloseQuery then drops the open edits. As Close it still goes through the level check
// and a full save, even though nothing is pending, so the sums are brought up to date before
// leaving.
void TfraCases::closeButton() {
    auto *dlg = qobject_cast<QDialog *>(window());
    if (fraJailButton1->ButtonType() == btCancel) {
        if (dlg) dlg->done(ui::Cancel);
        return;
    }
    if (caseLevelRefused(false)) {
        if (dlg) dlg->done(ui::Ok);
        return;
    }
    if (!SaveCaseRecord()) return;
    askToTransmit();
    if (dlg) dlg->done(ui::Ok);
}

// --- sealing and the court ------------------------------------------------------------------------

void TfraCases::showSeal() {
    const bool sealed = IsCaseSealed();
    lblSealed->setVisible(sealed);
    const QString caption = sealed ? QStringLiteral("Unseal Case") : QStringLiteral("Seal Case");
    // Set only when it differs, because this runs on every timer pass and would otherwise cause
    // needless updates of the button.
    if (btnSealCase->text() != caption) btnSealCase->setText(caption);
}

// Reverses the flag in the row but does not post it, so the change takes effect with the next save
// and is lost on Cancel. The permission is tested again here and not left to the button's state
// alone.
void TfraCases::sealCase() {
    try {
        if (!JailPermissionsReader::HasSetSealedFullAccess()) return;
        editCase();
        tvx().qryCases->fieldByName(QStringLiteral("SEAL"))->setValue(!IsCaseSealed());
        showSeal();
    } catch (const std::exception &e) {
        fail(e, "btnSealCaseClick");
    }
    UpdateActions();
}

// Status 3 is shown green, 2 navy and everything else red, including a status not yet set. The
// style is replaced only on a change, since applying a style sheet on every timer pass is costly.
void TfraCases::showTransmitStatus() {
    const int status = int(tvx().qryCases->fieldByName(QStringLiteral("TransmitStatusKey"))->asInteger());
    const char *color = status == 3 ? "green" : status == 2 ? "navy" : "red";
    const QString style =
        QStringLiteral("QLineEdit { font-weight: bold; color: %1; }").arg(QLatin1String(color));
    if (edtTransmitStatus->styleSheet() != style) edtTransmitStatus->setStyleSheet(style);
}

// Posts the open case first, so that what is checked and sent is the stored row. Where the site
// demands the OBTS number, a blank one ends the attempt before any question is asked. The answer
// to the question for the current status decides whether the row is marked.
void TfraCases::transmitToCourt() {
    TdtmTarvex &t = tvx();
    try {
        db::DataSet *c = t.qryCases;
        if (c->isEditing()) c->post();
        if (dtmSharedINI &&
            dtmSharedINI->GetBooleanValue(QStringLiteral("Booking"), QStringLiteral("OBTSOnCaseMandatory"),
                                          true) &&
            caseField("OBTS").trimmed().isEmpty()) {
            ui::MessageBox::information(
                lblOBTS->text() + QStringLiteral(" number must be provided before transmitting the case to "
                                                 "the court."));
            return;
        }
        int status = int(c->fieldByName(QStringLiteral("TransmitStatusKey"))->asInteger());
        // A status never set reads as 0 and is handled like 1, so both get the question about
        // having added all the charges. Status 2 asks about sending again, and 3 only informs.
        if (status == 0) status = 1;
        bool send = false;
        if (status == 1)
            send = ui::MessageBox::confirm(QStringLiteral(
                "Are you sure you have added all the charges for this case?\r\n Click [Yes] to "
                "transmit the case to the Court, or click [No] to add additional charges."));
        else if (status == 2)
            send = ui::MessageBox::confirm(QStringLiteral(
                "This Case had already been transmitted to the Court; do you really want to retransmit?"));
        else if (status == 3)
            ui::MessageBox::information(QStringLiteral("This Case is in the process of being transmitted to "
                                                       "the Court and can not be retransmitted."));
        if (send) {
            // Sending means marking the row with status 2 and posting it; nothing in this method
            // contacts the court. The log entry is written after the post, so a failed post leaves
            // no record of a transmission.
            c->edit();
            c->fieldByName(QStringLiteral("TransmitStatusKey"))->setValue(2);
            c->post();
            t.WriteTarvexTransLog(t.xsTvxNO, t.xsTvxMNINO, caseField("CASENO"),
                                  QStringLiteral("Transmit Case To Court"), QStringLiteral("TVXCASE"),
                                  etUpdate);
        }
        ReopenKeepPosition(c);
    } catch (const std::exception &e) {
        fail(e, "actTransmitToCourtExecute");
    }
    UpdateActions();
}

// Offered on the way out only for a case that could be sent and has not been: status 0 or 1, with
// charges, on a booking that is neither released nor in view mode. A Yes leads into
// transmitToCourt, which makes its own checks and asks its own question.
void TfraCases::askToTransmit() {
    TdtmTarvex &t = tvx();
    const int status = int(t.qryCases->fieldByName(QStringLiteral("TransmitStatusKey"))->asInteger());
    if (!xbCourtInterfaceEnable || !IsFull(t.xsAdd_EditCasesAccess) || !IsFull(t.xsTvxAccessLevel) ||
        t.xbIsRelease || t.xbViewMode || !hasCharges() || status > 1)
        return;
    if (ui::MessageBox::confirm(
            QStringLiteral("This case has not been transmitted to the court. Are you ready to "
                           "transmit to court?, click [Yes] otherwise answer [No]")))
        transmitToCourt();
}

// --- charges ----------------------------------------------------------------------------------------

void TfraCases::addCharge() {
    // The case must have its level and be posted before a charge is added to it. The addition is
    // logged before the viewer opens, and the charge query is reopened afterwards to show what was
    // entered there.
    TdtmTarvex &t = tvx();
    try {
        if (caseLevelRefused(true)) return;
        if (t.qryCases->isEditing()) t.qryCases->post();
        if (!t.AddCharges()) return;
        t.WriteTarvexTransLog(t.xsTvxNO, t.xsTvxMNINO, t.xsTvxCHARGENO, QStringLiteral("Add Charge Record"),
                              QStringLiteral("TVXCHARGE"), etAdd);
        if (chargeViewer()) chargeViewer()();
        if (t.qryCharges->isEditing()) t.qryCharges->cancel(); // nothing was chosen for it
        ReopenKeepPosition(t.qryCharges);
    } catch (const std::exception &e) {
        fail(e, "btnAddChargeClick");
    }
    UpdateActions();
}

void TfraCases::viewCharge() {
    TdtmTarvex &t = tvx();
    try {
        if (!hasCharges() || !chargeViewer()) return;
        // The viewer is called without arguments, so the chosen charge is handed over through the
        // module's current charge number.
        t.xsTvxCHARGENO = t.qryCharges->fieldByName(QStringLiteral("CHARGENO"))->asString();
        chargeViewer()();
        ReopenKeepPosition(t.qryCharges);
    } catch (const std::exception &e) {
        fail(e, "btnViewChargeClick");
    }
    UpdateActions();
}

void TfraCases::deleteCharge() {
    TdtmTarvex &t = tvx();
    try {
        if (!hasCharges()) {
            ui::MessageBox::information(QStringLiteral("No records to delete."));
            return;
        }
        // Taken before the deletion, because afterwards the current row is another charge or none,
        // and the log must name the deleted one.
        const QString chargeNo = t.qryCharges->fieldByName(QStringLiteral("CHARGENO"))->asString();
        if (t.DeleteCharges())
            t.WriteTarvexTransLog(t.xsTvxNO, t.xsTvxMNINO, chargeNo, QStringLiteral("Delete Charge Record"),
                                  QStringLiteral("TVXCHARGE"), etDelete);
    } catch (const std::exception &e) {
        fail(e, "btnDeleteChargeClick");
    }
    UpdateActions();
}

// --- dispositions -----------------------------------------------------------------------------------

void TfraCases::addDisposition() {
    // Posts the case, then appends an empty disposition and fills in the case, booking and person
    // keys that tie it to this case. The row stays open until the user saves or cancels it.
    TdtmTarvex &t = tvx();
    try {
        if (!ui::MessageBox::confirm(QStringLiteral("Are You Sure You Want To Add A Disposition?"))) return;
        if (t.qryCases->isEditing()) t.qryCases->post();
        t.xsTvxCASENO = caseField("CASENO");
        db::DataSet *d = t.qryTvxDispo;
        d->append();
        d->fieldByName(QStringLiteral("CASENO"))->setValue(t.xsTvxCASENO);
        d->fieldByName(QStringLiteral("BOOKNO"))->setValue(t.xsTvxNO);
        d->fieldByName(QStringLiteral("KORVID"))->setValue(t.xsTvxMNINO);
        // Needed before the focus is set: a box inside a disabled group cannot take it, and the
        // group may still be disabled if the case had no dispositions.
        UpdateActions();
        edtDispoDesc->setFocus();
    } catch (const std::exception &e) {
        fail(e, "bbAddDispoClick");
    }
}

void TfraCases::deleteDisposition() {
    try {
        tvx().DeleteDispo();
    } catch (const std::exception &e) {
        fail(e, "bbDeleteDispoClick");
    }
    UpdateActions();
}

void TfraCases::cancelDisposition() {
    try {
        if (editing(tvx().qryTvxDispo)) tvx().qryTvxDispo->cancel();
    } catch (const std::exception &e) {
        fail(e, "bbCancelDispoClick");
    }
    UpdateActions();
}

// --- boxes ------------------------------------------------------------------------------------------

void TfraCases::caseLevelChosen() {
    // Choosing a level saves the whole case at once, including any open victim or disposition
    // edit. The level's description is copied first so that code and text are stored together.
    try {
        CopyLookupChoice(cbCaseLevel, tvx().qryCases, "STATUSDESC", "DESCRIPT");
        SaveCaseRecord();
    } catch (const std::exception &e) {
        fail(e, "cbCaseLevelCloseUp");
    }
}

void TfraCases::officerChosen(ui::LookupCombo *combo, const char *numberField) {
    try {
        editCase();
        db::DataSet *emp = combo->listSource();
        const QString name = combo->keyValue().toString();
        // Being found is not enough: the located name must equal the chosen one apart from case,
        // otherwise the number of a different employee could be stored. A typed name with no
        // match, an empty name or a missing list gives a null number.
        const bool same =
            emp && !name.isEmpty() && emp->locate(QStringLiteral("NAME"), name) &&
            emp->fieldByName(QStringLiteral("NAME"))->asString().compare(name, Qt::CaseInsensitive) == 0;
        tvx()
            .qryCases->fieldByName(QLatin1String(numberField))
            ->setValue(same ? emp->fieldByName(QStringLiteral("PERNO"))->value() : QVariant());
    } catch (const std::exception &e) {
        fail(e, "cbOfficerCloseUp");
    }
}

// Called after a click, so `clicked` already has its new state. If both are now set, the other is
// cleared in the row as well as on screen; setChecked alone does not raise the clicked signal, so
// its handler does not run in turn.
void TfraCases::exclusiveBox(QCheckBox *clicked, QCheckBox *other, const char *otherField) {
    try {
        editCase();
        if (clicked->isChecked() && other->isChecked()) {
            tvx().qryCases->fieldByName(QLatin1String(otherField))->setValue(false);
            other->setChecked(false);
        }
        // Without an attorney of either kind a name is left over from an earlier choice.
        if (!chkPublicDefender->isChecked() && !chkRetainPrivate->isChecked() &&
            !caseField("ATTORNEYNAME").isEmpty())
            tvx().qryCases->fieldByName(QStringLiteral("ATTORNEYNAME"))->clear();
    } catch (const std::exception &e) {
        fail(e, "chkClick");
    }
    UpdateActions();
}

// Acts only when the box is being ticked. Clearing it later does not bring the completed movements
// back to pending.
void TfraCases::firstAppearanceDone() {
    TdtmTarvex &t = tvx();
    try {
        if (!chkFAD->isChecked()) return;
        if (t.SetPendingInmMovesDone(t.xsTvxNO, t.xsTvxMNINO))
            ui::MessageBox::information(
                QStringLiteral("Related First Appearance Pending Movements have been set as Completed"));
    } catch (const std::exception &e) {
        fail(e, "chkFADClick");
    }
}

// Passes the new state of the case's box on to its charges, for clearing as well as for ticking.
void TfraCases::excludeFromLiveScan() {
    try {
        tvx().ApplyCaseLiveScanToCharges(chkExcludeLiveScan->isChecked());
    } catch (const std::exception &e) {
        fail(e, "chkExcludeLiveScanClick");
    }
    UpdateActions();
}

void TfraCases::spellCheck() {
    try {
        const int tab = pgCases->currentIndex();
        // The disposition and victims tabs have memos of their own; from any other tab the case
        // comments are checked.
        QPlainTextEdit *memo = tab == tsDisposition ? memDispoComments
                               : tab == tsVictims   ? fraVictims->memMessage
                                                    : memComments;
        SpellCheckMemo(memo, tvx().xsTvxUserName);
    } catch (const std::exception &e) {
        fail(e, "btnSpellCheckClick");
    }
}

// --- the detail host's road for kind 5 ----------------------------------------------------------------

void RegisterCaseFrame() {
    // Registers the charge viewer together with the frame, so that the view button works from the
    // first case opened.
    RegisterChargeViewer(ViewCharges);
    TDetailFrameEntry e;
    e.Prepare = [](TfrmDetails &, bool) {
        // A sealed case is not read into the frame for a user without the sealed right.
        const db::Field *seal = dtmTarvex->qryCases->findField(QStringLiteral("SEAL"));
        // Runs before the frame is created. A false answer means the user gets the message and no
        // case data is loaded into widgets.
        if (seal && seal->asBoolean() && !JailPermissionsReader::HasViewSealedFullAccess()) {
            ui::MessageBox::information(QStringLiteral("This case is sealed."));
            return false;
        }
        return true;
    };
    // The same object is handed over twice, as the control interface through the reference and as
    // a widget through the return value. It is created without a parent, so the host has to take
    // it over.
    e.Create = [](TfrmDetails &, bool, IDetailFrameControl *&control) {
        auto *frame = new TfraCases();
        control = frame;
        return static_cast<QWidget *>(frame);
    };
    RegisterDetailFrame(5, std::move(e));
}
