/*
 * Shows one booking's custody classification records or its interview records in a modal list, and
 * adds, views, copies and deletes them from there. A flag on the shared dtmTarvex module picks the
 * list when the dialog is built, and the two shared datasets carry the current row between the
 * grids, the handlers and the forms they open. A button triggers an action, the action runs a
 * handler, and the handler ends by having UpdateActions work out again what is allowed. Handlers
 * catch their own exceptions and report them in a message box. dtmTarvex must exist, with its
 * mode, rights and booking fields filled in, before the dialog is created.
 */
#include "frmAssesSelection.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "booking/AssessmentRecord.h"
#include "booking/dtmJailMNI.h"
#include "fmTvxInmateAssessment.h"
#include "foundation/config/dtmMastCfg.h"
#include "frmClassificationInterview.h"
#include "frmInitialCustody.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The dataset belongs to dtmTarvex and is shared, so moving its cursor here moves it for the forms
// opened from this list too.
db::DataSet *list() {
    return dtmTarvex->qryTvxCUSTODYASSESS;
}

// Full access test. Blanks around the code are ignored but case counts: " FA " passes, "fa" and an
// empty level do not.
bool fa(const QString &level) {
    return level.trimmed() == QLatin1String("FA");
}

// The built-in questionnaires edit the current row of this same dataset, so the row selected here
// is the one they open on.
db::DataSet *interviews() {
    return dtmTarvex->qryAsses;
}

// The kind of identifier the interview keeps as the person's SPN.
const char *const kSpnIdType = "2nNBcebib7YB1P4qgjsEBs";

// Builds a read-only grid that selects one whole row at a time, since the handlers work on a
// single current record. The model is a child of the grid and the grid a child of owner, so Qt
// frees both with the dialog.
QTableView *selectionGrid(QWidget *owner, const char *name, db::DataSet *rows, const QList<ui::DataSetModel::Column> &columns) {
    auto *g = new QTableView(owner);
    g->setObjectName(QLatin1String(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    auto *model = new ui::DataSetModel(rows, g);
    model->setColumns(columns);
    ui::linkView(g, model);
    return g;
}

// Reports a handler's failure, for example "<error> / procedure:
// TfrmAssesSelection.actViewAssesExecute". The cursor is reset first because viewAsses may have
// failed while the wait cursor was on.
void warn(const std::exception &e, const char *handler) {
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: TfrmAssesSelection.") +
                            QLatin1String(handler));
}

} // namespace

