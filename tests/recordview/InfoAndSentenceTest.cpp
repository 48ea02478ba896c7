// The record view's links to the person index (mug shots), the sentencing library and the
// weekender rule, the Info tab's worker, work-release, clearance, embassy and skills paths, and the
// list tabs' filter, sort, case popup and incident printout, driven through the real window.
#include "RecordViewFixture.h"
#include "booking/dtmSentencingNew.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmSharedINI.h"
#include "recordview/RecordViewRights.h"
#include "recordview/fraTvxGenericGrid.h"
#include "recordview/fraTvxInmRecView.h"
#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

using namespace rvtest;

namespace {

// Adds helpers that put rows in place for the tests: pictures go into the separate MNI database,
// cases into the jail database. Both kinds belong to person MB1, and the cases also to booking B1.
class InfoAndSentenceTest : public RecordViewFixture {
protected:
    // Makes JPEG bytes that can be compared whole with what the booking holds. One pixel in each
    // column breaks up the plain fill: column x is painted in row (x * 7) % h, so with h = 8
    // column 3 gets row 21 % 8 = 5. The modulo keeps the row inside the image, which needs h above
    // zero.
    static QByteArray picture(int w, int h, Qt::GlobalColor colour) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        // A pattern, so that pictures of other sizes differ in length too.
        for (int x = 0; x < w; ++x)
            img.setPixel(x, (x * 7) % h, qRgb((x * 37) % 256, (x * 91) % 256, (x * 13) % 256));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "JPG");
        return bytes;
    }
    // Opens a connection of its own, which closes when the function returns. The key is stored
    // both as MUGID and as UniqueKey, so callers pass a different one for each picture.
    void addMugShot(const char *key, const char *type, const QDate &on, const QByteArray &image) {
        std::unique_ptr<db::Connection> mni = site->open(QStringLiteral("MNI"));
        // Date and time are separate columns: the date is stored at midnight, and the time on
        // 1899-12-30, the zero day of OLE date values. The time is 10:00 for each picture, so the
        // date alone decides which is newest.
        mni->execute(
            QStringLiteral("INSERT INTO MNI_Mug (MUGID, KORVID, DATE, TIME, IMAGE01, IMAGE_TYPE, UniqueKey) "
                           "VALUES (:K, 'MB1', :D, :T, :I, :Y, :K)"),
            {{QStringLiteral("K"), QLatin1String(key)},
             {QStringLiteral("D"), QDateTime(on, QTime(0, 0))},
             {QStringLiteral("T"), QDateTime(QDate(1899, 12, 30), QTime(10, 0))},
             {QStringLiteral("I"), image},
             {QStringLiteral("Y"), QLatin1String(type)}});
    }
    // Stores key as both CASENO and UNIQUEKEY. CASEINT comes from a counter that keeps rising when
    // rows are deleted, so the numbers do not repeat within a test. Pass a null QVariant as end
    // for a case without an end.
    void addCase(const char *key, bool partTime, const QDateTime &start, bool complete, const QVariant &end,
                 bool active = true) {
        jail->execute(
            QStringLiteral(
                "INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, ACTIVE, CasePartTimeFlag, "
                "CaseStartTime, CaseCompleteFlag, CaseEndTime, UNIQUEKEY) VALUES ('B1', :K, :N, 'MB1', "
                ":A, :P, :S, :C, :E, :K)"),
            {{QStringLiteral("K"), QLatin1String(key)},
             {QStringLiteral("N"), ++m_cases},
             {QStringLiteral("A"), active},
             {QStringLiteral("P"), partTime},
             {QStringLiteral("S"), start},
             {QStringLiteral("C"), complete},
             {QStringLiteral("E"), end}});
    }
    // The Lib folder next to the site's ini file, where the sentencing libraries are looked for
    // and where a test adds one.
    QString libFolder() const { return QFileInfo(site->iniPath()).absolutePath() + QStringLiteral("/Lib"); }
    // Last CASEINT handed out. It is raised before use, so the first case of a test gets 1.
    int m_cases = 0;
};

// Reads the grid's model and not the table, so the list has the rows that the filter lets through,
// in the order shown. Values are trimmed to drop column padding.
QStringList rowsOf(TfraTvxGenericGrid *g, const char *field) {
    QStringList out;
    const ui::DataSetModel *m = g->Model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, m->columnOf(QLatin1String(field))).data().toString().trimmed();
    return out;
}

} // namespace

