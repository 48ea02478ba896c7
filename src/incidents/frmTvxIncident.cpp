/*
 * Runs the window for one incident report, a set of tabs bound field by field to the data sets of
 * a global incident module. The constructor builds the pages, opens the lists and reads the user's
 * rights; showEvent then finds the report by its number and shows it closed for changes, until
 * actEditExecute opens it. What the user types waits in the data sets, and CloseSteps checks and
 * posts it: Exit, approval, reject and the title bar all pass through that method, and m_closing
 * records that it has succeeded. UpdateActions sets most of the buttons from the user's rights,
 * the approval and the edit mode, and runs again whenever a data set changes state or the window
 * is activated. The module must exist and carry the incident number before the window is made.
 */
#include "frmTvxIncident.h"
#include "IncidentRules.h"
#include "booking/dtmTarvex.h"
#include "booking/utKvxLinkDll.h"
#include "dtmTvxIncident.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/IAttachmentsFrame.h"
#include "foundation/signin/JuvenilePersons.h"
#include "foundation/signin/dtmAccess.h"
#include "frmIncStatement.h"
#include "frmPersonsSelection.h"
#include "frmTvxIncNarrative.h"
#include "platform/db/Connection.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/FocusedTyping.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RefusedKeys.h"
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <utility>

namespace {

// The module is a global that this window borrows and does not own. It keeps its data sets, and
// their current rows, after the window is gone.
TdtmTvxIncident *module() {
    return dtmTvxIncident;
}

// Trimming makes a column of blanks count as empty, and the isEmpty tests and comparisons of keys
// and names below rely on that.
QString rowText(db::DataSet *d, const char *field) {
    return CurrentRowText(d, field).trimmed();
}

// Persons: italic when the person gave a statement; red inmates, green officers, navy visitors.
class PersonsModel : public ui::DataSetModel {
public:
    using ui::DataSetModel::DataSetModel;
    // Supplies the colour and font of a person's row and leaves the other roles to the base class,
    // so the row mask set in buildPersons still decides the text.
    QVariant data(const QModelIndex &index, int role) const override {
        if (role != Qt::ForegroundRole && role != Qt::FontRole) return ui::DataSetModel::data(index, role);
        db::DataSet *d = dataSet();
        // Columns are looked up by name on each call, and either may be absent from the query. The
        // row is then drawn without that mark.
        const db::Field *type = d->findField(QStringLiteral("PERSONTYPE"));
        const db::Field *st = d->findField(QStringLiteral("STATEMENT"));
        if (role == Qt::FontRole) {
            // A masked person's statement is no statement of his to this user.
            QFont f;
            f.setItalic(st && !juvenilepersons::RowMasked(*d, index.row()) &&
                        !d->valueAt(index.row(), st->index()).toString().trimmed().isEmpty());
            return f;
        }
        // The code is compared exactly after trimming. For another code, or none, an empty
        // QVariant is returned and the view uses its ordinary text colour.
        const QString t = type ? d->valueAt(index.row(), type->index()).toString().trimmed() : QString();
        if (t == QLatin1String("I")) return QColor(Qt::red);
        if (t == QLatin1String("O")) return QColor(Qt::darkGreen);
        if (t == QLatin1String("V")) return QColor(Qt::darkBlue);
        return {};
    }
};

// Narratives: unfinished ones in fuchsia.
class NarrativesModel : public ui::DataSetModel {
public:
    using ui::DataSetModel::DataSetModel;
    // Colours a row by its finished flag. An empty flag converts to false, so such a narrative is
    // shown as unfinished; without the column no colour is given.
    QVariant data(const QModelIndex &index, int role) const override {
        if (role != Qt::ForegroundRole) return ui::DataSetModel::data(index, role);
        const db::Field *f = dataSet()->findField(QStringLiteral("finished"));
        if (f && !dataSet()->valueAt(index.row(), f->index()).toBool()) return QColor(Qt::magenta);
        return {};
    }
};

// Makes a read-only table that selects whole rows, one at a time. The table becomes the model's
// parent and deletes it, so a caller passes a new model and must not delete it.
QTableView *grid(QWidget *parent, const char *name, ui::DataSetModel *model,
                 const QList<ui::DataSetModel::Column> &c) {
    auto *g = new QTableView(parent);
    g->setObjectName(QLatin1String(name));
    model->setParent(g);
    model->setColumns(c);
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    // The button handlers work on the data set's current row and do not ask the table for its
    // selection, which is why the view and the model are linked here.
    ui::linkView(g, model);
    return g;
}

// The parent owns the button and the layout only places it. An ampersand in the caption marks the
// Alt key letter. The caller connects the click.
QPushButton *button(QWidget *parent, QLayout *row, const char *name, const char *caption) {
    auto *b = new QPushButton(QLatin1String(caption), parent);
    b->setObjectName(QLatin1String(name));
    row->addWidget(b);
    return b;
}

// The columns each signer role writes from the chosen employee.
struct SignerColumns {
    // A null extraName means that the role has no such column; the set helper in chooseSigner
    // skips null names.
    const char *allName, *perNo, *lname, *fname, *mname, *extraName;
};
// The position in this table is the identity of a role. kSignerNames, the labels array in
// SetupSignaturesSectionGUI and the Signers list use the same order, and buildGeneral counts to 7,
// so a role is added or moved in all of them together.
const SignerColumns kSigners[] = {
    {"REPOFFICERALLNAME", "OFFPERNO", "REPTOFFLNAME", "REPTOFFFNAME", "REPTOFFMNAME", "REPOFFNAME"},
    {"REPTSUPALLNAME", "SUPPERNO", "REPSUPLNAME", "REPSUPFNAME", "REPSUPMNAME", nullptr},
    {"SECURITYSGTALLNAME", "SECURITYSGTPERNO", "SECURITYSGTLNAME", "SECURITYSGTFNAME", "SECURITYSGTMNAME",
     nullptr},
    {"SHIFTCOMMANDERALLNAME", "SHIFTCOMMANDERPERNO", "SHIFTCOMMANDERLNAME", "SHIFTCOMMANDERFNAME",
     "SHIFTCOMMANDERMNAME", nullptr},
    {"LIEUTENANTALLNAME", "LIEUTENANTPERNO", "LIEUTENANTLNAME", "LIEUTENANTFNAME", "LIEUTENANTMNAME",
     nullptr},
    {"DIVISIONCOMMANDERALLNAME", "DIVISIONCOMMANDERPERNO", "DIVISIONCOMMANDERLNAME", "DIVISIONCOMMANDERFNAME",
     "DIVISIONCOMMANDERMNAME", nullptr},
    {"DEPARTMENTDIRECTORALLNAME", "DEPARTMENTDIRECTORPERNO", "DEPARTMENTDIRECTORLNAME",
     "DEPARTMENTDIRECTORFNAME", "DEPARTMENTDIRECTORMNAME", nullptr},
};
// Used to build the object names of the row's widgets: "Supervisor" gives lblSupervisor,
// cboSupervisor, lblSupervisorPerNo and edtSupervisorPerNo.
const char *const kSignerNames[] = {"ReportingOfficer",  "Supervisor", "SecuritySergeant",
                                    "ShiftCommander",    "Lieutenant", "DivisionCommander",
                                    "DepartmentDirector"};

} // namespace

