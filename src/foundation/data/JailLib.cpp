/*
 * Lets shared jail screens open connections, look up codes, read option files, colour controls,
 * rewrite queries and format durations. Two process-wide hooks, one for connections and one for
 * help, start empty and are used once a handler is registered. The lookups and option readers
 * catch standard exceptions, show a message and return a fallback, so their callers cannot tell a
 * failure from a missing value. The connection opener and the query helpers let exceptions through
 * to the caller. The WHERE helpers work on plain SQL text and then reopen the dataset.
 */
#include "foundation/data/JailLib.h"
#include "platform/config/IniFile.h"
#include "platform/db/DataSet.h"
#include "platform/db/Formats.h"
#include "platform/desktop/OpenFile.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MessageBox.h"
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <cmath>

void LogError(const QString &code, const QString &message) {
    Q_UNUSED(code);
    Q_UNUSED(message);
}

// ---------------------------------------------------------------------------------------------
// connections by program ID

namespace {
// Function-local statics are built on first use, so a handler can be registered from any start-up
// code regardless of initialisation order. Nothing here locks them, so registration has to be
// finished before other threads read them.
ProgramConnectionFactory &connectionFactory() {
    static ProgramConnectionFactory f;
    return f;
}

HelpContentsHandler &helpHandler() {
    static HelpContentsHandler h;
    return h;
}

} // namespace

void SetProgramConnectionFactory(ProgramConnectionFactory factory) {
    connectionFactory() = std::move(factory);
}

// An unregistered factory and a factory that returns null end in the same db::Error. The factory
// may hand over a closed or an already open connection; the caller receives an open one and owns
// it.
std::unique_ptr<db::Connection> OpenProgramConnection(const QString &programId) {
    if (!connectionFactory())
        throw db::Error(QStringLiteral("No connection is configured for program ID %1").arg(programId));
    auto c = connectionFactory()(programId);
    if (!c) throw db::Error(QStringLiteral("No connection is configured for program ID %1").arg(programId));
    if (!c->isOpen()) c->open();
    return c;
}

// ---------------------------------------------------------------------------------------------
// database lookups

QString GetPropertyType(db::DataSet &query, const QString &choiceId) {
    // Returning before the query is touched leaves the caller's dataset as it was. For any other
    // ID the dataset is closed and its SQL replaced, so pass one whose rows are no longer needed.
    if (choiceId.isEmpty()) return QString();
    try {
        query.close();
        query.setSql(
            QStringLiteral("SELECT LongDescr FROM CFGCHOICES (READUNCOMMITTED) WHERE CHOICEID = :CHOICEID"));
        query.setParam(QStringLiteral("CHOICEID"), choiceId);
        query.open();
        // A missing row gives empty text, the same answer as a failed query. The text is copied
        // out before the dataset is closed.
        const QString result = query.isEmpty() ? QString() : query.field(0)->asString();
        query.close();
        return result;
    } catch (const std::exception &e) {
        // The dataset may be half open after the failure. A second exception from close() is
        // swallowed so that it neither escapes the handler nor hides the first error's message.
        try {
            query.close();
        } catch (...) {
        }
        ui::MessageBox::error(messageOf(e) + QStringLiteral(" On utTvx_Lib - Funtion: GetPropertyType"));
        return QString();
    }
}

