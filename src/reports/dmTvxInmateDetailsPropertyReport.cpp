/*
 * Reads one booking, its property records and their items and prints them as a report; a separate
 * function previews a small label for a booking. The generating method runs three queries, has the
 * print logged and builds the layout, whose stored text functions read the rows later, while the
 * pages are being made. Three pipelines stand between the queries and the layout: the booking
 * feeds the title and page header, the records drive the report, and the items follow the current
 * record. A flag gathered while the records pass picks the closing text, so the queries must stay
 * open until the pages exist.
 */
#include "dmTvxInmateDetailsPropertyReport.h"
#include "SignedPrint.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/db/Money.h"
#include "platform/report/Engine.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

TdtmTvxInmateDetailsPropertyReport *dtmTvxInmateDetailsPropertyReport = nullptr;

// A const pointer at namespace scope would be private to this source file; the extern declarations
// in the included header are what let other sources link to these two keys.
const char *const kPropertyReleasedTextKey = "1tYaiBpMz0393Vjw8Q4MxB";
const char *const kPropertyOpenTextKey = "0qqUccMQL9o8goDM0PyhOr";

namespace {

// Ends without a WHERE: the caller appends one that begins with a blank and names the table by its
// alias p, so the alias has to stay.
const char *const kRecordsSql =
    "SELECT [PROPERTYNO], [PROPERTYINT], [BOOKNO], [KORVID], [GROUPID],[COMMENTS], [RECDATE], [RECTIME], "
    "[RECOFFNO], [RECOFFNAME],[RETDATE], [RETTIME], [RETOFFNO], [RETOFFNAME], [PROPRELEASE],[RELEASETONAME], "
    "[RELEASETOMNINO], [LOCATION], [LOCATIONCODE],[LOCKEY], [VIC_UPDATE], [UNIQUEKEY] FROM TVXIPROP p";

// The item columns without the release time and the photo, and the item type's text.
const char *const kItemsSql =
    "SELECT pi.PROPITEMNO, pi.PROPITEMINT, pi.BOOKNO, pi.PROPERTYNO, pi.KORVID, pi.GROUPID, pi.QTY, "
    "pi.DESCRIPTION, pi.LOCATION, pi.CONTAINERID, pi.LOCKEY, pi.KeptByInmate, pi.CASH, pi.CASHAMOUNT, "
    "pi.RELEASE, pi.RELEASENAME, pi.RELEASETOMNI, pi.UNIQUEKEY, pi.COMMENTS, pi.InInmateAccount, "
    "(SELECT MIN(C.LongDescr) FROM Cfg..CfgChoices C (READUNCOMMITTED) WHERE C.ChoiceID = pi.GROUPID) AS "
    "PropertyType FROM TVXPITEMS pi";

// Reads the pipeline's current row, so it has to run while that row is being printed. The text
// stands in for a null; a value that is not null is returned untrimmed.
QString orNoComments(const report::Pipeline &p) {
    return p.isNull(QStringLiteral("COMMENTS")) ? QStringLiteral("No comments available.")
                                                : p.text(QStringLiteral("COMMENTS"));
}

// Unlike the texts, which call a function, a box is bound by field name. The pipeline is set on
// the element itself, so the box reads the rows the caller names: the records in the group header,
// the items in the sub-report.
report::Element *checkBox(report::Band &band, const QString &name, double x, double y, const char *field,
                          report::Pipeline *pipeline) {
    report::Element *e = band.add(report::ElementKind::CheckBox, name, {x, y, 4, 4});
    e->field = QLatin1String(field);
    e->pipeline = pipeline;
    return e;
}

} // namespace

