/*
 * Builds the SELECT texts for lists of persons in which juveniles may have to be masked, and ties
 * a dataset to that rule. Each list builder sorts its columns into three groups, shown as they
 * are, left empty and masked, and hands them to SelectList. ShownJoin adds the join that decides
 * row by row: where it finds no partner, the partner's UNIQUEKEY is NULL and the row is masked.
 * Both calls must therefore receive the same two aliases. The texts do not carry the user's right
 * themselves; ReadUnderJuvenileRule has it bound before the dataset opens.
 */
#include "MaskedPersonLists.h"
#include "foundation/signin/JuvenilePersons.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include <QStringList>

using juvenilepersons::SelectList;
using juvenilepersons::ShownJoin;
using juvenilepersons::TPersonColumns;

namespace {

// What describes a person without naming him: left empty on a masked row.
QStringList describingColumns() {
    // Shared by the event, incident and booking choice lists, so a column added here must exist in
    // each table those queries read.
    return {QStringLiteral("CITY"), QStringLiteral("STATE"),  QStringLiteral("RACE"),
            QStringLiteral("SEX"),  QStringLiteral("HEIGHT"), QStringLiteral("WEIGHT"),
            QStringLiteral("HAIR"), QStringLiteral("EYES")};
}

// A person involved in an event or an incident: his booking column, then what names him.
QStringList involvedPersonColumns(const QString &bookNo) {
    // The booking column is a parameter because the two tables spell it differently:
    // INVOVLED_BOOKNO for events, INVOLVED_BOOKNO for incidents. Both spellings are column names
    // and must stay as they are.
    return {bookNo,
            QStringLiteral("PERKORVID"),
            QStringLiteral("LNAME"),
            QStringLiteral("FNAME"),
            QStringLiteral("MNAME"),
            QStringLiteral("ADDRESS"),
            QStringLiteral("ZIP"),
            QStringLiteral("PHONE"),
            QStringLiteral("SSN"),
            QStringLiteral("STATEMENT")};
}

} // namespace

QString EventPersonsSql() {
    // An inmate is judged by his own booking; a visitor by the name index; an officer never is.
    const TPersonColumns c{
        {QStringLiteral("PERSONTYPE"), QStringLiteral("LINKTOEVN"), QStringLiteral("EVNT_UNIQUEKEY"),
         QStringLiteral("LINKTOTVX"), QStringLiteral("LINKINMNI"), QStringLiteral("ST_DATE"),
         QStringLiteral("ST_TIME"), QStringLiteral("EVNT_GENERATED"), QStringLiteral("INCIDENTNO"),
         QStringLiteral("INCDNT_GENERATED"), QStringLiteral("VIC_UPDATE"), QStringLiteral("UNIQUEKEY")},
        describingColumns(),
        involvedPersonColumns(QStringLiteral("INVOVLED_BOOKNO"))};
    // For type 'O' the person number passed to the join is NULL, which leaves the name index
    // nothing to judge an officer by. The sort uses columns of the plain group only, so a masked
    // row's place says nothing about the name behind it.
    return QStringLiteral("SELECT %1\nFROM TVXEVNPER P (READUNCOMMITTED)\n%2\n"
                          "WHERE P.EVNT_UNIQUEKEY = :EVNT_UNIQUEKEY\n"
                          "ORDER BY P.INCIDENTNO, P.ST_DATE, P.ST_TIME, P.UNIQUEKEY")
        .arg(SelectList(c, QStringLiteral("P"), QStringLiteral("PS")),
             ShownJoin(QStringLiteral("TVXEVNPER"), QStringLiteral("P"), QStringLiteral("PS"),
                       QStringLiteral("P.INVOVLED_BOOKNO"),
                       QStringLiteral("CASE WHEN P.PERSONTYPE = 'O' THEN NULL ELSE P.PERKORVID END")));
}