int GetLastJailLogRunningCountForSpecificFacilityDorm(const QString &faciCode, const QString &dormCode,
                                                      db::Connection *connection) {
    try {
        // Declared before the dataset so that it is destroyed after it: the dataset must not
        // outlive the connection it uses. It stays empty when the caller supplies a connection.
        std::unique_ptr<db::Connection> own;
        if (!connection) own = OpenProgramConnection(QStringLiteral("JAIL"));
        db::DataSet q(connection ? connection : own.get());
        // Descending entry time with TOP 1 makes the newest row the only one returned.
        // READUNCOMMITTED avoids waiting for other sessions' locks, so the count may come from a
        // row not yet committed.
        q.setSql(QStringLiteral(
            "SELECT top 1 runningcount FROM TVXLOG  (READUNCOMMITTED)  where FACICODE = :FACICODE "
            "AND DOORMSCODE = :DORMCODE  order by EntryDateTime desc "));
        q.setParam(QStringLiteral("FACICODE"), faciCode);
        q.setParam(QStringLiteral("DORMCODE"), dormCode);
        q.open();
        const int result = q.isEmpty() ? 0 : int(q.fieldByName(QStringLiteral("runningcount"))->asInteger());
        q.close();
        return result;
    } catch (const std::exception &e) {
        ui::MessageBox::error(
            messageOf(e) +
            QStringLiteral(" On utTvx_Lib - Funtion: GetLastJailLogRunningCountForSpecificFacilityDorm"));
        // A failure also yields 0, after the message, so 0 does not prove that the dorm is empty.
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// texts

QChar GetCharAt(const QString &text, int index) {
    // For "ABC", index 1 gives 'A' and index 3 gives 'C'; 0, 4 and negative indexes give a null
    // QChar.
    return index >= 1 && index <= text.size() ? text[index - 1] : QChar();
}

// Only ASCII 0 to 9 count, so a sign, a space or another script's digits fail. Empty text passes,
// so a caller that needs a number must test for emptiness as well.
bool IsAllDigits(const QString &text) {
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

QString BoolToYesNo(bool flag) {
    return flag ? QStringLiteral("YES") : QStringLiteral("NO");
}

// ---------------------------------------------------------------------------------------------
// option files

namespace {

// The value of a key of an option file (false when the file, section or key is missing). A file
// that exists but cannot be read is an error; a value in one pair of quotes loses them, as the
// Windows readers of these files did.
bool iniValue(const QString &path, const QString &section, const QString &key, QString &value) {
    if (!QFileInfo::exists(path)) return false;
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, probe.errorString()).toStdString());
    probe.close();
    const cfg::IniFile ini(path);
    if (!ini.valueExists(section, key)) return false;
    QString v = ini.readString(section, key);
    // The length test keeps a lone quote character from being treated as a pair. The text "" in
    // quotes becomes an empty value that still counts as found, so it overrides the caller's
    // default.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
        v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    value = v;
    return true;
}

// Accepts decimal or 0x-prefixed hexadecimal, so "0x10" gives 16. Text that is not a number, or
// does not fit an int, returns false and leaves out unchanged, which is how the callers keep their
// default.
bool parseIniInteger(const QString &text, int &out) {
    const QString t = text.trimmed();
    bool ok = false;
    int v = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toInt(&ok, 16);
    else
        v = t.toInt(&ok, 10);
    if (ok) out = v;
    return ok;
}

} // namespace

QString ReadJailIniFileStr(const QString &folder, const QString &fileName, const QString &section,
                           const QString &key, const QString &defaultValue) {
    QString result = defaultValue;
    try {
        QString v;
        // Folder and file name are joined as they stand, so the folder must already end with its
        // separator. The same holds for the two readers below.
        if (iniValue(folder + fileName, section, key, v)) result = v;
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e) + QStringLiteral(" On: TfrmTvxInmRecView.ReadJailIniFileStr()"));
    }
    return result;
}

bool ReadJailIniFileBol(const QString &folder, const QString &fileName, const QString &section,
                        const QString &key, bool defaultValue) {
    bool result = defaultValue;
    try {
        QString v;
        int n = 0;
        // Flags are stored as numbers: 0 is false and any other number, such as 1 or -1, is true.
        // A word such as "True" does not parse and leaves the default.
        if (iniValue(folder + fileName, section, key, v) && parseIniInteger(v, n)) result = n != 0;
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e) + QStringLiteral(" On: TfrmTvxInmRecView.ReadJailIniFileBol()"));
    }
    return result;
}

int ReadJailIniFileInt(const QString &folder, const QString &fileName, const QString &section,
                       const QString &key, int defaultValue) {
    int result = defaultValue;
    try {
        QString v;
        int n = 0;
        if (iniValue(folder + fileName, section, key, v) && parseIniInteger(v, n)) result = n;
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e) + QStringLiteral(" On: TfrmTvxInmRecView.ReadJailIniFileInt()"));
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// controls and help

void SetControlsColor(const QList<QWidget *> &controls, const QColor &colorA, const QColor &colorB,
                      const QString &mode) {
    const bool normal = mode == QLatin1String("NORMAL");
    for (QWidget *w : controls) {
        if (!w) continue;
        const bool enabled = w->isEnabled();
        // The comparison covers both modes: with "NORMAL" an enabled control gets colorA, and with
        // another mode a disabled one does. The mode is matched with case. The colour is chosen
        // once, so call again after enabling or disabling controls.
        const QColor c = (enabled == normal) ? colorA : colorB;
        QPalette p = w->palette();
        // All three groups get the colour, otherwise it would change when the window loses focus
        // or the control is disabled. Window, Button and Base are the background roles that
        // different kinds of widget paint with.
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            p.setColor(g, QPalette::Window, c);
            p.setColor(g, QPalette::Button, c);
            p.setColor(g, QPalette::Base, c);
        }
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
}

void SetHelpContentsHandler(HelpContentsHandler handler) {
    helpHandler() = std::move(handler);
}

