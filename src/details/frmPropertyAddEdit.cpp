/*
 * Shows one dialog for adding, editing or viewing a property item, and writes the item, its photo
 * and its container's status to the database. The constructor only builds and wires the widgets;
 * CreateForModify must run next, since it supplies the connection, mode and property record that
 * the other steps read. Choosing a type or ticking a box goes through itemTypeChosen and
 * boxChanged, which keep quantity, cash amount and container consistent. Both save buttons lead to
 * SaveItem, which checks the inputs and stores them in one transaction. The ShowPropertyItem
 * functions at the end run these steps in order.
 */
#include "frmPropertyAddEdit.h"
#include "booking/BookingInterfaces.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "fraContainerPicker.h"
#include "platform/db/Connection.h"
#include "platform/files/RegularFileReader.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/FieldBinders.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/RefusedKeys.h"
#include "platform/ui/WholeNumberSpinBox.h"
#include <QBuffer>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The ChoiceId that marks an item as cash. It is held as text because isCashType compares it with
// the trimmed key of the combo box.
const char *const kCashType = "20001";
// A camera's photo is a few megabytes; a picked file above this is no item photo.
constexpr qint64 kMaxPhotoFileSize = 32LL * 1024 * 1024;

// Holds the replaceable function that asks for a photo file. The static lives inside the function
// and is returned by reference, so SetPhotoPicker can assign to it and pickPhoto calls whatever is
// set at that moment.
std::function<QString(QWidget *)> &photoPicker() {
    static std::function<QString(QWidget *)> p = [](QWidget *parent) {
        ui::FileDialog d(parent, QStringLiteral("Select Picture to Import to Record"),
                         QStringLiteral("JPEG Image File (*.jpg)"));
        d.dialog().setFileMode(QFileDialog::ExistingFile);
        // value(0) yields an empty string when the list of chosen files is empty, and pickPhoto
        // takes an empty name as nothing picked.
        return d.exec().value(0);
    };
    return p;
}

} // namespace

