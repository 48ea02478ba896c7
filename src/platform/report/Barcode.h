#pragma once
// Code 128 bar codes drawn by Zint: the bars as rectangles in fractions of the bar area.
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

namespace report {

// Null when Zint refuses the data (the reason in `error`).
std::shared_ptr<const std::vector<QRectF>> code128Bars(const QString &data, QString *error = nullptr);

} // namespace report
