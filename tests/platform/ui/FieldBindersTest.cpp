#include "platform/ui/FieldBinders.h"
#include "QtPrint.h"
#include "TestSite.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/DataSet.h"
#include "platform/db/Formats.h"
#include "platform/db/Money.h"
#include "platform/db/Schema.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/LookupCombo.h"
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSyntaxHighlighter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace db;

namespace {

const char *kBindSchema = R"(
database BindScratch
version 1
table Bookings
  UniqueKey  varchar(22) not null
  LNAME      varchar(10)
  NOTES      memo
  FEDERAL    bit
  RACE       varchar(1)
  SEX        varchar(1)
  AGE        int
  BOOKDATE   datetime
  BOOKTIME   datetime
  BOND       money
  STATUS     varchar(1) default 'A'
  BEDS       smallint
  SERIALNO   bigint
  HOURS      float
  primary key (UniqueKey)
table Races
  CODE       varchar(1) not null
  DESCR      varchar(20)
  primary key (CODE)
)";

class FieldBindersTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        site->addCatalog("BindScratch");
        conn = site->openCatalog("BindScratch");
        const DatabaseDef def = parseSchema(kBindSchema, "bind");
        registerSchema(def);
        buildSchema(*conn, def);
        conn->execute("INSERT INTO Bookings (UniqueKey, LNAME, NOTES, FEDERAL, RACE, SEX, AGE, BOOKDATE, "
                      "BOOKTIME) VALUES "
                      "('B1', 'SMITH', 'first', NULL, 'W', 'M', 40, :D, :T), "
                      "('B2', 'JONES', NULL, 1, 'B', 'F', NULL, NULL, NULL)",
                      {{"D", QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
                       {"T", QDateTime(QDate(1899, 12, 30), QTime(14, 5))}});
        conn->execute(
            "INSERT INTO Races (CODE, DESCR) VALUES ('B', 'Black'), ('W', 'White'), ('A', 'Asian')");
        q = std::make_unique<DataSet>(conn.get());
        q->setSql("SELECT * FROM Bookings ORDER BY UniqueKey");
        q->open();
    }
    void TearDown() override {
        if (q && q->isEditing()) q->cancel();
        q.reset();
        conn.reset();
        site.reset();
    }
    QVariant stored(const QString &column, const QString &key = "B1") {
        return conn->scalar(QString("SELECT %1 FROM Bookings WHERE UniqueKey = :K").arg(column),
                            {{"K", key}});
    }
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> conn;
    std::unique_ptr<DataSet> q;
};

} // namespace

TEST_P(FieldBindersTest, TypingInALineEditStartsTheEditAndWritesTheField) {
    QLineEdit edit;
    ui::bindLineEdit(&edit, q.get(), "LNAME");
    EXPECT_EQ(edit.text(), "SMITH");
    EXPECT_EQ(edit.maxLength(), 10) << "the column's size";
    // Another workstation changes the row: the edit reads it again before the key lands, shows
    // it, says so, and the key is not applied to a value the officer has not seen.
    conn->execute("UPDATE Bookings SET LNAME = 'SMYTH' WHERE UniqueKey = 'B1'");
    edit.setCursorPosition(5);
    {
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Information, ui::kChangedElsewhereText);
        QTest::keyClicks(&edit, "E");
        boxes.verify();
    }
    EXPECT_EQ(q->state(), DataSetState::Browse);
    EXPECT_EQ(edit.text(), "SMYTH");
    edit.setCursorPosition(5);
    QTest::keyClicks(&edit, "E");
    EXPECT_EQ(q->state(), DataSetState::Edit);
    EXPECT_EQ(edit.text(), "SMYTHE");
    EXPECT_EQ(q->fieldByName("LNAME")->asString(), "SMYTHE");
    q->post();
    EXPECT_EQ(stored("LNAME").toString(), "SMYTHE");
    q->next();
    EXPECT_EQ(edit.text(), "JONES");
}

// The first keystroke after a post reads the row again: the selection and the cursor the officer
// set act on the text shown, in a line edit and a memo.
TEST_P(FieldBindersTest, TheRowReadAgainKeepsTheSelectionAndCursor) {
    QLineEdit edit;
    QPlainTextEdit memo;
    ui::bindLineEdit(&edit, q.get(), "LNAME");
    ui::bindMemo(&memo, q.get(), "NOTES");
    edit.selectAll();
    QTest::keyClicks(&edit, "DOE");
    EXPECT_EQ(edit.text(), "DOE");
    q->post();
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, "J");
    EXPECT_EQ(edit.text(), "JDOE");
    q->post();
    memo.selectAll();
    QTest::keyClicks(&memo, "second");
    EXPECT_EQ(memo.toPlainText(), "second");
    q->post();
    EXPECT_EQ(stored("LNAME").toString(), "JDOE");
    EXPECT_EQ(stored("NOTES").toString(), "second");
}