// Builds both grids and both sets of actions but shows only those of the current mode. The buttons
// are wired here to one set for good, while UpdateActions asks custodyMode again on each call, so
// the mode flag must not change while the dialog is open.
TfrmAssesSelection::TfrmAssesSelection(QWidget *owner, bool UseDefForm, bool DefaultFormPREA)
    : TVtxThemeForm(owner), FUseDefForm(UseDefForm), FDefaultFormPREA(DefaultFormPREA) {
    setObjectName(QStringLiteral("frmAssesSelection"));
    const bool custody = custodyMode();
    setWindowTitle(custody ? QStringLiteral("Custody Assessment Records Selection") : QStringLiteral("Records Selection"));
    dtmTarvex->xbNewAssessment = false;
    auto *layout = new QVBoxLayout(this);
    grdCustody = selectionGrid(this, "grdCustody", list(),
                      {{QStringLiteral("reassessmentdesc"), QStringLiteral("Type"), 120},
                       {QStringLiteral("BOOKNO"), QStringLiteral("Book No."), 140},
                       {QStringLiteral("Status"), QStringLiteral("Status"), 90},
                       {QStringLiteral("CUSTASSESSDATETIME"), QStringLiteral("Date / Time"), 150}});
    grdAsses = selectionGrid(this, "grdAsses", interviews(),
                    {{QStringLiteral("ASSESSDATE"), QStringLiteral("Assessment Date"), 150},
                     {QStringLiteral("ASSESSTIME"), QStringLiteral("Assessment Time"), 150}});
    grdCustody->setVisible(custody);
    grdAsses->setVisible(!custody);
    layout->addWidget(grdCustody, 1);
    layout->addWidget(grdAsses, 1);
    // Adding the action to the dialog is what makes its shortcut work, because the actions sit in
    // no menu. An empty key sequence leaves the action without a shortcut.
    auto action = [this](const char *name, const char *caption, const QKeySequence &key) {
        auto *a = new QAction(QLatin1String(caption), this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        addAction(a);
        return a;
    };
    actAddCustody = action("actAddCustody", "&Add Record", QKeySequence(QStringLiteral("Alt+A")));
    actViewCustody = action("actViewCustody", "&View Record", QKeySequence(QStringLiteral("Alt+V")));
    actDeleteCustody = action("actDeleteCustody", "&Delete Record", QKeySequence(QStringLiteral("Alt+D")));
    actAddAsses = action("actAddAsses", "&Add New Record", {});
    actViewAsses = action("actViewAsses", "&View Record", {});
    actDeleteAsses = action("actDeleteAsses", "&Delete Record", {});
    actCopyAsses = action("actCopyAsses", "&Copy Record", {});
    actDesignForm = action("actDesignForm", "Design &Form...", {});
    // UpdateActions only touches the set of the current mode, so the other set has to be switched
    // off here and stays off. Otherwise Alt+D could still start a custody delete while the
    // interviews are listed.
    for (QAction *a : {actAddCustody, actViewCustody, actDeleteCustody})
        a->setEnabled(custody);
    for (QAction *a : {actAddAsses, actViewAsses, actDeleteAsses, actCopyAsses})
        a->setEnabled(!custody);
    auto *buttons = new QHBoxLayout;
    // Buttons line up in the order of the calls. The stretch added after Close keeps it at the
    // left edge and pushes the rest to the right.
    auto button = [this, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    btnClose = button("btnClose", QStringLiteral("&Close"));
    buttons->addStretch();
    // View, Add and Delete are one button each for both modes; the chosen action supplies the
    // caption and the click target.
    QAction *view = custody ? actViewCustody : actViewAsses;
    QAction *add = custody ? actAddCustody : actAddAsses;
    QAction *del = custody ? actDeleteCustody : actDeleteAsses;
    btnView = button("btnView", view->text());
    btnAdd = button("btnAdd", add->text());
    btnDelete = button("btnDelete", del->text());
    btnCopy = button("btnCopy", actCopyAsses->text());
    btnCopy->setVisible(!custody);
    btnDesignForm = button("btnDesignForm", actDesignForm->text());
    // Designing applies only to the site-defined interview, so the button is hidden for custody
    // records and for the built-in questionnaires. Without the design right it stays visible but
    // disabled.
    btnDesignForm->setVisible(!custody && !FUseDefForm);
    // Read once: the right does not change while the list is open.
    FMayDesign = !custody && !FUseDefForm && MayDesignSiteDefinedForms();
    layout->addLayout(buttons);
    resize(560, 380);
    // Close rejects the dialog, so exec returns QDialog::Rejected, which is 0.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnView, &QPushButton::clicked, view, &QAction::trigger);
    connect(btnAdd, &QPushButton::clicked, add, &QAction::trigger);
    connect(btnDelete, &QPushButton::clicked, del, &QAction::trigger);
    connect(btnCopy, &QPushButton::clicked, actCopyAsses, &QAction::trigger);
    connect(actAddCustody, &QAction::triggered, this, &TfrmAssesSelection::addCustody);
    connect(actViewCustody, &QAction::triggered, this, &TfrmAssesSelection::viewCustody);
    connect(actDeleteCustody, &QAction::triggered, this, &TfrmAssesSelection::deleteCustody);
    connect(actAddAsses, &QAction::triggered, this, &TfrmAssesSelection::addAsses);
    connect(actViewAsses, &QAction::triggered, this, &TfrmAssesSelection::viewAsses);
    connect(actDeleteAsses, &QAction::triggered, this, &TfrmAssesSelection::deleteAsses);
    connect(actCopyAsses, &QAction::triggered, this, &TfrmAssesSelection::copyAsses);
    connect(btnDesignForm, &QPushButton::clicked, actDesignForm, &QAction::trigger);
    connect(actDesignForm, &QAction::triggered, this, &TfrmAssesSelection::designForm);
    // A double click calls the handler directly and not through the action, so the enabled state,
    // which holds the view right, has to be asked here.
    connect(grdCustody, &QTableView::doubleClicked, this, [this] {
        if (actViewCustody->isEnabled()) viewCustody();
    });
    connect(grdAsses, &QTableView::doubleClicked, this, [this] {
        if (actViewAsses->isEnabled()) viewAsses();
    });
    UpdateActions();
}

bool TfrmAssesSelection::custodyMode() const {
    return dtmTarvex->xbCustodyAssessment;
}

// Recomputes the enabled state from the access levels, the view and release flags and whether the
// list has rows, then copies it to the buttons. Call it after anything that adds or removes a row.
void TfrmAssesSelection::UpdateActions() {
    TdtmTarvex *t = dtmTarvex;
    if (!custodyMode()) {
        // The open state is tested first, so a closed dataset counts as having no rows and is not
        // asked whether it is empty.
        const bool rows = interviews()->isActive() && !interviews()->isEmpty();
        // Changing interviews needs both rights at "FA" and is refused for a released booking or
        // in view mode. Add and Delete do not look at the row count; deleteAsses answers an empty
        // list with a message.
        const bool change = !t->xbViewMode && !t->xbIsRelease && fa(t->xsAddEditAssessmentAccess) &&
                            fa(t->xsTvxAccessLevel);
        actAddAsses->setEnabled(change);
        // A copy needs a row to copy.
        actCopyAsses->setEnabled(change && rows);
        actViewAsses->setEnabled(fa(t->xsViewAssessmentAccess));
        actDeleteAsses->setEnabled(change);
        btnAdd->setEnabled(actAddAsses->isEnabled());
        btnCopy->setEnabled(actCopyAsses->isEnabled());
        btnView->setEnabled(actViewAsses->isEnabled());
        btnDelete->setEnabled(actDeleteAsses->isEnabled());
        actDesignForm->setEnabled(FMayDesign);
        btnDesignForm->setEnabled(FMayDesign);
        return;
    }
    const bool rows = list()->isActive() && !list()->isEmpty();
    // For a released booking the right to edit released inmates takes the place of the general
    // access level. With the add right and the released right at "FA" but the general level at
    // something else, Add is enabled for a release.
    const bool add = !t->xbViewMode && (t->xbIsRelease ? fa(t->xsAddEditCustodyAssess) && fa(t->xsEditReleasedInmate)
                                                       : fa(t->xsAddEditCustodyAssess) && fa(t->xsTvxAccessLevel));
    // Deleting is stricter than adding for a released booking: the delete right, the released
    // right and the general level must all be "FA". In the example above Delete therefore stays
    // disabled.
    const bool del = rows && !t->xbViewMode &&
                     (t->xbIsRelease ? fa(t->xsDeleteCustodyAssess) && fa(t->xsEditReleasedInmate) && fa(t->xsTvxAccessLevel)
                                     : fa(t->xsDeleteCustodyAssess) && fa(t->xsTvxAccessLevel));
    actAddCustody->setEnabled(add);
    actViewCustody->setEnabled(fa(t->xsViewCustodyAssess) && rows);
    actDeleteCustody->setEnabled(del);
    btnAdd->setEnabled(add);
    btnView->setEnabled(actViewCustody->isEnabled());
    btnDelete->setEnabled(del);
}

// Asks for the kind of assessment, appends a row filled from the booking and hands it to
// ViewNewCustody. The kind travels twice, as one of three flags on dtmTarvex and as the row's
// CLASSIFICATIONTYPE.
void TfrmAssesSelection::addCustody() {
    TdtmTarvex *t = dtmTarvex;
    t->xbNewAssessment = t->xbNewAssessmentModify = t->xbCustodyReClass = false;
    try {
        // The dialog lays its first caption rightmost: read left to right Initial, Modified
        // Initial, Reclass, Cancel (answers 4, 3, 2, 1).
        const int choice =
            ButtonDialog(QStringLiteral("Assessment Options"),
                         QStringLiteral("Select the type of Assessment you want to create."),
                         {QStringLiteral(" &Cancel "), QStringLiteral(" &Reclass "),
                          QStringLiteral(" &Modified Initial "), QStringLiteral(" &Initial ")});
        // Answer 1 is Cancel, and a value outside 2 to 4 is treated the same way. Leaving here is
        // harmless because the three flags were cleared above and no row has been appended yet.
        if (choice < 2 || choice > 4) return;
        QString kind;
        // The comma keeps both assignments under the one if, so flag and code are set together.
        // Answer 3, for example, gives xbNewAssessmentModify and "IM".
        if (choice == 4) t->xbNewAssessment = true, kind = QStringLiteral("I");
        if (choice == 3) t->xbNewAssessmentModify = true, kind = QStringLiteral("IM");
        if (choice == 2) t->xbCustodyReClass = true, kind = QStringLiteral("R");
        db::DataSet *b = t->xsJailTableInUse;
        db::DataSet *r = list();
        const QString bookNo = b->fieldByName(QStringLiteral("BOOKNO"))->asString();
        // The date of the booking's latest saved classification, when there is one.
        const QVariant last = t->dbJAIL->scalar(
            QStringLiteral("SELECT MAX(CUSTASSESSDATETIME) AS LATESTCLASSDATETIME FROM TVXCUSTODYASSESS "
                           "(READUNCOMMITTED) WHERE BOOKNO = :BOOKNO"),
            {{QStringLiteral("BOOKNO"), bookNo}});
        r->append();
        // Defaults go in before the values below, so that the booking's own data overrides them
        // and not the other way round.
        r->setDeclaredDefaults();
        auto set = [r](const char *f, const QVariant &v) { r->fieldByName(QLatin1String(f))->setValue(v); };
        set("CUSTASSESSDATETIME", TdtmTarvex::Now());
        set("BOOKNO", bookNo);
        set("MNINO", b->fieldByName(QStringLiteral("KORVID"))->asString());
        set("KORVID", b->fieldByName(QStringLiteral("KORVID"))->asString());
        set("CLASSIFICATIONTYPE", kind);
        set("FEDERAL", b->fieldByName(QStringLiteral("FEDERAL"))->asBoolean());
        set("DOC", b->fieldByName(QStringLiteral("DOC"))->asBoolean());
        // A later flag overwrites an earlier one.
        QString current;
        // With both HIGHOBSERVATION and LOWOBSERVATION set the result is "Minimum", because the
        // low flag is tested last. Changing the order of these tests changes the classification
        // stored.
        if (b->fieldByName(QStringLiteral("HIGHOBSERVATION"))->asBoolean()) current = QStringLiteral("Maximum");
        if (b->fieldByName(QStringLiteral("CLOSEOBSERVATION"))->asBoolean()) current = QStringLiteral("Medium");
        if (b->fieldByName(QStringLiteral("LOWOBSERVATION"))->asBoolean()) current = QStringLiteral("Minimum");
        // With none of the three flags set the column keeps what the defaults gave it.
        if (!current.isEmpty()) set("CURRENTCLASSIFICATION", current);
        if (!last.isNull() && last.isValid()) set("LASTCLASSIFICATIONDATETIME", last);
        // The row is not posted in this handler; it is still pending when the form receives it.
        ViewNewCustody();
    } catch (const std::exception &e) {
        warn(e, "actAddCustodyExecute");
    }
    // The flags describe only the form just shown. They are cleared after a failure as well, since
    // the exception ends in the catch above.
    t->xbNewAssessment = t->xbNewAssessmentModify = t->xbCustodyReClass = false;
    UpdateActions();
}

// Logs the view, then opens the selected record with the flag that matches its type. The audit
// entry comes first, so when it cannot be written the record is not shown.
void TfrmAssesSelection::viewCustody() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *r = list();
    if (!r->isActive() || r->isEmpty()) {
        ui::MessageBox::information(QStringLiteral("No records to view"));
        return;
    }
    try {
        t->WriteTarvexTransLog(r->fieldByName(QStringLiteral("BOOKNO"))->asString(),
                               r->fieldByName(QStringLiteral("MNINO"))->asString(), QString(),
                               QStringLiteral("View Initial Custody Assessment Record"),
                               QStringLiteral("TVXCUSTODYASSESS"), etView);
        // These are the codes addCustody stores. The comparison is exact, and another value leaves
        // all three flags false.
        const QString type = r->fieldByName(QStringLiteral("CLASSIFICATIONTYPE"))->asString();
        t->xbNewAssessment = type == QLatin1String("I");
        t->xbCustodyReClass = type == QLatin1String("R");
        t->xbNewAssessmentModify = type == QLatin1String("IM");
        ViewInitialCustody();
    } catch (const std::exception &e) {
        warn(e, "actViewCustodyExecute");
    }
    t->xbNewAssessment = t->xbNewAssessmentModify = t->xbCustodyReClass = false;
    UpdateActions();
}

// Deletes the selected record after a confirmation and logs the deletion in the same transaction.
void TfrmAssesSelection::deleteCustody() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *r = list();
    if (!r->isActive() || r->isEmpty()) {
        ui::MessageBox::warning(QStringLiteral("There are no records available to delete."));
        return;
    }
    if (!ui::MessageBox::confirm(QStringLiteral("Are you sure you want to delete the selected record?"))) return;
    try {
        // Both values are read before the removal, because afterwards the dataset no longer stands
        // on the deleted row and the audit entry would describe a different one.
        const QString bookNo = r->fieldByName(QStringLiteral("BOOKNO"))->asString();
        const QString person = r->fieldByName(QStringLiteral("MNINO"))->asString();
        // The row and its audit row go together.
        db::inTransaction(*t->dbJAIL, [&] {
            r->remove();
            t->WriteTarvexTransLog(bookNo, person, QString(), QStringLiteral("Delete Custody Assessment Record"),
                                   QStringLiteral("TVXCUSTODYASSESS"), etDelete);
        });
    } catch (const std::exception &e) {
        warn(e, "actDeleteCustodyExecute");
        // After a failed delete the list may no longer match the database, so it is loaded again.
        // A second failure is swallowed because the user has already been told about the first.
        try {
            r->refresh();
        } catch (...) {
        }
    }
    UpdateActions();
}

