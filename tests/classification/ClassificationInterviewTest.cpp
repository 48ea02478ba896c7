// A site-defined classification interview: opened from the interview list on a stored form, its
// controls bound to the interview row (officer look-ups to the employee table), saved on close,
// printed through the form's report with its audit row; laid out in the designer only by the
// site's configuration administrators; refused when the form has no usable layout.
#include "ScreeningFixture.h"
#include "classification/frmAssesSelection.h"
#include "classification/frmClassificationInterview.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/TransLog.h"
#include "platform/ui/OpeningFocus.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "reports/KvxFormDesigner.h"
#include "reports/KvxFormStream.h"
#include "reports/fmUserDefForms.h"
#include "support/ChildWorkstation.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <functional>
#include <iostream>

using sctest::ScreeningFixture;

namespace {

TKvxFormComponent *addControl(TKvxFormComponent &root, const char *cls, const QString &name, int top) {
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
    // The report as the program's preview shows it: its lines, and the preview's own tools.
    static void readPreview(ui::ModalWindow &w, QStringList &lines, QStringList &tools) {
        auto *preview = qobject_cast<report::PreviewWindow *>(w.widget());
        ASSERT_TRUE(preview);
        for (const report::TextEntry &e : report::textEntries(*preview->viewer()->document()))
            lines << e.text;
        for (const char *name : {"actPrint", "actExport", "actClose"})
            if (w.has(QLatin1String(name))) tools << w.find<QAction>(QLatin1String(name))->text();
    }
    int printRows() {
        return jail->scalar("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Print Inmate Assessment Report' AND "
                            "EVENT = :E AND EVENT_TABLE = 'TVXASSES' AND KEY1 = 'B1' AND KEY2 = 'MB1'",
                            {{"E", int(etPrint)}})
            .toInt();
    }
    // Opens the form in the designer from the interview list, runs `step` on the form and its
    // designer, and closes the list.
    void inDesigner(const std::function<void(ui::ModalWindow &, TfrmUserDefForms *)> &step) {
        ui::ModalDriver driver;
        driver.then("frmAssesSelection", [](ui::ModalWindow &list) { list.click("btnDesignForm"); })
            .then("frmClassificationInterview",
                  [&](ui::ModalWindow &w) {
                      TfrmUserDefForms *designer = UserDefinedFormDesigner();
                      ASSERT_TRUE(designer);
                      QTRY_VERIFY(designer->isVisible());
                      step(w, designer);
                  })
            .then("frmAssesSelection", [](ui::ModalWindow &list) { list.click("btnClose"); });
        ViewAssesSelection(false, false);
        driver.verify();
    }
    QString formName, reportFile;
};

} // namespace

