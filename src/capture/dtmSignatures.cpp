/*
 * Keeps the state of one document being signed and of the reports and boxes it is signed with.
 * FAttachmentUniqueKey ties the parts together: CreateAttachmentRecord sets it,
 * LoadAttachmentFromFile fills that row, and the signature rows are created and looked up under
 * it. Registered report datasets are opened by a refresh only while that key is set. The
 * connection and both table names have to be set first, since the document queries start without
 * either. Opening the reports query reloads the boxes query through afterOpen.
 */
#include "capture/dtmSignatures.h"
#include "capture/dtmAttachments.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/signin/ConfidentialAttachments.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

TdtmSignatures *dtmSignatures = nullptr;

namespace {

// The tables signed documents and signatures may live in: the names reach SQL as identifiers.
const char *const kAttachmentTables[] = {"TvxAttachments"};
const char *const kSignatureTables[] = {"AttachmentSignatures"};
const char *const kOwnerKeyColumns[] = {"AttachedToFKey"};

// Compares the trimmed name without regard to case and returns the list's own spelling, not the
// caller's text: " tvxattachments " gives TvxAttachments. A name outside the list throws
// db::Error. The array is taken by reference so that N is deduced and the loop covers the whole
// list.
template <size_t N> QString fromList(const char *const (&list)[N], const QString &name, const char *what) {
    for (const char *t : list)
        if (name.trimmed().compare(QLatin1String(t), Qt::CaseInsensitive) == 0) return QLatin1String(t);
    throw db::Error(QStringLiteral("'%1' is not a %2.").arg(name, QLatin1String(what)));
}

// Runs inside the catch block of CreateSignatureRecord, so an exception from cancel() must not get
// out: it would skip the message and the false result.
void cancelQuietly(db::DataSet *d) {
    try {
        if (d->isEditing()) d->cancel();
    } catch (...) {
    }
}

} // namespace

TdtmSignatures::TdtmSignatures(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmSignatures"));
    KvxConfigInfo = new TKvxConfigInfo(this);
    dbCFG = TKvxSQLDatabase::Create(this, QStringLiteral("dbCFG"), QStringLiteral("CFG"), KvxConfigInfo);
    // WHERE 1 = 1 lets a filter in &Where start with AND, and leaves valid SQL when the macro is
    // empty.
    qrySignatureReports = NewModuleQuery(
        this, "qrySignatureReports", dbCFG,
        QStringLiteral("SELECT * FROM CfgSignatureReports WHERE 1 = 1 &Where ORDER BY ReportName"));
    qrySignatureReports->readOnly = true;
    // With ShowNonCapturedSignatures at 1 the OR holds whatever Capture is; at 0 only rows with
    // Capture = 1 remain.
    qrySignatureFields = NewModuleQuery(
        this, "qrySignatureFields", dbCFG,
        QStringLiteral("SELECT UniqueKey, Pos, Caption, DeviceType, SignatureField, BindingField, SignatureType, "
                       "ComPort, Capture FROM CfgSignatureFields WHERE ReportTypeFKey = :ReportKey AND "
                       "((:ShowNonCapturedSignatures = 1) OR (Capture = 1)) &ExcludeSigTypeFilter ORDER BY Pos ASC"));
    qrySignatureFields->readOnly = true;
    // The boxes follow the report the reports query is on.
    qrySignatureReports->afterOpen = [this](db::DataSet &) { openFields(); };
    qryAttachment = NewModuleQuery(this, "qryAttachment", nullptr,
                                   QStringLiteral("SELECT * FROM &TableName WHERE UniqueKey = :UNIQUEKEY"));
    qrySignature = NewModuleQuery(this, "qrySignature", nullptr,
                                  QStringLiteral("SELECT * FROM &TableName WHERE AttachmentFKey = :AttachmentFKey &Where"));
    // New rows of a document nobody else sees yet: nothing to lock.
    qryAttachment->RecordLocksMake = false;
    qrySignature->RecordLocksMake = false;
    Attachments = new TdtmAttachments(this);
}

TdtmSignatures::~TdtmSignatures() {
    // Clears the global only when it points here, so destroying another instance leaves the
    // registered one in place.
    if (dtmSignatures == this) dtmSignatures = nullptr;
}

