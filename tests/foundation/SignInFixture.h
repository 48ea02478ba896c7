/*
 * Gives sign-in tests open connections to three catalogs and helpers that call the login
 * procedure, read the login history and set options or access rights. Tests reach sign-in either
 * through callLogin, which runs the procedure directly, or through module(), which creates the
 * TdtmAccess object on demand. The clock, the settings and the Windows user name come from
 * replaceable global hooks, and TearDown resets them so that one test's choices don't reach the
 * next.
 */
#pragma once
// A temporary site with one signed-up user for the sign-in tests, on each backend.
#include "QtPrint.h"
#include "SiteBuilder.h"
#include "SiteFixture.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/signin/SignInProcedures.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/config/IniFile.h"
#include "platform/db/Connection.h"
#include <QDateTime>
#include <gtest/gtest.h>
#include <memory>

namespace signin {

using tvxtest::kPassword;
using tvxtest::kPerNo;
using tvxtest::kUser;

struct LoginAnswer {
    // Neither 1 (accepted) nor 0 (refused), so an answer that was never filled in passes for
    // neither.
    int result = -1;
    bool expired = false;
    QString message;
    QString sessionKey;
};

class SignInFixture : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        ua = site->open(QStringLiteral("UserAccess"));
        em = site->open(QStringLiteral("EmpMast"));
        cfg = site->open(QStringLiteral("CFG"));
        addUser(kUser);
    }

    void TearDown() override {
        access.reset();
        // The global points at the object access has just destroyed, so it is cleared along with
        // it.
        dtmAccess = nullptr;
        SetSignInClock(nullptr);
        // A test's provider may capture its local variables, which are gone by now.
        SetSignInSettingsProvider(nullptr);
        TdtmAccess::SetWindowsUserNameProvider(nullptr);
        cfg.reset();
        em.reset();
        ua.reset();
        SiteFixture::TearDown();
    }

    // The sign-in module of the site, created on first use (after the test set its options).
    TdtmAccess &module() {
        if (!access) {
            access = std::make_unique<TdtmAccess>();
            dtmAccess = access.get();
        }
        return *access;
    }

    void setIni(const QString &section, const QString &key, const QString &value) {
        cfg::IniFile ini(site->iniPath());
        ini.writeString(section, key, value);
        // A failed save ends this helper but not the test that called it.
        ASSERT_TRUE(ini.save());
    }

    LoginAnswer callLogin(const QString &user, const QString &password, bool primary = true) {
        db::Params p{{QStringLiteral("UserName"), user},
                     {QStringLiteral("Password"), password},
                     {QStringLiteral("PrimaryLogin"), primary},
                     {QStringLiteral("ModuleName"), QStringLiteral("tarvex")},
                     {QStringLiteral("ModuleVersion"), QStringLiteral("1.0")},
                     {QStringLiteral("PasswordExpired"), false},
                     {QStringLiteral("ErrorMessage"), QString()},
                     {QStringLiteral("LoginSessionKey"), QString()}};
        // The call writes its results back into p, which is why the output parameters are listed
        // above with empty values.
        ua->callProcedure(QStringLiteral("kvxsp_Login"), p);
        LoginAnswer a;
        a.result = p.value(QLatin1String(db::kReturnValue)).toInt();
        a.expired = p.value(QStringLiteral("PasswordExpired")).toBool();
        a.message = p.value(QStringLiteral("ErrorMessage")).toString();
        a.sessionKey = p.value(QStringLiteral("LoginSessionKey")).toString();
        return a;
    }

    int historyCount() { return ua->scalar(QStringLiteral("SELECT COUNT(*) FROM LoginHistory")).toInt(); }

    // Every value of every login-history row as one text.
    QString historyText() {
        // The separator keeps neighbouring values apart, so a search can't match text that runs
        // across two columns.
        QString all;
        for (const QVariantList &r : ua->rows(QStringLiteral("SELECT * FROM LoginHistory")))
            for (const QVariant &v : r)
                all += v.toString() + '|';
        return all;
    }

    void setRight(const QString &suite, const QString &module, const QString &section, const QVariant &level,
                  const QString &perNo = kPerNo) {
        // Deleting first makes this a replacement: a second call for the same person and section
        // leaves just the later level.
        ua->execute(
            QStringLiteral(
                "DELETE FROM AccessV4 WHERE PerNo = :P AND Suite = :S AND Module = :M AND Section = :X"),
            {{"P", perNo}, {"S", suite}, {"M", module}, {"X", section}});
        ua->execute(
            QStringLiteral("INSERT INTO AccessV4 (PerNo, Suite, Module, Section, Level, UNIQUEKEY) "
                           "VALUES (:P, :S, :M, :X, :L, :K)"),
            {{"P", perNo}, {"S", suite}, {"M", module}, {"X", section}, {"L", level}, {"K", NewUniqueKey()}});
    }

    std::unique_ptr<db::Connection> ua, em, cfg;
    std::unique_ptr<TdtmAccess> access;
};

// A clock the test moves by hand.
struct ManualClock {
    QDateTime now = QDateTime(QDate(2024, 3, 1), QTime(8, 0));
    ManualClock() {
        // The lambda reads now through this, so assigning to now moves the clock at once.
        SetSignInClock([this] { return now; });
    }
    // Unhooked here because the lambda would otherwise point at a destroyed object.
    ~ManualClock() { SetSignInClock(nullptr); }
};

} // namespace signin
