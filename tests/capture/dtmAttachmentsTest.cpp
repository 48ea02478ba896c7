// The attachment store on both backends: content round trips, batches, temporary copies, names.
#include "DesktopFileCatcher.h"
#include "TestSite.h"
#include "WebAddressCatcher.h"
#include "capture/dtmAttachments.h"
#include "foundation/data/KvxMSQuery.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Checks the attachment store against a real table, once for each backend. The fixture ties a
// store to one connection, one user and the owner B100; the tests put content in from files,
// memory, images or links and compare what comes back. Direct SQL serves to count rows
// independently of the store and to bring a row into a state that a test needs, such as content
// cut short. While a catcher lives, opening an attachment leaves a path or address to examine
// instead of starting a program. Content is random but comes from fixed seeds, so a failing run
// repeats with the same bytes.
QByteArray randomBytes(qint64 n, quint32 seed) {
    QByteArray b(int(n), Qt::Uninitialized);
    QRandomGenerator g(seed);
    for (qint64 i = 0; i < n; ++i) b[int(i)] = char(g.bounded(256));
    return b;
}

QString writeFile(const QString &path, const QByteArray &content) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Returning the path lets a call be nested in the use of the file. The QFile closes as it goes
    // out of scope, so the content is on disk by then.
    return path;
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

class AttachmentStoreTest : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        jail = site->open("JAIL");
        store = std::make_unique<TdtmAttachments>();
        store->SetConnection(jail.get());
        store->SetTableName("TvxAttachments");
        // Rows added through this store carry this key as AddedByFKey, which the test with two key
        // fields relies on.
        store->SetUserFKey("OFF7");
        store->SetAttachedToFKey("B100");
    }
    int rowCount(const QString &owner = "B100") {
        // The count goes straight to the table, so it holds even if the store's own list is out of
        // date.
        return jail->scalar("SELECT COUNT(*) FROM TvxAttachments WHERE AttachedToFKey = :K", {{"K", owner}}).toInt();
    }
    // Members are destroyed from last to first: the store goes before the connection it uses, and
    // the connection before the site that opened it.
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<db::Connection> jail;
    std::unique_ptr<TdtmAttachments> store;
    QTemporaryDir tmp;
};

TEST_P(AttachmentStoreTest, ContentRoundTripsByteForByteAtEveryChunkBoundary) {
    const struct {
        const char *what;
        qint64 size;
    } cases[] = {{"empty", 0},
                 {"one byte", 1},
                 {"three bytes", 3},
                 {"exactly one chunk", kAttachmentChunkSize},
                 {"one chunk and one byte", kAttachmentChunkSize + 1},
                 {"several chunks", 3 * kAttachmentChunkSize + 17}};
    quint32 seed = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The seed goes up in this call, so each case has other bytes and other file names. The
        // first uses seed 1 and the file in2.bin.
        const QByteArray content = randomBytes(c.size, seed++);
        const QString src = writeFile(tmp.filePath(QStringLiteral("in%1.bin").arg(seed)), content);
        const QString key = store->AddFileAttachment(src);
        // The list computes the size on the server.
        ASSERT_TRUE(store->LocateAttachment(key));
        // CurrentAttachment() is the row that LocateAttachment has just moved to, so the two calls
        // belong together.
        EXPECT_EQ(store->CurrentAttachment()->Size, c.size);
        EXPECT_EQ(store->CurrentAttachment()->FileName, QFileInfo(src).fileName());
        EXPECT_EQ(store->ReadAttachment(key), content);
        const QString out = tmp.filePath(QStringLiteral("out%1.bin").arg(seed));
        ASSERT_TRUE(store->SaveAttachmentToFile(key, out));
        EXPECT_EQ(readFile(out), content);
        // From memory (the signing window's path) the same.
        const QString key2 = store->AddBytesAttachment("mem.bin", content, "note");
        EXPECT_EQ(store->ReadAttachment(key2), content);
    }
}