// A row added here and saved is read again at its first keystroke: what the server filled in
// (the default) is no change made elsewhere.
TEST_P(FieldBindersTest, ARowAddedHereIsNoChangeMadeElsewhere) {
    QLineEdit name, status;
    ui::bindLineEdit(&name, q.get(), "LNAME");
    ui::bindLineEdit(&status, q.get(), "STATUS");
    q->append();
    q->fieldByName("UniqueKey")->setValue("B3");
    name.selectAll();
    QTest::keyClicks(&name, "NEW");
    q->post();
    EXPECT_EQ(status.text(), "");
    ui::ScriptedResponder boxes; // no box
    name.selectAll();
    QTest::keyClicks(&name, "OLD");
    EXPECT_EQ(name.text(), "OLD");
    EXPECT_EQ(status.text(), "A");
    q->post();
    EXPECT_EQ(stored("LNAME", "B3").toString(), "OLD");
}

// Read-only editors take no key, step or wheel that edits, on a row with values (B1) and one
// without (B2): the row is not put into edit (no lock) and nothing changes.
TEST_P(FieldBindersTest, ReadOnlyEditorsNeverStartAnEdit) {
    QLineEdit edit;
    QPlainTextEdit memo;
    ui::DateTimeEdit date(ui::DateTimeEdit::Kind::Date);
    ui::DateTimeEdit time(ui::DateTimeEdit::Kind::Time);
    ui::bindLineEdit(&edit, q.get(), "LNAME");
    ui::bindMemo(&memo, q.get(), "NOTES");
    ui::bindDateTime(&date, q.get(), "BOOKDATE");
    ui::bindDateTime(&time, q.get(), "BOOKTIME");
    const QList<QWidget *> editors{&edit, &memo, &date, &time};
    for (QWidget *w : editors)
        w->setProperty("readOnly", true);
    ui::ScriptedResponder boxes; // no box
    for (const char *key : {"B1", "B2"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(q->locate("UniqueKey", QString::fromLatin1(key)));
        const QString name = edit.text(), notes = memo.toPlainText();
        const QDateTime day = date.value(), at = time.value();
        for (QWidget *w : editors) {
            QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(w, Qt::Key_Backspace);
            QTest::keyClick(w, Qt::Key_Delete);
            QTest::keyClicks(w, "7");
            QTest::keyClick(w, Qt::Key_Up);
            QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(w, &wheel);
        }
        EXPECT_EQ(q->state(), DataSetState::Browse);
        EXPECT_EQ(edit.text(), name);
        EXPECT_EQ(memo.toPlainText(), notes);
        EXPECT_EQ(date.value(), day);
        EXPECT_EQ(time.value(), at);
    }
}

TEST_P(FieldBindersTest, ARefusedEditShowsTheErrorAndKeepsTheValue) {
    QLineEdit edit;
    ui::bindLineEdit(&edit, q.get(), "LNAME");
    q->beforeEdit = [](DataSet &) {
        throw Error("The requested lock could not be granted. Locked by: OFFICER2 on WS-7");
    };
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Error, "The requested lock could not be granted. Locked by: OFFICER2 on WS-7");
    QTest::keyClicks(&edit, "X");
    EXPECT_EQ(edit.text(), "SMITH");
    EXPECT_EQ(q->state(), DataSetState::Browse);
    EXPECT_EQ(boxes.last().box.caption, "Tarvex Module");

    // A read-only field takes no keystrokes or clicks, even while its row is being edited.
    q->beforeEdit = nullptr;
    QCheckBox box;
    ui::bindCheckBox(&box, q.get(), "FEDERAL");
    q->fieldByName("LNAME")->readOnly = true;
    q->fieldByName("FEDERAL")->readOnly = true;
    q->edit();
    QTest::keyClicks(&edit, "Z");
    box.click();
    EXPECT_EQ(edit.text(), "SMITH");
    EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(q->fieldByName("FEDERAL")->isNull());
    q->cancel();
    q->fieldByName("LNAME")->readOnly = false;

    // A read-only dataset takes no keystrokes and shows no box.
    q->beforeEdit = nullptr;
    q->readOnly = true;
    QTest::keyClicks(&edit, "Y");
    EXPECT_EQ(edit.text(), "SMITH");
    EXPECT_EQ(q->state(), DataSetState::Browse);
}

