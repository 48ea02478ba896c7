/*
 * Builds and runs the screen for one property record of a booking: receipt and release details,
 * the list of items, and the comments. The widgets are bound to the booking module's qryProperty
 * and qryPropItems, so those datasets hold the state and the frame keeps little of its own.
 * Changes of dataset state, of data, of tab or of grid selection lead to UpdateActions, which
 * works out again what the user may press. Work that touches several rows or tables runs in one
 * transaction on dbJAIL; on failure the datasets are reopened to show what is stored. The host
 * must get the frame parented and InitializePropGUI called before it is used.
 */
#include "fraPropertyRec.h"
#include "DetailButtonColumn.h"
#include "PropertyItemCommon.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/forms/dtmSpellCheck.h"
#include "foundation/forms/fraJailButton.h"
#include "frmPropertyAddEdit.h"
#include "frmPropertyRelease.h"
#include "frmPropertySwitchContainer.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/MessageBox.h"
#include "recordview/PropertyPrintouts.h"
#include "recordview/RecordViewRights.h"
#include "recordview/fraTvxGenericGrid.h"
#include "recordview/frmDetails.h"
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char *const kNoLocation = "You must enter a Location to Save or Exit this window.";
const char *const kNoOfficer = "You must enter a Receiving Officer to Save or Exit this window.";
const char *const kNoRights = "No rights to change this record.";

// A closed dataset, an empty one, an absent field and a blank value all come back as an empty
// string, so callers can test isEmpty() for "not filled in" without checking the dataset first.
// The trim means a value of spaces alone counts as blank too.
QString recText(const db::DataSet *d, const char *field) {
    if (!d->isActive() || d->isEmpty()) return {};
    const db::Field *f = d->findField(QLatin1String(field));
    return f ? f->asString().trimmed() : QString();
}

// Gives false for a closed or empty dataset and for an absent field, so "not released" is also the
// answer when there is no record at all. Code that needs a record has to test for one separately.
bool recFlag(const db::DataSet *d, const char *field) {
    if (!d->isActive() || d->isEmpty()) return false;
    const db::Field *f = d->findField(QLatin1String(field));
    return f && f->asBoolean();
}

// The record locks on every item of a property record, held while the whole record is worked on
// (a location change, a whole-record release or undo, a container switch). Taking them raises the
// lock's refusal; they are given back however the work ends.
class RecordItemLocks {
public:
    // The items of the booking module's current property record.
    explicit RecordItemLocks(const TdtmTarvex &t)
        : m_connection(t.qryPropItems->connection()), m_keys{{QStringLiteral("BOOKNO"),
                                                              recText(t.qryProperty, "BOOKNO")},
                                                             {QStringLiteral("PROPERTYNO"),
                                                              recText(t.qryProperty, "PROPERTYNO")}} {
        // The key values were copied as text from the current record just before, so the unlock
        // addresses the same record even if qryProperty has been reopened or moved in the
        // meantime.
        LockRecordsWhere(m_connection, QStringLiteral("TVXPITEMS"), QLatin1String(kItemsOfRecord), nullptr,
                         m_keys);
    }
    ~RecordItemLocks() {
        // A destructor must not let an exception out: during the unwinding of another error that
        // would end the program.
        try {
            UnlockRecordsWhere(m_connection, QStringLiteral("TVXPITEMS"), QLatin1String(kItemsOfRecord),
                               m_keys);
        } catch (const std::exception &) {
            // A lock that cannot be given back ends with the session.
        }
    }
    // A copy would give the same locks back a second time, and the first of the two to die would
    // do it while the work still needs them.
    RecordItemLocks(const RecordItemLocks &) = delete;
    RecordItemLocks &operator=(const RecordItemLocks &) = delete;

private:
    // Shared by the lock and the unlock so that both cover the same rows; the parameter names must
    // match the keys put into m_keys.
    static constexpr const char *kItemsOfRecord = "BOOKNO = :BOOKNO AND PROPERTYNO = :PROPERTYNO";
    db::Connection *m_connection;
    db::Params m_keys;
};

// The items grid's rules: italics for an item with comments, the cash, kept and released flags
// in their colours.
TRecCellColors propertyItemColors(const QString &column, const TRowValue &value) {
    using namespace ui;
    // Called per cell: the italics depend on the row's COMMENTS alone and so apply to the whole
    // row, while a colour goes to the cell whose own column carries the flag. A released item that
    // was cash therefore shows a silver RELEASE cell and a lime CASH cell side by side.
    TRecCellColors c;
    if (!value(QStringLiteral("COMMENTS")).toString().trimmed().isEmpty()) {
        c.StyleSet = true;
        c.Italic = true;
    }
    if (sameField(column, "CASH") && gridFlag(value(QStringLiteral("CASH")))) c.Brush = gridcolor::Lime;
    if (sameField(column, "KeptByInmate") && gridFlag(value(QStringLiteral("KeptByInmate"))))
        c.Brush = gridcolor::Red;
    if (sameField(column, "RELEASE") && gridFlag(value(QStringLiteral("RELEASE"))))
        c.Brush = gridcolor::Silver;
    return c;
}

// Draws an item's photo scaled into its cell.
class PhotoDelegate : public QStyledItemDelegate {
public:
    // The delegate keeps a plain pointer to the dataset and does not own it, so the dataset must
    // outlive the grid.
    PhotoDelegate(db::DataSet *items, QObject *parent) : QStyledItemDelegate(parent), m_items(items) {}
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        // Painting with an invalid index draws the cell's background and selection without any
        // text; the picture then goes on top.
        QStyledItemDelegate::paint(p, option, QModelIndex());
        const db::Field *f = m_items->findField(QStringLiteral("PHOTO"));
        if (!f) return;
        // The grid row is used directly as the record number, which reads the photo without moving
        // the dataset's current record. Moving it while painting would disturb the bound widgets.
        const QByteArray data = m_items->valueAt(index.row(), f->index()).toByteArray();
        QImage image;
        // An item with no photo, or with bytes that Qt cannot read as an image, keeps an empty
        // cell.
        if (data.isEmpty() || !image.loadFromData(data)) return;
        const QRect r = option.rect.adjusted(2, 2, -2, -2);
        // The picture keeps its proportions and is centred. In a cell of 104 by 64 the usable area
        // is 100 by 60; a square photo of 200 by 200 shrinks to 60 by 60 and is drawn 20 pixels in
        // from the left, (100 - 60) / 2, and 0 from the top.
        const QImage scaled = image.scaled(r.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p->drawImage(r.topLeft() +
                         QPoint((r.width() - scaled.width()) / 2, (r.height() - scaled.height()) / 2),
                     scaled);
    }

private:
    db::DataSet *m_items;
};

} // namespace