QString IncidentPersonsSql() {
    // Judged as an event's persons are: an inmate by his own booking, a visitor by the name index,
    // an officer never. The links to the incident's primary inmate stay: the row of the primary
    // inmate himself is masked when he is a juvenile.
    const TPersonColumns c{{QStringLiteral("PERSONTYPE"), QStringLiteral("INCIDENTNO"),
                            QStringLiteral("EVNT_UNIQUEKEY"), QStringLiteral("LINKTOEVN"),
                            QStringLiteral("LINKTOTVX"), QStringLiteral("LINKTOJB"),
                            QStringLiteral("LINKINMNI"), QStringLiteral("BOOKNO"), QStringLiteral("KORVID"),
                            QStringLiteral("ST_DATE"), QStringLiteral("ST_TIME"),
                            QStringLiteral("VIC_UPDATE"), QStringLiteral("UNIQUEKEY")},
                           describingColumns(),
                           involvedPersonColumns(QStringLiteral("INVOLVED_BOOKNO"))};
    // The sort sits outside the subquery so that it works on the texts as shown. Inside, P.LNAME
    // would be the stored name, and a masked row's place in the list would hint at it. UNIQUEKEY
    // settles the order among rows that read alike.
    return QStringLiteral("SELECT * FROM (SELECT %1\nFROM TVXINCPER P (READUNCOMMITTED)\n%2\n"
                          "WHERE P.INCIDENTNO IS NOT NULL AND P.INCIDENTNO = :INCIDENTNO) L\n"
                          "ORDER BY L.LNAME, L.FNAME, L.MNAME, L.UNIQUEKEY")
        .arg(SelectList(c, QStringLiteral("P"), QStringLiteral("PS")),
             ShownJoin(QStringLiteral("TVXINCPER"), QStringLiteral("P"), QStringLiteral("PS"),
                       QStringLiteral("P.INVOLVED_BOOKNO"),
                       QStringLiteral("CASE WHEN P.PERSONTYPE = 'O' THEN NULL ELSE P.PERKORVID END")));
}

// For queries that read TVXINCIDE themselves under the alias `row`. With row "I" the person
// expression becomes CASE WHEN I.PRIMARYTYPE = 'O' THEN NULL ELSE I.KORVID END, so a primary
// officer is not looked up. IncidentPrimaryText needs this join in the same query, with the same
// two aliases.
QString IncidentPrimaryJoin(const QString &row, const QString &shown) {
    return ShownJoin(QStringLiteral("TVXINCIDE"), row, shown, row + QStringLiteral(".BOOKNO"),
                     QStringLiteral("CASE WHEN %1.PRIMARYTYPE = 'O' THEN NULL ELSE %1.KORVID END").arg(row));
}

// Gives one column of the primary person or the mask text. With column LNAME, row "I" and shown
// "S" it yields I.LNAME where S.UNIQUEKEY has a value and the mask text where it is NULL. The
// expression carries no column name, so the query using it has to add its own AS.
QString IncidentPrimaryText(const QString &column, const QString &row, const QString &shown) {
    return QStringLiteral("CASE WHEN %1.UNIQUEKEY IS NULL THEN '%3' ELSE %2.%4 END")
        .arg(shown, row, QLatin1String(juvenilepersons::kMaskText), column);
}

// One text for two lists of the same shape: the current rows of TVXKPFROM, or the deleted ones of
// KeepFromHistory with who deleted them, when and why. Both are limited to the person bound as
// :KORVID.
QString KeepFromListSql(bool deleted) {
    // The kept-from person is judged by his own booking, else by the name index; the facility
    // is left empty, as the transport record's list leaves it.
    TPersonColumns c{{QStringLiteral("BOOKNO"), QStringLiteral("KORVID"), QStringLiteral("KEEPFROMTYPE"),
                      QStringLiteral("AddedByPerno"), QStringLiteral("AddedOn"), QStringLiteral("VIC_UPDATE"),
                      QStringLiteral("UNIQUEKEY")},
                     {QStringLiteral("FACILITY"), QStringLiteral("KPFROM_INM_PIC")},
                     {QStringLiteral("KPF_BOOKNO"), QStringLiteral("KPF_MNINO"), QStringLiteral("LNAME"),
                      QStringLiteral("FNAME"), QStringLiteral("MNAME"), QStringLiteral("CELLNO"),
                      QStringLiteral("COMMENTS")}};
    if (deleted) {
        c.plain << QStringLiteral("DeletedByPerno") << QStringLiteral("DeletedByName")
                << QStringLiteral("DeleteDate");
        // The reason for the deletion is free text, so it is masked like COMMENTS.
        c.masked << QStringLiteral("Comment");
    }
    const QString table = deleted ? QStringLiteral("KeepFromHistory") : QStringLiteral("TVXKPFROM");
    const QString bookNo = QStringLiteral("K.KPF_BOOKNO"), personNo = QStringLiteral("K.KPF_MNINO");
    // The JUVENILE flag and the join are built from the same booking and person expressions, so
    // both judge the same person.
    QString sql = QStringLiteral("SELECT %1,\n CASE WHEN %2 THEN 1 ELSE 0 END AS JUVENILE")
                      .arg(SelectList(c, QStringLiteral("K"), QStringLiteral("KS")),
                           juvenilepersons::Juvenile(bookNo, personNo));
    // E.NAME and the EMPMAST join below belong together, both for the current list only; one
    // without the other would break the statement or serve nothing. The outer join keeps a row
    // whose AddedByPerno has no employee.
    if (!deleted) sql += QStringLiteral(", E.NAME");
    sql += QStringLiteral("\nFROM %1 K (READUNCOMMITTED)\n%2\n")
               .arg(table, ShownJoin(table, QStringLiteral("K"), QStringLiteral("KS"), bookNo, personNo));
    if (!deleted)
        sql += QStringLiteral(
            "LEFT OUTER JOIN EMPMAST.dbo.EMPMAST E (READUNCOMMITTED) ON E.PERNO = K.AddedByPerno\n");
    return sql + QStringLiteral("WHERE K.KORVID = :KORVID\nORDER BY K.LNAME, K.FNAME");
}

