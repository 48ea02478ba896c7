#pragma once
// The per-inmate printouts of the record view: one booking's movements, case time adjustments,
// classification with its keep-from list, visitors, face sheet and issued property. Each module
// takes the rows the record view read (the booking header first), lays them out under the
// agency's heading with the inmate's name, and prints them to the preview, or to the signing
// window for a current booking whose report is signed.
#include "KvxReportModule.h"
#include <QList>
#include <memory>
#include <vector>

namespace report {
class Pipeline;
class Report;
struct Band;
} // namespace report
namespace db {
class DataSet;
}

class TdtmTvxInmateDetailsReport : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdtmTvxInmateDetailsReport(QObject *owner = nullptr);
    ~TdtmTvxInmateDetailsReport() override;

    std::unique_ptr<report::Pipeline> ppTarvex; // the booking row (its current record)
    std::vector<std::unique_ptr<report::Pipeline>> Details;
    std::unique_ptr<report::Report> Layout;
    // The signatures of the document being signed, by kind of signer.
    db::DataSet *dsInmateSig = nullptr, *dsOfficerSig = nullptr, *dsWitnessSignature = nullptr;

    // The booking header, then the module's detail rows, as open datasets.
    void Bind(const QList<db::DataSet *> &data);
    // Lays the report out over the bound rows and previews it, or signs it when `currentBookNo`
    // names a current booking whose report is signed. Failures propagate.
    void PrintReport(const QString &currentBookNo);

protected:
    virtual QString Title() const = 0;
    virtual QString SignatureKey() const = 0;
    virtual QString LayoutName() const = 0;
    virtual bool Landscape() const { return false; }
    virtual bool Signatures() const { return true; }
    // The detail pipelines and their links, made when bound.
    virtual void linkDetails() {}
    // The body under the heading; `top` is where the heading ended.
    virtual void buildBody(report::Report &rpt, double top) = 0;
    report::Pipeline &detail(int i) { return *Details.at(i); }
    // "Caption value" on a band, answering the value's element.
    report::Element *pair(report::Band &band, const QString &name, double x, double y, double captionWidth,
                          double valueWidth, const QString &caption, std::function<QString()> text);
    // A check box with its caption.
    report::Element *check(report::Band &band, const QString &name, double x, double y, const QString &caption,
                           std::function<bool()> checked);
    // The witness, inmate and officer signature lines at `y` of `band` (the witness only where the
    // site asks for witness signatures).
    void addSignatures(report::Band &band, double y);
};

class TdtmTvxInmateDetailsMoveReports : public TdtmTvxInmateDetailsReport {
    Q_OBJECT
public:
    using TdtmTvxInmateDetailsReport::TdtmTvxInmateDetailsReport;

protected:
    QString Title() const override { return QStringLiteral("Movements Report"); }
    QString SignatureKey() const override { return QStringLiteral("4"); }
    QString LayoutName() const override { return QStringLiteral("rptMove"); }
    void buildBody(report::Report &rpt, double top) override;
};

class TdtmTvxInmateDetailsCaseAdjustmentReport : public TdtmTvxInmateDetailsReport {
    Q_OBJECT
public:
    using TdtmTvxInmateDetailsReport::TdtmTvxInmateDetailsReport;

protected:
    QString Title() const override { return QStringLiteral("Case Adjustment Report"); }
    QString SignatureKey() const override { return QStringLiteral("3"); }
    QString LayoutName() const override { return QStringLiteral("rptCaseAdjustments"); }
    bool Landscape() const override { return true; }
    void linkDetails() override;
    void buildBody(report::Report &rpt, double top) override;
};

class TdtmTvxInmateDetailsClassificationReport : public TdtmTvxInmateDetailsReport {
    Q_OBJECT
public:
    using TdtmTvxInmateDetailsReport::TdtmTvxInmateDetailsReport;

protected:
    QString Title() const override { return QStringLiteral("Classification Report"); }
    QString SignatureKey() const override { return QStringLiteral("8"); }
    QString LayoutName() const override { return QStringLiteral("rptClassification"); }
    void buildBody(report::Report &rpt, double top) override;
};

class TdtmTvxInmateDetailsVisitorsReport : public TdtmTvxInmateDetailsReport {
    Q_OBJECT
public:
    using TdtmTvxInmateDetailsReport::TdtmTvxInmateDetailsReport;

protected:
    QString Title() const override { return QStringLiteral("Visitor Report"); }
    QString SignatureKey() const override { return QStringLiteral("7"); }
    QString LayoutName() const override { return QStringLiteral("rptVisitors"); }
    void buildBody(report::Report &rpt, double top) override;
};

// The one-page summary of a booking for the inmate's paper file.
class TdtmTvxInmateDetailsFaceSheet : public TdtmTvxInmateDetailsReport {
    Q_OBJECT
public:
    using TdtmTvxInmateDetailsReport::TdtmTvxInmateDetailsReport;

    // The address text: house number, quadrant, street and " APT. " with the suite, each only
    // when present; the city text "CITY, ST ZIP" (always joined).
    static QString AddressText(const QString &houseNo, const QString &quad, const QString &street,
                               const QString &suite);
    static QString CityStateZip(const QString &city, const QString &state, const QString &zip);

protected:
    QString Title() const override { return QStringLiteral("BOOKING INFORMATION"); }
    QString SignatureKey() const override { return QStringLiteral("40"); }
    QString LayoutName() const override { return QStringLiteral("rptTarvex"); }
    bool Signatures() const override { return false; }
    void buildBody(report::Report &rpt, double top) override;
};

// The property issued to the inmate of the booking the booking module shows: reads its rows,
// writes the print row and prints itself.
class TdtmTvxInmateDetailsIssuedPropertyReport : public TdtmTvxInmateDetailsReport {
    Q_OBJECT
public:
    explicit TdtmTvxInmateDetailsIssuedPropertyReport(QObject *owner = nullptr);

    TKvxMSQuery *qryGeneric = nullptr, *qryGeneric2 = nullptr;
    void GenerateTvxInmateDetailsIssuedPropertyReport();

protected:
    QString Title() const override { return QStringLiteral("Issued Property Report"); }
    QString SignatureKey() const override { return QStringLiteral("41"); }
    QString LayoutName() const override { return QStringLiteral("rptProperty"); }
    void buildBody(report::Report &rpt, double top) override;
};

extern TdtmTvxInmateDetailsMoveReports *dtmTvxInmateDetailsMoveReports;
extern TdtmTvxInmateDetailsCaseAdjustmentReport *dtmTvxInmateDetailsCaseAdjustmentReport;
extern TdtmTvxInmateDetailsClassificationReport *dtmTvxInmateDetailsClassificationReport;
extern TdtmTvxInmateDetailsVisitorsReport *dtmTvxInmateDetailsVisitorsReport;
extern TdtmTvxInmateDetailsFaceSheet *dtmTvxInmateDetailsFaceSheet;
extern TdtmTvxInmateDetailsIssuedPropertyReport *dtmTvxInmateDetailsIssuedPropertyReport;
