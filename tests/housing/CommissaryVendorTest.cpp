// Commissary vendor synchronisation on each backend, with the stand-in vendor library that the site
// set-up installs: what each active synchronising vendor's library is handed, which vendors are
// served, and the vendors whose library is missing, lacks the entry point or is named by a path.
#include "HousingFixture.h"
#include "foundation/config/dtmSharedINI.h"
#include "harness/ScriptedResponder.h"
#include "housing/frmTvxCellAssigment.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace housingtest;

namespace {

QString missingLibraryText(const QString &dll) {
    return QStringLiteral("Error loading ") + dll +
           QStringLiteral(" - GenerateVendorTextFile. A vendor text file will not be generated.");
}

class CommissaryVendorTest : public HousingFixture {
protected:
    void SetUp() override {
        HousingFixture::SetUp();
        ASSERT_TRUE(root.isValid());
        jail->execute(
            QStringLiteral(
                "UPDATE TARVEX SET MNAME = 'Q', SEX = 'M', RACE = 'W', WEIGHT = 180, HEIGHT = '511', "
                "CITY = 'ELM', STATE = 'TX', DOB = :DOB, CELLKEY = 7, BED = '3', FLOOR = 'F1', "
                "FEDERAL = 1, TRUSTY = 0 WHERE BOOKNO = 'B1'"),
            {{QStringLiteral("DOB"), QDateTime(QDate(1980, 2, 29), QTime(0, 0))}});
    }
    // A vendor row; its folder is made under the temporary root.
    void addVendor(const char *no, bool active, const char *type, const QString &dll) {
        QDir(root.path()).mkdir(QLatin1String(no));
        jail->execute(QStringLiteral("INSERT INTO CFGVENDOR (VENDORNO, ACTIVE, INTERFACETYPE, INTERFACE_DLL, "
                                     "FILEPATH, UNIQUEKEY) VALUES (:N, :A, :T, :D, :P, :N)"),
                      {{QStringLiteral("N"), QLatin1String(no)},
                       {QStringLiteral("A"), active},
                       {QStringLiteral("T"), QLatin1String(type)},
                       {QStringLiteral("D"), dll},
                       {QStringLiteral("P"), folder(no)}});
    }
    QString folder(const char *no) const { return root.filePath(QLatin1String(no)); }
    // The lines the stand-in wrote for the vendor, each split into its 29 - 1 values (the folder is
    // not written).
    QList<QStringList> written(const char *no) const {
        QList<QStringList> out;
        QFile f(QDir(folder(no)).filePath(QStringLiteral("VendorInmates.txt")));
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QString &line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
            out << line.split('\t');
        return out;
    }
    static void synch(const char *bookNo, bool byCheckOut) {
        dtmTarvex->SynchInmateInfoForCommissaryVendor(
            QLatin1String(bookNo), QStringLiteral("M") + QLatin1String(bookNo), byCheckOut);
    }
    QTemporaryDir root;
};

// Every active "Synch" vendor gets the booking's data once, in its own folder; a missing library
// is told and the next vendor still served; a library without the entry point is skipped silently;
// inactive and other vendors are not touched.
TEST_P(CommissaryVendorTest, EachSynchronisingVendorIsServed) {
    const QString stand = QStringLiteral("KvxCommissaryVendor.dll");
    addVendor("V1", true, "Synch", stand);
    addVendor("V2", true, "Synch", QStringLiteral("NoSuchVendor.dll"));
    addVendor("V3", true, "Synch", stand);
    addVendor("V4", false, "Synch", stand);
    addVendor("V5", true, "File", stand);
    addVendor("V6", true, "Synch", QStringLiteral("KvxFpCrossMatch.dll")); // no GenerateVendorTextFile
    // A path is not followed, even to the stand-in itself.
    addVendor("V7", true, "Synch", QDir(root.path()).filePath(QStringLiteral("KvxCommissaryVendor.dll")));
    ASSERT_NO_FATAL_FAILURE(start());
    {
        ui::ScriptedResponder boxes;
        boxes.expectAny().expectAny(); // the order of the vendors is the server's
        synch("B1", false);
        boxes.verify();
        QStringList texts = boxes.texts();
        texts.sort();
        EXPECT_EQ(texts, QStringList({missingLibraryText(QDir(root.path()).filePath(stand)),
                                      missingLibraryText(QStringLiteral("NoSuchVendor.dll"))}));
        for (const auto &r : boxes.shown())
            EXPECT_EQ(r.box.icon, ui::BoxIcon::Error);
    }
    for (const char *v : {"V1", "V3"}) {
        SCOPED_TRACE(v);
        const QList<QStringList> lines = written(v);
        ASSERT_EQ(lines.size(), 1);
        const QStringList &l = lines.first();
        ASSERT_EQ(l.size(), 28);
        EXPECT_EQ(l.mid(0, 5), QStringList({"MB1", "MB1", "DOE", "B1", "Q"})) << "key, person, names";
        EXPECT_EQ(l.mid(5, 12),
                  QStringList({"MAIN", "3", "M", "W", "", "", "511", "180", "", "ELM", "TX", ""}))
            << "facility, bed, sex, race, eyes, hair, height, weight, address, city, state, zip";
        EXPECT_EQ(l[19], "7") << "the cell key";
        EXPECT_EQ(l[20], "1980-02-29 00:00:00") << "the birth date as a day count";
        EXPECT_EQ(l[21], jail->scalar(QStringLiteral("SELECT BOOKDATE FROM TARVEX WHERE BOOKNO = 'B1'"))
                             .toDateTime()
                             .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        EXPECT_EQ(l[23], "") << "no release date";
        EXPECT_EQ(l.mid(25), QStringList({"1", "0", "0"})) << "federal, trusty, by check-out";
    }
    for (const char *v : {"V4", "V5", "V6", "V7"})
        EXPECT_TRUE(written(v).isEmpty()) << v;
}

// The key setting: "MNINO" (the default) hands the person number, any other value the booking
// number; the person number follows either way. A booking no longer current is not handed over.
TEST_P(CommissaryVendorTest, KeySettingAndBookingsNoLongerCurrent) {
    addVendor("V1", true, "Synch", QStringLiteral("KvxCommissaryVendor.dll"));
    ASSERT_NO_FATAL_FAILURE(start());
    ui::ScriptedResponder boxes; // nothing is shown
    synch("B1", true);
    dtmSharedINI->WriteStringValue(QStringLiteral("Commissary"), QStringLiteral("SendXKeyToVendorFile"),
                                   QStringLiteral("BOOKNO"));
    synch("B2", false);
    synch("B9", false); // moved to history
    const QList<QStringList> lines = written("V1");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].mid(0, 2), QStringList({"MB1", "MB1"}));
    EXPECT_EQ(lines[0].last(), "1") << "triggered by a check-out";
    EXPECT_EQ(lines[1].mid(0, 2), QStringList({"B2", "MB2"}));
    EXPECT_EQ(lines[1].last(), "0");
    boxes.verify();
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// Giving up a cell tells the vendors where the inmate is now; a booking without a cell changes
// nothing and sends nothing.
TEST_P(CommissaryVendorTest, UnassigningACellTellsTheVendors) {
    addVendor("V1", true, "Synch", QStringLiteral("KvxCommissaryVendor.dll"));
    ASSERT_NO_FATAL_FAILURE(start());
    dtmTarvex->xsTvxNO = QStringLiteral("B1");
    dtmTarvex->xsTvxMNINO = QStringLiteral("MB1");
    ui::ScriptedResponder boxes;
    ASSERT_TRUE(UnAssignCellFromRecordView());
    ASSERT_EQ(written("V1").size(), 1);
    EXPECT_EQ(written("V1").first().value(1), QStringLiteral("MB1"));
    EXPECT_EQ(written("V1").first().value(6), QString()) << "no bed any more";
    boxes.expect(QStringLiteral("Unable to unassign.  No cell has been assigned to this inmate."));
    EXPECT_FALSE(UnAssignCellFromRecordView());
    EXPECT_EQ(written("V1").size(), 1);
    boxes.verify();
}

INSTANTIATE_TEST_SUITE_P(Backends, CommissaryVendorTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