// The queries are created first because the pipelines take their pointers. The pipelines and the
// link between them last as long as the module; each run just changes the SQL behind them.
TdtmTvxInmateDetailsPropertyReport::TdtmTvxInmateDetailsPropertyReport(QObject *owner)
    : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmTvxInmateDetailsPropertyReport"));
    qryGeneric = NewModuleQuery(this, "qryGeneric", dbJail);
    qryGeneric2 = NewModuleQuery(this, "qryGeneric2", dbJail);
    qryGeneric3 = NewModuleQuery(this, "qryGeneric3", dbJail);
    // The indexes below follow the order of this list: a slot added or moved here needs the same
    // change there, or a signature would be printed over the wrong line.
    const QList<db::DataSet *> sigs = AddSignatureSlots(
        this, {{"dsInmateSig", sstInmate}, {"dsOfficerSig", sstOfficer}, {"dsWitnessSignature", sstWitness}});
    dsInmateSig = sigs[0];
    dsOfficerSig = sigs[1];
    dsWitnessSignature = sigs[2];
    ppTarvex = std::make_unique<report::Pipeline>(QStringLiteral("ppTarvex"), qryGeneric);
    // The booking supplies facts for the title and page header rather than rows to step through,
    // so it stays on its current row while the records advance.
    ppTarvex->range = report::Pipeline::Range::CurrentRecord;
    // The records are read for the one booking: they need no link to its row.
    ppProperty = std::make_unique<report::Pipeline>(QStringLiteral("ppProperty"), qryGeneric2);
    // The item query returns the items of every record printed, and this link picks out those of
    // the record in hand. With three items on record 1 and two on record 2, the sub-report under
    // record 2 gets just its two. Both fields must stay in both SELECT lists.
    ppPropItems = std::make_unique<report::Pipeline>(QStringLiteral("ppPropItems"), qryGeneric3);
    ppPropItems->setMaster(ppProperty.get(), QStringLiteral("PROPERTYNO;BOOKNO"),
                           QStringLiteral("PROPERTYNO;BOOKNO"));
}

// Defined here because the header merely forward-declares Pipeline and Report, and unique_ptr
// needs the complete types to delete them.
TdtmTvxInmateDetailsPropertyReport::~TdtmTvxInmateDetailsPropertyReport() = default;

