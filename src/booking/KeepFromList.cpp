// Keep-from pairs: adding from the name index, the duplicate test, the single-row add from the
// current inmates, and the deletion of both sides with their history.
#include "KeepFromList.h"
#include "dtmTarvex.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"
#include "utKvxLinkDll.h"
#include <QDialog>

namespace {

// Names the table in the transaction log entry of a deletion; the SQL texts here spell the table
// out themselves.
const char *const kKeepFromTable = "TVXKPFROM";

// Empty texts are stored as NULL, as a row without that person's booking has them.
QVariant kfNull(const QString &s) {
    // Blanks count as empty, but any other text is stored untrimmed: "  " becomes NULL, while " A1
    // " keeps its spaces. The null is typed as a string rather than a bare QVariant().
    return s.trimmed().isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

// An empty picture becomes a NULL that still carries the byte array type.
QVariant kfPicture(const QByteArray &b) {
    return b.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(b);
}

// "LAST, FIRST MIDDLE" as the keep-from questions name a person.
QString kfListName(const QString &last, const QString &first, const QString &middle) {
    // The separators stay even when a part is empty. LAST "DOE", FIRST "JOHN" and no middle name
    // give "DOE, JOHN " with a trailing blank, and three empty parts give a comma and two blanks.
    return last.trimmed() + QStringLiteral(", ") + first.trimmed() + QLatin1Char(' ') + middle.trimmed();
}

// The question before two inmates of one cell are kept apart; true to go on.
bool kfSameCellGoOn(const QString &person, const QString &cell, const QString &inmate) {
    // Any answer but Yes counts as a refusal. The callers ask only after finding that both cell
    // keys are equal and not zero, so the question itself tests nothing.
    return ui::MessageBox::ask(
               ui::BoxIcon::Information,
               QStringLiteral("Inmate [") + person + QStringLiteral("] is actually living in Cell [") + cell +
                   QStringLiteral("] which is the same\r\n Cell where Inmate [ ") + inmate +
                   QStringLiteral("] is actually living.\r\n\r\nNOTE: If you continue be sure you "
                                  "take necessary considerations \r\nto either reassign new cell to "
                                  "Inmate [") +
                   person + QStringLiteral("] or Inmate [") + inmate +
                   QStringLiteral("].\r\n\r\nDo You Want To Continue ?"),
               {ui::Yes, ui::No}) == ui::Yes;
}

// Writes one side of a separation and opens no transaction; WriteKeepFromPair calls it twice
// inside its own, AppendToKPFROMList once by itself. The person numbers KORVID and KPF_MNINO are
// bound as given, without kfNull, because the lists and the duplicate tests search by them. The
// key comes from the caller, who may need it afterwards to find the row.
void kfInsertRow(db::Connection &c, const TKeepFromRow &r, const QString &key, const QDateTime &addedOn) {
    c.execute(
        QStringLiteral("INSERT INTO TVXKPFROM (BOOKNO, KORVID, KPF_BOOKNO, KPF_MNINO, LNAME, FNAME, MNAME, "
                       "CELLNO, FACILITY, KPFROM_INM_PIC, AddedByPerno, AddedOn, VIC_UPDATE, UNIQUEKEY) "
                       "VALUES (:BOOKNO, :KORVID, :KPF_BOOKNO, :KPF_MNINO, :LNAME, :FNAME, :MNAME, :CELLNO, "
                       ":FACILITY, :PIC, :PERNO, :ADDEDON, 0, :UNIQUEKEY)"),
        {{QStringLiteral("BOOKNO"), kfNull(r.BookNo)},
         {QStringLiteral("KORVID"), r.PersonNo},
         {QStringLiteral("KPF_BOOKNO"), kfNull(r.KpfBookNo)},
         {QStringLiteral("KPF_MNINO"), r.KpfMniNo},
         {QStringLiteral("LNAME"), kfNull(r.LName)},
         {QStringLiteral("FNAME"), kfNull(r.FName)},
         {QStringLiteral("MNAME"), kfNull(r.MName)},
         {QStringLiteral("CELLNO"), kfNull(r.CellNo)},
         {QStringLiteral("FACILITY"), kfNull(r.Facility)},
         {QStringLiteral("PIC"), kfPicture(r.Picture)},
         {QStringLiteral("PERNO"), kfNull(r.AddedByPerno)},
         {QStringLiteral("ADDEDON"), addedOn},
         {QStringLiteral("UNIQUEKEY"), key}});
}

// An index past the end of the row yields an empty text instead of failing. AddKpFromFromMNI
// relies on this when the name index has no row for the person and it reads columns 0 to 2 of an
// empty list.
QString kfText(const QVariantList &row, int i) {
    return row.value(i).toString().trimmed();
}

} // namespace

// Looks in both directions with one query: for persons 10 and 20 it finds a row 10 to 20 as well
// as a row 20 to 10. Each number is bound twice, under its own parameter name for each direction.
// A blank number on either side answers false without asking the database. The read takes
// uncommitted rows too, so a pair that another session is still writing already counts.
bool KeepFromBetween(db::Connection &c, const QString &personA, const QString &personB) {
    if (personA.trimmed().isEmpty() || personB.trimmed().isEmpty()) return false;
    return !c.rows(QStringLiteral("SELECT UNIQUEKEY FROM TVXKPFROM (READUNCOMMITTED) WHERE (KORVID = :A1 AND "
                                  "KPF_MNINO = :B1) OR (KORVID = :B2 AND KPF_MNINO = :A2)"),
                   {{QStringLiteral("A1"), personA.trimmed()},
                    {QStringLiteral("B1"), personB.trimmed()},
                    {QStringLiteral("A2"), personA.trimmed()},
                    {QStringLiteral("B2"), personB.trimmed()}})
                .isEmpty();
}

// The two rows get separate keys and hold no reference to each other. What ties them together is
// the crossed person numbers, KORVID of one being KPF_MNINO of the other, and DeleteKeepFromPair
// finds the second row that way. The caller must therefore fill `mine` and `mirror` crosswise.
QString WriteKeepFromPair(db::Connection &c, const TKeepFromRow &mine, const TKeepFromRow &mirror,
                          const QString &sFlagBookNo, const QDateTime &addedOn) {
    // Made outside the lambda because it is also the return value, with which the caller finds the
    // new row.
    const QString key = NewUniqueKey();
    db::inTransaction(c, [&] {
        // The booking may stand in the current table or in the released one, so both are updated;
        // the one without it simply matches no row. A blank number, as for a person who is not
        // booked, skips the step.
        if (!sFlagBookNo.trimmed().isEmpty())
            for (const char *table : {"TARVEX", "TVXHISTO"})
                c.execute(QStringLiteral("UPDATE %1 SET KPFROM = 1 WHERE BOOKNO = :BOOKNO")
                              .arg(QLatin1String(table)),
                          {{QStringLiteral("BOOKNO"), sFlagBookNo.trimmed()}});
        kfInsertRow(c, mine, key, addedOn);
        kfInsertRow(c, mirror, NewUniqueKey(), addedOn);
    });
    return key;
}

// Looks in one direction only, at the inmate's own list, unlike KeepFromBetween. A failed query is
// shown to the user and then answered with false, the same answer as for a person who is not on
// the list.
bool TdtmTarvex::EnemyExistOnInmateKeepFromList(const QString &sInmateMNINo, const QString &sEnemyMNINo) {
    try {
        return !dbJAIL
                    ->rows(QStringLiteral(
                               "SELECT bookno FROM TVXKPFROM (READUNCOMMITTED) WHERE KORVID = :KORVID "
                               "and KPF_MNINO = :KPF_MNINO"),
                           {{QStringLiteral("KORVID"), sInmateMNINo},
                            {QStringLiteral("KPF_MNINO"), sEnemyMNINo}})
                    .isEmpty();
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) +
                                QStringLiteral(" On : TdtmTarvex.EnemyExistOnInmateKeepFromList"));
        return false;
    }
}

