/*
 * Lets the record view issue configured property items to a booking, edit or delete an issued row,
 * and flip its returned state. The issue dialog collects ticked items and hands them to dtmTarvex
 * in one call, while the edit dialog changes the current row of the shared qryTvxIssuedProp
 * directly and leaves post or cancel to the action that opened it. The actions log to the
 * transaction log, run the dialog or change, reopen the list and then refresh what is enabled.
 * Exceptions that reach an action are logged there and not passed on.
 */
#include "IssuedProperty.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/signin/dtmAccess.h"
#include "fraTvxGenericGrid.h"
#include "fraTvxInmRecView.h"
#include "frmTvxInmRecView.h"
#include "platform/db/Formats.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WholeNumberSpinBox.h"
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const char *const kIssuedTable = "TVXISSUEDPROP";
const char *const kSizesSql =
    "SELECT UniqueKey, CfgIssuePropFKey, Description FROM CfgIssuePropSize "
    "(READUNCOMMITTED) WHERE CfgIssuePropFKey = :CfgIssuePropFKey ORDER BY Description";

// The active test comes first, so isEmpty is asked only of an open dataset.
bool hasIssuedRows(db::DataSet *d) {
    return d->isActive() && !d->isEmpty();
}

// The officer number of the signed-in login.
QString loginPerNo() {
    // Without the access module the number is an empty string, so callers get a value in either
    // case.
    return dtmAccess ? dtmAccess->GetLoginPERNO(dtmTarvex->xsTvxUserName) : QString();
}

// Qt reads a single "&" in a check box caption as a shortcut marker, so "Belt & Buckle" must
// become "Belt && Buckle" to show its ampersand.
QString doubledAmpersands(const QString &s) {
    QString out = s;
    return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Opens a read-only size list for one item, created with the given owner. An invalid key is bound
// as an empty string and the query still opens, so a combo has a list source even when there is no
// item yet.
TKvxMSQuery *sizesOf(QObject *owner, const char *name, const QVariant &itemKey) {
    TKvxMSQuery *q = NewModuleQuery(owner, name, dtmTarvex->dbJAIL, QLatin1String(kSizesSql));
    q->readOnly = true;
    q->setParam(QStringLiteral("CfgIssuePropFKey"), itemKey.isValid() ? itemKey.toString() : QString());
    q->open();
    return q;
}

} // namespace

void PrepareIssuedPropertyDataSet(TdtmTarvex &t) {
    db::DataSet *q = t.qryTvxIssuedProp;
    // The marker on the dataset makes a second call do nothing; without it each call would chain
    // another afterOpen handler.
    if (q->property("issuedTexts").toBool()) return;
    q->setProperty("issuedTexts", true);
    // The handlers are attached after each open, when the fields can be looked up by name. A
    // column that the query does not return is skipped rather than treated as an error.
    db::chainEvent(q->afterOpen, [](db::DataSet &d) {
        auto onText = [&d](const char *name, std::function<QString(const db::Field &)> handler) {
            if (db::Field *f = d.findField(QLatin1String(name))) f->onGetText = std::move(handler);
        };
        // An issued row has an issue date by nature, so a null here means that the date is not
        // known, not that nothing happened.
        onText("IssuedOnDisp", [](const db::Field &f) {
            return f.isNull() ? QStringLiteral("Unknown")
                              : f.asDateTime().toString(QStringLiteral("MM/dd/yyyy"));
        });
        // The time is shown to the millisecond on a 24-hour clock: 2:05:09.037 in the afternoon
        // reads "14:05:09:037". A null stays blank, since the date column already says "Unknown".
        onText("IssuedOnTimeDisp", [](const db::Field &f) {
            return f.isNull() ? QString() : f.asDateTime().toString(QStringLiteral("hh:mm:ss:zzz"));
        });
        // A missing return date has two meanings, told apart by Returned: a returned item without
        // a date shows "Unknown", an item still out shows nothing.
        onText("ReceivedOnDisp", [](const db::Field &f) {
            if (!f.isNull()) return f.asDateTime().toString(QStringLiteral("MM/dd/yyyy"));
            const db::Field *returned = f.dataSet()->findField(QStringLiteral("Returned"));
            return returned && returned->asBoolean() ? QStringLiteral("Unknown") : QString();
        });
        // The list shows the configured texts; the row keeps the texts it was issued with.
        for (const char *name : {"Item", "Size", "IssuedOnDisp", "IssuedOnTimeDisp", "ReceivedOnDisp",
                                 "IssuedByName", "ReceivedByName"})
            if (db::Field *f = d.findField(QLatin1String(name))) f->updatable = false;
    });
}

