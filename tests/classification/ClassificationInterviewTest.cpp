// A site-defined classification interview: opened from the interview list on a stored form, its
// controls bound to the interview row (officer look-ups to the employee table), saved on close,
// printed through the form's report with its audit row; laid out in the designer only by the
// site's configuration administrators; refused when the form has no usable layout.
#include "ScreeningFixture.h"
#include "classification/frmAssesSelection.h"
#include "classification/frmClassificationInterview.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/TransLog.h"
#include "reports/KvxFormDesigner.h"
#include "reports/KvxFormStream.h"
#include "reports/fmUserDefForms.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

using sctest::ScreeningFixture;

namespace {

TKvxFormComponent *addControl(TKvxFormComponent &root, const char *cls, const char *name, int top) {
    return AddKvxFormControl(root, cls, name, QRect(120, top, 200, 21));
}

// Two bound answers, an officer look-up on the employee table (Tag 1) and one with its own list.
QByteArray interviewLayout() {
    TKvxFormComponent root;
    root.ClassName = "TfrmClassificationInterview";
    root.Name = "frmClassificationInterview";
    root.setValue("Caption", "Intake Interview");
    root.setValue("ClientWidth", 400);
    root.setValue("ClientHeight", 240);
    addControl(root, "TLabel", "lblCharges", 16)->setValue("Caption", "Charges");
    addControl(root, "TDBEdit", "edtCharges", 40)->setValue("DataField", "CURRENT_CHARGES");
    addControl(root, "TDBMemo", "memComments", 70)->setValue("DataField", "AnyCommentsBeforeHousingIsAssign");
    TKvxFormComponent *officer = addControl(root, "TwwDBLookupCombo", "cboOfficer", 140);
    officer->setValue("Tag", 1);
    officer->setValue("DataField", "OfficerName");
    TKvxFormComponent *own = addControl(root, "TwwDBLookupCombo", "cboInterpreter", 170);
    own->setValue("DataField", "INTERPRETERED");
    own->setStrings("Items.Strings", {"COURT INTERPRETER"});
    TKvxFormComponent *date = addControl(root, "TwwDBDateTimePicker", "dtpInterviewed", 200);
    date->setValue("DataField", "DATE_OFFICERINTERVIEW");
    date->setValue("DisplayFormat", "ddddd");
    return WriteKvxForm(root);
}

class ClassificationInterviewTest : public ScreeningFixture {
protected:
    void SetUp() override {
        ScreeningFixture::SetUp();
        formName = QStringLiteral("Intake Interview %1").arg(QCoreApplication::applicationPid());
        jail->execute("INSERT INTO cfg_userdef_forms (UNIQUEKEY, FORM_TYPE, FORM_NAME, FORM_DFM) VALUES "
                      "('F1', 1, :N, :D)",
                      {{"N", formName}, {"D", interviewLayout()}});
        jail->execute(
            "INSERT INTO TVXASSES (BOOKNO, KORVID, UNIQUEKEY, DATE_OFFICERINTERVIEW) VALUES ('B1', 'MB1', "
            "'KA', :D)",
            {{"D", QDateTime(QDate(2026, 11, 2), QTime(0, 0))}});
        auto emp = site->open("EMPMAST");
        emp->execute("INSERT INTO EMPMAST (PERNO, NAME, UNIQUEKEY) VALUES ('0200', 'ROE, JANE', 'EMPROE')");
        // The form's report, beside the program as the site keeps it.
        QDir().mkpath(QCoreApplication::applicationDirPath() + "/REPORTS");
        reportFile = QCoreApplication::applicationDirPath() + "/REPORTS/" + formName + ".rpt";
        QFile f(reportFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "Description: Intake Interview\nRecord: TVXASSES UKEY\nInterview record {UKEY}\n"
            "Charges: {TVXASSES.CURRENT_CHARGES}\nOfficer: {TVXASSES.OfficerName}\nInformant: "
            "{TVXASSES.INFORMANT}\nOn: {TVXASSES.DATE_OFFICERINTERVIEW}\nUnknown: {TVXASSES.NOSUCHCOLUMN}\n");
    }
    void TearDown() override {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmReportViewer") delete w;
        QFile::remove(reportFile);
        ScreeningFixture::TearDown();
    }
    // Signed in with the interview rights; the form chosen as the record view's menu chooses it.
    void startOnForm() {
        ASSERT_NO_FATAL_FAILURE(start());
        TdtmTarvex *t = dtmTarvex;
        t->xsViewAssessmentAccess = t->xsAddEditAssessmentAccess = t->xsPrintAssessmentAccess = "FA";
        t->xsTvxCLASSIAccessLevel = "FA";
        t->xbCustodyAssessment = false;
        ReopenWithParam(t->qryAsses, QStringLiteral("BookNo"), QStringLiteral("B1"));
        chooseForm();
    }
    void chooseForm() {
        TKvxMSQuery *forms = dtmJAILCFG->qryCfg_UserDef_Forms;
        forms->close();
        forms->setMacro("Where", "AND FORM_TYPE = 1");
        forms->open();
        ASSERT_TRUE(forms->locate("FORM_NAME", formName));
    }
    void setConfigurationRight(const char *level) {
        auto ua = site->open("UserAccess");
        ua->execute("DELETE FROM AccessV4 WHERE PerNo = :P AND Suite = 'JAIL' AND Module = 'JAILCFG' AND "
                    "Section = 'RUN'",
                    {{"P", tvxtest::kPerNo}});
        ua->execute("INSERT INTO AccessV4 (PerNo, Suite, Module, Section, Level, UNIQUEKEY) VALUES (:P, 'JAIL', "
                    "'JAILCFG', 'RUN', :L, 'UACFGRUN')",
                    {{"P", tvxtest::kPerNo}, {"L", QLatin1String(level)}});
    }
    QVariant answer(const char *column) {
        return jail->scalar(QStringLiteral("SELECT %1 FROM TVXASSES WHERE UNIQUEKEY = 'KA'").arg(column));
    }
    QString viewerText() {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmReportViewer" && w->isVisible())
                return w->findChild<QPlainTextEdit *>("memReport")->toPlainText();
        return {};
    }
    int printRows() {
        return jail->scalar("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Print Inmate Assessment Report' AND "
                            "EVENT = :E AND EVENT_TABLE = 'TVXASSES' AND KEY1 = 'B1' AND KEY2 = 'MB1'",
                            {{"E", int(etPrint)}})
            .toInt();
    }
    QString formName, reportFile;
};

} // namespace

