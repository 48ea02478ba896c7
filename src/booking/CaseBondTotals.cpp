/*
 * Adds up the bond and fine amounts of one booking's live cases, tests their bond state and turns
 * the results into the footer's texts and colour. Each public function picks a dataset of
 * dtmTarvex and a column or condition; the rows then come through eachLiveCase, which does the
 * opening, looping, closing and error handling. The three bond totals share one dataset, so a row
 * callback must not start another of them. CasesBondFooter runs its queries one after the other
 * and stops testing at the first state that applies.
 */
#include "CaseBondTotals.h"
#include "dtmTarvex.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/signin/JailPermissionsReader.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

namespace {

// Begins with a blank to follow a select list directly, and ends inside the WHERE clause so that
// callers can append further AND conditions.
const char *const kLiveCases = " FROM TVXCASE (READUNCOMMITTED) WHERE KORVID = :KORVID AND BOOKNO = :BOOKNO "
                               "AND CANCEL = :CANCEL";
// The case columns the two bond-state tests read; only whether a row comes back matters.
const char *const kCaseColumns =
    "SELECT BOOKNO, CASENO, KORVID, ACTIVE, CANCEL, SEAL, BONDNONE, BONDLEO, BONDJUD, "
    "BONDLEOAMOUNT, BONDJUDGEAMOUNT, BONDAMOUNT, UNIQUEKEY";

// Runs `sql` (its columns and conditions fixed here) on `q` for one booking's live cases and hands
// every row to `row`; the dataset is closed and its SQL cleared afterwards, also on failure, when
// the warning names `procedure`.
template <typename Row>
bool eachLiveCase(TKvxMSQuery *q, const QString &sql, const QString &bookNo, const QString &mniNo,
                  const db::Params &extra, const char *procedure, Row row) {
    // Leaves the shared dataset closed and without SQL, so that the next user starts from nothing.
    auto reset = [q] {
        q->close();
        q->setSql(QString());
    };
    try {
        q->close();
        q->setSql(sql);
        // These three belong to kLiveCases; `extra` has to supply whatever the appended condition
        // names.
        q->setParam(QStringLiteral("CANCEL"), false);
        q->setParam(QStringLiteral("KORVID"), mniNo);
        q->setParam(QStringLiteral("BOOKNO"), bookNo);
        for (const db::Param &p : extra.items())
            q->setParam(p.name, p.value);
        q->open();
        for (q->first(); !q->eof(); q->next())
            row(*q);
        reset();
        return true;
    } catch (const std::exception &e) {
        // The dataset is closed before the box appears, since the box waits for the user. The
        // arrow cursor replaces any wait cursor the caller has set.
        reset();
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmTvxMainMenu.") +
                                QLatin1String(procedure));
        return false;
    }
}

db::Money moneyOf(const db::DataSet &q, const char *field) {
    return q.fieldByName(QLatin1String(field))->asMoney();
}

// `column` goes into the SQL as text and is also the name of the field read back, so it must be a
// plain column name fixed in the code, never user input.
db::Money sumOf(TKvxMSQuery *q, const char *column, const QString &bookNo, const QString &mniNo,
                bool unsealedOnly, const char *procedure) {
    db::Money total;
    QString sql = QStringLiteral("SELECT %1").arg(QLatin1String(column)) + QLatin1String(kLiveCases);
    if (unsealedOnly) sql += QStringLiteral(" AND (SEAL <> 1)");
    eachLiveCase(q, sql, bookNo, mniNo, {}, procedure,
                 [&](const db::DataSet &d) { total += moneyOf(d, column); });
    return total;
}

// Goes on through all rows after the first hit; the statement is closed by eachLiveCase in any
// case. False can mean that no case matched or that the query failed, the latter after a warning.
bool anyLiveCase(TKvxMSQuery *q, const QString &condition, const db::Params &flags, const QString &bookNo,
                 const QString &mniNo, const char *procedure) {
    bool any = false;
    eachLiveCase(q, QLatin1String(kCaseColumns) + QLatin1String(kLiveCases) + condition, bookNo, mniNo, flags,
                 procedure, [&](const db::DataSet &) { any = true; });
    return any;
}

} // namespace

