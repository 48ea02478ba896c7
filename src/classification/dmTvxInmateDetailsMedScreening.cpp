/*
 * Prints the medical screenings of one booking, either a single one or all of them, as a report
 * that can be signed. MedScreenPrint reads the booking into qryInmate and its screenings into
 * qryMedical, stops if either is empty, and has buildLayout compose a new report. Most texts are
 * closures over the two pipelines, so they are fetched while the report runs, and both queries
 * have to stay open until the output call returns. Section keeps the running position while a band
 * is filled; guarded keeps one failing text from ending the whole print.
 */
#include "dmTvxInmateDetailsMedScreening.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "reports/SignedPrint.h"

// The constructor does not set this. Whoever creates a module points it there, and the destructor
// resets it.
TdtmTvxInmateDetailsMedScreening *dtmTvxInmateDetailsMedScreening = nullptr;

// Handed unchanged to GetCustomReportText, which looks up the agency's closing text by it.
const char *const kMedScreenTextKey = "1CnTd1aEjBi8sgBf4DAvRv";

// The select list for TVXMEDI, and so the limit of what buildLayout can read: a column placed on
// the report has to be listed here too. Some entries, such as INFESTATIONS, are selected without
// being printed. The spellings are the database's own, so SYSPHILIS or HEPATITS must not be
// corrected here alone.
const char *const kMedicalScreeningColumns[191] = {
    "ABDOMINALPAIN", "APPEARSTOBEWITHDRAWING", "ASSAULTRISK", "BLEEDING", "CHESTPAIN", "DISCHARGE",
    "FEMALE_ABDOMINALPAIN", "FEVER", "HOPELESSNESS", "ILLNESS", "MINORINJURIES", "MOBILITY_RESTRICTED", "PAIN",
    "PAINFUL_DENTAL_CONDITION", "PRODUCTIVECOUGH", "SHORTNESSOFBREATH", "SUICIDERISK", "TIREDNESS_FATIGUE",
    "WEIGHTLOSS_DIETING", "MEDICALNO", "MEDICALINT", "BOOKNO", "KORVID", "UNIQUEKEY", "RPTDATE", "RPTTIME",
    "INMATEDOCNAME", "HEALTHINSNAME", "HEALTHINSNO", "MEDICALHISTBY", "MEDICALHISTBYNO", "RESPIRATION",
    "PULSE", "TEMPERATURE", "BLOODPRESSURE", "KINLNAME", "KINFNAME", "KINMNAME", "KINADDRESS", "KINCOUNTRY",
    "KINSTATE", "KINZIPCODE", "KINPHONENO", "NextOfKinRelationship", "EMERGCONTLNAME", "EMERGCONTFNAME",
    "EMERGCONTMNAME", "EMERGCONTADDRESS", "EMERGCONTCITY", "EMERGCONTSTATE", "EMERGENCYCONTZIPCODE",
    "EMERGCONTPHONE", "EmergencyContactRelationship", "CONTSUICIDE", "WHENCONTEMPSUICIDE", "ATTEMPTSUICIDE",
    "WHENATTEMPTEDSUICIDE", "CURRENTSUICIDE", "HOPELESSNESS_EXPLAIN", "SEVEREINJ", "JAUNDICE",
    "VISIBLESIGNS_MAJOREXPLAIN", "LESIONS", "BODYVERMIN", "SKININFECTIONS", "SKINRASH", "CUTS", "BRUISES",
    "VISIBLESIGNS_MINOREXPLAIN", "APPEARSTOBEWITHDRAWING_EXPLAIN", "ASSAULTRISK_EXPLAIN",
    "SUICIDERISK_EXPLAIN", "CONSCIOUS", "UNCONSCIOUS", "LOSTCONSIOUS", "FAINTED", "HEADINJURY",
    "CONSCIOUSNESS_EXPLAIN", "NORMALBEHAV", "ABNORMALBEHAV", "ABNORMALDESC", "HIGHBLOOD", "RHEUMATIC",
    "ARTHRITIS", "HEARTCONDITION", "ASTHMA", "TUBERCU", "CANCER", "DIABETES", "GONORRHEA", "SYSPHILIS",
    "HEPATITS", "HERPES", "ULCER", "SEIZURES", "EPILEPSY", "LICE", "MAJORDENTAL", "MENTALHEALTHPROBLEM",
    "GLASSES", "CONTACTS", "PROSTHETICS", "DENTURES", "EXPOSEDTOEXPLAIN", "PRODUCTIVECOUGHEXPLAIN",
    "WEIGHTLOSS_DIETINGEXPLAIN", "MOBILITY_RESTRICTEDEXPLAIN", "TIREDNESS_FATIGUEEXPLAIN", "PREGNANT",
    "WEEKSPREG", "MONTHSPREG", "BIRTHCONTROL", "RECENTLYBIRTH", "RECENTLYABORT", "WHENABORT", "LMP",
    "FEMALE_ADDITIONALINFO", "CHEWTOBACCO", "SMOKE", "CIGARETTE", "PIPE", "CIGAR", "ALCOHOLABUSE",
    "CONSUMEALCOHOL", "APPEARINTOX", "BEER", "WINE", "LIQUOR", "ALCOHOLAM", "ALCOHOLPM", "ALCOHOL_HOWOFTEN",
    "ALCOHOL_WHATKIND", "ALCOHOL_LASTTIME", "ALCOHOL_HOWMUCH", "DRUGUSAGE", "SIGNSOFDRUG", "NEEDLEMARKS",
    "DRUGSLATELY", "DRUGAM", "DRUGPM", "DRUGPROGRAM", "DRUGS_HOWOFTEN", "DRUGS_WHATKIND", "DRUGS_LASTTIME",
    "DRUGS_HOWMUCH", "ALLERGICMEDICINE", "MEDALLERGICTO", "USEMEDICINE", "MEDICATIONUSED", "SPECIFICDIET",
    "SPECIFICDIETINFORMATION", "PROBLEMSOTHER", "HOSPITLATELY", "LASTTETANUS", "PLACEMENT_EMERGENCYROOM",
    "PLACEMENT_GENERALPOP", "PLACEMENT_INFIRMARY", "PLACEMENT_ISOLATION", "PLACEMENT_OBSERVATION",
    "PLACEMENT_NEXTSICKCALL", "PLACEMENT_REMARKS", "MEDICATIONINFO", "LNAME", "FNAME", "MNAME", "STATE",
    "ZIPCODE", "ADDRESS", "PHONENO", "INMATEDOC", "HEALTHINS", "INSURANCENO", "PHYILLDIS", "VENERALDIS",
    "INFECTDIS", "MEDICALPROBL", "SPECIALMEDICATION", "UNDERDOCCARE", "RASH", "PUPILSIZE", "BODYDEFORMATIES",
    "TRAUMAMARKS", "EASEOFMOV", "SKINCONDITION", "ALCOHOL", "DRUGABUSESIGNS", "NEEDLEMARK", "SKININFECT",
    "INFESTATIONS", "BIRTHCONT", "VIC_UPDATE",
};