// The order matters. The pages come first, since they create the type box and the signer rows that
// later steps fill; then the lists and rights are read; the data set signals are connected last.
// The report itself is loaded in showEvent.
TfrmTvxIncident::TfrmTvxIncident(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmTvxIncident"));
    setWindowTitle(QStringLiteral("Inmate Incident Report"));
    resize(1024, 740);
    TdtmTvxIncident *m = module();
    auto *l = new QVBoxLayout(this);
    auto *menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("mnuMain"));
    l->setMenuBar(menu);
    mnuReportStatus = menu->addMenu(QStringLiteral("&Report Status"));
    mnuReportStatus->setObjectName(QStringLiteral("mnuReportStatus"));
    actMarkApproved = new QAction(QStringLiteral("&Mark Report Approved / Unapproved"), this);
    actMarkApproved->setObjectName(QStringLiteral("actMarkApproved"));
    actMarkApproved->setShortcut(QKeySequence(Qt::ALT | Qt::Key_M));
    addAction(actMarkApproved);
    mnuReportStatus->addAction(actMarkApproved);
    actEdit = menu->addAction(QStringLiteral("&Edit"));
    actEdit->setObjectName(QStringLiteral("actEdit"));
    actExit = menu->addAction(QStringLiteral("E&xit"));
    actExit->setObjectName(QStringLiteral("actExit"));
    connect(actMarkApproved, &QAction::triggered, this, &TfrmTvxIncident::actMarkApprovedExecute);
    connect(actEdit, &QAction::triggered, this, &TfrmTvxIncident::actEditExecute);
    // The window closes only if CloseSteps agrees. m_closing is set before accept(), so that a
    // close event which follows is let through without the steps running a second time.
    connect(actExit, &QAction::triggered, this, [this] {
        if (CloseSteps()) {
            m_closing = true;
            accept();
        }
    });

    // Header.
    auto *header = new QHBoxLayout;
    // Takes the member pointer by reference, so the box made here is the one the rest of the class
    // reaches through that member. The captions and boxes are laid out in the order of the calls.
    auto readOnly = [this, header](QLineEdit *&e, const char *name, const char *caption, const char *field) {
        auto *lbl = new QLabel(QLatin1String(caption), this);
        e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        ui::bindLineEdit(e, module()->tblIncide, QLatin1String(field));
        header->addWidget(lbl);
        header->addWidget(e);
    };
    readOnly(edtIncidentNo, "edtIncidentNo", "Incident No", "INCIDENTNO");
    readOnly(edtBookNo, "edtBookNo", "Book No", "PRIMARY_BOOKNO");
    readOnly(edtLinkEvntNo, "edtLinkEvntNo", "Related Inmate Event", "LINK_EVNTNO");
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    header->addStretch();
    header->addWidget(lblStatus);
    l->addLayout(header);

    // The tab control must exist before the build methods run, because each of them parents its
    // page on it and adds it there. The order of the calls is the order of the tabs, and General
    // Info is index 0, the page selected on opening.
    pgcIncident = new QTabWidget(this);
    pgcIncident->setObjectName(QStringLiteral("pgcIncident"));
    l->addWidget(pgcIncident, 1);
    buildGeneral();
    buildPersons();
    buildNarratives();
    buildCharges();
    tabAttachments = new QWidget(pgcIncident);
    tabAttachments->setObjectName(QStringLiteral("tabAttachments"));
    auto *al = new QVBoxLayout(tabAttachments);
    fraAttachments = CreateAttachmentsFrame(tabAttachments);
    // The frame can be null. The tab is then left empty, and showEvent tests the pointer again
    // before it sets the frame up.
    if (fraAttachments) al->addWidget(fraAttachments->Widget());
    pgcIncident->addTab(tabAttachments, QStringLiteral("Attachments"));
    // Going to the persons page reads the persons again and keeps the position. The page is
    // compared by widget and not by index, so the tabs can be reordered without touching this.
    connect(pgcIncident, &QTabWidget::currentChanged, this, [this](int index) {
        if (pgcIncident->widget(index) != tabPersons) return;
        try {
            ReopenKeepPosition(module()->qryIncPer);
        } catch (const std::exception &e) {
            ui::MessageBox::error(messageOf(e));
        }
    });

    // Window creation: the lists the window chooses from, the types, the rights.
    try {
        // The module outlives the window, so a data set may be open already; it is then left as it
        // stands. The casts give the list the one element type the loop needs.
        for (db::DataSet *d :
             {static_cast<db::DataSet *>(m->qryIncPer), static_cast<db::DataSet *>(m->qryIncChrg),
              static_cast<db::DataSet *>(m->tblCFGINCHRG), static_cast<db::DataSet *>(m->qryIncNar)})
            if (!d->isActive()) d->open();
        // The places, with the one this report names.
        ReopenWithParam(m->qryCfgMove, QStringLiteral("KEEP"), m->IncidentText("FK_CfgMove"));
        // An employee list that is already open is refreshed, so that the signer boxes offer the
        // present rows and not those of an earlier opening.
        if (m->tblEmpMast->isActive())
            m->tblEmpMast->refresh();
        else
            m->tblEmpMast->open();
        // Only the descriptions are loaded into the box. The key that belongs to a description is
        // looked up by chooseIncidentType when the user picks one.
        const QList<QVariantList> types = m->dbJail->rows(
            QStringLiteral("SELECT Description FROM CfgIncidentTypes (READUNCOMMITTED) ORDER BY "
                           "Description"));
        for (const QVariantList &t : types)
            cboIncidentType->addItem(t.value(0).toString().trimmed());
        // Only a notice: the window opens all the same, with nothing to choose in the type box.
        if (types.isEmpty())
            ui::MessageBox::message(QStringLiteral("There are no Incident Types  configured."));
        // A book number that was set before the window opened is kept; the report's own is used
        // only to fill a gap.
        if (m->xsABookNo.isEmpty()) m->xsABookNo = m->IncidentText("BOOKNO");
        // Without the access module both levels keep the values they had. The second one lives in
        // the incident module and decides in actDeletePersonExecute whether the primary person may
        // be removed.
        if (dtmAccess) {
            xsApproveReport =
                dtmAccess->GetAccessLevel(m->xsJIUserName, QStringLiteral("JAIL"),
                                          QStringLiteral("JAILINSID"), QStringLiteral("APPROVEREPORT"));
            m->xsDeletePrimaryInmateAccess =
                dtmAccess->GetAccessLevel(m->xsJIUserName, QStringLiteral("JAIL"),
                                          QStringLiteral("JAILINSID"), QStringLiteral("DEL_PRIMARY_INM"));
        }
    } catch (const std::exception &e) {
        // The window still opens after an error. The steps after the one that failed were skipped,
        // the reading of the rights among them.
        ui::MessageBox::error(messageOf(e));
    }
    UpdateCaption();
    pgcIncident->setCurrentIndex(0);
    // Needs the signer rows made by buildGeneral, whose captions and visibility it sets.
    SetupSignaturesSectionGUI();
    // Connected at the end, so the openings above do not call UpdateActions while the window is
    // being set up. The data sets live longer than the window; naming this as the receiver lets Qt
    // drop the connections when it is destroyed.
    for (db::DataSet *d :
         {static_cast<db::DataSet *>(m->tblIncide), static_cast<db::DataSet *>(m->qryIncPer),
          static_cast<db::DataSet *>(m->qryIncNar), static_cast<db::DataSet *>(m->qryIncChrg)}) {
        connect(d, &db::DataSet::stateChanged, this, &TfrmTvxIncident::UpdateActions);
        connect(d, &db::DataSet::dataReset, this, &TfrmTvxIncident::UpdateActions);
        connect(d, &db::DataSet::opened, this, &TfrmTvxIncident::UpdateActions);
    }
}

TfrmTvxIncident::~TfrmTvxIncident() = default;

