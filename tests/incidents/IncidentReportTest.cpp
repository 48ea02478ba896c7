// The incident printout as the text device reads it: one incident or several, each on its own
// pages with its narratives, persons, charges and the signature block of the site's labels.
#include "IncidentFixture.h"
#include "incidents/dmIncidentReport.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "recordview/frmTvxInmRecView.h"

using namespace inctest;

class IncidentReportTest : public IncidentFixture {
protected:
    void SetUp() override {
        IncidentFixture::SetUp();
        jail->execute(QStringLiteral(
            "INSERT INTO CFGMOVE (UNIQUEKEY, MOVEMENT, DESCRIPT) VALUES ('MV1', 'NY', 'NORTH YARD')"));
        jail->execute(QStringLiteral(
            "UPDATE TVXINCIDE SET INMATEMNAME = 'MARIE', SHORTDESC = 'FIGHT', INCLOCATION = 'DAYROOM', "
            "FK_INCIDENTTYPE = 'T1', REPOFFICERALLNAME = 'DOE, JOHN Q', OFFPERNO = '0100', "
            "REPTSUPALLNAME = 'ROE, JANE', SUPPERNO = '0200', CONTRABAND = 1, WITNESS1 = 'W ONE', "
            "DEPARTMENTDIRECTORALLNAME = 'DIRECTOR D', DEPARTMENTDIRECTORPERNO = '0900', "
            "APPROVEDBYALLNAME = 'BOSS B' WHERE INCIDENTNO = 'JIN1'"));
        // JIN2: a location chosen from the list, no primary person; JIN3: nothing but its number.
        jail->execute(
            QStringLiteral("INSERT INTO TVXINCIDE (INCIDENTNO, INCLOCATION, FK_CFGMOVE, COMPLETED, "
                           "UNIQUEKEY) VALUES ('JIN2', 'IGNORED TEXT', 'MV1', 1, 'INCKEY2'), ('JIN3', "
                           "'HALL', NULL, 0, 'INCKEY3')"));
        int n = 0;
        for (const char *type : {"I", "S", "N", "P", "X"}) {
            jail->execute(
                QStringLiteral("INSERT INTO TVXINC_NAR (incidentno, type, reptaker, officername, "
                               "narrative, adddate, addtime, uniquekey) VALUES ('JIN1', :T, 'jdoe', "
                               "'DOE, JOHN Q', :N, :D, :D, :K)"),
                {{QStringLiteral("T"), QLatin1String(type)},
                 {QStringLiteral("N"), QStringLiteral("TEXT OF ") + QLatin1String(type)},
                 {QStringLiteral("D"), QDateTime(QDate(2026, 1, 1), QTime(8, n))},
                 {QStringLiteral("K"), QStringLiteral("NAR%1").arg(n)}});
            ++n;
        }
        jail->execute(QStringLiteral("INSERT INTO TVXINC_NAR (incidentno, type, narrative, adddate, addtime, "
                                     "uniquekey) VALUES ('JIN2', 'I', NULL, :D, :D, 'NAR9')"),
                      {{QStringLiteral("D"), QDateTime(QDate(2026, 1, 2), QTime(9, 0))}});
        jail->execute(QStringLiteral("UPDATE TVXINCPER SET STATEMENT = 'SHE STARTED IT', HAIR = 'BRO' WHERE "
                                     "UNIQUEKEY = 'IPKEY1'"));
        jail->execute(
            QStringLiteral("INSERT INTO TVXINCPER (INCIDENTNO, PERSONTYPE, PERKORVID, LNAME, FNAME, "
                           "UNIQUEKEY) VALUES ('JIN2', 'O', '0100', 'DOE', 'JOHN', 'IPKEY2')"));
        jail->execute(QStringLiteral(
            "INSERT INTO TVXINCCHG (INCIDENTNO, TYPEOFCHARGE, SHORTDESCRIPTION, COMMENTS, PENALTY, "
            "UNIQUEKEY) "
            "VALUES ('JIN1', '1-1', 'FIGHTING', 'BOTH PARTIES', '10 DAYS', 'CHG1'), ('JIN2', '2-2', "
            "'CONTRABAND', NULL, 'WARNING', 'CHG2')"));
    }

