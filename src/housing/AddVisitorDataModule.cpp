/*
 * Takes one person from the name index through a series of checks and, if nothing stops the add,
 * writes one visitor row for an inmate into TVXVISIT. AddInmateVisitor validates its arguments and
 * builds a module whose Run loads the person into qryMni, then calls Checks, then AddRow. Later
 * steps read the visitor's name and columns from the current row of qryMni, so it has to stay
 * loaded. Checks leaves the ban result in FStatus, FIsPermanentBan and FBanExpirationDate, which
 * AddRow writes, so the two must run in that order. The INSERT comes last, so giving up earlier
 * leaves no visitor row.
 */
#include "AddVisitorDataModule.h"
#include "AddVisitorMessagesForm.h"
#include "booking/dtmTarvex.h"
#include "fmJVDisallowedExpiration.h"
#include "foundation/config/BookingIniProvider.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/data/UniqueKey.h"
#include "platform/db/Connection.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"
#include <QPushButton>

// The extern declaration in the header gives this constant external linkage; a const defined
// without it would be visible in this source alone.
const char *const kAllowKeepFromOnVisitorList = "AllowKeepFromPeopleOnVisitorList";

namespace {

// A refusal ends the add: confirmation box with OK.
void refuseVisitor(const char *text) {
    // OK is the only button, so the answer is ignored and the caller returns Refused itself.
    ui::MessageBox::ask(ui::BoxIcon::Question, QLatin1String(text), {ui::Ok});
}

// Answers only whether q finds a row. It closes q first so that the new parameters apply to a
// fresh run, and the parameter names must match the markers in q's SQL.
bool visitorCheckFinds(TKvxMSQuery *q, const db::Params &params) {
    q->close();
    for (const db::Param &p : params.items())
        q->setParam(p.name, p.value);
    q->open();
    const bool found = !q->isEmpty();
    q->close();
    return found;
}

} // namespace

// The name index connection serves the three MNI queries; the jail connection serves the rest and,
// kept as m_jail, the ban lookup and the INSERT. Both are held as plain pointers and must outlive
// the module.
TdmAddVisitor::TdmAddVisitor(db::Connection *mniConnection, db::Connection *jailConnection)
    : m_jail(jailConnection) {
    setObjectName(QStringLiteral("dmAddVisitor"));
    // All the queries are read-only lookups. Their READUNCOMMITTED hint keeps them from waiting on
    // other users' locks, at the price that they may see rows not yet committed.
    auto q = [this](const char *name, db::Connection *c, const char *sql) {
        TKvxMSQuery *d = NewModuleQuery(this, name, c, QLatin1String(sql));
        d->readOnly = true;
        return d;
    };
    qryIsInmate = q("qryIsInmate", jailConnection,
                    "SELECT UniqueKey FROM TARVEX (READUNCOMMITTED) WHERE NAMERELEAS = 0 AND KORVID = :visitorId");
    // A row here only raises the "was in jail" warning, while a hit in qryIsInmate refuses the
    // visitor.
    qryWasInmate =
        q("qryWasInmate", jailConnection, "SELECT UniqueKey FROM TVXHISTO (READUNCOMMITTED) WHERE KORVID = :visitorId");
    // No condition on status: a visitor already listed as disallowed or banned counts as listed
    // too.
    qryOnVisitorsList = q("qryOnVisitorsList", jailConnection,
                          "SELECT UniqueKey FROM TVXVISIT (READUNCOMMITTED) WHERE Inm_BookNo = :bookingNumber AND "
                          "VKorvId = :visitorId");
    // The match has a direction: the inmate in KORVID and the visitor in KPF_MNINO. An entry with
    // the two the other way round is not found.
    qryOnKeepFrom = q("qryOnKeepFrom", jailConnection,
                      "SELECT TOP 1 bookno FROM TVXKPFROM (READUNCOMMITTED) WHERE KORVID = :inmateMni AND "
                      "KPF_MNINO = :visitorMni");
    qryOnVictimsList = q("qryOnVictimsList", jailConnection,
                         "SELECT UniqueKey FROM TVXVICTIM (READUNCOMMITTED) WHERE VICKORVID = :visitorMni AND "
                         "KORVID = :inmateMni");
    qryRelationships = q("qryRelationships", jailConnection,
                         "SELECT Relationship, UniqueKey FROM CfgRelationship (READUNCOMMITTED) ORDER BY Relationship");
    qryMni = q("qryMni", mniConnection, "SELECT * FROM MNI (READUNCOMMITTED) WHERE KORVID = :KORVID");
    // The newest dated address comes first and undated ones last: rows dated 2020, none and 2023
    // come back as 2023, 2020, none. AddRow reads just the first row.
    qryMniAddress = q("qryMniAddress", mniConnection,
                      "SELECT * FROM MNI_Add (READUNCOMMITTED) WHERE KORVID = :KORVID AND CurrentAdd = 1 ORDER BY "
                      "CASE WHEN Date IS NULL THEN 1 ELSE 0 END, Date DESC");
    // TIME decides between pictures of the same day, so the latest one is taken.
    qryMniMug = q("qryMniMug", mniConnection,
                  "SELECT TOP 1 * FROM MNI_Mug (READUNCOMMITTED) WHERE KORVID = :KORVID AND IMAGE_TYPE = 'F' "
                  "ORDER BY CASE WHEN DATE IS NULL THEN 1 ELSE 0 END, DATE DESC, TIME DESC");
}

