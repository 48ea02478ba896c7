#pragma once
// The facility chooser of the main window: the facilities of the jail and the "Select A Facility"
// list. The choice is left in FacilityCode and FacilityDesc (both empty: none was made).
#include <QObject>
#include <QString>

class TKvxConfigInfo;
class TKvxSQLDatabase;
class TKvxMSTable;

namespace ui {
class LookupDialog;
}

class TdtmSelectFacility : public QObject {
    Q_OBJECT
public:
    explicit TdtmSelectFacility(QObject *owner = nullptr);
    ~TdtmSelectFacility() override;

    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbJail = nullptr; // "JAIL"
    TKvxMSTable *tblCFGFACI = nullptr;
    QString FacilityCode;
    QString FacilityDesc;

    // The number of facilities (the table is opened when closed).
    int GetFacilityCount();
    // Lets the user choose a facility; with SkipDialogIfOnlyOne and exactly one facility, that one
    // is taken without asking. A cancelled list leaves both results empty.
    void ChooseFacility(bool SkipDialogIfOnlyOne);

    // The list over tblCFGFACI, made on first use.
    ui::LookupDialog *wwLkpSelectFaci();

private:
    ui::LookupDialog *m_dialog = nullptr;
};

extern TdtmSelectFacility *dtmSelectFacility;
