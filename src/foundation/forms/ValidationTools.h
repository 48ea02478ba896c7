#pragma once
// A small rule engine: rules checked in the order they were added, and a walk over the ones that
// failed. A rule's method decides it and sets its status; the list only collects the failures.
//
//   TValidationList list;
//   list.Add(new TValidationRule("Caption", "Message", control, [](TValidationRule &r) { ... }));
//   list.Validate();
//   for (list.FirstError(); !list.EndOfErrors(); list.NextError()) use(list.CurrentError());
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QObject;

enum TValidationStatus { vsPassed, vsFailed, vsUnchecked };

class TValidationRule;
using TValidationMethod = std::function<void(TValidationRule &aSender)>;

// Navigation over the failures before any Validate.
class EInvalidOperation : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class TValidationRule {
public:
    TValidationRule(const QString &aErrorCaption, const QString &aErrorMessage, QObject *aNotificationObject,
                    TValidationMethod aValidationMethod)
        : m_caption(aErrorCaption), m_message(aErrorMessage), m_notification(aNotificationObject),
          m_method(std::move(aValidationMethod)) {}

    QString ErrorMessage() const { return m_message; }
    QString ErrorCaption() const { return m_caption; }
    TValidationStatus Status = vsUnchecked;
    // The control to mark when the rule fails; may be absent.
    QObject *NotificationObject() const { return m_notification; }
    // Where the officer puts the failure right: the marked control unless another is given.
    QObject *FieldObject() const { return m_field ? m_field : m_notification; }
    void SetFieldObject(QObject *field) { m_field = field; }
    bool HasMethod() const { return bool(m_method); }
    void Check() { m_method(*this); }

private:
    QString m_caption, m_message;
    QObject *m_notification;
    QObject *m_field = nullptr;
    TValidationMethod m_method;
};

class TValidationList {
public:
    // The list owns the rule.
    void Add(TValidationRule *newRule);
    void Validate();
    void FirstError();
    void NextError();
    // Absent when there is no current error.
    TValidationRule *CurrentError() const;
    bool AllRulesPassed() const { return m_allPassed; }
    bool BeginningOfErrors() const { return m_beginning; }
    bool EndOfErrors() const { return m_end; }
    int Count() const { return int(m_rules.size()); }

private:
    void requireValidated() const;
    std::vector<std::unique_ptr<TValidationRule>> m_rules;
    QList<int> m_failed; // positions of the failed rules, in rule order
    int m_errorIndex = -1;
    bool m_allPassed = false, m_beginning = true, m_end = true, m_validated = false;
};
