#include "ui/analysis/chart_export.h"

#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QWidget>

#include "analysis/fit/fit_result.h"
#include "ui/analysis/value_text.h"

namespace tsc::ui::analysis {

bool SavePng(QWidget* widget, const QString& path) {
  const QPixmap picture = widget->grab();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (!picture.save(&file, "PNG")) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

bool SaveSvg(QWidget* widget, const QString& path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QSvgGenerator svg;
  svg.setOutputDevice(&file);
  // One SVG unit per screen pixel, so the picture keeps the widget's size.
  svg.setResolution(widget->logicalDpiX());
  svg.setSize(widget->size());
  svg.setViewBox(QRect(QPoint(0, 0), widget->size()));
  svg.setTitle(widget->windowTitle());
  {
    QPainter painter;
    if (!painter.begin(&svg)) {
      file.cancelWriting();
      return false;
    }
    widget->render(&painter);
  }
  return file.commit();
}

std::string FitCsv(const tsc::analysis::fit::FitResult& fit) {
  const auto& c = fit.curves;
  // The columns of tsc-cli fit --components: the background only when fitted.
  const bool withBackground = fit.background != tsc::analysis::fit::BackgroundKind::None;
  std::string csv = "T_K,data,fit";
  for (std::size_t p = 0; p < c.peaks.size(); ++p) csv += ",peak" + std::to_string(p + 1);
  if (withBackground) csv += ",background";
  csv += ",residual\n";
  const auto cell = [](const std::vector<double>& column, std::size_t i) {
    return i < column.size() ? ExactText(column[i]) : std::string();
  };
  for (std::size_t i = 0; i < c.temperaturesK.size(); ++i) {
    csv += ExactText(c.temperaturesK[i]) + "," + cell(c.data, i) + "," + cell(c.fit, i);
    for (const auto& peak : c.peaks) csv += "," + cell(peak, i);
    if (withBackground) csv += "," + cell(c.background, i);
    csv += "," + cell(c.residual, i) + "\n";
  }
  return csv;
}

bool WriteFileBytes(const QString& path, const std::string& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const auto size = static_cast<qint64>(bytes.size());
  if (file.write(bytes.data(), size) != size) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace tsc::ui::analysis
