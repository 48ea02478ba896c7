/*
 * Runs a dialog that picks a video source from one list mixing local capture devices with named IP
 * cameras, and shows either the local input, size and subtype lists or the IP camera's URL and
 * login. FDeviceName holds the choice by name, because list positions shift whenever the list is
 * rebuilt. Each rebuild is therefore followed by a new selection, and UpdatePanels then decides
 * which panel applies. Camera additions, edits and deletions collect in FIPCameras; OK commits
 * them, while Cancel reloads the cameras and returns to the device that was current when the
 * dialog was shown.
 */
#include "frmVideoCaptureConfig.h"
#include "platform/db/Connection.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RefusedKeys.h"
#include "utIPCameraSettings.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Sits in the device list as an ordinary entry and is recognised by its text, so the same constant
// must be used to add it and to test for it.
const char *const kAddIPCameraItem = "<Add IP Camera>";

namespace {
// The new camera's name: OK only with a name.
class TAdvInputTaskDialog : public QDialog {
public:
    explicit TAdvInputTaskDialog(QWidget *owner) : QDialog(owner) {
        setObjectName(QStringLiteral("AdvInputTaskDialogCameraName"));
        setWindowTitle(QStringLiteral("Enter Camera Name"));
        auto *l = new QVBoxLayout(this);
        auto *instruction = new QLabel(QStringLiteral("Enter Camera Name"), this);
        instruction->setObjectName(QStringLiteral("lblInstruction"));
        QFont f = instruction->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.2);
        instruction->setFont(f);
        l->addWidget(instruction);
        auto *text = new QLabel(QStringLiteral("Enter a name for the new IP camera"), this);
        text->setObjectName(QStringLiteral("lblContent"));
        l->addWidget(text);
        edtName = new QLineEdit(this);
        edtName->setObjectName(QStringLiteral("edtName"));
        ui::setMaxLength(edtName, 25);
        l->addWidget(edtName);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
        buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
        l->addWidget(buttons);
        QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
        // textChanged fires only on a real change, so setting an empty initial name would not
        // disable the button; it has to start disabled.
        ok->setEnabled(false);
        // The text is trimmed before the test, so a name of three spaces leaves OK disabled,
        // matching the trimming in InputCameraName.
        connect(edtName, &QLineEdit::textChanged, ok, [ok](const QString &t) { ok->setEnabled(!t.trimmed().isEmpty()); });
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        setMinimumWidth(340);
    }
    QLineEdit *edtName;
};
} // namespace

