// The record view's releases of a whole property record, to the inmate or to a relative, from the
// pop-up menu of the "Inmate Property" list.
#include "PropertyRelease.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/signin/dtmAccess.h"
#include "fraTvxGenericGrid.h"
#include "fraTvxInmRecView.h"
#include "frmTvxInmRecView.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QMenu>
#include <QTableView>

namespace {

// Releases a whole property record, either to the inmate or to a relative chosen in a registered
// dialog. Both menu actions run ReleaseProperty and differ only in the callback that supplies the
// recipient's name and number. ReleaseProperty checks the record, locks its items, asks for
// confirmation and the recipient, and then changes record, items and containers in one
// transaction. The locks are given back at the end, after a failure too. The dialog's chooser sits
// in a function-local static and may be empty, which keeps the relative action disabled.
TPropertyRecipientChooser &recipientChooser() {
    static TPropertyRecipientChooser c;
    return c;
}

QString releaseText(const db::DataSet *d, const char *name) {
    return CurrentRowText(d, name).trimmed();
}

// The inmate's name from the booking row, with its suffix when asked.
QString inmateName(db::DataSet *booking, bool withSuffix) {
    return FormatPersonName(releaseText(booking, "FNAME"), releaseText(booking, "MNAME"),
                            releaseText(booking, "LNAME"),
                            withSuffix ? releaseText(booking, "TITLE") : QString());
}

// Locking and unlocking share this filter, so both address the same item rows.
const char *const kRecordItems = "BOOKNO = :BOOKNO AND PROPERTYNO = :PROPERTYNO";

} // namespace

void SetPropertyRecipientChooser(TPropertyRecipientChooser chooser) {
    recipientChooser() = std::move(chooser);
}

const TPropertyRecipientChooser &PropertyRecipientChooser() {
    return recipientChooser();
}

// Builds the pop-up and its two actions, which start disabled until updatePropertyReleaseActions
// finds a record that may be released.
void TfrmTvxInmRecView::buildPropertyReleaseActions() {
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    auto *popup = new QMenu(f->fraProperty);
    popup->setObjectName(QStringLiteral("ppmInmateProperty"));
    actReleasePropertyToReleative = popup->addAction(QStringLiteral("Release To Relative"));
    actReleasePropertyToReleative->setObjectName(QStringLiteral("actReleasePropertyToReleative"));
    actReleaseToInmate = popup->addAction(QStringLiteral("Release To Inmate"));
    actReleaseToInmate->setObjectName(QStringLiteral("actReleaseToInmate"));
    for (QAction *a : {actReleasePropertyToReleative, actReleaseToInmate})
        a->setEnabled(false);
    connect(actReleasePropertyToReleative, &QAction::triggered, this, [this] {
        ReleaseProperty([this](QString &name, QString &number) {
            TdtmTarvex *t = dtmTarvex;
            const QString bookNo = releaseText(t->qryProperty, "BOOKNO");
            const QString propertyNo = releaseText(t->qryProperty, "PROPERTYNO");
            // The chooser expects the items open on one property record, so the query is reopened
            // for the selected booking and property number.
            ReopenWithParams({t->qryPropItems}, QStringLiteral("BookNo;PropertyNo"),
                             QVariantList{bookNo, propertyNo});
            const TPropertyRecipient r =
                PropertyRecipientChooser()(inmateName(booking(), true), *t->qryPropItems);
            t->qryPropItems->close();
            // A cancelled dialog gives an empty name, which ReleaseProperty takes as the sign to
            // change nothing.
            name = r.Name;
            number = r.MniNumber;
        });
    });
    connect(actReleaseToInmate, &QAction::triggered, this, [this] {
        ReleaseProperty([this](QString &name, QString &number) {
            // The inmate's own release needs no dialog: the name comes from the booking row
            // without its suffix, the number from the module.
            name = inmateName(booking(), false);
            number = dtmTarvex->xsTvxMNINO;
        });
    });
    QTableView *grid = f->fraProperty->wwDBGrid1;
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the grid's coordinates, so it is mapped to the screen before the
    // menu opens there.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [popup, grid](const QPoint &at) { popup->popup(grid->viewport()->mapToGlobal(at)); });
}

void TfrmTvxInmRecView::updatePropertyReleaseActions() {
    if (!actReleaseToInmate) return; // not built yet
    const TdtmTarvex *t = dtmTarvex;
    const TRecordEditRules r = EditRules();
    // Needs both the release right and the add right, a booking that is neither released nor
    // view-only, and a selected property record.
    const bool on = IsFull(t->xsReleaseProperty) && IsFull(t->xsAddProperty) && !r.Modes.Released &&
                    !r.Modes.ViewOnly && t->qryProperty->isActive() && !t->qryProperty->isEmpty();
    actReleaseToInmate->setEnabled(on);
    // The relative also needs a registered chooser, since calling an empty std::function throws.
    actReleasePropertyToReleative->setEnabled(on && bool(PropertyRecipientChooser()));
}

