// The housing-unit picker of the custody classification (the facility's housing as a tree and the
// chosen node's record) and the printed classification read from the report engine's text device,
// current and released, and signed under report "39".
#include "CustodyFixture.h"
#include "SignedPrintouts.h"
#include "classification/dtmCustodyAssessReport.h"
#include "classification/frmHousingUnitSelection.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/LookupCombo.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace cltest;
using rvtest::SignedPrintouts;

namespace {

// Catches printouts instead of previewing them: the handler set in SetUp appends each previewed
// document to docs, and texts then reads a named element out of it. dump and find do the same
// service for the picker's tree, one writing it as a line of text, the other finding a node by its
// captions.
class CustodyPickerReportTest : public CustodyFixture {
protected:
    void SetUp() override {
        CustodyFixture::SetUp();
        // The handler lives outside the fixture and captures this, so the one it replaces is kept
        // for TearDown to put back. The document is stored by value, for reading after the print
        // call has returned.
        previousPreview = report::setPreviewHandler(
            [this](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
    }
    // Takes the capturing handler out before the fixture is destroyed; a later preview would
    // otherwise call into a dead object.
    void TearDown() override {
        report::setPreviewHandler(previousPreview);
        CustodyFixture::TearDown();
    }
    // Writes a node as its text with its children in brackets, recursively. A cell with one
    // unnamed bed reads "Cell: 106()", while one with no child at all would read "Cell: 106", so
    // the empty bed node shows up in the comparison.
    static QString dump(QTreeWidgetItem *item) {
        QStringList children;
        for (int i = 0; i < item->childCount(); ++i)
            children << dump(item->child(i));
        return children.isEmpty() ? item->text(0) : item->text(0) + '(' + children.join(',') + ')';
    }
    // Follows the captions down from the top level, taking the first match at each step. It
    // returns null when a step has no match and also for an empty path, so a caller with nothing
    // to select must not treat null as a failure.
    static QTreeWidgetItem *find(QTreeWidget *tree, const QStringList &path) {
        QTreeWidgetItem *at = nullptr;
        for (const QString &step : path) {
            QTreeWidgetItem *next = nullptr;
            // Until the first step has matched, at is null and the search runs over the tree's
            // top-level items.
            const int n = at ? at->childCount() : tree->topLevelItemCount();
            for (int i = 0; i < n && !next; ++i) {
                QTreeWidgetItem *c = at ? at->child(i) : tree->topLevelItem(i);
                if (c->text(0) == step) next = c;
            }
            if (!next) return nullptr;
            at = next;
        }
        return at;
    }
    // Collects each text printed under one element name, in the order the report gives them. An
    // element that did not print gives an empty list, unlike one printed with empty text.
    static QStringList texts(const report::Document &doc, const QString &element) {
        QStringList out;
        for (const report::TextEntry &e : report::textEntries(doc))
            if (e.element == element) out << e.text;
        return out;
    }

    // Starts empty for each test, since GoogleTest builds a new fixture object every time. Its
    // size therefore counts the test's previews.
    std::vector<report::Document> docs;
    report::PreviewHandler previousPreview;
};

} // namespace

// The tree of MAIN's housing: a pod change starts its own floor and cell, a cell without beds has one
// empty bed node; cells of another facility's dorm or of no dorm are left out. OK waits for a node;
// it takes that node's record, Cancel empties it.
TEST_P(CustodyPickerReportTest, HousingUnitPicker) {
    addHousing();
    ASSERT_NO_FATAL_FAILURE(hold("B1"));
    // The expected tree leaves out the EAST cell, which makes sense just while MAIN is the
    // facility in use.
    ASSERT_EQ(dtmTarvex->xsFacilityID, "MAIN");
    // A value left from before, so that the Cancel case shows the record being emptied and not
    // merely never set.
    dtmTarvex->xsHousingUnit = QStringLiteral("EARLIER");
    // A record joins the facility and the levels down to the chosen node with asterisks, so
    // picking a pod ends it there: MAIN*A*3. Unassigned levels are skipped, giving MAIN*B*201,
    // whereas the unnamed bed of cell 106 still adds its asterisk: MAIN*A*2*1*106*.
    const struct {
        QStringList path;
        const char *button, *record;
    } picks[] = {
        {{}, "btnCancel", ""},
        {{"Dorm: A", "Pod: 2", "Floor: 1", "Cell: 105", "B"}, "btnOK", "MAIN*A*2*1*105*B"},
        {{"Dorm: A", "Pod: 2", "Floor: 1", "Cell: 106", ""}, "btnOK", "MAIN*A*2*1*106*"},
        {{"Dorm: A", "Pod: 3"}, "btnOK", "MAIN*A*3"},
        {{"Dorm: B", "Pod: Unassigned", "Floor: Unassigned", "Cell: 201"}, "btnOK", "MAIN*B*201"},
        {{"Dorm: B"}, "btnOK", "MAIN*B"},
    };
    for (const auto &p : picks) {
        SCOPED_TRACE(p.record);
        ui::ModalDriver driver;
        // The step is queued before the picker opens, because the call that opens it does not
        // return until the window has closed.
        driver.then("frmHousingUnitSelection", [&](ui::ModalWindow &w) {
            EXPECT_EQ(w.title(), "Housing Unit Selection");
            auto *tree = w.find<QTreeWidget>("tvHousingUnit");
            QStringList top;
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                top << dump(tree->topLevelItem(i));
            // Cell 105 appears under both pods of dorm A with its own beds each time. Neither 999
            // of EAST nor 777 of dorm Q may appear.
            EXPECT_EQ(top, (QStringList{"Dorm: A(Pod: 2(Floor: 1(Cell: 105(B,A),Cell: 106())),Pod: 3(Floor: 1(Cell: "
                                        "105(X))))",
                                        "Dorm: B(Pod: Unassigned(Floor: Unassigned(Cell: 201(1))))"}));
            // Checked before a node is made current, so a tree that selected its first node on
            // opening would fail here.
            EXPECT_FALSE(w.find<QPushButton>("btnOK")->isEnabled());
            if (!p.path.isEmpty()) {
                QTreeWidgetItem *node = find(tree, p.path);
                ASSERT_NE(node, nullptr);
                tree->setCurrentItem(node);
                EXPECT_TRUE(w.find<QPushButton>("btnOK")->isEnabled());
            }
            w.click(p.button);
        });
        ViewHousingUnitSelection();
        driver.verify();
        EXPECT_EQ(dtmTarvex->xsHousingUnit, QLatin1String(p.record));
    }
}

// The printout of an approved initial classification of a current booking: titles, the items'
// scores and texts, the high-score note with the site's value, the factor boxes, the approval; a
// kind stored with a trailing blank is still initial.
TEST_P(CustodyPickerReportTest, PrintedClassification) {
    // Replaces the 10 from SetUp, so a note printed with the default would not match. It has to be
    // stored before hold starts the program.
    tvxtest::StoreSetting(*cfg, QStringLiteral("CustodyAssesment"), QStringLiteral("HighCustodyScore"),
                          QStringLiteral("12"));
    // Question 1 at 3 points and the rest at 1 give 7 and 5, total 12, which just reaches the
    // score set above.
    storeClassification("C1", "B1", "I ", 3, 1,
                        "CUSTODYRESULT = 'MINIMUM', OVERRIDERECOMMENDED = 1, OVERRIDE_EXPLAIN = 'Gang ties', "
                        "RECOMMENDEDLEVEL = 'MEDIUM', RECOMMENDEDPOPULATIONCODE = 'GP', RECOMMENDEDPOPULATIONDESC = "
                        "'GENERAL POPULATION', SUPERVISORAPPROVAL = 'A', SUPERVISORNAME = 'SGT BOSS', SUPERVISORNO = "
                        "'0900', SEX_OFFENDER = 1, HOUSINGUNIT = 'MAIN*A*2', COMMENTS = 'Quiet so far.', PRETRIAL = 1");
    // Without these rows the stored MAIN*A*2 would match no node and would print as the raw
    // record.
    addHousing();
    ASSERT_NO_FATAL_FAILURE(hold("B1", "C1"));
    PrintCustodyAssessment();
    // The report module is gone once the call returns, so the checks below work on the captured
    // document.
    EXPECT_EQ(dtmCustodyAssessReport, nullptr);
    ASSERT_EQ(docs.size(), 1u);
    const report::Document &doc = docs[0];
    EXPECT_EQ(texts(doc, "lblTitle"), QStringList{"INITIAL CUSTODY CLASSIFICATION"});
    EXPECT_EQ(texts(doc, "lblDepartment"), QStringList{"Department of the Jail"});
    // The size is asserted before the first entry is read. The text is compared by its beginning,
    // as the date after it is not fixed.
    ASSERT_EQ(texts(doc, "lblTitleFirst").size(), 1);
    EXPECT_TRUE(texts(doc, "lblTitleFirst")[0].startsWith("Date:  "));
    EXPECT_TRUE(texts(doc, "lblTitleMiddle")[0].startsWith("Admission Date:   "));
    EXPECT_EQ(texts(doc, "txtLast"), QStringList{"ADAMS"});
    EXPECT_EQ(texts(doc, "txtMNINO"), QStringList{"MB1"});
    // The text form of the report writes a ticked box as [X] and an empty one as [ ].
    EXPECT_EQ(texts(doc, "chkPretrial"), QStringList{"[X]"});
    EXPECT_EQ(texts(doc, "chkParole"), QStringList{"[ ]"});
    EXPECT_EQ(texts(doc, "txtQ1"), QStringList{"3"});
    EXPECT_EQ(texts(doc, "txtSubTotal1"), QStringList{"7"});
    EXPECT_EQ(texts(doc, "txtCompTotal"), QStringList{"12"});
    EXPECT_EQ(texts(doc, "lblNoteHighCustody"),
              QStringList{"(If score is 12 or higher. inmate should be assigned to Maximun Custody.)"});
    EXPECT_EQ(texts(doc, "lblQ6"), QStringList{"G.  Drug/Alcohol History (in the past 5 years)"});
    EXPECT_EQ(texts(doc, "lblQ9"), QStringList{"J.  Employment"});
    EXPECT_EQ(texts(doc, "chkSEX_OFFENDER"), QStringList{"[X]"});
    EXPECT_EQ(texts(doc, "chkHIGH_BAIL_AMOUNT"), QStringList{"[ ]"});
    EXPECT_EQ(texts(doc, "chkOverrideYes"), QStringList{"[X]"});
    EXPECT_EQ(texts(doc, "chkOverrideNo"), QStringList{"[ ]"});
    // Population code, description and level in one text, with three blanks between the parts.
    EXPECT_EQ(texts(doc, "txtRecommend"), QStringList{"GP   GENERAL POPULATION   MEDIUM"});
    EXPECT_EQ(texts(doc, "txtStatus"), QStringList{"Approved"});
    EXPECT_EQ(texts(doc, "txtSupervisor"), QStringList{"SGT BOSS"});
    // The facility is dropped and the levels that the record holds are named.
    EXPECT_EQ(texts(doc, "txtHousingUnit"), QStringList{"Dorm A, Pod 2"});
    EXPECT_EQ(texts(doc, "txtComments"), QStringList{"Quiet so far."});
    // Asserted first, because the loop over an empty list would pass without checking anything.
    ASSERT_FALSE(texts(doc, "txtUserName").isEmpty());
    for (const QString &user : texts(doc, "txtUserName"))
        EXPECT_EQ(user, rvtest::kUser);
    // Neither "Other" nor the gang factor prints as a box.
    EXPECT_TRUE(texts(doc, "chkOTHER").isEmpty());
    EXPECT_TRUE(texts(doc, "chkKNOWN_GANG_AFF").isEmpty());
}

// The housing unit picked in the classification window shows as the officer names it; the row
// keeps the picker's record. A record no housing node has any more shows as it is.
TEST_P(CustodyPickerReportTest, HousingUnitShowsByName) {
    addHousing();
    // No dorm Z is stored, so this record cannot be turned into a name.
    storeClassification("C1", "B1", "I", 1, 1, "CUSTODYRESULT = 'MINIMUM', HOUSINGUNIT = 'MAIN*Z*9'");
    ASSERT_NO_FATAL_FAILURE(hold("B1", "C1"));
    // The name leaves out the facility and the unassigned levels. The record of cell 106 ends in
    // an asterisk for its unnamed bed, but its name stops at the cell.
    const struct {
        QStringList path;
        const char *record, *name;
    } picks[] = {
        {{"Dorm: A", "Pod: 2", "Floor: 1", "Cell: 105", "B"},
         "MAIN*A*2*1*105*B",
         "Dorm A, Pod 2, Floor 1, Cell 105, Bed B"},
        {{"Dorm: A", "Pod: 2", "Floor: 1", "Cell: 106", ""},
         "MAIN*A*2*1*106*",
         "Dorm A, Pod 2, Floor 1, Cell 106"},
        {{"Dorm: B", "Pod: Unassigned", "Floor: Unassigned", "Cell: 201"}, "MAIN*B*201", "Dorm B, Cell 201"}};
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    driver.then("frmInitialCustody", [&](ui::ModalWindow &w) {
        custodyWindow(w)->pgcCustody->setCurrentWidget(custodyWindow(w)->tsSummary);
        auto *unit = w.find<QLineEdit>("deedtHousingUnit");
        EXPECT_EQ(unit->text(), "MAIN*Z*9");
        // The picks are made one after another in the same open window, so each must replace both
        // the name and the record of the one before.
        for (const auto &p : picks) {
            SCOPED_TRACE(p.record);
            // A second driver, as the picker opens while the outer driver's step for the
            // classification window is still running.
            ui::ModalDriver picker;
            picker.then("frmHousingUnitSelection", [&](ui::ModalWindow &h) {
                auto *tree = h.find<QTreeWidget>("tvHousingUnit");
                QTreeWidgetItem *node = find(tree, p.path);
                ASSERT_NE(node, nullptr);
                tree->setCurrentItem(node);
                h.click("btnOK");
            });
            w.click("btnHousingUnit");
            picker.verify();
            EXPECT_EQ(unit->text(), QLatin1String(p.name));
            // The edit box shows the name while the field behind it keeps the record; this reads
            // the data set's current, still unsaved row.
            EXPECT_EQ(dtmTarvex->qryTvxCUSTODYASSESS->fieldByName("HOUSINGUNIT")->asString(),
                      QLatin1String(p.record));
        }
        cancelChanges(w, boxes);
    });
    ViewInitialCustody();
    driver.verify();
    boxes.verify();
}

// An approved override makes the recommended level and population final: shown (greyed) once
// approved, following a changed recommendation, stored and printed; back to pending, none is final.
TEST_P(CustodyPickerReportTest, ApprovedOverrideIsFinalOnScreenAndPaper) {
    // Starts as pending with a complete recommendation, so approving has a level and a population
    // to carry over.
    storeClassification(
        "C1", "B1", "I", 1, 1,
        "CUSTODYRESULT = 'MINIMUM', OVERRIDERECOMMENDED = 1, OVERRIDE_EXPLAIN = 'Gang ties', "
        "RECOMMENDEDLEVEL = 'MEDIUM', RECOMMENDEDPOPULATIONCODE = 'GP', RECOMMENDEDPOPULATIONDESC = "
        "'GENERAL POPULATION', SUPERVISORAPPROVAL = 'P'");
    ASSERT_NO_FATAL_FAILURE(hold("B1", "C1"));
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    driver.then("frmInitialCustody", [&](ui::ModalWindow &w) {
        TfrmInitialCustody *f = custodyWindow(w);
        // Reads the three controls afresh at each call, so the same helper serves after every
        // click.
        auto final = [f] {
            return QStringList{f->cboFinalCustodyLevel->currentText(), f->lkpFinalPopulation->currentText(),
                               f->edtFinalPopulationDesc->text()};
        };
        f->pgcCustody->setCurrentWidget(f->tsSummary);
        w.click("rbApproved");
        EXPECT_EQ(final(), (QStringList{"MEDIUM", "GP", "GENERAL POPULATION"}));
        EXPECT_FALSE(f->cboFinalCustodyLevel->isEnabled());
        EXPECT_FALSE(f->lkpFinalPopulation->isEnabled());
        // Changes the recommendation while the override is approved: the final level must follow
        // and the population must stay as it was.
        w.selectItem("cboRecommendedLevel", "MAXIMUM");
        EXPECT_EQ(final(), (QStringList{"MAXIMUM", "GP", "GENERAL POPULATION"}));
        w.click("rbPending");
        EXPECT_EQ(final(), (QStringList{"", "", ""}));
        // Approving again has to bring back the changed level, MAXIMUM, and not the MEDIUM that
        // was stored.
        w.click("rbApproved");
        w.selectItem("lkpSupervisor", officer);
        // Printed while the window is still open and before Save and exit, so the captured page
        // must already carry the final values chosen on screen.
        w.click("btnPrintAssessment");
        boxes.expect("Would you like to update the Security Housing level in Tarvex to correspond with this "
                     "assessment result [MAXIMUM]?",
                     ui::No);
        w.click("btnSaveAndExit");
    });
    ViewInitialCustody();
    driver.verify();
    boxes.verify();
    // Read from the table after the window has closed, which shows that the values were stored and
    // not just displayed.
    EXPECT_EQ(custodyValue("C1", "FINALCUSTODYLEVEL").toString().trimmed(), "MAXIMUM");
    EXPECT_EQ(custodyValue("C1", "FINALRECOMMENDEDPOPULATIONCODE").toString().trimmed(), "GP");
    EXPECT_EQ(custodyValue("C1", "FINALRECOMMENDEDPOPULATIONDESC").toString().trimmed(),
              "GENERAL POPULATION");
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts(docs[0], "txtFinal"), QStringList{"GP   GENERAL POPULATION   MAXIMUM"});
}

// A released booking's reclassification prints with its history row and its own titles, and is
// previewed even with signatures on; a current booking's goes to the signing window (report "39")
// and is stored as a signed attachment with the inmate, case worker and supervisor boxes.
TEST_P(CustodyPickerReportTest, ReleasedReclassificationAndSignedPrint) {
    // Set up before either booking is held, so signing is already on when the released booking
    // prints. Each box name comes with the number expected in the stored attachment.
    SignedPrintouts signing(*cfg, QStringLiteral("39"),
                            {{QStringLiteral("Inmate"), 1}, {QStringLiteral("Case Worker"), 5}, {QStringLiteral("Supervisor"), 3}});
    storeClassification("C9", "H1", "R", 1, 1,
                        "CUSTODYRESULT = 'MINIMUM', CURRENTCLASSIFICATION = 'Maximum', SUPERVISORAPPROVAL = 'F'");
    ASSERT_NO_FATAL_FAILURE(hold("H1", "C9"));
    PrintCustodyAssessment();
    // One preview, although signing is configured for this report.
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts(docs[0], "lblTitle"), QStringList{"RECLASSIFICATION"});
    // A reclassification prints the current classification where an initial one prints the
    // admission date.
    EXPECT_EQ(texts(docs[0], "lblTitleMiddle"), QStringList{"Current Classification: Maximum"});
    EXPECT_EQ(texts(docs[0], "txtLast"), QStringList{"HILL"});
    EXPECT_EQ(texts(docs[0], "lblQ7"),
              QStringList{"H.  Most Severe Disciplinary Report (in the past 12 months - if no disciplinary reports, "
                          "enter 0)"});
    EXPECT_EQ(texts(docs[0], "txtStatus"), QStringList{"Finished"});
    // The released printout must leave no signed attachment behind.
    EXPECT_TRUE(SignedPrintouts::Stored(*jail, "H1").isEmpty());

