// The site-defined form store on both backends (default layouts, the interview's own rows, the
// bindable fields, refusals) and the designer over it: opened on a stored form, a bound control
// placed, saved and read back with what the program does not map kept.
#include "SiteFixture.h"
#include "foundation/config/PelorinIni.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "reports/KvxFormDesigner.h"
#include "reports/KvxFormStream.h"
#include "reports/dmUserDefForms.h"
#include "reports/fmUserDefForms.h"
#include "support/ChildWorkstation.h"
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A stored interview as another workstation wrote it: a label with a property the program does not
// map (a glyph), a bound edit, and two officer look-ups (Tag 1: employee table; Tag 0: its own).
QByteArray storedInterview() {
    TKvxFormComponent root;
    root.ClassName = "TfrmClassificationInterview";
    root.Name = "frmClassificationInterview";
    root.setValue("ClientWidth", 640);
    root.setValue("ClientHeight", 420);
    root.setValue("Caption", "Intake Interview");
    auto add = [&root](const char *cls, const char *name, int left, int top) {
        auto c = std::make_unique<TKvxFormComponent>();
        c->ClassName = cls;
        c->Name = name;
        c->setValue("Left", left);
        c->setValue("Top", top);
        c->setValue("Width", 121);
        c->setValue("Height", 21);
        root.Children.push_back(std::move(c));
        return root.Children.back().get();
    };
    TKvxFormComponent *label = add("TLabel", "lblCharges", 16, 16);
    label->setValue("Caption", "Charges");
    label->Properties.push_back({"Glyph.Data", QByteArray("\x0a\x03\x00\x00\x00\x01\x02\x03", 8)});
    add("TDBEdit", "edtCharges", 16, 40)->setValue("DataField", "CHARGES");
    TKvxFormComponent *officer = add("TwwDBLookupCombo", "cboOfficer", 16, 80);
    officer->setValue("Tag", 1);
    officer->setValue("DataField", "OFFICER");
    TKvxFormComponent *own = add("TwwDBLookupCombo", "cboCourt", 16, 120);
    own->setValue("Tag", 0);
    own->setIdent("LookupTable", "tblCourts");
    own->setValue("LookupField", "COURT");
    return WriteKvxForm(root);
}

class UserDefFormsTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        cfg = site->open("CFG");
        jail = site->open("JAIL");
        store = std::make_unique<TdtmUserDefForms>();
        dtmUserDefForms = store.get();
    }
    void TearDown() override {
        FreeUserDefinedFormDesigner();
        TdtmUserDefForms::SetCRSignatureReportRunner({});
        dtmUserDefForms = nullptr;
        store.reset();
        jail.reset();
        cfg.reset();
        SiteFixture::TearDown();
    }
    // A form type row with its bindable fields ({name, kind}).
    void addFormType(const QString &key, int type, const QList<QPair<QString, int>> &fields) {
        cfg->execute("INSERT INTO cfg_userdef_formtype (uniquekey, form_type, form_name) VALUES (:K, :T, :N)",
                     {{"K", key}, {"T", type}, {"N", QString("Type %1").arg(type)}});
        int n = 0;
        for (const auto &[name, kind] : fields)
            cfg->execute(
                "INSERT INTO cfg_userdef_formfields (uniquekey, userdef_formtype_fkey, sel_fieldname, "
                "sel_fieldtype) VALUES (:U, :K, :F, :T)",
                {{"U", key + QString::number(++n)}, {"K", key}, {"F", name}, {"T", kind}});
    }
    int formTypeRows(int type) {
        return cfg->scalar("SELECT COUNT(*) FROM cfg_userdef_formtype WHERE form_type = :T", {{"T", type}})
            .toInt();
    }
    // The interview's own row in the jail database, open on a dataset.
    std::unique_ptr<db::DataSet> interviewRow(const QByteArray &layout) {
        jail->execute(
            "INSERT INTO cfg_userdef_forms (UNIQUEKEY, FORM_TYPE, FORM_NAME, FORM_DFM) VALUES ('F1', 1, "
            "'Intake Interview', :D)",
            {{"D", layout}});
        return reopenInterview();
    }
    std::unique_ptr<db::DataSet> reopenInterview() {
        auto ds = std::make_unique<db::DataSet>(jail.get());
        ds->setSql("SELECT * FROM cfg_userdef_forms WHERE UNIQUEKEY = 'F1'");
        ds->open();
        return ds;
    }
    std::unique_ptr<db::Connection> cfg, jail;
    std::unique_ptr<TdtmUserDefForms> store;
};

