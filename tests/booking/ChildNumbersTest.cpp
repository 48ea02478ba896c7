// Two workstations adding a child record of the same booking at the same moment: both are shown
// the same next number when the officer presses Add; each record is stored, and the second takes
// the next free number as it is saved instead of failing on the taken one.
#include "QtPrint.h"
#include "SiteFixture.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "harness/ScriptedResponder.h"
#include "support/ChildWorkstation.h"
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <iostream>

using namespace db;

namespace {

// A kind as the officer adds it: `add` is the Add button (the record appended, its number shown),
// `save` stores it; `data` is the dataset that holds the new record.
struct AddedKind {
    const char *name;
    TvxNumberKind kind;
    bool asks; // Add asks "Add new ... record?"
    // Takes the module as an argument because each child process builds its own; the dataset
    // returned stays the module's.
    std::function<DataSet *(TdtmTarvex &)> data;
    std::function<void(TdtmTarvex &)> add;
    std::function<void(TdtmTarvex &)> save;
};

// Appends a record of the kind to `d` with the number drawn now, as the record view's own adds do
// (a first-appearance movement, a movement from the transportation window).
void appendWithNumber(TdtmTarvex &t, DataSet &d, TvxNumberKind kind, const QStringList &scope) {
    // The kind's scope columns and the values in `scope` pair up by position, so a ticket needs
    // {"B1", "EVN0001"}, booking first and event second. A shorter list would be indexed past its
    // end.
    const TvxNumberKindInfo &k = NumberKindInfo(kind);
    int value = 0;
    // The draw does not reserve the number: a second workstation drawing before this record is
    // posted gets the same one. `value` receives the integer form that goes into the kind's
    // integer column.
    const QString number = dtmJailGetNextNumber->NextNumber(kind, scope, value);
    // Only a closed dataset gets its parameters set from the scope; one that is already open is
    // appended to as it stands.
    if (!d.isActive()) {
        for (int i = 0; i < k.scope.size(); ++i)
            d.setParam(k.scope[i], scope[i]);
        d.open();
    }
    // The record is left unposted, so the number set here is provisional until the kind's `save`
    // posts it.
    d.append();
    for (int i = 0; i < k.scope.size(); ++i)
        d.fieldByName(k.scope[i])->setValue(scope[i]);
    d.fieldByName(k.numberColumn)->setValue(number);
    d.fieldByName(k.intColumn)->setValue(value);
    d.fieldByName("KORVID")->setValue(t.xsTvxMNINO);
    d.fieldByName("UNIQUEKEY")->setValue(NewUniqueKey());
}

// Both processes use this list: the parent walks it and passes a kind's name through the
// environment, and the child looks the name up again. Names must therefore be unique and match the
// keys of the scopes map in the parent test.
const QList<AddedKind> &addedKinds() {
    static const QList<AddedKind> k{
        {"case", TvxNumberKind::Case, true, [](TdtmTarvex &t) { return t.qryCases; },
         [](TdtmTarvex &t) {
             ReopenWithParam(t.qryCases, "BookNo", "B1");
             t.AddCaseRec();
         },
         [](TdtmTarvex &t) { t.qryCases->post(); }},
        {"charge", TvxNumberKind::Charge, false, [](TdtmTarvex &t) { return t.qryCharges; },
         [](TdtmTarvex &t) {
             // Charges are counted within a case, so the cursor has to stand on CASE0001 before
             // the charge is appended.
             ReopenWithParam(t.qryCases, "BookNo", "B1");
             t.qryCases->locate("CASENO", "CASE0001");
             t.AppendCharge();
         },
         [](TdtmTarvex &t) { t.qryCharges->post(); }},
        {"property", TvxNumberKind::Property, true, [](TdtmTarvex &t) { return t.qryProperty; },
         [](TdtmTarvex &t) { t.AddPropertyRec(); }, [](TdtmTarvex &t) { t.PostPropertyRec(); }},
        {"property item", TvxNumberKind::PropItem, false, [](TdtmTarvex &t) { return t.qryPropItems; },
         [](TdtmTarvex &t) {
             // The parent property is given twice, as the current row of its dataset and as
             // xsPROPERTYNO, before the items are added under it.
             ReopenWithParam(t.qryProperty, "BOOKNO", "B1");
             t.qryProperty->locate("PROPERTYNO", "PROP0001");
             t.xsPROPERTYNO = "PROP0001";
             t.AddPropItems(false);
         },
         [](TdtmTarvex &t) { t.qryPropItems->post(); }},
        {"movement", TvxNumberKind::Move, false, [](TdtmTarvex &t) { return t.qryTvxMove; },
         [](TdtmTarvex &t) { appendWithNumber(t, *t.qryTvxMove, TvxNumberKind::Move, {"B1"}); },
         [](TdtmTarvex &t) { t.qryTvxMove->post(); }},
        {"event", TvxNumberKind::Event, false, [](TdtmTarvex &t) { return t.qryEvent; },
         [](TdtmTarvex &t) { appendWithNumber(t, *t.qryEvent, TvxNumberKind::Event, {"B1"}); },
         [](TdtmTarvex &t) { t.qryEvent->post(); }},
        {"ticket", TvxNumberKind::Ticket, false, [](TdtmTarvex &t) { return t.qryTvxTickets; },
         [](TdtmTarvex &t) {
             appendWithNumber(t, *t.qryTvxTickets, TvxNumberKind::Ticket, {"B1", "EVN0001"});
         },
         [](TdtmTarvex &t) { t.qryTvxTickets->post(); }},
        {"medical screening", TvxNumberKind::Medical, false, [](TdtmTarvex &t) { return t.qryMedical; },
         [](TdtmTarvex &t) { appendWithNumber(t, *t.qryMedical, TvxNumberKind::Medical, {"B1"}); },
         [](TdtmTarvex &t) { t.qryMedical->post(); }},
    };
    return k;
}

const AddedKind &addedKind(const QString &name) {
    for (const AddedKind &k : addedKinds())
        if (name == QLatin1String(k.name)) return k;
    // A misspelt kind stops the child here, outside its try block, so no ERROR line is printed for
    // it.
    throw std::runtime_error("no such kind");
}

class ChildNumbersTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        // The base set-up has to come first, since the connection is opened through its site.
        jail = site->open("JAIL");
        // The parents of the kinds counted within another record.
        jail->execute(
            "INSERT INTO TARVEX (BOOKNO, KORVID, UNIQUEKEY, FACICODE, FACILITY, NAMERELEAS, CHECKEDIN) "
            "VALUES ('B1', 'M1', 'KB1', 'MAIN', 'Main Jail', 0, 1)");
        // The seeded rows count as number 1 of their own kinds, so the first case added under B1
        // is expected to be number 2, while the first charge under CASE0001 is number 1.
        jail->execute(
            "INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, ACTIVE, CANCEL, UNIQUEKEY) VALUES "
            "('B1', 'CASE0001', 1, 'M1', 1, 0, 'KC1')");
        jail->execute("INSERT INTO TVXIPROP (BOOKNO, PROPERTYNO, PROPERTYINT, KORVID, UNIQUEKEY) VALUES "
                      "('B1', 'PROP0001', 1, 'M1', 'KP1')");
        jail->execute("INSERT INTO TVXEVENT (BOOKNO, EVENTNO, EVENTINT, KORVID, UNIQUEKEY) VALUES "
                      "('B1', 'EVN0001', 1, 'M1', 'KE1')");
    }
    void TearDown() override {
        // The connection is closed before the base fixture takes down the site it came from.
        jail.reset();
        SiteFixture::TearDown();
    }
    // The numbers stored for the kind within its parent, in order.
    QStringList stored(TvxNumberKind kind, const QStringList &scope) {
        const TvxNumberKindInfo &k = NumberKindInfo(kind);
        QStringList where;
        Params p;
        // Column names are written into the SQL text and the values are bound under the same
        // names, giving for a charge one condition for the booking and one for the case, joined by
        // AND.
        for (int i = 0; i < k.scope.size(); ++i) {
            where << k.scope[i] + " = :" + k.scope[i];
            p.set(k.scope[i], scope[i]);
        }
        QStringList out;
        // Sorting by the integer column puts newly added numbers at the end, which lets the test
        // cut them off by position.
        for (const auto &r : jail->rows(QString("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                                            .arg(k.numberColumn, k.table, where.join(" AND "), k.intColumn),
                                        p))
            out << r[0].toString().trimmed();
        return out;
    }

    std::unique_ptr<Connection> jail;
};

