/*
 * Checks shared helper routines, first those that compute, read files or set up controls, then
 * those that query a database. The first group runs mostly on tables of inputs and expected
 * results. The second uses a fixture that builds a test site for each test, opens two databases
 * and installs a connection factory for routines that fetch their own connection. Where a routine
 * reports a failure in a message box, a scripted responder expects the text and the test also
 * checks the fallback result.
 */
#include "foundation/data/JailLib.h"
#include "QtPrint.h"
#include "TestSite.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/DataSet.h"
#include "platform/db/Formats.h"
#include "platform/ui/Cursor.h"
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace db;

namespace {

void writeFile(const QString &path, const QString &text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    f.write(text.toUtf8());
}

// Sets environment variables for the scope and puts the old values back.
class EnvScope {
public:
    void set(const char *name, const QString &value) {
        m_old.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv(name, value.toUtf8());
    }
    // Restores in reverse, so a name set twice ends with the value it had before the first set.
    // wasSet tells an unset variable from an empty one, which qgetenv returns alike.
    ~EnvScope() {
        for (auto it = m_old.rbegin(); it != m_old.rend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }

private:
    struct Old {
        // Only the pointer is kept, so the name has to outlive the scope, as a string literal
        // does.
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    QList<Old> m_old;
};

} // namespace

TEST(JailLib, ReplaceWhereClause) {
    struct Case {
        QString sql, condition, expected;
    };
    // The spacing is part of the result. The text before the old WHERE keeps its trailing space:
    // "SELECT * FROM X " plus " WHERE C=2 " plus "ORDER BY B". A condition that brings its own
    // WHERE goes in without the extra leading space, and an empty one removes the clause but still
    // adds one space before the rest.
    const QList<Case> cases = {
        {"SELECT * FROM X WHERE A=1 ORDER BY B", "C=2", "SELECT * FROM X  WHERE C=2 ORDER BY B"},
        {"SELECT * FROM X", "C=2", "SELECT * FROM X WHERE C=2 "},
        {"SELECT * FROM X ORDER BY B", "C=2", "SELECT * FROM X  WHERE C=2 ORDER BY B"},
        {"SELECT A, COUNT(*) FROM X WHERE A>1 GROUP BY A ORDER BY A", "B=2",
         "SELECT A, COUNT(*) FROM X  WHERE B=2 GROUP BY A ORDER BY A"},
        {"SELECT * FROM X WHERE A=1;", "", "SELECT * FROM X  ;"},
        {"select * from x where a=1", "WHERE b=2", "select * from x WHERE b=2 "},
        {"SELECT * FROM X WHERE A=1", "", "SELECT * FROM X  "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReplaceWhereClause(c.sql, c.condition), c.expected) << c.sql.toStdString();
}

TEST(JailLib, SmallHelpers) {
    EXPECT_EQ(BoolToYesNo(true), "YES");
    EXPECT_EQ(BoolToYesNo(false), "NO");
    EXPECT_EQ(GetCharAt("ABC", 1), QChar('A'));
    EXPECT_EQ(GetCharAt("ABC", 3), QChar('C'));
    // An empty text counts as all digits, so a caller that needs a number has to check for
    // emptiness itself.
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("0123456789"));
    EXPECT_FALSE(IsAllDigits("12a"));
    EXPECT_FALSE(IsAllDigits(" 12"));
    EXPECT_FALSE(IsAllDigits(QString::fromUtf8("١٢"))); // digits of another script
    // Days count from 0 for Sunday, and the second argument asks for the full name. A number
    // outside the week gives Unknown.
    EXPECT_EQ(WeekDayName(3, true), "Wednesday");
    EXPECT_EQ(WeekDayName(0), "Sun");
    EXPECT_EQ(WeekDayName(9), "Unknown");
    LogError("N/A", "records nothing"); // the hook must simply return
}

TEST(JailLib, SplitDuration) {
    struct Case {
        double value;
        int days, hours, minutes;
    };
    // The value is in days and is rounded to whole minutes before the split, so carries work:
    // 2.9999999 becomes 4320 minutes, which is 3 days. The half-minute cases use fractions a
    // double holds exactly: 1/64 day is 22.5 minutes and goes down to 22, while 48/1024 is 67.5
    // and goes up to 68, or 1:08.
    const QList<Case> cases = {
        {1 + (2 * 3600 + 29 * 60 + 40) / 86400.0, 1, 2, 30},
        {0.0, 0, 0, 0},
        {0.5, 0, 12, 0},
        {3 + (4 * 60 + 15) / 1440.0, 3, 4, 15},
        {2.9999999, 3, 0, 0},   // rounds up into the next day
        {1.0 / 64, 0, 0, 22},   // exactly 22.5 minutes: halves to even
        {48.0 / 1024, 0, 1, 8}, // exactly 67.5 minutes: halves to even
    };
    for (const Case &c : cases) {
        int d = -1, h = -1, m = -1;
        SplitDuration(c.value, d, h, m);
        EXPECT_EQ(QList<int>({d, h, m}), QList<int>({c.days, c.hours, c.minutes})) << c.value;
    }
}

TEST(JailLib, WeekDayTimeText) {
    // The formats are shared by the whole program and handed out by reference, so a copy is kept
    // here and written back at the end.
    const DisplayFormats keep = displayFormats();
    displayFormats().shortTimeFormat = "hh:nn";
    // The whole part is the day and the fraction the time: 7.5 is day 7, one past Saturday, at
    // noon. In the format, nn stands for minutes.
    EXPECT_EQ(WeekDayTimeText(7.5), "Unknown 12:00");
    EXPECT_EQ(WeekDayTimeText(0.25), "Sun 06:00");
    EXPECT_EQ(WeekDayTimeText(6.75), "Sat 18:00");
    EXPECT_EQ(WeekDayTimeText(3.0), "Wed 00:00");
    displayFormats().shortTimeFormat = "h:nn am/pm";
    EXPECT_EQ(WeekDayTimeText(1 + 13.5 / 24), "Mon 1:30 pm");
    displayFormats() = keep;
}

TEST(JailLib, IniReaders) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    writeFile(folder + "JailConfig.Ini", "; comment\n[SYSTEM]\nShortDateFormat = mm/dd/yyyy \n"
                                         "Quoted=\"a b\"\n[gui]\nAllowX=1\nAllowY=0\nAllowZ=True\nHex=0x1F\n"
                                         "Neg=-7\nWord=abc\n[REPORTS]\nEmptyLabel=\n");
    struct Str {
        QString section, key, def, expected;
    };
    // A key that is present but empty gives the empty text; the default is for a missing key,
    // section or file.
    for (const Str &c : QList<Str>{{"SYSTEM", "ShortDateFormat", "x", "mm/dd/yyyy"},
                                   {"system", "SHORTDATEFORMAT", "x", "mm/dd/yyyy"},
                                   {"SYSTEM", "Quoted", "x", "a b"},
                                   {"SYSTEM", "Missing", "Not Applicable", "Not Applicable"},
                                   {"NOSECTION", "ShortDateFormat", "dflt", "dflt"},
                                   {"REPORTS", "EmptyLabel", "Not Applicable", ""}})
        EXPECT_EQ(ReadJailIniFileStr(folder, "JailConfig.Ini", c.section, c.key, c.def), c.expected)
            << c.key.toStdString();
    EXPECT_EQ(ReadJailIniFileStr(folder, "Missing.Ini", "SYSTEM", "ShortDateFormat", "dflt"), "dflt");