TfrmVideoCaptureConfig::TfrmVideoCaptureConfig(QWidget *owner, db::Connection *cfg, const QString &agencyAbbrev)
    : QDialog(owner), FIPCameras(std::make_unique<TKvxIPCameraSettings>(cfg, agencyAbbrev)) {
    setObjectName(QStringLiteral("frmVideoCaptureConfig"));
    setWindowTitle(QStringLiteral("Video Capture Configuration"));
    auto *layout = new QVBoxLayout(this);
    // Ties the dialog to its layout's size hint, so it grows or shrinks as the two panels swap and
    // the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto *top = new QFormLayout;
    cbVideoDevice = named(new QComboBox(this), "cbVideoDevice");
    cbVideoDevice->setMinimumWidth(300);
    lblVideoDevice = named(new QLabel(QStringLiteral("Video &Device"), this), "lblVideoDevice");
    lblVideoDevice->setBuddy(cbVideoDevice);
    top->addRow(lblVideoDevice, cbVideoDevice);
    layout->addLayout(top);

    pnlCameraConfig = named(new QFrame(this), "pnlCameraConfig");
    auto *local = new QFormLayout(pnlCameraConfig);
    local->setContentsMargins(0, 0, 0, 0);
    // Takes the member pointers by reference, so one call creates the box and its label, stores
    // both in the dialog's fields and adds the row.
    auto list = [&](QComboBox *&box, QLabel *&label, const char *boxName, const char *labelName, const QString &text) {
        box = named(new QComboBox(pnlCameraConfig), boxName);
        label = named(new QLabel(text, pnlCameraConfig), labelName);
        label->setBuddy(box);
        local->addRow(label, box);
    };
    list(cbVideoInput, lblVideoInput, "cbVideoInput", "lblVideoInput", QStringLiteral("Video &Input"));
    list(cbVideoSize, lblVideoSize, "cbVideoSize", "lblVideoSize", QStringLiteral("Video &Size"));
    list(cbVideoSubtype, lblVideoSubtype, "cbVideoSubtype", "lblVideoSubtype", QStringLiteral("Video Sub&type"));
    layout->addWidget(pnlCameraConfig);

    pnlIPConfig = named(new QFrame(this), "pnlIPConfig");
    auto *ip = new QFormLayout(pnlIPConfig);
    ip->setContentsMargins(0, 0, 0, 0);
    edtURL = named(new QLineEdit(pnlIPConfig), "edtURL");
    ui::setMaxLength(edtURL, 100);
    edtUserName = named(new QLineEdit(pnlIPConfig), "edtUserName");
    ui::setMaxLength(edtUserName, 25);
    edtPassword = named(new QLineEdit(pnlIPConfig), "edtPassword");
    ui::setMaxLength(edtPassword, 15);
    edtPassword->setEchoMode(QLineEdit::Password); // a secret: never shown in clear
    ip->addRow(QStringLiteral("IP Camera URL:"), edtURL);
    ip->addRow(QStringLiteral("User Name (optional):"), edtUserName);
    ip->addRow(QStringLiteral("Password (optional):"), edtPassword);
    layout->addWidget(pnlIPConfig);

    auto *buttons = new QHBoxLayout;
    btnDeleteIPCamera = named(new QPushButton(QStringLiteral("Delete IP Camera"), this), "btnDeleteIPCamera");
    btnOK = named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    buttons->addWidget(btnDeleteIPCamera);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    ComboBoxTimer = new QTimer(this);
    ComboBoxTimer->setObjectName(QStringLiteral("ComboBoxTimer"));
    ComboBoxTimer->setInterval(50);
    // Single-shot, and start() restarts a running timer: several SetVideoDevice calls less than 50
    // ms apart lead to one UpdatePanels.
    ComboBoxTimer->setSingleShot(true);
    connect(ComboBoxTimer, &QTimer::timeout, this, &TfrmVideoCaptureConfig::UpdatePanels);
    // activated is emitted only when the user picks an entry, even the current one again, so
    // selections made by code do not enter cbVideoDeviceChange.
    connect(cbVideoDevice, &QComboBox::activated, this, &TfrmVideoCaptureConfig::cbVideoDeviceChange);
    connect(btnDeleteIPCamera, &QPushButton::clicked, this, &TfrmVideoCaptureConfig::btnDeleteIPCameraClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmVideoCaptureConfig::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmVideoCaptureConfig::reject);
    rebuildDeviceList();
    UpdatePanels();
}

// Defined here, where utIPCameraSettings.h is included, because destroying the unique_ptr needs
// the complete camera settings type.
TfrmVideoCaptureConfig::~TfrmVideoCaptureConfig() = default;