QString VisitorListSql() {
    // A visitor is judged by the name index: the visitor row keeps no booking of his.
    const TPersonColumns c{
        {QStringLiteral("INM_BOOKNO"),
         QStringLiteral("INM_KORVID"),
         QStringLiteral("ACTIVE"),
         QStringLiteral("COMPLETED"),
         QStringLiteral("ALLOWED"),
         QStringLiteral("STATUS"),
         QStringLiteral("PERMANENTBAN"),
         QStringLiteral("EXPIRED"),
         QStringLiteral("DisAllowedExpirationDate"),
         QStringLiteral("DisAllowedComment"),
         QStringLiteral("DisAllowedBy"),
         QStringLiteral("UNIQUEKEY"),
         QStringLiteral("DATE"),
         QStringLiteral("TIME"),
         QStringLiteral("CELLKEY"),
         QStringLiteral("CELLASSIGN"),
         QStringLiteral("FACILITY"),
         QStringLiteral("FACICODE"),
         QStringLiteral("USERNAME"),
         QStringLiteral("VIC_UPDATE")},
        {QStringLiteral("RACE"), QStringLiteral("SEX"), QStringLiteral("HEIGHT"), QStringLiteral("WEIGHT"),
         QStringLiteral("HAIR"), QStringLiteral("EYES"), QStringLiteral("FBI_ID"), QStringLiteral("CITY"),
         QStringLiteral("STATE"), QStringLiteral("DOB"), QStringLiteral("AGE"), QStringLiteral("VPICTURE")},
        {QStringLiteral("VKORVID"), QStringLiteral("LNAME"), QStringLiteral("FNAME"), QStringLiteral("MNAME"),
         QStringLiteral("PLACEOFBIRTH"), QStringLiteral("CITIZENSHIP"), QStringLiteral("SSN"),
         QStringLiteral("DRIVERLICENSENO"), QStringLiteral("SID"), QStringLiteral("OCA_ID"),
         QStringLiteral("PRINTS"), QStringLiteral("STATE_ID"), QStringLiteral("HENRY"),
         QStringLiteral("PHYSICALADDRESS"), QStringLiteral("HOUSENU"), QStringLiteral("QUAD"),
         QStringLiteral("STREET"), QStringLiteral("ZIP"), QStringLiteral("RELATIONSHIP")}};
    // The computed columns work on the stored V.VKORVID and V.UNIQUEKEY, so they come out right on
    // a masked row too. ScheduledDateTime is the earliest appointment that has no log entry and is
    // not a confirmed no-show: with 9:00 a no-show and 10:00 and 11:00 open, it is 10:00. Without
    // an open appointment it is NULL. The booking argument of the join is empty, as there is none
    // to judge by.
    return QStringLiteral(
               "SELECT %1,\n CASE WHEN V.ALLOWED = 1 AND V.STATUS = 1 THEN 1 ELSE 0 END AS CanVisitValue,\n"
               " CASE WHEN EXISTS (SELECT 1 FROM TVXVICTIM X (READUNCOMMITTED) WHERE X.VICKORVID = V.VKORVID "
               "AND "
               "X.KORVID = V.INM_KORVID) THEN 1 ELSE 0 END AS IsVictimValue,\n"
               " (SELECT MIN(S.ScheduledDateTime) FROM TvxVisitScheduled S (READUNCOMMITTED) WHERE "
               "S.TvxVisitFKey = "
               "V.UNIQUEKEY AND S.TvxVSTLogFKey IS NULL AND S.ConfirmedNoShow = 0) AS ScheduledDateTime\n"
               "FROM TVXVISIT V (READUNCOMMITTED)\n%2\nWHERE V.INM_BOOKNO = :BOOKNO\nORDER BY V.LNAME, "
               "V.FNAME")
        .arg(SelectList(c, QStringLiteral("V"), QStringLiteral("VS")),
             ShownJoin(QStringLiteral("TVXVISIT"), QStringLiteral("V"), QStringLiteral("VS"), QString(),
                       QStringLiteral("V.VKORVID")));
}

