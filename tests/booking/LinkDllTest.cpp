// The person and business lookups through the index libraries that the site set-up installed:
// the real libraries are loaded and their windows driven by object name.
#include "Accelerators.h"
#include "NameIndexRows.h"
#include "QtPrint.h"
#include "SharedIniRows.h"
#include "SiteFixture.h"
#include "booking/utKvxLinkDll.h"
#include "foundation/config/PelorinIni.h"
#include "harness/ModalDriver.h"
#include "platform/libs/SharedLibrary.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace tvxtest;

namespace {

class LinkDllTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        mni = site->open("MNI");
        insertPerson(*mni, {"MNI000000000001", "SMITH", "JOHN", "A", QDate(1980, 3, 15), "111-22-3333"});
        insertPerson(*mni, {"MNI000000000002", "SMITHERS", "WAYLON", "", QDate(1975, 7, 4), "444-55-6666"});
        insertPerson(*mni, {"MNI000000000003", "JONES", "MARY", "", QDate(1980, 3, 15), ""});
    }
    void TearDown() override {
        FreeLinkDlls();
        SetLinkDllMainForm(nullptr);
        mni.reset();
        SiteFixture::TearDown();
    }
    QString libFolder() const { return QFileInfo(site->iniPath()).absolutePath() + "/Lib"; }
    QString installed(const char *name) const { return libFolder() + "/" + libs::platformFileName(name); }

    static int rows(ui::ModalWindow &w) { return w.find<QTableWidget>("grdResults")->rowCount(); }
    static QString cell(ui::ModalWindow &w, int row, int column) {
        return w.find<QTableWidget>("grdResults")->item(row, column)->text();
    }

    std::unique_ptr<db::Connection> mni;
};

TEST_P(LinkDllTest, OfficerSearchesByNameAndBirthDateAndChoosesAPerson) {
    QMainWindow mainForm;
    mainForm.show();
    SetLinkDllMainForm(&mainForm);
    ui::ModalDriver driver;
    QWidget *owner = nullptr;
    driver.then("frmMNILookup", [&](ui::ModalWindow &w) {
        owner = w.widget()->parentWidget();
        EXPECT_TRUE(w.text("lblCaller").contains("Tarvex Record"));
        EXPECT_TRUE(w.text("lblCaller").contains("JDOE"));
        w.setText("edtLastName", "smi");
        w.click("btnSearch");
        ASSERT_EQ(rows(w), 2);
        EXPECT_EQ(cell(w, 0, 1), "SMITH");
        EXPECT_EQ(cell(w, 1, 1), "SMITHERS");
        w.setText("edtDOB", "07/04/1975");
        w.click("btnSearch");
        ASSERT_EQ(rows(w), 1);
        EXPECT_EQ(cell(w, 0, 5), "07/04/1975");
        // Typed with a two-digit year: a year that has come, shown whole once the box is left.
        auto *dob = w.find<QLineEdit>("edtDOB");
        QApplication::setActiveWindow(w.widget());
        for (const char *typed : {"7/4/75", "070475"}) {
            dob->clear();
            dob->setFocus();
            QTest::keyClicks(dob, typed);
            QTest::keyClick(dob, Qt::Key_Tab);
            EXPECT_EQ(dob->text(), "07/04/1975") << typed;
            w.click("btnSearch");
            ASSERT_EQ(rows(w), 1) << typed;
            EXPECT_EQ(cell(w, 0, 1), "SMITHERS") << typed;
        }
        w.click("btnSelect");
    });
    QString result = "x";
    CallMasterNameIndexLinked("", "JDOE", "Tarvex Record", false, result);
    driver.verify();
    EXPECT_EQ(result, "MNI000000000002");
    EXPECT_EQ(owner, &mainForm); // the owner window reached the library through SetAppHandle
}