QString wordAfter(const QString &output, const QString &word) {
    // Takes the first match only, and the word goes into the pattern unescaped, so it must be
    // plain text. "SHOWN X1" gives "X1"; output without the word gives an empty string.
    const auto m = QRegularExpression(word + " (\\S+)").match(output);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

// Run only as a child of the test below: one workstation adding a record of TVX_CHILD_KIND.
TEST(ChildNumbersChild, DISABLED_AddsARecord) {
    TPelorinIni::SetExecutablePathForSearch(qEnvironmentVariable("TVX_CHILD_EXE"));
    const AddedKind &kind = addedKind(qEnvironmentVariable("TVX_CHILD_KIND"));
    // Boxes reported here print a BOX line, which the parent treats as a failure; the question of
    // a kind that asks is answered Yes through the expectation below.
    ui::ScriptedResponder boxes(
        [](const QString &m) { std::cout << "BOX " << m.toStdString() << std::endl; });
    if (kind.asks) boxes.expectContaining("Add new", ui::Yes);
    TdtmSharedINI settings;
    // The globals point at locals of this test. The inner block destroys the module while both are
    // still alive, and the pointers are cleared before the locals go.
    dtmSharedINI = &settings;
    TdtmJailGetNextNumber numbers;
    dtmJailGetNextNumber = &numbers;
    {
        TdtmTarvex t;
        t.xsTvxNO = "B1";
        t.xsTvxMNINO = "M1";
        DataSet *d = kind.data(t);
        try {
            kind.add(t);
            std::cout << "SHOWN "
                      << d->fieldByName(NumberKindInfo(kind.kind).numberColumn)->asString().toStdString()
                      << std::endl;
            // The child stops with its number drawn and its record unsaved, which makes the clash
            // certain: neither saves until the parent has seen both ready.
            tvxtest::childWaitForGo();
            kind.save(t);
            // What the window shows once saved.
            std::cout << "STORED "
                      << d->fieldByName(NumberKindInfo(kind.kind).numberColumn)->asString().toStdString()
                      << std::endl;
        } catch (const std::exception &e) {
            // A failed save becomes a line of output, since the parent judges the child by its
            // text.
            std::cout << "ERROR " << e.what() << std::endl;
        }
    }
    dtmJailGetNextNumber = nullptr;
    dtmSharedINI = nullptr;
}

TEST_P(ChildNumbersTest, TwoWorkstationsAddingAtOnceBothStoreTheirRecord) {
    // Values stand in the order of the kind's scope columns. A kind missing here would get an
    // empty list, and `stored` would then index past its end.
    const QMap<QString, QStringList> scopes{{"case", {"B1"}},
                                            {"charge", {"B1", "CASE0001"}},
                                            {"property", {"B1"}},
                                            {"property item", {"B1", "PROP0001"}},
                                            {"movement", {"B1"}},
                                            {"event", {"B1"}},
                                            {"ticket", {"B1", "EVN0001"}},
                                            {"medical screening", {"B1"}}};
    for (const AddedKind &kind : addedKinds()) {
        SCOPED_TRACE(kind.name);
        const QStringList scope = scopes.value(kind.name);
        // Counted afresh for each kind, because records added for earlier kinds stay in the same
        // database.
        const QStringList before = stored(kind.kind, scope);
        const QMap<QString, QString> env{{"TVX_CHILD_EXE", site->appDir() + "/tarvex"},
                                         {"TVX_CHILD_KIND", kind.name}};
        tvxtest::ChildWorkstation a("ChildNumbersChild.DISABLED_AddsARecord", env);
        tvxtest::ChildWorkstation b("ChildNumbersChild.DISABLED_AddsARecord", env);
        ASSERT_TRUE(a.waitFor("READY"));
        ASSERT_TRUE(b.waitFor("READY"));
        // Both officers were shown the same next number.
        const QString next = FormatChildNumber(kind.kind, int(before.size()) + 1);
        EXPECT_EQ(wordAfter(a.output(), "SHOWN"), next);
        EXPECT_EQ(wordAfter(b.output(), "SHOWN"), next);
        // Both are released before either is waited for, so that the saves can overlap.
        a.say("GO");
        b.say("GO");
        ASSERT_TRUE(a.finished()) << a.output().toStdString();
        ASSERT_TRUE(b.finished()) << b.output().toStdString();
        EXPECT_FALSE(a.output().contains("ERROR") || a.output().contains("BOX")) << a.output().toStdString();
        EXPECT_FALSE(b.output().contains("ERROR") || b.output().contains("BOX")) << b.output().toStdString();

        // Both records stored, with the next two numbers, each window showing its own.
        const QStringList after = stored(kind.kind, scope);
        EXPECT_EQ(after.size(), before.size() + 2);
        // Skips only the remaining checks of this kind, whereas a failed ASSERT above ends the
        // test for the whole backend.
        if (after.size() != before.size() + 2) continue;
        const QStringList added = after.mid(before.size());
        EXPECT_EQ(added, QStringList({next, FormatChildNumber(kind.kind, int(before.size()) + 2)}));
        // Compared as sets because either workstation may save first. With one case stored before,
        // the windows must show 2 and 3 in either order; if both showed 2, the set would have one
        // element and the check would fail.
        const QSet<QString> shown{wordAfter(a.output(), "STORED"), wordAfter(b.output(), "STORED")};
        EXPECT_EQ(shown, QSet<QString>(added.begin(), added.end()));
    }
}

// Runs the parent test once for each backend; the child is a plain TEST and is not multiplied.
INSTANTIATE_TEST_SUITE_P(Backends, ChildNumbersTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