QString TdmAddVisitor::VisitorFullName() const {
    // Both separating spaces are added whatever the parts hold, so a person without a middle name
    // gives "LAST FIRST " with a space at the end.
    auto part = [this](const char *c) { return CurrentRowText(qryMni, c).trimmed(); };
    return part("LNAME") + QLatin1Char(' ') + part("FNAME") + QLatin1Char(' ') + part("MNAME");
}

// Added coming from Checks means only that nothing stopped the visitor; the row exists once AddRow
// has returned true. Giving up the relationship is reported as Declined, just like stopping at the
// warnings.
TVisitorAddOutcome TdmAddVisitor::Run(const TInmateInfo &Inmate, const TFacilityInfo &Facility,
                                      const TUserInfo &User, const QString &sVisitorMni) {
    ReopenWithParam(qryMni, QStringLiteral("KORVID"), sVisitorMni);
    // No row and several rows both raise, because the later steps read one current row and could
    // not tell two people apart.
    if (qryMni->recordCount() != 1) throw db::Error(QStringLiteral("Problems finding Visitor MNI."));
    const TVisitorAddOutcome checked = Checks(Inmate, User, sVisitorMni);
    if (checked != TVisitorAddOutcome::Added) return checked;
    return AddRow(Inmate, Facility, User) ? TVisitorAddOutcome::Added : TVisitorAddOutcome::Declined;
}

// A refusal returns at once, so the order decides which message is shown when several apply.
// Findings that only warn are gathered and shown together at the end, so the officer answers once.
TVisitorAddOutcome TdmAddVisitor::Checks(const TInmateInfo &Inmate, const TUserInfo &User, const QString &visitor) {
    // 1. A warrant is told and the checks go on.
    if (qryMni->fieldByName(QStringLiteral("WARACT"))->asBoolean())
        ui::MessageBox::warning(QStringLiteral("VISITOR ") + VisitorFullName() +
                                QStringLiteral(" HAS A WARRANT PENDING!!!"));
    // 2.
    if (visitor.trimmed() == Inmate.Mni.trimmed()) {
        refuseVisitor("Inmate can't visit himself.");
        return TVisitorAddOutcome::Refused;
    }
    // 3.
    if (visitorCheckFinds(qryOnVisitorsList, {{QStringLiteral("bookingNumber"), Inmate.BookingNumber},
                                {QStringLiteral("visitorId"), visitor}})) {
        refuseVisitor("This person is already on the visitors list.");
        return TVisitorAddOutcome::Refused;
    }
    // 4. A checked-out inmate is not in jail now.
    if (visitorCheckFinds(qryIsInmate, {{QStringLiteral("visitorId"), visitor}})) {
        refuseVisitor("The person you selected is currently an inmate and cannot be added as a visitor.");
        return TVisitorAddOutcome::Refused;
    }
    TAddVisitorWarnings warnings;
    // 5.
    if (visitorCheckFinds(qryOnKeepFrom, {{QStringLiteral("inmateMni"), Inmate.Mni}, {QStringLiteral("visitorMni"), visitor}})) {
        // The shared setting decides here, and a null dtmSharedINI counts as not allowed.
        const bool allowed =
            dtmSharedINI && dtmSharedINI->GetBooleanValue(QLatin1String(BookingIniProvider::Group),
                                                          QLatin1String(kAllowKeepFromOnVisitorList), false);
        if (!allowed) {
            refuseVisitor("Visitor currently on Keep From list of Inmate. Visitation not allowed.");
            return TVisitorAddOutcome::Refused;
        }
        warnings.KeepFrom = true;
    }
    // 6.
    if (visitorCheckFinds(qryOnVictimsList, {{QStringLiteral("visitorMni"), visitor}, {QStringLiteral("inmateMni"), Inmate.Mni}})) {
        // Unlike keep-from, this goes by the right of the signed-in user and not by a shared
        // setting.
        if (!User.CanAddVictimAsVisitor) {
            refuseVisitor("This person is or was a victim on one of the inmates cases. You do not have access to add the "
                   "victim!");
            return TVisitorAddOutcome::Refused;
        }
        warnings.Victim = true;
    }
    // 7. Every ban row counts, an expired one never.
    warnings.WasInJail = visitorCheckFinds(qryWasInmate, {{QStringLiteral("visitorId"), visitor}});
    // Bans are judged against the day given by TdtmTarvex::Now(), the clock that AddRow also
    // stamps the row with.
    const TVisitorBans bans = ReadVisitorBans(*m_jail, visitor, TdtmTarvex::Now().date());
    // 2 stands for banned; 0 is disallowed, which AddRow may turn into 1, allowed. All three
    // fields are set whether or not there is a ban, so nothing from an earlier run lingers.
    FStatus = bans.Banned ? 2 : 0;
    FIsPermanentBan = bans.Banned && bans.Permanent;
    FBanExpirationDate = bans.Banned ? bans.Expires : QDateTime();
    warnings.Banned = bans.Banned;
    // 8.
    if (warnings.any() && !ShowAddVisitorWarnings(VisitorFullName(), Inmate.FullName, warnings))
        return TVisitorAddOutcome::Declined;
    return TVisitorAddOutcome::Added;
}