// Adds a person picked from the name index, with a row on both lists. True means the pair was
// written. On false, *notDone tells why: Declined when nobody was picked or the cell question was
// answered No, Refused when the person is already listed or is the inmate himself. It stays empty
// when an exception ended the work. The caller may pass null when the reason does not matter. The
// tests and the question come before the first write, so stopping there leaves nothing to undo.
bool TdtmTarvex::AddKpFromFromMNI(std::optional<TransAttempt> *notDone) {
    auto outcome = [notDone](TransAttempt why) {
        if (notDone) *notDone = why;
        return false;
    };
    // Clears an answer left from an earlier call; otherwise a failure by exception would look like
    // a refusal.
    if (notDone) notDone->reset();
    try {
        // The inmate is read from the dataset in use when one is set, else from tblTarvex. Name,
        // cell, facility and picture of the mirror row come from its current record, so it must
        // stand on the inmate.
        db::DataSet *b = xsJailTableInUse ? xsJailTableInUse : static_cast<db::DataSet *>(tblTarvex);
        const QString inmate =
            kfListName(CurrentRowText(b, "LNAME"), CurrentRowText(b, "FNAME"), CurrentRowText(b, "MNAME"));
        QString person;
        CallMasterNameIndexLinked(QString(), xsTvxUserName, QStringLiteral("Inmate Keep From List"), false,
                                  person);
        person = person.trimmed();
        if (person.isEmpty()) return outcome(TransAttempt::Declined);
        if (EnemyExistOnInmateKeepFromList(xsTvxMNINO, person)) {
            ui::MessageBox::information(QStringLiteral("Enemy is already on Keep From list of Inmate."));
            return outcome(TransAttempt::Refused);
        }
        // The columns are read by position further down: 0 booking, 1 cell key, 2 cell number, 3
        // facility. No row means the person has no current booking; he can still be added, with
        // booking, cell and facility left empty.
        const QList<QVariantList> booking = dbJAIL->rows(
            QStringLiteral(
                "SELECT TOP 1 BOOKNO, CELLKEY, CELLNO, FACILITY FROM TARVEX (READUNCOMMITTED) WHERE "
                "KORVID = :MNINO"),
            {{QStringLiteral("MNINO"), person}});
        const bool booked = !booking.isEmpty();
        const QString otherBookNo = booked ? kfText(booking.first(), 0) : QString();
        // The person of a released booking in view is the inmate too.
        if ((booked && otherBookNo == xsTvxNO.trimmed()) || person == xsTvxMNINO.trimmed()) {
            ui::MessageBox::information(QStringLiteral("You can't add Inmate to themself as an enemy."));
            return outcome(TransAttempt::Refused);
        }
        // The other person's name is taken from the name index and not from a booking, since he
        // may have none.
        const QList<QVariantList> names =
            dbJAIL->rows(QStringLiteral("SELECT LNAME, FNAME, MNAME FROM MNI.dbo.MNI (READUNCOMMITTED) WHERE "
                                        "KORVID = :KORVID"),
                         {{QStringLiteral("KORVID"), person}});
        const QVariantList name = names.isEmpty() ? QVariantList() : names.first();
        const QString personName = kfListName(kfText(name, 0), kfText(name, 1), kfText(name, 2));
        const QByteArray picture = GoGetPersonMugShot(person, QStringLiteral("F"));
        QString cellNo, facility;
        if (booked) {
            cellNo = kfText(booking.first(), 2);
            facility = kfText(booking.first(), 3);
            // A cell key of 0, which NULL also turns into, means no cell. Two persons with 0 and 0
            // are not asked about, 7 and 7 are, 7 and 8 are not.
            const int otherCell = booking.first().value(1).toInt();
            const int myCell = b->fieldByName(QStringLiteral("CELLKEY"))->asInteger();
            if (otherCell != 0 && myCell != 0 && otherCell == myCell &&
                !kfSameCellGoOn(personName, cellNo, inmate))
                return outcome(TransAttempt::Declined);
        }
        const QString perNo = AccessGetLoginPERNO(xsTvxUserName);
        // Filled by position in the order of the TKeepFromRow fields. Most of them are QString, so
        // exchanging two values or reordering the struct would still compile and put texts in the
        // wrong columns. This row belongs to the inmate's list and describes the other person.
        TKeepFromRow mine{
            xsTvxNO, xsTvxMNINO, otherBookNo, person, kfText(name, 0), kfText(name, 1), kfText(name, 2),
            cellNo,  facility,   picture,     perNo};
        // The other side names this inmate's booking while it is a current one, so that its list
        // and the keep-from report can find it.
        TKeepFromRow mirror{otherBookNo,
                            person,
                            xbIsRelease ? QString() : xsTvxNO,
                            xsTvxMNINO,
                            CurrentRowText(b, "LNAME"),
                            CurrentRowText(b, "FNAME"),
                            CurrentRowText(b, "MNAME"),
                            CurrentRowText(b, "CELLNO"),
                            CurrentRowText(b, "FACILITY"),
                            b->fieldByName(QStringLiteral("INMPICTURE"))->value().toByteArray(),
                            perNo};
        // The flagged booking is the other person's, because the mirror row has just put an entry
        // on his list. It is empty when he is not booked, and no flag is then written.
        const QString key = WriteKeepFromPair(*dbJAIL, mine, mirror, otherBookNo, Now());
        // The list is read again so that it holds the new row, and the key then moves the cursor
        // onto it.
        ReopenWithParam(qryKpFrom, QStringLiteral("KORVID"), xsTvxMNINO);
        qryKpFrom->locate(QStringLiteral("UNIQUEKEY"), key);
        return true;
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / Procedure : TdtmTarvex.AddKpFromFromMNI"));
    }
    return false;
}

