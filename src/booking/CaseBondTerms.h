#pragma once
// The fixed terms of a case's bond that the case editor, the record view and the bond forms share:
// the eighteen configurable bond types, the nine bond conditions, the label of the officer-set
// bond, and how a case row names who posted its bond.
#include <QString>
#include <vector>

struct TCaseBondType {
    const char *Setting; // in group "UserStrings"; a type without a text is not offered
    const char *Column;  // of TVXCASE
    bool Judge;          // a judge's type, else an officer's
};
// Judge types first, each kind in the order of its settings.
const std::vector<TCaseBondType> &CaseBondTypes();
// The configured caption of a type; empty when the site does not offer it.
QString CaseBondTypeCaption(const TCaseBondType &type);

struct TCaseBondCondition {
    const char *Column;
    const char *Caption;
};
const std::vector<TCaseBondCondition> &CaseBondConditions();

// "UserStrings"/"BondByLabel", default "LEO".
QString CaseBondByLabel();

// The business-index type of bond companies.
extern const char *const kBondCompanyTypeKey;

// The column "BondPaidBy" of a case row aliased C: the business's name for a business-index key,
// the person's last, first and middle names for a person-index key, else empty; and the joins it
// reads.
extern const char *const kCaseBondPaidByColumn;
extern const char *const kCaseBondPaidByJoins;
