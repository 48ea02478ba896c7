/*
 * Builds the SQL condition that filters stored attachments by what they hold, supplies the user's
 * rights to it and writes the marks it reads. Storing a signed printout takes SignedReportMarks to
 * choose the marks and Mark to put them on the row. Reading takes Visible in the statement and
 * Bind or BindWhenOpened for its three parameters. MarkStoredSignedPrintouts recognises older rows
 * by the names that SignedFileName produces, so the two must change together.
 */
#include "foundation/signin/ConfidentialAttachments.h"
#include "foundation/signin/SealedCases.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Params.h"
#include <QRegularExpression>

namespace confidentialattachments {

namespace {

// The signature reports of the program and what their printouts show that a right guards.
struct ReportMarks {
    const char *key;
    bool medical, cases, juveniles;
};
// A report with three false marks is known to hold nothing guarded, whereas a report with no row
// here is marked with all three. A new signature report therefore stays restricted until it gets a
// row.
const ReportMarks kReports[] = {
    {"1", true, false, false},   // intake medical screening
    {"2", false, true, false},   // the inmate's cases
    {"3", false, true, false},   // case adjustments
    {"4", false, false, false},  // movement history
    {"5", false, false, true},   // events: the persons involved
    {"6", false, false, false},  // property
    {"7", false, false, true},   // visitors list
    {"8", false, false, true},   // classification: the keep-from list
    {"9", true, true, true},     // site-defined forms: whatever the site's layout reads
    {"10", false, true, false},  // release sheet: cases, charges, dispositions
    {"13", false, false, false}, // housing, needs, worker and PREA assessments
    {"14", false, false, false}, // minor infraction warning
    {"15", false, true, false},  // complete inmate record
    {"39", false, true, true},   // initial custody assessment: charges and prior convictions
    {"40", false, false, false}, // booking face sheet
    {"41", false, false, false}, // issued property
    {"42", false, false, false}, // disciplinary report
};

// 1 for a signed printout (it has signature rows), else 0: what an unmarked row counts as.
QString signedPrintout(const QString &a) {
    return QStringLiteral("(CASE WHEN EXISTS (SELECT 1 FROM AttachmentSignatures SG (READUNCOMMITTED) WHERE "
                          "SG.AttachmentFKey = %1.UniqueKey) THEN 1 ELSE 0 END)")
        .arg(a);
}

bool fullAccess(const QString &level) {
    return level.trimmed().toUpper() == QLatin1String("FA");
}

// Letters, digits, blanks and a few marks only: the report's name as a file name.
QString fileNameOf(const QString &reportName) {
    QString out;
    // Any other character becomes one underscore, so "Intake/Release" gives "Intake_Release".
    for (const QChar c : reportName)
        out +=
            (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))
                ? c
                : QLatin1Char('_');
    return out.trimmed();
}

} // namespace

Marks SignedReportMarks(const QString &reportKey, bool signerSeesJuveniles) {
    // The table's juvenile mark is an upper limit: report "5" signed by a user without the
    // juvenile right comes out with no marks set.
    for (const ReportMarks &r : kReports)
        if (reportKey.trimmed() == QLatin1String(r.key))
            return {r.medical, r.cases, r.juveniles && signerSeesJuveniles};
    return {true, true, true};
}

QString Visible(const QString &a) {
    const QString unmarked = signedPrintout(a);
    // For a NULL mark COALESCE falls back to signedPrintout: an unmarked attachment without
    // signatures counts as 0 and is shown, an unmarked signed one counts as 1 and needs the
    // rights. The cases part has a third way through, the search for a sealed case of the booking.
    // It is evaluated at each run, so sealing or unsealing a case changes the answer without
    // touching the marks.
    return QStringLiteral(
               "((:%1 = 1 OR COALESCE(%2.HoldsMedical, %3) = 0) AND (:%4 = 1 OR COALESCE(%2.HoldsCases, "
               "%3) = 0 OR NOT EXISTS (SELECT 1 FROM TVXCASE SK (READUNCOMMITTED) WHERE SK.BOOKNO = "
               "%2.AttachedToFKey AND SK.SEAL = 1)) AND (:%5 = 1 OR COALESCE(%2.HoldsJuveniles, %3) = 0))")
        .arg(QLatin1String(kMedicalParam), a, unmarked, QLatin1String(sealedcases::kParam),
             QLatin1String(kJuvenileParam));
}

