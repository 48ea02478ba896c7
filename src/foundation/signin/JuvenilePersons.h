#pragma once
// The one rule by which juvenile persons reach a user: a user whose juvenile-view level
// (ALL_APPS/VIEWJUV) is "XX" sees a juvenile only as "[JUVENILE]", cannot open him and prints
// nothing of him. A person is a juvenile by the flag of his own booking where that booking
// exists, otherwise by his date of birth in the name index, younger than the configured juvenile
// age. Each statement that reads persons for a window or a printout puts these conditions on its
// rows and binds the user's right when it runs, so that nothing of a juvenile leaves the database
// for that user.
#include <QString>
#include <QStringList>

class QDate;

namespace db {
class Connection;
class DataSet;
class Params;
} // namespace db

namespace juvenilepersons {

// The parameters the conditions read: 1 when the user may see juveniles; and the date of birth
// after which a person is younger than the juvenile age today.
inline constexpr char kParam[] = "SEESJUVENILE";
inline constexpr char kBornAfterParam[] = "JUVBORNAFTER";
// What a masked cell shows.
inline constexpr char kMaskText[] = "[JUVENILE]";
// The column by which a query tells which of its rows are masked (1) for this user.
inline constexpr char kMaskedColumn[] = "JUVMASKED";

// The person is a juvenile: `bookNo` and `personNo` are SQL expressions of his booking number
// (empty: none) and his name-index number.
QString Juvenile(const QString &bookNo, const QString &personNo);
// The person's values reach this user: he may see juveniles, or the person is none.
QString Visible(const QString &bookNo, const QString &personNo);

// A list of persons reads each row twice: as `row`, and as `shown`, the same table joined on the
// row's UNIQUEKEY only where the person is visible (ShownJoin). A column read from `shown` is
// empty for a masked person; a masked text column shows the mask instead; the mask column
// (kMaskedColumn) says which rows those are.
QString ShownJoin(const QString &table, const QString &row, const QString &shown, const QString &bookNo,
                  const QString &personNo);
struct TPersonColumns {
    QStringList plain;  // read as they are: keys, dates, the row's own flags
    QStringList empty;  // read through `shown`: empty for a masked person
    QStringList masked; // texts that name or number the person: the mask for a masked person
};
QString SelectList(const TPersonColumns &columns, const QString &row, const QString &shown);

// Whether that row of a list (-1: the current one) came masked.
bool RowMasked(const db::DataSet &list, int row = -1);

// The signed-in user's right, read afresh (rights are never kept): the level is not "XX".
bool UserSees();
void Bind(db::DataSet &d, bool sees);
void Bind(db::Params &p, bool sees);
// The statement reads the rule's parameters.
bool Reads(const QString &sql);

// Whether the person of that booking (empty: none) and number is a juvenile, asked of the
// database on `connection`.
bool IsJuvenile(db::Connection &connection, const QString &bookNo, const QString &personNo);
// The date of birth after which a person is a juvenile on `today`.
QDate BornAfter(const QDate &today);

} // namespace juvenilepersons
