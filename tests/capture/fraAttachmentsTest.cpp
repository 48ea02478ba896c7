// The attachments frame as an officer uses it: adding files, links and clipboard images, comments,
// the delete rule, keys and the audit rows.
#include "capture/fraAttachments.h"
#include "TestSite.h"
#include "capture/dtmAttachments.h"
#include "foundation/data/KvxMSQuery.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "platform/ui/DataSetModel.h"
#include "support/ChildWorkstation.h"
#include "support/GridFit.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The open and save dialogs answered by the test.
class TestFrame : public TfraAttachments {
public:
    using TfraAttachments::TfraAttachments;
    QStringList filesToAttach;
    QString saveTo;
    int fileDialogs = 0;
    QStringList ChooseFilesToAttach() override {
        ++fileDialogs;
        return filesToAttach;
    }
    QString ChooseSaveFileName(const QString &) override { return saveTo; }
};

struct AuditRow {
    TkvxTransEventType event;
    QString key, note;
};

class AttachmentsFrameTest : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        jail = site->open("JAIL");
        frame = std::make_unique<TestFrame>();
        frame->resize(900, 400);
        frame->show();
        frame->SetConnection(jail.get());
        frame->SetTableName("TvxAttachments");
        frame->SetAttachedToFKey("B7");
        frame->SetUserFKey("OFF1");
        frame->SetAuditWriter([this](TkvxTransEventType e, const QString &k, const QString &n) { audit.push_back({e, k, n}); });
    }
    QString file(const QString &name, const QByteArray &content) {
        QFile f(tmp.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }
    int rows() { return jail->scalar("SELECT COUNT(*) FROM TvxAttachments WHERE AttachedToFKey = 'B7'").toInt(); }
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<db::Connection> jail;
    std::unique_ptr<TestFrame> frame;
    std::vector<AuditRow> audit;
    QTemporaryDir tmp;
};

TEST_P(AttachmentsFrameTest, AddingFilesListsThemByNameAndWritesAuditRows) {
    EXPECT_TRUE(frame->tbAdd->isEnabled());
    EXPECT_FALSE(frame->tbOpen->isEnabled());
    EXPECT_FALSE(frame->tbDelete->isEnabled());
    // The capture entries wait for their devices.
    EXPECT_FALSE(frame->actAddImageFromScanner->isEnabled());
    EXPECT_FALSE(frame->actSound->isEnabled());
    EXPECT_FALSE(frame->actPicture->isEnabled());

    frame->filesToAttach = {file("warrant.pdf", "%PDF-1.4 x"), file("empty.txt", "")};
    frame->actAddFromFile->trigger();
    ASSERT_EQ(frame->RecordCount(), 2);
    EXPECT_EQ(frame->Model->data(frame->Model->index(0, 1)).toString(), "empty.txt");
    EXPECT_EQ(frame->Model->data(frame->Model->index(1, 1)).toString(), "warrant.pdf");
    EXPECT_EQ(frame->Model->data(frame->Model->index(1, 2)).toString(), "10 bytes");
    EXPECT_FALSE(frame->Model->data(frame->Model->index(1, 0), Qt::DecorationRole).isNull());
    ASSERT_EQ(audit.size(), 2u);
    EXPECT_EQ(audit[0].event, etAdd);
    EXPECT_EQ(audit[0].note, "Add attachment: warrant.pdf");
    EXPECT_TRUE(frame->tbOpen->isEnabled());
    EXPECT_TRUE(frame->tbDelete->isEnabled());

    // A file gone before the add: a clear message, nothing of the batch stored.
    ui::ScriptedResponder boxes;
    boxes.expectContaining("gone.txt");
    frame->filesToAttach = {file("kept.txt", "k"), tmp.filePath("gone.txt")};
    frame->actAddFromFile->trigger();
    boxes.verify();
    EXPECT_EQ(rows(), 2);

    // Saving the current row to a chosen file.
    frame->saveTo = tmp.filePath("copy.pdf");
    frame->dtmAttachments()->LocateAttachment(audit[0].key);
    frame->actSaveAs->trigger();
    QFile copy(frame->saveTo);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "%PDF-1.4 x");
    EXPECT_EQ(audit.back().event, etExport);
}