// Gathers the columns by name in `row` while it asks the officer its questions. ALLOWED, STATUS
// and the DisAllowed columns are set a second time further down, so a later value must replace the
// earlier one: the INSERT may name a column only once.
bool TdmAddVisitor::AddRow(const TInmateInfo &Inmate, const TFacilityInfo &Facility, const TUserInfo &User) {
    // Read once, so that the columns agree even if midnight passes while a dialog is open. At
    // 14:30, DATE gets today at 00:00 and TIME gets 1899-12-30 14:30.
    const QDateTime now = TdtmTarvex::Now();
    // TIME holds the time of day alone (on the zero date), DATE the day.
    const QDateTime timeOfDay(QDate(1899, 12, 30), now.time());
    db::Params row;
    auto set = [&row](const char *column, const QVariant &v) { row.set(QLatin1String(column), v); };
    set("UNIQUEKEY", NewUniqueKey());
    set("INM_BOOKNO", Inmate.BookingNumber);
    set("INM_KORVID", Inmate.Mni);
    set("VKORVID", CurrentRowText(qryMni, "KORVID"));
    set("TIME", timeOfDay);
    set("DATE", QDateTime(now.date(), QTime(0, 0)));
    set("CELLKEY", Inmate.CellKey);
    set("CELLASSIGN", Inmate.CellAssign);
    ReopenWithParam(qryMniAddress, QStringLiteral("KORVID"), CurrentRowText(qryMni, "KORVID"));
    db::DataSet *person = qryMni, *address = qryMniAddress;
    // The person's columns are fetched through small reader functions. Without a current address
    // an empty reader is passed, so that no field is read from a dataset that has no row.
    const TVisitorValues values = VisitorValuesFromPerson(
        [person](const char *c) { return person->fieldByName(QLatin1String(c))->value(); },
        address->isEmpty() ? TVisitorColumnReader()
                           : [address](const char *c) { return address->fieldByName(QLatin1String(c))->value(); },
        now.date());
    for (const auto &v : values)
        set(v.first, v.second);
    // ALLOWED may still become true below. Of the ban columns that follow, a permanent ban sets
    // PERMANENTBAN and leaves EXPIRED null, while a temporary one puts its end into EXPIRED.
    for (const char *c : {"ALLOWED", "ACTIVE", "COMPLETED", "VIC_UPDATE"})
        set(c, false);
    set("STATUS", FStatus);
    set("PERMANENTBAN", FStatus == 2 && FIsPermanentBan);
    set("EXPIRED", FStatus == 2 && !FIsPermanentBan && FBanExpirationDate.isValid()
                       ? QVariant(FBanExpirationDate)
                       : QVariant(QMetaType::fromType<QDateTime>()));
    ReopenWithParam(qryMniMug, QStringLiteral("KORVID"), CurrentRowText(qryMni, "KORVID"));
    // No picture row and a null picture both end as a null of byte array type, so the parameter
    // still carries the column's kind of data.
    const db::Field *image = qryMniMug->isEmpty() ? nullptr : qryMniMug->fieldByName(QStringLiteral("IMAGE01"));
    set("VPICTURE", image && !image->isNull() ? image->value() : QVariant(QMetaType::fromType<QByteArray>()));
    set("FACILITY", Facility.FacilityName);
    set("FACICODE", Facility.FacilityCode);
    // 5. The relationship; Cancel ends without adding.
    qryRelationships->open();
    ui::LookupDialog pick(qryRelationships, QStringLiteral("Select Relationship To Inmate"),
                          {{QStringLiteral("Relationship"), QStringLiteral("Relationship"), 20}});
    pick.setObjectName(QStringLiteral("lkpdlgRelationship"));
    pick.setMaximumRows(5); // a short list, grown no further: five rows, whole
    // An empty list counts as giving up as well, since there would be no current row to take the
    // relationship from.
    if (pick.exec() != QDialog::Accepted || qryRelationships->isEmpty()) return false;
    set("RELATIONSHIP", CurrentRowText(qryRelationships, "Relationship").trimmed().toUpper().left(20));
    set("USERNAME", User.UserName);
    // Defaults for the three disallow columns; they are replaced only when the officer confirms an
    // expiration below.
    const QVariant noTime(QMetaType::fromType<QDateTime>());
    set("DisAllowedExpirationDate", noTime);
    set("DisAllowedComment", QString());
    set("DisAllowedBy", QString());
    // 7. Allowed or disallowed, unless banned. Only a deliberate choice lets a visitor in: Enter
    // and Escape in the question disallow.
    if (FStatus != 2) {
        set("ALLOWED", false);
        set("STATUS", 0);
        // ALLOWED and STATUS already say disallowed, so a user without the right just gets the
        // message and is not asked for an expiration. For the others only answer 1, the Allow
        // button, changes them; any other answer leads on to the expiration question.
        if (!User.CanAllowOrDisallowVisitor) {
            ui::MessageBox::information(
                QStringLiteral("You do not have access to allow or disallow visitors, therefore this visitor will "
                               "be marked as Disallowed. If this visitor should be allowed to visit, please "
                               "contact your supervisor."));
        } else if (ButtonDialog(QStringLiteral("Tarvex Visitors List"),
                                QStringLiteral("Allow or disallow visitor ") + VisitorFullName() +
                                    QStringLiteral(" to visit inmate: ") + Inmate.FullName +
                                    QStringLiteral("?"),
                                {QStringLiteral(" Allow Visitor "), QStringLiteral(" Disallow Visitor ")}, 2,
                                2) == 1) {
            set("ALLOWED", true);
            set("STATUS", 1);
        } else if (ui::MessageBox::ask(ui::BoxIcon::Information,
                                       QStringLiteral("Do you want to set an expiration time for disallowed "
                                                      "visitation privileges ? "),
                                       {ui::Yes, ui::No}) == ui::Yes) {
            // The expiration form starts from today and the present time.
            TDisallowProperties p;
            p.ExpirationDate = QDateTime(now.date(), QTime(0, 0));
            p.ExpirationTime = timeOfDay;
            // Starts as true, so a form that ends without touching it counts as cancelled.
            bool canceled = true;
            ShowDisallowedExpiration(p, canceled);
            // Cancelling here does not stop the add: the visitor is still written as disallowed,
            // with no end.
            if (!canceled) {
                set("DisAllowedExpirationDate", DisallowEnd(p));
                set("DisAllowedComment", p.Comments);
                set("DisAllowedBy", User.UserName);
            }
        }
    }
    // 8. One row, written whole by one statement. Column names come from the fixed lists above.
    QStringList columns, markers;
    // Each name serves twice, as the column and as its marker: FACILITY gives "FACILITY" and
    // ":FACILITY". Building both lists in one loop keeps columns and values in step.
    for (const db::Param &p : row.items()) {
        columns << p.name;
        markers << QLatin1Char(':') + p.name;
    }
    m_jail->execute(QStringLiteral("INSERT INTO TVXVISIT (%1) VALUES (%2)")
                        .arg(columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", "))),
                    row);
    return true;
}

TVisitorAddOutcome AddInmateVisitor(const TInmateInfo &Inmate, const TFacilityInfo &Facility, const TUserInfo &User,
                                    db::Connection *aMniConnection, db::Connection *aJailConnection,
                                    const QString &sVisitorMni) {
    // Texts of blanks alone count as missing. The null test has to come before the isOpen calls
    // below.
    if (Inmate.BookingNumber.trimmed().isEmpty() || Inmate.Mni.trimmed().isEmpty() ||
        sVisitorMni.trimmed().isEmpty() || !aMniConnection || !aJailConnection)
        throw db::Error(QStringLiteral("Invalid arguments"));
    if (!aMniConnection->isOpen() || !aJailConnection->isOpen())
        throw db::Error(QStringLiteral("Invalid database connection."));
    // One module for each add, so the ban fields never carry over from one visitor to the next.
    TdmAddVisitor module(aMniConnection, aJailConnection);
    return module.Run(Inmate, Facility, User, sVisitorMni);
}
