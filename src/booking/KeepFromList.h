#pragma once
// Keep-from (keep-away) pairs: each separation is two TVXKPFROM rows, one on each person's list,
// written and deleted together. The booking module's operations are methods of TdtmTarvex
// (KeepFromList.cpp); these are the pieces other modules call.
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace db {
class Connection;
}

// The longest reason a deletion may carry (KeepFromHistory.Comment).
constexpr int kKeepFromReasonMaxLength = 8000;

// Either person's list names the other. Raises on a failure.
bool KeepFromBetween(db::Connection &c, const QString &personA, const QString &personB);

// One TVXKPFROM row as the add writes it.
struct TKeepFromRow {
    QString BookNo, PersonNo;    // whose list
    QString KpfBookNo, KpfMniNo; // the person kept away from
    QString LName, FName, MName, CellNo, Facility;
    QByteArray Picture;
    QString AddedByPerno;
};

// Writes both rows with one adding time and, when sFlagBookNo is set, that booking's KPFROM (current
// and released table), in one transaction on `c` (a share of the caller's when one is open). Answers
// the key of `mine`. Raises; nothing is left written then.
QString WriteKeepFromPair(db::Connection &c, const TKeepFromRow &mine, const TKeepFromRow &mirror,
                          const QString &sFlagBookNo, const QDateTime &addedOn);