TEST(UserFormLookup, DisplayLinesAndTheirText) {
    TKvxUserFormLookup lookup = EmployeeFormLookup(nullptr);
    EXPECT_EQ(lookup.LookupFieldName(), "NAME");
    EXPECT_EQ(lookup.FormatLookupDisplayed(), "NAME\t40\tNAME\tT\r\nPERNO\t15\tPER. NO.\tT\r\n");
    ASSERT_TRUE(lookup.GetDisplayLine(1));
    EXPECT_EQ(lookup.GetDisplayLine(1)->Title(), "PER. NO.");
    EXPECT_FALSE(lookup.GetDisplayLine(2));
    EXPECT_FALSE(lookup.GetDisplayLine(-1));
    // A line set past the end grows the list; the gap shows nothing.
    lookup.SetDisplayLine(3, TKvxUserFormLookupDisplay("DIVISION", "DIV", 8));
    EXPECT_EQ(lookup.DisplayLineCount(), 4);
    EXPECT_FALSE(lookup.GetDisplayLine(2));
    EXPECT_EQ(lookup.FormatLookupDisplayed(),
              "NAME\t40\tNAME\tT\r\nPERNO\t15\tPER. NO.\tT\r\nDIVISION\t8\tDIV\tT\r\n");
}

// Default layouts: a missing type gets its row ("Unknown Type") and the layout; a second missing
// type adds only its own row; an existing type is written in place.
TEST_P(UserDefFormsTest, DefaultFormsAreAddedOncePerTypeAndReadBack) {
    auto first = ReadKvxForm(storedInterview(), "Intake");
    QByteArray read;
    EXPECT_FALSE(store->GetDefaultForm(1, read)) << "no row yet";
    ASSERT_TRUE(store->SaveDefaultForm(1, *first));
    EXPECT_EQ(formTypeRows(1), 1);
    EXPECT_EQ(cfg->scalar("SELECT form_name FROM cfg_userdef_formtype WHERE form_type = 1").toString(),
              "Unknown Type");
    ASSERT_TRUE(store->GetDefaultForm(1, read));
    EXPECT_EQ(read, storedInterview());
    EXPECT_TRUE(store->GetFormString().startsWith(
        "object frmClassificationInterview: TfrmClassificationInterview\n"));

    TKvxFormComponent other;
    other.ClassName = "TfrmOther";
    other.Name = "frmOther";
    ASSERT_TRUE(store->SaveDefaultForm(2, other));
    EXPECT_EQ(formTypeRows(1), 1);
    EXPECT_EQ(formTypeRows(2), 1);

    first->Children[1]->setValue("DataField", "NOTES");
    ASSERT_TRUE(store->SaveDefaultForm(1, *first));
    EXPECT_EQ(formTypeRows(1), 1) << "written in place";
    ASSERT_TRUE(store->GetDefaultForm(1, read));
    EXPECT_EQ(ReadKvxForm(read, "Intake")->Children[1]->value("DataField").toString(), "NOTES");
    ASSERT_TRUE(store->GetDefaultForm(2, read));
    EXPECT_EQ(ReadKvxForm(read, "Other")->Name, "frmOther");
}

