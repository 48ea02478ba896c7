#pragma once
// Moving items of a property record to another container of its storage location: the container is
// picked among those the booking uses there and the unused ones; items that cannot move (released,
// kept by the inmate, cash in the inmate's account) are listed apart with the reason.
#include "PropertyItemCommon.h"
#include "foundation/forms/VtxThemeForm.h"
#include <memory>

class IReportMaster;
class IUserInformation;
class QLabel;
class QListWidget;
class QPushButton;
class TfraContainerPicker;

class TfrmPropertySwitchContainer : public TVtxThemeForm {
    Q_OBJECT
public:
    // The items are the caller's; the dialog only reads them.
    static TfrmPropertySwitchContainer *CreateForSwap(QWidget *owner, const TPropertyGroup &group,
                                                      IReportMaster *appInfo,
                                                      const QList<TItemForRelease> &items,
                                                      IUserInformation *userInfo);
    TfrmPropertySwitchContainer(QWidget *owner, const TPropertyGroup &group, IReportMaster *appInfo,
                                const QList<TItemForRelease> &items, IUserInformation *userInfo);

    // The chosen container (key and name) once the dialog ended with OK; none otherwise.
    std::unique_ptr<TContainerInfo> ChosenContainer() const;

    QLabel *lblSelectedContainer = nullptr, *lblInmateName = nullptr, *lblCantMove = nullptr,
           *lblItemsToMove = nullptr, *lblItemCount = nullptr;
    TfraContainerPicker *fraContainers = nullptr;
    QListWidget *lstErrors = nullptr, *lstItems = nullptr;
    QPushButton *btnSwitchContainer = nullptr, *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void showSelection();
    IUserInformation *FUserInfo = nullptr;
    const QList<TItemForRelease> &FItemsList;
    bool FShown = false;
};

// Shows the switch dialog for the items; the chosen container when it ends with OK, else none. The
// receiver owns the answer.
std::unique_ptr<TContainerInfo> SelectContainerForSwap(const TPropertyGroup &group, IReportMaster *appInfo,
                                                       const QList<TItemForRelease> &items,
                                                       IUserInformation *userInfo);
