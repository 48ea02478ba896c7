#pragma once
// The attachment store: whole files, images and web links kept as rows of one attachment table
// (named by the host, from a fixed list) and read back. Content moves in chunks of 512,000 bytes
// as bound blob parameters, never whole through the dataset layer. The list and every read by key
// see only the rows the signed-in user may see (foundation/signin/ConfidentialAttachments.h): a
// signed printout holding what a right guards is not there for anyone without that right.
//
// Typical use by a host:
//     TdtmAttachments store;
//     store.SetConnection(dtmTarvex->dbJAIL);
//     store.SetTableName("TvxAttachments");
//     store.SetAttachedToFKey(bookNo);            // opens the list
//     store.SetUserFKey(officerNo);
//     QString key = store.AddBytesAttachment("Signed.pdf", pdfBytes);   // joins an open transaction
//     QByteArray back = store.ReadAttachment(key);
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "utAttachmentInfo.h"
#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class QImage;
class QTemporaryDir;
class TKvxMSQuery;

// Progress of long operations: (sender: the store, percent 0..100, message).
using TKvxProgressEvent = std::function<void(QObject *sender, int percentDone, const QString &msg)>;

// A web-link attachment cannot be opened.
class EKvxURLOpenError : public db::Error {
public:
    using db::Error::Error;
};

constexpr qint64 kAttachmentChunkSize = 512000;
// Larger files are refused (by the attachments frame on their size, by the store while reading),
// and so are files larger than the database can hold in one value
// (TdtmAttachments::LargestAttachment).
constexpr qint64 kMaxAttachmentSize = 2147483648LL;
// Clipboard, scanner and camera images are stored as JPEG of this quality.
constexpr int kAttachmentJpegQuality = 60;
// Declared length of the FileName column.
constexpr int kAttachmentFileNameLength = 75;

// The attachment tables the store may name (identifiers never come from input).
const QStringList &AttachmentTableNames();

// The refusal text of a file above the largest size `limit` ("[%s] is too large ..."), naming
// the limit.
QString AttachmentTooLargeText(const QString &fileName, qint64 limit);

// The list's size text: "   n bytes", " KB", " MB" (two decimals, right-aligned in 15), " GB".
QString AttachmentSizeText(qint64 bytes);

// A stored file name made safe to be one file name inside a folder of ours: no folder parts,
// drive letters, characters the Windows way forbids, control characters or a lone "." / "..";
// "attachment" when nothing is left.
QString AttachmentDiskFileName(const QString &storedName);

// A web address as an attachment stores it: http or https, with a host and no blanks; throws
// db::Error with a message for the officer otherwise.
QUrl CheckedWebAddress(const QString &text);

class TdtmAttachments : public QObject {
    Q_OBJECT
public:
    explicit TdtmAttachments(QObject *owner = nullptr);
    ~TdtmAttachments() override; // removes the temporary copies that OpenAttachment made

    // --- properties ------------------------------------------------------------------------
    db::Connection *Connection() const { return m_connection; }
    void SetConnection(db::Connection *c);
    QString TableName() const { return m_tableName; }
    void SetTableName(const QString &name); // one of AttachmentTableNames(); else db::Error
    QString AttachedToFKeyFields() const { return m_keyFields.join(';'); }
    void SetAttachedToFKeyFields(const QString &fields); // ";"-separated owner key columns
    QString AttachedToFKey() const { return m_keyValues.join(';'); }
    // ";"-separated owner key values in the order of the key columns; reopens the list (an empty
    // value closes it).
    void SetAttachedToFKey(const QString &values);
    QString AdditionalFieldsForDisplay() const { return m_displayFields.join(';'); }
    void SetAdditionalFieldsForDisplay(const QString &fields);
    QString UserFKey() const { return m_userFKey; }
    void SetUserFKey(const QString &key) { m_userFKey = key; }

    // The largest file the store takes: kMaxAttachmentSize, or less where the connection's
    // database holds less in one value (PostgreSQL: 1 GB).
    qint64 LargestAttachment() const;

    int RecordCount() const;
    bool DataSetActive() const;
    // Every listed row (cached until the list changes).
    const TKvxAttachmentInfoList &AttachmentList();
    // The list's current row, refilled at every call; null when the list is empty or closed.
    const TKvxAttachmentInfo *CurrentAttachment();

    // Events: before and after a row is appended, before a listed row is deleted; after the list
    // was opened, posted, refreshed or a row deleted.
    db::DataSetEvent OnAttachmentBeforeInsert, OnAttachmentAdded, OnAttachmentBeforeDelete;
    std::function<void()> OnAttachmentsUpdated;

    // --- datasets --------------------------------------------------------------------------
    // The list: Description, FileName, DateAdded, Comments, Size, SizeDisplay, AddedByFKey,
    // UniqueKey, the further columns, and the calculated IconIndex; ordered by FileName.
    TKvxMSQuery *qryAttachmentList = nullptr;
    TKvxMSQuery *qryOneAttachment = nullptr;
    // Icons of the listed types: index 0 the generic file icon.
    QList<QIcon> ilAttachmentIcons;