// Builds the page of the report's own fields, all bound to tblIncide. Everything that may be
// edited sits inside pnlGeneral, so that setEditing can open or shut the page through that one
// panel; a field placed outside it would stay open in a closed report.
void TfrmTvxIncident::buildGeneral() {
    TdtmTvxIncident *m = module();
    db::DataSet *i = m->tblIncide;
    tabGeneral = new QWidget(pgcIncident);
    tabGeneral->setObjectName(QStringLiteral("tabGeneral"));
    auto *tl = new QVBoxLayout(tabGeneral);
    pnlGeneral = new QWidget(tabGeneral);
    pnlGeneral->setObjectName(QStringLiteral("pnlGeneral"));
    tl->addWidget(pnlGeneral);
    auto *gl = new QGridLayout(pnlGeneral);
    gl->setContentsMargins(0, 0, 0, 0);
    // Date and time are two columns of the table, so each row has two boxes, bound separately. The
    // object names come from the columns: INCDATE gives edtINCDATE. CloseSteps later reads the
    // four columns of the range together.
    auto dateTime = [this, i](QGridLayout *g, int row, const char *caption, const char *dateField,
                              const char *timeField) {
        g->addWidget(new QLabel(QLatin1String(caption), pnlGeneral), row, 0);
        auto *d = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date, pnlGeneral);
        d->setObjectName(QStringLiteral("edt") + QLatin1String(dateField));
        ui::bindDateTime(d, i, QLatin1String(dateField));
        auto *t = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Time, pnlGeneral);
        t->setObjectName(QStringLiteral("edt") + QLatin1String(timeField));
        ui::bindDateTime(t, i, QLatin1String(timeField));
        g->addWidget(d, row, 1);
        g->addWidget(t, row, 2);
    };
    auto *range = new QGroupBox(QStringLiteral("Range Of Occurrence"), pnlGeneral);
    range->setObjectName(QStringLiteral("grpRange"));
    auto *rl = new QGridLayout(range);
    dateTime(rl, 0, "From:", "INCDATE", "INCTIME");
    dateTime(rl, 1, "To:", "INCDATE2", "INCTIMETO");
    dateTime(rl, 2, "Reported On", "REPTONDATE", "REPORTONTIME");
    dateTime(rl, 3, "Completed On", "RPTCOMPDATE", "RPTCOMPTIME");
    gl->addWidget(range, 0, 0);

    auto *facts = new QWidget(pnlGeneral);
    auto *fl = new QFormLayout(facts);
    auto *edtShortDesc = new QLineEdit(facts);
    edtShortDesc->setObjectName(QStringLiteral("edtShortDesc"));
    ui::setMaxLength(edtShortDesc, 60);
    ui::bindLineEdit(edtShortDesc, i, QStringLiteral("SHORTDESC"));
    fl->addRow(QStringLiteral("Short Description"), edtShortDesc);
    // The report stores the place's UniqueKey in FK_CfgMove, and the list shows its Descript.
    cboLocation = new ui::LookupCombo(facts);
    cboLocation->setObjectName(QStringLiteral("cboLocation"));
    cboLocation->setListSource(m->qryCfgMove, QStringLiteral("UniqueKey"), QStringLiteral("Descript"));
    ui::bindLookupCombo(cboLocation, i, QStringLiteral("FK_CfgMove"));
    fl->addRow(QStringLiteral("Location of Occurrence"), cboLocation);
    // INCLOCATION holds the place of older reports as text. Once a place is chosen from the list
    // that text is cleared, so that the report does not name two places. The data set must be in
    // edit state before a field can be changed.
    connect(cboLocation, &ui::LookupCombo::choiceMade, this, [this] {
        db::DataSet *d = module()->tblIncide;
        try {
            if (!d->isEditing()) d->edit();
            d->fieldByName(QStringLiteral("INCLOCATION"))->clear();
        } catch (const std::exception &e) {
            ui::MessageBox::error(messageOf(e));
        }
    });
    cboIncidentType = new QComboBox(facts);
    cboIncidentType->setObjectName(QStringLiteral("cboIncidentType"));
    // This box is not bound to a field. activated is emitted for a choice by the user and not for
    // a change made in code, so when showEvent sets the text the report is not put into edit
    // state.
    connect(cboIncidentType, &QComboBox::activated, this,
            [this](int index) { chooseIncidentType(cboIncidentType->itemText(index)); });
    fl->addRow(QStringLiteral("Incident Type"), cboIncidentType);
    auto *edtOldLocation = new QLineEdit(facts);
    edtOldLocation->setObjectName(QStringLiteral("edtIncLocation"));
    edtOldLocation->setReadOnly(true);
    ui::bindLineEdit(edtOldLocation, i, QStringLiteral("INCLOCATION"));
    fl->addRow(QStringLiteral("Location of Occurrence (Backward Compatibility)"), edtOldLocation);
    gl->addWidget(facts, 0, 1);

    auto *others = new QGroupBox(QStringLiteral("Others"), pnlGeneral);
    others->setObjectName(QStringLiteral("grpOthers"));
    auto *ol = new QGridLayout(others);
    int row = 0;
    // Puts the caption in column col and the box in the next one. With 0, 2 and 4 the three pairs
    // fill columns 0 to 5, which is why the row of check boxes below spans six.
    auto line = [&](const char *name, const char *caption, const char *field, int col) {
        auto *e = new QLineEdit(others);
        e->setObjectName(QLatin1String(name));
        ui::bindLineEdit(e, i, QLatin1String(field));
        ol->addWidget(new QLabel(QLatin1String(caption), others), row, col);
        ol->addWidget(e, row, col + 1);
    };
    line("edtCaseNo", "Case No", "CASENO", 0);
    line("edtWitness1", "Witness 1", "WITNESS1", 2);
    line("edtWitness2", "Witness 2", "WITNESS2", 4);
    ++row;
    auto *checks = new QHBoxLayout;
    auto check = [&](const char *name, const char *caption, const char *field) {
        auto *c = new QCheckBox(QLatin1String(caption), others);
        c->setObjectName(QLatin1String(name));
        ui::bindCheckBox(c, i, QLatin1String(field));
        checks->addWidget(c);
    };
    check("chkContraband", "Contraband involved ?", "CONTRABAND");
    check("chkAttached", "Attached", "ATTACHED");
    check("chkSOContacted", "S/O contacted for action ?", "SO_CONTACTED");
    check("chkDisciplinaryHearing", "Disciplinary Hearing ?", "DISCIPLINARYHEARING");
    check("chkVictimWillCharge", "Victims Will Charge?", "VICTIMWILLCHARGE");
    checks->addStretch();
    // The check boxes take row 1, and the increment leaves row at 2, so the seven signers fill
    // rows 2 to 8.
    ol->addLayout(checks, row++, 0, 1, 6);
    // Makes one row of widgets for each entry of kSigners. Rows are made for every role, whether
    // used or not; SetupSignaturesSectionGUI hides those that are not wanted.
    for (int s = 0; s < 7; ++s, ++row) {
        TSignerRow r;
        const SignerColumns &c = kSigners[s];
        r.nameColumn = c.allName;
        r.perNoColumn = c.perNo;
        r.lblCaption = new QLabel(others);
        r.lblCaption->setObjectName(QStringLiteral("lbl") + QLatin1String(kSignerNames[s]));
        r.cboName = new ui::LookupCombo(others);
        r.cboName->setObjectName(QStringLiteral("cbo") + QLatin1String(kSignerNames[s]));
        // The name serves as the key as well as the text, so the bound column receives the name
        // itself. The personnel number and the parts of the name have to be fetched separately,
        // which chooseSigner does.
        r.cboName->setListSource(m->tblEmpMast, QStringLiteral("NAME"), QStringLiteral("NAME"));
        r.cboName->setListColumns({{QStringLiteral("NAME"), QStringLiteral("NAME"), 40},
                                   {QStringLiteral("PERNO"), QStringLiteral("PERNO"), 15}});
        r.cboName->setMinimumWidth(300);
        ui::bindLookupCombo(r.cboName, i, QLatin1String(c.allName));
        r.lblPerNo = new QLabel(QStringLiteral("Personnel No"), others);
        r.lblPerNo->setObjectName(QStringLiteral("lbl") + QLatin1String(kSignerNames[s]) +
                                  QStringLiteral("PerNo"));
        r.edtPerNo = new QLineEdit(others);
        r.edtPerNo->setObjectName(QStringLiteral("edt") + QLatin1String(kSignerNames[s]) +
                                  QStringLiteral("PerNo"));
        // Read-only because the number belongs to the chosen employee: chooseSigner writes it and
        // the user cannot type one that contradicts the name.
        r.edtPerNo->setReadOnly(true);
        ui::bindLineEdit(r.edtPerNo, i, QLatin1String(c.perNo));
        ol->addWidget(r.lblCaption, row, 0);
        ol->addWidget(r.cboName, row, 1, 1, 3);
        ol->addWidget(r.lblPerNo, row, 4);
        ol->addWidget(r.edtPerNo, row, 5);
        // The index is captured by value, since the loop variable is gone when the user makes a
        // choice. It selects the entry in both kSigners and Signers.
        connect(r.cboName, &ui::LookupCombo::choiceMade, this, [this, s] { chooseSigner(s); });
        Signers << r;
    }
    gl->addWidget(others, 1, 0, 1, 2);
    tl->addStretch();
    pgcIncident->addTab(tabGeneral, QStringLiteral("General Info"));
}