// Files added to a list that opened empty show their names and dates whole while the grid has
// room beside them; a name longer than the grid shows whole in its tool tip.
TEST_P(AttachmentsFrameTest, AddedFilesShowWholeWhileTheGridHasRoom) {
    ASSERT_EQ(frame->RecordCount(), 0);
    frame->filesToAttach = {file("Court order for protective custody 2026-12-17.pdf", "%PDF-1.4 x")};
    frame->actAddFromFile->trigger();
    ASSERT_EQ(frame->RecordCount(), 1);
    EXPECT_EQ(tvxtest::cutColumns(frame->wdgrAttachments), QStringList());

    const QString longName = QString(70, QLatin1Char('W')) + QStringLiteral(".txt"); // the longest kept
    frame->filesToAttach = {file(longName, "n")};
    frame->actAddFromFile->trigger();
    ASSERT_EQ(frame->RecordCount(), 2);
    bool found = false;
    for (int r = 0; r < frame->Model->rowCount(); ++r) {
        const QModelIndex name = frame->Model->index(r, 1);
        if (name.data().toString() != longName) continue;
        found = true;
        EXPECT_LT(frame->wdgrAttachments->columnWidth(1),
                  static_cast<const QAbstractItemView *>(frame->wdgrAttachments)->sizeHintForColumn(1))
            << "the name is longer than the grid";
        EXPECT_EQ(name.data(Qt::ToolTipRole).toString(), longName);
    }
    EXPECT_TRUE(found);
}