TEST_P(LinkDllTest, IdentifierSearchOpeningByKeyCancelAndRefusedSearches) {
    ui::ModalDriver driver;
    driver.then("frmMNILookup", [&](ui::ModalWindow &w) {
        w.click("btnSearch"); // nothing entered: no listing of the whole index
        EXPECT_EQ(rows(w), 0);
        EXPECT_EQ(w.text("lblStatus"), "Enter a name, date of birth or identifier to search.");
        w.setText("edtDOB", "13/45/1980");
        w.click("btnSearch");
        EXPECT_TRUE(w.text("lblStatus").contains("is not a date"));
        w.setText("edtDOB", "");
        w.setText("edtIdentifier", "111-22-3333");
        w.click("btnSearch");
        ASSERT_EQ(rows(w), 1);
        EXPECT_EQ(cell(w, 0, 0), "MNI000000000001");
        // A name typed to change what SQL does is only a value.
        w.setText("edtIdentifier", "");
        w.setText("edtLastName", "X' OR '1'='1");
        w.click("btnSearch");
        EXPECT_EQ(rows(w), 0);
        w.click("btnCancel");
    });
    driver.then("frmMNILookup", [&](ui::ModalWindow &w) {
        ASSERT_EQ(rows(w), 1); // opened on the person asked for, chosen
        EXPECT_EQ(cell(w, 0, 1), "JONES");
        w.click("btnSelect");
    });
    QString cancelled = "x", opened;
    // Unloaded after the first call and loaded again for the second.
    CallMasterNameIndexLinked("", "JDOE", "Inmate Victims List", true, cancelled);
    CallMasterNameIndexLinked("MNI000000000003", "JDOE", "Tarvex", false, opened);
    driver.verify();
    EXPECT_EQ(cancelled, "");
    EXPECT_EQ(opened, "MNI000000000003");
}

