/*
 * Lays out identification labels, applies the configured number and bar code fields to them, and
 * prepares the query and signature for cards. The Tarvex settings are read through dtmSharedINI at
 * each call, so a changed value there takes effect the next time a field is chosen.
 * AddLabelContent must run before ApplyWristBandSettings, which finds the elements again by their
 * names and replaces the default fields. Cards take another path: ApplyInmateTagIdField works on
 * elements handed to it, and PrepareInmateTagQuery supplies the columns that InmateTagSignature
 * reads.
 */
#include "IDPrintCommon.h"
#include "KvxReportModule.h"
#include "foundation/config/dtmSharedINI.h"
#include "platform/db/DataSet.h"
#include "platform/report/Document.h"
#include "platform/report/Fonts.h"
#include "platform/report/Report.h"
#include <QFontMetricsF>
#include <QImage>

namespace IDPrint {

namespace {

// Without a loaded settings object, as with a missing entry, the answer is false, so the callers
// fall through to the MNI number.
bool tarvexSetting(const char *key) {
    return dtmSharedINI && dtmSharedINI->GetBooleanValue(QStringLiteral("Tarvex"), QLatin1String(key), false);
}

QFont arial8(bool bold = false) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8);
    f.setBold(bold);
    return f;
}

// Label elements: the two layouts' positions.
struct LabelGeometry {
    QRectF photo, name, idCaption, bookCaption, bookDate, bookTime, barcode;
};

// Rectangles are left, top, width, height in millimetres, listed in the order of LabelGeometry's
// fields; inserting a field there shifts every value after it.
LabelGeometry geometry(LabelKind kind) {
    if (kind == LabelKind::Sheet)
        return {{1.3, 4.8, 18.0, 16.9}, {3.2, 0.5, 63.0, 3.6}, {20.1, 3.4, 14.0, 3.4}, {20.1, 6.1, 14.0, 3.4},
                {20.1, 8.7, 28.0, 3.4}, {49.5, 8.7, 18.0, 3.4}, {21.2, 11.6, 32.3, 7.7}};
    // The empty rectangle stands for the booking time: AddLabelContent tests it and leaves that
    // element out on this layout.
    return {{24.6, 5.0, 18.0, 16.9}, {26.5, 0.8, 63.0, 3.6}, {43.4, 3.7, 14.0, 3.4}, {43.4, 6.4, 14.0, 3.4},
            {43.4, 9.0, 28.0, 3.4},  QRectF(),               {44.7, 11.9, 31.2, 7.8}};
}

} // namespace

bool IsICENumberOnIDCards() {
    return tarvexSetting("ShowICENumberOnIDCards");
}
bool IsPhonePinOnIDCards() {
    return tarvexSetting("ShowPhonePinOnIDCards");
}
bool IsICENumberOnWristBand() {
    return tarvexSetting("ShowICENumberOnWristBand");
}
bool IsPhonePinOnWristBand() {
    return tarvexSetting("ShowPhonePinOnWristBand");
}

QString WristBandBarcodeField(const db::DataSet *rows) {
    const QString field =
        dtmSharedINI ? dtmSharedINI
                           ->GetStringValue(QStringLiteral("Tarvex"), QStringLiteral("ShowXFieldAsBarcodeOnWristBand"),
                                            QStringLiteral("BOOKNO"))
                           .trimmed()
                     : QStringLiteral("BOOKNO");
    // The field name is checked only against an active data set; with null or closed rows a
    // configured name is returned unchecked. A blank setting gives BOOKNO in either case.
    if (field.isEmpty() || (rows && rows->isActive() && !rows->findField(field))) return QStringLiteral("BOOKNO");
    return field;
}

IdField CardIdField() {
    // The order is the precedence: when both settings are on, the ICE number wins and the phone
    // PIN is not shown.
    if (IsICENumberOnIDCards()) return {QStringLiteral("ICE No:"), QStringLiteral("INSNUMBER")};
    if (IsPhonePinOnIDCards()) return {QStringLiteral("Phone PIN:"), QStringLiteral("InmatePhonePinNumber")};
    return {QStringLiteral("MNI No:"), QStringLiteral("KORVID")};
}

IdField WristBandIdField(LabelKind kind) {
    if (IsICENumberOnWristBand()) return {QStringLiteral("ICE No:"), QStringLiteral("INSNUMBER")};
    // The label printer's layout has no phone PIN.
    if (kind == LabelKind::Sheet && IsPhonePinOnWristBand())
        return {QStringLiteral("Phone PIN:"), QStringLiteral("InmatePhonePinNumber")};
    return {QStringLiteral("MNI No:"), QStringLiteral("KORVID")};
}