// Opens the interview on the current row of qryAsses. FUseDefForm set means the built-in
// questionnaires, and only then does FDefaultFormPREA choose between the two; otherwise the
// site-defined form opens, with false where designForm passes true.
void TfrmAssesSelection::openInterview() {
    if (!FUseDefForm) {
        OpenSiteDefinedInterview(false);
        return;
    }
    if (FDefaultFormPREA) fmTvxInmateAssessment_PREA::ViewInmateAssessment();
    else fmTvxInmateAssessment::ViewInmateAssessment();
}

// Creates an interview row from the booking, saves it with its audit entry and then opens it for
// answering. The row is already posted when the interview opens, so an error in the interview is
// reported but does not take the row back.
void TfrmAssesSelection::addAsses() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *r = interviews();
    try {
        // This is a different access level from the ones UpdateActions tests, so an enabled Add
        // button can still end here.
        if (t->xsTvxCLASSIAccessLevel.trimmed() != QLatin1String("FA")) {
            ui::MessageBox::information(QStringLiteral("No Rights"));
            return;
        }
        const QDateTime now = TdtmTarvex::Now();
        // Date and time are stored in separate columns. An interview added at 14:35 gets
        // ASSESSDATE with that day at 00:00 and ASSESSTIME with 14:35 on 1899-12-30.
        const QDateTime today(now.date(), QTime(0, 0));
        // The person's SPN, when the name index keeps one.
        QString spn;
        // Without the name index module, or without a matching identifier, spn stays empty and the
        // SPN column is set to NULL instead of an empty text.
        if (dtmJailMNI) {
            const QVariant id = dtmJailMNI->qryGeneric->connection()->scalar(
                QStringLiteral("SELECT ID FROM MNI_ID WHERE MNINO = :MNINO AND TYPEFKEY = :TYPEFKEY"),
                {{QStringLiteral("MNINO"), t->xsTvxMNINO}, {QStringLiteral("TYPEFKEY"), QString::fromLatin1(kSpnIdType)}});
            spn = id.toString().trimmed();
        }
        // The primary agency's name.
        QString agency = QStringLiteral("PRIMARY AGENCY NOT AVAILABLE");
        // The first agency marked primary wins. Without the configuration module or a marked row,
        // the fallback text above is what goes into AGENCY.
        if (dtmMastCfg) {
            db::DataSet *agencies = dtmMastCfg->tblCFGAGNCY;
            if (!agencies->isActive()) agencies->open();
            for (int i = 0; i < agencies->recordCount(); ++i)
                if (agencies->valueAt(i, agencies->fieldByName(QStringLiteral("IS_PRIMARY"))->index()).toBool()) {
                    agency = agencies->valueAt(i, agencies->fieldByName(QStringLiteral("ORG"))->index()).toString().trimmed();
                    break;
                }
        }
        db::DataSet *b = t->xsJailTableInUse;
        r->append();
        // This inner block only undoes the pending row and throws on; the outer catch shows the
        // message.
        try {
            // A booking's text longer than the interview keeps (religion) is cut to its width.
            auto copy = [&](const char *from, const char *to) {
                // A column the booking table lacks is skipped, so the interview field keeps its
                // value from the append. The target column is looked up with fieldByName and is
                // expected to exist.
                const db::Field *f = b->findField(QLatin1String(from));
                if (!f) return;
                QVariant v = f->value();
                const TAssessmentColumn *c = FindAssessmentColumn(QLatin1String(to));
                // Only text going into a known text column is cut: for a column of size 20, a 27
                // character value keeps its first 20. Numbers, dates and columns without a
                // description are copied as they are.
                if (c && c->kind == TAssessmentColumn::Kind::Text && v.typeId() == QMetaType::QString)
                    v = v.toString().left(c->size);
                r->fieldByName(QLatin1String(to))->setValue(v);
            };
            for (const char *c : {"LNAME", "FNAME", "MNAME", "BOOKNO", "DOB", "SEX", "RACE", "HEIGHT", "WEIGHT", "EYES",
                                  "HAIR", "PLACEOFBIRTH", "AGE", "SID"})
                copy(c, c);
            // From here the source and target names differ. RELEGION is the column's actual
            // spelling and must stay as it is.
            copy("RELIGION", "RELEGION");
            copy("PHYSICALADDRESS", "INMATE_ADDRESS");
            copy("PHONENO", "INMATE_PHONENO");
            // These assignments run after the copies on purpose: BOOKNO was copied from the
            // booking table, and the number held by dtmTarvex has the last word.
            auto set = [r](const char *f, const QVariant &v) { r->fieldByName(QLatin1String(f))->setValue(v); };
            set("SPN", spn.isEmpty() ? QVariant() : QVariant(spn));
            set("BOOKNO", t->xsTvxNO);
            set("KORVID", t->xsTvxMNINO);
            set("ASSESSDATE", today);
            set("ASSESSTIME", QDateTime(QDate(1899, 12, 30), now.time()));
            set("DATE_INMATESIGN", today);
            set("DATE_OFFICERINTERVIEW", today);
            set("AGENCY", agency);
            // The row and its audit row go together.
            db::inTransaction(*t->dbJAIL, [&] {
                r->post();
                t->WriteTarvexTransLog(t->xsTvxNO, t->xsTvxMNINO, QString(), QStringLiteral("Add Assessment Record"),
                                       QStringLiteral("TARVEX"), etAdd);
            });
        } catch (...) {
            // Nothing half-added stays pending in the list.
            if (r->isEditing()) r->cancel();
            throw;
        }
        // The list has gained a row, so Copy can become available before the interview opens; the
        // call at the end covers what changed during it.
        UpdateActions();
        openInterview();
    } catch (const std::exception &e) {
        warn(e, "actAddAssesExecute");
    }
    UpdateActions();
}

