#pragma once
// The audit log: one row of table JailTransLog per add, change, delete, view, print, sign-in and
// sign-out. A failure to log is shown to the user and never stops the user's action.
#include <QString>

namespace db {
class DataSet;
}

// Stored in EVENT as its ordinal: the numbers are part of the table's data and never change.
enum TkvxTransEventType : int {
    etAdd = 0,
    etUpdate = 1,
    etDelete = 2,
    etImport = 3,
    etReimport = 4,
    etSent = 5,
    etKeyChange = 6,
    etCheckOut = 7,
    etCheckIn = 8,
    etApprove = 9,
    etUnapprove = 10,
    etUcrOverride = 11,
    etUcrReview = 12,
    etFinish = 13,
    etUnfinish = 14,
    etAssign = 15,
    etStatusChange = 16,
    etPrint = 17,
    etPrintPreview = 18,
    etView = 19,
    etSeal = 20,
    etExpunge = 21,
    etMerge = 22,
    etExport = 23,
    etLogIn = 24,
    etLogOut = 25,
    etReActivateCall = 26,
    etEditCallTimes = 27,
    etEditCallNote = 28,
    etDeleteCallNote = 29,
    etEditTsdr = 30,
    etDeleteTsdr = 31,
    etDispositionChange = 32,
    etUndoCheckOut = 33,
    etCancel = 34,
    etReassign = 35,
    etArchive = 36,
    etUnarchive = 37,
};
constexpr int kTransEventTypeCount = 38;

// One audited event. Typically KEY1 the booking number, KEY2 the person number, KEY3 a child key;
// NOTE1 the module, NOTE2 the action text, NOTE3 a detail.
struct TkvxTransEvent {
    QString sKEY1, sKEY2, sKEY3;
    TkvxTransEventType kvxEVENT = etAdd;
    QString sEVENT_TABLE; // the table touched
    QString sUSER_ID;     // login name
    QString sUSER_KEY;    // officer number
    QString sNOTE1, sNOTE2, sNOTE3;
};

// The action text of an attempt that did not happen, so that nobody reading the log takes it for
// the action done: refused (a right the user lacks, a rule of the record), or declined by the
// user at the program's question. The action text followed by " (refused)" or " (declined)".
enum class TransAttempt { Refused, Declined };
QString NotDoneText(const QString &action, TransAttempt why);

// An event of the user signed in as `login`, with the officer number that sign-in knows for it.
TkvxTransEvent UserTransEvent(const QString &login, const QString &Key1, const QString &Key2,
                              const QString &Key3, const QString &EventTable, const QString &Note1,
                              const QString &Note2, TkvxTransEventType Event);

// The box every failure to log shows.
extern const char *const kTransLogErrorText; // "Error updating transaction log, please contact ..."

// Appends one row through a dataset on the log table (a TKvxMSQuery or TKvxMSTable). An open
// dataset is used as it is (the new row stays its current row); a closed one is left closed and
// untouched: a temporary copy with the same connection, SQL (or table) and parameters, opened
// empty, takes the row. EVENT_DATE, EVENT_TIME and EVENT_STAMP hold one and the same moment;
// UNIQUEKEY a new key; texts longer than their declared columns are cut to fit.
// Any failure shows the error box kTransLogErrorText and answers false; nothing is thrown.
bool WriteTransLog(db::DataSet *dataset, const TkvxTransEvent &event);

// The same row through any dataset that can be opened and appended to; a closed dataset is
// opened (and stays open). A failure shows the same box as WriteTransLog and answers false.
bool AppendTransLogRow(db::DataSet *dataset, const TkvxTransEvent &event);
