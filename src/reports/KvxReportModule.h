#pragma once
// The frame every report data module shares: its own configuration component and jail
// connection, the audit row of a print, the date-range moment, the agency name and bond-by
// label, the standard heading and footer of a layout, the texts many layouts compute, and the
// preview.
#include "foundation/data/TransLog.h"
#include <QDateTime>
#include <QObject>
#include <QFont>
#include <QString>
#include <functional>

class TKvxConfigInfo;
class TKvxSQLDatabase;
class TKvxMSQuery;
namespace report {
class Pipeline;
class Report;
struct Band;
struct Element;
} // namespace report
namespace db {
class DataSet;
class Money;
} // namespace db

class TKvxReportModule : public QObject {
    Q_OBJECT
public:
    explicit TKvxReportModule(QObject *owner = nullptr);
    ~TKvxReportModule() override;

    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbJail = nullptr; // "JAIL"
    TKvxMSQuery *qryJailTransLog = nullptr;

    // Context set by the caller before the entry operation.
    QString xsTvxUserName;
    QString xsFacilityID;

    // Audit row of a print: keys, note 2 and table as given, the user and officer number,
    // NOTE1 "Jail Reports Module". A row that cannot be written is reported and the print goes on.
    void WriteReportsTransLog(const QString &Key1, const QString &Key2, const QString &Key3, const QString &Note2,
                              const QString &EventTable, TkvxTransEventType Event);

    // The moment of a range's date and time texts (the range prompt's fixed formats): seconds 00
    // at the start, the whole last minute at the end. Invalid (after the error box) when a text
    // is no date or time.
    static QDateTime RangeMoment(const QString &DateText, const QString &TimeText, bool RangeEnd);
    // The same moment as SQL text: " 'yyyy-mm-dd hh:nn:ss' " (for callers that show it; report
    // statements bind RangeMoment as a value).
    static QString GetSQLTimeStamp(const QString &DateText, const QString &TimeText, bool RangeEnd);

    QString AgencyName();  // trimmed agency name, read once per run
    QString BondByLabel(); // "UserStrings"/"BondByLabel", default "LEO", read once per run

    // Standard layout frame: agency name, title, facility of the first row and the two logos at
    // the top of `band` (from `top`, answers the height used); the footer's page set, print moment
    // and user name.
    double AddHeading(report::Report &rpt, report::Band &band, const QString &title, report::Pipeline *facility,
                      double top = 0);
    void AddStandardFooter(report::Report &rpt);
    // The report's title alone at the top of every page but the first (which has the heading).
    static void AddRepeatedTitle(report::Report &rpt);
    // Letter landscape with the frame's margins.
    static void SetLandscapeLetter(report::Report &rpt);

    // Generates and shows the layout in the preview window (maximised). The window shows the first
    // page at once and generates the rest while it is open, unless `wholeFirst`: then everything is
    // generated before it opens, for data that may change once the program takes events again.
    void Preview(report::Report &rpt, bool zoomToWidth = false, bool wholeFirst = false);
    // Generates the layout and prints it through the print dialog, when a printer is installed
    // (else the warning of CheckPrinterInstalled).
    void Print(report::Report &rpt);

    report::Pipeline *ppCFGLOGO();

protected:
    // The range prompt (caption "Select a Date/Time Range" unless given); false when it was not
    // confirmed. The texts are the prompt's fixed formats.
    static bool AskDateTimeRange(QString &DateStart, QString &TimeStart, QString &DateEnd, QString &TimeEnd,
                                 const QString &Caption = {});
    // Binds the facility and the range of a statement whose parts number their own parameters
    // (FaciCode1, RangeStart1, RangeEnd1; FaciCode2 ...): the parts it holds. An invalid moment
    // binds nothing, so that the statement fails.
    static void BindPartRanges(db::DataSet &q, const QString &faciCode, const QDateTime &start,
                               const QDateTime &end);
    // Classic entry operations: a failure shows its message in a warning box; the datasets close
    // and the cursor is restored in every case.
    void RunEntry(const std::function<void()> &body, std::initializer_list<db::DataSet *> dataSets);

private:
    QString FAgencyName;
    bool FAgencyNameRead = false;
    QString FBondByLabel;
    report::Pipeline *FLogoPipeline = nullptr;
};

