/*
 * Lays out and previews a sheet of inmate cards in three columns. The constructor builds the whole
 * layout once around a pipeline that has no dataset yet. The caller binds its rows to ppTarvex,
 * selecting at least the fields named by Columns, and then calls PrintCards. The texts are
 * callbacks, so they read the bound row at print time.
 */
#include "dmCardCount.h"
#include "platform/report/Report.h"

namespace {

constexpr double kCardWidth = 69.85, kCardHeight = 44.45;

} // namespace

TdmCardCount::TdmCardCount(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dmCardCount"));
    ppTarvex = std::make_unique<report::Pipeline>(QStringLiteral("Tarvex"), nullptr);
    rptCardCount = std::make_unique<report::Report>();
    report::Report &r = *rptCardCount;
    r.name = QStringLiteral("rptCardCount");
    r.title = QStringLiteral("Card Count");
    r.pipeline = ppTarvex.get();
    r.page = report::PageSetup{};
    r.columns = 3;
    r.columnWidth = kCardWidth;
    report::Band &d = r.detail;
    d.height = kCardHeight + 2.5; // a gap to cut between cards
    // The callbacks below hold a reference to this pipeline, so rows must be bound to this object;
    // replacing ppTarvex would leave them dangling.
    report::Pipeline &pp = *ppTarvex;
    // The outline is 2 narrower than its column, which leaves a gap between neighbouring cards.
    auto *card = d.add(report::ElementKind::Shape, QStringLiteral("shpCard"), {0, 0, kCardWidth - 2, kCardHeight});
    card->penWidth = 0.3;
    auto *frame = d.add(report::ElementKind::Shape, QStringLiteral("shpPhotoFrame"), {2, 2, 22, 26});
    frame->penWidth = 0.2;
    // Inset by 0.3 on each side: the frame spans 2 to 24 across, the picture 2.3 to 23.7.
    auto *photo = d.add(report::ElementKind::Image, QStringLiteral("imgPhoto"), {2.3, 2.3, 21.4, 25.4});
    photo->field = QStringLiteral("INMPICTURE");
    auto *name = ReportLayout::Text(d, QStringLiteral("txtName"), 26, 2, kCardWidth - 30,
                                    [&pp] { return ReportTexts::InmateName(pp); });
    name->font = ReportLayout::Font(true);
    ReportLayout::ShrinkToFit(*name);
    struct Line {
        const char *name, *caption;
        std::function<QString()> text;
    };
    const Line lines[] = {
        {"BookNo", "Book No:", [&pp] { return ReportTexts::Trimmed(pp, "BOOKNO"); }},
        {"Cell", "Cell:", [&pp] { return ReportTexts::Cell(pp); }},
        {"DOB", "DOB:", [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("DOB"))); }},
        {"SexRace", "Sex/Race:",
         [&pp] { return ReportTexts::Trimmed(pp, "SEX") + QStringLiteral(" / ") + ReportTexts::Trimmed(pp, "RACE"); }},
        {"BookDate", "Booked:", [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("BOOKDATE"))); }},
    };
    // Five lines at a step of 4.5 land at 7, 11.5, 16, 20.5 and 25, which clears the barcode at
    // 31. A sixth, at 29.5, would run into it.
    double y = 7;
    for (const Line &l : lines) {
        ReportLayout::Caption(d, QStringLiteral("lbl") + QLatin1String(l.name), 26, y, 15, QLatin1String(l.caption));
        ReportLayout::Text(d, QStringLiteral("txt") + QLatin1String(l.name), 41, y, kCardWidth - 45, l.text);
        y += 4.5;
    }
    auto *code = d.add(report::ElementKind::Barcode, QStringLiteral("bcBookNo"), {26, 31, kCardWidth - 32, 8});
    code->field = QStringLiteral("BOOKNO");
    AddStandardFooter(r);
}

TdmCardCount::~TdmCardCount() = default;

// A field the card reads, such as INMPICTURE or BOOKNO, has to be in this list to reach the bound
// rows.
const char *TdmCardCount::Columns() {
    return "BOOKNO, KORVID, LNAME, FNAME, MNAME, TITLE, DOB, SEX, RACE, CELLNO, BOOKDATE, BOOKTIME, INMPICTURE, "
           "UNIQUEKEY";
}

void TdmCardCount::PrintCards() {
    // The layout is built before the caller names the user.
    if (report::Element *user = rptCardCount->pageFooter.find(QStringLiteral("txtUserName")))
        user->text = xsTvxUserName;
    Preview(*rptCardCount, false, true);
}
