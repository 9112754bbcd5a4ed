// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/chart_export.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgGenerator>

#include "ui/analysis/curve_plot.h"
#include "text/analysis_ui_texts.h"
#include "ui/plot/plot.h"

namespace tsc::ui::analysis {

namespace {

// The one way a file reaches its final path in this code. QSaveFile collects the bytes in a
// temporary file and puts it in place of `path` only in commit(), so a failure at any step here
// leaves a file already there as it was.
bool WriteAll(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // write() may take fewer bytes than given or return -1; both differ from the size and drop the
  // temporary file.
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// font-family="ＭＳ Ｐゴシック" -> font-family="'ＭＳ Ｐゴシック', 'IPAPGothic',
// sans-serif": the family asked for, the one this machine drew with, and a
// generic family that every renderer resolves.
QByteArray WithFallbackFamilies(const QByteArray& svg) {
  // The SVG is handled as text: what lies between matches is copied as it is, and each matched
  // attribute is written anew. `from` marks the end of the last match in the input, so the growing
  // output never shifts the positions.
  QString text = QString::fromUtf8(svg);
  // QFontInfo tells the font really found, which may differ from the one requested. If both are
  // the same, the name is not listed twice: "IPAPGothic" becomes "'IPAPGothic', sans-serif".
  const QString drawn = QFontInfo(QApplication::font()).family();
  static const QRegularExpression family(QStringLiteral("font-family=\"([^\"]*)\""));
  QString out;
  qsizetype from = 0;
  for (auto it = family.globalMatch(text); it.hasNext();) {
    const auto match = it.next();
    out += text.mid(from, match.capturedStart() - from);
    // Single quotes, since the attribute's value itself stands in double quotes.
    QStringList chain{QStringLiteral("'%1'").arg(match.captured(1))};
    if (!drawn.isEmpty() && drawn != match.captured(1)) chain << QStringLiteral("'%1'").arg(drawn);
    chain << QStringLiteral("sans-serif");
    out += QStringLiteral("font-family=\"%1\"").arg(chain.join(QStringLiteral(", ")));
    from = match.capturedEnd();
  }
  out += text.mid(from);
  return out.toUtf8();
}

}  // namespace

// Draws title, legend and both charts from top to bottom in a canvas of widget pixels, while the
// painter's transform carries them to `target`. The returned rectangles are in the caller's
// coordinates, as `target` is. The painter's state is saved and restored, so a caller can go on
// drawing with its own font and transform. figure.plot must not be null.
FigureLayout RenderFigure(QPainter& painter, const QRectF& target, const Figure& figure) {
  painter.save();
  painter.fillRect(target, Qt::white);
  const plot::Plot* main = figure.plot->main();
  const plot::Plot* residual = figure.plot->residual();
  const double widgetWidth = std::max(1, main->width());
  const double widgetHeight = std::max(1, main->height() + residual->height());
  // The widget's pixels scaled as a whole: the texts keep their size beside
  // the charts whatever the picture's size.
  const double scale = std::max(
      0.25, std::min(target.width() / widgetWidth, target.height() / widgetHeight));
  // The canvas always fills the target, whatever its proportions. With a widget of 800 x 500 and a
  // target of 1600 x 1200 the scale is min(2, 2.4) = 2 and the canvas 800 x 600: the height left
  // over goes to the title, legend and charts instead of staying blank.
  const QSizeF canvas(target.width() / scale, target.height() / scale);
  painter.translate(target.topLeft());
  painter.scale(scale, scale);
  // The same mapping as the painter's translate and scale above, for the layout handed back; the
  // two must change together.
  const auto toTarget = [&](const QRectF& r) {
    return QRectF(target.left() + r.left() * scale, target.top() + r.top() * scale,
                  r.width() * scale, r.height() * scale);
  };
  FigureLayout layout;

  // In the widget's pixels, not points: the paint device's resolution does
  // not change it.
  const int textPixels = std::max(8, QFontMetrics(QApplication::font()).height());
  QFont titleFont = QApplication::font();
  // In proportion to the text: 16 pixels give 21.6, rounded to 22.
  titleFont.setPixelSize(static_cast<int>(std::lround(1.35 * textPixels)));
  titleFont.setBold(true);
  painter.setFont(titleFont);
  painter.setPen(Qt::black);
  const double margin = 6;
  // Measured with the title's font already set and at the width used for drawing, so that a long
  // title wraps into the same lines and the rest starts below them.
  const QRectF titleBox = painter.boundingRect(
      QRectF(margin, 0, canvas.width() - 2 * margin, canvas.height()),
      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, figure.title);
  const QRectF titleRect(margin, margin / 2, canvas.width() - 2 * margin,
                         titleBox.height() + margin / 2);
  painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, figure.title);
  layout.title = toTarget(titleRect);
  double y = titleRect.bottom() + margin / 2;

