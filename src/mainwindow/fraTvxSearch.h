#pragma once
// The inmate search of the main window: six pages of filters over the main list dataset.
#include "fraRMSSearch.h"

class QCheckBox;
class QLineEdit;
class TKvxMSQuery;
namespace db {
class Connection;
}
namespace ui {
class DateTimeEdit;
class LookupCombo;
} // namespace ui

using TKvxOpenSearchEvent = std::function<void(db::DataSet &)>;

class TfraTvxSearch : public TfraRMSSearch {
    Q_OBJECT
public:
    // The frame searches `dataSet` (the main list); its dorm and pod lists read the jail
    // connection `jail`.
    TfraTvxSearch(QWidget *AOwner, db::DataSet *dataSet, db::Connection *jail);
    ~TfraTvxSearch() override;

    TKvxOpenSearchEvent OnOpenSearch;
    QString FacilityID;         // the facility now worked in
    QString ReportNumberPrefix; // the program's report-number prefix (none by default)
    // Reloads the dorm list for FacilityID.
    void UpdateFACIChange();

    // Pages.
    QWidget *tsNameSearch, *tsIDNumbersSearch, *tsDemographicsSearch, *tsLocationSearch, *tsBookingSearch,
        *tsStatusEventsDueSearch;
    // Controls.
    QLineEdit *edtLastName, *edtFirstName, *edtMiddleName, *edtNickname;
    QCheckBox *ckSoundex, *ckIncludeAKAs;
    QLineEdit *edtTarvexNo, *edtMNINo, *edtSSN, *edtSSNInvisible, *edtOCANo, *edtICENo;
    QCheckBox *ckDisableIDNoFormatting;
    ui::DateTimeEdit *dtpDOBFrom, *dtpDOBTo;
    ui::LookupCombo *wdlcSex, *wdlcRace;
    QLineEdit *edtCellNo;
    QCheckBox *ckDisableCellNoFormatting;
    ui::LookupCombo *wdlcDorm, *wdlcPod, *wdlcCheckOutReason;
    ui::DateTimeEdit *dtpCheckedOutDateStart, *dtpCheckedOutDateEnd;
    ui::DateTimeEdit *dtpBookFromDate, *dtpBookToDate, *dtpBookFromTime, *dtpBookToTime;
    ui::DateTimeEdit *dtpReleaseFromDate, *dtpReleaseToDate, *dtpReleaseFromTime, *dtpReleaseToTime;
    ui::LookupCombo *wdlcJuris;
    QLineEdit *txtCourtCaseNumber;
    QCheckBox *ckMedScreeningDue, *ckReclassificationDue, *ckWorkRelease, *ckICE, *ckCheckedIn, *ckCheckedOut,
        *ckDoc, *ckVisitorWaiting, *ckFingerprintsDue;
    TKvxMSQuery *qryDorms, *qryPods;
    // The code lists of the lookup combos: genders, races, agencies and check-out reasons.
    TKvxMSQuery *qryGenders, *qryRaces, *qryAgencies, *qryCheckOutReasons;

    // Filters, in list order.
    TStringFilter *LNameFilter, *FNameFilter, *MNameFilter;
    TSubQueryFilter *AliasSubQueryFilter;
    TStringFilter *AliasLNameFilter, *AliasFNameFilter, *AliasMNameFilter;
    TSubQueryFilter *NicknameSubQueryFilter;
    TStringFilter *NicknameFilter, *BookNoFilter, *MniNoFilter, *SSNFilter, *OCAFilter, *ICENoFilter;
    TDateRangeFilter *DOBFilter;
    TStringFilter *SexFilter, *RaceFilter, *CellNoFilter;
    TSubQueryFilter *DormPodSubQueryFilter;
    TStringFilter *DormFilter, *PodFilter;
    TSubQueryFilter *CheckedOutLocationSubqueryFilter;
    TStringFilter *CheckedOutLocationFilter;
    TDateRangeFilter *CheckedOutDateFilter, *BookDateFilter;
    TTimeRangeFilter *BookTimeFilter;
    TDateRangeFilter *ReleaseDateFilter;
    TTimeRangeFilter *ReleaseTimeFilter;
    TStringFilter *JurisFilter;
    TBooleanFilter *MedScreenDue, *ReClassDue, *WorkRelease, *ICE, *CheckedIn, *CheckedOut, *DOC,
        *VisitorWaiting, *FingerprintCaseReady;
    TSubQueryFilter *CourtCaseNumberSubQueryFilter;
    TStringFilter *CourtCaseNumberFilter;

    // Handlers bound by name.
    void edtTarvexNoEnter() { PrepareReportNumberEdit(edtTarvexNo, QStringLiteral("TVN")); }
    void edtMNINoEnter() { PrepareReportNumberEdit(edtMNINo, QStringLiteral("MNI")); }
    void ReportNumberEditExit(QLineEdit *edit) { NormalizeReportNumberEdit(edit); }
    void edtSSNChange();
    void edtSSNInvisibleChange();
    void edtCellNoEnter();
    void edtCellNoExit();
    void wdlcDormChange();
    void wdlcPodBeforeDropDown();
    void ckCheckedInClick();
    void ckCheckedOutClick();

protected:
    void InitializeFilters(TFilterList *AFilterList) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PrepareReportNumberEdit(QLineEdit *edit, const QString &numberType);
    void NormalizeReportNumberEdit(QLineEdit *edit);
    // The pods of that dorm of the facility; none without a dorm.
    void OpenPodList(const QVariant &dorm);
    bool FCopyingSSN = false;
};