// Logs the view and opens the selected interview. As with custody records, a failed audit entry
// keeps the record from opening.
void TfrmAssesSelection::viewAsses() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *r = interviews();
    if (!r->isActive() || r->isEmpty()) {
        ui::MessageBox::information(QStringLiteral("No records to view"));
        return;
    }
    try {
        ui::setScreenCursor(Qt::WaitCursor);
        t->WriteTarvexTransLog(r->fieldByName(QStringLiteral("BOOKNO"))->asString(),
                               r->fieldByName(QStringLiteral("KORVID"))->asString(), QString(),
                               QStringLiteral("View Assessment Record"), QStringLiteral("TARVEX"), etView);
        openInterview();
    } catch (const std::exception &e) {
        warn(e, "actViewAssesExecute");
    }
    // Reached on success and after a caught failure alike, so the wait cursor does not outlive the
    // handler.
    ui::setScreenCursor(Qt::ArrowCursor);
    UpdateActions();
}

// Duplicates the selected interview as a new row and posts it without opening it. Dates, times and
// answers are carried over unchanged, so the copy shows the same assessment date as its source.
void TfrmAssesSelection::copyAsses() {
    db::DataSet *r = interviews();
    try {
        if (!r->isActive() || r->isEmpty()) return;
        // The values are collected before the insert, because after it the fields belong to the
        // new row and the source can no longer be read through them.
        QList<std::pair<QString, QVariant>> values;
        for (int i = 0; i < r->fieldCount(); ++i) {
            const db::Field *f = r->field(i);
            // Calculated fields hold no stored data to copy, and UNIQUEKEY identifies the source
            // row, so the copy must not repeat it. The name is matched without regard to case.
            if (f->isCalculated() || f->name().compare(QLatin1String("UNIQUEKEY"), Qt::CaseInsensitive) == 0) continue;
            values.append({f->name(), f->value()});
        }
        r->insert();
        try {
            for (const auto &[name, value] : values)
                r->fieldByName(name)->setValue(value);
            r->post();
        } catch (...) {
            // A value or post that fails would otherwise leave the half-filled copy pending in the
            // list.
            if (r->isEditing()) r->cancel();
            throw;
        }
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: TfrmAssesSelection.") +
                                QStringLiteral("actCopyAssesExecute"));
    }
    UpdateActions();
}

