// Visitors of the booking: adding through the visitation checks, allowing and disallowing with an
// optional end of the restriction, the ban test, the refresh from the person index, deleting.
#include "VisitorLink.h"
#include "dtmJailMNI.h"
#include "dtmTarvex.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/db/Formats.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "utKvxLinkDll.h"

namespace {

// The static is built on the first call, so registering at start-up does not depend on the order
// in which source files are initialised. Both functions in it are empty until SetVisitationLink
// runs, which is why callers test them first.
TVisitationLink &registeredVisitationLink() {
    static TVisitationLink link;
    return link;
}

// Only the level "FA" gives the right, compared trimmed and in upper case; an empty level gives
// none.
bool visitorRightFull(const QString &level) {
    return level.trimmed().toUpper() == QLatin1String("FA");
}

void setVisitorField(db::DataSet *d, const char *name, const QVariant &v) {
    d->fieldByName(QLatin1String(name))->setValue(v);
}

// Clears the three columns together, so no comment or name outlives the end it belongs to. The
// null date is what CheckForDisallowExpirationTime reads as "no end set". The dataset must already
// be in edit mode; both callers see to that.
void clearVisitorDisallowEnd(db::DataSet *visit) {
    visit->fieldByName(QStringLiteral("DisAllowedExpirationDate"))->clear();
    setVisitorField(visit, "DisAllowedComment", QString());
    setVisitorField(visit, "DisAllowedBy", QString());
}

} // namespace

// Replaces the whole link, so a second call also drops a function that the new link leaves empty.
void SetVisitationLink(TVisitationLink link) {
    registeredVisitationLink() = std::move(link);
}

const TVisitationLink &VisitationLink() {
    return registeredVisitationLink();
}

// Folds the ban rows into one answer. With ends on 3 May and 10 May and today 5 May, Expires
// becomes 10 May and Banned is true. With the 3 May row alone, Expires still says 3 May but Banned
// is false, so a caller must not read a filled Expires as a live ban.
TVisitorBans EvaluateBans(const QList<TBanRow> &rows, const QDate &today) {
    TVisitorBans b;
    b.OnList = !rows.isEmpty();
    for (const TBanRow &r : rows) {
        // The end date of a permanent ban is ignored, so Expires speaks for the other rows only. A
        // row that is neither permanent nor validly dated sets OnList and nothing else.
        if (r.PermanentBan)
            b.Permanent = true;
        else if (r.Expired.isValid() && (!b.Expires.isValid() || r.Expired > b.Expires))
            b.Expires = r.Expired;
    }
    // A ban ending today no longer holds.
    b.Banned = b.Permanent || (b.Expires.isValid() && today < b.Expires.date());
    return b;
}

// The values are read by position, so the order of the selected columns matters: 1 is PERMANENTBAN
// and 2 is EXPIRED. A null in either becomes false or an invalid date, which EvaluateBans does not
// count as a holding ban.
TVisitorBans ReadVisitorBans(db::Connection &jail, const QString &personNo, const QDate &today) {
    QList<TBanRow> bans;
    for (const QVariantList &r :
         jail.rows(QStringLiteral("SELECT [VKORVID],[PERMANENTBAN],[EXPIRED] FROM TVXVISIT (READUNCOMMITTED) "
                                  "WHERE VKORVID = :VKORVID  AND STATUS = 2"),
                   {{QStringLiteral("VKORVID"), personNo}}))
        bans << TBanRow{r.value(1).toBool(), r.value(2).toDateTime()};
    return EvaluateBans(bans, today);
}

// Takes the day from one part and the clock time from the other, ignoring the date inside the time
// part. 5 May 00:00 with 30 December 1899 14:30 gives 5 May 14:30; without a valid time the end is
// 5 May 00:00.
QDateTime DisallowEnd(const TDisallowProperties &p) {
    return QDateTime(p.ExpirationDate.date(), p.ExpirationTime.isValid() ? p.ExpirationTime.time() : QTime(0, 0));
}

