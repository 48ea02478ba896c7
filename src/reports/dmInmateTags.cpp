/*
 * Builds and prints inmate identification cards in four variants, horizontal or vertical, for a
 * card printer or for sheets with three cards across. The base constructor lays out the chosen
 * orientation once; PrintTags then reuses that layout, loading the rows and setting title, colour
 * and margins before the preview. Values that vary by card are fetched through the generic
 * pipeline while the report runs, so the query must stay open until the preview returns. The four
 * derived classes fix the variant and supply the names for the failure message. Positions and
 * sizes are in millimetres, margins passed by callers in inches.
 */
#include "dmInmateTags.h"
#include "IDPrintCommon.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

namespace {

// An eighth of an inch in millimetres (0.125 x 25.4). It holds from construction until PrintTags
// sets the caller's margins.
constexpr double kDefaultTagMargin = 3.175;

// The size is set as a real number because the vertical card uses 6.5 points.
QFont tagFont(const char *family, double points, bool bold) {
    QFont f{QLatin1String(family)};
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Returns the new element so that the caller can go on to set its colour, wrapping or an onGetText
// handler. Labels whose text is supplied later pass an empty caption.
report::Element *tagText(report::Band &band, const char *name, const QRectF &rect, const QString &caption,
                      const QFont &font, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    report::Element *e = band.addLabel(QLatin1String(name), rect, caption);
    e->font = font;
    e->alignment = align;
    return e;
}

} // namespace

// Red sits in the lowest byte, the reverse of the usual RRGGBB notation: 0x00FF8000 gives red 0,
// green 128 and blue 255. Bits above the lowest 24 are dropped, so -1 comes out as white.
QColor ColorFromColorValue(qint64 value) {
    const quint32 v = quint32(value) & 0xFFFFFFu;
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// The order matters: the build methods dereference both the pipeline and the report, so these have
// to exist first. Class and entry names are still empty here and the empty-result text has its
// default; the derived constructors run afterwards and can set all three.
TdtmInmateTag::TdtmInmateTag(Orientation orientation, Printer printer, QObject *owner)
    : TKvxReportModule(owner), m_orientation(orientation), m_printer(printer) {
    qryGeneric = NewModuleQuery(this, "qryGeneric", dbJail, QString());
    qryGeneric->readOnly = true;
    ppGenericPipeline = std::make_unique<report::Pipeline>(QStringLiteral("GenericPipeline"), qryGeneric);
    rptIDTag = std::make_unique<report::Report>();
    rptIDTag->pipeline = ppGenericPipeline.get();
    m_emptyText = QStringLiteral("There are no inmates to print.");
    if (orientation == Orientation::Horizontal)
        buildHorizontal();
    else
        buildVertical();
}

// Members go in reverse order of declaration, so the report is destroyed before the pipeline it
// points to.
TdtmInmateTag::~TdtmInmateTag() = default;

// Before each card: the identification number the settings ask for.
void TdtmInmateTag::addCommon(report::Band &band) {
    // The three elements are found by name, so both layouts must keep the names lblIdCaption,
    // txtIdValue and bcIdValue. The caption "MNI No:" and the field KORVID given there are
    // starting values, and the setting is read again for each card.
    band.beforePrint = [](report::Band &b) {
        IDPrint::ApplyInmateTagIdField(b.find(QStringLiteral("lblIdCaption")), b.find(QStringLiteral("txtIdValue")),
                                       b.find(QStringLiteral("bcIdValue")), IDPrint::CardIdField());
    };
}

// Arranges the card as a coloured heading, the photograph on the left with name and numbers beside
// it, a line for date and time, and the signature between two logos at the foot. The handlers hold
// a reference to the pipeline object, so ppGenericPipeline must not be replaced while this report
// exists.
void TdtmInmateTag::buildHorizontal() {
    report::Report &r = *rptIDTag;
    r.name = QStringLiteral("rptIDTagHorz");
    r.title = QStringLiteral("Inmate ID Tags, Horizontal");
    if (m_printer == Printer::IDCard) {
        r.page.width = 85.725;
        r.page.height = 53.975;
    } else {
        // Letter landscape, three cards across.
        r.page = report::PageSetup{};
        // Three columns of 85.725 mm take 257.175 mm, which fits the 279.4 mm long side of Letter
        // but not its 215.9 mm short side.
        r.page.setLandscape(true);
        r.columns = 3;
        r.columnWidth = 85.725;
    }
    // Set after the branch above, since assigning a new PageSetup would overwrite margins set
    // earlier.
    r.page.marginTop = r.page.marginBottom = r.page.marginLeft = r.page.marginRight = kDefaultTagMargin;
    report::Band &d = r.detail;
    d.name = QStringLiteral("Detail");
    d.height = 50.8;
    const double w = 79.1;
    report::Pipeline &pp = *ppGenericPipeline;
    auto *band = d.add(report::ElementKind::Shape, QStringLiteral("shpBackground"), {0, 0, w, 8.5});
    band->brushStyle = Qt::SolidPattern;
    auto *agency = tagText(d, "lblAgencyName", {0, 0.2, w, 4.3}, QString(), tagFont("Arial Narrow", 10, true),
                        Qt::AlignCenter);
    agency->color = Qt::white;
    // Asks for the agency name when the label is printed, not when the layout is built.
    agency->onGetText = [this](report::Element &, QString &t) { t = AgencyName(); };
    // Stays empty until PrintTags finds it by name and fills in the title.
    auto *title = tagText(d, "lblTitle", {0, 4.5, w, 3.8}, QString(), tagFont("Arial", 8, true), Qt::AlignCenter);
    title->color = Qt::white;
    auto *frame = d.add(report::ElementKind::Shape, QStringLiteral("shpPhotoFrame"), {0.5, 9.8, 27, 28});
    frame->penWidth = 0.2;
    // Inset 0.3 mm on all four sides so that the picture does not cover the frame's line.
    auto *photo = d.add(report::ElementKind::Image, QStringLiteral("imgPhoto"), {0.8, 10.1, 26.4, 27.4});
    photo->field = QStringLiteral("INMPICTURE");
    auto *name = tagText(d, "varName", {29.5, 9.6, 49.6, 4.2}, QString(), tagFont("Arial", 9, true));
    name->onGetText = [&pp](report::Element &, QString &t) { t = ReportTexts::InmateName(pp); };
    tagText(d, "lblBookNo", {29.5, 14.0, 15, 3.8}, QStringLiteral("Book No:"), tagFont("Arial", 8, false));
    auto *bookNo = d.addField(QStringLiteral("txtBookNo"), {45, 14.0, 34, 3.8}, QStringLiteral("BOOKNO"));
    bookNo->font = tagFont("Arial", 9, true);
    auto *bcBook = d.add(report::ElementKind::Barcode, QStringLiteral("bcBookNo"), {29.5, 18.0, 45, 6.0});
    bcBook->field = QStringLiteral("BOOKNO");
    bcBook->showText = false;
    tagText(d, "lblIdCaption", {29.5, 24.8, 15, 3.8}, QStringLiteral("MNI No:"), tagFont("Arial", 9, true));
    auto *id = d.addField(QStringLiteral("txtIdValue"), {45, 24.8, 34, 3.8}, QStringLiteral("KORVID"));
    id->font = tagFont("Arial", 9, true);
    auto *bcId = d.add(report::ElementKind::Barcode, QStringLiteral("bcIdValue"), {29.5, 28.8, 45, 6.0});
    bcId->field = QStringLiteral("KORVID");
    bcId->showText = false;
    auto *date = tagText(d, "txtBookDate", {0.5, 38.3, 38, 3.5}, QString(), tagFont("Arial", 7, false));
    date->onGetText = [&pp](report::Element &, QString &t) {
        t = QStringLiteral("Book Date: ") + ReportTexts::ShortDate(pp.value(QStringLiteral("BOOKDATE")));
    };
    auto *time = tagText(d, "txtBookTime", {40, 38.3, 39, 3.5}, QString(), tagFont("Arial", 7, false), Qt::AlignRight | Qt::AlignVCenter);
    time->onGetText = [&pp](report::Element &, QString &t) {
        t = QStringLiteral("Book Time: ") + ReportTexts::ShortTime(pp.value(QStringLiteral("BOOKTIME")));
    };
    auto *signature = d.add(report::ElementKind::Image, QStringLiteral("imgSignature"), {22, 42.2, 35, 8.3});
    // The signature is stretched to fill its box rather than kept in proportion.
    signature->keepAspect = false;
    // The text argument is unused: the handler serves as the hook that loads the current inmate's
    // signature into the image element.
    signature->onGetText = [&pp](report::Element &e, QString &) { e.imageData = IDPrint::InmateTagSignature(pp); };
    // Checked once, while the layout is built: if no logo pipeline exists then, this module's
    // cards carry no logos later either. The logos name their own pipeline because AGENCYLOGO does
    // not come from the inmate rows. The right one ends at 78.6 mm, leaving the same 0.5 mm edge
    // as the left.
    if (report::Pipeline *logo = ppCFGLOGO())
        for (const auto &[n, x] : {std::pair{"imgLogoLeft", 0.5}, std::pair{"imgLogoRight", 69.1}}) {
            auto *img = d.add(report::ElementKind::Image, QLatin1String(n), {x, 42.0, 9.5, 8.5});
            img->field = QStringLiteral("AGENCYLOGO");
            img->pipeline = logo;
        }
    addCommon(d);
}

// Stacks heading, name, date and time, the two numbers with their bar codes, photograph and
// signature. Positions below the heading are derived from its height, so a change there moves the
// rest down to the photograph, while signature and logos stay at fixed heights.
void TdtmInmateTag::buildVertical() {
    report::Report &r = *rptIDTag;
    r.name = QStringLiteral("rptIDTagVert");
    r.title = QStringLiteral("Inmate ID Tags, Vertical");
    if (m_printer == Printer::IDCard) {
        r.page.width = 53.975;
        r.page.height = 85.725;
    } else {
        // Letter portrait, three cards across.
        r.page = report::PageSetup{};
        r.columns = 3;
        r.columnWidth = 53.975;
    }
    r.page.marginTop = r.page.marginBottom = r.page.marginLeft = r.page.marginRight = kDefaultTagMargin;
    report::Band &d = r.detail;
    d.name = QStringLiteral("Detail");
    d.height = 78.58;
    const double w = 47.4;
    // The card-printer heading is 3.2 mm taller than the sheet one, and the photograph below gives
    // up that height.
    const double bandHeight = m_printer == Printer::IDCard ? 13.5 : 10.3;
    report::Pipeline &pp = *ppGenericPipeline;
    auto *band = d.add(report::ElementKind::Shape, QStringLiteral("shpBackground"), {0, 0, w, bandHeight});
    band->brushStyle = Qt::SolidPattern;
    // The heading is split between agency and title. At 13.5 mm the agency runs from 0.4 to 6.95
    // mm, and the title from there to 13.1 mm, 0.4 mm above the band's lower edge.
    auto *agency = tagText(d, "lblAgencyName", {0, 0.4, w, bandHeight / 2 - 0.2}, QString(),
                        tagFont("Arial Narrow", 7, true), Qt::AlignCenter);
    agency->color = Qt::white;
    agency->wordWrap = true;
    agency->onGetText = [this](report::Element &, QString &t) { t = AgencyName(); };
    auto *title = tagText(d, "lblTitle", {0, bandHeight / 2 + 0.2, w, bandHeight / 2 - 0.6}, QString(),
                       tagFont("Arial Narrow", 8, true), Qt::AlignCenter);
    title->color = Qt::white;
    const double y = bandHeight + 0.8;
    auto *name = tagText(d, "varName", {0, y, w, 4.0}, QString(), tagFont("Arial", 8, true), Qt::AlignCenter);
    name->onGetText = [&pp](report::Element &, QString &t) { t = ReportTexts::InmateName(pp); };
    auto *date = tagText(d, "txtBookDate", {0, y + 4.2, w / 2, 3.3}, QString(), tagFont("Arial", 6.5, false));
    date->onGetText = [&pp](report::Element &, QString &t) {
        t = QStringLiteral("Book Date: ") + ReportTexts::ShortDate(pp.value(QStringLiteral("BOOKDATE")));
    };
    auto *time = tagText(d, "txtBookTime", {w / 2, y + 4.2, w / 2, 3.3}, QString(), tagFont("Arial", 6.5, false),
                      Qt::AlignRight | Qt::AlignVCenter);
    time->onGetText = [&pp](report::Element &, QString &t) {
        t = QStringLiteral("Book Time: ") + ReportTexts::ShortTime(pp.value(QStringLiteral("BOOKTIME")));
    };
    const double mid = y + 8.2;
    tagText(d, "lblBookNo", {1, mid, 14, 3.8}, QStringLiteral("Book No:"), tagFont("Arial", 8, false));
    auto *bookNo = d.addField(QStringLiteral("txtBookNo"), {15, mid, 32, 3.8}, QStringLiteral("BOOKNO"));
    bookNo->font = tagFont("Arial", 9, true);
    auto *bcBook = d.add(report::ElementKind::Barcode, QStringLiteral("bcBookNo"), {3, mid + 4.0, 41.4, 5.5});
    bcBook->field = QStringLiteral("BOOKNO");
    bcBook->showText = false;
    tagText(d, "lblIdCaption", {1, mid + 10.0, 14, 3.8}, QStringLiteral("MNI No:"), tagFont("Arial", 9, true));
    auto *id = d.addField(QStringLiteral("txtIdValue"), {15, mid + 10.0, 32, 3.8}, QStringLiteral("KORVID"));
    id->font = tagFont("Arial", 9, true);
    auto *bcId = d.add(report::ElementKind::Barcode, QStringLiteral("bcIdValue"), {3, mid + 14.0, 41.4, 5.5});
    bcId->field = QStringLiteral("KORVID");
    bcId->showText = false;
    const double photoTop = mid + 20.5;
    // Keeps 7 mm free at the foot for signature and logos. On a card y is 14.3, mid 22.5 and
    // photoTop 43.0, so the frame is 28.58 mm high; on a sheet photoTop is 39.8 and the height
    // 31.78. Both end at 71.58 mm, just above the logos at 72.0.
    const double photoHeight = 78.58 - photoTop - 7.0;
    auto *frame = d.add(report::ElementKind::Shape, QStringLiteral("shpPhotoFrame"), {0.7, photoTop, 46, photoHeight});
    frame->penWidth = 0.2;
    auto *photo = d.add(report::ElementKind::Image, QStringLiteral("imgPhoto"),
                        {1.0, photoTop + 0.3, 45.4, photoHeight - 0.6});
    photo->field = QStringLiteral("INMPICTURE");
    auto *signature = d.add(report::ElementKind::Image, QStringLiteral("imgSignature"), {12, 72.3, 23.4, 6.0});
    signature->keepAspect = false;
    signature->onGetText = [&pp](report::Element &e, QString &) { e.imageData = IDPrint::InmateTagSignature(pp); };
    if (report::Pipeline *logo = ppCFGLOGO())
        for (const auto &[n, x] : {std::pair{"imgLogoLeft", 0.5}, std::pair{"imgLogoRight", 40.4}}) {
            auto *img = d.add(report::ElementKind::Image, QLatin1String(n), {x, 72.0, 6.5, 6.5});
            img->field = QStringLiteral("AGENCYLOGO");
            img->pipeline = logo;
        }
    addCommon(d);
}

// Runs as one sequence: prepare and open the query, adapt the existing layout, preview, close.
// Title, colour and margins are set on the shared report on every successful load, so nothing of
// them carries over from an earlier template. The result is false both for an empty selection and
// for a failure; the user learns the difference from the message.
bool TdtmInmateTag::PrintTags(const QString &tableName, const QString &bookNo, const QString &title,
                              const QColor &color, double marginTop, double marginBottom, double marginLeft,
                              double marginRight, bool allInmates) {
    bool printed = false;
    try {
        ui::setScreenCursor(Qt::WaitCursor);
        IDPrint::PrepareInmateTagQuery(*qryGeneric, tableName, bookNo, xsFacilityID, allInmates);
        qryGeneric->open();
        if (qryGeneric->isEmpty()) {
            ui::setScreenCursor(Qt::ArrowCursor);
            ui::MessageBox::information(m_emptyText);
        } else {
            report::Report &r = *rptIDTag;
            if (report::Element *t = r.detail.find(QStringLiteral("lblTitle"))) t->text = title;
            // Outline and fill get the same colour, so the heading shows no differing border
            // behind its white text.
            if (report::Element *b = r.detail.find(QStringLiteral("shpBackground"))) {
                b->color = color;
                b->brushColor = color;
            }
            // Converts the caller's inches to the page's millimetres: 0.125 becomes 3.175.
            r.page.marginTop = marginTop * IDPrint::kMmPerInch;
            r.page.marginBottom = marginBottom * IDPrint::kMmPerInch;
            r.page.marginLeft = marginLeft * IDPrint::kMmPerInch;
            r.page.marginRight = marginRight * IDPrint::kMmPerInch;
            // The pipeline is kept between calls, so its range is set anew each time.
            ppGenericPipeline->range = report::Pipeline::Range::AllRecords;
            // The logo images read from this table, so it is opened before the preview if it is
            // closed. It is not closed again here, unlike the inmate query.
            if (dtmMastCfg && dtmMastCfg->tblCFGLOGO && !dtmMastCfg->tblCFGLOGO->isActive())
                dtmMastCfg->tblCFGLOGO->open();
            Preview(r, false, true);
            // Means that Preview returned without an exception, not that the user sent the cards
            // to paper.
            printed = true;
        }
        ui::setScreenCursor(Qt::ArrowCursor);
        // Reached after the preview and after the empty message alike. Closing any earlier would
        // take the rows away from the running report.
        qryGeneric->close();
    } catch (const std::exception &e) {
        // Repeats the closing and the cursor reset that the exception skipped, before the message
        // appears. Its text ends like " / procedure:
        // TdtmInmateTagHorzForIDCardPrinter.InmateTagHorizontal".
        qryGeneric->close();
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) + QStringLiteral(" / procedure: ") + m_className +
                                QLatin1Char('.') + m_entryName);
        return false;
    }
    return printed;
}