    struct Bol {
        QString key;
        bool def, expected;
    };
    // AllowZ is tried with both defaults because True is not a number, and the reader then answers
    // the default whatever the word says. 0x1F is read as hexadecimal, and being nonzero it counts
    // as true.
    for (const Bol &c : QList<Bol>{{"AllowX", false, true},
                                   {"AllowY", true, false},
                                   {"AllowZ", false, false},
                                   {"AllowZ", true, true},
                                   {"Hex", false, true},
                                   {"Missing", true, true}})
        EXPECT_EQ(ReadJailIniFileBol(folder, "JailConfig.Ini", "GUI", c.key, c.def), c.expected)
            << c.key.toStdString();

    struct Int {
        QString key;
        int def, expected;
    };
    for (const Int &c :
         QList<Int>{{"AllowX", 5, 1}, {"Hex", 5, 31}, {"Neg", 5, -7}, {"Word", 5, 5}, {"Missing", 9, 9}})
        EXPECT_EQ(ReadJailIniFileInt(folder, "JailConfig.Ini", "GUI", c.key, c.def), c.expected)
            << c.key.toStdString();

    // A file that exists but cannot be read: the box names the routine, the default stands.
    QDir(folder).mkdir("Broken.Ini");
    ui::ScriptedResponder boxes;
    boxes.expectContaining(" On: TfrmTvxInmRecView.ReadJailIniFileStr()")
        .expectContaining(" On: TfrmTvxInmRecView.ReadJailIniFileBol()")
        .expectContaining(" On: TfrmTvxInmRecView.ReadJailIniFileInt()");
    EXPECT_EQ(ReadJailIniFileStr(folder, "Broken.Ini", "A", "B", "dflt"), "dflt");
    EXPECT_TRUE(ReadJailIniFileBol(folder, "Broken.Ini", "A", "B", true));
    EXPECT_EQ(ReadJailIniFileInt(folder, "Broken.Ini", "A", "B", 4), 4);
    for (const auto &r : boxes.shown())
        EXPECT_EQ(r.box.icon, ui::BoxIcon::Error);
}

TEST(JailLib, SetControlsColor) {
    QCheckBox on, off;
    off.setEnabled(false);
    const QColor red(Qt::red), face(212, 208, 200);
    // The first colour goes to enabled controls and the second to disabled ones; REVERSE swaps
    // them.
    SetControlsColor({&on, &off}, red, face, "NORMAL");
    EXPECT_EQ(on.palette().color(QPalette::Window), red);
    EXPECT_EQ(off.palette().color(QPalette::Disabled, QPalette::Window), face);
    SetControlsColor({&on, &off}, red, face, "REVERSE");
    EXPECT_EQ(on.palette().color(QPalette::Window), face);
    EXPECT_EQ(off.palette().color(QPalette::Disabled, QPalette::Window), red);
}

TEST(JailLib, ShowHelpContents) {
    QStringList opened;
    // The handler holds a reference to a local list, so it has to be removed before the test
    // returns.
    SetHelpContentsHandler([&](const QString &f) { opened << f; });
    // An empty folder opens nothing, so four calls give three results. A folder that ends in a
    // backslash counts as closed and gets no slash added.
    ShowHelpContents("", "Ostrivo_Booking.chm");
    ShowHelpContents("/srv/help/", "Ostrivo_Booking.chm");
    // A folder configured without its closing separator gets one.
    ShowHelpContents("/srv/site/Help", "Ostrivo_Booking.chm");
    ShowHelpContents("\\\\server\\help\\", "Ostrivo_Booking.chm");
    SetHelpContentsHandler({});
    EXPECT_EQ(opened, QStringList({"/srv/help/Ostrivo_Booking.chm", "/srv/site/Help/Ostrivo_Booking.chm",
                                   "\\\\server\\help\\Ostrivo_Booking.chm"}));
}

TEST(JailLib, GetShellOpenCommandReadsTheDesktopsAssociations) {
    QTemporaryDir dir;
    const QString cfg = dir.path() + "/config", data = dir.path() + "/data";
    // The lookup goes from the extension to the file type, then to the first desktop entry listed
    // for it, then to its Exec line. For .txt, my-editor.desktop comes first, the quotes around
    // its path are removed and the %F placeholder is dropped.
    writeFile(cfg + "/mimeapps.list", "[Default Applications]\ntext/plain=my-editor.desktop;other.desktop;\n"
                                      "application/pdf=viewer.desktop\n");
    writeFile(data + "/applications/my-editor.desktop",
              "[Desktop Entry]\nName=Editor\nExec=\"/opt/My Editor/edit\" %F\nType=Application\n");
    writeFile(data + "/applications/viewer.desktop", "[Desktop Entry]\nName=Viewer\nExec=evince %U\n");
    // The system's file types stay known, its applications do not.
    QDir().mkpath(dir.path() + "/sys");
    ASSERT_TRUE(QFile::link("/usr/share/mime", dir.path() + "/sys/mime"));
    EnvScope env;
    env.set("XDG_CONFIG_HOME", cfg);
    // Points to a folder that does not exist, so system-wide associations of the machine running
    // the test can't get in.
    env.set("XDG_CONFIG_DIRS", dir.path() + "/none");
    env.set("XDG_DATA_HOME", data);
    env.set("XDG_DATA_DIRS", dir.path() + "/sys");
    EXPECT_EQ(GetShellOpenCommand(".txt"), "/opt/My Editor/edit");
    EXPECT_EQ(GetShellOpenCommand(".pdf"), "evince");
    EXPECT_EQ(GetShellOpenCommand(".png"), "") << "no application for the type";
    EXPECT_EQ(GetShellOpenCommand(".zzqqunknown"), "") << "no such type";
}

// ---------------------------------------------------------------------------------------------
// database routines

class JailLibData : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        conn = site->open("CFG");
        conn->execute("INSERT INTO CFGCHOICES (GroupID, CHOICEID, LongDescr, UniqueKey) VALUES "
                      "(7, 'JEW', 'Jewelry', 'CHOICEJEW0000000000001'), (7, 'CLO', 'Clothing', "
                      "'CHOICECLO0000000000001')");
        jail = site->open("JAIL");
        // The rows separate the filters: 99 belongs to WEST and must not show up for MAIN, and
        // dormitory code B has its own count. For MAIN and A the later entry holds 15.
        jail->execute(
            "INSERT INTO TVXLOG (UNIQUEKEY, FACICODE, DOORMSCODE, runningcount, EntryDateTime) VALUES "
            "('L1', 'MAIN', 'A', 12, :T1), ('L2', 'MAIN', 'A', 15, :T2), ('L3', 'MAIN', 'B', 3, :T3), "
            "('L4', 'WEST', 'A', 99, :T4)",
            {{"T1", QDateTime(QDate(2024, 1, 1), QTime(8, 0))},
             {"T2", QDateTime(QDate(2024, 1, 2), QTime(8, 0))},
             {"T3", QDateTime(QDate(2024, 1, 3), QTime(8, 0))},
             {"T4", QDateTime(QDate(2024, 1, 4), QTime(8, 0))}});
        SetProgramConnectionFactory([this](const QString &id) { return site->open(id); });
    }
    void TearDown() override {
        // The factory captures this and uses site, so it is removed first. The connections are
        // closed before the site that opened them.
        SetProgramConnectionFactory({});
        jail.reset();
        conn.reset();
        site.reset();
    }
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> conn, jail;
};