void ShowHelpContents(const QString &helpFolder, const QString &helpFileName) {
    if (helpFolder.isEmpty()) return;
    // A configured folder may end with its separator or not.
    const bool separated = helpFolder.endsWith(QLatin1Char('/')) || helpFolder.endsWith(QLatin1Char('\\'));
    const QString file = helpFolder + (separated ? QString() : QStringLiteral("/")) + helpFileName;
    if (helpHandler())
        helpHandler()(file);
    else
        desktop::openFile(file);
}

// ---------------------------------------------------------------------------------------------
// queries

QString ReplaceWhereClause(const QString &sql, const QString &condition) {
    const QString u = sql.toUpper();
    auto pos = [&](const char *word) { return int(u.indexOf(QLatin1String(word))); };
    // The old clause runs from WHERE to the next GROUP BY or ORDER BY. In "SELECT * FROM T WHERE
    // A=1 ORDER BY B" start is 16 and end is 26, so "WHERE A=1 " is cut and the new condition goes
    // in at 16. Without a WHERE but with an ORDER BY, start equals end and nothing is cut.
    int start = pos("WHERE");
    if (start < 0) start = pos("GROUP BY");
    if (start < 0) start = pos("ORDER BY");
    if (start < 0) start = int(sql.size());
    int end = pos("GROUP BY");
    if (end < 0) end = pos("ORDER BY");
    if (end < 0) end = pos(";");
    if (end < 0) end = int(sql.size());
    QString cond = condition;
    if (!cond.isEmpty() && !cond.toUpper().contains(QLatin1String("WHERE")))
        cond = QStringLiteral(" WHERE ") + cond;
    QString out = sql;
    if (end > start) out.remove(start, end - start);
    // The trailing space keeps the condition apart from a following GROUP BY or ORDER BY. An empty
    // condition inserts just that space, which removes the old filter.
    out.insert(start, cond + QLatin1Char(' '));
    return out;
}

// The dataset is closed before its SQL changes. Empty newSql runs the present statement again,
// which is how to refresh the rows.
void ReopenQuery(db::DataSet &query, const QString &newSql) {
    ui::WaitCursor wait;
    query.close();
    if (!newSql.isEmpty()) query.setSql(newSql);
    query.open();
}

// Starts from the query's present SQL, so a second call replaces the first condition instead of
// adding to it.
void SetQueryWhere(db::DataSet &query, const QString &condition) {
    ReopenQuery(query, ReplaceWhereClause(query.sql(), condition));
}

// ---------------------------------------------------------------------------------------------
// desktop

QString GetShellOpenCommand(const QString &extension) {
    const QString command = ui::defaultOpenCommand(extension).trimmed();
    if (command.isEmpty()) return QString();
    // A quoted program path may hold spaces, so the text between the quotes is taken whole. If the
    // closing quote is absent, everything after the opening one is returned.
    if (command.startsWith(QLatin1Char('"'))) {
        const int close = command.indexOf(QLatin1Char('"'), 1);
        return close < 0 ? command.mid(1) : command.mid(1, close - 1);
    }
    // Desktop commands always carry their arguments (%f, %U ...): the program is the first word.
    return command.section(QLatin1Char(' '), 0, 0);
}

// ---------------------------------------------------------------------------------------------
// durations and week days

void SplitDuration(double value, int &days, int &hours, int &minutes) {
    // Whole minutes, halves to even (the default rounding mode).
    const qint64 total = qint64(std::nearbyint(value * 1440.0));
    // For 1.5 the total is 2160 minutes: 1 day and a rest of 720, hence 12 hours and 0 minutes.
    // For -1.5 days is -1, while hours and minutes stay positive.
    days = int(total / 1440);
    const qint64 rest = total < 0 ? -(total % 1440) : total % 1440;
    hours = int(rest / 60);
    minutes = int(rest % 60);
}

QString WeekDayName(int day, bool longForm) {
    static const char *shortNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *longNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
    if (day < 0 || day > 6) return QStringLiteral("Unknown");
    return QLatin1String(longForm ? longNames[day] : shortNames[day]);
}

QString WeekDayTimeText(double value) {
    const double whole = std::trunc(value);
    const double fraction = std::fabs(value - whole);
    // Converting a double outside the int range is undefined, so huge values become -1, which
    // WeekDayName turns into "Unknown".
    const int day = (whole < -1e9 || whole > 1e9) ? -1 : int(whole);
    // A value of 2.75 leaves 0.75, or 64800000 ms, which is 18:00 on "Tue". The remainder keeps a
    // fraction that rounds up to a full day within 0 to 86399999.
    const QTime t = QTime(0, 0).addMSecs(int(std::llround(fraction * 86400000.0)) % 86400000);
    const QString time =
        db::formatDateTime(db::displayFormats().shortTimeFormat, QDateTime(QDate(1899, 12, 30), t));
    return WeekDayName(day) + QLatin1Char(' ') + time;
}
