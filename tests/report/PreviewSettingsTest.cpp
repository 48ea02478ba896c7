// The preview keeps nothing on the workstation: after previewing, exporting and printing, the
// user's settings folder holds no file of the engine or of the dialogs it opened.
#include "harness/ModalDriver.h"
#include "platform/report/Document.h"
#include "platform/report/PreviewWindow.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Points the user's settings at an empty temporary folder, drives the preview window through an
// export that is accepted and a print dialog that is cancelled, then expects the folder to be
// still empty. The exported file goes to a second folder, so it cannot be mistaken for a settings
// file.
TEST(PreviewSettingsTest, PreviewExportAndPrintWriteNoSettingsFile) {
    QTemporaryDir home, out;
    ASSERT_TRUE(home.isValid() && out.isValid());
    // Read before the redirection, since the path is process-wide and has to be put back for later
    // tests.
    const QString before =
        QFileInfo(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("t")).fileName())
            .absolutePath();
    auto settingsIn = [](const QString &folder) {
        for (QSettings::Format f : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(f, QSettings::UserScope, folder);
    };
    settingsIn(home.path());

    report::Document doc;
    report::Page page;
    page.size = QSizeF(215.9, 279.4);
    report::DrawItem line;
    line.kind = report::DrawItem::Kind::Text;
    line.text = QStringLiteral("ROSTER");
    line.rect = QRectF(10, 10, 60, 6);
    page.items.push_back(line);
    doc.pages.push_back(page);

    const QString pdf = out.path() + QStringLiteral("/roster.pdf");
    {
        // The window is destroyed at the end of this block, so anything saved on closing still
        // lands in the watched folder.
        report::PreviewWindow w(doc, {});
        w.show();
        ui::ModalDriver driver;
        // The step is queued before the action that opens the dialog is triggered.
        driver.then("dlgExport", [&](ui::ModalWindow &d) {
            qobject_cast<QFileDialog *>(d.widget())->setDirectory(out.path());
            d.find<QLineEdit>("fileNameEdit")->setText(QStringLiteral("roster.pdf"));
            d.accept();
        });
        w.findChild<QAction *>("actExport")->trigger();
        driver.verify();
        driver.then([](ui::ModalWindow &d) { d.reject(); }); // the print dialog, cancelled
        w.findChild<QAction *>("actPrint")->trigger();
        driver.verify();
    }
    settingsIn(before);
    EXPECT_TRUE(QFile::exists(pdf)) << "the export was written";
    // Hidden entries count too, as settings folders often start with a dot.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{});
}

} // namespace
