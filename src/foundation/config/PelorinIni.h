#pragma once
// The shared configuration file of the product family and the per-program connection strings of
// table ConnectLib.
#include "platform/db/Connection.h"
#include <QObject>
#include <QStringList>

// The errors of reading the configuration file ("Pelorin.ini not found." ...).
class EIniFileException : public db::Error {
public:
    using db::Error::Error;
};

class TPelorinIni : public QObject {
    Q_OBJECT
public:
    // Loads at once unless `load` is false (a component being set up in code).
    explicit TPelorinIni(QObject *owner = nullptr, bool load = true);

    QString PelorinIni() const { return m_file; }
    void SetPelorinIni(const QString &path);
    bool IsMobile() const { return m_isMobile; }
    void SetIsMobile(bool v);
    QString HelpFilePath() const { return m_help; }
    void SetHelpFilePath(const QString &v);
    QString LogFilePath() const { return m_log; }
    void SetLogFilePath(const QString &v);
    QString LibPathUnexpanded() const { return m_lib; }
    void SetLibPathUnexpanded(const QString &v);
    QString LibPath() const;
    bool PagingEnabled() const { return m_paging; }
    void SetPagingEnabled(bool v);
    QString ServerKey() const { return m_serverKey; }
    void SetServerKey(const QString &v);
    QString ConnectionString() const; // the base string with the overlay applied
    void SetConnectionString(const QString &base);
    QString ConnectionStringOverlay() const { return m_overlay; }
    void SetConnectionStringOverlay(const QString &v) { m_overlay = v; }
    bool OverrideSettings() const { return m_overrideSettings; }
    void SetOverrideSettings(bool v);
    bool OverrideIniFileName() const { return m_overrideFile; }
    void SetOverrideIniFileName(bool v);

    // The executable whose folder the search starts from (tests set it; empty: this program).
    static void SetExecutablePathForSearch(const QString &path);
    static QString ExecutablePath();

protected:
    void LoadSettings(); // the three steps of loading
    void ReadFile();

private:
    void checkOverride(const char *property) const;
    QString m_file, m_help, m_log, m_lib, m_serverKey, m_base, m_overlay;
    bool m_isMobile = false, m_paging = false, m_overrideSettings = false, m_overrideFile = false;
};

class TKvxCustomConfigInfo : public TPelorinIni {
    Q_OBJECT
public:
    using TPelorinIni::TPelorinIni;
    virtual QString LookupProgramValue(const QString &programId, const QString &column, const QString &def) = 0;
    virtual QString GetConnectString(const QString &programId);
    virtual QString GetHelpPath(const QString &programId);
    virtual QString GetLogPath(const QString &programId);
    virtual void GetProgramList(QStringList &list) = 0;
};

class TKvxConfigInfo : public TKvxCustomConfigInfo {
    Q_OBJECT
public:
    using TKvxCustomConfigInfo::TKvxCustomConfigInfo;
    // column: one of ConnString, HelpFile, LogFile.
    QString LookupProgramValue(const QString &programId, const QString &column, const QString &def) override;
    void GetProgramList(QStringList &list) override;

    // While one stands, each program's row is read once: the start-up's modules look the same
    // few programs up dozens of times. Outside it every lookup reads the row as it is now.
    class LookupSnapshot {
    public:
        LookupSnapshot();
        ~LookupSnapshot();
        LookupSnapshot(const LookupSnapshot &) = delete;
        LookupSnapshot &operator=(const LookupSnapshot &) = delete;
    };
};

QString ApplyConnectionStringOverlay(const QString &base, const QString &overlay);
// The overlay that signs a module's connections in with the SQL login of another configuration
// file (section "SQL", keys "Username" and "Password"). It holds the password: never log or show it.
QString SqlLoginOverlay(const QString &configFilename);
QString FindPelorinIni(const QString &startPath);
QString FindPelorinIniFolder(const QString &startPath);
QString GetLibPath(); // with a trailing delimiter
