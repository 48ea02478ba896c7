/*
 * Counts inmates by case status, sex and race for a statistics page, from stored snapshots or from
 * the facility's present bookings. Both reports go through run(), which asks the user, picks the
 * source, lets CountGroups turn the rows into lines, has buildLayout draw them, writes the audit
 * note and opens the preview. The two statements order their columns differently, but
 * docReadPersons finds them by name, so either can feed the counting. Sealed cases are dealt with
 * inside the statements and reach the counting as a withheld flag. The body has no pipeline: it is
 * drawn as elements of the title band.
 */
#include "DocStatisticsReport.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/frmDateTimeEntry.h"
#include "foundation/signin/SealedCases.h"
#include "platform/db/Connection.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <algorithm>
#include <stdexcept>

namespace {

const char *const kTakesTimeText = "Please be aware that this report may take some time \r\nbased on the amount of "
                                   "statistical data available. Do you want to \r\ncontinue?";
const char *const kNoHistoryText =
    "The system has not collected any historical DOC data. The report \r\nwill include information for today's "
    "population only.\r\n\r\nPossible reasons:\r\n\r\n1) The DudeVevorerUZO is not running.\r\n\r\n2) Less than one "
    "day has passed since the DudeVevorerUZO was started. \r\n\r\nDo you want to continue?";
const char *const kNoInmatesText = "There are no inmates available within the specified date range.";

// Alike snapshots are read as one row with their number: a month of daily scans is a few hundred
// rows instead of tens of thousands. A snapshot's status is withheld from a user who may not see a
// sealed case of its booking, unless a case of the booking he may see has that status.
QString snapshotSql(const QString &range) {
    // Works in three layers: the innermost marks each snapshot as withheld or not, the middle one
    // blanks the status of the marked rows, and the outer one groups and counts. The blanking has
    // to come before the grouping, or withheld rows would come out separated by their real status.
    // The range is a condition on alias T; the caller must bind its parameters and those of the
    // sealed-case conditions.
    return QStringLiteral(
               "SELECT STATUS, STATUSDESC, JUVENILE, ADULT, SEX, RACE, WITHHELD, COUNT(*) AS ROWS_ALIKE FROM "
               "("
               "SELECT CASE WHEN X.WITHHELD = 1 THEN NULL ELSE X.STATUS END AS STATUS, "
               "CASE WHEN X.WITHHELD = 1 THEN NULL ELSE X.STATUSDESC END AS STATUSDESC, X.JUVENILE, X.ADULT, "
               "X.SEX, X.RACE, X.WITHHELD FROM (SELECT T.STATUS, T.STATUSDESC, T.JUVENILE, T.ADULT, T.SEX, "
               "T.RACE, "
               "CASE WHEN EXISTS (SELECT 1 FROM TVXCASE K (READUNCOMMITTED) WHERE K.BOOKNO = T.BOOKNO AND "
               "%1) "
               "AND NOT EXISTS (SELECT 1 FROM TVXCASE K (READUNCOMMITTED) WHERE K.BOOKNO = T.BOOKNO AND "
               "K.STATUS = T.STATUS AND %2) THEN 1 ELSE 0 END AS WITHHELD "
               "FROM TVXDOCTOTALS T (READUNCOMMITTED) WHERE %3) X) D "
               "GROUP BY STATUS, STATUSDESC, JUVENILE, ADULT, SEX, RACE, WITHHELD")
        .arg(sealedcases::CaseHidden(QStringLiteral("K")), sealedcases::CaseVisible(QStringLiteral("K")),
             range);
}

// The facility's present bookings, each under the status of its highest case: the case statuses
// whose rank is the booking's lowest (one row per distinct status of that rank). A booking whose
// cases have no ranked status is not counted. Cases sealed from the user take no part: a booking
// whose ranked cases are all sealed from him counts on the "Unknown" line. Read in one statement,
// so nothing is left in a table another workstation reads.
QString currentPopulationSql() {
    // Used in both halves of the statement, so both have to call the table j. A null NAMERELEAS
    // counts as present, just like 0.
    const QString present =
        QStringLiteral("(j.NAMERELEAS = 0 OR j.NAMERELEAS IS NULL) AND j.FACICODE = :FACICODE");
    // The lowest rank is taken over the cases the user may see, so a hidden case of rank 1 does
    // not push out his visible one of rank 3. A booking with visible cases of ranks 2, 2 and 5
    // gives one row for each different status of rank 2. DISTINCT folds repeated cases of a
    // booking, while BOOKNO and UNIQUEKEY keep different bookings with alike values apart. The
    // second half adds the bookings for the "Unknown" line, with no status and the flag set to 1.
    return QStringLiteral(
               "SELECT DISTINCT c.BOOKNO, c.STATUS, c.STATUSDESC, j.SEX, j.RACE, j.ADULT, j.JUVENILE, "
               "s.LEVEL, "
               "j.UNIQUEKEY, 0 AS WITHHELD FROM TVXCASE c (READUNCOMMITTED) "
               "JOIN CFGCASST s (READUNCOMMITTED) ON s.CASE_STATUS_CODE = c.STATUS "
               "JOIN TARVEX j (READUNCOMMITTED) ON j.BOOKNO = c.BOOKNO "
               "WHERE %1 AND %2 AND s.LEVEL = (SELECT MIN(s2.LEVEL) FROM TVXCASE c2 (READUNCOMMITTED) "
               "JOIN CFGCASST s2 (READUNCOMMITTED) ON s2.CASE_STATUS_CODE = c2.STATUS WHERE c2.BOOKNO = "
               "c.BOOKNO "
               "AND %3) "
               "UNION ALL SELECT j.BOOKNO, NULL, NULL, j.SEX, j.RACE, j.ADULT, j.JUVENILE, NULL, "
               "j.UNIQUEKEY, 1 "
               "FROM TARVEX j (READUNCOMMITTED) WHERE %1 AND %4")
        .arg(present, sealedcases::CaseVisible(QStringLiteral("c")),
             sealedcases::CaseVisible(QStringLiteral("c2")),
             sealedcases::RankedCasesAllHidden(QStringLiteral("j")));
}

// The body is measured in inches and the report in millimetres; this converts between them.
constexpr double kDocInch = 25.4;

// The statement compares texts as the server does: without regard to case or trailing blanks.
QString docKey(const QVariant &v) {
    // Null and blank text both give an empty key, so code that must tell them apart has to test
    // isNull() itself.
    return v.isNull() ? QString() : v.toString().trimmed().toUpper();
}
bool docFlag(const QVariant &v) {
    // Takes a flag delivered as a number or as a boolean: 1 and true are set, while null, 0 and
    // other texts are not.
    return !v.isNull() && (v.toString() == QLatin1String("1") || v.toString().toLower() == QLatin1String("true"));
}
// NULL sorts first, as the server orders it.
int docCompare(const QVariant &a, const QVariant &b, bool boolean) {
    // With a null and b filled this gives 0 - 1 = -1, so a comes first; two nulls give 0 and count
    // as equal.
    if (a.isNull() || b.isNull()) return int(!a.isNull()) - int(!b.isNull());
    if (boolean) return int(docFlag(a)) - int(docFlag(b));
    return QString::compare(docKey(a), docKey(b));
}
// Decides whether two rows belong to the same printed line. Sex, race and description take no
// part, and two null values are equal here, which is not so in the counting of CountGroups.
bool docSameGroup(const TDocPerson &a, const TDocPerson &b) {
    return a.Withheld == b.Withheld && !docCompare(a.Status, b.Status, false) &&
           !docCompare(a.Adult, b.Adult, true) && !docCompare(a.Juvenile, b.Juvenile, true);
}

// The juvenile flag is tested first, so a row with both flags set is a juvenile. A row with
// neither goes to Other.
TDocGroup::Section docSectionOf(const QVariant &adult, const QVariant &juvenile) {
    if (docFlag(juvenile)) return TDocGroup::Juveniles;
    return docFlag(adult) ? TDocGroup::Adults : TDocGroup::Other;
}

// Turns the result of either statement into persons. Positions are looked up by column name once,
// before the rows are read, so the order of a SELECT list can change freely but its names cannot.
std::vector<TDocPerson> docReadPersons(db::Connection &c, const QString &sql, const db::Params &params) {
    QStringList cols;
    const QList<QVariantList> rows = c.rows(sql, params, &cols);
    const auto at = [&cols](const char *n) {
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return i;
        // A missing column stops the report here; run() catches the exception and shows its text
        // as a warning.
        throw std::runtime_error(std::string("no column ") + n);
    };
    const int st = at("STATUS"), sd = at("STATUSDESC"), ad = at("ADULT"), ju = at("JUVENILE"), sx = at("SEX"),
              rc = at("RACE");
    const int withheld = at("WITHHELD");
    // This column is optional, as just the snapshot statement returns it. Without it a row stands
    // for one person; with it, a row of 30 alike snapshots adds 30 to the figures.
    int alike = -1;
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].compare(QLatin1String("ROWS_ALIKE"), Qt::CaseInsensitive) == 0) alike = i;
    std::vector<TDocPerson> out;
    out.reserve(size_t(rows.size()));
    for (const QVariantList &r : rows)
        out.push_back({r[st], r[sd], r[ad], r[ju], r[sx], r[rc], alike < 0 ? 1 : r[alike].toInt(),
                       r[withheld].toInt() == 1});
    return out;
}

} // namespace

