// The splash, its creation list and the start-up unit's platform routines (no site needed).
#include "QtPrint.h"
#include "foundation/config/KvxApplicationInfo.h"
#include "foundation/forms/frmSplash.h"
#include "platform/os/ProgramFiles.h"
#include "platform/os/VersionResource.h"
#include "platform/ui/Cursor.h"
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Stands in for a form that the creation list makes with an owner; the tests look only at its
// pointer and parent.
class Made : public QObject {
public:
    explicit Made(QObject *owner) : QObject(owner) {}
};
class MadeWindow : public QWidget {
public:
    explicit MadeWindow(QWidget *owner) : QWidget(owner) {}
};

// Finds the splash from outside, since InitializeObjects creates it and hands out no pointer. Null
// means none exists, which is how the tests check that it was freed.
TfrmSplash *openSplash() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *s = qobject_cast<TfrmSplash *>(w)) return s;
    return nullptr;
}

// The defaulted comparison lets EXPECT_EQ compare whole lists of steps.
struct Step {
    QString caption;
    int position;
    bool operator==(const Step &) const = default;
};
// GoogleTest finds this by its name and argument type and uses it in failure messages, where a
// step reads like "Initializing [Beta]...@50".
void PrintTo(const Step &s, std::ostream *os) {
    *os << s.caption.toStdString() << "@" << s.position;
}

// ASSERT_TRUE needs a function returning void and leaves only this one, so the calling test goes
// on after a failed open. The file is flushed and closed when f goes out of scope, before the
// caller reads it.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Watches the splash from inside the first creation, the earliest point at which test code runs
// while it is up. Three items make four steps, the last one closing the bar, hence 25, 50, 75 and
// 100.
TEST(KvxCreationList, CreatesEachItemBehindItsStepAndEndsAtAHundred) {
    Made *a = nullptr, *b = nullptr;
    MadeWindow *w = nullptr;
    QList<Step> steps;
    QMetaObject::Connection watch;
    auto items = QList<TKvxCreationItem>{KvxCreationItem("Alpha ", a), KvxCreationItem("Beta", b),
                                         KvxCreationItem("Window", w, true)};
    // The first creation finds the splash (its first step already shown) and follows the rest.
    const auto makeA = items[0].ObjectClass;
    // Wraps the item's own creator, copied above so that it can still be called at the end. The
    // first step has already passed by now, so it is read off the labels; the connection records
    // the other three.
    items[0].ObjectClass = [&](QObject *owner) {
        TfrmSplash *s = openSplash();
        EXPECT_TRUE(s && s->isVisible());
        if (s) {
            EXPECT_EQ(s->MaxSteps, 4);
            EXPECT_EQ(s->lblPrimaryCaption->text(), "Initializing [Alpha]...");
            EXPECT_TRUE(s->lblPrimaryCaption->isVisibleTo(s));
            EXPECT_TRUE(s->lblPROGRAM_GROUP->isVisibleTo(s));
            steps << Step{s->lblPrimaryCaption->text(), s->pbarPrimary->value()};
            watch = QObject::connect(s, &TfrmSplash::PrimaryStepped, [&steps, s](int, const QString &, int) {
                steps << Step{s->lblPrimaryCaption->text(), s->pbarPrimary->value()};
            });
        }
        EXPECT_EQ(ui::screenCursor(), Qt::WaitCursor);
        return makeA(owner);
    };
    // Gives a known starting cursor, so the check at the end shows that the wait cursor was taken
    // back.
    ui::setScreenCursor(Qt::ArrowCursor);
    TfrmSplash::InitializeObjects(items, true);

    // The closing step has no item of its own and keeps the last caption.
    EXPECT_EQ(steps, (QList<Step>{{"Initializing [Alpha]...", 25},
                                  {"Initializing [Beta]...", 50},
                                  {"Initializing [Window]...", 75},
                                  {"Initializing [Window]...", 100}}));
    ASSERT_TRUE(a && b && w);
    EXPECT_EQ(a->parent(), qApp);
    EXPECT_EQ(b->parent(), qApp);
    EXPECT_EQ(w->parent(), nullptr) << "an application window has no owner";
    EXPECT_EQ(openSplash(), nullptr) << "the splash is freed afterwards";
    EXPECT_EQ(ui::screenCursor(), Qt::ArrowCursor);
    // The window has no parent to free it. The other two belong to the application, and deleting
    // them here also removes them from its children.
    delete a;
    delete b;
    delete w;
}