void TdtmTvxInmateDetailsPropertyReport::GenerateTvxInmateDetailsPropertyReport(bool bReleasedInmate,
                                                                                bool bAllPropertyRecords,
                                                                                const QString &sPropertyNo,
                                                                                const QString &sBookNo,
                                                                                const QString &sFacilityID) {
    // Declared before the try, so its destructor runs on each early return and also after the
    // catch block has finished. A message box therefore opens before this cleanup, which is why
    // the cursor is set back separately ahead of each box.
    struct Finally {
        TdtmTvxInmateDetailsPropertyReport *m;
        ~Finally() {
            for (TKvxMSQuery *q : {m->qryGeneric, m->qryGeneric2, m->qryGeneric3})
                q->close();
            ui::setScreenCursor(Qt::ArrowCursor);
        }
    } finally{this};
    try {
        ui::setScreenCursor(Qt::WaitCursor);
        // A table name cannot be an SQL parameter, so it is put into the text from these two
        // literals; the values from the caller are passed as parameters.
        const QString table = bReleasedInmate ? QStringLiteral("TVXHISTO") : QStringLiteral("TARVEX");
        qryGeneric->close();
        // READUNCOMMITTED reads without waiting for other users' locks, so the row may include
        // changes that are not yet committed.
        qryGeneric->setSql(
            QStringLiteral(
                "SELECT * FROM %1 (READUNCOMMITTED) WHERE FACICODE = :FACICODE AND BOOKNO = :BOOKNO")
                .arg(table));
        qryGeneric->setParam(QStringLiteral("FACICODE"), sFacilityID.trimmed());
        qryGeneric->setParam(QStringLiteral("BOOKNO"), sBookNo);
        qryGeneric->open();
        // The facility is tested in this query alone; the next two go by booking number. Leaving
        // here is what keeps a booking of another facility out of the report, so this test must
        // stay ahead of them.
        if (qryGeneric->isEmpty()) return;

        qryGeneric2->close();
        // Both forms sort by PROPERTYNO, which is also the group key of the layout, so each record
        // arrives as one run of rows. The form for all records also asks that the booking be in
        // the chosen table.
        qryGeneric2->setSql(
            QLatin1String(kRecordsSql) +
            (bAllPropertyRecords
                 ? QStringLiteral(" WHERE p.BOOKNO IN (SELECT j.BOOKNO FROM %1 j WHERE j.BOOKNO = "
                                  ":BOOKNO) ORDER BY p.PROPERTYNO")
                       .arg(table)
                 : QStringLiteral(" WHERE p.BOOKNO = :BOOKNO AND p.PROPERTYNO = :PROPERTYNO ORDER "
                                  "BY p.PROPERTYNO")));
        qryGeneric2->setParam(QStringLiteral("BOOKNO"), sBookNo);
        // The SQL has this parameter just in the form for a single record, so it is set under the
        // same condition that chose the text.
        if (!bAllPropertyRecords) qryGeneric2->setParam(QStringLiteral("PROPERTYNO"), sPropertyNo);
        qryGeneric2->open();
        if (qryGeneric2->isEmpty()) {
            // The wait cursor has to go before the box opens, since the cleanup runs after the
            // user has closed it.
            ui::setScreenCursor(Qt::ArrowCursor);
            ui::MessageBox::information(QStringLiteral("No property was found for this inmate."));
            return;
        }
        // No test for an empty result follows: a record without items is still printed, with
        // nothing under its column titles.
        qryGeneric3->close();
        qryGeneric3->setSql(
            QLatin1String(kItemsSql) +
            (bAllPropertyRecords
                 ? QStringLiteral(" WHERE pi.BOOKNO IN (SELECT p.BOOKNO FROM TVXIPROP p WHERE  "
                                  "p.BOOKNO = :BOOKNO) ORDER BY pi.PROPERTYNO, pi.PROPITEMNO")
                 : QStringLiteral(" WHERE pi.BOOKNO = :BOOKNO AND pi.PROPERTYNO = :PROPERTYNO ORDER "
                                  "BY pi.PROPERTYNO, pi.PROPITEMNO")));
        qryGeneric3->setParam(QStringLiteral("BOOKNO"), sBookNo);
        if (!bAllPropertyRecords) qryGeneric3->setParam(QStringLiteral("PROPERTYNO"), sPropertyNo);
        qryGeneric3->open();

        // Taken from the row read rather than from the argument, so the log and the signing use
        // the number as stored.
        const QString bookNo = qryGeneric->fieldByName(QStringLiteral("BOOKNO"))->asString();
        const QString korvid = qryGeneric->fieldByName(QStringLiteral("KORVID"))->asString();
        const QString note = QStringLiteral("Inmate Reports, Property");
        // The log row is written before the layout is built, so a preview that fails or is closed
        // unread is logged too. Without the booking module the report module's own function writes
        // the same values.
        if (dtmTarvex)
            dtmTarvex->WriteTarvexTransLog(bookNo, korvid, QString(), note, QStringLiteral("TVXIPROP"),
                                           etPrint);
        else
            WriteReportsTransLog(bookNo, korvid, QString(), note, QStringLiteral("TVXIPROP"), etPrint);

        // Without the configuration module both texts are empty and the report still prints. Both
        // are read now because which one applies is not known until the records have been printed.
        const QString openText =
            dtmJAILCFG ? dtmJAILCFG->GetCustomReportText(QLatin1String(kPropertyOpenTextKey)) : QString();
        const QString releasedText =
            dtmJAILCFG ? dtmJAILCFG->GetCustomReportText(QLatin1String(kPropertyReleasedTextKey)) : QString();
        // The module can print many reports, and printing only ever sets this flag. Left over from
        // a booking with released property, it would give the next one the wrong closing text.
        FHasReleasedProperty = false;
        buildLayout(openText, releasedText);
        // A released booking is passed as not current. The preview is the fallback when the
        // signing call returns false. Either way the rows must be read before this method returns,
        // because the queries are closed then.
        if (!PrintForSignatures(QStringLiteral("6"), bookNo, !bReleasedInmate, *rptProperty)) Preview(*rptProperty);
    } catch (const std::exception &e) {
        // Standard exceptions end here; anything else goes on to the caller, with the queries
        // closed on the way out.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(
            QString::fromUtf8(e.what()) +
            QStringLiteral(
                " / procedure: TdtmTvxInmateDetailsPropertyReport.GenerateTvxInmateDetailsPropertyReport"));
    }
}

