// The booking's cases, their charges and dispositions, and the court move of a disposition.
#include "CaseBondTerms.h"
#include "dtmTarvex.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/data/dtmJailEmpMast.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "foundation/signin/JailPermissionsReader.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"
#include <QDialog>

namespace {

const char *const kCaseClosedText =
    "A change can't be made to a canceled, closed or dismissed case. To do so, "
    "contact \r\nyour Supervisor.";
const char *const kCaseNoRowsText = "There are no records available to delete.";
const char *const kSealedCaseDeleteText =
    "This case is sealed.\r\nYou do not have the right to view or delete sealed cases.";

// The cases of one booking with the columns the screens show computed from the flags. A bit that
// was never set counts as not set.
const char *const kCasesSql =
    "SELECT C.*,\n"
    "  CASE WHEN C.TransmitStatusKey = 2 THEN 'Pending' WHEN C.TransmitStatusKey = 3 THEN 'Sent'\n"
    "       ELSE 'Unsent' END AS TransmitStatusKeyDescription,\n"
    "  CASE WHEN C.PROBABLECAUSE = 1 AND COALESCE(C.NOPROBABLECAUSE, 0) = 0 THEN 'Yes'\n"
    "       WHEN C.NOPROBABLECAUSE = 1 AND COALESCE(C.PROBABLECAUSE, 0) = 0 THEN 'No'\n"
    "       ELSE 'Unknown' END AS Probable_Cause,\n"
    "  CASE WHEN COALESCE(C.CaseGroup, 0) = 0 THEN 'Unsentenced'\n"
    "       WHEN C.CaseGroup > 0 AND C.CaseTimeRemaining > 0 THEN 'Sentenced'\n"
    "       WHEN C.CaseGroup > 0 AND C.CaseTimeRemaining = 0 THEN 'Time Served'\n"
    "       ELSE '' END AS SENTENCE_STATUS,\n"
    "  CASE WHEN C.FINESATISFIED = 1 AND C.CaseGroup > 0 AND C.CaseTimeRemaining = 0 THEN 'Closed'\n"
    "       WHEN C.ACTIVE = 1 THEN\n"
    "         CASE WHEN C.CANCEL = 1 AND C.BONDSATISFIED = 1 AND C.FINESATISFIED = 1 THEN '' ELSE 'Active' "
    "END\n"
    "       WHEN COALESCE(C.CANCEL, 0) = 0 THEN\n"
    "         CASE WHEN COALESCE(C.BONDSATISFIED, 0) = 0 AND C.FINESATISFIED = 1 THEN '' ELSE 'Closed' END\n"
    "       ELSE 'Dismissed' END AS CASE_STATE,\n"
    "  CASE WHEN C.SEAL = 1 THEN 'Sealed' ELSE '' END AS IsSealed,\n";
// The select list above ends in a comma because the BondPaidBy column comes between it and this
// FROM; the joins that column needs go between this and the WHERE.
const char *const kCasesFrom = "FROM TVXCASE C (READUNCOMMITTED)\n";
// Sorts by the integer that is drawn together with the case number, not by the number's text.
const char *const kCasesWhere = "WHERE C.BOOKNO = :BookNo\n"
                                "ORDER BY C.CASEINT";

// A field that the dataset lacks reads as empty text, so the same helper serves bookings and
// lookups whose columns differ.
QString caseText(const db::DataSet *d, const char *field) {
    const db::Field *f = d->findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

void caseSet(db::DataSet *d, const char *field, const QVariant &v) {
    d->fieldByName(QLatin1String(field))->setValue(v);
}

// A closed dataset counts as having no rows; isActive() is tested first so that isEmpty() is asked
// of an open one.
bool caseHasRows(const db::DataSet *d) {
    return d->isActive() && !d->isEmpty();
}

// Runs a module's delete statement with its parameters on the module's connection.
void runCaseDelete(TKvxMSQuery *statement, const db::Params &params) {
    statement->connection()->execute(statement->sql(), params);
}

} // namespace

// Builds the case query and hangs the rules for its rows on the dataset's events. It has to run
// before qryCases is opened, because the field settings are made in afterOpen. That event gets
// several handlers here, which is why they are chained and not assigned.
void TdtmTarvex::bindCaseHandlers() {
    // The order of the WHEN branches in the SQL matters. For CASE_STATE, a sentenced case with its
    // fines satisfied and no time remaining is 'Closed' even while ACTIVE is 1; the ACTIVE test
    // comes after that. A sentenced case whose CaseTimeRemaining is null fits no branch of
    // SENTENCE_STATUS but the empty one.
    qryCases->setSql(QLatin1String(kCasesSql) + QLatin1String(kCaseBondPaidByColumn) +
                     QLatin1String(kCasesFrom) + QLatin1String(kCaseBondPaidByJoins) +
                     QLatin1String(kCasesWhere));
    // The query reads joined tables too, so the table that takes the changes has to be named.
    qryCases->setUpdateTable(QStringLiteral("TVXCASE"));
    // These columns exist in the query's result but not in TVXCASE. They are set again on every
    // open, and an update that included them would name columns the table does not have. A column
    // added to the SQL as an expression belongs in this list as well.
    for (const char *computed : {"TransmitStatusKeyDescription", "Probable_Cause", "SENTENCE_STATUS",
                                 "CASE_STATE", "IsSealed", "BondPaidBy"})
        db::chainEvent(qryCases->afterOpen, [name = QString::fromLatin1(computed)](db::DataSet &d) {
            if (db::Field *f = d.findField(name)) {
                f->readOnly = true;
                f->updatable = false;
            }
        });
    // The number of a sealed case is not shown to a user who may not see sealed records.
    db::chainEvent(qryCases->afterOpen, [](db::DataSet &d) {
        // Changes what is displayed and not what is stored: asString() still gives the real
        // number, which the handler itself relies on. SEAL is looked up through the field's
        // dataset at each call, so it is that of the row being shown.
        if (db::Field *f = d.findField(QStringLiteral("CASENO")))
            f->onGetText = [](const db::Field &caseNo) {
                const db::Field *seal = caseNo.dataSet()->findField(QStringLiteral("SEAL"));
                return CaseNumberText(caseNo.asString(), seal && seal->asBoolean());
            };
    });
    // BONDAMOUNT is derived at each post, so a value written to it by a screen does not last. A
    // judge's amount of 500 and an officer's amount of 0 store 500.
    db::chainEvent(qryCases->beforePost, [](db::DataSet &d) {
        d.fieldByName(QStringLiteral("BONDAMOUNT"))
            ->setMoney(d.fieldByName(QStringLiteral("BONDJUDGEAMOUNT"))->asMoney() +
                       d.fieldByName(QStringLiteral("BONDLEOAMOUNT"))->asMoney());
    });
    // The sums always equal the sums over the rows as they stand, whatever the screens did.
    for (db::DataSetEvent *e : {&qryCases->afterOpen, &qryCases->afterPost, &qryCases->afterDelete,
                                &qryCases->afterCancel, &qryCases->afterClose})
        db::chainEvent(*e, [this](db::DataSet &) { SumCaseBonds(); });
}

// The permission is asked at each call, and just for sealed cases; an unsealed case is never
// hidden.
bool TdtmTarvex::CaseHidden(bool sealed) {
    return sealed && !JailPermissionsReader::HasViewSealedFullAccess();
}

QString TdtmTarvex::CaseNumberText(const QString &caseNo, bool sealed) {
    return CaseHidden(sealed) ? QStringLiteral("Sealed") : caseNo;
}

void TdtmTarvex::SumCaseBonds() {
    // Zeroed first, so that a closed or empty dataset leaves zeros and not the sums of the booking
    // shown before.
    xdBONJUDAMOUNTTOTAL = xdBONLEOAMOUNTTOTAL = xdBONDAMOUNTSTOTAL = db::Money();
    if (!caseHasRows(qryCases)) return;
    const db::Field *judge = qryCases->findField(QStringLiteral("BONDJUDGEAMOUNT"));
    const db::Field *leo = qryCases->findField(QStringLiteral("BONDLEOAMOUNT"));
    const db::Field *total = qryCases->findField(QStringLiteral("BONDAMOUNT"));
    // Reads a row by its index, so the current row does not move while the sums are taken inside
    // the dataset's own events. A missing column counts as zero.
    auto at = [this](int row, const db::Field *f) {
        return f ? db::Money::fromVariant(qryCases->valueAt(row, f->index())) : db::Money();
    };
    // Every row counts here, cancelled and sealed ones included, and the bond flags are not looked
    // at; CalculateBondTotal can therefore give a different figure for the same booking.
    for (int row = 0; row < qryCases->recordCount(); ++row) {
        xdBONJUDAMOUNTTOTAL += at(row, judge);
        xdBONLEOAMOUNTTOTAL += at(row, leo);
        xdBONDAMOUNTSTOTAL += at(row, total);
    }
}

// On true the new case stands in qryCases as an unsaved insert, for the caller to complete and
// post. On false nothing has been added.
bool TdtmTarvex::AddCaseRec() {
    if (!ui::MessageBox::confirm(QStringLiteral("Add new $ record?").replace('$', QStringLiteral("CASE"))))
        return false;
    try {
        int caseInt = 0;
        // The number is drawn before the append, so a refused number leaves the dataset as it was.
        const QString caseNo = dtmJailGetNextNumber->TvxGetNextCaseNo(xsTvxNO, caseInt);
        if (caseNo.isEmpty()) return false; // the numbering told why
        xsTvxCASENO = caseNo;
        qryCases->append();
        // Open and every flag decided from its declared default, before it is first saved: the
        // case takes charges at once.
        qryCases->setDeclaredDefaults();
        // Follows setDeclaredDefaults, so that these values replace the defaults and are not
        // replaced by them.
        caseSet(qryCases, "CASENO", caseNo);
        caseSet(qryCases, "CASEINT", caseInt);
        caseSet(qryCases, "KORVID", xsTvxMNINO);
        caseSet(qryCases, "BOOKNO", xsTvxNO);
        caseSet(qryCases, "ADDBY", dtmAccess ? dtmAccess->GetLoginOFFNAME(xsTvxUserName) : QString());
        caseSet(qryCases, "ADDBYNO", AccessGetLoginPERNO(xsTvxUserName));
        // The case query shows this status as 'Unsent'; it has other texts for 2 and 3.
        caseSet(qryCases, "TransmitStatusKey", 1);
        // One key fills both columns, so UNIQUEKEY and CASEID are equal in a new case.
        const QString key = NewUniqueKey();
        caseSet(qryCases, "UNIQUEKEY", key);
        caseSet(qryCases, "CASEID", key);
        return true;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" On Procedure: TdtmTarvex.AddCaseRec"));
        // Drops the half-filled row. The test is needed because the failure can come before the
        // append.
        if (qryCases->isEditing()) qryCases->cancel();
        return false;
    }
}

