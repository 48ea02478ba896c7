/*
 * Asks which container the items of a property record shall move to; it only returns the choice
 * and moves nothing itself. The container frame signals each change of selection, and
 * showSelection turns that into the heading and the state of the switch button, which needs both a
 * movable item and a container. The items are sorted into movable and refused at the first
 * showing. After OK, ChosenContainer builds the answer and SelectContainerForSwap passes it to its
 * caller.
 */
#include "frmPropertySwitchContainer.h"
#include "PropertyItemLists.h"
#include "booking/BookingInterfaces.h"
#include "fraContainerPicker.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPropertySwitchContainer *TfrmPropertySwitchContainer::CreateForSwap(QWidget *owner,
                                                                        const TPropertyGroup &group,
                                                                        IReportMaster *appInfo,
                                                                        const QList<TItemForRelease> &items,
                                                                        IUserInformation *userInfo) {
    return new TfrmPropertySwitchContainer(owner, group, appInfo, items, userInfo);
}

// appInfo is used without a test and must not be null. The item list is held by reference until
// the first showing, so it has to live at least that long; group and appInfo are not kept as
// members.
TfrmPropertySwitchContainer::TfrmPropertySwitchContainer(QWidget *owner, const TPropertyGroup &group,
                                                         IReportMaster *appInfo,
                                                         const QList<TItemForRelease> &items,
                                                         IUserInformation *userInfo)
    : TVtxThemeForm(owner), FUserInfo(userInfo), FItemsList(items) {
    setObjectName(QStringLiteral("frmPropertySwitchContainer"));
    setWindowTitle(QStringLiteral("Switch Container"));
    auto *layout = new QVBoxLayout(this);
    lblSelectedContainer = new QLabel(this);
    lblSelectedContainer->setObjectName(QStringLiteral("lblSelectedContainer"));
    lblSelectedContainer->setStyleSheet(QStringLiteral("QLabel { color: blue; font-weight: bold; }"));
    layout->addWidget(lblSelectedContainer);
    layout->addWidget(PropertyHeading(this, "lblInmateHeading", QStringLiteral("Inmate")));
    lblInmateName = new QLabel(group.InmateName, this);
    lblInmateName->setObjectName(QStringLiteral("lblInmateName"));
    layout->addWidget(lblInmateName);

    auto *body = new QHBoxLayout;
    fraContainers =
        new TfraContainerPicker(QStringLiteral("Search for container or select from available containers"),
                                QStringLiteral("Unused"), this);
    body->addWidget(fraContainers, 1);
    auto *right = new QVBoxLayout;
    lblCantMove = PropertyHeading(this, "lblCantMove", QStringLiteral("Can't Be Moved"));
    QPalette red = lblCantMove->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblCantMove->setPalette(red);
    right->addWidget(lblCantMove);
    lstErrors = new QListWidget(this);
    lstErrors->setObjectName(QStringLiteral("lstErrors"));
    right->addWidget(lstErrors);
    lblItemsToMove = PropertyHeading(this, "lblItemsToMove", QStringLiteral("Items to move"));
    right->addWidget(lblItemsToMove);
    lblItemCount = new QLabel(this);
    lblItemCount->setObjectName(QStringLiteral("lblItemCount"));
    right->addWidget(lblItemCount);
    lstItems = new QListWidget(this);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    right->addWidget(lstItems, 1);
    body->addLayout(right, 1);
    layout->addLayout(body, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSwitchContainer = new QPushButton(QStringLiteral("Switch Container"), this);
    btnSwitchContainer->setObjectName(QStringLiteral("btnSwitchContainer"));
    btnSwitchContainer->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSwitchContainer);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(760, 480);

    connect(fraContainers, &TfraContainerPicker::selectionChanged, this,
            &TfrmPropertySwitchContainer::showSelection);
    connect(btnSwitchContainer, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last on purpose: should opening the frame signal a selection, showSelection already
    // finds the label, the item list and the button it works on.
    fraContainers->Open(appInfo->GetDatabaseConnection(), group.LocationId, group.BookingNumber);
}

void TfrmPropertySwitchContainer::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    // A window can be shown more than once; the flag keeps a later showing from replacing the
    // user's container with the default and from filling the lists again.
    if (FShown) return;
    FShown = true;
    // A selection signalled at this point still meets an empty lstItems, so the button stays off
    // until the call at the end of this method.
    fraContainers->ChooseDefault();
    const int n = FillPropertyItemLists(FItemsList, lblCantMove, lstErrors, lstItems);
    lblItemCount->setText(n == 1 ? QStringLiteral("1 item will be moved.")
                                 : QStringLiteral("%1 items will be moved.").arg(n));
    // Needed even if the default container was already signalled, because the item count, the
    // other half of the button's condition, has only now been settled.
    showSelection();
}

// Key 0 stands for no container. With key 7 and three movable items the heading names the
// container and the button is on; with key 7 and no movable item the heading is the same but the
// button is off; with key 0 the prompt appears and the button is off.
void TfrmPropertySwitchContainer::showSelection() {
    const int id = fraContainers->Selected();
    lblSelectedContainer->setText(id ? QStringLiteral("Items will be stored in Container: ") +
                                           fraContainers->SelectedName()
                                     : QStringLiteral("Please select container..."));
    btnSwitchContainer->setEnabled(lstItems->count() > 0 && id);
}

// Reads the frame afresh instead of a stored copy, so it must be called while the dialog still
// exists. A dialog that was cancelled, or that has no selection, gives null.
std::unique_ptr<TContainerInfo> TfrmPropertySwitchContainer::ChosenContainer() const {
    if (result() != QDialog::Accepted || !fraContainers->Selected()) return nullptr;
    return std::make_unique<TContainerInfo>(fraContainers->Selected(), fraContainers->SelectedName());
}

// The dialog has no parent and ends with this function; the answer is a separate object built
// before that, so it stays valid for the caller. Null means cancelled or nothing selected.
std::unique_ptr<TContainerInfo> SelectContainerForSwap(const TPropertyGroup &group, IReportMaster *appInfo,
                                                       const QList<TItemForRelease> &items,
                                                       IUserInformation *userInfo) {
    std::unique_ptr<TfrmPropertySwitchContainer> dlg(
        TfrmPropertySwitchContainer::CreateForSwap(nullptr, group, appInfo, items, userInfo));
    if (dlg->exec() != QDialog::Accepted) return nullptr;
    return dlg->ChosenContainer();
}