    storeClassification("C1", "B1", "IM", 1, 1, "CUSTODYRESULT = 'MINIMUM', SUPERVISORAPPROVAL = 'F'");
    // hold starts the program itself, so the running one is shut down and released before the
    // second booking is held.
    startup->FreeAll();
    startup.reset();
    ASSERT_NO_FATAL_FAILURE(hold("B1", "C1"));
    ui::ModalDriver driver;
    ui::ScriptedResponder boxes;
    QStringList signatures;
    // The signing window is modal, so its step is queued before printing; SignAndSave also fills
    // signatures with the names of the boxes compared below.
    driver.then("frmSignatureReporting",
                [&](ui::ModalWindow &s) { SignedPrintouts::SignAndSave(s, boxes, 3, &signatures); });
    PrintCustodyAssessment();
    driver.verify();
    boxes.verify();
    EXPECT_EQ(signatures, (QStringList{"imgSigCaseWorker", "imgSigInmate", "imgSigSupervisor"}));
    // Still the single document of the released booking, as docs is not cleared between the two
    // prints.
    EXPECT_EQ(docs.size(), 1u) << "the signing window shows the report, not the preview";
    const auto stored = SignedPrintouts::Stored(*jail, "B1");
    ASSERT_EQ(stored.size(), 1);
    // The box numbers come back in the order given at the top of the test: inmate 1, case worker
    // 5, supervisor 3.
    EXPECT_EQ(stored[0].second, (QList<int>{1, 5, 3}));
}

// Runs each test once for every database backend in the list; the parameterized tests above get
// their backend from here.
INSTANTIATE_TEST_SUITE_P(Backends, CustodyPickerReportTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