// True means that the case must not be changed. That holds for a cancelled case even if ACTIVE is
// still set, and for an inactive one even if it was not cancelled.
bool TdtmTarvex::CaseCloseOrCancel(QString &sMessage) {
    try {
        const bool cancelled = qryCases->fieldByName(QStringLiteral("CANCEL"))->asBoolean();
        const bool active = qryCases->fieldByName(QStringLiteral("ACTIVE"))->asBoolean();
        if (!cancelled && active) return false;
        sMessage = QLatin1String(kCaseClosedText);
        return true;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / Procedure : TdtmTarvex.CaseCloseOrCancel"));
        // A case whose state can't be read is treated as closed. sMessage is left alone, since the
        // warning has already been shown.
        return true;
    }
}

// The case's state is tested before the question, so nobody confirms a charge that would then be
// refused. AppendCharge does the adding, and its result is passed on.
bool TdtmTarvex::AddCharges() {
    if (CaseRefusesChanges()) return false;
    if (!ui::MessageBox::confirm(QStringLiteral("Add new $ record?").replace('$', QStringLiteral("CHARGE"))))
        return false;
    try {
        return AppendCharge();
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / Procedure : TdtmTarvex.AddCharges"));
        // A charge that was begun but not finished is dropped, so the dataset does not stay in
        // insert state.
        if (qryCharges->isEditing()) qryCharges->cancel();
        return false;
    }
}

