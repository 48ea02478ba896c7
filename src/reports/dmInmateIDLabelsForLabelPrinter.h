#pragma once
// Identification labels on a label printer, one label across: the inmate's photograph, name,
// identification number, booking number and date, and a bar code, from the current booking of
// the booking module unless the caller binds other rows.
#include "KvxReportModule.h"
#include <memory>

namespace db {
class DataSet;
}

class TdtmInmateIDLabelsForLabelPrinter : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmInmateIDLabelsForLabelPrinter(QObject *owner = nullptr);
    ~TdtmInmateIDLabelsForLabelPrinter() override;

    // "Tarvex": the booking rows (LNAME, FNAME, MNAME, TITLE, KORVID, BOOKNO, BOOKDATE, INMPICTURE,
    // INSNUMBER and the bar code's field), the current one.
    std::unique_ptr<report::Pipeline> ppTarvex;
    std::unique_ptr<report::Report> rptIDLabelsForLabelPrinter;

    // Binds other rows than the current booking's.
    void Bind(db::DataSet *rows);
    // Previews the labels (the preview prints them).
    void PrintReport();

private:
    void buildLayout();
};

extern TdtmInmateIDLabelsForLabelPrinter *dtmInmateIDLabelsForLabelPrinter;
