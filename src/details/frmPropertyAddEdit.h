#pragma once
// The property item dialog: records one item after another into a property record (each stored
// in a container of the record's storage location, kept by the inmate, or cash placed in the
// inmate's account), or edits or shows one item, with its photo.
#include "PropertyItemCommon.h"
#include "foundation/forms/VtxThemeForm.h"
#include <QDateTime>
#include <QPoint>
#include <functional>

class IReportMaster;
class IUserInformation;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class TfraContainerPicker;
class TKvxMSQuery;
namespace ui {
class LookupCombo;
}

enum class TInputMode { imAdd, imEdit, imViewOnly };
using TOnAfterItemAdded = std::function<void()>;

class TfrmPropertyAddEdit : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmPropertyAddEdit(QWidget *owner = nullptr);
    ~TfrmPropertyAddEdit() override;

    // The dialog for one mode; false (nothing to show) when the location offers no container
    // outside view-only mode, after telling so.
    bool CreateForModify(IReportMaster *appInfo, IUserInformation *userInfo, const TPropertyGroup &group,
                         QPoint startingPositionGuides, TOnAfterItemAdded onAfterItemAdded,
                         const QString &itemKey, TInputMode inputMode);

    // Saves the entered item (add) or the changes (edit) in one transaction; false when refused
    // (told). Raises database failures after undoing the step.
    bool SaveItem(bool closing);

    QLabel *lblLocation = nullptr, *lblSelectedContainer = nullptr, *imgPhoto = nullptr;
    QLineEdit *edtCashAmount = nullptr, *edtDescription = nullptr;
    TfraContainerPicker *fraContainers = nullptr;
    ui::LookupCombo *cbItemType = nullptr;
    QSpinBox *spnQuantity = nullptr;
    QCheckBox *chkInInmateAccount = nullptr, *chkKeptByInmate = nullptr;
    QPlainTextEdit *memComments = nullptr;
    QPushButton *btnClearImage = nullptr, *btnAddImage = nullptr, *btnSaveAndAddAnother = nullptr,
                *btnSaveAndClose = nullptr, *btnCancel = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *pnlEntered = nullptr, *pnlLastItem = nullptr, *pnlContainer = nullptr;
    TKvxMSQuery *qryItemTypes = nullptr;

    int EnteredCount() const { return FEnteredCount; }
    TIntegerId &SelectedContainerId();
    // The photo as the dialog holds it (JPEG data; empty when none).
    void SetPhoto(const QByteArray &jpeg, const QDateTime &pictureDate);
    QByteArray Photo() const { return FImage; }
    // What "Add / Change" asks for the photo's file (a file dialog; none given puts it back).
    static void SetPhotoPicker(std::function<QString(QWidget *)> picker);

private:
    // The blue line naming where the item goes.
    void showSelection();
    void itemTypeChosen();
    void boxChanged(QCheckBox *box);
    void loadItem();
    void clearInputs();
    void pickPhoto();
    void clearPhoto();
    bool isCashType() const;
    // The first failed rule's message ("Item Type must be set."), empty when all pass.
    QString failedRule() const;
    void saveAndAddAnother();
    void saveAndClose();
    void placeAt(QPoint guide);

    db::Connection *FDbConnection = nullptr;
    IReportMaster *FAppInfoProvider = nullptr;
    IUserInformation *FUserInfo = nullptr;
    QString FGroupNumber, FBookNo, FMniNumber, FLocationCode, FItemKey;
    int FLocationId = 0;
    TOnAfterItemAdded FOnAfterItemAdded;
    QPoint FStartingPositionGuides;
    int FEnteredCount = 0;
    QString FLastTypeAndDescription, FLastContainer;
    QByteArray FImage;
    QDateTime FImageTime;
    bool FImageChanged = false;
    TInputMode FInputMode = TInputMode::imAdd;
    int FPreviousQuantity = 1;
    QString FPreviousCash;   // the cash box's text while another type is shown
    bool FCashShown = false; // the type shown last was cash
};

// Each creates the dialog, shows it modally and frees it; the answer is the modal result (0 when
// the dialog was not shown).
int ShowPropertyItemDialog(IReportMaster *appInfo, IUserInformation *userInfo, const TPropertyGroup &group,
                           QPoint guides, TOnAfterItemAdded after, const QString &itemKey, TInputMode mode);
int ShowPropertyItemAdd(IReportMaster *appInfo, IUserInformation *userInfo, const TPropertyGroup &group,
                        QPoint guides, TOnAfterItemAdded after);
int ShowPropertyItemEdit(IReportMaster *appInfo, IUserInformation *userInfo, const TPropertyGroup &group,
                         QPoint guides, TOnAfterItemAdded after, const QString &itemKey);
int ShowPropertyItemView(IReportMaster *appInfo, IUserInformation *userInfo, const TPropertyGroup &group,
                         QPoint guides, TOnAfterItemAdded after, const QString &itemKey);