Rights UserRights() {
    Rights r;
    // Without a sign-in module or a user name the rights keep their defaults, all false, so only
    // rows that hold nothing guarded pass, or those whose booking has no sealed case.
    if (!dtmAccess) return r;
    const QString user = dtmAccess->UserName();
    if (user.trimmed().isEmpty()) return r;
    auto level = [&](const char *module, const char *section) {
        return dtmAccess->GetAccessLevel(user, QStringLiteral("JAIL"), QLatin1String(module),
                                         QLatin1String(section));
    };
    r.medical = fullAccess(level("TARVEX", "ADD_SCREENING"));
    r.sealed = sealedcases::UserSees();
    const QString juveniles = level("ALL_APPS", "VIEWJUV").trimmed().toUpper();
    // An empty level denies here just as "XX" does.
    r.juveniles = !juveniles.isEmpty() && juveniles != QLatin1String("XX");
    return r;
}

void Bind(db::DataSet &d, const Rights &rights) {
    d.setParam(QLatin1String(kMedicalParam), rights.medical ? 1 : 0);
    sealedcases::Bind(d, rights.sealed);
    d.setParam(QLatin1String(kJuvenileParam), rights.juveniles ? 1 : 0);
}

void Bind(db::Params &p, const Rights &rights) {
    p.set(QLatin1String(kMedicalParam), rights.medical ? 1 : 0);
    sealedcases::Bind(p, rights.sealed);
    p.set(QLatin1String(kJuvenileParam), rights.juveniles ? 1 : 0);
}

void BindWhenOpened(db::DataSet &d) {
    db::chainEvent(d.beforeOpen, [](db::DataSet &q) {
        // Checked at each opening against the parameters the dataset then has, so one whose SQL
        // lacks the condition is left alone. The medical parameter stands for all three because
        // Visible brings them in together.
        if (q.params().find(QLatin1String(kMedicalParam))) Bind(q, UserRights());
    });
}

// Zeros are written too: a 0 says the printout holds none of that kind, while a NULL makes a
// signed printout count as holding it.
void Mark(db::Connection &jail, const QString &attachmentKey, const Marks &marks) {
    jail.execute(
        QStringLiteral("UPDATE TvxAttachments SET HoldsMedical = :M, HoldsCases = :C, HoldsJuveniles = :J "
                       "WHERE UniqueKey = :K"),
        {{QStringLiteral("M"), marks.medical ? 1 : 0},
         {QStringLiteral("C"), marks.cases ? 1 : 0},
         {QStringLiteral("J"), marks.juveniles ? 1 : 0},
         {QStringLiteral("K"), attachmentKey}});
}

QString SignedFileName(const QString &reportName, const QDateTime &when, const QString &extension) {
    return (fileNameOf(reportName) + QStringLiteral(" Signed ") +
            when.toString(QStringLiteral("yyMMddhhmmss")))
               .trimmed() +
           QLatin1Char('.') + extension;
}

int MarkStoredSignedPrintouts(db::Connection &jail, const QList<QPair<QString, QString>> &reports) {
    QList<QPair<QRegularExpression, Marks>> names;
    // The pattern is anchored at both ends and wants the twelve digits that yyMMddhhmmss gives, so
    // a report named "Property" does not claim "Issued Property Signed 260203140509.pdf". Who
    // signed is not known here, so true is passed and the juvenile mark stays as the table has it.
    for (const auto &[key, name] : reports)
        names.append({QRegularExpression(
                          QStringLiteral("^") +
                              QRegularExpression::escape(fileNameOf(name) + QStringLiteral(" Signed ")) +
                              QStringLiteral("\\d{12}\\.[A-Za-z]+$"),
                          QRegularExpression::CaseInsensitiveOption),
                      SignedReportMarks(key, true)});
    // Testing HoldsMedical alone is enough because Mark fills the three columns together; for the
    // same reason a second run skips what the first one marked.
    const auto rows = jail.rows(QStringLiteral(
        "SELECT a.UniqueKey, a.FileName FROM TvxAttachments a WHERE a.HoldsMedical IS NULL AND EXISTS "
        "(SELECT 1 "
        "FROM AttachmentSignatures s WHERE s.AttachmentFKey = a.UniqueKey) ORDER BY a.UniqueKey"));
    int marked = 0;
    // Inside a caller's transaction the marks become part of it, and commit or rollback is left to
    // the caller. Otherwise this run's marks are stored all together or, on an exception, not at
    // all.
    const bool own = !jail.inTransaction();
    if (own) jail.startTransaction();
    try {
        for (const auto &r : rows) {
            const QString file = r.value(1).toString().trimmed();
            bool known = false;
            Marks m;
            // Two reports of one name: the row holds what either shows.
            for (const auto &[pattern, marks] : names) {
                if (!pattern.match(file).hasMatch()) continue;
                known = true;
                m.medical = m.medical || marks.medical;
                m.cases = m.cases || marks.cases;
                m.juveniles = m.juveniles || marks.juveniles;
            }
            if (!known) continue;
            Mark(jail, r.value(0).toString(), m);
            ++marked;
        }
        if (own) jail.commit();
    } catch (...) {
        if (own && jail.inTransaction()) jail.rollback();
        throw;
    }
    return marked;
}

} // namespace confidentialattachments
