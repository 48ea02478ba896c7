#pragma once
// The bond totals and bond-state tests of a booking's cases, read from TVXCASE. The main
// window's cases panel shows them in its footer and the record view in its Cases tab. Cancelled
// cases count in none of them; sealed cases count in the fine total only.
//
// Each runs one statement on a scratch dataset of dtmTarvex and adds the amounts in money
// arithmetic. A failure shows a warning and answers 0 or false.
#include "platform/db/Money.h"
#include <QColor>
#include <QString>

// The judge amounts of cases with the judge bond flag plus the officer amounts of cases with the
// officer bond flag.
db::Money CalculateBondTotal(const QString &sBookNo, const QString &sMNINo);
// Every officer or judge amount, whatever the flags say.
db::Money CalculateLEOBondTotal(const QString &sBookNo, const QString &sMNINo);
db::Money CalculateJUDGEBondTotal(const QString &sBookNo, const QString &sMNINo);
db::Money CalculateFineTotal(const QString &sBookNo, const QString &sMNINo);
// A live case marked "no bond".
bool HasNoBondCases(const QString &sBookNo, const QString &sMNINo);
// A live case with neither "no bond", nor an officer bond, nor a judge bond.
bool HasIncompleteBondInfo(const QString &sBookNo, const QString &sMNINo);

// What the footer of a booking's cases grid says: the bond total, the bond state and its colour.
struct TCasesBondFooter {
    QString BondText;  // "Cases Bond Total = " and the total
    QString StateText; // "No Bond", "Incomplete Bond Info" or empty
    QColor Colour;     // invalid: the grid's information-tip colour
};
// `hidden`: the user may not see all of the booking's cases (a sealed case without the sealed
// right, or a juvenile without the juvenile right); the footer then turns black.
TCasesBondFooter CasesBondFooter(const QString &sBookNo, const QString &sMNINo, bool hidden);
inline const QColor kIncompleteBondColour(242, 79, 0);