// A line edit on a whole-number column takes a number as officers write it, within what the column
// holds and never negative, or refuses it with a word: the 5 from before stays in the row and the
// box, and the post that would store it is refused. Nothing of refused typing is stored.
TEST_P(FieldBindersTest, WholeNumberBoxesTakeNumbersAsWrittenOrRefuseThem) {
    const db::DisplayFormats keep = db::displayFormats();
    struct Row {
        char separator; // the site's thousand separator
        const char *column, *typed;
        const char *stored; // nullptr for null; unused when refused
        const char *range;  // the refusal's range; nullptr when taken
    };
    const char *ints = "0 to 2,147,483,647";
    const Row rows[] = {
        {',', "AGE", "1,200", "1200", nullptr},
        {',', "AGE", " 12 ", "12", nullptr},
        {',', "AGE", "0012", "12", nullptr},
        {',', "AGE", "0", "0", nullptr},
        {',', "AGE", "", nullptr, nullptr},
        {',', "AGE", "2147483647", "2147483647", nullptr},
        {',', "AGE", "2,147,483,647", "2147483647", nullptr},
        {',', "AGE", "-1", nullptr, ints},
        {',', "AGE", "+1", nullptr, ints},
        {',', "AGE", "12abc", nullptr, ints},
        {',', "AGE", "2147483648", nullptr, ints},
        {',', "AGE", "99999999999", nullptr, ints},
        {',', "AGE", "1,20", nullptr, ints},
        {',', "AGE", "1,2000", nullptr, ints},
        {',', "AGE", ",120", nullptr, ints},
        {',', "AGE", "1 200", nullptr, ints},
        {',', "AGE", "1.5", nullptr, ints},
        {',', "BEDS", "32767", "32767", nullptr},
        {',', "BEDS", "32768", nullptr, "0 to 32,767"},
        {',', "SERIALNO", "9,223,372,036,854,775,807", "9223372036854775807", nullptr},
        {',', "SERIALNO", "9223372036854775808", nullptr, "0 to 9,223,372,036,854,775,807"},
        {'.', "AGE", "1.200", "1200", nullptr},
        {'.', "AGE", "1,200", nullptr, "0 to 2.147.483.647"},
    };
    ui::ScriptedResponder noBox;
    for (const Row &row : rows) {
        SCOPED_TRACE(QString("%1 '%2' with '%3'")
                         .arg(row.column, row.typed, QString(QLatin1Char(row.separator)))
                         .toStdString());
        db::displayFormats().thousandSeparator = QLatin1Char(row.separator);
        QLineEdit edit;
        ui::bindLineEdit(&edit, q.get(), row.column);
        conn->execute(QString("UPDATE Bookings SET %1 = 5 WHERE UniqueKey = 'B1'").arg(row.column));
        q->refresh();
        ASSERT_EQ(edit.text(), "5");
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        QTest::keyClicks(&edit, row.typed);
        if (!row.range) {
            q->post();
            const QVariant v = stored(row.column);
            if (row.stored)
                EXPECT_EQ(v.toString(), QLatin1String(row.stored));
            else
                EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
            continue;
        }
        try {
            q->post();
            ADD_FAILURE() << "posted";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), QString("'%1' is not a valid whole number. Enter a whole number from %2.")
                                       .arg(QString(row.typed).trimmed(), row.range));
        }
        EXPECT_EQ(q->state(), DataSetState::Edit) << "not posted";
        EXPECT_EQ(q->fieldByName(row.column)->asInteger(), 5);
        EXPECT_EQ(edit.text(), "5");
        q->cancel();
        EXPECT_EQ(stored(row.column).toInt(), 5);
    }
    db::displayFormats() = keep;
    noBox.verify();

    // Left with refused text: the 5 is back in the row at once and the word comes once the event
    // loop runs; a number half typed ("-") is no value written.
    QLineEdit edit;
    ui::bindLineEdit(&edit, q.get(), "AGE");
    edit.selectAll();
    QTest::keyClicks(&edit, "-");
    EXPECT_EQ(q->fieldByName("AGE")->asInteger(), 5);
    edit.selectAll();
    QTest::keyClicks(&edit, "12x");
    EXPECT_EQ(q->fieldByName("AGE")->asInteger(), 12) << "written as typed";
    emit edit.editingFinished();
    EXPECT_EQ(q->fieldByName("AGE")->asInteger(), 5);
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Warning,
                 "'12x' is not a valid whole number. Enter a whole number from 0 to 2,147,483,647.");
    QCoreApplication::processEvents();
    boxes.verify();
    EXPECT_EQ(edit.text(), "5");
}