// The interview's own row: GetForm chooses the field SaveForm writes; a null layout is no form and
// leaves the choice alone; saving with nothing chosen is refused in the error box.
TEST_P(UserDefFormsTest, InterviewRowsAreReadAndWrittenThroughTheirField) {
    {
        ui::ScriptedResponder boxes;
        boxes.expectContaining(" On TdtmUserDefForms.SaveForm");
        TKvxFormComponent empty;
        empty.ClassName = "TfrmX";
        EXPECT_FALSE(store->SaveForm(1, empty));
        boxes.verify();
    }
    auto row = interviewRow(storedInterview());
    QByteArray stream;
    ASSERT_TRUE(store->GetForm(1, stream, row->fieldByName("FORM_DFM")));
    EXPECT_EQ(stream, storedInterview());
    auto form = ReadKvxForm(stream, "Intake Interview");

    jail->execute(
        "INSERT INTO cfg_userdef_forms (UNIQUEKEY, FORM_TYPE, FORM_NAME) VALUES ('F2', 1, 'Blank')");
    db::DataSet blank(jail.get());
    blank.setSql("SELECT * FROM cfg_userdef_forms WHERE UNIQUEKEY = 'F2'");
    blank.open();
    QByteArray untouched("kept");
    EXPECT_FALSE(store->GetForm(1, untouched, blank.fieldByName("FORM_DFM")));
    EXPECT_EQ(untouched, "kept");
    EXPECT_EQ(store->FormBlobField(), row->fieldByName("FORM_DFM")) << "the choice stays";

    form->Children[0]->setValue("Caption", "Pending charges");
    ASSERT_TRUE(store->SaveForm(1, *form));
    EXPECT_FALSE(row->isEditing());
    auto again = ReadKvxForm(reopenInterview()->fieldByName("FORM_DFM")->asBytes(), "Intake Interview");
    EXPECT_EQ(again->Children[0]->value("Caption").toString(), "Pending charges");
    ASSERT_TRUE(again->Children[0]->property("Glyph.Data"));
    EXPECT_EQ(again->Children[0]->property("Glyph.Data")->Raw,
              QByteArray("\x0a\x03\x00\x00\x00\x01\x02\x03", 8));
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM cfg_userdef_forms WHERE FORM_DFM IS NULL").toInt(), 1)
        << "nothing written elsewhere";
}

// The fields a form type binds to, by kind and in name order; nothing when no type is selected or
// the type has no row (the previous list stays selected).
TEST_P(UserDefFormsTest, BindableFieldsByKind) {
    QStringList none;
    EXPECT_EQ(store->GetDBFieldsByType(none, ufkText), 0) << "no type selected";
    addFormType("T1", 1,
                {{"NOTES", ufkText}, {"CHARGES", ufkText}, {"REMARKS", ufkMemo}, {"OFFICER", ufkLookup}});
    addFormType("T3", 3, {{"ANSWER", ufkCheckBox}});
    ASSERT_TRUE(store->SetupFormType(1));
    const struct {
        int kind;
        QStringList expected;
    } cases[] = {{ufkText, {"CHARGES", "NOTES"}},
                 {ufkMemo, {"REMARKS"}},
                 {ufkLookup, {"OFFICER"}},
                 {ufkCheckBox, {}},
                 {ufkDateTime, {}}};
    for (const auto &c : cases) {
        QStringList got{"before"};
        EXPECT_EQ(store->GetDBFieldsByType(got, c.kind), c.expected.size()) << c.kind;
        EXPECT_EQ(got, QStringList{"before"} + c.expected) << c.kind;
    }
    EXPECT_FALSE(store->SetupFormType(9));
    QStringList still;
    EXPECT_EQ(store->GetDBFieldsByType(still, ufkText), 2) << "the type selected before stays";
    ASSERT_TRUE(store->SetupFormType(3));
    QStringList checks;
    EXPECT_EQ(store->GetDBFieldsByType(checks, ufkCheckBox), 1);
    EXPECT_EQ(store->GetDBFieldsByType(checks, ufkText), 0);
}

