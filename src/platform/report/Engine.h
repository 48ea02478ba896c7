#pragma once
// Generation of a report into pages: two passes over the data; the first counts the pages and
// keeps each variable's final value per reset scope, the second prints with both known.
#include "Document.h"
#include <QDateTime>

namespace report {

class Report;

struct GenerateOptions {
    QDateTime printedAt = QDateTime::currentDateTime(); // what "Printed On" shows
    // The second pass stops after this many pages (0: all) and the document is marked partial:
    // what a preview shows while the rest is generated.
    int firstPages = 0;
};

Document generate(Report &report, const GenerateOptions &options = {});

} // namespace report