TEST_P(AttachmentStoreTest, ListShowsOwnersRowsWithSizeTextsAndSeveralKeyValues) {
    store->AddBytesAttachment("b.txt", QByteArray(2048, 'x'));
    store->AddBytesAttachment("a.pdf", QByteArray(5, 'x'));
    TdtmAttachments other;
    other.SetConnection(jail.get());
    other.SetTableName("TvxAttachments");
    // Fields and values are both separated by semicolons and paired by position: AttachedToFKey
    // with B100, AddedByFKey with OFF7. A row must match both, so SOMEONE as the second value
    // finds nothing.
    other.SetAttachedToFKeyFields("AttachedToFKey;AddedByFKey");
    other.SetAttachedToFKey("B100;OFF7");
    EXPECT_EQ(other.RecordCount(), 2);
    other.SetAttachedToFKey("B100;SOMEONE");
    EXPECT_EQ(other.RecordCount(), 0);
    // A value with a quote is a value, not SQL.
    other.SetAttachedToFKey("B100' OR '1'='1;OFF7");
    EXPECT_EQ(other.RecordCount(), 0);

    const auto &list = store->AttachmentList();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0)->FileName, "a.pdf"); // by file name
    EXPECT_EQ(list.Items(1)->Size, 2048);
    EXPECT_FALSE(list.Items(0)->Icon.isNull());
    EXPECT_EQ(store->qryAttachmentList->fieldByName("SizeDisplay")->asString().trimmed(), "5 bytes");
    // The text is padded on the left, which is why the other checks trim it. The steps are 1024:
    // 2048 bytes are 2.00 KB, and 1572864 bytes are 1.50 MB.
    EXPECT_EQ(AttachmentSizeText(5), "              5 bytes");
    EXPECT_EQ(AttachmentSizeText(2048).trimmed(), "2.00 KB");
    EXPECT_EQ(AttachmentSizeText(3 * 1048576 / 2).trimmed(), "1.50 MB");

    // An empty owner closes the list, and the count is then 0 and not an error.
    store->SetAttachedToFKey("");
    EXPECT_FALSE(store->DataSetActive());
    EXPECT_EQ(store->RecordCount(), 0);
}

TEST_P(AttachmentStoreTest, ABatchThatMeetsAnUnreadableFileLeavesNothing) {
    const QString good = writeFile(tmp.filePath("good.txt"), "good");
    const QString gone = tmp.filePath("vanished.txt");
    try {
        // The readable file comes first, so its row would be left behind if the batch were not
        // undone as a whole.
        store->AddFileAttachments({good, gone});
        FAIL() << "a missing file must fail the batch";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains("vanished.txt")) << e.what();
    }
    EXPECT_EQ(rowCount(), 0);
    // The failed batch must also end its transaction, or later work on this connection would fall
    // inside it.
    EXPECT_FALSE(jail->inTransaction());
    // The batch succeeds as a whole otherwise.
    const QString good2 = writeFile(tmp.filePath("good2.txt"), "");
    // good2.txt is empty, which counts as valid content and not as a failed read.
    EXPECT_EQ(store->AddFileAttachments({good, good2}).size(), 2);
    EXPECT_EQ(rowCount(), 2);
}

TEST_P(AttachmentStoreTest, AnAttachmentCutShortWhileReadIsRefusedWithAClearMessage) {
    // Two chunks and five bytes need more than one read, which leaves a moment in between at which
    // the row can change.
    const QByteArray content = randomBytes(2 * kAttachmentChunkSize + 5, 9);
    const QString key = store->AddBytesAttachment("big.bin", content);
    const QString out = tmp.filePath("big.out");
    bool cut = false;
    // The progress callback is used to get in while the store is reading. It shortens the content
    // on its first call; the flag keeps later calls from running the update again.
    auto cutter = [&](QObject *, int, const QString &msg) {
        EXPECT_EQ(msg, "Processing attachment...");
        if (cut) return;
        cut = true;
        jail->execute("UPDATE TvxAttachments SET Attachment = substr(Attachment, 1, 10) WHERE UniqueKey = :K",
                      {{"K", key}});
    };
    try {
        store->SaveAttachmentToFile(key, out, cutter);
        FAIL() << "a short read must not pass";
    } catch (const db::Error &e) {
        // Ten bytes are left where the full length was expected, and the message must say so
        // instead of passing the rest off as the file.
        EXPECT_TRUE(e.message().contains("incomplete")) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(out)); // no half file
}