// A fraction typed into a line edit is written once it converts; text that does not convert is
// refused on the post, and the value from before stays.
TEST_P(FieldBindersTest, AFractionBoxRefusesWhatDoesNotConvert) {
    conn->execute("UPDATE Bookings SET HOURS = 2.5 WHERE UniqueKey = 'B1'");
    q->refresh();
    QLineEdit edit;
    ui::bindLineEdit(&edit, q.get(), "HOURS");
    ASSERT_EQ(edit.text(), "2.5");
    edit.selectAll();
    QTest::keyClicks(&edit, "7.25");
    q->post();
    EXPECT_DOUBLE_EQ(stored("HOURS").toDouble(), 7.25);
    edit.selectAll();
    QTest::keyClicks(&edit, "12x");
    try {
        q->post();
        ADD_FAILURE() << "posted";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), "'12x' is not a valid floating point value");
    }
    EXPECT_DOUBLE_EQ(q->fieldByName("HOURS")->asFloat(), 7.25);
    EXPECT_EQ(edit.text(), "7.25");
    q->cancel();
    EXPECT_DOUBLE_EQ(stored("HOURS").toDouble(), 7.25);
}

TEST_P(FieldBindersTest, MemoWritesItsText) {
    QPlainTextEdit memo;
    ui::bindMemo(&memo, q.get(), "NOTES");
    EXPECT_EQ(memo.toPlainText(), "first");
    memo.moveCursor(QTextCursor::End);
    QTest::keyClicks(&memo, " line");
    EXPECT_EQ(q->fieldByName("NOTES")->asString(), "first line");
    q->next();
    EXPECT_EQ(memo.toPlainText(), "");
}

// Underlining laid over the text (live spelling) re-draws it without changing it: no edit begins.
TEST_P(FieldBindersTest, MemoFormatsAloneAreNoEdit) {
    struct Underline : QSyntaxHighlighter {
        using QSyntaxHighlighter::QSyntaxHighlighter;
        void highlightBlock(const QString &text) override {
            QTextCharFormat f;
            f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
            setFormat(0, int(text.size()), f);
        }
    };
    QPlainTextEdit memo;
    ui::bindMemo(&memo, q.get(), "NOTES");
    auto *h = new Underline(memo.document());
    h->rehighlight();
    delete h;
    EXPECT_EQ(q->state(), DataSetState::Browse);
    QTest::keyClicks(&memo, "x");
    EXPECT_EQ(q->state(), DataSetState::Edit);
}

TEST_P(FieldBindersTest, CheckBoxShowsNullUndecidedAndClicksDecide) {
    QCheckBox box;
    ui::bindCheckBox(&box, q.get(), "FEDERAL");
    EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
    box.click();
    EXPECT_EQ(box.checkState(), Qt::Checked);
    EXPECT_EQ(q->state(), DataSetState::Edit);
    EXPECT_EQ(q->fieldByName("FEDERAL")->value(), QVariant(true));
    box.click();
    EXPECT_EQ(box.checkState(), Qt::Unchecked) << "a decided box never goes back to undecided";
    EXPECT_EQ(q->fieldByName("FEDERAL")->value(), QVariant(false));
    q->post();
    EXPECT_FALSE(q->fieldByName("FEDERAL")->isNull());
    q->next();
    EXPECT_EQ(box.checkState(), Qt::Checked);
}

// A check box's edit starts as it is pressed: over a row changed elsewhere the press shows what is
// stored, says so, and no click follows; a disabled box's press starts nothing.
TEST_P(FieldBindersTest, CheckBoxPressedOverARowChangedElsewhereDoesNotToggle) {
    QCheckBox box("Federal");
    box.resize(box.sizeHint());
    ui::bindCheckBox(&box, q.get(), "FEDERAL");
    QSignalSpy clicked(&box, &QCheckBox::clicked);
    box.setEnabled(false);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(q->state(), DataSetState::Browse);
    box.setEnabled(true);
    conn->execute("UPDATE Bookings SET FEDERAL = 0 WHERE UniqueKey = 'B1'");
    {
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Information, ui::kChangedElsewhereText);
        QTest::mouseClick(&box, Qt::LeftButton);
        boxes.verify();
    }
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(box.checkState(), Qt::Unchecked) << "as stored";
    EXPECT_EQ(q->state(), DataSetState::Browse);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(q->fieldByName("FEDERAL")->value(), QVariant(true));
}

TEST_P(FieldBindersTest, CheckBoxWithTextValues) {
    QCheckBox box;
    auto *b = ui::bindCheckBox(&box, q.get(), "SEX");
    b->setValues("F", "M");
    EXPECT_EQ(box.checkState(), Qt::Unchecked);
    box.click();
    EXPECT_EQ(q->fieldByName("SEX")->asString(), "F");
}