// Builds the widgets, binds them to qryProperty and connects the signals, but loads nothing and
// sets no button state; that is left to InitializePropGUI. The bound pointers come from the global
// dtmTarvex, which must exist by now.
TfraPropertyRec::TfraPropertyRec(QWidget *owner) : QFrame(owner) {
    setObjectName(QStringLiteral("fraPropertyRec"));
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *p = t->qryProperty;
    const int ch = fontMetrics().averageCharWidth();

    auto *outer = new QHBoxLayout(this);
    pgProperty = new QTabWidget(this);
    pgProperty->setObjectName(QStringLiteral("pgProperty"));
    outer->addWidget(pgProperty, 1);

    // Page "Property Record".
    auto *recordPage = new QWidget;
    recordPage->setObjectName(QStringLiteral("tsPropertyRecord"));
    pgProperty->addTab(recordPage, QStringLiteral("Property Record"));
    auto *recordLayout = new QVBoxLayout(recordPage);

    gbRecord = new QGroupBox(recordPage);
    gbRecord->setObjectName(QStringLiteral("gbRecord"));
    // Closed until editRecord opens it. The release group sits inside this one, so its fields stay
    // shut as well while this is disabled, whatever setReturnFieldsOpen has set on them.
    gbRecord->setEnabled(false);
    auto *recordRow = new QHBoxLayout(gbRecord);
    auto *left = new QFormLayout;
    recordRow->addLayout(left, 1);

    // These small builders capture the dataset pointer by value, as the bindings they make go on
    // using it after the constructor has returned.
    auto dateEdit = [p](QWidget *parent, const char *name, ui::DateTimeEdit::Kind kind, const char *field) {
        auto *e = new ui::DateTimeEdit(kind, parent);
        e->setObjectName(QLatin1String(name));
        ui::bindDateTime(e, p, QLatin1String(field));
        return e;
    };
    auto lineEdit = [p](QWidget *parent, const char *name, const char *field, bool readOnly) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        ui::bindLineEdit(e, p, QLatin1String(field));
        return e;
    };
    auto officer = [p](QWidget *parent, const char *name, const char *field) {
        auto *c = new ui::LookupCombo(parent);
        c->setObjectName(QLatin1String(name));
        // Without the master configuration module the combo simply has no list; officerChosen
        // allows for a missing list source.
        if (dtmMastCfg)
            c->setListSource(dtmMastCfg->tblEmpMast, QStringLiteral("NAME"), QStringLiteral("NAME"));
        // The field stores the name, not the number. PERNO is shown to tell officers apart and is
        // copied to its own field by officerChosen.
        c->setListColumns({{QStringLiteral("NAME"), QStringLiteral("Name"), 26},
                           {QStringLiteral("PERNO"), QStringLiteral("PER. NO."), 10}});
        ui::bindLookupCombo(c, p, QLatin1String(field));
        return c;
    };
    auto pair = [](QWidget *a, QWidget *b) {
        auto *h = new QHBoxLayout;
        h->addWidget(a, 2);
        h->addWidget(b, 1);
        return h;
    };
    dtpRecDate = dateEdit(gbRecord, "dtpRecDate", ui::DateTimeEdit::Kind::Date, "RECDATE");
    dtpRecTime = dateEdit(gbRecord, "dtpRecTime", ui::DateTimeEdit::Kind::Time, "RECTIME");
    dtpRecDate->setReadOnly(true);
    dtpRecTime->setReadOnly(true);
    cbLocation = new ui::LookupCombo(gbRecord);
    cbLocation->setObjectName(QStringLiteral("cbLocation"));
    cbLocation->setToolTip(QStringLiteral("Select  A Property Location"));
    cbLocation->setListSource(dtmJAILCFG->qryPropertyLocations, QStringLiteral("LOCKEY"),
                              QStringLiteral("LOCATION"));
    // Whether a location still has room: its containers, how many hold items of inmates in jail.
    cbLocation->setListColumns({{QStringLiteral("LOCATION"), QStringLiteral("Description"), 32},
                                {QStringLiteral("LOCATIONCODE"), QStringLiteral("Code"), 7},
                                {QStringLiteral("ContainersOnLocation"), QStringLiteral("On\nLocation"), 9},
                                {QStringLiteral("AmountUse2"), QStringLiteral("In\nUse"), 6},
                                {QStringLiteral("Full"), QStringLiteral("Full"), 5}});
    // The filter is active from here on, before the grid and the memo exist, which is why
    // eventFilter tests fraItems before using it.
    cbLocation->installEventFilter(this);
    ui::bindLookupCombo(cbLocation, p, QStringLiteral("LOCKEY"));
    cbRecOfficer = officer(gbRecord, "cbRecOfficer", "RECOFFNAME");
    edtRecOffNo = lineEdit(gbRecord, "edtRecOffNo", "RECOFFNO", true);
    chkReleaseAllItems = new QCheckBox(QStringLiteral("Release All Items"), gbRecord);
    chkReleaseAllItems->setObjectName(QStringLiteral("chkReleaseAllItems"));
    left->addRow(QStringLiteral("Received"), pair(dtpRecDate, dtpRecTime));
    left->addRow(QStringLiteral("Select  A Property Location"), cbLocation);
    left->addRow(QStringLiteral("Receiving Officer"), pair(cbRecOfficer, edtRecOffNo));
    left->addRow(chkReleaseAllItems);

    gbRelease = new QGroupBox(QStringLiteral("Release"), gbRecord);
    gbRelease->setObjectName(QStringLiteral("gbRelease"));
    auto *right = new QFormLayout(gbRelease);
    dtpRetDate = dateEdit(gbRelease, "dtpRetDate", ui::DateTimeEdit::Kind::Date, "RETDATE");
    dtpRetTime = dateEdit(gbRelease, "dtpRetTime", ui::DateTimeEdit::Kind::Time, "RETTIME");
    dtpRetTime->setSiteFormat(QStringLiteral("hh:nn AM/PM"));
    cbRetOfficer = officer(gbRelease, "cbRetOfficer", "RETOFFNAME");
    edtRetOffNo = lineEdit(gbRelease, "edtRetOffNo", "RETOFFNO", true);
    edtReleasedTo = lineEdit(gbRelease, "edtReleasedTo", "RELEASETONAME", false);
    edtReleaseMNINo = lineEdit(gbRelease, "edtReleaseMNINo", "RELEASETOMNINO", false);
    btnReleaseToInmate = new QPushButton(QStringLiteral("Release To Inmate"), gbRelease);
    btnReleaseToInmate->setObjectName(QStringLiteral("btnReleaseToInmate"));
    btnReleaseToRelative = new QPushButton(QStringLiteral("Release To A Relative"), gbRelease);
    btnReleaseToRelative->setObjectName(QStringLiteral("btnReleaseToRelative"));
    right->addRow(QStringLiteral("Returned"), pair(dtpRetDate, dtpRetTime));
    right->addRow(QStringLiteral("Returning Officer"), pair(cbRetOfficer, edtRetOffNo));
    right->addRow(QStringLiteral("Released To:"), edtReleasedTo);
    right->addRow(QStringLiteral("Person MNI No:"), edtReleaseMNINo);
    auto *releaseButtons = new QHBoxLayout;
    releaseButtons->addWidget(btnReleaseToInmate);
    releaseButtons->addWidget(btnReleaseToRelative);
    right->addRow(releaseButtons);
    recordRow->addWidget(gbRelease, 1);
    recordLayout->addWidget(gbRecord);

    gbItems =
        new QGroupBox(QStringLiteral("Property Items (Italics indicate an Item with Comments)"), recordPage);
    gbItems->setObjectName(QStringLiteral("gbItems"));
    auto *itemsLayout = new QVBoxLayout(gbItems);
    // The heading "Photo" given here is matched again by text further down to place the photo
    // delegate, so the two must change together.
    fraItems = new TfraTvxGenericGrid(gbItems, "fraItems", t->qryPropItems,
                                      {{"RELEASE", "Released", 8 * ch},
                                       {"PROPITEMNO", "Prop Item No", 12 * ch},
                                       {"type", "Type", 14 * ch},
                                       {"DESCRIPTION", "Description", 22 * ch},
                                       {"PHOTO", "Photo", 10 * ch},
                                       {"KeptByInmate", "Kept By Inmate", 9 * ch},
                                       {"LOCATION", "Container", 12 * ch},
                                       {"QTY", "Qty", 5 * ch},
                                       {"CASHAMOUNT", "Money", 10 * ch},
                                       {"CASH", "Cash", 5 * ch},
                                       {"InInmateAccount", "In Inmate Account", 9 * ch},
                                       {"RELEASENAME", "Release To", 16 * ch},
                                       {"RELEASETOMNI", "Release MNI No.", 10 * ch},
                                       {"ReleasedDateTime", "Released Date/Time", 16 * ch}});
    fraItems->SetRule([](const QString &column, const TRowValue &value, bool) {
        return propertyItemColors(column, value);
    });
    QTableView *grid = fraItems->wwDBGrid1;
    // Several whole rows can be selected because release, undo, deletion and container change all
    // work on the selection; selectedRows() counts only rows selected in full, which SelectRows
    // guarantees.
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Two and a half text lines plus 4 pixels leave room for a recognisable photo: with a font
    // height of 16 a row is 16 * 5 / 2 + 4 = 44 pixels high.
    grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() * 5 / 2 + 4);
    grid->installEventFilter(this);
    // Blanks the text of the photo column, as the image bytes would otherwise be turned into
    // characters; the other fields keep their normal text.
    fraItems->Model()->setTextHook([](int, const db::Field &field, const QVariant &v) -> QString {
        return field.name().compare(QLatin1String("PHOTO"), Qt::CaseInsensitive) == 0
                   ? QString()
                   : ui::fieldText(field, v);
    });
    auto *photos = new PhotoDelegate(t->qryPropItems, grid);
    // After a reset the columns may stand in another order or number, so each column's delegate is
    // set again. Passing nullptr takes the photo delegate off a column that no longer shows photos
    // and returns it to the grid's default.
    connect(fraItems->Model(), &QAbstractItemModel::modelReset, grid, [this, grid, photos] {
        for (int c = 0; c < fraItems->Model()->columnCount(); ++c)
            grid->setItemDelegateForColumn(c, fraItems->Model()->headerData(c, Qt::Horizontal).toString() ==
                                                      QLatin1String("Photo")
                                                  ? photos
                                                  : nullptr);
    });
    // A double click obeys the same rule as the button, so it does nothing while View Item is
    // greyed.
    fraItems->OnDblClick = [this] {
        if (btnViewItem->isEnabled()) viewItem();
    };
    itemsLayout->addWidget(fraItems, 1);
    auto *itemButtons = new QHBoxLayout;
    auto itemButton = [this, itemButtons](const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), gbItems);
        b->setObjectName(QLatin1String(name));
        itemButtons->addWidget(b);
        return b;
    };
    btnViewItem = itemButton("btnViewItem", "&View Item");
    btnAddItems = itemButton("btnAddItems", "&Add Items");
    btnDeleteItem = itemButton("btnDeleteItem", "&Delete Item");
    itemButtons->addStretch();
    btnSelectAll = itemButton("btnSelectAll", "Select All");
    btnClearSelected = itemButton("btnClearSelected", "C&lear Selected");
    itemsLayout->addLayout(itemButtons);
    recordLayout->addWidget(gbItems, 1);

    // Page "Property Comments".
    auto *commentsPage = new QWidget;
    commentsPage->setObjectName(QStringLiteral("tsPropertyComments"));
    pgProperty->addTab(commentsPage, QStringLiteral("Property Comments"));
    auto *commentsLayout = new QVBoxLayout(commentsPage);
    gbComments = new QGroupBox(QStringLiteral("Comments"), commentsPage);
    gbComments->setObjectName(QStringLiteral("gbComments"));
    gbComments->setEnabled(false);
    auto *gl = new QVBoxLayout(gbComments);
    memComments = new QPlainTextEdit(gbComments);
    memComments->setObjectName(QStringLiteral("memComments"));
    ui::bindMemo(memComments, p, QStringLiteral("COMMENTS"));
    memComments->installEventFilter(this);
    // Typing never leaves text selected behind it.
    connect(memComments, &QPlainTextEdit::textChanged, this, [this] {
        // Only the cursor changes here, not the text, so setting it does not raise textChanged
        // again.
        QTextCursor c = memComments->textCursor();
        if (!c.hasSelection()) return;
        c.clearSelection();
        memComments->setTextCursor(c);
    });
    gl->addWidget(memComments);
    commentsLayout->addWidget(gbComments);

    // The buttons at the right; the frame closes the host itself.
    auto *side = new TDetailButtonColumn(this, outer);
    btnEditRecord = side->Button("btnEditRecord", "&Edit Record");
    btnPrintPropertyReport = side->Button("btnPrintPropertyReport", "&Print Property Report");
    btnSaveSoFar = side->Button("btnSaveSoFar", "&Save So Far");
    btnSaveAndExit = side->Button("btnSaveAndExit", "Save And E&xit");
    btnSpellCheck = side->Button("btnSpellCheck", "Spell Chec&k");
    fraJailButton1 = side->CloseButton();

    connect(btnEditRecord, &QPushButton::clicked, this, &TfraPropertyRec::editRecord);
    // UpdateActions runs after a failure or a refusal as well, so the buttons show the state the
    // record is really in.
    connect(btnSaveSoFar, &QPushButton::clicked, this, [this] {
        try {
            SaveProperty();
        } catch (const std::exception &e) {
            fail(e, "actSaveSoFarExecute");
        }
        UpdateActions();
    });
    // The host closes only after a successful save. A missing location or officer (false) or a
    // database error leaves the window open with the entries still in it.
    connect(btnSaveAndExit, &QPushButton::clicked, this, [this] {
        try {
            if (!SaveProperty()) return;
        } catch (const std::exception &e) {
            fail(e, "actSaveAndExitExecute");
            return;
        }
        if (auto *dlg = qobject_cast<QDialog *>(window())) dlg->done(3);
    });
    connect(fraJailButton1->bbButton, &QToolButton::clicked, this, &TfraPropertyRec::closeButton);
    connect(btnPrintPropertyReport, &QPushButton::clicked, this, &TfraPropertyRec::printReport);
    connect(btnSpellCheck, &QPushButton::clicked, this, &TfraPropertyRec::spellCheck);
    connect(cbLocation, &ui::LookupCombo::choiceMade, this, &TfraPropertyRec::locationChosen);
    connect(cbRecOfficer, &ui::LookupCombo::choiceMade, this,
            [this] { officerChosen(cbRecOfficer, "RECOFFNO"); });
    connect(cbRetOfficer, &ui::LookupCombo::choiceMade, this,
            [this] { officerChosen(cbRetOfficer, "RETOFFNO"); });
    connect(btnAddItems, &QPushButton::clicked, this, &TfraPropertyRec::addItems);
    connect(btnViewItem, &QPushButton::clicked, this, &TfraPropertyRec::viewItem);
    connect(btnDeleteItem, &QPushButton::clicked, this, &TfraPropertyRec::deleteItems);
    connect(btnSelectAll, &QPushButton::clicked, grid, &QTableView::selectAll);
    connect(btnClearSelected, &QPushButton::clicked, grid, &QTableView::clearSelection);
    auto *ctrlA = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), grid);
    connect(ctrlA, &QShortcut::activated, grid, &QTableView::selectAll);
    actReleaseSelectedItem = new QAction(QStringLiteral("Release Selected Item To"), this);
    actReleaseSelectedItem->setObjectName(QStringLiteral("actReleaseSelectedItem"));
    actUnrelease = new QAction(QStringLiteral("Unrelease Selected Item"), this);
    actUnrelease->setObjectName(QStringLiteral("actUnrelease"));
    actSwapContainer = new QAction(QStringLiteral("Change Item Container"), this);
    actSwapContainer->setObjectName(QStringLiteral("actSwapContainer"));
    // The grid's own action list serves as its context menu, so an action that UpdateActions
    // disables is greyed there without further code.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->addActions({actReleaseSelectedItem, actUnrelease, actSwapContainer});
    connect(actReleaseSelectedItem, &QAction::triggered, this, &TfraPropertyRec::releaseSelectedItems);
    connect(actUnrelease, &QAction::triggered, this, &TfraPropertyRec::unreleaseItems);
    connect(actSwapContainer, &QAction::triggered, this, &TfraPropertyRec::swapContainer);
    actReleaseAllProperties = new QAction(QStringLiteral("Release All Items"), this);
    actReleaseAllProperties->setObjectName(QStringLiteral("actReleaseAllProperties"));
    actReleaseToInmate = new QAction(QStringLiteral("Release To Inmate"), this);
    actReleaseToInmate->setObjectName(QStringLiteral("actReleaseToInmate"));
    actReleaseToRelative = new QAction(QStringLiteral("Release To A Relative"), this);
    actReleaseToRelative->setObjectName(QStringLiteral("actReleaseToRelative"));
    // toggled also fires when code changes the box, not just on a click. InitializePropGUI relies
    // on this; code that wants to set the box quietly has to block its signals, as
    // releaseAllChanged does at its end.
    connect(chkReleaseAllItems, &QCheckBox::toggled, this, &TfraPropertyRec::releaseAllChanged);
    connect(actReleaseToInmate, &QAction::triggered, this, &TfraPropertyRec::releaseToInmate);
    connect(actReleaseToRelative, &QAction::triggered, this, &TfraPropertyRec::releaseToRelative);
    // The buttons trigger the actions rather than the methods, so the rule for each release lives
    // in one place; the connections below carry the enabled state back to the button.
    connect(btnReleaseToInmate, &QPushButton::clicked, actReleaseToInmate, &QAction::trigger);
    connect(btnReleaseToRelative, &QPushButton::clicked, actReleaseToRelative, &QAction::trigger);
    // The box and the buttons follow their actions' rules.
    connect(actReleaseAllProperties, &QAction::changed, this,
            [this] { chkReleaseAllItems->setEnabled(actReleaseAllProperties->isEnabled()); });
    connect(actReleaseToInmate, &QAction::changed, this,
            [this] { btnReleaseToInmate->setEnabled(actReleaseToInmate->isEnabled()); });
    connect(actReleaseToRelative, &QAction::changed, this,
            [this] { btnReleaseToRelative->setEnabled(actReleaseToRelative->isEnabled()); });
    // The spell check depends on which page is in front, so a change of page has to run the rules
    // again.
    connect(pgProperty, &QTabWidget::currentChanged, this, [this] { UpdateActions(); });
    // Typing in a bound field puts the dataset into edit state and so raises stateChanged; that is
    // how the save buttons come alive without each widget being connected.
    for (db::DataSet *d :
         {static_cast<db::DataSet *>(t->qryProperty), static_cast<db::DataSet *>(t->qryPropItems)}) {
        connect(d, &db::DataSet::stateChanged, this, [this] { UpdateActions(); });
        connect(d, &db::DataSet::dataReset, this, [this] { UpdateActions(); });
    }
    // This is the selection model the grid has at this moment. Giving the grid another model would
    // bring a new selection model, and the connection would have to be made again.
    connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateActions(); });
    resize(1000, 700);
}

