#pragma once
// The event record: when and where it happened, who reported and supervised, the use-of-force
// answers, comments and the persons involved, edited inside the detail host on the booking
// module's qryEvent and qryEvnPer. Its links reach the incident module, the disciplinary reports,
// the sentencing library, the event's warnings and its printout.
#include <QFrame>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TfraTvxGenericGrid;
namespace ui {
class DateTimeEdit;
class LookupCombo;
} // namespace ui

class TfraEvents : public QFrame {
    Q_OBJECT
public:
    explicit TfraEvents(QWidget *owner);
    ~TfraEvents() override;

    // Reads the sentencing right, whether the event has an incident report, and enables the
    // buttons by the user's rights and the booking's state.
    void InitializeEventRecordSecurity();
    bool IncidentForThisEvent() const { return FIncidentForThisEvent; }
    bool IncidentReportLinked() const;
    void SetIncidentForThisEvent(bool value);
    // Opens the groups for editing (with the rights) and puts the event into edit state.
    void SetEventEdit();
    void SetFocusOnUseOfForcetab();
    // The occurrence date, the reporting officer and a location are there; else says so.
    bool EventHasMinimalInfo();
    // "[" + count + "] Infraction Warnings".
    void CaptionWarningsButton();
    // The enabling rules that follow the state (spell check, gain/loss).
    void UpdateActions();

    QTabWidget *pgEvents = nullptr, *pgQuestions = nullptr;
    QGroupBox *gbInfo = nullptr, *gbPersons = nullptr, *gbComments = nullptr, *gbTreatmentPlace = nullptr;
    ui::DateTimeEdit *dtpReportDate = nullptr, *dtpReportTime = nullptr, *dtpOccurFromDate = nullptr,
                     *dtpOccurFromTime = nullptr, *dtpOccurToDate = nullptr, *dtpOccurToTime = nullptr;
    ui::LookupCombo *cbRepOffName = nullptr, *cbSupOffName = nullptr, *cbLocation = nullptr;
    QLineEdit *edtRepOffNo = nullptr, *edtSupOffNo = nullptr, *edtOldLocation = nullptr;
    QCheckBox *chkIncident = nullptr, *chkDiscipline = nullptr, *chkUseOfForce = nullptr, *chkEMS = nullptr,
              *chkHospitalER = nullptr, *chkMedicalClinic = nullptr, *chkJailHospital = nullptr,
              *chkInjuriesPicture = nullptr;
    QPlainTextEdit *memQuestion[7] = {};
    QPlainTextEdit *memTreatmentType = nullptr, *memComments = nullptr;
    TfraTvxGenericGrid *fraPersons = nullptr;
    QPushButton *btnAdjustGain = nullptr, *btnAddPerson = nullptr, *btnDeletePerson = nullptr,
                *btnStatement = nullptr, *btnEditRecord = nullptr, *btnSaveSoFar = nullptr,
                *btnViewIncident = nullptr, *btnAddIncident = nullptr, *btnWarnings = nullptr,
                *btnDisciplinary = nullptr, *btnSaveAndExit = nullptr, *btnPrintEvent = nullptr,
                *btnSpellCheck = nullptr, *btnCancel = nullptr;
    QString sAddSentenceAdjustmentAccess;

    // The step buttons, callable by the tests and by the other steps.
    void SaveSoFar();
    void AddPerson();
    void DeletePerson();
    void OpenStatement();
    void AddIncidentReport();
    void ViewIncidentReport();
    void DisciplinaryForms();
    void AdjustGainDays();
    void ViewWarnings();
    void PrintEvent();
    void SpellCheck();
    // The Save And Exit step: false (nothing saved, the host stays) when the minimal information
    // is missing.
    bool SaveAndExit();
    void CancelEvent();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool editRights() const;
    void officerChosen(ui::LookupCombo *combo, const char *numberField);
    void locationChosen();
    void writeLog(const QString &table, const QString &action, int event, const QString &key3 = {});
    void fail(const std::exception &e, const char *procedure);
    // The current person came masked: says so and logs the action as refused.
    bool juvenileRefused(const QString &action, int event);
    bool FIncidentForThisEvent = false;
};

// The printouts of the event frame and its warnings live in the reports subsystem above; start-up
// registers them here. Until then "&Print Event" and the warning's print menu are greyed.
struct TEventPrintouts {
    // The event report of the booking in view ("&Print Event").
    std::function<void()> EventReport;
    // The minor infraction warning current in the booking module's warnings, or the blank form.
    std::function<void(bool blankForm)> MinorWarning;
};
void SetEventPrintouts(TEventPrintouts printouts);
const TEventPrintouts &EventPrintouts();

// Plugs the event record into the detail host (kind 7).
void RegisterEventFrame();