// Opening copies the person's newest frontal picture; the mug-shot type copies the newest of the
// chosen kind, and a kind the index has no picture of puts the previous kind back.
TEST_P(InfoAndSentenceTest, MugShotsComeFromTheNameIndex) {
    const QByteArray oldFront = picture(8, 8, Qt::gray), newFront = picture(48, 40, Qt::blue),
                     profile = picture(24, 30, Qt::green);
    // The checks below tell the two pictures apart by their bytes; this makes sure that they do
    // differ.
    ASSERT_NE(newFront.size(), profile.size());
    // MUG1 and MUG2 are both of type F, so opening must take MUG2, the later one. The profile is
    // older than MUG2, so getting it later on shows that the type is matched before the date
    // counts.
    addMugShot("MUG1", "F", QDate(2019, 3, 1), oldFront);
    addMugShot("MUG2", "F", QDate(2024, 3, 1), newFront);
    addMugShot("MUG3", "P", QDate(2023, 3, 1), profile);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    // No picture of this type is added above, so choosing INJURY is the one step that may bring up
    // a box.
    boxes.expect(ui::BoxIcon::Information,
                 QStringLiteral("There is no mugshot of Type [ INJURY ] available."));
    viewSelected([&](ui::ModalWindow &w) {
        TfraTvxInmRecView *f = recordView(w)->fraTvxInmRecView1;
        // The stored value is compared here, so the picture must have been posted and not just set
        // in the open record.
        EXPECT_EQ(bookingValue("B1", "INMPICTURE").toByteArray(), newFront) << "copied and saved on opening";
        // Saving the picture must not leave the booking out of edit state: the window goes on
        // editing the same record.
        EXPECT_TRUE(dtmTarvex->tblTarvex->isEditing()) << "the window keeps the booking's lock";
        EXPECT_FALSE(f->imgInmPicture->pixmap().isNull());
        w.selectItem("cbMugType", QStringLiteral("PROFILE"));
        EXPECT_EQ(bookingValue("B1", "INMPICTURE").toByteArray(), profile);
        EXPECT_EQ(bookingValue("B1", "IMAGE_TYPE").toString().trimmed(), "P");
        w.selectItem("cbMugType", QStringLiteral("INJURY"));
        EXPECT_EQ(f->cbMugType->currentText(), "PROFILE");
        // The type in the open record must be back as well as the combo text; otherwise a later
        // save would store a type that does not fit the picture.
        EXPECT_EQ(dtmTarvex->tblTarvex->fieldByName(QStringLiteral("IMAGE_TYPE"))->asString().trimmed(), "P");
        w.click("btnCloseCancel");
    });
    boxes.verify();
    EXPECT_EQ(bookingValue("B1", "INMPICTURE").toByteArray(), profile);
}

// The weekender flag and release time from the cases, and their recomputing when the window closes
// (not for a view-only window).
TEST_P(InfoAndSentenceTest, WeekenderAndReleaseTimeFollowTheCases) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Taken once, so that the start times of all cases count from the same moment. Offsets of
    // whole days keep the running time of the test from tipping a row over.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime end(QDate(2031, 6, 1), QTime(8, 30));
    // startDays counts from now and is negative for the past; the last two fields are the expected
    // results. The flag is expected in the first row alone: part-time, started two days ago and
    // not completed. Each of the next three rows changes one of these conditions. The release time
    // is expected wherever the case has an end, whether or not the flag is set.
    struct Case {
        const char *name;
        bool partTime;
        int startDays;
        bool complete;
        QVariant end;
        bool active;
        bool weekender;
        bool releaseTime;
    } cases[] = {
        {"part-time case under way", true, -2, false, end, true, true, true},
        {"part-time case not started yet", true, 3, false, end, true, false, true},
        {"part-time case completed", true, -2, true, end, true, false, true},
        {"full-time case", false, -2, false, end, true, false, true},
        {"case without an end", false, -2, false, QVariant(QMetaType::fromType<QDateTime>()), true, false,
         false},
        {"dismissed case without an end", false, -2, false, QVariant(QMetaType::fromType<QDateTime>()), false,
         false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves one case per round, so that the result comes from this row and not from an
        // earlier one.
        jail->execute(QStringLiteral("DELETE FROM TVXCASE"));
        addCase("CW", c.partTime, now.addDays(c.startDays), c.complete, c.end, c.active);
        dtmSentencingNew->UpdateInmateWeeknerFlagBaseOnPartTimeCases(QStringLiteral("B1"));
        EXPECT_EQ(bookingValue("B1", "WEEKENER").toInt(), c.weekender ? 1 : 0);
        const QVariant released = bookingValue("B1", "InmateReleaseTime");
        // Compares only whether a release time is there, not which time it is.
        EXPECT_EQ(!released.isNull(), c.releaseTime);
    }
    // A booking without cases is still recomputed, and must come out without a release time.
    jail->execute(QStringLiteral("DELETE FROM TVXCASE"));
    dtmSentencingNew->UpdateInmateWeeknerFlagBaseOnPartTimeCases(QStringLiteral("B1"));
    EXPECT_TRUE(bookingValue("B1", "InmateReleaseTime").isNull()) << "no cases";
    // Closing the window recomputes; a view-only window does not.
    addCase("CP", true, now.addDays(-1), false, end);
    // The order matters. The case was added without a recompute, so the flag is still 0: the
    // view-only round with LA must leave it at 0, and the round with FA then raises it to 1. The
    // other way round, the flag would already be 1 before the view-only window opened.
    struct Open {
        const char *run;
        int weekender;
    } opens[] = {{"LA", 0}, {"FA", 1}};
    for (const Open &o : opens) {
        setRight("TARVEX", "RUN", o.run);
        // Lets the main menu take up the changed right before the window is opened with it.
        frmTvxMainMenu->RefreshAccessLevels();
        ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
        viewSelected([](ui::ModalWindow &w) { w.click("btnCloseCancel"); });
        EXPECT_EQ(bookingValue("B1", "WEEKENER").toInt(), o.weekender) << o.run;
    }
}