TEST(KvxCreationList, AFailedCreationFreesTheSplashAndPassesTheErrorOn) {
    Made *a = nullptr, *b = nullptr, *c = nullptr;
    auto items =
        QList<TKvxCreationItem>{KvxCreationItem("A", a), KvxCreationItem("B", b), KvxCreationItem("C", c)};
    // Fails the middle item, so the test can tell what was made before the error from what would
    // have come after it.
    items[1].ObjectClass = [](QObject *) -> QObject * { throw std::runtime_error("no database"); };
    ui::setScreenCursor(Qt::ArrowCursor);
    EXPECT_THROW(TfrmSplash::InitializeObjects(items, true), std::runtime_error);
    // The object made before the failure is kept, not rolled back, so the test deletes it itself.
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(c, nullptr) << "nothing after the failure is created";
    EXPECT_EQ(openSplash(), nullptr);
    EXPECT_EQ(ui::screenCursor(), Qt::ArrowCursor);
    delete a;

    // Without a splash the objects are still created; an empty list does nothing at all.
    Made *d = nullptr;
    TfrmSplash::InitializeObjects({KvxCreationItem("D", d)}, false);
    EXPECT_NE(d, nullptr);
    EXPECT_EQ(openSplash(), nullptr);
    delete d;
    TfrmSplash::InitializeObjects({}, true);
    EXPECT_EQ(openSplash(), nullptr);
}

TEST(Splash, StepsShowTheTrimmedCaptionAndATruncatedBar) {
    TfrmSplash s;
    EXPECT_EQ(s.objectName(), "frmSplash");
    EXPECT_EQ(s.windowTitle(), "Initializing...");
    EXPECT_EQ(s.size(), QSize(531, 310));
    EXPECT_EQ(s.MaxSteps, 10);
    EXPECT_EQ(s.xiPrimaryStepCnt, 0);
    // The splash is never shown here, so isVisible would be false for every child; isVisibleTo
    // tells whether a child would appear along with its parent.
    for (QWidget *hidden :
         {(QWidget *)s.lblPROGRAM_GROUP, (QWidget *)s.lblMODULE_NAME, (QWidget *)s.lblVERSION_NO,
          (QWidget *)s.lblPrimaryCaption, (QWidget *)s.pbarPrimary})
        EXPECT_FALSE(hidden->isVisibleTo(&s)) << hidden->objectName().toStdString();
    s.PrimaryStepIt(3, "  Access  ");
    EXPECT_TRUE(s.lblVERSION_NO->isVisibleTo(&s));
    EXPECT_EQ(s.lblPrimaryCaption->text(), "Initializing [Access]...");
    // 1 of 3 steps is 33.3 percent and 2 of 3 is 66.7; both are cut, not rounded, to 33 and 66.
    EXPECT_EQ(s.pbarPrimary->value(), 33);
    s.PrimaryStepIt(3, "INI");
    EXPECT_EQ(s.pbarPrimary->value(), 66);
    // The step counter runs on across both overloads: this is step 3, now measured against 10, so
    // the bar falls back from 66 to 30.
    s.PrimaryStepIt("MNI"); // against MaxSteps
    EXPECT_EQ(s.xiPrimaryStepCnt, 3);
    EXPECT_EQ(s.pbarPrimary->value(), 30);
}