// A damaged default layout is refused naming the form; printing goes to the signing road when it
// is asked for and registered, else through the report library with the row's number; editing a
// report file needs the report product's association.
TEST_P(UserDefFormsTest, DamagedLayoutsPrintingAndReportEditing) {
    addFormType("T1", 1, {});
    cfg->execute("UPDATE cfg_userdef_formtype SET form_dfm = :D WHERE uniquekey = 'T1'",
                 {{"D", storedInterview().left(40)}});
    ASSERT_TRUE(store->SetupFormType(1));
    try {
        store->GetFormString();
        ADD_FAILURE() << "a cut stream is refused";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains("\"Type 1\"")) << e.message().toStdString();
    }

    // A form longer than a page, its columns lined up with blanks, in a report file beside the
    // program.
    const QString file = QStringLiteral("interview-%1.rpt").arg(QCoreApplication::applicationPid());
    const QString path = QCoreApplication::applicationDirPath() + "/" + file;
    QStringList lines{"Interview of B100"};
    for (int i = 1; i <= 80; ++i)
        lines << QStringLiteral("Question %1   Answer %1").arg(i, 2);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Description: Interview\nInterview of {BookNo}\n");
        for (int i = 1; i <= 80; ++i)
            f.write(QStringLiteral("Question %1   Answer %1\n").arg(i, 2).toUtf8());
    }

    QStringList signedWith;
    TdtmUserDefForms::SetCRSignatureReportRunner([&](const TKvxUserFormPrint &r) {
        signedWith << r.SignatureFormTitle() << r.SignatureReportType() << r.RptParmValue().toString();
        return true;
    });
    store->PrintSingleCRReport(
        TKvxUserFormPrint(file, "BookNo", true, "B100", true, "Jail Signature Reports", "9"));
    EXPECT_EQ(signedWith, (QStringList{"Jail Signature Reports", "9", "B100"}));

    // The stand-in library runs a report file beside the program.
    // The build's stand-in (a prepared site may hold an older build's).
    QFile::remove(GetLibPath() + "libCrystal.so");
    {
        // Without the library nothing runs, and the caller is told so (it records no print).
        ui::ScriptedResponder boxes;
        boxes.expectContaining("Could not be loaded");
        EXPECT_FALSE(
            store->PrintSingleCRReport(TKvxUserFormPrint(file, "BookNo", true, "B100", false, {}, {})));
        boxes.verify();
    }
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(TVX_INDEXLIB_DIR "/libCrystal.so"), GetLibPath() + "libCrystal.so"));
    // What the library printed opens in the program's preview, line after line over two pages.
    std::vector<report::Document> previewed;
    const report::PreviewHandler before = report::setPreviewHandler(
        [&](const report::Document &d, const report::PreviewOptions &) { previewed.push_back(d); });
    EXPECT_TRUE(store->PrintSingleCRReport(TKvxUserFormPrint(file, "BookNo", true, "B100", false, {}, {})));
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_EQ(previewed[0].title, "Interview");
    QStringList shown;
    for (const report::Page &page : previewed[0].pages)
        for (const report::DrawItem &item : page.items) {
            if (item.element != "txtLine") continue;
            shown << item.text;
            EXPECT_TRUE(QFontInfo(item.font).fixedPitch()) << "a fixed pitch keeps the columns";
        }
    EXPECT_EQ(shown, lines);
    EXPECT_EQ(previewed[0].pages.size(), 2u);
    // A report file that is not there is said to be missing, with the folder it was looked for in;
    // neither the signing window nor the library is asked to run it.
    for (const bool signatures : {false, true}) {
        ui::ScriptedResponder boxes;
        boxes.expect(
            ui::BoxIcon::Error,
            "There was a problem running the requested report:\r\nThe report none.rpt is missing from "
            "the folder " +
                QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + ".");
        EXPECT_FALSE(store->PrintSingleCRReport(TKvxUserFormPrint(
            "none.rpt", "BookNo", true, "B100", signatures, "Jail Signature Reports", "9")));
        boxes.verify();
    }
    EXPECT_EQ(signedWith.size(), 3);
    EXPECT_EQ(previewed.size(), 1u);
    report::setPreviewHandler(before);
    QFile::remove(path);

    ui::ScriptedResponder boxes;
    boxes.expectContaining("You cannot edit the report on this machine.");
    store->RunReport(path);
    boxes.verify();
}

// A form's report file from the configuration is read inside the program's folder only: the
// refusal is said before the signing window or the report library runs.
TEST_P(UserDefFormsTest, FormReportFilesOutsideTheProgramsFolderAreRefused) {
    bool signing = false;
    TdtmUserDefForms::SetCRSignatureReportRunner([&](const TKvxUserFormPrint &) { return signing = true; });
    for (const bool signatures : {true, false}) {
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Error,
                     "There was a problem running the requested report:\r\nThe report file "
                     "\"REPORTS/../../etc/passwd\" is refused: it must name a file inside its "
                     "folder.");
        EXPECT_FALSE(store->PrintSingleCRReport(TKvxUserFormPrint(
            "REPORTS/../../etc/passwd", "UKEY", true, "K1", signatures, "Jail Signature Reports", "9")));
        boxes.verify();
    }
    EXPECT_FALSE(signing);
}

