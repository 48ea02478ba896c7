/*
 * Lays out and previews a list of reserved cells, with ruled space to fill in by hand. The layout
 * is built band by band in code, then report::generate reads the rows through the pipeline into a
 * finished document, and the preview shows that document. Column places are fractions of the
 * printable width, so header, fields and blank lines stay aligned from one table.
 */
#include "ReservedCellsReport.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/StringDateHelpers.h"
#include "platform/report/Engine.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include <QApplication>
#include <QBuffer>
#include <QImage>

void PrintReservedCellsReport(db::DataSet *rows, const QString &agencyName, const QString &userName) {
    // The report and the name callback both refer to this local pipeline, so the report must be
    // generated before the function returns.
    report::Pipeline pipeline(QStringLiteral("ppReservedCells"), rows);
    report::Report rpt;
    rpt.name = QStringLiteral("rptReservedCells");
    rpt.title = QStringLiteral("Reserved Cells Report");
    rpt.pipeline = &pipeline;
    const double w = rpt.page.printableWidth();
    const QFont titleFont(QStringLiteral("Arial"), 14, QFont::Bold);
    const QFont headFont(QStringLiteral("Arial"), 10, QFont::Bold);
    const QFont font(QStringLiteral("Arial"), 10);

    report::Band &title = rpt.titleBand;
    title.height = 26;
    // The 25 units left free on each side keep the centred text clear of the logo, which is 22
    // wide.
    auto *agency = title.addLabel(QStringLiteral("lblAgencyName"), {25, 0, w - 50, 8}, agencyName);
    agency->font = titleFont;
    agency->alignment = Qt::AlignCenter;
    auto *name = title.addLabel(QStringLiteral("lblTitle"), {25, 9, w - 50, 7}, rpt.title);
    name->font = headFont;
    name->alignment = Qt::AlignCenter;
    // The logo is optional: without the configuration module or a stored image the title prints
    // alone. The image element takes encoded bytes, hence the PNG written to memory.
    if (const QImage *logo = dtmMastCfg ? dtmMastCfg->GetLogoAsJpeg() : nullptr) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        logo->save(&buffer, "PNG");
        auto *img = title.add(report::ElementKind::Image, QStringLiteral("imgLogo"), {0, 0, 22, 17});
        img->imageData = bytes;
    }

    // Name, current cell, destination, and room to write who completed the move and when.
    const struct {
        const char *name, *caption;
        double x, width;
    } columns[] = {{"Name", "Name", 0, 0.30},
                   {"Current", "Current", 0.30, 0.17},
                   {"Destination", "Destination", 0.47, 0.17},
                   {"CompletedBy", "Completed By", 0.64, 0.20},
                   {"CompletedTime", "Completed Time", 0.84, 0.16}};
    report::Band &head = rpt.pageHeader;
    head.height = 7;
    for (const auto &c : columns) {
        auto *l = head.addLabel(QStringLiteral("lbl") + QLatin1String(c.name), {c.x * w, 0, c.width * w, 6},
                                QLatin1String(c.caption));
        l->font = headFont;
    }
    auto *under = head.add(report::ElementKind::Line, QStringLiteral("linHeader"), {0, 6.5, w, 0.5});
    under->penWidth = 0.3;

    report::Band &detail = rpt.detail;
    detail.height = 9;
    auto *person = detail.addLabel(QStringLiteral("txtName"), {0, 1, columns[0].width * w, 6}, QString());
    // The name is composed of four fields, so it is a label filled for each row and not a bound
    // field.
    person->onGetText = [&pipeline](report::Element &, QString &text) {
        text = FormatPersonName(pipeline.text(QStringLiteral("FNAME")).trimmed(),
                                pipeline.text(QStringLiteral("MNAME")).trimmed(),
                                pipeline.text(QStringLiteral("LNAME")).trimmed(),
                                pipeline.text(QStringLiteral("TITLE")).trimmed());
    };
    person->font = font;
    detail
        .addField(QStringLiteral("txtCurrent"), {columns[1].x * w, 1, columns[1].width * w, 6},
                  QStringLiteral("CurrentCell"))
        ->font = font;
    detail
        .addField(QStringLiteral("txtDestination"), {columns[2].x * w, 1, columns[2].width * w, 6},
                  QStringLiteral("ReservedCell"))
        ->font = font;
    // Columns 3 and 4 have no data, only a line to write on. Each line ends 3 units short, so the
    // two do not run together.
    for (int i : {3, 4}) {
        auto *blank =
            detail.add(report::ElementKind::Line, QStringLiteral("lin") + QLatin1String(columns[i].name),
                       {columns[i].x * w, 7, columns[i].width * w - 3, 0.5});
        blank->penWidth = 0.2;
    }

    report::Band &foot = rpt.pageFooter;
    foot.height = 6;
    const QFont small(QStringLiteral("Arial"), 8);
    foot.addLabel(QStringLiteral("lblPrintedOn"), {0, 1, 20, 4.5}, QStringLiteral("Printed On:"))->font =
        small;
    auto *when = foot.add(report::ElementKind::System, QStringLiteral("sysPrintedOn"), {20, 1, 50, 4.5});
    when->system = report::SystemValue::PrintDateTime;
    when->font = small;
    // Placed from the right edge: the caption takes w - 80 to w - 60 and the name the last 60
    // units.
    foot.addLabel(QStringLiteral("lblUserName"), {w - 80, 1, 20, 4.5}, QStringLiteral("User Name:"))->font =
        small;
    foot.addLabel(QStringLiteral("txtUserName"), {w - 60, 1, 60, 4.5}, userName)->font = small;

    const report::Document doc = report::generate(rpt);
    report::preview(doc, {}, QApplication::activeWindow());
}
