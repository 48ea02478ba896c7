#pragma once
// Identification labels (arm bands or sticky labels) on sheets of a configured label stock: the
// inmate's photograph, name, identification number, booking number and date, and a bar code.
// Labels already used at the top of the sheet are skipped; each inmate gets the number of labels
// asked for. The module has no data of its own: the caller binds the booking rows to ppTarvex.
#include "KvxReportModule.h"
#include <QStringList>
#include <memory>

namespace db {
class Connection;
class DataSet;
} // namespace db

// One row of CfgLabelPrinters: the stock's geometry in the layout's unit, the inch (a sheet of
// 8.5 x 11 is stored as 8.5 and 11).
struct TLabelStock {
    QString UniqueKey, Description;
    double PageWidth = 8.5, PageHeight = 11;
    double MarginTop = 0.5, MarginBottom = 0.25, MarginLeft = 0.19, MarginRight = 0;
    int ColumnCount = 3;
    double RowSpacing = 0;
    bool Portrait = true;
    QString ColumnPositions; // delimited list (commas, semicolons or blanks)
};
// The stock of that key; false when the row is gone.
bool ReadLabelStock(db::Connection &jail, const QString &uniqueKey, TLabelStock &stock);

class TdtmInmateIDLabelsForDeskJet : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmInmateIDLabelsForDeskJet(QObject *owner = nullptr);
    ~TdtmInmateIDLabelsForDeskJet() override;

    // "Tarvex": the booking rows, LNAME, FNAME, MNAME, TITLE, KORVID, BOOKNO, BOOKDATE, BOOKTIME,
    // INMPICTURE, INSNUMBER and InmatePhonePinNumber; the current one unless the range is widened.
    std::unique_ptr<report::Pipeline> ppTarvex;
    std::unique_ptr<report::Report> rptIDLabels;

    int iNumLabels = 0;     // labels per inmate
    int iLabelsToSkip = 0;  // used labels at the top of the sheet, 0 to 9
    int iFirstRecordBands = 0;
    int iTotalBandsPerColumn = 0;

    // The layout set up from a label stock, the labels to skip and the labels per inmate.
    void SetupFromStock(const TLabelStock &stock, int labelsToSkip, int numLabels);
    // Prints (previews) the labels when the page can hold them; answers whether it printed.
    bool PrintReport();

private:
    void buildLayout();
    void rptIDLabelsBeforePrint();
};

extern TdtmInmateIDLabelsForDeskJet *dtmInmateIDLabelsForDeskJet;