// Viewed from the list: the stored form on the row, officers from the employee table, an answer
// typed and printed (the row saved first, the report run for the row's key, the audit row), then
// another answer left typed when the window closes is saved without a question.
TEST_P(ClassificationInterviewTest, StoredFormIsFilledInPrintedAndSavedOnClose) {
    ASSERT_NO_FATAL_FAILURE(startOnForm());
    ui::ModalDriver driver;
    driver.then("frmAssesSelection", [](ui::ModalWindow &list) { list.click("btnView"); })
        .then("frmClassificationInterview", [&](ui::ModalWindow &w) {
            EXPECT_EQ(w.title(), "Intake Interview");
            auto *officers = w.find<QComboBox>("cboOfficer");
            QStringList names;
            for (int i = 0; i < officers->count(); ++i) names << officers->itemText(i);
            EXPECT_TRUE(names.contains("ROE, JANE")) << names.join('|').toStdString();
            auto *own = w.find<QComboBox>("cboInterpreter");
            ASSERT_EQ(own->count(), 1) << "a look-up of its own keeps its list";
            EXPECT_EQ(own->itemText(0), "COURT INTERPRETER");
            EXPECT_EQ(w.find<QDateTimeEdit>("dtpInterviewed")->text(), "11/02/2026") << "the date alone";

            w.setText("edtCharges", "BURGLARY 2ND");
            w.selectItem("cboOfficer", "ROE, JANE");
            auto *print = w.find<QAction>("ClassificationInterviewForm1");
            ASSERT_TRUE(print->isEnabled());
            print->trigger();
            EXPECT_EQ(answer("CURRENT_CHARGES").toString(), "BURGLARY 2ND") << "posted before the print";
            EXPECT_EQ(answer("OfficerName").toString(), "ROE, JANE");
            EXPECT_EQ(viewerText(),
                      "Interview record KA\nCharges: BURGLARY 2ND\nOfficer: ROE, JANE\nInformant: "
                      "No\nOn: 11/02/2026\nUnknown: \n");
            // The report's window is the interview window's, above it and usable.
            QWidget *viewer = nullptr;
            for (QWidget *x : QApplication::topLevelWidgets())
                if (x->objectName() == "frmReportViewer" && x->isVisible()) viewer = x;
            ASSERT_TRUE(viewer);
            EXPECT_EQ(viewer->parentWidget(), w.widget());
            EXPECT_EQ(printRows(), 1);

            w.setText("memComments", "KEEP AWAY FROM B BLOCK");
            w.find<QAction>("Exit1")->trigger();
        })
        .then("frmAssesSelection", [](ui::ModalWindow &list) { list.click("btnClose"); });
    ViewAssesSelection(false, false);
    driver.verify();
    EXPECT_EQ(answer("AnyCommentsBeforeHousingIsAssign").toString(), "KEEP AWAY FROM B BLOCK");
    EXPECT_EQ(printRows(), 1);
    EXPECT_EQ(auditRows("View Assessment Record", etView), 1);
}

