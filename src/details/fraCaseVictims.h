#pragma once
// The victims of one case (the case editor's "Victims List" tab): a read-only grid in bold type,
// coloured by sex, above a panel with the victim's person data (read-only) and the notification
// details the user may change once the case editor is editing. Juvenile victims are masked for a
// user without the juvenile right.
#include <QFrame>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TfraTvxGenericGrid;

class TfraCaseVictims : public QFrame {
    Q_OBJECT
public:
    explicit TfraCaseVictims(QWidget *owner);

    // Lists the victims of that case of the booking in dtmTarvex->qryVictims.
    void OpenForCase(const QString &bookNo, const QString &caseNo);
    // The case editor's "&Edit Case Record" enables the panel.
    void SetPanelEnabled(bool enabled);
    // Whether the booking may be changed under that right of the case editor (e.g. "ADD_VICTIM");
    // by default the right at "FA" on a booking open for changes.
    std::function<bool(const QString &right)> EditableFor;
    // The enabling and masking rules; run after every move and change.
    void UpdateActions();

    void btnAddVictimClick();
    void btnViewFromMNIClick();
    void btnDeleteVictimClick();

    TfraTvxGenericGrid *grdVictims = nullptr;
    QWidget *pnlVictim = nullptr;
    QPushButton *btnAddVictim = nullptr, *btnViewFromMNI = nullptr, *btnDeleteVictim = nullptr;
    QComboBox *cboPhoneType = nullptr, *cboRelationship = nullptr;
    QLineEdit *edtEmail = nullptr, *edtLanguage = nullptr, *edtPinCode = nullptr;
    QCheckBox *chkNotifyOfRelease = nullptr;
    QPlainTextEdit *memMessage = nullptr;
    QList<QPair<QString, QLineEdit *>> PersonFields; // read-only, by column

private:
    void fail(const std::exception &e, const char *handler);
    void showVictim();
    bool m_panelEnabled = false;
};
