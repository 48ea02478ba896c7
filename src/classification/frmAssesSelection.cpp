#include "frmAssesSelection.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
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

db::DataSet *list() {
    return dtmTarvex->qryTvxCUSTODYASSESS;
}

bool fa(const QString &level) {
    return level.trimmed() == QLatin1String("FA");
}

void warn(const std::exception &e, const char *handler) {
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: TfrmAssesSelection.") +
                            QLatin1String(handler));
}

} // namespace

TfrmAssesSelection::TfrmAssesSelection(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmAssesSelection"));
    setWindowTitle(QStringLiteral("Custody Assessment Records Selection"));
    dtmTarvex->xbNewAssessment = false;
    auto *layout = new QVBoxLayout(this);
    grdCustody = new QTableView(this);
    grdCustody->setObjectName(QStringLiteral("grdCustody"));
    grdCustody->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCustody->setSelectionMode(QAbstractItemView::SingleSelection);
    grdCustody->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCustody->verticalHeader()->hide();
    auto *model = new ui::DataSetModel(list(), grdCustody);
    model->setColumns({{QStringLiteral("reassessmentdesc"), QStringLiteral("Type"), 130},
                       {QStringLiteral("BOOKNO"), QStringLiteral("Book No."), 110},
                       {QStringLiteral("Status"), QStringLiteral("Status"), 100},
                       {QStringLiteral("CUSTASSESSDATETIME"), QStringLiteral("Date / Time"), 150}});
    ui::linkView(grdCustody, model);
    layout->addWidget(grdCustody, 1);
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
    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    btnClose = button("btnClose", QStringLiteral("&Close"));
    buttons->addStretch();
    btnView = button("btnView", actViewCustody->text());
    btnAdd = button("btnAdd", actAddCustody->text());
    btnDelete = button("btnDelete", actDeleteCustody->text());
    layout->addLayout(buttons);
    resize(560, 380);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnView, &QPushButton::clicked, actViewCustody, &QAction::trigger);
    connect(btnAdd, &QPushButton::clicked, actAddCustody, &QAction::trigger);
    connect(btnDelete, &QPushButton::clicked, actDeleteCustody, &QAction::trigger);
    connect(actAddCustody, &QAction::triggered, this, &TfrmAssesSelection::addCustody);
    connect(actViewCustody, &QAction::triggered, this, &TfrmAssesSelection::viewCustody);
    connect(actDeleteCustody, &QAction::triggered, this, &TfrmAssesSelection::deleteCustody);
    connect(grdCustody, &QTableView::doubleClicked, this, [this] {
        if (actViewCustody->isEnabled()) viewCustody();
    });
    UpdateActions();
}

void TfrmAssesSelection::UpdateActions() {
    TdtmTarvex *t = dtmTarvex;
    const bool rows = list()->isActive() && !list()->isEmpty();
    const bool add = !t->xbViewMode && (t->xbIsRelease ? fa(t->xsAddEditCustodyAssess) && fa(t->xsEditReleasedInmate)
                                                       : fa(t->xsAddEditCustodyAssess) && fa(t->xsTvxAccessLevel));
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

void TfrmAssesSelection::addCustody() {
    TdtmTarvex *t = dtmTarvex;
    t->xbNewAssessment = t->xbNewAssessmentModify = t->xbCustodyReClass = false;
    try {
        const int choice = ButtonDialog(QStringLiteral("Assessment Options"),
                                        QStringLiteral("Select the type of Assessment you want to create."),
                                        {QStringLiteral(" &Initial "), QStringLiteral(" &Modified Initial "),
                                         QStringLiteral(" &Reclass "), QStringLiteral(" &Cancel ")});
        if (choice < 1 || choice > 3) return;
        QString kind;
        if (choice == 1) t->xbNewAssessment = true, kind = QStringLiteral("I");
        if (choice == 2) t->xbNewAssessmentModify = true, kind = QStringLiteral("IM");
        if (choice == 3) t->xbCustodyReClass = true, kind = QStringLiteral("R");
        db::DataSet *b = t->xsJailTableInUse;
        db::DataSet *r = list();
        const QString bookNo = b->fieldByName(QStringLiteral("BOOKNO"))->asString();
        // The date of the booking's latest saved classification, when there is one.
        const QVariant last = t->dbJAIL->scalar(
            QStringLiteral("SELECT MAX(CUSTASSESSDATETIME) AS LATESTCLASSDATETIME FROM TVXCUSTODYASSESS "
                           "(READUNCOMMITTED) WHERE BOOKNO = :BOOKNO"),
            {{QStringLiteral("BOOKNO"), bookNo}});
        r->append();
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
        if (b->fieldByName(QStringLiteral("HIGHOBSERVATION"))->asBoolean()) current = QStringLiteral("Maximum");
        if (b->fieldByName(QStringLiteral("CLOSEOBSERVATION"))->asBoolean()) current = QStringLiteral("Medium");
        if (b->fieldByName(QStringLiteral("LOWOBSERVATION"))->asBoolean()) current = QStringLiteral("Minimum");
        if (!current.isEmpty()) set("CURRENTCLASSIFICATION", current);
        if (!last.isNull() && last.isValid()) set("LASTCLASSIFICATIONDATETIME", last);
        ViewNewCustody();
    } catch (const std::exception &e) {
        warn(e, "actAddCustodyExecute");
    }
    t->xbNewAssessment = t->xbNewAssessmentModify = t->xbCustodyReClass = false;
    UpdateActions();
}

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

void TfrmAssesSelection::deleteCustody() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *r = list();
    if (!r->isActive() || r->isEmpty()) {
        ui::MessageBox::warning(QStringLiteral("There are no records available to delete."));
        return;
    }
    if (!ui::MessageBox::confirm(QStringLiteral("Are you sure you want to delete the selected record?"))) return;
    try {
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
        try {
            r->refresh();
        } catch (...) {
        }
    }
    UpdateActions();
}

int ViewAssesSelection(bool, bool) {
    TfrmAssesSelection dlg;
    return dlg.exec();
}