// Datasets registered earlier get the connection here, later ones in AddSignatureDataSets. Nothing
// is reopened; RefreshSignatureDataSets does that.
void TdtmSignatures::SetConnection(db::Connection *c) {
    FConnection = c;
    qryAttachment->setConnection(c);
    qrySignature->setConnection(c);
    Attachments->SetConnection(c);
    for (const TSignatureDataSet &d : FArrayOfSignatureDataSets)
        d.DataSet->setConnection(c);
}

void TdtmSignatures::SetAttachmentTableName(const QString &name) {
    // A blank name clears the setting. A refused name throws before the assignment, so the stored
    // name and the open query stay as they were.
    FAttachmentTableName = name.trimmed().isEmpty() ? QString() : fromList(kAttachmentTables, name, "table of attachments");
    qryAttachment->close();
    qryAttachment->setMacro(QStringLiteral("TableName"), FAttachmentTableName);
    Attachments->SetTableName(FAttachmentTableName);
}

void TdtmSignatures::SetSignatureTableName(const QString &name) {
    FSignatureTableName = name.trimmed().isEmpty() ? QString() : fromList(kSignatureTables, name, "table of signatures");
    qrySignature->close();
    qrySignature->setMacro(QStringLiteral("TableName"), FSignatureTableName);
}

// "2; 4" gives 2 and 4, while "2;x" throws at the x. The conversion to int is what lets openFields
// write the list straight into SQL. An open boxes query keeps its rows; the list counts from the
// next openFields.
void TdtmSignatures::SetExcludeSignatureTypes(const QString &types) {
    FExcludeSignatureTypes.clear();
    for (const QString &t : types.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = t.trimmed().toInt(&ok);
        if (!ok) throw db::Error(QStringLiteral("'%1' is not a signature type.").arg(t.trimmed()));
        FExcludeSignatureTypes << n;
    }
}

QString TdtmSignatures::ExcludeSignatureTypes() const {
    QStringList t;
    for (int n : FExcludeSignatureTypes)
        t << QString::number(n);
    return t.join(QLatin1Char(';'));
}

// A new owner means another document: the current document key is dropped with it, so this has to
// come before CreateAttachmentRecord, not after.
void TdtmSignatures::SetAttachedToFKey(const QString &keyValues) {
    FAttachedToFKey = keyValues;
    FKeyValues = keyValues.split(QLatin1Char(';'));
    ClearSignatures();
}