// The designer on a stored interview: the palette of the form type's field kinds, the disabled
// actions without a selection, a bound edit placed and saved into the interview's row with the
// look-ups bound by their Tag, and a second opening doing nothing.
TEST_P(UserDefFormsTest, DesignerPlacesABoundControlAndSavesIt) {
    addFormType("T1", 1, {{"CHARGES", ufkText}, {"NOTES", ufkText}, {"OFFICER", ufkLookup}});
    auto row = interviewRow(storedInterview());
    QByteArray stream;
    ASSERT_TRUE(store->GetForm(1, stream, row->fieldByName("FORM_DFM")));
    auto root = ReadKvxForm(stream, "Intake Interview");

    QWidget host;
    host.setObjectName("frmClassificationInterview");
    BuildKvxFormWidgets(*root, &host);
    host.show();
    db::DataSet employees(jail.get());
    employees.setObjectName("tblEmpMast");
    TKvxUserFormLookup lookup = EmployeeFormLookup(&employees);
    db::DataSource source(nullptr, row.get());
    source.setObjectName("dsDataSource");
    auto *designer = new TKvxFormDesigner(root.get(), &host, &host);
    ShowUserDefinedFormDesigner(designer, &host, 1, &lookup, &source);
    TfrmUserDefForms *w = UserDefinedFormDesigner();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Verantix Form Designer");
    ShowUserDefinedFormDesigner(designer, &host, 1, &lookup, &source);
    EXPECT_EQ(UserDefinedFormDesigner(), w) << "one designer at a time";

    EXPECT_EQ(w->PaletteClasses("Standard"), (QStringList{"TLabel", "TGroupBox", "TPanel"}));
    EXPECT_EQ(w->PaletteClasses("Database"), (QStringList{"TDBText", "TDBEdit", "TwwDBLookupCombo"}));
    for (QToolButton *b :
         {w->sbtLock, w->sbtAlignToGrid, w->sbtAlign, w->sbtSize, w->sbtDelete, w->sbtCopy, w->sbtCut})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (QToolButton *b : {w->sbtPaste, w->sbtSelectAll, w->sbtTabOrder})
        EXPECT_TRUE(b->isEnabled());

    // Database page, the edit's button, then a click on the surface.
    w->pgcMain->setCurrentIndex(2);
    QToolButton *edit = w->findChild<QToolButton *>("btnTDBEdit");
    ASSERT_TRUE(edit);
    edit->click();
    QWidget *glass = host.findChild<QWidget *>("DesignerGlass");
    ASSERT_TRUE(glass);
    QTest::mouseClick(glass, Qt::LeftButton, {}, QPoint(203, 197));
    TKvxFormComponent *placed = root->find("DBEdit1");
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->value("Left").toInt(), 200) << "on the grid";
    EXPECT_EQ(placed->value("Top").toInt(), 200);
    EXPECT_TRUE(w->findChild<QToolButton *>("btnArrowDatabase")->isChecked());
    EXPECT_EQ(w->InspectedControl(), placed);
    EXPECT_TRUE(w->sbtDelete->isEnabled());
    ASSERT_TRUE(host.findChild<QWidget *>("DBEdit1"));

    // The inspector hides DataSource and offers the text fields for DataField.
    QStringList shown;
    for (int r = 0; r < w->ComponentInspector->rowCount(); ++r)
        shown << w->ComponentInspector->item(r, 0)->text();
    EXPECT_FALSE(shown.contains("DataSource"));
    auto *field = w->ComponentInspector->findChild<QComboBox *>("cboDataField");
    ASSERT_TRUE(field);
    QStringList offered;
    for (int i = 0; i < field->count(); ++i)
        offered << field->itemText(i);
    EXPECT_EQ(offered, (QStringList{"", "CHARGES", "NOTES"}));
    field->setCurrentText("NOTES");
    EXPECT_EQ(placed->value("DataField").toString(), "NOTES");

    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Information, "The form has been saved.");
    w->sbtSave->click();
    boxes.verify();
    auto saved = ReadKvxForm(reopenInterview()->fieldByName("FORM_DFM")->asBytes(), "Intake Interview");
    TKvxFormComponent *edit1 = saved->find("DBEdit1");
    ASSERT_TRUE(edit1);
    EXPECT_EQ(edit1->value("DataField").toString(), "NOTES");
    EXPECT_TRUE(edit1->property("DataSource")->IsIdent());
    EXPECT_EQ(edit1->value("DataSource").toString(), "dsDataSource");
    TKvxFormComponent *officer = saved->find("cboOfficer");
    EXPECT_EQ(officer->value("LookupTable").toString(), "tblEmpMast");
    EXPECT_EQ(officer->value("LookupField").toString(), "NAME");
    EXPECT_EQ(KvxFormValueText(*officer->property("Selected")).simplified(),
              "( 'NAME'#9'40'#9'NAME'#9'T' 'PERNO'#9'15'#9'PER. NO.'#9'T')");
    TKvxFormComponent *court = saved->find("cboCourt");
    EXPECT_EQ(court->value("LookupTable").toString(), "tblCourts") << "Tag 0 keeps its own";
    EXPECT_FALSE(court->property("Selected"));
    EXPECT_EQ(saved->find("lblCharges")->property("Glyph.Data")->Raw,
              QByteArray("\x0a\x03\x00\x00\x00\x01\x02\x03", 8));
}