TDocStatisticsReport::TDocStatisticsReport(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("DocStatisticsReport"));
}

TDocStatisticsReport::~TDocStatisticsReport() = default;

// The first list decides which lines there are and the second fills in their figures. When the two
// differ, a line can print with zeros, and a counted row whose status has no line is left out.
// groupRows is taken by value because it is sorted here. The race counts of each line follow the
// order of raceCodes.
std::vector<TDocGroup> TDocStatisticsReport::CountGroups(std::vector<TDocPerson> groupRows,
                                                         const std::vector<TDocPerson> &countRows,
                                                         const QStringList &raceCodes) {
    // ORDER BY JUVENILE ASC, ADULT DESC, STATUS, SEX, RACE (a line's description is its first row's)
    std::stable_sort(groupRows.begin(), groupRows.end(), [](const TDocPerson &a, const TDocPerson &b) {
        // With both flags filled in, juvenile ascending and then adult descending gives the order
        // Adults, Other, Juveniles, which the headings rely on.
        if (int c = docCompare(a.Juvenile, b.Juvenile, true)) return c < 0;
        if (int c = docCompare(a.Adult, b.Adult, true)) return c > 0;
        if (a.Withheld != b.Withheld) return b.Withheld; // the "Unknown" line last in its section
        if (int c = docCompare(a.Status, b.Status, false)) return c < 0;
        if (int c = docCompare(a.Sex, b.Sex, false)) return c < 0;
        if (int c = docCompare(a.Race, b.Race, false)) return c < 0;
        // The last tie-break, so that the description a line takes from its first row does not
        // depend on the order in which the server returned the rows.
        return docCompare(a.StatusDesc, b.StatusDesc, false) < 0;
    });
    std::vector<TDocGroup> groups;
    // Starting with Adults keeps a heading from being set on leading adult lines. Sections Adults,
    // Adults, Other, Juveniles, Juveniles put headings on the third and the fourth line.
    TDocGroup::Section previous = TDocGroup::Adults;
    for (size_t i = 0; i < groupRows.size(); ++i) {
        // The rows are sorted, so those of one line stand together and a look at the row before is
        // enough to find where a new line starts.
        if (i > 0 && docSameGroup(groupRows[i - 1], groupRows[i])) continue;
        const TDocPerson &p = groupRows[i];
        TDocGroup g;
        g.Status = p.Status;
        g.StatusDesc = p.StatusDesc;
        g.Adult = p.Adult;
        g.Juvenile = p.Juvenile;
        g.Withheld = p.Withheld;
        g.section = docSectionOf(p.Adult, p.Juvenile);
        // Adults come first without a heading; "Other" and "Juveniles" head their first line.
        g.heading = g.section != previous;
        previous = g.section;
        // One counter for each race code, at the same index as the code; buildLayout reads them by
        // that index.
        g.races.assign(size_t(raceCodes.size()), 0);
        groups.push_back(std::move(g));
    }
    // One pass over the counted rows: a row belongs to the line whose status, adult and juvenile
    // it equals (a row with any of them empty equals no line, as the counting statements do; a
    // withheld status is the "Unknown" line's).
    QHash<QString, TDocGroup *> byKey;
    // The separator keeps the status text from running into the two flag digits. Status AB with
    // adult set and juvenile not set gives AB, the separator and 10.
    const auto groupKey = [](bool withheld, const QVariant &s, const QVariant &a, const QVariant &j) {
        return (withheld ? QStringLiteral("?") : docKey(s)) + QChar(1) + QString::number(docFlag(a)) +
               QString::number(docFlag(j));
    };
    // A withheld row has no status, so its flag stands in for one here; without that exception the
    // "Unknown" line would stay at zero.
    const auto countable = [](bool withheld, const QVariant &s, const QVariant &a, const QVariant &j) {
        return (withheld || !s.isNull()) && !a.isNull() && !j.isNull();
    };
    // The map holds pointers into groups, so it is filled after the last line has been added.
    // Adding a line later could move the vector's contents and leave the pointers dangling.
    for (TDocGroup &g : groups)
        if (countable(g.Withheld, g.Status, g.Adult, g.Juvenile))
            byKey.insert(groupKey(g.Withheld, g.Status, g.Adult, g.Juvenile), &g);
    QStringList codes;
    for (const QString &c : raceCodes) codes << docKey(c);
    for (const TDocPerson &p : countRows) {
        if (!countable(p.Withheld, p.Status, p.Adult, p.Juvenile)) continue;
        // A key without a line gives a null pointer, which happens when the counted rows come from
        // another source than the lines.
        TDocGroup *g = byKey.value(groupKey(p.Withheld, p.Status, p.Adult, p.Juvenile));
        if (!g) continue;
        const int n = p.Count;
        // The total takes the row whatever its sex. A code other than F, M, U or null adds to the
        // total but to none of the three sex columns, so these need not add up to it.
        g->total += n;
        const QString sex = docKey(p.Sex);
        if (sex == QLatin1String("F")) g->female += n;
        else if (sex == QLatin1String("M")) g->male += n;
        else if (p.Sex.isNull() || sex == QLatin1String("U")) g->unknownSex += n;
        const QString race = docKey(p.Race);
        // The U column also takes rows without a race. For the other codes null is ruled out
        // first, because docKey turns it into an empty text that would equal a blank code. The
        // loop does not stop at a match, so a code listed twice is counted in both of its columns.
        for (int k = 0; k < codes.size(); ++k)
            if (codes[k] == QLatin1String("U") ? (p.Race.isNull() || race == QLatin1String("U"))
                                               : (!p.Race.isNull() && race == codes[k]))
                g->races[size_t(k)] += n;
    }
    return groups;
}

