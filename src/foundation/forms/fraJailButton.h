#pragma once
// The one large close/cancel button embedded in detail screens.
#include <QFrame>
#include <QIcon>
#include <QList>
#include <QPixmap>

class QToolButton;

enum TJailButtonType { btNone, btClose, btCancel };

class TfraJailButton : public QFrame {
    Q_OBJECT
public:
    explicit TfraJailButton(QWidget *parent = nullptr);

    // Sets the image, disabled image, caption and (unless the host sets it) the modal result.
    void SetButtonType(TJailButtonType type);
    TJailButtonType ButtonType() const { return FButtonType; }

    bool AppSetsModalResults = false;

    // The result the button closes its window with when pressed (0: none).
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int result) { FModalResult = result; }

    QToolButton *bbButton;
    QList<QPixmap> ilButton; // 24 x 24: close, close disabled, cancel, cancel disabled

private:
    void bbButtonClick();

    TJailButtonType FButtonType = btNone;
    int FModalResult = 0;
};