// Removes the current charge of qryCharges. The tests for a closed case and for an empty list come
// before the question.
bool TdtmTarvex::DeleteCharges() {
    if (CaseRefusesChanges()) return false;
    try {
        if (!caseHasRows(qryCharges)) {
            ui::MessageBox::message(QLatin1String(kCaseNoRowsText));
            return false;
        }
        // The number stays in xsTvxCHARGENO whatever the answer to the question is.
        xsTvxCHARGENO = caseText(qryCharges, "CHARGENO");
        if (!ui::MessageBox::confirm(QStringLiteral("Delete Charge Record: ") + xsTvxCHARGENO +
                                     QStringLiteral(" from Inmate Booking Record: ") + xsTvxNO +
                                     QStringLiteral("?")))
            return false;
        qryCharges->remove();
        return true;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / Procedure : TdtmTarvex.DeleteCharges"));
        return false;
    }
}

// Opens no transaction and catches nothing, and neither does DeleteCaseCharges. DeleteCaseRecord
// calls both inside its own transaction, where an error has to get through to undo the rest.
void TdtmTarvex::DeleteCaseVictims(const QString &sBookno, const QString &sCaseno) {
    runCaseDelete(qryDeleteCaseVictims,
                  {{QStringLiteral("BOOKNO"), sBookno}, {QStringLiteral("CASENO"), sCaseno}});
}