TEST_P(LinkDllTest, OfficerAddsANewPersonAndChoosesIt) {
    // The site's person numbers run on from 110 of this year; its code tables describe sex and race.
    auto cfg = site->open("CFG");
    tvxtest::StorePrimaryAgency(*cfg);
    const int year = QDate::currentDate().year();
    cfg->execute(
        "INSERT INTO CfgNextNumber (TYPE, AGENCY, LASTNUMBER, NUMBERYEAR, RESETYEARLY, UNIQUEKEY) VALUES "
        "('MNI', 'LCSO', 110, :Y, 1, 'NEXTMNIAAAAAAAAAAAAAA1')",
        {{"Y", year}});
    cfg->execute(
        "INSERT INTO CFGGEND (CODE, DESCRIPT, UNIQUEKEY) VALUES ('M', 'Male', 'G1'), ('F', 'Female', 'G2')");
    cfg->execute(
        "INSERT INTO CFGRACE (CODE, DESCRIPT, UNIQUEKEY) VALUES ('W', 'White', 'R1'), ('B', 'Black', 'R2')");
    ui::ModalDriver driver;
    driver.then("frmMNILookup", [&](ui::ModalWindow &w) {
        EXPECT_EQ(tvxtest::acceleratorClashes(w.widget()), QStringList());
        w.setText("edtLastName", "newman");
        w.click("btnSearch");
        EXPECT_EQ(rows(w), 0);
        w.click("btnAddNew");
    });
    driver.then("frmMNIAddPerson", [&](ui::ModalWindow &w) {
        EXPECT_EQ(tvxtest::acceleratorClashes(w.widget()), QStringList());
        EXPECT_EQ(w.text("edtNewLastName"), "newman"); // started from the search
        w.setText("edtNewLastName", "");
        w.click("btnOK");
        EXPECT_EQ(w.text("lblError"), "Last Name is required.");
        w.setText("edtNewLastName", "Newman");
        w.setText("edtNewFirstName", "Alfred");
        w.setText("edtNewDOB", "02291988"); // digits only: shown as the date once left
        w.selectItem("cbNewSex", "Male");
        EXPECT_EQ(w.text("edtNewDOB"), "02/29/1988");
        w.selectItem("cbNewRace", "White");
        w.setText("edtNewHouseNo", "12");
        w.setText("edtNewStreet", "Elm St");
        w.setText("edtNewCity", "Paris");
        w.setText("edtNewState", "tx");
        w.setText("edtNewZip", "75460");
        w.click("btnOK");
    });
    driver.then("frmMNILookup", [&](ui::ModalWindow &w) {
        ASSERT_EQ(rows(w), 1);
        EXPECT_EQ(cell(w, 0, 1), "NEWMAN");
        w.click("btnSelect");
    });
    QString result;
    CallMasterNameIndexLinked("", "JDOE", "Tarvex Record", false, result);
    driver.verify();
    // The site's next person number, stored with what the officer entered.
    EXPECT_EQ(result, QStringLiteral("LCSO%1MNI000111").arg(year % 100, 2, 10, QLatin1Char('0')));
    const auto row = mni->rows("SELECT LNAME, FNAME, DOB, SEX, ADDEDBY, MNINO FROM MNI WHERE KORVID = :K",
                               {{"K", result}});
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0][0].toString(), "NEWMAN");
    EXPECT_EQ(row[0][1].toString(), "ALFRED");
    EXPECT_EQ(row[0][2].toDateTime().date(), QDate(1988, 2, 29));
    EXPECT_EQ(row[0][3].toString(), "M");
    EXPECT_EQ(row[0][4].toString(), "JDOE");
    EXPECT_EQ(row[0][5].toString(), result);
    EXPECT_EQ(mni->scalar("SELECT RACE FROM MNI WHERE KORVID = :K", {{"K", result}}).toString(), "W");
    // The address becomes the person's current one, as the booking reads it.
    const auto address = mni->rows("SELECT HouseNu, Street, City, State, Zip, CurrentAdd FROM MNI_Add WHERE "
                                   "KORVID = :K",
                                   {{"K", result}});
    ASSERT_EQ(address.size(), 1);
    EXPECT_EQ(address[0][0].toString(), "12");
    EXPECT_EQ(address[0][1].toString(), "ELM ST");
    EXPECT_EQ(address[0][2].toString(), "PARIS");
    EXPECT_EQ(address[0][3].toString(), "TX");
    EXPECT_EQ(address[0][4].toString(), "75460");
    EXPECT_TRUE(address[0][5].toBool());
}

// The new person's date of birth, typed as digits after a click anywhere in the empty box (its left
// edge, the middle, its right end): the date typed, shown as mm/dd/yyyy once the box is left.
TEST_P(LinkDllTest, NewPersonsBirthDateTakesTheDigitsWhereverTheClickLands) {
    ui::ModalDriver driver;
    driver.then("frmMNILookup", [&](ui::ModalWindow &w) { w.click("btnAddNew"); });
    driver.then("frmMNIAddPerson", [&](ui::ModalWindow &w) {
        auto *dob = w.find<QLineEdit>("edtNewDOB");
        QApplication::setActiveWindow(w.widget());
        const int y = dob->height() / 2;
        for (int x : {3, 12, 30, dob->width() / 2, dob->width() - 4}) {
            dob->clear();
            w.find<QLineEdit>("edtNewLastName")->setFocus();
            QTest::mouseClick(dob, Qt::LeftButton, {}, QPoint(x, y));
            QTest::keyClicks(dob, "03141988");
            w.find<QLineEdit>("edtNewLastName")->setFocus();
            EXPECT_EQ(dob->text(), "03/14/1988") << "clicked at x " << x << " of " << dob->width();
        }
        w.click("btnCancel");
    });
    driver.then("frmMNILookup", [&](ui::ModalWindow &w) { w.click("btnCancel"); });
    QString result;
    CallMasterNameIndexLinked("", "JDOE", "Tarvex Record", false, result);
    driver.verify();
}