// The size limit is what the database holds in one value (2 GB at most): one byte more is refused
// with the limit named, before anything is written, through the frame and through the store.
TEST_P(AttachmentsFrameTest, TheSizeLimitIsTheDatabasesAndRefusesOneByteMore) {
    const bool pg = GetParam() == db::Backend::PostgreSQL;
    // PostgreSQL: one bytea allocation of 1 GB less a byte, less its header; SQLite: its
    // length limit (1,000,000,000 by default), less room for the row's other columns.
    const qint64 limit = pg ? 1073741819LL : 999934464LL;
    const QString tooLarge =
        pg ? QStringLiteral("[dvd.iso] is too large to be added as an attachment. The largest "
                            "file this database can store is 1,073,741,819 bytes (1024.00 MB).")
           : QStringLiteral("[dvd.iso] is too large to be added as an attachment. The largest "
                            "file this database can store is 999,934,464 bytes (953.61 MB).");
    ui::ScriptedResponder boxes;
    EXPECT_TRUE(frame->CanAddFile("dvd.iso", limit));
    boxes.expect(ui::BoxIcon::Error, tooLarge);
    ASSERT_FALSE(frame->CanAddFile("dvd.iso", limit + 1));
    boxes.verify();

    // A file of that size (sparse: nothing is read) chosen in the dialog: refused, nothing stored.
    QFile big(tmp.filePath("dvd.iso"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(limit + 1));
    big.close();
    frame->filesToAttach = {big.fileName()};
    boxes.expect(ui::BoxIcon::Error, tooLarge);
    frame->actAddFromFile->trigger();
    boxes.verify();
    EXPECT_EQ(rows(), 0);
    // The store refuses it too, with no row left behind.
    EXPECT_THROW(frame->dtmAttachments()->AddFileAttachment(big.fileName()), db::Error);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(audit.empty());
}

// A FIFO nobody writes to, or a device without an end, would hold the window for ever: only
// regular files are read. Run in a child with a time limit, where such a hang fails the test.
TEST_P(AttachmentsFrameTest, AddFromFileReadsRegularFilesOnly) {
    tvxtest::ChildWorkstation child(
        QStringLiteral("Backends/AttachmentsFrameTest.DISABLED_FilesThatAreNotRegular/") +
            QLatin1String(tvxtest::backendText(GetParam())),
        {{"TVX_CHILD_NOT_REGULAR", "1"}});
    ASSERT_TRUE(child.finished(60)) << child.output().toStdString();
    EXPECT_TRUE(child.output().contains("[  PASSED  ] 1 test")) << child.output().toStdString();
}

TEST_P(AttachmentsFrameTest, DISABLED_FilesThatAreNotRegular) {
    if (qEnvironmentVariableIsEmpty("TVX_CHILD_NOT_REGULAR"))
        GTEST_SKIP() << "run by AddFromFileReadsRegularFilesOnly";
    const QString fifo = tmp.filePath("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &f : {fifo, QStringLiteral("/dev/zero")}) {
        ui::ScriptedResponder boxes;
        boxes.expect(QStringLiteral("The file \"%1\" cannot be read: Not a regular file").arg(f));
        frame->filesToAttach = {file("kept.txt", "k"), f};
        frame->actAddFromFile->trigger();
        boxes.verify();
        EXPECT_EQ(rows(), 0);
    }
}

TEST_P(AttachmentsFrameTest, WebAddressesAndClipboardImages) {
    ui::ScriptedResponder boxes;
    boxes.expect("Enter URL", ui::Answer{ui::Ok, "http://court.example/docket 12"});
    boxes.expectContaining("is not a web address");
    frame->actAddURL->trigger();
    boxes.expect("Enter URL", ui::Answer{ui::Ok, "https://court.example/docket"});
    frame->actAddURL->trigger();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(frame->dtmAttachments()->CurrentAttachment()->FileName, "court.url"); // everything after the last dot is the extension
    EXPECT_EQ(frame->dtmAttachments()->CurrentAttachment()->Comments, "https://court.example/docket");

    QApplication::clipboard()->setText("only text");
    boxes.expect("No bitmap images are in the clipboard.");
    frame->actAddImageFromClipboard->trigger();
    EXPECT_EQ(rows(), 1);

    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QApplication::clipboard()->setImage(img);
    // A name with a slash is refused and asked again; the extension becomes .jpg.
    boxes.expect("Enter a filename for the clipboard image attachment.", ui::Answer{ui::Ok, "cell/7"});
    boxes.expectContaining("A filename cannot contain");
    boxes.expect("Enter a filename for the clipboard image attachment.", ui::Answer{ui::Ok, "cell 7.png"});
    frame->actAddImageFromClipboard->trigger();
    boxes.verify();
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM TvxAttachments WHERE FileName = 'cell 7.jpg'").toInt(), 1);
}

TEST_P(AttachmentsFrameTest, CommentsAreEditedInTheMemoDialog) {
    frame->dtmAttachments()->AddBytesAttachment("note.txt", "n");
    frame->UpdateButtons();
    ui::ModalDriver driver;
    driver.then("wwMemoDialogComments", [](ui::ModalWindow &w) {
        w.setText("Memo", "Copy given to the inmate");
        w.click("btnOK");
    });
    frame->tbEditComments->click();
    driver.verify();
    EXPECT_EQ(frame->dtmAttachments()->CurrentAttachment()->Comments, "Copy given to the inmate");
    EXPECT_EQ(audit.back().event, etUpdate);
    // Cancel keeps the text.
    driver.then("wwMemoDialogComments", [](ui::ModalWindow &w) {
        w.setText("Memo", "changed");
        w.click("btnCancel");
    });
    frame->tbEditComments->click();
    driver.verify();
    EXPECT_EQ(frame->dtmAttachments()->CurrentAttachment()->Comments, "Copy given to the inmate");
}

TEST_P(AttachmentsFrameTest, DeleteFollowsTheAccessLevelAndAsksFirst) {
    TdtmAttachments *store = frame->dtmAttachments();
    const QString mine = store->AddBytesAttachment("a-mine.txt", "m");
    store->SetUserFKey("OFF2");
    const QString theirs = store->AddBytesAttachment("b-theirs.txt", "t");
    frame->SetUserFKey("OFF1");
    const struct {
        TKvxAccessLevel level;
        bool onMine, onTheirs;
    } cases[] = {{salFull, true, true}, {salLimited, true, false}, {salNone, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.level));
        frame->SetAccessDelete(c.level);
        store->LocateAttachment(mine);
        EXPECT_EQ(frame->tbDelete->isEnabled(), c.onMine);
        store->LocateAttachment(theirs);
        EXPECT_EQ(frame->tbDelete->isEnabled(), c.onTheirs);
    }
    frame->SetAccessDelete(salLimited);
    store->LocateAttachment(mine);
    ui::ScriptedResponder boxes;
    boxes.expect("Delete attachment?", ui::No);
    frame->tbDelete->click();
    EXPECT_EQ(rows(), 2);
    boxes.expect("Delete attachment?", ui::Yes);
    frame->tbDelete->click();
    boxes.verify();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(audit.back().event, etDelete);
    EXPECT_EQ(audit.back().key, mine);
    // Without editing nothing may be deleted or added.
    frame->SetEditingEnabled(false);
    EXPECT_FALSE(frame->tbDelete->isEnabled());
    EXPECT_FALSE(frame->tbAdd->isEnabled());
    EXPECT_TRUE(frame->tbOpen->isEnabled());
}

