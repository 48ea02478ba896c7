#pragma once
// The booking module's lists of other persons (an event's persons involved, the keep-from list and
// its deleted rows, the visitors) as the juvenile rule lets the user read them: a juvenile's row
// comes with its identifying columns masked and its juvenile mask column set.
#include <QString>

namespace db {
class DataSet;
}

QString EventPersonsSql();
// The persons involved of an incident (:INCIDENTNO), in name order (a masked row sorts as its mask).
QString IncidentPersonsSql();
// The primary person of an incident (TVXINCIDE as `row`), judged as its persons are: `shown` is
// the same incident joined only where he is visible, and a column read through IncidentPrimaryText
// shows the mask for a juvenile.
QString IncidentPrimaryJoin(const QString &row, const QString &shown);
QString IncidentPrimaryText(const QString &column, const QString &row, const QString &shown);
// `deleted`: the rows of the deleted keep-from history.
QString KeepFromListSql(bool deleted);
// A visitor's state for the grid as integers (1 yes): may visit (CanVisitValue), is a victim of
// the inmate (IsVictimValue); and the next scheduled visit.
QString VisitorListSql();

// The lists a person is chosen from to join an event or an incident: the bookings of `table`
// (TARVEX or TVXHISTO, as B) that meet `where`, with their state as STATUS when `withStatus`; and
// everybody who ever was a visitor, in name order. A juvenile's row comes masked, so a user without
// the juvenile right neither reads nor chooses him.
QString BookingChoiceSql(const QString &table, const QString &where, bool withStatus);
QString VisitorChoiceSql();

// Binds the user's juvenile right each time the list opens. A masked row is edited only where
// `masksEdited` says that none of its masked columns is ever written (an edit writes only the
// columns it changes, and reads the row afresh first).
void ReadUnderJuvenileRule(db::DataSet &list, bool masksEdited = false);