// Without the right to add and edit interviews the form is shown but cannot be changed; without the
// print right its print menu is off.
TEST_P(ClassificationInterviewTest, RightsLimitEditingAndPrinting) {
    ASSERT_NO_FATAL_FAILURE(startOnForm());
    const struct {
        const char *addEdit, *print;
    } cases[] = {{"FA", "NO"}, {"NO", "FA"}};
    for (const auto &c : cases) {
        dtmTarvex->xsAddEditAssessmentAccess = c.addEdit;
        dtmTarvex->xsPrintAssessmentAccess = c.print;
        SCOPED_TRACE(testing::Message() << c.addEdit << " " << c.print);
        ui::ModalDriver driver;
        driver.then("frmClassificationInterview", [&](ui::ModalWindow &w) {
            EXPECT_EQ(w.find<QLineEdit>("edtCharges")->isEnabled(), QLatin1String(c.addEdit) == "FA");
            EXPECT_EQ(w.find<QAction>("ClassificationInterviewForm1")->isEnabled(), QLatin1String(c.print) == "FA");
            w.find<QAction>("Exit1")->trigger();
        });
        OpenSiteDefinedInterview(false);
        driver.verify();
    }
}

// The report library reads an interview row only for a user with the right to print interviews,
// and no other table.
TEST_P(ClassificationInterviewTest, ReportsReadInterviewRowsByThePrintRight) {
    ASSERT_NO_FATAL_FAILURE(startOnForm());
    jail->execute("UPDATE TVXASSES SET CURRENT_CHARGES = 'THEFT' WHERE UNIQUEKEY = 'KA'");
    TInterviewRecordSource source(nullptr);
    const struct {
        const char *right, *table, *key, *charges;
    } cases[] = {{"FA", "TVXASSES", "KA", "THEFT"},
                 {"FA", "tvxasses", "KA", "THEFT"},
                 {"NO", "TVXASSES", "KA", nullptr},
                 {"FA", "TARVEX", "KA", nullptr},
                 {"FA", "TVXASSES", "NONE", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << " " << c.table << " " << c.key);
        dtmTarvex->xsPrintAssessmentAccess = c.right;
        const QVariantMap row = source.Record(c.table, c.key);
        if (c.charges)
            EXPECT_EQ(row.value("CURRENT_CHARGES").toString(), c.charges);
        else
            EXPECT_TRUE(row.isEmpty());
    }
}

// A form without a layout, or with a damaged one, is refused with the form's name; no interview
// window stays behind and the list goes on.
TEST_P(ClassificationInterviewTest, FormsWithoutAUsableLayoutAreRefused) {
    ASSERT_NO_FATAL_FAILURE(startOnForm());
    const struct {
        QVariant layout;
        QString message;
    } cases[] = {{QVariant(), "The form \"" + formName + "\" has no stored layout."},
                 {interviewLayout().left(30), "\"" + formName + "\""}};
    for (const auto &c : cases) {
        jail->execute("UPDATE cfg_userdef_forms SET FORM_DFM = :D WHERE UNIQUEKEY = 'F1'", {{"D", c.layout}});
        chooseForm();
        ui::ScriptedResponder boxes;
        boxes.expectContaining(c.message);
        TfrmAssesSelection list(nullptr, false, false);
        list.actViewAsses->trigger();
        boxes.verify();
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_NE(w->objectName(), "frmClassificationInterview");
    }
}