// --- issuing ----------------------------------------------------------------------------------

TfrmAddIssuedProperty::TfrmAddIssuedProperty(QWidget *owner) : TVtxThemeForm(owner) {
    // Builds one row of controls for each configured item. The index i ties everything together:
    // it is the position in xIssuePropertyItemRecs and in m_rows and the suffix of the object
    // names. Both lists must grow in step, because IssueProperty reads the key from one and the
    // user's input from the other.
    setObjectName(QStringLiteral("frmAddIssuedProperty"));
    setWindowTitle(QStringLiteral("Select Property to Issue"));
    auto *layout = new QVBoxLayout(this);
    sbxItems = new QScrollArea(this);
    sbxItems->setObjectName(QStringLiteral("sbxItems"));
    auto *items = new QWidget(sbxItems);
    layout->addWidget(sbxItems, 1);
    auto *buttons = new QHBoxLayout;
    // The member pointer is taken by reference, so the call both creates the button and fills the
    // dialog's field; the order of the calls is the order on screen.
    auto button = [this, buttons](QPushButton *&b, const char *name, const char *caption) {
        b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
    };
    button(btnSelectAll, "btnSelectAll", "&Select All");
    button(btnClearSelected, "btnClearSelected", "C&lear Selected");
    buttons->addStretch();
    button(btnIssueProperty, "btnIssueProperty", "&Issue Property");
    button(btnCancel, "btnCancel", "&Cancel");
    layout->addLayout(buttons);
    btnIssueProperty->setDefault(true);
    // Starts disabled because nothing may be ticked yet; the loop below enables it as soon as it
    // meets an item that is ticked by default.
    btnIssueProperty->setEnabled(false);

    TKvxMSQuery *issuable =
        NewModuleQuery(this, "tblCfgIssueProp", dtmTarvex->dbJAIL,
                       QStringLiteral("SELECT UniqueKey, Description, Defaulted FROM "
                                      "CfgIssueProp (READUNCOMMITTED) ORDER BY Description"));
    issuable->readOnly = true;
    issuable->open();
    QFont bold = font();
    bold.setBold(true);
    int i = 0;
    for (issuable->first(); !issuable->eof(); issuable->next(), ++i) {
        // Rows are 50 pixels apart. For i = 2 the check box sits at 100 and the quantity and size
        // controls at 121, which leaves them just below their caption.
        const int top = 50 * i;
        TIssuePropertyItem rec;
        rec.KeyValue = issuable->fieldByName(QStringLiteral("UniqueKey"))->asString();
        rec.ItemName = doubledAmpersands(issuable->fieldByName(QStringLiteral("Description"))->asString());
        rec.Used = issuable->fieldByName(QStringLiteral("Defaulted"))->asBoolean();
        xIssuePropertyItemRecs << rec;
        Row row;
        row.Box = new QCheckBox(rec.ItemName, items);
        row.Box->setObjectName(QStringLiteral("ckIssueProp%1").arg(i));
        row.Box->setFont(bold);
        row.Box->setGeometry(20, top, 380, 20);
        row.Box->setChecked(rec.Used);
        auto *qty = new QLabel(QStringLiteral("Quantity:"), items);
        qty->setObjectName(QStringLiteral("lblSpinEdit%1").arg(i));
        qty->setGeometry(40, top + 25, 80, 17);
        row.Quantity = new ui::WholeNumberSpinBox(QStringLiteral("quantity"), items);
        row.Quantity->setObjectName(QStringLiteral("seQuantity%1").arg(i));
        // The lower bound of 1 means that a ticked item is issued at least once; leaving an item
        // out is done by unticking it, not by a quantity of zero.
        row.Quantity->setRange(1, 10000);
        row.Quantity->setValue(1);
        row.Quantity->setGeometry(100, top + 21, 60, 22); // room for five digits beside the arrows
        auto *size = new QLabel(QStringLiteral("Select Size (If applicable):"), items);
        size->setObjectName(QStringLiteral("lblLookUpCombo%1").arg(i));
        size->setGeometry(175, top + 25, 165, 17); // the caption whole at the system font
        // Each row has its own query, as its combo lists only the sizes of its own item. Twenty
        // configured items therefore mean twenty size queries besides the item query when the
        // dialog is built.
        row.Sizes = sizesOf(this, "tblCfgIssuePropSize", QVariant(rec.KeyValue));
        row.Size = new ui::LookupCombo(items);
        row.Size->setObjectName(QStringLiteral("dcbSize%1").arg(i));
        row.Size->setGeometry(340, top + 21, 250, 22);
        row.Size->setListSource(row.Sizes, QStringLiteral("UniqueKey"), QStringLiteral("Description"));
        // No size is preselected, so an item for which the user picks none is issued without a
        // size key or name.
        row.Size->clearChoice();
        row.Size->setProperty("tag", i);
        if (rec.Used) btnIssueProperty->setEnabled(true);
        // The clicked signal comes from the user's clicks and not from setChecked, which is why
        // the default ticks above and the two bulk buttons below set the button's state
        // themselves.
        connect(row.Box, &QCheckBox::clicked, this, [this] { btnIssueProperty->setEnabled(true); });
        m_rows << row;
    }
    issuable->close();
    // The rows are placed by hand without a layout, so the scroll area could not learn the
    // content's size by itself. After the loop i is the number of items: 12 items give a height of
    // 610.
    items->setMinimumSize(600, 50 * i + 10);
    sbxItems->setWidget(items);
    resize(660, 480);

    connect(btnSelectAll, &QPushButton::clicked, this, [this] {
        for (const Row &r : m_rows)
            r.Box->setChecked(true);
        btnIssueProperty->setEnabled(true);
    });
    connect(btnClearSelected, &QPushButton::clicked, this, [this] {
        for (const Row &r : m_rows)
            r.Box->setChecked(false);
        btnIssueProperty->setEnabled(false);
    });
    connect(btnIssueProperty, &QPushButton::clicked, this, [this] {
        IssueProperty();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Gathers the ticked rows first and passes them on in a single call, so that they share one
// booking, one officer number and one transaction.
void TfrmAddIssuedProperty::IssueProperty() {
    QList<TdtmTarvex::TIssuedItem> issued;
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row &r = m_rows[i];
        if (!r.Box->isChecked()) continue;
        TdtmTarvex::TIssuedItem item;
        // The key comes from the parallel record list, as the row itself holds only controls;
        // reordering either list would issue the wrong item.
        item.ItemKey = xIssuePropertyItemRecs[i].KeyValue;
        item.ItemName = r.Box->text();
        item.Quantity = r.Quantity->value();
        // The size is optional: key and name are filled together or both left empty, so a name
        // never goes out without its key.
        if (r.Size->keyValue().isValid()) {
            item.SizeKey = r.Size->keyValue().toString();
            item.SizeName = r.Size->currentText();
        }
        issued << item;
    }
    // The button can be enabled with nothing ticked, since a click that unticks a box enables it
    // too. In that case the database is not called.
    if (issued.isEmpty()) return;
    try {
        dtmTarvex->IssueProperty(dtmTarvex->xsTvxNO, issued, loginPerNo());
    } catch (const std::exception &) {
        // Rolled back: either every ticked item is issued or none.
    }
}

// --- one issued row ---------------------------------------------------------------------------

TfrmIssuedProperty::TfrmIssuedProperty(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmIssuedProperty"));
    setWindowTitle(QStringLiteral("Issuable Property"));
    // The dialog works on the current row of the shared list, not on a copy. Whoever opens it must
    // post the row on acceptance and cancel a pending edit otherwise, as
    // actViewIssuedPropertyExecute does.
    db::DataSet *row = dtmTarvex->qryTvxIssuedProp;
    tblCfgIssueProp = NewModuleQuery(
        this, "tblCfgIssueProp", dtmTarvex->dbJAIL,
        QStringLiteral(
            "SELECT UniqueKey, Description FROM CfgIssueProp (READUNCOMMITTED) ORDER BY Description"));
    tblCfgIssueProp->readOnly = true;
    tblCfgIssueProp->open();
    // The sizes of the row's own item.
    tblCfgIssuePropSize = sizesOf(
        this, "tblCfgIssuePropSize",
        hasIssuedRows(row) ? row->fieldByName(QStringLiteral("CfgIssuePropFKey"))->value() : QVariant());

    auto *layout = new QVBoxLayout(this);
    auto label = [this, layout](const char *caption) {
        layout->addWidget(new QLabel(QLatin1String(caption), this));
    };
    label("Select Property Item");
    dcbItem = new ui::LookupCombo(this);
    dcbItem->setObjectName(QStringLiteral("dcbItem"));
    dcbItem->setListSource(tblCfgIssueProp, QStringLiteral("UniqueKey"), QStringLiteral("Description"));
    ui::bindLookupCombo(dcbItem, row, QStringLiteral("CfgIssuePropFKey"));
    layout->addWidget(dcbItem);
    label("Quantity");
    seQuantity = new ui::WholeNumberSpinBox(QStringLiteral("quantity"), this);
    seQuantity->setObjectName(QStringLiteral("seQuantity"));
    seQuantity->setRange(1, 10000);
    // Without a row the box stays at 1, the lower end of its range.
    if (hasIssuedRows(row))
        seQuantity->setValue(int(row->fieldByName(QStringLiteral("Quantity"))->asInteger()));
    layout->addWidget(seQuantity);
    label("Select Size (If applicable)");
    dcbSize = new ui::LookupCombo(this);
    dcbSize->setObjectName(QStringLiteral("dcbSize"));
    dcbSize->setListSource(tblCfgIssuePropSize, QStringLiteral("UniqueKey"), QStringLiteral("Description"));
    ui::bindLookupCombo(dcbSize, row, QStringLiteral("CfgIssuePropSizeFKey"));
    layout->addWidget(dcbSize);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = new QPushButton(QStringLiteral("&Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnSave->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(380, 220);

    // Connected after the row is shown, so that showing it is no change.
    connect(dcbItem, &ui::LookupCombo::choiceMade, this, &TfrmIssuedProperty::itemChosen);
    // The first change puts the row into edit state and further ones find it there already.
    // Nothing is written to the database here; the value waits in the row for the caller's post.
    connect(seQuantity, &QSpinBox::valueChanged, this, [row](int value) {
        if (!row->isEditing()) row->edit();
        row->fieldByName(QStringLiteral("Quantity"))->setValue(value);
    });
    connect(btnSave, &QPushButton::clicked, this, [this] {
        // Returning without accept keeps the dialog open, so the user can still choose an item or
        // cancel.
        if (!dcbItem->keyValue().isValid()) {
            ui::MessageBox::information(
                QStringLiteral("A property item must be selected to save the record."));
            return;
        }
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmIssuedProperty::~TfrmIssuedProperty() = default;

// The new key is bound while the query is closed and takes effect with the reopening, after which
// the combo's source holds just the sizes of that item.
void TfrmIssuedProperty::filterSizes(const QVariant &itemKey) {
    tblCfgIssuePropSize->close();
    tblCfgIssuePropSize->setParam(QStringLiteral("CfgIssuePropFKey"),
                                  itemKey.isValid() ? itemKey.toString() : QString());
    tblCfgIssuePropSize->open();
}

// Runs when the user chooses an item. Sizes belong to one item, so the old choice cannot stand: if
// the row had item A with size key 7 and B is chosen, key 7 is not in B's list.
void TfrmIssuedProperty::itemChosen() {
    const QVariant key = dcbItem->keyValue();
    btnSave->setEnabled(key.isValid());
    if (!key.isValid()) return;
    db::DataSet *row = dtmTarvex->qryTvxIssuedProp;
    if (!row->isEditing()) row->edit();
    // The row's size key is emptied before the list is narrowed, so the row does not keep a size
    // of the former item; the combo's own choice is cleared once the new list is open.
    row->fieldByName(QStringLiteral("CfgIssuePropSizeFKey"))->clear();
    filterSizes(key);
    dcbSize->clearChoice();
}

// Accept and reject both end here, so the lookup queries are closed on either way out. The edited
// row is left as it is, still pending if something was changed.
void TfrmIssuedProperty::done(int r) {
    tblCfgIssueProp->close();
    tblCfgIssuePropSize->close();
    TVtxThemeForm::done(r);
}

// --- the record view's actions ----------------------------------------------------------------

namespace {

// Both identifiers come from the booking's current row, so the booking dataset must stand on the
// booking whose property is handled. The third key of the log entry stays empty for issued
// property.
void writeIssuedLog(db::DataSet *booking, const char *note, TkvxTransEventType event) {
    dtmTarvex->WriteTarvexTransLog(CurrentRowText(booking, "BOOKNO"), CurrentRowText(booking, "KORVID"),
                                   QString(), QLatin1String(note), QLatin1String(kIssuedTable), event);
}

// Resets the cursor first, in case the failure came during a wait. The handler's name is appended,
// so a log line ends for example with "/ procedure:
// TfrmTvxInmRecView.actAddIssuedPropertyExecute".
void logIssuedError(const std::exception &e, const char *procedure) {
    ui::setScreenCursor(Qt::ArrowCursor);
    LogError(dtmTarvex->xsTvxUserName, QString::fromUtf8(e.what()) +
                                           QStringLiteral(" / procedure: TfrmTvxInmRecView.") +
                                           QLatin1String(procedure));
}

} // namespace

// Creates the actions disabled and wires the buttons, the double click and the context menu to
// them, so each way in runs the same handler. What is enabled is decided later, in
// updateIssuedPropertyActions.
void TfrmTvxInmRecView::buildIssuedPropertyActions() {
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    auto action = [this](QAction *&a, const char *name, const QString &caption) {
        a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(false);
    };
    action(actViewIssuedProperty, "actViewIssuedProperty", QStringLiteral("&View Record"));
    actViewIssuedProperty->setShortcut(QKeySequence(Qt::ALT | Qt::Key_V));
    action(actAddIssuedProperty, "actAddIssuedProperty", QStringLiteral("&Add Record"));
    action(actDeleteIssuedProperty, "actDeleteIssuedProperty", QStringLiteral("&Delete Record"));
    action(actChangeReturnedStatus, "actChangeReturnedStatus", QStringLiteral("Change Returned Status"));
    connect(actViewIssuedProperty, &QAction::triggered, this,
            &TfrmTvxInmRecView::actViewIssuedPropertyExecute);
    connect(actAddIssuedProperty, &QAction::triggered, this, &TfrmTvxInmRecView::actAddIssuedPropertyExecute);
    connect(actDeleteIssuedProperty, &QAction::triggered, this,
            &TfrmTvxInmRecView::actDeleteIssuedPropertyExecute);
    connect(actChangeReturnedStatus, &QAction::triggered, this,
            &TfrmTvxInmRecView::actChangeReturnedStatusExecute);
    const struct {
        QPushButton *button;
        QAction *action;
    } buttons[] = {{f->btnViewIssuedProperty, actViewIssuedProperty},
                   {f->btnAddIssuedProperty, actAddIssuedProperty},
                   {f->btnDeleteIssuedProperty, actDeleteIssuedProperty}};
    for (const auto &b : buttons)
        connect(b.button, &QPushButton::clicked, b.action, &QAction::trigger);
    // The double click follows the same rule as the button: without the view right or without rows
    // it does nothing.
    f->fraIssuedProperty->OnDblClick = [this] {
        if (actViewIssuedProperty->isEnabled()) actViewIssuedProperty->trigger();
    };
    auto *popup = new QMenu(f->fraIssuedProperty);
    popup->setObjectName(QStringLiteral("ppmIssuedProperty"));
    popup->addAction(actChangeReturnedStatus);
    QTableView *grid = f->fraIssuedProperty->wwDBGrid1;
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as the table view Qt reports the position in viewport coordinates.
    // Mapping from the grid itself would shift the menu by the size of the headers.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [popup, grid](const QPoint &at) { popup->popup(grid->viewport()->mapToGlobal(at)); });
    f->fraIssuedProperty->lblFooter->setText(QStringLiteral("Note : Right click to Change Return Status."));
    f->fraIssuedProperty->lblFooter->show();
}

void TfrmTvxInmRecView::updateIssuedPropertyActions() {
    if (!actViewIssuedProperty) return; // not built yet
    const TdtmTarvex *t = dtmTarvex;
    const TRecordEditRules r = EditRules();
    const bool open = !r.Modes.Released && !r.Modes.ViewOnly;
    const bool rows = hasIssuedRows(t->qryTvxIssuedProp);
    const bool program = IsFull(t->xsTvxAccessLevel);
    const bool add = IsFull(t->xsAddProperty);
    // View asks only for its right and a row, so it stays available on a released booking, where
    // the other three go off. Changing the returned status uses the add right, but unlike Add it
    // does not ask for full program access.
    const struct {
        QAction *action;
        QPushButton *button;
        bool on;
    } rules[] = {
        {actViewIssuedProperty, fraTvxInmRecView1->btnViewIssuedProperty, IsFull(t->xsViewProperty) && rows},
        {actAddIssuedProperty, fraTvxInmRecView1->btnAddIssuedProperty, add && program && open},
        {actDeleteIssuedProperty, fraTvxInmRecView1->btnDeleteIssuedProperty,
         IsFull(t->xsDeleteProperty) && program && open && rows},
        {actChangeReturnedStatus, nullptr, add && open && rows}};
    for (const auto &rule : rules) {
        rule.action->setEnabled(rule.on);
        // The returned status has no button of its own and is reached through the context menu,
        // hence the null entry in the table.
        if (rule.button) rule.button->setEnabled(rule.on);
    }
}

void TfrmTvxInmRecView::actViewIssuedPropertyExecute() {
    db::DataSet *q = dtmTarvex->qryTvxIssuedProp;
    try {
        // The list is read again before the dialog opens, so that the user edits the row as it is
        // stored now and not as it was when the list was loaded.
        ReopenKeepPosition(q);
        writeIssuedLog(booking(), "View Issued Property Record", etView);
        TfrmIssuedProperty dlg(this);
        if (dlg.exec() == QDialog::Accepted) {
            // Save can be pressed without the row being in edit state, and then there is nothing
            // to post.
            if (q->isEditing()) q->post();
            ReopenKeepPosition(q);
        } else if (q->isEditing()) {
            // The dialog has written its changes straight into the shared row, so cancelling it
            // must also cancel the pending edit or the list would show values that were not saved.
            q->cancel();
        }
    } catch (const std::exception &e) {
        // An edit that could not be posted is dropped rather than left pending on the list.
        if (q->isEditing()) q->cancel();
        logIssuedError(e, "actViewIssuedPropertyExecute");
    }
    UpdateActions();
}

void TfrmTvxInmRecView::actAddIssuedPropertyExecute() {
    try {
        writeIssuedLog(booking(), "Add Issued Property Record", etAdd);
        {
            // The inner block destroys the dialog, and with it the queries it owns, before the
            // list is read again.
            TfrmAddIssuedProperty dlg(this);
            dlg.exec();
        }
        // The result of the dialog is not looked at: the list is reopened after a cancel as well,
        // which costs a read but changes nothing.
        ReopenKeepPosition(dtmTarvex->qryTvxIssuedProp);
    } catch (const std::exception &e) {
        logIssuedError(e, "actAddIssuedPropertyExecute");
    }
    UpdateActions();
}

void TfrmTvxInmRecView::actDeleteIssuedPropertyExecute() {
    db::DataSet *q = dtmTarvex->qryTvxIssuedProp;
    try {
        if (!hasIssuedRows(q)) return;
        writeIssuedLog(booking(), "Delete Issued Property Record", etDelete);
        if (ui::MessageBox::confirm(
                QStringLiteral("Are you sure you want to delete the issued property record?"))) {
            q->remove();
            ReopenKeepPosition(q);
        }
    } catch (const std::exception &e) {
        logIssuedError(e, "actDeleteIssuedPropertyExecute");
    }
    UpdateActions();
}

void TfrmTvxInmRecView::actChangeReturnedStatusExecute() {
    db::DataSet *q = dtmTarvex->qryTvxIssuedProp;
    try {
        if (!hasIssuedRows(q)) {
            ui::MessageBox::warning(QStringLiteral("No properties items are available."));
            return;
        }
        // The row must be in edit state before its fields are set; the three fields then go out in
        // one post, so date, officer and flag change together.
        q->edit();
        db::Field *returned = q->fieldByName(QStringLiteral("Returned"));
        // The old state is kept in a local, as it decides both which branch runs and which value
        // is written afterwards.
        const bool wasReturned = returned->asBoolean();
        // Each run reverses the last. An item still out gets the current time, the signed-in
        // officer and Returned = true; a second run clears the date and the officer and sets
        // Returned to false, and the list shows a blank date again rather than "Unknown".
        if (wasReturned) {
            q->fieldByName(QStringLiteral("ReceivedOn"))->clear();
            q->fieldByName(QStringLiteral("ReceivedByPerNo"))->clear();
        } else {
            q->fieldByName(QStringLiteral("ReceivedOn"))->setValue(TdtmTarvex::Now());
            q->fieldByName(QStringLiteral("ReceivedByPerNo"))->setValue(loginPerNo());
        }
        returned->setValue(!wasReturned);
        q->post();
        ReopenKeepPosition(q);
    } catch (const std::exception &e) {
        // A failed post leaves the row in edit state; it is cancelled so that the half-made change
        // does not stay on the shared list.
        if (q->isEditing()) q->cancel();
        logIssuedError(e, "actChangeReturnedStatusExecute");
    }
    UpdateActions();
}
