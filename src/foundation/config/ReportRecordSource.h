#pragma once
// The report library we ship prints the fields of one stored row, read from the program that
// loaded it: a report file's line "Record: <table> <parameter>" names the table and the parameter
// whose value is the row's key, and "{<table>.<column>}" in its text stands for that column. The
// library finds the object the program registers under this name among the application object's
// children and calls `Record(QString table, QString key)`; the answer maps each column's name (upper
// case) to its printed text. A table the program does not serve, or a row the user may not print,
// answers nothing.
namespace ReportRecordSource {
inline constexpr char kObjectName[] = "TvxReportRecordSource";
inline constexpr char kMethod[] = "Record";
} // namespace ReportRecordSource