// The new person's date of birth typed as officers write it: with or without separators and
// leading zeros, a two-digit year as a year that has come (61 as 1961); the box shows the date it
// read once left. What is no date is refused with a word and kept as typed.
TEST_P(LinkDllTest, NewPersonsBirthDateTypedAsOfficersWriteIt) {
    auto cfg = site->open("CFG");
    tvxtest::StorePrimaryAgency(*cfg);
    ui::ModalDriver driver;
    driver.then("frmMNILookup", [&](ui::ModalWindow &w) { w.click("btnAddNew"); });
    driver.then("frmMNIAddPerson", [&](ui::ModalWindow &w) {
        auto *dob = w.find<QLineEdit>("edtNewDOB");
        auto *name = w.find<QLineEdit>("edtNewLastName");
        QApplication::setActiveWindow(w.widget());
        const struct {
            const char *typed, *shown;
        } cases[] = {{"3/14/1988", "03/14/1988"}, {"03/14/88", "03/14/1988"}, {"3-14-1988", "03/14/1988"},
                     {"031488", "03/14/1988"},    {"03/07/61", "03/07/1961"}, {"030761", "03/07/1961"}};
        for (const auto &c : cases) {
            dob->clear();
            dob->setFocus();
            QTest::keyClicks(dob, c.typed);
            name->setFocus();
            EXPECT_EQ(dob->text(), c.shown) << c.typed;
        }
        // Taken as typed: OK adds the person born in 1961.
        w.setText("edtNewLastName", "Dunn");
        w.click("btnOK");
        EXPECT_FALSE(w.widget()->isVisible()) << s(w.text("lblError"));
    });
    driver.then("frmMNILookup", [&](ui::ModalWindow &w) { w.click("btnCancel"); });
    QString added;
    CallMasterNameIndexLinked("", "JDOE", "Tarvex Record", false, added);
    driver.verify();
    EXPECT_EQ(mni->scalar("SELECT DOB FROM MNI WHERE LNAME = 'DUNN'").toDateTime().date(), QDate(1961, 3, 7));
}

// A date of birth that makes no date is refused with a word and kept as typed.
TEST_P(LinkDllTest, NewPersonsBirthDateThatIsNoDateIsRefused) {
    ui::ModalDriver driver;
    driver.then("frmMNILookup", [&](ui::ModalWindow &w) { w.click("btnAddNew"); });
    driver.then("frmMNIAddPerson", [&](ui::ModalWindow &w) {
        auto *dob = w.find<QLineEdit>("edtNewDOB");
        w.setText("edtNewLastName", "Dunn");
        w.setText("edtNewDOB", "13/45/1988");
        w.click("btnOK");
        EXPECT_EQ(w.text("lblError"), "Date of Birth must be a past date as mm/dd/yyyy.");
        EXPECT_EQ(dob->text(), "13/45/1988");
        w.click("btnCancel");
    });
    driver.then("frmMNILookup", [&](ui::ModalWindow &w) { w.click("btnCancel"); });
    QString result;
    CallMasterNameIndexLinked("", "JDOE", "Tarvex Record", false, result);
    driver.verify();
}