// Builds the persons page. Its buttons do not depend on setEditing; UpdateActions sets them from
// the rights that IncidentActions works out, so persons can be handled without pressing Edit where
// those rights allow it.
void TfrmTvxIncident::buildPersons() {
    tabPersons = new QWidget(pgcIncident);
    tabPersons->setObjectName(QStringLiteral("tabPersons"));
    auto *l = new QVBoxLayout(tabPersons);
    pnlPersonButtons = new QWidget(tabPersons);
    pnlPersonButtons->setObjectName(QStringLiteral("pnlPersonButtons"));
    auto *row = new QHBoxLayout(pnlPersonButtons);
    row->setContentsMargins(0, 0, 0, 0);
    btnAddPerson = button(pnlPersonButtons, row, "btnAddPerson", "&Add");
    btnDeletePerson = button(pnlPersonButtons, row, "btnDeletePerson", "&Delete");
    btnStatement = button(pnlPersonButtons, row, "btnStatement", "&Statement");
    btnMNIRecord = button(pnlPersonButtons, row, "btnMNIRecord", "&Edit/View MNI Record");
    row->addStretch();
    l->addWidget(pnlPersonButtons);
    auto *persons = new PersonsModel(module()->qryIncPer);
    // grid() makes the table the model's parent, so the pointer that the mask function below
    // captures is that of the model holding the function and stays valid as long as it is used.
    grdPersons = grid(tabPersons, "grdPersons", persons,
                      {{QStringLiteral("ST_DATE"), QStringLiteral("Date Added"), 95},
                       {QStringLiteral("ST_TIME"), QStringLiteral("Time Added"), 90},
                       {QStringLiteral("LNAME"), QStringLiteral("Last Name"), 150},
                       {QStringLiteral("FNAME"), QStringLiteral("First Name"), 130},
                       {QStringLiteral("MNAME"), QStringLiteral("Middle Name"), 130},
                       {QStringLiteral("PERSONTYPE"), QStringLiteral("Type"), 50},
                       {QStringLiteral("PERKORVID"), QStringLiteral("MNI No."), 170}});
    // A juvenile person reaches a user without the juvenile right only as "[JUVENILE]".
    persons->setRowMask([persons](int row) { return juvenilepersons::RowMasked(*persons->dataSet(), row); },
                        {},
                        [](const db::Field &) { return QString::fromLatin1(juvenilepersons::kMaskText); });
    l->addWidget(grdPersons, 1);
    auto *legend = new QHBoxLayout;
    // The legend's colours are written out here, apart from the model. A colour changed in
    // PersonsModel::data has to be changed here as well.
    auto item = [&](const char *caption, const char *colour) {
        auto *lbl = new QLabel(QLatin1String(caption), tabPersons);
        lbl->setStyleSheet(QStringLiteral("color: ") + QLatin1String(colour) + QStringLiteral(";"));
        legend->addWidget(lbl);
    };
    legend->addWidget(new QLabel(QStringLiteral("Type of Person:"), tabPersons));
    item("Inmate", "red");
    item("Officer", "green");
    item("Visitor", "blue");
    legend->addSpacing(20);
    auto *note = new QLabel(QStringLiteral("Entries that are italicized have Statements."), tabPersons);
    QFont f = note->font();
    f.setItalic(true);
    note->setFont(f);
    legend->addWidget(note);
    legend->addStretch();
    l->addLayout(legend);
    connect(btnAddPerson, &QPushButton::clicked, this, &TfrmTvxIncident::actAddPersonExecute);
    connect(btnDeletePerson, &QPushButton::clicked, this, &TfrmTvxIncident::actDeletePersonExecute);
    connect(btnStatement, &QPushButton::clicked, this, &TfrmTvxIncident::actStatementExecute);
    connect(btnMNIRecord, &QPushButton::clicked, this, &TfrmTvxIncident::actMNIRecordExecute);
    pgcIncident->addTab(tabPersons, QStringLiteral("Persons Involved"));
}

// Builds the narratives page. View and double click work at any time, even in a report closed for
// changes or approved; only Add and Delete are shut off by setEditing and UpdateActions.
void TfrmTvxIncident::buildNarratives() {
    tabNarrative = new QWidget(pgcIncident);
    tabNarrative->setObjectName(QStringLiteral("tabNarrative"));
    auto *l = new QVBoxLayout(tabNarrative);
    auto *row = new QHBoxLayout;
    btnAddNarrative = button(tabNarrative, row, "btnAddNarrative", "&Add");
    btnDeleteNarrative = button(tabNarrative, row, "btnDeleteNarrative", "&Delete");
    btnViewNarrative = button(tabNarrative, row, "btnViewNarrative", "&View");
    row->addStretch();
    l->addLayout(row);
    auto *model = new NarrativesModel(module()->qryIncNar);
    // Turns the stored code of the type column into its name. A code without a name is shown as it
    // is, so that the cell does not look empty; the other columns get the ordinary field text.
    model->setTextHook([](int, const db::Field &f, const QVariant &v) {
        const QString s = v.toString().trimmed();
        if (f.name().compare(QLatin1String("type"), Qt::CaseInsensitive) != 0) return ui::fieldText(f, v);
        const QString name = NarrativeTypeName(s);
        return name.isEmpty() ? s : name;
    });
    grdNarratives = grid(tabNarrative, "grdNarratives", model,
                         {{QStringLiteral("adddate"), QStringLiteral("Date Added"), 90},
                          {QStringLiteral("addtime"), QStringLiteral("Time Added"), 90},
                          {QStringLiteral("type"), QStringLiteral("Type"), 110},
                          {QStringLiteral("officername"), QStringLiteral("Officer Reporting"), 220},
                          {QStringLiteral("editdate"), QStringLiteral("Date Edited"), 90},
                          {QStringLiteral("edittime"), QStringLiteral("Time Edited"), 90},
                          {QStringLiteral("reptaker"), QStringLiteral("Report Taker"), 120}});
    l->addWidget(grdNarratives, 1);
    auto *legend = new QHBoxLayout;
    legend->addWidget(new QLabel(QStringLiteral("Narrative Status:"), tabNarrative));
    // The status of the report's narratives as they stand; unfinished ones share the grid's colour.
    lblNarrativeStatus = new QLabel(tabNarrative);
    lblNarrativeStatus->setObjectName(QStringLiteral("lblNarrativeStatus"));
    legend->addWidget(lblNarrativeStatus);
    legend->addStretch();
    l->addLayout(legend);
    // The label must exist before this connection, since the slot writes to it.
    connect(module()->qryIncNar, &db::DataSet::opened, this, &TfrmTvxIncident::UpdateNarrativeStatus);
    // Called once by hand because the query may be open already, in which case no opened signal
    // comes to set the first text.
    UpdateNarrativeStatus();
    connect(btnAddNarrative, &QPushButton::clicked, this, &TfrmTvxIncident::actAddNarrativeExecute);
    connect(btnDeleteNarrative, &QPushButton::clicked, this, &TfrmTvxIncident::actDeleteNarrativeExecute);
    connect(btnViewNarrative, &QPushButton::clicked, this, &TfrmTvxIncident::actViewNarrativeExecute);
    connect(grdNarratives, &QTableView::doubleClicked, this, &TfrmTvxIncident::actViewNarrativeExecute);
    pgcIncident->addTab(tabNarrative, QStringLiteral("Narrative"));
}

void TfrmTvxIncident::buildCharges() {
    tabCharges = new QWidget(pgcIncident);
    tabCharges->setObjectName(QStringLiteral("tabCharges"));
    auto *l = new QVBoxLayout(tabCharges);
    auto *row = new QHBoxLayout;
    btnAddCharge = button(tabCharges, row, "btnAddCharge", "&Add");
    btnDeleteCharge = button(tabCharges, row, "btnDeleteCharge", "&Delete");
    btnEditCharge = button(tabCharges, row, "btnEditCharge", "&Edit/View");
    row->addStretch();
    l->addLayout(row);
    grdCharges = grid(tabCharges, "grdCharges", new ui::DataSetModel(module()->qryIncChrg),
                      {{QStringLiteral("TYPEOFCHARGE"), QStringLiteral("Type of Charge"), 160},
                       {QStringLiteral("SHORTDESCRIPTION"), QStringLiteral("Description"), 420},
                       {QStringLiteral("PENALTY"), QStringLiteral("Penalty"), 160}});
    l->addWidget(grdCharges, 1);
    connect(btnAddCharge, &QPushButton::clicked, this, &TfrmTvxIncident::actAddChargeExecute);
    connect(btnDeleteCharge, &QPushButton::clicked, this, &TfrmTvxIncident::actDeleteChargeExecute);
    connect(btnEditCharge, &QPushButton::clicked, this, &TfrmTvxIncident::actEditChargeExecute);
    // A double click does not pass through the button, so the button's state is asked first. That
    // keeps charges shut under the same conditions for both ways in.
    connect(grdCharges, &QTableView::doubleClicked, this, [this] {
        if (btnEditCharge->isEnabled()) actEditChargeExecute();
    });
    pgcIncident->addTab(tabCharges, QStringLiteral("Institutional Charges"));
}