// The Sentence tab runs the library's window with the booking's values and always ends on Info;
// a library that is not there, or named with a folder, is passed over silently; one lacking an
// entry point is refused with the two messages.
TEST_P(InfoAndSentenceTest, SentenceTabRunsTheSentencingLibrary) {
    const QDateTime now = QDateTime::currentDateTime();
    // A part-time case that began yesterday should set the weekender flag, but adding it computes
    // nothing. The flag therefore starts at 0, and its change to 1 shows that the sentence window
    // led to a recompute.
    addCase("CP", true, now.addDays(-1), false, QVariant(QMetaType::fromType<QDateTime>()));
    // Checked up front, because a missing library is passed over without a message and the failure
    // would otherwise show up later and less clearly.
    ASSERT_TRUE(QFileInfo::exists(libFolder() + QStringLiteral("/libSentencingVersion2.so")))
        << "the site set-up installs the stand-in";
    // The setting and the messages use the .dll name while the file on disk has a lib prefix and
    // the .so ending: SentencingWithoutReturnANumber.dll stands for
    // libSentencingWithoutReturnANumber.so.
    const QString broken = QStringLiteral("libSentencingWithoutReturnANumber.so");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TVX_INDEXLIB_DIR "/") + broken, libFolder() + '/' + broken));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    // Read before the window opens, to compare with the booking time that the library shows.
    const QDateTime stamp = bookingValue("B1", "BOOKTIMESTAMP").toDateTime();
    ui::ScriptedResponder boxes;
    // Both boxes belong to the last library tried, in this order. The two names tried before it
    // have no box scripted, since they must be passed over without one.
    boxes.expectContaining(QStringLiteral("GetProcAddress() failed to find Address of procedure "
                                          "ReturnANumber in SentencingWithoutReturnANumber.dll"));
    boxes.expect(
        ui::BoxIcon::Warning,
        QStringLiteral("Tarvex.Exe and the Sentencing DLL may not be compatible \r\nversions.  Contact "
                       "your manager of Information Systems, or \r\nPelorin technical support."));
    // Filled inside the sentence window and compared after the record view has closed, so it has
    // to live outside both steps.
    QMap<QString, QString> seen;
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        QTabWidget *pages = rv->fraTvxInmRecView1->pgctrlInmateRecView;
        EXPECT_EQ(bookingValue("B1", "WEEKENER").toInt(), 0);
        {
            // The library's window opens and closes within NavigateTabs, so its driver must exist
            // before that call, and the labels can be read only inside its step.
            ui::ModalDriver sentence;
            sentence.then("frmSentence", [&](ui::ModalWindow &s) {
                for (const char *l : {"lblBookNo", "lblPersonNo", "lblFullName", "lblBookTimeStamp",
                                      "lblUserName", "lblViewOnly", "lblReleased"}) {
                    // A copy: texts of the library's own constants go when it is unloaded.
                    const QString t = s.widget()->findChild<QLabel *>(QLatin1String(l))->text();
                    // QString shares its characters on plain assignment. Building from constData()
                    // and size() allocates new ones, which stay valid when the library's memory is
                    // gone.
                    seen[QLatin1String(l)] = QString(t.constData(), t.size());
                }
                s.click("btnClose");
            });
            rv->NavigateTabs(tabSentence);
            sentence.verify();
        }
        EXPECT_EQ(pages->currentIndex(), tabInfo);
        EXPECT_EQ(bookingValue("B1", "WEEKENER").toInt(), 1) << "recomputed after the sentence window";
        EXPECT_EQ(RecordViewSentencingLibraryName(), "SentencingVersion2.dll");
        // Not there, or named with a folder: no window, no message.
        for (const char *name : {"NoSuchSentencing.dll", "../Lib/SentencingVersion2.dll"}) {
            // The name is changed while the record view stays open and takes effect at the next
            // visit to the Sentence tab.
            dtmSharedINI->WriteStringValue(QStringLiteral("Sentencing"), QStringLiteral("DLLName"),
                                           QLatin1String(name));
            // Goes to Cases first, so that being on Info afterwards is the doing of the Sentence
            // tab and not just where the window already was.
            rv->NavigateTabs(tabCases);
            rv->NavigateTabs(tabSentence);
            EXPECT_EQ(pages->currentIndex(), tabInfo) << name;
        }
        dtmSharedINI->WriteStringValue(QStringLiteral("Sentencing"), QStringLiteral("DLLName"),
                                       QStringLiteral("SentencingWithoutReturnANumber.dll"));
        // This file does exist, so the attempt gets as far as looking up the entry points. It
        // brings the two scripted boxes, and the window must still end on Info.
        rv->NavigateTabs(tabSentence);
        EXPECT_EQ(pages->currentIndex(), tabInfo);
        w.click("btnCloseCancel");
    });
    boxes.verify();
    EXPECT_EQ(seen.value("lblBookNo"), "B1");
    EXPECT_EQ(seen.value("lblPersonNo"), "MB1");
    EXPECT_TRUE(seen.value("lblFullName").contains("ADAMS")) << seen.value("lblFullName").toStdString();
    // The label shows the time to the minute, so seconds play no part in the comparison.
    EXPECT_EQ(seen.value("lblBookTimeStamp"), stamp.toString("MM/dd/yyyy hh:mm"));
    EXPECT_EQ(seen.value("lblUserName"), kUser);
    EXPECT_EQ(seen.value("lblViewOnly"), "No");
    EXPECT_EQ(seen.value("lblReleased"), "No");
}