namespace {

// Prefix for the procedure names in the log and in the message boxes.
const char *const kModule = "TdtmTvxInmateDetailsMedScreening.";

// Builds a select list from the first n names. With alias "mi." the names BOOKNO and PULSE become
// "mi.[BOOKNO], mi.[PULSE]". The names are put into the SQL as they are, so they must come from
// constant tables and not from input.
QString bracketed(const char *const *columns, int n, const QString &alias) {
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << alias + QLatin1Char('[') + QLatin1String(columns[i]) + QLatin1Char(']');
    return l.join(QStringLiteral(", "));
}

// The booking columns the layout prints.
const char *const kBookingColumns[] = {"BOOKNO", "KORVID", "LNAME",  "FNAME", "MNAME", "TITLE", "CELLNO",
                                       "HOUSENO", "STREET", "CITY", "STATE", "ZIP",   "PHONENO", "FACICODE", "UNIQUEKEY"};

// A text handler that reports its own failure and prints "N/A" (the layout goes on).
QString guarded(const char *handler, const std::function<QString()> &f) {
    // The report asks for texts while it is running, so an exception from one of them would end
    // the print. Here it costs only that one text. The handler name serves the messages alone and
    // does not select anything.
    try {
        return f();
    } catch (const std::exception &e) {
        LogError(QStringLiteral("N/A"), messageOf(e) + QStringLiteral(" / procedure : ") + QLatin1String(kModule) +
                                            QLatin1String(handler));
        // The wait cursor set by MedScreenPrint may still be on, and the box below waits for the
        // user.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: ") + QLatin1String(kModule) +
                                QLatin1String(handler));
        // The box comes up on each failing call, so a text that fails for every screening reports
        // once per screening.
        return QStringLiteral("N/A");
    }
}

// "CITY, ST ZIP", without the comma when there is no city.
QString cityLine(const QString &city, const QString &state, const QString &zip) {
    // Trimming covers a missing state or zip. AUSTIN, TX and 78701 give "AUSTIN, TX 78701";
    // without the city the result is "TX 78701", with the city alone "AUSTIN", and with nothing at
    // all an empty text.
    const QString rest = (state + QLatin1Char(' ') + zip).trimmed();
    if (city.isEmpty()) return rest;
    return rest.isEmpty() ? city : city + QStringLiteral(", ") + rest;
}

// Places the elements of one section: captions, boxes and texts in rows of a band.
class Section {
public:
    // Keeps a reference to the band, which must outlive the section, and starts at its top left
    // corner. Elements go in from top to bottom in call order, and close has to come last because
    // it sets the band's height.
    Section(report::Band &band, report::Pipeline *row, double width) : m_band(band), m_row(row), m_width(width) {}
    void heading(const QString &name, const QString &text) {
        // Ends a line that is partly filled, so that the heading never lands beside boxes. It then
        // takes 5 units of height, a little more than the 4.5 of an ordinary line.
        newLine();
        auto *l = m_band.addLabel(name, {0, m_y, m_width, 5}, text);
        l->font = ReportLayout::Font(true);
        m_y += 5;
    }
    // A box and its caption; four to a line.
    void check(const char *column, const char *caption) {
        const double w = m_width / 4;
        // The 0.1 absorbs rounding, so that a fourth box still fits. With a width of 200 each box
        // takes 50: the fourth ends at 200 and stays, the fifth would end at 250 and wraps.
        if (m_x + w > m_width + 0.1) newLine();
        report::Element *c = m_band.add(report::ElementKind::CheckBox, QStringLiteral("chk") + QLatin1String(column),
                                        {m_x, m_y + 0.5, 3.5, 3.5});
        // The box takes its state straight from this column of the current screening, with no
        // closure between. The column also names the element, so one column should be placed only
        // once.
        c->field = QLatin1String(column);
        c->pipeline = m_row;
        report::Element *l = m_band.addLabel(QStringLiteral("lbl") + QLatin1String(column), {m_x + 4.5, m_y, w - 5, 4.5},
                                             QLatin1String(caption));
        l->font = ReportLayout::Font();
        m_x += w;
    }
    // A box whose caption takes the whole line.
    void wideCheck(const char *column, const char *caption) {
        // Starts on a fresh line and leaves the position at the left edge, so whatever follows
        // needs no line break of its own.
        newLine();
        report::Element *c = m_band.add(report::ElementKind::CheckBox, QStringLiteral("chk") + QLatin1String(column),
                                        {0, m_y + 0.5, 3.5, 3.5});
        c->field = QLatin1String(column);
        c->pipeline = m_row;
        report::Element *l = m_band.addLabel(QStringLiteral("lbl") + QLatin1String(column), {4.5, m_y, m_width - 5, 4.5},
                                             QLatin1String(caption));
        l->font = ReportLayout::Font();
        m_y += 4.5;
    }
    // A caption and a text, half a line wide.
    void text(const char *name, const char *caption, std::function<QString()> get, double captionWidth = 32) {
        const double w = m_width / 2;
        // Boxes and texts share lines. With a width of 200 a text takes 100, so it fits after one
        // or two boxes (ending at 150 or 200) but wraps after three, where it would end at 250.
        if (m_x + w > m_width + 0.1) newLine();
        ReportLayout::Caption(m_band, QStringLiteral("lbl") + QLatin1String(name), m_x, m_y, captionWidth,
                              QLatin1String(caption));
        report::Element *t = ReportLayout::Text(m_band, QStringLiteral("txt") + QLatin1String(name), m_x + captionWidth,
                                                m_y, w - captionWidth - 1, std::move(get));
        // Ties the element to the screening rows, though its text comes from the closure.
        t->pipeline = m_row;
        m_x += w;
    }
    // A caption and a wrapping text across the band: the band's last element, so that it may grow.
    void memo(const char *name, const char *caption, std::function<QString()> get) {
        // The caption has a line to itself and the text starts below it, indented by 4, so a
        // section that ends in a memo needs 9 units for the two.
        newLine();
        ReportLayout::Caption(m_band, QStringLiteral("lbl") + QLatin1String(name), 0, m_y, m_width, QLatin1String(caption));
        m_y += 4.5;
        report::Element *t = ReportLayout::Text(m_band, QStringLiteral("txt") + QLatin1String(name), 4, m_y,
                                                m_width - 4, std::move(get), Qt::AlignLeft | Qt::AlignTop);
        t->wordWrap = true;
        // Lets the text grow past its 4.5 units at print time. The positions of other elements are
        // fixed when the layout is built, so anything placed below in the same band could be
        // printed over.
        t->stretch = true;
        t->pipeline = m_row;
        m_y += 4.5;
    }
    void newLine() {
        // Does nothing at the left edge, so repeated calls leave no blank lines. That is why
        // heading, memo and close can call it without checking.
        if (m_x > 0) {
            m_y += 4.5;
            m_x = 0;
        }
    }
    void close() {
        // A last line that is only partly filled has not been added to m_y yet; without this step
        // the band would be one line too short. The extra 1 separates it from the next band.
        newLine();
        m_band.height = m_y + 1;
    }

private:
    report::Band &m_band;
    report::Pipeline *m_row;
    double m_width;
    double m_x = 0, m_y = 0;
};

} // namespace