  // The chart's legend names a few peaks only; the picture names them all.
  const std::vector<QString>& peaks = figure.plot->peakSeries();
  // Up to that number no legend is drawn here, and layout.legend keeps its default value.
  if (peaks.size() > CurvePlot::kMostNamedPeaks) {
    QFont legendFont = QApplication::font();
    legendFont.setPixelSize(textPixels);
    painter.setFont(legendFont);
    const QFontMetricsF metrics(legendFont, painter.device());
    const double rowHeight = 1.4 * metrics.height();
    // The width of the coloured line plus the space before the name; the line itself ends 8 pixels
    // short of the name.
    const double swatch = 2.2 * metrics.averageCharWidth() + 10;
    double x = margin;
    const double top = y;
    for (std::size_t i = 0; i < peaks.size(); ++i) {
      const QString name =
          QString::fromUtf8(text::kSeriesPeak).replace(QStringLiteral("%s"), QString::number(i + 1));
      const double entry = swatch + metrics.horizontalAdvance(name) + 2 * metrics.averageCharWidth();
      // An entry that would cross the right margin starts a new row. The first test keeps an entry
      // wider than a whole row from leaving an empty row above it.
      if (x > margin && x + entry > canvas.width() - margin) {
        x = margin;
        y += rowHeight;
      }
      const double middle = y + rowHeight / 2;
      painter.setPen(QPen(main->SeriesColour(peaks[i]), 3));
      painter.drawLine(QPointF(x, middle), QPointF(x + swatch - 8, middle));
      painter.setPen(Qt::black);
      painter.drawText(QRectF(x + swatch, y, entry - swatch, rowHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, name);
      x += entry;
    }
    // Closes the last row, which the loop leaves open, so that the charts start below it.
    y += rowHeight;
    layout.legend = toTarget(QRectF(margin, top, canvas.width() - 2 * margin, y - top));
  }

  // The rest to the charts, shared as in the window.
  const double chartsHeight = std::max(10.0, canvas.height() - y);
  // With 550 pixels left and widgets 350 and 150 high, the main chart gets 550 * 350 / 500 = 385
  // and the residual the remaining 165. Taking the residual as the difference leaves no gap from
  // rounding.
  const double mainHeight = chartsHeight * std::max(1, main->height()) / widgetHeight;
  const QRectF mainRect(0, y, canvas.width(), mainHeight);
  const QRectF residualRect(0, mainRect.bottom(), canvas.width(), chartsHeight - mainHeight);
  main->RenderLaidOut(painter, mainRect, mainRect.size());
  residual->RenderLaidOut(painter, residualRect, residualRect.size());
  layout.charts = toTarget(mainRect.united(residualRect));
  painter.restore();
  return layout;
}

// Draws into an image and encodes it in memory, so that the file is touched only once the whole
// PNG exists.
bool SavePng(const Figure& figure, QSize size, const QString& path) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  // Dots per inch that keep the chart's text at its size on paper.
  const double scale = static_cast<double>(size.width()) / std::max(1, figure.plot->width());
  // Never below 96 dots per inch. A picture 2400 wide of a plot 800 wide has scale 3, so 288 dots
  // per inch, or 11339 per metre. It is set before the painter opens, as fonts in points take
  // their size from it.
  const int dotsPerMeter = static_cast<int>(std::lround(96.0 * std::max(1.0, scale) / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  {
    // The inner block ends the painter before the image is saved.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Text in points grows with the image's dots per inch.
    painter.setFont(QApplication::font());
    RenderFigure(painter, QRectF(QPointF(0, 0), QSizeF(size)), figure);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return false;
  return WriteAll(path, bytes);
}

bool SaveSvg(const Figure& figure, QSize size, const QString& path) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return false;
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  // One SVG unit per screen pixel, so the picture keeps the widget's size.
  svg.setResolution(figure.plot->logicalDpiX());
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle(figure.title);
  {
    // The generator completes its document when the painter ends, so `bytes` may be read only
    // after this block.
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    RenderFigure(painter, QRectF(QPointF(0, 0), QSizeF(size)), figure);
  }
  return WriteAll(path, WithFallbackFamilies(bytes));
}

bool SavePdf(const Figure& figure, const QStringList& lines, const QString& path) {
  // The printer writes its file itself: into a scratch folder first, so the
  // file named is replaced whole or not at all.
  QTemporaryDir scratch(QFileInfo(path).absolutePath() + QStringLiteral("/.tsc-pdf-XXXXXX"));
  // The scratch folder lies beside the target, so that folder must be writable. It is removed with
  // its contents on every return.
  if (!scratch.isValid()) return false;
  const QString temporary = scratch.filePath(QStringLiteral("print.pdf"));
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(temporary);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(figure.title);
    // Declared after the printer, so it is destroyed first; that finishes the PDF before it is
    // read back below.
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double textHeight =
        (lines.size() + 1) * QFontMetricsF(painter.font(), &printer).lineSpacing();
    // The text takes its height, with one line to spare, from the chart, but the chart keeps at
    // least half the page. On a page 1000 high, 200 of text leave the chart 800, while 700 of text
    // still leave it 500.
    const QRectF chart(0, 0, page.width(), std::max(page.height() * 0.5, page.height() - textHeight));
    RenderFigure(painter, chart, figure);
    painter.drawText(QRectF(0, chart.bottom(), page.width(), page.height() - chart.bottom()),
                     Qt::AlignLeft | Qt::AlignTop, lines.join(QLatin1Char('\n')));
  }
  QFile written(temporary);
  if (!written.open(QIODevice::ReadOnly)) return false;
  return WriteAll(path, written.readAll());
}

namespace {

// Paints the report page by page; y runs down the page in device pixels.
class ReportPainter {
 public:
  // Takes a painter already begun on the printer; both must outlive this object. The page
  // rectangle is moved to the origin because the painter's own origin is already the corner of the
  // printable area.
  ReportPainter(QPrinter& printer, QPainter& painter) : printer_(printer), painter_(painter) {
    page_ = printer.pageRect(QPrinter::DevicePixel);
    page_.moveTo(0, 0);
  }