// Elements that list layouts place over and over: a text computed from the row (8 point) and a
// bold caption.
namespace ReportLayout {
QFont Font(bool bold = false); // the lists' 7.5 point text
report::Element *Text(report::Band &band, const QString &name, double x, double y, double width,
                      std::function<QString()> getText, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
report::Element *Caption(report::Band &band, const QString &name, double x, double y, double width,
                         const QString &caption);
// The signature lines of a summary, from `y`: "Witness Signature" (only where the site shows the
// witness's, setting JailReports/ShowWitnessSignatures), "Inmate Signature", "Officer Signature";
// above each line the signature of its slot, when one is given and holds one.
void SignatureLines(report::Band &band, double y, const db::DataSet *witness = nullptr,
                    const db::DataSet *inmate = nullptr, const db::DataSet *officer = nullptr);
// A caption ("lbl" + name) and after it a text computed from the row ("txt" + name), made smaller
// where it would not fit its width; answers the text.
report::Element *CaptionedText(report::Band &band, const QString &name, double x, double y, double captionWidth,
                               double valueWidth, const QString &caption, std::function<QString()> getText);
// Makes the element's text smaller, down to `smallest` points, where it and a blank after it would
// not fit its width.
void ShrinkToFit(report::Element &element, double smallest = 6);
// The width in millimetres of `text` on one line in a layout font, as the engine prints it.
double TextWidth(const QFont &font, const QString &text);
// The sealed-case rule of a case header over `pp`: the header prints only for a row with a case
// (an inmate without cases has none); for a user without the sealed right a sealed case is covered
// by an opaque "Sealed Case" from `left` to `left` + `width`, as high as the band (add it after the
// header's other elements). `more` adjusts further elements of a shown case. Answers the test that
// the case's charge lines and totals share: the current row is a sealed case this user may not see.
std::function<bool()> GuardSealedCase(report::Band &header, const report::Pipeline &pp, double left,
                                      double width, std::function<void(report::Band &)> more = {});
} // namespace ReportLayout

// Texts that many layouts compute from the row they print (the pipeline's current row).
namespace ReportTexts {
bool IsTrue(const report::Pipeline &p, const QString &field); // bits, numbers and "T"/"Y" texts
QString Trimmed(const report::Pipeline &p, const char *field); // the field's display text, trimmed
QString InmateName(const report::Pipeline &p, int width = 0);
QString Cell(const report::Pipeline &p);            // "Cell not assigned."
QString ClassCode(const report::Pipeline &p);       // "Not assigned."
QString ClassCodeDesc(const report::Pipeline &p);   // "Not Applicable"
QString OrNotAvailable(const report::Pipeline &p, const QString &field); // "N/A"
QString Court(const report::Pipeline &p, const QString &field);          // "No court assigned."
QString CaseComments(const report::Pipeline &p, const QString &field);   // "No comments available."
QString BondGivenBy(const report::Pipeline &p);
db::Money BondAmount(const report::Pipeline &p);
QString BondAmountText(const report::Pipeline &p);
QString ChargeBondAmount(const report::Pipeline &p); // "$0.00" when NULL
QString Attorney(const report::Pipeline &p);
QString HoldForAgency(const report::Pipeline &p);    // "*** Hold For Another Agency ***" or empty
QString ShortDate(const QVariant &v);
QString ShortTime(const QVariant &v);
QString ShortDateTime(const QVariant &v); // date and time in the site's formats, one blank between
} // namespace ReportTexts

// Whether the signed-in user may see sealed cases (tests stand in their own answer).
bool ReportUserSeesSealed();
void SetReportSealedRightForTests(std::function<bool()> answer);
