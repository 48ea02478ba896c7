#pragma once
// The event report ("Incident Report"): all events of one booking, each with its officers, dates,
// location and comments, its persons involved with their statements and, where force was used, the
// use-of-force answers; the signature lines at the end.
// Its callers bind the pipelines to their datasets. And the minor infraction warning, filled in or
// blank.
#include "KvxReportModule.h"
#include <QHash>
#include <QList>
#include <memory>

class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
} // namespace report

class TdtmTvxInmateDetailsEventReport : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmTvxInmateDetailsEventReport(QObject *owner = nullptr);
    ~TdtmTvxInmateDetailsEventReport() override;

    TKvxMSQuery *qryGeneric, *qryGeneric2; // the booking row, the booking's events
    TKvxMSQuery *qryPersons;               // the persons involved in the booking's events
    std::unique_ptr<report::Pipeline> ppTarvex, ppEvent, ppEvent1, ppPersons;
    std::unique_ptr<report::Report> rptEvent;
    // The signatures of the document being signed, by kind of signer.
    db::DataSet *dsInmateSig = nullptr, *dsOfficerSig = nullptr, *dsWitnessSignature = nullptr;

    // Binds the booking row and the events and builds the layout. The use-of-force details read
    // `eventDetails` linked to the event printed (by booking and event number), or, without it, the
    // current row of `events` as the report moves along. Each event's persons involved and their
    // statements are read for the booking (a juvenile's left out for a user without that right).
    void Bind(db::DataSet *booking, db::DataSet *events, db::DataSet *eventDetails = nullptr);
    // The record view's rows: the booking header, the events, the events again for the details.
    void Bind(const QList<db::DataSet *> &data);
    // Prints the bound report: signed when `currentBookNo` names a current booking whose event
    // report is signed, else to the preview. Failures propagate.
    void PrintReport(const QString &currentBookNo);
    // The event frame's "&Print Event": reads the booking in view (TVXHISTO when released) of the
    // facility; without it nothing prints; without events "No events were found for this inmate.".
    // Writes the print row and prints for signatures or to the preview. A failure is shown.
    void PrintEventFromFrame();

private:
    void buildLayout();
    QHash<QString, QString> m_places; // the configured places by key, read when bound
};

extern TdtmTvxInmateDetailsEventReport *dtmTvxInmateDetailsEventReport;

// The minor infraction warning current in the booking module's warnings, read as stored (its
// unsaved edits are not printed), or the blank form with the site's facility codes.
void PrintMinorWarning(bool blankForm);