// Work release, inmate worker and its clearance memo, the embassy button and the skill arrows.
TEST_P(InfoAndSentenceTest, WorkerWorkReleaseEmbassyAndSkills) {
    // Lookup rows for the drop-downs, and rows that tie the inmate to a country, a program and a
    // skill. Program and skill hang on the inmate key KB1, not on booking number B1. Skill 2 is
    // assigned and skill 1 is not, so each skill list starts with one entry: WELDER as current,
    // COOK as available.
    const char *rows[] = {
        "INSERT INTO CFGWORKREL (WORKRELTYPE, DESCRIPT, workrelcolor, UNIQUEKEY) VALUES ('DAY', 'Day "
        "release', "
        "255, 'WR1')",
        "INSERT INTO CFGTRUSTYSTATUS (TRUSTY_STATUS, TRUSTY_STATUS_DESC, INACTIVE, UNIQUEKEY) VALUES ('KIT', "
        "'Kitchen', 0, 'TS1')",
        "INSERT INTO InmateProgramAssignment (InmateFKey, ProgramName, Active, UniqueKey) VALUES ('KB1', "
        "'LAUNDRY', "
        "1, 'PA1')",
        "INSERT INTO CFGINSCOUNTRYCODE (COUNTRYCODE, COUNTRY, PhoneNumber, Email, FaxNumber, FirstName, "
        "MiddleName, LastName, UNIQUEKEY) VALUES ('MX', 'MEXICO', '555-0100', 'consul@example.org', "
        "'555-0101', 'ANA', 'B', 'CRUZ', 'CC1')",
        "UPDATE TARVEX SET INSCOUNTRYCODE = 'MX' WHERE BOOKNO = 'B1'",
        "INSERT INTO CfgProgramAvailableSkills (SkillKey, AvailableSkills) VALUES (1, 'COOK')",
        "INSERT INTO CfgProgramAvailableSkills (SkillKey, AvailableSkills) VALUES (2, 'WELDER')",
        "INSERT INTO InmateSkillsXRef (UniqueKey, SkillFKey, InmateFKey) VALUES ('S1', 2, 'KB1')",
    };
    for (const char *sql : rows)
        jail->execute(QLatin1String(sql));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    // The text is put together from the MX row: each field has a line of its own, and first,
    // middle and last name are joined by blanks to ANA B CRUZ.
    boxes.expect(ui::BoxIcon::None,
                 QStringLiteral("Embassy contact information: \r\nMEXICO\r\nPhone: 555-0100\r\nEmail: "
                                "consul@example.org\r\nFax: 555-0101\r\nContact Name : ANA B CRUZ\r\n"));
    const QString memo = QStringLiteral("Reason");
    // The clearance is removed twice, so the memo has two answers, used in order: Cancel for the
    // first attempt, OK with a text for the second.
    boxes.expect(memo, ui::Answer{ui::Cancel, {}});
    boxes.expect(memo, ui::Answer{ui::Ok, QStringLiteral("Fought in the kitchen")});
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        db::DataSet *b = dtmTarvex->tblTarvex;
        w.click("btnEmbassy");
        rv->NavigateTabs(tabClassification);
        f->pgClassification->setCurrentIndex(1);
        // Work release: the type follows the box, its colour shows, unchecking clears the type.
        EXPECT_FALSE(f->gbWorkReleaseType->isEnabled());
        w.click("chkWorkRelease");
        EXPECT_TRUE(f->gbWorkReleaseType->isEnabled());
        w.selectItem("dlstWorkRelease", QStringLiteral("DAY"));
        // The stored colour 255 comes out as red: the low byte of the number is the red part, as
        // in Windows colour values.
        EXPECT_EQ(f->pnlWorkRelColor->palette().color(QPalette::Window), QColor(255, 0, 0));
        w.click("chkWorkRelease");
        EXPECT_FALSE(f->gbWorkReleaseType->isEnabled());
        // Unchecking has to empty the type as well as grey the group, or the booking would keep
        // DAY without being on work release.
        EXPECT_TRUE(b->fieldByName(QStringLiteral("WORKRELTYPE"))->isNull());
        // Inmate worker: saved at once; unchecking clears the status.
        w.click("chkTrusty");
        EXPECT_TRUE(f->gbTrustyStatus->isEnabled());
        // The stored value is already 1 although no save button was clicked. The status chosen
        // next is checked only after a save.
        EXPECT_EQ(bookingValue("B1", "TRUSTY").toInt(), 1) << "posted at once";
        w.selectItem("dlkpTrustyStatus", QStringLiteral("KIT"));
        w.click("btnSaveSoFar");
        EXPECT_EQ(bookingValue("B1", "TRUSTYSTATUS").toString().trimmed(), "KIT");
        w.click("chkTrusty");
        EXPECT_EQ(bookingValue("B1", "TRUSTY").toInt(), 0);
        // Null and blank both count as a cleared status.
        EXPECT_TRUE(bookingValue("B1", "TRUSTYSTATUS").isNull() ||
                    bookingValue("B1", "TRUSTYSTATUS").toString().trimmed().isEmpty());
        // Cleared: stamped now; removing the clearance asks for the memo (Cancel restores the box).
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        w.click("chkCleared");
        EXPECT_GE(b->fieldByName(QStringLiteral("ClearForWorkProgramTimeStamp"))->asDateTime(), before);
        // Saves the clearance, so that the next click removes one that is already stored.
        w.click("btnSaveSoFar");
        w.click("chkCleared");
        EXPECT_TRUE(f->chkCleared->isChecked()) << "the memo was cancelled";
        // Cancelling the memo must leave the program assignment active, not just put the check
        // mark back.
        EXPECT_EQ(jail->scalar(QStringLiteral("SELECT Active FROM InmateProgramAssignment")).toInt(), 1);
        w.click("chkCleared");
        EXPECT_FALSE(f->chkCleared->isChecked());
        EXPECT_TRUE(b->fieldByName(QStringLiteral("ClearForWorkProgramTimeStamp"))->isNull());
        w.click("btnSaveSoFar");
        // Skills: COOK moves to the current list and back.
        f->pgClassification->setCurrentIndex(4);
        QListView *available = f->lstAvailableSkills;
        ASSERT_EQ(available->model()->rowCount(), 1);
        // The arrow button works on the selected entries, so COOK is selected in the list first.
        available->selectionModel()->select(available->model()->index(0, 0), QItemSelectionModel::Select);
        w.click("btnAddSkill");
        // COOK joins WELDER, which makes 2 current skills and empties the available list. The
        // query that follows finds the new row while the window is still open, so the move is
        // stored at once.
        EXPECT_EQ(f->lstCurrentSkills->model()->rowCount(), 2);
        EXPECT_EQ(available->model()->rowCount(), 0);
        EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM InmateSkillsXRef WHERE SkillFKey = 1 AND "
                                              "InmateFKey = 'KB1'"))
                      .toInt(),
                  1);
        QListView *current = f->lstCurrentSkills;
        // Looks WELDER up by its text, so the test does not depend on the order of the two skills.
        // The entry taken out is the one that was there from the start; COOK, added a moment ago,
        // stays and leaves 1 row.
        for (int r = 0; r < current->model()->rowCount(); ++r)
            if (current->model()->index(r, 0).data().toString() == "WELDER")
                current->selectionModel()->select(current->model()->index(r, 0), QItemSelectionModel::Select);
        w.click("btnRemoveSkill");
        EXPECT_EQ(current->model()->rowCount(), 1);
        EXPECT_EQ(
            jail->scalar(QStringLiteral("SELECT COUNT(*) FROM InmateSkillsXRef WHERE SkillFKey = 2")).toInt(),
            0);
        w.click("btnCloseCancel");
    });
    boxes.verify();
    EXPECT_EQ(bookingValue("B1", "ClearForWorkProgram").toInt(), 0);
    // Removing the clearance reaches beyond the booking: the inmate's program assignment becomes
    // inactive, and the text of the memo is stored as its removal reason.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT Active FROM InmateProgramAssignment")).toInt(), 0);
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT RemovalReason FROM InmateProgramAssignment")).toString(),
              "Fought in the kitchen");
}