// Sets up bands and stores functions without reading a row. The functions keep raw pointers to the
// pipelines, which the module owns, and are called later, each time their element is printed.
void TdtmTvxInmateDetailsPropertyReport::buildLayout(const QString &openText, const QString &releasedText) {
    using ReportLayout::Caption;
    using ReportLayout::Text;
    rptProperty = std::make_unique<report::Report>();
    report::Report &rpt = *rptProperty;
    rpt.name = QStringLiteral("rptProperty");
    rpt.title = QStringLiteral("Property Report");
    // The report steps through the records, so the detail band comes once per record; elements
    // that show booking facts need their own pipeline.
    rpt.pipeline = ppProperty.get();
    const double w = rpt.page.printableWidth();
    report::Pipeline *booking = ppTarvex.get();
    report::Pipeline *record = ppProperty.get();
    // The returned function keeps the field name as a bare pointer, so callers must pass string
    // literals, which live as long as the program.
    auto bookingText = [booking](const char *field) {
        return [booking, field] { return ReportTexts::Trimmed(*booking, field); };
    };
    auto recordText = [record](const char *field) {
        return [record, field] { return ReportTexts::Trimmed(*record, field); };
    };

    // Title: agency, title, logos and the inmate's name.
    report::Band &t = rpt.titleBand;
    // The returned height is where the next element goes; the name is set there and the band is
    // closed 7 mm further down.
    double y = AddHeading(rpt, t, rpt.title, nullptr);
    report::Element *name = Text(
        t, QStringLiteral("txtInmateName"), 30, y, w - 60,
        [booking] { return ReportTexts::InmateName(*booking); }, Qt::AlignCenter);
    name->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    // Without this the name would belong to the report's own pipeline, the property records, which
    // have no name fields.
    name->pipeline = booking;
    t.height = y + 7;

    // Page header: the booking's facts.
    report::Band &h = rpt.pageHeader;
    h.height = 7;
    Caption(h, QStringLiteral("lblBookNo"), 0, 1, 20, QStringLiteral("Booking No:"));
    Text(h, QStringLiteral("txtBookNo"), 20, 1, 32, bookingText("BOOKNO"));
    Caption(h, QStringLiteral("lblMniNo"), 54, 1, 14, QStringLiteral("MNI No:"));
    Text(h, QStringLiteral("txtMniNo"), 68, 1, 32, bookingText("KORVID"));
    Caption(h, QStringLiteral("lblCellNo"), 102, 1, 15, QStringLiteral("Cell No:"));
    Text(h, QStringLiteral("txtCellNo"), 117, 1, 40, bookingText("CELLNO"));
    Caption(h, QStringLiteral("lblDOB"), 160, 1, 10, QStringLiteral("DOB:"));
    Text(h, QStringLiteral("txtDOB"), 170, 1, w - 170,
         [booking] { return ReportTexts::ShortDate(booking->value(QStringLiteral("DOB"))); });
    h.add(report::ElementKind::Line, QStringLiteral("linHeader"), {0, 6, w, 0.4})->penWidth = 0.3;
    // This must follow the last element added to the header: one added below the loop would be
    // left on the property records.
    for (const auto &e : h.elements)
        e->pipeline = booking; // read on the booking's row

    // One group per record, kept on one page.
    report::Group *g = rpt.addGroup(QStringLiteral("Property"), record, QStringLiteral("PROPERTYNO"));
    g->keepTogether = true;
    // Runs when a new record's group begins. It sets the flag and does not clear it, so records
    // released no, yes, no leave it true and a single released record is enough.
    g->onBreak = [this, record](report::Group &) {
        if (ReportTexts::IsTrue(*record, "PROPRELEASE")) FHasReleasedProperty = true;
    };
    report::Band &gh = g->header;
    Caption(gh, QStringLiteral("lblPropertyNo"), 0, 2, 30, QStringLiteral("Property Number:"));
    Text(gh, QStringLiteral("txtPropertyNo"), 30, 2, 35, recordText("PROPERTYNO"));
    Caption(gh, QStringLiteral("lblLocation"), 110, 2, 16, QStringLiteral("Location:"));
    Text(gh, QStringLiteral("txtLocation"), 126, 2, w - 126, recordText("LOCATION"));
    Caption(gh, QStringLiteral("lblRecDateTime"), 0, 7, 35, QStringLiteral("Received Date/Time:"));
    Text(gh, QStringLiteral("txtRecDate"), 35, 7, 22,
         [record] { return ReportTexts::ShortDate(record->value(QStringLiteral("RECDATE"))); });
    Text(gh, QStringLiteral("txtRecTime"), 57, 7, 20,
         [record] { return ReportTexts::ShortTime(record->value(QStringLiteral("RECTIME"))); });
    Caption(gh, QStringLiteral("lblRecOfficer"), 110, 7, 30, QStringLiteral("Officer Name/No:"));
    Text(gh, QStringLiteral("txtRecOffName"), 140, 7, 42, recordText("RECOFFNAME"));
    Text(gh, QStringLiteral("txtRecOffNo"), 182, 7, w - 182, recordText("RECOFFNO"));
    Caption(gh, QStringLiteral("lblReleased"), 0, 12, 15, QStringLiteral("Released"));
    checkBox(gh, QStringLiteral("chkPropRelease"), 16, 12.25, "PROPRELEASE", record);
    Caption(gh, QStringLiteral("lblRetDateTime"), 24, 12, 35, QStringLiteral("Released Date/Time:"));
    Text(gh, QStringLiteral("txtRetDate"), 59, 12, 22,
         [record] { return ReportTexts::ShortDate(record->value(QStringLiteral("RETDATE"))); });
    Text(gh, QStringLiteral("txtRetTime"), 81, 12, 20,
         [record] { return ReportTexts::ShortTime(record->value(QStringLiteral("RETTIME"))); });
    Caption(gh, QStringLiteral("lblRetOfficer"), 110, 12, 30, QStringLiteral("Officer Name/No:"));
    Text(gh, QStringLiteral("txtRetOffName"), 140, 12, 42, recordText("RETOFFNAME"));
    Text(gh, QStringLiteral("txtRetOffNo"), 182, 12, w - 182, recordText("RETOFFNO"));
    Caption(gh, QStringLiteral("lblReleaseToName"), 0, 17, 32, QStringLiteral("Released To Name:"));
    Text(gh, QStringLiteral("txtReleaseToName"), 32, 17, 76, recordText("RELEASETONAME"));
    Caption(gh, QStringLiteral("lblReleaseToMniNo"), 110, 17, 14, QStringLiteral("MNI No:"));
    Text(gh, QStringLiteral("txtReleaseToMniNo"), 124, 17, w - 124, recordText("RELEASETOMNINO"));
    Caption(gh, QStringLiteral("lblComments"), 0, 22, 20, QStringLiteral("Comments:"));
    // The last element of the band, so long comments can wrap and grow downwards without running
    // into another field.
    report::Element *comments = Text(
        gh, QStringLiteral("txtComments"), 20, 22, w - 20, [record] { return orNoComments(*record); },
        Qt::AlignLeft | Qt::AlignTop);
    comments->wordWrap = true;
    comments->stretch = true;
    gh.height = 27;

    // Detail (once per record): the column titles over the items of the record.
    struct Column {
        const char *name, *caption;
        double x, width;
    };
    // Each column starts where the one before it ends: 24 + 10 = 34, 34 + 26 = 60, up to 176, and
    // the last takes the rest of the width. The item texts below repeat these numbers by hand, so
    // a column moved here has to be moved there as well.
    const Column columns[] = {{"lblItemNo", "Item No", 0, 24},
                              {"lblQty", "Qty", 24, 10},
                              {"lblType", "Type", 34, 26},
                              {"lblDescription", "Description", 60, 48},
                              {"lblContainer", "Container", 108, 30},
                              {"lblCashAmount", "Cash/Amount", 138, 24},
                              {"lblItemReleased", "Released", 162, 14},
                              {"lblReleaseTo", "Release To", 176, w - 176}};
    report::Band &d = rpt.detail;
    for (const Column &c : columns)
        Caption(d, QLatin1String(c.name), c.x, 1, c.width, QLatin1String(c.caption));
    d.add(report::ElementKind::Line, QStringLiteral("linColumns"), {0, 5.5, w, 0.4})->penWidth = 0.3;
    // The items are a report within the detail band, with a pipeline of their own; its link to the
    // records limits the rows to the current one.
    report::Report *items = rpt.addSubReport(d, QStringLiteral("srPropItems"), {0, 6.5, w, 10});
    items->pipeline = ppPropItems.get();
    d.height = 7;
    report::Pipeline *item = ppPropItems.get();
    auto itemText = [item](const char *field) {
        return [item, field] { return ReportTexts::Trimmed(*item, field); };
    };
    report::Band &id = items->detail;
    Text(id, QStringLiteral("txtPropItemNo"), 0, 0.5, 24, itemText("PROPITEMNO"));
    Text(id, QStringLiteral("txtQty"), 24, 0.5, 10, itemText("QTY"));
    Text(id, QStringLiteral("txtType"), 34, 0.5, 26, itemText("PropertyType"));
    // Wraps within its 48 mm column and grows downwards. A null description gets the sentence,
    // while a blank one prints as blank.
    report::Element *description = Text(
        id, QStringLiteral("txtDescription"), 60, 0.5, 48,
        [item] {
            return item->isNull(QStringLiteral("DESCRIPTION"))
                       ? QStringLiteral("No description available.")
                       : item->text(QStringLiteral("DESCRIPTION")).trimmed();
        },
        Qt::AlignLeft | Qt::AlignTop);
    description->wordWrap = true;
    description->stretch = true;
    // The order of the tests decides: an item kept by the inmate says so even when it is also cash
    // in the account. Cash that is not in the account falls through to its location, like an
    // ordinary item.
    Text(id, QStringLiteral("txtContainer"), 108, 0.5, 30, [item] {
        if (ReportTexts::IsTrue(*item, "KeptByInmate")) return QStringLiteral("Kept By Inmate");
        if (ReportTexts::IsTrue(*item, "CASH") && ReportTexts::IsTrue(*item, "InInmateAccount"))
            return QStringLiteral("Inmate Account");
        return ReportTexts::Trimmed(*item, "LOCATION");
    });
    checkBox(id, QStringLiteral("chkCash"), 138, 0.75, "CASH", item);
    // Shares the 24 mm Cash/Amount column with the box: the box takes 138 to 142 and the amount
    // 143 to 162. A null amount leaves the place blank, whereas a stored zero is printed as an
    // amount.
    Text(id, QStringLiteral("txtCashAmount"), 143, 0.5, 19, [item] {
        const QVariant v = item->value(QStringLiteral("CASHAMOUNT"));
        return v.isNull() ? QString() : db::Money::fromVariant(v).toCurrencyText();
    });
    checkBox(id, QStringLiteral("chkItemRelease"), 166, 0.75, "RELEASE", item);
    Text(id, QStringLiteral("txtReleaseName"), 176, 0.5, w - 176, itemText("RELEASENAME"));
    Caption(id, QStringLiteral("lblItemComments"), 24, 6, 20, QStringLiteral("Comments:"));
    report::Element *itemComments = Text(
        id, QStringLiteral("txtItemComments"), 44, 6, w - 44, [item] { return orNoComments(*item); },
        Qt::AlignLeft | Qt::AlignTop);
    itemComments->wordWrap = true;
    itemComments->stretch = true;
    id.add(report::ElementKind::Line, QStringLiteral("linItem"), {0, 11, w, 0.3})->penWidth = 0.2;
    id.height = 12;

    // Summary: the site's text, then the signature lines.
    report::Band &s = rpt.summary;
    report::Element *summaryText =
        s.add(report::ElementKind::RichText, QStringLiteral("rtSummaryText"), {0, 3, w, 8});
    summaryText->stretch = true;
    summaryText->font = QFont(QStringLiteral("Arial"), 9);
    // The choice waits until the summary is printed, when the group breaks have seen the records.
    // The texts are captured by copy because this method has returned by then.
    summaryText->onGetText = [this, openText, releasedText](report::Element &, QString &text) {
        text = FHasReleasedProperty ? releasedText : openText;
    };
    // The lines stand at 28 mm, well below the 8 mm first planned for the text, which starts at 3
    // mm and may grow.
    ReportLayout::SignatureLines(s, 28, dsWitnessSignature, dsInmateSig, dsOfficerSig);
    s.height = 35;
    AddStandardFooter(rpt);
}