void TdtmTarvex::DeleteCaseCharges(const QString &sBookno, const QString &sCaseno) {
    runCaseDelete(qryDeleteCaseCharges,
                  {{QStringLiteral("BOOKNO"), sBookno}, {QStringLiteral("CASENO"), sCaseno}});
}

// Refusals come first, then the questions, then the deletion. The case row removed is the current
// one of qryCases, while everything tied to it is found by the two arguments, so these must name
// that same case. `notDone` gets Refused or Declined; it stays empty on success, when there is no
// case, and when an error was reported, so the return value has to be read with it.
bool TdtmTarvex::DeleteCaseRecord(const QString &sBookno, const QString &sCaseNo,
                                  std::optional<TransAttempt> *notDone) {
    // Returns false itself, so that a refusal is recorded and returned in one statement. The
    // pointer may be null when the caller doesn't ask for the reason.
    auto outcome = [notDone](TransAttempt why) {
        if (notDone) *notDone = why;
        return false;
    };
    if (notDone) notDone->reset();
    try {
        if (!caseHasRows(qryCases)) {
            ui::MessageBox::ask(ui::BoxIcon::Question, QLatin1String(kCaseNoRowsText), {ui::Ok});
            return false;
        }
        // A case the user may not see is not deleted by him either, nor named to him.
        if (CaseHidden(qryCases->fieldByName(QStringLiteral("SEAL"))->asBoolean())) {
            ui::MessageBox::information(QLatin1String(kSealedCaseDeleteText));
            return outcome(TransAttempt::Refused);
        }
        // Any CaseGroup other than 0 stands for a sentence, as in the SENTENCE_STATUS column.
        if (qryCases->fieldByName(QStringLiteral("CaseGroup"))->asInteger() != 0) {
            ui::MessageBox::information(QStringLiteral(
                "This Case has a Sentence.\r\nYou must delete the Sentence before deleting the Case."));
            return outcome(TransAttempt::Refused);
        }
        // Needed later for the moves tied to the case itself and not to one of its dispositions.
        const QString caseKey = caseText(qryCases, "UNIQUEKEY");
        // Counted in the database, because qryCharges may be closed or show another case's
        // charges.
        const qint64 charges =
            dbJAIL
                ->scalar(QStringLiteral(
                             "SELECT COUNT(*) FROM TVXCHARGE (READUNCOMMITTED) WHERE BOOKNO = :BOOKNO AND "
                             "CASENO = :CASENO"),
                         {{QStringLiteral("BOOKNO"), sBookno}, {QStringLiteral("CASENO"), sCaseNo}})
                .toLongLong();
        // Asked just when there are charges, with No as the preset answer. The two questions below
        // follow in either case, so a case with charges takes three confirmations and one without
        // takes two.
        if (charges > 0 && !ui::MessageBox::confirm(
                               QStringLiteral("Deleting this case will remove all associated charges, "
                                              "dispositions and victims. Are you sure you want to continue?"),
                               ui::No, ui::BoxIcon::Warning))
            return outcome(TransAttempt::Declined);
        if (!ui::MessageBox::confirm(QStringLiteral("Delete Case: ") + sCaseNo +
                                         QStringLiteral(" from Inmate Booking Record: ") + xsTvxNO +
                                         QStringLiteral("?"),
                                     ui::Yes, ui::BoxIcon::Warning) ||
            !ui::MessageBox::confirm(QStringLiteral("Delete Case: ") + sCaseNo +
                                         QStringLiteral("?  Are you sure?"),
                                     ui::Yes, ui::BoxIcon::Warning))
            return outcome(TransAttempt::Declined);
        // The case goes with everything tied to it, or not at all.
        try {
            db::inTransaction(*dbJAIL, [&] {
                DeleteCaseCharges(sBookno, sCaseNo);
                DeleteCaseVictims(sBookno, sCaseNo);
                const db::Params caseParams{{QStringLiteral("BOOKNO"), sBookno},
                                            {QStringLiteral("CASENO"), sCaseNo}};
                // The moves are found through the dispositions, so they must go before them; after
                // the next statement the subquery would find nothing and the moves would stay
                // behind.
                dbJAIL->execute(QStringLiteral("DELETE FROM TVXMOVE WHERE MOVELINK IN (SELECT UNIQUEKEY FROM "
                                               "TVXDISPO WHERE BOOKNO = :BOOKNO AND CASENO = :CASENO)"),
                                caseParams);
                dbJAIL->execute(
                    QStringLiteral("DELETE FROM TVXDISPO WHERE BOOKNO = :BOOKNO AND CASENO = :CASENO"),
                    caseParams);
                runCaseDelete(qryDeleteDispo_Movement_Link, {{QStringLiteral("MOVELINK"), caseKey}});
                // Goes through the dataset and not through SQL, so that the row leaves the grid
                // too and afterDelete renews the bond sums. An error here still undoes all the
                // deletions above.
                qryCases->remove();
            });
        } catch (...) {
            // The rows are all back: show them as they are.
            if (qryCases->isEditing()) qryCases->cancel();
            ReopenKeepPosition(qryCases);
            // Goes to the outer handler, which shows the message and returns false.
            throw;
        }
        // The open dispositions may be those of the deleted case.
        if (qryTvxDispo->isActive()) qryTvxDispo->close();
        CheckIfCasesPending();
        return true;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / Procedure : TdtmTarvex.DeleteCaserec"));
        return false;
    }
}

