/*
 * Checks how help files are opened: compiled help on a network share is copied once into a local
 * folder and opened from the copy, while local files open in place. A catcher object records what
 * would be opened on the desktop, so the tests compare path lists. The fixture gives each test its
 * own share folder, copy folder and dispatcher. Further tests cover the pieces underneath: the
 * copy routine with its result codes, the network path check and the user's temporary folder.
 */
#include "QtPrint.h"
#include "DesktopFileCatcher.h"
#include "foundation/data/JailLib.h"
#include "foundation/forms/KvxHtmlHelp.h"
#include "harness/ScriptedResponder.h"
#include "platform/desktop/OpenFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {


// The data starts 7, 38, 69 and repeats every 251 bytes. As 251 does not divide 4096, a block
// copied twice or to the wrong place changes the content.
QByteArray pattern(qsizetype size) {
    QByteArray b(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char((i * 31 + 7) % 251);
    return b;
}

void writeBytes(const QString &path, const QByteArray &data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The marker text keeps an unreadable file apart from an empty one.
QByteArray readBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A path of this machine written the way a share is named: two leading slashes. Linux reads it
// as the same file, and the dispatcher treats it as one on another computer.
QString asShare(const QString &localPath) {
    return "/" + localPath;
}

// Members are destroyed in reverse order, so tmp should stay first: the dispatcher deletes its
// copies in its destructor, while their folder still exists.
class HtmlHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        source = tmp.filePath("share/help/Ostrivo_Booking.chm");
        writeBytes(source, pattern(3 * 4096 + 100));
        copies = tmp.filePath("copies");
        QDir().mkpath(copies);
        help.TempFolder = copies;
    }
    QStringList copiesMade() const { return QDir(copies).entryList(QDir::Files); }
    QTemporaryDir tmp;
    QString source, copies;
    TKvxHtmlHelp help;
    tvxtest::DesktopFileCatcher desktop;
};

} // namespace

TEST_F(HtmlHelpTest, ANetworkHelpFileIsCopiedOnceAndReused) {
    const QString share = asShare(source);
    ASSERT_TRUE(desktop::isNetworkPath(share));
    help.OpenHTMLHelpFile(nullptr, share, HH_DISPLAY_TOC, 0);
    const QString copy = copies + "/Ostrivo_Booking.chm";
    EXPECT_EQ(copiesMade(), QStringList{"Ostrivo_Booking.chm"});
    EXPECT_EQ(readBytes(copy), readBytes(source));
    EXPECT_EQ(desktop.opened, QStringList{copy});

    // The second request reopens the copy: no second copy.
    QFile::remove(source + ".unused");
    help.OpenHTMLHelpFile(nullptr, share, HH_DISPLAY_TOC, 0);
    EXPECT_EQ(copiesMade(), QStringList{"Ostrivo_Booking.chm"});
    EXPECT_EQ(desktop.opened, (QStringList{copy, copy}));
    ASSERT_EQ(help.slTempFiles.size(), 1);
    // The map is keyed by the path that was asked for, not by the copy's name, which is how a
    // repeated request finds its copy.
    EXPECT_EQ(help.slTempFiles.firstKey(), share);

    // A copy deleted meanwhile is simply made again.
    QFile::remove(copy);
    help.OpenHTMLHelpFile(nullptr, share, HH_DISPLAY_TOC, 0);
    EXPECT_EQ(copiesMade(), QStringList{"Ostrivo_Booking.chm"});
    EXPECT_EQ(help.slTempFiles.size(), 1);
}

// The counter starts at 0 and numbered names end in .CHM. With the plain name and 0 both taken,
// the copy becomes Ostrivo_Booking1.CHM. A file the dispatcher did not make keeps its content,
// even under the very name wanted.
TEST_F(HtmlHelpTest, TakenNamesGetACounterBeforeTheExtension) {
    writeBytes(copies + "/Ostrivo_Booking.chm", "someone else's");
    writeBytes(copies + "/Ostrivo_Booking0.CHM", "also taken");
    help.OpenHTMLHelpFile(nullptr, asShare(source), HH_DISPLAY_TOC, 0);
    EXPECT_EQ(desktop.opened, QStringList{copies + "/Ostrivo_Booking1.CHM"});
    EXPECT_EQ(readBytes(copies + "/Ostrivo_Booking1.CHM"), readBytes(source));
    EXPECT_EQ(readBytes(copies + "/Ostrivo_Booking.chm"), "someone else's");
}

TEST_F(HtmlHelpTest, LocalFilesAndOtherTypesOpenWhereTheyAre) {
    const QString htm = tmp.filePath("share/help/index.htm");
    writeBytes(htm, "<html></html>");
    help.OpenHTMLHelpFile(nullptr, source, HH_DISPLAY_TOC, 0);       // a local .chm
    help.OpenHTMLHelpFile(nullptr, asShare(htm), HH_DISPLAY_TOC, 0); // a network file, not compiled help
    EXPECT_TRUE(copiesMade().isEmpty());
    ASSERT_EQ(desktop.opened.size(), 2);
    EXPECT_EQ(desktop.opened[0], source);
    // The opened path may keep its two leading slashes, so both sides are reduced to the canonical
    // form first.
    EXPECT_EQ(QFileInfo(desktop.opened[1]).canonicalFilePath(), QFileInfo(htm).canonicalFilePath());
    EXPECT_TRUE(help.slTempFiles.isEmpty());
}

