#pragma once
// A test site with the four CIC service addresses pointing at a fake service on the loopback
// address, and short waits.
#include "FakeCicService.h"
#include "SiteFixture.h"
#include "cic/CicClient.h"
#include "cic/CicService.h"
#include "cic/CicWorkingMessageForm.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace cictest {

inline const char *const kServiceNames[] = {"CIC_WEB_SERVICE_URL", "CONFIG_WEB_SERVICE_URL",
                                            "MESSAGING_WEB_SERVICE_URL", "SWITCH_WEB_SERVICE_URL"};

class CicFixture : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        jail = site->open(QStringLiteral("JAIL"));
        fake = std::make_unique<tvxtest::FakeCicService>();
        savedTimes = CicWaitTimes();
        savedTimeout = CicRequestTimeoutMs();
        SetCicRequestTimeoutMs(5000);
        CicWaitTimes() = TCicWaitTimes{50, 5000, 5000, 2000};
    }
    void TearDown() override {
        CicWaitTimes() = savedTimes;
        SetCicRequestTimeoutMs(savedTimeout);
        fake.reset();
        jail.reset();
        SiteFixture::TearDown();
    }

    void addService(const char *name, const QString &address) {
        jail->execute(
            QStringLiteral("INSERT INTO CfgWebServices (ServiceName, ServiceAddress) VALUES (:N, :A)"),
            {{QStringLiteral("N"), QLatin1String(name)}, {QStringLiteral("A"), address}});
    }
    // The four rows, at the fake service.
    void configure() {
        const char *const paths[] = {"cic", "config", "messaging", "switch"};
        for (int i = 0; i < 4; ++i)
            addService(kServiceNames[i], fake->url(QLatin1String(paths[i])));
    }
    int requestRows() { return jail->scalar(QStringLiteral("SELECT COUNT(*) FROM CICRequest")).toInt(); }
    int replyRows() { return jail->scalar(QStringLiteral("SELECT COUNT(*) FROM CicReplies")).toInt(); }

    // A new fake service, the four rows at it, and no requests or replies kept: one case of a table.
    void restart() {
        fake = std::make_unique<tvxtest::FakeCicService>();
        jail->execute(QStringLiteral("DELETE FROM CfgWebServices"));
        jail->execute(QStringLiteral("DELETE FROM CICRequest"));
        jail->execute(QStringLiteral("DELETE FROM CicReplies"));
        configure();
    }

    // One wanted check of ADAMS,ANN: whether it was answered, and the error it raised (else empty).
    std::pair<bool, QString> check(const std::shared_ptr<TCicService> &service) {
        try {
            return {ShowCicWorkingMessage(service, {"ADAMS", "ANN", "", "", "", "KB1", "JDOE"}, *jail), {}};
        } catch (const std::exception &e) {
            return {false, QString::fromUtf8(e.what())};
        }
    }
    // The error raised holds this text, or none was raised (null).
    static void expectRaised(const QString &raised, const char *text) {
        if (text) {
            EXPECT_TRUE(raised.contains(QLatin1String(text))) << "raised: " << raised.toStdString();
        } else {
            EXPECT_EQ(raised, QString());
        }
    }

    // The wait window's step: it stays open while the windows it opens are handled; the step ends
    // when it closes.
    static ui::ModalDriver::Step waitWindowStep() {
        return [](ui::ModalWindow &w) {
            QPointer<QWidget> window = w.widget();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window || !window->isVisible(); }, 20000));
        };
    }

    std::unique_ptr<db::Connection> jail;
    std::unique_ptr<tvxtest::FakeCicService> fake;
    TCicWaitTimes savedTimes;
    int savedTimeout = 0;
};

} // namespace cictest