void TdtmSignatures::SetAttachedToFKeyFields(const QString &fields) {
    // Collected apart, so a refused column throws while FKeyFields still holds the earlier ones.
    QStringList checked;
    for (const QString &f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        checked << fromList(kOwnerKeyColumns, f, "column of owner keys");
    FKeyFields = checked;
}

// Closes and reopens even for an unchanged key, which LoadAttachmentFromFile relies on to read the
// row again. The registered datasets are not refreshed here.
void TdtmSignatures::SetAttachmentUniqueKey(const QString &key) {
    FAttachmentUniqueKey = key;
    qryAttachment->close();
    qryAttachment->setParam(QStringLiteral("UNIQUEKEY"), key);
    qryAttachment->open();
}

void TdtmSignatures::SetShowNonCapturedSignatures(bool on) {
    if (on == FShowNonCapturedSignatures) return;
    FShowNonCapturedSignatures = on;
    // A closed boxes query stays closed; the flag is then read by the next openFields.
    if (qrySignatureFields->isActive()) {
        qrySignatureFields->close();
        openFields();
    }
}

// Rebuilds the boxes query for the row the reports query stands on. With types 2 and 4 excluded
// the macro becomes " AND SignatureType NOT IN (2,4)".
void TdtmSignatures::openFields() {
    qrySignatureFields->close();
    QString filter;
    if (!FExcludeSignatureTypes.isEmpty()) {
        // Numbers checked as they were set.
        filter = QStringLiteral(" AND SignatureType NOT IN (") + ExcludeSignatureTypes().replace(QLatin1Char(';'), QLatin1Char(',')) +
                 QLatin1Char(')');
    }
    // Set even when the filter is empty, or an earlier exclusion would stay in the SQL.
    qrySignatureFields->setMacro(QStringLiteral("ExcludeSigTypeFilter"), filter);
    qrySignatureFields->setParam(QStringLiteral("ShowNonCapturedSignatures"), FShowNonCapturedSignatures ? 1 : 0);
    qrySignatureFields->setParam(QStringLiteral("ReportKey"),
                                 qrySignatureReports->isEmpty()
                                     ? QString()
                                     : qrySignatureReports->fieldByName(QStringLiteral("UniqueKey"))->asString());
    qrySignatureFields->open();
}

// The boxes are reloaded by the open below whatever the answer is. An unknown key returns false
// before the Used field is read, as there is no row to read it from.
bool TdtmSignatures::ReportsUsed(const QString &reportKey) {
    qrySignatureReports->close();
    // The macro brings :ReportKey into the SQL, so it is set before the value.
    qrySignatureReports->setMacro(QStringLiteral("Where"), QStringLiteral("AND UniqueKey = :ReportKey"));
    qrySignatureReports->setParam(QStringLiteral("ReportKey"), reportKey);
    qrySignatureReports->open();
    if (qrySignatureReports->isEmpty()) return false;
    return qrySignatureReports->fieldByName(QStringLiteral("Used"))->asBoolean();
}

void TdtmSignatures::ListReportsByGroup(const QString &programGroup) {
    qrySignatureReports->close();
    qrySignatureReports->setMacro(QStringLiteral("Where"), QStringLiteral("AND ProgramGroup = :ProgramGroup"));
    qrySignatureReports->setParam(QStringLiteral("ProgramGroup"), programGroup);
    qrySignatureReports->open();
}

// Owner columns, user and owner values are handed over on each call, so none linger from an
// earlier document. The connection must be set, as it is dereferenced for the marks.
bool TdtmSignatures::CreateAttachmentRecord(const QString &reportKey) {
    try {
        Attachments->SetAttachedToFKeyFields(FKeyFields.join(QLatin1Char(';')));
        Attachments->SetUserFKey(FUserFKey);
        Attachments->SetAttachedToFKey(FAttachedToFKey);
        const QString key = Attachments->CreateAttachmentRecord();
        // Marked with the row itself: the signed output holds what its report shows to this signer.
        confidentialattachments::Mark(*FConnection, key,
                                      confidentialattachments::SignedReportMarks(
                                          reportKey, confidentialattachments::UserRights().juveniles));
        // Reached only once the row and its marks are written; after a failure the previous key
        // stays. Assigned directly, because LoadAttachmentFromFile opens qryAttachment when the
        // content is in.
        FAttachmentUniqueKey = key;
        return true;
    } catch (const std::exception &) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::error(QStringLiteral("The attachement record could not be created."));
        return false;
    }
}

bool TdtmSignatures::LoadAttachmentFromFile(const QString &fileName, bool deleteAfterwards) {
    try {
        if (!Attachments->LoadAttachmentFromFile(FAttachmentUniqueKey, fileName)) return false;
        // Deleted only after the load has succeeded, so a failed load leaves the source file for
        // another try.
        if (deleteAfterwards) QFile::remove(fileName);
        SetAttachmentUniqueKey(FAttachmentUniqueKey);
        return true;
    } catch (const std::exception &) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::error(QStringLiteral("File cannot be opened. It is most likely used by another application."));
        return false;
    }
}

bool TdtmSignatures::CreateSignatureRecord(int position, int signatureType) {
    try {
        const QString key = NewUniqueKey();
        qrySignature->close();
        // FilterSignatureRecordByPos leaves its condition on type and position in this macro, so
        // it is emptied before the open.
        qrySignature->setMacro(QStringLiteral("Where"), QString());
        qrySignature->setParam(QStringLiteral("AttachmentFKey"), FAttachmentUniqueKey);
        qrySignature->open();
        qrySignature->append();
        qrySignature->fieldByName(QStringLiteral("UniqueKey"))->setValue(key);
        qrySignature->fieldByName(QStringLiteral("AttachmentFKey"))->setValue(FAttachmentUniqueKey);
        qrySignature->fieldByName(QStringLiteral("Pos"))->setValue(position);
        qrySignature->fieldByName(QStringLiteral("SignatureType"))->setValue(signatureType);
        qrySignature->post();
        return true;
    } catch (const std::exception &) {
        // Drops the half-filled row, so that the query is not left in the middle of an insert.
        cancelQuietly(qrySignature);
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::error(QStringLiteral("The signature record could not be created."));
        return false;
    }
}

