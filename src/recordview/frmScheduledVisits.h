#pragma once
// The scheduled visits of one visitor row: the list window (add, move, delete) and the dialog of
// one visit, both on the booking module's qryScheduledVisits.
#include "foundation/forms/VtxThemeForm.h"

class QPushButton;
class TfraTvxGenericGrid;
namespace ui {
class DateTimeEdit;
}

class TfrmScheduledVisits : public TVtxThemeForm {
    Q_OBJECT
public:
    TfrmScheduledVisits(const QString &visitorKey, bool readOnly, QWidget *owner = nullptr);
    ~TfrmScheduledVisits() override;

    TfraTvxGenericGrid *fraScheduledVisits = nullptr;
    QPushButton *btnAddVisitation = nullptr, *btnEditVisitation = nullptr, *btnDeleteVisitation = nullptr,
                *btnClose = nullptr;

    void AddVisitationClick();
    void EditVisitationClick();
    void DeleteVisitationClick();

private:
    QString m_visitorKey;
};

class TfrmScheduledVisitsEdit : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmScheduledVisitsEdit(QWidget *owner = nullptr);

    ui::DateTimeEdit *dtpVisitDate = nullptr, *dtpVisitTime = nullptr;
    QPushButton *btnSave = nullptr, *btnCancel = nullptr;

protected:
    void done(int r) override;
};

// Opens the list window modally on the visitor row's scheduled visits.
void ShowScheduledVisits(const QString &visitorKey, bool readOnly);
// The dialog on a new row (proposed at the next full hour) or on the current row; true when saved.
bool AddScheduledVisit(const QString &visitorKey);
bool EditScheduledVisit();
