#pragma once
// The one rule by which sealed cases reach a user: a sealed case, its charges and every value of
// it reach only a user with the view-sealed right ("FA"). Each statement that reads cases or
// charges for a window or a printout puts one of these conditions on its rows and binds the
// user's right when it runs, so that nothing sealed leaves the database for anyone else.
#include <QString>

namespace db {
class DataSet;
class Params;
} // namespace db

namespace sealedcases {

// The parameter the conditions read: 1 when the user may see sealed cases.
inline constexpr char kParam[] = "SEESSEALED";

// A case row (table alias `c`) this user may see.
QString CaseVisible(const QString &c);
// A case row sealed from this user.
QString CaseHidden(const QString &c);
// A row naming its case by BOOKNO and CASENO (alias `g`: a charge, a disposition, a case of a
// sentence adjustment) whose case this user may see.
QString OfCaseVisible(const QString &g);
// A booking (alias `b`, with BOOKNO) whose cases of a ranked status (CFGCASST) are all sealed from
// this user: a count by the highest case puts it on its "Unknown" line.
QString RankedCasesAllHidden(const QString &b);

// The signed-in user's right, read afresh (rights are never kept).
bool UserSees();
void Bind(db::DataSet &d, bool sees);
void Bind(db::Params &p, bool sees);

} // namespace sealedcases
