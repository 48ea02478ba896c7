/*
 * Draws sequence numbers from CfgNextNumber and lays out their text. A draw makes sure the row
 * exists, then loops: it reads the row, works out the next value and its text, and updates the row
 * on condition that it still holds what was read. The layout is a separate function without
 * database access, and the year comes from a replaceable clock. Bad input and numbers that do not
 * fit are answered with a return code, while a missing row or endless contention throws.
 */
#include "foundation/procedures/NumberingProcedure.h"
#include "foundation/data/UniqueKey.h"
#include "platform/db/Connection.h"
#include "platform/db/Registry.h"
#include <limits>

namespace {

// The function-local static is constructed on first use, so the clock can be set or read during
// the start-up of other units too.
std::function<QDate()> &numberingClock() {
    static std::function<QDate()> c;
    return c;
}

QDate today() {
    return numberingClock() ? numberingClock()() : QDate::currentDate();
}

// NextNumber carries either the number or the reason for refusal; the code alone tells which.
void answer(db::Params &p, int code, const QString &nextNumber) {
    p.setOutput(QStringLiteral("NextNumber"), nextNumber, db::ParamDirection::InputOutput);
    p.setReturnValue(code);
}

// The refusal message quotes this limit for both texts, so the two sizes need to stay equal.
constexpr int kTypeSize = 10;
constexpr int kAgencySize = 10;

void getNextNumber(db::Connection &c, db::Params &p) {
    const QString type = p.value(QStringLiteral("NumberType")).toString().trimmed();
    const QString agency = p.value(QStringLiteral("Agency")).toString().trimmed();
    if (type.isEmpty() || agency.isEmpty())
        return answer(p, 1, QStringLiteral("A number type and an agency are required."));
    if (type.size() > kTypeSize || agency.size() > kAgencySize)
        return answer(p, 1,
                      QStringLiteral("The number type and the agency may have at most %1 characters each.")
                          .arg(kTypeSize));
    // Read once before the loop, so the new row, the text and each retry agree on the year even
    // when midnight of New Year passes meanwhile.
    const int year = today().year();
    const db::Params key{{QStringLiteral("TYPE"), type}, {QStringLiteral("AGENCY"), agency}};

    // The row of a new type and agency; a second workstation making it at the same moment finds
    // it made.
    db::Params add = key;
    // With the current year and LASTNUMBER 0 a new row does not count as a year change, and its
    // first draw gives 1.
    add.set(QStringLiteral("YEAR"), year);
    add.set(QStringLiteral("UNIQUEKEY"), NewUniqueKey());
    c.execute(QStringLiteral("INSERT INTO CfgNextNumber (TYPE, AGENCY, LASTNUMBER, NUMBERYEAR, RESETYEARLY, "
                             "UNIQUEKEY) VALUES (:TYPE, :AGENCY, 0, :YEAR, 1, :UNIQUEKEY) "
                             "ON CONFLICT (TYPE, AGENCY) DO NOTHING"),
              add);

    // A lost update means the row changed after it was read, so the next pass starts from fresh
    // values. The bound turns endless contention into an error.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const auto rows =
            c.rows(QStringLiteral("SELECT LASTNUMBER, NUMBERYEAR, PREFIX, DIGITS, RESETYEARLY, "
                                  "TYPE, AGENCY FROM CfgNextNumber WHERE TYPE = :TYPE AND AGENCY = :AGENCY"),
                   key);
        if (rows.isEmpty())
            throw db::Error(QStringLiteral("The sequence row of %1/%2 is missing.").arg(type, agency));
        const QVariantList &r = rows.first();
        const qint64 last = r.value(0).toLongLong();
        // NULL becomes 0 here just as COALESCE makes it 0 in the update below; if the two
        // differed, a row without a year could never be updated.
        const int storedYear = r.value(1).isNull() ? 0 : r.value(1).toInt();
        const QString prefix = r.value(2).toString().trimmed();
        const int digitsSet = r.value(3).isNull() ? 0 : r.value(3).toInt();
        const bool resetYearly = r.value(4).toInt() != 0;

        // Only the standard layout carries the year, so only it may start again each year.
        const bool standard = prefix.isEmpty();
        // A row at 57 from 2023 gives 1 when drawn in 2024, but 58 when drawn again in 2023. A row
        // without a year goes on counting and receives the year with this draw.
        const bool restart = standard && resetYearly && storedYear != 0 && storedYear != year;
        const qint64 value = restart ? 1 : last + 1;
        // The row's own spelling: a type or agency asked in other letter case names the same row.
        const QString number = FormatSequenceNumber(prefix, digitsSet, r.value(6).toString().trimmed(), year,
                                                    r.value(5).toString().trimmed(), value);
        // Checked before the update, so a refused draw leaves the row as it was.
        if (number.isEmpty() || value > std::numeric_limits<int>::max())
            return answer(p, 2,
                          QStringLiteral("The next number of type %1 for agency %2 is longer than %3 "
                                         "characters.")
                              .arg(type, agency)
                              .arg(kMaxNumberLength));

        db::Params set = key;
        set.set(QStringLiteral("NEWNUMBER"), value);
        set.set(QStringLiteral("YEAR"), year);
        set.set(QStringLiteral("OLDNUMBER"), last);
        set.set(QStringLiteral("OLDYEAR"), storedYear);
        // Taken only when nobody drew since the row was read; otherwise read it again.
        if (c.execute(QStringLiteral("UPDATE CfgNextNumber SET LASTNUMBER = :NEWNUMBER, NUMBERYEAR = :YEAR "
                                     "WHERE TYPE = :TYPE AND AGENCY = :AGENCY AND LASTNUMBER = :OLDNUMBER "
                                     "AND COALESCE(NUMBERYEAR, 0) = :OLDYEAR"),
                      set) == 1)
            return answer(p, 0, number);
    }
    throw db::Error(QStringLiteral("The sequence %1/%2 is too busy; try again.").arg(type, agency));
}

} // namespace

// For agency ABCD, year 2024 and type TVN the prefix is ABCD24TVN, 9 characters, which leaves 6
// digits: 42 becomes ABCD24TVN000042. The value 1234567 needs 7 digits, makes 16 characters and so
// answers an empty text. Padding never shortens a value.
QString FormatSequenceNumber(const QString &prefixIn, int digitsSet, const QString &agency, int year,
                             const QString &type, qint64 value) {
    const QString prefix = prefixIn.trimmed().isEmpty()
                               ? agency.trimmed() +
                                     QString::number(year % 100).rightJustified(2, QLatin1Char('0')) +
                                     type.trimmed()
                               : prefixIn.trimmed();
    const int digits = digitsSet > 0 ? digitsSet : kMaxNumberLength - int(prefix.size());
    // A prefix that fills all 15 characters leaves no room for a sequence.
    if (digits < 1) return {};
    const QString number = prefix + QString::number(value).rightJustified(digits, QLatin1Char('0'));
    return number.size() > kMaxNumberLength ? QString() : number;
}

void RegisterNumberingProcedure() {
    static bool done = false;
    if (done) return;
    done = true;
    db::registerProcedure(QStringLiteral("kvxsp_GetNextNumber"), getNextNumber);
}

void SetNumberingClock(std::function<QDate()> clock) {
    numberingClock() = std::move(clock);
}
