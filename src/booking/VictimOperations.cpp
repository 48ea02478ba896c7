// Victims of the booking's cases, picked in the person index.
#include "dtmTarvex.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"
#include "utKvxLinkDll.h"
#include <QCoreApplication>
#include <QPushButton>

namespace {

// Reads the loaded rows by number instead of stepping the dataset through them. Only the stored
// value is trimmed, so the caller must pass a number that is already trimmed. A closed dataset
// counts as not holding the person.
bool listHas(db::DataSet *d, const char *field, const QString &personNo) {
    if (!d->isActive()) return false;
    const db::Field *f = d->fieldByName(QLatin1String(field));
    for (int r = 0; r < d->recordCount(); ++r)
        if (d->valueAt(r, f->index()).toString().trimmed() == personNo) return true;
    return false;
}

} // namespace

// Returns true only when AppendVictimFromMNI has posted a row; an empty pick, a refusal, a No and
// a caught error all give false. The picked number comes back through the last argument of the
// index call.
bool TdtmTarvex::AddVictimFromMNI() {
    try {
        QString person;
        CallMasterNameIndexLinked(QString(), xsTvxUserName, QStringLiteral("Inmate Victims List"), false,
                                  person);
        person = person.trimmed();
        if (person.isEmpty()) return false;
        ReopenWithParam(qryVisit, QStringLiteral("BookNo"), xsTvxNO);
        // Asked of the stored rows: the list brings a juvenile visitor's number masked to a user
        // without the juvenile right.
        if (ExistOnInmateVisitList(person, xsTvxNO)) {
            // Two steps guard a visitor: without the right the add ends here, with it the officer
            // must still confirm. The level is compared trimmed and in upper case, so " fa "
            // counts as the full right.
            if (xsAddVisitorAsVictim.trimmed().toUpper() != QLatin1String("FA")) {
                ui::MessageBox::warning(
                    QStringLiteral("This person is on the visitor list of the inmate.\r\n You "
                                   "do not have access rights to add a Visitor to the "
                                   "Victims list."));
                return false;
            }
            // Nothing but Yes goes on. No victim row has been started at this point, so a No
            // leaves nothing to undo.
            if (ui::MessageBox::ask(
                    ui::BoxIcon::Warning,
                    QStringLiteral("This person is on the visitors list of the inmate.  Do\r\nyou "
                                   "still wish to add this person as a victim?"),
                    {ui::Yes, ui::No}) != ui::Yes)
                return false;
            return AppendVictimFromMNI(person);
        }
        // Looks at the rows qryVictims has loaded, not at the table.
        if (listHas(qryVictims, "VICKORVID", person)) {
            ui::MessageBox::warning(QStringLiteral("This person is already on the victims list."));
            return false;
        }
        // Lets waiting events, repaints among them, run before AppendVictimFromMNI stops in its
        // relationship dialog.
        QCoreApplication::processEvents();
        const bool added = AppendVictimFromMNI(person);
        QCoreApplication::processEvents();
        return added;
    } catch (const std::exception &e) {
        // AppendVictimFromMNI shows its own errors and returns false, so they are not shown a
        // second time here.
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / Procedure : TdtmTarvex.AddVictimFromMNI"));
        return false;
    }
}

// Fills one row of qryVictims from the booking's current values and posts it. A standard exception
// on the way discards the pending row, is shown and gives false.
bool TdtmTarvex::AppendVictimFromMNI(const QString &sVictimMNINO) {
    try {
        xsVICMNINO = sVictimMNINO;
        if (!qryVictims->isEditing()) qryVictims->append();
        auto set = [this](const char *field, const QVariant &v) {
            qryVictims->fieldByName(QLatin1String(field))->setValue(v);
        };
        // One clock reading serves both columns, so they cannot fall on two sides of midnight. At
        // 14:20 ENTRYDATE gets 00:00 of that day and ENTRYTIME the full moment.
        const QDateTime now = QDateTime::currentDateTime();
        set("ENTRYDATE", QDateTime(now.date(), QTime(0, 0)));
        set("ENTRYTIME", now);
        set("ARRESTNO", CurrentRowText(qryCases, "ARRESTNO"));
        set("BOOKNO", xsTvxNO);
        set("KORVID", xsTvxMNINO);
        set("VICKORVID", sVictimMNINO);
        set("CASENO", xsTvxCASENO);
        set("VIC_UPDATE", true);
        set("NOTIFYOFREL", false);
        TKvxMSTable *codes = dtmJAILCFG->tblCfgRelationship;
        if (!codes->isActive()) codes->open();
        // The relationship must be chosen: the list has no Cancel and comes back when closed.
        QString relationship;
        // A row whose Relationship trims to nothing also counts as no choice and brings the dialog
        // back. The choice is stored in upper case.
        while (relationship.isEmpty()) {
            ui::LookupDialog pick(codes, QStringLiteral("Select Relationship To Inmate"),
                                  {{QStringLiteral("Relationship"), QStringLiteral("Relationship"), 30}});
            pick.setObjectName(QStringLiteral("lkpdlgRelationship"));
            // The button is found by its object name; without a match the dialog keeps whatever
            // buttons it has, and the loop still insists on a choice.
            if (auto *cancel = pick.findChild<QPushButton *>(QStringLiteral("btnCancel"))) cancel->hide();
            if (pick.exec() == QDialog::Accepted && !codes->isEmpty())
                relationship = CurrentRowText(codes, "Relationship").trimmed().toUpper();
        }
        set("RELATIONSHIP", relationship);
        qryVictims->post();
        ReopenKeepPosition(qryVictims);
        return true;
    } catch (const std::exception &e) {
        // Takes the dataset out of edit mode, so a half-filled row cannot be carried into the next
        // add.
        if (qryVictims->isEditing()) qryVictims->cancel();
        ui::MessageBox::warning(messageOf(e));
        return false;
    }
}

// Shows the current victim in the person index. The returned number is ignored, and the list is
// read again afterwards because the person may have been changed there.
void TdtmTarvex::ViewVictimMNIRecord() {
    if (!qryVictims->isActive() || qryVictims->isEmpty()) {
        ui::MessageBox::warning(QStringLiteral("There are no records available to view."));
        return;
    }
    xsVICMNINO = CurrentRowText(qryVictims, "VICKORVID").trimmed();
    if (xsVICMNINO.isEmpty()) {
        ui::MessageBox::information(QStringLiteral("There is no MNI No on the record you want to view."));
        return;
    }
    QString answer;
    CallMasterNameIndexLinked(xsVICMNINO, xsTvxUserName, QStringLiteral("Tarvex"), false, answer);
    ReopenKeepPosition(qryVictims);
}