// The Transportation filter popup and the two-part sort titles; the site's classification interview
// forms in the Questionnaires menu.
TEST_P(InfoAndSentenceTest, MovementFilterSortsAndInterviewForms) {
    // The values are chosen so that each filter and order gives a list of its own: MOV0001 is a
    // cell movement on day 3, MOV0002 is released and falls on day 1, and MOV0003 is an unreleased
    // movement of type M on day 2.
    const struct {
        const char *no, *type;
        int released, day;
    } moves[] = {{"MOV0001", "C", 0, 3}, {"MOV0002", "M", 1, 1}, {"MOV0003", "M", 0, 2}};
    int n = 0;
    for (const auto &m : moves)
        jail->execute(
            QStringLiteral(
                "INSERT INTO TVXMOVE (BOOKNO, MOVENO, MOVEINT, KORVID, MOVETYPE, RELEASED, SCHMOVDATE, "
                "SCHMOVTIME, UNIQUEKEY) VALUES ('B1', :NO, :I, 'MB1', :T, :R, :D, :TM, :NO)"),
            {{QStringLiteral("NO"), QLatin1String(m.no)},
             {QStringLiteral("I"), ++n},
             {QStringLiteral("T"), QLatin1String(m.type)},
             {QStringLiteral("R"), m.released},
             {QStringLiteral("D"), QDateTime(QDate(2025, 1, m.day), QTime(0, 0))},
             {QStringLiteral("TM"), QDateTime(QDate(1899, 12, 30), QTime(9, 0))}});
    // ZETA goes in before ALPHA, so a list in name order cannot come from the order of insertion.
    // F3 has form type 2 and must stay out of the menu.
    for (const char *sql : {"INSERT INTO cfg_userdef_forms (UNIQUEKEY, FORM_TYPE, FORM_NAME) VALUES ('F1', "
                            "1, 'ZETA INTERVIEW')",
                            "INSERT INTO cfg_userdef_forms (UNIQUEKEY, FORM_TYPE, FORM_NAME) VALUES ('F2', "
                            "1, 'ALPHA INTERVIEW')",
                            "INSERT INTO cfg_userdef_forms (UNIQUEKEY, FORM_TYPE, FORM_NAME) VALUES ('F3', "
                            "2, 'NOT AN INTERVIEW')"})
        jail->execute(QLatin1String(sql));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    // The first box answers the cell filter once it finds nothing; the second comes from clicking
    // a form whose name is no longer known.
    boxes.expect(ui::BoxIcon::Information, QStringLiteral("There are no records to filter on."));
    boxes.expect(ui::BoxIcon::Information,
                 QStringLiteral("The asoicated form was not found.  Please ensure the "
                                "jail configuration has not been changed."));
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        rv->NavigateTabs(tabTransportation);
        // Before a filter is chosen, the list includes the released MOV0002.
        EXPECT_EQ(rowsOf(f->fraMove, "MOVENO"), QStringList({"MOV0001", "MOV0002", "MOV0003"}));
        // Despite its name, this filter leaves out the released MOV0002; it shows the unreleased
        // movements of either type.
        f->miShowAll->trigger();
        EXPECT_EQ(rowsOf(f->fraMove, "MOVENO"), QStringList({"MOV0001", "MOV0003"}));
        EXPECT_TRUE(f->miShowAll->isChecked());
        // Either half of the schedule title sorts by date and time; again reverses.
        ui::DataSetModel *m = f->fraMove->Model();
        // All the times are 9:00, so the time column alone could not order the rows. MOV0003 on
        // day 2 comes before MOV0001 on day 3 because the date is sorted along with it.
        m->sort(m->columnOf(QStringLiteral("SCHMOVTIME")), Qt::AscendingOrder);
        EXPECT_EQ(rowsOf(f->fraMove, "MOVENO"), QStringList({"MOV0003", "MOV0001"}));
        // Asks for ascending again, but through the other half of the title. Both halves count as
        // one title, so this is a second click that reverses the order, and day 3 now comes before
        // day 2.
        m->sort(m->columnOf(QStringLiteral("SCHMOVDATE")), Qt::AscendingOrder);
        EXPECT_EQ(rowsOf(f->fraMove, "MOVENO"), QStringList({"MOV0001", "MOV0003"}));
        // The filter and the order outlive leaving the tab.
        rv->NavigateTabs(tabInfo);
        rv->NavigateTabs(tabTransportation);
        EXPECT_EQ(rowsOf(f->fraMove, "MOVENO"), QStringList({"MOV0001", "MOV0003"}));
        f->miShowCellMovements->trigger();
        EXPECT_EQ(rowsOf(f->fraMove, "MOVENO"), QStringList({"MOV0001"}));
        EXPECT_TRUE(f->miShowCellMovements->isChecked());
        EXPECT_FALSE(f->miShowAll->isChecked());
        // No cell movement is left in the table, so choosing the same filter again finds nothing
        // and brings the scripted message. The list keeps the row it had, although MOV0001 is now
        // of type M.
        jail->execute(QStringLiteral("UPDATE TVXMOVE SET MOVETYPE = 'M'"));
        f->miShowCellMovements->trigger();
        EXPECT_TRUE(f->miShowCellMovements->isChecked()) << "the previous filter stays";
        EXPECT_EQ(rowsOf(f->fraMove, "MOVENO"), QStringList({"MOV0001"}));
        // Interview forms of type 1, in name order, after the two built-in interviews.
        QStringList forms;
        // Takes object name and caption together: the names are numbered from 1 in menu order, so
        // ALPHA has to be number 1.
        for (QAction *a : f->ClassificationForms)
            forms << a->objectName() + '=' + a->text();
        EXPECT_EQ(forms,
                  QStringList({"ClassificationForm1=ALPHA INTERVIEW", "ClassificationForm2=ZETA INTERVIEW"}));
        EXPECT_TRUE(f->miClassificationInterview->isVisible());
        // The click finds its form by the caption of the action. No form has the new caption, so
        // the message about the missing form comes up and no interview opens.
        f->ClassificationForms[1]->setText(QStringLiteral("RENAMED INTERVIEW"));
        f->ClassificationFormClick(f->ClassificationForms[1]);
        // Built-in interviews hidden by the site.
        dtmSharedINI->WriteBooleanValue(QStringLiteral("Booking"),
                                        QStringLiteral("ShowDefaultAssessmentForm"), false);
        // Loading a second time must replace the form actions and not add to them, so the count
        // stays at 2. The same call takes up the setting just written.
        f->LoadClassificationForms();
        EXPECT_FALSE(f->miClassificationInterview->isVisible());
        EXPECT_FALSE(f->miDefaultClassificationInterview->isVisible());
        EXPECT_EQ(f->ClassificationForms.size(), 2);
        w.click("btnCloseCancel");
    });
    boxes.verify();
    EXPECT_FALSE(dtmJAILCFG->qryCfg_UserDef_Forms->isActive()) << "closed with the frame";
}