// Creates the queries without SQL; MedScreenPrint supplies it on each call. The pipelines are
// built on these query objects once and stay valid when a query is closed, given new SQL and
// opened again.
TdtmTvxInmateDetailsMedScreening::TdtmTvxInmateDetailsMedScreening(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmTvxInmateDetailsMedScreening"));
    qryInmate = NewModuleQuery(this, "qryInmate", dbJail);
    qryMedical = NewModuleQuery(this, "qryMedical", dbJail);
    const QList<db::DataSet *> sigs = AddSignatureSlots(
        this, {{"dsInmateSig", sstInmate}, {"dsOfficerSig", sstOfficer}, {"dsWitnessSignature", sstWitness}});
    // The indexes follow the order of the list above: inmate, officer, witness. Reordering that
    // list without these lines would put signatures over the wrong captions.
    dsInmateSig = sigs[0];
    dsOfficerSig = sigs[1];
    dsWitnessSignature = sigs[2];
    ppTarvex = std::make_unique<report::Pipeline>(QStringLiteral("Tarvex"), qryInmate);
    // The booking is one row that the layout reads in place; the report steps through the
    // screenings instead.
    ppTarvex->range = report::Pipeline::Range::CurrentRecord;
    // The screenings are read for the one booking: the report runs over them, with no link to its row.
    ppMedical = std::make_unique<report::Pipeline>(QStringLiteral("Medical"), qryMedical);
}

TdtmTvxInmateDetailsMedScreening::~TdtmTvxInmateDetailsMedScreening() {
    // Cleared only when it still points here, so destroying one module does not drop the pointer
    // to another.
    if (dtmTvxInmateDetailsMedScreening == this) dtmTvxInmateDetailsMedScreening = nullptr;
}

// Returns true once the report has gone to signing or to the preview, and false when the booking
// is not found, has no screenings or an error was shown. The screening number matters only when
// bAllMedicalScreeningRecords is false. Exceptions derived from std::exception do not leave this
// method.
bool TdtmTvxInmateDetailsMedScreening::MedScreenPrint(bool bReleasedInmate, bool bAllMedicalScreeningRecords,
                                                      const QString &sMedicalScreeningNo,
                                                      const QString &sBookNo, const QString &sFacilityID,
                                                      const std::function<void()> &printing) {
    // Closes both queries and restores the cursor on every way out of the try block. On an
    // exception its destructor runs before the catch body, so the queries are already closed while
    // the message is showing.
    struct Finally {
        TdtmTvxInmateDetailsMedScreening *m;
        ~Finally() {
            m->qryInmate->close();
            m->qryMedical->close();
            ui::setScreenCursor(Qt::ArrowCursor);
        }
    };
    try {
        Finally finally{this};
        ui::setScreenCursor(Qt::WaitCursor);
        Q_UNUSED(sFacilityID); // the booking is read by its number, wherever it is held
        // A released booking is looked up in TVXHISTO and a current one in TARVEX. The name is one
        // of two constants, which is why it can be joined into the SQL, while the booking number
        // is bound as a parameter.
        const QString table = bReleasedInmate ? QStringLiteral("TVXHISTO") : QStringLiteral("TARVEX");
        qryInmate->close();
        // ReadUncommitted reads without shared locks, so the print does not wait for someone who
        // is editing the row. In return it may show a change that is later rolled back.
        qryInmate->setSql(QStringLiteral("SELECT ") + bracketed(kBookingColumns, int(std::size(kBookingColumns)), {}) +
                          QStringLiteral(" FROM ") + table + QStringLiteral(" (ReadUncommitted) WHERE BOOKNO = :BOOKNO"));
        qryInmate->setParam(QStringLiteral("BOOKNO"), sBookNo);
        qryInmate->open();
        // Leaves without a message, unlike the case of a booking that has no screenings.
        if (qryInmate->isEmpty()) return false;

        // The 191 must match the size of the array. If names are removed and the size is kept, the
        // array ends in null pointers, which bracketed would turn into empty [] names that the
        // server rejects.
        QString sql = QStringLiteral("SELECT ") + bracketed(kMedicalScreeningColumns, 191, QStringLiteral("mi.")) +
                      QStringLiteral(" FROM TVXMEDI mi (ReadUncommitted)");
        // The ordering on MEDICALNO serves the layout too: its groups break on that number, so the
        // rows of one screening have to be adjacent. The subquery goes through the same table that
        // the booking was read from.
        if (bAllMedicalScreeningRecords)
            sql += QStringLiteral(" WHERE mi.BOOKNO IN (SELECT j.BOOKNO FROM ") + table +
                   QStringLiteral(" j (ReadUncommitted) WHERE j.BOOKNO = :BOOKNO) ORDER BY mi.MEDICALNO");
        else
            sql += QStringLiteral(" WHERE mi.BOOKNO = :BOOKNO AND mi.MEDICALNO = :MEDICALNO ORDER BY mi.MEDICALNO");
        qryMedical->close();
        qryMedical->setSql(sql);
        qryMedical->setParam(QStringLiteral("BOOKNO"), sBookNo);
        // The MEDICALNO placeholder exists only in the single-screening SQL, so it is bound only
        // then.
        if (!bAllMedicalScreeningRecords) qryMedical->setParam(QStringLiteral("MEDICALNO"), sMedicalScreeningNo);
        qryMedical->open();
        if (qryMedical->isEmpty()) {
            // The cleanup object runs only after the return, so without this line the wait cursor
            // would stay while the box is open.
            ui::setScreenCursor(Qt::ArrowCursor);
            ui::MessageBox::information(QStringLiteral("This inmate does not have any medical information available."));
            return false;
        }
        // Fetched before the layout is built and copied into it. Without the configuration module
        // the text stays empty and the rest of the report is unaffected.
        const QString customText = dtmJAILCFG ? dtmJAILCFG->GetCustomReportText(QLatin1String(kMedScreenTextKey)) : QString();
        buildLayout(customText);
        // Called only after both queries returned rows and the layout stands, so a caller is not
        // told of printing when there is nothing to print. The callback may be empty.
        if (printing) printing();
        // A released booking is never signed.
        if (!PrintForSignatures(QStringLiteral("1"), sBookNo, !bReleasedInmate, *rptMedical)) Preview(*rptMedical, false, true);
        // The preview is used when PrintForSignatures returns false. Either way the output call
        // has returned before the queries are closed at the end of this block.
        return true;
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: ") + QLatin1String(kModule) +
                                QStringLiteral("MedScreenPrint"));
    }
    return false;
}