TEST_F(HtmlHelpTest, AMissingHelpFileIsReportedByItsNameAlone) {
    ui::ScriptedResponder boxes;
    const QString missing = tmp.filePath("share/help/None's.chm");
    // The name stands in single quotes, so the apostrophe in None's is doubled.
    boxes.expect(ui::BoxIcon::Error, "Help file 'None''s.chm' not found.");
    help.OpenHTMLHelpFile(nullptr, missing, HH_DISPLAY_TOC, 0);
    boxes.verify();
    EXPECT_TRUE(desktop.opened.isEmpty());
}

// A site without the compiled help file has the help pages of the same name; the compiled file wins
// where both are.
TEST_F(HtmlHelpTest, HelpPagesOfTheSameNameStandInForAMissingCompiledFile) {
    const QString pages = tmp.filePath("share/help/Ostrivo_Booking.html");
    writeBytes(pages, "<html></html>");
    help.OpenHTMLHelpFile(nullptr, source, HH_DISPLAY_TOC, 0);
    QFile::remove(source);
    help.OpenHTMLHelpFile(nullptr, source, HH_DISPLAY_TOC, 0);
    const QString other = tmp.filePath("share/help/Other.chm");
    writeBytes(tmp.filePath("share/help/Other.htm"), "<html></html>");
    help.OpenHTMLHelpFile(nullptr, other, HH_DISPLAY_TOC, 0);
    EXPECT_EQ(desktop.opened, (QStringList{source, pages, tmp.filePath("share/help/Other.htm")}));
    // Pages stand in for compiled help only.
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Error, "Help file 'Ostrivo_Booking.pdf' not found.");
    // Ostrivo_Booking.html still exists at this point, yet a request for a .pdf is not redirected
    // to it.
    help.OpenHTMLHelpFile(nullptr, tmp.filePath("share/help/Ostrivo_Booking.pdf"), HH_DISPLAY_TOC, 0);
    boxes.verify();
    EXPECT_TRUE(copiesMade().isEmpty());
}

TEST_F(HtmlHelpTest, TheEndOfTheProgramDeletesTheCopies) {
    // Made on the heap so that the destructor, which deletes the copies, runs before the checks
    // and not at the end of the test.
    auto *dispatcher = new TKvxHtmlHelp;
    dispatcher->TempFolder = copies;
    dispatcher->OpenHTMLHelpFile(nullptr, asShare(source), HH_DISPLAY_TOC, 0);
    ASSERT_EQ(copiesMade().size(), 1);
    delete dispatcher;
    EXPECT_TRUE(copiesMade().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(source)) << "the original stays";
}

TEST_F(HtmlHelpTest, OldStyleHelpFilesAreLeftToThePlatform) {
    for (const char *name : {"Booking.HLP", "Booking.hlp", "Booking.HlP"}) {
        SetApplicationHelpFile(tmp.filePath(name));
        // callHelp starts as the opposite of the expected answer, here and in the second half, so
        // a dispatcher that leaves it alone fails. True passes the request on to the platform,
        // false means the dispatcher has opened the file itself, and the return value is true
        // either way.
        bool callHelp = false;
        EXPECT_TRUE(help.ApplicationOnHelp(HELP_CONTEXT, 12, callHelp));
        EXPECT_TRUE(callHelp) << name;
    }
    EXPECT_TRUE(desktop.opened.isEmpty());
    SetApplicationHelpFile(asShare(source));
    bool callHelp = true;
    EXPECT_TRUE(help.ApplicationOnHelp(HELP_CONTENTS, 0, callHelp));
    EXPECT_FALSE(callHelp);
    EXPECT_EQ(desktop.opened, QStringList{copies + "/Ostrivo_Booking.chm"});
    SetApplicationHelpFile(QString());
}

TEST_F(HtmlHelpTest, TheInstalledDispatcherServesHelpContents) {
    InitializeHtmlHelp();
    ASSERT_NE(KvxHtmlHelp, nullptr);
    // Has to be set before the first request, or the copy would not land in the folder the test
    // inspects.
    KvxHtmlHelp->TempFolder = copies;
    ShowHelpContents(asShare(QFileInfo(source).absolutePath()) + "/", "Ostrivo_Booking.chm");
    EXPECT_EQ(desktop.opened, QStringList{copies + "/Ostrivo_Booking.chm"});
    EXPECT_EQ(copiesMade().size(), 1);
    FinalizeHtmlHelp();
    EXPECT_EQ(KvxHtmlHelp, nullptr);
    EXPECT_TRUE(copiesMade().isEmpty());
    SetApplicationHelpFile(QString());
}

