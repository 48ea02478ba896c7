/*
 * Runs the rules in the order added and records the positions of those that fail, so the error
 * walk steps through m_failed, not m_rules. A walk must follow Validate, or FirstError and
 * NextError throw.
 */
#include "ValidationTools.h"

void TValidationList::Add(TValidationRule *newRule) {
    m_rules.emplace_back(newRule);
}

void TValidationList::Validate() {
    m_validated = true;
    m_errorIndex = -1;
    m_failed.clear();
    m_beginning = true;
    m_end = true;
    m_allPassed = true;
    for (int i = 0; i < int(m_rules.size()); ++i) {
        TValidationRule *rule = m_rules[size_t(i)].get();
        // A rule without a method is skipped and keeps its status, so it cannot fail the list.
        if (!rule || !rule->HasMethod()) continue;
        rule->Check();
        if (rule->Status == vsFailed) {
            m_allPassed = false;
            m_failed << i;
        }
    }
    if (!m_failed.isEmpty()) {
        m_errorIndex = 0;
        m_end = false;
    }
}

void TValidationList::requireValidated() const {
    if (!m_validated) throw EInvalidOperation("Validation has not been run.");
}

void TValidationList::FirstError() {
    requireValidated();
    if (m_allPassed) return;
    m_errorIndex = 0;
    m_end = false;
    m_beginning = true;
}

void TValidationList::NextError() {
    requireValidated();
    if (m_allPassed || m_end) return;
    ++m_errorIndex;
    m_beginning = false;
    // With rules 1 and 3 failed, the second call makes the index 2, which ends the walk.
    m_end = m_errorIndex == int(m_failed.size());
}

TValidationRule *TValidationList::CurrentError() const {
    if (m_errorIndex < 0 || m_errorIndex >= int(m_failed.size())) return nullptr;
    return m_rules[size_t(m_failed[m_errorIndex])].get();
}