void TdtmTvxInmateDetailsMedScreening::buildLayout(const QString &customText) {
    using ReportLayout::Caption;
    using ReportLayout::Text;
    // A new report on each call, so no groups or texts of an earlier print remain. Its closures
    // hold plain pointers to the pipelines and to this module, so the report must not run after
    // the module is gone.
    rptMedical = std::make_unique<report::Report>();
    report::Report &rpt = *rptMedical;
    rpt.name = QStringLiteral("rptMedical");
    rpt.title = QStringLiteral("Medical Report");
    // The report steps through the screenings. Elements that show booking data are each given the
    // booking's pipeline instead.
    rpt.pipeline = ppMedical.get();
    rpt.page.marginTop = rpt.page.marginLeft = rpt.page.marginRight = 6.35;
    rpt.page.marginBottom = 19.05;
    const double w = rpt.page.printableWidth();
    report::Pipeline *b = ppTarvex.get();
    report::Pipeline *m = ppMedical.get();
    // These makers take a column name and return a closure that reads it later. The closure keeps
    // only the name's pointer, so the name has to be a string literal or come from a constant
    // table.
    auto bt = [b](const char *f) { return [b, f] { return ReportTexts::Trimmed(*b, f); }; };
    auto mt = [m](const char *f) { return [m, f] { return ReportTexts::Trimmed(*m, f); }; };
    // Replaces a null only. A column that holds an empty or blank text prints as blank, not as the
    // replacement.
    auto nullText = [m](const char *f, const char *whenNull) {
        return [m, f, whenNull] {
            return m->isNull(QLatin1String(f)) ? QLatin1String(whenNull) : m->text(QLatin1String(f)).trimmed();
        };
    };
    // The same text as nullText, but a failure while reading it is reported under the handler's
    // name and prints N/A.
    auto guardedNull = [nullText](const char *handler, const char *f, const char *whenNull) {
        auto get = nullText(f, whenNull);
        return [handler, get] { return guarded(handler, get); };
    };
    // Unlike nullText, a blank value also becomes N/A, as the check is made after trimming.
    auto naOrText = [b](const char *f) {
        return [b, f] {
            const QString v = b->isNull(QLatin1String(f)) ? QString() : b->text(QLatin1String(f)).trimmed();
            return v.isEmpty() ? QStringLiteral("N/A") : v;
        };
    };
    auto personName = [m](const char *handler, const char *first, const char *middle, const char *last) {
        return [m, handler, first, middle, last] {
            return guarded(handler, [&] {
                const QString l = ReportTexts::Trimmed(*m, last);
                // The last name decides. Without it the result is N/A, even when a first name is
                // stored.
                if (l.isEmpty()) return QStringLiteral("N/A");
                return FormatPersonName(ReportTexts::Trimmed(*m, first), ReportTexts::Trimmed(*m, middle), l, QString(), 0);
            });
        };
    };

    // Title, once: agency, inmate, title, the booking's facts and the first screening's contacts.
    report::Band &t = rpt.titleBand;
    // The heading's return value is the running position from here on. The name and the title
    // below are placed 10 and 4 units above it, inside the heading's own space.
    double y = AddHeading(rpt, t, QString(), nullptr);
    // Hides the title that the heading placed, because lblReportTitle takes over in the same area.
    for (const auto &e : t.elements)
        if (e->name == QLatin1String("lblTitle")) e->visible = false;
    report::Element *name = Text(t, QStringLiteral("varInmateName"), 30, y - 10, w - 60, [b] {
        return guarded("varInmateNameGetText", [b] {
            return FormatPersonName(ReportTexts::Trimmed(*b, "FNAME"), ReportTexts::Trimmed(*b, "MNAME"),
                                    ReportTexts::Trimmed(*b, "LNAME"), ReportTexts::Trimmed(*b, "TITLE"), 0);
        });
    }, Qt::AlignCenter);
    name->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    // The title band belongs to a report that runs over screenings, so each booking element has to
    // name the booking's pipeline itself.
    name->pipeline = b;
    report::Element *title = t.addLabel(QStringLiteral("lblReportTitle"), {30, y - 4, w - 60, 5.5}, QStringLiteral("Medical Report"));
    title->font = QFont(QStringLiteral("Arial"), 11, QFont::Bold);
    title->alignment = Qt::AlignCenter;
    y += 2;
    report::Element *note = t.addLabel(
        QStringLiteral("lblNote"), {0, y, w, 5},
        QStringLiteral("NOTE: Medical screening information needs to be kept separate from inmate file for confidentiality."));
    note->font = ReportLayout::Font(true);
    note->alignment = Qt::AlignCenter;
    y += 6;
    Caption(t, QStringLiteral("lblBookNo"), 0, y, 20, QStringLiteral("Booking No:"));
    Text(t, QStringLiteral("txtBookNo"), 20, y, 40, bt("BOOKNO"))->pipeline = b;
    Caption(t, QStringLiteral("lblMniNo"), 65, y, 15, QStringLiteral("MNI No:"));
    Text(t, QStringLiteral("txtMniNo"), 80, y, 40, bt("KORVID"))->pipeline = b;
    Caption(t, QStringLiteral("lblCellNo"), 125, y, 24, QStringLiteral("Cell Assigned:"));
    // A null cell gets the phrase; a cell that is stored but blank prints as blank.
    Text(t, QStringLiteral("txtCellNo"), 149, y, w - 149, [b] {
        return b->isNull(QStringLiteral("CELLNO")) ? QStringLiteral("No Cell Assigned") : ReportTexts::Trimmed(*b, "CELLNO");
    })->pipeline = b;
    y += 5;
    Caption(t, QStringLiteral("lblAddress"), 0, y, 20, QStringLiteral("Address:"));
    // House number and street become one text. With 12 and MAIN ST it reads "12 MAIN ST"; with
    // neither it reads N/A, the trailing space having been trimmed.
    auto address = naOrText("HOUSENO");
    Text(t, QStringLiteral("txtAddress"), 20, y, 100, [b, address] {
        return (address() + QLatin1Char(' ') + ReportTexts::Trimmed(*b, "STREET")).trimmed();
    })->pipeline = b;
    Text(t, QStringLiteral("txtCityStateZip"), 125, y, w - 125, [b] {
        return cityLine(ReportTexts::Trimmed(*b, "CITY"), ReportTexts::Trimmed(*b, "STATE"), ReportTexts::Trimmed(*b, "ZIP"));
    })->pipeline = b;
    y += 5;
    Caption(t, QStringLiteral("lblPhone"), 0, y, 32, QStringLiteral("Telephone Number:"));
    Text(t, QStringLiteral("txtPhoneNo"), 32, y, 60, naOrText("PHONENO"))->pipeline = b;
    y += 6;
    Caption(t, QStringLiteral("lblInsNo"), 0, y, 32, QStringLiteral("Insurance Number:"));
    Text(t, QStringLiteral("txtHEALTHINSNO"), 32, y, 60, mt("HEALTHINSNO"))->pipeline = m;
    Caption(t, QStringLiteral("lblInsCompany"), 100, y, 32, QStringLiteral("Insurance Company:"));
    Text(t, QStringLiteral("txtHEALTHINSNAME"), 132, y, w - 132, mt("HEALTHINSNAME"))->pipeline = m;
    y += 5;
    Caption(t, QStringLiteral("lblDoctor"), 0, y, 32, QStringLiteral("Inmate's Doctor:"));
    Text(t, QStringLiteral("txtINMATEDOCNAME"), 32, y, w - 32, mt("INMATEDOCNAME"))->pipeline = m;
    y += 7;
    // One entry for each half of the page, at x 0 and at half the width, so both blocks share the
    // same lines. For the next of kin, KINCOUNTRY fills the city position, as the select list has
    // no separate city column for them.
    const struct {
        const char *prefix, *heading, *nameHandler, *first, *middle, *last, *addr, *city, *state, *zip, *phone, *rel;
        double x;
    } people[] = {{"Kin", "Next of Kin Information:", "ppvarNextofKinNameGetText", "KINFNAME", "KINMNAME", "KINLNAME",
                   "KINADDRESS", "KINCOUNTRY", "KINSTATE", "KINZIPCODE", "KINPHONENO", "NextOfKinRelationship", 0},
                  {"Emerg", "Emergency Contact Information:", "ppvarEmergContNameGetText", "EMERGCONTFNAME",
                   "EMERGCONTMNAME", "EMERGCONTLNAME", "EMERGCONTADDRESS", "EMERGCONTCITY", "EMERGCONTSTATE",
                   "EMERGENCYCONTZIPCODE", "EMERGCONTPHONE", "EmergencyContactRelationship", w / 2}};
    for (const auto &p : people) {
        const QString pre = QLatin1String(p.prefix);
        Caption(t, QStringLiteral("lbl") + pre + QStringLiteral("Heading"), p.x, y, w / 2, QLatin1String(p.heading));
        Caption(t, QStringLiteral("lbl") + pre + QStringLiteral("Name"), p.x, y + 5, 22, QStringLiteral("Name:"));
        Text(t, QStringLiteral("txt") + pre + QStringLiteral("Name"), p.x + 22, y + 5, w / 2 - 24,
             personName(p.nameHandler, p.first, p.middle, p.last))->pipeline = m;
        Caption(t, QStringLiteral("lbl") + pre + QStringLiteral("Address"), p.x, y + 10, 22, QStringLiteral("Address:"));
        Text(t, QStringLiteral("txt") + pre + QStringLiteral("Address"), p.x + 22, y + 10, w / 2 - 24, mt(p.addr))->pipeline = m;
        // Copied out of the table because the closure runs after buildLayout has returned.
        // Capturing p by reference would leave it pointing into an array that no longer exists.
        const char *city = p.city, *state = p.state, *zip = p.zip;
        Text(t, QStringLiteral("txt") + pre + QStringLiteral("CityStateZip"), p.x + 22, y + 15, w / 2 - 24, [m, city, state, zip] {
            return cityLine(ReportTexts::Trimmed(*m, city), ReportTexts::Trimmed(*m, state), ReportTexts::Trimmed(*m, zip));
        })->pipeline = m;
        Caption(t, QStringLiteral("lbl") + pre + QStringLiteral("Phone"), p.x, y + 20, 22, QStringLiteral("Telephone No:"));
        Text(t, QStringLiteral("txt") + pre + QStringLiteral("Phone"), p.x + 22, y + 20, w / 2 - 24, mt(p.phone))->pipeline = m;
        Caption(t, QStringLiteral("lbl") + pre + QStringLiteral("Relationship"), p.x, y + 25, 22, QStringLiteral("Relationship:"));
        Text(t, QStringLiteral("txt") + pre + QStringLiteral("Relationship"), p.x + 22, y + 25, w / 2 - 24, mt(p.rel))->pipeline = m;
    }
    // The relationship line starts 25 below y, so 31 leaves room for that line and a small gap.
    t.height = y + 31;

    // Per screening: every section in a band of its own (groups on the number), so that each may
    // grow with its texts and a page may break between them.
    int sectionNo = 0;
    // Adds a group on MEDICALNO and returns a section that writes into its header. All sections
    // break on the same column, so each new screening prints them again in the order they were
    // added. The counter is captured by reference to give every group its own name: Medical1,
    // Medical2 and so on.
    auto section = [&rpt, m, w, &sectionNo]() -> Section {
        report::Group *g = rpt.addGroup(QStringLiteral("Medical%1").arg(++sectionNo), m, QStringLiteral("MEDICALNO"));
        return Section(g->header, m, w);
    };
    {
        Section s = section();
        s.heading(QStringLiteral("lblScreeningHeading"), QString());
        s.text("MEDICALNO", "Medical Number:", mt("MEDICALNO"));
        // Dates and times are formatted from the raw value, not from the pipeline's text.
        s.text("RPTDATE", "Date:", [m] { return ReportTexts::ShortDate(m->value(QStringLiteral("RPTDATE"))); });
        s.text("RPTTIME", "Time:", [m] { return ReportTexts::ShortTime(m->value(QStringLiteral("RPTTIME"))); });
        s.text("MEDICALHISTBY", "Medical Screening By:", mt("MEDICALHISTBY"), 38);
        s.text("MEDICALHISTBYNO", "Personnel No:", mt("MEDICALHISTBYNO"));
        // Vital signs that were not taken print as N/A, so that a null is not mistaken for a field
        // the print left out. Number, date and names above have no such replacement.
        s.text("RESPIRATION", "Respiration:", nullText("RESPIRATION", "N/A"));
        s.text("PULSE", "Pulse:", nullText("PULSE", "N/A"));
        s.text("LASTTETANUS", "Last Tetanus (Year):", mt("LASTTETANUS"), 36);
        s.text("TEMPERATURE", "Temperature:", nullText("TEMPERATURE", "N/A"));
        s.text("BLOODPRESSURE", "Blood Pressure:", nullText("BLOODPRESSURE", "N/A"));
        s.heading(QStringLiteral("lblVisual"), QStringLiteral("Visual Observations/Conditions and Injuries:"));
        s.heading(QStringLiteral("lblConsciousness"), QStringLiteral("State of Consciousness:"));
        s.check("CONSCIOUS", "Conscious");
        s.check("UNCONSCIOUS", "Unconscious");
        s.check("LOSTCONSIOUS", "Lost Consciousness in Last 12 Months");
        s.heading(QStringLiteral("lbl72Hours"), QStringLiteral("Within the last 72 hours, have you"));
        s.check("FAINTED", "Fainted");
        s.check("HEADINJURY", "Sustained a head injury");
        // The memo ends the section, as it has to: the behavior observations start in a new band,
        // which moves down when this text grows.
        s.memo("CONSCIOUSNESS_EXPLAIN", "Consciousness Additional Info:", nullText("CONSCIOUSNESS_EXPLAIN", "Not applicable."));
        s.close();
    }
    {
        Section s = section();
        s.heading(QStringLiteral("lblBehavior"), QStringLiteral("Behavior Observations:"));
        s.check("NORMALBEHAV", "Normal");
        s.check("ABNORMALBEHAV", "Abnormal");
        s.memo("ABNORMALDESC", "Explain:", nullText("ABNORMALDESC", "Not applicable."));
        s.close();
    }
    {
        Section s = section();
        s.heading(QStringLiteral("lblSigns"), QStringLiteral("Signs Suggesting: "));
        s.heading(QStringLiteral("lblMajor"), QStringLiteral("Major Injury:"));
        // Only the first entry spells out std::pair. It fixes the element type of the list, and
        // the other entries are converted to it.
        for (auto [c, l] : {std::pair{"SEVEREINJ", "Severe Injury"}, {"BLEEDING", "Bleeding"}, {"ILLNESS", "Illness"}, {"PAIN", "Pain"}})
            s.check(c, l);
        s.memo("VISIBLESIGNS_MAJOREXPLAIN", "Signs of Major Injury - Additional Info:",
               nullText("VISIBLESIGNS_MAJOREXPLAIN", "Not applicable."));
        s.close();
    }
    {
        Section s = section();
        s.heading(QStringLiteral("lblMinor"), QStringLiteral("Minor Injury:"));
        for (auto [c, l] : {std::pair{"FEVER", "Fever"}, {"SKINRASH", "Skin Rash"}, {"LESIONS", "Skin Lesions"}, {"CUTS", "Cuts"},
                            {"MINORINJURIES", "Other Minor Injuries"}, {"JAUNDICE", "Jaundice"},
                            {"SKININFECTIONS", "Skin Infections"}, {"BODYVERMIN", "Body Vermin"}, {"BRUISES", "Bruises"}})
            s.check(c, l);
        s.memo("VISIBLESIGNS_MINOREXPLAIN", "Signs of Minor Injury - Additional Info:",
               nullText("VISIBLESIGNS_MINOREXPLAIN", "Not applicable."));
        s.close();
    }
    // Each of these risks has its own memo, and a memo must be the last element of its band, so
    // each gets a section instead of sharing one.
    const struct {
        const char *check, *caption, *memo;
    } others[] = {{"APPEARSTOBEWITHDRAWING", "Withdrawing from drugs or alcohol", "APPEARSTOBEWITHDRAWING_EXPLAIN"},
                  {"ASSAULTRISK", "Risk of Assault", "ASSAULTRISK_EXPLAIN"},
                  {"SUICIDERISK", "Risk of Suicide", "SUICIDERISK_EXPLAIN"}};
    for (const auto &o : others) {
        Section s = section();
        // Compares pointers, not text. It holds for the first entry alone, so the heading is
        // printed once above the three sections.
        if (o.check == others[0].check) s.heading(QStringLiteral("lblOther"), QStringLiteral("Other:"));
        s.check(o.check, o.caption);
        s.memo(o.memo, "Explain:", nullText(o.memo, "Not applicable."));
        s.close();
    }
    {
        Section s = section();
        s.heading(QStringLiteral("lblConditions"), QStringLiteral("Conditions/Injuries"));
        // The order here is the printed order, four to a line. The 27 boxes fill seven lines, the
        // last with three, so the band is 5 for the heading, 31.5 for the lines and 1 for the gap:
        // 37.5 in all.
        for (auto [c, l] :
             {std::pair{"HIGHBLOOD", "High Blood Pressure"}, {"RHEUMATIC", "Rheumatic Fever"}, {"ARTHRITIS", "Arthritis"},
              {"HEARTCONDITION", "Heart Condition"}, {"ASTHMA", "Asthma"}, {"TUBERCU", "Tuberculosis"}, {"CANCER", "Cancer"},
              {"DIABETES", "Diabetes"}, {"GONORRHEA", "Gonorrhea"}, {"SYSPHILIS", "Syphilis"}, {"HEPATITS", "Hepatitis"},
              {"HERPES", "Herpes"}, {"ULCER", "Ulcers"}, {"SEIZURES", "Seizures"}, {"EPILEPSY", "Epilepsy"}, {"LICE", "Lice"},
              {"ABDOMINALPAIN", "Abdominal Pain"}, {"CHESTPAIN", "Chest Pain"}, {"SHORTNESSOFBREATH", "Shortness Of Breath"},
              {"HOSPITLATELY", "Hospitalized in Last 12 Months"}, {"MENTALHEALTHPROBLEM", "Mental Health Problems"},
              {"MAJORDENTAL", "Major Dental Problems"}, {"CONTACTS", "Contact Lenses"}, {"GLASSES", "Glasses"},
              {"DENTURES", "Dentures"}, {"PROSTHETICS", "Prosthetic Limbs"}, {"PAINFUL_DENTAL_CONDITION", "Painful Dental Condition"}})
            s.check(c, l);
        s.close();
    }
    {
        Section s = section();
        s.heading(QStringLiteral("lblSuicide"), QStringLiteral("Suicide"));
        s.check("ATTEMPTSUICIDE", "Attempted Suicide");
        // The narrower caption width leaves more of the half line for the answer. Caption and
        // answer always share half the section's width.
        s.text("WHENATTEMPTEDSUICIDE", "If yes, when:", mt("WHENATTEMPTEDSUICIDE"), 24);
        s.check("CONTSUICIDE", "Contemplated Suicide");
        s.text("WHENCONTEMPSUICIDE", "If yes, when:", mt("WHENCONTEMPSUICIDE"), 24);
        s.check("CURRENTSUICIDE", "Currently Contemplating");
        s.check("HOPELESSNESS", "Feelings of Hopelessness");
        s.memo("HOPELESSNESS_EXPLAIN", "Explain:", nullText("HOPELESSNESS_EXPLAIN", "Not applicable."));
        s.close();
    }
    {
        Section s = section();
        s.heading(QStringLiteral("lblFemale"), QStringLiteral("Female Information"));
        s.check("PREGNANT", "Pregnant");
        s.check("BIRTHCONTROL", "Birth Control");
        s.check("RECENTLYBIRTH", "Recently Given Birth");
        s.check("FEMALE_ABDOMINALPAIN", "Abdominal Pain");
        s.check("RECENTLYABORT", "Recently Aborted");
        s.check("DISCHARGE", "Discharge");
        s.text("LMP", "LMP:", [m] { return ReportTexts::ShortDate(m->value(QStringLiteral("LMP"))); });
        s.text("WEEKSPREG", "Number of Weeks", mt("WEEKSPREG"));
        s.text("MONTHSPREG", "Number of Months", mt("MONTHSPREG"));
        s.text("WHENABORT", "If yes, how long ago?", mt("WHENABORT"), 36);
        s.memo("FEMALE_ADDITIONALINFO", "Additional Info:", nullText("FEMALE_ADDITIONALINFO", "Not applicable."));
        s.close();
    }
    {
        // Alcohol, drugs and tobacco can share one band because none of them ends in a growing
        // memo. Their details use text, which keeps to a single half line, so nothing below has to
        // move.
        Section s = section();
        s.heading(QStringLiteral("lblAlcohol"), QStringLiteral("Alcohol"));
        s.check("ALCOHOLABUSE", "Alcohol Use/Abuse?");
        s.check("CONSUMEALCOHOL", "Consumed Alcohol in Last 24 Hours");
        s.check("APPEARINTOX", "Appears Intoxicated");
        s.newLine();
        s.heading(QStringLiteral("lblAlcoholConsumed"), QStringLiteral("Consumed:"));
        for (auto [c, l] : {std::pair{"ALCOHOLAM", "AM"}, {"ALCOHOLPM", "PM"}, {"BEER", "Beer"}, {"WINE", "Wine"}, {"LIQUOR", "Liquor"}})
            s.check(c, l);
        s.text("ALCOHOL_HOWOFTEN", "How Often?", nullText("ALCOHOL_HOWOFTEN", "N/A"));
        s.text("ALCOHOL_LASTTIME", "Last Time?", nullText("ALCOHOL_LASTTIME", "N/A"));
        s.text("ALCOHOL_WHATKIND", "What Kind?", nullText("ALCOHOL_WHATKIND", "N/A"));
        s.text("ALCOHOL_HOWMUCH", "How Much?", nullText("ALCOHOL_HOWMUCH", "N/A"));
        s.heading(QStringLiteral("lblDrugs"), QStringLiteral("Drugs"));
        s.check("DRUGUSAGE", "Drug Use/Abuse?");
        s.check("SIGNSOFDRUG", "Signs Of Drug Abuse");
        s.check("NEEDLEMARKS", "Needle Marks");
        s.check("DRUGSLATELY", "Used in Last 24 Hours");
        s.check("DRUGPROGRAM", "Drug/Alcohol Treatment Program");
        s.newLine();
        s.heading(QStringLiteral("lblDrugsConsumed"), QStringLiteral("Consumed:"));
        s.check("DRUGAM", "AM");
        s.check("DRUGPM", "PM");
        s.text("DRUGS_HOWOFTEN", "HowOften?", nullText("DRUGS_HOWOFTEN", "N/A"));
        s.text("DRUGS_LASTTIME", "Last Time?", nullText("DRUGS_LASTTIME", "N/A"));
        s.text("DRUGS_WHATKIND", "What Kind?", nullText("DRUGS_WHATKIND", "N/A"));
        s.text("DRUGS_HOWMUCH", "How Much?", nullText("DRUGS_HOWMUCH", "N/A"));
        s.heading(QStringLiteral("lblTobacco"), QStringLiteral("Tobacco Use"));
        for (auto [c, l] : {std::pair{"CHEWTOBACCO", "Chew Tobacco"}, {"SMOKE", "Smoke"}, {"CIGARETTE", "Cigarette"},
                            {"PIPE", "Pipe"}, {"CIGAR", "Cigar"}})
            s.check(c, l);
        s.close();
    }
    // Questions that have a free text. A null check marks a question with no yes/no column, and a
    // null handler marks a text that is printed as stored. Column and handler names are used
    // exactly as written.
    const struct {
        const char *check, *caption, *memo, *memoCaption, *handler, *whenNull;
    } memos[] = {
        {"USEMEDICINE", "Currently Taking Medication(s)", "MEDICATIONUSED", "Current Medications:",
         "ppdmmTvxCurrentMedicaitonsGetMemo", "There are no medications being taken at this time."},
        {"ALLERGICMEDICINE", "Allergic to Medication(s), food, plants, other", "MEDALLERGICTO", "Allergic To:",
         "ppdmmTvxAllergicToGetMemo", "There are no allergies."},
        {"SPECIFICDIET", "Specific Diet", "SPECIFICDIETINFORMATION", "Diet Information:", "ppdmmTvxDietInfoGetMemo",
         "There are no diet requirements."},
        {"PRODUCTIVECOUGH", "Do you currently have a productive cough?", "PRODUCTIVECOUGHEXPLAIN", "Explain:",
         "ppdbmPRODUCTIVECOUGHGetMemo", "Not applicable."},
        {"WEIGHTLOSS_DIETING", "Have you had weight loss without dieting?", "WEIGHTLOSS_DIETINGEXPLAIN", "Explain:",
         "ppdbmWEIGHTLOSSDIETINGGetMemo", "Not applicable."},
        {"TIREDNESS_FATIGUE", "Have you had unusual tiredness or fatigue?", "TIREDNESS_FATIGUEEXPLAIN", "Explain:",
         "ppdbmTIREDNESSFATIGUEGetMemo", "Not applicable."},
        {"MOBILITY_RESTRICTED", "Is your mobility restricted in any way due to deformity, cast, injury, etc.",
         "MOBILITY_RESTRICTEDEXPLAIN", "Explain:", nullptr, nullptr},
        {nullptr, "Have you ever been exposed to AIDS, hepatitis, TB, VD, or other communicable diseases?  If yes, explain.",
         "EXPOSEDTOEXPLAIN", "", "ppdmmTvxExposedExplainGetMemo", "Not applicable."},
        {nullptr, "Any Medical or Psychiatric Problems?", "PROBLEMSOTHER", "", "ppdmmTvxOtherProblemsGetMemo",
         "There are no medical or psychiatric problems."}};
    for (const auto &q : memos) {
        Section s = section();
        // Without a box the question is printed as a heading, named after the memo column to keep
        // the element names distinct. With a box, the section comes to 4.5 for the question, 9 for
        // the memo and 1 for the gap: 14.5 before the text grows.
        if (q.check)
            s.wideCheck(q.check, q.caption);
        else
            s.heading(QStringLiteral("lbl") + QLatin1String(q.memo) + QStringLiteral("Question"), QLatin1String(q.caption));
        // Where the handler is null, whenNull is null too, so such a row must go through mt and
        // not nullText. The explicit std::function gives both branches a common type, since each
        // lambda has its own.
        s.memo(q.memo, q.memoCaption,
               q.handler ? std::function<QString()>(guardedNull(q.handler, q.memo, q.whenNull)) : mt(q.memo));
        s.close();
    }
    {
        Section s = section();
        // The comments are taken untrimmed, so leading spaces and line breaks stay as stored.
        s.memo("MEDICATIONINFO", "Comments:",
               [m] { return guarded("ppdrtxMedicalGetRichText", [m] {
                         return m->isNull(QStringLiteral("MEDICATIONINFO")) ? QStringLiteral("No comments available.")
                                                                            : m->text(QStringLiteral("MEDICATIONINFO"));
                     }); });
        s.close();
    }
    {
        Section s = section();
        s.heading(QStringLiteral("lblPlacement"), QStringLiteral("Placement Recommendation"));
        for (auto [c, l] : {std::pair{"PLACEMENT_EMERGENCYROOM", "Emergency Room"}, {"PLACEMENT_GENERALPOP", "General Population"},
                            {"PLACEMENT_INFIRMARY", "Infirmary"}, {"PLACEMENT_ISOLATION", "Isolation"},
                            {"PLACEMENT_OBSERVATION", "Observation"}, {"PLACEMENT_NEXTSICKCALL", "Next Sick Call"}})
            s.check(c, l);
        s.memo("PLACEMENT_REMARKS", "Placement Remarks:", nullText("PLACEMENT_REMARKS", "Not applicable."));
        s.close();
    }
    // All of a screening's content sits in the group headers, so the detail band has nothing to
    // print and must take no space.
    rpt.detail.height = 0;

    // Summary: the agency's text, then the signature lines.
    report::Band &s = rpt.summary;
    // Grows with the agency's text. The signatures therefore cannot be placed at fixed positions
    // in the same band without the risk of being printed over.
    report::Element *custom = s.add(report::ElementKind::RichText, QStringLiteral("ppCustomReportText"), {0, 2, w, 6});
    custom->stretch = true;
    custom->font = QFont(QStringLiteral("Arial"), 9);
    // The text is captured by value, as the parameter is gone by the time the report runs.
    custom->onGetText = [customText](report::Element &, QString &text) { text = customText; };
    s.height = 9;
    // Without the booking module there is no setting to ask, so the witness line is shown.
    const bool witness = !dtmTarvex || dtmTarvex->ShowWitnessSignatures();
    // Three blocks of 55 at x 0, 70 and 140, which leaves 15 between them and ends at 195. The
    // slot is the data set that the signature image is read from.
    const struct {
        const char *line, *label, *image, *caption;
        double x;
        bool witness;
        const db::DataSet *slot;
    } signatures[] = {
        {"linInmateSignature", "lblInmateSignature", "imgInmateSignature", "Inmate Signature", 0, false, dsInmateSig},
        {"linWitnessSignature", "lblWitnessSignature", "imgWitnessSignature", "Witness Signature", 70, true,
         dsWitnessSignature},
        {"linOfficerSignature", "lblOfficerSignature", "imgOfficerSignature", "Officer Signature", 140, false,
         dsOfficerSig}};
    // The signature region follows the text in a band of its own (the text may grow).
    report::Report *region = rpt.addSubReport(s, QStringLiteral("srSignatures"), {0, 9, w, 1});
    // The region has no rows of its own. Everything is in its title band, so it is printed a
    // single time and does not repeat for each screening.
    region->pipeline = nullptr;
    region->detail.height = 0;
    report::Band &r = region->titleBand;
    for (const auto &g : signatures) {
        report::Element *line = r.add(report::ElementKind::Line, QLatin1String(g.line), {g.x, 16, 55, 0.4});
        line->penWidth = 0.3;
        report::Element *label = Caption(r, QLatin1String(g.label), g.x, 17, 55, QLatin1String(g.caption));
        // The image runs from 5.6 to 15.8 and so ends just above the line at 16, with the caption
        // beneath at 17. Changing one of these heights means changing the others.
        report::Element *image = AddSignatureImage(r, QLatin1String(g.image), {g.x, 5.6, 55, 10.2}, g.slot);
        // The witness block is hidden, not left out, so the officer's signature keeps its place at
        // 140 and the gap stays empty.
        if (g.witness) {
            line->visible = witness;
            label->visible = witness;
            image->visible = witness;
        }
    }
    r.height = 23;

    // Footer on every page: the booking, the moment, the user and the page.
    AddStandardFooter(rpt);
    report::Band &pf = rpt.pageFooter;
    // Has to run before the footer's own elements are added below: one of them is also named
    // lblUserName, and a later loop would hide it as well.
    for (const auto &e : pf.elements)
        if (e->name == QLatin1String("lblUserName") || e->name == QLatin1String("txtUserName")) e->visible = false;
    // The old height is the top of the new line, which puts it below the standard footer. The band
    // is then made 5 higher to hold it.
    const double fy = pf.height;
    Caption(pf, QStringLiteral("lblFooterBookNo"), 0, fy, 20, QStringLiteral("Booking No:"));
    Text(pf, QStringLiteral("txtFooterBookNo"), 20, fy, 40, bt("BOOKNO"))->pipeline = b;
    Caption(pf, QStringLiteral("lblFooterMniNo"), 65, fy, 15, QStringLiteral("MNI No:"));
    Text(pf, QStringLiteral("txtFooterMniNo"), 80, fy, 40, bt("KORVID"))->pipeline = b;
    Caption(pf, QStringLiteral("lblUserName"), 125, fy, 20, QStringLiteral("User Name:"));
    // Reads the name when the footer is printed, so the caller has to set xsTvxUserName before
    // calling MedScreenPrint.
    Text(pf, QStringLiteral("varUserName"), 145, fy, w - 145,
         [this] { return guarded("varUserNameGetText", [this] { return xsTvxUserName; }); });
    pf.height = fy + 5;
}