// --- property tag -----------------------------------------------------------------------------

void PrintPropertyTag(db::DataSet &booking) {
    // The pipeline and the report are locals, and the text functions refer to this pipeline by
    // reference, so the label must be generated before the function returns.
    report::Pipeline pp(QStringLiteral("ppTarvex"), &booking);
    // The dataset may hold many bookings; this limits the output to one label, for the row it
    // stands on.
    pp.range = report::Pipeline::Range::CurrentRecord;
    report::Report rpt;
    rpt.name = QStringLiteral("rptPropertyTag");
    rpt.title = QStringLiteral("Property Tag");
    rpt.pipeline = &pp;
    // Sizes are in millimetres: 81.28 by 48.26 is 3.2 by 1.9 inches. With margins of 2 the height
    // left is 44.26, so the 40 mm detail band fits on one label.
    rpt.page.width = 81.28;
    rpt.page.height = 48.26;
    rpt.page.marginLeft = rpt.page.marginRight = rpt.page.marginTop = rpt.page.marginBottom = 2;
    const double w = rpt.page.printableWidth();
    report::Band &d = rpt.detail;
    report::Element *name = ReportLayout::Text(d, QStringLiteral("txtName"), 0, 0, w,
                                               [&pp] { return ReportTexts::InmateName(pp); });
    name->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    // The label has one line for the name, so a long name is made smaller instead of wrapping into
    // the booking number at 6 mm.
    ReportLayout::ShrinkToFit(*name);
    report::Element *bookNo = ReportLayout::Text(
        d, QStringLiteral("txtBookNo"), 0, 6, w, [&pp] { return ReportTexts::Trimmed(pp, "BOOKNO"); },
        Qt::AlignCenter);
    bookNo->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    // Leaves 4 mm free at each side, on top of the margins. The number is not repeated under the
    // bars because it is already printed above them.
    report::Element *bar =
        d.add(report::ElementKind::Barcode, QStringLiteral("bcBookNo"), {4, 12, w - 8, 18});
    bar->field = QStringLiteral("BOOKNO");
    bar->showText = false;
    ReportLayout::Caption(d, QStringLiteral("lblBookDate"), 0, 32, 22, QStringLiteral("Booking Date:"));
    ReportLayout::Text(d, QStringLiteral("txtBookDate"), 22, 32, w - 22,
                       [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("BOOKDATE"))); });
    d.height = 40;
    // The pages are made first, while the locals and the booking row are in place; the preview
    // receives the finished result.
    report::preview(report::generate(rpt));
}
