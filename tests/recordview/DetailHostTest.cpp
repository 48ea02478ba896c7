// The detail host: roads by kind, the frame contract, and the registry through which later parts
// plug their frames in.
#include "RecordViewFixture.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/TransLog.h"
#include "recordview/frmDetails.h"
#include <QLabel>

using namespace rvtest;

namespace {

// A frame that records what the host asks of it; it refuses the first close.
class FakeFrame : public QLabel, public IDetailFrameControl {
public:
    // The list is borrowed, not owned, so it must outlive the frame. The object name is what the
    // driver's `has("fraFake")` looks for.
    explicit FakeFrame(QStringList *calls) : QLabel(QStringLiteral("fake")), m_calls(calls) {
        setObjectName(QStringLiteral("fraFake"));
    }
    // The flag is written as a number, so viewing records "show 0" and adding records "show 1".
    void OnContainerShow(bool inAddMode) override { *m_calls << QStringLiteral("show %1").arg(inAddMode); }
    bool OnContainerCloseQuery(int result) override {
        *m_calls << QStringLiteral("close? %1").arg(result);
        // The counter is raised before the comparison: the first query gives 1 > 1, a refusal, and
        // the second gives 2 > 1, so the close goes through.
        return ++m_closeAttempts > 1;
    }
    void OnContainerSetup(QWidget *host) override {
        *m_calls << QStringLiteral("setup");
        // The cast is unchecked, so this frame may only be set up by a TfrmDetails. The frame
        // hands itself to the host here.
        static_cast<TfrmDetails *>(host)->ParentFrame(this);
    }
    void OnContainerAfterHide() override { *m_calls << QStringLiteral("after hide"); }

private:
    QStringList *m_calls;
    int m_closeAttempts = 0;
};

class DetailHostTest : public RecordViewFixture {
protected:
    void TearDown() override {
        // Registrations are not tied to the fixture object, and a leftover entry would hold a
        // pointer to a finished test's local list. A test that registers another kind must add it
        // here.
        for (int kind : {1, 2, 4, 5, 7, 8, 12})
            RegisterDetailFrame(kind, {});
        RecordViewFixture::TearDown();
    }
    void register_(int kind, QStringList *calls) {
        TDetailFrameEntry e;
        // The widget is returned and the contract interface goes out through `control`. FakeFrame
        // has two bases, so each pointer needs its own conversion from the same object. The
        // captured list must live until the host is done with the frame.
        e.Create = [calls](TfrmDetails &, bool, IDetailFrameControl *&control) {
            auto *f = new FakeFrame(calls);
            control = f;
            return static_cast<QWidget *>(f);
        };
        RegisterDetailFrame(kind, std::move(e));
    }
    // The booking B1 as the record view holds it, with two property records.
    void holdBooking() {
        // The number is padded to four digits, so the rows are PROP0001 with key PK1 and PROP0002
        // with key PK2.
        for (int i = 1; i <= 2; ++i)
            jail->execute(
                QStringLiteral("INSERT INTO TVXIPROP (BOOKNO, PROPERTYNO, PROPERTYINT, KORVID, UNIQUEKEY) "
                               "VALUES ('B1', :N, :I, 'MB1', :K)"),
                {{QStringLiteral("N"), QStringLiteral("PROP%1").arg(i, 4, 10, QLatin1Char('0'))},
                 {QStringLiteral("I"), i},
                 {QStringLiteral("K"), QStringLiteral("PK%1").arg(i)}});
        dtmTarvex->xsTvxNO = QStringLiteral("B1");
        dtmTarvex->xsTvxMNINO = QStringLiteral("MB1");
        dtmTarvex->xsInmateFullName = QStringLiteral("ADAMS ANN");
        TKvxMSQuery *b = dtmTarvex->tblTarvex;
        // The query is closed before its parameters change and opened again, so that it fetches B1
        // and not the rows of an earlier opening.
        b->close();
        b->setParam(QStringLiteral("BOOKNO"), QStringLiteral("B1"));
        b->setParam(QStringLiteral("UNIQUEKEY"), QStringLiteral("KB1"));
        b->open();
        dtmTarvex->xsJailTableInUse = b;
        // This comes after the inserts, so that the list holds both new records.
        ReopenWithParam(dtmTarvex->qryProperty, QStringLiteral("BookNo"), QStringLiteral("B1"));
    }
};

} // namespace

TEST_P(DetailHostTest, AKindWithoutItsFrameSaysSoAndChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(holdBooking());
    // It has to follow start(), or the program's own frame could still be the one registered.
    RegisterDetailFrame(1, {}); // the program's property frame stands aside
    // A marker value: had the host taken over the current property before finding no frame,
    // PROP0001 or PROP0002 would stand here afterwards.
    dtmTarvex->xsPROPERTYNO = QStringLiteral("UNCHANGED");
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Information, QString::fromLatin1(kDetailNotAvailableText));
    EXPECT_EQ(ViewDetails(1, false), 0);
    boxes.verify();
    EXPECT_EQ(dtmTarvex->xsPROPERTYNO, "UNCHANGED");
    EXPECT_EQ(frmDetails, nullptr);
    // Kinds the host does not show: nothing at all.
    EXPECT_EQ(ViewDetails(3, false), 0);
    EXPECT_EQ(ViewDetails(14, false), 0);
    // The one box is still that of kind 1; kinds 3 and 14 added none.
    EXPECT_EQ(boxes.shown().size(), 1);
}

