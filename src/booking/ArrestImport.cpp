// The arrest-charge import of the booking module: an arrest report of the sibling product becomes
// the current case, its charges and its victims.
#include "ArrestImport.h"
#include "dtmTarvex.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/frmJail_Progress.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/db/DataSet.h"
#include "platform/db/Money.h"
#include "platform/ui/MessageBox.h"

namespace {

// Shown as a warning, with the exception's text after it, when the booking number cannot be
// written into the arrest report. The jail rows are already stored by then, so the import still
// answers true.
const char *const kWriteBackFailed =
    "An error occurred trying to update the Arrest Report with Inmate \r\nBooking Number.\r\n\r\nThe import "
    "proccess will continue without problems.\r\n\r\nPlease contact Records ASAP to manually update the "
    "Arrest "
    "Report \r\nwith Inmate Booking Number.\r\n";

// Court case numbers that only hold the place of a real one.
const char *const kPlaceholderCourtCase = "000-0000";

// The progress form is optional: without one the import runs the same and shows nothing. A
// successful import steps it five times, once at the start and four times inside the transaction.
void stepProgress() {
    if (frmJail_Progress) frmJail_Progress->StepIt();
}

// Trimming makes a field of blanks count as empty, which the isEmpty tests of the import depend
// on.
QString textOf(const db::DataSet &d, const char *field) {
    return d.fieldByName(QLatin1String(field))->asString().trimmed();
}

// Hands the value over as it is, without the trimming of textOf.
void copy(db::DataSet &to, const char *toField, const db::DataSet &from, const char *fromField) {
    to.fieldByName(QLatin1String(toField))->setValue(from.value(QLatin1String(fromField)));
}

// An amount of the report, added to the case's own when the case's bond is the sum of its parts.
// Added as money; the field holds the sum's exact four decimal places.
void setBondAmount(db::DataSet &kase, const char *caseField, const db::DataSet &report,
                   const char *reportField, bool addToCase) {
    // With 500.00 on the case and 250.00 on the report, the field becomes 750.00 when addToCase is
    // set; otherwise the report's 250.00 replaces what was there.
    db::Field *f = kase.fieldByName(QLatin1String(caseField));
    db::Money amount = db::Money::fromVariant(report.value(QLatin1String(reportField)));
    if (addToCase) amount += db::Money::fromVariant(f->value());
    f->setValue(amount.toDouble());
}

} // namespace

