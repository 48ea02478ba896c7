/*
 * Gives each test its own site on the parameter's backend, points the configuration search at it,
 * and undoes both afterwards. Accounts are written into that site's folder, so SetUp has to run
 * before addUser.
 */
#include "SiteFixture.h"
#include "foundation/data/KeptReads.h"
#include "SiteBuilder.h"
#include "foundation/config/PelorinIni.h"

namespace tvxtest {

void SiteFixture::SetUp() {
    // Rows a workstation keeps a while belong to the site they came from.
    keptreads::forgetAll();
    site = std::make_unique<TestSite>(GetParam());
    TPelorinIni::SetExecutablePathForSearch(site->appDir() + QStringLiteral("/tarvex"));
}

void SiteFixture::TearDown() {
    site.reset();
    TPelorinIni::SetExecutablePathForSearch(QString());
}

void SiteFixture::addUser(const QString &name, bool fullRights) {
    site::UserOptions u;
    u.userName = name;
    u.password = kPassword;
    u.perNo = name == kUser ? kPerNo : QString();
    u.fullName = QStringLiteral("John Quincy Doe");
    u.fullRights = fullRights;
    u.mustChange = false;
    site::addUser(site->siteDir(), u);
}

ui::ModalDriver::Step signInStep(const QString &user, const QString &password) {
    // The name and password are captured by value because the step runs after this function has
    // returned.
    return [user, password](ui::ModalWindow &w) {
        w.setText("edtUserName", user);
        w.setText("edtPassword", password);
        w.click("btnLogin");
    };
}

} // namespace tvxtest