// First Appearance Done marks the case and completes its first-appearance moves; Print Selected
// is greyed on an empty list, and hands the marked incidents (the current one when none is marked) to
// the printout once one is part of the program.
TEST_P(InfoAndSentenceTest, FirstAppearanceDoneAndPrintSelected) {
    // The movement starts as not complete and canceled, so both columns have to change: completing
    // a first appearance also takes back its cancellation.
    for (const char *sql :
         {"INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, ACTIVE, UNIQUEKEY) VALUES ('B1', "
          "'CASE0001', 1, "
          "'MB1', 1, 'C1')",
          "INSERT INTO TVXMOVE (BOOKNO, MOVENO, MOVEINT, KORVID, FIRSTAPPEAR, COMPLETE, CANCELED, UNIQUEKEY) "
          "VALUES ('B1', 'MOV0001', 1, 'MB1', 1, 0, 1, 'M1')",
          "INSERT INTO TVXINCIDE (INCIDENTNO, KORVID, BOOKNO, SHORTDESC, UNIQUEKEY) VALUES ('JIN1', 'MB1', "
          "'B1', "
          "'Fight', 'I1')"})
        jail->execute(QLatin1String(sql));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Information,
                 QStringLiteral("Related First Appearance Pending Movements have been set as Completed"));
    QStringList printed;
    QString printedBy;
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        rv->NavigateTabs(tabCases);
        // The action depends on the current case, so its state is worked out again after the tab
        // is entered, and once more after the case has been marked.
        rv->UpdateActions();
        ASSERT_TRUE(f->actFirstAppearanceDone->isEnabled());
        f->actFirstAppearanceDone->trigger();
        EXPECT_EQ(jail->scalar(QStringLiteral("SELECT FIRSTAPPEARANCEDONE FROM TVXCASE")).toInt(), 1);
        EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COMPLETE FROM TVXMOVE")).toInt(), 1);
        EXPECT_EQ(jail->scalar(QStringLiteral("SELECT CANCELED FROM TVXMOVE")).toInt(), 0);
        rv->UpdateActions();
        EXPECT_FALSE(f->actFirstAppearanceDone->isEnabled()) << "done already";
        rv->NavigateTabs(tabIncidents);
        rv->UpdateActions();
        EXPECT_TRUE(f->btnPrintSelected->isEnabled()) << "start-up registers the incident printout";
        // Takes the place of the printout registered at start-up and just records what it is
        // given. It refers to local variables of this test, so it has to be unregistered before
        // they go out of scope.
        RegisterIncidentPrintout([&](const QStringList &nos, const QString &user) {
            printed = nos;
            printedBy = user;
        });
        rv->UpdateActions();
        // No incident has been marked, so the printout receives the current one, JIN1.
        w.click("btnPrintSelected");
        RegisterIncidentPrintout(nullptr);
        w.click("btnCloseCancel");
    });
    boxes.verify();
    EXPECT_EQ(printed, QStringList({"JIN1"}));
    EXPECT_EQ(printedBy, kUser);
    // A booking without incidents: the button is greyed, even with a printout there.
    ASSERT_NO_FATAL_FAILURE(select(0, "B2"));
    // Opening booking B2 brings up this notice, so it has to be scripted before the window opens.
    boxes.expect(
        ui::BoxIcon::Information,
        QStringLiteral("Only users with appropriate security rights can make post release changes."));
    // With a printout registered, a grey button can only be due to the empty list.
    RegisterIncidentPrintout([](const QStringList &, const QString &) {});
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        rv->NavigateTabs(tabIncidents);
        rv->UpdateActions();
        EXPECT_FALSE(rv->fraTvxInmRecView1->btnPrintSelected->isEnabled());
        w.click("btnCloseCancel");
    });
    // The registration is not tied to a window and would outlast it, so it is taken back by hand.
    RegisterIncidentPrintout(nullptr);
    boxes.verify();
}