// Works like deleteCustody on the interview list, except that the person's number for the audit
// entry comes from KORVID.
void TfrmAssesSelection::deleteAsses() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *r = interviews();
    if (!r->isActive() || r->isEmpty()) {
        ui::MessageBox::warning(QStringLiteral("There are no records available to delete."));
        return;
    }
    if (!ui::MessageBox::confirm(QStringLiteral("Are you sure you want to delete the selected record?"))) return;
    try {
        // Read before the removal, while the dataset still stands on the row being deleted.
        const QString bookNo = r->fieldByName(QStringLiteral("BOOKNO"))->asString();
        const QString person = r->fieldByName(QStringLiteral("KORVID"))->asString();
        db::inTransaction(*t->dbJAIL, [&] {
            r->remove();
            t->WriteTarvexTransLog(bookNo, person, QString(), QStringLiteral("Delete Assessment Record"),
                                   QStringLiteral("TARVEX"), etDelete);
        });
    } catch (const std::exception &e) {
        warn(e, "actDeleteAssesExecute");
        try {
            r->refresh();
        } catch (...) {
        }
    }
    UpdateActions();
}

// Runs the list modally and returns its dialog result. The caller sets the mode flag on dtmTarvex
// beforehand, since the constructor reads it.
int ViewAssesSelection(bool UseDefForm, bool DefaultFormPREA) {
    TfrmAssesSelection dlg(nullptr, UseDefForm, DefaultFormPREA);
    return dlg.exec();
}

void TfrmAssesSelection::designForm() {
    // UpdateActions does not touch this action in custody mode, where it stays enabled, so the
    // right is checked again here.
    if (!FMayDesign) return;
    try {
        OpenSiteDefinedInterview(true);
    } catch (const std::exception &e) {
        warn(e, "actDesignFormExecute");
    }
    UpdateActions();
}

// The site-defined interview counts as available once its data module has been created; nothing
// else is tested.
bool SiteDefinedInterviewAvailable() {
    return dtmUserDefForms != nullptr;
}

// Logs a print of the interview that is current in qryAsses, so call it while the cursor still
// stands on the printed row. Nothing is caught here; a failed audit entry reaches the caller.
void LogInterviewPrint() {
    db::DataSet *r = interviews();
    dtmTarvex->WriteTarvexTransLog(r->fieldByName(QStringLiteral("BOOKNO"))->asString(),
                                   r->fieldByName(QStringLiteral("KORVID"))->asString(), QString(),
                                   QStringLiteral("Print Inmate Assessment Report"), QStringLiteral("TVXASSES"), etPrint);
}