// The order returned here becomes the order of the race columns on the page, so the same list has
// to go to both CountGroups and buildLayout.
QStringList TDocStatisticsReport::RaceCodes() {
    QStringList codes;
    // The race table in its own (key) order.
    for (const QVariantList &r : dbJail->rows(QStringLiteral("SELECT CODE FROM Cfg.dbo.CFGRACE (READUNCOMMITTED) "
                                                              "ORDER BY UNIQUEKEY")))
        codes << r[0].toString().trimmed();
    return codes;
}

// Counts the whole table and not a date range: run() uses it just to learn whether there is any
// history to report from.
int TDocStatisticsReport::SnapshotCount() {
    return dbJail->scalar(QStringLiteral("SELECT Count(*) AS COUNTER FROM tvxdoctotals")).toInt();
}

std::vector<TDocPerson> TDocStatisticsReport::ReadSnapshots(const QDateTime *start, const QDateTime &end) {
    db::Params p;
    sealedcases::Bind(p, ReportUserSeesSealed());
    QString range;
    // Both ends of the range are inclusive. Without a start there is no lower limit, and SCANDATE
    // then carries the end instead of the start.
    if (start) {
        range = QStringLiteral("T.SCANDATE >= :SCANDATE AND T.SCANDATE <= :SCANDATE2");
        p.set(QStringLiteral("SCANDATE"), *start);
        p.set(QStringLiteral("SCANDATE2"), end);
    } else {
        range = QStringLiteral("T.SCANDATE <= :SCANDATE");
        p.set(QStringLiteral("SCANDATE"), end);
    }
    return docReadPersons(*dbJail, snapshotSql(range), p);
}

