#pragma once
// Count cards: one card per inmate, for counting the population by hand (photograph, name, booking
// number, cell, birth date, sex and race, booking date), three across a Letter page.
#include "KvxReportModule.h"
#include <memory>

class TdmCardCount : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TdmCardCount(QObject *owner = nullptr);
    ~TdmCardCount() override;

    // "Tarvex": the booking rows the caller binds (all, or the current one).
    std::unique_ptr<report::Pipeline> ppTarvex;
    std::unique_ptr<report::Report> rptCardCount;

    // The booking columns a card prints, for the caller's query.
    static const char *Columns();
    // Previews the cards of the bound rows.
    void PrintCards();
};