TfraPropertyRec::~TfraPropertyRec() = default;

// Common end of the catch blocks: the cursor is reset first, as an error may have interrupted work
// that had set another one, then the error text is shown with the name of the step.
void TfraPropertyRec::fail(const std::exception &e, const char *procedure) {
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: TfraPropertyRec.") +
                            QLatin1String(procedure));
}

// In add mode the groups are opened at once; an existing record stays shut until Edit Record is
// pressed.
void TfraPropertyRec::OnContainerShow(bool inAddMode) {
    if (inAddMode) editRecord();
}

bool TfraPropertyRec::OnContainerCloseQuery(int) {
    return true;
}

void TfraPropertyRec::OnContainerSetup(QWidget *aParentForm) {
    if (auto *host = qobject_cast<TfrmDetails *>(aParentForm)) host->ParentFrame(this);
}

void TfraPropertyRec::OnContainerAfterHide() {}

bool TfraPropertyRec::editing() const {
    return dtmTarvex->qryProperty->isEditing();
}

// Speaks of the record as a whole (PROPRELEASE). Single items have their own RELEASE flag, and
// items can be released while this is still false.
bool TfraPropertyRec::recordReleased() const {
    return recFlag(dtmTarvex->qryProperty, "PROPRELEASE");
}

// Brings the widgets in line with the record just loaded. It must run after the constructor, since
// it ticks boxes and sets fields whose signals and bindings are made there.
void TfraPropertyRec::InitializePropGUI() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *p = t->qryProperty;
    // Closed and opened again so that the container counts shown with each location are current.
    dtmJAILCFG->qryPropertyLocations->close();
    dtmJAILCFG->qryPropertyLocations->open();
    // A released record ticks the box as a click would; an open one only shuts the return fields.
    if (recordReleased())
        chkReleaseAllItems->setChecked(true);
    else
        setReturnFieldsOpen(chkReleaseAllItems->isChecked());
    // The default location is filled in for a new record alone; an existing record keeps its own.
    // LOCKEY, LOCATION and LOCATIONCODE are set together because other steps read the key, the
    // text and the code separately.
    if (p->state() == db::DataSetState::Insert) {
        const auto rows =
            t->dbJAIL->rows(QStringLiteral("Select LOCKEY, LOCATION, LOCATIONCODE from CFGPROPL "
                                           "(ReadUncommitted) WHERE DefaultLocation = 1"));
        // A default location with no container left for this booking would only stop the items:
        // the officer then picks a location with room, as where no default is set.
        if (!rows.isEmpty() && rows[0].value(0).toInt() > 0 &&
            PropertyLocationHasContainer(*t->dbJAIL, rows[0].value(0).toInt(), recText(p, "BOOKNO"))) {
            p->fieldByName(QStringLiteral("LOCKEY"))->setValue(rows[0].value(0));
            p->fieldByName(QStringLiteral("LOCATION"))->setValue(rows[0].value(1));
            p->fieldByName(QStringLiteral("LOCATIONCODE"))->setValue(rows[0].value(2));
        }
    }
    // Remembers the place the record has now, after any default was applied. locationChosen
    // compares the next pick with the remembered code to tell a real move from picking the same
    // location again.
    t->xiActualLocationKey = dtmJAILCFG->GetCurrentPropertyLocation_Key(recText(p, "LOCATIONCODE"));
    t->xsActualLocDesc = recText(p, "LOCATION");
    t->xsActualLocCode = recText(p, "LOCATIONCODE");
    UpdateActions();
}

