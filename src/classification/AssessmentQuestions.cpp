/*
 * Holds the wording, order and column names of two interview questionnaires, the housing needs one
 * and the PREA one, as plain data. Small helpers make sections, notes and answer lines; the add
 * functions append blocks that both questionnaires share, and the two build functions string these
 * together with their own questions. The order of the push_back calls is the order in which the
 * form is laid out. Each table is built on the first call of its accessor and then handed out by
 * const reference. What an answer looks like on paper depends mainly on its column's kind, which
 * is looked up by name and not stated here.
 */
#include "AssessmentQuestions.h"
#include <array>

namespace {

using QK = TQuestion::Kind;
// Short forms of two flags, combined with | in the tables. The printout acts on Header, which
// keeps a value on the blank form, and takes no notice of ReadOnly.
constexpr int kRO = TAnswer::ReadOnly;
constexpr int kHD = TAnswer::Header;

// Captions are string literals, which last as long as the program. The printout reads them as
// Latin-1, so a character outside ASCII typed into a UTF-8 source would print as something else.
TQuestion qSection(const char *caption) {
    return {QK::Section, caption};
}
TQuestion qNote(const char *caption) {
    return {QK::Note, caption};
}
// An empty caption is allowed and prints no question label, so the first answer starts at the left
// edge.
TQuestion qLine(const char *caption, std::vector<TAnswer> answers) {
    return {QK::Line, caption, std::move(answers)};
}
// Puts the Yes answer first, then No, then the extra answers on the same line. Nothing here makes
// the pair exclusive: TAnswerGroups asks AssessmentAnswerGroup for the group of each column, so a
// new pair needs its group there too.
TQuestion qYesNo(const char *caption, const char *yes, const char *no, std::vector<TAnswer> more = {}) {
    std::vector<TAnswer> a{{yes, "Yes"}, {no, "No"}};
    a.insert(a.end(), more.begin(), more.end());
    return qLine(caption, std::move(a));
}

// The header copied from the booking, shown but not edited.
void addHeader(TQuestionnaire &q, bool housing) {
    // Carries Header without ReadOnly: the value is printed even on the blank form, but the answer
    // is not marked as read-only.
    if (housing) q.push_back(qLine("", {{"CELLNO", "Housing Assignment", kHD}}));
    q.push_back(qLine("", {{"ASSESSDATE", "Date:", kRO | kHD}, {"ASSESSTIME", "Time:", kRO | kHD}}));
    // The printout joins these three name columns into one text on the LNAME line and skips the
    // other two, so LNAME has to stay in the list for the name to appear at all.
    q.push_back(qLine("Name", {{"LNAME", "", kRO | kHD}, {"FNAME", "", kRO | kHD}, {"MNAME", "", kRO | kHD},
                              {"BOOKNO", "Book No.", kRO | kHD}}));
    q.push_back(qLine("", {{"RELEGION", "Religion", kRO | kHD}, {"INMATE_ADDRESS", "Address", kRO | kHD}}));
    // ACJISNO has no flags, unlike its neighbours, so the blank form shows its caption and an
    // empty rule instead of the value.
    q.push_back(qLine("", {{"AGE", "Age", kRO | kHD},
                          {"DOB", "DOB", kRO | kHD},
                          {"RACE", "Race", kRO | kHD},
                          {"SEX", "Sex", kRO | kHD},
                          {"ACJISNO", "ACJIS#"}}));
}

void addResidence(TQuestionnaire &q) {
    // The county to name after a No goes in as an extra answer and so follows the two boxes on the
    // same line, wrapping if there is no room.
    q.push_back(qYesNo("Are you a resident of the county?", "CTYRESIDENT", "CTYRESIDNO",
                      {{"OTHER_CTY", "If no, then what county:"}}));
    q.push_back(qLine("", {{"RESTIME", "How many years in this county?"}}));
    // Whether an answer becomes a tick box, a ruled line or a memo is decided by its column's
    // kind; this table gives only the column and its caption.
    q.push_back(qLine("Marital Status:", {{"M_SINGLE", "Single"}, {"M_MARRIED", "Married"}, {"M_DIVORCED", "Divorced"}}));
    q.push_back(qLine("", {{"NOK_NAME", "Name of nearest living relative:"}, {"NOK_PHONE", "Phone Number:"}}));
    q.push_back(qLine("", {{"NOK_RELATION", "Relationship:"}, {"NOK_ADDRESS", "Address:"}}));
}

// Used by both questionnaires, so a change of wording or column here alters both forms.
void addEscapes(TQuestionnaire &q) {
    q.push_back(qYesNo("Have you ever escaped/walked away from custody?", "ESCAPED", "ESCAPEDNO"));
    q.push_back(qLine("", {{"ESCWHEN", "When"}, {"ESCWHERE", "Where"}, {"ESCSTATE", "State"}, {"ESCCOUNTY", "County"}}));
    q.push_back(qYesNo("Have you ever been an informant to Law Enforcement?", "INFORMANT", "INFORMANTNO"));
}

void addSchooling(TQuestionnaire &q) {
    q.push_back(qLine("", {{"HIGHGRADE", "Highest grade completed"}, {"SCLNAME", "Where"}}));
    // TAnswerGroups knows these two columns and the ESE pair below by name: ticking the diploma
    // answer unticks and disables both ESE boxes. Renaming a column here without changing it there
    // would switch that rule off.
    q.push_back(qYesNo("Ages 18 - 21 High School Diploma or GED?", "HSDIP_GED", "HSDIP_GEDNO"));
    q.push_back(qYesNo("If No, ESE?", "ESE", "ESENO"));
    q.push_back(qYesNo("Are you currently employed?", "EMPLOYED", "EMPLOYEDNO", {{"OCCUPAT", "Occupation"}}));
    q.push_back(qLine("", {{"CONTACTNUM", "Contact Phone Number"}, {"EMPLOYER", "Employer"}}));
    q.push_back(qLine("", {{"PREJOBTIME", "How Long At Present Job"}, {"SUPERVIS", "Supervisor"}}));
    q.push_back(qLine("", {{"SPECSKILLS", "Special Skills"}}));
}

// The longest shared block, from acquaintances in the facility to the classification itself.
// buildPrea adds more questions straight after it, and they print without a new section heading.
void addCustody(TQuestionnaire &q) {
    q.push_back(qSection("CUSTODY CONSIDERATIONS"));
    q.push_back(qNote("Do you know anyone incarcerated in our facility who is a:"));
    q.push_back(qLine("Co-Defendent", {{"KNOWCODEFEND_INJAIL", "Yes"}, {"KNOWCODEFEND_INJAIL_NO", "No"},
                                      {"KNOWCODEFEND_INJAIL_NAME", "Name"}}));
    q.push_back(qLine("Enemy", {{"KNOWNENEMY_INJAIL", "Yes"}, {"KNOWNENEMY_INJAIL_NO", "No"},
                               {"KNOWNENEMY_INJAIL_NAME", "Name"}}));
    // The No column ends in the digit zero, not the letter O as in the two lines above. The name
    // is a lookup key, and the printout leaves out an answer whose column is not found, so it must
    // match the record table.
    q.push_back(qLine("Other", {{"KNOWOTHER_INJAIL", "Yes"}, {"KNOWOTHER_INJAIL_N0", "No"},
                               {"KNOWOTHER_INJAIL_NAME", "Name"}}));
    q.push_back(qNote("(If yes is answered to any of the above questions, put the remarks in the computer and "
                     "house separately)"));
    q.push_back(qYesNo("Do you have any  past/present gang affiliations?", "GANGAFFIL", "GANGAFFILNO",
                      {{"GANGNAME", "Name of Gang"}}));
    // This note is only a heading. Each attitude below is a question of its own with its own Yes
    // and No columns, so an answer to one is stored apart from the others.
    q.push_back(qNote("Attitude:"));
    q.push_back(qLine("Cooperative", {{"ATTITUDE_COOPERATIVE", "Yes"}, {"ATTITUDE_COOPERATIVENO", "No"}}));
    q.push_back(qLine("Poor", {{"ATTITUDE_POOR", "Yes"}, {"ATTITUDE_POORNO", "No"}}));
    q.push_back(qLine("Fair", {{"ATTITUDE_FAIR", "Yes"}, {"ATTITUDE_FAIRNO", "No"}}));
    q.push_back(qLine("Hostile", {{"ATTITUDE_HOSTILE", "Yes"}, {"ATTITUDE_HOSTILENO", "No"}}));
    q.push_back(qLine("Agitated", {{"ATTITUDE_AGITATED", "Yes"}, {"ATTITUDE_AGITATEDNO", "No"}}));
    q.push_back(qLine("Other", {{"ATTITUDE_OTHER", "Yes"}, {"ATTITUDE_OTHERNO", "No"},
                               {"ATTITUDE_OTHERNO_EXPLAIN", "Explain"}}));
    q.push_back(qLine("History of institutional violence:", {{"INSTITUTIONALVIOL_DOCUMENTED", "Documented"},
                                                            {"INSTITUTIONALVIOL_SELFREPORTING", "Self Reporting"},
                                                            {"INSTITUTIONALVIOL_NOINFO", "No Information"}}));
    // The boxes run on one line and wrap as needed, while the explanation is flagged Below. The
    // printout ignores that flag and puts an answer under the line only if its column is a memo.
    q.push_back(qLine("History of escape:", {{"ESCAPE_DOCUMENTED", "Documented"},
                                            {"ESCAPE_SELFREPORTING", "Self Reporting"},
                                            {"ESCAPE_WR", "W/R"},
                                            {"ESCAPE_PRISON", "Prison"},
                                            {"ESCAPE_JAIL", "Jail"},
                                            {"ESCAPE_TX", "TX"},
                                            {"ESCAPE_POLICE", "Police"},
                                            {"ESCAPE_NONE", "None"},
                                            {"ESCAPE_EXPLAIN", "Explain", TAnswer::Below}}));
    q.push_back(qLine("Escape Risk (Charges/History):", {{"ESCAPERISK_LOW", "Low"},
                                                        {"ESCAPERISK_MEDIUM", "Medium"},
                                                        {"ESCAPERISK_HIGH", "High"},
                                                        {"ESCAPERISK_CMTS", "Comments", TAnswer::Below}}));
    q.push_back(qLine("Charge:", {{"CHARGE_VOP", "VOP"},
                                 {"CHARGE_MISDEMEANOR", "Misdemeanor"},
                                 {"CHARGE_FELONY", "Felony"},
                                 {"CHARGE_TRAFFIC", "Traffic"},
                                 {"CHARGE_CIVIL", "Civil"},
                                 {"CHARGE_FUGITIVE", "Fugitive"},
                                 {"CHARGE_PAROLEVIOLATION", "Parole Violation"},
                                 {"CHARGE_FEDERALINTRANSIT", "Federal Intransit"},
                                 {"CHARGE_DOCINTRANSIT", "DOC Intransit"}}));
    // The last answer has no caption, so its space follows directly after the Other box and reads
    // as the explanation of it. The place in the list is what ties them together.
    q.push_back(qLine("Type of offense:", {{"TYPEOFF_VICTIMLESS", "Victimless"},
                                          {"TYPEOFF_PROPERTY", "Property"},
                                          {"TYPEOFF_VIOLENT", "Violent"},
                                          {"TYPEOFF_DRUGS", "Drugs"},
                                          {"TYPEOFF_OTHER", "Other"},
                                          {"TYPEOFF_OTHER_EXPLAIN", ""}}));
    q.push_back(qLine("CASEWORKER IMPRESSION", {{"CASEWORKER_IMPRESSION_LOW", "Low"},
                                               {"CASEWORKER_IMPRESSION_MEDIUM", "Medium"},
                                               {"CASEWORKER_IMPRESSION_HIGH", "High"},
                                               {"CASEWORKER_IMPRESSION_HIGHEST", "Highest"}}));
    // Mixed-case column names stand beside upper-case ones in these tables. TAnswerGroups expects
    // its boxes keyed in upper case, so a window that fills that map from these names has to
    // convert them first.
    q.push_back(qYesNo("Is the Detainee / Inmate small physical stature (males 5'6 or less and / or 140lbs or less) "
                      "? 115.41d",
                      "SmallPhysicalStatureYes", "SmallPhysicalStatureNo"));
    q.push_back(qLine("CLASSIFICATION", {{"CLASS_MINIMUM", "Minimum"},
                                        {"CLASS_MEDIUM", "Medium"},
                                        {"CLASS_HIGH", "High"},
                                        {"CLASS_MAXIMUM", "Maximum"}}));
    // Continues the CLASSIFICATION question above: with no caption of its own it prints as a
    // second row of boxes, though for the layout it is a separate question.
    q.push_back(qLine("", {{"CLASS_JUVENILE", "Juvenile"},
                          {"CLASS_SPECIALNEEDS", "Special Needs"},
                          {"CLASS_PROTECTIVECUSTODY", "Protective Custody"},
                          {"CLASS_SEGREGATION", "Segregation"},
                          {"CLASS_MEDICAL", "Medical"},
                          {"CLASS_PHONERESTRICTION", "Phone Restriction"}}));
    q.push_back(qLine("Reasons/Comments:", {{"CLASS_REASONCMTS", "", TAnswer::Below}}));
}

// The acknowledgement is the one part of the receipt that differs between the questionnaires, so
// the caller supplies it; the rest is common to both.
void addReceipt(TQuestionnaire &q, const char *acknowledgement) {
    q.push_back(qSection("ORIENTATION MANUAL RECEIPT"));
    q.push_back(qNote("I understand that this screening interview has been conducted in my own best interest.  These "
                     "questions were asked of me to ascertain my housing assignment and needs assessment while "
                     "incarcerated at this correctional facility."));
    q.push_back(qNote(acknowledgement));
    // Appended directly because no helper makes this kind. Call addReceipt once per questionnaire,
    // since the printout gives the signature elements fixed names. The date answer ends up to the
    // right of the signature line.
    q.push_back({QK::InmateSignature, "Inmate Signature:", {{"DATE_INMATESIGN", "Date"}}});
    // The printout does not look at the Interviewer flag and prints this column like an ordinary
    // answer.
    q.push_back(qLine("Interviewing/Witnessing Staff:",
                     {{"INTERVIEWEDBY", "", TAnswer::Interviewer}, {"DATE_OFFICERINTERVIEW", "Date"}}));
    q.push_back(qLine("", {{"INTERVIEWEDBY_OFFICERID", "Personnel No:", kRO}}));
}

TQuestionnaire buildHousingNeeds() {
    TQuestionnaire q;
    q.push_back(qSection("CLASSIFICATION INTERVIEW"));
    addHeader(q, true);
    addResidence(q);

    q.push_back(qSection("LEGAL INFORMATION AND CRIMINAL HISTORY"));
    q.push_back(qLine("", {{"CURRENT_CHARGES", "Current Charges"}}));
    q.push_back(qLine("", {{"ATTORNEY_NAME", "Attorney's Name"}, {"BOND", "Bond"}}));
    q.push_back(qYesNo("Have you been arrested before?", "ARREST_BEFORE", "ARREST_BEFORENO"));
    // Three rows of the same shape, one array of column names each. The names are written out in
    // full, so they are literals with the life of the program; names joined at run time would need
    // an owner. On paper the columns starting with TIMEINCAR are formatted as times whatever their
    // kind.
    for (const auto &n : {std::array{"DATE_CHARGE1", "OFFENSE1", "DISPO1", "TIMEINCAR1"},
                          std::array{"DATE_CHARGE2", "OFFENSE2", "DISPO2", "TIMEINCAR2"},
                          std::array{"DATE_CHARGE3", "OFFENSE3", "DISPO3", "TIMEINCAR3"}})
        q.push_back(qLine("", {{n[0], "Date"}, {n[1], "Offense"}, {n[2], "Disposition"}, {n[3], "Time Incarcerated"}}));
    q.push_back(qYesNo("Have you ever been in prison?", "PRISON_BEFORE", "PRISON_BEFORENO"));
    q.push_back(qLine("Are you currently or have you ever been on parole or probation?",
                     {{"PAROLE", "Parole"}, {"PROBATION", "Probation"}}));
    q.push_back(qLine("", {{"GETALONGJAIL", "How did you get along in prison/jail?"}}));
    q.push_back(qLine("", {{"PENDING_CHARGES", "Pending Charges"}}));
    // Falls under the legal heading pushed above, because the shared blocks for header, residence,
    // escapes and schooling bring no section of their own. Where the call stands decides the
    // heading it prints under.
    addEscapes(q);

    q.push_back(qSection("EDUCATIONAL STATUS/VOCATIONAL AND MILITARY HISTORY"));
    q.push_back(qYesNo("Can you read and write?", "READ_WRITE", "READ_WRITENO"));
    addSchooling(q);
    q.push_back(qLine("Other Income: ", {{"SSI", "SSI"},
                                        {"AFDC", "AFDC"},
                                        {"WELFARE", "Welfare"},
                                        {"UNEMPLOYMENT", "Unemployment"},
                                        {"OTHEREMPLOY", "Other"},
                                        {"OTHEREMPLOYNAME", ""}}));
    // NoPrint on the branch means that even the filled form shows only its caption and an empty
    // rule. The PREA questionnaire has the same answer without the flag and prints the value.
    q.push_back(qLine("Military History: ", {{"MILITARYSVC", "Military Service"}, {"BRANCH", "Branch", TAnswer::NoPrint}}));
    q.push_back(qLine("Type of Discharge:", {{"DISCHARGE_HONORABLE", "Honorable"},
                                            {"DISCHARGE_DISHONORABLE", "Dishonorable"},
                                            {"DISCHARGE_GENERAL", "General"},
                                            {"DISCHARGE_MEDICAL", "Medical"}}));
    q.push_back(qNote("Do you feel you could benefit from any of the following classes?"));
    // The caption is the class, and the pair of columns stores Yes and No separately, so an
    // unanswered class, with neither ticked, can be told from a No.
    q.push_back(qLine("GED", {{"GEDCLASS", "Yes"}, {"NOGED", "No"}}));
    q.push_back(qLine("AA", {{"AA", "Yes"}, {"NOAA", "No"}}));
    q.push_back(qLine("NA", {{"NA", "Yes"}, {"NONA", "No"}}));

    q.push_back(qSection("SUBSTANCE ABUSE AND TREATMENT HISTORY"));
    q.push_back(qYesNo("Do you drink alcohol? ", "ALCOHOLDRINK", "ALCOHOLDRINKNO"));
    q.push_back(qYesNo("Ever had DTs or blackouts? ", "ALCOHOL_DT_BLOWOUTS", "ALCOHOL_DT_BLOWOUTSNO"));
    q.push_back(qLine("", {{"ALCOHOL_TYPE", "Type"}, {"ALCOHOL_AMT", "Amount"}, {"ALCOHOL_DAYSPERWEEK", "Days per week"}}));
    q.push_back(qYesNo("Do you use drugs?", "DRUGSUSE", "DRUGSUSENO", {{"DRUGS_HOWOFTENUSE", "How often?"}}));
    q.push_back(qLine("", {{"DRUGS_TYPE", "Type"}, {"DRUGS_AMT", "Amount"}, {"DRUGS_DAYSPERWEEKUSE", "Days per week"}}));
    q.push_back(qLine("", {{"TREATMENTHISTORYWHERE", "Treatment History:  Where"}, {"TREATMENTHISTORYWHEN", "When"}}));

    q.push_back(qSection("MEDICAL"));
    // The fourth value is a button name that goes with the Popup flag. The printout reads neither,
    // so on paper the explanation is treated by its column's kind like any other answer.
    q.push_back(qYesNo("Do you have any medical problems?", "MEDPROBLEMS", "MEDPROBLEMSNO",
                      {{"MEDPROBLEMSEXPLAIN", "Explain", TAnswer::Popup, "btnExplain"}}));
    q.push_back(qYesNo("Are you currently taking any medications?", "MEDSTAKEN", "MEDSTAKENNO",
                      {{"MEDSTAKEN_LIST", "Current Medication", TAnswer::Popup, "btnCurrentMedication"}}));
    q.push_back(qYesNo("Have you ever had a head injury or a seizure?", "HEADINJURY", "HEADINJURYNO",
                      {{"HEADINJURY_EXPLAIN", "Explain", TAnswer::Popup, "btnHeadInjury"}}));
    q.push_back(qYesNo("Do you have any physical impairments?", "PHYSICALIMPAIRED", "PHYSICALIMPAIREDNO",
                      {{"PHYSICALIMPAIRED_LIST", "Explain", TAnswer::Popup, "btnPhysicalImpairments"}}));
    q.push_back(qNote("Hospitalizations:"));
    // Built like the earlier charges: each array gives one line of three answers, and another row
    // needs another array with columns the record table knows.
    for (const auto &n : {std::array{"HOSPDATE1", "HOSPWHERE1", "HOSPREASON1"},
                          std::array{"HOSPDATE2", "HOSPWHERE2", "HOSPREASON2"},
                          std::array{"HOSPDATE3", "HOSPWHERE3", "HOSPREASON3"}})
        q.push_back(qLine("", {{n[0], "Date"}, {n[1], "Where"}, {n[2], "Reason"}}));
    q.push_back(qYesNo("Are you able to work at this facility if directed to do so:", "FACWORK", "FACWORKNO"));
    q.push_back(qLine("", {{"FACWORKNO_REASON", "If No, Reason why:"}}));

    q.push_back(qSection("MENTAL HEALTH"));
    q.push_back(qYesNo("Are you currently or have you ever taken medication for mental health reasons?",
                      "MEDSMENTALHEALTH", "MEDSMENTALHEALTHNO",
                      {{"MEDSMENTALHEALTH_LIST", "Medications", TAnswer::Below}}));
    q.push_back(qYesNo("Have you ever been under care for your nerves or emotional crisis?", "CARENERVES",
                      "CARENERVESNO", {{"CARENERVES_EXPLAIN", "Explain", TAnswer::Below}}));
    q.push_back(qYesNo("Have you ever thought about suicide?", "SUICIDE_THOUGHT", "SUICIDE_THOUGHTNO",
                      {{"SUICIDE_THOUGHTCMTS", "Comments", TAnswer::Below}}));
    q.push_back(qYesNo("Have you ever attempted suicide?", "SUICIDE_ATTEMPTED", "SUICIDE_ATTEMPTEDNO",
                      {{"SUICIDE_ATTEMPTEDCMTS", "Comments", TAnswer::Below}}));
    // A question with a single answer that has no caption. If its column is a memo, the filled
    // form gives the text the full width from the 6 mm indent, as there is no label to leave room
    // for.
    q.push_back(qLine("Current Ideation?", {{"CURRENT_IDEATION", "", TAnswer::Below}}));

    addCustody(q);
    addReceipt(q, "I acknowledge receiving the Inmate Rules and Regulations handbook of this facility.");
    return q;
}

// Starts with the same header and residence blocks as the housing needs questionnaire, but without
// the cell line, and leaves out the substance abuse, medical and mental health sections. Those are
// written in buildHousingNeeds alone, so changing them does not touch this form.
TQuestionnaire buildPrea() {
    TQuestionnaire q;
    q.push_back(qSection("CLASSIFICATION INTERVIEW (PREA Version)"));
    addHeader(q, false);
    addResidence(q);
    q.push_back(qYesNo("Have you been arrested before?", "ARREST_BEFORE", "ARREST_BEFORENO"));
    q.push_back(qYesNo("Have you ever been in prison?", "PRISON_BEFORE", "PRISON_BEFORENO"));
    // The officer name is flagged NoPrint, so the filled form leaves its rule empty even when the
    // row holds a value.
    q.push_back(qLine("Are you currently or have you ever been on parole or probation?",
                     {{"PAROLE", "Parole"}, {"PROBATION", "Probation"}, {"OfficerName", "Officer Name", TAnswer::NoPrint}}));
    q.push_back(qLine("", {{"GETALONGJAIL", "How did you get along in prison/jail?"}}));
    // PendingCharges and PENDING_CHARGES are different columns: the first is the Yes answer, the
    // second the explanation. The underscore is all that separates the names apart from case, so
    // they are easily swapped.
    q.push_back(qYesNo("Do you have any pending cases or charge in any other County?", "PendingCharges",
                      "PendingChargesNo", {{"PENDING_CHARGES", "Explain", TAnswer::Below}}));
    addEscapes(q);
    q.push_back(qYesNo("Have you ever been Employed by a Law Enformcement Agency?", "LawEnforcementEmployed",
                      "LawEnforcementEmployedNO", {{"LawEnforcementEmployedExplain", "Explain", TAnswer::Below}}));

    q.push_back(qSection("EDUCATIONAL STATUS/VOCATIONAL AND MILITARY HISTORY"));
    q.push_back(qYesNo("Can you read and write?", "READ_WRITE", "READ_WRITENO"));
    // Not a Yes/No pair: each language has its own column, and the explanation is flagged to go
    // below the line.
    q.push_back(qLine("", {{"EnglishSpeaker", "English"},
                          {"SpanishSpeaker", "Spanish"},
                          {"OtherLanguage", "Other Language"},
                          {"LanguageExplain", "Explain", TAnswer::Below}}));
    addSchooling(q);
    // Written out again instead of shared, because this version adds a military income box. An
    // income source common to both forms has to be added in both places.
    q.push_back(qLine("Other Income: ", {{"SSI", "SSI"},
                                        {"AFDC", "AFDC"},
                                        {"WELFARE", "Welfare"},
                                        {"UNEMPLOYMENT", "Unemployment"},
                                        {"MilitaryIncome", "Military"},
                                        {"OTHEREMPLOY", "Other"},
                                        {"OTHEREMPLOYNAME", ""}}));
    q.push_back(qLine("Military History: ", {{"MILITARYSVC", "Military Service"}, {"BRANCH", "Branch"}}));
    q.push_back(qLine("Type of Discharge:", {{"DISCHARGE_HONORABLE", "Honorable"},
                                            {"DISCHARGE_DISHONORABLE", "Dishonorable"},
                                            {"DISCHARGE_GENERAL", "General"},
                                            {"DISCHARGE_MEDICAL", "Medical"}}));
    q.push_back(qNote("Do you feel you could benefit from any of the following classes?"));
    q.push_back(qLine("GED", {{"GEDCLASS", "Yes"}, {"NOGED", "No"}}));
    q.push_back(qLine("AA", {{"AA", "Yes"}, {"NOAA", "No"}}));
    q.push_back(qLine("NA", {{"NA", "Yes"}, {"NONA", "No"}}));
    q.push_back(qLine("JASA", {{"JASAYes", "Yes"}, {"JASANo", "No"}}));
    q.push_back(qYesNo("Are you able to work at this facility if directed to do so, as an Inmate Worker?", "FACWORK",
                      "FACWORKNO"));
    q.push_back(qLine("", {{"FACWORKNO_REASON", "If No, Reason why:"}}));

    addCustody(q);
    q.push_back(qYesNo("Are you homosexual?", "HomosexualYes", "HomosexualNo"));
    q.push_back(qYesNo("Do you feel threatened and/or are you in fear for your personal  safety?",
                      "FeelAtRiskOfYourPersonalSafetyYes", "FeelAtRiskOfYourPersonalSafetyNo"));
    // Column names are keys and keep the spelling they have, here and in the comments column
    // further down; changing only the spelling in this table would make the lookup miss and the
    // answer vanish from the paper.
    q.push_back(qYesNo("Have you ever been sexually assaulted?", "SEXABUSEINPRISION", "SEXABUSEINPRISIONNO"));
    q.push_back(qYesNo("Have you ever participated in sexually assaulting another person?",
                      "SexuallyAssaultedAnotherPersonYes", "SexuallyAssaultedAnotherPersonNo"));
    q.push_back(qYesNo("Have you been classified as a sexual perdator or offender?", "SEXCONVICTION", "SEXCONVICTIONNO"));
    q.push_back(qLine("Comments:", {{"AdditionalSexualReleatedComments", "", TAnswer::Below}}));

    addReceipt(q, "I acknowledge that I have been informed that the inmate Rules and regulations of this facility "
               "handbook is on each and every post at the officers stations. The inmate handbook is readily "
               "available for me to read and review upon my request to the post Deputy.");
    // Comes after the receipt, so the part filled in by staff is printed below the inmate's
    // signature.
    q.push_back(qSection("CLASSIFICATION/INTERVIEWING MEMBER USE ONLY"));
    // Held in a local variable first, because qYesNo has no parameter for the separate printed
    // wording set next.
    TQuestion risk = qYesNo("Based on the interview, this inmate is determined to be risk to commit sexual assault or to "
                           "be at risk of being victimized.",
                           "RiskOfCommitSexualAssaultOrBeingVictimizedYes",
                           "RiskOfCommitSexualAssaultOrBeingVictimizedNo");
    // Used on paper in place of the caption, which itself stays unchanged. Questions that leave
    // this member unset print their caption.
    risk.printed = "Based on the interview, this inmate is determined to be at risk to commit sexual assault or to be "
                   "at risk of being victimized.";
    q.push_back(std::move(risk));
    return q;
}

} // namespace

// A function-local static is initialised once, on the first call, and C++ makes that safe across
// threads. Later calls return the same object, which lets TAssessmentPrintout keep a mere
// reference to it.
const TQuestionnaire &HousingNeedsQuestions() {
    static const TQuestionnaire q = buildHousingNeeds();
    return q;
}

// Built separately from the other questionnaire and only when first asked for; the two share no
// question objects, since the add functions append new ones to each.
const TQuestionnaire &PreaQuestions() {
    static const TQuestionnaire q = buildPrea();
    return q;
}