TEST_P(LinkDllTest, BusinessLookupKeepsToTheTypeAndAddsOfThatType) {
    auto mbi = site->openCatalog("MBI");
    insertBusiness(*mbi, "MBI000000000001", "ACE BAIL BONDS", kBondCompanyType);
    insertBusiness(*mbi, "MBI000000000002", "ACE TOWING", "OtherTypeKeyOtherType0");
    ui::ModalDriver driver;
    driver.then("frmMBILookup", [&](ui::ModalWindow &w) {
        EXPECT_TRUE(w.text("lblCaller").contains("Bond Company"));
        w.setText("edtName", "ace");
        w.click("btnSearch");
        ASSERT_EQ(rows(w), 1);
        EXPECT_EQ(cell(w, 0, 1), "ACE BAIL BONDS");
        w.click("btnAddNew");
    });
    driver.then("frmMBIAddBusiness", [&](ui::ModalWindow &w) {
        w.setText("edtNewName", "Ace Second Chance Bonding");
        w.setText("edtNewPhone", "555-0100");
        w.click("btnOK");
        EXPECT_FALSE(w.widget()->isVisible()) << w.text("lblError").toStdString();
    });
    driver.then("frmMBILookup", [&](ui::ModalWindow &w) { w.click("btnSelect"); });
    QString result;
    CallMasterBusinessIndexLinkedByType("", "JDOE", "Case Bond Company", kBondCompanyType, false, result);
    driver.verify();
    EXPECT_EQ(result, "MBI000000000003");
    EXPECT_EQ(mbi->scalar("SELECT BusinessTypeKey FROM MBI WHERE KORVBID = :K", {{"K", result}}).toString(),
              kBondCompanyType);
}

TEST_P(LinkDllTest, ASecondCallWhileTheWindowIsOpenAnswersEmptyAtOnce) {
    ui::ModalDriver driver;
    QString nested = "x";
    driver.then("frmMNILookup", [&](ui::ModalWindow &w) {
        CallMasterNameIndexLinked("", "JDOE", "Tarvex", false, nested); // shows nothing: no step for it
        w.setText("edtLastName", "JONES");
        w.click("btnSearch");
        w.click("btnSelect");
    });
    QString result;
    CallMasterNameIndexLinked("", "JDOE", "Tarvex Record", false, result);
    driver.verify();
    EXPECT_EQ(nested, "");
    EXPECT_EQ(result, "MNI000000000003");
    // The mark is cleared afterwards: the business library has its own, and the person library
    // opens again.
    driver.then("frmMNILookup", [&](ui::ModalWindow &w) { w.click("btnCancel"); });
    CallMasterNameIndexLinked("", "JDOE", "Tarvex Record", false, result);
    driver.verify();
    EXPECT_EQ(driver.handled().size(), 2);
}

// A new person's SSN is stored in the site's one form whatever way the officer typed it, so
// that the program's SSN search (which compares "123-45-6789") finds him; a number that is not
// nine digits is refused. The identifier search finds a person by either spelling.
TEST_P(LinkDllTest, ANewPersonsSsnIsStoredInTheSitesFormAndFoundEitherWay) {
    auto cfg = site->open("CFG");
    tvxtest::StorePrimaryAgency(*cfg);
    // An older row stored as bare digits.
    insertPerson(*mni, {"MNI000000000004", "OLDROW", "ODA", "", QDate(1970, 1, 2), "777889999"});
    ui::ModalDriver driver;
    driver.then("frmMNILookup", [&](ui::ModalWindow &w) {
        w.setText("edtLastName", "ssnman");
        w.click("btnAddNew");
    });
    driver.then("frmMNIAddPerson", [&](ui::ModalWindow &w) {
        auto *ssn = w.find<QLineEdit>("edtNewSSN");
        for (const char *refused : {"12345678", "1234567890", "123-45-678X", "12-3"}) {
            ssn->clear();
            QTest::keyClicks(ssn, QLatin1String(refused));
            w.click("btnOK");
            EXPECT_EQ(w.text("lblError"), "SSN must have 9 digits, as 123-45-6789.") << refused;
            EXPECT_TRUE(w.widget()->isVisible()) << refused;
        }
        ssn->clear();
        QTest::keyClicks(ssn, QStringLiteral("123456789"));
        w.click("btnOK");
        EXPECT_FALSE(w.widget()->isVisible()) << w.text("lblError").toStdString();
    });
    QString added;
    driver.then("frmMNILookup", [&](ui::ModalWindow &w) {
        ASSERT_EQ(rows(w), 1);
        added = cell(w, 0, 0);
        EXPECT_EQ(cell(w, 0, 8), "123-45-6789");
        // Searched by identifier in each spelling, both the new row and the older one are found.
        const struct {
            const char *typed, *found;
        } searches[] = {{"123456789", "SSNMAN"},
                        {"123-45-6789", "SSNMAN"},
                        {"123 45 6789", "SSNMAN"},
                        {"777-88-9999", "OLDROW"},
                        {"777889999", "OLDROW"}};
        for (const auto &k : searches) {
            w.setText("edtLastName", "");
            w.setText("edtIdentifier", QLatin1String(k.typed));
            w.click("btnSearch");
            ASSERT_EQ(rows(w), 1) << k.typed;
            EXPECT_EQ(cell(w, 0, 1), QLatin1String(k.found)) << k.typed;
        }
        w.click("btnCancel");
    });
    QString result = "x";
    CallMasterNameIndexLinked("", "JDOE", "Tarvex Record", false, result);
    driver.verify();
    ASSERT_FALSE(added.isEmpty());
    EXPECT_EQ(mni->scalar("SELECT SSN FROM MNI WHERE KORVID = :K", {{"K", added}}).toString(), "123-45-6789");
}