// Adds one row to the inmate's own list, without a mirror row and without touching KPFROM. The
// result does not say whether a row was written: true also comes back when there is no other
// inmate to show or the dialog was cancelled. False means a refusal, a No to the cell question or
// an error, and the user has been told or asked by then.
bool TdtmTarvex::AppendToKPFROMList() {
    TKvxMSQuery *q = qryTarvexInm;
    try {
        q->close();
        // The fields not shown in the dialog, such as CELLKEY and INMPICTURE, are fetched here
        // because the chosen record is later read from this same query for the cell test and the
        // new row.
        q->setSql(
            QStringLiteral("SELECT BOOKNO,KORVID,LNAME,FNAME,MNAME,FACILITY,CELLNO,INMPICTURE,CELLKEY FROM "
                           "TARVEX (READUNCOMMITTED) WHERE BOOKNO <> :BOOKNO"));
        q->setParam(QStringLiteral("BOOKNO"), xsTvxNO);
        q->open();
        if (q->isEmpty()) {
            ui::MessageBox::warning(
                QStringLiteral("There are no inmates, other than this one, available to show."));
            q->close();
            return true;
        }
        ui::LookupDialog pick(q, QStringLiteral("Select Inmate For Keep From List"),
                              {{QStringLiteral("BOOKNO"), QStringLiteral("Book No"), 17},
                               {QStringLiteral("KORVID"), QStringLiteral("MNI No"), 17},
                               {QStringLiteral("FNAME"), QStringLiteral("First Name"), 15},
                               {QStringLiteral("LNAME"), QStringLiteral("Last Name"), 15},
                               {QStringLiteral("MNAME"), QStringLiteral("Middle Name"), 15}});
        pick.setObjectName(QStringLiteral("dlstKpFromInm"));
        if (pick.exec() != QDialog::Accepted) {
            q->close();
            return true;
        }
        const QString bookNo = CurrentRowText(q, "BOOKNO").trimmed();
        if (bookNo.isEmpty()) {
            ui::MessageBox::warning(QStringLiteral("An empty value is not allowed."));
            q->close();
            return false;
        }
        // This duplicate test goes by the chosen booking number, while AddKpFromFromMNI compares
        // person numbers.
        if (!dbJAIL
                 ->rows(QStringLiteral(
                            "SELECT UNIQUEKEY FROM TVXKPFROM (READUNCOMMITTED) WHERE KORVID = :KORVID AND "
                            "KPF_BOOKNO = :KPF_BOOKNO"),
                        {{QStringLiteral("KORVID"), xsTvxMNINO}, {QStringLiteral("KPF_BOOKNO"), bookNo}})
                 .isEmpty()) {
            ui::MessageBox::warning(
                QStringLiteral("This person is already on the Keep From List. Can't be added."));
            q->close();
            return false;
        }
        db::DataSet *b = xsJailTableInUse ? xsJailTableInUse : static_cast<db::DataSet *>(tblTarvex);
        const int myCell = b->fieldByName(QStringLiteral("CELLKEY"))->asInteger();
        const QString myCellNo = CurrentRowText(b, "CELLNO").trimmed();
        // The other inmate's key needs no zero test of its own: it has to equal myCell, which is
        // already known not to be 0.
        if (!myCellNo.isEmpty() && myCell != 0 &&
            q->fieldByName(QStringLiteral("CELLKEY"))->asInteger() == myCell) {
            const QString person = kfListName(CurrentRowText(q, "LNAME"), CurrentRowText(q, "FNAME"),
                                              CurrentRowText(q, "MNAME"));
            const QString inmate = kfListName(CurrentRowText(b, "LNAME"), CurrentRowText(b, "FNAME"),
                                              CurrentRowText(b, "MNAME"));
            if (!kfSameCellGoOn(person, myCellNo, inmate)) {
                q->close();
                return false;
            }
        }
        // The chosen record is copied in full before the query is closed, since its fields can no
        // longer be read afterwards.
        TKeepFromRow row{xsTvxNO,
                         xsTvxMNINO,
                         bookNo,
                         CurrentRowText(q, "KORVID").trimmed(),
                         CurrentRowText(q, "LNAME"),
                         CurrentRowText(q, "FNAME"),
                         CurrentRowText(q, "MNAME"),
                         CurrentRowText(q, "CELLNO"),
                         CurrentRowText(q, "FACILITY"),
                         q->fieldByName(QStringLiteral("INMPICTURE"))->value().toByteArray(),
                         AccessGetLoginPERNO(xsTvxUserName)};
        q->close();
        kfInsertRow(*dbJAIL, row, NewUniqueKey(), Now());
        ReopenWithParam(qryKpFrom, QStringLiteral("KORVID"), xsTvxMNINO);
        return true;
    } catch (const std::exception &e) {
        q->close();
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" On: TdtmTarvex.AppendToKPFROMList"));
        return false;
    }
}