// Has no catch of its own: unlike in CreateSignatureRecord, a failing query reaches the caller as
// an exception, and false means just that no such row exists.
bool TdtmSignatures::FilterSignatureRecordByPos(int position, int signatureType) {
    qrySignature->close();
    qrySignature->setMacro(QStringLiteral("Where"), QStringLiteral(" AND SignatureType = :SignatureType AND Pos = :Pos"));
    qrySignature->setParam(QStringLiteral("AttachmentFKey"), FAttachmentUniqueKey);
    qrySignature->setParam(QStringLiteral("SignatureType"), signatureType);
    qrySignature->setParam(QStringLiteral("Pos"), position);
    qrySignature->open();
    return !qrySignature->isEmpty();
}

// The key is emptied before the refresh, because refreshSignatureDataSet reads it and leaves the
// datasets closed when it is empty. Stored signature rows are not touched.
void TdtmSignatures::ClearSignatures() {
    FAttachmentUniqueKey.clear();
    qrySignature->close();
    RefreshSignatureDataSets();
}

bool TdtmSignatures::AddSignatureDataSets(const QList<TSignatureDataSet> &dataSets) {
    try {
        // The whole list is checked first, so a missing dataset refuses the batch before one of
        // its datasets is changed.
        for (const TSignatureDataSet &d : dataSets)
            if (!d.DataSet) throw db::Error(QStringLiteral("A signature dataset is missing."));
        for (const TSignatureDataSet &d : dataSets) {
            d.DataSet->close();
            d.DataSet->setConnection(FConnection);
            d.DataSet->readOnly = true;
            // The one signature table of the program: its name is not taken from outside.
            d.DataSet->setSql(QStringLiteral("SELECT * FROM AttachmentSignatures WHERE AttachmentFKey = :AttachmentFKey "
                                             "AND SignatureType = :SignatureType ORDER BY Pos"));
            // Found by pointer: a dataset given again changes its type, where a second entry would
            // also connect destroyed twice.
            auto known = std::find_if(FArrayOfSignatureDataSets.begin(), FArrayOfSignatureDataSets.end(),
                                      [&d](const TSignatureDataSet &k) { return k.DataSet == d.DataSet; });
            if (known != FArrayOfSignatureDataSets.end()) {
                known->SignatureType = d.SignatureType;
            } else {
                FArrayOfSignatureDataSets.append(d);
                // A report module frees its datasets with itself: they leave the list then.
                connect(d.DataSet, &QObject::destroyed, this, [this, gone = d.DataSet] {
                    // The captured pointer is only compared, not dereferenced, as the dataset is
                    // already being destroyed.
                    FArrayOfSignatureDataSets.removeIf([gone](const TSignatureDataSet &k) { return k.DataSet == gone; });
                });
            }
            refreshSignatureDataSet(d.DataSet, d.SignatureType);
        }
        return true;
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / Procedure : TdtmSignatures.AddSignatureDataSets"));
        return false;
    }
}

void TdtmSignatures::RemoveSignatureDataSets(const QList<db::DataSet *> &dataSets) {
    for (db::DataSet *d : dataSets) {
        if (!d) continue;
        // Drops the destroyed connection as well, so that adding the dataset again later connects
        // it just once.
        disconnect(d, &QObject::destroyed, this, nullptr);
        FArrayOfSignatureDataSets.removeIf([d](const TSignatureDataSet &k) { return k.DataSet == d; });
    }
}

void TdtmSignatures::refreshSignatureDataSet(db::DataSet *dataSet, int signatureType) {
    dataSet->close();
    dataSet->setParam(QStringLiteral("SignatureType"), signatureType);
    dataSet->setParam(QStringLiteral("AttachmentFKey"), FAttachmentUniqueKey);
    // Open only while a document is being signed: the layouts then print its signatures.
    if (!FAttachmentUniqueKey.isEmpty() && FConnection) dataSet->open();
}

void TdtmSignatures::RefreshSignatureDataSets() {
    // A copy: a dataset of the list may not outlive a refresh that fails midway.
    const QList<TSignatureDataSet> sets = FArrayOfSignatureDataSets;
    for (const TSignatureDataSet &d : sets)
        refreshSignatureDataSet(d.DataSet, d.SignatureType);
}

QStringList TdtmSignatures::SignatureImageColumns() {
    return {QStringLiteral("SIGNATUREIMAGE")};
}

QStringList TdtmSignatures::BindingColumns() {
    return {QStringLiteral("BINDINGINFO")};
}
