#pragma once
// What the program tells the crash reporter: the expected exception classes that produce no
// report, the six user fields of every report, and how reports are sent (ErrorReporting.ini
// beside the shared configuration file).
//
// Start-up calls InitializeErrorReporting() first and the end of the program
// FinalizeErrorReporting(). ErrorReporting.ini, section "ErrorReporting":
//   Method      0 none, 1 mail program, 2 direct SMTP, 3 SMTP server, 4 HTTP (default),
//               5 HTTPS, 6 FTP; other values send nothing
//   EmailDestAddress, Subject, Message, SMTPFrom, SMTPHost, SMTPPort (25), SMTPUserID,
//   SMTPPassword, URL, WebUser, WebPassword, WebPort (80 / 443 / 21 by method)
//   Screenshot  1 (default) attaches a picture of the active window, 0 leaves it out
// Without the file, or without an address to send to, the report is only saved on this
// workstation; nothing is sent to a built-in address.
#include "platform/crash/CrashReporter.h"
#include <QString>
#include <QStringList>
#include <typeinfo>

// Reads and writes the report's user fields in two lists of names and values matched by position.
class TKvxCustomErrorInfo {
public:
    // Over lists of the caller (not owned).
    TKvxCustomErrorInfo(QStringList *fieldNames, QStringList *fieldValues);
    // With lists of its own, freed with it.
    TKvxCustomErrorInfo();
    ~TKvxCustomErrorInfo();
    TKvxCustomErrorInfo(const TKvxCustomErrorInfo &) = delete;
    TKvxCustomErrorInfo &operator=(const TKvxCustomErrorInfo &) = delete;

    // The value at the name's position (names compared without regard to case); empty when the
    // name is missing or the value list is shorter.
    QString GetFieldValue(const QString &name) const;
    // The value trimmed and, for a maximum above 0, cut to it; replaces the value at the name's
    // position or appends the name and the value.
    void SetFieldValue(const QString &name, const QString &value, int maxLength);

    QString PerNo() const { return GetFieldValue(QStringLiteral("KVXPerNo")); }
    void SetPerNo(const QString &v) { SetFieldValue(QStringLiteral("KVXPerNo"), v, 15); }
    QString UserName() const { return GetFieldValue(QStringLiteral("KVXUserName")); }
    void SetUserName(const QString &v) { SetFieldValue(QStringLiteral("KVXUserName"), v, 20); }
    QString FullName() const { return GetFieldValue(QStringLiteral("KVXFullName")); }
    void SetFullName(const QString &v) { SetFieldValue(QStringLiteral("KVXFullName"), v, 50); }
    QString AgencyName() const { return GetFieldValue(QStringLiteral("KVXAgencyName")); }
    void SetAgencyName(const QString &v) { SetFieldValue(QStringLiteral("KVXAgencyName"), v, 50); }
    QString AgencyAbbrev() const { return GetFieldValue(QStringLiteral("KVXAgencyAbbrev")); }
    void SetAgencyAbbrev(const QString &v) { SetFieldValue(QStringLiteral("KVXAgencyAbbrev"), v, 4); }
    QString State() const { return GetFieldValue(QStringLiteral("KVXState")); }
    void SetState(const QString &v) { SetFieldValue(QStringLiteral("KVXState"), v, 2); }

    QStringList *FFieldNames;
    QStringList *FFieldValues;
    bool FOwnFieldLists;
};

// The process-wide instance over the two shared lists (set up by InitializeErrorReporting).
extern TKvxCustomErrorInfo *KvxCustomErrorInfo;

// The two shared lists. After changing them directly, call ErrorReportFieldsChanged().
QStringList &ErrorReportFieldNames();
QStringList &ErrorReportFieldValues();
void ErrorReportFieldsChanged();
// Replaces both lists (what the sign-in does after each sign-in).
void SetErrorReportFields(const QStringList &names, const QStringList &values);
// The report's custom data: "name=value" for each of the six fields present, in their order,
// each value cut to its maximum length and trimmed.
QStringList ErrorReportCustomData();

// The signed-in user's agency name, kept for the reports.
QString ErrorReportAgencyName();
void SetErrorReportAgencyName(const QString &name);
// The executable's name without folder and extension (the default e-mail subject's end).
QString ErrorReportExecutableName();

// Exception classes that produce no report, matched by the exception's exact class.
void RegisterExpectedException(const std::type_info &type);
template <class E> void RegisterExpectedException() {
    RegisterExpectedException(typeid(E));
}

// The settings of an ErrorReporting.ini (defaults for what it leaves out).
crash::SendSettings ReadErrorReportingIni(const QString &path, const QString &executableName);
// The settings for the report being made: ErrorReporting.ini in the folder of the shared
// configuration file; without it, none (saved only). Throws EIniFileException when the shared
// configuration file itself is missing.
crash::SendSettings ErrorReportingSettings();

// The crash reporter's standard notification of the exception being handled (call inside a
// catch block).
void NotifyCurrentException(const QString &where);

// `reportFolder` empty: the user's data folder.
void InitializeErrorReporting(const QString &reportFolder = QString());
void FinalizeErrorReporting();