// `table` and `where` go into the text as they stand, so values belong in bound parameters. The
// condition is written against the alias B, the booking row itself.
QString BookingChoiceSql(const QString &table, const QString &where, bool withStatus) {
    // Each row is judged by its own booking.
    const TPersonColumns c{{},
                           describingColumns(),
                           {QStringLiteral("BOOKNO"), QStringLiteral("KORVID"), QStringLiteral("LNAME"),
                            QStringLiteral("FNAME"), QStringLiteral("MNAME"),
                            QStringLiteral("PHYSICALADDRESS"), QStringLiteral("PHONE"), QStringLiteral("ZIP"),
                            QStringLiteral("SSN")}};
    QString select = SelectList(c, QStringLiteral("B"), QStringLiteral("BS"));
    // Appended to the select list, hence the leading comma. The mask test comes first, so a masked
    // row does not reveal its status. NAMERELEAS 0 with CHECKEDIN 1 reads CHECKED IN, 1 with 0
    // reads CHECKED OUT, and any other pair, such as 0 and 0, gives NULL because there is no ELSE.
    if (withStatus)
        select +=
            QStringLiteral(
                ", CASE WHEN BS.UNIQUEKEY IS NULL THEN '%1' WHEN BS.NAMERELEAS = 0 AND BS.CHECKEDIN = 1 "
                "THEN 'CHECKED IN' WHEN BS.NAMERELEAS = 1 AND BS.CHECKEDIN = 0 THEN 'CHECKED OUT' END "
                "AS STATUS")
                .arg(QLatin1String(juvenilepersons::kMaskText));
    // The four parts are filled in by a single arg call, which does not look again at text it has
    // inserted. A pattern such as LIKE '%1%' inside `where` therefore survives; a chain of
    // separate arg calls could replace it.
    return QStringLiteral("SELECT %1\nFROM %2 B (READUNCOMMITTED)\n%3\nWHERE %4")
        .arg(select, table,
             ShownJoin(table, QStringLiteral("B"), QStringLiteral("BS"), QStringLiteral("B.BOOKNO"),
                       QStringLiteral("B.KORVID")),
             where);
}

QString VisitorChoiceSql() {
    // A visitor is judged by the name index. All juveniles read alike, so they come as one row.
    const TPersonColumns c{{},
                           {},
                           {QStringLiteral("VKORVID"), QStringLiteral("LNAME"), QStringLiteral("FNAME"),
                            QStringLiteral("MNAME")}};
    // DISTINCT works on the columns after masking. A visitor with five TVXVISIT rows under one
    // spelling of his name comes once, and two spellings give two rows. The outer SELECT sorts by
    // the shown texts, as in the incident list.
    return QStringLiteral("SELECT * FROM (SELECT DISTINCT %1\nFROM TVXVISIT V (READUNCOMMITTED)\n%2\n"
                          "WHERE V.VKORVID IS NOT NULL) L\nORDER BY L.LNAME, L.FNAME, L.MNAME, L.VKORVID")
        .arg(SelectList(c, QStringLiteral("V"), QStringLiteral("VS")),
             ShownJoin(QStringLiteral("TVXVISIT"), QStringLiteral("V"), QStringLiteral("VS"), QString(),
                       QStringLiteral("V.VKORVID")));
}

// Must be called before the list is opened, since the parameters of the rule are bound in
// beforeOpen. Binding there also means that the user's right is asked again at each reopening.
// With masksEdited true, no check on editing is added here.
void ReadUnderJuvenileRule(db::DataSet &list, bool masksEdited) {
    db::chainEvent(list.beforeOpen,
                   [](db::DataSet &d) { juvenilepersons::Bind(d, juvenilepersons::UserSees()); });
    if (!masksEdited)
        db::chainEvent(list.beforeEdit, [](db::DataSet &d) {
            // Stops the edit before the row enters edit state; otherwise a post could write mask
            // texts and emptied columns over the person's stored data.
            if (juvenilepersons::RowMasked(d)) throw db::Abort();
        });
}