    // Prints the incidents numbered with these labels; answers the document the preview got.
    report::Document print(const QStringList &numbers, const TIncidentSignatureLabels &labels) {
        report::Document doc;
        int previews = 0;
        const report::PreviewHandler previous =
            report::setPreviewHandler([&](const report::Document &d, const report::PreviewOptions &o) {
                doc = o.complete ? o.complete() : d;
                ++previews;
            });
        PrintSelectedIncidents(numbers, tvxtest::kUser, labels);
        report::setPreviewHandler(previous);
        EXPECT_EQ(previews, 1);
        return doc;
    }
    static TIncidentSignatureLabels labels() {
        TIncidentSignatureLabels l;
        l.ReportingOfficer = QStringLiteral("Reporting Deputy");
        l.Supervisor = QStringLiteral("Shift Sergeant");
        l.SecuritySergeant = QStringLiteral("Security Sergeant");
        l.ShiftCommander = QString(); // hidden
        l.Lieutenant = QStringLiteral("Lieutenant");
        l.DivisionCommander = QStringLiteral("Division Commander");
        l.DepartmentDirector = QString(); // hidden, with his name
        l.BureauSupervisor = QStringLiteral("Bureau Review");
        return l;
    }
    // The texts of one element name, in document order, with their pages.
    static QStringList texts(const report::Document &doc, const QString &element) {
        QStringList out;
        for (const report::TextEntry &e : report::textEntries(doc))
            if (e.element == element) out << e.text;
        return out;
    }
    static QList<int> pagesOf(const report::Document &doc, const QString &element) {
        QList<int> out;
        for (const report::TextEntry &e : report::textEntries(doc))
            if (e.element == element) out << e.page;
        return out;
    }
};

TEST_P(IncidentReportTest, OneIncidentWithItsDetailsAndSignatureBlock) {
    start();
    const report::Document doc = print({QStringLiteral("JIN1")}, labels());
    EXPECT_EQ(texts(doc, "lblTitle"), QStringList{"Jail Incident Report "});
    EXPECT_EQ(texts(doc, "lblSelected"), QStringList{"ADAMS, ANN MARIE"});
    EXPECT_EQ(texts(doc, "txtIncidentNo"), QStringList{"JIN1"});
    EXPECT_EQ(texts(doc, "txtLocation"), QStringList{"DAYROOM"});
    EXPECT_EQ(texts(doc, "txtIncidentType"), QStringList{"ASSAULT"});
    EXPECT_EQ(texts(doc, "txtPrimaryName").value(0), "ADAMS, ANN MARIE");
    // Narratives in the order they were added, each type by its name.
    EXPECT_EQ(texts(doc, "txtNarType"),
              (QStringList{"INITIAL", "SUPPLEMENT", "INVESTIGATIVE", "PROBABLE CAUSE", "UNKNOWN"}));
    EXPECT_EQ(texts(doc, "txtNarrative").value(0).trimmed(), "TEXT OF I");
    // The person with his statement; the charge with its comments.
    EXPECT_EQ(texts(doc, "txtPerName"), QStringList{"ADAMS, ANN"});
    EXPECT_EQ(texts(doc, "txtPerStatement"), QStringList{"SHE STARTED IT"});
    EXPECT_EQ(texts(doc, "txtPerHair"), QStringList{"BRO"});
    EXPECT_EQ(texts(doc, "txtChgComments"), QStringList{"BOTH PARTIES"});
    EXPECT_EQ(texts(doc, "txtChgPenalty"), QStringList{"10 DAYS"});
    // Signature block: labelled roles print their label, the empty ones their captions not.
    EXPECT_EQ(texts(doc, "lblReportingOfficer"), QStringList{"Reporting Deputy"});
    EXPECT_EQ(texts(doc, "txtSigReportingOfficer"), QStringList{"DOE, JOHN Q"});
    EXPECT_EQ(texts(doc, "txtIdReportingOfficer"), QStringList{"0100"});
    EXPECT_EQ(texts(doc, "lblBureauSupervisor"), QStringList{"Bureau Review"});
    EXPECT_EQ(texts(doc, "txtSigBureauSupervisor"), QStringList{"BOSS B"});
    for (const char *gone :
         {"lblShiftCommander", "lblIdShiftCommander", "lblSignShiftCommander", "lblDepartmentDirector",
          "txtSigDepartmentDirector", "lblSignDepartmentDirector"})
        EXPECT_TRUE(texts(doc, QLatin1String(gone)).isEmpty()) << gone;
    // The director's number prints although his role is hidden.
    EXPECT_EQ(texts(doc, "txtIdDepartmentDirector"), QStringList{"0900"});
    EXPECT_TRUE(report::textListing(doc).contains(QStringLiteral("User Name:")));
}