TEST_P(DetailHostTest, AnEmptyListShowsNoWindow) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(holdBooking());
    QStringList calls;
    // With a frame registered, the box below can only come from the empty list, not from a missing
    // frame.
    register_(2, &calls);
    ReopenWithParam(dtmTarvex->qryMedical, QStringLiteral("BookNo"), QStringLiteral("B1"));
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Information, QStringLiteral("There are no records available to view."));
    EXPECT_EQ(ViewDetails(2, false), 0);
    boxes.verify();
    EXPECT_TRUE(calls.isEmpty());
}

// A registered frame is shown with the record's caption and decides when the host may close.
TEST_P(DetailHostTest, ARegisteredFrameIsDrivenThroughTheContract) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(holdBooking());
    // Moves to the second record, so that the caption and `xsPROPERTYNO` prove that the host uses
    // the list's current row.
    ASSERT_TRUE(dtmTarvex->qryProperty->locate(QStringLiteral("PROPERTYNO"), QStringLiteral("PROP0002")));
    QStringList calls;
    register_(1, &calls);
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    QString caption;
    bool stayed = false;
    driver.then("frmDetails", [&](ui::ModalWindow &w) {
        caption = w.title();
        EXPECT_TRUE(w.has("fraFake"));
        w.reject(); // refused by the frame
        // Read between the two rejects, because only here does the first refusal show: the second
        // reject closes the window.
        stayed = w.widget()->isVisible();
        w.reject();
    });
    EXPECT_EQ(ViewDetails(1, false), ui::Cancel);
    driver.verify();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(caption, "Property Record # [PROP0002] / Inmate: [ADAMS ANN] Book No # [B1 ]");
    // The order counts: shown in view mode, asked twice, and no "after hide" either, unlike the
    // case frame.
    EXPECT_EQ(calls, (QStringList{"show 0", "close? 2", "close? 2"})) << "no set-up for a property frame";
    EXPECT_EQ(dtmTarvex->xsPROPERTYNO, "PROP0002");
    // The global pointer must be null again once the modal call returns.
    EXPECT_EQ(frmDetails, nullptr);
}

// The case frame parents itself (set-up) and hears when the host hid.
TEST_P(DetailHostTest, TheCaseFrameIsSetUpAndToldAfterHiding) {
    jail->execute(
        QStringLiteral("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, UNIQUEKEY) VALUES ('B1', "
                       "'CASE0001', 1, 'MB1', 'CK1')"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(holdBooking());
    ReopenWithParam(dtmTarvex->qryCases, QStringLiteral("BookNo"), QStringLiteral("B1"));
    QStringList calls;
    register_(5, &calls);
    ui::ModalDriver driver;
    driver.then("frmDetails", [](ui::ModalWindow &w) {
        w.reject();
        w.reject();
    });
    // Add mode is passed on to the frame, hence "show 1" in the calls below.
    EXPECT_EQ(ViewDetails(5, true), ui::Cancel);
    driver.verify();
    // Set-up comes before showing, since the frame gets its host there, and "after hide" comes
    // only after the close that was allowed.
    EXPECT_EQ(calls, (QStringList{"setup", "show 1", "close? 2", "close? 2", "after hide"}));
}

// A visitor has no window: a view row is written.
TEST_P(DetailHostTest, AVisitorWritesItsViewRow) {
    jail->execute(
        QStringLiteral("INSERT INTO TVXVISIT (INM_BOOKNO, INM_KORVID, VKORVID, LNAME, UNIQUEKEY) VALUES "
                       "('B1', 'MB1', 'MV1', 'VISITOR', 'VK1')"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(holdBooking());
    ReopenWithParam(dtmTarvex->qryVisit, QStringLiteral("BOOKNO"), QStringLiteral("B1"));
    ui::ScriptedResponder boxes;
    // The visitor is shown in the name index, to be refreshed from it.
    ui::ModalDriver driver;
    // Cancelling the name index does not stop the view row from being written, as the count below
    // shows.
    driver.then("frmMNILookup", [](ui::ModalWindow &w) { w.click(QStringLiteral("btnCancel")); });
    EXPECT_EQ(ViewDetails(4, false), 0);
    driver.verify();
    EXPECT_TRUE(boxes.shown().isEmpty());
    // The keys are the booking, the inmate and the visitor, in that order. Exactly one row is
    // expected, so logging the view twice would fail too.
    EXPECT_EQ(jail->scalar(QStringLiteral(
                               "SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'View Visitor Record' AND "
                               "KEY1 = 'B1' AND KEY2 = 'MB1' AND KEY3 = 'MV1' AND EVENT_TABLE = 'TVXVISIT'"))
                  .toInt(),
              1);
}

// A plug-in may decline before showing (adding a movement the user does not confirm): Cancel.
TEST_P(DetailHostTest, APlugInThatDeclinesShowsNothing) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(holdBooking());
    // No movement was inserted for B1, so the list is empty. In view mode the medical list's test
    // gets a box for that; add mode must go on to Prepare.
    ReopenWithParam(dtmTarvex->qryTvxMove, QStringLiteral("BOOKNO"), QStringLiteral("B1"));
    bool created = false;
    TDetailFrameEntry e;
    e.Prepare = [](TfrmDetails &, bool) { return false; };
    // Create only notes that it was called. The null is cast because the lambda must return a
    // QWidget pointer.
    e.Create = [&created](TfrmDetails &, bool, IDetailFrameControl *&) {
        created = true;
        return static_cast<QWidget *>(nullptr);
    };
    RegisterDetailFrame(8, std::move(e));
    ui::ScriptedResponder boxes;
    // Declining gives Cancel, not the 0 that an empty list or a kind without a frame gives.
    EXPECT_EQ(ViewDetails(8, true), ui::Cancel) << "an empty movement list may still add";
    EXPECT_FALSE(created);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// Every test above runs once for each backend that the list returns.
INSTANTIATE_TEST_SUITE_P(Backends, DetailHostTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
