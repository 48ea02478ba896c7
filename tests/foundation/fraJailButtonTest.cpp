/*
 * Checks that a jail button's type decides its caption, image and modal result, that a host can
 * keep a result of its own, and that a press ends the host dialog with that result.
 */
#include "foundation/forms/fraJailButton.h"
#include "QtPrint.h"
#include "harness/ModalDriver.h"
#include <QDialog>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(fraJailButton, TypesSetImageCaptionAndModalResult) {
    TfraJailButton b;
    EXPECT_EQ(b.ButtonType(), btClose);
    struct Case {
        TJailButtonType type;
        QString caption;
        int result;
        bool hasImage;
    };
    // A new button is already btClose, and setting the current type again does nothing, so btClose
    // comes last to be a real change.
    for (const Case &c : QList<Case>{
             {btCancel, "&Cancel", 2, true}, {btNone, "Not Set", 0, false}, {btClose, "&Close", 3, true}}) {
        b.SetButtonType(c.type);
        EXPECT_EQ(b.bbButton->text(), c.caption);
        EXPECT_EQ(b.ModalResult(), c.result);
        EXPECT_EQ(!b.bbButton->icon().isNull(), c.hasImage);
    }
    EXPECT_EQ(b.ilButton.size(), 4);
    for (const QPixmap &pm : b.ilButton)
        EXPECT_EQ(pm.size(), QSize(24, 24));
    EXPECT_FALSE(b.bbButton->icon().pixmap(24, QIcon::Disabled).isNull());
}

TEST(fraJailButton, AHostThatSetsModalResultsKeepsItsOwn) {
    TfraJailButton b;
    b.AppSetsModalResults = true;
    b.SetModalResult(7);
    b.SetButtonType(btCancel);
    EXPECT_EQ(b.bbButton->text(), "&Cancel");
    EXPECT_EQ(b.ModalResult(), 7);

    // Setting the current type again changes nothing.
    b.AppSetsModalResults = false;
    // The altered caption is the probe: had the type been applied again, the text would be
    // "&Cancel" and the result 2.
    b.bbButton->setText("Host's caption");
    b.SetButtonType(btCancel);
    EXPECT_EQ(b.bbButton->text(), "Host's caption");
    EXPECT_EQ(b.ModalResult(), 7);
}

TEST(fraJailButton, PressingItClosesTheHostWithItsResult) {
    QDialog host;
    host.setObjectName("frmHost");
    auto *frame = new TfraJailButton(&host);
    auto *layout = new QVBoxLayout(&host);
    layout->addWidget(frame);
    ui::ModalDriver driver;
    driver.then("frmHost", [](ui::ModalWindow &w) { w.click("bbButton"); });
    // The frame keeps its initial type, btClose, hence 3.
    EXPECT_EQ(host.exec(), 3);
}
