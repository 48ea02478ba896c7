/*
 * Lets the user pick a jail facility from a read-only table and leaves the result in two strings.
 * GetFacilityCount, ChooseFacility and the lookup dialog all work on the same tblCFGFACI, so its
 * open state and current row are shared between them. ChooseFacility reopens the table, runs the
 * dialog over it, copies the current row and closes the table again.
 */
#include "foundation/config/dtmSelectFacility.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"
#include <QApplication>

TdtmSelectFacility *dtmSelectFacility = nullptr;

TdtmSelectFacility::TdtmSelectFacility(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmSelectFacility"));
    KvxConfigInfo = new TKvxConfigInfo(this);
    dbJail = TKvxSQLDatabase::Create(this, QStringLiteral("dbJail"), QStringLiteral("JAIL"), KvxConfigInfo);
    tblCFGFACI = NewModuleTable(this, "tblCFGFACI", dbJail, "CFGFACI", "FACILITYID");
    tblCFGFACI->readOnly = true;
}

TdtmSelectFacility::~TdtmSelectFacility() {
    // The constructor does not set this global, and an instance that it does not point at leaves
    // it alone when destroyed.
    if (dtmSelectFacility == this) dtmSelectFacility = nullptr;
}

ui::LookupDialog *TdtmSelectFacility::wwLkpSelectFaci() {
    if (!m_dialog) {
        m_dialog = new ui::LookupDialog(tblCFGFACI, QStringLiteral("Select A Facility"),
                                        {{QStringLiteral("FACILITYID"), QStringLiteral("Facility"), 11},
                                         {QStringLiteral("FACILITYDESC"), QStringLiteral("Description"), 50}},
                                        false, QApplication::activeWindow());
        m_dialog->setObjectName(QStringLiteral("wwLkpSelectFaci"));
    }
    return m_dialog;
}

int TdtmSelectFacility::GetFacilityCount() {
    // The table stays open after counting. A later ChooseFacility reopens it anyway, so its list
    // does not depend on the rows read here.
    if (!tblCFGFACI->isActive()) tblCFGFACI->open();
    return tblCFGFACI->recordCount();
}

void TdtmSelectFacility::ChooseFacility(bool SkipDialogIfOnlyOne) {
    // The old choice goes first, so a cancelled dialog cannot leave the previous facility
    // standing.
    FacilityCode.clear();
    FacilityDesc.clear();
    tblCFGFACI->close();
    tblCFGFACI->open();
    // Reads whichever row the table stands on, so it must run while the table is open and after
    // the dialog has been accepted.
    auto take = [this] {
        FacilityCode = tblCFGFACI->fieldByName(QStringLiteral("FACILITYID"))->asString();
        FacilityDesc = tblCFGFACI->fieldByName(QStringLiteral("FACILITYDESC"))->asString();
    };
    if (SkipDialogIfOnlyOne && tblCFGFACI->recordCount() == 1) {
        take();
    } else {
        for (;;) {
            // Lets pending events, such as repaints, run before the modal dialog opens, also on a
            // repeat after the message.
            QCoreApplication::processEvents();
            // An empty table counts as a cancel even when the dialog is accepted, since there is
            // no row to take.
            if (wwLkpSelectFaci()->exec() != QDialog::Accepted || tblCFGFACI->isEmpty()) {
                FacilityCode.clear();
                FacilityDesc.clear();
                break;
            }
            take();
            // Code and description must both hold text. A row with code "01" and a blank
            // description brings up the message and the list again, until another row is taken or
            // the user cancels.
            if (!FacilityCode.trimmed().isEmpty() && !FacilityDesc.trimmed().isEmpty()) break;
            ui::MessageBox::information(QStringLiteral("A facility must be selected."));
        }
    }
    tblCFGFACI->close();
}