TEST(Splash, IdentityLabelsComeFromTheFilesVersionResource) {
    QTemporaryDir tmp;
    // A stray mark without a block before the real one, as the reader's own code holds one.
    const QByteArray mark = TVX_VERSION_RESOURCE_MARK;
    // The explicit length 5 keeps the leading zero byte of the stray part, which would otherwise
    // end the text at once. Each field ends with a byte 1, and a second one closes the block
    // before "tail". The literals are split because a hex escape would swallow a following letter
    // such as E or F.
    writeBytes(tmp.filePath("prog"), QByteArray("\x7f"
                                                "ELF junk ") +
                                         mark + QByteArray("\0more", 5) + mark +
                                         "FileDescription=County Jail\x01"
                                         "ProductName=Booking Desk\x01"
                                         "FileVersion=4.2.1\x01\x01"
                                         "tail");
    writeBytes(tmp.filePath("plain"), "no resource in here");

    TfrmSplash s;
    s.SetFileName(tmp.filePath("prog"));
    EXPECT_EQ(s.lblPROGRAM_GROUP->text(), "County Jail");
    EXPECT_EQ(s.lblMODULE_NAME->text(), "Booking Desk");
    EXPECT_EQ(s.lblVERSION_NO->text(), "Version 4.2.1");

    // The program's identity record wins where it is filled.
    KvxApplicationInfo().SetLongName("Records Suite");
    KvxApplicationInfo().SetLongGroupName("Detention");
    s.SetFileName(tmp.filePath("prog"));
    // The record outlasts this splash, so it is emptied again; otherwise its names would also fill
    // the labels for the plain file below.
    KvxApplicationInfo().SetLongName(QString());
    KvxApplicationInfo().SetLongGroupName(QString());
    EXPECT_EQ(s.lblPROGRAM_GROUP->text(), "Records Suite");
    EXPECT_EQ(s.lblMODULE_NAME->text(), "Detention");
    EXPECT_EQ(s.lblVERSION_NO->text(), "Version 4.2.1");

    // Uses the same splash again, so the earlier texts must be overwritten; without a resource
    // only the fixed "Version " prefix remains.
    s.SetFileName(tmp.filePath("plain"));
    EXPECT_EQ(s.lblPROGRAM_GROUP->text(), "");
    EXPECT_EQ(s.lblVERSION_NO->text(), "Version ");
    EXPECT_FALSE(os::readVersionResource(tmp.filePath("missing")).found);
}

TEST(StartupPlatform, ComputerNameAndModulePaths) {
    os::setComputerNameProvider([] { return QString(); });
    EXPECT_EQ(GetLocalComputerName(), "unknown");
    os::setComputerNameProvider([] { return QStringLiteral("BOOKING-DESK-NORTH-2"); });
    // The 20 characters are cut to the first 16.
    EXPECT_EQ(GetLocalComputerName(), "BOOKING-DESK-NOR");
    // Takes the test's provider away, so the name no longer comes from the fixed texts above.
    os::setComputerNameProvider(nullptr);
    EXPECT_FALSE(GetLocalComputerName().isEmpty());

    // Canonical paths are compared because the two sides may reach the same file through different
    // links.
    EXPECT_EQ(QFileInfo(GetProgramPath()).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    // A function of this program, and one of the Qt library.
    EXPECT_EQ(
        QFileInfo(GetModulePath(reinterpret_cast<const void *>(&GetLocalComputerName))).canonicalFilePath(),
        QFileInfo(GetProgramPath()).canonicalFilePath());
    // Expects Qt as a shared library; linked statically, qVersion would lie in the program itself.
    const QString qtCore = GetModulePath(reinterpret_cast<const void *>(&qVersion));
    EXPECT_TRUE(QFileInfo(qtCore).isAbsolute()) << qtCore.toStdString();
    EXPECT_TRUE(QFileInfo(qtCore).fileName().startsWith("libQt6Core")) << qtCore.toStdString();
    EXPECT_EQ(GetModulePath(nullptr), "");
}