TEST_P(AttachmentStoreTest, OpeningMakesAPrivateCopyThatGoesWithTheStore) {
    tvxtest::DesktopFileCatcher catcher;
    const QString key = store->AddBytesAttachment("report.txt", "hello");
    store->OpenAttachment(key);
    // The second opening of the same attachment must not overwrite the first copy, which a program
    // may still hold open. It gets the name "report (2).txt".
    store->OpenAttachment(key);
    ASSERT_EQ(catcher.opened.size(), 2);
    const QString folder = store->TempCopyFolder();
    EXPECT_EQ(QFileInfo(catcher.opened[0]).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_EQ(QFileInfo(catcher.opened[0]).fileName(), "report.txt");
    EXPECT_EQ(QFileInfo(catcher.opened[1]).fileName(), "report (2).txt");
    EXPECT_EQ(readFile(catcher.opened[1]), "hello");
    // Owner read and write only (mode 0600), in an owner-only folder (0700).
    EXPECT_EQ(int(QFile::permissions(catcher.opened[0]) & 0x7077), int(QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(int(QFile::permissions(folder) & 0x7077), int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Destroying the store is what removes the copies and their folder, so the folder's name had
    // to be taken before.
    store.reset();
    EXPECT_FALSE(QFileInfo::exists(catcher.opened[0]));
    EXPECT_FALSE(QFileInfo::exists(catcher.opened[1]));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_P(AttachmentStoreTest, StoredNamesAreNeverUsedAsPaths) {
    tvxtest::DesktopFileCatcher catcher;
    const struct {
        const char *stored;
        const char *onDisk;
    } cases[] = {{"../../etc/passwd", "passwd"},
                 {"..\\..\\boot.ini", "boot.ini"},
                 {"C:evil.exe", "Cevil.exe"},
                 {"C:\\Windows\\x.dll", "x.dll"},
                 {"..", "attachment"},
                 {"a\nb\tc\x01.txt", "abc.txt"},
                 {"/abs/path.txt", "path.txt"},
                 {"what?<>|*.doc", "what.doc"}};
    const QString folder = QFileInfo(store->TempCopyFolder()).absoluteFilePath();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        // The naming function is tried by itself first, then through a real opening. When nothing
        // usable is left of a name, as with "..", it becomes "attachment".
        EXPECT_EQ(AttachmentDiskFileName(QString::fromLatin1(c.stored)), QString::fromLatin1(c.onDisk));
        const QString key = store->AddBytesAttachment("x.bin", "data");
        // The name is set by SQL so that it is in the row exactly as given, whatever the store
        // does with names when adding.
        jail->execute("UPDATE TvxAttachments SET FileName = :N WHERE UniqueKey = :K",
                      {{"N", QString::fromLatin1(c.stored)}, {"K", key}});
        // The list is emptied so that it holds just this case's path.
        catcher.opened.clear();
        store->OpenAttachment(key);
        ASSERT_EQ(catcher.opened.size(), 1);
        // The same folder in every case shows that no part of a stored name led elsewhere. The
        // resulting names all differ, so no number is added to them.
        EXPECT_EQ(QFileInfo(catcher.opened[0]).absolutePath(), folder);
        EXPECT_EQ(QFileInfo(catcher.opened[0]).fileName(), QString::fromLatin1(c.onDisk));
    }
}

TEST_P(AttachmentStoreTest, WebLinksAreStoredAsShortcutsAndOnlyWebAddressesAreTaken) {
    const QString key = store->AddURLAttachment("https://example.org/forms/warrant.html");
    ASSERT_TRUE(store->LocateAttachment(key));
    // The name is the address without its scheme and slashes, with .html replaced by .url. The
    // full address is kept in the comment and in the content.
    EXPECT_EQ(store->CurrentAttachment()->FileName, "example.orgformswarrant.url");
    EXPECT_EQ(store->CurrentAttachment()->Comments, "https://example.org/forms/warrant.html");
    EXPECT_EQ(store->ReadAttachment(key), "[InternetShortcut]\r\nURL=https://example.org/forms/warrant.html");
    // The refused ones are a blank in the host, three schemes other than http and https, an
    // address with no scheme, and an empty text.
    for (const char *bad : {"https://exa mple.org/", "file:///etc/passwd", "javascript:alert(1)", "ftp://x.org/a",
                            "example.org", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(store->AddURLAttachment(QString::fromLatin1(bad)), db::Error);
    }
    // Only the good link has a row; the refused ones left nothing behind.
    EXPECT_EQ(rowCount(), 1);

    // Opening hands the address to the browser, not a file copy.
    WebAddressCatcher web;
    tvxtest::DesktopFileCatcher files;
    store->OpenAttachment(key);
    ASSERT_EQ(web.opened.size(), 1);
    EXPECT_EQ(web.opened[0].toString(), "https://example.org/forms/warrant.html");
    EXPECT_TRUE(files.opened.isEmpty());
    // A stored shortcut to a non-web scheme is refused.
    const QString bad = store->AddBytesAttachment("bad.url", "[InternetShortcut]\r\nURL=file:///etc/shadow");
    // Content added as bytes may hold a shortcut to anything, so the scheme is checked again at
    // the time of opening.
    EXPECT_THROW(store->OpenAttachment(bad), EKvxURLOpenError);
    EXPECT_TRUE(files.opened.isEmpty());
    // A shortcut without an address opens as a file.
    const QString empty = store->AddBytesAttachment("plain.url", "[Other]\r\nX=1");
    store->OpenAttachment(empty);
    EXPECT_EQ(files.opened.size(), 1);
}

TEST_P(AttachmentStoreTest, ImagesAreStoredAsJpeg) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString key = store->AddImageAttachment(img, "ClipboardImage.jpg");
    const QByteArray stored = store->ReadAttachment(key);
    // FF D8 are the two bytes that begin a JPEG file, so the stored content itself is JPEG, not
    // just its name. Pixels are not compared, as the format loses detail.
    EXPECT_TRUE(stored.startsWith("\xFF\xD8"));
    QImage back;
    ASSERT_TRUE(back.loadFromData(stored, "JPG"));
    EXPECT_EQ(back.size(), img.size());
}

TEST(AttachmentHelpers, UniqueNamesAndTables) {
    QTemporaryDir d;
    const QString p = d.filePath("a.txt");
    // A free name comes back as it is. Otherwise the number starts at 2, goes before the extension
    // and rises until no such file exists: a.txt, a (2).txt, a (3).txt.
    EXPECT_EQ(GetUniqueFileName(p, false), p);
    writeFile(p, "x");
    EXPECT_EQ(GetUniqueFileName(p, false), d.filePath("a (2).txt"));
    writeFile(d.filePath("a (2).txt"), "x");
    EXPECT_EQ(GetUniqueFileName(p, false), d.filePath("a (3).txt"));
    writeFile(d.filePath("noext"), "x");
    EXPECT_EQ(GetUniqueFileName(d.filePath("noext"), false), d.filePath("noext (2)"));
    EXPECT_EQ(TdtmAttachments::CleanFileName("a\\b/c:d*e?f<g>h|i"), "abcdefghi");
    TdtmAttachments s;
    // The first name carries a second SQL statement. The next one is a plain word and is refused
    // as well, so being well formed is not enough.
    EXPECT_THROW(s.SetTableName("TvxAttachments; DROP TABLE X"), db::Error);
    EXPECT_THROW(s.SetTableName("JailTransLog"), db::Error);
}

// Only the fixture's tests are repeated for each backend. AttachmentHelpers needs no database and
// runs once.
INSTANTIATE_TEST_SUITE_P(Backends, AttachmentStoreTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