// The right for the action is passed in (adding or deleting property), and four conditions are
// common to both: the record is not released, access is full, the inmate is not released and the
// window is not in view mode. One of them failing is enough to refuse.
bool TfraPropertyRec::mayChangeItems(const QString &right) const {
    TdtmTarvex *t = dtmTarvex;
    return !recordReleased() && IsFull(right) && IsFull(t->xsTvxAccessLevel) && !t->xbIsRelease &&
           !t->xbViewMode;
}

// Derives every button and action from the datasets, the user's rights, the selection and the
// current page. It runs very often, from signals and at the end of most steps, so it must not
// change data or move the current record.
void TfraPropertyRec::UpdateActions() {
    try {
        TdtmTarvex *t = dtmTarvex;
        db::DataSet *p = t->qryProperty;
        db::DataSet *items = t->qryPropItems;
        const bool pending = editing();
        bool mayEdit = false;
        // View mode rules out editing altogether. For a released inmate the normal rights are not
        // enough: with xsAddProperty and the access level both full but xsEditReleasedInmate not,
        // mayEdit stays false.
        if (!t->xbViewMode)
            mayEdit = IsFull(t->xsAddProperty) && IsFull(t->xsTvxAccessLevel) &&
                      (!t->xbIsRelease || IsFull(t->xsEditReleasedInmate));
        btnEditRecord->setEnabled(mayEdit);
        // Save So Far asks just for a pending change. With the location or officer missing it can
        // still be pressed, and SaveProperty then says what is lacking.
        btnSaveSoFar->setEnabled(pending);
        btnSaveAndExit->setEnabled(pending && !recText(p, "LOCATION").isEmpty() &&
                                   !recText(p, "RECOFFNAME").isEmpty());
        // Page 1 is the comments page because it is added second in the constructor; another page
        // placed before it would need this number changed, here and in editRecord.
        btnSpellCheck->setEnabled(pending && pgProperty->currentIndex() == 1);
        // The same button cancels a pending edit or closes the window; its caption type tells the
        // user which it will do.
        fraJailButton1->SetButtonType(pending ? btCancel : btClose);
        btnPrintPropertyReport->setEnabled(bool(PropertyPrintouts().PropertyReport));
        const bool haveItems = items->isActive() && !items->isEmpty();
        const bool mayAddItems = mayChangeItems(t->xsAddProperty);
        // Stricter than saving: the officer's number is needed as well as the name. A name that is
        // not in the employee list leaves the number empty, so items cannot be added yet.
        const bool received = !recText(p, "LOCATION").isEmpty() && !recText(p, "RECOFFNAME").isEmpty() &&
                              !recText(p, "RECOFFNO").isEmpty();
        btnAddItems->setEnabled(mayAddItems && received);
        // Greyed for want of the record's own entries: the officer is told which.
        const QString why =
            mayAddItems && !received
                ? QStringLiteral("Enter the storage location and the receiving officer first.")
                : QString();
        // Written only when the text differs, since this method runs on every change of selection
        // or state.
        if (btnAddItems->toolTip() != why) btnAddItems->setToolTip(why);
        // The item window takes one item. With no row selected the dataset's current item is
        // meant, hence "at most one" rather than "exactly one"; two or more selected rows grey the
        // button.
        btnViewItem->setEnabled(haveItems &&
                                fraItems->wwDBGrid1->selectionModel()->selectedRows().size() <= 1);
        btnDeleteItem->setEnabled(haveItems && mayChangeItems(t->xsDeleteProperty));
        const bool mayRelease =
            haveItems && IsFull(t->xsReleaseProperty) && !t->xbIsRelease && !t->xbViewMode;
        // One qualifying item in the selection is enough. In a mixed selection the ones already
        // out, kept or in the account are passed over when the release is carried out.
        actReleaseSelectedItem->setEnabled(
            mayRelease &&
            anySelectedItem({{"Release", false}, {"KeptByInmate", false}, {"InInmateAccount", false}}));
        actUnrelease->setEnabled(mayRelease && IsFull(t->xsAddProperty) && !recordReleased() &&
                                 anySelectedItem({{"Release", true}}));
        actSwapContainer->setEnabled(
            mayRelease && IsFull(t->xsAddProperty) &&
            anySelectedItem({{"Release", false}, {"KeptByInmate", false}, {"InInmateAccount", false}}));
        actReleaseAllProperties->setEnabled(mayRelease);
        const bool returnFilled = !recText(p, "RETDATE").isEmpty() && !recText(p, "RETTIME").isEmpty() &&
                                  !recText(p, "RETOFFNAME").isEmpty();
        // Releasing the whole record needs the box ticked and the return date, time and officer
        // entered, as these describe the release that will be stored.
        for (QAction *a : {actReleaseToInmate, actReleaseToRelative})
            a->setEnabled(mayRelease && chkReleaseAllItems->isChecked() && returnFilled);
    } catch (const std::exception &) {
        // An idle rule that cannot be evaluated leaves the buttons as they were.
    }
}

// Opens the groups but does not put the dataset into edit state; the save buttons therefore stay
// grey until something is changed.
void TfraPropertyRec::editRecord() {
    try {
        TdtmTarvex *t = dtmTarvex;
        // The groups are enabled before the focus is set, because Qt does not give focus to a
        // disabled widget.
        gbRecord->setEnabled(true);
        gbItems->setEnabled(true);
        gbComments->setEnabled(IsFull(t->xsAddProperty));
        if (pgProperty->currentIndex() == 1)
            memComments->setFocus();
        else
            cbLocation->setFocus();
    } catch (const std::exception &e) {
        fail(e, "actEditExecute");
    }
    UpdateActions();
}

// True means there is nothing left to save, which includes the case where nothing was pending.
// False means the location or officer is missing and the user has been told. Database errors are
// not caught here, so each caller has to handle them.
bool TfraPropertyRec::SaveProperty() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *p = t->qryProperty;
    if (!p->isEditing()) return true;
    if (!requireLocationAndOfficer()) return false;
    t->PostPropertyRec();
    return true;
}

// Serves as both Cancel and Close: a pending edit is thrown away without a question, then the host
// is closed as rejected.
void TfraPropertyRec::closeButton() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *p = t->qryProperty;
    try {
        if (p->isEditing()) {
            // Logged before the cancel, while the record still holds its number; cancelling a new
            // record takes the row and its PROPERTYNO away.
            t->WriteTarvexTransLog(recText(t->xsJailTableInUse, "BOOKNO"),
                                   recText(t->xsJailTableInUse, "KORVID"), recText(p, "PROPERTYNO"),
                                   QStringLiteral("Cancel Property Record"), QStringLiteral("TVXIPROP"),
                                   etCancel);
            p->cancel();
        }
    } catch (const std::exception &e) {
        fail(e, "actCancelExecute");
    }
    if (auto *dlg = qobject_cast<QDialog *>(window())) dlg->done(QDialog::Rejected);
}