// Loads the report into the finished window. The report is located first, then the type is shown,
// editing is switched off and the buttons are set. An error while loading is shown and the
// remaining steps still run.
void TfrmTvxIncident::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    TdtmTvxIncident *m = module();
    resize(1024, 740);
    // The frame gets its connection, table and owner here and not in the constructor. Attachments
    // belong to the report through its incident number, xsJINO. Deleting has an access level of
    // its own, while other editing needs "FA" for incidents.
    if (fraAttachments && dtmTarvex) {
        fraAttachments->SetConnection(dtmTarvex->dbJAIL);
        fraAttachments->SetTableName(QStringLiteral("TvxAttachments"));
        fraAttachments->SetAttachedToFKey(m->xsJINO);
        fraAttachments->SetUserFKey(dtmAccess ? dtmAccess->GetLoginPERNO(dtmTarvex->xsTvxUserName)
                                              : QString());
        fraAttachments->SetAccessDelete(StrToKvxAccessLevel(
            dtmAccess ? dtmAccess->GetAccessLevel(m->xsJIUserName, QStringLiteral("JAIL"),
                                                  QStringLiteral("TARVEX"), QStringLiteral("DEL_ATTACHMENTS"))
                      : QString()));
        fraAttachments->SetEditingEnabled(m->xsJIAccessLevel == QLatin1String("FA"));
    }
    try {
        // tblIncide may stand on another row, and the whole window reads its current one, so the
        // report asked for is made current before anything is shown from it.
        if (m->tblIncide->isActive()) m->tblIncide->locate(QStringLiteral("INCIDENTNO"), m->xsJINO);
        ReopenWithParam(m->tblCfgIncidentTypes, QStringLiteral("UNIQUEKEY"),
                        m->IncidentText("FK_IncidentType"));
        // With no matching type the index -1 leaves the box blank. Otherwise the first type of the
        // list would stand there as if the report had it.
        if (!m->tblCfgIncidentTypes->isEmpty())
            cboIncidentType->setCurrentText(CurrentRowText(m->tblCfgIncidentTypes, "Description"));
        else
            cboIncidentType->setCurrentIndex(-1);
    } catch (const std::exception &ex) {
        ui::MessageBox::error(messageOf(ex));
    }
    setEditing(false);
    pgcIncident->setCurrentIndex(0);
    UpdateStatusLabel(m->IncidentApproved());
    UpdateActions();
    // The flag is cleared as it is read, so a second show does not open the report for editing
    // again. This has to follow UpdateActions, because actEditExecute does nothing while actEdit
    // is disabled.
    if (std::exchange(xbOpenForEdit, false)) actEditExecute();
}

// Another window may have changed the report or its persons in the meantime, so the buttons are
// worked out again when this one becomes active. The event then takes its normal course.
bool TfrmTvxIncident::event(QEvent *e) {
    if (e->type() == QEvent::WindowActivate) UpdateActions();
    return TVtxThemeForm::event(e);
}

// Switches the editable parts by the edit mode alone and knows nothing of the approval. The
// callers run UpdateActions afterwards, which shuts narratives and charges again if the report is
// approved. The person buttons are not touched here.
void TfrmTvxIncident::setEditing(bool on) {
    m_editing = on;
    pnlGeneral->setEnabled(on);
    btnAddNarrative->setEnabled(on);
    btnDeleteNarrative->setEnabled(on);
    grdCharges->setEnabled(on);
    btnAddCharge->setEnabled(on);
    btnDeleteCharge->setEnabled(on);
    btnEditCharge->setEnabled(on);
}

// Sets the buttons from the present state without changing any data, so it can be called at any
// time and as often as needed. It leaves pnlGeneral to setEditing and the approval label to
// UpdateStatusLabel.
void TfrmTvxIncident::UpdateActions() {
    TdtmTvxIncident *m = module();
    const bool approved = m->IncidentApproved();
    // The last argument tells whether there is a person in the list at all. A closed query counts
    // as empty.
    const TIncidentActions a = IncidentActions(m->xsJIAccessLevel, xsApproveReport, approved,
                                               m->qryIncPer->isActive() && !m->qryIncPer->isEmpty());
    actEdit->setEnabled(a.Edit);
    btnAddPerson->setEnabled(a.AddPerson);
    btnDeletePerson->setEnabled(a.DeletePerson);
    btnStatement->setEnabled(a.Statement);
    btnMNIRecord->setEnabled(a.MniRecord);
    actMarkApproved->setEnabled(a.Approve);
    // An approved report keeps its narratives and charges shut until it is unapproved.
    const bool open = m_editing && !approved;
    btnAddNarrative->setEnabled(open);
    btnDeleteNarrative->setEnabled(open);
    for (QWidget *w : {static_cast<QWidget *>(grdCharges), static_cast<QWidget *>(btnAddCharge),
                       static_cast<QWidget *>(btnDeleteCharge), static_cast<QWidget *>(btnEditCharge)})
        w->setEnabled(open);
    UpdateNarrativeStatus();
    // In the first caption the doubled ampersand is shown as a real one and the single one marks
    // the key: the user reads "Save & Exit" with the x underlined.
    const QString caption =
        m->tblIncide->isEditing() ? QStringLiteral("Save && E&xit") : QStringLiteral("E&xit");
    if (actExit->text() != caption) actExit->setText(caption);
}

void TfrmTvxIncident::UpdateNarrativeStatus() {
    TdtmTvxIncident *m = module();
    // An unopened query is treated like one without rows.
    const bool none = !m->qryIncNar->isActive() || m->qryIncNar->isEmpty();
    const bool finished = m->AllNarrativesFinished();
    // The empty case is tested first, so a report without narratives is not shown as "All
    // Finished", whatever AllNarrativesFinished answers for it.
    lblNarrativeStatus->setText(none       ? QStringLiteral("No Narratives")
                                : finished ? QStringLiteral("All Finished")
                                           : QStringLiteral("Not Finished"));
    lblNarrativeStatus->setStyleSheet(finished ? QString() : QStringLiteral("color: fuchsia;"));
}

// Builds the window title from the primary person's book number. It is run again after persons are
// added or deleted, since the primary person may have changed. Without a book number only
// "Incident Report" remains.
void TfrmTvxIncident::UpdateCaption() {
    TdtmTvxIncident *m = module();
    QString caption = QStringLiteral("Incident Report");
    const QString bookNo = m->IncidentText("PRIMARY_BOOKNO");
    if (!bookNo.isEmpty()) {
        QString name;
        // The mask is tested before the name is looked up, so for a masked person the name is not
        // even fetched.
        if (juvenilepersons::RowMasked(*m->tblIncide))
            name = QLatin1String(juvenilepersons::kMaskText);
        else if (dtmTarvex) {
            try {
                dtmTarvex->GetInmateFullName(bookNo, name);
            } catch (const std::exception &e) {
                // A failed lookup is only logged. The title is still built, with whatever name
                // holds by then between the brackets.
                LogError(QString(), messageOf(e));
            }
        }
        caption += QStringLiteral(" For Inmate: [") + name + QStringLiteral("] ") +
                   QStringLiteral("Book No # [") + bookNo + QStringLiteral(" ]");
    }
    setWindowTitle(caption);
}

// UpdateActions does not refresh this label, so code that changes the approval has to call this
// itself with the value now in force.
void TfrmTvxIncident::UpdateStatusLabel(bool bApproved) {
    lblStatus->setText(bApproved ? QStringLiteral("APPROVED") : QStringLiteral("UNAPPROVED"));
    lblStatus->setStyleSheet(bApproved ? QStringLiteral("color: red; font-weight: bold;")
                                       : QStringLiteral("color: green; font-weight: bold;"));
}

// Gives the signer rows their configured captions and hides the roles that IncidentSignerShown
// rejects by their label. If the labels cannot be read, the error is logged and those the module
// already holds are used.
void TfrmTvxIncident::SetupSignaturesSectionGUI() {
    TdtmTvxIncident *m = module();
    try {
        m->ReadSignatureLabels();
    } catch (const std::exception &e) {
        LogError(QString(), messageOf(e));
    }
    // The order is that of kSigners, because the loop pairs labels[s] with Signers.at(s).
    const QString labels[] = {m->xsReportingOfficerSignatureLabel,  m->xsSupervisorSignatureLabel,
                              m->xsSecuritySergeantSignatureLabel,  m->xsShiftCommanderSignatureLabel,
                              m->xsLieutenantSignatureLabel,        m->xsDivisionCommanderSignatureLabel,
                              m->xsDepartmentDirectorSignatureLabel};
    for (int s = 0; s < Signers.size(); ++s) {
        const TSignerRow &r = Signers.at(s);
        const bool shown = IncidentSignerShown(labels[s]);
        r.lblCaption->setText(labels[s]);
        for (QWidget *w : {static_cast<QWidget *>(r.lblCaption), static_cast<QWidget *>(r.lblPerNo),
                           static_cast<QWidget *>(r.cboName), static_cast<QWidget *>(r.edtPerNo)}) {
            w->setVisible(shown);
            // Hiding alone is not the whole switch: a widget disabled by its own call stays
            // disabled when setEditing enables the panel around it, so a role that is not in use
            // cannot be reached.
            w->setEnabled(shown);
        }
    }
}