    // --- operations ------------------------------------------------------------------------
    // Inserts an empty attachment row of the owner and answers its UniqueKey (inside whatever
    // transaction the caller holds).
    QString CreateAttachmentRecord();
    // Writes the file's content into the row and names the row after the file; false when no row
    // has the key. A file that cannot be opened or read, is no regular file (a FIFO, a device) or
    // gives more than kMaxAttachmentSize bytes throws db::Error.
    bool LoadAttachmentFromFile(const QString &key, const QString &fileName, const TKvxProgressEvent &progress = {});
    // The same with content in memory.
    bool LoadAttachmentFromBytes(const QString &key, const QString &fileName, const QByteArray &content,
                                 const TKvxProgressEvent &progress = {});
    // Writes the stored content to the file (overwritten); false when no row has the key or its
    // content is null. An empty content gives an empty file.
    bool SaveAttachmentToFile(const QString &key, const QString &fileName, const TKvxProgressEvent &progress = {});
    // The stored content; throws db::Error when there is no such row.
    QByteArray ReadAttachment(const QString &key, const TKvxProgressEvent &progress = {});
    // Saves several attachments into a folder (names made safe, and unique when asked); true
    // when any was written.
    bool SaveAttachmentsToFolder(const QStringList &keys, const QString &folder, const TKvxProgressEvent &progress,
                                 bool makeUnique);
    bool SaveAttachmentsToFolder(const TKvxAttachmentInfoList &list, const QString &folder,
                                 const TKvxProgressEvent &progress, bool makeUnique);
    // Opens the attachment with the desktop's handler for its type (a private temporary copy) or
    // opens its web link. "Attachment not found" when there is no row; EKvxURLOpenError when a
    // link cannot be opened.
    void OpenAttachment(const QString &key, const TKvxProgressEvent &progress = {});

    // Adds in one transaction (a share of the caller's when one is open), then refreshes the list
    // and positions it on the new row; each answers the new key.
    QString AddURLAttachment(const QString &url);
    QString AddImageAttachment(const QImage &image, const QString &fileName); // JPEG, quality 60
    QString AddBytesAttachment(const QString &fileName, const QByteArray &content, const QString &comments = {});
    QString AddFileAttachment(const QString &fileName, const TKvxProgressEvent &progress = {});
    // Several files, all or none.
    QStringList AddFileAttachments(const QStringList &fileNames, const TKvxProgressEvent &progress = {});

    // Sets the comments of a row.
    void SetAttachmentComments(const QString &key, const QString &comments);
    // Deletes the list's current row (the before-delete event and the record lock apply).
    void DeleteCurrentAttachment();

    void RefreshDataSet(); // keeps the current row
    bool LocateAttachment(const QString &key);
    static QString CleanFileName(const QString &name);
    // The folder that holds this store's temporary copies (made on first use, owner-only).
    QString TempCopyFolder();
    // Paths of the temporary copies made so far.
    QStringList TempFiles() const { return m_tempFiles; }
    // The icon index of a file name's type in ilAttachmentIcons.
    int IconIndexFor(const QString &fileName);

private:
    void checkReady() const;
    void refuseTooLarge(const QString &fileName, qint64 size) const;
    QString listSql() const;
    void reopenList();
    void listChanged();
    // The stored length of a row this user may see; `found` says whether there is one.
    qint64 storedLength(const QString &key, bool *exists, bool *found = nullptr);
    // The signed-in user's rights bound with the statement's own values.
    db::Params visibleParams(db::Params params) const;
    void writeChunks(const QString &key, const std::function<qint64(char *, qint64)> &read, qint64 total,
                     const TKvxProgressEvent &progress);
    void readChunks(const QString &key, qint64 n, const std::function<void(const QByteArray &)> &sink,
                    const TKvxProgressEvent &progress);
    bool rowExists(const QString &key);
    void setFileName(const QString &key, const QString &fileName);
    QString addInTransaction(const std::function<void(const QString &key)> &fill);

    db::Connection *m_connection = nullptr;
    QString m_tableName;
    QStringList m_keyFields{QStringLiteral("AttachedToFKey")};
    QStringList m_keyValues;
    QStringList m_displayFields;
    QString m_userFKey;
    QStringList m_tempFiles;
    std::unique_ptr<QTemporaryDir> m_tempDir;
    QHash<QString, int> m_iconTypes; // upper-case extension -> icon index
    TKvxAttachmentInfoList m_attachmentList;
    bool m_listCached = false;
    TKvxAttachmentInfo m_currentAttachment;
};

// (The temporary folder: GetTempDirectory of foundation/forms/KvxHtmlHelp.h.)
// A path that names no existing file: the name (in the temporary folder when asked), or with
// " (2)", " (3)" ... before its extension.
QString GetUniqueFileName(const QString &fileName, bool inTempFolder);
// The desktop's icon for the file's type (by its name; the file need not exist).
void GetAssociatedIcon(const QString &fileName, QIcon *largeIcon, QIcon *smallIcon);