TEST_P(FieldBindersTest, ComboWritesTheChosenItemsDataOrText) {
    QComboBox plain;
    plain.addItems({"M", "F"});
    ui::bindCombo(&plain, q.get(), "SEX");
    EXPECT_EQ(plain.currentText(), "M");
    plain.setCurrentIndex(1);
    emit plain.activated(1);
    EXPECT_EQ(q->fieldByName("SEX")->asString(), "F");

    QComboBox coded;
    coded.addItem("White", "W");
    coded.addItem("Black", "B");
    ui::bindCombo(&coded, q.get(), "RACE");
    EXPECT_EQ(coded.currentText(), "White");
    coded.setCurrentIndex(1);
    emit coded.activated(1);
    EXPECT_EQ(q->fieldByName("RACE")->asString(), "B");
    q->fieldByName("RACE")->setValue("W"); // set by code: the combo follows
    EXPECT_EQ(coded.currentText(), "White");
}

// An editable combo shows a value that is no item of its list (a name beside a list of "NAME (NO)")
// as its text, in one change: its text is never emptied on the way, however often the row is shown
// again, whether it showed an item before or not. Only an empty value empties it.
TEST_P(FieldBindersTest, AnEditableComboShowsAValueOutsideItsListWithoutEmptyingItsText) {
    QComboBox box;
    box.setEditable(true);
    box.addItems({"SMITH (1)", "ADAMS (2)"});
    ui::bindCombo(&box, q.get(), "LNAME");
    EXPECT_EQ(box.currentText(), "SMITH");
    QStringList texts;
    QObject::connect(&box, &QComboBox::editTextChanged, &box, [&](const QString &t) { texts << t; });
    q->refreshRecord();
    q->edit();
    EXPECT_EQ(box.currentText(), "SMITH");
    box.setCurrentIndex(1);
    emit box.activated(1);
    EXPECT_EQ(q->fieldByName("LNAME")->asString(), "ADAMS (2)");
    q->fieldByName("LNAME")->setValue("ADAMS"); // the name without its number, as a handler keeps it
    EXPECT_EQ(box.currentText(), "ADAMS");
    q->post();
    q->next();
    EXPECT_EQ(box.currentText(), "JONES");
    EXPECT_EQ(texts, (QStringList{"ADAMS (2)", "ADAMS", "JONES"}));
    q->edit();
    q->fieldByName("LNAME")->clear();
    EXPECT_EQ(box.currentText(), "");
    EXPECT_EQ(texts.last(), "");
}

// An editable combo's box is one line too: a line break pasted into it becomes a blank.
TEST_P(FieldBindersTest, AnEditableComboTakesAPastedLineBreakAsABlank) {
    QComboBox box;
    box.setEditable(true);
    box.addItems({"SMITH (1)"});
    ui::bindCombo(&box, q.get(), "LNAME");
    QGuiApplication::clipboard()->setText("VAN\nDYKE");
    box.lineEdit()->selectAll();
    QTest::keyClick(box.lineEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(q->fieldByName("LNAME")->asString(), "VAN DYKE");
    QApplication::processEvents();
    EXPECT_EQ(box.currentText(), "VAN DYKE");
}

// An editable combo on a whole-number column reads what is typed as a bound line edit does: a number
// as written is written, an emptied box is null; anything else is not written, and is refused with
// its word when the row is posted or the box left, the value from before the typing back in the
// row and the box. An item chosen from the list is written as its value.
TEST_P(FieldBindersTest, AnEditableComboOnANumberColumnTakesNumbersOrRefusesThem) {
    const db::DisplayFormats keep = db::displayFormats();
    db::displayFormats().thousandSeparator = QLatin1Char(',');
    QComboBox box;
    box.setEditable(true);
    box.addItems({"10", "20"});
    ui::bindCombo(&box, q.get(), "AGE");
    ASSERT_EQ(box.currentText(), "40");
    auto type = [&box](const char *text) {
        box.lineEdit()->selectAll();
        QTest::keyClick(&box, Qt::Key_Delete);
        QTest::keyClicks(&box, text);
    };
    const struct {
        const char *typed, *stored; // stored: nullptr for null
    } taken[] = {{"1,200", "1200"}, {" 12 ", "12"}, {"", nullptr}};
    {
        ui::ScriptedResponder noBox;
        for (const auto &t : taken) {
            SCOPED_TRACE(t.typed);
            type(t.typed);
            q->post();
            const QVariant v = stored("AGE");
            if (t.stored)
                EXPECT_EQ(v.toString(), QLatin1String(t.stored));
            else
                EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
        }
        noBox.verify();
    }
    conn->execute("UPDATE Bookings SET AGE = 40 WHERE UniqueKey = 'B1'");
    q->refresh();
    ASSERT_EQ(box.currentText(), "40");
    for (const char *typed : {"1,2", "12x", "-3"}) {
        SCOPED_TRACE(typed);
        const QString why =
            QString("'%1' is not a valid whole number. Enter a whole number from 0 to 2,147,483,647.")
                .arg(typed);
        // Posted: refused with the word, which the save that posted shows.
        {
            ui::ScriptedResponder noBox;
            type(typed);
            EXPECT_EQ(box.currentText(), typed) << "kept as typed";
            try {
                q->post();
                ADD_FAILURE() << "posted";
            } catch (const Error &e) {
                EXPECT_EQ(e.message(), why);
            }
            QCoreApplication::processEvents();
            noBox.verify();
        }
        EXPECT_EQ(q->fieldByName("AGE")->asInteger(), 40);
        EXPECT_EQ(box.currentText(), "40");
        q->cancel();
        // Left: the word once control returns, the 40 back at once.
        type(typed);
        emit box.lineEdit()->editingFinished();
        EXPECT_EQ(q->fieldByName("AGE")->asInteger(), 40);
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Warning, why);
        QCoreApplication::processEvents();
        boxes.verify();
        EXPECT_EQ(box.currentText(), "40");
        if (q->isEditing()) q->cancel();
    }
    EXPECT_EQ(stored("AGE").toInt(), 40);
    // Chosen from the list, after a refused typing too.
    ui::ScriptedResponder noBox;
    type("7y");
    box.setCurrentIndex(1);
    emit box.activated(1);
    EXPECT_EQ(q->fieldByName("AGE")->asInteger(), 20);
    q->post();
    EXPECT_EQ(stored("AGE").toInt(), 20);
    noBox.verify();
    db::displayFormats() = keep;
}