// Handles a pick in the location list. Containers belong to a location, so moving a record that
// has items costs those items their containers and has to be confirmed; without items, or with the
// same location, the pick is just copied. Example: stored key 5 with items, picking 8 asks,
// picking 5 does not.
void TfraPropertyRec::locationChosen() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *p = t->qryProperty;
    const QString propertyNo = recText(p, "PROPERTYNO");
    try {
        // Taken before anything is changed and held until the end of this block, including while
        // the question is on screen, so the items cannot be changed by someone else between the
        // answer and the update.
        RecordItemLocks locks(*t);
        // The old location is looked up from the remembered code, because the bound combo may
        // already have written the new key into the record.
        const int stored = dtmJAILCFG->GetCurrentPropertyLocation_Key(t->xsActualLocCode);
        t->xiActualLocationKey = stored;
        const QVariant chosen = cbLocation->keyValue();
        const int key = chosen.isValid() ? chosen.toInt() : 0;
        db::DataSet *locations = dtmJAILCFG->qryPropertyLocations;
        // Writes key, code and text as one set. With no valid pick, or a key that is not in the
        // list, all three are cleared (key 0, empty texts) so that no half of an old location
        // remains.
        auto copyChosen = [&] {
            if (!p->isEditing()) p->edit();
            if (key > 0 && locations->locate(QStringLiteral("LOCKEY"), key)) {
                p->fieldByName(QStringLiteral("LOCKEY"))->setValue(key);
                p->fieldByName(QStringLiteral("LOCATIONCODE"))
                    ->setValue(locations->fieldByName(QStringLiteral("LOCATIONCODE"))->value());
                p->fieldByName(QStringLiteral("LOCATION"))
                    ->setValue(locations->fieldByName(QStringLiteral("LOCATION"))->value());
            } else {
                p->fieldByName(QStringLiteral("LOCKEY"))->setValue(0);
                p->fieldByName(QStringLiteral("LOCATIONCODE"))->setValue(QString());
                p->fieldByName(QStringLiteral("LOCATION"))->setValue(QString());
            }
        };
        const bool hasItems = t->qryPropItems->isActive() && !t->qryPropItems->isEmpty();
        // Here the record is left in edit state, and the pick is stored with the next save.
        if (key == stored || !hasItems) {
            copyChosen();
        } else {
            const bool yes = ui::MessageBox::confirm(QStringLiteral(
                "If you change the actual location, the related Items will lose their actual "
                "containers and you will need to reassign them.\r\n\r\nAre you sure you want to "
                "change the Location?"));
            if (yes) {
                // The record, its place, its items and the containers they leave change together.
                try {
                    // The post comes before the containers are cleared, and both share the
                    // transaction: a failure in either leaves the record in its old location with
                    // the items still in their containers.
                    db::inTransaction(*t->dbJAIL, [&] {
                        copyChosen();
                        t->PostPropertyRec();
                        t->ClearAsignContainersFromPropItems();
                    });
                } catch (...) {
                    // Rolled back: the record shows what is stored again.
                    if (p->isEditing()) p->cancel();
                    // The rollback undoes the database but not what the dataset has in memory, so
                    // the record is read again and the combo set back to the old key; a stored key
                    // of 0 shows as no choice.
                    ReopenKeepPosition(p);
                    cbLocation->setKeyValue(stored > 0 ? QVariant(stored) : QVariant());
                    throw;
                }
                // The containers were cleared through the module, not through this dataset, so the
                // list has to be read again to show the items without them.
                ReopenKeepPosition(t->qryPropItems);
            } else {
                // The pick is undone: the record keeps the location its texts name.
                cbLocation->setKeyValue(stored > 0 ? QVariant(stored) : QVariant());
                // The binding may have put the picked key into the record while the code and text
                // are still the old ones; the old key makes the three agree again.
                if (p->isEditing()) p->fieldByName(QStringLiteral("LOCKEY"))->setValue(stored);
            }
            t->WriteTarvexTransLog(recText(t->xsJailTableInUse, "BOOKNO"), propertyNo,
                                   recText(p, "LOCKEY") + QStringLiteral("-") + recText(p, "LOCATION") +
                                       QStringLiteral("-") + recText(p, "LOCATIONCODE"),
                                   QStringLiteral("Property Location Changed"), QStringLiteral("TVXPITEMS"),
                                   etAdd);
        }
        // The remembered texts follow the record, so that the next pick is compared with this
        // location and not with the one before it.
        t->xsActualLocDesc = recText(p, "LOCATION");
        t->xsActualLocCode = recText(p, "LOCATIONCODE");
    } catch (const db::Abort &) {
        // shown where it happened; nothing was changed
    } catch (const std::exception &e) {
        fail(e, "cbLocationCloseUp");
    }
    UpdateActions();
}

// The binding stores the officer's name; this adds the personnel number from the same list row. If
// the name is not found, the number becomes null rather than keeping that of the officer chosen
// before.
void TfraPropertyRec::officerChosen(ui::LookupCombo *combo, const char *numberField) {
    try {
        db::DataSet *p = dtmTarvex->qryProperty;
        if (!p->isEditing()) p->edit();
        db::DataSet *employees = combo->listSource();
        const QVariant name = combo->keyValue();
        QVariant number;
        // locate moves the current row of the employee table, which both officer combos use as
        // their list, so nothing should count on its position afterwards.
        if (name.isValid() && employees && employees->locate(QStringLiteral("NAME"), name))
            number = employees->fieldByName(QStringLiteral("PERNO"))->value();
        p->fieldByName(QLatin1String(numberField))->setValue(number);
    } catch (const std::exception &e) {
        fail(e, "cbOfficerCloseUp");
    }
    UpdateActions();
}

// Collects what the item and container windows need to know about the record. LocationId comes
// from the module's xiActualLocationKey, not from the record's LOCKEY, which is why addItems and
// viewItem set that value first.
TPropertyGroup TfraPropertyRec::PropertyGroup() const {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *p = t->qryProperty;
    TPropertyGroup g;
    g.GroupNumber = recText(p, "PROPERTYNO");
    g.BookingNumber = recText(p, "BOOKNO");
    g.MniNumber = recText(p, "KORVID");
    g.LocationId = t->xiActualLocationKey;
    g.LocationCode = recText(p, "LOCATIONCODE");
    g.LocationDescription = cbLocation->currentText();
    db::DataSet *b = t->xsJailTableInUse;
    if (b)
        g.InmateName =
            FormatPersonName(recText(b, "FNAME"), recText(b, "MNAME"), recText(b, "LNAME"), QString());
    return g;
}

// Gives record numbers in ascending order. Rows clicked in the order 4, 1 come back as 1, 4; with
// nothing selected the current record stands in, so the steps also work on the item the cursor is
// on. The list is empty only when there are no items.
QList<int> TfraPropertyRec::selectedRows() const {
    db::DataSet *items = dtmTarvex->qryPropItems;
    QList<int> rows;
    if (!items->isActive() || items->isEmpty()) return rows;
    for (const QModelIndex &i : fraItems->wwDBGrid1->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty()) rows << items->recNo();
    return rows;
}

// True if a single item meets all the given flags together; flags spread over two items do not
// count. With an unreleased item kept by the inmate and a second one with all three flags off, the
// release rule holds because of the second. A null flag reads as false, and an unknown field makes
// the answer false.
bool TfraPropertyRec::anySelectedItem(std::initializer_list<std::pair<const char *, bool>> flags) const {
    db::DataSet *items = dtmTarvex->qryPropItems;
    QList<int> fields;
    for (const auto &f : flags) {
        const db::Field *field = items->findField(QLatin1String(f.first));
        if (!field) return false;
        fields << field->index();
    }
    // Values are read by row number without moving the current record, which lets UpdateActions
    // call this as often as it likes.
    for (int r : selectedRows()) {
        bool match = true;
        int i = 0;
        for (const auto &f : flags)
            match = match && items->valueAt(r, fields[i++]).toBool() == f.second;
        if (match) return true;
    }
    return false;
}

// Turns the selection into bookmarks, which callers can go through while editing and posting.
// Making them moves the dataset through the rows, so the current record is put back at the end.
QList<db::Bookmark> TfraPropertyRec::SelectedItems() const {
    db::DataSet *items = dtmTarvex->qryPropItems;
    QList<db::Bookmark> out;
    if (!items->isActive() || items->isEmpty()) return out;
    const int current = items->recNo();
    for (int r : selectedRows()) {
        items->setRecNo(r);
        out << items->bookmark();
    }
    items->setRecNo(current);
    return out;
}