// The base constructor has already built the layout when this body runs. The class name is written
// out as a literal and goes into the failure message, so it has to be changed along with a renamed
// class or method.
TdtmInmateTagHorzForIDCardPrinter::TdtmInmateTagHorzForIDCardPrinter(QObject *owner)
    : TdtmInmateTag(Orientation::Horizontal, Printer::IDCard, owner) {
    setObjectName(QStringLiteral("dtmInmateTagHorzForIDCardPrinter"));
    m_className = QStringLiteral("TdtmInmateTagHorzForIDCardPrinter");
    m_entryName = QStringLiteral("InmateTagHorizontal");
}

// Passes everything on unchanged; orientation and paper were settled at construction. Margins are
// in inches and go in the order top, bottom, left, right, which the compiler cannot check since
// all four are doubles.
bool TdtmInmateTagHorzForIDCardPrinter::InmateTagHorizontal(const QString &sTableName, const QString &sBookNo,
                                                            const QString &sTitle, const QColor &Color,
                                                            double MarginTop, double MarginBottom, double MarginLeft,
                                                            double MarginRight, bool allInmates) {
    return PrintTags(sTableName, sBookNo, sTitle, Color, MarginTop, MarginBottom, MarginLeft, MarginRight, allInmates);
}

// Shares the horizontal layout with the card-printer class and differs in the page: Printer::Page
// selects the landscape sheet with three columns.
TdtmInmateTagHorzForDeskjet::TdtmInmateTagHorzForDeskjet(QObject *owner)
    : TdtmInmateTag(Orientation::Horizontal, Printer::Page, owner) {
    setObjectName(QStringLiteral("dtmInmateTagHorzForDeskjet"));
    m_className = QStringLiteral("TdtmInmateTagHorzForDeskjet");
    m_entryName = QStringLiteral("InmateTagHorizontal");
}