TEST_P(FieldBindersTest, LookupComboWritesTheKeyOfTheChosenListRow) {
    DataSet races(conn.get());
    races.setSql("SELECT CODE, DESCR FROM Races ORDER BY DESCR");
    races.open();
    ui::LookupCombo combo;
    combo.setListSource(&races, "CODE", "DESCR");
    ui::bindLookupCombo(&combo, q.get(), "RACE");
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentText(), "White");
    const int asian = combo.findText("Asian");
    combo.setCurrentIndex(asian);
    emit combo.activated(asian);
    EXPECT_EQ(q->fieldByName("RACE")->asString(), "A");
    q->post();
    EXPECT_EQ(stored("RACE").toString(), "A");
    q->next();
    EXPECT_EQ(combo.currentText(), "Black");
    // The list re-read keeps showing the key.
    races.refresh();
    EXPECT_EQ(combo.currentText(), "Black");
}

TEST_P(FieldBindersTest, DateAndTimeEditorsWriteTheirParts) {
    ui::DateTimeEdit date(ui::DateTimeEdit::Kind::Date);
    ui::DateTimeEdit time(ui::DateTimeEdit::Kind::Time);
    ui::bindDateTime(&date, q.get(), "BOOKDATE");
    ui::bindDateTime(&time, q.get(), "BOOKTIME");
    EXPECT_EQ(date.dateValue(), QDate(2024, 3, 1));
    EXPECT_EQ(time.timeValue(), QTime(14, 5));
    date.setDateTime(QDateTime(QDate(2024, 3, 2), QTime(0, 0))); // as the user's change
    time.setDateTime(QDateTime(QDate(2000, 1, 1), QTime(7, 30)));
    q->post();
    const QDateTime d = q->fieldByName("BOOKDATE")->asDateTime();
    const QDateTime t = q->fieldByName("BOOKTIME")->asDateTime();
    EXPECT_EQ(d.date(), QDate(2024, 3, 2));
    EXPECT_EQ(t.time(), QTime(7, 30));
    EXPECT_EQ(t.date(), QDate(1899, 12, 30));
    q->next();
    EXPECT_TRUE(date.isNull());
    EXPECT_TRUE(time.isNull());
}