TEST_P(LinkDllTest, AMissingLibraryIsReportedWithItsPathAndLookedForAgain) {
    const QString path = installed("MNILib.dll");
    const QString aside = path + ".aside";
    ASSERT_TRUE(QFile::rename(path, aside));
    QString result = "x";
    try {
        CallMasterNameIndexLinked("", "JDOE", "Tarvex", false, result);
        ADD_FAILURE() << "no error";
    } catch (const ELinkDllError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), path + " not found");
    }
    EXPECT_EQ(result, "");
    ASSERT_TRUE(QFile::rename(aside, path));
    ui::ModalDriver driver;
    driver.then("frmMNILookup", [](ui::ModalWindow &w) { w.click("btnCancel"); });
    CallMasterNameIndexLinked("", "JDOE", "Tarvex", false, result); // not refused as "in progress"
    driver.verify();
}

TEST_P(LinkDllTest, ALibraryWithoutTheEntryPointIsNamedInTheError) {
    // The business library under the person library's name: it has SetAppHandle but not the
    // person lookup.
    const QString path = installed("MNILib.dll");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::copy(installed("MBILib.dll"), path));
    QString result = "x";
    try {
        CallMasterNameIndexLinked("", "JDOE", "Tarvex", true, result);
        ADD_FAILURE() << "no error";
    } catch (const ELinkDllError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  "MasterNameIndex_Linked not found in " + libs::platformFileName("MNILib.dll"));
    }
    EXPECT_EQ(result, "");
    // A file that is no library at all.
    QFile junk(path);
    ASSERT_TRUE(junk.remove());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();
    try {
        CallMasterNameIndexLinked("", "JDOE", "Tarvex", false, result);
        ADD_FAILURE() << "no error";
    } catch (const ELinkDllError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Error loading " + path);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, LinkDllTest, ::testing::ValuesIn(backends()), backendName);

TEST(SharedLibrary, PlatformNamesAndBareFileNames) {
    EXPECT_EQ(libs::platformFileName("MNILib.dll"), "libMNILib.so");
    EXPECT_EQ(libs::platformFileName("MBILib.DLL"), "libMBILib.so");
    EXPECT_EQ(libs::platformFileName("Plain"), "libPlain.so");
    for (const char *bad :
         {"", ".", "..", "../libX.so", "/tmp/libX.so", "sub/libX.so", "C:libX.so", "a\\b.so"})
        EXPECT_FALSE(libs::isBareFileName(bad)) << bad;
    EXPECT_TRUE(libs::isBareFileName("libMNILib.so"));
    libs::SharedLibrary lib;
    EXPECT_THROW(lib.load("/tmp", "../libX.so"), std::invalid_argument);
}

} // namespace