double TextWidth(const QString &text, const QFont &font) {
    // Measured at the engine's reference resolution, in the font it prints in.
    QImage device(1, 1, QImage::Format_Mono);
    // QImage takes its resolution as whole dots per metre, hence the division by 0.0254 and the
    // rounding: 96 dpi, for example, would be 3779.53 and become 3780.
    const int dotsPerMeter = int(report::kReferenceDpi / 0.0254 + 0.5);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    const QFontMetricsF fm(report::printFont(font), &device);
    // The advance is in dots of that device; dividing by the dpi gives inches, and 25.4 turns them
    // into millimetres, the unit of the label rectangles.
    return fm.horizontalAdvance(text) / report::kReferenceDpi * 25.4;
}

void ApplyInmateTagIdField(report::Element *caption, report::Element *value, report::Element *barcode,
                           const IdField &id) {
    if (!caption || !value || !barcode) return;
    caption->text = id.caption;
    const double width = TextWidth(id.caption, caption->font);
    // The extra 0.5 mm leaves the caption a little room beyond its measured width. The width is
    // measured in the caption's own font, so that font must be set before this call.
    caption->rect.setWidth(width + 0.5);
    value->field = id.field;
    // Here the bar code encodes the same field as the printed number, unlike the wrist band
    // labels, whose bar code has a setting of its own.
    barcode->field = id.field;
    const double right = value->rect.right();
    // The right edge stays where it was, so a longer caption narrows the value: with the caption
    // at 20 and 10 wide, the value starts at 31.
    value->rect.setLeft(caption->rect.left() + 1.1 * width);
    if (value->rect.right() < right) value->rect.setRight(right);
}

void AddLabelContent(report::Band &band, report::Pipeline &pp, LabelKind kind) {
    using report::ElementKind;
    const LabelGeometry g = geometry(kind);
    auto *frame = band.add(ElementKind::Shape, QStringLiteral("shpPhotoFrame"), g.photo);
    frame->penWidth = 0.2;
    // The picture sits 0.3 mm inside the frame on each side, so an 18.0 x 16.9 frame holds a 17.4
    // x 16.3 picture and its outline stays visible.
    auto *photo = band.add(ElementKind::Image, QStringLiteral("imgPhoto"), g.photo.adjusted(0.3, 0.3, -0.3, -0.3));
    photo->field = QStringLiteral("INMPICTURE");
    auto *name = band.addLabel(QStringLiteral("varIDLabelName"), g.name, QString());
    name->font = arial8(true);
    name->onGetText = [&pp](report::Element &, QString &t) { t = ReportTexts::InmateName(pp); };
    // The names lblIdCaption, txtIdValue and bcBarcode are what ApplyWristBandSettings searches
    // for; renaming one here without changing it there would silently leave its default in print.
    // Caption and field are the MNI defaults until then.
    auto *idCaption = band.addLabel(QStringLiteral("lblIdCaption"), g.idCaption, QStringLiteral("MNI No:"));
    idCaption->font = arial8();
    auto *idValue = band.addField(QStringLiteral("txtIdValue"),
                                  {g.idCaption.left() + 14.0, g.idCaption.top(), 32.0, g.idCaption.height()},
                                  QStringLiteral("KORVID"));
    idValue->font = arial8();
    auto *bookCaption = band.addLabel(QStringLiteral("lblBookNo"), g.bookCaption, QStringLiteral("Booking #:"));
    bookCaption->font = arial8();
    // Measured after the font is set, since the width depends on it. This caption is fixed text,
    // so its value can be placed once here, while the identification value may be moved later.
    const double bookCaptionWidth = TextWidth(bookCaption->text, bookCaption->font);
    auto *bookNo = band.addField(QStringLiteral("txtBookNo"),
                                 {g.bookCaption.left() + 1.1 * bookCaptionWidth, g.bookCaption.top(), 32.0,
                                  g.bookCaption.height()},
                                 QStringLiteral("BOOKNO"));
    bookNo->font = arial8();
    auto *bookDate = band.addLabel(QStringLiteral("txtBookDate"), g.bookDate, QString());
    bookDate->font = arial8();
    bookDate->onGetText = [&pp](report::Element &, QString &t) { t = ReportTexts::ShortDate(pp.value("BOOKDATE")); };
    if (!g.bookTime.isEmpty()) {
        auto *bookTime = band.addLabel(QStringLiteral("txtBookTime"), g.bookTime, QString());
        bookTime->font = arial8();
        bookTime->onGetText = [&pp](report::Element &, QString &t) {
            t = ReportTexts::ShortTime(pp.value("BOOKTIME"));
        };
    }
    auto *barcode = band.add(ElementKind::Barcode, QStringLiteral("bcBarcode"), g.barcode);
    barcode->field = QStringLiteral("BOOKNO");
    barcode->showText = false;
}