// Runs after the user picks a name in a signer row and copies that employee's data into the role's
// columns of the report. The row is an index into kSigners and Signers, 0 to 6.
void TfrmTvxIncident::chooseSigner(int row) {
    TdtmTvxIncident *m = module();
    db::DataSet *i = m->tblIncide;
    db::DataSet *e = m->tblEmpMast;
    const SignerColumns &c = kSigners[row];
    try {
        if (!e->isActive()) e->open();
        if (!i->isEditing()) i->edit();
        const QString chosen = Signers.at(row).cboName->keyValue().toString().trimmed();
        // For a cleared box, or a name not found among the employees, the personnel number is
        // emptied, so that the number of the previous signer does not stay beside it.
        if (chosen.isEmpty() || !e->locate(QStringLiteral("NAME"), chosen)) {
            i->fieldByName(QLatin1String(c.perNo))->clear();
            return;
        }
        // Copies one value from the located employee, trimmed and cut to the given width: a last
        // name of 22 letters is stored as its first 20. The cut keeps each value within the width
        // stated for it below.
        auto set = [&](const char *field, const char *from, int width) {
            if (field)
                i->fieldByName(QLatin1String(field))->setValue(CurrentRowText(e, from).trimmed().left(width));
        };
        set(c.perNo, "PERNO", 15);
        set(c.lname, "LNAME", 20);
        set(c.fname, "FNAME", 20);
        set(c.mname, "MNAME", 20);
        set(c.allName, "NAME", 60);
        set(c.extraName, "NAME", 61);
    } catch (const std::exception &ex) {
        ui::MessageBox::error(messageOf(ex));
    }
}

// Finds the key of the chosen description and stores it in FK_IncidentType, since the box holds
// only text. The first match is used if a description occurs twice.
void TfrmTvxIncident::chooseIncidentType(const QString &typeText) {
    TdtmTvxIncident *m = module();
    try {
        const QList<QVariantList> rows = m->dbJail->rows(
            QStringLiteral("SELECT UniqueKey FROM CfgIncidentTypes WHERE Description = :DESCRIPTION"),
            {{QStringLiteral("DESCRIPTION"), typeText}});
        // The list was read when the window was built. If the type has been removed or renamed
        // since, the report keeps the type it had.
        if (rows.isEmpty()) return;
        db::DataSet *i = m->tblIncide;
        if (!i->isEditing()) i->edit();
        i->fieldByName(QStringLiteral("FK_IncidentType"))
            ->setValue(rows.first().value(0).toString().trimmed());
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e));
    }
}

// Opens the report for changes on the screen only; no data set enters edit state until a field is
// changed.
void TfrmTvxIncident::actEditExecute() {
    // showEvent calls this method directly, past the menu, so the right to edit is tested here
    // too.
    if (!actEdit->isEnabled()) return;
    setEditing(true);
    pnlPersonButtons->setEnabled(true);
    UpdateActions();
}

void TfrmTvxIncident::actAddPersonExecute() {
    TdtmTvxIncident *m = module();
    try {
        // Changes waiting in the report are stored before the person is chosen, and they remain
        // stored even if the user then picks nobody. An error here ends the step before the
        // selection opens.
        if (m->tblIncide->isEditing()) m->tblIncide->post();
        QString key;
        SelectPersonInvolved(key);
        // An empty key means that no person was chosen, and the list is left as it is.
        if (!key.isEmpty()) {
            ReopenKeepPosition(m->qryIncPer);
            // The list is read anew to include the added person, who is then made the current row.
            // If he is not found by his key, the first row is taken.
            if (!m->qryIncPer->locate(QStringLiteral("UNIQUEKEY"), key)) m->qryIncPer->first();
            grdPersons->setFocus();
        }
        UpdateCaption();
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e));
    }
    UpdateActions();
}

// Removes the current person after a chain of tests that depends on whether he is the report's
// primary person. An ordinary person needs access level "FA"; the primary one needs a separate
// right and must not be linked to an event. Each refusal has its own message and changes nothing.
void TfrmTvxIncident::actDeletePersonExecute() {
    TdtmTvxIncident *m = module();
    db::DataSet *p = m->qryIncPer;
    try {
        // The persons query must belong to this report. If its row carries another incident
        // number, it is treated as if there were nothing to delete.
        if (!p->isActive() || p->isEmpty() || rowText(p, "INCIDENTNO") != m->IncidentText("INCIDENTNO")) {
            ui::MessageBox::warning(QStringLiteral("There are no records to delete."));
            return;
        }
        // Tested before the name is put together, because the questions below show it.
        if (m->JuvenilePersonRefused(QStringLiteral("Delete Persons Involved"), QStringLiteral("IncPer"),
                                     etDelete))
            return;
        const QString name =
            IncidentPersonName(rowText(p, "LNAME"), rowText(p, "FNAME"), rowText(p, "MNAME"));
        const QString no = m->IncidentText("INCIDENTNO");
        // The primary person is recognised by his number, which the report itself holds in KORVID.
        const bool primary = rowText(p, "PERKORVID") == m->IncidentText("KORVID");
        if (!primary) {
            if (m->xsJIAccessLevel != QLatin1String("FA")) {
                ui::MessageBox::information(QStringLiteral("You have no rights to delete incident persons."));
                return;
            }
            if (!ui::MessageBox::confirm(QStringLiteral("Delete person: [") + name +
                                         QStringLiteral("]  from Incident#: [") + no + QStringLiteral("] ?")))
                return;
        } else {
            if (m->xsDeletePrimaryInmateAccess != QLatin1String("FA")) {
                ui::MessageBox::information(
                    QStringLiteral("You have no rights to delete incident primary person."));
                return;
            }
            if (!rowText(p, "LINKTOEVN").isEmpty()) {
                ui::MessageBox::warning(QStringLiteral(
                    "This incident is linked to an event in Tarvex. Primary person cannot be deleted."));
                return;
            }
            if (!ui::MessageBox::confirm(QStringLiteral("Delete Primary person: [") + name +
                                         QStringLiteral("]  from Incident#: [") + no + QStringLiteral("] ?")))
                return;
        }
        // The key and the flag are read while the row is still current. Afterwards both data sets
        // are reopened, since removing the primary person concerns the report as well as the list,
        // and the title is built from the report.
        m->RemoveIncidentPerson(rowText(p, "UNIQUEKEY"), primary);
        ReopenKeepPosition(p);
        ReopenKeepPosition(m->tblIncide);
        UpdateCaption();
        grdPersons->setFocus();
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e) + QStringLiteral(" On TfrmTvxIncident.actDeletePersonInvolved"));
    }
    UpdateActions();
}

// The persons are read again after the statement window closes, because PersonsModel sets a row in
// italics by whether its statement has text.
void TfrmTvxIncident::actStatementExecute() {
    ViewIncidentStatement();
    try {
        ReopenKeepPosition(module()->qryIncPer);
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e));
    }
}

void TfrmTvxIncident::actMNIRecordExecute() {
    TdtmTvxIncident *m = module();
    // The refusal comes first, so a user without the juvenile right does not learn whether such a
    // person has a number.
    if (m->JuvenilePersonRefused(QStringLiteral("View MNI Record Person Involved"), QStringLiteral("IncPer"),
                                 etView))
        return;
    const QString no = rowText(m->qryIncPer, "PERKORVID");
    // Without a number there is no record to open, and the user is told so.
    if (no.isEmpty()) {
        ui::MessageBox::information(
            QStringLiteral("There is not an MNI No. available for the record you want to view."));
        return;
    }
    try {
        QString result;
        CallMasterNameIndexLinked(no, m->xsJIUserName, QStringLiteral("Incident Report"), false, result);
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e));
    }
}

// Appends a row with its first values, then lets the editor work on that same row. The row exists
// only in the data set until the editor stores it, so every way out below has to leave no unsaved
// row behind.
void TfrmTvxIncident::actAddNarrativeExecute() {
    TdtmTvxIncident *m = module();
    db::DataSet *n = m->qryIncNar;
    try {
        const QString type = m->NextNarrativeType();
        // One reading of the clock fills all four columns, so a new narrative has the same added
        // and edited moment. The day and the time are stored apart: at 14:05 adddate gets today at
        // 00:00 and addtime gets 14:05 on 30 December 1899, the zero day of such date values.
        const QDateTime now = TdtmTarvex::Now();
        n->append();
        auto set = [n](const char *f, const QVariant &v) { n->fieldByName(QLatin1String(f))->setValue(v); };
        set("incidentno", m->IncidentText("INCIDENTNO"));
        set("reptakerperno", (dtmAccess ? dtmAccess->GetLoginPERNO(m->xsJIUserName) : QString()).left(15));
        set("reptaker", m->xsJIUserName.left(15));
        set("adddate", QDateTime(now.date(), QTime(0, 0)));
        set("editdate", QDateTime(now.date(), QTime(0, 0)));
        set("addtime", QDateTime(QDate(1899, 12, 30), now.time()));
        set("edittime", QDateTime(QDate(1899, 12, 30), now.time()));
        set("type", type);
        set("finished", false);
        // The second argument tells the editor that the row is new. The function passed along lets
        // it change the approval of this report through MarkIncidentApproved, with the tests made
        // there.
        ViewIncidentNarrative(this, true, xsApproveReport, [this](bool v) { MarkIncidentApproved(v); });
        // A new narrative the editor did not store is not kept half-made.
        if (n->state() == db::DataSetState::Insert) n->cancel();
    } catch (const std::exception &e) {
        // The unsaved row is dropped before the message appears, so the grid does not show it
        // while the user reads.
        if (n->isEditing()) n->cancel();
        ui::MessageBox::error(messageOf(e));
    }
    UpdateActions();
}