TEST_P(IncidentReportTest, ThreeIncidentsEachOnItsOwnPages) {
    start();
    const report::Document doc =
        print({QStringLiteral("JIN3"), QStringLiteral("JIN1"), QStringLiteral("JIN2")}, labels());
    EXPECT_EQ(texts(doc, "lblTitle"), QStringList{"Jail Incident Reports"});
    EXPECT_EQ(texts(doc, "lblSelected"), QStringList{"Selected"});
    // In number order, each starting a page.
    EXPECT_EQ(texts(doc, "txtIncidentNo"), (QStringList{"JIN1", "JIN2", "JIN3"}));
    const QList<int> pages = pagesOf(doc, "txtIncidentNo");
    ASSERT_EQ(pages.size(), 3);
    EXPECT_LT(pages[0], pages[1]);
    EXPECT_LT(pages[1], pages[2]);
    // The chosen location's description, else the free text.
    EXPECT_EQ(texts(doc, "txtLocation"), (QStringList{"DAYROOM", "NORTH YARD", "HALL"}));
    // Empty texts: a narrative without text, a person without statement, a charge without comments.
    EXPECT_TRUE(texts(doc, "txtNarrative").contains(QStringLiteral("No narrative available.")));
    EXPECT_EQ(texts(doc, "txtPerStatement"), (QStringList{"SHE STARTED IT", "No statement available."}));
    EXPECT_EQ(texts(doc, "txtChgComments"), (QStringList{"BOTH PARTIES", "No comments available."}));
    // Every incident closes with its signature block.
    EXPECT_EQ(texts(doc, "lblReportingOfficer").size(), 3);
    EXPECT_TRUE(texts(doc, "lblShiftCommander").isEmpty());
    // JIN2's persons and charges print on JIN2's pages only.
    const QList<int> chargePages = pagesOf(doc, "txtChgPenalty");
    ASSERT_EQ(chargePages.size(), 2);
    EXPECT_GE(chargePages[1], pages[1]);
    EXPECT_LT(chargePages[1], pages[2]);
}

