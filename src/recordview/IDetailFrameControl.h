#pragma once
// The contract between the detail host (frmDetails.h) and the editor frames of the booking's child
// records. The frames belong to subsystems above the record view (booking details,
// classification); they implement this and start-up registers them with the host, so they
// need not include the host itself.
class QWidget;

// What a hosted frame answers to the host. The frame belongs to the host and dies with it.
class IDetailFrameControl {
public:
    virtual ~IDetailFrameControl() = default;
    // When the host shows; a frame in add mode starts editing.
    virtual void OnContainerShow(bool inAddMode) = 0;
    // On every close attempt, with the host's modal result then; false keeps the host open.
    virtual bool OnContainerCloseQuery(int ContainerModalResult) = 0;
    // Once, after creation and before showing (case frame): the frame parents itself into the host.
    virtual void OnContainerSetup(QWidget *aParentForm) = 0;
    // Once, after the modal loop ended (case frame).
    virtual void OnContainerAfterHide() = 0;
};