TEST_P(JailLibData, GetPropertyType) {
    DataSet q(conn.get());
    // The marker statement shows whether the routine touched the query. An empty choice must leave
    // text and state alone; a real one runs its own query and closes it again.
    q.setSql("SELECT 1 AS UNTOUCHED");
    EXPECT_EQ(GetPropertyType(q, ""), "");
    EXPECT_EQ(q.sql(), "SELECT 1 AS UNTOUCHED") << "an empty choice runs no query";
    EXPECT_FALSE(q.isActive());
    EXPECT_EQ(GetPropertyType(q, "JEW"), "Jewelry");
    EXPECT_FALSE(q.isActive()) << "closed again";
    EXPECT_EQ(GetPropertyType(q, "NONE"), "");

    // Without the table the query fails. The routine then shows a box, answers an empty text and
    // leaves the query closed, and the exception does not reach the caller.
    conn->execute("DROP TABLE CFGCHOICES");
    ui::ScriptedResponder boxes;
    boxes.expectContaining(" On utTvx_Lib - Funtion: GetPropertyType");
    EXPECT_EQ(GetPropertyType(q, "JEW"), "");
    EXPECT_EQ(boxes.last().box.icon, ui::BoxIcon::Error);
    EXPECT_FALSE(q.isActive());
}