// Viewed from the list: the stored form on the row, officers from the employee table, an answer
// typed and printed (the row saved first, the report run for the row's key, the audit row), then
// another answer left typed when the window closes is saved without a question.
TEST_P(ClassificationInterviewTest, StoredFormIsFilledInPrintedAndSavedOnClose) {
    ASSERT_NO_FATAL_FAILURE(startOnForm());
    QString previewTitle;
    QWidget *previewOwner = nullptr;
    QStringList previewed, tools;
    // The preview window itself opens, as for the officer, and is closed by its tool button.
    const report::PreviewHandler fixturePreview = report::setPreviewHandler({});
    auto readAndClosePreview = [&](ui::ModalWindow &p) {
        previewTitle = p.title();
        previewOwner = p.widget()->parentWidget();
        readPreview(p, previewed, tools);
        auto *bar = p.find<QToolBar>("tbPreview");
        QTest::mouseClick(bar->widgetForAction(p.find<QAction>("actClose")), Qt::LeftButton);
    };
    ui::ModalDriver driver;
    driver.then("frmAssesSelection", [](ui::ModalWindow &list) { list.click("btnView"); })
        .then("frmClassificationInterview",
              [&](ui::ModalWindow &w) {
                  EXPECT_EQ(w.title(), "Intake Interview");
                  auto *officers = w.find<QComboBox>("cboOfficer");
                  QStringList names;
                  for (int i = 0; i < officers->count(); ++i)
                      names << officers->itemText(i);
                  EXPECT_TRUE(names.contains("ROE, JANE")) << names.join('|').toStdString();
                  auto *own = w.find<QComboBox>("cboInterpreter");
                  ASSERT_EQ(own->count(), 1) << "a look-up of its own keeps its list";
                  EXPECT_EQ(own->itemText(0), "COURT INTERPRETER");
                  EXPECT_EQ(w.find<QDateTimeEdit>("dtpInterviewed")->text(), "11/02/2026")
                      << "the date alone";

                  w.setText("edtCharges", "BURGLARY 2ND");
                  w.selectItem("cboOfficer", "ROE, JANE");
                  auto *print = w.find<QAction>("ClassificationInterviewForm1");
                  ASSERT_TRUE(print->isEnabled());
                  print->trigger();
                  EXPECT_EQ(answer("CURRENT_CHARGES").toString(), "BURGLARY 2ND")
                      << "posted before the print";
                  EXPECT_EQ(answer("OfficerName").toString(), "ROE, JANE");
                  // The filled form opened in the program's preview, over the interview window.
                  EXPECT_EQ(previewTitle, "Intake Interview");
                  EXPECT_EQ(previewOwner, w.widget());
                  EXPECT_EQ(previewed,
                            (QStringList{"Interview record KA", "Charges: BURGLARY 2ND", "Officer: ROE, JANE",
                                         "Informant: No", "On: 11/02/2026", "Unknown: "}));
                  EXPECT_EQ(tools, (QStringList{"Print", "Export", "Close"}));
                  EXPECT_EQ(printRows(), 1);

                  w.setText("memComments", "KEEP AWAY FROM B BLOCK");
                  w.find<QAction>("Exit1")->trigger();
              })
        .then("ppPrintPreview", readAndClosePreview)
        .then("frmAssesSelection", [](ui::ModalWindow &list) { list.click("btnClose"); });
    ViewAssesSelection(false, false);
    driver.verify();
    report::setPreviewHandler(fixturePreview);
    EXPECT_EQ(answer("AnyCommentsBeforeHousingIsAssign").toString(), "KEEP AWAY FROM B BLOCK");
    EXPECT_EQ(printRows(), 1);
    EXPECT_EQ(auditRows("View Assessment Record", etView), 1);
}

// A form whose report file is not in the program's REPORTS folder (a workstation that lacks the
// site's file): Print > Classification Interview Form, chosen with the mouse, says the file is
// missing, naming it and the folder looked in, and records no print.
TEST_P(ClassificationInterviewTest, AMissingReportFileIsToldWithItsNameAndFolder) {
    ASSERT_NO_FATAL_FAILURE(startOnForm());
    ASSERT_TRUE(QFile::remove(reportFile));
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Error, "There was a problem running the requested report:\r\nThe report " +
                                         formName + ".rpt is missing from the folder " +
                                         QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) +
                                         "/REPORTS.");
    ui::ModalDriver driver;
    driver.then("frmAssesSelection", [](ui::ModalWindow &list) { list.click("btnView"); })
        .then("frmClassificationInterview",
              [&](ui::ModalWindow &w) {
                  auto *bar = w.find<QMenuBar>("MainMenu1");
                  auto *menu = w.find<QMenu>("P1");
                  QTest::mouseClick(bar, Qt::LeftButton, {},
                                    bar->actionGeometry(menu->menuAction()).center());
                  QTRY_VERIFY(menu->isVisible());
                  auto *print = w.find<QAction>("ClassificationInterviewForm1");
                  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(print).center());
                  QTRY_VERIFY(!menu->isVisible());
                  w.find<QAction>("Exit1")->trigger();
              })
        .then("frmAssesSelection", [](ui::ModalWindow &list) { list.click("btnClose"); });
    ViewAssesSelection(false, false);
    driver.verify();
    boxes.verify();
    EXPECT_EQ(printRows(), 0);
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

