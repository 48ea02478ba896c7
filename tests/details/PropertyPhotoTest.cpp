// The item dialog's "Add / Change" reads the picked photo as a regular file of a photo's size: a
// FIFO, a device or an oversized file is refused with the reason and the photo stays as it was.
#include "ChildWorkstation.h"
#include "details/frmPropertyAddEdit.h"
#include "harness/ScriptedResponder.h"
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray jpegOf(Qt::GlobalColor colour) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return jpeg;
}

// Run only as the child of the test below, which ends it when it hangs.
TEST(PropertyPhotoChild, DISABLED_ReadsThePickedFile) {
    if (qEnvironmentVariableIsEmpty("TVX_CHILD_PHOTO"))
        GTEST_SKIP() << "run by PickedPhotoIsARegularFile";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray kept = jpegOf(Qt::red);
    QFile photo(dir.filePath("ring.jpg"));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write(kept);
    photo.close();
    const QString fifo = dir.filePath("pipe.jpg");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile big(dir.filePath("big.jpg"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(32LL * 1024 * 1024 + 1));
    big.close();

    TfrmPropertyAddEdit dialog;
    QString picked;
    TfrmPropertyAddEdit::SetPhotoPicker([&picked](QWidget *) { return picked; });
    picked = photo.fileName();
    dialog.btnAddImage->click();
    EXPECT_EQ(dialog.Photo(), kept);
    const struct {
        QString file, reason;
    } refused[] = {{fifo, QStringLiteral("Not a regular file")},
                   {QStringLiteral("/dev/zero"), QStringLiteral("Not a regular file")},
                   {big.fileName(), QStringLiteral("The file is larger than 33554432 bytes")}};
    for (const auto &r : refused) {
        SCOPED_TRACE(r.file.toStdString());
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Information,
                     QStringLiteral("The file \"%1\" cannot be read: %2").arg(r.file, r.reason));
        picked = r.file;
        dialog.btnAddImage->click();
        boxes.verify();
        EXPECT_EQ(dialog.Photo(), kept);
    }
    TfrmPropertyAddEdit::SetPhotoPicker({});
}

TEST(PropertyPhotoTest, PickedPhotoIsARegularFile) {
    tvxtest::ChildWorkstation child(QStringLiteral("PropertyPhotoChild.DISABLED_ReadsThePickedFile"),
                                    {{"TVX_CHILD_PHOTO", "1"}});
    ASSERT_TRUE(child.finished(60)) << child.output().toStdString();
    EXPECT_TRUE(child.output().contains("[  PASSED  ] 1 test")) << child.output().toStdString();
}

} // namespace