// Editing on the surface: a locked control neither moves nor goes; copy and paste gives a renamed
// copy; the keys cut and delete; a form type without fields has only the arrow on "Database".
TEST_P(UserDefFormsTest, DesignerLockCopyPasteAndKeys) {
    auto root = ReadKvxForm(storedInterview(), "Intake");
    QWidget host;
    host.resize(640, 420);
    BuildKvxFormWidgets(*root, &host);
    host.show();
    auto *designer = new TKvxFormDesigner(root.get(), &host, &host);
    ShowUserDefinedFormDesigner(designer, &host, 7, nullptr, nullptr);
    TfrmUserDefForms *w = UserDefinedFormDesigner();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->PaletteClasses("Database").isEmpty());
    QWidget *database = w->pgcMain->widget(2);
    EXPECT_EQ(database->findChildren<QToolButton *>().size(), 1);

    TKvxFormComponent *label = root->find("lblCharges");
    designer->Select(label);
    EXPECT_TRUE(w->sbtLock->isEnabled());
    EXPECT_FALSE(w->sbtLock->isChecked()) << "not locked";
    w->sbtLock->click();
    EXPECT_TRUE(designer->IsLocked(label));
    designer->MoveSelection(40, 40);
    EXPECT_EQ(label->value("Left").toInt(), 16);
    QWidget *glass = host.findChild<QWidget *>("DesignerGlass");
    QTest::keyClick(glass, Qt::Key_Delete);
    EXPECT_TRUE(root->find("lblCharges")) << "locked controls stay";

    designer->Select(root->find("edtCharges"));
    QTest::keyClick(glass, Qt::Key_Insert, Qt::ControlModifier);
    QTest::keyClick(glass, Qt::Key_Insert, Qt::ShiftModifier);
    TKvxFormComponent *copy = root->find("DBEdit1");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->value("DataField").toString(), "CHARGES");
    EXPECT_EQ(copy->value("Top").toInt(), 48);
    EXPECT_EQ(designer->Selected(), QList<TKvxFormComponent *>{copy});
    QTest::keyClick(glass, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_FALSE(root->find("DBEdit1"));
    QTest::keyClick(glass, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_TRUE(root->find("DBEdit1")) << "the cut control pastes again";
    QTest::keyClick(glass, Qt::Key_Delete);
    EXPECT_FALSE(root->find("DBEdit1"));
    EXPECT_FALSE(w->sbtDelete->isEnabled());
    EXPECT_EQ(root->Children.size(), 4u);

    FreeUserDefinedFormDesigner();
    EXPECT_FALSE(UserDefinedFormDesigner());
}

// The surface's mouse: a drag moves the selection and ends on the grid, the bottom-right handle
// resizes; the align and size commands follow the first control selected.
TEST(KvxFormDesigner, DragResizeAlignAndSize) {
    auto root = ReadKvxForm(storedInterview(), "Intake");
    QWidget host;
    BuildKvxFormWidgets(*root, &host);
    host.show();
    TKvxFormDesigner designer(root.get(), &host);
    designer.SetActive(true);
    QWidget *glass = host.findChild<QWidget *>("DesignerGlass");
    ASSERT_TRUE(glass);
    TKvxFormComponent *edit = root->find("edtCharges"); // 16,40 121x21
    QTest::mousePress(glass, Qt::LeftButton, {}, QPoint(30, 50));
    EXPECT_EQ(designer.CurrentControl(), edit);
    QMouseEvent move(QEvent::MouseMove, QPointF(63, 77), glass->mapToGlobal(QPointF(63, 77)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(glass, &move);
    QTest::mouseRelease(glass, Qt::LeftButton, {}, QPoint(63, 77));
    EXPECT_EQ(edit->value("Left").toInt(), 48) << "16 + 33 on the grid of 8";
    EXPECT_EQ(edit->value("Top").toInt(), 64) << "40 + 27 on the grid of 8";
    // The bottom-right handle of 48,64 121x21.
    QTest::mousePress(glass, Qt::LeftButton, {}, QPoint(168, 84));
    QTest::mouseRelease(glass, Qt::LeftButton, {}, QPoint(200, 100));
    EXPECT_EQ(edit->value("Left").toInt(), 48);
    EXPECT_EQ(edit->value("Width").toInt(), 152);
    EXPECT_EQ(edit->value("Height").toInt(), 40);

    TKvxFormComponent *label = root->find("lblCharges");
    TKvxFormComponent *court = root->find("cboCourt");
    label->setValue("Width", 300);
    court->setValue("Left", 100);
    designer.Select(label);
    designer.Select(edit, true);
    designer.Select(court, true);
    designer.Align(TKvxAlign::RightSides, TKvxAlign::None);
    EXPECT_EQ(edit->value("Left").toInt(), 16 + 300 - 152);
    EXPECT_EQ(court->value("Left").toInt(), 16 + 300 - 121);
    EXPECT_EQ(label->value("Left").toInt(), 16) << "the first selected stays";
    designer.Size(TKvxSize::Shrink, 0, TKvxSize::Value, 30);
    for (TKvxFormComponent *c : {label, edit, court}) {
        EXPECT_EQ(c->value("Width").toInt(), 121) << c->Name.toStdString();
        EXPECT_EQ(c->value("Height").toInt(), 30) << c->Name.toStdString();
    }
    designer.LockedNames << "cboCourt";
    label->setValue("Width", 200);
    designer.Size(TKvxSize::Grow, 0, TKvxSize::None, 0);
    EXPECT_EQ(edit->value("Width").toInt(), 200);
    EXPECT_EQ(court->value("Width").toInt(), 121) << "locked";
    designer.SetTabOrder({court, edit, label});
    EXPECT_EQ(designer.TabOrder(root.get()).mid(0, 3), (QList<TKvxFormComponent *>{court, edit, label}));
}

// A stored form bound to the interview's row: the edit and the combo box (with its stored items)
// edit their columns, the data text shows its column, and an unbound label is left alone.
TEST_P(UserDefFormsTest, StoredFormsBindToTheirDataSet) {
    TKvxFormComponent root;
    root.ClassName = "TfrmClassificationInterview";
    root.Name = "frmClassificationInterview";
    auto add = [&root](const char *cls, const char *name, const char *field, int top) {
        auto c = std::make_unique<TKvxFormComponent>();
        c->ClassName = cls;
        c->Name = name;
        c->setValue("Top", top);
        c->setValue("Width", 150);
        c->setValue("Height", 21);
        if (field) c->setValue("DataField", field);
        root.Children.push_back(std::move(c));
        return root.Children.back().get();
    };
    add("TLabel", "lblName", nullptr, 0)->setValue("Caption", "Form");
    add("TDBEdit", "edtName", "FORM_NAME", 24);
    add("TDBComboBox", "cboReport", "FORM_RPT", 48)
        ->setStrings("Items.Strings", {"intake.rpt", "review.rpt"});
    add("TDBText", "txtType", "FORM_TYPE", 72);
    auto row = interviewRow(WriteKvxForm(root));
    auto stored = ReadKvxForm(row->fieldByName("FORM_DFM")->asBytes(), "Intake Interview");
    QWidget host;
    BuildKvxFormWidgets(*stored, &host);
    EXPECT_EQ(BindKvxFormWidgets(*stored, &host, row.get()), 3);
    auto *name = host.findChild<QLineEdit *>("edtName");
    auto *report = host.findChild<QComboBox *>("cboReport");
    ASSERT_TRUE(name && report);
    EXPECT_EQ(name->text(), "Intake Interview");
    EXPECT_EQ(report->count(), 2);
    EXPECT_EQ(host.findChild<QLabel *>("txtType")->text(), "1");
    EXPECT_EQ(host.findChild<QLabel *>("lblName")->text(), "Form");
    QTest::keyClicks(name, " 2");
    report->setCurrentIndex(1);
    emit report->activated(1); // the officer's choice
    ASSERT_TRUE(row->isEditing());
    row->post();
    EXPECT_EQ(jail->scalar("SELECT FORM_NAME FROM cfg_userdef_forms WHERE UNIQUEKEY = 'F1'").toString(),
              "Intake Interview 2");
    EXPECT_EQ(jail->scalar("SELECT FORM_RPT FROM cfg_userdef_forms WHERE UNIQUEKEY = 'F1'").toString(),
              "review.rpt");
}

// Two bound controls of different classes under one name (a tree that no stored layout may hold
// any more): each is bound only to a widget built for its class, the other is left unbound. Run by
// the test below in a child process.
TEST_P(UserDefFormsTest, DISABLED_BindingChecksEachWidgetsClassChild) {
    TKvxFormComponent root;
    root.ClassName = "TfrmClassificationInterview";
    root.Name = "frmClassificationInterview";
    AddKvxFormControl(root, "TDBEdit", "Answer", {0, 0, 150, 21})->setValue("DataField", "FORM_NAME");
    AddKvxFormControl(root, "TDBMemo", "Answer", {0, 30, 150, 60})->setValue("DataField", "FORM_RPT");
    auto row = interviewRow(storedInterview());
    jail->execute("UPDATE cfg_userdef_forms SET FORM_RPT = 'intake.rpt'");
    row->refresh();
    QWidget host;
    BuildKvxFormWidgets(root, &host);
    EXPECT_EQ(BindKvxFormWidgets(root, &host, row.get()), 1);
    EXPECT_EQ(host.findChild<QPlainTextEdit *>("Answer")->toPlainText(), "intake.rpt");
    EXPECT_TRUE(host.findChild<QLineEdit *>("Answer")->text().isEmpty());
}

TEST_P(UserDefFormsTest, BindingChecksEachWidgetsClass) {
    EXPECT_TRUE(tvxtest::childTestPasses("DISABLED_BindingChecksEachWidgetsClassChild", 120));
}

// The designer's layout is saved only when it would be read again: past a limit (here pasted
// controls) the store says why and the stored layout stays as it was.
TEST_P(UserDefFormsTest, ALayoutPastTheLimitsIsNotSaved) {
    auto row = interviewRow(storedInterview());
    QByteArray stream;
    ASSERT_TRUE(store->GetForm(1, stream, row->fieldByName("FORM_DFM")));
    auto form = ReadKvxForm(stream, "Intake Interview");
    for (int i = 0; i < kKvxFormMaxControls; ++i)
        AddKvxFormControl(*form, "TLabel", QString("lbl%1").arg(i), {});
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Error,
                 "The stored layout of form \"Intake Interview\" is refused: it holds more "
                 "than 2000 controls. On TdtmUserDefForms.SaveForm");
    EXPECT_FALSE(store->SaveForm(1, *form));
    boxes.verify();
    EXPECT_EQ(reopenInterview()->fieldByName("FORM_DFM")->asBytes(), storedInterview());
    EXPECT_FALSE(row->isEditing());
}

INSTANTIATE_TEST_SUITE_P(Backends, UserDefFormsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