TEST_P(AttachmentsFrameTest, EditingNeedsAnOpenListAndKeysReachTheAddEntries) {
    frame->SetAttachedToFKey("");
    frame->SetEditingEnabled(true);
    EXPECT_FALSE(frame->EditingEnabled());
    EXPECT_FALSE(frame->tbAdd->isEnabled());
    EXPECT_FALSE(frame->tbRefresh->isEnabled());
    QTest::keyClick(frame->wdgrAttachments, Qt::Key_Insert);
    EXPECT_EQ(frame->fileDialogs, 0);

    frame->SetAttachedToFKey("B7");
    QTest::keyClick(frame->wdgrAttachments, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(frame->fileDialogs, 1);
    QTest::keyClick(frame->tbRefresh, Qt::Key_Insert);
    EXPECT_EQ(frame->fileDialogs, 2);
    // Ctrl+Shift+V does nothing; Ctrl+V looks at the clipboard.
    QApplication::clipboard()->clear();
    ui::ScriptedResponder boxes;
    QTest::keyClick(frame->wdgrAttachments, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(boxes.shown().isEmpty());
    boxes.expect("No bitmap images are in the clipboard.");
    QTest::keyClick(frame->wdgrAttachments, Qt::Key_V, Qt::ControlModifier);
    boxes.verify();
}

TEST_P(AttachmentsFrameTest, TitlesSortTheList) {
    TdtmAttachments *store = frame->dtmAttachments();
    store->AddBytesAttachment("b.txt", QByteArray(300, 'x'), "zebra");
    store->AddBytesAttachment("c.txt", QByteArray(5, 'x'), "apple");
    store->AddBytesAttachment("a.txt", QByteArray(4000, 'x'), "mango");
    auto names = [&] {
        QStringList out;
        for (int r = 0; r < frame->Model->rowCount(); ++r) out << frame->Model->data(frame->Model->index(r, 1)).toString();
        return out;
    };
    EXPECT_EQ(names(), (QStringList{"a.txt", "b.txt", "c.txt"})); // by file name at first
    frame->Model->sort(2, Qt::AscendingOrder);                     // Size: by the stored length
    EXPECT_EQ(names(), (QStringList{"c.txt", "b.txt", "a.txt"}));
    frame->Model->sort(4, Qt::AscendingOrder); // Comments
    EXPECT_EQ(names(), (QStringList{"c.txt", "a.txt", "b.txt"}));
    frame->Model->sort(0, Qt::AscendingOrder); // the icon column sorts by file name
    EXPECT_EQ(names(), (QStringList{"a.txt", "b.txt", "c.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, AttachmentsFrameTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