// Takes the recipient as a callback that runs only after the checks, the locks and the
// confirmation. Returns before the locking may leave directly; once the items are locked, control
// has to reach the unlock at the end.
void TfrmTvxInmRecView::ReleaseProperty(
    const std::function<void(QString &name, QString &number)> &recipient) {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *record = t->qryProperty;
    // The same connection takes and gives back the locks.
    db::Connection *c = t->qryPropItems->connection();
    db::Params keys;
    bool locked = false;
    try {
        if (!record->isActive() || record->isEmpty()) {
            ui::MessageBox::warning(QStringLiteral("There are no records to Release."));
            return;
        }
        // One blank field among the four receiving details is enough to refuse the release; blanks
        // alone count as empty.
        for (const char *field : {"RECDATE", "RECTIME", "RECOFFNO", "RECOFFNAME"})
            if (releaseText(record, field).isEmpty()) {
                ui::MessageBox::warning(QStringLiteral(
                    "Cannot release or return property from an incomplete record.\r\n\r\nPossible "
                    "causes are Receive Date, Receive Time, Receiving Officer Name or Personnel No "
                    "have not been filled in."));
                return;
            }
        // A record already released is refused, so its return date and officer are not
        // overwritten.
        if (record->fieldByName(QStringLiteral("PROPRELEASE"))->asBoolean()) {
            ui::MessageBox::warning(QStringLiteral("Selected Property record is already release"));
            return;
        }
        const QString bookNo = releaseText(record, "BOOKNO");
        const QString propertyNo = releaseText(record, "PROPERTYNO");
        keys.set(QStringLiteral("BOOKNO"), bookNo);
        keys.set(QStringLiteral("PROPERTYNO"), propertyNo);
        LockRecordsWhere(c, QStringLiteral("TVXPITEMS"), QLatin1String(kRecordItems), nullptr, keys);
        // Set only after the locking call has returned, so a failure in it leads to no unlocking.
        locked = true;
        // Declining skips the block without a return and so still reaches the unlock.
        if (ui::MessageBox::confirm(
                QStringLiteral("Are you sure you want to release this Property Record?"))) {
            ui::WaitCursor wait;
            QString name, number;
            recipient(name, number);
            if (!name.isEmpty()) {
                t->WriteTarvexTransLog(releaseText(booking(), "BOOKNO"), propertyNo, number,
                                       QStringLiteral("Release Property"), QStringLiteral("TVXIPROP"),
                                       etUpdate);
                // Read once, so the record and its items carry the same release time.
                const QDateTime now = TdtmTarvex::Now();
                const QString login = t->xsTvxUserName;
                // The record, its items and the containers they leave change together or not at all.
                db::inTransaction(*t->dbJAIL, [&] {
                    record->edit();
                    record->fieldByName(QStringLiteral("PROPRELEASE"))->setValue(true);
                    // Date and time live in separate fields: a release at 14:30 stores the day at
                    // 00:00 here, and 14:30 on the zero date of OLE automation in RETTIME.
                    record->fieldByName(QStringLiteral("RETDATE"))
                        ->setValue(QDateTime(now.date(), QTime(0, 0)));
                    record->fieldByName(QStringLiteral("RETTIME"))
                        ->setValue(QDateTime(QDate(1899, 12, 30), now.time()));
                    record->fieldByName(QStringLiteral("RETOFFNAME"))
                        ->setValue(dtmAccess->GetLoginOFFNAME(login));
                    record->fieldByName(QStringLiteral("RETOFFNO"))
                        ->setValue(dtmAccess->GetLoginPERNO(login));
                    record->post();
                    // The items are released before the containers are freed, both on the
                    // connection that holds the transaction.
                    TdtmTarvex::ReleasePropertyRecordItems(*t->dbJAIL, bookNo, propertyNo, name, number, now);
                    TdtmTarvex::FreeBookingContainers(bookNo, *t->dbJAIL);
                });
                // Reads the record again after the commit while keeping the user's place in the
                // list.
                ReopenKeepPosition(record);
            }
        }
    } catch (const std::exception &e) {
        // An edit that failed before its post is dropped, or the dataset would stay in edit state.
        if (record->isEditing()) record->cancel();
        ui::setScreenCursor(Qt::ArrowCursor);
        LogError(t->xsTvxUserName, QString::fromUtf8(e.what()) +
                                       QStringLiteral(" / procedure: TfrmTvxInmRecView.ReleaseProperty"));
    }
    // Runs after success, refusal and failure alike; an error here is swallowed, so UpdateActions
    // is still reached.
    if (locked) {
        try {
            UnlockRecordsWhere(c, QStringLiteral("TVXPITEMS"), QLatin1String(kRecordItems), keys);
        } catch (const std::exception &) {
            // the locks end with the session anyway
        }
    }
    UpdateActions();
}