// Collects what the add-visitor checks need, lets the officer pick a person and hands everything
// to the registered function, whose outcome is returned unchanged. Nothing is caught here, so the
// caller must handle errors from the index, the connections and the checks.
TVisitorAddOutcome TdtmTarvex::AddVisitorRec(const QString & /*sCaller*/, const QString &sUserName,
                                             const QString &sDescription, const QString &sInmateMNINo) {
    TInmateInfo inmate;
    inmate.BookingNumber = xsTvxNO;
    inmate.Mni = sInmateMNINo;
    inmate.FullName = xsInmateFullName;
    // A closed or empty booking dataset gives cell key 0 instead of a read without a current row.
    inmate.CellKey = tblTarvex->isActive() && !tblTarvex->isEmpty()
                         ? tblTarvex->fieldByName(QStringLiteral("CELLKEY"))->asInteger()
                         : 0;
    inmate.CellAssign = CurrentRowText(tblTarvex, "CELLNO");
    const TFacilityInfo facility{xsFacilityID, xsFacilityDesc};
    TUserInfo user;
    // The checks get the signed-in user and fall back to xsTvxUserName only when the access module
    // does not exist. The sUserName argument goes to the person index alone.
    user.UserName = dtmAccess ? dtmAccess->UserName() : xsTvxUserName;
    user.CanAddVictimAsVisitor = visitorRightFull(xsAddVisitorAsVictim);
    user.CanAllowOrDisallowVisitor = visitorRightFull(xsAllowOrDisallowAccess);
    QString person;
    CallMasterNameIndexLinked(QString(), sUserName, sDescription, false, person);
    person = person.trimmed();
    // Comes before the test for a registration, so giving up the pick is Declined even where
    // adding visitors is not available.
    if (person.isEmpty()) return TVisitorAddOutcome::Declined;
    // Calling an empty std::function would throw std::bad_function_call; this raises a text the
    // officer can understand.
    if (!VisitationLink().AddInmateVisitor)
        throw db::Error(QStringLiteral("Adding visitors is not part of the program."));
    // The module's connections open on first use; the checks need both connected.
    db::Connection *index = dtmJailMNI ? dtmJailMNI->dbMNI : nullptr;
    // A null entry is skipped here and not replaced: without the index module the checks receive a
    // null index connection.
    for (db::Connection *c : {index, static_cast<db::Connection *>(dbJAIL)})
        if (c && !c->isOpen()) c->open();
    return VisitationLink().AddInmateVisitor(inmate, facility, user, index, dbJAIL, person);
}

// Deletes the current visitor row. The optional audit callback writes the log row and can stop the
// delete by returning false. The result is true only after the commit.
bool TdtmTarvex::DeleteVisitorRec(const std::function<bool()> &audit) {
    try {
        if (!qryVisit->isActive() || qryVisit->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("There are no records available to delete."));
            return false;
        }
        // The box has a single button, so its answer is not looked at.
        if (qryVisit->fieldByName(QStringLiteral("ACTIVE"))->asBoolean()) {
            ui::MessageBox::ask(ui::BoxIcon::Question,
                                QStringLiteral("Visitor is visiting at this moment. Can't be deleted."), {ui::Ok});
            return false;
        }
        {
            // The log row and the delete go together or not at all.
            db::UnitOfWork unit{dbJAIL};
            // Runs before the removal, while the visitor is still the current row, so an audit
            // that reads qryVisit finds the right person. Returning here skips the commit.
            if (audit && !audit()) return false;
            qryVisit->remove();
            unit.commit();
        }
        return true;
    } catch (const std::exception &e) {
        // The loaded rows may no longer match the table after a failed delete, so they are read
        // again. A second failure is swallowed to let the first one, the real cause, be shown.
        try {
            ReopenKeepPosition(qryVisit);
        } catch (const std::exception &) {
        }
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / Procedure : TdtmTarvex.DeleteVisitorRec"));
        return false;
    }
}

// 0 allows the current visitor and 1 disallows; another value changes no column. STATUS becomes 1
// for allowed and 0 for disallowed, while a row with 2, a ban, is refused before the edit starts.
// Errors are passed to the caller after the edit is cancelled.
void TdtmTarvex::AllowOrDisallowVisitor(int iWhatToDo) {
    if (!qryVisit->isActive() || qryVisit->isEmpty()) return;
    if (qryVisit->fieldByName(QStringLiteral("STATUS"))->asInteger() == 2) {
        ui::MessageBox::warning(
            QStringLiteral(" Visitor is already Banned, allow/disallow visitation is not allowed"));
        return;
    }
    try {
        // The edit starts before the questions because both helpers write the end columns into it.
        // The single post then stores the status and the end of the restriction together.
        qryVisit->edit();
        if (iWhatToDo == 0) {
            // A declined override returns false before any column is set, so the row keeps its
            // values. A cancelled expiry window in the other branch works the same way.
            if (CheckForDisallowExpirationTime()) {
                setVisitorField(qryVisit, "ALLOWED", true);
                setVisitorField(qryVisit, "STATUS", 1);
            }
        } else if (iWhatToDo == 1) {
            if (SetDisallowExpirationTime()) {
                setVisitorField(qryVisit, "ALLOWED", false);
                setVisitorField(qryVisit, "STATUS", 0);
            }
        }
        qryVisit->post();
    } catch (...) {
        if (qryVisit->isEditing()) qryVisit->cancel();
        throw;
    }
    ReopenKeepPosition(qryVisit);
}