// A date typed into a bound box is the row's value as soon as it reads as one; a save while the
// box holds typing that reads as no date is refused with the box's word, the row and the box back
// at the value from before that typing.
TEST_P(FieldBindersTest, ADateTypedIsTheRowsValueOrTheSaveIsRefused) {
    ui::DateTimeEdit date(ui::DateTimeEdit::Kind::Date);
    date.setSiteFormat("mm/dd/yyyy");
    ui::bindDateTime(&date, q.get(), "BOOKDATE");
    QTest::keyClick(&date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&date, "12/18/26");
    EXPECT_EQ(q->state(), DataSetState::Edit);
    EXPECT_EQ(q->fieldByName("BOOKDATE")->asDateTime().date(), QDate(2026, 12, 18));
    q->post();
    EXPECT_EQ(stored("BOOKDATE").toDateTime().date(), QDate(2026, 12, 18));

    QTest::keyClick(&date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&date, "1/5/2027");
    EXPECT_EQ(q->fieldByName("BOOKDATE")->asDateTime().date(), QDate(2027, 1, 5));
    QTest::keyClicks(&date, "/1");
    try {
        q->post();
        ADD_FAILURE() << "posted with " << date.text().toStdString();
    } catch (const db::Error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("'1/5/2027/1' is not a valid date.")) << e.what();
    }
    EXPECT_EQ(date.text(), "12/18/2026");
    EXPECT_EQ(q->fieldByName("BOOKDATE")->asDateTime().date(), QDate(2026, 12, 18));
    q->cancel();
    EXPECT_EQ(stored("BOOKDATE").toDateTime().date(), QDate(2026, 12, 18));

    // A time read as soon as it reads ("2:30"), then the rest of what is typed: PM.
    ui::DateTimeEdit time(ui::DateTimeEdit::Kind::Time);
    time.setSiteFormat("hh:nn");
    ui::bindDateTime(&time, q.get(), "BOOKTIME");
    QTest::keyClick(&time, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&time, "2:30 pm");
    EXPECT_EQ(time.text(), "2:30 pm");
    EXPECT_EQ(q->fieldByName("BOOKTIME")->asDateTime().time(), QTime(14, 30));
}

// Tab and Shift+Tab go on from every bound box, editable or read-only, in order and round again,
// on a row with values (B1) and one without (B2): passing through changes nothing and starts no
// edit (no lock).
TEST_P(FieldBindersTest, TabGoesOnFromEveryBoxAndChangesNothing) {
    DataSet races(conn.get());
    races.setSql("SELECT CODE, DESCR FROM Races ORDER BY DESCR");
    races.open();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *name = new QLineEdit, *shownName = new QLineEdit, *bond = new QLineEdit;
    auto *notes = new QPlainTextEdit, *shownNotes = new QPlainTextEdit;
    auto *federal = new QCheckBox("Federal");
    auto *sex = new QComboBox, *race = new QComboBox;
    auto *lookup = new ui::LookupCombo;
    auto *date = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date);
    auto *time = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Time);
    auto *shownDate = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date);
    auto *ok = new QPushButton("OK");
    sex->addItems({"M", "F"});
    race->setEditable(true);
    race->addItems({"W", "B"});
    lookup->setListSource(&races, "CODE", "DESCR");
    const QList<QWidget *> boxes{name,   shownName, notes, shownNotes, federal, sex, race,
                                 lookup, date,      time,  shownDate,  bond,    ok};
    for (QWidget *w : boxes) {
        layout->addWidget(w);
        w->setObjectName(QString("box%1").arg(layout->count()));
    }
    ui::bindLineEdit(name, q.get(), "LNAME");
    ui::bindLineEdit(shownName, q.get(), "LNAME");
    ui::bindMemo(notes, q.get(), "NOTES");
    ui::bindMemo(shownNotes, q.get(), "NOTES");
    ui::bindCheckBox(federal, q.get(), "FEDERAL");
    ui::bindCombo(sex, q.get(), "SEX");
    ui::bindCombo(race, q.get(), "RACE");
    ui::bindLookupCombo(lookup, q.get(), "RACE");
    ui::bindDateTime(date, q.get(), "BOOKDATE");
    ui::bindDateTime(time, q.get(), "BOOKTIME");
    ui::bindDateTime(shownDate, q.get(), "BOOKDATE");
    ui::bindMoney(bond, q.get(), "BOND");
    for (QWidget *w : {static_cast<QWidget *>(shownName), static_cast<QWidget *>(shownNotes),
                       static_cast<QWidget *>(shownDate)})
        w->setProperty("readOnly", true);
    conn->execute("UPDATE Bookings SET BOND = 12.5 WHERE UniqueKey = 'B1'");
    q->refresh();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The boxes the focus passes through until it is back at the first, each once.
    auto round = [&](Qt::KeyboardModifiers modifiers) {
        QStringList met;
        for (int i = 0; i < 100; ++i) {
            QTest::keyClick(window.windowHandle(), Qt::Key_Tab, modifiers);
            QWidget *at = QApplication::focusWidget();
            const QString n = at ? at->objectName() : QString("(nothing)");
            if (met.isEmpty() || met.last() != n) met << n;
            if (at == name) break;
        }
        return met;
    };
    QStringList forward;
    for (QWidget *w : boxes.mid(1))
        forward << w->objectName();
    forward << name->objectName();
    QStringList back = forward;
    std::reverse(back.begin(), back.end());
    back.removeFirst();
    back << name->objectName();
    auto values = [this] {
        QStringList out;
        for (const char *f : {"LNAME", "NOTES", "FEDERAL", "SEX", "RACE", "BOOKDATE", "BOOKTIME", "BOND"})
            out << q->fieldByName(f)->displayText();
        return out;
    };
    ui::ScriptedResponder noBox;
    for (const char *key : {"B1", "B2"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(q->locate("UniqueKey", QString::fromLatin1(key)));
        const QStringList before = values();
        name->setFocus();
        EXPECT_EQ(round(Qt::NoModifier), forward);
        EXPECT_EQ(round(Qt::ShiftModifier), back);
        EXPECT_EQ(q->state(), DataSetState::Browse);
        EXPECT_EQ(values(), before);
        EXPECT_EQ(notes->toPlainText(), q->fieldByName("NOTES")->asString());
    }
    noBox.verify();
}