std::vector<TDocPerson> TDocStatisticsReport::ReadCurrentPopulation() {
    db::Params p{{QStringLiteral("FACICODE"), xsFacilityID.trimmed()}};
    sealedcases::Bind(p, ReportUserSeesSealed());
    return docReadPersons(*dbJail, currentPopulationSql(), p);
}

void TDocStatisticsReport::DateRangeReport() {
    QString ds, ts, de, te;
    // When the range dialog returns false the report ends here, before run() asks or reads
    // anything.
    if (!AskDateTimeRange(ds, ts, de, te, QStringLiteral("Select a Date Range"))) return;
    // A time that does not parse becomes 00:00, for the end of the range as well: an end of 31
    // March then takes in scans up to the first moment of that day and not the rest of it.
    const auto moment = [](const QString &d, const QString &t) {
        const QTime time = TfrmDateTimeEntry::ParseRangeTime(t);
        return QDateTime(TfrmDateTimeEntry::ParseRangeDate(d), time.isValid() ? time : QTime(0, 0));
    };
    DateRangeReport(moment(ds, ts), moment(de, te));
}

void TDocStatisticsReport::DateRangeReport(const QDateTime &Start, const QDateTime &End) {
    run(false, Start, End);
}

void TDocStatisticsReport::AsOfNowReport() {
    // The end is the start of today, so a status first seen in a scan later today adds no line.
    // The start is left empty because neither the reading nor the title uses it in this mode.
    run(true, {}, QDateTime(QDate::currentDate(), QTime(0, 0)));
}