// Deletes one side only and opens no transaction; DeleteKeepFromPair calls it for both rows inside
// one. bLast must say whether this is the last row on that person's list, and the caller has to
// find that out before the row is gone.
void TdtmTarvex::DeleteKeepFromRow(const QString &sKey, const QString &sBookNo, const QString &sMNINo,
                                   bool bLast, const QString &sReason, const QString &sKpfBookNo,
                                   const QDateTime &deletedOn) {
    db::Params p{{QStringLiteral("DeletedByPerno"), AccessGetLoginPERNO(xsTvxUserName)},
                 {QStringLiteral("KeepFromKey"), sKey},
                 {QStringLiteral("Comment"), sReason},
                 {QStringLiteral("DeleteDate"), deletedOn}};
    // Runs before the DELETE: the procedure receives only the row's key, along with who, why and
    // when, so the row must still be there for it to look up.
    dbJAIL->callProcedure(QStringLiteral("spkvx_DeleteKeepFromRecord"), p);
    dbJAIL->execute(QStringLiteral("Delete From TvxKpFrom Where UniqueKey = :deleteKey"),
                    {{QStringLiteral("deleteKey"), sKey}});
    // The booking loses its keep-from flag only when nothing is left on the list. Both tables are
    // updated, as when the flag is set, because the booking may be in either.
    if (bLast && !sBookNo.trimmed().isEmpty()) {
        dbJAIL->execute(QStringLiteral("Update Tarvex set KPFROM = 0 where BookNo = :bookNo"),
                        {{QStringLiteral("bookNo"), sBookNo.trimmed()}});
        dbJAIL->execute(QStringLiteral("Update TvxHisto set KPFROM = 0 where BookNo = :bookNo"),
                        {{QStringLiteral("bookNo"), sBookNo.trimmed()}});
    }
    WriteTarvexTransLog(sBookNo, sMNINo, sKpfBookNo, QStringLiteral("Delete Keep From Record"),
                        QLatin1String(kKeepFromTable), etDelete);
}