// The result says whether to go on with disallowing, not whether an end was set: No at the
// question gives true without an end, and only a cancelled window gives false. The columns are set
// in the pending edit; posting is left to the caller.
bool TdtmTarvex::SetDisallowExpirationTime() {
    if (!qryVisit->isEditing()) qryVisit->edit();
    if (ui::MessageBox::ask(ui::BoxIcon::Information,
                            QStringLiteral("Do you want to set an expiration time for disallowed visitation "
                                           "privileges ? "),
                            {ui::Yes, ui::No}) != ui::Yes) {
        // An end left from an earlier restriction would otherwise limit this one, which is meant
        // to have none.
        clearVisitorDisallowEnd(qryVisit);
        return true;
    }
    TDisallowProperties p;
    const db::Field *end = qryVisit->fieldByName(QStringLiteral("DisAllowedExpirationDate"));
    // Splits a stored end so that the window opens with it: 5 May 14:30 becomes 5 May 00:00 and 30
    // December 1899 14:30. That old date only carries the time, and DisallowEnd drops it again.
    if (!end->isNull()) {
        const QDateTime at = end->asDateTime();
        p.ExpirationDate = QDateTime(at.date(), QTime(0, 0));
        p.ExpirationTime = QDateTime(QDate(1899, 12, 30), at.time());
    }
    p.Comments = qryVisit->fieldByName(QStringLiteral("DisAllowedComment"))->asString();
    ui::setScreenCursor(Qt::ArrowCursor);
    if (!VisitationLink().ShowDisallowedExpiration)
        throw db::Error(QStringLiteral("The expiration window is not part of the program."));
    // Starts as true, so a window that returns without setting it counts as cancelled.
    bool canceled = true;
    VisitationLink().ShowDisallowedExpiration(p, canceled);
    if (canceled) return false;
    setVisitorField(qryVisit, "DisAllowedExpirationDate", DisallowEnd(p));
    setVisitorField(qryVisit, "DisAllowedComment", p.Comments);
    setVisitorField(qryVisit, "DisAllowedBy", xsTvxUserName);
    return true;
}

// True means the visitor may be allowed. The officer is asked only for a disallowed row (STATUS 0)
// whose end is still ahead; an end equal to the present moment has passed. Only a confirmed
// override clears the end columns here.
bool TdtmTarvex::CheckForDisallowExpirationTime() {
    if (qryVisit->fieldByName(QStringLiteral("STATUS"))->asInteger() != 0) return true;
    const db::Field *end = qryVisit->fieldByName(QStringLiteral("DisAllowedExpirationDate"));
    if (end->isNull() || Now() >= end->asDateTime()) return true;
    const QString text =
        QStringLiteral("This Inmate has been placed on visitation restrictions until ") +
        db::formatDateTime(db::displayFormats().shortDateFormat, end->asDateTime()) + QStringLiteral("\r\nBy: ") +
        CurrentRowText(qryVisit, "DisAllowedBy") + QStringLiteral("\r\nComments: ") +
        CurrentRowText(qryVisit, "DisAllowedComment") + QStringLiteral("\r\n\r\n Do you wish to override? ");
    if (ui::MessageBox::ask(ui::BoxIcon::Information, text, {ui::Yes, ui::No}) != ui::Yes) return false;
    if (!qryVisit->isEditing()) qryVisit->edit();
    clearVisitorDisallowEnd(qryVisit);
    return true;
}

// ExistOnBanList also answers true for bans that have run out, so the end is tested again here. On
// 5 May a ban ending 5 May no longer holds, while one ending 6 May does.
bool TdtmTarvex::VisitorIsBanned(const QString &aPotentialVisitor) {
    if (!dtmTarvex) return false;
    QDateTime ends;
    bool permanent = false;
    if (!dtmTarvex->ExistOnBanList(aPotentialVisitor, ends, permanent)) return false;
    return permanent || (ends.isValid() && Now().date() < ends.date());
}

