#pragma once
// The common set-up of the tests that run the program's modules on a temporary site, on each
// backend: the site, found by the configuration search as the program finds its own; the test
// user; and the sign-in dialog's step.
//
//   class MyTest : public tvxtest::SiteFixture {
//   protected:
//       void SetUp() override {
//           SiteFixture::SetUp();
//           jail = site->open("JAIL");
//       }
//       void TearDown() override {
//           jail.reset();
//           SiteFixture::TearDown();
//       }
//   };
#include "QtPrint.h"
#include "TestSite.h"
#include "harness/ModalDriver.h"
#include <gtest/gtest.h>
#include <memory>

namespace tvxtest {

// The test user: typed as a user would, in mixed case (sign-in compares without regard to case).
inline const QString kUser = QStringLiteral("JDOE");
inline const QString kPassword = QStringLiteral("Corn-Field-42");
inline const QString kPerNo = QStringLiteral("0100");

class SiteFixture : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    // An account with the test password that need not be changed; the test user gets kPerNo and
    // others the next free officer number.
    void addUser(const QString &name = kUser, bool fullRights = false);

    std::unique_ptr<TestSite> site;
};

// The sign-in dialog's step: the user name and password typed, then "Login".
ui::ModalDriver::Step signInStep(const QString &user = kUser, const QString &password = kPassword);

} // namespace tvxtest
