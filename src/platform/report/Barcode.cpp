/*
 * Has Zint lay out the text as a vector symbol and scales its rectangles to fractions, so the
 * caller can draw the bars at any size.
 */
#include "Barcode.h"
#include <zint.h>

namespace report {

std::shared_ptr<const std::vector<QRectF>> code128Bars(const QString &data, QString *error) {
    zint_symbol *symbol = ZBarcode_Create();
    if (!symbol) return nullptr;
    symbol->symbology = BARCODE_CODE128;
    symbol->show_hrt = 0; // the readable text is drawn by the report in its own font
    const QByteArray bytes = data.toUtf8();
    std::shared_ptr<std::vector<QRectF>> bars;
    int rc = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
    // Zint's warnings lie below ZINT_ERROR, so a symbol with a mere warning is still drawn.
    if (rc < ZINT_ERROR) rc = ZBarcode_Buffer_Vector(symbol, 0);
    if (rc >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0 || symbol->vector->height <= 0) {
        if (error) *error = QString::fromLatin1(symbol->errtxt);
    } else {
        bars = std::make_shared<std::vector<QRectF>>();
        const double w = symbol->vector->width, h = symbol->vector->height;
        // In a symbol 200 wide, a bar 2 wide at 10 becomes 0.01 wide at 0.05.
        for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next)
            bars->push_back(QRectF(r->x / w, r->y / h, r->width / w, r->height / h));
    }
    ZBarcode_Delete(symbol);
    return bars;
}

} // namespace report
