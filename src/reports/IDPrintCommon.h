#pragma once
// What the identification printouts share: the label's elements, the identification number a
// label or card shows by the site's settings (group Tarvex), and the card query.
#include <QByteArray>
#include <QString>

class QFont;
namespace db {
class DataSet;
}
namespace report {
class Pipeline;
struct Band;
struct Element;
} // namespace report

namespace IDPrint {

// The configured label stocks and card templates measure in inches.
constexpr double kMmPerInch = 25.4;

enum class LabelKind { Sheet, LabelPrinter };

// Settings of group Tarvex.
bool IsICENumberOnIDCards();
bool IsPhonePinOnIDCards();
bool IsICENumberOnWristBand();
bool IsPhonePinOnWristBand();
// The field a label's bar code encodes (ShowXFieldAsBarcodeOnWristBand, default BOOKNO); a name the
// rows do not hold falls back to BOOKNO.
QString WristBandBarcodeField(const db::DataSet *rows);

// The identification caption and field: "ICE No:" INSNUMBER, "Phone PIN:" InmatePhonePinNumber or
// "MNI No:" KORVID.
struct IdField {
    QString caption, field;
};
IdField CardIdField();
IdField WristBandIdField(LabelKind kind);

// The width a text takes in the font, in millimetres.
double TextWidth(const QString &text, const QFont &font);

// Places the caption's text and the value's and bar code's field, the value right of the caption
// (value left = caption left + 1.1 x caption width). Nothing happens when an element is missing.
void ApplyInmateTagIdField(report::Element *caption, report::Element *value, report::Element *barcode,
                           const IdField &id);

// The elements of one label (positions in millimetres from the label's top left corner).
void AddLabelContent(report::Band &band, report::Pipeline &pp, LabelKind kind);
// Before each print: the identification field and the bar code's field by the settings.
void ApplyWristBandSettings(report::Band &band, const report::Pipeline &pp, LabelKind kind);

// The card query: the booking columns the cards print, of one booking or of every present inmate
// of the facility (NAMERELEAS false), by name. `tableName` is TARVEX or TVXHISTO (anything else is
// refused).
// Besides the booking's own signature columns it reads INMATESIGNATURE: the inmate's signature
// most recently captured on a signed document of the booking.
void PrepareInmateTagQuery(db::DataSet &dataSet, const QString &tableName, const QString &bookNo,
                           const QString &facilityCode, bool allInmates);

// The signature a card prints: the booking's signature image (SIGNATURE3) when it holds one, else
// the inmate's last captured signature; empty when there is neither. SIGNATURE itself is a short
// text and never an image.
QByteArray InmateTagSignature(const report::Pipeline &pp);

} // namespace IDPrint