bool TdtmTarvex::DeleteDispo() {
    const QString desc = caseText(qryTvxDispo, "DISPODESC");
    // Kept in a variable because after remove() the current row is a different one, or none, and
    // the moves still have to be found.
    const QString key = caseText(qryTvxDispo, "UNIQUEKEY");
    if (!caseHasRows(qryTvxDispo)) {
        ui::MessageBox::warning(QStringLiteral("There is no disposition to delete."));
        return false;
    }
    if (!ui::MessageBox::confirm(QStringLiteral("Delete Disposition: ") + desc +
                                     QStringLiteral(" from the list?"),
                                 ui::Yes, ui::BoxIcon::Warning) ||
        !ui::MessageBox::confirm(QStringLiteral("Are you sure?"), ui::Yes, ui::BoxIcon::Warning))
        return false;
    // The disposition and its moves go together; a failure reaches the caller.
    try {
        // No handler in this method shows a message, unlike DeleteCaseRecord, so the caller must
        // be ready for an exception. False just means that there was nothing to delete or that the
        // user said no.
        db::inTransaction(*dbJAIL, [&] {
            qryTvxDispo->remove();
            runCaseDelete(qryDeleteDispo_Movement_Link, {{QStringLiteral("MOVELINK"), key}});
        });
    } catch (...) {
        // The dataset may already have dropped the row that the rollback put back, so it is read
        // anew.
        ReopenKeepPosition(qryTvxDispo);
        throw;
    }
    return true;
}

