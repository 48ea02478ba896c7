#pragma once
// Numbers of disciplinary reports: drawn by the database as a report is first stored, from the
// identity column of TVXDISPLNSEQ, in the transaction that stores the report. The officer never
// types one, and two workstations adding at once each get their own.
#include <QString>

namespace db {
class DataSet;
}

// The text a drawn identity value is stored as: "DR" and at least eight digits, so that the list's
// order by the text is the order of drawing.
QString DisciplinaryReportNumber(qint64 value);

// Every new row that `reports` (rows of TVXDISPLN) posts takes the next number into DISPLNNO as it
// is stored; a number the row already shows is replaced.
void NumberDisciplinaryReports(db::DataSet &reports);