// Refills the list from the local devices and the cameras not marked deleted. Afterwards the first
// entry is current, so callers that want another one must select it again.
void TfrmVideoCaptureConfig::rebuildDeviceList() {
    // Accepts both line endings; splitting on "\n" alone would leave a "\r" at the end of names
    // from "\r\n" text, and lookups by name would then miss.
    QStringList items = FVideoGrabberDevices.split(QRegularExpression(QStringLiteral("\r\n|\n")), Qt::SkipEmptyParts);
    for (const TKvxIPCameraInfo &c : FIPCameras->CameraSettings)
        if (!c.IsDeleted) items << c.CameraName;
    // Sorting comes before the add entry is appended, which keeps that entry last;
    // selectDeviceName and the delete handler rely on that position.
    std::sort(items.begin(), items.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // With no devices a blank entry takes index 0, so the list has at least two entries and the
    // fallback selection lands on the blank, not on the add entry.
    if (items.isEmpty()) items << QString();
    items << QLatin1String(kAddIPCameraItem);
    const QSignalBlocker quiet(cbVideoDevice);
    cbVideoDevice->clear();
    cbVideoDevice->addItems(items);
}

QStringList TfrmVideoCaptureConfig::VideoDevices() const {
    QStringList l;
    for (int i = 0; i < cbVideoDevice->count(); ++i) l << cbVideoDevice->itemText(i);
    return l;
}

int TfrmVideoCaptureConfig::VideoDevice() const { return cbVideoDevice->currentIndex(); }

void TfrmVideoCaptureConfig::SetVideoDevice(int index) {
    cbVideoDevice->setCurrentIndex(index);
    ComboBoxTimer->start();
}

void TfrmVideoCaptureConfig::SetDeviceName(const QString &name) {
    FDeviceName = name;
    selectDeviceName();
    UpdatePanels();
}

// Selects FDeviceName in the list by exact, case-sensitive match. FDeviceName itself is left alone
// when the name is missing; only the shown entry falls back.
void TfrmVideoCaptureConfig::selectDeviceName() {
    const int at = int(VideoDevices().indexOf(FDeviceName));
    const QSignalBlocker quiet(cbVideoDevice);
    if (at >= 0 && !FDeviceName.isEmpty()) {
        cbVideoDevice->setCurrentIndex(at);
    } else {
        // The device is gone: the item before a last-place choice, else the first.
        const int last = cbVideoDevice->count() - 1;
        // With four entries last is 3: a previous index of 3 selects 2, which skips the add entry,
        // while a previous index of 1 selects 0.
        cbVideoDevice->setCurrentIndex(FPreviousIndex >= last && last > 0 ? last - 1 : 0);
    }
    FPreviousIndex = cbVideoDevice->currentIndex();
}

void TfrmVideoCaptureConfig::SetVideoDevicesText(const QString &lines) {
    FVideoGrabberDevices = lines;
    // A failed conflict check is reported but does not stop the update; the list is still rebuilt
    // with the new devices.
    try {
        FIPCameras->CheckCameraConflict(lines);
    } catch (const std::exception &e) {
        ui::MessageBox::error(QString::fromUtf8(e.what()));
    }
    rebuildDeviceList();
    if (FDeviceName.isEmpty() && cbVideoDevice->count() > 1) FDeviceName = cbVideoDevice->itemText(0);
    selectDeviceName();
    UpdatePanels();
}

void TfrmVideoCaptureConfig::fillList(QComboBox *box, QLabel *label, const QStringList &items, int index) {
    box->clear();
    box->addItems(items);
    // An index past the end clears the selection: for three items, 2 is kept and 3 becomes -1.
    box->setCurrentIndex(index < items.size() ? index : -1);
    box->setEnabled(!items.isEmpty());
    label->setEnabled(!items.isEmpty());
}

void TfrmVideoCaptureConfig::SetVideoInputs(const QStringList &items, int index) {
    fillList(cbVideoInput, lblVideoInput, items, index);
}
void TfrmVideoCaptureConfig::SetVideoSizes(const QStringList &items, int index) {
    fillList(cbVideoSize, lblVideoSize, items, index);
}
void TfrmVideoCaptureConfig::SetVideoSubtypes(const QStringList &items, int index) {
    fillList(cbVideoSubtype, lblVideoSubtype, items, index);
}
int TfrmVideoCaptureConfig::VideoInput() const { return cbVideoInput->currentIndex(); }
int TfrmVideoCaptureConfig::VideoSize() const { return cbVideoSize->currentIndex(); }
int TfrmVideoCaptureConfig::VideoSubtype() const { return cbVideoSubtype->currentIndex(); }

// Looks up FDeviceName among the cameras and sets FIsIpCamera, which storeEdits and the delete
// handler read later. The edit boxes are reloaded from FIPCameras, so typed text not yet passed to
// storeEdits is overwritten.
void TfrmVideoCaptureConfig::UpdatePanels() {
    const int camera = FIPCameras->GetIndexByName(FDeviceName);
    // A camera marked deleted can still be found by name, so the mark is tested as well.
    FIsIpCamera = camera >= 0 && !FIPCameras->CameraSettings[camera].IsDeleted;
    pnlIPConfig->setVisible(FIsIpCamera);
    btnDeleteIPCamera->setVisible(FIsIpCamera);
    btnDeleteIPCamera->setEnabled(FIsIpCamera);
    pnlCameraConfig->setVisible(!FIsIpCamera);
    if (FIsIpCamera) {
        edtURL->setText(FIPCameras->GetURL(camera));
        edtUserName->setText(FIPCameras->GetUserName(camera));
        edtPassword->setText(FIPCameras->GetPassword(camera));
    } else {
        for (auto [box, label] : {std::pair{cbVideoInput, lblVideoInput}, std::pair{cbVideoSize, lblVideoSize},
                                  std::pair{cbVideoSubtype, lblVideoSubtype}}) {
            box->setEnabled(box->count() > 0);
            label->setEnabled(box->count() > 0);
        }
    }
    adjustSize();
}

// Must run while FDeviceName and FIsIpCamera still describe the camera whose data is in the edit
// boxes.
void TfrmVideoCaptureConfig::storeEdits() {
    if (FIsIpCamera)
        FIPCameras->UpdateCameraInfo(FDeviceName, edtURL->text(), edtUserName->text(), edtPassword->text());
}

void TfrmVideoCaptureConfig::cbVideoDeviceChange(int index) {
    if (OnVideoDeviceChanged) OnVideoDeviceChanged(index);
    // Saves the edits under the old name, before FDeviceName changes below and UpdatePanels
    // reloads the boxes.
    storeEdits();
    if (cbVideoDevice->itemText(index) == QLatin1String(kAddIPCameraItem)) {
        addCamera();
        return;
    }
    FDeviceName = cbVideoDevice->itemText(index);
    FPreviousIndex = index;
    UpdatePanels();
}

bool TfrmVideoCaptureConfig::InputCameraName(QString &name) {
    TAdvInputTaskDialog dialog(this);
    dialog.edtName->setText(name);
    if (dialog.exec() != QDialog::Accepted) return false;
    name = dialog.edtName->text().trimmed();
    return !name.isEmpty();
}

// Asks until the name is unused or the user cancels. The name is declared inside the loop, so each
// new attempt starts empty.
void TfrmVideoCaptureConfig::addCamera() {
    for (;;) {
        QString name;
        if (!InputCameraName(name)) {
            selectDeviceName(); // back to the device chosen before
            UpdatePanels();
            return;
        }
        // The known names include local devices and the add entry, so neither can be reused; case
        // is ignored, so "lobby" is refused when "Lobby" exists.
        const QStringList known = VideoDevices();
        if (std::any_of(known.begin(), known.end(),
                        [&](const QString &k) { return k.compare(name, Qt::CaseInsensitive) == 0; })) {
            ui::MessageBox::information(
                QStringLiteral("A camera with that name already exists. Please enter a different name."));
            continue;
        }
        FIPCameras->AddCameraAndMark(name);
        rebuildDeviceList();
        FDeviceName = name;
        selectDeviceName();
        UpdatePanels();
        edtURL->clear();
        edtUserName->clear();
        edtPassword->clear();
        edtURL->setFocus();
        return;
    }
}

void TfrmVideoCaptureConfig::btnDeleteIPCameraClick() {
    if (!FIsIpCamera) return;
    if (!ui::MessageBox::confirm(QStringLiteral("Are you sure you want to remove this camera from the list?"))) return;
    // Read before the rebuild, which resets the current index.
    const int position = cbVideoDevice->currentIndex();
    FIPCameras->DeleteCameraAndMark(FDeviceName);
    rebuildDeviceList();
    const int last = cbVideoDevice->count() - 1;
    // The entry that moves into the freed place is chosen, or the one before it at the end. With
    // A, B and the add entry, deleting A selects B at 0; deleting B gives position 1 and last 1,
    // so A at 0 is selected.
    const int at = position >= last ? qMax(0, last - 1) : position;
    {
        const QSignalBlocker quiet(cbVideoDevice);
        cbVideoDevice->setCurrentIndex(at);
    }
    FPreviousIndex = at;
    FDeviceName = cbVideoDevice->itemText(at);
    if (OnVideoDeviceChanged) OnVideoDeviceChanged(at);
    UpdatePanels();
}

void TfrmVideoCaptureConfig::showEvent(QShowEvent *e) {
    // Remembered at each showing, so that reject can return to it.
    FOriginalDeviceName = FDeviceName;
    UpdatePanels();
    cbVideoDevice->setFocus();
    QDialog::showEvent(e);
}

// Stores the visible edits first so that they are part of the commit. If the commit throws, the
// dialog stays open with the message shown and the user can try again or cancel.
void TfrmVideoCaptureConfig::accept() {
    FDeviceName = cbVideoDevice->currentText();
    storeEdits();
    try {
        FIPCameras->CommitChanges();
    } catch (const std::exception &e) {
        ui::MessageBox::error(QString::fromUtf8(e.what()));
        return;
    }
    FIPCameras->GetCameras();
    UpdatePanels();
    QDialog::accept();
}

// Also reached through Escape, which QDialog routes to reject. The cameras are reloaded before the
// list is rebuilt, so cancelled additions disappear and cancelled deletions return before the
// original name is looked up.
void TfrmVideoCaptureConfig::reject() {
    FDeviceName = FOriginalDeviceName;
    FIPCameras->GetCameras(); // drops every mark
    rebuildDeviceList();
    selectDeviceName();
    UpdatePanels();
    QDialog::reject();
}
