/*
 * Opens the jail legend dialog once, checks its title, its two group boxes and the order of its
 * label texts, and closes it through its button.
 */
#include "mainwindow/frmJailLegend.h"
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(JailLegend, ShowsBothLegendsAndClosesWithOk) {
    TfrmJailLegend legend;
    EXPECT_EQ(legend.windowTitle(), "Jail Legend");
    auto *tarvex = legend.findChild<QGroupBox *>("gbTarvexLegend");
    auto *incident = legend.findChild<QGroupBox *>("gbIncidentLegend");
    ASSERT_TRUE(tarvex && incident);
    EXPECT_EQ(tarvex->title(), "Tarvex, Medical && Move"); // shows one ampersand
    EXPECT_EQ(incident->title(), "Jail Incident");
    QStringList texts;
    for (QLabel *l : legend.findChildren<QLabel *>())
        if (!l->text().isEmpty()) texts << l->text();
    EXPECT_EQ(texts, (QStringList{"Female", "Male", "Unknown", "Unapproved", "Approved"}));

    // exec() blocks in its own event loop, so the click is queued first; the zero timer fires once
    // that loop runs, and 1 is QDialog::Accepted.
    QTimer::singleShot(0, &legend, [&legend] {
        QTest::mouseClick(legend.findChild<QPushButton *>("btnClose"), Qt::LeftButton);
    });
    EXPECT_EQ(legend.exec(), 1);
}