// Returns true once the preview has been opened and come back, and false when the user declines,
// when there are no lines to print or when a std::exception was caught. After the first question,
// each way out sets the arrow cursor again.
bool TDocStatisticsReport::run(bool asOfNow, const QDateTime &start, const QDateTime &end) {
    if (!ui::MessageBox::confirm(QLatin1String(kTakesTimeText))) return false;
    try {
        ui::setScreenCursor(Qt::WaitCursor);
        const bool fromSnapshots = SnapshotCount() > 0;
        if (!fromSnapshots) {
            // The arrow is shown while the question is open, and the wait cursor comes back only
            // if the user goes on.
            ui::setScreenCursor(Qt::ArrowCursor);
            if (!ui::MessageBox::confirm(QLatin1String(kNoHistoryText), ui::Yes, ui::BoxIcon::Warning))
                return false;
            ui::setScreenCursor(Qt::WaitCursor);
        }
        const QStringList races = RaceCodes();
        std::vector<TDocGroup> groups;
        if (!fromSnapshots) {
            // One reading serves for both the lines and the figures, so the two cannot disagree
            // when bookings change in the meantime.
            const std::vector<TDocPerson> now = ReadCurrentPopulation();
            groups = CountGroups(now, now, races);
        } else if (asOfNow) {
            // The lines of every snapshot up to today, counted over the population of now (read
            // afresh for each print).
            groups = CountGroups(ReadSnapshots(nullptr, end), ReadCurrentPopulation(), races);
        } else {
            const std::vector<TDocPerson> rows = ReadSnapshots(&start, end);
            groups = CountGroups(rows, rows, races);
        }
        // Tests the lines and not their figures: an as-of-now report whose lines all count zero is
        // still printed.
        if (groups.empty()) {
            ui::setScreenCursor(Qt::ArrowCursor);
            ui::MessageBox::information(QLatin1String(kNoInmatesText));
            return false;
        }
        buildLayout(asOfNow, fromSnapshots, start, end, groups, races);
        const QString note = asOfNow ? QStringLiteral("Misc Reports, DOC, AsOfNow Report")
                                     : QStringLiteral("Misc Reports, DOC, Based on DOC JailService Report");
        // A WriteAudit callback, when set, takes the place of the standard log entry. The note is
        // written before the preview opens, so if writing it throws, the report is not shown.
        if (WriteAudit)
            WriteAudit(note);
        else
            WriteReportsTransLog({}, {}, {}, note, QStringLiteral("TVXCASE"), etPrint);
        Preview(*rptDOC);
        ui::setScreenCursor(Qt::ArrowCursor);
        return true;
    } catch (const std::exception &e) {
        // The cursor is set back before the warning opens, as the exception may have come at a
        // point where the wait cursor was on.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                (asOfNow ? QStringLiteral(" / procedure: TfrmTvxMainMenu.DOCAsofNow")
                                         : QStringLiteral(" / procedure: TfrmTvxMainMenu.DOCExecute")));
        return false;
    }
}