// Opens the current narrative in the editor. It is offered in approved reports too; whether the
// text may be changed is for the editor to decide.
void TfrmTvxIncident::actViewNarrativeExecute() {
    TdtmTvxIncident *m = module();
    db::DataSet *n = m->qryIncNar;
    if (!n->isActive() || n->isEmpty()) {
        ui::MessageBox::information(QStringLiteral("There are no narratives to view."));
        return;
    }
    try {
        // The view is logged before the editor opens. If the logging throws, the narrative is not
        // shown.
        m->WriteJailIncidentTransLog(m->xsJINO, rowText(n, "uniquekey"), QString(),
                                     QStringLiteral("Edit/View Narrative"), QStringLiteral("TVXINC_NAR"),
                                     etView);
        ViewIncidentNarrative(this, false, xsApproveReport, [this](bool v) { MarkIncidentApproved(v); });
        // An edit that the editor left unsaved is discarded here, so it cannot be stored later by
        // some other step.
        if (n->isEditing()) n->cancel();
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e));
    }
    // The editor can take back the approval while it is open, so the label is set from the
    // module's present state.
    UpdateStatusLabel(m->IncidentApproved());
    UpdateActions();
}

// Deletes the current narrative once the user is entitled to it, the report is not approved and
// two questions have been answered with yes. Only then is the data touched.
void TfrmTvxIncident::actDeleteNarrativeExecute() {
    TdtmTvxIncident *m = module();
    db::DataSet *n = m->qryIncNar;
    if (!n->isActive() || n->isEmpty()) {
        ui::MessageBox::information(QStringLiteral("There are no narratives to delete."));
        return;
    }
    // The author of the narrative or a user with the approval level of a supervisor may go on.
    if (!MayChangeNarrative(rowText(n, "reptaker"), m->xsJIUserName, xsApproveReport)) {
        ui::MessageBox::information(
            QStringLiteral("A finished narrative can only be deleted by its original author or "
                           "by a user with supervisor rights."));
        return;
    }
    if (m->IncidentApproved()) {
        if (!ui::MessageBox::confirm(
                QStringLiteral("This report is APPROVED, Editing will require Re-approval\nMark "
                               "this report Unapproved?")))
            return;
        // MarkIncidentApproved can return without having done anything, for instance when the user
        // lacks the right, and it reports this by no result. Hence the state is asked again on the
        // next line.
        MarkIncidentApproved(false);
        if (m->IncidentApproved()) return; // refused
    }
    if (!ui::MessageBox::confirm(QStringLiteral("Delete Selected Narrative record?"))) return;
    if (ui::MessageBox::ask(ui::BoxIcon::Warning, QStringLiteral("Are you Sure?"), {ui::Yes, ui::No}) !=
        ui::Yes)
        return;
    try {
        // Read before the removal, because afterwards the current row is no longer the deleted one
        // and the log would get a wrong key.
        const QString key = rowText(n, "uniquekey");
        // The deletion and its log entry share a transaction, so that neither is stored without
        // the other.
        db::inTransaction(*m->dbJail, [&] {
            n->remove();
            m->WriteJailIncidentTransLog(m->xsJINO, key, QString(), QStringLiteral("Delete Narrative"),
                                         QStringLiteral("TVXINC_NAR"), etDelete);
        });
    } catch (const std::exception &e) {
        // The narrative stays, and the officer is told why.
        ui::MessageBox::error(messageOf(e) + QStringLiteral(" On TfrmTvxIncident.actDeleteNarrative"));
    }
    try {
        // Reopened after success and failure alike, so the grid shows what the database really
        // holds.
        ReopenKeepPosition(n);
    } catch (const std::exception &e) {
        LogError(QString(), messageOf(e));
    }
    UpdateActions();
}

// Shows the current charge in a modal dialog and returns the dialog's result. The boxes are bound
// straight to qryIncChrg, so typing changes the row itself; this method neither posts nor cancels,
// and the caller must do so according to the result. A caller adding a charge appends the row
// first.
int TfrmTvxIncident::showChargeDialog(const QString &caption) {
    TdtmTvxIncident *m = module();
    db::DataSet *c = m->qryIncChrg;
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlgIncidentCharge"));
    dlg.setWindowTitle(caption);
    dlg.resize(620, 360);
    auto *l = new QFormLayout(&dlg);
    auto *cboType = new ui::LookupCombo(&dlg);
    cboType->setObjectName(QStringLiteral("cboTypeOfCharge"));
    // Unlike the signers, this list uses the code as both key and text; the other columns help the
    // user to choose.
    cboType->setListSource(m->tblCFGINCHRG, QStringLiteral("CHARGECODE"), QStringLiteral("CHARGECODE"));
    cboType->setListColumns({{QStringLiteral("CHARGECODE"), QStringLiteral("Code"), 20},
                             {QStringLiteral("CHARGEDESC"), QStringLiteral("Description"), 62},
                             {QStringLiteral("PENALTY"), QStringLiteral("PENALTY"), 20}});
    ui::bindLookupCombo(cboType, c, QStringLiteral("TYPEOFCHARGE"));
    auto *edtDesc = new QLineEdit(&dlg);
    edtDesc->setObjectName(QStringLiteral("edtShortDescription"));
    ui::bindLineEdit(edtDesc, c, QStringLiteral("SHORTDESCRIPTION"));
    auto *edtPenalty = new QLineEdit(&dlg);
    edtPenalty->setObjectName(QStringLiteral("edtPenalty"));
    ui::bindLineEdit(edtPenalty, c, QStringLiteral("PENALTY"));
    auto *memComments = new QPlainTextEdit(&dlg);
    memComments->setObjectName(QStringLiteral("memComments"));
    ui::bindMemo(memComments, c, QStringLiteral("COMMENTS"));
    l->addRow(QStringLiteral("Type of Charge"), cboType);
    l->addRow(QStringLiteral("Description"), edtDesc);
    l->addRow(QStringLiteral("Penalty"), edtPenalty);
    l->addRow(QStringLiteral("Comments"), memComments);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = button(&dlg, row, "btnOK", "&OK");
    auto *cancel = button(&dlg, row, "btnCancel", "&Cancel");
    l->addRow(row);
    connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    // Choosing a code fills in its description and penalty, cut to 60 and 20 characters. They are
    // copies, so the user can still change them for this charge. Nothing is copied if the row is
    // not being edited or the code is not found.
    connect(cboType, &ui::LookupCombo::choiceMade, &dlg, [m, c, cboType] {
        if (!c->isEditing()) return;
        db::DataSet *codes = m->tblCFGINCHRG;
        if (!codes->locate(QStringLiteral("CHARGECODE"), cboType->keyValue())) return;
        c->fieldByName(QStringLiteral("SHORTDESCRIPTION"))
            ->setValue(CurrentRowText(codes, "CHARGEDESC").left(60));
        c->fieldByName(QStringLiteral("PENALTY"))->setValue(CurrentRowText(codes, "PENALTY").left(20));
    });
    // The charges page is shut while the dialog works on its current row. UpdateActions after
    // exec() sets the buttons again by the rules and not simply to what they were before.
    for (QWidget *w : {static_cast<QWidget *>(grdCharges), static_cast<QWidget *>(btnAddCharge),
                       static_cast<QWidget *>(btnDeleteCharge), static_cast<QWidget *>(btnEditCharge)})
        w->setEnabled(false);
    const int result = dlg.exec();
    UpdateActions();
    return result;
}

// Appends a charge, ties it to the report by INCIDENTNO and stores it if the user confirms and has
// given a type.
void TfrmTvxIncident::actAddChargeExecute() {
    TdtmTvxIncident *m = module();
    db::DataSet *c = m->qryIncChrg;
    try {
        c->append();
        c->fieldByName(QStringLiteral("INCIDENTNO"))->setValue(m->IncidentText("INCIDENTNO"));
        if (showChargeDialog(QStringLiteral("ADD A NEW CHARGE")) != QDialog::Accepted ||
            rowText(c, "TYPEOFCHARGE").isEmpty()) {
            // A charge without a type is not kept.
            if (c->isEditing()) c->cancel();
            return;
        }
        // Kept before the list is reopened, since it is used afterwards to find the new charge
        // again.
        const QString type = rowText(c, "TYPEOFCHARGE");
        // The charge and its log entry are stored together or not at all.
        db::inTransaction(*m->dbJail, [&] {
            c->post();
            m->WriteJailIncidentTransLog(m->xsJINO, QString(), QString(), QStringLiteral("Add Inst. Charge"),
                                         QStringLiteral("IncChrg"), etAdd);
        });
        ReopenKeepPosition(c);
        c->locate(QStringLiteral("TYPEOFCHARGE"), type);
    } catch (const std::exception &e) {
        // A post that fails can leave the row in insert state. It is cancelled, so the next action
        // does not meet it.
        if (c->isEditing()) c->cancel();
        ui::MessageBox::error(messageOf(e));
    }
    UpdateActions();
}