  // A font of the printer's own resolution, in points.
  QFont Font(double points, bool bold = false) {
    QFont font(QApplication::font(), &printer_);
    font.setPointSizeF(points);
    font.setBold(bold);
    // Every font handed out counts towards the smallest size reported by Pages(); 0 means none
    // yet.
    smallest_ = smallest_ == 0.0 ? points : std::min(smallest_, points);
    return font;
  }

  // Room for `height` on this page, else a new one.
  void Need(double height) {
    // At the top of a page nothing is gained by another one, so content taller than a page does
    // not leave a blank page before it.
    if (y_ > 0 && y_ + height > page_.height()) NewPage();
  }
  void NewPage() {
    printer_.newPage();
    ++pages_;
    y_ = 0;
  }

  // Lines wrapped to the page's width.
  void Lines(const QStringList& lines, const QFont& font) {
    // Each line is placed separately, so a long text can break across pages between its lines. An
    // empty line is measured as a space, which gives it a height and keeps it as a blank line.
    painter_.setFont(font);
    for (const QString& line : lines) {
      const QRectF box =
          painter_.boundingRect(QRectF(0, 0, page_.width(), page_.height()),
                                Qt::AlignLeft | Qt::TextWordWrap, line.isEmpty() ? QStringLiteral(" ") : line);
      Need(box.height());
      painter_.drawText(QRectF(0, y_, page_.width(), box.height()),
                        Qt::AlignLeft | Qt::TextWordWrap, line);
      y_ += box.height();
    }
  }

  // Moves down without a page check; the next block's Need() starts the new page if the gap has
  // used up the room.
  void Gap(double lines, const QFont& font) { y_ += lines * QFontMetricsF(font, &printer_).lineSpacing(); }

  void Chart(const Figure& figure, const QFont& font) {
    // As large as the page allows beside the heading: the chart's own texts
    // scale with it.
    const double height = 0.62 * page_.height();
    Need(height);
    painter_.setFont(font);
    RenderFigure(painter_, QRectF(0, y_, page_.width(), height), figure);
    y_ += height;
  }