// The minimum for saving a record or looking at its items. It stops at the first missing entry, so
// one message appears at a time.
bool TfraPropertyRec::requireLocationAndOfficer() {
    db::DataSet *p = dtmTarvex->qryProperty;
    if (recText(p, "LOCATION").isEmpty()) {
        ui::MessageBox::information(QLatin1String(kNoLocation));
        return false;
    }
    if (recText(p, "RECOFFNAME").isEmpty()) {
        ui::MessageBox::information(QLatin1String(kNoOfficer));
        return false;
    }
    return true;
}

// Handed to the item windows as their callback, to show in the list what they stored. The reload
// goes by booking and property number, so it picks up rows the list did not have.
void TfraPropertyRec::AfterItemAdded() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *items = t->qryPropItems;
    items->disableControls();
    try {
        // The controls are switched off during the reload, and every way out must switch them on
        // again; otherwise the grid would stop following the dataset.
        ReopenWithParam(items, QStringLiteral("BookNo;PropertyNo"),
                        QVariantList{t->xsTvxNO, recText(t->qryProperty, "PROPERTYNO")});
    } catch (...) {
        items->enableControls();
        throw;
    }
    items->enableControls();
    UpdateActions();
}

void TfraPropertyRec::addItems() {
    TdtmTarvex *t = dtmTarvex;
    try {
        if (recordReleased()) {
            ui::MessageBox::information(
                QStringLiteral("Record can't be altered.\r\nProperty record has been returned "
                               "to inmate or released to a relative."));
            return;
        }
        // Pending changes are stored before items are added. On false the user already knows what
        // is missing, so nothing more is said.
        if (!SaveProperty()) return;
        if (editing()) {
            ui::MessageBox::information(
                QStringLiteral("Please save changes before adding new property items."));
            return;
        }
        t->xiActualLocationKey = int(t->qryProperty->fieldByName(QStringLiteral("LOCKEY"))->asInteger());
        // Key 0 and an empty description mean no container yet, so the window does not start with
        // the container of an item handled earlier.
        t->xiActualContainerKey = 0;
        t->xsActualContainerDesc.clear();
        const QRect grid = fraItems->geometry();
        // The point from which the window is placed: half the frame's width across and 25 pixels
        // above the grid. With a frame 1000 wide and the grid's top at 30, it is (500, 5) inside
        // the items group, turned into screen coordinates.
        const QPoint guide = gbItems->mapToGlobal(QPoint(width() / 2, grid.top() - 25));
        ShowPropertyItemAdd(t, t, PropertyGroup(), guide, [this] { AfterItemAdded(); });
    } catch (const std::exception &e) {
        fail(e, "actAddItemsExecute");
    }
    UpdateActions();
}

void TfraPropertyRec::viewItem() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *items = t->qryPropItems;
    try {
        if (!requireLocationAndOfficer()) return;
        if (!items->isActive() || items->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("There are no records available to view."));
            return;
        }
        t->xiActualLocationKey = int(t->qryProperty->fieldByName(QStringLiteral("LOCKEY"))->asInteger());
        // Key and item number are read before the window opens, because its callback reloads the
        // list and may leave another item current by the time the log entry is written.
        const QString key = recText(items, "UNIQUEKEY");
        const QString itemNo = recText(items, "PROPITEMNO");
        const QPoint guide = gbItems->mapToGlobal(QPoint(width() / 2, fraItems->geometry().top() - 25));
        // Once the whole record is released, its items open for viewing; until then the same
        // button opens them for editing.
        if (recordReleased())
            ShowPropertyItemView(
                t, t, PropertyGroup(), guide, [this] { AfterItemAdded(); }, key);
        else
            ShowPropertyItemEdit(
                t, t, PropertyGroup(), guide, [this] { AfterItemAdded(); }, key);
        t->WriteTarvexTransLog(recText(t->xsJailTableInUse, "BOOKNO"), recText(t->qryProperty, "PROPERTYNO"),
                               itemNo, QStringLiteral("View Property Items Record"),
                               QStringLiteral("TVXPITEMS"), etView);
    } catch (const std::exception &e) {
        fail(e, "actViewItemExecute");
    }
    UpdateActions();
}

void TfraPropertyRec::deleteItems() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *items = t->qryPropItems;
    try {
        if (recordReleased()) {
            ui::MessageBox::information(
                QStringLiteral("Record can't be altered.\r\nThe entire Property record has been "
                               "returned and can't be changed."));
            return;
        }
        if (!items->isActive() || items->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("There are no records available to delete."));
            return;
        }
        // With no row selected this holds the current item, and the question lists by description
        // exactly what would go.
        const QList<db::Bookmark> marked = SelectedItems();
        QString question = QStringLiteral("Delete the following property items?\r\n");
        for (db::Bookmark b : marked) {
            items->gotoBookmark(b);
            question +=
                QStringLiteral("\r\n   ") + TdmPropertyCommon::GetItemForRelease(*items).ItemDescription;
        }
        if (!ui::MessageBox::confirm(question)) return;
        // The keys first: each deletion moves the rows of the list.
        QStringList keys;
        // The bookmarks serve to read the keys and are not used once rows start to disappear.
        for (db::Bookmark b : marked) {
            items->gotoBookmark(b);
            keys << recText(items, "UNIQUEKEY");
        }
        try {
            db::inTransaction(*t->dbJAIL, [&] {
                for (const QString &k : keys) {
                    // A key no longer in the list is passed over, so an item that has already gone
                    // does not stop the others.
                    if (!items->locate(QStringLiteral("UNIQUEKEY"), k)) continue;
                    items->remove();
                }
            });
        } catch (...) {
            ReopenKeepPosition(items); // rows removed from the list before the failure come back
            throw;
        }
        fraItems->wwDBGrid1->clearSelection();
    } catch (const std::exception &e) {
        fail(e, "actDeleteItemExecute");
    }
    UpdateActions();
}

// Mind the sense: true means refused, with the message already shown, and the caller should
// return.
bool TfraPropertyRec::refuseWithoutRights() const {
    TdtmTarvex *t = dtmTarvex;
    if (IsFull(t->xsTvxAccessLevel) && !t->xbIsRelease && !t->xbViewMode) return false;
    ui::MessageBox::warning(QLatin1String(kNoRights));
    return true;
}

QString TfraPropertyRec::inmateName() const {
    const db::DataSet *booking = dtmTarvex->xsJailTableInUse;
    return FormatPersonName(recText(booking, "FNAME"), recText(booking, "MNAME"), recText(booking, "LNAME"),
                            recText(booking, "TITLE"));
}

void TfraPropertyRec::releaseSelectedItems() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *p = t->qryProperty;
    db::DataSet *items = t->qryPropItems;
    try {
        if (refuseWithoutRights()) return;
        if (!p->isActive() || p->isEmpty()) {
            ui::MessageBox::warning(QStringLiteral("No records to Release or Unrelease"));
            return;
        }
        if (recordReleased()) {
            ui::MessageBox::warning(
                QStringLiteral("Record can't be altered. Property record has been returned "
                               "totally to the inmate or released to a relative."));
            return;
        }
        for (const char *f : {"RECDATE", "RECTIME", "RECOFFNO", "RECOFFNAME"})
            if (recText(p, f).isEmpty()) {
                ui::MessageBox::warning(QStringLiteral(
                    "Cannot release or return Property Items from an incomplete record.\r\n\r\n Either "
                    "Receive Date, Receive Time, Receive Officer Name or \r\nPersonnel No has not been "
                    "filled "
                    "in."));
                return;
            }
        if (!ui::MessageBox::confirm(QStringLiteral("Are you sure you want to release this item record?")))
            return;
        // Each description carries an ErrorMessage when that item may not be released. Such items
        // are still handed to the recipient window, but the loop below leaves them out.
        const QList<TItemForRelease> listed = describeSelected(TdmPropertyCommon::GetItemForRelease);
        TMniResult to;
        // Both leaving the window and returning without a name end the step before anything is
        // written.
        if (!SelectReleaseRecipient(inmateName(), listed, t, to) || to.PersonName.isEmpty()) return;
        const QString bookNo = recText(p, "BOOKNO");
        try {
            // All items and the states of their containers are stored together or not at all. An
            // item without a container has a ContainerId that reads as 0, and no container state
            // is touched for it.
            db::inTransaction(*t->dbJAIL, [&] {
                for (const TItemForRelease &i : listed) {
                    if (!i.ErrorMessage.isEmpty()) continue; // cash and items already out
                    items->gotoBookmark(i.BookMark);
                    items->edit();
                    items->fieldByName(QStringLiteral("ReleaseName"))->setValue(to.PersonName);
                    items->fieldByName(QStringLiteral("ReleaseToMni"))->setValue(to.MniNumber);
                    items->fieldByName(QStringLiteral("ReleasedDateTime"))->setValue(TdtmTarvex::Now());
                    items->fieldByName(QStringLiteral("Release"))->setValue(true);
                    items->post();
                    // On the jail connection, so that the status sees the release not yet committed.
                    if (const int container = recText(items, "ContainerId").toInt())
                        dtmJAILCFG->UpdateContainerStatus(recText(items, "LocKey").toInt(), container,
                                                          QStringLiteral("AVAILABLE"), bookNo, t->dbJAIL);
                }
            });
        } catch (...) {
            ReopenKeepPosition(items); // rows changed before the failure show what is stored
            throw;
        }
    } catch (const db::Abort &) {
        // shown where it happened; nothing was changed
    } catch (const std::exception &e) {
        fail(e, "actReleaseSelectedItemExecute");
    }
    UpdateActions();
}

