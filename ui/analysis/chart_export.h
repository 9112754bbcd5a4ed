// Pictures of the analysis charts and the fit as CSV. Each writer returns
// false when the file cannot be written; the caller says so.
#pragma once

#include <QString>
#include <string>

class QWidget;

namespace tsc::analysis::fit {
struct FitResult;
}

namespace tsc::ui::analysis {

// The widget as it is on screen, as a PNG picture.
bool SavePng(QWidget* widget, const QString& path);
// The widget drawn into an SVG file, lines as vectors.
bool SaveSvg(QWidget* widget, const QString& path);

// The fitted curves as CSV with a header line: temperature, data, fit, every
// peak, the background (when one was fitted) and the residual, one row per
// fitted point, each value with all its digits.
std::string FitCsv(const tsc::analysis::fit::FitResult& fit);
// Writes bytes whole, replacing the file only once they are all written.
bool WriteFileBytes(const QString& path, const std::string& bytes);

}  // namespace tsc::ui::analysis
