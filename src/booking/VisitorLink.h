#pragma once
// Visitors of a booking as the booking module hands them to the visitation subsystem: the records
// of the add-visitor checks, the expiry of a disallowance, and the ban rows of a person. The
// checks and the expiry window belong to the housing subsystem; start-up registers them, so that
// the booking module never includes that folder. Without a registration adding a visitor and
// setting an expiry raise "not part of the program".
#include <QDateTime>
#include <QList>
#include <QVariant>
#include <utility>
#include <QString>
#include <functional>

namespace db {
class Connection;
}

struct TInmateInfo {
    QString BookingNumber;
    QString Mni;
    QString FullName;
    int CellKey = 0;
    QString CellAssign;
};

struct TFacilityInfo {
    QString FacilityCode;
    QString FacilityName;
};

struct TUserInfo {
    QString UserName;
    bool CanAddVictimAsVisitor = false;
    bool CanAllowOrDisallowVisitor = false;
};

struct TDisallowProperties {
    QDateTime ExpirationDate; // the day
    QDateTime ExpirationTime; // the time of day
    QString Comments;
};

// What became of an add: the row written, refused by a check, or given up by the officer.
enum class TVisitorAddOutcome { Added, Refused, Declined };

struct TVisitationLink {
    // Runs the add-visitor checks and writes the visitor row when they pass; refusals are shown,
    // missing inputs and failures raised.
    std::function<TVisitorAddOutcome(const TInmateInfo &, const TFacilityInfo &, const TUserInfo &,
                       db::Connection *mniConnection, db::Connection *jailConnection,
                       const QString &visitorMni)>
        AddInmateVisitor;
    // The expiry window; Canceled true when the officer did not confirm.
    std::function<void(TDisallowProperties &, bool &Canceled)> ShowDisallowedExpiration;
};

void SetVisitationLink(TVisitationLink link);
const TVisitationLink &VisitationLink();

// A person's bans: every visitor row with STATUS 2, on any booking. A ban holds while it is
// permanent or its EXPIRED day lies after today; an expired ban never counts, whatever other
// rows say.
struct TVisitorBans {
    bool OnList = false;     // some ban row exists, live or not
    bool Banned = false;     // some ban holds today
    bool Permanent = false;  // some holding ban is permanent
    QDateTime Expires;       // the latest end of the holding bans that are not permanent
};

struct TBanRow {
    bool PermanentBan = false;
    QDateTime Expired;
};

TVisitorBans EvaluateBans(const QList<TBanRow> &rows, const QDate &today);
// Reads every ban row of the person on `jail`; database errors propagate.
TVisitorBans ReadVisitorBans(db::Connection &jail, const QString &personNo, const QDate &today);

// The day and time of a disallowance's end, from the expiry window's two parts.
QDateTime DisallowEnd(const TDisallowProperties &p);

// The visitor row's copy of a person of the index: identity, date of birth with the age on
// `today`, and the current address (`address` empty: no current address, the columns blank).
// Readers answer a column of the person's row, respectively of the address row.
using TVisitorColumnReader = std::function<QVariant(const char *column)>;
using TVisitorValues = QList<std::pair<const char *, QVariant>>;
TVisitorValues VisitorValuesFromPerson(const TVisitorColumnReader &person, const TVisitorColumnReader &address,
                                       const QDate &today);
