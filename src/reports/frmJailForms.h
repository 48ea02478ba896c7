#pragma once
// The paper forms an officer prints for one inmate (filled from the booking, or blank), the two
// confinement placement sheets and the inmate disciplinary report, filled or blank. Never shown:
// it holds the layouts and prints them; created on first use into frmJailForms and kept.
#include "KvxReportModule.h"
#include <memory>

class TKvxMSQuery;
namespace db {
class DataSet;
}
namespace report {
class Pipeline;
class Report;
} // namespace report

// The layouts that print for one inmate (or blank, the placement sheets).
enum class TJailForm {
    InmVisitorsList,
    PhysicalInfo,
    IntRelInfo,
    ClassScreen,
    RecieveScreen,
    Protective,
    Administrative
};

class TfrmJailForms : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TfrmJailForms(QObject *owner = nullptr);
    ~TfrmJailForms() override;

    QString Caption() const { return QStringLiteral("Tarvex Forms"); }

    // The booking a form prints (header query over the table in use, the current row).
    TKvxMSQuery *qryGeneric = nullptr;
    std::unique_ptr<report::Pipeline> ppTarvex, ppDISPLN;
    // The disciplinary report's signature slots: each its kind of signer's rows, printed at one
    // position.
    db::DataSet *dsInmateSig = nullptr, *dsReportingOfficerSig = nullptr, *dsInmateGivenSig = nullptr,
                *dsChairpersonSig = nullptr, *dsCommittee1Sig = nullptr, *dsCommittee2Sig = nullptr,
                *dsCommanderSig = nullptr;

    std::unique_ptr<report::Report> rptInmVisitorsList, rptPhysicalInfo, rptIntRelInfo, rptClassScreen,
        rptRecieveScreen, rptProtective, rptAdministrative, rptDispReptWithData, rptDispRptBlank;

    report::Report &Layout(TJailForm form);

    // Opens the booking's header on qryGeneric (TVXHISTO when `released`, TARVEX otherwise; the
    // physical information always reads TARVEX) and binds ppTarvex to it.
    void OpenBooking(TJailForm form, const QString &facility, const QString &bookNo, bool released);
    // Previews the layout (the caller has opened the booking and written its audit row).
    void PrintForm(TJailForm form);

    // The disciplinary report of the current row of qryTvxDispln (ppDISPLN); items 3 and 6 of its
    // checklist are the caller's texts. A filled report of a current booking whose signatures are
    // captured goes to the signing window instead of the preview.
    void GoPrintDispReptWithData(const QString &sQuestion3, const QString &sQuestion6);
    void GoPrintDispRptBlank(const QString &sQuestion3, const QString &sQuestion6);

private:
    void buildVisitorsList();
    void buildPhysicalInfo();
    void buildIntRelInfo();
    void buildClassScreen();
    void buildRecieveScreen();
    void buildPlacement(std::unique_ptr<report::Report> &rpt, const char *name, const QString &title,
                        bool protective);
    void buildDispWithData();
    void buildDispBlank();
    QString agencyName(bool trimmed) const;
};

extern TfrmJailForms *frmJailForms;

// "3." (or "6.") followed by seven blanks and the item's text.
QString DisciplinaryQuestion(int item, const QString &text);
// The physical information's local address: house number, quadrant and street, blanks only
// between parts that are there.
QString JailFormAddress(const QString &houseNo, const QString &quad, const QString &street);

// What the record view's and main window's Forms entries print, by their click handlers' names:
// the booking (context key, option 1 for a released one) or nothing, with the audit row.
// The Forms entries' click handlers and the layouts they print, in menu order.
const QList<QPair<QString, TJailForm>> &JailFormEntries();
void PrintJailFormEntry(TJailForm form, const QString &facility, const QString &bookNo, bool released,
                        const QString &handler);