TEST_P(FieldBindersTest, EditorsGoBlankWhenTheDataSetCloses) {
    QLineEdit edit;
    QCheckBox box;
    ui::bindLineEdit(&edit, q.get(), "LNAME");
    ui::bindCheckBox(&box, q.get(), "FEDERAL");
    q->close();
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
    QTest::keyClicks(&edit, "Z");
    EXPECT_EQ(edit.text(), "") << "no dataset, no typing";
}

// What a money box makes of typed text, on both backends: an amount is written to four places (an
// empty box is null); anything else is refused with its reason, the 10.00 from before stays in the
// row and the box, and the post that would store it is refused.
TEST_P(FieldBindersTest, MoneyBoxTakesAmountsAndRefusesTheRest) {
    struct Row {
        const char *typed;
        const char *stored; // four places, or nullptr for null; unused when refused
        const char *shown;
        const char *refusal;
    };
    const char *example = "Enter an amount such as $1,234.56.";
    const Row rows[] = {
        {"1,234.50", "1234.5000", "$1,234.50", ""},
        {"$1,234.50", "1234.5000", "$1,234.50", ""},
        {"10.125", "10.1250", "$10.125", ""},
        {"0.00001", "0.0000", "$0.00", ""},
        {"", nullptr, "", ""},
        {"abc", "", "", "'abc' is not a valid currency value. "},
        {"1e308", "", "", "'1e308' is not a valid currency value. "},
        {"12,50", "", "", "'12,50' is not a valid currency value. "},
        {"999999999999999.9999", "", "",
         "'999999999999999.9999' is more than the largest amount, $922,337,203,685,477.58."},
        {"-5", "", "", "Negative values are not allowed"},
    };
    QLineEdit edit;
    ui::bindMoney(&edit, q.get(), "BOND");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        conn->execute("UPDATE Bookings SET BOND = 10 WHERE UniqueKey = 'B1'");
        q->refresh();
        ASSERT_EQ(edit.text(), "$10.00");
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        QTest::keyClicks(&edit, row.typed);
        QString refusal = QLatin1String(row.refusal);
        if (refusal.endsWith(' ')) refusal += QLatin1String(example);
        if (refusal.isEmpty()) {
            emit edit.editingFinished();
            EXPECT_EQ(edit.text(), QLatin1String(row.shown));
            q->post();
            const QVariant v = stored("BOND");
            if (row.stored)
                EXPECT_EQ(Money::fromVariant(v).toDecimalText(), QLatin1String(row.stored));
            else
                EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
            continue;
        }
        try {
            q->post();
            ADD_FAILURE() << "posted";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), refusal);
        }
        EXPECT_EQ(q->state(), DataSetState::Edit) << "not posted";
        EXPECT_EQ(q->fieldByName("BOND")->asMoney().toDecimalText(), "10.0000");
        EXPECT_EQ(edit.text(), "$10.00");
        q->cancel();
        EXPECT_EQ(Money::fromVariant(stored("BOND")).toDecimalText(), "10.0000");
    }

    // Left with refused text: the row has the old amount at once, the box says why once the event
    // loop runs, and shows it again.
    edit.selectAll();
    QTest::keyClicks(&edit, "5");
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(q->fieldByName("BOND")->asMoney().toDecimalText(), "5.0000") << "written as typed";
    emit edit.editingFinished();
    EXPECT_EQ(q->fieldByName("BOND")->asMoney().toDecimalText(), "10.0000");
    EXPECT_EQ(edit.text(), "5x");
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Warning, QStringLiteral("'5x' is not a valid currency value. ") + example);
    QCoreApplication::processEvents();
    boxes.verify();
    EXPECT_EQ(edit.text(), "$10.00");
    q->post();
    EXPECT_EQ(Money::fromVariant(stored("BOND")).toDecimalText(), "10.0000");
}

INSTANTIATE_TEST_SUITE_P(Backends, FieldBindersTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
