/*
 * Holds the constant tables and SQL fragments of a case's bond, and reads the site's own wording
 * for them from the shared settings. The two tables are built on the first call and handed out by
 * reference, so all callers see one copy in one order. The two SQL fragments must be used
 * together: the column expression reads the aliases PB and PN, which the joins define, and both
 * expect the case row under the alias C.
 */
#include "CaseBondTerms.h"
#include "foundation/config/dtmSharedINI.h"

const char *const kBondCompanyTypeKey = "1YqusiiAv0qxze3SxjUgOQ";

// There is no comma at the end, so this goes last in a select list. A person with last name Doe,
// first name Jane and no middle name comes out as "Doe Jane " with a closing blank, since a null
// part becomes empty but its separator stays.
const char *const kCaseBondPaidByColumn =
    "  CASE WHEN C.BondPaidByNo LIKE '%MBI%' THEN COALESCE(PB.NAME, '')\n"
    "       WHEN C.BondPaidByNo LIKE '%MNI%' AND PN.KORVID IS NOT NULL THEN\n"
    "         TRIM(COALESCE(PN.LNAME, '')) || ' ' || TRIM(COALESCE(PN.FNAME, '')) || ' ' ||\n"
    "         TRIM(COALESCE(PN.MNAME, ''))\n"
    "       ELSE '' END AS BondPaidBy\n";
// Left joins keep a case whose payer is unset or no longer in the index; its BondPaidBy is then
// empty.
const char *const kCaseBondPaidByJoins =
    "  LEFT JOIN MBI..MBI PB (READUNCOMMITTED) ON PB.KORVBID = C.BondPaidByNo\n"
    "  LEFT JOIN MNI..MNI PN (READUNCOMMITTED) ON PN.KORVID = C.BondPaidByNo\n";

const std::vector<TCaseBondType> &CaseBondTypes() {
    // Clearing one kind of bond walks this table and writes to every Column whose Judge flag fits,
    // so each Column has to be a field of the open case query.
    static const std::vector<TCaseBondType> types{
        {"BondJudgeOption2", "BONDCASH", true},     {"BondJudgeOption3", "BONDANY", true},
        {"BondJudgeOption4", "BONDPRO", true},      {"BondJudgeOption5", "BONDPTRIQ", true},
        {"BondJudgeOption6", "BONDROR", true},      {"BondJudgeOption7", "BONDPTR", true},
        {"BondJudgeOption8", "JUDOPTION8", true},   {"BondJudgeOption9", "JUDOPTION9", true},
        {"BondJudgeOption10", "JUDOPTION10", true}, {"BondLEOOption2", "LEO_ROR", false},
        {"BondLEOOption3", "LEO_OPTION3", false},   {"BondLEOOption4", "LEO_OPTION4", false},
        {"BondLEOOption5", "LEO_OPTION5", false},   {"BondLEOOption6", "LEO_OPTION6", false},
        {"BondLEOOption7", "LEO_OPTION7", false},   {"BondLEOOption8", "LEO_OPTION8", false},
        {"BondLEOOption9", "LEO_OPTION9", false},   {"BondLEOOption10", "LEO_OPTION10", false}};
    return types;
}

QString CaseBondTypeCaption(const TCaseBondType &type) {
    // Without the settings object no type has a caption. Trimming makes a text of blanks count as
    // empty, hence as not offered.
    if (!dtmSharedINI) return QString();
    return dtmSharedINI->GetStringValue(QStringLiteral("UserStrings"), QLatin1String(type.Setting), QString())
        .trimmed();
}

const std::vector<TCaseBondCondition> &CaseBondConditions() {
    static const std::vector<TCaseBondCondition> conditions{
        {"BONDCONDNOTVIOLAW", "Not violate any law"},
        {"BONDCONDNOTALCOHOL", "Not possess or consume any alcoholic beverages"},
        {"BONDCONDNOTOPVEH", "Not operate a motor vehicle"},
        {"BONDCONDNVL", "Not commit any acts or threats of violence"},
        {"BONDCONDNOTVICTIM", "Have no contact, direct or indirect, with victim"},
        {"BONDCONDNOTLEAVE_C", "Not leave county"},
        {"BONDCONDPUBDEFEND", "Make appointment with Public Defender upon Release"},
        {"BONDCONDNOTLEAVE_S", "Not leave state"},
        {"BONDCONDOTHER", "Other :"}};
    return conditions;
}

QString CaseBondByLabel() {
    const QString label =
        dtmSharedINI ? dtmSharedINI->GetStringValue(QStringLiteral("UserStrings"),
                                                    QStringLiteral("BondByLabel"), QStringLiteral("LEO"))
                     : QStringLiteral("LEO");
    // The default above serves a missing entry, this test an entry that is present but empty. The
    // label is not trimmed, unlike the type captions.
    return label.isEmpty() ? QStringLiteral("LEO") : label;
}
