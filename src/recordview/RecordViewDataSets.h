#pragma once
// The statements of the booking module's datasets that only the record view's tabs read, set on
// them when the record view first needs them, and the record view's own lists.
class TdtmTarvex;
class TKvxMSQuery;
class QObject;
class QDate;
class QString;
namespace db {
class DataSet;
}

// Gives the record view's lists of the booking module their SQL (once per module).
void PrepareRecordViewDataSets(TdtmTarvex &t);

// The incident list of the Incidents tab (the incident module is a later part of the program):
// the incidents of TVXINCIDE with their people; a line "WHERE" followed by one condition line, and
// the macros TarvexFilter and UserFilter.
TKvxMSQuery *CreateIncidentList(QObject *owner);
// The booking's attachment rows (file name, date, who added them), parameter AttachedToFKey.
TKvxMSQuery *CreateAttachmentList(QObject *owner);
// Statuses an inmate worker may have (the active ones).
TKvxMSQuery *CreateWorkerStatusList(QObject *owner);

// The persons whose incidents the Incidents tab lists: the person, as person involved or linked in
// the index. The person number travels as the parameter :PERSONNO.
extern const char *const kIncidentPersonFilter;

// Whole years from the date of birth to today; and whether that is below the agency's juvenile age
// (false without a date of birth).
int AgeToday(const QDate &dateOfBirth);
bool JuvenileByDateOfBirth(const QDate &dateOfBirth);

// Victims: whether the user may see juvenile victims (the juvenile-view right not "XX"); whether
// the victim of that row (-1: the current row) is a juvenile masked for this user; and what a
// masked victim shows in a field: "[JUVENILE]", or nothing for sex, FBI number, hair, height,
// race, weight, city, state and age.
bool CanViewJuvenileVictims(const TdtmTarvex &t);
bool VictimMasked(const TdtmTarvex &t, const db::DataSet &victims, int row = -1);
QString JuvenileVictimText(const QString &field);

// The person number of the current visitor of the booking module's visitors, read from his row
// where the list brought it masked (the number stays in the database then).
QString VisitorPersonNo(const TdtmTarvex &t);