db::Money CalculateBondTotal(const QString &sBookNo, const QString &sMNINo) {
    db::Money total;
    eachLiveCase(dtmTarvex->qryCalculateBonds,
                 QStringLiteral("SELECT BONDJUDGEAMOUNT, BONDJUD, BONDLEOAMOUNT, BONDLEO") +
                     QLatin1String(kLiveCases) + QStringLiteral(" AND (SEAL <> 1)"),
                 sBookNo, sMNINo, {}, "CalculateBondTotal", [&](const db::DataSet &d) {
                     // The flags decide row by row, and both amounts can count. A case with
                     // BONDJUD set and 500, but BONDLEO unset and 200, adds 500 here, while
                     // CalculateLEOBondTotal still counts the 200.
                     if (d.fieldByName(QStringLiteral("BONDJUD"))->asBoolean())
                         total += moneyOf(d, "BONDJUDGEAMOUNT");
                     if (d.fieldByName(QStringLiteral("BONDLEO"))->asBoolean())
                         total += moneyOf(d, "BONDLEOAMOUNT");
                 });
    return total;
}

db::Money CalculateLEOBondTotal(const QString &sBookNo, const QString &sMNINo) {
    return sumOf(dtmTarvex->qryCalculateBonds, "BONDLEOAMOUNT", sBookNo, sMNINo, true,
                 "CalculateLEOBondTotal");
}

db::Money CalculateJUDGEBondTotal(const QString &sBookNo, const QString &sMNINo) {
    return sumOf(dtmTarvex->qryCalculateBonds, "BONDJUDGEAMOUNT", sBookNo, sMNINo, true,
                 "CalculateJUDGEBondTotal");
}

db::Money CalculateFineTotal(const QString &sBookNo, const QString &sMNINo) {
    // The false keeps sealed cases in the sum, unlike the bond totals above. Fines have a dataset
    // of their own.
    return sumOf(dtmTarvex->qryCalculateFines, "TOTALFINES", sBookNo, sMNINo, false, "CalculateFineTotal");
}

bool HasNoBondCases(const QString &sBookNo, const QString &sMNINo) {
    return anyLiveCase(dtmTarvex->qryHasNoBondCases, QStringLiteral(" AND BONDNONE = :BONDNONE"),
                       {{QStringLiteral("BONDNONE"), true}}, sBookNo, sMNINo, "HasNoBondCases");
}

bool HasIncompleteBondInfo(const QString &sBookNo, const QString &sMNINo) {
    // All three flags must be false in the same case; one case with a bond does not hide another
    // without.
    return anyLiveCase(
        dtmTarvex->qryHasIncompleteBondInfo,
        QStringLiteral(" AND BONDNONE = :BONDNONE AND BONDLEO = :BONDLEO AND BONDJUD = :BONDJUD"),
        {{QStringLiteral("BONDNONE"), false},
         {QStringLiteral("BONDLEO"), false},
         {QStringLiteral("BONDJUD"), false}},
        sBookNo, sMNINo, "HasIncompleteBondInfo");
}

TCasesBondFooter CasesBondFooter(const QString &sBookNo, const QString &sMNINo, bool hidden) {
    TCasesBondFooter f;
    f.BondText = QStringLiteral("Cases Bond Total = ") + CalculateBondTotal(sBookNo, sMNINo).toCurrencyText();
    // "No Bond" wins when a booking has both kinds: with one no-bond case and one incomplete case
    // the footer is red and says "No Bond". When neither test holds, the text stays empty and the
    // colour invalid.
    if (HasNoBondCases(sBookNo, sMNINo)) {
        f.StateText = QStringLiteral("No Bond");
        f.Colour = QColor(255, 0, 0);
    } else if (HasIncompleteBondInfo(sBookNo, sMNINo)) {
        f.StateText = QStringLiteral("Incomplete Bond Info");
        f.Colour = kIncompleteBondColour;
    }
    // Comes last to override the state's colour. The texts are left as they are.
    if (hidden) f.Colour = QColor(0, 0, 0);
    return f;
}