// Looks for the disposition's key in FK_DISPO, whereas the deletions above pass it as MOVELINK.
// AddDispositionMove writes the key to both columns; a move with just one of them would be missed
// by one side.
bool TdtmTarvex::DispositionHasMove(const QString &sUniqueKey) {
    return dbJAIL
               ->scalar(QStringLiteral(
                            "SELECT COUNT(*) FROM TVXMOVE (READUNCOMMITTED) WHERE FK_DISPO = :FK_DISPO"),
                        {{QStringLiteral("FK_DISPO"), sUniqueKey}})
               .toLongLong() > 0;
}

// Makes a move out of the current disposition in qryTvxDispo and the booking in xsJailTableInUse,
// so both must stand on the right row. True also comes back when the user gave up choosing a
// facility, and then no move was saved. qryTvxMove is closed at the end on success and on failure.
bool TdtmTarvex::AddDispositionMove(const QString &sBookNo, const QString &sMNINo) {
    TKvxMSQuery *m = qryTvxMove;
    try {
        if (!m->isActive()) ReopenWithParam(m, QStringLiteral("BOOKNO"), sBookNo);
        int moveInt = 0;
        const QString moveNo = dtmJailGetNextNumber->TvxGetNextMoveNo(sBookNo, moveInt);
        // Thrown so that this case takes the same way out as any other failure: close the dataset,
        // warn, return false.
        if (moveNo.isEmpty()) throw db::Error(QStringLiteral("No move number could be drawn."));
        db::DataSet *booking = xsJailTableInUse;
        // Taken once, so that the date and the time below can't fall on two sides of midnight.
        const QDateTime t = Now();
        m->append();
        caseSet(m, "MOVENO", moveNo);
        caseSet(m, "MOVEINT", moveInt);
        caseSet(m, "BOOKNO", sBookNo);
        caseSet(m, "KORVID", sMNINo);
        // Day and time of day go into separate columns, each a full date-time: the day at 00:00,
        // the time on 1899-12-30, which is the zero day of OLE dates. A move made at 14:30 has
        // 00:00 in DATE and 14:30 in TIME.
        caseSet(m, "DATE", QDateTime(t.date(), QTime(0, 0)));
        caseSet(m, "TIME", QDateTime(QDate(1899, 12, 30), t.time()));
        const db::Field *nextDay = qryTvxDispo->fieldByName(QStringLiteral("NEXTDISPODAY"));
        // The time is taken only together with a day; without a next day both schedule columns are
        // left unset.
        if (!nextDay->isNull()) {
            caseSet(m, "SCHMOVDATE", nextDay->value());
            caseSet(m, "SCHMOVTIME", qryTvxDispo->fieldByName(QStringLiteral("NEXTDISPOTIME"))->value());
        }
        // The age is a convenience: a closed booking, a missing column or a null value leaves
        // APPROX_AGE unset and does not stop the move.
        if (booking && booking->isActive())
            if (const db::Field *age = booking->findField(QStringLiteral("AGE")); age && !age->isNull())
                caseSet(m, "APPROX_AGE", age->asInteger());
        caseSet(m, "DEST", QStringLiteral("Disposition Move"));
        caseSet(m, "COMMENTS", qryTvxDispo->fieldByName(QStringLiteral("DISPOCOMMENTS"))->value());
        caseSet(m, "COURT", QStringLiteral("NONE"));
        caseSet(m, "MOVETYPE", QStringLiteral("D"));
        const QString dispoKey = caseText(qryTvxDispo, "UNIQUEKEY");
        caseSet(m, "MOVELINK", dispoKey);
        caseSet(m, "FK_DISPO", dispoKey);
        if (dtmJailEmpMast)
            caseSet(m, "CreatedByFKey",
                    dtmJailEmpMast->GetEmployeeUniqueKey(AccessGetLoginPERNO(xsTvxUserName)));
        // True while the booking itself is a new, unsaved record.
        caseSet(m, "FIRSTAPPEAR", booking && booking->state() == db::DataSetState::Insert);
        caseSet(m, "MOVEUPDATE", false);
        caseSet(m, "CANCELED", false);
        // Three cases: a booking without a facility needs a choice, a booking with one hands it
        // on, and without a booking the move is saved with no facility set.
        if (booking && caseText(booking, "FACILITY").trimmed().isEmpty()) {
            ui::MessageBox::warning(
                QStringLiteral("This inmate has not been assigned to a facility.  Please select one."));
            // Without the configuration module there is no list to choose from; the loop is
            // skipped and the move is dropped.
            ui::LookupDialog *choose = dtmJAILCFG ? dtmJAILCFG->dlstSelectFaci() : nullptr;
            bool chosen = false;
            // Comes round again after an entry that lacks a code or a description, until a full
            // one is taken or the list is cancelled.
            while (choose && choose->exec() == QDialog::Accepted) {
                db::DataSet *faci = choose->dataSet();
                const QString code = caseText(faci, "FACILITYID").trimmed();
                const QString desc = caseText(faci, "FACILITYDESC").trimmed();
                if (code.isEmpty() || desc.isEmpty()) {
                    ui::MessageBox::information(QStringLiteral("Select a facility."));
                    continue;
                }
                caseSet(m, "FACILITY", desc);
                caseSet(m, "FACICODE", code);
                // The choice goes to the booking as well, so the question does not come up again
                // for it. The booking is left in edit state with the change unsaved.
                if (!booking->isEditing()) booking->edit();
                caseSet(booking, "FACICODE", code);
                caseSet(booking, "FACILITY", desc);
                chosen = true;
                break;
            }
            if (!chosen) m->cancel();
        } else if (booking) {
            caseSet(m, "FACILITY", caseText(booking, "FACILITY"));
            caseSet(m, "FACICODE", caseText(booking, "FACICODE"));
        }
        // After the cancel above the dataset is no longer inserting, so this test keeps the
        // dropped move from being posted.
        if (m->state() == db::DataSetState::Insert) m->post();
        m->close();
        return true;
    } catch (const std::exception &e) {
        if (m->isEditing()) m->cancel();
        m->close();
        ui::MessageBox::warning(messageOf(e) +
                                QStringLiteral(" / Procedure : TdtmTarvex.AddDispositionMove"));
        return false;
    }
}