// Works in three stages: it reads the report's decisions, stores case, charges and victims in one
// jail transaction, then writes the booking number back into the report. The bookmarks are
// positions in the ArrestCharges dataset; an empty list still imports the case and the victims.
// The answer is false only when the first two stages fail; trouble in the write-back is told to
// the user but does not change the result.
bool TdtmTarvex::ImportArrestCharges(const QList<quint64> &aBookmarks) {
    db::DataSet *report = nullptr;
    try {
        stepProgress();
        if (!arrestReports) throw db::Error(QStringLiteral("No arrest reports are available."));
        report = arrestReports->ArrestReport();
        db::DataSet *charges = arrestReports->ArrestCharges();
        db::DataSet *victims = arrestReports->ArrestVictims();
        const QString arrestNo = textOf(*report, "ARRESTNO");

        // What the import reads elsewhere is read before the jail transaction starts.
        const bool leoBond = arrestReports->HasLEOBondInfo(arrestNo);
        // The judge's bond is not asked for once the officer's is found, so at most one of the two
        // flags is true.
        const bool judgeBond = !leoBond && arrestReports->HasJudgeBondInfo(arrestNo);
        // Asked independently of the other two, because it overrides either of them further down.
        const bool noBond = arrestReports->HasNoBond(arrestNo);
        const QString agency = textOf(*report, "REPOFFAGENCY");
        // Stays empty when the report has no agency or dtmAccess is not there; the case then keeps
        // the AGENCYNAME it has.
        const QString agencyName =
            !agency.isEmpty() && dtmAccess ? dtmAccess->GetAgencyNameFromAbrev(agency) : QString();
        // The keys of the log rows come from the open in-use row if there is one, otherwise from
        // the current booking. They are read once, so every log row of this import carries the
        // same pair.
        const bool inUse = xsJailTableInUse && xsJailTableInUse->isActive() && !xsJailTableInUse->isEmpty();
        const QString key1 =
            inUse ? xsJailTableInUse->fieldByName(QStringLiteral("BOOKNO"))->asString() : xsTvxNO;
        const QString key2 =
            inUse ? xsJailTableInUse->fieldByName(QStringLiteral("KORVID"))->asString() : xsTvxMNINO;

        // An exception has to leave this block for the import to be undone as a whole, so the
        // steps inside let theirs through. The arrest date and time are the one exception.
        db::inTransaction(*dbJAIL, [&] {
            // The case.
            if (!qryCases->isEditing()) qryCases->edit();
            db::DataSet &kase = *qryCases;
            kase.fieldByName(QStringLiteral("ARRESTNO"))->setValue(arrestNo);
            for (const char *f : {"OFFENSENO", "ARROFFNAME", "ARROFFNO"})
                copy(kase, f, *report, f);
            kase.fieldByName(QStringLiteral("AGENCY"))
                ->setValue(report->value(QStringLiteral("REPOFFAGENCY")));
            if (!agencyName.isEmpty()) kase.fieldByName(QStringLiteral("AGENCYNAME"))->setValue(agencyName);
            // Each of the two has its own try, so a date that fails does not keep the time from
            // being copied. A null on the report leaves the case's value alone.
            for (const char *f : {"ARR_DATE", "ARR_TIME"}) {
                try {
                    if (!report->fieldByName(QLatin1String(f))->isNull()) copy(kase, f, *report, f);
                } catch (const std::exception &) {
                    // an arrest moment that cannot be taken over is left out
                }
            }
            // Only fills a gap: an OBTS already on the case is kept.
            if (textOf(kase, "OBTS").isEmpty()) copy(kase, "OBTS", *report, "OBTS");
            // A case showing nothing or 000-0000 takes the report's number, while one showing
            // 2023-0415 keeps its own. A blank number on the report replaces nothing, not even the
            // placeholder.
            const QString courtCase = textOf(kase, "COURTCASENUM");
            if (!textOf(*report, "COURTCASE").isEmpty() &&
                (courtCase.isEmpty() || courtCase == QLatin1String(kPlaceholderCourtCase)))
                copy(kase, "COURTCASENUM", *report, "COURTCASE");

            // The bond: the officer's before the judge's; a report without bond clears both.
            if (leoBond) {
                setBondAmount(kase, "BONDLEOAMOUNT", *report, "LEOBOND", xbCaseBond);
                kase.fieldByName(QStringLiteral("BONDLEO"))->setValue(true);
                for (const char *f : {"LEO_ROR", "LEO_OPTION3", "LEO_OPTION4", "LEO_OPTION5", "LEO_OPTION6",
                                      "LEO_OPTION7", "LEO_OPTION8", "LEO_OPTION9", "LEO_OPTION10"})
                    copy(kase, f, *report, f);
                copy(kase, "BONDLEOAUTH", *report, "ARROFFNAME");
            } else if (judgeBond) {
                kase.fieldByName(QStringLiteral("BONDJUD"))->setValue(true);
                setBondAmount(kase, "BONDJUDGEAMOUNT", *report, "JUDBOND", xbCaseBond);
                // Each pair names the case's field first and the report's field second; swapping
                // them would look up fields on the wrong dataset.
                for (const auto &[to, from] :
                     {std::pair{"BONDCASH", "JUDCASH"}, std::pair{"BONDANY", "JUDANY"},
                      std::pair{"BONDPURGE", "JUDPURGE"}, std::pair{"BONDPRO", "JUDPRO"},
                      std::pair{"BONDPTR", "JUDPTR"}, std::pair{"BONDPTRIQ", "JUDPTRIQ"},
                      std::pair{"BONDROR", "JUDRORSIGN"}, std::pair{"JUDOPTION8", "JUDOPTION8"},
                      std::pair{"JUDOPTION9", "JUDOPTION9"}, std::pair{"JUDOPTION10", "JUDOPTION10"}})
                    copy(kase, to, *report, from);
                // SENTJUDGE is preferred and RCVDJUDGE is used only when it is blank. With both
                // blank the case keeps its BONJUDNAME.
                if (!textOf(*report, "SENTJUDGE").isEmpty())
                    copy(kase, "BONJUDNAME", *report, "SENTJUDGE");
                else if (!textOf(*report, "RCVDJUDGE").isEmpty())
                    copy(kase, "BONJUDNAME", *report, "RCVDJUDGE");
            }
            // Has to come after the two branches above, so that its False values win over a
            // BONDLEO or BONDJUD just set there.
            if (noBond) {
                kase.fieldByName(QStringLiteral("BONDNONE"))->setValue(true);
                kase.fieldByName(QStringLiteral("BONDJUD"))->setValue(false);
                kase.fieldByName(QStringLiteral("BONDLEO"))->setValue(false);
            }
            stepProgress();
            // The charge query below is compared with this number and, if need be, reopened on it.
            const QString bookNo = textOf(kase, "BOOKNO");
            // Posting a new case stores its number, which may differ from the one it showed.
            qryCases->post();
            // Must follow the post for that reason. xsTvxCASENO is taken first and the row's own
            // CASENO only when that is blank; the charges and victims are all stored under the
            // result.
            QString caseNo = xsTvxCASENO.trimmed();
            if (caseNo.isEmpty()) caseNo = textOf(kase, "CASENO");
            WriteTarvexTransLog(key1, key2, QString(),
                                QStringLiteral("Import Arrest Reports: ArestNo #") + arrestNo,
                                QStringLiteral("TvxCase"), etImport);
            stepProgress();

            // The chosen charges, each with the case's next charge number.
            if (!qryCharges->isActive() || qryCharges->param(QStringLiteral("BookNo")).toString() != bookNo ||
                qryCharges->param(QStringLiteral("CaseNo")).toString() != caseNo) {
                // A query already open on this booking and case is used as it stands. Otherwise it
                // is closed first, so that it reopens with both new parameters.
                qryCharges->close();
                qryCharges->setParam(QStringLiteral("BookNo"), bookNo);
                qryCharges->setParam(QStringLiteral("CaseNo"), caseNo);
                qryCharges->open();
            }
            for (const quint64 mark : aBookmarks) {
                // Moving to the bookmark makes that charge the current row, which the copies below
                // read. One missing charge ends the whole import: if the second of three is gone,
                // the first is not kept either.
                if (!charges->gotoBookmark(mark))
                    throw db::Error(QStringLiteral("The selected arrest charge is no longer available."));
                db::DataSet &c = *qryCharges;
                c.append();
                c.fieldByName(QStringLiteral("CASENO"))->setValue(caseNo);
                c.fieldByName(QStringLiteral("BOOKNO"))->setValue(xsTvxNO);
                c.fieldByName(QStringLiteral("KORVID"))->setValue(xsTvxMNINO);
                // The report's CHARGENUM goes into CHARGECATNUM; it is not the new charge's own
                // number, which is given at the post.
                copy(c, "CHARGECATNUM", *charges, "CHARGENUM");
                for (const char *f :
                     {"GOC", "ACL", "ACD", "AON", "DV", "HC", "FSN", "COUNTS", "FSDESC", "FCICCODEV", "UCR"})
                    copy(c, f, *charges, f);
                // The report's amount as the database keeps money: four decimal places.
                c.fieldByName(QStringLiteral("BONDCHARGEAMOUNT"))
                    ->setValue(
                        charges->fieldByName(QStringLiteral("BONDAMT"))->isNull()
                            ? QVariant()
                            : QVariant(db::Money::fromVariant(charges->value(QStringLiteral("BONDAMT")))
                                           .toDouble()));
                c.post(); // the charge takes the case's next number as it is stored
                WriteTarvexTransLog(key1, key2, QString(),
                                    QStringLiteral("Import Arrest Reports: Charge # ") +
                                        textOf(*charges, "FSN"),
                                    QStringLiteral("TvxCharge"), etImport);
            }
            stepProgress();

            // The report's victims: one already on the case is updated, not added again.
            qryVictims->close();
            // Narrowed to this booking and case, so that the locate below cannot hit the same
            // person's row on another case.
            qryVictims->setMacro(QStringLiteral("Where"),
                                 QStringLiteral("BOOKNO = :BOOKNO AND CASENO = :CASENO"));
            qryVictims->setParam(QStringLiteral("BOOKNO"), xsTvxNO.trimmed());
            qryVictims->setParam(QStringLiteral("CASENO"), caseNo);
            qryVictims->open();
            for (victims->first(); !victims->eof(); victims->next()) {
                xsVICMNINO = textOf(*victims, "KORVID");
                db::DataSet &v = *qryVictims;
                // The dataset also holds the rows posted earlier in this loop, so a person listed
                // twice on the report ends up as one row, updated the second time.
                if (v.locate(QStringLiteral("VICKORVID"), xsVICMNINO))
                    v.edit();
                else
                    v.append();
                // Read once, so that both entry fields describe the same moment; two readings
                // around midnight could pair one day's date with the next day's time. ENTRYDATE
                // gets the day at 00:00, ENTRYTIME the full moment.
                const QDateTime now = Now();
                v.fieldByName(QStringLiteral("BOOKNO"))->setValue(xsTvxNO.trimmed());
                v.fieldByName(QStringLiteral("KORVID"))->setValue(xsTvxMNINO.trimmed());
                v.fieldByName(QStringLiteral("CASENO"))->setValue(caseNo);
                v.fieldByName(QStringLiteral("VICKORVID"))->setValue(xsVICMNINO);
                v.fieldByName(QStringLiteral("ENTRYDATE"))->setValue(QDateTime(now.date(), QTime(0, 0)));
                v.fieldByName(QStringLiteral("ENTRYTIME"))->setValue(now);
                v.fieldByName(QStringLiteral("ARRESTNO"))->setValue(arrestNo);
                v.fieldByName(QStringLiteral("VIC_UPDATE"))->setValue(true);
                v.fieldByName(QStringLiteral("NOTIFYOFREL"))->setValue(false);
                v.post();
                v.refresh();
                WriteTarvexTransLog(key1, key2, QString(),
                                    QStringLiteral("Import Arrest Reports: Victim # ") + xsVICMNINO,
                                    QStringLiteral("TvxVictims"), etImport);
            }
            stepProgress();
        });
    } catch (const std::exception &e) {
        // Nothing of the import was kept: the screens read the rows as they are again.
        for (db::DataSet *d : {static_cast<db::DataSet *>(qryCases), static_cast<db::DataSet *>(qryCharges),
                               static_cast<db::DataSet *>(qryVictims)}) {
            // Each dataset has its own try, so one that cannot be reopened does not stop the
            // others from being reread.
            try {
                // A charge or victim row still being entered is dropped first, since only a
                // dataset out of edit is reopened. A case still in edit is neither cancelled nor
                // reopened.
                if (d->isEditing() && d != qryCases) d->cancel();
                if (d->isActive() && !d->isEditing()) ReopenKeepPosition(d);
            } catch (const std::exception &) {
                // the error below is the one to tell
            }
        }
        ui::MessageBox::error(messageOf(e) + QStringLiteral(" Error On: TdtmTarvex.ImportArrestCharges"));
        return false;
    }

    // The booking number into the arrest report, once the import is stored.
    try {
        // An edit already pending on the report is stored first, so the edit that follows holds
        // just the booking number. The report is set by now, because a failure to get it has
        // already returned false.
        if (report->isEditing()) report->post();
        report->edit();
        report->fieldByName(QStringLiteral("TarvexNo"))->setValue(xsTvxNO);
        report->post();
    } catch (const std::exception &e) {
        // Takes the report out of edit, so the refresh below does not meet a half-made change.
        if (report->isEditing()) report->cancel();
        ui::MessageBox::warning(QLatin1String(kWriteBackFailed) + messageOf(e));
    }
    try {
        report->refresh();
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e) + QStringLiteral(" Error On: TdtmTarvex.ImportArrestCharges"));
    }
    return true;
}
