// The preview opens on its page, not in its zoom box, when every window opens on its first box:
// the keys that turn and scroll pages reach the page, and digits typed change no zoom.
#include "QtPrint.h"
#include "harness/ModalDriver.h"
#include "platform/report/Document.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/OpeningFocus.h"
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(PreviewKeys, OpensOnItsPageNotInTheZoomBox) {
    ui::openDialogsOnTheirFirstBox();
    report::Document doc;
    for (int i = 0; i < 3; ++i) {
        report::Page page;
        page.size = QSizeF(215.9, 279.4);
        doc.pages.push_back(page);
    }
    report::PreviewWindow w(doc, {});
    w.setObjectName(QStringLiteral("ppPrintPreview"));
    QString focused;
    bool zoomTyped = true;
    int page = -1;
    ui::ModalDriver driver;
    driver.then("ppPrintPreview", [&](ui::ModalWindow &m) {
        focused = m.focusOnActivation();
        QWidget *f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        auto *zoom = m.find<QLineEdit>(QStringLiteral("edtZoom"));
        QTest::keyClicks(f, "5");
        zoomTyped = zoom->isModified();
        QTest::keyClick(f, Qt::Key_PageDown);
        page = w.viewer()->pageIndex();
        m.reject();
    });
    w.exec();
    driver.verify();
    EXPECT_EQ(focused, QStringLiteral("sbPreview"));
    EXPECT_FALSE(zoomTyped);
    EXPECT_EQ(page, 1);
}