void TDocStatisticsReport::buildLayout(bool asOfNow, bool fromSnapshots, const QDateTime &start,
                                       const QDateTime &end, const std::vector<TDocGroup> &groups,
                                       const QStringList &races) {
    using report::ElementKind;
    // A new report replaces the one from an earlier run, so no elements of the old page are left
    // over.
    rptDOC = std::make_unique<report::Report>();
    report::Report &rpt = *rptDOC;
    rpt.name = asOfNow ? QStringLiteral("rptDOC") : QStringLiteral("rptDOCSvc");
    rpt.title = asOfNow ? QStringLiteral("DOC Report As of Now")
                        : QStringLiteral("DOC Report (Based on DOC JailService)");
    AddStandardFooter(rpt);
    const double w = rpt.page.printableWidth();
    report::Band &t = rpt.titleBand;
    const double h = AddHeading(rpt, t, rpt.title, nullptr);
    auto *sub = t.addLabel(QStringLiteral("lblInspection"), {30, h, w - 60, 5},
                           QStringLiteral("Inspection Report -- Population Data"));
    sub->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    sub->alignment = Qt::AlignCenter;
    // Grows with each line of the heading and ends as the zero height of the body.
    double top = h + 6;
    if (asOfNow) {
        auto *f = t.addLabel(QStringLiteral("lblFacility"), {30, top, w - 60, 5}, xsFacilityDesc);
        f->font = ReportLayout::Font();
        f->alignment = Qt::AlignCenter;
        top += 6;
    } else {
        // The range as asked; the report of today's population (no snapshots yet) has none.
        const QString from = fromSnapshots ? ReportTexts::ShortDateTime(start) : QString();
        const QString to = fromSnapshots ? ReportTexts::ShortDateTime(end) : QString();
        ReportLayout::Caption(t, QStringLiteral("lblFrom"), w / 2 - 60, top, 10, QStringLiteral("From:"));
        ReportLayout::Text(t, QStringLiteral("txtFrom"), w / 2 - 50, top, 40, [from] { return from; });
        ReportLayout::Caption(t, QStringLiteral("lblTo"), w / 2 + 5, top, 8, QStringLiteral("To:"));
        ReportLayout::Text(t, QStringLiteral("txtTo"), w / 2 + 13, top, 40, [to] { return to; });
        top += 6;
    }

    // The body, placed in inches from `top` as the statistics layout has always been drawn.
    const auto in = [top](double x, double y, double width, double height) {
        return QRectF(x * kDocInch, top + y * kDocInch, width * kDocInch, height * kDocInch);
    };
    const QFont plain(QStringLiteral("Arial"), 10), bold(QStringLiteral("Arial"), 10, QFont::Bold),
        heading(QStringLiteral("Arial"), 12, QFont::Bold);
    const auto label = [&](const QString &name, const QRectF &r, const QString &text, const QFont &font,
                           Qt::Alignment a = Qt::AlignHCenter | Qt::AlignVCenter) {
        auto *e = t.addLabel(name, r, text);
        e->font = font;
        e->alignment = a;
        return e;
    };
    // Counts of a month of daily scans run to five digits: smaller type rather than cut figures.
    const auto count = [&](const QString &name, const QRectF &r, int value) {
        ReportLayout::ShrinkToFit(*label(name, r, QString::number(value), plain), 5);
    };
    const auto line = [&](const QString &name, double x, double y, double height) {
        auto *e = t.add(ElementKind::Line, name, in(x, y, 0.0208, height));
        e->penWidth = 0.75 * 0.3528; // 0.75 point
    };
    const auto rule = [&](const QString &name, double y, double width, double pen) {
        auto *e = t.add(ElementKind::Line, name, in(0, y, width, 0.0208));
        e->penWidth = pen;
    };
    // The right edge of the table in inches, to which the horizontal rules are drawn. The race
    // columns start at 4.0 and take 0.2917 each, so five codes end at 5.4585.
    const double right = 4.0 + 0.2917 * races.size();
    label(QStringLiteral("lblHeadStatus"), in(0.12, 0.3, 2.4, 0.2), QStringLiteral("Status"), bold,
          Qt::AlignLeft | Qt::AlignVCenter);
    label(QStringLiteral("lblHeadTotal"), in(2.64, 0.22, 0.46, 0.3), QStringLiteral("Total Status"),
          QFont(QStringLiteral("Arial"), 7, QFont::Bold))
        ->wordWrap = true;
    label(QStringLiteral("lblHeadGender"), in(3.125, 0.3, 0.84, 0.2), QStringLiteral("Gender"), bold);
    label(QStringLiteral("lblHeadRace"), in(4.0, 0.3, right - 4.0, 0.2), QStringLiteral("Race"), bold);
    label(QStringLiteral("lblHeadAdults"), in(0, 0.5521, 1.5, 0.2), QStringLiteral("Adults"), heading,
          Qt::AlignLeft | Qt::AlignVCenter);
    // The printed letter is the eighth character of the element's name, F in lblHeadF, so renaming
    // these elements would change the headings.
    for (const auto &[name, x] : {std::pair{"lblHeadF", 3.125}, {"lblHeadM", 3.4167}, {"lblHeadU", 3.7083}})
        label(QLatin1String(name), in(x, 0.5521, 0.2396, 0.1875), QString(QLatin1Char(name[7])), bold);
    for (int k = 0; k < races.size(); ++k) {
        // x is the left edge of the column and s the divider to its right. For the third code, k =
        // 2, they are 4.5834 and 4.8438; the count lines below use the same steps and have to
        // change together with these.
        const double x = 4.0 + 0.2917 * k, s = 4.2604 + 0.2917 * k;
        label(QStringLiteral("lblRaceCode"), in(x, 0.5521, 0.2396, 0.1875), races[k], bold);
        line(QStringLiteral("linRaceHead"), s, 0.5417, 0.1875);
    }

    // y is the top of the next line and d the position of the rule beneath it, in inches below
    // top. Both move by 0.2083 per line: the first line is at 0.75 with its rule at 0.9271, the
    // second at 0.9583 and 1.1354.
    double y = 0.75, d = 0.9271;
    const double gray = 0.1;
    for (const TDocGroup &g : groups) {
        // A heading leaves a gap, prints, and moves y and d past itself. From y = 1.0 the heading
        // stands at 1.1667, the line after it at 1.3959 and that line's rule at 1.5834.
        if (g.heading) {
            y += 0.1667;
            d = y + 0.1875;
            label(QStringLiteral("lblSection"), in(0, y, 1.5, 0.2),
                  g.section == TDocGroup::Juveniles ? QStringLiteral("Juveniles") : QStringLiteral("Other"), heading,
                  Qt::AlignLeft | Qt::AlignVCenter);
            rule(QStringLiteral("linSection"), y + 0.2083, right, 0.3);
            y += 0.2292;
            d += 0.2292;
        }
        label(QStringLiteral("lblStatus"), in(0.12, y, 2.5, 0.2083),
              g.Withheld ? QStringLiteral("Unknown ")
                         : g.Status.toString().trimmed() + QStringLiteral(" -- ") +
                               g.StatusDesc.toString().trimmed() + ' ',
              plain, Qt::AlignLeft | Qt::AlignVCenter);
        // Shrinks the label just added, found as the band's last element, so nothing may be added
        // to the band between the two calls.
        ReportLayout::ShrinkToFit(*t.elements.back());
        line(QStringLiteral("linStatus"), 2.625, y, 0.2083);
        rule(QStringLiteral("linDots"), d, right, gray);
        count(QStringLiteral("lblCountF"), in(3.125, y, 0.2396, 0.1875), g.female);
        line(QStringLiteral("linCountF"), 3.3854, y, 0.1875);
        count(QStringLiteral("lblCountM"), in(3.4167, y, 0.2396, 0.1875), g.male);
        line(QStringLiteral("linCountM"), 3.6771, y, 0.1875);
        count(QStringLiteral("lblCountU"), in(3.7083, y, 0.2396, 0.1875), g.unknownSex);
        line(QStringLiteral("linCountU"), 3.9687, y, 0.1875);
        count(QStringLiteral("lblTotal"), in(2.7396, y, 0.3437, 0.1875), g.total);
        line(QStringLiteral("linTotal"), 3.1042, y, 0.2083);
        d += 0.2083;
        for (int k = 0; k < races.size(); ++k) {
            // Index k means the same race as in the column heads, because the line's counters were
            // sized and filled from this list.
            count(QStringLiteral("lblRaceCount"), in(4.0 + 0.2917 * k, y, 0.2604, 0.1875), g.races[size_t(k)]);
            line(QStringLiteral("linRace"), 4.2604 + 0.2917 * k, y, 0.2083);
        }
        y += 0.2083;
    }
    // Set last, when the number of lines and headings is known. If the lines end at y = 2.0, the
    // band reaches 2.1 inches, or 53.34 mm, below top.
    t.height = top + (y + 0.1) * kDocInch;
}