TEST(CopyFileWithDate, CopiesEveryBlockWithDateAndPermissions) {
    QTemporaryDir tmp;
    const QDateTime stamp(QDate(2001, 2, 3), QTime(4, 5, 6, 789));
    // Sizes on and around the 4096 block: empty, one byte, one short of a block, one and two full
    // blocks, and two blocks with 1808 bytes left over.
    for (qsizetype size :
         {qsizetype(0), qsizetype(1), qsizetype(4095), qsizetype(4096), qsizetype(8192), qsizetype(10000)}) {
        SCOPED_TRACE(size);
        const QString src = tmp.filePath(QString("src%1.chm").arg(size));
        const QString dst = tmp.filePath(QString("dst%1.chm").arg(size));
        writeBytes(src, pattern(size));
        {
            // The date is set after the content, because writing would change it, and setFileTime
            // needs an open file.
            QFile f(src);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        ASSERT_TRUE(QFile::setPermissions(src, perms));
        ASSERT_EQ(CopyFileWithDate(src, dst), 0);
        EXPECT_EQ(readBytes(dst), pattern(size));
        EXPECT_EQ(QFileInfo(dst).lastModified(), stamp);
        // The mask leaves out the 0x0700 bits, which describe the current user's rights and depend
        // on who runs the test. The expected value is 0x6040.
        EXPECT_EQ(QFileInfo(dst).permissions() & 0x7077, perms & 0x7077); // owner, group, others
    }
}

// The answer tells which step failed: 1 when the source can't be opened, 2 when the destination
// can't be created. A missing source must not leave an empty destination behind.
TEST(CopyFileWithDate, AnswersTheFailingStep) {
    QTemporaryDir tmp;
    const QString src = tmp.filePath("src.chm");
    writeBytes(src, "content");
    EXPECT_EQ(CopyFileWithDate(tmp.filePath("missing.chm"), tmp.filePath("a.chm")), 1);
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("a.chm")));
    EXPECT_EQ(CopyFileWithDate(src, tmp.filePath("no/such/folder/a.chm")), 2);
    // An existing destination (or a link planted under its name) is never written through.
    const QString taken = tmp.filePath("taken.chm");
    writeBytes(taken, "keep me");
    EXPECT_EQ(CopyFileWithDate(src, taken), 2);
    EXPECT_EQ(readBytes(taken), "keep me");
    const QString target = tmp.filePath("target.txt");
    writeBytes(target, "target");
    // Opening the link for plain writing would follow it and overwrite target.txt, so creation has
    // to fail on a name that exists in any form.
    ASSERT_TRUE(QFile::link(target, tmp.filePath("link.chm")));
    EXPECT_EQ(CopyFileWithDate(src, tmp.filePath("link.chm")), 2);
    EXPECT_EQ(readBytes(target), "target");
}

TEST(NetworkPaths, SharesAndNetworkFilesystems) {
    QTemporaryDir tmp;
    // Either slash style marks a share by the form of the path alone, so no such server is needed.
    // A path that does not exist yet still gets an answer. The temporary folder has to be on a
    // local disk for its rows to hold.
    struct {
        QString path;
        bool network;
    } cases[] = {
        {"//server/share/help/Booking.chm", true},
        {"\\\\server\\share\\Booking.chm", true},
        {tmp.path(), false},
        {tmp.filePath("not/yet/there.chm"), false},
        {"/proc/self/status", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(desktop::isNetworkPath(c.path), c.network) << c.path.toStdString();
    // Type names match in any letter case. The "fuse." prefix alone decides nothing: fuse.sshfs is
    // a network type, fuse.portal is not.
    struct {
        const char *type;
        bool network;
    } types[] = {{"nfs", true},      {"NFS4", true},         {"cifs", true},
                 {"smb3", true},     {"fuse.sshfs", true},   {"fuse.gvfsd-fuse", true},
                 {"ceph", true},     {"ext4", false},        {"tmpfs", false},
                 {"overlay", false}, {"fuse.portal", false}, {"9p", false}};
    for (const auto &t : types)
        EXPECT_EQ(desktop::isNetworkFileSystemType(t.type), t.network) << t.type;
    EXPECT_FALSE(desktop::fileSystemType(tmp.path()).isEmpty());
}

TEST(UserTempFolder, IsPrivateToTheUser) {
    const QString d = GetTempDirectory(true);
    ASSERT_FALSE(d.isEmpty());
    EXPECT_TRUE(d.endsWith('/'));
    // The trailing slash is taken off because a path ending in one resolves a symbolic link, and
    // isSymLink would then not see it.
    const QFileInfo fi(d.chopped(1));
    EXPECT_TRUE(fi.isDir());
    EXPECT_FALSE(fi.isSymLink());
    EXPECT_EQ(fi.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup |
                                  QFileDevice::WriteGroup),
              QFileDevice::Permissions());
}

