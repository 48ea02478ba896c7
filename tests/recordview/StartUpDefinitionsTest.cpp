// The program's own start-up gives its data layer the table definitions, on each backend: run in a
// process where nothing else loaded them (a child of this test program that makes no test site),
// a new custody classification shows every yes/no box decided, a text box takes its column's
// declared length, and the case list's fields carry their declared names and types.
#include "ChildWorkstation.h"
#include "CustodyFixture.h"
#include "foundation/data/DataSetHelpers.h"
#include "platform/db/DataSet.h"
#include "platform/db/Schema.h"
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

const char *const kProgramPath = "TVX_STARTUP_CHILD_PROGRAM";

class StartUpDefinitionsTest : public cltest::CustodyFixture {};

QStringList undecidedBoxes(QWidget *w) {
    QStringList out;
    for (QCheckBox *b : w->findChildren<QCheckBox *>())
        if (b->checkState() == Qt::PartiallyChecked) out << b->objectName();
    return out;
}

} // namespace

TEST_P(StartUpDefinitionsTest, TheProgramsOwnStartUpGivesTheDataLayerItsDefinitions) {
    tvxtest::ChildWorkstation child(
        QStringLiteral("StartUpDefinitionsChild.DISABLED_RunsTheProgram"),
        {{QLatin1String(kProgramPath), site->appDir() + QStringLiteral("/tarvex")}});
    const bool finished = child.finished(180);
    EXPECT_TRUE(finished && child.output().contains(QLatin1String("[  PASSED  ] 1 test")))
        << child.output().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, StartUpDefinitionsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

// The child: the program started on the parent's site, signed in, as an officer reaches a new
// custody classification of B1.
TEST(StartUpDefinitionsChild, DISABLED_RunsTheProgram) {
    const QString program = qEnvironmentVariable(kProgramPath);
    if (program.isEmpty()) GTEST_SKIP() << "run by StartUpDefinitionsTest";
    ASSERT_TRUE(db::registeredSchemas().isEmpty())
        << "this process must not have the definitions before start-up";
    TPelorinIni::SetExecutablePathForSearch(program);
    auto startup = std::make_unique<TProgramStartup>();
    {
        ui::ModalDriver driver;
        driver.then("frmLoginDialog", tvxtest::signInStep());
        ASSERT_EQ(startup->Start(), TProgramStartup::Outcome::Ready);
        driver.verify();
    }

    frmTvxMainMenu->pgctrlInmates->setCurrentIndex(0);
    ASSERT_TRUE(dtmTarvex->qryTarvex_MainGrid->locate(QStringLiteral("BOOKNO"), QStringLiteral("B1")));
    frmTvxMainMenu->UpdateActions();
    QStringList undecided;
    bool shown = false;
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    int sidLength = 0;
    driver.then("frmTvxInmRecView", [&](ui::ModalWindow &rv) {
        sidLength = rv.find<QLineEdit>("edtSID")->maxLength();
        rv.find<QTabWidget>("pgctrlInmateRecView")->setCurrentIndex(3);
        auto *item = rv.find<QAction>("miCustodyAssessment");
        ASSERT_TRUE(item->isEnabled());
        ui::ModalDriver inner;
        inner.then("frmAssesSelection", [&](ui::ModalWindow &list) {
            boxes.expect(QStringLiteral("Select the type of Assessment you want to create."), 4); // Initial
            QTest::mouseClick(list.find<QPushButton>("btnAdd"), Qt::LeftButton);
            list.click("btnClose");
        });
        inner.then("frmInitialCustody", [&](ui::ModalWindow &w) {
            shown = true;
            undecided = undecidedBoxes(w.widget());
            boxes.expect(QStringLiteral("Are you sure you want to exit without saving? Any changes you made "
                                        "will not be saved."),
                         ui::Yes);
            w.click("btnCancel");
        });
        item->trigger();
        inner.verify();
        rv.click("btnCloseCancel");
    });
    ASSERT_TRUE(frmTvxMainMenu->actViewInmate->isEnabled());
    frmTvxMainMenu->actViewInmate->trigger();
    driver.verify();
    boxes.verify();
    EXPECT_EQ(sidLength, 15) << "a text box takes no more than its column's declared length";
    EXPECT_TRUE(shown);
    EXPECT_EQ(undecided, QStringList()) << "a new classification's boxes start from their declared defaults";

    // The booking module's case list: names as declared and types as declared, whatever the backend
    // answers for them.
    ReopenWithParam(dtmTarvex->qryCases, QStringLiteral("BookNo"), QStringLiteral("B1"));
    const struct {
        const char *field;
        db::FieldType type;
    } fields[] = {{"ExcludeFromLiveScan", db::FieldType::Boolean},
                  {"BONDAMOUNT", db::FieldType::Currency},
                  {"COMMENTS", db::FieldType::Memo},
                  {"CaseCivilFlag", db::FieldType::Boolean}};
    for (const auto &f : fields) {
        const db::Field *field = dtmTarvex->qryCases->findField(QLatin1String(f.field));
        ASSERT_NE(field, nullptr) << f.field;
        EXPECT_EQ(field->name(), QString::fromLatin1(f.field));
        EXPECT_EQ(int(field->type()), int(f.type)) << f.field;
    }
    startup->FreeAll();
}
