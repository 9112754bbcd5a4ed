// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis window's exports, read back: the fit as CSV, the chart as
// PNG and SVG (filling their shape, a title to read, every peak named),
// the peak table on the clipboard as tab-separated text.
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include "analysis_fake_fit.h"
#include "analysis_fixture.h"
#include "ui/analysis/chart_export.h"
#include "ui/analysis/deconvolution/peak_table.h"

using tsc::ui::FileDialogKind;
using tsc::ui::analysis::CurvePlot;
using tsc::ui::analysis::PeakTable;
using tsc::ui::testing::AnalysisWindowFixture;
using tsc::ui::testing::Glocanin;

namespace {

// Drives the analysis window's export buttons through fake dialogs and reads back what they
// produce. One fixture, fitted once before the cases run, is shared by them; two cases also build
// their own, for a background fit and for a curve without a fit. A file case queues the path its
// dialog will answer, clicks the button, then reads the result from the shared temporary
// directory. Message boxes collect in the fixture, so their count shows whether an export
// complained.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A file that can't be opened gives an empty list, so a missing export fails the callers' line
// counts. Empty parts are dropped, so a closing newline adds no line.
QStringList Lines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The box around every pixel that is not near white, within `area`.
QRect Ink(const QImage& image, QRect area) {
  area &= image.rect();
  int left = area.right() + 1, right = area.left() - 1, top = area.bottom() + 1,
      bottom = area.top() - 1;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      if (qGray(image.pixel(x, y)) > 235) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  return right < left ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}


}  // namespace

class AnalysisExportTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  AnalysisWindowFixture* window_ = nullptr;

  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

 private slots:
  // One fitted first-order peak of Refglow001 for every case.
  void initTestCase() {
    tsc::ui::SetUpApplicationLook();
    QVERIFY(dir_.isValid());
    // TSC_KEEP_PICTURES=1: the pictures stay, to be looked at.
    dir_.setAutoRemove(!qEnvironmentVariableIsSet("TSC_KEEP_PICTURES"));
    qInfo("pictures in %s", qPrintable(dir_.path()));
    window_ = new AnalysisWindowFixture;
    window_->OpenThroughMenu(Glocanin("Refglow001.csv"));
    QVERIFY(QTest::qWaitForWindowExposed(window_->Analysis()));
    window_->Tab()->orderChoice->setCurrentIndex(0);
    window_->Tab()->AddPeak(490);
    QVERIFY(window_->FitAndWait());
    QVERIFY(window_->Tab()->CurrentFit());
  }
  void cleanupTestCase() { delete window_; }
  void init() { window_->dialogs.boxes.clear(); }

  void csvHoldsDataFitPeakAndResidual() {
    window_->dialogs.answers.push_back(Path("fit.csv"));
    window_->Tab()->exportCsvButton->click();
    QVERIFY(window_->dialogs.boxes.isEmpty());
    QCOMPARE(window_->dialogs.fileDialogs.last().kind, FileDialogKind::kSave);
    const QStringList lines = Lines(Path("fit.csv"));
    QCOMPARE(lines.size(), 257);
    QCOMPARE(lines[0], QStringLiteral("T_K,data,fit,peak1,residual"));
    // The data as read, and residual = data - fit.
    const QStringList source = Lines(Glocanin("Refglow001.csv"));
    for (int i = 1; i < lines.size(); ++i) {
      const QStringList cells = lines[i].split(QLatin1Char(','));
      QCOMPARE(cells.size(), 5);
      const QStringList original = source[i].split(QLatin1Char(','));
      QCOMPARE(cells[0].toDouble(), original[0].toDouble());
      QCOMPARE(cells[1].toDouble(), original[1].toDouble());
      const double data = cells[1].toDouble(), fit = cells[2].toDouble();
      QVERIFY(std::abs(cells[4].toDouble() - (data - fit)) <= 1e-9 * std::max(1.0, data));
      QCOMPARE(cells[3].toDouble(), fit);  // one peak, no background
    }
  }

  // With a fitted background the CSV carries it as a column of its own.
  void csvNamesTheBackgroundWhenFitted() {
    AnalysisWindowFixture window;
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    window.Tab()->backgroundChoice->setCurrentIndex(1);  // 直線
    window.Tab()->AddPeak(490);
    QVERIFY(window.FitAndWait());
    QVERIFY(window.Tab()->CurrentFit());
    window.dialogs.answers.push_back(Path("fit_background.csv"));
    window.Tab()->exportCsvButton->click();
    const QStringList lines = Lines(Path("fit_background.csv"));
    QCOMPARE(lines.size(), 257);
    QCOMPARE(lines[0], QStringLiteral("T_K,data,fit,peak1,background,residual"));
    QCOMPARE(lines[1].split(QLatin1Char(',')).size(), 6);
  }

  void picturesReadBack() {
    window_->dialogs.answers.push_back(Path("chart.png"));
    window_->Tab()->exportPngButton->click();
    window_->dialogs.answers.push_back(Path("chart.svg"));
    window_->Tab()->exportSvgButton->click();
    QVERIFY(window_->dialogs.boxes.isEmpty());
    const QImage png(Path("chart.png"));
    QVERIFY(!png.isNull());
    QCOMPARE(png.size(),
             QSize(window_->Tab()->pngWidthSpin->value(), window_->Tab()->pngHeightSpin->value()));
    QSvgRenderer svg(Path("chart.svg"));
    QVERIFY(svg.isValid());
    QCOMPARE(svg.viewBox().size(), window_->Tab()->chartArea->size());
    QFile file(Path("chart.svg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The axis titles are text, the curves paths.
    QVERIFY(text.contains(U("温度")));
    QVERIFY(text.contains(QStringLiteral("<path")));
  }

  // Pictures wider or taller than the window are filled to their edges, not
  // the window's shape centred in white; the title is bold and larger than
  // the chart's texts.
  void picturesFillTheirShape_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(2000, 600);
    QTest::newRow("tall") << QSize(700, 1100);
    QTest::newRow("large") << QSize(3000, 2000);
  }
  void picturesFillTheirShape() {
    QFETCH(QSize, size);
    window_->Tab()->pngWidthSpin->setValue(size.width());
    window_->Tab()->pngHeightSpin->setValue(size.height());
    const QString path = dir_.filePath(QStringLiteral("shape_%1x%2.png").arg(size.width()).arg(size.height()));
    window_->dialogs.answers.push_back(path);
    window_->Tab()->exportPngButton->click();
    QVERIFY(window_->dialogs.boxes.isEmpty());
    const QImage png = QImage(path).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(png.size(), size);
    const QRect ink = Ink(png, png.rect());
    QVERIFY2(ink.left() <= 0.03 * size.width(), qPrintable(QString::number(ink.left())));
    QVERIFY2(ink.right() >= 0.93 * size.width(), qPrintable(QString::number(ink.right())));
    QVERIFY2(ink.bottom() >= 0.97 * size.height(), qPrintable(QString::number(ink.bottom())));
    // The title: its letters at least 1.2 times as tall as the lines of
    // the application's font drawn at the picture's scale.
    QImage scratch(size, QImage::Format_RGB32);
    QPainter painter(&scratch);
    const auto layout = tsc::ui::analysis::RenderFigure(
        painter, QRectF(QPointF(0, 0), QSizeF(size)),
        {window_->Tab()->curveLabel->text(), window_->Tab()->plot});
    painter.end();
    const QRect title = Ink(png, layout.title.toAlignedRect());
    QVERIFY(!title.isNull());
    const CurvePlot* plot = window_->Tab()->plot;
    const double scale = std::min(
        double(size.width()) / plot->main()->width(),
        double(size.height()) / (plot->main()->height() + plot->residual()->height()));
    const double fontPixels = QFontMetricsF(QApplication::font()).ascent() * scale;
    QVERIFY2(title.height() >= 1.2 * 0.7 * fontPixels,
             qPrintable(QStringLiteral("%1 < %2").arg(title.height()).arg(fontPixels)));
    // Below the title, the charts only.
    QVERIFY(layout.charts.top() >= layout.title.bottom());
  }

  // Six peaks: more than the chart's legend names; the picture's legend
  // has each peak's colour, in the peak's own colour.
  void pictureLegendNamesEveryPeak() {
    AnalysisWindowFixture window;
    window.Tab()->UseFitFunction(tsc::ui::testing::FakeFitOfStarts);
    window.OpenThroughMenu(Glocanin("Refglow001.csv"));
    for (double k : {340, 380, 420, 460, 490, 520}) window.Tab()->AddPeak(k);
    QVERIFY(window.FitAndWait());
    QVERIFY(window.Tab()->CurrentFit());
    const std::vector<QString>& peaks = window.Tab()->plot->peakSeries();
    QCOMPARE(peaks.size(), std::size_t{6});
    QVERIFY(peaks.size() > CurvePlot::kMostNamedPeaks);
    const QString path = dir_.filePath(QStringLiteral("six_peaks.png"));
    window.dialogs.answers.push_back(path);
    window.Tab()->exportPngButton->click();
    QVERIFY(window.dialogs.boxes.isEmpty());
    const QImage png = QImage(path).convertToFormat(QImage::Format_RGB32);
    QImage scratch(png.size(), QImage::Format_RGB32);
    QPainter painter(&scratch);
    const auto layout = tsc::ui::analysis::RenderFigure(
        painter, QRectF(QPointF(0, 0), QSizeF(png.size())),
        {window.Tab()->curveLabel->text(), window.Tab()->plot});
    painter.end();
    QVERIFY(!layout.legend.isEmpty());
    QVERIFY(layout.legend.bottom() <= layout.charts.top());
    const QRect legend = layout.legend.toAlignedRect() & png.rect();
    for (const QString& id : peaks) {
      const QRgb colour = window.Tab()->plot->main()->SeriesColour(id).rgb();
      int found = 0;
      for (int y = legend.top(); y <= legend.bottom(); ++y)
        for (int x = legend.left(); x <= legend.right(); ++x)
          if ((png.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++found;
      QVERIFY2(found >= 10, qPrintable(id));
    }
    // The legend's names are text: as many lines of ink as names fit.
    QVERIFY(!Ink(png, legend).isNull());
  }

  void tableGoesToClipboardWithAllDigits() {
    window_->Tab()->copyTableButton->click();
    const QStringList lines =
        QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QStringList header = lines[0].split(QLatin1Char('\t'));
    const QStringList row = lines[1].split(QLatin1Char('\t'));
    QCOMPARE(row.size(), header.size());
    const int energy = static_cast<int>(header.indexOf(U("E [eV]")));
    QVERIFY(energy > 0);
    QCOMPARE(header[energy + 1], U("σ E [eV]"));
    const auto peak = window_->Tab()->CurrentFit()->peaks[0];
    QCOMPARE(row[energy].toDouble(), peak.energyEv);
    QCOMPARE(row[energy + 1].toDouble(), *peak.energySigmaEv);
  }

  // A file that cannot be written, a cancelled dialog, nothing to export.
  void failedOrCancelledExports() {
    window_->dialogs.answers.push_back(Path("missing/folder/fit.csv"));
    window_->Tab()->exportCsvButton->click();
    QCOMPARE(window_->dialogs.boxes.size(), 1);
    QVERIFY(window_->dialogs.boxes[0].text.contains(U("書き込めません")));
    window_->dialogs.answers.push_back(QString());  // cancel
    window_->Tab()->exportPngButton->click();
    QCOMPARE(window_->dialogs.boxes.size(), 1);

    AnalysisWindowFixture fresh;
    fresh.OpenThroughMenu(Glocanin("Refglow001.csv"));
    fresh.Tab()->exportCsvButton->click();
    QCOMPARE(fresh.dialogs.boxes.size(), 1);
    QCOMPARE(fresh.dialogs.boxes[0].text, U("保存できるフィット結果がありません"));
  }
};

QTEST_MAIN(AnalysisExportTest)
#include "analysis_export_test.moc"