  // The table in columns as wide as their widest text; a font a little
  // smaller where the page is too narrow, never below 7 pt.
  void Table(const ReportTable& table) {
    if (table.header.isEmpty()) return;
    double points = 9.0;
    std::vector<double> widths;
    QFont font;
    // Tries 9, 8.5, 8, 7.5 and 7 points, measuring all cells anew each time, and stops at the
    // first size that fits or at 7. Half steps are exact in binary, so 7.0 is met exactly.
    for (;; points -= 0.5) {
      font = QFont(QApplication::font(), &printer_);
      font.setPointSizeF(points);
      const QFontMetricsF metrics(font, &printer_);
      widths.assign(static_cast<std::size_t>(table.header.size()), 0.0);
      const auto widen = [&](const QStringList& row) {
        // Cells beyond the header's columns are neither measured nor drawn; a shorter row is
        // allowed.
        for (qsizetype c = 0; c < row.size() && c < table.header.size(); ++c)
          widths[static_cast<std::size_t>(c)] =
              std::max(widths[static_cast<std::size_t>(c)], metrics.horizontalAdvance(row[c]) +
                                                                metrics.averageCharWidth() * 2);
      };
      widen(table.header);
      for (const QStringList& row : table.rows) widen(row);
      double total = 0;
      for (double w : widths) total += w;
      if (total <= page_.width() || points <= 7.0) break;
    }
    smallest_ = smallest_ == 0.0 ? points : std::min(smallest_, points);
    const double rowHeight = QFontMetricsF(font, &printer_).lineSpacing() * 1.3;
    const auto drawRow = [&](const QStringList& row, bool head) {
      QFont rowFont = font;
      rowFont.setBold(head);
      painter_.setFont(rowFont);
      double x = 0;
      for (qsizetype c = 0; c < row.size() && c < table.header.size(); ++c) {
        const double w = widths[static_cast<std::size_t>(c)];
        painter_.drawText(QRectF(x, y_, w, rowHeight),
                          (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, row[c]);
        x += w;
      }
      painter_.drawLine(QPointF(0, y_ + rowHeight), QPointF(x, y_ + rowHeight));
      y_ += rowHeight;
    };
    // Room for the header and one row, so that a header does not stand alone at the foot of a
    // page.
    Need(2 * rowHeight);
    drawRow(table.header, true);
    for (const QStringList& row : table.rows) {
      // Checked per row, and the header is repeated so that the columns stay named on every page.
      if (y_ + rowHeight > page_.height()) {
        NewPage();
        drawRow(table.header, true);
      }
      drawRow(row, false);
    }
  }

  ReportPages Pages() const { return {pages_, smallest_}; }

 private:
  QPrinter& printer_;
  QPainter& painter_;
  QRectF page_;
  double y_ = 0;
  // Starts at 1, since beginning the painter opens the first page.
  int pages_ = 1;
  double smallest_ = 0.0;
};

}  // namespace

// Lays out the report in reading order through one ReportPainter, whose position carries over from
// block to block. Returns the page count and smallest font size, or nullopt on failure; `path` is
// written only after the whole report has been printed to the scratch file.
std::optional<ReportPages> SaveReportPdf(const Report& report, const QString& path) {
  QTemporaryDir scratch(QFileInfo(path).absolutePath() + QStringLiteral("/.tsc-pdf-XXXXXX"));
  if (!scratch.isValid()) return std::nullopt;
  const QString temporary = scratch.filePath(QStringLiteral("report.pdf"));
  ReportPages pages;
  {
    // 300 dpi: a report's text and lines need no more, and the file stays small.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setResolution(300);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(temporary);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter);
    printer.setDocName(report.title);
    QPainter painter;
    if (!painter.begin(&printer)) return std::nullopt;
    ReportPainter out(printer, painter);
    const QFont title = out.Font(14, true);
    const QFont body = out.Font(9.5);
    out.Lines({report.title}, title);
    out.Lines(report.heading, body);
    out.Gap(0.5, body);
    out.Chart(report.figure, body);
    out.Gap(0.5, body);
    out.Lines(report.results, body);
    out.Gap(0.5, body);
    out.Table(report.table);
    // Taken while the ReportPainter still exists; the values outlive the block, whose end
    // completes the PDF.
    pages = out.Pages();
  }
  QFile written(temporary);
  if (!written.open(QIODevice::ReadOnly) || !WriteAll(path, written.readAll())) return std::nullopt;
  return pages;
}

bool WriteFileBytes(const QString& path, const std::string& bytes) {
  // The size is passed along, so zero bytes within the data do not cut it short.
  return WriteAll(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace tsc::ui::analysis
