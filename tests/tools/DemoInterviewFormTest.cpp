// The demo site's site-defined interview: stored once with its report file, every control bound to
// a column of the interview record that the form type lists as bindable for the control's kind.
#include "CodeTables.h"
#include "DemoInterviewForm.h"
#include "SiteBuilder.h"
#include "platform/db/Connection.h"
#include "reports/KvxFormStream.h"
#include "support/TestSite.h"
#include <QFile>
#include <QHash>
#include <gtest/gtest.h>

using db::Backend;

namespace {

// Runs one scenario per database backend: the code tables are loaded, the form is seeded twice,
// and the single stored row is read back from JAIL. The form stream in that row is parsed, and
// every control that names a DataField is checked against the record's table in JAIL and against
// the form type's field list in CFG.
class DemoInterviewFormTest : public ::testing::TestWithParam<Backend> {};

} // namespace

TEST_P(DemoInterviewFormTest, StoredOnceWithItsReportAndBoundToBindableColumns) {
    tvxtest::TestSite site(GetParam());
    site::loadCodeTables(site.siteDir(), site::demoCodeTables(), "demo-codes.txt");
    ASSERT_TRUE(site::seedDemoInterviewForm(site.siteDir()));
    EXPECT_FALSE(site::seedDemoInterviewForm(site.siteDir())) << "a second run keeps the site's form";
    auto jail = site.open("JAIL");
    auto cfg = site.open("CFG");
    const auto rows = jail->rows("SELECT FORM_TYPE, FORM_NAME, FORM_DFM FROM cfg_userdef_forms");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toInt(), 1);
    const QString name = rows[0][1].toString();
    EXPECT_TRUE(QFile::exists(site::appDir(site.siteDir()) + "/REPORTS/" + name + ".rpt"));

    // The kinds the form type lists its fields by, per control class.
    const QHash<QString, int> kindOf{{"TDBEdit", 1},     {"TDBMemo", 2},
                                     {"TDBCheckBox", 3}, {"TDBComboBox", 4},
                                     {"TwwDBDateTimePicker", 7}, {"TwwDBLookupCombo", 8}};
    auto form = ReadKvxForm(rows[0][2].toByteArray(), name);
    int bound = 0;
    ForEachKvxFormControl(*form, [&](const TKvxFormComponent &c) {
        const QString field = c.value("DataField").toString();
        if (field.isEmpty()) return;
        ++bound;
        SCOPED_TRACE(c.Name.toStdString());
        // Counting a named column makes the database reject an unknown name even when TVXASSES is
        // empty, so no interview row is needed.
        EXPECT_NO_THROW(jail->scalar(QStringLiteral("SELECT COUNT(%1) FROM TVXASSES").arg(field)));
        // Inside the lambda a failed ASSERT returns from this control's call only; the remaining
        // controls are still checked.
        ASSERT_TRUE(kindOf.contains(c.ClassName));
        // Exactly one match is required: a TDBMemo's field, for example, must be listed once under
        // type 1 with kind 2.
        EXPECT_EQ(cfg->scalar("SELECT COUNT(*) FROM cfg_userdef_formfields F INNER JOIN cfg_userdef_formtype T "
                              "ON T.uniquekey = F.userdef_formtype_fkey WHERE T.form_type = 1 AND "
                              "F.sel_fieldname = :F AND F.sel_fieldtype = :K",
                              {{"F", field}, {"K", kindOf.value(c.ClassName)}})
                      .toInt(),
                  1);
    });
    // Without this floor, a form with no bound controls would pass, since the checks above would
    // never run.
    EXPECT_GE(bound, 5);
}

INSTANTIATE_TEST_SUITE_P(Backends, DemoInterviewFormTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
