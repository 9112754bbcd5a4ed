// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the analysis charts and the fit as CSV. Each writer returns
// false when the file cannot be written; the caller says so.
#pragma once

#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

class QPainter;


namespace tsc::ui::analysis {

class CurvePlot;

// What a picture shows: a title line above the curve and residual charts.
struct Figure {
  QString title;
  CurvePlot* plot = nullptr;
};

// Where RenderFigure put its parts, in the target's coordinates.
struct FigureLayout {
  QRectF title;
  // Empty when the chart's own legend names every peak.
  QRectF legend;
  QRectF charts;
};

// Draws the figure into `target`: the title in a larger bold font, a
// legend naming every peak in its colour where the chart's own legend
// leaves them out, and the two charts laid out again to fill the rest, so
// a picture of any shape is filled and its texts keep their proportions.
// The whole is scaled as the widget to the target; used by pictures and
// print.
FigureLayout RenderFigure(QPainter& painter, const QRectF& target, const Figure& figure);

// The figure as a PNG picture of exactly `size` pixels.
bool SavePng(const Figure& figure, QSize size, const QString& path);
// The figure as SVG, lines as vectors, `size` units wide and high. The text
// names a chain of families that ends in a generic one, so renderers without
// the window's font still find Japanese glyphs.
bool SaveSvg(const Figure& figure, QSize size, const QString& path);

// The figure on one landscape A4 page of a PDF file, with `lines` (the
// results) below it.
bool SavePdf(const Figure& figure, const QStringList& lines, const QString& path);

// A report to hand on: the title, the lines under it (file, date, the
// conditions), the chart with its residual, the results (status, figures,
// warnings) and the peak table as the window rounds it, on as many
// landscape A4 pages as they need; the table's head is repeated on each
// page it goes on to.
struct ReportTable {
  QStringList header;
  std::vector<QStringList> rows;
};
struct Report {
  QString title;
  QStringList heading;
  Figure figure;
  QStringList results;
  ReportTable table;
};
struct ReportPages {
  int pages = 0;
  double smallestTextPt = 0.0;  // of every text written, the chart's own aside
};
// Nothing when the file cannot be written.
std::optional<ReportPages> SaveReportPdf(const Report& report, const QString& path);

// Writes bytes whole, replacing the file only once they are all written.
bool WriteFileBytes(const QString& path, const std::string& bytes);

}  // namespace tsc::ui::analysis