// Serves for viewing as well as editing: the row is not put into edit state here, and the opening
// is logged as a view.
void TfrmTvxIncident::actEditChargeExecute() {
    TdtmTvxIncident *m = module();
    db::DataSet *c = m->qryIncChrg;
    if (!c->isActive() || c->isEmpty()) {
        ui::MessageBox::warning(QStringLiteral("There are no records available to view."));
        return;
    }
    try {
        m->WriteJailIncidentTransLog(m->xsJINO, QString(), QString(), QStringLiteral("View Inst. Charge"),
                                     QStringLiteral("IncChrg"), etView);
        const int result = showChargeDialog(QStringLiteral("EDIT A EXISTING CHARGE"));
        // OK with nothing changed leaves the row out of edit state, and there is then nothing to
        // store. With a change, OK posts the row and Cancel discards it.
        if (result == QDialog::Accepted && c->isEditing()) {
            if (rowText(c, "TYPEOFCHARGE").isEmpty())
                c->cancel(); // a charge keeps its type
            else
                c->post();
        } else if (c->isEditing()) {
            c->cancel();
        }
        // Read after the post or cancel, so this is the type the charge really has now, and the
        // row can be found again by it.
        const QString type = rowText(c, "TYPEOFCHARGE");
        ReopenKeepPosition(c);
        c->locate(QStringLiteral("TYPEOFCHARGE"), type);
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e));
    }
    UpdateActions();
}

// Asks once, naming the charge by its description, and then removes the current row.
void TfrmTvxIncident::actDeleteChargeExecute() {
    TdtmTvxIncident *m = module();
    db::DataSet *c = m->qryIncChrg;
    if (!c->isActive() || c->isEmpty()) {
        ui::MessageBox::warning(QStringLiteral("There are no records available to delete."));
        return;
    }
    if (!ui::MessageBox::confirm(QStringLiteral("You are about to DELETE the charge: ") +
                                 rowText(c, "SHORTDESCRIPTION") + QStringLiteral(".  Are you sure?")))
        return;
    try {
        // As with narratives, the removal and its log entry are undone together if either one
        // fails.
        db::inTransaction(*m->dbJail, [&] {
            c->remove();
            m->WriteJailIncidentTransLog(m->xsJINO, QString(), QString(),
                                         QStringLiteral("Delete Inst. Charge"), QStringLiteral("IncChrg"),
                                         etDelete);
        });
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e));
    }
    UpdateActions();
}

// A single menu entry serves both directions: it asks for the opposite of the present state.
void TfrmTvxIncident::actMarkApprovedExecute() {
    if (!actMarkApproved->isEnabled()) return;
    TdtmTvxIncident *m = module();
    try {
        MarkIncidentApproved(!m->IncidentApproved());
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e));
    }
    // MarkIncidentApproved may have refused, so the label follows the state in the module and not
    // the one that was asked for.
    UpdateStatusLabel(m->IncidentApproved());
    UpdateActions();
}

// Approves the report or takes the approval back. It is used by the menu, by the deletion of a
// narrative and by the narrative editor. A refusal shows a message and returns normally, so a
// caller that depends on the change must test IncidentApproved afterwards.
void TfrmTvxIncident::MarkIncidentApproved(bool bValue) {
    TdtmTvxIncident *m = module();
    // Asking for the state the report already has does nothing, and needs no rights and no
    // question.
    if (bValue == m->IncidentApproved()) return;
    if (m->xsJIAccessLevel != QLatin1String("FA")) {
        ui::MessageBox::warning(QStringLiteral("You do not have rights to approve reports."));
        return;
    }
    if (bValue) {
        // Tested for approval only; a report can be reopened whatever state its narratives are in.
        if (!m->AllNarrativesFinished()) {
            ui::MessageBox::information(
                QStringLiteral("All narratives must be marked finished before the report can be approved."));
            return;
        }
        if (ui::MessageBox::ask(
                ui::BoxIcon::Warning,
                QStringLiteral("This option will mark the report Approved and close the report "
                               "window.  Do you want to continue?"),
                {ui::Yes, ui::No}) != ui::Yes)
            return;
    }
    // The approving user's employee row, when he has one.
    TKvxMSQuery approver(nullptr, m->dbEmpMast);
    // The query only reads, and employees marked hidden are left out. SetIncidentApproval receives
    // the open query even if it has no row.
    approver.readOnly = true;
    approver.setSql(
        QStringLiteral("SELECT PERNO, LNAME, FNAME, MNAME, NAME FROM EMPMAST (READUNCOMMITTED) WHERE "
                       "PERNO = :PERNO AND HIDE = 0"));
    approver.setParam(QStringLiteral("PERNO"),
                      dtmAccess ? dtmAccess->GetLoginPERNO(m->xsJIUserName) : QString());
    approver.open();
    m->SetIncidentApproval(bValue, &approver, TdtmTarvex::Now());
    UpdateStatusLabel(bValue);
    if (bValue) {
        setEditing(false);
        // setEditing has just shut the page. It is opened again in case CloseSteps keeps the
        // window open, for example over a date in the future, which the user must then be able to
        // correct.
        pnlGeneral->setEnabled(true);
        if (CloseSteps()) {
            m_closing = true;
            accept();
        }
    } else {
        actEdit->setEnabled(true);
    }
    UpdateActions();
}

// Checks and stores what is still open, and answers whether the window may close. False leaves the
// window as it is, after a message for the cases handled here. A second call after a success finds
// nothing left to post. Narratives are missing here because the methods that open their editor
// drop what it leaves unsaved.
bool TfrmTvxIncident::CloseSteps() {
    // A date being typed is stored with the rest, or keeps the window open.
    if (!ui::takeFocusedTyping(this)) return false;
    TdtmTvxIncident *m = module();
    db::DataSet *i = m->tblIncide;
    try {
        // The range is checked only when the report itself was changed. An older report that is
        // merely viewed closes without this test.
        if (i->isEditing()) {
            auto at = [i](const char *f) { return i->fieldByName(QLatin1String(f))->asDateTime(); };
            if (IncidentOccurrenceInFuture(at("INCDATE"), at("INCTIME"), at("INCDATE2"), at("INCTIMETO"),
                                           TdtmTarvex::Now())) {
                ui::MessageBox::information(
                    QStringLiteral("You have entered at least one future date/time for the Range "
                                   "of Occurrence.  Incident dates cannot be in the future!"));
                // The report stays in edit state, so the user can correct the date and try again.
                return false;
            }
            // The report is posted before its persons and charges. If a later post fails the
            // window stays open, but what was posted before it remains stored.
            i->post();
        }
        if (m->qryIncPer->isEditing()) m->qryIncPer->post();
        if (m->qryIncChrg->isEditing()) m->qryIncChrg->post();
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e));
        return false;
    }
    // Reset only on success, so the flag still holds while a refused close keeps the window open.
    m->xbFromBook = false;
    return true;
}

// Escape arrives here in a Qt dialog. The flag is set before the base class is called, so that a
// close event caused by the rejection does not run the steps again.
void TfrmTvxIncident::reject() {
    if (!m_closing && !CloseSteps()) return;
    m_closing = true;
    TVtxThemeForm::reject();
}

// The title bar's close button arrives here. When the steps refuse, the event is ignored, and the
// window stays open with the changes still in it.
void TfrmTvxIncident::closeEvent(QCloseEvent *e) {
    if (m_closing || CloseSteps()) {
        e->accept();
        TVtxThemeForm::closeEvent(e);
        return;
    }
    e->ignore();
}

// Shows the report as a modal window, which is destroyed on return. The caller must have set the
// incident module to the wanted report beforehand.
int ViewIncidentReport(bool openForEdit) {
    try {
        TfrmTvxIncident w;
        // Set before exec(), because showEvent reads and clears the flag as the window appears.
        w.xbOpenForEdit = openForEdit;
        return w.exec();
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e));
        // 0 is the value of QDialog::Rejected, so a caller sees a failure like a window closed
        // without acceptance.
        return 0;
    }
}