void TfraPropertyRec::unreleaseItems() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *p = t->qryProperty;
    db::DataSet *items = t->qryPropItems;
    try {
        if (!p->isActive() || p->isEmpty()) {
            ui::MessageBox::warning(QStringLiteral("No records to Release or Unrelease."));
            return;
        }
        if (recordReleased()) {
            ui::MessageBox::warning(
                QStringLiteral("Items can't be unreleased. Property group has been returned "
                               "to the inmate or released to a relative."));
            return;
        }
        if (refuseWithoutRights()) return;
        if (!ui::MessageBox::confirm(QStringLiteral("Are you sure you want to unrelease these items?")))
            return;
        const QString bookNo = recText(p, "BOOKNO");
        // The selection may be mixed: items that are not released are passed over in the loop, so
        // their containers are not touched.
        const QList<db::Bookmark> marked = SelectedItems();
        try {
            db::inTransaction(*t->dbJAIL, [&] {
                for (db::Bookmark b : marked) {
                    items->gotoBookmark(b);
                    if (!recFlag(items, "Release")) continue;
                    items->edit();
                    items->fieldByName(QStringLiteral("Release"))->setValue(false);
                    items->fieldByName(QStringLiteral("ReleaseName"))->setValue(QString());
                    items->fieldByName(QStringLiteral("ReleaseToMni"))->setValue(QString());
                    // An invalid QVariant stores null, as a date field has no empty text to go
                    // back to.
                    items->fieldByName(QStringLiteral("ReleasedDateTime"))->setValue(QVariant());
                    items->post();
                    // The reverse of the release: the item still names its container, which is
                    // therefore marked as in use again. An item without one reads as 0 and is
                    // passed over.
                    if (const int container = recText(items, "ContainerId").toInt())
                        dtmJAILCFG->UpdateContainerStatus(recText(items, "LocKey").toInt(), container,
                                                          QStringLiteral("INUSE"), bookNo, t->dbJAIL);
                }
            });
        } catch (...) {
            ReopenKeepPosition(items);
            throw;
        }
    } catch (const db::Abort &) {
        // shown where it happened; nothing was changed
    } catch (const std::exception &e) {
        fail(e, "actUnreleaseExecute");
    }
    UpdateActions();
}

// Opens or shuts the entries that the user fills in for a return. The grey background is set by
// hand along with the enabled state, so that shut fields can be told from open ones. The officer's
// number needs no handling here, being read-only.
void TfraPropertyRec::setReturnFieldsOpen(bool open) {
    for (QWidget *w : std::initializer_list<QWidget *>{dtpRetDate, dtpRetTime, cbRetOfficer}) {
        w->setEnabled(open);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, open ? QColor(Qt::white) : QColor(0xC0, 0xC0, 0xC0));
        w->setPalette(pal);
    }
}

// A release asks for more than a save does: a record with a location and officer name but no
// officer number can be saved, yet fails here.
bool TfraPropertyRec::receiptComplete() const {
    const db::DataSet *p = dtmTarvex->qryProperty;
    for (const char *f : {"RECDATE", "RECTIME", "RECOFFNO", "RECOFFNAME"})
        if (recText(p, f).isEmpty()) return false;
    return true;
}

// The checks go from incomplete to already released to the question, so the user is asked only
// when the release can go ahead. False covers all the refusals, each already explained on screen.
bool TfraPropertyRec::confirmWholeRelease(const char *incomplete, const char *question) const {
    if (!receiptComplete()) {
        ui::MessageBox::warning(QLatin1String(incomplete));
        return false;
    }
    if (recordReleased()) {
        ui::MessageBox::warning(QStringLiteral("This property record has already been released."));
        return false;
    }
    return ui::MessageBox::confirm(QLatin1String(question));
}

// The caller chooses the function that judges each item, for a release or for a container change.
// The walk leaves the dataset on the last item described, so callers go to each item by its
// bookmark afterwards.
QList<TItemForRelease> TfraPropertyRec::describeSelected(TItemForRelease (*describe)(db::DataSet &)) const {
    db::DataSet *items = dtmTarvex->qryPropItems;
    QList<TItemForRelease> listed;
    for (db::Bookmark b : SelectedItems()) {
        items->gotoBookmark(b);
        listed << describe(*items);
    }
    return listed;
}

// Ticking the box releases nothing; it opens the return fields, and the two release buttons do the
// work. Unticking has two meanings: on a released record it offers to undo the release, on an open
// one it clears the return entries and shuts the fields.
void TfraPropertyRec::releaseAllChanged(bool ticked) {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *p = t->qryProperty;
    try {
        if (ticked) {
            setReturnFieldsOpen(true);
        } else if (recordReleased()) {
            // The undo changes all items of the record, so their locks are taken before the
            // question is asked.
            RecordItemLocks locks(*t);
            if (ui::MessageBox::confirm(
                    QStringLiteral("Are you sure you wish to UNDO the release of this property "
                                   "record and clear all related fields?"))) {
                // The record's own changes first, so that the undo is not written over by them.
                if (p->isEditing()) t->PostPropertyRec();
                t->GoUnreleasePropertyItems(recText(p, "BOOKNO"), recText(p, "PROPERTYNO"));
                setReturnFieldsOpen(false);
            }
        } else {
            if (!p->isEditing()) p->edit();
            for (const char *f : {"RETTIME", "RETOFFNAME", "RETOFFNO", "RELEASETONAME", "RELEASETOMNINO"})
                p->fieldByName(QLatin1String(f))->setValue(QVariant());
            p->fieldByName(QStringLiteral("PROPRELEASE"))->setValue(false);
            setReturnFieldsOpen(false);
        }
        if (p->isEditing()) t->PostPropertyRec();
        // The record is read again so that the recordReleased test below sees what is stored,
        // including the result of the undo, and not the values from before.
        ReopenKeepPosition(p);
    } catch (const db::Abort &) {
        // shown where it happened
    } catch (const std::exception &e) {
        fail(e, "actReleaseAllPropertiesExecute");
    }
    // A record still released (the undo declined or failed) keeps the box ticked.
    if (!chkReleaseAllItems->isChecked() && recordReleased()) {
        // Without the blocker, setChecked would raise toggled and run this method again from
        // inside itself.
        QSignalBlocker quiet(chkReleaseAllItems);
        chkReleaseAllItems->setChecked(true);
        setReturnFieldsOpen(true);
    }
    UpdateActions();
}

// Shared last step of both whole-record releases. The callers have already checked the record,
// asked the user and taken the item locks; errors are passed on to them after the display has been
// put right.
void TfraPropertyRec::releaseRecord(const QString &name, const QString &number, const QString &note) {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *p = t->qryProperty;
    const QString bookNo = recText(p, "BOOKNO"), propertyNo = recText(p, "PROPERTYNO");
    try {
        db::inTransaction(*t->dbJAIL, [&] {
            if (!p->isEditing()) p->edit();
            // An empty number is stored as null, so a recipient without one does not get a blank
            // text.
            p->fieldByName(QStringLiteral("RELEASETOMNINO"))
                ->setValue(number.isEmpty() ? QVariant() : QVariant(number));
            p->fieldByName(QStringLiteral("RELEASETONAME"))->setValue(name);
            p->fieldByName(QStringLiteral("PROPRELEASE"))->setValue(true);
            // The record, its items and the booking's containers are changed in this order on one
            // connection and in one transaction, so a record marked as released with its items
            // still in storage cannot be left behind.
            t->PostPropertyRec();
            TdtmTarvex::ReleasePropertyRecordItems(*t->dbJAIL, bookNo, propertyNo, name, number,
                                                   TdtmTarvex::Now());
            TdtmTarvex::FreeBookingContainers(bookNo, *t->dbJAIL);
        });
    } catch (...) {
        // Nothing was stored: the record shows what the database holds.
        if (p->isEditing()) p->cancel();
        // Needed even when the record is no longer in edit state: if the post went through and a
        // later step failed, the dataset still shows the release that the rollback took back.
        ReopenKeepPosition(p);
        throw;
    }
    // Reached only after the transaction has succeeded, so a failed release leaves no entry here.
    t->WriteTarvexTransLog(recText(t->xsJailTableInUse, "BOOKNO"), propertyNo, number, note,
                           QStringLiteral("TVXIPROP"), etUpdate);
    // The released record is shut again; the items list is reloaded below because its rows were
    // changed directly in the database.
    gbRecord->setEnabled(false);
    ReopenKeepPosition(t->qryPropItems); // back on the item that was current
}

