// The printable jail forms on both backends, read from the text device: the inmate forms filled
// from the booking with their audit rows, the blank placement sheets, and the disciplinary report
// filled (memos, check boxes, signature slots, items 3 and 6, the signing road) and blank.
#include "SharedIniRows.h"
#include "SiteFixture.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/KvxReportList.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSharedINI.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/report/Devices.h"
#include "platform/report/Document.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "reports/SignedPrint.h"
#include "reports/frmJailForms.h"
#include <QBuffer>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Shared ground for the jail form tests. SetUp opens the JAIL and CFG databases, points the global
// data modules at objects owned here and takes over the preview handler, so a printed form ends up
// in docs instead of a window. The tests then launch a form and read the last captured document
// through texts() and entry(). Because the globals are raw pointers into the unique_ptr members, a
// module that is replaced must have its global set again at the same time.
class JailFormsTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        jail = site->open("JAIL");
        cfg = site->open("CFG");
        // The agency name is stored with two blanks on either side on purpose. The inmate forms
        // are expected to keep the leading pair and lose the trailing one, while the placement
        // sheets and the disciplinary report print it trimmed on both sides.
        cfg->execute("INSERT INTO CFGAGNCY (ORG_ABBREV, ORG, IS_PRIMARY, UNIQUEKEY) VALUES ('HCSO', "
                     "'  Harlan County Jail  ', 1, 'AGENCYAAAAAAAAAAAAAAA1')");
        settings = std::make_unique<TdtmSharedINI>();
        dtmSharedINI = settings.get();
        mast = std::make_unique<TdtmMastCfg>();
        dtmMastCfg = mast.get();
        jailCfg = std::make_unique<TdtmJAILCFG>();
        dtmJAILCFG = jailCfg.get();
        tarvex = std::make_unique<TdtmTarvex>();
        dtmTarvex = tarvex.get();
        // The facility matches the FACICODE of both bookings below, and the user name is what the
        // blank disciplinary report is expected to print in lblUserName.
        tarvex->xsFacilityID = "MAIN";
        tarvex->xsTvxUserName = "JDOE";
        // The handler copies each document into docs and hands back the one it replaces. It
        // captures this, so TearDown has to put the old handler back before the fixture is gone.
        previous = report::setPreviewHandler(
            [this](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
        // The empty HOUSENO beside a filled QUAD makes the address print as "NE MAIN ST", and
        // TITLE and MNAME give the full name pattern "SMITH JR, JOHN Q".
        jail->execute(
            "INSERT INTO TARVEX (BOOKNO, KORVID, UNIQUEKEY, LNAME, FNAME, MNAME, TITLE, FACICODE, CELLNO, SSN, "
            "SEX, RACE, AGE, DOB, HOUSENO, QUAD, STREET, CITY, STATE, ZIP, PHONENO, PLACEOFBIRTH, OCCUPATION, "
            "EMPLOYER, CITIZENSHIP) VALUES ('B100', 'M77', 'UB100', 'SMITH', 'JOHN', 'Q', 'JR', 'MAIN', 'A-12', "
            "'123-45-6789', 'M', 'W', 41, :DOB, '', 'NE', 'MAIN ST', 'HARLAN', 'KY', '40831', '606-555-0100', "
            "'LEXINGTON KY', 'WELDER', 'ACME STEEL', 'USA')",
            {{"DOB", QDateTime(QDate(1985, 3, 4), QTime(0, 0))}});
        // This booking exists only in the history table, so it can print only if the form reads
        // TVXHISTO. It has no TITLE or MNAME, which also tests the short form of the name.
        jail->execute("INSERT INTO TVXHISTO (BOOKNO, KORVID, UNIQUEKEY, LNAME, FNAME, FACICODE, CELLNO) VALUES "
                      "('B099', 'M55', 'UB099', 'GONE', 'GARY', 'MAIN', 'OUT-1')");
        cfg->execute("INSERT INTO CFGCustomReportText (OwnerModule, ReportName, ReportText, UniqueKey) VALUES "
                     "('JAIL', 'Visitation', 'Visits on Sundays only.', '44Cit|DzmAqaAdiJNi76{e')");
    }
    // Order matters here. The form is deleted first, while the data modules and connections still
    // exist; the signature hooks are then emptied because their lambdas refer to locals of the
    // test body. The two connections go after the modules and before the base class takes down the
    // site.
    void TearDown() override {
        delete std::exchange(frmJailForms, nullptr);
        SetSignatureReportRunner({});
        SetSignatureSlotRegistrar({});
        report::setPreviewHandler(previous);
        tarvex.reset();
        dtmTarvex = nullptr;
        jailCfg.reset();
        dtmJAILCFG = nullptr;
        mast.reset();
        dtmMastCfg = nullptr;
        settings.reset();
        dtmSharedINI = nullptr;
        cfg.reset();
        jail.reset();
        SiteFixture::TearDown();
    }
    // Collects the texts of one element from the last captured document only, in the order
    // textEntries() lists them. docs must not be empty. Callers mostly take value(0), which is an
    // empty string when the element did not print, so comparing it with a non-empty text also
    // proves that the element is there; size() tells how often it printed.
    QStringList texts(const QString &element) const {
        QStringList out;
        for (const report::TextEntry &e : report::textEntries(docs.back()))
            if (e.element == element) out << e.text;
        return out;
    }
    // Finds the first entry of an element in the last document, or null if it did not print. The
    // hit is copied into a static that the next successful call overwrites, so copy out a field
    // that is needed later before calling again.
    const report::TextEntry *entry(const QString &element) const {
        static report::TextEntry found;
        for (const report::TextEntry &e : report::textEntries(docs.back()))
            if (e.element == element) return &(found = e);
        return nullptr;
    }
    // A Forms entry's click, as the windows launch it.
    bool launch(const QString &handler, const TKvxReportLaunchContext &c) {
        // Resolves the handler name through the JailFormEntries() table. An unknown name returns
        // false without printing, so the callers' ASSERT_TRUE catches an entry that was renamed or
        // dropped.
        for (const auto &[h, form] : JailFormEntries())
            if (h == handler) {
                // Option 1 selects the released bookings and other values the current ones. Of the
                // context, only the facility, key and option are passed on.
                PrintJailFormEntry(form, c.FacilityID, c.Key, c.Option == 1, handler);
                return true;
            }
        return false;
    }
    // The column order is relied on by index in the tests: 0 is the booking number, 1 the person
    // number, 2 the action text and 3 the event table.
    QList<QVariantList> auditRows() const {
        return jail->rows("SELECT KEY1, KEY2, NOTE2, EVENT_TABLE FROM JailTransLog ORDER BY EVENT_STAMP");
    }
    // Writes the last captured document as a PDF, but only when TVX_SHOT_DIR is set, so an
    // ordinary run leaves no files behind. Call it directly after the form it should show, since a
    // later print would take its place.
    void savePdf(const QString &name) {
        const QString dir = qEnvironmentVariable("TVX_SHOT_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        QString error;
        EXPECT_TRUE(report::writePdf(docs.back(), dir + "/" + name, &error)) << error.toStdString();
    }

    std::unique_ptr<db::Connection> jail, cfg;
    std::unique_ptr<TdtmSharedINI> settings;
    std::unique_ptr<TdtmMastCfg> mast;
    std::unique_ptr<TdtmJAILCFG> jailCfg;
    std::unique_ptr<TdtmTarvex> tarvex;
    // One entry for each previewed print, newest last. Tests clear it when they need to count
    // prints or to prove that nothing was previewed.
    std::vector<report::Document> docs;
    report::PreviewHandler previous;
};

// Each Forms entry of the record view prints its layout for the booking it names and writes its
// audit row with the booking and person numbers.
TEST_P(JailFormsTest, InmateFormsPrintTheBookingWithTheirAuditRow) {
    // Each case names the handler, the exact audit text, the title and a sample of elements with
    // their expected first text. A null title means the title is not checked, as for the intake
    // and release form.
    const struct {
        const char *handler, *action, *title;
        std::vector<std::pair<const char *, const char *>> values;
    } cases[] = {
        {"InmateVisitorsForm1Click", "Inmate Reports, Forms, Inmate Visitation Form", "INMATE VISITATION FORM",
         {{"lblAgencyName", "  Harlan County Jail"},
          {"txtName", "SMITH JR, JOHN Q"},
          {"txtKORVID", "M77"},
          {"txtCELLNO", "A-12"},
          {"lblMonth", "MONTH: __________"}}},
        {"PhisicalInfoForms1Click", "Inmate Reports, Forms, Physical Information", "ADDITIONAL PHYSICAL INFORMATION",
         {{"lblPleaseFillOut", "PLEASE FILL OUT"},
          {"txtAddress", "NE MAIN ST"},
          {"txtCITY", "HARLAN"},
          {"txtZIP", "40831"},
          {"txtPhone", "606-555-0100"},
          {"txtPlaceOfBirth", "LEXINGTON KY"},
          {"txtSSN", "123-45-6789"},
          {"txtEmployer", "ACME STEEL"},
          {"lblEmergency", "EMERGENCY CONTACT"}}},
        {"ClassificationInterview1Click", "Inmate Reports, Forms, Classification Interview",
         "CLASSIFICATION INTERVIEW FORM",
         {{"lblAgencyName", "  Harlan County Jail"},
          {"txtName", "SMITH JR, JOHN Q"},
          {"txtRACE", "W"},
          {"txtAGE", "41"},
          {"txtSEX", "M"},
          {"lblItemG", "G.  Would you like to be a Trusty, if you qualify?"},
          {"lblYesNoG", "Y  /  N"},
          {"lblInmateSignature", "(INMATE SIGNATURE)"}}},
        {"MedicalReceivingScreening1Click", "Inmate Reports, Forms, Medical Receiving Screening",
         "RECEIVING SCREENING",
         {{"txtName", "SMITH JR, JOHN Q"},
          {"lblMNINo", "MNI No"},
          {"txtKORVID", "M77"},
          {"txtSSN", "123-45-6789"},
          {"lblQuestion13", "Do you have a painful dental condition?"},
          {"lblQuestion17Females", "Females:  LMP"},
          {"lblQuestion21a", "Explain:"},
          {"lblVital4", "BLOOD PRESSURE"}}},
        {"IntakeReleaseInformation1Click", "Inmate Reports, Forms, Intake/Release Information", nullptr,
         {{"lblInmateName", "INMATE'S NAME:"}, {"lblRelease10", "OTHER"}, {"lblSergeant", "INTAKE/RELEASE SERGEANT"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.handler);
        // The audit table is emptied for each case so that the single row expected below can only
        // come from this launch.
        jail->execute("DELETE FROM JailTransLog");
        // Printing should raise no message box; if one comes up, its text is reported as a
        // failure.
        ui::ScriptedResponder boxes{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
        // The facility is passed with blanks around it although FACICODE holds 'MAIN'; the booking
        // must be found all the same.
        ASSERT_TRUE(launch(QLatin1String(c.handler), {"JDOE", " MAIN ", 0, "B100"}));
        // This has to be an ASSERT, because texts() reads docs.back(), which is undefined on an
        // empty vector.
        ASSERT_FALSE(docs.empty());
        if (c.title) {
            EXPECT_EQ(texts("lblTitle").value(0), QLatin1String(c.title));
        }
        for (const auto &[element, text] : c.values)
            EXPECT_EQ(texts(QLatin1String(element)).value(0), QLatin1String(text)) << element;
        const auto rows = auditRows();
        ASSERT_EQ(rows.size(), 1);
        // The key columns are trimmed before comparing, so padding from a backend does not matter.
        // The action text in column 2 is compared untrimmed, which makes its blanks count.
        EXPECT_EQ(rows[0][0].toString().trimmed(), "B100");
        EXPECT_EQ(rows[0][1].toString().trimmed(), "M77");
        EXPECT_EQ(rows[0][2].toString(), QLatin1String(c.action));
        EXPECT_EQ(rows[0][3].toString().trimmed(), "TARVEX");
        // Emptied so that the check for a captured document in the next case cannot be met by this
        // one.
        docs.clear();
    }
    // The visitation rules follow the header; the questionnaire runs to its last item.
    ASSERT_TRUE(launch("InmateVisitorsForm1Click", {"JDOE", "MAIN", 0, "B100"}));
    // The text comes from the CFGCustomReportText row stored in SetUp; contains() is enough, as
    // the element may hold more than that sentence.
    EXPECT_TRUE(texts("rtfCustomText").value(0).contains("Visits on Sundays only."));
    ASSERT_TRUE(launch("MedicalReceivingScreening1Click", {"JDOE", "MAIN", 0, "B100"}));
    savePdf("jail-form-receiving-screening.pdf");
    ASSERT_TRUE(launch("ClassificationInterview1Click", {"JDOE", "MAIN", 0, "B100"}));
    savePdf("jail-form-classification-interview.pdf");
    // A released booking is read from the history table.
    ASSERT_TRUE(launch("InmateVisitorsForm1Click", {"JDOE", "MAIN", 1, "B099"}));
    // With no title or middle name the printed name ends at the first name, without a stray blank.
    EXPECT_EQ(texts("txtName").value(0), "GONE, GARY");
    EXPECT_EQ(texts("txtCELLNO").value(0), "OUT-1");
}

TEST(JailForms, AddressRuleAndQuestionCaptions) {
    // House number and quadrant each bring their own following blank and drop out together with it
    // when empty. So "12", "NW" and no street give "12 NW " with the blank left at the end, while
    // three empty parts give an empty string.
    const struct {
        const char *house, *quad, *street, *expected;
    } addresses[] = {{"", "", "MAIN ST", "MAIN ST"},
                     {"12", "", "MAIN ST", "12 MAIN ST"},
                     {"12", "NW", "MAIN ST", "12 NW MAIN ST"},
                     {"12", "NW", "", "12 NW "},
                     {"", "", "", ""}};
    for (const auto &a : addresses)
        EXPECT_EQ(JailFormAddress(a.house, a.quad, a.street), QLatin1String(a.expected));
    EXPECT_EQ(DisciplinaryQuestion(3, "Was the hearing held within 5 days?"),
              "3.       Was the hearing held within 5 days?");
    // A null question still yields its number and padding, so the item keeps its place on the
    // form.
    EXPECT_EQ(DisciplinaryQuestion(6, QString()), "6.       ");
}

// The main window's placement sheets: blank, headed by the trimmed agency name, audited without
// keys and with the trailing blank of their action text.
TEST_P(JailFormsTest, PlacementSheetsAreBlankWithTheTrimmedAgency) {
    for (const auto &[handler, title, action] :
         {std::tuple{"Protective1Click", "PROTECTIVE CONFINEMENT PLACEMENT FORM",
                     "Jail Reports, Forms, Confinement Placement, Protective "},
          std::tuple{"Administrative1Click", "ADMINISTRATIVE CONFINEMENT PLACEMENT FORM",
                     "Jail Reports, Forms, Confinement Placement, Administrative "}}) {
        SCOPED_TRACE(handler);
        jail->execute("DELETE FROM JailTransLog");
        // No booking key is passed, which is why the name must be missing and the audit keys empty
        // further down.
        ASSERT_TRUE(launch(QLatin1String(handler), {"JDOE", "MAIN", 0, QString()}));
        EXPECT_EQ(texts("lblTitle").value(0), QLatin1String(title));
        EXPECT_EQ(texts("lblAgencyName").value(0), "Harlan County Jail");
        EXPECT_EQ(texts("lblChecklist").value(0), "Checklist for above operation:");
        EXPECT_EQ(texts("lblRosterComments").value(0), "Roster Comments:");
        EXPECT_TRUE(texts("txtName").isEmpty()); // nothing of a booking
        const auto rows = auditRows();
        ASSERT_EQ(rows.size(), 1);
        // Trimming first lets a null, an empty or a blank-padded key pass alike on either backend.
        EXPECT_TRUE(rows[0][0].toString().trimmed().isEmpty());
        EXPECT_EQ(rows[0][2].toString(), QLatin1String(action));
    }
    // After the loop the last document is the administrative sheet, so this check and the saved
    // PDF belong to that form.
    EXPECT_EQ(texts("lblIFD").value(0), "IFD #");
    savePdf("jail-form-administrative-placement.pdf");
}

// A disciplinary row with the columns the report prints.
class DisciplinaryReportTest : public JailFormsTest {
protected:
    // Adds an unopened data set on the JAIL connection and marks B100 as the booking in use, taken
    // from the current table. The signing test changes that source to history to stand for a
    // released booking.
    void SetUp() override {
        JailFormsTest::SetUp();
        row = std::make_unique<db::DataSet>(jail.get());
        tarvex->xsTvxNO = "B100";
        tarvex->xsJailDataSourceInUse = tarvex->dtsTarvex;
    }
    // The data set was built on the raw jail pointer, so it must go before the base class destroys
    // that connection.
    void TearDown() override {
        row.reset();
        JailFormsTest::TearDown();
    }
    // Builds the report's row from literals alone: the SELECT has no FROM, so it yields one row
    // without needing a disciplinary table. The caller's statement ends the column list and has to
    // supply the three memo columns; who begins it and can replace the booking number, name and
    // person number.
    void open(const QString &statement,
              const QString &who = "'B100' AS BOOKNO, 'SMITH, JOHN' AS INMATE_NAME, 'M77' AS MNINO") {
        row->setSql("SELECT " + who +
                    ", 'E-9' AS EVENTNO, "
                    "'D-4' AS DISPLNNO, 'A-12' AS CELLNO, 'R-7' AS RULE_NUM, 'FIGHTING' AS RULE_CHARGE, "
                    "1 AS MEMBER_COMM_INVOLVED_NO, 1 AS INMATE_PRESENT_NA, 0 AS INMATE_PRESENT, "
                    "'OFC. JONES' AS REPT_BY, " +
                    statement);
        row->open();
        frmJailForms = new TfrmJailForms();
        // The form only borrows the row, which stays owned by the fixture. The data set is
        // attached after the form is built and before either print method is called.
        frmJailForms->ppDISPLN->dataSet = row.get();
    }
    // The width in millimetres a one-line text item prints at; expected to fit its box.
    static double fittedWidth(const report::DrawItem &item) {
        QImage reference(1, 1, QImage::Format_RGB32);
        reference.setDotsPerMeterX(qRound(report::kReferenceDpi / 0.0254));
        reference.setDotsPerMeterY(qRound(report::kReferenceDpi / 0.0254));
        const double width =
            QFontMetricsF(item.font, &reference).horizontalAdvance(item.text) * 25.4 / report::kReferenceDpi;
        EXPECT_LE(width, item.rect.width() + 0.05)
            << item.element.toStdString() << " \"" << item.text.toStdString() << "\"";
        return width;
    }
    std::unique_ptr<db::DataSet> row;
};

TEST_P(DisciplinaryReportTest, FilledReportPrintsTheRowMemosAndItems) {
    // Only the inmate's statement is filled; the other two memos are null, so one print covers
    // both cases.
    open("NULL AS STMT_OF_FACTS, 'He said he slipped.' AS INMATE_STATEMENT, NULL AS OTHER_FACTS");
    ui::ScriptedResponder boxes{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
    frmJailForms->GoPrintDispReptWithData("Was the hearing held within 5 days?", "");
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("lblTitle").value(0), "Inmate Disciplinary Report");
    EXPECT_EQ(texts("lblAgencyName").value(0), "Harlan County Jail");
    EXPECT_EQ(texts("txtHdrINMATE_NAME").value(0), "SMITH, JOHN");
    EXPECT_EQ(texts("txtRULE_CHARGE").value(0), "FIGHTING");
    EXPECT_EQ(texts("txtREPT_BY").value(0), "OFC. JONES");
    EXPECT_EQ(texts("lblDisciplinaryQuestion3").value(0), "3.       Was the hearing held within 5 days?");
    // The second argument was empty, so item 6 prints just its number and padding.
    EXPECT_EQ(texts("lblDisciplinaryQuestion6").value(0), "6.       ");
    // The row sets MEMBER_COMM_INVOLVED_NO to 1 and has no MEMBER_COMM_INVOLVED column at all, so
    // that second box is expected to print unchecked.
    EXPECT_EQ(texts("chkMEMBER_COMM_INVOLVED_NO").value(0), "[X]");
    EXPECT_EQ(texts("chkMEMBER_COMM_INVOLVED").value(0), "[ ]");
    EXPECT_EQ(texts("chkINMATE_PRESENT_NA").value(0), "[X]");
    // Null memos print nothing; a filled one prints its text.
    EXPECT_TRUE(texts("memSTMT_OF_FACTS").isEmpty());
    EXPECT_TRUE(texts("memOTHER_FACTS").isEmpty());
    EXPECT_EQ(texts("memINMATE_STATEMENT").value(0), "He said he slipped.");
    // Each section prints once.
    EXPECT_EQ(texts("lblCommanderSig").size(), 1);
    EXPECT_EQ(texts("lblChecklist").size(), 1);
    savePdf("jail-form-disciplinary-report.pdf");
}

// A null statement of facts takes no room: the next section starts right under its heading.
TEST_P(DisciplinaryReportTest, NullMemoLeavesNoEmptySpace) {
    open("NULL AS STMT_OF_FACTS, NULL AS INMATE_STATEMENT, NULL AS OTHER_FACTS");
    frmJailForms->GoPrintDispReptWithData("", "");
    ASSERT_EQ(entry("lblReportingOfficer")->page, entry("lblStmtOfFacts")->page);
    // Copied into a plain double because the entry it comes from is overwritten by later lookups.
    const double nullTop = entry("lblReportingOfficer")->rect.top();
    row->close();
    docs.clear();
    open("'Line one of the facts.' AS STMT_OF_FACTS, NULL AS INMATE_STATEMENT, NULL AS OTHER_FACTS");
    frmJailForms->GoPrintDispReptWithData("", "");
    ASSERT_TRUE(entry("memSTMT_OF_FACTS"));
    // The filled memo must push the next heading down by more than 3 against the null case: a
    // heading at 100 before has to sit below 103 now. On failure the whole text listing is shown.
    EXPECT_GT(entry("lblReportingOfficer")->rect.top(), nullTop + 3) << report::textListing(docs.back()).toStdString();
}

// Signatures print at their slot's position; with capture on, a current booking's filled report
// goes to the signing window under key "42", a released one (or report "42" not in use) previews.
TEST_P(DisciplinaryReportTest, SignatureSlotsAndTheSigningRoad) {
    // A small black picture, encoded as PNG in memory, serves as the image of all three
    // signatures.
    QImage ink(40, 10, QImage::Format_RGB32);
    ink.fill(Qt::black);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    ink.save(&buf, "PNG");
    // The signed document has a committee member's signature at position 5, the reporting
    // officer's at 2, and an inmate's at a position no slot prints.
    for (const auto &[key, pos, type] : {std::tuple{"S1", 5, 8}, {"S2", 2, 2}, {"S3", 9, 1}})
        jail->execute("INSERT INTO AttachmentSignatures (UniqueKey, AttachmentFKey, Pos, SignatureType, "
                      "SIGNATUREIMAGE) VALUES (:K, 'DOC1', :P, :T, :IMG)",
                      {{"K", key}, {"P", pos}, {"T", type}, {"IMG", png}});
    QList<QPair<db::DataSet *, int>> registered;
    // Must be set before open(), which builds the form: the slots are expected to be registered by
    // the time it returns. The hook gives each slot's data set a connection and loads the
    // signatures of DOC1 that have the slot's type.
    SetSignatureSlotRegistrar([&](const QList<QPair<db::DataSet *, int>> &s) {
        registered = s;
        for (const auto &[ds, type] : s) {
            ds->setConnection(jail.get());
            ds->setSql("SELECT * FROM AttachmentSignatures WHERE AttachmentFKey = 'DOC1' AND SignatureType = :T "
                       "ORDER BY Pos");
            ds->setParam("T", type);
            ds->open();
        }
    });
    open("NULL AS STMT_OF_FACTS, NULL AS INMATE_STATEMENT, NULL AS OTHER_FACTS");
    // An ASSERT, since the loop below indexes seven entries.
    ASSERT_EQ(registered.size(), 7);
    // The types in slot order, positions 1 to 7. Types 1 and 8 occur twice, so the type alone
    // cannot choose a signature. Slots 5 and 6 both load S1, which is of type 8 at position 5, and
    // the position decides that only the first committee slot prints it.
    const int types[] = {1, 2, 1, 7, 8, 8, 3};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(registered[i].second, types[i]);
    frmJailForms->GoPrintDispReptWithData("", "");
    EXPECT_TRUE(entry("imgReportingOfficerSig"));
    EXPECT_TRUE(entry("imgCommittee1Sig"));  // type 8 at position 5
    EXPECT_FALSE(entry("imgCommittee2Sig")); // position 6 has none
    EXPECT_FALSE(entry("imgInmateSig"));     // type 1 has no row at position 1

    QStringList signedKeys;
    bool used = true;
    // The hook's result says whether the signing window took the report. True means no preview
    // follows; false makes the form fall back to the preview. Capturing used by reference lets one
    // hook play both parts.
    SetSignatureReportRunner([&](const QString &key, const QString &bookNo, report::Report &) {
        signedKeys << key + "/" + bookNo;
        return used;
    });
    docs.clear();
    frmJailForms->GoPrintDispReptWithData("", ""); // capture is off
    EXPECT_TRUE(signedKeys.isEmpty());
    EXPECT_EQ(docs.size(), 1u);
    tvxtest::StoreSetting(*cfg, "JailReports", "CaptureSignatures", "True");
    // The settings module is rebuilt so that it starts from the value just stored. The assignment
    // destroys the old object, so the global must be pointed at the new one before the next print.
    settings = std::make_unique<TdtmSharedINI>();
    dtmSharedINI = settings.get();
    docs.clear();
    frmJailForms->GoPrintDispReptWithData("", "");
    EXPECT_EQ(signedKeys, QStringList{"42/B100"});
    EXPECT_TRUE(docs.empty());
    used = false; // report "42" not configured for signatures
    frmJailForms->GoPrintDispReptWithData("", "");
    // docs was empty just before, so this one document is the fallback preview.
    EXPECT_EQ(docs.size(), 1u);
    used = true;
    tarvex->xsJailDataSourceInUse = tarvex->dtsJailHistory; // a released booking
    // The fallback run above added a key as well; without clearing, the check below would see that
    // one.
    signedKeys.clear();
    frmJailForms->GoPrintDispReptWithData("", "");
    EXPECT_TRUE(signedKeys.isEmpty());
    // The count goes from one to two, which shows that the released booking was previewed.
    EXPECT_EQ(docs.size(), 2u);
    // The blank form never goes for signatures.
    tarvex->xsJailDataSourceInUse = tarvex->dtsTarvex;
    // Capture is on, the booking is current and the hook would accept, the same conditions that
    // sent the filled report to signing. Only the form differs.
    frmJailForms->GoPrintDispRptBlank("Hearing held?", "Investigated?");
    EXPECT_TRUE(signedKeys.isEmpty());
    EXPECT_EQ(texts("lblTitle").value(0), "Inmate Disciplinary Report Form");
    // Blank refers to the findings; the disciplinary and event numbers are still taken from the
    // row.
    EXPECT_EQ(texts("txtDISPLNNO").value(0), "D-4");
    EXPECT_EQ(texts("txtEVENTNO").value(0), "E-9");
    EXPECT_EQ(texts("lblDisciplinaryQuestion3Blank").value(0), "3.       Hearing held?");
    EXPECT_EQ(texts("lblDisciplinaryQuestion6Blank").value(0), "6.       Investigated?");
    EXPECT_EQ(texts("lblUserName").value(0), "JDOE");
}

// Every one-line caption of the filled and the blank report fits its box as printed ("Disapproved",
// "Charge Dismissed" beside their check boxes were cut short).
TEST_P(DisciplinaryReportTest, CaptionsFitTheirBoxes) {
    open("NULL AS STMT_OF_FACTS, NULL AS INMATE_STATEMENT, NULL AS OTHER_FACTS");
    frmJailForms->GoPrintDispReptWithData("Was the hearing held within 5 days?", "Investigated within 24 hours?");
    frmJailForms->GoPrintDispRptBlank("Hearing held?", "Investigated?");
    ASSERT_EQ(docs.size(), 2u);
    // Keeps the captions that were really measured, so the two checks at the end prove that the
    // loop reached them and did not pass by skipping everything.
    QStringList checked;
    for (const report::Document &doc : docs)
        for (const report::Page &page : doc.pages)
            for (const report::DrawItem &item : page.items) {
                // Leaves out what a one-line width cannot judge: non-text items, elements that are
                // not captions, wrapped text and empty text.
                if (item.kind != report::DrawItem::Kind::Text || !item.element.startsWith(QLatin1String("lbl")) ||
                    (item.flags & Qt::TextWordWrap) || item.text.isEmpty())
                    continue;
                // Called for the expectation inside it; the width itself is not needed here.
                fittedWidth(item);
                checked << item.text;
            }
    EXPECT_TRUE(checked.contains("Disapproved"));
    EXPECT_TRUE(checked.contains("Charge Dismissed"));
}

// Booking and person numbers as long as the site draws them (15 characters) and a long name print
// whole, clear of the captions beside them, in the page header and in the form's own rows.
TEST_P(DisciplinaryReportTest, FullLengthNumbersStayClearOfTheirNeighbours) {
    open("NULL AS STMT_OF_FACTS, NULL AS INMATE_STATEMENT, NULL AS OTHER_FACTS",
         "'HCSO26TVN004711' AS BOOKNO, 'WASHINGTON-MONTGOMERY, MAXIMILIAN' AS INMATE_NAME, "
         "'HCSO26MNW008888' AS MNINO");
    frmJailForms->GoPrintDispReptWithData("", "");
    frmJailForms->GoPrintDispRptBlank("", "");
    ASSERT_EQ(docs.size(), 2u);
    // The extent of the text as drawn, in millimetres, rather than of its box, which may be much
    // wider than the text.
    struct Drawn {
        QString element;
        double left, right, top, bottom;
    };
    for (const report::Document &doc : docs) {
        QList<Drawn> line;
        for (const report::DrawItem &item : doc.pages.front().items) {
            if (item.kind != report::DrawItem::Kind::Text || (item.flags & Qt::TextWordWrap) ||
                item.text.isEmpty())
                continue;
            const double width = fittedWidth(item);
            // Places the measured width inside the box by its alignment. In a box from 100 to 140,
            // a text 30 wide covers 110 to 140 when right-aligned, 105 to 135 when centred and 100
            // to 130 otherwise.
            const double left = (item.flags & Qt::AlignRight)     ? item.rect.right() - width
                                : (item.flags & Qt::AlignHCenter) ? item.rect.center().x() - width / 2
                                                                  : item.rect.left();
            line << Drawn{item.element, left, left + width, item.rect.top(), item.rect.bottom()};
        }
        for (const char *number : {"txtHdrINMATE_NAME", "txtHdrBOOKNO", "txtHdrMNINO", "txtINMATE_NAME",
                                   "txtBOOKNO", "txtMNINO"}) {
            const auto it = std::find_if(line.begin(), line.end(),
                                         [&](const Drawn &d) { return d.element == QLatin1String(number); });
            // A number that is not on this document's first page is passed over.
            if (it == line.end()) continue;
            // Only items sharing the number's row are compared, meaning boxes that overlap
            // vertically by more than 0.5. Boxes from 10 to 15 and from 14.7 to 19.7 overlap by
            // just 0.3 and count as separate rows.
            for (const Drawn &other : line)
                if (other.element != it->element && other.top < it->bottom - 0.5 &&
                    it->top < other.bottom - 0.5) {
                    // The two texts may touch, but one has to end before the other begins.
                    EXPECT_TRUE(other.right <= it->left || it->right <= other.left)
                        << it->element.toStdString() << " runs into " << other.element.toStdString();
                }
        }
    }
    EXPECT_EQ(texts("txtBOOKNO").value(0), "HCSO26TVN004711");
}

// Runs each parameterized test once for every backend; the plain JailForms test needs no database
// and runs once.
INSTANTIATE_TEST_SUITE_P(Backends, JailFormsTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);
// A derived fixture forms a suite of its own, so it needs its own instantiation for its tests to
// run.
INSTANTIATE_TEST_SUITE_P(Backends, DisciplinaryReportTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
