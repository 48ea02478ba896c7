// Questions asked of a booking before a release or check-out.
#include "dtmJailMNI.h"
#include "dtmTarvex.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/db/DataSet.h"
#include "platform/ui/MessageBox.h"
#include <optional>

namespace {
// Tells only whether a row came back. A row whose first column is null still counts, because the
// optional is filled by the row's existence, not by its value.
bool anyRow(const QString &sql, const db::Params &params) {
    return dtmTarvex->ScratchFirstRow(sql, params).has_value();
}

// Reads a count by its column alias. No row gives an invalid QVariant and a null count a null one;
// both turn into 0, so callers compare plain numbers.
qint64 countOf(const QString &sql, const db::Params &params, const char *field) {
    return dtmTarvex->ScratchFirstRow(sql, params, field).value_or(QVariant()).toLongLong();
}

QString failureText(const std::exception &e) {
    return QString::fromUtf8(e.what());
}
} // namespace

// Runs a statement on the shared qryGeneric and hands back one value of its first row: the named
// column, or the first column when field is null. An empty optional means no row; a null inside it
// means a row whose value is null. Whatever result qryGeneric held before is gone afterwards, so a
// caller must not still be reading from it.
std::optional<QVariant> TdtmTarvex::ScratchFirstRow(const QString &sql, const db::Params &params,
                                                    const char *field) {
    TKvxMSQuery *q = qryGeneric;
    q->close();
    q->setSql(sql);
    for (const db::Param &p : params.items())
        q->setParam(p.name, p.value);
    try {
        q->open();
        std::optional<QVariant> answer;
        if (!q->isEmpty())
            answer = field ? q->fieldByName(QLatin1String(field))->value() : q->field(0)->value();
        // The value is already in answer, so the query can close before the return and holds no
        // result between questions.
        q->close();
        return answer;
    } catch (...) {
        // Closes on failure as well, then passes the same exception on so that the caller can word
        // its own message.
        q->close();
        throw;
    }
}

// Counts the active, uncancelled cases of the current booking and passes the result to
// SetInmateCasePendingFlag, so asking has a side effect. If the count throws, the flag call is not
// reached.
bool TdtmTarvex::CheckIfCasesPending() {
    try {
        const bool pending =
            countOf(
                QStringLiteral("SELECT COUNT(BOOKNO) AS Expr FROM TVXCASE (READUNCOMMITTED) WHERE BOOKNO = "
                               ":BOOKNO AND ACTIVE = 1 AND CANCEL = 0"),
                {{QStringLiteral("BOOKNO"), xsTvxNO.trimmed()}}, "Expr") != 0;
        // The booking row's flag follows the cases each time the question is asked.
        SetInmateCasePendingFlag(pending, xsTvxMNINO, xsTvxNO);
        return pending;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(failureText(e) + QStringLiteral(" On: TdtmTarvex.CheckIfCasesPending"));
        return false;
    }
}

// True when no victim row of the booking asks for notice: a single row with NOTIFYOFREL set turns
// the answer to false. A failed query also gives false, after the message.
bool TdtmTarvex::InmateVictimsNeedToBeNotify(const QString &sBookNo) {
    try {
        return !anyRow(QStringLiteral("SELECT BOOKNO FROM TVXVICTIM (READUNCOMMITTED) WHERE BOOKNO = "
                                      ":BOOKNO AND NOTIFYOFREL = :NOTIFYOFREL"),
                       {{QStringLiteral("BOOKNO"), sBookNo}, {QStringLiteral("NOTIFYOFREL"), true}});
    } catch (const std::exception &e) {
        ui::MessageBox::error(failureText(e) +
                              QStringLiteral(" Error On TdtmTarvex.InmateVictimsNeedToBeNotify"));
        return false;
    }
}

// Looks for the opposite, an issued item still marked as not returned. With three items and one
// outstanding the answer is false; a booking without issued items gives true.
bool TdtmTarvex::IssuedPropertyReturned(const QString &sBookNo) {
    try {
        return !anyRow(QStringLiteral("SELECT BOOKNO FROM TVXISSUEDPROP (READUNCOMMITTED) WHERE BOOKNO = "
                                      ":BOOKNO AND RETURNED = :RETURNED"),
                       {{QStringLiteral("BOOKNO"), sBookNo}, {QStringLiteral("RETURNED"), false}});
    } catch (const std::exception &e) {
        ui::MessageBox::error(failureText(e) + QStringLiteral(" Error On TdtmTarvex.IssuedPropertyReturned"));
        return false;
    }
}

