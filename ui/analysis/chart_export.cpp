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
#include "ui/plot/plot.h"

namespace tsc::ui::analysis {

namespace {

bool WriteAll(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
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
  QString text = QString::fromUtf8(svg);
  const QString drawn = QFontInfo(QApplication::font()).family();
  static const QRegularExpression family(QStringLiteral("font-family=\"([^\"]*)\""));
  QString out;
  qsizetype from = 0;
  for (auto it = family.globalMatch(text); it.hasNext();) {
    const auto match = it.next();
    out += text.mid(from, match.capturedStart() - from);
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

void RenderFigure(QPainter& painter, const QRectF& target, const Figure& figure) {
  painter.save();
  painter.fillRect(target, Qt::white);
  const plot::Plot* main = figure.plot->main();
  const plot::Plot* residual = figure.plot->residual();
  const double width = std::max(1, main->width());
  const double height = std::max(1, main->height() + residual->height());
  const QFontMetricsF metrics(painter.font());
  const double titleHeight = 1.8 * metrics.height();
  // One scale for both charts: the same temperature keeps the same x.
  const double scale =
      std::min(target.width() / width, std::max(1.0, target.height() - titleHeight) / height);
  const double x = target.left() + (target.width() - scale * width) / 2;
  double y = target.top();
  painter.setPen(Qt::black);
  painter.drawText(QRectF(target.left() + 4, y, target.width() - 8, titleHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, figure.title);
  y += titleHeight;
  const QRectF mainRect(x, y, scale * width, scale * main->height());
  main->Render(painter, mainRect);
  residual->Render(painter,
                   QRectF(x, mainRect.bottom(), scale * width, scale * residual->height()));
  painter.restore();
}

bool SavePng(const Figure& figure, QSize size, const QString& path) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  // Dots per inch that keep the chart's text at its size on paper.
  const double scale = static_cast<double>(size.width()) / std::max(1, figure.plot->width());
  const int dotsPerMeter = static_cast<int>(std::lround(96.0 * std::max(1.0, scale) / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  {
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
  if (!scratch.isValid()) return false;
  const QString temporary = scratch.filePath(QStringLiteral("print.pdf"));
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(temporary);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(figure.title);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double textHeight =
        (lines.size() + 1) * QFontMetricsF(painter.font(), &printer).lineSpacing();
    const QRectF chart(0, 0, page.width(), std::max(page.height() * 0.5, page.height() - textHeight));
    RenderFigure(painter, chart, figure);
    painter.drawText(QRectF(0, chart.bottom(), page.width(), page.height() - chart.bottom()),
                     Qt::AlignLeft | Qt::AlignTop, lines.join(QLatin1Char('\n')));
  }
  QFile written(temporary);
  if (!written.open(QIODevice::ReadOnly)) return false;
  return WriteAll(path, written.readAll());
}

bool WriteFileBytes(const QString& path, const std::string& bytes) {
  return WriteAll(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace tsc::ui::analysis