void ApplyWristBandSettings(report::Band &band, const report::Pipeline &pp, LabelKind kind) {
    const IdField id = WristBandIdField(kind);
    report::Element *caption = band.find(QStringLiteral("lblIdCaption"));
    report::Element *value = band.find(QStringLiteral("txtIdValue"));
    if (caption && value) {
        caption->text = id.caption;
        value->field = id.field;
        // Sheet labels start the value right of its caption.
        if (kind == LabelKind::Sheet) {
            // Saves the right edge so that moving the left one changes the width and not where the
            // value ends. The other layout keeps the fixed offset of 14 mm given in
            // AddLabelContent.
            const double right = value->rect.right();
            value->rect.setLeft(caption->rect.left() + 1.1 * TextWidth(id.caption, caption->font));
            value->rect.setRight(right);
        }
    }
    // Independent of the caption and value above: the bar code is set even when either of those is
    // missing. The pipeline's data set lets the configured name be checked against the rows.
    if (report::Element *barcode = band.find(QStringLiteral("bcBarcode")))
        barcode->field = WristBandBarcodeField(pp.dataSet);
}

void PrepareInmateTagQuery(db::DataSet &dataSet, const QString &tableName, const QString &bookNo,
                           const QString &facilityCode, bool allInmates) {
    // The name goes into the SQL text itself, where no parameter can stand, so it must equal one
    // of two known tables after trimming and upper-casing: " tarvex " passes as TARVEX. A refused
    // name throws before the data set is closed or changed.
    const QString table = tableName.trimmed().toUpper();
    if (table != QLatin1String("TARVEX") && table != QLatin1String("TVXHISTO"))
        throw std::invalid_argument("The inmate tags read TARVEX or TVXHISTO only.");
    dataSet.close();
    // The inmate's last signature on the booking's signed documents (signature type 1).
    const QString capturedSignature =
        QStringLiteral(", SIGNATURE3, (SELECT s.SIGNATUREIMAGE FROM AttachmentSignatures s INNER JOIN TvxAttachments a "
                       "ON a.UniqueKey = s.AttachmentFKey WHERE a.AttachedToFKey = %1.BOOKNO AND s.SignatureType = 1 "
                       "AND s.SIGNATUREIMAGE IS NOT NULL ORDER BY a.DateAdded DESC, a.UniqueKey DESC, s.Pos LIMIT 1) "
                       "AS INMATESIGNATURE ")
            .arg(table);
    // The subquery names the outer table in its condition, so it is evaluated per booking, and its
    // LIMIT 1 keeps it to a single value; without a match the column is null. The newest
    // attachment comes first, with UniqueKey and then Pos settling equal dates.
    dataSet.setSql(QStringLiteral("SELECT BOOKNO, KORVID, TITLE, LNAME, FNAME, MNAME, INSNUMBER, BOOKDATE, BOOKTIME, "
                                  "SIGNATURE, INMPICTURE, InmatePhonePinNumber") +
                   capturedSignature + QStringLiteral("FROM ") + table + QStringLiteral(" WHERE FACICODE = :FACICODE ") +
                   (allInmates ? QStringLiteral("AND NAMERELEAS = :NAMERELEAS") : QStringLiteral("AND BOOKNO = :BOOKNO")) +
                   QStringLiteral(" ORDER BY LNAME, FNAME"));
    // Each branch binds just the parameter its WHERE clause contains, so bookNo is ignored when
    // allInmates is set. The data set is left closed here, for the caller to open.
    dataSet.setParam(QStringLiteral("FACICODE"), facilityCode.trimmed());
    if (allInmates)
        dataSet.setParam(QStringLiteral("NAMERELEAS"), false);
    else
        dataSet.setParam(QStringLiteral("BOOKNO"), bookNo);
}

// The array order is the preference. Bytes count only if QImage can decode them, so a SIGNATURE3
// holding something other than an image falls through to INMATESIGNATURE. The original bytes are
// returned, not the decoded picture.
QByteArray InmateTagSignature(const report::Pipeline &pp) {
    for (const char *field : {"SIGNATURE3", "INMATESIGNATURE"}) {
        const QByteArray bytes = pp.value(QLatin1String(field)).toByteArray();
        if (!bytes.isEmpty() && !QImage::fromData(bytes).isNull()) return bytes;
    }
    return {};
}

} // namespace IDPrint