bool TdtmTarvex::InmateHasSealedCases(const QString &bookingNumber) {
    // Errors go to the caller. Read on a statement of its own, not the scratch query: the main
    // window's cases footer asks this whenever its charges reopen, also while a record view
    // printout (a signing window) still prints from the scratch query's rows.
    const qint64 n = dbJAIL->scalar(QStringLiteral("Select count(CaseNo) cnt\nfrom TvxCase\nWhere Seal = 1\nand "
                                                   "BookNo = :bookNo"),
                                    {{QStringLiteral("bookNo"), bookingNumber}})
                         .toLongLong();
    return n > 0;
}

// Without dtmJailMNI there is nothing to ask, and the answer is false with no message.
bool TdtmTarvex::InmateHasWarrants(const QString &sMNINo) {
    try {
        return dtmJailMNI && dtmJailMNI->InmateHasWarrants(sMNINo);
    } catch (const std::exception &e) {
        ui::MessageBox::warning(failureText(e) +
                                QStringLiteral(" / Procedure : TdtmTarvex.InmateHasWarrants"));
        return false;
    }
}

// Uncancelled cases with BONDNONE set count whether or not they are ACTIVE, unlike in
// CheckIfCasesPending.
bool TdtmTarvex::AnyCaseNoBond() {
    try {
        return countOf(QStringLiteral("SELECT COUNT(*) AS EXPR FROM TVXCASE (READUNCOMMITTED) WHERE BOOKNO = "
                                      ":BOOKNO AND CANCEL = 0 AND BONDNONE = 1"),
                       {{QStringLiteral("BOOKNO"), xsTvxNO.trimmed()}}, "EXPR") > 0;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(failureText(e) + QStringLiteral(" On: TdtmTarvex.AnyCaseNoBond"));
        return false;
    }
}

bool TdtmTarvex::InmateVisitorsAreCurrentlyVisiting(const QString &sBookNo) {
    try {
        return anyRow(QStringLiteral("SELECT TOP 1 JV.UniqueKey FROM TVXVISIT JV (READUNCOMMITTED) WHERE "
                                     "JV.INM_BOOKNO = :BOOKNO AND JV.ACTIVE = 1"),
                      {{QStringLiteral("BOOKNO"), sBookNo}});
    } catch (const std::exception &e) {
        ui::MessageBox::warning(failureText(e) +
                                QStringLiteral(" On : TdtmTarvex.InmateVisitorsAreCurrentlyVisiting"));
        return false;
    }
}

bool TdtmTarvex::InmateVisitorsHadVisitationLogs(const QString &sBookNo, const QString &sVisitorMnino) {
    try {
        // Only whether a log row exists matters to the callers.
        return anyRow(QStringLiteral("SELECT BOOKNO, VKORVID, UNIQUEKEY FROM TVXVSTLOG (READUNCOMMITTED) "
                                     "WHERE BOOKNO = :BOOKNO AND VKORVID = :VKORVID"),
                      {{QStringLiteral("BOOKNO"), sBookNo}, {QStringLiteral("VKORVID"), sVisitorMnino}});
    } catch (const std::exception &e) {
        ui::MessageBox::warning(failureText(e) +
                                QStringLiteral(" On : TdtmTarvex.InmateVisitorsHadVisitationLogs"));
        return false;
    }
}

// The caller supplies the statement, which has to carry a :MNINO parameter and put the wanted
// number in its first column. No row gives 0. Errors are not caught here, and the query is still
// open on return; the next call closes it first.
int TdtmTarvex::GetTimesInJail(const QString &sSQLStatement, const QString &sMNINo) {
    qryGetTimesInJail->close();
    qryGetTimesInJail->setSql(sSQLStatement);
    qryGetTimesInJail->setParam(QStringLiteral("MNINO"), sMNINo);
    qryGetTimesInJail->open();
    return qryGetTimesInJail->isEmpty() ? 0 : int(qryGetTimesInJail->field(0)->asInteger());
}