// Carries a changed disposition over to its move. It takes over qryGeneric, so a caller must not
// count on rows it holds there.
bool TdtmTarvex::EditDispositionMove(const QString &sUniqueKey) {
    TKvxMSQuery *q = qryGeneric;
    try {
        q->close();
        q->setSql(
            QStringLiteral("Select UniqueKey, SCHMOVDATE, SCHMOVTIME, DEST, COMMENTS From TvxMove Where "
                           "FK_DISPO = :FK_DISPO"));
        q->setParam(QStringLiteral("FK_DISPO"), sUniqueKey);
        q->open();
        // A disposition with no move, or with more than one, is left alone, and the answer is
        // still true; false is for errors.
        if (q->recordCount() == 1) {
            q->edit();
            const db::Field *nextDay = qryTvxDispo->fieldByName(QStringLiteral("NEXTDISPODAY"));
            // If the disposition has lost its next day, the move keeps the schedule it had. The
            // comments are carried over in either case.
            if (!nextDay->isNull()) {
                caseSet(q, "SCHMOVDATE", nextDay->value());
                caseSet(q, "SCHMOVTIME", qryTvxDispo->fieldByName(QStringLiteral("NEXTDISPOTIME"))->value());
            }
            caseSet(q, "DEST", QStringLiteral("Disposition Move"));
            caseSet(q, "COMMENTS", qryTvxDispo->fieldByName(QStringLiteral("DISPOCOMMENTS"))->value());
            q->post();
        }
        q->close();
        return true;
    } catch (const std::exception &e) {
        // The pending edit is dropped before closing, so that the half-changed move isn't left
        // waiting in the shared dataset.
        if (q->isEditing()) q->cancel();
        q->close();
        ui::MessageBox::warning(messageOf(e) +
                                QStringLiteral(" / Procedure : TdtmTarvex.EditDispositionMove"));
        return false;
    }
}

void TdtmTarvex::RefreshCaseReleatedTables() {
    // Opening the cases again also fires their afterOpen handlers, which restore the read-only
    // columns and renew the bond sums.
    ReopenKeepPosition(qryCases);
    ReopenKeepPosition(qryCharges);
    ReopenKeepPosition(qryVictims);
    // The dispositions are refreshed only if they are open, so that this does not open them for a
    // screen that isn't showing them.
    if (qryTvxDispo->isActive()) qryTvxDispo->refresh();
}
