/*
 * Stores files as rows of an attachment table, lists those of one owner, and copies them back to
 * disk or opens them. The connection, table and owner columns are set first; SetAttachedToFKey
 * then opens the list. Adding creates a row with empty content and fills it in the same
 * transaction, while writeChunks and readChunks move the bytes in pieces. The list query's events
 * drop the cached AttachmentList, which is rebuilt when next asked for. Statements that list or
 * read attachments carry the confidentiality condition, and opened copies live in a private
 * temporary folder until destruction.
 */
#include "dtmAttachments.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/forms/KvxHtmlHelp.h"
#include "foundation/signin/ConfidentialAttachments.h"
#include "platform/db/BlobRange.h"
#include "platform/desktop/OpenFile.h"
#include "platform/files/RegularFileReader.h"
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLocale>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <algorithm>

namespace {

const QString kProcessing = QStringLiteral("Processing attachment...");

// Without a callback nothing happens. A total of 0 reports 0 percent instead of dividing by zero,
// and 300 of 400 bytes reports 75; the clamp holds a file that grew while being read at 100.
void report(const TKvxProgressEvent &progress, QObject *sender, qint64 done, qint64 total) {
    if (!progress) return;
    const int pct = total > 0 ? int(std::clamp<qint64>(done * 100 / total, 0, 100)) : 0;
    progress(sender, pct, kProcessing);
}

// Owner key columns and further columns are checked against the table's columns: only names the
// table really has reach the SQL.
QString checkedColumn(db::Connection *c, const QString &table, const QString &name) {
    // The comparison ignores case and outer blanks, but the table's own spelling is returned, so
    // the caller's text is not what gets built into the statement.
    const QString n = name.trimmed();
    for (const QString &col : c->tableColumns(table))
        if (col.compare(n, Qt::CaseInsensitive) == 0) return col;
    throw db::Error(QStringLiteral("The attachment table %1 has no column \"%2\".").arg(table, n));
}

// Empty entries inside the text are kept, because key columns and key values are matched by
// position: "a;;b" gives three entries. Only a wholly blank text gives an empty list.
QStringList splitList(const QString &text) {
    QStringList out;
    for (const QString &p : text.split(';')) out << p.trimmed();
    if (out.size() == 1 && out.first().isEmpty()) out.clear();
    return out;
}

// The SQL of an empty (not null) blob value.
QString emptyBlob(db::Backend b) {
    return b == db::Backend::SQLite ? QStringLiteral("X''") : QStringLiteral("decode('', 'hex')");
}

// A name cut to the FileName column, keeping its extension.
QString fitFileName(const QString &name) {
    if (name.size() <= kAttachmentFileNameLength) return name;
    const int dot = name.lastIndexOf('.');
    // An extension counts up to 10 characters with its dot; a longer tail is cut like the rest of
    // the name. A leading dot does not start an extension. The shortened name comes out at exactly
    // the column's length.
    const QString ext = dot > 0 && name.size() - dot <= 10 ? name.mid(dot) : QString();
    return name.left(kAttachmentFileNameLength - ext.size()) + ext;
}

// The URL of an Internet shortcut's text ("[InternetShortcut]" / "URL=").
QString shortcutUrl(const QByteArray &content) {
    bool inSection = false;
    for (const QByteArray &raw : content.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.startsWith('[')) {
            inSection = line.compare(QLatin1String("[InternetShortcut]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        // Only the first equals sign splits the line, so those in the address's own query survive.
        // A URL key in another section is ignored.
        const int eq = line.indexOf('=');
        if (inSection && eq > 0 && line.left(eq).trimmed().compare(QLatin1String("URL"), Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace

const QStringList &AttachmentTableNames() {
    static const QStringList names{QStringLiteral("TvxAttachments")};
    return names;
}

QString AttachmentTooLargeText(const QString &fileName, qint64 limit) {
    return QStringLiteral(
               "[%1] is too large to be added as an attachment. The largest file this database can "
               "store is %2 bytes (%3).")
        .arg(fileName, QLocale(QLocale::English).toString(limit), AttachmentSizeText(limit).trimmed());
}

QString AttachmentDiskFileName(const QString &storedName) {
    // The order matters: control characters go first, then the folder parts, then forbidden
    // characters, and leading dots last, since removing a character may bring a dot to the front.
    // "..\x\.a|b.txt" becomes ".a|b.txt", then ".ab.txt", then "ab.txt".
    QString s;
    for (QChar ch : storedName) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f || ch.category() == QChar::Other_Control) continue;
        s += ch;
    }
    // Folder parts: only what follows the last separator of either kind counts.
    s = s.mid(std::max(s.lastIndexOf('/'), s.lastIndexOf('\\')) + 1);
    s = TdtmAttachments::CleanFileName(s).trimmed();
    while (s.startsWith('.')) s.remove(0, 1);
    // A name such as ".." has nothing left by now, and a file still needs a name.
    if (s.isEmpty()) s = QStringLiteral("attachment");
    return s;
}

QUrl CheckedWebAddress(const QString &text) {
    const QString t = text.trimmed();
    const QUrl url(t, QUrl::StrictMode);
    // The scheme is compared in lower case, and only the two web schemes pass, so a file path or a
    // script address cannot reach the desktop's opener through here.
    const QString scheme = url.scheme().toLower();
    bool blank = false;
    for (QChar ch : t) blank = blank || ch.isSpace() || ch.unicode() < 0x20;
    if (t.isEmpty() || blank || !url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        throw db::Error(QStringLiteral("\"%1\" is not a web address. Enter an address beginning with http:// or "
                                       "https://, without spaces.")
                            .arg(t));
    return url;
}

// --- the store ---------------------------------------------------------------------------------

TdtmAttachments::TdtmAttachments(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmAttachments"));
    qryAttachmentList = new TKvxMSQuery(this);
    qryAttachmentList->setObjectName(QStringLiteral("qryAttachmentList"));
    qryAttachmentList->addCalculatedField(QStringLiteral("IconIndex"), db::FieldType::Integer);
    qryAttachmentList->addCalculatedField(QStringLiteral("SizeDisplay"), db::FieldType::String);
    // These two columns are not in the table. They are worked out per row from FileName and Size,
    // so listSql must keep selecting both.
    qryAttachmentList->onCalcFields = [this](db::DataSet &ds) {
        ds.fieldByName(QStringLiteral("IconIndex"))->setValue(IconIndexFor(ds.fieldByName("FileName")->asString()));
        ds.fieldByName(QStringLiteral("SizeDisplay"))->setValue(AttachmentSizeText(ds.fieldByName("Size")->asInteger()));
    };
    // Opening, posting and deleting all end in listChanged, so the cached list cannot outlive a
    // change made through this query.
    qryAttachmentList->afterOpen = [this](db::DataSet &) { listChanged(); };
    qryAttachmentList->afterPost = [this](db::DataSet &) { listChanged(); };
    qryAttachmentList->afterDelete = [this](db::DataSet &) { listChanged(); };
    // The handler is looked up when the event happens, so the owner may set or replace it after
    // construction.
    qryAttachmentList->beforeDelete = [this](db::DataSet &ds) {
        if (OnAttachmentBeforeDelete) OnAttachmentBeforeDelete(ds);
    };
    // reopenList sets only the owner values; the parameters of the visibility condition in listSql
    // are left to this binding.
    confidentialattachments::BindWhenOpened(*qryAttachmentList);
    qryOneAttachment = new TKvxMSQuery(this);
    qryOneAttachment->setObjectName(QStringLiteral("qryOneAttachment"));
    qryOneAttachment->beforeInsert = [this](db::DataSet &ds) {
        if (OnAttachmentBeforeInsert) OnAttachmentBeforeInsert(ds);
    };
    // Index 0 is the plain file icon, which IconIndexFor falls back on. It must stay the first
    // entry.
    ilAttachmentIcons << QFileIconProvider().icon(QFileIconProvider::File);
}

TdtmAttachments::~TdtmAttachments() {
    for (const QString &f : std::as_const(m_tempFiles)) QFile::remove(f);
    // The folder goes with m_tempDir (with anything still in it).
}

// Steps are powers of 1024: 1023 is shown in bytes, 1024 as 1.00 KB and 1536 as 1.50 KB. Up to MB
// the number is padded on the left to 15 places so a column lines up; text inside a sentence must
// be trimmed, as AttachmentTooLargeText does. GB has six decimals and no padding.
QString AttachmentSizeText(qint64 n) {
    if (n < 1024) return QStringLiteral("%1 bytes").arg(n, 15);
    if (n < 1048576) return QStringLiteral("%1 KB").arg(double(n) / 1024.0, 15, 'f', 2);
    if (n < 1073741824) return QStringLiteral("%1 MB").arg(double(n) / 1048576.0, 15, 'f', 2);
    return QStringLiteral("%1 GB").arg(QString::number(double(n) / 1073741824.0, 'f', 6));
}

// Both queries are closed before they change connection. The list is not reopened here;
// SetAttachedToFKey does that.
void TdtmAttachments::SetConnection(db::Connection *c) {
    m_connection = c;
    qryAttachmentList->close();
    qryAttachmentList->setConnection(c);
    qryOneAttachment->close();
    qryOneAttachment->setConnection(c);
}

void TdtmAttachments::SetTableName(const QString &name) {
    // The table name is placed into SQL as text, so it must be one of the known names. Case and
    // outer blanks are ignored and the listed spelling is kept.
    const auto &names = AttachmentTableNames();
    const auto it = std::find_if(names.begin(), names.end(),
                                 [&](const QString &n) { return n.compare(name.trimmed(), Qt::CaseInsensitive) == 0; });
    if (it == names.end()) throw db::Error(QStringLiteral("\"%1\" is not an attachment table.").arg(name));
    m_tableName = *it;
    // The single-row query is closed before its statement changes; an open list is run again on
    // the new table.
    qryOneAttachment->close();
    qryOneAttachment->setSql(QStringLiteral("SELECT * FROM %1 WHERE UniqueKey = :UniqueKey").arg(m_tableName));
    if (qryAttachmentList->isActive()) reopenList();
}

void TdtmAttachments::SetAttachedToFKeyFields(const QString &fields) {
    // Nothing is reopened here. The columns take effect with the next SetAttachedToFKey or other
    // reopening, so set them before the values.
    m_keyFields = splitList(fields);
    if (m_keyFields.isEmpty()) m_keyFields << QStringLiteral("AttachedToFKey");
}

void TdtmAttachments::SetAttachedToFKey(const QString &values) {
    // Values pair with the key columns by position: the first value belongs to the first column.
    m_keyValues = splitList(values);
    reopenList();
}

void TdtmAttachments::SetAdditionalFieldsForDisplay(const QString &fields) {
    m_displayFields = splitList(fields);
    if (qryAttachmentList->isActive()) reopenList();
}

qint64 TdtmAttachments::LargestAttachment() const {
    checkReady();
    // The program's own limit and the database's both apply; the smaller one wins.
    return std::min(kMaxAttachmentSize, db::largestBlobValue(*m_connection));
}

void TdtmAttachments::refuseTooLarge(const QString &fileName, qint64 size) const {
    // Refused before a byte is written: the database would fail in the middle of the write.
    if (const qint64 limit = LargestAttachment(); size > limit)
        throw db::Error(AttachmentTooLargeText(QFileInfo(fileName).fileName(), limit));
}

void TdtmAttachments::checkReady() const {
    if (!m_connection) throw db::Error(QStringLiteral("The attachment store has no connection."));
    if (m_tableName.isEmpty()) throw db::Error(QStringLiteral("The attachment store has no table."));
}

// The statement asks for the content's length rather than the content, so listing large files
// stays cheap. &Where remains a macro that reopenList fills. Each further display column is
// checked and appended as ", Name" after UniqueKey.
QString TdtmAttachments::listSql() const {
    QString extra;
    for (const QString &f : m_displayFields) extra += QStringLiteral(", ") + checkedColumn(m_connection, m_tableName, f);
    // Only what this user may see is listed.
    return QStringLiteral(
               "SELECT Description, FileName, DateAdded, Comments, ISNULL(LENGTH(Attachment), 0) AS Size, "
               "AddedByFKey, UniqueKey%1 FROM %2 (READUNCOMMITTED) WHERE &Where AND %3 ORDER BY FileName")
        .arg(extra, m_tableName, confidentialattachments::Visible(m_tableName));
}

void TdtmAttachments::reopenList() {
    // The old rows and the cached list go first, so an error further down leaves a closed list
    // rather than another owner's attachments.
    qryAttachmentList->close();
    m_listCached = false;
    m_attachmentList.Clear();
    // No owner means an empty list, not all rows of the table. The query stays closed, so
    // afterOpen does not fire and the owner is told directly.
    if (m_keyValues.isEmpty()) {
        if (OnAttachmentsUpdated) OnAttachmentsUpdated();
        return;
    }
    checkReady();
    // The owner's values are bound, never written into the SQL.
    QString where = QStringLiteral(" 1 = 1");
    // With columns "A;B" and values "1;2" this gives " 1 = 1 AND A = :OWNERKEY0 AND B =
    // :OWNERKEY1". Fewer values than columns are accepted and leave the later columns out of the
    // condition.
    for (int i = 0; i < m_keyValues.size(); ++i) {
        if (i >= m_keyFields.size())
            throw db::Error(QStringLiteral("More owner key values than owner key columns were given."));
        where += QStringLiteral(" AND %1 = :OWNERKEY%2").arg(checkedColumn(m_connection, m_tableName, m_keyFields[i])).arg(i);
    }
    qryAttachmentList->setSql(listSql());
    qryAttachmentList->setMacro(QStringLiteral("Where"), where);
    qryAttachmentList->setSql(listSql()); // the parameters the macro brings in
    for (int i = 0; i < m_keyValues.size(); ++i)
        qryAttachmentList->setParam(QStringLiteral("OWNERKEY%1").arg(i), m_keyValues[i]);
    // afterOpen runs listChanged, which tells the owner; no separate call is needed here.
    qryAttachmentList->open();
}

// Only drops the cache; AttachmentList fills it again on demand, so several changes in a row cost
// one rebuild.
void TdtmAttachments::listChanged() {
    m_listCached = false;
    m_attachmentList.Clear();
    if (OnAttachmentsUpdated) OnAttachmentsUpdated();
}

int TdtmAttachments::RecordCount() const {
    return qryAttachmentList->isActive() ? qryAttachmentList->recordCount() : 0;
}

bool TdtmAttachments::DataSetActive() const { return qryAttachmentList->isActive(); }

namespace {
void fillInfo(TKvxAttachmentInfo &info, db::DataSet *ds, const QList<QIcon> &icons) {
    info.UniqueKey = ds->fieldByName(QStringLiteral("UniqueKey"))->asString();
    info.FileName = ds->fieldByName(QStringLiteral("FileName"))->asString();
    info.Size = ds->fieldByName(QStringLiteral("Size"))->asInteger();
    info.DateAdded = ds->fieldByName(QStringLiteral("DateAdded"))->asDateTime();
    info.Comments = ds->fieldByName(QStringLiteral("Comments"))->asString();
    info.AddedByFKey = ds->fieldByName(QStringLiteral("AddedByFKey"))->asString();
    const int icon = int(ds->fieldByName(QStringLiteral("IconIndex"))->asInteger());
    // An index outside the icon list gives an empty icon instead of reading past its end.
    info.Icon = icon >= 0 && icon < icons.size() ? icons[icon] : QIcon();
}
} // namespace

// Builds the list by walking the query's own cursor, then serves it from the cache. The entries
// belong to the store and last until the next change clears the list, so callers should keep keys
// rather than pointers.
const TKvxAttachmentInfoList &TdtmAttachments::AttachmentList() {
    if (!m_listCached && qryAttachmentList->isActive()) {
        m_attachmentList.Clear();
        db::DataSet *ds = qryAttachmentList;
        // Views bound to the query must not follow the walk; the record that was current is
        // restored before they are switched on again.
        ds->disableControls();
        const int at = ds->recNo();
        for (int r = 0; r < ds->recordCount(); ++r) {
            ds->setRecNo(r);
            auto info = std::make_unique<TKvxAttachmentInfo>();
            fillInfo(*info, ds, ilAttachmentIcons);
            m_attachmentList.Add(std::move(info));
        }
        if (at >= 0) ds->setRecNo(at);
        ds->enableControls();
        // Set last, so a walk broken off by an error is not taken for a complete list.
        m_listCached = true;
    }
    return m_attachmentList;
}

// Answers the address of one member that each call overwrites, so copy what must outlast the next
// call. Null when the list is closed or empty.
const TKvxAttachmentInfo *TdtmAttachments::CurrentAttachment() {
    if (!qryAttachmentList->isActive() || qryAttachmentList->isEmpty()) return nullptr;
    fillInfo(m_currentAttachment, qryAttachmentList, ilAttachmentIcons);
    return &m_currentAttachment;
}

// --- rows and content --------------------------------------------------------------------------

QString TdtmAttachments::CreateAttachmentRecord() {
    checkReady();
    const QString key = NewUniqueKey();
    // No row has the new key yet, so this opens an empty result on the right table, ready for the
    // append.
    ReopenWithParam(qryOneAttachment, QStringLiteral("UniqueKey"), key);
    qryOneAttachment->append();
    qryOneAttachment->fieldByName(QStringLiteral("UniqueKey"))->setValue(key);
    // Stops at the shorter of the two lists, so columns without a value are not set here.
    for (int i = 0; i < m_keyFields.size() && i < m_keyValues.size(); ++i)
        qryOneAttachment->fieldByName(checkedColumn(m_connection, m_tableName, m_keyFields[i]))->setValue(m_keyValues[i]);
    qryOneAttachment->fieldByName(QStringLiteral("AddedByFKey"))->setValue(m_userFKey);
    qryOneAttachment->fieldByName(QStringLiteral("DateAdded"))->setValue(QDateTime::currentDateTime());
    qryOneAttachment->post();
    // Called while the posted row is still current in the query; its content is not there yet.
    if (OnAttachmentAdded) OnAttachmentAdded(*qryOneAttachment);
    qryOneAttachment->close();
    // Never null: the content starts empty.
    m_connection->execute(QStringLiteral("UPDATE %1 SET Attachment = %2 WHERE UniqueKey = :KEY")
                              .arg(m_tableName, emptyBlob(m_connection->backend())),
                          {{QStringLiteral("KEY"), key}});
    return key;
}

// Has no confidentiality condition: it asks whether the row is there at all, not whether this user
// may see it.
bool TdtmAttachments::rowExists(const QString &key) {
    return !m_connection
                ->rows(QStringLiteral("SELECT UniqueKey FROM %1 WHERE UniqueKey = :KEY").arg(m_tableName),
                       {{QStringLiteral("KEY"), key}})
                .isEmpty();
}

void TdtmAttachments::setFileName(const QString &key, const QString &fileName) {
    m_connection->execute(QStringLiteral("UPDATE %1 SET FileName = :NAME WHERE UniqueKey = :KEY").arg(m_tableName),
                          {{QStringLiteral("NAME"), fitFileName(fileName)}, {QStringLiteral("KEY"), key}});
}

void TdtmAttachments::writeChunks(const QString &key, const std::function<qint64(char *, qint64)> &read,
                                  qint64 total, const TKvxProgressEvent &progress) {
    const db::Backend b = m_connection->backend();
    // Appending each chunk to the column rewrites the whole value every time (quadratic in the
    // file's size); the chunks are gathered in a temporary table of the session instead and put
    // together by the server in one write. It is the caller's transaction, so a failure leaves
    // nothing.
    const bool own = !m_connection->inTransaction();
    if (own) m_connection->startTransaction();
    try {
        m_connection->execute(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS tvx_attachment_chunk "
                                             "(ChunkKey varchar(22), ChunkNo int, Chunk %1)")
                                  .arg(b == db::Backend::SQLite ? QStringLiteral("BLOB") : QStringLiteral("bytea")));
        // Pieces under this key from an earlier load in the same session would otherwise be joined
        // into the new content.
        m_connection->execute(QStringLiteral("DELETE FROM tvx_attachment_chunk WHERE ChunkKey = :KEY"),
                              {{QStringLiteral("KEY"), key}});
        const QString insert = QStringLiteral(
            "INSERT INTO tvx_attachment_chunk (ChunkKey, ChunkNo, Chunk) VALUES (:KEY, :NO, :CHUNK)");
        QByteArray buffer(int(kAttachmentChunkSize), Qt::Uninitialized);
        qint64 written = 0;
        int no = 0;
        for (;;) {
            // Zero and negative results both end the loop, so a reader that fails must throw; a
            // negative answer alone would store a shortened file as if complete.
            const qint64 n = read(buffer.data(), kAttachmentChunkSize);
            if (n <= 0) break;
            // Reported before the piece is written, so the first call shows 0 percent.
            report(progress, this, written, total);
            // fromRawData does not copy: the value points into the buffer, which the next read
            // overwrites. The insert must be finished with it when this call returns.
            db::executeWithBlobs(*m_connection, insert,
                                 {{QStringLiteral("KEY"), key},
                                  {QStringLiteral("NO"), no++},
                                  {QStringLiteral("CHUNK"), QByteArray::fromRawData(buffer.constData(), int(n))}});
            written += n;
        }
        // SQLite's group_concat answers text: the value is made a blob again. Its input is read
        // in the subquery's order.
        const QString assemble =
            b == db::Backend::SQLite
                ? QStringLiteral("UPDATE %1 SET Attachment = ISNULL((SELECT CAST(group_concat(Chunk, '') AS BLOB) FROM "
                                 "(SELECT Chunk FROM tvx_attachment_chunk WHERE ChunkKey = :KEY ORDER BY ChunkNo)), X'') "
                                 "WHERE UniqueKey = :KEY")
                : QStringLiteral("UPDATE %1 SET Attachment = ISNULL((SELECT string_agg(Chunk, decode('', 'hex') ORDER "
                                 "BY ChunkNo) FROM tvx_attachment_chunk WHERE ChunkKey = :KEY), decode('', 'hex')) "
                                 "WHERE UniqueKey = :KEY");
        // An empty source inserts no pieces, and joining none gives null; the ISNULL in the
        // statement turns that into an empty value, so an empty file is stored as 0 bytes.
        m_connection->execute(assemble.arg(m_tableName), {{QStringLiteral("KEY"), key}});
        // The temporary table lasts as long as the session, so the pieces are removed once they
        // are joined.
        m_connection->execute(QStringLiteral("DELETE FROM tvx_attachment_chunk WHERE ChunkKey = :KEY"),
                              {{QStringLiteral("KEY"), key}});
        if (own) m_connection->commit();
    } catch (...) {
        // The transaction may already be over, for example after a failed commit, and then there
        // is nothing to roll back.
        if (own && m_connection->inTransaction()) m_connection->rollback();
        // Passed on so that a surrounding transaction of the caller can be undone as well.
        throw;
    }
}

bool TdtmAttachments::LoadAttachmentFromFile(const QString &key, const QString &fileName,
                                             const TKvxProgressEvent &progress) {
    checkReady();
    // A missing row is answered with false, before the file is opened.
    if (!rowExists(key)) return false;
    // Only a regular file, and the size limit counted on what is read: a file may grow after the
    // officer picked it.
    const qint64 limit = LargestAttachment();
    files::RegularFileReader f(limit);
    if (!f.open(fileName))
        throw db::Error(QStringLiteral("The file \"%1\" cannot be read: %2").arg(fileName, f.errorString()));
    // Tests the size at opening. The reader carries the same limit for bytes that arrive later,
    // which the callback below reports as too large.
    refuseTooLarge(fileName, f.size());
    setFileName(key, QFileInfo(fileName).fileName());
    writeChunks(key,
                [&](char *buf, qint64 max) {
                    const qint64 n = f.read(buf, max);
                    if (n < 0 && f.tooLarge())
                        throw db::Error(AttachmentTooLargeText(QFileInfo(fileName).fileName(), limit));
                    // Failures become exceptions here because writeChunks takes a negative count
                    // for the end of the data.
                    if (n < 0)
                        throw db::Error(QStringLiteral("The file \"%1\" cannot be read: %2").arg(fileName, f.errorString()));
                    return n;
                },
                f.size(), progress);
    // The list shows name and size, both just changed, so it is read again and placed on this row.
    // With a closed list neither call does anything.
    RefreshDataSet();
    LocateAttachment(key);
    return true;
}

bool TdtmAttachments::LoadAttachmentFromBytes(const QString &key, const QString &fileName, const QByteArray &content,
                                              const TKvxProgressEvent &progress) {
    checkReady();
    if (!rowExists(key)) return false;
    refuseTooLarge(fileName, content.size());
    // Only the last part of a path is stored as the name.
    setFileName(key, QFileInfo(fileName).fileName());
    qint64 at = 0;
    writeChunks(key,
                [&](char *buf, qint64 max) {
                    // Hands out the content piece by piece: with 10 bytes and a piece size of 4
                    // the calls give 4, 4, 2 and then 0, which ends the loop in writeChunks.
                    const qint64 n = std::min<qint64>(max, content.size() - at);
                    memcpy(buf, content.constData() + at, size_t(n));
                    at += n;
                    return n;
                },
                content.size(), progress);
    RefreshDataSet();
    LocateAttachment(key);
    return true;
}

qint64 TdtmAttachments::storedLength(const QString &key, bool *exists, bool *found) {
    // A row this user may not see is not there for him.
    const auto r = m_connection->rows(
        QStringLiteral("SELECT LENGTH(Attachment) FROM %1 (READUNCOMMITTED) WHERE UniqueKey = :KEY AND %2")
            .arg(m_tableName, confidentialattachments::Visible(m_tableName)),
        visibleParams({{QStringLiteral("KEY"), key}}));
    // Two answers are kept apart: found means a visible row, exists means that its content is also
    // not null. ReadAttachment needs the first and gives empty bytes for null content;
    // SaveAttachmentToFile needs the second and writes no file.
    if (found) *found = !r.isEmpty();
    *exists = !r.isEmpty() && !r.first().value(0).isNull();
    return *exists ? r.first().value(0).toLongLong() : 0;
}

db::Params TdtmAttachments::visibleParams(db::Params params) const {
    // Supplies the values that the Visible condition refers to, so statements run directly on the
    // connection with that condition need their parameters passed through here.
    confidentialattachments::Bind(params, confidentialattachments::UserRights());
    return params;
}

void TdtmAttachments::readChunks(const QString &key, qint64 n, const std::function<void(const QByteArray &)> &sink,
                                 const TKvxProgressEvent &progress) {
    // The offset counts from 1 and is turned into a zero-based position for the read. With n = 10
    // and a piece size of 4 it takes 1, 5 and 9, reading 4, 4 and 2 bytes; n = 0 reads nothing.
    for (qint64 offset = 1; offset <= n; offset += kAttachmentChunkSize) {
        report(progress, this, offset - 1, n);
        const qint64 count = std::min<qint64>(kAttachmentChunkSize, n - offset + 1);
        // This read goes by key alone. Callers get n from storedLength first, and that is where
        // the user's right to see the row is checked.
        const QByteArray chunk = db::readBlobRange(*m_connection, m_tableName, QStringLiteral("Attachment"),
                                                   QStringLiteral("UniqueKey"), key, offset - 1, count);
        // The length was asked in an earlier statement, so the row may have changed since. A short
        // piece stops the copy instead of passing on damaged content.
        if (chunk.size() != count)
            throw db::Error(QStringLiteral("The stored attachment is incomplete: %1 of %2 bytes could be read. It may "
                                           "have been changed or removed meanwhile; refresh the list and try again.")
                                .arg(offset - 1 + chunk.size())
                                .arg(n));
        sink(chunk);
    }
}

bool TdtmAttachments::SaveAttachmentToFile(const QString &key, const QString &fileName,
                                           const TKvxProgressEvent &progress) {
    checkReady();
    bool exists = false;
    // Asked before the file is opened, because opening truncates: an unknown key must not empty a
    // file that is already there.
    const qint64 n = storedLength(key, &exists);
    if (!exists) return false;
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw db::Error(QStringLiteral("The file \"%1\" cannot be written: %2").arg(fileName, f.errorString()));
    try {
        readChunks(key, n,
                   [&](const QByteArray &chunk) {
                       if (f.write(chunk) != chunk.size())
                           throw db::Error(
                               QStringLiteral("The file \"%1\" cannot be written: %2").arg(fileName, f.errorString()));
                   },
                   progress);
        // Writes are buffered, so a full disk may show itself only now, after every write seemed
        // to succeed.
        if (!f.flush())
            throw db::Error(QStringLiteral("The file \"%1\" cannot be written: %2").arg(fileName, f.errorString()));
    } catch (...) {
        // No half file is left behind.
        f.close();
        // This also removes a file that stood under the name before, since opening has already
        // emptied it.
        f.remove();
        throw;
    }
    return true;
}

QByteArray TdtmAttachments::ReadAttachment(const QString &key, const TKvxProgressEvent &progress) {
    checkReady();
    bool exists = false, found = false;
    const qint64 n = storedLength(key, &exists, &found);
    if (!found) throw db::Error(QStringLiteral("Attachment not found"));
    QByteArray out;
    // The length is known, so room is made once instead of growing with each piece.
    out.reserve(n);
    readChunks(key, n, [&](const QByteArray &chunk) { out += chunk; }, progress);
    return out;
}

bool TdtmAttachments::SaveAttachmentsToFolder(const QStringList &keys, const QString &folder,
                                              const TKvxProgressEvent &progress, bool makeUnique) {
    checkReady();
    bool any = false;
    // Without keys the IN list below would be empty, which is not valid SQL everywhere.
    if (keys.isEmpty()) return false;
    QStringList marks;
    db::Params params;
    // Each key gets a parameter of its own, :K0, :K1 and so on, so keys are not written into the
    // statement.
    for (int i = 0; i < keys.size(); ++i) {
        marks << QStringLiteral(":K%1").arg(i);
        params.set(QStringLiteral("K%1").arg(i), keys[i]);
    }
    const auto rows =
        m_connection->rows(QStringLiteral("SELECT UniqueKey, FileName FROM %1 (READUNCOMMITTED) WHERE "
                                          "UniqueKey IN (%2) AND %3 ORDER BY FileName, DateAdded, UniqueKey")
                               .arg(m_tableName, marks.join(QStringLiteral(", ")),
                                    confidentialattachments::Visible(m_tableName)),
                           visibleParams(params));
    const QString dir = QDir(folder).absolutePath() + QLatin1Char('/');
    for (const auto &r : rows) {
        // The stored name is reduced to a plain file name, which keeps the target inside the
        // chosen folder.
        QString target = dir + AttachmentDiskFileName(r.value(1).toString());
        // Rows may share a name. With makeUnique the second "a.txt" becomes "a (2).txt", and the
        // query's ordering decides which one gets the number; without it the later row overwrites
        // the earlier.
        if (makeUnique) target = GetUniqueFileName(target, false);
        // The save stands on the left of the || on purpose: the other way round, the first success
        // would skip all remaining files.
        any = SaveAttachmentToFile(r.value(0).toString(), target, progress) || any;
    }
    return any;
}

bool TdtmAttachments::SaveAttachmentsToFolder(const TKvxAttachmentInfoList &list, const QString &folder,
                                              const TKvxProgressEvent &progress, bool makeUnique) {
    QStringList keys;
    // Keys are copied out of the list, so the saving below no longer depends on its entries.
    for (const TKvxAttachmentInfo *info : list) keys << info->UniqueKey;
    return SaveAttachmentsToFolder(keys, folder, progress, makeUnique);
}

QString TdtmAttachments::TempCopyFolder() {
    // Made on first use and kept for the life of the store, so all opened copies share one folder.
    if (!m_tempDir) {
        // A folder of our own (owner-only), inside the user's temporary folder.
        const QString base = GetTempDirectory(true);
        if (base.isEmpty())
            throw db::Error(QStringLiteral("A temporary folder for the attachment cannot be made safely."));
        m_tempDir = std::make_unique<QTemporaryDir>(base + QStringLiteral("tvx-attachments-XXXXXX"));
        if (!m_tempDir->isValid()) {
            const QString why = m_tempDir->errorString();
            // An invalid folder object is dropped so that the next call tries again instead of
            // returning its path.
            m_tempDir.reset();
            throw db::Error(QStringLiteral("A temporary folder for the attachment cannot be made: %1").arg(why));
        }
        QFile::setPermissions(m_tempDir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return m_tempDir->path();
}

void TdtmAttachments::OpenAttachment(const QString &key, const TKvxProgressEvent &progress) {
    checkReady();
    const auto r = m_connection->rows(QStringLiteral("SELECT FileName FROM %1 WHERE UniqueKey = :KEY AND %2")
                                          .arg(m_tableName, confidentialattachments::Visible(m_tableName)),
                                      visibleParams({{QStringLiteral("KEY"), key}}));
    if (r.isEmpty()) throw db::Error(QStringLiteral("Attachment not found"));
    const QString name = r.first().value(0).toString().trimmed();
    // A stored shortcut is opened as a web address, after the same check as on entry, and is not
    // written to disk. One without a URL entry falls through and is opened as an ordinary file.
    if (name.endsWith(QLatin1String(".url"), Qt::CaseInsensitive)) {
        const QString url = shortcutUrl(ReadAttachment(key));
        if (!url.isEmpty()) {
            QUrl checked;
            try {
                checked = CheckedWebAddress(url);
            } catch (const db::Error &e) {
                // Rethrown as the URL error, so callers meet the same type for a bad address and
                // for a missing browser.
                throw EKvxURLOpenError(QStringLiteral("Error opening URL \"%1\": %2").arg(url, e.message()));
            }
            if (!desktop::openUrl(checked))
                throw EKvxURLOpenError(QStringLiteral("Error opening URL \"%1\": %2")
                                           .arg(url, QStringLiteral("No program is set up to open web addresses.")));
            return;
        }
    }
    // The stored name is only ever one file name inside our own folder.
    const QString target = GetUniqueFileName(TempCopyFolder() + QLatin1Char('/') + AttachmentDiskFileName(name), false);
    // The row may have gone since its name was read, or its content may be null; then there is no
    // file to open.
    if (!SaveAttachmentToFile(key, target, progress)) return;
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    // Noted before opening, so the destructor removes the copy even when no program takes it.
    m_tempFiles << target;
    if (!desktop::openFile(target))
        throw db::Error(QStringLiteral("Error opening file \"%1\": %2")
                            .arg(target, QStringLiteral("No program is set up to open this type of file.")));
}

// The shared frame of the single adds: create the row, let fill write its content, then show it.
// CreateAttachmentRecord and fill run in one transaction, so a failure in fill does not leave an
// empty attachment behind. The loads inside see the open transaction and do not start their own.
QString TdtmAttachments::addInTransaction(const std::function<void(const QString &key)> &fill) {
    checkReady();
    QString key;
    db::inTransaction(*m_connection, [&] {
        key = CreateAttachmentRecord();
        fill(key);
    });
    // Fill may change the row after its load refreshed the list, such as by setting comments, so
    // the list is read once more after the transaction.
    RefreshDataSet();
    LocateAttachment(key);
    return key;
}

QString TdtmAttachments::AddURLAttachment(const QString &url) {
    const QUrl checked = CheckedWebAddress(url);
    const QString text = checked.toString(QUrl::FullyEncoded);
    // Makes a file name from the address. For host h and path /a/b.html the text after the colon
    // is "//h/a/b.html"; without the slashes it is "hab.html", without the last dot and its tail
    // "hab", and finally "hab.url".
    QString name = text.mid(std::max(text.lastIndexOf('\\'), text.lastIndexOf(':')) + 1);
    name = CleanFileName(name);
    const int dot = name.lastIndexOf('.');
    if (dot > 0) name.truncate(dot);
    // OpenAttachment recognises shortcuts by this ending, and fitFileName keeps it when a long
    // name is cut.
    name = fitFileName(AttachmentDiskFileName(name) + QStringLiteral(".url"));
    // shortcutUrl reads this layout back, so the section and key names must match there. The fully
    // encoded address is plain ASCII and loses nothing in toLatin1.
    const QByteArray content = QStringLiteral("[%1]\r\n%2=%3").arg(QStringLiteral("InternetShortcut"), QStringLiteral("URL"), text).toLatin1();
    return addInTransaction([&](const QString &key) {
        LoadAttachmentFromBytes(key, name, content);
        // The comment keeps the whole address readable in the list, since the file name has lost
        // its slashes and may be cut.
        SetAttachmentComments(key, text);
    });
}

QString TdtmAttachments::AddImageAttachment(const QImage &image, const QString &fileName) {
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "jpg");
    w.setQuality(kAttachmentJpegQuality);
    // Encoding is finished before any row is created, so an image that cannot be encoded leaves
    // the table untouched.
    if (!w.write(image)) throw db::Error(QStringLiteral("The image cannot be stored as JPEG: %1").arg(w.errorString()));
    return AddBytesAttachment(fileName, jpeg);
}

QString TdtmAttachments::AddBytesAttachment(const QString &fileName, const QByteArray &content, const QString &comments) {
    return addInTransaction([&](const QString &key) {
        LoadAttachmentFromBytes(key, fileName, content);
        // An empty comment is not written, which leaves the column as the new row had it.
        if (!comments.isEmpty()) SetAttachmentComments(key, comments);
    });
}

QString TdtmAttachments::AddFileAttachment(const QString &fileName, const TKvxProgressEvent &progress) {
    return addInTransaction([&](const QString &key) { LoadAttachmentFromFile(key, fileName, progress); });
}

QStringList TdtmAttachments::AddFileAttachments(const QStringList &fileNames, const TKvxProgressEvent &progress) {
    checkReady();
    QStringList keys;
    // One transaction covers all files: if the third cannot be read, the first two are not kept
    // either.
    db::inTransaction(*m_connection, [&] {
        for (const QString &f : fileNames) {
            const QString key = CreateAttachmentRecord();
            LoadAttachmentFromFile(key, f, progress);
            keys << key;
        }
    });
    RefreshDataSet();
    // The last file added becomes the current row; an empty input changes nothing and returns no
    // keys.
    if (!keys.isEmpty()) LocateAttachment(keys.last());
    return keys;
}

void TdtmAttachments::SetAttachmentComments(const QString &key, const QString &comments) {
    checkReady();
    // An unknown key matches no row and is not reported. The list is not refreshed here; callers
    // do that when it should show.
    m_connection->execute(QStringLiteral("UPDATE %1 SET Comments = :COMMENTS WHERE UniqueKey = :KEY").arg(m_tableName),
                          {{QStringLiteral("COMMENTS"), comments}, {QStringLiteral("KEY"), key}});
}

void TdtmAttachments::DeleteCurrentAttachment() {
    if (!qryAttachmentList->isActive() || qryAttachmentList->isEmpty()) return;
    // Removal through the query runs beforeDelete and afterDelete, so the owner's hook is asked
    // first and the cached list is dropped afterwards.
    qryAttachmentList->remove();
}

void TdtmAttachments::RefreshDataSet() {
    // A closed list stays closed: refreshing does not open it for an owner that was not set.
    if (!qryAttachmentList->isActive()) return;
    ReopenKeepPosition(qryAttachmentList);
}

bool TdtmAttachments::LocateAttachment(const QString &key) {
    if (!qryAttachmentList->isActive()) return false;
    return qryAttachmentList->locate(QStringLiteral("UniqueKey"), key);
}

QString TdtmAttachments::CleanFileName(const QString &name) {
    // The characters are taken out, not replaced: "a:b.txt" becomes "ab.txt". Folder separators go
    // too, so a path must be cut to its last part beforehand if only that is wanted.
    return RemoveChars(name, QStringLiteral("\\/:*?<>|"));
}

int TdtmAttachments::IconIndexFor(const QString &fileName) {
    // Icons are looked up once per extension, in upper case, so "a.PDF" and "b.pdf" share one.
    // This runs for each listed row, which makes the repeated lookup worth avoiding. Names without
    // an extension share the empty key.
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (auto it = m_iconTypes.constFind(ext); it != m_iconTypes.constEnd()) return *it;
    QIcon small;
    GetAssociatedIcon(fileName, nullptr, &small);
    int index = 0;
    if (!small.isNull()) {
        ilAttachmentIcons << small;
        index = int(ilAttachmentIcons.size()) - 1;
    }
    // A failed lookup is remembered as 0 too, so it is not tried again for every row. Icons are
    // only appended, which keeps indexes already handed out valid.
    m_iconTypes.insert(ext, index);
    return index;
}

// --- helpers -----------------------------------------------------------------------------------

QString GetUniqueFileName(const QString &fileName, bool inTempFolder) {
    const QString base = inTempFolder ? GetTempDirectory(true) + fileName : fileName;
    const int slash = std::max(base.lastIndexOf('/'), base.lastIndexOf('\\'));
    int dot = base.lastIndexOf('.');
    // A dot in a folder name or at the start of the file name is no extension, so the number goes
    // to the end: "/d.x/readme" becomes "/d.x/readme (2)", and "/d/.rc" becomes "/d/.rc (2)".
    if (dot <= slash + 1) dot = int(base.size());
    QString result = base;
    // Counting starts at 2, the existing file being the first: "a.txt", "a (2).txt", "a (3).txt".
    // A free name is returned unchanged, and no file is created here.
    for (int n = 2; QFileInfo::exists(result); ++n) result = base.left(dot) + QStringLiteral(" (%1)").arg(n) + base.mid(dot);
    return result;
}

void GetAssociatedIcon(const QString &fileName, QIcon *largeIcon, QIcon *smallIcon) {
    static QMimeDatabase mimes;
    // Matching by extension alone does not open the file, so the names of stored attachments work
    // although no such file is on disk.
    const QMimeType type = mimes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull()) {
        // Without an icon theme: the platform's own icon for a file of that kind.
        static QFileIconProvider provider;
        // An existing file may have an icon of its own; for a bare name the general file icon has
        // to do.
        icon = QFileInfo::exists(fileName) ? provider.icon(QFileInfo(fileName)) : provider.icon(QFileIconProvider::File);
    }
    // Both outputs receive the same icon, which carries its own sizes; pass null for the one not
    // wanted.
    if (largeIcon) *largeIcon = icon;
    if (smallIcon) *smallIcon = icon;
}