bool TdtmInmateTagHorzForDeskjet::InmateTagHorizontal(const QString &sTableName, const QString &sBookNo,
                                                      const QString &sTitle, const QColor &Color, double MarginTop,
                                                      double MarginBottom, double MarginLeft, double MarginRight,
                                                      bool allInmates) {
    return PrintTags(sTableName, sBookNo, sTitle, Color, MarginTop, MarginBottom, MarginLeft, MarginRight, allInmates);
}

// Printer::IDCard gives one upright card per page and the taller heading of the vertical layout.
TdtmInmateTagVertForIDCardPrinter::TdtmInmateTagVertForIDCardPrinter(QObject *owner)
    : TdtmInmateTag(Orientation::Vertical, Printer::IDCard, owner) {
    setObjectName(QStringLiteral("dtmInmateTagVertForIDCardPrinter"));
    m_className = QStringLiteral("TdtmInmateTagVertForIDCardPrinter");
    m_entryName = QStringLiteral("InmateTagVertical");
    // Replaces the default set by the base constructor, so an empty selection is reported in
    // different words for this variant.
    m_emptyText = QStringLiteral("There are no records.");
}

bool TdtmInmateTagVertForIDCardPrinter::InmateTagVertical(const QString &sTableName, const QString &sBookNo,
                                                          const QString &sTitle, const QColor &Color, double MarginTop,
                                                          double MarginBottom, double MarginLeft, double MarginRight,
                                                          bool allInmates) {
    return PrintTags(sTableName, sBookNo, sTitle, Color, MarginTop, MarginBottom, MarginLeft, MarginRight, allInmates);
}

// Uses the portrait sheet with three columns and the lower heading, and keeps the base class's
// text for an empty selection.
TdtmInmateTagVertForDeskjet::TdtmInmateTagVertForDeskjet(QObject *owner)
    : TdtmInmateTag(Orientation::Vertical, Printer::Page, owner) {
    setObjectName(QStringLiteral("dtmInmateTagVertForDeskjet"));
    m_className = QStringLiteral("TdtmInmateTagVertForDeskjet");
    m_entryName = QStringLiteral("InmateTagVertical");
}

bool TdtmInmateTagVertForDeskjet::InmateTagVertical(const QString &sTableName, const QString &sBookNo,
                                                    const QString &sTitle, const QColor &Color, double MarginTop,
                                                    double MarginBottom, double MarginLeft, double MarginRight,
                                                    bool allInmates) {
    return PrintTags(sTableName, sBookNo, sTitle, Color, MarginTop, MarginBottom, MarginLeft, MarginRight, allInmates);
}
