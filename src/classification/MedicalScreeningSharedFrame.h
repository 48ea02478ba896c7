#pragma once
// One intake medical screening, viewed and edited in the record view's detail host. The frame is
// handed the screening row (positioned), where audit rows go and who the user is; it edits the row
// in place, posts or cancels it, and prints it.
#include "recordview/IDetailFrameControl.h"
#include <QFrame>
#include <QHash>
#include <QString>

class IUserInformation;
class ITransLogData;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
namespace db {
class DataSet;
}

class TfraMedicalScreeningShared : public QFrame, public IDetailFrameControl {
    Q_OBJECT
public:
    TfraMedicalScreeningShared(QWidget *AOwner, bool HasMedicalAccess, db::DataSet *MedicalData,
                               ITransLogData *TransactionLogData, IUserInformation *userInfo, bool isReleased,
                               bool viewMode, const QString &FacilityId, const QString &IniPath);
    ~TfraMedicalScreeningShared() override;

    // Visibility and enabling by access, release and the row's state; shows page 0.
    void InitializeMedicalRecordSecurity();
    // Puts the row into edit (taking its record lock) and writes the edit audit rows.
    void SetMEdicalRecordEdit();

    QTabWidget *pgMedical = nullptr, *pgMedicalInner = nullptr;
    QGroupBox *gbGeneral = nullptr, *gbMedicalInformation = nullptr, *gbMedicalContinued = nullptr,
              *gbComments = nullptr;
    QWidget *tsVisual = nullptr, *tsContinued = nullptr;
    QLabel *lblNoAccess1 = nullptr, *lblNoAccess2 = nullptr;
    QLineEdit *dbedtInmateDocName = nullptr;
    QComboBox *dbedtMedicalHistBy = nullptr;
    QPlainTextEdit *memMedicationInfo = nullptr;
    QAction *actEditMedicalRecord = nullptr, *actSaveSoFar = nullptr, *actSaveAndExit = nullptr,
            *actSpellCheck = nullptr, *actPrintMedicalRecord = nullptr, *actCloseMedicalForm = nullptr;

    // The pop-up memo editor of a memo column (its button's handler).
    void EditMemo(const QString &column);
    // The screener's list closed on `row` of the employee list (-1: none).
    void dbedtMedicalHistByCloseUp(int row);
    void UpdateActions();

    // IDetailFrameControl: the host's title-bar close asks as Close does; a row that could not
    // be saved keeps the host open.
    void OnContainerShow(bool) override {}
    bool OnContainerCloseQuery(int ContainerModalResult) override;
    void OnContainerSetup(QWidget *) override {}
    void OnContainerAfterHide() override {}

private:
    void buildGeneral(QWidget *page);
    void buildVisual(QWidget *page);
    void buildContinued(QWidget *page);
    void buildMedicalContinued(QWidget *page);
    QWidget *scrolled(QWidget *page);
    QPushButton *memoEditButton(QWidget *parent, int index);
    void writeAudit(const QString &note, int kind);
    bool editing() const;
    bool post(const char *handler);
    void actEditExecute();
    void actSaveSoFarExecute();
    void actSaveAndExitExecute();
    void actCloseExecute();
    void actSpellCheckExecute();
    void actPrintMedicalRecordExecute();
    void closeHost();
    void enableAreas(bool on);
    void warn(const std::exception &e, const QString &handler);

    bool FHasMedicalAccess;
    db::DataSet *FMedicalData;
    IUserInformation *FUserInfo;
    ITransLogData *FTransactionLogData;
    bool FIsReleased;
    bool FViewMode;
    QString FFacilityId;
    QString FIniPath;
    QStringList m_screenerNos; // personnel numbers of the screener list, by row
    bool m_closing = false;    // a button is closing the host: it asked already
};

// Caption, editor caption and column of each memo that a button opens.
struct TMedicalMemoButton {
    const char *name, *caption, *editorCaption, *column;
};
extern const TMedicalMemoButton kMedicalMemoButtons[14];