// True means that some ban row exists, expired or not; whether a ban holds must be judged from the
// two output values. They are written only after a successful read.
bool TdtmTarvex::ExistOnBanList(const QString &sAddMni, QDateTime &ldExpiredDate, bool &lbPermanentBan) {
    try {
        const TVisitorBans bans = ReadVisitorBans(*dbJAIL, sAddMni, Now().date());
        ldExpiredDate = bans.Expires;
        lbPermanentBan = bans.Permanent;
        return bans.OnList;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e));
        return false;
    }
}

// Matches the inmate by person number and not by booking, so a victim recorded under another
// booking of the same inmate is found too.
bool TdtmTarvex::ExistOnInmateVictimsList(const QString &sVictimMniNo, const QString &sInmateMNINo) {
    try {
        return dbJAIL
                   ->scalar(QStringLiteral("SELECT Count(*) FROM TVXVICTIM (READUNCOMMITTED) WHERE VICKORVID = "
                                           ":VICKORVID AND KORVID = :KORVID"),
                            {{QStringLiteral("VICKORVID"), sVictimMniNo}, {QStringLiteral("KORVID"), sInmateMNINo}})
                   .toInt() > 0;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / Procedure : TdtmTarvex.ExistOnVictimsList"));
        return false;
    }
}

// Tied to one booking, unlike ExistOnInmateVictimsList: the same visitor on another booking of the
// inmate is not counted.
bool TdtmTarvex::ExistOnInmateVisitList(const QString &sVisitorMniNo, const QString &sInmateBookNo) {
    try {
        return dbJAIL
                   ->scalar(QStringLiteral("SELECT Count(VKORVID) AS EXPR FROM JAIL.dbo.TVXVISIT (READUNCOMMITTED) "
                                           "WHERE VKORVID = :VKORVID and INM_BOOKNO = :INM_BOOKNO"),
                            {{QStringLiteral("VKORVID"), sVisitorMniNo},
                             {QStringLiteral("INM_BOOKNO"), sInmateBookNo}})
                   .toInt() > 0;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / Procedure : TdtmTarvex.ExistOnInmateVisitList"));
        return false;
    }
}

// Opens the person in the index first, so that changes made there are already in the data copied
// afterwards. The values go into the current row of qryVisit, which is not compared with
// sVisitorMNINo: the caller must have the dataset on that visitor.
void TdtmTarvex::UpdateVisitorRecordWithMNIData(const QString &sVisitorMNINo, const QString &sUserName) {
    QString answer;
    CallMasterNameIndexLinked(sVisitorMNINo, sUserName, QStringLiteral("Jail Visitor Record"), false, answer);
    TdtmJailMNI *mni = dtmJailMNI;
    if (!mni || !qryVisit->isActive() || qryVisit->isEmpty()) return;
    try {
        ReopenWithParam(mni->qryMNI_Select, QStringLiteral("KORVID"), sVisitorMNINo);
        // A number unknown to the index leaves the visitor row as it is.
        if (mni->qryMNI_Select->isEmpty()) {
            mni->qryMNI_Select->close();
            return;
        }
        ReopenWithParam(mni->qryMNI_Add_Select, QStringLiteral("KORVID"), sVisitorMNINo);
        ReopenWithParam(mni->qryMNI_MUG_Select, QStringLiteral("KORVID"), sVisitorMNINo);
        db::DataSet *person = mni->qryMNI_Select;
        db::DataSet *address = mni->qryMNI_Add_Select;
        // The readers take values straight from the open datasets, which therefore stay open until
        // the row is posted. An empty address reader stands for "no current address". Building the
        // list before the edit means that a failed read of these columns never touches the visitor
        // row.
        const TVisitorValues values = VisitorValuesFromPerson(
            [person](const char *c) { return person->fieldByName(QLatin1String(c))->value(); },
            address->isEmpty() ? TVisitorColumnReader()
                               : [address](const char *c) { return address->fieldByName(QLatin1String(c))->value(); },
            Now().date());
        qryVisit->edit();
        for (const auto &v : values)
            setVisitorField(qryVisit, v.first, v.second);
        db::DataSet *mug = mni->qryMNI_MUG_Select;
        // Without a picture in the index the visitor row keeps the one it has.
        if (!mug->isEmpty() && !mug->fieldByName(QStringLiteral("IMAGE01"))->isNull())
            setVisitorField(qryVisit, "VPICTURE", mug->fieldByName(QStringLiteral("IMAGE01"))->value());
        qryVisit->post();
        for (db::DataSet *d : {person, address, mug})
            d->close();
    } catch (const std::exception &e) {
        if (qryVisit->isEditing()) qryVisit->cancel();
        for (db::DataSet *d : {static_cast<db::DataSet *>(mni->qryMNI_Select),
                               static_cast<db::DataSet *>(mni->qryMNI_Add_Select),
                               static_cast<db::DataSet *>(mni->qryMNI_MUG_Select)})
            d->close();
        ui::MessageBox::error(messageOf(e) +
                              QStringLiteral(" / On Procedure : TdtmTarvex.UpdateVisitorRecordWithMNIData"));
    }
}

