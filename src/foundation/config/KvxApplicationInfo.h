#pragma once
// The program's identity record: the names under which it appears on the splash, in the about box
// and on reports. One process-wide instance, empty until the program fills it.
#include <QString>
#include <QStringList>

class TKvxApplicationInfo {
public:
    QString ReportTypeName() const { return FReportTypeName; }
    void SetReportTypeName(const QString &v) { FReportTypeName = v; }
    QString LongName() const { return FLongName; }
    void SetLongName(const QString &v) { FLongName = v; }
    QString ShortName() const { return FShortName; }
    void SetShortName(const QString &v) { FShortName = v; }
    QString LongGroupName() const { return FLongGroupName; }
    void SetLongGroupName(const QString &v) { FLongGroupName = v; }
    QString ShortGroupName() const { return FShortGroupName; }
    void SetShortGroupName(const QString &v) { FShortGroupName = v; }
    QString ReportNumberPrefix() const { return FReportNumberPrefix; }
    void SetReportNumberPrefix(const QString &v) { FReportNumberPrefix = v; }
    QString HelpFileName() const { return FHelpFileName; }
    void SetHelpFileName(const QString &v) { FHelpFileName = v; }
    int Variation() const { return FVariation; }
    void SetVariation(int v) { FVariation = v; }
    QStringList &ConfigStrings() { return FConfigStrings; }
    void SetConfigStrings(const QStringList &v) { FConfigStrings = v; }

private:
    QString FReportTypeName, FLongName, FShortName, FLongGroupName, FShortGroupName, FReportNumberPrefix,
        FHelpFileName;
    int FVariation = 0;
    QStringList FConfigStrings;
};

// The process-wide record; it lives as long as the program.
TKvxApplicationInfo &KvxApplicationInfo();