TEST_P(JailLibData, LastJailLogRunningCount) {
    EXPECT_EQ(GetLastJailLogRunningCountForSpecificFacilityDorm("MAIN", "A"), 15);
    EXPECT_EQ(GetLastJailLogRunningCountForSpecificFacilityDorm("MAIN", "B"), 3);
    EXPECT_EQ(GetLastJailLogRunningCountForSpecificFacilityDorm("MAIN", "Z"), 0);

    // With no factory there is no connection to be had. The box joins the error's message and the
    // routine's name, and the count falls back to 0, the same answer as for a dormitory without
    // entries.
    SetProgramConnectionFactory({});
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Error,
                 "No connection is configured for program ID JAIL On utTvx_Lib - Funtion: "
                 "GetLastJailLogRunningCountForSpecificFacilityDorm");
    EXPECT_EQ(GetLastJailLogRunningCountForSpecificFacilityDorm("MAIN", "A"), 0);
}

TEST_P(JailLibData, SetQueryWhereAndReopenQuery) {
    DataSet q(jail.get());
    // ORDER BY starts on a new line, so the clause has to be recognised after a line break as well
    // as after a space.
    q.setSql("SELECT FACICODE, DOORMSCODE, runningcount FROM TVXLOG\nORDER BY runningcount");
    q.open();
    q.last();
    // Only L1 and L2 pass, with 12 and 15. The query stood on its last row before and is on row 0,
    // the lowest count, afterwards.
    SetQueryWhere(q, "FACICODE = 'MAIN' AND runningcount > 5");
    EXPECT_TRUE(q.isActive());
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.recNo(), 0) << "the current row is not kept";
    EXPECT_EQ(q.fieldByName("runningcount")->asInteger(), 12);
    EXPECT_EQ(ui::screenCursor(), Qt::ArrowCursor);

    SetQueryWhere(q, "");
    EXPECT_EQ(q.recordCount(), 4);

    ReopenQuery(q, "SELECT runningcount FROM TVXLOG WHERE DOORMSCODE = 'B'");
    EXPECT_EQ(q.recordCount(), 1);
    ReopenQuery(q); // same statement again
    EXPECT_EQ(q.recordCount(), 1);
    // A statement the database refuses lets the exception through to the caller, so the cursor has
    // to be put back on that path too.
    EXPECT_THROW(ReopenQuery(q, "SELECT nosuchcolumn FROM TVXLOG"), std::exception);
    EXPECT_EQ(ui::screenCursor(), Qt::ArrowCursor) << "the cursor comes back whatever happens";
}

// Runs the fixture's tests once per backend, with backendName supplying the suffix that tells the
// runs apart.
INSTANTIATE_TEST_SUITE_P(Backends, JailLibData, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