// Starts from one row's key and removes that row and its mirror with the same reason and time.
// Example: person 10 has one row, naming 20, and 20 has three rows. The flag of 10's booking is
// cleared, since 1 row was the last, and the flag of 20's booking stays, since 3 is not below 2.
void TdtmTarvex::DeleteKeepFromPair(const QString &sKey, const QString &sBookNo, const QString &sReason,
                                    const QDateTime &deletedOn) {
    db::inTransaction(*dbJAIL, [&] {
        const QList<QVariantList> row = dbJAIL->rows(
            QStringLiteral("SELECT KORVID, KPF_MNINO, KPF_BOOKNO FROM TVXKPFROM WHERE UNIQUEKEY = :KEY"),
            {{QStringLiteral("KEY"), sKey}});
        if (row.isEmpty()) return; // gone already (another workstation): nothing to delete
        const QString person = kfText(row.first(), 0), other = kfText(row.first(), 1);
        // Counted before the deletion, so 1 means the row about to go is the last one.
        const int mine = dbJAIL
                             ->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXKPFROM WHERE KORVID = :KORVID"),
                                      {{QStringLiteral("KORVID"), person}})
                             .toInt();
        DeleteKeepFromRow(sKey, sBookNo, person, mine == 1, sReason, kfText(row.first(), 2), deletedOn);
        // Reads the other person's whole list and not just the mirror row, because its size also
        // tells whether the mirror is his last entry.
        const QList<QVariantList> theirs = dbJAIL->rows(
            QStringLiteral(
                "Select UNIQUEKEY, BOOKNO, KORVID, KPF_BOOKNO, KPF_MNINO from TvxKpFrom Where KorvId = "
                ":korvId order by Kpf_MniNo"),
            {{QStringLiteral("korvId"), other}});
        // The mirror is the row naming the first person. At most one is deleted, and finding none
        // is no error: a row added by AppendToKPFROMList has no mirror of its own. The flag
        // handled here is that of the booking stored in the mirror row.
        for (const QVariantList &r : theirs)
            if (kfText(r, 4) == person) {
                DeleteKeepFromRow(kfText(r, 0), kfText(r, 1), kfText(r, 2), theirs.size() < 2, sReason,
                                  kfText(r, 3), deletedOn);
                break;
            }
    });
}