// The window opens with the focus in the stored form's first box, not on the scroll box around the
// form: what the officer types goes into the first answer at once.
TEST_P(ClassificationInterviewTest, OpensWithTheFocusInTheFormsFirstBox) {
    ASSERT_NO_FATAL_FAILURE(startOnForm());
    ui::openDialogsOnTheirFirstBox();
    QString focused;
    ui::ModalDriver driver;
    driver.then("frmClassificationInterview", [&](ui::ModalWindow &w) {
        focused = w.focusOnActivation();
        if (QWidget *f = QApplication::focusWidget()) QTest::keyClicks(f, "THEFT");
        w.find<QAction>("Exit1")->trigger();
    });
    OpenSiteDefinedInterview(false);
    driver.verify();
    EXPECT_EQ(focused, QStringLiteral("edtCharges"));
    EXPECT_EQ(answer("CURRENT_CHARGES").toString(), QStringLiteral("THEFT"));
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

// Layouts that no designer wrote, as damage or another program leaves them in the form table:
// nested without end, two bound controls of one name and different classes, far too many controls,
// a caption of megabytes. View and Design Form refuse each with the form's name before a widget is
// built, and no interview window stays behind. Run by the test below in a child process.
TEST_P(ClassificationInterviewTest, DISABLED_HostileLayoutsChild) {
    setConfigurationRight("FA");
    ASSERT_NO_FATAL_FAILURE(startOnForm());
    auto form = [](const std::function<void(TKvxFormComponent &)> &fill) {
        TKvxFormComponent root;
        root.ClassName = "TfrmClassificationInterview";
        root.Name = "frmClassificationInterview";
        fill(root);
        return WriteKvxForm(root);
    };
    const QByteArray deepLists = form([](TKvxFormComponent &root) {
        addControl(root, "TDBComboBox", "cboDeep", 16)
            ->Properties.push_back({"Items.Strings", QByteArray(60000, 1) + QByteArray(60000, 0)});
    });
    // Panels in panels, written as the stream holds them (a tree that deep is no use here).
    QByteArray deepPanels = form([](TKvxFormComponent &) {});
    deepPanels.chop(1); // the end of the form's controls
    for (int i = 0; i < 30000; ++i) {
        const QByteArray name = "pnl" + QByteArray::number(i);
        deepPanels += QByteArray("\x06TPanel") + char(name.size()) + name + '\0';
    }
    deepPanels += QByteArray(30001, 0);
    const struct {
        const char *what;
        QByteArray layout;
        const char *refusal;
        bool design;
    } cases[] = {
        {"lists 60,000 deep", deepLists, "its values are nested more than 32 deep", false},
        {"panels 30,000 deep", deepPanels, "its controls are nested more than 32 deep", true},
        {"an edit and a memo of one name", form([](TKvxFormComponent &root) {
             addControl(root, "TDBEdit", "Answer", 16)->setValue("DataField", "CURRENT_CHARGES");
             addControl(root, "TDBMemo", "Answer", 40)
                 ->setValue("DataField", "AnyCommentsBeforeHousingIsAssign");
         }),
         "two of its controls are named Answer", false},
        {"5,000 labels", form([](TKvxFormComponent &root) {
             for (int i = 0; i < 5000; ++i)
                 addControl(root, "TLabel", QString("lbl%1").arg(i), i);
         }),
         "it holds more than 2000 controls", false},
        {"a caption of 3 MB", form([](TKvxFormComponent &root) {
             addControl(root, "TLabel", "lblLong", 16)->setValue("Caption", QString(3 << 20, 'x'));
         }),
         "it is larger than 2097152 bytes", true},
    };
    for (const auto &c : cases) {
        std::cout << c.what << std::endl; // the child's output tells which one it stopped on
        SCOPED_TRACE(c.what);
        jail->execute("UPDATE cfg_userdef_forms SET FORM_DFM = :D WHERE UNIQUEKEY = 'F1'", {{"D", c.layout}});
        chooseForm();
        ui::ScriptedResponder boxes;
        boxes.expectContaining(
            QString("The stored layout of form \"%1\" is refused: %2.").arg(formName, c.refusal));
        TfrmAssesSelection list(nullptr, false, false);
        (c.design ? list.actDesignForm : list.actViewAsses)->trigger();
        boxes.verify();
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_NE(w->objectName(), "frmClassificationInterview");
        EXPECT_FALSE(UserDefinedFormDesigner());
    }
}

TEST_P(ClassificationInterviewTest, HostileLayoutsAreRefusedWithTheFormsName) {
    EXPECT_TRUE(tvxtest::childTestPasses("DISABLED_HostileLayoutsChild", 180));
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
// form, nothing bound and printing doing nothing; a placed control and a field dragged with the
// mouse are saved into the form's row by the designer's Save button, and the form opens again as
// saved. The designer window takes the mouse although the form is modal.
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
            // Nothing opens (the driver fails on a window it has no step for) and nothing is logged.
            host->ClassificationInterviewForm1->trigger();
            EXPECT_EQ(printRows(), 0);
            ASSERT_TRUE(host->cmpFormDesigner);
            host->cmpFormDesigner->PlaceControl("TDBEdit", QPoint(120, 200));
            // The field dragged 42 pixels down ends on the grid, and the inspector follows it.
            auto *field = w.find<QLineEdit>("edtCharges");
            const QPoint from = field->mapTo(host, field->rect().center());
            QTest::mousePress(host->windowHandle(), Qt::LeftButton, {}, from);
            QTest::mouseMove(host->windowHandle(), from + QPoint(0, 20));
            QTest::mouseRelease(host->windowHandle(), Qt::LeftButton, {}, from + QPoint(0, 42));
            const QTableWidget *inspector = designer->ComponentInspector;
            ASSERT_EQ(inspector->item(2, 0)->text(), "Top");
            EXPECT_EQ(inspector->item(2, 1)->text(), "80");
            QTRY_VERIFY(designer->isVisible());
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Information, "The form has been saved.");
            QTest::mouseClick(designer->windowHandle(), Qt::LeftButton, {},
                              designer->sbtSave->mapTo(designer, designer->sbtSave->rect().center()));
            boxes.verify();
            w.find<QAction>("Exit1")->trigger();
        })
        .then("frmAssesSelection", [](ui::ModalWindow &list) { list.click("btnDesignForm"); })
        .then("frmClassificationInterview", [](ui::ModalWindow &w) {
            EXPECT_EQ(w.find<QLineEdit>("edtCharges")->y(), 80) << "opened again as saved";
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
    ASSERT_TRUE(form->find("edtCharges"));
    EXPECT_EQ(form->find("edtCharges")->value("Top").toInt(), 80);
    EXPECT_TRUE(answer("CURRENT_CHARGES").isNull());
}

// The designer's tools closed by their close box or by Escape end the design as Exit does: the
// form closes with them and the list is back, no designer left open.
TEST_P(ClassificationInterviewTest, ClosingTheDesignersToolsEndsTheDesign) {
    setConfigurationRight("FA");
    ASSERT_NO_FATAL_FAILURE(startOnForm());
    const struct {
        const char *how;
        std::function<void(TfrmUserDefForms *)> close;
    } ways[] = {
        {"close box", [](TfrmUserDefForms *d) { d->windowHandle()->close(); }},
        {"Escape", [](TfrmUserDefForms *d) { QTest::keyClick(d->windowHandle(), Qt::Key_Escape); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        bool closed = false;
        inDesigner([&](ui::ModalWindow &w, TfrmUserDefForms *designer) {
            way.close(designer);
            closed = QTest::qWaitFor([&] { return !w.widget()->isVisible(); }, 2000);
            // Left open, the form is closed as before so that the list can be closed.
            if (!closed) w.find<QAction>("Exit1")->trigger();
        });
        EXPECT_TRUE(closed) << "the form stays in design mode without its tools";
        EXPECT_FALSE(UserDefinedFormDesigner());
    }
}

// A label moved and not saved is never thrown away without a question, whichever way the design
// ends: Yes saves it and the form closes, No closes it unsaved, Cancel keeps the form, its tools
// and the move on screen. Leaving with nothing changed asks nothing (the test above).
TEST_P(ClassificationInterviewTest, LeavingTheDesignerWithAMoveAsksToSaveIt) {
    setConfigurationRight("FA");
    ASSERT_NO_FATAL_FAILURE(startOnForm());
    const QString question =
        QStringLiteral("The layout of this form has changed. Would you like to save your changes?");
    const struct {
        const char *how;
        std::function<void(ui::ModalWindow &, TfrmUserDefForms *)> leave;
    } ways[] = {
        {"the tools' close box", [](ui::ModalWindow &, TfrmUserDefForms *d) { d->windowHandle()->close(); }},
        {"Escape in the tools",
         [](ui::ModalWindow &, TfrmUserDefForms *d) { QTest::keyClick(d->windowHandle(), Qt::Key_Escape); }},
        {"Exit",
         [](ui::ModalWindow &w, TfrmUserDefForms *) {
             auto *bar = w.find<QMenuBar>("MainMenu1");
             QTest::mouseClick(bar, Qt::LeftButton, {},
                               bar->actionGeometry(w.find<QAction>("Exit1")).center());
         }},
        {"the form's close box",
         [](ui::ModalWindow &w, TfrmUserDefForms *) { w.widget()->windowHandle()->close(); }},
    };
    for (const auto &way : ways)
        for (const auto &[answer, said] : {std::pair{int(ui::Yes), "Yes"}, std::pair{int(ui::No), "No"},
                                           std::pair{int(ui::Cancel), "Cancel"}}) {
            SCOPED_TRACE(std::string(way.how) + ", answered " + said);
            jail->execute("UPDATE cfg_userdef_forms SET FORM_DFM = :D WHERE UNIQUEKEY = 'F1'",
                          {{"D", interviewLayout()}});
            ASSERT_NO_FATAL_FAILURE(chooseForm());
            bool closed = false, keptOpen = false;
            int movedTo = -1;
            inDesigner([&](ui::ModalWindow &w, TfrmUserDefForms *designer) {
                QWidget *host = w.widget();
                auto *label = w.find<QLabel>("lblCharges");
                const QPoint from = label->mapTo(host, label->rect().center());
                QTest::mousePress(host->windowHandle(), Qt::LeftButton, {}, from);
                QTest::mouseMove(host->windowHandle(), from + QPoint(0, 20));
                QTest::mouseRelease(host->windowHandle(), Qt::LeftButton, {}, from + QPoint(0, 40));
                movedTo = w.find<QLabel>("lblCharges")->y();
                ASSERT_NE(movedTo, 16) << "the label moved";
                ui::ScriptedResponder boxes;
                boxes.expect(ui::BoxIcon::Question, question, answer);
                if (answer == ui::Yes) boxes.expect(ui::BoxIcon::Information, "The form has been saved.");
                way.leave(w, designer);
                closed = QTest::qWaitFor([&] { return !host->isVisible(); }, 1000);
                boxes.verify();
                if (closed) return;
                keptOpen = UserDefinedFormDesigner() && UserDefinedFormDesigner()->isVisible() &&
                           w.find<QLabel>("lblCharges")->y() == movedTo;
                // Left open: ended unsaved, so that the list can be closed.
                ui::ScriptedResponder again;
                again.expect(question, ui::No);
                w.find<QAction>("Exit1")->trigger();
                again.verify();
            });
            EXPECT_EQ(closed, answer != ui::Cancel);
            if (answer == ui::Cancel) {
                EXPECT_TRUE(keptOpen) << "the form, its tools and the move stay";
            }
            EXPECT_FALSE(UserDefinedFormDesigner());
            auto form = ReadKvxForm(
                jail->scalar("SELECT FORM_DFM FROM cfg_userdef_forms WHERE UNIQUEKEY = 'F1'").toByteArray(),
                formName);
            ASSERT_TRUE(form->find("lblCharges"));
            EXPECT_EQ(form->find("lblCharges")->value("Top").toInt(), answer == ui::Yes ? movedTo : 16);
        }
}

INSTANTIATE_TEST_SUITE_P(Backends, ClassificationInterviewTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
