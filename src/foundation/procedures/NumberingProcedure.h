#pragma once
// The suite's numbering procedure, implemented once in C++ and registered with the data layer so
// that it runs on both backends inside a transaction:
//
//   kvxsp_GetNextNumber (NumberType, Agency, ServerKey, NextNumber in/out)
//       RETURN_VALUE 0: NextNumber holds the next number of that type and agency;
//       any other value: NextNumber holds the reason (1 type or agency missing or too long,
//       2 the number would not fit in 15 characters).
//
// Sequences live in table CfgNextNumber of the configuration database (one row per type and
// agency, made on the first draw), so the procedure is called on a Cfg connection. A number is
// the agency abbreviation, two year digits, the type and the zero-padded sequence, 15 characters
// at most ("ABCD24TVN000042"); a row's PREFIX and DIGITS replace that layout. A draw is one
// conditional update of the row (compare and set), so two workstations drawing at the same moment
// get different numbers on both backends; a refused draw changes nothing.
#include <QDate>
#include <QString>
#include <functional>

constexpr int kMaxNumberLength = 15;

// Registers the procedure (idempotent).
void RegisterNumberingProcedure();

// The date whose year the numbers carry; tests stand in their own (nullptr: today).
void SetNumberingClock(std::function<QDate()> clock);

// The layout of one CfgNextNumber row: with a PREFIX the prefix and the sequence padded to DIGITS
// (0: to 15 characters); without one the agency, the two year digits and the type before the
// sequence. Empty when the number would not fit in 15 characters. Bulk loaders that number rows
// themselves use it so that their numbers look like drawn ones.
QString FormatSequenceNumber(const QString &prefix, int digits, const QString &agency, int year,
                             const QString &type, qint64 value);
