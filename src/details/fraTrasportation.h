#pragma once
// The transport record: one scheduled movement of a booked inmate out of the jail (where to,
// when, judge, court and vehicle, completed or canceled), shown and edited inside the detail host
// with the inmate's identity, warning indicators and keep-away list.
#include <QFrame>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TKvxMSQuery;
class TfraJailButton;
class TfraTvxGenericGrid;
namespace ui {
class DateTimeEdit;
class LookupCombo;
} // namespace ui

class TfraTrasportation : public QFrame {
    Q_OBJECT
public:
    explicit TfraTrasportation(QWidget *owner);
    ~TfraTrasportation() override;

    // Asks "Add new MOVE record?"; on Yes appends the unposted new movement (numbered for the
    // booking) and answers true with its number and key.
    bool AddTransportationRecord(const QString &bookNo, const QString &personNo, const QString &faciCode,
                                 const QString &facility, QString &moveNo, QString &uniqueKey);
    bool InitializeMoveRecordForViewing(const QString &uniqueKey, const QString &bookNo,
                                        const QString &personNo);
    void InitializeMoveRecordSecurity(const QString &userName, bool released, bool readOnly,
                                      bool callerIsTarvex);
    void SetWarningFlags(bool escapeRisk, bool medication, bool suicideRisk);
    // The enabling rules, run on every change and at idle.
    void UpdateActions();
    // The save step of both save buttons: false when the past-date question was answered No.
    bool SaveMoveRecord();

    TKvxMSQuery *qrySelectedInmateMoveRecord = nullptr, *qryInmate = nullptr, *qryKeepFrom = nullptr;
    QTabWidget *pgMove = nullptr;
    QGroupBox *gbInfo = nullptr, *gbComments = nullptr;
    ui::DateTimeEdit *dtpEntryDate = nullptr, *dtpEntryTime = nullptr, *dtpSchDate = nullptr,
                     *dtpSchTime = nullptr;
    ui::LookupCombo *cbDestination = nullptr, *cbJudge = nullptr, *cbVehicle = nullptr, *cbCourt = nullptr;
    QLineEdit *edtCity = nullptr, *edtState = nullptr;
    QCheckBox *chkFirstAppear = nullptr, *chkTransReq = nullptr, *chkCompleted = nullptr,
              *chkCanceled = nullptr;
    QLabel *lblEscapeRisk = nullptr, *lblMedication = nullptr, *lblSuicideRisk = nullptr;
    TfraTvxGenericGrid *fraKeepFrom = nullptr;
    QPlainTextEdit *memKeepFromComments = nullptr, *memComments = nullptr;
    QPushButton *btnEditTransportation = nullptr, *btnSaveSoFar = nullptr, *btnViewKeepFrom = nullptr,
                *btnSaveAndExit = nullptr, *btnSpellCheck = nullptr;
    TfraJailButton *fraJailButton1 = nullptr;

    QString FCallerUserName;
    bool FCallerIsTarvex = false, FReleased = false, FReadOnly = false;
    QString FRunLevel, FEditLevel, FMarkCancelLevel, FMarkCompleteLevel, FTarvexRunLevel;

private:
    void openLookups(const QString &bookNo, const QString &personNo);
    void warningFlagsFromInmate();
    void showWarningFlags();
    void editTransportation();
    void exclusiveBox(QCheckBox *clicked, QCheckBox *other, const char *otherField);
    void courtChosen();
    void closeButton();
    void viewKeepFrom();
    void spellCheck();
    bool editing() const;
    bool keepFromRowMasked() const;
    void fail(const std::exception &e, const char *procedure);
};

// The keep-from record window (opened read-only or not); the frame offers "View Keep From" only
// once one is registered.
using TKeepFromViewer = std::function<void(const QString &uniqueKey, const QString &userName, bool readOnly)>;
void RegisterKeepFromViewer(TKeepFromViewer viewer);

// Plugs the transport record into the detail host (kind 8).
void RegisterTransportationFrame();