// A juvenile person involved (an inmate by his booking's flag, a visitor by the name index's date
// of birth) is left out of the printout, statement and all, for a user whose juvenile-view level is
// "XX"; another level prints him. The adult and the officer print either way.
TEST_P(IncidentReportTest, AJuvenilePersonInvolvedIsPrintedOnlyWithTheJuvenileRight) {
    jail->execute(QStringLiteral("UPDATE TARVEX SET JUVENILE = 1 WHERE BOOKNO = 'B2'"));
    jail->execute(QStringLiteral(
        "INSERT INTO TVXINCPER (INCIDENTNO, PERSONTYPE, PERKORVID, INVOLVED_BOOKNO, LNAME, FNAME, STATEMENT, "
        "UNIQUEKEY) VALUES ('JIN1', 'I', 'M2', 'B2', 'BAKER', 'BOB', 'BOOKED AS A JUVENILE', 'IPKEY5'), "
        "('JIN1', 'V', 'MV1', NULL, 'KIDD', 'LOU', 'YOUNG WITNESS', 'IPKEY6'), ('JIN1', 'O', 'P77', NULL, "
        "'GUARD', 'GUS', 'OFFICER WORDS', 'IPKEY7')"));
    std::unique_ptr<db::Connection> mni = site->open(QStringLiteral("MNI"));
    for (const char *no : {"MV1", "P77"})
        mni->execute(QStringLiteral("INSERT INTO MNI (MNINO, KORVID, LNAME, DOB, UNIQUEKEY) VALUES (:N, :N, "
                                    "'ANY', :D, :K)"),
                     {{QStringLiteral("N"), QLatin1String(no)},
                      {QStringLiteral("D"), QDateTime(QDate::currentDate().addYears(-15), QTime(0, 0))},
                      {QStringLiteral("K"), QStringLiteral("K") + QLatin1String(no)}});
    for (const char *level : {"XX", "LA"}) {
        SCOPED_TRACE(level);
        const bool masked = QLatin1String(level) == QLatin1String("XX");
        setRight("ALL_APPS", "VIEWJUV", level);
        start();
        const report::Document doc = print({QStringLiteral("JIN1")}, labels());
        const QStringList names = masked ? QStringList{"ADAMS, ANN", "GUARD, GUS"}
                                         : QStringList{"ADAMS, ANN", "BAKER, BOB", "GUARD, GUS", "KIDD, LOU"};
        EXPECT_EQ(texts(doc, "txtPerName"), names);
        const QString listing = report::textListing(doc);
        for (const char *secret : {"BAKER", "BOOKED AS A JUVENILE", "KIDD", "YOUNG WITNESS", "MV1"})
            EXPECT_EQ(listing.contains(QLatin1String(secret)), !masked) << secret;
        for (const char *shown : {"SHE STARTED IT", "OFFICER WORDS"})
            EXPECT_TRUE(listing.contains(QLatin1String(shown))) << shown;
        startup->FreeAll();
        startup.reset();
    }
}

// The primary inmate, a juvenile by his booking's flag, prints as "[JUVENILE]" in the title's
// second line and the page header for a user whose juvenile-view level is "XX"; another level
// prints his name.
TEST_P(IncidentReportTest, AJuvenilePrimaryInmatePrintsMaskedWithoutTheJuvenileRight) {
    jail->execute(QStringLiteral("UPDATE TARVEX SET JUVENILE = 1 WHERE BOOKNO = 'B1'"));
    const QString mask = QStringLiteral("[JUVENILE], [JUVENILE] [JUVENILE]");
    for (const char *level : {"XX", "LA"}) {
        SCOPED_TRACE(level);
        const bool masked = QLatin1String(level) == QLatin1String("XX");
        setRight("ALL_APPS", "VIEWJUV", level);
        start();
        const report::Document doc = print({QStringLiteral("JIN1")}, labels());
        const QString name = masked ? mask : QStringLiteral("ADAMS, ANN MARIE");
        EXPECT_EQ(texts(doc, "lblSelected"), QStringList{name});
        const QStringList header = texts(doc, "txtPrimaryName");
        ASSERT_FALSE(header.isEmpty());
        for (const QString &h : header)
            EXPECT_EQ(h, name);
        EXPECT_EQ(report::textListing(doc).contains(QStringLiteral("MARIE")), !masked);
        startup->FreeAll();
        startup.reset();
    }
}

TEST_P(IncidentReportTest, NothingToPrint) {
    start();
    struct Case {
        QStringList numbers;
        const char *warning;
    } cases[] = {
        {{}, "You must select a record or records for this report!"},
        {{QStringLiteral("NOSUCH")}, "The selected inmates did not return any information to print!"}};
    for (const Case &c : cases) {
        ui::ScriptedResponder boxes;
        boxes.expect(QLatin1String(c.warning));
        int previews = 0;
        const report::PreviewHandler previous = report::setPreviewHandler(
            [&](const report::Document &, const report::PreviewOptions &) { ++previews; });
        EXPECT_EQ(PrintSelectedIncidents(c.numbers, tvxtest::kUser, labels()), 0);
        report::setPreviewHandler(previous);
        EXPECT_EQ(previews, 0) << c.warning;
        boxes.verify();
    }
}

// Start-up makes the record view's "Print Selected" reach the printout.
TEST_P(IncidentReportTest, TheRecordViewReachesThePrintout) {
    start();
    EXPECT_TRUE(IncidentPrintoutRegistered());
}

INSTANTIATE_TEST_SUITE_P(Backends, IncidentReportTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