// Covers the TEST_P cases of this fixture; the plain TEST below is not repeated for each backend.
INSTANTIATE_TEST_SUITE_P(Backends, InfoAndSentenceTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

// First Appearance Done by mode and rights (the program right is not asked).
TEST(RecordViewRights, FirstAppearanceDoneRule) {
    // view and released set the mode of the window, classification and editReleased are access
    // levels, and cases, active and done describe the current case. The view-only row has full
    // rights, so its mode alone forbids the action. The two released rows differ only in
    // editReleased, which decides between them.
    struct Case {
        const char *name;
        bool view, released;
        const char *classification, *editReleased;
        bool cases, active, done, enabled;
    } cases[] = {
        {"active case, classification right", false, false, "FA", "XX", true, true, false, true},
        {"no cases", false, false, "FA", "XX", false, false, false, false},
        {"closed case", false, false, "FA", "XX", true, false, false, false},
        {"already done", false, false, "FA", "XX", true, true, true, false},
        {"limited classification right", false, false, "LA", "FA", true, true, false, false},
        {"view only", true, false, "FA", "FA", true, true, false, false},
        {"released, may edit released", false, true, "FA", "FA", true, true, false, true},
        {"released, may not", false, true, "FA", "XX", true, true, false, false},
    };
    // The rule is worked out from the struct alone, so this test needs neither window nor
    // database.
    for (const Case &c : cases) {
        TRecordEditRules r;
        r.Modes = {c.view, c.released, false};
        // XX in every row, yet two rows expect the action to be enabled, which shows that the
        // program right has no say here.
        r.Program = QStringLiteral("XX");
        r.Classification = QLatin1String(c.classification);
        r.EditReleased = QLatin1String(c.editReleased);
        EXPECT_EQ(r.FirstAppearanceDoneEnabled(c.cases, c.active, c.done), c.enabled) << c.name;
    }
}
