#pragma once
// Routines every module uses on its datasets: ORDER BY texts, reopening with new parameter values
// or SQL while keeping the current row, one value through a scratch query, locks on sets of rows
// by their unique keys, and the picture reading of blob columns.
#include "platform/db/Params.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QImage;
class QPixmap;
class TKvxMSTable;

namespace db {
class Connection;
class DataSet;
class Field;
} // namespace db

// --- ORDER BY texts ----------------------------------------------------------------------------
// An ORDER BY text is a "," list of items, each a column optionally followed by " ASC" or " DESC".

// " ASC" <-> " DESC"; an item without either gets " DESC". The end tests are exact and upper
// case, as ToggleOrderBy hands items upper-cased.
QString ToggleSortDirection(const QString &item);
// Every item trimmed, upper-cased and toggled, joined with "," ("lname, fname desc" gives
// "LNAME DESC,FNAME ASC"). Empty items are dropped; an empty text stays empty.
QString ToggleOrderBy(const QString &orderBy);
// The item without its first " ASC" and its first " DESC" (letter case ignored).
QString StripSortDirection(const QString &item);
// The first list (trimmed, upper-cased) followed by the items of the second whose column it does
// not name yet: "BOOKDATE DESC" and "BOOKDATE,LNAME" give "BOOKDATE DESC,LNAME".
QString MergeOrderBy(const QString &first, const QString &second);

// Each item with its empty values placed: first when it sorts ascending, last when descending,
// the same on both backends (" NULLS FIRST" / " NULLS LAST"; an item that places them already is
// kept): "LNAME DESC, FNAME" gives "LNAME DESC NULLS LAST, FNAME NULLS FIRST".
QString WithEmptyValuesFirst(const QString &orderBy);

// Replaces each dataset's ORDER BY clause (";" read as ",") where it differs from the text other
// than by blanks and letter case; an open dataset is opened again. A table dataset gets its order
// fields instead.
void SetOrderBy(db::DataSet *dataset, const QString &orderBy);
void SetOrderByAll(const QList<db::DataSet *> &datasets, const QString &orderBy);
void SetOrderByIfChanged(const QList<db::DataSet *> &datasets, const QString &orderBy);
// The current clause without the keywords, trimmed (a table dataset: its order fields).
QString GetOrderBy(const db::DataSet *dataset);
void SetTableOrderFields(TKvxMSTable *table, const QString &fields);
QString GetTableOrderFields(const TKvxMSTable *table);

// --- reopening ---------------------------------------------------------------------------------

// Closes each dataset, sets its parameters and opens it again, under the hourglass. `paramNames`
// is a "," or ";" list; with one name `value` is its value, with several `value` is a list whose
// element i goes to name i. An error gets "\r\nDataSet: " and the dataset's objectName appended
// and propagates (later datasets are left as they are).
void ReopenWithParams(const QList<db::DataSet *> &datasets, const QString &paramNames, const QVariant &value);
void ReopenWithParam(db::DataSet *dataset, const QString &paramNames, const QVariant &value);

// Closes the dataset, puts in `newSql` when it is not empty and, when the dataset was open,
// opens it again on the row with the same UniqueKey (the first row when that row is gone).
// OpenKeepPosition opens a closed dataset too when `openAlways` is set.
void ReopenKeepPosition(db::DataSet *dataset, const QString &newSql = QString());
void OpenKeepPosition(db::DataSet *query, bool openAlways, const QString &newSql = QString());

// The first column of the first row of `sql` (null when there is none); its parameters take
// `values` by position. Runs on a read-only scratch query of the connection.
void SelectScalar(db::Connection *connection, const QString &sql, const QVariantList &values,
                  QVariant &value);

// --- keyed locks -------------------------------------------------------------------------------
// Record locks taken ahead of a multi-row operation and held in one process-wide list, keyed by
// UniqueKey (letter case ignored): lock every row first, change the rows, then unlock them.
// `table` must be a plain table name, optionally with its database ("TVXCHARGE", "Jail..TVXCHARGE");
// anything else is refused with db::Error. A lock also ends when its connection closes.

// Takes the edit lock of the row of `table` with that key: false when there is no such row;
// EKvxDBLockError when another holder (another workstation, or another dataset of this process)
// has it. The key travels as a bound value.
bool LockByUniqueKey(db::Connection *connection, const QString &table, const QString &key);
// Releases the lock kept under the key (the connection and table are not consulted); false when
// none is kept.
bool UnlockByUniqueKey(db::Connection *connection, const QString &table, const QString &key);

// Locks every row of `table` matching `condition`, in order; `keys` (when given) receives their
// keys. On the first refusal the locks this call took are released, `keys` is cleared and the
// error propagates. The condition is SQL that our own code builds from fixed column names; it must
// never carry text a user typed: values go in `params` (":NAME" in the condition).
void LockRecordsWhere(db::Connection *connection, const QString &table, const QString &condition,
                      QStringList *keys = nullptr, const db::Params &params = {});
void UnlockRecordsWhere(db::Connection *connection, const QString &table, const QString &condition,
                        const db::Params &params = {});

// Keys of the locks the list keeps now.
QStringList KeptLockKeys();
// Releases every kept lock (program end).
void FreeKeyedLocks();

// --- picture fields ----------------------------------------------------------------------------

enum class TEnhPictureType { None, Icon, Bitmap, Metafile, Jpeg };

// The picture type of a blob from its first two bytes: 00 00 icon, "BM" bitmap, D7 CD metafile,
// FF D8 JPEG; anything else (or fewer than two bytes) none.
TEnhPictureType BlobPictureType(const QByteArray &blob);

// A blob column read as a picture or as text: bound to a field it reads the field's current row
// at every call. Metafiles are recognised but have no reader here: they load as nothing.
class TEnhBlobField {
public:
    explicit TEnhBlobField(const db::Field *field) : m_field(field) {}
    explicit TEnhBlobField(const QByteArray &data) : m_data(data) {}
    virtual ~TEnhBlobField() = default;

    QByteArray Data() const;
    TEnhPictureType PictureType() const { return BlobPictureType(Data()); }

    // A bitmap from the bytes after an 8-byte header (16-bit 1 and 256, then the 32-bit length of
    // the rest, all little-endian) when the blob has one, else from the first byte. False (the
    // image unchanged) when the bytes hold no image.
    bool SaveToBitmap(QImage &bitmap) const;
    // With a recognised type the picture is loaded as that type; otherwise (or when it does not
    // load) the picture is cleared and the answer is false.
    bool SaveToPicture(QPixmap &picture) const;
    // Any image format from the first byte; an empty blob (or one that does not load) leaves the
    // image unchanged and answers false.
    bool SaveToAnyImage(QImage &graphic) const;
    // The blob as text lines (UTF-8 or a byte-order mark's encoding, else Latin-1).
    void SaveToStrings(QStringList &lines) const;

    // Assignment to a destination: text lines; a bitmap (a JPEG is drawn at the top-left corner
    // of an image that has a size, which it keeps; an image without a size takes the JPEG's;
    // other blobs go through SaveToBitmap); a picture (SaveToPicture).
    void AssignTo(QStringList &lines) const { SaveToStrings(lines); }
    bool AssignTo(QImage &bitmap) const;
    bool AssignTo(QPixmap &picture) const { return SaveToPicture(picture); }

protected:
    const db::Field *m_field = nullptr;
    QByteArray m_data;
};

// A graphic column: the same reading.
class TEnhGraphicField : public TEnhBlobField {
public:
    using TEnhBlobField::TEnhBlobField;
};