// The form's report file stays inside the reports folder.
TEST(ClassificationInterviewReport, ReportFileOfAFormName) {
    const struct {
        const char *name, *file;
    } cases[] = {{"Intake Interview", "REPORTS/Intake Interview.rpt"},
                 {"  PREA Intake ", "REPORTS/PREA Intake.rpt"},
                 {"", ""},
                 {"../../etc/passwd", ""},
                 {"..\\Windows\\x", ""},
                 {"sub/form", ""},
                 {"C:form", ""}};
    for (const auto &c : cases) EXPECT_EQ(InterviewReportFile(c.name), QLatin1String(c.file)) << c.name;
}

// Without the configuration right the designer is greyed on a site-defined form's list; the
// built-in questionnaires' list does not show it.
TEST_P(ClassificationInterviewTest, DesignerIsGreyedWithoutTheConfigurationRight) {
    setConfigurationRight("XX");
    ASSERT_NO_FATAL_FAILURE(startOnForm());
    TfrmAssesSelection builtIn(nullptr, true, false);
    EXPECT_FALSE(builtIn.btnDesignForm->isVisibleTo(&builtIn));
    TfrmAssesSelection site(nullptr, false, false);
    EXPECT_TRUE(site.btnDesignForm->isVisibleTo(&site));
    EXPECT_FALSE(site.actDesignForm->isEnabled());
    EXPECT_FALSE(site.btnDesignForm->isEnabled());
    site.actDesignForm->trigger();
    EXPECT_FALSE(UserDefinedFormDesigner());
}

// A configuration administrator opens the form in design mode from the list: the designer on the
// form, nothing bound and printing doing nothing; a placed control is saved into the form's row.
TEST_P(ClassificationInterviewTest, AdministratorLaysOutTheFormInTheDesigner) {
    setConfigurationRight("FA");
    ASSERT_NO_FATAL_FAILURE(startOnForm());
    ui::ModalDriver driver;
    driver.then("frmAssesSelection", [](ui::ModalWindow &list) {
              ASSERT_TRUE(list.find<QPushButton>("btnDesignForm")->isEnabled());
              list.click("btnDesignForm");
          })
        .then("frmClassificationInterview", [&](ui::ModalWindow &w) {
            TfrmUserDefForms *designer = UserDefinedFormDesigner();
            ASSERT_TRUE(designer) << "the designer opens on the form";
            auto *host = qobject_cast<TfrmClassificationInterview *>(w.widget());
            ASSERT_TRUE(host);
            EXPECT_TRUE(host->xbEdit);
            EXPECT_TRUE(w.find<QLineEdit>("edtCharges")->text().isEmpty());
            host->ClassificationInterviewForm1->trigger();
            EXPECT_EQ(printRows(), 0);
            EXPECT_TRUE(viewerText().isEmpty());
            ASSERT_TRUE(host->cmpFormDesigner);
            host->cmpFormDesigner->PlaceControl("TDBEdit", QPoint(120, 200));
            designer->sbtSaveClick();
            w.find<QAction>("Exit1")->trigger();
        })
        .then("frmAssesSelection", [](ui::ModalWindow &list) { list.click("btnClose"); });
    ViewAssesSelection(false, false);
    driver.verify();
    EXPECT_FALSE(UserDefinedFormDesigner()) << "the designer goes with the window";
    const QByteArray saved =
        jail->scalar("SELECT FORM_DFM FROM cfg_userdef_forms WHERE UNIQUEKEY = 'F1'").toByteArray();
    auto form = ReadKvxForm(saved, formName);
    EXPECT_TRUE(form->find("DBEdit1")) << KvxFormToText(*form).toStdString();
    EXPECT_TRUE(form->find("edtCharges"));
    EXPECT_TRUE(answer("CURRENT_CHARGES").isNull());
}

INSTANTIATE_TEST_SUITE_P(Backends, ClassificationInterviewTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
