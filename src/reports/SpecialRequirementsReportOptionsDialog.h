#pragma once
// The options of the special requirements reports: which (non-meal) requirements and which of
// them by date (all, active today, expired).
#include <QDialog>
#include <QStringList>

class IReportMaster;
class IPrimaryAgencyInfoProvider;
class QListWidget;
class QPushButton;
class QRadioButton;

enum TRequirementStatus { rsAll, rsActive, rsExpired };

struct TSrReportParameters {
    QStringList SelectedRequirements; // configuration UniqueKey values, in list order
    TRequirementStatus RequirementStatus = rsAll;
};

class TfrmSpecialRequirementsReportOptions : public QDialog {
    Q_OBJECT
public:
    TfrmSpecialRequirementsReportOptions(IReportMaster *ReportMaster, IPrimaryAgencyInfoProvider *Provider,
                                         const QString &Caption, QWidget *parent = nullptr);
    ~TfrmSpecialRequirementsReportOptions() override;

    QListWidget *chklstRequirements;
    QPushButton *btnSelectAll, *btnClearAll, *btnPrint, *btnCancel;
    QRadioButton *rbAllRequirements, *rbActiveOnly, *rbExpiredOnly;
    TSrReportParameters *Params = nullptr; // handed to the caller on Print

private:
    void btnPrintClick();
};

// Shows the options modally; null when cancelled (the caller owns the answer otherwise). Raises
// "Invalid arguments. SetupSpecialRequirements" without a report master or agency provider.
TSrReportParameters *SetupSpecialRequirements(IReportMaster *ReportMaster, IPrimaryAgencyInfoProvider *Provider,
                                              const QString &Caption);

// The date condition of a status ("AND ..." or empty) over StartDate and EndDate.
QString RequirementDateCondition(TRequirementStatus Status);