// The log is fetched by the booking of the current visitor row, not by the visitor.
void TdtmTarvex::qryVisitAfterScroll() {
    try {
        ReopenWithParam(qryVstLog, QStringLiteral("BookNo"), CurrentRowText(qryVisit, "INM_BOOKNO"));
    } catch (const std::exception &) {
        // The log is a convenience of the view; a failure to read it changes nothing.
    }
}

// Works through the two readers alone and changes no dataset; the caller writes the returned
// pairs. A column missing from the list keeps its old value in the visitor row, while a null or
// blank in the list overwrites it.
TVisitorValues VisitorValuesFromPerson(const TVisitorColumnReader &person, const TVisitorColumnReader &address,
                                       const QDate &today) {
    TVisitorValues out;
    auto text = [](const QVariant &v) { return v.isNull() ? QString() : v.toString(); };
    static const std::pair<const char *, const char *> copied[] = {
        {"FNAME", "FNAME"},   {"MNAME", "MNAME"},         {"LNAME", "LNAME"},           {"PLACEOFBIRTH", "B_COUNTY"},
        {"CITIZENSHIP", "CITIZEN_OF"}, {"RACE", "RACE"},  {"SEX", "SEX"},               {"HEIGHT", "HEIGHT"},
        {"WEIGHT", "WEIGHT"}, {"HAIR", "HAIR"},           {"EYES", "EYES"},             {"SSN", "SSN"},
        {"DRIVERLICENSENO", "IDNO"}, {"SID", "SID"},      {"FBI_ID", "FBI"},            {"OCA_ID", "OCA"},
        {"PRINTS", "NCIC_FPC"}, {"STATE_ID", "IDSTATE"}};
    // In the table the left name is the visitor column and the right one the index column. Nulls
    // are passed on, so a value removed from the index disappears from the visitor row too.
    for (const auto &c : copied)
        out.append({c.first, person(c.second)});
    const QString top = text(person("HENRY_TOP")), bottom = text(person("HENRY_BOT"));
    // One filled half is enough and the slash stays: a top of "12" with an empty bottom gives
    // "12/". With both blank the column is left out of the list.
    if (!top.trimmed().isEmpty() || !bottom.trimmed().isEmpty())
        out.append({"HENRY", top + QLatin1Char('/') + bottom});
    const QVariant dob = person("DOB");
    // Date of birth and age go in together or not at all, so a new age never stands beside an old
    // date.
    if (!dob.isNull() && dob.toDateTime().isValid()) {
        out.append({"DOB", dob});
        out.append({"AGE", AgeInYears(dob.toDateTime().date().toString(Qt::ISODate), today.toString(Qt::ISODate))});
    }
    // The address columns, empty without a current address.
    static const std::pair<const char *, const char *> parts[] = {{"HOUSENU", "HouseNu"}, {"QUAD", "Quad"},
                                                                   {"STREET", "Street"},   {"CITY", "City"},
                                                                   {"STATE", "State"},     {"ZIP", "Zip"}};
    QStringList joined;
    // The single columns get the text as stored, the joined address the trimmed parts without the
    // blank ones. "12", a blank Quad, "Main St" and "Salem" give "12 Main St Salem", with no
    // double space.
    for (const auto &p : parts) {
        const QString v = address ? text(address(p.second)) : QString();
        out.append({p.first, v});
        if (!v.trimmed().isEmpty()) joined << v.trimmed();
    }
    // The column holds 45 characters; a longer address is cut rather than refused by the server.
    out.append({"PHYSICALADDRESS", joined.join(QLatin1Char(' ')).left(45)});
    return out;
}
