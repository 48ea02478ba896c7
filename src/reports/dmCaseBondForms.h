#pragma once
// The bond forms of a case: the state form (with the court date and time) and the superior court
// form, each printing the case's bond, its conditions and who posted it over the charges the
// officer chose. A site lists its forms as configured reports of types "STATEBONDFORM" and
// "SUPERIORBONDFORM"; the case editor sets their parameter values before they print.
#include "KvxReportModule.h"
#include "platform/db/Money.h"
#include <memory>

class TKvxMSQuery;
class TKvxReportInfo;
namespace report {
class Pipeline;
class Report;
} // namespace report

enum class TCaseBondForm { State, Superior };

// The court date and time text the state form prints for "DEFAULT".
extern const char *const kBondFormDefaultCourtText;

class TdmCaseBondForms : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdmCaseBondForms(QObject *owner = nullptr);
    ~TdmCaseBondForms() override;

    TKvxMSQuery *qryCase, *qryBooking, *qryCharges;
    std::unique_ptr<report::Pipeline> ppCase, ppBooking, ppCharges;
    std::unique_ptr<report::Report> rptBondForm;

    // Reads the case (by its key), its booking (current or released) and the charges whose keys
    // the comma-separated list names, and lays the form out. False when the case is not found.
    // Raises its failures.
    bool Prepare(TCaseBondForm form, const QString &title, const QString &caseKey,
                 const QString &courtDateTime, const QString &county, const QString &chargeKeys);
    // A configured form about to print, its parameter values as the case editor set them: the
    // case key, (state form: the court date and time,) the county and the charge keys. Previews
    // the form and writes the print's audit row; a failure is shown in a warning box.
    void PrintBondForm(TCaseBondForm form, const TKvxReportInfo &report);

private:
    void buildLayout(TCaseBondForm form, const QString &title, const QString &courtDateTime,
                     const QString &county);
    db::Money m_chargesTotal;
    bool m_masked = false; // a sealed case this user may not see
};
