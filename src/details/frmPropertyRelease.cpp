/*
 * Settles who receives an inmate's released property and hands back a name with an optional MNI
 * number. The constructor builds the widgets, the first showing sorts the items into those to
 * release and those refused, and the release button stays off until there is an item and a name.
 * Name and number are kept apart: the edit holds the name, FSelectedMni the number, and a change
 * of the text drops the number. SelectReleaseRecipient runs the dialog modally and copies the
 * answer out; RegisterPropertyRecipientDialog hooks that into the record view as a callback.
 */
#include "frmPropertyRelease.h"
#include "PropertyItemLists.h"
#include "booking/BookingInterfaces.h"
#include "booking/dtmJailMNI.h"
#include "booking/dtmTarvex.h"
#include "booking/utKvxLinkDll.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/StringDateHelpers.h"
#include "platform/ui/UpperCaseValidator.h"
#include "recordview/PropertyRelease.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shown text and marker at once: nameChanged compares the label with it to tell whether a number
// is still held, so the label and FSelectedMni must change together.
const char *const kNoMniNumber = "<No MNI Number>";

} // namespace

TfrmPropertyRelease *TfrmPropertyRelease::CreateForRelease(QWidget *owner, const QString &inmateName,
                                                           const QList<TItemForRelease> &items,
                                                           IUserInformation *userInfo) {
    return new TfrmPropertyRelease(owner, inmateName, items, userInfo);
}