// Builds the widgets and connects their signals without touching the database. FDbConnection is
// still null afterwards, so loading or saving has to wait for CreateForModify.
TfrmPropertyAddEdit::TfrmPropertyAddEdit(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmPropertyAddEdit"));
    // The query gets its connection and its SQL in CreateForModify; here it only has to exist so
    // that the combo box can be tied to it.
    qryItemTypes = NewModuleQuery(this, "qryItemTypes", nullptr);
    qryItemTypes->readOnly = true;

    auto *outer = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);

    // Left: the containers of the location.
    auto *left = new QVBoxLayout;
    lblLocation = new QLabel(this);
    lblLocation->setObjectName(QStringLiteral("lblLocation"));
    QFont heading = lblLocation->font();
    heading.setBold(true);
    lblLocation->setFont(heading);
    left->addWidget(lblLocation);
    fraContainers =
        new TfraContainerPicker(QStringLiteral("Find Container"), QStringLiteral("Available"), this);
    left->addWidget(fraContainers, 1);
    body->addLayout(left, 2);

    // Right: the item.
    auto *right = new QVBoxLayout;
    lblSelectedContainer = new QLabel(this);
    lblSelectedContainer->setObjectName(QStringLiteral("lblSelectedContainer"));
    lblSelectedContainer->setStyleSheet(QStringLiteral("QLabel { color: blue; font-weight: bold; }"));
    right->addWidget(lblSelectedContainer);
    auto *form = new QFormLayout;
    cbItemType = new ui::LookupCombo(this);
    cbItemType->setObjectName(QStringLiteral("cbItemType"));
    // The key and display columns named here must match those selected by the SQL in
    // CreateForModify: ChoiceId is what gets stored as GROUPID, LongDescr is what the officer
    // reads.
    cbItemType->setListSource(qryItemTypes, QStringLiteral("ChoiceId"), QStringLiteral("LongDescr"));
    spnQuantity = new ui::WholeNumberSpinBox(QStringLiteral("quantity"), this);
    spnQuantity->setObjectName(QStringLiteral("spnQuantity"));
    spnQuantity->setRange(1, 10000);
    spnQuantity->setValue(1);
    edtCashAmount = new QLineEdit(this);
    edtCashAmount->setObjectName(QStringLiteral("edtCashAmount"));
    edtCashAmount->setText(db::Money().toCurrencyText());
    // No type is chosen yet, so the cash controls start disabled; itemTypeChosen enables them once
    // the cash type is picked.
    edtCashAmount->setEnabled(false);
    chkInInmateAccount = new QCheckBox(QStringLiteral("Placed in Inmate Account"), this);
    chkInInmateAccount->setObjectName(QStringLiteral("chkInInmateAccount"));
    chkInInmateAccount->setEnabled(false);
    chkKeptByInmate = new QCheckBox(QStringLiteral("Kept By Inmate"), this);
    chkKeptByInmate->setObjectName(QStringLiteral("chkKeptByInmate"));
    edtDescription = new QLineEdit(this);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    ui::setMaxLength(edtDescription, 45);
    // A QLineEdit validator acts on typing but not on setText, so a description loaded from the
    // database can still hold lower case. SaveItem therefore converts the text to upper case
    // again.
    edtDescription->setValidator(new ui::UpperCaseValidator(edtDescription));
    memComments = new QPlainTextEdit(this);
    memComments->setObjectName(QStringLiteral("memComments"));
    form->addRow(QStringLiteral("Item Type"), cbItemType);
    form->addRow(QStringLiteral("Quantity"), spnQuantity);
    form->addRow(QStringLiteral("Cash Amount"), edtCashAmount);
    form->addRow(chkInInmateAccount);
    form->addRow(chkKeptByInmate);
    form->addRow(QStringLiteral("Description"), edtDescription);
    form->addRow(QStringLiteral("Comments"), memComments);
    right->addLayout(form);
    auto *imageBox = new QGroupBox(QStringLiteral("Image"), this);
    imageBox->setObjectName(QStringLiteral("gbImage"));
    auto *il = new QHBoxLayout(imageBox);
    imgPhoto = new QLabel(QStringLiteral("No\nImage"), imageBox);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setAlignment(Qt::AlignCenter);
    imgPhoto->setFixedSize(160, 120);
    imgPhoto->setFrameShape(QFrame::Box);
    il->addWidget(imgPhoto);
    auto *ib = new QVBoxLayout;
    btnClearImage = new QPushButton(QStringLiteral("Clear"), imageBox);
    btnClearImage->setObjectName(QStringLiteral("btnClearImage"));
    btnClearImage->setEnabled(false); // there is no photo yet
    btnAddImage = new QPushButton(QStringLiteral("Add / Change"), imageBox);
    btnAddImage->setObjectName(QStringLiteral("btnAddImage"));
    ib->addWidget(btnClearImage);
    ib->addWidget(btnAddImage);
    ib->addStretch();
    il->addLayout(ib);
    right->addWidget(imageBox);
    body->addLayout(right, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSaveAndAddAnother = new QPushButton(QStringLiteral("Save and &Add Another"), this);
    btnSaveAndAddAnother->setObjectName(QStringLiteral("btnSaveAndAddAnother"));
    btnSaveAndClose = new QPushButton(QStringLiteral("&Save and Close"), this);
    btnSaveAndClose->setObjectName(QStringLiteral("btnSaveAndClose"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {btnSaveAndAddAnother, btnSaveAndClose, btnCancel})
        buttons->addWidget(b);
    outer->addLayout(buttons);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    pnlEntered = new QLabel(QStringLiteral("0 Items Entered"), StatusBar);
    pnlLastItem = new QLabel(QStringLiteral("Last Item Entered:"), StatusBar);
    pnlContainer = new QLabel(QStringLiteral("Container:"), StatusBar);
    pnlEntered->setObjectName(QStringLiteral("pnlEntered"));
    pnlLastItem->setObjectName(QStringLiteral("pnlLastItem"));
    pnlContainer->setObjectName(QStringLiteral("pnlContainer"));
    StatusBar->addWidget(pnlEntered, 1);
    StatusBar->addWidget(pnlLastItem, 2);
    StatusBar->addWidget(pnlContainer, 2);
    outer->addWidget(StatusBar);
    resize(820, 520);

    connect(btnCancel, &QPushButton::clicked, this, &TfrmPropertyAddEdit::reject);
    connect(btnSaveAndAddAnother, &QPushButton::clicked, this, &TfrmPropertyAddEdit::saveAndAddAnother);
    connect(btnSaveAndClose, &QPushButton::clicked, this, &TfrmPropertyAddEdit::saveAndClose);
    connect(btnAddImage, &QPushButton::clicked, this, &TfrmPropertyAddEdit::pickPhoto);
    connect(btnClearImage, &QPushButton::clicked, this, &TfrmPropertyAddEdit::clearPhoto);
    // This covers a choice made by the user; loadItem and clearInputs call itemTypeChosen
    // themselves after they change the type in code.
    connect(cbItemType, &ui::LookupCombo::choiceMade, this, &TfrmPropertyAddEdit::itemTypeChosen);
    connect(fraContainers, &TfraContainerPicker::selectionChanged, this, &TfrmPropertyAddEdit::showSelection);
    // Both boxes share one handler, which needs to know which of them changed in order to decide
    // which one gives way.
    connect(chkKeptByInmate, &QCheckBox::toggled, this, [this] { boxChanged(chkKeptByInmate); });
    connect(chkInInmateAccount, &QCheckBox::toggled, this, [this] { boxChanged(chkInInmateAccount); });
}

TfrmPropertyAddEdit::~TfrmPropertyAddEdit() = default;

// Hands out a reference to the picker's own id rather than a copy, so a caller that sets a value
// through it changes the picker's selection, as loadItem does.
TIntegerId &TfrmPropertyAddEdit::SelectedContainerId() {
    return fraContainers->SelectedContainerId();
}

// Binds the dialog to a property record and prepares it for one mode. The connection is set first,
// then the lists are opened, then the item is loaded, because loading selects an entry in lists
// that must already be open.
bool TfrmPropertyAddEdit::CreateForModify(IReportMaster *appInfo, IUserInformation *userInfo,
                                          const TPropertyGroup &group, QPoint startingPositionGuides,
                                          TOnAfterItemAdded onAfterItemAdded, const QString &itemKey,
                                          TInputMode inputMode) {
    // Without the blockers, ticking a box in code would run boxChanged, which drops the container
    // choice and picks the default one. They hold until the method returns, so showSelection is
    // called by hand near the end.
    QSignalBlocker b1(chkKeptByInmate), b2(chkInInmateAccount);
    FAppInfoProvider = appInfo;
    FUserInfo = userInfo;
    FDbConnection = appInfo->GetDatabaseConnection();
    // The mode must be set before loadItem or clearPhoto runs: itemTypeChosen and SetPhoto read it
    // to decide which controls may be enabled.
    FInputMode = inputMode;
    FOnAfterItemAdded = std::move(onAfterItemAdded);
    FLocationId = group.LocationId;
    FLocationCode = group.LocationCode;
    FBookNo = group.BookingNumber;
    FMniNumber = group.MniNumber;
    FGroupNumber = group.GroupNumber;
    FStartingPositionGuides = startingPositionGuides;

    qryItemTypes->setConnection(FDbConnection);
    qryItemTypes->setSql(
        QStringLiteral("SELECT ChoiceId, LongDescr FROM Cfg..CfgChoices (READUNCOMMITTED) WHERE "
                       "GroupId = 20 ORDER BY LongDescr"));
    qryItemTypes->open();
    fraContainers->Open(FDbConnection, FLocationId, FBookNo);
    // Viewing needs no free container because nothing is picked, so only the other two modes stop
    // here. The picker has to be opened first for IsEmpty to speak about this location.
    if (inputMode != TInputMode::imViewOnly && fraContainers->IsEmpty()) {
        ui::MessageBox::information(
            QStringLiteral("The selected property location does not have any available containers."));
        return false;
    }
    lblLocation->setText(group.LocationDescription);
    FPreviousQuantity = 1;
    FPreviousCash = db::Money().toCurrencyText();
    switch (inputMode) {
    case TInputMode::imAdd:
        setWindowTitle(QStringLiteral("Add property item to ") + FGroupNumber);
        FItemKey.clear();
        clearPhoto();
        // clearPhoto goes through SetPhoto, which marks the photo as changed; an item just begun
        // has no change to record yet.
        FImageChanged = false;
        fraContainers->ChooseDefault();
        break;
    case TInputMode::imEdit:
        setWindowTitle(QStringLiteral("Edit property item in ") + FGroupNumber);
        btnSaveAndAddAnother->hide();
        FItemKey = itemKey;
        loadItem();
        // An item loaded with no container and neither box ticked gets the default container
        // proposed. A ticked box means the item has no container on purpose, so nothing is
        // proposed then.
        if (!fraContainers->Selected() && !chkKeptByInmate->isChecked() && !chkInInmateAccount->isChecked())
            fraContainers->ChooseDefault();
        break;
    case TInputMode::imViewOnly:
        setWindowTitle(QStringLiteral("View property item in ") + FGroupNumber);
        btnSaveAndAddAnother->hide();
        btnSaveAndClose->hide();
        btnCancel->setText(QStringLiteral("Close"));
        FItemKey = itemKey;
        fraContainers->SetReadOnly(true);
        // Disabling comes before loadItem, which calls itemTypeChosen and perhaps SetPhoto. Both
        // test for view-only mode before enabling anything, so the controls stay disabled.
        for (QWidget *w : std::initializer_list<QWidget *>{cbItemType, edtDescription, memComments,
                                                           edtCashAmount, spnQuantity, chkKeptByInmate,
                                                           chkInInmateAccount, btnClearImage, btnAddImage})
            w->setEnabled(false);
        loadItem();
        break;
    }
    showSelection();
    placeAt(startingPositionGuides);
    return true;
}

// Centres the dialog horizontally on the guide point and puts its bottom edge there, without going
// left of 5 or above 0. At 820 by 520, a guide of (1000, 700) gives (590, 180), while (300, 400)
// would give (-110, -120) and becomes (5, 0).
void TfrmPropertyAddEdit::placeAt(QPoint guide) {
    // QPoint::isNull is true for (0, 0), so that point means no guide was given and the dialog
    // keeps its normal position.
    if (guide.isNull()) return;
    move(std::max(5, guide.x() - width() / 2), std::max(0, guide.y() - height()));
}

// Decides by the stored key and not by the displayed text, so rewording the choice's description
// does not affect it. The key is trimmed here as it is in loadItem and SaveItem, so padding cannot
// break the match.
bool TfrmPropertyAddEdit::isCashType() const {
    return cbItemType->keyValue().toString().trimmed() == QLatin1String(kCashType);
}

QString TfrmPropertyAddEdit::failedRule() const {
    if (cbItemType->currentText().trimmed().isEmpty()) return QStringLiteral("Item Type must be set.");
    return {};
}

// The order of the tests matters: the picker may still hold a container while a box is ticked, and
// SaveItem ignores that container, so the boxes are tested first.
void TfrmPropertyAddEdit::showSelection() {
    QString line = QStringLiteral("Please select container...");
    if (chkKeptByInmate->isChecked())
        line = QStringLiteral("Property kept by inmate.");
    else if (chkInInmateAccount->isChecked())
        line = QStringLiteral("Cash placed in inmate account.");
    else if (fraContainers->Selected())
        line = QStringLiteral("Items will be stored in Container: ") + fraContainers->SelectedName();
    lblSelectedContainer->setText(line);
}

// Switches the inputs between cash and other types, using FCashShown to tell which kind was on
// screen before. With quantity 5 entered, choosing cash stores 5 in FPreviousQuantity and shows a
// disabled 1; going back stores the typed amount in FPreviousCash and shows 5 again.
void TfrmPropertyAddEdit::itemTypeChosen() {
    // What was typed for the other kind is kept, so switching back and forth restores it.
    const bool view = FInputMode == TInputMode::imViewOnly;
    if (isCashType()) {
        chkInInmateAccount->setEnabled(!view);
        edtCashAmount->setEnabled(!view);
        spnQuantity->setEnabled(false);
        // Only a quantity entered for a type other than cash is remembered. If cash is chosen
        // twice in a row, the box holds the fixed 1, which must not replace the remembered value.
        if (!FCashShown) FPreviousQuantity = spnQuantity->value();
        edtCashAmount->setText(FPreviousCash);
        spnQuantity->setValue(1);
        FCashShown = true;
    } else {
        chkInInmateAccount->setEnabled(false);
        // Only cash can go into the account. Unticking by code emits toggled like a click does, so
        // boxChanged then proposes a container again, unless the caller has blocked the box's
        // signals.
        if (chkInInmateAccount->isChecked()) chkInInmateAccount->setChecked(false);
        edtCashAmount->setEnabled(false);
        spnQuantity->setEnabled(!view);
        // The amount box holds the officer's text only if cash was on screen before. Otherwise it
        // shows the default amount, which must not overwrite the remembered one.
        if (FCashShown) FPreviousCash = edtCashAmount->text();
        spnQuantity->setValue(FPreviousQuantity);
        edtCashAmount->setText(db::Money().toCurrencyText());
        FCashShown = false;
    }
}

// Runs after either box is ticked or unticked by the user. The picker is reset each time, so after
// unticking the item has a proposed container again.
void TfrmPropertyAddEdit::boxChanged(QCheckBox *box) {
    // Kept and in the account exclude each other; either leaves the item without a container.
    QCheckBox *other = box == chkKeptByInmate ? chkInInmateAccount : chkKeptByInmate;
    if (box->isChecked() && other->isChecked()) {
        // Blocking the other box keeps its toggled signal from starting a second, nested run of
        // this method.
        QSignalBlocker b(other);
        other->setChecked(false);
    }
    fraContainers->ClearChoice();
    fraContainers->ChooseDefault();
    showSelection();
}

// Fills the inputs from the stored item named by FItemKey. The columns are read by position, r[0]
// being GROUPID and r[8] CONTAINERID, so any change to the SELECT list has to be matched in the
// indexes below.
void TfrmPropertyAddEdit::loadItem() {
    const auto rows =
        FDbConnection->rows(QStringLiteral("SELECT GROUPID, KEPTBYINMATE, InInmateAccount, DESCRIPTION, "
                                           "QTY, CASHAMOUNT, CASH, COMMENTS, CONTAINERID FROM TVXPITEMS "
                                           "WHERE UNIQUEKEY = :UNIQUEKEY"),
                            {{QStringLiteral("UNIQUEKEY"), FItemKey}});
    if (rows.isEmpty()) return;
    const QVariantList &r = rows.first();
    // The boxes are set to the stored values as they are; boxChanged would otherwise replace the
    // container selection.
    QSignalBlocker b1(chkKeptByInmate), b2(chkInInmateAccount);
    cbItemType->setKeyValue(r[0].toString().trimmed());
    chkKeptByInmate->setChecked(r[1].toBool());
    chkInInmateAccount->setChecked(r[2].toBool());
    edtDescription->setText(r[3].toString());
    const bool cash = r[6].toBool();
    const QString amount =
        ui::moneyEntryText(r[5].isNull() ? std::nullopt : std::optional(db::Money::fromVariant(r[5])));
    // The remembered values are prepared before itemTypeChosen runs, because it copies them into
    // the boxes. Cash is stored without a quantity, hence the 1 here.
    if (cash) {
        FPreviousQuantity = 1;
        FPreviousCash = amount;
    } else {
        FPreviousQuantity = r[4].isNull() ? 1 : r[4].toInt();
        FPreviousCash = db::Money().toCurrencyText();
    }
    spnQuantity->setValue(FPreviousQuantity);
    memComments->setPlainText(r[7].toString());
    // A missing container id becomes 0, the same value that SaveItem takes to mean that no
    // container is selected.
    const int container = r[8].isNull() ? 0 : r[8].toInt();
    if (r[1].toBool() || container == 0)
        fraContainers->ClearChoice();
    else
        fraContainers->SelectedContainerId().SetValue(container);
    // Called directly so that the enabled state and the values match the loaded type. It must
    // follow the assignments to FPreviousQuantity and FPreviousCash.
    itemTypeChosen();
    // For a type other than cash, itemTypeChosen writes the default amount into the box. This puts
    // the stored amount back when the row itself is flagged as cash.
    if (cash) edtCashAmount->setText(amount);
    const auto photo =
        FDbConnection->rows(QStringLiteral("SELECT PIMAGE, PictureDate FROM TVXIMAGES WHERE FK_UNIQUEKEY = "
                                           ":FK_UNIQUEKEY AND IMAGE_TYPE = 'Property'"),
                            {{QStringLiteral("FK_UNIQUEKEY"), FItemKey}});
    // A row can exist without a picture, because SaveItem clears a photo by setting PImage to NULL
    // and keeps the row.
    if (!photo.isEmpty() && !photo.first().value(0).toByteArray().isEmpty())
        SetPhoto(photo.first().value(0).toByteArray(), photo.first().value(1).toDateTime());
    // SetPhoto has marked the photo as changed, but what was just loaded equals what is stored.
    // Without the reset, saving an edit would write the photo again with a new PictureDate.
    FImageChanged = false;
}

// Every change of the photo passes through here: loading, picking and clearing. It sets
// FImageChanged each time, so callers that only establish a starting state reset that flag
// afterwards.
void TfrmPropertyAddEdit::SetPhoto(const QByteArray &jpeg, const QDateTime &pictureDate) {
    FImage = jpeg;
    FImageTime = pictureDate;
    FImageChanged = true;
    QPixmap pm;
    if (!jpeg.isEmpty() && pm.loadFromData(jpeg)) {
        // Only the preview is scaled; FImage keeps the full data for saving. In the 160 by 120
        // label a 4000 by 3000 picture fills the area, and a 3000 by 4000 one becomes 90 by 120.
        imgPhoto->setPixmap(pm.scaled(imgPhoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        imgPhoto->setPixmap(QPixmap());
        imgPhoto->setText(QStringLiteral("No\nImage"));
    }
    btnClearImage->setEnabled(!FImage.isEmpty() && FInputMode != TInputMode::imViewOnly);
}

void TfrmPropertyAddEdit::SetPhotoPicker(std::function<QString(QWidget *)> picker) {
    // Initialised on the first call, before the assignment below, so it captures the built-in file
    // dialog. Later calls leave it alone, which is why an empty picker can bring the dialog back.
    static const std::function<QString(QWidget *)> dialog = photoPicker();
    photoPicker() = picker ? std::move(picker) : dialog;
}

void TfrmPropertyAddEdit::pickPhoto() {
    const QString file = photoPicker()(this);
    if (file.isEmpty()) return;
    // Only a regular file, and no more of it than a photo: a FIFO or a device would never end.
    files::RegularFileReader f(kMaxPhotoFileSize);
    QByteArray jpeg;
    // Open and read failures are reported alike, and the method returns before SetPhoto, so the
    // photo already held stays in place.
    if (!f.open(file) || !f.readAll(jpeg)) {
        ui::MessageBox::information(
            QStringLiteral("The file \"%1\" cannot be read: %2").arg(file, f.errorString()));
        return;
    }
    SetPhoto(jpeg, QDateTime::currentDateTime());
}

// Clearing counts as a change, so in edit mode SaveItem sets the stored picture to NULL.
void TfrmPropertyAddEdit::clearPhoto() {
    SetPhoto({}, {});
}

// Empties the inputs for the next item but leaves the container picker alone, which
// saveAndAddAnother handles itself. The blocked signals keep boxChanged from touching the picker
// meanwhile.
void TfrmPropertyAddEdit::clearInputs() {
    QSignalBlocker b1(chkKeptByInmate), b2(chkInInmateAccount);
    cbItemType->clearChoice();
    spnQuantity->setValue(1);
    edtDescription->clear();
    chkKeptByInmate->setChecked(false);
    chkInInmateAccount->setChecked(false);
    memComments->clear();
    clearPhoto();
    FImageChanged = false;
    itemTypeChosen();
    // itemTypeChosen has just put the remembered quantity into the box. If 5 had been entered
    // before a switch to cash, the next item would start with 5, so both the memory and the box go
    // back to 1 after the call.
    FPreviousQuantity = 1;
    spnQuantity->setValue(1);
}

// Checks the inputs, builds the column values once for both statements, and writes everything
// inside one transaction. True means the caller may go on, which includes view-only mode and an
// untouched add form, where nothing is written.
bool TfrmPropertyAddEdit::SaveItem(bool closing) {
    if (FInputMode == TInputMode::imViewOnly) return true;
    if (FInputMode == TInputMode::imAdd && closing && cbItemType->currentText().trimmed().isEmpty() &&
        edtDescription->text().trimmed().isEmpty() && memComments->toPlainText().trimmed().isEmpty())
        return true; // nothing entered: close without saving
    const QString rule = failedRule();
    if (!rule.isEmpty()) {
        ui::MessageBox::error(rule);
        return false;
    }
    const bool cash = isCashType();
    std::optional<db::Money> cashAmount;
    if (cash) {
        // The amount is parsed only for cash. For other types cashAmount stays empty and
        // CASHAMOUNT is stored as NULL.
        const ui::MoneyEntry entry = ui::readMoneyEntry(edtCashAmount->text());
        if (!entry.refusal.isEmpty()) {
            ui::MessageBox::warning(entry.refusal);
            edtCashAmount->setFocus();
            edtCashAmount->selectAll();
            return false;
        }
        cashAmount = entry.value;
    }
    // The account box counts only together with the cash type, while an item of any type can be
    // kept by the inmate.
    const bool noContainer = chkKeptByInmate->isChecked() || (cash && chkInInmateAccount->isChecked());
    const int container = fraContainers->Selected();
    if (!noContainer && container == 0) {
        ui::MessageBox::information(QStringLiteral("Please select a container."));
        return false;
    }
    const QString containerText = noContainer ? QString() : fraContainers->SelectedName();
    // These values are shared by the INSERT and the UPDATE. For cash placed in the account, QTY,
    // LOCATION, CONTAINERID and LOCKEY are NULL while CASH and InInmateAccount are 1. For another
    // item kept by the inmate, QTY is set, the container columns are NULL, KEPTBYINMATE is 1 and
    // InInmateAccount is NULL.
    db::Params item{
        {QStringLiteral("GROUPID"), cbItemType->keyValue().toString().trimmed()},
        {QStringLiteral("QTY"), cash ? QVariant() : QVariant(spnQuantity->value())},
        {QStringLiteral("DESCRIPTION"), edtDescription->text().toUpper()},
        {QStringLiteral("LOCATION"), noContainer ? QVariant() : QVariant(containerText)},
        {QStringLiteral("COMMENTS"), memComments->toPlainText()},
        {QStringLiteral("CASH"), cash ? 1 : 0},
        {QStringLiteral("CASHAMOUNT"), cashAmount ? QVariant(cashAmount->toDecimalText()) : QVariant()},
        {QStringLiteral("CONTAINERID"), noContainer ? QVariant() : QVariant(container)},
        {QStringLiteral("LOCKEY"), noContainer ? QVariant() : QVariant(FLocationId)},
        {QStringLiteral("KEPTBYINMATE"), chkKeptByInmate->isChecked() ? 1 : 0},
        {QStringLiteral("InInmateAccount"),
         cash ? QVariant(chkInInmateAccount->isChecked() ? 1 : 0) : QVariant()}};
    QString user;
    if (FUserInfo) {
        TUserInformation u;
        FUserInfo->GetCurrentUser(u);
        user = u.UserName;
    }
    // The item's photo row, made the first time it has one.
    auto insertPhoto = [&] {
        // Reads FItemKey when it is called, not when the lambda is defined, so in add mode the new
        // key must be assigned first.
        FDbConnection->execute(
            QStringLiteral("INSERT INTO TVXIMAGES (UNIQUEKEY, FK_UNIQUEKEY, PIMAGE, IMAGE_TYPE, "
                           "AddedBy, AddedOn, PictureDate) VALUES (:UNIQUEKEY, :FK_UNIQUEKEY, "
                           ":PIMAGE, 'Property', :AddedBy, :AddedOn, :PictureDate)"),
            {{QStringLiteral("UNIQUEKEY"), NewUniqueKey()},
             {QStringLiteral("FK_UNIQUEKEY"), FItemKey},
             {QStringLiteral("PIMAGE"), FImage},
             {QStringLiteral("AddedBy"), user},
             {QStringLiteral("AddedOn"), QDateTime::currentDateTime()},
             {QStringLiteral("PictureDate"), FImageTime}});
    };
    ui::WaitCursor wait;
    // The item, its photo and the container status belong together, so all their statements run
    // inside this one block.
    db::inTransaction(*FDbConnection, [&] {
        if (FInputMode == TInputMode::imAdd) {
            // The key is made outside the numbering callback because it is needed again afterwards
            // to link the photo to the item.
            const QString key = NewUniqueKey();
            dtmJailGetNextNumber->InsertWithNextNumber(
                TvxNumberKind::PropItem, {FBookNo, FGroupNumber},
                [&](const QString &number, int value) {
                    // The number arrives only in this callback, so the row is completed on a copy
                    // and the shared values stay as they were.
                    db::Params p = item;
                    p.set(QStringLiteral("PROPITEMNO"), number);
                    p.set(QStringLiteral("PROPITEMINT"), value);
                    p.set(QStringLiteral("PROPERTYNO"), FGroupNumber);
                    p.set(QStringLiteral("BOOKNO"), FBookNo);
                    p.set(QStringLiteral("KORVID"), FMniNumber);
                    p.set(QStringLiteral("UNIQUEKEY"), key);
                    FDbConnection->execute(
                        QStringLiteral(
                            "INSERT INTO TVXPITEMS (PROPITEMNO, PROPITEMINT, PROPERTYNO, BOOKNO, KORVID, "
                            "GROUPID, QTY, DESCRIPTION, LOCATION, COMMENTS, CASH, CASHAMOUNT, CONTAINERID, "
                            "LOCKEY, UNIQUEKEY, KEPTBYINMATE, InInmateAccount) VALUES (:PROPITEMNO, "
                            ":PROPITEMINT, :PROPERTYNO, :BOOKNO, :KORVID, :GROUPID, :QTY, :DESCRIPTION, "
                            ":LOCATION, :COMMENTS, :CASH, :CASHAMOUNT, :CONTAINERID, :LOCKEY, :UNIQUEKEY, "
                            ":KEPTBYINMATE, :InInmateAccount)"),
                        p);
                },
                nullptr, FDbConnection);
            // Must come before insertPhoto, which uses FItemKey as the photo's foreign key.
            FItemKey = key;
            if (!FImage.isEmpty()) insertPhoto();
            // The container's flag changes with the item, in the same transaction.
            if (!noContainer)
                dtmJAILCFG->UpdateContainerStatus(FLocationId, container, QStringLiteral("INUSE"), FBookNo,
                                                  FDbConnection);
        } else {
            // Only the shared values and the key are set; the item number, property number and
            // booking number given at insertion are not part of the UPDATE.
            db::Params p = item;
            p.set(QStringLiteral("UniqueKey"), FItemKey);
            FDbConnection->execute(
                QStringLiteral(
                    "UPDATE TVXPITEMS SET [GROUPID] = :GROUPID, [QTY] = :QTY, [DESCRIPTION] = :DESCRIPTION, "
                    "[LOCATION] = :LOCATION, [COMMENTS] = :COMMENTS, [CASHAMOUNT] = :CASHAMOUNT, "
                    "[CONTAINERID] = :CONTAINERID, [KEPTBYINMATE] = :KEPTBYINMATE, [InInmateAccount] = "
                    ":InInmateAccount, [Cash] = :CASH, [LocKey] = :LOCKEY WHERE UniqueKey = :UniqueKey"),
                p);
            // An untouched photo is skipped, so editing only the text neither sends the image
            // again nor alters its PictureDate.
            if (FImageChanged) {
                const QVariant photoKey = FDbConnection->scalar(
                    QStringLiteral(
                        "SELECT UNIQUEKEY FROM TVXIMAGES WHERE FK_UNIQUEKEY = :FK_UNIQUEKEY AND IMAGE_TYPE "
                        "= 'Property'"),
                    {{QStringLiteral("FK_UNIQUEKEY"), FItemKey}});
                // With no photo row yet, a picture is inserted, and clearing needs no statement at
                // all. With an existing row, the same row is updated, so an item does not gain a
                // second one here.
                if (photoKey.isNull()) {
                    if (!FImage.isEmpty()) insertPhoto();
                } else {
                    const bool cleared = FImage.isEmpty();
                    FDbConnection->execute(
                        QStringLiteral(
                            "UPDATE TVXIMAGES SET PImage = :PImage, PictureDate = :PictureDate WHERE "
                            "UniqueKey = :UniqueKey"),
                        {{QStringLiteral("PImage"), cleared ? QVariant() : QVariant(FImage)},
                         {QStringLiteral("PictureDate"),
                          cleared ? QVariant() : QVariant(QDateTime::currentDateTime())},
                         {QStringLiteral("UniqueKey"), photoKey}});
                }
            }
        }
    });
    // Kept in members because saveAndAddAnother shows them in the status bar after this method
    // returns.
    FLastTypeAndDescription = cbItemType->currentText() + QLatin1Char(' ') + edtDescription->text().toUpper();
    FLastContainer = noContainer ? QString() : containerText;
    // Runs after the transaction block has returned, and for edits as well as additions, despite
    // its name.
    if (FOnAfterItemAdded) FOnAfterItemAdded();
    return true;
}

// Saves, then prepares the form for the next item. If SaveItem refuses or throws, the count and
// the inputs stay as they are, so the officer can correct them and try again. Exceptions are
// caught here because Qt does not support letting them escape from a slot.
void TfrmPropertyAddEdit::saveAndAddAnother() {
    try {
        if (!SaveItem(false)) return;
        ++FEnteredCount;
        pnlEntered->setText(QStringLiteral("%1 Items Entered").arg(FEnteredCount));
        pnlLastItem->setText(QStringLiteral("Last Item Entered: ") + FLastTypeAndDescription);
        pnlContainer->setText(FLastContainer.isEmpty() ? QStringLiteral("Kept by Inmate")
                                                       : QStringLiteral("Container: ") + FLastContainer);
        // Read before the form is cleared and the list reopened, so that the last container can be
        // proposed again below.
        const int kept = fraContainers->Selected();
        clearInputs();
        fraContainers->Reopen();
        // The next item goes where the last one went.
        if (fraContainers->edtFindContainer->text().isEmpty()) fraContainers->PutInSearchBox(kept);
        // Runs after the search box may have been filled, so the list reflects that container.
        // Text already in the box is left alone and searched for again.
        fraContainers->Search();
        cbItemType->setFocus();
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(
            QString::fromUtf8(e.what()) +
            QStringLiteral(" / procedure: TfrmPropertyAddEdit.btnSaveAndAddAnotherClick"));
    }
}

// Closes only when SaveItem agrees; after a refusal or a failure the dialog stays open with its
// inputs.
void TfrmPropertyAddEdit::saveAndClose() {
    try {
        if (SaveItem(true)) done(QDialog::Accepted);
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TfrmPropertyAddEdit.btnSaveAndCloseClick"));
    }
}

// The dialog lives on the stack for the length of the modal loop. A result of 0 stands both for a
// dialog that was not shown and for Cancel, which can follow items already stored with Save and
// Add Another; the callback, not the result, tells the caller about those.
int ShowPropertyItemDialog(IReportMaster *appInfo, IUserInformation *userInfo, const TPropertyGroup &group,
                           QPoint guides, TOnAfterItemAdded after, const QString &itemKey, TInputMode mode) {
    TfrmPropertyAddEdit dlg;
    if (!dlg.CreateForModify(appInfo, userInfo, group, guides, std::move(after), itemKey, mode)) return 0;
    return dlg.exec();
}

// Passes an empty key because a new item receives its key in SaveItem.
int ShowPropertyItemAdd(IReportMaster *appInfo, IUserInformation *userInfo, const TPropertyGroup &group,
                        QPoint guides, TOnAfterItemAdded after) {
    return ShowPropertyItemDialog(appInfo, userInfo, group, guides, std::move(after), QString(),
                                  TInputMode::imAdd);
}

int ShowPropertyItemEdit(IReportMaster *appInfo, IUserInformation *userInfo, const TPropertyGroup &group,
                         QPoint guides, TOnAfterItemAdded after, const QString &itemKey) {
    return ShowPropertyItemDialog(appInfo, userInfo, group, guides, std::move(after), itemKey,
                                  TInputMode::imEdit);
}

int ShowPropertyItemView(IReportMaster *appInfo, IUserInformation *userInfo, const TPropertyGroup &group,
                         QPoint guides, TOnAfterItemAdded after, const QString &itemKey) {
    return ShowPropertyItemDialog(appInfo, userInfo, group, guides, std::move(after), itemKey,
                                  TInputMode::imViewOnly);
}
