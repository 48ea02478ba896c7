#pragma once
// Officer numbers and two-letter access levels ("FA" full, "LA" limited, "XX" none) from the
// tables Users and AccessV4, with or without a cache for the whole run.
#include <QHash>
#include <QList>
#include <QString>

namespace db {
class Connection;
}

class TUserAccessHelper {
public:
    TUserAccessHelper(db::Connection *empMastConnection, db::Connection *userAccessConnection);
    virtual ~TUserAccessHelper() = default;
    TUserAccessHelper(const TUserAccessHelper &) = delete;
    TUserAccessHelper &operator=(const TUserAccessHelper &) = delete;

    db::Connection *EmpMastConnection = nullptr;    // not owned
    db::Connection *UserAccessConnection = nullptr; // not owned; Users and AccessV4 live there

    // The officer number of a login (handed trimmed and upper-cased), trimmed and upper-cased;
    // empty when there is none.
    virtual QString GetLoginPERNO(const QString &login);
    // The level of an officer number for a right (all handed trimmed and upper-cased): the stored
    // level trimmed and upper-cased; "XX" for an empty number, a missing row or an empty level.
    virtual QString GetAccessLevelByPerNo(const QString &perNo, const QString &suite, const QString &module,
                                          const QString &section);

    // Statements run so far (tests see the cache at work).
    int QueryCount() const { return m_queries; }

protected:
    QString queryLoginPERNO(const QString &login);
    QString queryAccessLevel(const QString &perNo, const QString &suite, const QString &module,
                             const QString &section);

private:
    int m_queries = 0;
};

// Answers from memory after the first question: officer numbers (only non-empty answers are
// kept) and levels (every answer, "XX" included), for as long as the helper lives.
class TUserAccessCachingHelper : public TUserAccessHelper {
public:
    using TUserAccessHelper::TUserAccessHelper;

    QString GetLoginPERNO(const QString &login) override;
    QString GetAccessLevelByPerNo(const QString &perNo, const QString &suite, const QString &module,
                                  const QString &section) override;

    // The level key: officer number, suite, module and section joined by character 28.
    static QString LevelKey(const QString &perNo, const QString &suite, const QString &module,
                            const QString &section);

private:
    QHash<QString, QString> FUserNamePerNoCache;
    QHash<QString, QString> FPerNoAccessLevelCache;
};

// One right of the program: a section of a module of a suite.
struct TKvxAccessRight {
    QString Suite, Module, Section;
    QString ModuleDesc, SectionDesc;
};

// Every right the program checks. The site set-up writes them into the catalogue UAMODULES and
// grants the first user "FA" on each; a unit that checks a new right adds it here.
const QList<TKvxAccessRight> &KnownAccessRights();
