#pragma once
// Signature records: which reports are signed and by whom (configuration database), the signed
// documents (rows of the attachment table) and their signature rows, and the datasets through
// which report layouts print the signatures of the document being signed.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class TKvxConfigInfo;
class TKvxSQLDatabase;
class TKvxMSQuery;
class TdtmAttachments;
namespace db {
class Connection;
class DataSet;
} // namespace db

// Kinds of signer.
enum TSignatureType { stInmate = 1, stOfficer = 2, stSupervisor = 3, stWitness = 4, stCaseWorker = 5 };

// A report layout's dataset of the signatures of one kind (the rows of the signature table of
// the current signed document with that SignatureType, by Pos). Its image column is
// SIGNATUREIMAGE.
struct TSignatureDataSet {
    db::DataSet *DataSet = nullptr;
    int SignatureType = 0;
};

class TdtmSignatures : public QObject {
    Q_OBJECT
public:
    explicit TdtmSignatures(QObject *owner = nullptr);
    ~TdtmSignatures() override;

    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbCFG = nullptr;              // "CFG"
    TKvxMSQuery *qrySignatureReports = nullptr;    // CfgSignatureReports
    TKvxMSQuery *qrySignatureFields = nullptr;     // the current report's boxes, by Pos
    TKvxMSQuery *qryAttachment = nullptr;          // the signed document
    TKvxMSQuery *qrySignature = nullptr;           // its signature rows
    TdtmAttachments *Attachments = nullptr;        // writes the signed document's content

    db::Connection *Connection() const { return FConnection; }
    void SetConnection(db::Connection *c);
    // Table names: only the tables the program keeps signed documents and signatures in are
    // taken; another name is refused (db::Error).
    QString AttachmentTableName() const { return FAttachmentTableName; }
    void SetAttachmentTableName(const QString &name);
    QString SignatureTableName() const { return FSignatureTableName; }
    void SetSignatureTableName(const QString &name);
    // ";"-separated signature types left out of every report.
    QString ExcludeSignatureTypes() const;
    void SetExcludeSignatureTypes(const QString &types);
    // ";"-separated owner key values; setting them clears the collected signatures.
    QString AttachedToFKey() const { return FAttachedToFKey; }
    void SetAttachedToFKey(const QString &keyValues);
    QString AttachedToFKeyFields() const { return FKeyFields.join(QLatin1Char(';')); }
    void SetAttachedToFKeyFields(const QString &fields);
    QString AttachmentUniqueKey() const { return FAttachmentUniqueKey; }
    void SetAttachmentUniqueKey(const QString &key);
    QString UserFKey() const { return FUserFKey; }
    void SetUserFKey(const QString &key) { FUserFKey = key; }
    bool ShowNonCapturedSignatures() const { return FShowNonCapturedSignatures; }
    void SetShowNonCapturedSignatures(bool on);

    // True when the report with that key is configured and used; the reports query stays on it and
    // the fields query on its boxes.
    bool ReportsUsed(const QString &reportKey);
    void ListReportsByGroup(const QString &programGroup);

    // The signed document row of a printout of that signature report (owner keys, officer, date
    // added, and the marks of what a right guards in it); its key becomes AttachmentUniqueKey.
    bool CreateAttachmentRecord(const QString &reportKey);
    // The file's bytes and name into the signed document row.
    bool LoadAttachmentFromFile(const QString &fileName, bool deleteAfterwards);
    // A signature row of the current signed document; qrySignature stays on it.
    bool CreateSignatureRecord(int position, int signatureType);
    bool FilterSignatureRecordByPos(int position, int signatureType);
    // Report datasets show no signatures.
    void ClearSignatures();

    // A report module's datasets join those of the others (a dataset given again takes its new
    // kind); each leaves the list when it is destroyed or removed. While a document is being
    // signed they are open on its signature rows, otherwise closed.
    bool AddSignatureDataSets(const QList<TSignatureDataSet> &dataSets);
    void RemoveSignatureDataSets(const QList<db::DataSet *> &dataSets);
    QList<TSignatureDataSet> SignatureDataSets() const { return FArrayOfSignatureDataSets; }
    void RefreshSignatureDataSets();

    // Column names a signature box may name for its image and its binding text.
    static QStringList SignatureImageColumns();
    static QStringList BindingColumns();

private:
    void openFields();
    void refreshSignatureDataSet(db::DataSet *dataSet, int signatureType);

    db::Connection *FConnection = nullptr;
    QString FAttachmentTableName, FSignatureTableName, FAttachmentUniqueKey, FAttachedToFKey, FUserFKey;
    QStringList FKeyFields{QStringLiteral("AttachedToFKey")};
    QStringList FKeyValues;
    QList<int> FExcludeSignatureTypes;
    bool FShowNonCapturedSignatures = false;
    QList<TSignatureDataSet> FArrayOfSignatureDataSets;
};

extern TdtmSignatures *dtmSignatures;
