#pragma once
// Small routines that booking, release, report and record-view code share: a code-table lookup,
// the jail log's running count, option-file readers, Boolean and colour helpers, WHERE-clause
// splicing, the desktop's open command for a file type, and duration and weekday texts.
#include <QColor>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

class QWidget;

namespace db {
class Connection;
class DataSet;
} // namespace db

// The text of a caught error, as the handlers show it.
inline QString messageOf(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

// The error-log hook every handler calls before it shows an error. It records nothing.
void LogError(const QString &code, const QString &message);

// Connections by program ID ("JAIL"), for routines and windows that open their own. The
// configuration module registers the factory at start-up; without one, opening fails with an error.
using ProgramConnectionFactory = std::function<std::unique_ptr<db::Connection>(const QString &programId)>;
void SetProgramConnectionFactory(ProgramConnectionFactory factory);
std::unique_ptr<db::Connection> OpenProgramConnection(const QString &programId);

QString GetPropertyType(db::DataSet &query, const QString &choiceId);
// The newest officer-log row's running count of the facility and dorm (0 without one), on the
// connection given (so as to read inside its transaction), else on a jail connection of its own.
int GetLastJailLogRunningCountForSpecificFacilityDorm(const QString &faciCode, const QString &dormCode,
                                                      db::Connection *connection = nullptr);

QChar GetCharAt(const QString &text, int index); // 1-based
bool IsAllDigits(const QString &text);

// Values of an INI file Folder + FileName; the default when the file, section or key is missing.
QString ReadJailIniFileStr(const QString &folder, const QString &fileName, const QString &section,
                           const QString &key, const QString &defaultValue);
bool ReadJailIniFileBol(const QString &folder, const QString &fileName, const QString &section,
                        const QString &key, bool defaultValue);
int ReadJailIniFileInt(const QString &folder, const QString &fileName, const QString &section,
                       const QString &key, int defaultValue);

QString BoolToYesNo(bool flag);
// "NORMAL": enabled controls get colorA, disabled ones colorB; any other mode the other way round.
void SetControlsColor(const QList<QWidget *> &controls, const QColor &colorA, const QColor &colorB,
                      const QString &mode);

// Opens the contents of a help file (nothing when the folder is empty). The help dispatcher
// registers the handler at start-up; without one the desktop opens the file.
using HelpContentsHandler = std::function<void(const QString &helpFile)>;
void SetHelpContentsHandler(HelpContentsHandler handler);
void ShowHelpContents(const QString &helpFolder, const QString &helpFileName);

// The condition is SQL that the caller builds from fixed column names (values as parameters).
void SetQueryWhere(db::DataSet &query, const QString &condition);
QString ReplaceWhereClause(const QString &sql, const QString &condition);
void ReopenQuery(db::DataSet &query, const QString &newSql = QString());

// The program of the desktop's open command for files with that extension (".pdf"); empty when
// none is registered.
QString GetShellOpenCommand(const QString &extension);

// A span in days, rounded to whole minutes, as days, hours and minutes.
void SplitDuration(double value, int &days, int &hours, int &minutes);
// "Sun".."Sat" (or "Sunday".."Saturday"); "Unknown" outside 0..6.
QString WeekDayName(int day, bool longForm = false);
// The day name of the integer part (0 Sunday) and the short time of the fraction.
QString WeekDayTimeText(double value);