void TfraPropertyRec::releaseToInmate() {
    TdtmTarvex *t = dtmTarvex;
    try {
        // The locks come before the question, so a user is not asked about a record that someone
        // else is working on.
        RecordItemLocks locks(*t);
        if (!confirmWholeRelease(
                "Cannot release or return property from an incomplete record.\r\n\r\n Either "
                "Receive Date, Receive Time, Receive Officer Name or \r\nPersonnel No has not "
                "been filled in.",
                "Are you sure you want to release this Property record?"))
            return;
        const db::DataSet *booking = t->xsJailTableInUse;
        // Builds "last, first middle" from the booking, and the number passed on is the inmate's
        // own; no recipient window is needed.
        const QString name = recText(booking, "LNAME") + QStringLiteral(", ") + recText(booking, "FNAME") +
                             QLatin1Char(' ') + recText(booking, "MNAME");
        releaseRecord(name, t->xsTvxMNINO, QStringLiteral("Release To Inmate"));
    } catch (const db::Abort &) {
        // shown where it happened; nothing was changed
    } catch (const std::exception &e) {
        fail(e, "actReleaseToInmateExecute");
    }
    UpdateActions();
}

void TfraPropertyRec::releaseToRelative() {
    TdtmTarvex *t = dtmTarvex;
    try {
        if (!confirmWholeRelease(
                "Cannot release or return property from an incomplete record. Either Receive "
                "Date, Receive Time, Receive Officer Name or Personnel No has not been fill in.",
                "Are you sure you want to Release this property record ?"))
            return;
        RecordItemLocks locks(*t);
        // Selects every item so that describeSelected lists the whole record for the recipient
        // window. The list is for display: releaseRecord goes by the record's keys and not by the
        // selection.
        fraItems->wwDBGrid1->selectAll();
        const QList<TItemForRelease> listed = describeSelected(TdmPropertyCommon::GetItemForRelease);
        TMniResult to;
        // Leaving here releases nothing; the locks are given back as the function returns, though
        // all rows stay selected in the grid.
        if (!SelectReleaseRecipient(inmateName(), listed, t, to) || to.PersonName.isEmpty()) return;
        releaseRecord(to.PersonName, to.MniNumber, QStringLiteral("Release To Relative"));
    } catch (const db::Abort &) {
        // shown where it happened; nothing was changed
    } catch (const std::exception &e) {
        fail(e, "actReleaseToRelativeExecute");
    }
    UpdateActions();
}

// Moves the selected items into one container of the record's location. The user chooses first,
// then the keys and old containers are noted, and last the rows and container states change in one
// transaction.
void TfraPropertyRec::swapContainer() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *p = t->qryProperty;
    db::DataSet *items = t->qryPropItems;
    try {
        const QString bookNo = recText(p, "BOOKNO");
        RecordItemLocks locks(*t);
        const TPropertyGroup group = PropertyGroup();
        const QList<TItemForRelease> listed = describeSelected(TdmPropertyCommon::GetItemForContainerSwap);
        const std::unique_ptr<TContainerInfo> chosen = SelectContainerForSwap(group, t, listed, t);
        // No container chosen means the user backed out.
        if (!chosen) return;
        // Keeps where each item was, because after the update the row names the new container and
        // the old one could no longer be marked as available.
        struct Moving {
            QString key;
            int location, container;
        };
        QList<Moving> moving;
        for (const TItemForRelease &i : listed) {
            if (!i.ErrorMessage.isEmpty()) continue; // released, kept, or cash in the account
            items->gotoBookmark(i.BookMark);
            moving << Moving{recText(items, "UNIQUEKEY"), recText(items, "LOCKEY").toInt(),
                             recText(items, "CONTAINERID").toInt()};
        }
        // The rows change by key: the item locks above hold them against every dataset.
        try {
            db::inTransaction(*t->dbJAIL, [&] {
                for (const Moving &m : moving) {
                    // The record's location too: items that lost theirs with a location change get it back.
                    t->dbJAIL->execute(
                        QStringLiteral("UPDATE TVXPITEMS SET CONTAINERID = :CONTAINERID, LOCATION = "
                                       ":LOCATION, LOCKEY = :LOCKEY WHERE UNIQUEKEY = :UNIQUEKEY"),
                        {{QStringLiteral("CONTAINERID"), chosen->ContainerId},
                         {QStringLiteral("LOCATION"), chosen->Description},
                         {QStringLiteral("LOCKEY"), group.LocationId},
                         {QStringLiteral("UNIQUEKEY"), m.key}});
                    // An item that had no container reads as 0 and frees nothing.
                    if (m.container)
                        dtmJAILCFG->UpdateContainerStatus(m.location, m.container,
                                                          QStringLiteral("AVAILABLE"), bookNo, t->dbJAIL);
                }
                // Comes after the loop on purpose. If items from containers 7 and 9 are moved to
                // 9, the loop asks for AVAILABLE on both, and this last call sets 9 to INUSE; the
                // other way round 9 could end as available with items in it.
                dtmJAILCFG->UpdateContainerStatus(group.LocationId, chosen->ContainerId,
                                                  QStringLiteral("INUSE"), bookNo, t->dbJAIL);
            });
        } catch (...) {
            ReopenKeepPosition(items);
            throw;
        }
        // The rows were changed by direct SQL, which the dataset does not notice, so it has to be
        // read again.
        ReopenKeepPosition(items);
    } catch (const db::Abort &) {
        // shown where it happened; nothing was changed
    } catch (const std::exception &e) {
        fail(e, "actSwapContainerExecute");
    }
    UpdateActions();
}

void TfraPropertyRec::printReport() {
    TdtmTarvex *t = dtmTarvex;
    try {
        // The printout is a function registered from elsewhere; calling an empty std::function
        // would throw, so with none registered the step ends quietly.
        if (!PropertyPrintouts().PropertyReport) return;
        const QString propertyNo = recText(t->qryProperty, "PROPERTYNO");
        {
            // The inner block limits the wait cursor to the printing itself; the log entry is
            // written after it has ended and only if the printout did not throw.
            ui::WaitCursor wait;
            PropertyPrintouts().PropertyReport(t->xbIsRelease, false, propertyNo, t->xsTvxNO,
                                               t->xsFacilityID);
        }
        t->WriteTarvexTransLog(recText(t->xsJailTableInUse, "BOOKNO"), propertyNo, QString(),
                               QStringLiteral("Print Property"), QStringLiteral("TVXIPROP"), etPrint);
    } catch (const std::exception &e) {
        fail(e, "actPrintPropertyReportExecute");
    }
}

void TfraPropertyRec::spellCheck() {
    try {
        SpellCheckMemo(memComments, dtmTarvex->xsTvxUserName);
    } catch (const std::exception &e) {
        fail(e, "actSpellCheckExecute");
    }
}

// Watches three widgets: the grid for the focus colour, the location picker for refreshing and
// Enter, the comments for Escape. Returning true swallows the event; everything else goes on to
// QFrame.
bool TfraPropertyRec::eventFilter(QObject *watched, QEvent *event) {
    if (fraItems && watched == fraItems->wwDBGrid1 &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The title of the items group turns blue while the grid has the keyboard and takes the
        // frame's own text colour again when it leaves.
        QPalette pal = gbItems->palette();
        pal.setColor(QPalette::WindowText, event->type() == QEvent::FocusIn
                                               ? QColor(Qt::blue)
                                               : palette().color(QPalette::WindowText));
        gbItems->setPalette(pal);
    }
    // Entering the location picker shows the rooms as they are now; Enter opens its list.
    if (watched == cbLocation && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        // Focus that comes back from a popup is excluded above, as closing the drop-down list
        // returns it that way; reloading then would pull the list away in the middle of a pick.
        dtmJAILCFG->qryPropertyLocations->close();
        dtmJAILCFG->qryPropertyLocations->open();
    }
    if (watched == cbLocation && event->type() == QEvent::KeyPress &&
        (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return ||
         static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter)) {
        cbLocation->showPopup();
        // Swallowed, because Enter passed on to a dialog would press its default button.
        return true;
    }
    // Escape in the comments does not cancel the record.
    if (watched == memComments && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        return true;
    return QFrame::eventFilter(watched, event);
}

// --- the detail host's road for kind 1 ----------------------------------------------------------

void RegisterPropertyFrame() {
    // Tells the detail host how to build this frame. The frame is created as a child of the host,
    // which therefore deletes it; control points to the same object, so the host must not free it
    // separately.
    TDetailFrameEntry e;
    e.Create = [](TfrmDetails &host, bool, IDetailFrameControl *&control) -> QWidget * {
        auto *frame = new TfraPropertyRec(&host);
        host.ParentFrame(frame);
        // Runs after the frame has been placed in the host, so any message or refresh it causes
        // already has its proper window.
        frame->InitializePropGUI();
        control = frame;
        return frame;
    };
    RegisterDetailFrame(1, std::move(e));
}