// FItemsList is a reference to the caller's list and is read only at the first showing, so that
// list must outlive the constructor call and still exist when the dialog appears.
TfrmPropertyRelease::TfrmPropertyRelease(QWidget *owner, const QString &inmateName,
                                         const QList<TItemForRelease> &items, IUserInformation *userInfo)
    : TVtxThemeForm(owner), FUserInfo(userInfo), FItemsList(items) {
    setObjectName(QStringLiteral("frmPropertyRelease"));
    setWindowTitle(QStringLiteral("Release Inmate Property"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PropertyHeading(this, "lblInmateHeading", QStringLiteral("Inmate")));
    lblInmateName = new QLabel(inmateName, this);
    lblInmateName->setObjectName(QStringLiteral("lblInmateName"));
    layout->addWidget(lblInmateName);

    layout->addWidget(PropertyHeading(this, "lblReleaseToHeading", QStringLiteral("Release To")));
    auto *to = new QGridLayout;
    to->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 0);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setValidator(new ui::UpperCaseValidator(edtName));
    to->addWidget(edtName, 0, 1);
    btnPick = new QPushButton(QStringLiteral("Pick"), this);
    btnPick->setObjectName(QStringLiteral("btnPick"));
    to->addWidget(btnPick, 0, 2);
    to->addWidget(new QLabel(QStringLiteral("MNI Number:"), this), 1, 0);
    lblMniNumber = new QLabel(this);
    lblMniNumber->setObjectName(QStringLiteral("lblMniNumber"));
    to->addWidget(lblMniNumber, 1, 1);
    layout->addLayout(to);

    lblCantRelease = PropertyHeading(this, "lblCantRelease", QStringLiteral("Can't Be Released"));
    QPalette red = lblCantRelease->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblCantRelease->setPalette(red);
    layout->addWidget(lblCantRelease);
    lstErrors = new QListWidget(this);
    lstErrors->setObjectName(QStringLiteral("lstErrors"));
    layout->addWidget(lstErrors);
    lblItemsToRelease = PropertyHeading(this, "lblItemsToRelease", QStringLiteral("Items to release"));
    layout->addWidget(lblItemsToRelease);
    lblItemCount = new QLabel(this);
    lblItemCount->setObjectName(QStringLiteral("lblItemCount"));
    layout->addWidget(lblItemCount);
    lstItems = new QListWidget(this);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    layout->addWidget(lstItems, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnReleaseProperty = new QPushButton(QStringLiteral("Release Property"), this);
    btnReleaseProperty->setObjectName(QStringLiteral("btnReleaseProperty"));
    btnReleaseProperty->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnReleaseProperty);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(520, 460);

    connect(btnPick, &QPushButton::clicked, this, &TfrmPropertyRelease::pick);
    connect(edtName, &QLineEdit::textChanged, this, &TfrmPropertyRelease::nameChanged);
    // ReleaseTo is set before accept(), so it is complete when exec() returns; Cancel goes
    // straight to reject and leaves it empty.
    connect(btnReleaseProperty, &QPushButton::clicked, this, [this] {
        ReleaseTo.PersonName = edtName->text();
        ReleaseTo.MniNumber = FSelectedMni;
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmPropertyRelease::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    if (lstItems->count() > 0 || lstErrors->count() > 0) return; // filled at the first showing
    const int n = FillPropertyItemLists(FItemsList, lblCantRelease, lstErrors, lstItems);
    // The singular is for exactly 1; a count of 0 reads "0 items will be released."
    lblItemCount->setText(n == 1 ? QStringLiteral("1 item will be released.")
                                 : QStringLiteral("%1 items will be released.").arg(n));
    // Has to follow the filling, since updateRelease counts the rows of lstItems.
    updateRelease();
}

// The number plays no part here: a typed name without one is enough, but an empty name or an empty
// item list blocks the release.
void TfrmPropertyRelease::updateRelease() {
    btnReleaseProperty->setEnabled(lstItems->count() > 0 && !edtName->text().isEmpty());
}

void TfrmPropertyRelease::nameChanged() {
    // A name typed in carries no person number.
    if (lblMniNumber->text() != QLatin1String(kNoMniNumber)) {
        // Runs once after a pick: the first changed character puts the marker in the label, and
        // further typing finds it there and skips the block.
        lblMniNumber->setText(QLatin1String(kNoMniNumber));
        FSelectedMni.clear();
    }
    updateRelease();
}

// Lets the user choose a person in the name index, then reads that person's name by the chosen
// key. Each early return leaves the name and number already in the dialog as they were.
void TfrmPropertyRelease::pick() {
    TUserInformation user;
    if (FUserInfo) FUserInfo->GetCurrentUser(user);
    QString chosen;
    CallMasterNameIndexLinked(QString(), user.UserName, QStringLiteral("Tarvex Record"), false, chosen);
    if (chosen.isEmpty()) return;
    db::DataSet *person = dtmJailMNI->qryMNI_Select;
    QString name;
    try {
        ReopenWithParam(person, QStringLiteral("KORVID"), chosen);
        if (!person->isEmpty()) {
            auto part = [person](const char *f) {
                return person->fieldByName(QLatin1String(f))->asString().trimmed();
            };
            name = FormatPersonName(part("FNAME"), part("MNAME"), part("LNAME"), part("TITLE"));
        }
        // The query belongs to dtmJailMNI, not to this dialog, so it is closed after a read and
        // after a failure alike.
        person->close();
    } catch (const std::exception &) {
        person->close(); // a person the index cannot read gives no name
    }
    // Covers both a key that found no row and a read that failed.
    if (name.isEmpty()) return;
    // The name must go in first: setText fires textChanged, and nameChanged then clears the
    // number. With "123" chosen, the label turns to the marker and only then to "123"; in the
    // other order the number would be lost.
    edtName->setText(name);
    lblMniNumber->setText(chosen);
    FSelectedMni = chosen;
}

bool SelectReleaseRecipient(const QString &inmateName, const QList<TItemForRelease> &items,
                            IUserInformation *userInfo, TMniResult &result) {
    // Cleared before the dialog runs, so a cancel cannot hand back a recipient left over from an
    // earlier call.
    result = TMniResult();
    // Created without a parent, so this pointer is the sole owner; ReleaseTo is copied out before
    // the dialog is destroyed.
    std::unique_ptr<TfrmPropertyRelease> dlg(
        TfrmPropertyRelease::CreateForRelease(nullptr, inmateName, items, userInfo));
    if (dlg->exec() != QDialog::Accepted) return false;
    result = dlg->ReleaseTo;
    return true;
}

void RegisterPropertyRecipientDialog() {
    SetPropertyRecipientChooser([](const QString &inmateName, db::DataSet &itemRows) {
        QList<TItemForRelease> items;
        // Copies each row into a plain list, as the dialog takes no dataset; itemRows is left
        // standing at its end.
        for (itemRows.first(); !itemRows.eof(); itemRows.next())
            items << TdmPropertyCommon::GetItemForRelease(itemRows);
        TMniResult chosen;
        // The answer is not looked at, because a cancel leaves both texts empty and the release
        // button needs a name: an empty PersonName tells the caller that nobody was chosen.
        SelectReleaseRecipient(inmateName, items, dtmTarvex, chosen);
        return TPropertyRecipient{chosen.PersonName, chosen.MniNumber};
    });
}
